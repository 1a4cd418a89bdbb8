// Shifts of one cycle: the box limits of tied places, the record of each
// parameter, the guards that put values back, the wavelength doublet, the
// profile repairs and the cell with its deviations and volume.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "engine/refine/test_support_test.h"
#include "engine/results/cycle_results.h"
#include "engine/results/profile_results.h"
#include "engine/results/shifts.h"

namespace engine::results {
namespace {

using refine::testing::Scratch_Folder;
using refine::testing::Test_Context;

// A context with nparam refined parameters, VX and the diagonal of RJAC set.
struct Shift_Context : Test_Context {
  explicit Shift_Context(int nparam, int nph = 1) : Test_Context(1, nph) {
    rc.Model.NPARAM = nparam;
    rc.Model.NCY = 5;
    rc.Model.Sho = 1;
    rc.Model.R_at = rc.Model.R_an = rc.Model.R_pr = rc.Model.R_gl = 1.0f;
    for (int ph = 1; ph <= nph; ++ph) rc.Model.phase(ph).Jbt = 0;
  }
  void param(int k, float vx, float variance) {
    rc.Arrays.VX(k) = vx;
    rc.Arrays.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)) = variance;
  }
  void limits(int k, float lo, float hi) {
    rc.Model.Nre = 1;
    rc.Arrays.NUMPAR(k) = 1;
    rc.Arrays.VLIM1(k) = lo;
    rc.Arrays.VLIM2(k) = hi;
  }
  model::Param_Slot& atom_place(int atom, model::Atom_Column slot) {
    return rc.Model.atom(atom).slot(slot);
  }
  void refine_atom(int atom, model::Atom_Column slot, float value, int k, float mult) {
    model::Param_Slot& p = atom_place(atom, slot);
    p.value = value;
    p.number = k;
    p.code = mult;
  }
};

// Three places of one parameter (multipliers in the order met) under box
// limits: the first place decides the parameter's change, every later place
// moves by that change times its own multiplier, and the list holds one
// entry.
TEST(BoxLimits, TiedPlacesMoveTogether) {
  struct Case {
    const char* name;
    std::vector<float> mult;
    float vx, lo, hi;
    std::vector<float> expected_change;
    int listed;  // LIMOUT entry: +1 upper, -1 lower, 0 none
  };
  const std::vector<Case> cases = {
      // Start 0.5 everywhere; parameter limits apply to the first place.
      {"inside", {1.0f, 0.5f, -1.0f}, 0.1f, 0.0f, 1.0f, {0.1f, 0.05f, -0.1f}, 0},
      {"upper", {1.0f, 0.5f, -1.0f}, 0.8f, 0.0f, 0.7f, {0.2f, 0.1f, -0.2f}, +1},
      {"lower", {1.0f, 0.5f, -1.0f}, -0.8f, 0.2f, 1.0f, {-0.3f, -0.15f, 0.3f}, -1},
      {"exactly on the limit", {1.0f, 1.0f}, 0.5f, 0.0f, 1.0f, {0.5f, 0.5f}, 0},
      // First multiplier 0.5: the parameter's change is the first place's
      // change divided by 0.5, so a later place of multiplier 1 moves twice
      // as far as the first (not by the first place's change again).
      {"first multiplier 0.5", {0.5f, 1.0f}, 1.0f, 0.0f, 0.7f, {0.2f, 0.4f}, +1},
      {"first multiplier -1", {-1.0f, 1.0f}, 1.0f, 0.0f, 1.0f, {-0.5f, 0.5f}, -1},
  };
  for (const Case& c : cases) {
    Shift_Context t(1);
    t.limits(1, c.lo, c.hi);
    Reset_Cycle_Tables(t.rc);
    int count = 0;
    for (std::size_t i = 0; i < c.mult.size(); ++i) {
      float value = 0.5f;
      const float change = Apply_Shift_Limits(t.rc, value, c.mult[i] * c.vx, c.mult[i], 1, count);
      EXPECT_NEAR(value - 0.5f, c.expected_change[i], 1e-6f) << c.name << " place " << i;
      EXPECT_NEAR(change, c.expected_change[i], 1e-6f) << c.name << " place " << i;
    }
    EXPECT_EQ(count, c.listed != 0 ? 1 : 0) << c.name;
    if (c.listed != 0) {
      EXPECT_EQ(Cycle_Results(t.rc).LIMOUT[1], c.listed) << c.name;
    }
  }
}

TEST(BoxLimits, UnlimitedParameterIsNeverClamped) {
  Shift_Context t(2);
  t.limits(2, 0.0f, 1.0f);
  Reset_Cycle_Tables(t.rc);
  int count = 0;
  float value = 0.5f;
  Apply_Shift_Limits(t.rc, value, 10.0f, 1.0f, 1, count);
  EXPECT_FLOAT_EQ(value, 10.5f);
  EXPECT_EQ(count, 0);
}

TEST(BoxLimits, OutOfLimitsList) {
  Shift_Context t(3);
  Scratch_Folder dir;
  t.open_listing((dir.path / "x.out").string());
  t.limits(2, 0.0f, 1.0f);
  t.limits(3, -2.0f, 2.5f);
  Reset_Cycle_Tables(t.rc);
  int count = 0;
  float a = 0.5f, b = 0.5f;
  Apply_Shift_Limits(t.rc, a, -3.0f, 1.0f, 2, count);
  Apply_Shift_Limits(t.rc, b, 3.0f, 1.0f, 3, count);
  Write_Out_Of_Limits(t.rc, false, count, 3);
  EXPECT_EQ(t.listing(),
            "\n => WARNING!! the following parameters have gone out of limits!\n\n"
            "  -> Parameter no.:   2 Fixed to:     0.0000\n"
            "  -> Parameter no.:   3 Fixed to:     2.5000\n \n");
}

// Atoms of one phase through Write_Cycle_Results.
struct Atom_Cycle : Shift_Context {
  explicit Atom_Cycle(int nparam, int atoms) : Shift_Context(nparam) {
    for (int i = 1; i <= atoms; ++i) refine::testing::add_atom(rc.Model, 1, "A" + std::to_string(i));
    rc.Model.phase_pattern(1, 1).Contribution = 0;  // no profile work
    rc.Model.pattern(1).Flag = 0;                  // nor pattern work
  }
};

// The shift recorded for parameter k in the last call.
template <class Cycle>
float Applied(Cycle& t, int k) {
  return Cycle_Results(t.rc).Applied_Shift.at(static_cast<std::size_t>(k));
}

TEST(CycleShifts, FirstPositiveMultiplierRecords) {
  Atom_Cycle t(1, 2);
  t.param(1, 0.02f, 1.0e-6f);
  t.refine_atom(1, model::Atom_Column::X, 0.10f, 1, -1.0f);
  t.refine_atom(2, model::Atom_Column::X, 0.30f, 1, 1.0f);
  Write_Cycle_Results(t.rc, 1, 0);
  EXPECT_FLOAT_EQ(t.atom_place(1, model::Atom_Column::X).value, 0.08f);
  EXPECT_FLOAT_EQ(t.atom_place(2, model::Atom_Column::X).value, 0.32f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 0.32f);
  EXPECT_FLOAT_EQ(Applied(t, 1), 0.02f);
  EXPECT_NEAR(t.rc.Arrays.SVALX(1), 1.0e-3f, 1e-9f);
}

TEST(CycleShifts, NegativeMultipliersOnlyAreNotRecorded) {
  Atom_Cycle t(1, 1);
  t.param(1, 0.02f, 1.0e-6f);
  t.rc.Arrays.VALX(1) = -7.0f;
  t.refine_atom(1, model::Atom_Column::Biso, 1.0f, 1, -0.5f);
  Write_Cycle_Results(t.rc, 1, 0);
  EXPECT_FLOAT_EQ(t.atom_place(1, model::Atom_Column::Biso).value, 0.99f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), -7.0f);
}

TEST(CycleShifts, ClampedParameterRecordsTheAppliedChange) {
  Atom_Cycle t(1, 2);
  t.param(1, 0.5f, 1.0e-6f);
  t.limits(1, 0.0f, 0.7f);
  t.rc.Arrays.DVX(1) = 0.05f;
  t.refine_atom(1, model::Atom_Column::Occ, 0.5f, 1, 1.0f);
  t.refine_atom(2, model::Atom_Column::Occ, 0.4f, 1, 1.0f);
  Write_Cycle_Results(t.rc, 1, 0);
  EXPECT_FLOAT_EQ(t.atom_place(1, model::Atom_Column::Occ).value, 0.7f);
  EXPECT_NEAR(t.atom_place(2, model::Atom_Column::Occ).value, 0.6f, 1e-6f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 0.7f);
  EXPECT_NEAR(Applied(t, 1), 0.2f, 1e-6f);
  EXPECT_EQ(Cycle_Results(t.rc).Out_Of_Limit_Count, 1);
  // The step of the limit line (line 1, here parameter 1 too) is not the
  // shift: the control file gets it back unchanged.
  EXPECT_FLOAT_EQ(t.rc.Arrays.DVX(1), 0.05f);
}

TEST(CycleShifts, LargeDeviationIsShownClippedAndRecordedWhole) {
  Atom_Cycle t(1, 1);
  t.param(1, 0.0f, 2.25f);
  t.refine_atom(1, model::Atom_Column::X, 0.1f, 1, 1.0f);
  Write_Cycle_Results(t.rc, 1, 0);
  EXPECT_FLOAT_EQ(Cycle_Results(t.rc).Cycle_Sigma[1], 0.999999f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.SVALX(1), 1.5f);
}

// Global parameters of a pattern.
struct Pattern_Cycle : Shift_Context {
  Pattern_Cycle() : Shift_Context(3) {
    rc.Model.phase(1).Phase_Inactive = true;
    rc.Model.pattern(1).Job = 0;
  }
  model::Param_Slot& place(model::Pattern_Slot s) { return rc.Model.pattern(1).slot(s); }
  void refine_slot(model::Pattern_Slot s, float value, int k, float mult = 1.0f) {
    place(s) = {value, mult, k};
  }
};

TEST(CycleShifts, RefinedWavelengthKeepsTheDoubletRatio) {
  Pattern_Cycle t;
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.Lambda1 = 1.540560f;
  p.Lambda2 = 1.544390f;
  t.refine_slot(model::Pattern_Slot::Lambda, 1.540560f, 1);
  t.param(1, 0.001f, 1.0e-8f);
  Write_Cycle_Results(t.rc, 1, 0);
  EXPECT_FLOAT_EQ(p.Lambda1, 1.541560f);
  EXPECT_NEAR(p.Lambda2 / p.Lambda1, 1.544390 / 1.540560, 1e-6);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 1.541560f);
}

// P0 above 1 and each negative of Cp, Tau go half-way to their bounds from
// their values before the cycle, with their multipliers kept.  (Only the
// first negative was put back: Tau stayed below 0, and from there a later
// cycle held it at that value.)
TEST(CycleShifts, MicroabsorptionGuardGoesHalfWayAndRecordsAgain) {
  Pattern_Cycle t;
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.MORE = 1;
  t.refine_slot(model::Pattern_Slot::P0_mabs, 0.9f, 1);   // P0 goes to 1.2
  t.refine_slot(model::Pattern_Slot::Cp_mabs, 0.05f, 2);  // Cp goes to -0.1
  t.refine_slot(model::Pattern_Slot::Tau_mabs, 0.05f, 3);  // Tau goes to -0.05
  t.param(1, 0.3f, 1.0e-4f);
  t.param(2, -0.15f, 1.0e-4f);
  t.param(3, -0.1f, 1.0e-4f);
  Write_Cycle_Results(t.rc, 1, 0);
  EXPECT_NEAR(t.place(model::Pattern_Slot::P0_mabs).value, 0.95f, 1e-6f);
  EXPECT_NEAR(t.place(model::Pattern_Slot::Cp_mabs).value, 0.025f, 1e-7f);
  EXPECT_NEAR(t.place(model::Pattern_Slot::Tau_mabs).value, 0.025f, 1e-7f);
  for (const auto s : {model::Pattern_Slot::P0_mabs, model::Pattern_Slot::Cp_mabs, model::Pattern_Slot::Tau_mabs})
    EXPECT_FLOAT_EQ(t.place(s).code, 1.0f);
  // What is recorded is what the model holds.
  EXPECT_NEAR(t.rc.Arrays.VALX(1), 0.95f, 1e-6f);
  EXPECT_NEAR(Applied(t, 1), 0.05f, 1e-6f);
  EXPECT_NEAR(t.rc.Arrays.VALX(2), 0.025f, 1e-7f);
  EXPECT_NEAR(Applied(t, 2), -0.025f, 1e-7f);
  EXPECT_NEAR(t.rc.Arrays.VALX(3), 0.025f, 1e-7f);
}

TEST(CycleShifts, ConvergenceCallMovesNothingAndSaysSo) {
  Atom_Cycle t(1, 1);
  Scratch_Folder dir;
  t.open_listing((dir.path / "x.out").string());
  t.param(1, 0.0f, 1.0e-6f);
  t.refine_atom(1, model::Atom_Column::Y, 0.25f, 1, 1.0f);
  Write_Cycle_Results(t.rc, 3, 123);
  EXPECT_FLOAT_EQ(t.atom_place(1, model::Atom_Column::Y).value, 0.25f);
  const std::string l = t.listing();
  EXPECT_NE(l.find(" =>  Convergence reached at this CYCLE !!!!\n =>  Parameter shifts set to zero\n"),
            std::string::npos);
  EXPECT_NE(l.find(" => CYCLE No.:    3"), std::string::npos);
}

// A magnetic phase linked by name ("magph2") to an earlier phase described
// by symmetry modes: each magnetic atom labelled as a mode atom takes its
// displaced position (reference + amplitude x coefficient x vector) at the
// cycle's end; unlinked names, other labels and nuclear atoms keep theirs.
TEST(CycleShifts, MagneticAtomsTakeThePositionsOfTheirModePhase) {
  struct Case {
    const char* mode_name;
    bool linked;
  };
  for (const Case& c : {Case{"Mn modes magph2", true}, Case{"Mn modes magph2 ", true},
                        Case{"Mn modes magph21", false}, Case{"Mn modes", false}}) {
    Shift_Context t(0, 2);
    auto& m = t.rc.Model;
    m.pattern(1).Flag = 0;
    m.Symmetry_Modes = true;
    model::Phase_Record& modes = m.phase(1);
    modes.Jbt = 6;
    modes.Name = c.mode_name;
    const int a = refine::testing::add_atom(m, 1, "Mn1");
    m.atom(a).P(model::Atom_Column::X) = 0.1f;
    m.atom(a).P(model::Atom_Column::Y) = 0.2f;
    m.atom(a).P(model::Atom_Column::Z) = 0.3f;
    modes.Amplitudes = {{"A1", model::Param_Slot{0.5f, 0.0f, 0}}};
    m.phase_pattern(1, 1).slot(model::Phase_Slot::Further) = {0.5f, 0.0f, 0};
    modes.Mode_Vectors = {{1, "Mn1", "GM1", 2.0f, orbelin::Vec3F{0.02f, 0.0f, -0.01f}}};
    m.phase(2).Jbt = 1;
    const int mag = refine::testing::add_atom(m, 2, "Mn1", 1);
    const int other = refine::testing::add_atom(m, 2, "Mn2", 1);
    const int nuclear = refine::testing::add_atom(m, 2, "Mn1", 0);
    for (const int i : {mag, other, nuclear}) m.atom(i).P(model::Atom_Column::X) = 0.7f;
    Write_Cycle_Results(t.rc, 1, 0);
    EXPECT_NEAR(m.atom(mag).P(model::Atom_Column::X), c.linked ? 0.12f : 0.7f, 1e-6f) << c.mode_name;
    EXPECT_NEAR(m.atom(mag).P(model::Atom_Column::Z), c.linked ? 0.29f : 0.0f, 1e-6f) << c.mode_name;
    EXPECT_FLOAT_EQ(m.atom(other).P(model::Atom_Column::X), 0.7f) << c.mode_name;
    EXPECT_FLOAT_EQ(m.atom(nuclear).P(model::Atom_Column::X), 0.7f) << c.mode_name;
  }
}

// Profile slots of a phase in a pattern.
struct Profile_Cycle : Shift_Context {
  Profile_Cycle() : Shift_Context(6) {
    rc.Model.phase_pattern(1, 1).Contribution = 1;
    set_cell({1.0f / 25.0f, 1.0f / 25.0f, 1.0f / 25.0f, 0.0f, 0.0f, 0.0f});
  }
  model::Phase_Pattern_Record& pp() { return rc.Model.phase_pattern(1, 1); }
  void set_cell(const std::array<float, 6>& metric) {
    for (int i = 0; i < 6; ++i) pp().slot(model::Phase_Slot::Cell_A + i).value = metric[static_cast<std::size_t>(i)];
  }
  void run_profile() {
    Reset_Cycle_Tables(rc);
    int count = 0;
    Write_Profile_Results(rc, 1, 1, count, false, false);
  }
};

TEST(ProfileShifts, NegativeScaleGoesHalfWayToZeroAndIsRecordedAgain) {
  Profile_Cycle t;
  t.pp().slot(model::Phase_Slot::Scale) = {0.001f, 1.0f, 1};
  t.param(1, -0.002f, 1.0e-8f);
  t.run_profile();
  EXPECT_FLOAT_EQ(t.pp().slot(model::Phase_Slot::Scale).value, 0.0005f);
  EXPECT_FLOAT_EQ(t.pp().slot(model::Phase_Slot::Scale).code, 1.0f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 0.0005f);
  EXPECT_NEAR(Applied(t, 1), -0.0005f, 1e-9f);
}

// A bounded place shifted past its bound goes half-way there from its value
// before the cycle (held at its rule's value when it was at the bound, at
// that value when it was past it), with its multiplier and its deviation
// kept, and one line says what was done; box limits take their own course.
TEST(ProfileShifts, InLoopFixesAndLimits) {
  struct Case {
    const char* name;
    int Npr, Uni;
    model::Phase_Slot slot;
    bool limited;
    float start, vx, expected, expected_sigma;
    const char* said = "";
  };
  const std::vector<Case> cases = {
      {"X < 0 with Npr 7 goes half-way to 0", 7, 0, model::Phase_Slot::X, false, 0.01f, -0.02f, 0.005f, 0.01f,
       ": the shift asks for -0.01, below its bound 0; it goes half-way there from its value before the cycle, 0.01,"
       " to 0.005 (its multiplier kept)\n"},
      {"X at 0 asked below it is held at 0.0001", 7, 0, model::Phase_Slot::X, false, 0.0f, -0.02f, 0.0001f, 0.01f,
       ": the shift asks for -0.02, below its bound 0; its value before the cycle, 0, is at the bound, so it is set"
       " to 0.0001 (its multiplier kept)\n"},
      {"X < 0 under limits is left to them", 7, 0, model::Phase_Slot::X, true, 0.01f, -0.02f, -0.01f, 0.01f},
      {"TOF sigma-1 < 0 goes half-way to 0", 0, 1, model::Phase_Slot::Sig1, false, 0.3f, -0.5f, 0.15f, 0.01f},
      {"TOF sigma-1 past 0 is held at its value", 0, 1, model::Phase_Slot::Sig1, false, -295.174f, -0.5f, -295.174f,
       0.01f,
       ": the shift asks for -295.674, below its bound 0; it is held at its value before the cycle, -295.174, which"
       " is already below it (its multiplier kept)\n"},
      {"X < 0 with Npr 5 stays", 5, 0, model::Phase_Slot::X, false, 0.01f, -0.02f, -0.01f, 0.01f},
  };
  for (const Case& c : cases) {
    Profile_Cycle t;
    t.pp().Npr = c.Npr;
    t.rc.Model.pattern(1).Uni = c.Uni;
    t.pp().slot(c.slot) = {c.start, 1.0f, 1};
    t.param(1, c.vx, 1.0e-4f);
    if (c.limited) t.limits(1, -10.0f, 10.0f);
    t.run_profile();
    EXPECT_NEAR(t.pp().slot(c.slot).value, c.expected, 1e-7f) << c.name;
    EXPECT_FLOAT_EQ(t.pp().slot(c.slot).code, 1.0f) << c.name;
    EXPECT_NEAR(Cycle_Results(t.rc).Slot_Sigma[static_cast<std::size_t>(model::Slot_Number(c.slot))], c.expected_sigma, 1e-7f)
        << c.name;
    EXPECT_NEAR(t.rc.Arrays.VALX(1), c.expected, 1e-7f) << c.name;
    const std::string screen = t.out.str();
    if (*c.said != '\0') {
      EXPECT_NE(screen.find(c.said), std::string::npos) << c.name << "\n" << screen;
      EXPECT_EQ(screen.find("Multiplier divided by 2"), std::string::npos) << c.name;
    }
  }
}

// A profile place held at its box limit: the value is the limit, the shift
// listed for the cycle is the one the normal equations gave (0.5), not the
// change the limit allowed (0.2).
TEST(ProfileShifts, ClampedPlaceListsTheComputedShift) {
  Profile_Cycle t;
  t.pp().slot(model::Phase_Slot::Bov) = {0.5f, 1.0f, 1};
  t.param(1, 0.5f, 1.0e-4f);
  t.limits(1, 0.0f, 0.7f);
  t.run_profile();
  EXPECT_FLOAT_EQ(t.pp().slot(model::Phase_Slot::Bov).value, 0.7f);
  EXPECT_FLOAT_EQ(Cycle_Results(t.rc).Slot_Shift[static_cast<std::size_t>(model::Slot_Number(model::Phase_Slot::Bov))], 0.5f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 0.7f);
}

// The cell, its deviations and the volume's deviation against a numpy
// Jacobian of the same covariance: the whole covariance of the metric, so
// that the cubic cell's one parameter a gives sigma(V) = 3 a^2 sigma(a),
// where V sqrt(sum (sigma_i / a_i)^2) over a, b, c would give sqrt(3) a^2
// sigma(a).
TEST(ProfileShifts, CellAndVolumeDeviationsMatchPropagation) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/cell_sigma.txt");
  ASSERT_TRUE(in.good());
  std::map<std::string, std::map<std::string, std::vector<double>>> f;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, key;
    s >> name >> key;
    double v;
    while (s >> v) f[name][key].push_back(v);
  }
  ASSERT_EQ(f.size(), 3u);
  for (auto& [name, c] : f) {
    Profile_Cycle t;
    const int n = static_cast<int>(c["rjac"][0]);
    for (int i = 0; i < 6; ++i) {
      const auto I = static_cast<std::size_t>(i);
      t.pp().slot(model::Phase_Slot::Cell_A + i) = {static_cast<float>(c["metric"][I]), static_cast<float>(c["mults"][I]),
                            static_cast<int>(c["numbers"][I])};
    }
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        t.rc.Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) =
            static_cast<float>(c["rjac"][static_cast<std::size_t>(1 + (i - 1) * n + (j - 1))]);
    t.run_profile();
    const Cycle_Results_State& st = Cycle_Results(t.rc);
    for (std::size_t i = 0; i < 6; ++i) {
      EXPECT_NEAR(st.Cell[i], c["cell"][i], 2e-5 * c["cell"][i]) << name << " " << i;
      EXPECT_NEAR(st.Cell_Sigma[i], c["sigma"][i], 2e-3 * c["sigma"][i] + 1e-7) << name << " " << i;
      EXPECT_FLOAT_EQ(t.pp().Phase_Cell[i], st.Cell[i]) << name;
    }
    EXPECT_NEAR(t.pp().Cell_Volume, c["volume"][0], 1e-5 * c["volume"][0]) << name;
    EXPECT_NEAR(std::sqrt(t.pp().Cell_Volume_Var), c["volume"][1], 2e-3 * c["volume"][1]) << name;
    EXPECT_NEAR(t.rc.Model.phase(1).Cell.Volume, c["volume"][0], 1e-4 * c["volume"][0]) << name;
  }
}

}  // namespace
}  // namespace engine::results
