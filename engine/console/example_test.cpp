// The bundled examples (examples/<name>/) through the whole engine: the
// calculated pattern of the true model against the simulator's noiseless
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/console/fixture_patterns_test.h"
#include "engine/control/read_pcr.h"
#include "engine/job/run_driver.h"
#include "engine/refine/agreement.h"
#include "engine/refine/background.h"
#include "engine/refine/cell_constraints.h"
#include "engine/model/places.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "engine/setup/setup.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/formats/cif_structure.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

fs::path examples_folder() { return testing::Examples_Folder(); }
using testing::True_Values;

struct Curve {
  std::vector<double> x, total, background;
};

Curve noiseless(const fs::path& file) {
  Curve c;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double x = 0, t = 0, b = 0;
    if (s >> x >> t >> b) {
      c.x.push_back(x);
      c.total.push_back(t);
      c.background.push_back(b);
    }
  }
  return c;
}

// A copy of examples/<name>/ in a scratch folder and a job context on it
// with every engine service, whose stops fail the test.
struct Example_Copy {
  fs::path src;
  Scratch_Folder dir;
  Captured_Context c;
  explicit Example_Copy(const std::string& name, const std::string& code = {})
      : src(examples_folder() / name) {
    for (const auto& e : fs::directory_iterator(src))
      fs::copy_file(e.path(), dir.path / e.path().filename());
    run::Run_Context& rc = c.rc;
    rc.Work_Folder = dir.folder();
    rc.Code = code.empty() ? name : code;
    Install_Engine_Services(rc);
    rc.Stop = [this](int status) {
      ADD_FAILURE() << "the run stopped:\n" << c.text();
      throw run::Program_Stop{status};
    };
  }
};

TEST(Examples, TrueModelGivesTheSimulatedPattern) {
  for (const char* name : {"pbso4", "corundum", "mnf2", "helix", "tof", "eds"}) {
    SCOPED_TRACE(name);
    Example_Copy ex(name);
    const fs::path& src = ex.src;
    ASSERT_TRUE(fs::exists(src / (std::string(name) + ".pcr")));
    Captured_Context& c = ex.c;
    run::Run_Context& rc = c.rc;
    // One cycle of the true model, whose shifts go nowhere.
    run::Open_Run_File(rc, 1, 0, 0);
    run::Open_Run_File(rc, 2, 0, 0);
    ASSERT_FALSE(rc.Engine_Error.flag) << rc.Engine_Error.message;
    control::Read_PCR_File(rc, std::nullopt);
    ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
    refine::Set_Phase_Symmetry_Constraints(rc);
    // The codewords as read: 10 k + 1 refines parameter k with multiplier 1.
    const std::map<int, double> truth = True_Values(src / "true_values.txt");
    std::map<int, int> set;
    model::For_All_Places_Name_Order(rc.Model, [&](const model::Place& p) {
      const int n = static_cast<int>(std::fabs(*p.code) / 10.0f);
      const auto it = truth.find(n);
      if (n < 1 || it == truth.end()) return true;
      ++set[n];
      const auto v = static_cast<float>(it->second);
      // The reader keeps the cell apart and the metric in the cell's slots.
      if (p.family == model::Family::Phase && p.slot >= 6 && p.slot <= 11)
        rc.Model.phase_pattern(p.phase, p.pattern).Phase_Cell[static_cast<std::size_t>(p.slot - 6)] = v;
      else
        *p.value = v;
      return true;
    });
    for (int k = 1; k <= rc.Model.Nph; ++k) {
      model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(k, 1);
      refine::Current_Cell cell;
      cell.Cell = pp.Phase_Cell;
      rc.Model.phase(k).Cell_Stored = false;
      refine::Cell_Constraints_By_System(rc, k, 1, cell);
      pp.Phase_Cell = cell.Cell;
      for (int i = 0; i < 6; ++i) pp.slot(model::Phase_Slot::Cell_A + i).value = cell.Metric[static_cast<std::size_t>(i)];
    }
    EXPECT_EQ(set.size(), truth.size());
    rc.Model.NCY = 1;
    setup::Setup_Run_Conditions(rc);
    ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
    int abnormal = 0;
    job::Cycle_Calls no_results;
    no_results.Write_Cycle_Results = [](run::Run_Context&, int, int) {};
    job::Refinement_Cycles(rc, abnormal, rc.Model.NPARAM, no_results);
    EXPECT_EQ(abnormal, 0) << c.text().substr(c.text().size() > 3000 ? c.text().size() - 3000 : 0);

    const Curve sim = noiseless(src / "calculated.xy");
    const int npts = rc.Model.pattern(1).NPTS;
    ASSERT_EQ(static_cast<std::size_t>(npts), sim.x.size());
    double peak = 0, worst = 0;
    int worst_at = 0;
    for (int i = 1; i <= npts; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      peak = std::max(peak, sim.total[k] - sim.background[k]);
    }
    for (int i = 1; i <= npts; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      const double calc = rc.Arrays.YC(k + 1, 1) + refine::Background_At_Point(rc, i, 1);
      const double d = std::fabs(calc - sim.total[k]);
      if (d > worst) {
        worst = d;
        worst_at = i;
      }
    }
    EXPECT_LE(worst, 2e-3 * peak) << "worst at 2theta " << sim.x[static_cast<std::size_t>(worst_at - 1)]
                                  << ", peak height " << peak;
  }
}

// Refines examples/<name>/ from its control file (code.pcr; the name by
// default): every refined parameter within 4 sigma of the value the pattern
// was made with, chi^2 0.9 to 1.1.
void expect_refined_back(const char* name, const char* code = nullptr) {
  SCOPED_TRACE(code != nullptr ? code : name);
  Example_Copy ex(name);
  run::Run_Context& rc = ex.c.rc;
  if (code != nullptr) rc.Code = code;
  job::Run_PCR_Job(rc, 0);
  const std::map<int, double> truth = True_Values(ex.src / "true_values.txt");
  ASSERT_EQ(rc.Model.NPARAM, static_cast<int>(truth.size()));
  for (const auto& [k, value] : truth) {
    const auto K = static_cast<std::size_t>(k);
    const double refined = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
    EXPECT_LE(std::fabs(refined - value), 4.0 * sigma)
        << rc.Arrays.NAMPAR(K) << ": refined " << refined << " +- " << sigma << ", true " << value;
  }
  const float chi2 = rc.State<refine::Agreement_State>().of(1).all.Chi2;
  EXPECT_GE(chi2, 0.9f);
  EXPECT_LE(chi2, 1.1f);
}

TEST(Examples, RefinementReachesTheTrueValues) {
  for (const char* name : {"pbso4", "corundum", "mnf2", "helix"}) expect_refined_back(name);
}

TEST(Examples, TimeOfFlightRefinementReachesTheTrueValues) { expect_refined_back("tof"); }

TEST(Examples, EnergyDispersiveRefinementReachesTheTrueValues) { expect_refined_back("eds"); }

// The chi-square of every cycle of a run, from its listing.
std::vector<double> Cycle_Chi2(const std::string& out) {
  std::vector<double> chi2;
  const std::string head = "WITH ALL NON-EXCLUDED POINTS FOR PATTERN:  1\n => R-Factors:";
  for (std::size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1)) {
    std::istringstream line(out.substr(at + head.size(), 60));
    double rp = 0, rwp = 0, v = 0;
    std::string label;
    line >> rp >> rwp >> label >> v;
    chi2.push_back(v);
  }
  return chi2;
}

// The Fourier-filtered background (window 200, flat start of 130) from the
// example's own start, 20 cycles (testdata/pbso4_fourier_start.pcr,
// tools/gen/fourier_background_example.py): the chi-square falls at every
// cycle, from 44 to 1.6.  The background takes three quarters of the
// filtered residual of the cycle's own parameters before the least-squares
// pass, and a reversing shift is halved only against an applied one (the
// history keeps the shift applied).  Filtering after the cycle the residual
// its shifts came from, the run rises from 53.5 to 85.1 and diverges (67 at
// cycle 20, stopped at 32); halving every negative first-cycle shift and
// keeping the last accepted one as the history, it rises from 44 to 50 and
// diverges too (133 at cycle 20, stopped at 25).
TEST(Examples, FourierFilteredBackgroundFromTheExampleStart) {
  Example_Copy ex("pbso4", "pbso4_fourier_start");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_fourier_start.pcr", ex.dir.path / "pbso4_fourier_start.pcr");
  ex.dir.write("pbso4_fourier_start.bac", testing::Flat_PbSO4_Background());
  job::Run_PCR_Job(ex.c.rc, 0);
  const std::vector<double> chi2 = Cycle_Chi2(ex.dir.read("pbso4_fourier_start.out"));
  ASSERT_EQ(chi2.size(), 20u);
  for (std::size_t c = 1; c < chi2.size(); ++c) EXPECT_LE(chi2[c], chi2[c - 1]) << "cycle " << c + 1;
  EXPECT_LT(chi2.back(), 2.0);
}

// The PbSO4 example with a Fourier-filtered background (window 200) from a
// flat start of 130 and the values its polynomial refinement reaches
// (testdata/pbso4_fourier.pcr, tools/gen/fourier_background_example.py):
// the chi-square falls at every cycle to 0.9-1.1, the cell and the atom
// positions stay within 4 sigma of the simulated values, and the background
// comes back to the simulated one within 3 % on average away from the ends
// (the smooth sum of the peaks' tails is shared between the two, so the
// Lorentzian part and the scale do not).
TEST(Examples, FourierFilteredBackgroundRefines) {
  Example_Copy ex("pbso4", "pbso4_fourier");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_fourier.pcr", ex.dir.path / "pbso4_fourier.pcr");
  const Curve sim = noiseless(ex.src / "calculated.xy");
  ex.dir.write("pbso4_fourier.bac", testing::Flat_PbSO4_Background());
  run::Run_Context& rc = ex.c.rc;
  job::Run_PCR_Job(rc, 0);

  const std::vector<double> chi2 = Cycle_Chi2(ex.dir.read("pbso4_fourier.out"));
  ASSERT_GE(chi2.size(), 3u);
  for (std::size_t c = 1; c < chi2.size(); ++c) EXPECT_LE(chi2[c], chi2[c - 1]) << "cycle " << c + 1;
  EXPECT_GE(chi2.back(), 0.9);
  EXPECT_LE(chi2.back(), 1.1);

  // The true values are numbered with the three background coefficients
  // 2-4 of the polynomial form.
  const std::map<int, double> truth = True_Values(ex.src / "true_values.txt");
  ASSERT_EQ(rc.Model.NPARAM, static_cast<int>(truth.size()) - 3);
  for (int k = 1; k <= rc.Model.NPARAM; ++k) {
    const auto K = static_cast<std::size_t>(k);
    const std::string name(orbelin::text::Trim_Right(rc.Arrays.NAMPAR(K)));
    if (name.rfind("Cell_", 0) != 0 && name.rfind("X_", 0) != 0 && name.rfind("Y_", 0) != 0 &&
        name.rfind("Z_", 0) != 0)
      continue;
    const double value = truth.at(k + 3), refined = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_LE(std::fabs(refined - value), 4.0 * sigma)
        << name << ": refined " << refined << " +- " << sigma << ", true " << value;
  }
  double sum = 0;
  int count = 0;
  for (std::size_t i = 200; i + 200 < sim.x.size(); ++i, ++count)
    sum += std::fabs(rc.Arrays.BK(i + 1, 1) - sim.background[i]) / sim.background[i];
  EXPECT_LT(sum / count, 0.03);
}

// The PbSO4 example with the sulphate as a rigid tetrahedron
// (examples/pbso4/pbso4_rigid.pcr, tools/gen/pbso4_rigid_example.py): every
// refined parameter within 4 sigma of the simulated value, the placed atoms
// where the free-atom refinement puts them within 3 of its sigma (both
// estimate the same structure; the rigid one with far fewer parameters),
// and a second
// job of the same file giving the same numbers.
TEST(Examples, RigidBodyRefinementReachesTheTrueValues) {
  Example_Copy free_atoms("pbso4");
  job::Run_PCR_Job(free_atoms.c.rc, 0);
  std::vector<double> first_run;
  for (int pass = 0; pass < 2; ++pass) {
    Example_Copy ex("pbso4", "pbso4_rigid");
    run::Run_Context& rc = ex.c.rc;
    job::Run_PCR_Job(rc, 0);
    const std::map<int, double> truth = True_Values(ex.src / "rigid_true_values.txt");
    ASSERT_EQ(rc.Model.NPARAM, static_cast<int>(truth.size()));
    std::vector<double> refined;
    for (const auto& [k, value] : truth) {
      const auto K = static_cast<std::size_t>(k);
      const double v = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
      refined.push_back(v);
      EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
      EXPECT_LE(std::fabs(v - value), 4.0 * sigma)
          << rc.Arrays.NAMPAR(K) << ": refined " << v << " +- " << sigma << ", true " << value;
    }
    const model::PCR_Model& fm = free_atoms.c.rc.Model;
    for (int a = 2; a <= 5; ++a)
      for (int k = 0; k < 3; ++k) {
        const model::Param_Slot& f = fm.atom(a).slot(model::Atom_Column::X + k);
        if (f.number == 0) continue;
        double d = rc.Model.atom(a).P(model::Atom_Column::X + k) - f.value;
        d -= std::round(d);  // a translate of the same atom
        EXPECT_LE(std::fabs(d), 3.0 * free_atoms.c.rc.Arrays.SVALX(static_cast<std::size_t>(f.number)))
            << "atom " << a << " coordinate " << k;
      }
    if (pass == 0) {
      first_run = refined;
      // The initial-parameter table of the listing and the rigid-body
      // block of the summary.
      const std::string out = ex.dir.read("pbso4_rigid.out"), sum = ex.dir.read("pbso4_rigid.sum");
      for (const char* line :
           {"\n Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult \n"
            "                               P9       P10       P11       P12       P13       P14       P15       P16\n\n",
            "\n SO1    S                  0.06940   0.25000   0.67970   1.09000   0.50000   1.00000     1.000     0.000    0    4\n"
            "                 Codes:       0.00      0.00      0.00    201.00      0.00      0.00    191.00      0.00\n"
            "                  P9-->    0.00000     0.000     0.000   0.06940   0.25000   0.67970     0.000     0.000\n"
            "                 Codes:       0.00      0.00      0.00    171.00      0.00    181.00      0.00\n",
            "\n SO4    O                  0.08520   0.02430   0.80480   1.71000   1.00000   0.00000     0.000     0.000    0    8\n",
            "                  P9-->    0.13398    -1.202     0.871   0.00000   0.00000   0.00000     0.000     0.000\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
      EXPECT_NE(sum.find("\n =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):\n\n"
                         " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15\n"
                         "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15\n\n"
                         " Pb       0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"),
                std::string::npos);
      EXPECT_NE(sum.find("\n SO2     -1.33475   0.00000     0.000     0.000    -0.614     0.000\n"), std::string::npos);
    } else {
      EXPECT_EQ(refined, first_run);
    }
  }
}

// The PbSO4 example with the sulphate as a Z-matrix group
// (examples/pbso4/pbso4_zmatrix.pcr, tools/gen/pbso4_zmatrix_example.py),
// refined from shifted distances, angles, torsion and Chi: every refined
// parameter within 4 sigma of the simulated value, and, with as many
// structural parameters as the free atoms have, the placed atoms where the
// free-atom refinement puts them well within its sigma.  The listing shows
// the group in Z-matrix, Cartesian and fractional form.
TEST(Examples, ZmatrixGroupRefinementReachesTheTrueValues) {
  Example_Copy free_atoms("pbso4");
  job::Run_PCR_Job(free_atoms.c.rc, 0);
  Example_Copy ex("pbso4", "pbso4_zmatrix");
  run::Run_Context& rc = ex.c.rc;
  job::Run_PCR_Job(rc, 0);
  const std::map<int, double> truth = True_Values(ex.src / "zmatrix_true_values.txt");
  ASSERT_EQ(rc.Model.NPARAM, static_cast<int>(truth.size()));
  for (const auto& [k, value] : truth) {
    const auto K = static_cast<std::size_t>(k);
    const double v = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
    EXPECT_LE(std::fabs(v - value), 4.0 * sigma)
        << rc.Arrays.NAMPAR(K) << ": refined " << v << " +- " << sigma << ", true " << value;
  }
  const model::PCR_Model& fm = free_atoms.c.rc.Model;
  for (int a = 2; a <= 5; ++a)
    for (int k = 0; k < 3; ++k) {
      const model::Param_Slot& f = fm.atom(a).slot(model::Atom_Column::X + k);
      if (f.number == 0) continue;
      double d = rc.Model.atom(a).P(model::Atom_Column::X + k) - f.value;
      d -= std::round(d);
      EXPECT_LE(std::fabs(d), 0.2 * free_atoms.c.rc.Arrays.SVALX(static_cast<std::size_t>(f.number)))
          << "atom " << a << " coordinate " << k;
    }
  const std::string out = ex.dir.read("pbso4_zmatrix.out");
  std::size_t at = 0;
  for (const char* form : {"Z-MATRIX", "CARTESIAN COORDINATES", "FRACTIONAL COORDINATES"}) {
    at = out.find(std::string(" =>  MOLECULE of name :  RGB_SO\n            Type of Molecular description: ") + form,
                  at);
    EXPECT_NE(at, std::string::npos) << form;
  }
}

// A limited rigid-body angle given in degrees: its value, limits and step
// go to radians together for the refinement, and the limits back to
// degrees in the control file written at the end.
TEST(Examples, RigidBodyAngleLimitsFollowTheirAngle) {
  Example_Copy ex("pbso4", "pbso4_rigid");
  std::string pcr = ex.dir.read("pbso4_rigid.pcr");
  const std::string flags = "   1   0   0   0   0   0   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   1   0   0   1   0   0   0\n");
  pcr += "\n! Limits for selected parameters :\n  19     -0.5000      0.5000      0.1000   0  Theta_S1\n";
  ex.dir.write("pbso4_rigid.pcr", pcr);
  run::Run_Context& rc = ex.c.rc;
  job::Run_PCR_Job(rc, 0);
  constexpr double to_radians = 0.017453292519943295;
  EXPECT_NEAR(rc.Arrays.VLIM1(19), -0.5 * to_radians, 1e-7);
  EXPECT_NEAR(rc.Arrays.VLIM2(19), 0.5 * to_radians, 1e-7);
  EXPECT_GE(rc.Arrays.VALX(19), -0.5 * to_radians - 1e-7);
  EXPECT_LE(rc.Arrays.VALX(19), 0.5 * to_radians + 1e-7);
  const std::string written = ex.dir.read("pbso4_rigid.pcr");
  // The limit line keeps its step too: the shifts of the cycles are kept
  // apart from the steps of the limit lines.
  EXPECT_NE(written.find("\n  19     -0.5000      0.5000      0.1000"), std::string::npos) << written;
}

// The rigid sulphate of the example, and the same group as a z-matrix,
// with the positional shifts taken four times (R_at 4): each run climbs
// above the chi-square it reached, and the line that says so names the
// group's places as the rigid-body model names them (X_RGB, Z_RGB, ThRGB;
// ChRGB), not as the anisotropic betas whose columns they take in a
// nuclear phase.  (It named them "the betas".)
TEST(Examples, AnEndAboveTheBestNamesTheRigidBodysPlaces) {
  struct Case {
    const char* code;
    const char* refined;
  };
  const Case cases[] = {
      {"pbso4_rigid", "the atoms' coordinates (2), the atoms' Biso (5), the atoms' X_RGB, the atoms' Z_RGB, "
                      "the atoms' ThRGB\n"},
      {"pbso4_zmatrix", "the atoms' coordinates (2), the atoms' Biso (5), the atoms' X_RGB, the atoms' Z_RGB, "
                        "the atoms' ChRGB, the atoms' Dm_In (3), the atoms' TheIn (2), the atoms' PhiIn\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Example_Copy ex("pbso4", c.code);
    const std::string file = std::string(c.code) + ".pcr";
    ex.dir.write(file, testing::Replaced(ex.dir.read(file), "  20  0.10  1.00  1.00  1.00  1.00",
                                         "  20  0.10  4.00  1.00  1.00  1.00"));
    const testing::Console_Outcome o = testing::Run_Console(ex.dir.folder(), {c.code});
    ASSERT_EQ(o.status, 0) << o.screen;
    testing::Expect_End_Above_Lowest_Said(o.screen, ex.dir.read(std::string(c.code) + ".out"));
    EXPECT_NE(o.screen.find("; refined: Zero, the background (3), Scale, U-Cagl, V-Cagl, W-Cagl, X-tan, Y-cos, "
                            "Cell_A, Cell_B, Cell_C, " +
                            std::string(c.refined)),
              std::string::npos)
        << o.screen;
  }
}

// A rigid body holding an object: the rigid sulphate of
// examples/pbso4/pbso4_rigid.pcr with a fifth member, an ellipsoid of
// revolution (ELLI) tilted in the group's frame.  The pattern of that model
// (as the control file gives it) with Gaussian noise of the counting
// statistics is refined from a wrong group angle Theta (which turns the
// ellipsoid too), ellipsoid radius and tilt: every refined parameter comes
// back within 4 sigma, chi^2 0.9 to 1.1, and the rewritten control file
// keeps the object's form-factor lines.
TEST(Examples, RigidBodyHoldingAnObjectRefinesBack) {
  Example_Copy ex("pbso4", "robj");
  const std::string base = ex.dir.read("pbso4_rigid.pcr");
  auto control = [&](const char* theta, const char* radius, const char* tilt, const char* data) {
    std::string t = base;
    auto swap = [&](const std::string& from, const std::string& to) {
      const std::size_t at = t.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      t.replace(at, from.size(), to);
    };
    swap("      23    !Number of refined parameters", "      25    !Number of refined parameters");
    swap("   5   0   0   4   0   0   0           0.0000   0   0", "   6   0   0   4   0   0   0           0.0000   0   0");
    swap("pbso4.dat\n", std::string(data) + "\n");
    swap("  0.50000  1.00000  1.00000  0.00000    0", std::string("  0.50000  1.00000  ") + theta + "  0.00000    0");
    const std::string last = "                 0.13398 -1.20191  0.87057\n                   0.00     0.00     0.00\n";
    swap(last, last +
                   "SO5    ELLI   0.00000  0.00000  0.00000  1.00000  1.00000        0       0       0      0\n"
                   "                   0.00     0.00     0.00     0.00     0.00\n"
                   "                 0.90000  1.10000 -0.50000\n"
                   "                   0.00     0.00     0.00\n"
                   "! Form-factor refinable parameters\n"
                   "    " + std::string(radius) + "    0.7000    0.0000    1.5000    0.0000    0.0000    0.0000\n"
                   "    241.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                   "    0.4000    " + tilt + "   -0.7000    0.6000    0.0000    0.0000    0.0000\n"
                   "      0.00    251.00      0.00      0.00      0.00      0.00      0.00\n");
    return t;
  };
  // The pattern of the model: one cycle of the control file's values, whose
  // calculated profile is taken before any shift.
  std::map<int, double> truth;
  {
    ex.dir.write("robj.pcr", control("1.00000", "1.1000", "1.1000", "pbso4.dat"));
    run::Run_Context& rc = ex.c.rc;
    run::Open_Run_File(rc, 1, 0, 0);
    run::Open_Run_File(rc, 2, 0, 0);
    control::Read_PCR_File(rc, std::nullopt);
    ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << ex.c.text();
    rc.Model.NCY = 1;
    setup::Setup_Run_Conditions(rc);
    for (int k = 1; k <= rc.Model.NPARAM; ++k) truth[k] = rc.Arrays.VALX(static_cast<std::size_t>(k));
    ASSERT_EQ(truth.size(), 25u);
    // Theta is given in degrees (DEG 1) and refined in radians.
    ASSERT_EQ(rc.Arrays.NAMPAR(19), "ThRGB_SO1_ph1");
    truth[19] *= 0.017453292519943295;
    int abnormal = 0;
    job::Cycle_Calls no_results;
    no_results.Write_Cycle_Results = [](run::Run_Context&, int, int) {};
    job::Refinement_Cycles(rc, abnormal, rc.Model.NPARAM, no_results);
    ASSERT_EQ(abnormal, 0);
    std::ifstream in(ex.dir.path / "pbso4.dat");
    std::ostringstream data;
    std::string line;
    for (int k = 0; k < 6 && std::getline(in, line); ++k) data << line << '\n';
    // Normal deviates by Box and Muller from the standard generator.
    std::mt19937 gen(20261228);
    auto uniform = [&] { return (static_cast<double>(gen()) + 0.5) / 4294967296.0; };
    for (int i = 1; i <= rc.Model.pattern(1).NPTS && std::getline(in, line); ++i) {
      std::istringstream s(line);
      double x = 0;
      s >> x;
      const double y = rc.Arrays.YC(static_cast<std::size_t>(i), 1) + refine::Background_At_Point(rc, i, 1);
      const double e = std::sqrt(-2.0 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
      const double sigma = std::sqrt(std::max(y, 1.0));
      data << orbelin::text::Write_F(x, 10, 4) << orbelin::text::Write_F(y + sigma * e, 13, 1)
           << orbelin::text::Write_F(sigma, 11, 3) << '\n';
    }
    ex.dir.write("robj.dat", data.str());
  }
  Example_Copy fit("pbso4", "robj_fit");
  fs::copy_file(ex.dir.path / "robj.dat", fit.dir.path / "robj.dat");
  fit.dir.write("robj_fit.pcr", control("3.00000", "1.2500", "1.3500", "robj.dat"));
  run::Run_Context& rc = fit.c.rc;
  job::Run_PCR_Job(rc, 0);
  ASSERT_EQ(rc.Model.NPARAM, 25);
  for (const auto& [k, value] : truth) {
    const auto K = static_cast<std::size_t>(k);
    const double v = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
    EXPECT_LE(std::fabs(v - value), 4.0 * sigma)
        << rc.Arrays.NAMPAR(K) << ": refined " << v << " +- " << sigma << ", true " << value;
  }
  const float chi2 = rc.State<refine::Agreement_State>().of(1).all.Chi2;
  EXPECT_GE(chi2, 0.9f);
  EXPECT_LE(chi2, 1.1f);
  const std::string written = fit.dir.read("robj_fit.pcr");
  EXPECT_NE(written.find("SO5    ELLI"), std::string::npos);
  EXPECT_NE(written.find("! Form-factor refinable parameters"), std::string::npos);
}

// The MnF2 model as one combined nuclear and magnetic phase (Jbt 10) refines
// back to the same values.
TEST(Examples, CombinedPhaseRefinementReachesTheTrueValues) { expect_refined_back("mnf2", "mnf2_combined"); }

// The example's control file with its number of cycles set to ncy.
std::string with_cycles(const std::string& pcr, int ncy) {
  const std::string line = "\n  20  0.10";
  std::string out = pcr;
  const std::size_t at = out.find(line);
  if (at != std::string::npos) out.replace(at, line.size(), "\n" + orbelin::text::Write_I(ncy, 4) + "  0.10");
  return out;
}

// The words of a line with some replaced (position -> new word), joined by
// blanks: the control file's lines are read in free format.
std::string with_words(const std::string& line, const std::map<std::size_t, std::string>& put) {
  std::istringstream in(line);
  std::string word, out;
  for (std::size_t k = 0; in >> word; ++k) {
    const auto it = put.find(k);
    out += (out.empty() ? "" : " ") + (it != put.end() ? it->second : word);
  }
  return out;
}

// The refined time-of-flight example leaves its resolution table,
// "TOF_irf_file.irf": one row per listed d (the widths the run ended with), under
// the real count and closed by END; a run that reads it back (Res 5) with
// the phase's own widths and exponentials at zero gets the same widths.
TEST(Examples, TimeOfFlightResolutionFileReadsBack) {
  struct Widths {
    float sigma2, gamma, alpha, beta;
  };
  std::map<long, Widths> by_d;  // d in 1e-5 A, first reflection of that d
  std::string refined;  // the control file both runs start from
  Scratch_Folder keep;
  {
    Example_Copy ex("tof");
    // One cycle: the table holds the widths of its pass, made from the
    // control file's start values, which the second run starts from too.
    refined = with_cycles(ex.dir.read("tof.pcr"), 1);
    ex.dir.write("tof.pcr", refined);
    run::Run_Context& rc = ex.c.rc;
    job::Run_PCR_Job(rc, 0);
    ASSERT_TRUE(ex.dir.exists("TOF_irf_file.irf"));
    fs::copy_file(ex.dir.path / "TOF_irf_file.irf", keep.path / "TOF_irf_file.irf");
    // The listing's time-of-flight fields hold their numbers (the banner
    // is the only row of asterisks).
    rc.Channels.clear();
    const std::string listed = ex.dir.read("tof.out");
    EXPECT_NE(listed.find("\n => Abcisa variable is T.O.F. in microsecs\n"), std::string::npos);
    std::istringstream listing(listed);
    for (std::string row; std::getline(listing, row);) {
      if (row.find("********") != std::string::npos) {
        EXPECT_EQ(row.find_first_not_of(" *"), std::string::npos) << row;
      }
    }
    auto& w = rc.Arrays;
    for (int j = 1; j <= rc.Model.phase_pattern(1, 1).Reflection_Count; ++j) {
      const auto J = static_cast<std::size_t>(j);
      const long key = std::lround(w.REFS(J, model::Refs_Column::Spacing, 1) * 1e5);
      by_d.emplace(key, Widths{w.HALFG(J, 1), w.HALFL(J, 1), w.REFS(J, model::Refs_Column::Alpha, 1),
                               w.REFS(J, model::Refs_Column::Beta, 1)});
    }
  }
  // The table: its count, rows of growing d that are the run's widths, END.
  std::istringstream irf(keep.read("TOF_irf_file.irf"));
  std::string line;
  int count = -1, rows = 0;
  std::set<long> row_d;  // the d of the rows, as keys of by_d
  bool end = false;
  double last_d = 0;
  while (std::getline(irf, line)) {
    if (line.rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0) == 0) {
      count = std::stoi(line.substr(26));
    } else if (count >= 0 && rows < count) {
      std::istringstream row(line);
      double d, s2, g, a, b, shift;
      ASSERT_TRUE(row >> d >> s2 >> g >> a >> b >> shift) << line;
      EXPECT_GT(d, last_d + 0.001 - 1.5e-5) << line;  // both rounded to 1e-5
      last_d = d;
      const auto it = by_d.find(std::lround(d * 1e5));
      ASSERT_NE(it, by_d.end()) << line;
      row_d.insert(it->first);
      EXPECT_NEAR(s2, it->second.sigma2, 1e-5 + 1e-6 * s2) << line;
      EXPECT_NEAR(g, it->second.gamma, 1e-5) << line;
      EXPECT_NEAR(a, it->second.alpha, 1e-5) << line;
      EXPECT_NEAR(b, it->second.beta, 1e-5) << line;
      EXPECT_EQ(shift, 0.0) << line;
      ++rows;
    } else if (line == "END") {
      end = true;
    }
  }
  EXPECT_GT(count, 100);
  EXPECT_EQ(rows, count);
  EXPECT_TRUE(end);

  // That control file with the table as its resolution file, its
  // instrument constants (now in the file) and widths at zero.
  std::istringstream in(refined);
  std::string pcr, previous;
  while (std::getline(in, line)) {
    std::string out = line;
    if (previous.rfind("!Job Npr", 0) == 0) out = with_words(line, {{8, "5"}});
    if (previous.rfind("!    Zero    Code      Dtt1", 0) == 0)
      out = with_words(line, {{0, "0"}, {2, "0"}, {4, "0"}});
    if (previous.rfind("!     Sig-2", 0) == 0 || previous.rfind("!    Gam-2", 0) == 0)
      out = with_words(line, {{0, "0"}, {1, "0"}, {2, "0"}});
    if (previous.rfind("!      Pref1", 0) == 0) out = with_words(line, {{2, "0"}, {3, "0"}, {4, "0"}, {5, "0"}});
    pcr += out + "\n";
    if (line == "tof.dat") pcr += "TOF_irf_file.irf\n";
    previous = line;
  }
  Example_Copy again("tof");
  fs::copy_file(keep.path / "TOF_irf_file.irf", again.dir.path / "TOF_irf_file.irf");
  again.dir.write("tof.pcr", pcr);
  run::Run_Context& rc = again.c.rc;
  run::Open_Run_File(rc, 1, 0, 0);
  run::Open_Run_File(rc, 2, 0, 0);
  control::Read_PCR_File(rc, std::nullopt);
  ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << again.c.text();
  ASSERT_EQ(rc.Model.pattern(1).Res, 5);
  refine::Set_Phase_Symmetry_Constraints(rc);
  rc.Model.NCY = 1;
  setup::Setup_Run_Conditions(rc);
  int abnormal = 0;
  job::Cycle_Calls no_results;
  no_results.Write_Cycle_Results = [](run::Run_Context&, int, int) {};
  job::Refinement_Cycles(rc, abnormal, rc.Model.NPARAM, no_results);
  auto& w = rc.Arrays;
  int same = 0;
  for (int j = 1; j <= rc.Model.phase_pattern(1, 1).Reflection_Count; ++j) {
    const auto J = static_cast<std::size_t>(j);
    const long key = std::lround(w.REFS(J, model::Refs_Column::Spacing, 1) * 1e5);
    const auto it = by_d.find(key);
    if (it == by_d.end() || !row_d.count(key)) continue;
    // The table's d and values have five decimals: at the row's printed d
    // the widths differ by their slope times 5e-6 at most.
    auto near = [](float got, float want) { return std::fabs(got - want) <= 1e-4f * std::fabs(want) + 1e-5f; };
    EXPECT_TRUE(near(w.HALFG(J, 1), it->second.sigma2)) << w.HALFG(J, 1) << " " << it->second.sigma2;
    EXPECT_TRUE(near(w.HALFL(J, 1), it->second.gamma)) << w.HALFL(J, 1) << " " << it->second.gamma;
    EXPECT_TRUE(near(w.REFS(J, model::Refs_Column::Alpha, 1), it->second.alpha));
    EXPECT_TRUE(near(w.REFS(J, model::Refs_Column::Beta, 1), it->second.beta));
    ++same;
  }
  EXPECT_GT(same, count / 2);
}

// The zero line of time of flight keeps the digits of its terms: a fixed
// Dtt2 of 0.60848 is written back as it is (not cut to 0.608), and the
// refined zero within a twentieth of the deviation the listing gives it,
// so that the next run starts where this one ended.
TEST(Examples, TimeOfFlightZeroLineKeepsItsDigits) {
  Example_Copy ex("tof");
  std::string pcr = with_cycles(ex.dir.read("tof.pcr"), 1);
  const std::string dtt2 = "    -2.000    0.00";
  ASSERT_NE(pcr.find(dtt2), std::string::npos);
  pcr.replace(pcr.find(dtt2), dtt2.size(), "   0.60848    0.00");
  ex.dir.write("tof.pcr", pcr);
  job::Run_PCR_Job(ex.c.rc, 0);
  const float zero = ex.c.rc.Model.pattern(1).slot(model::Pattern_Slot::Zero).value;
  const std::string written = ex.dir.read("tof.pcr");
  EXPECT_NE(written.find("   0.60848    0.00"), std::string::npos) << written.substr(0, 1500);
  Captured_Context back;
  back.rc.Work_Folder = ex.dir.folder();
  back.rc.Code = "tof";
  control::Read_PCR_Text(back.rc, written);
  ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << back.text();
  const model::Pattern_Record& p = back.rc.Model.pattern(1);
  EXPECT_EQ(p.slot(model::Pattern_Slot::Dtt2).value, 0.60848f);
  EXPECT_NE(zero, 0.0f);
  const auto refined = testing::Refined_Parameters(ex.dir.read("tof.out"));
  ASSERT_TRUE(refined.count("Zero_pat1"));
  EXPECT_NEAR(p.slot(model::Pattern_Slot::Zero).value, zero, refined.at("Zero_pat1").sigma / 20.0);
}

// A starting background above every observed count is said once, naming
// the pattern (it counts as 0 there while its coefficients refine).
TEST(Examples, BackgroundAboveTheDataIsSaid) {
  Example_Copy ex("pbso4");
  std::string pcr = ex.dir.read("pbso4.pcr");
  const std::string first = "\n     135.000       0.000";
  ASSERT_NE(pcr.find(first), std::string::npos);
  pcr.replace(pcr.find(first), first.size(), "\n  900000.000       0.000");
  ex.dir.write("pbso4.pcr", pcr);
  job::Run_PCR_Job(ex.c.rc, 0);
  const std::string said =
      " => Warning: the starting background of pattern 1 lies above the highest observed intensity at 5501 "
      "points, where it counts as 0: check its coefficients";
  const std::string out = ex.c.text();
  const std::size_t at = out.find(said);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(said, at + 1), std::string::npos);
}

// A decay constant that is not positive over the pattern is refused before
// the cycles, naming the phase, the pattern and the d where it fails.
TEST(Examples, TimeOfFlightNegativeDecayConstantIsRefused) {
  Example_Copy ex("tof");
  std::string pcr = ex.dir.read("tof.pcr");
  const std::string line = "    0.000000    0.030000    0.600000    0.004000\n";
  ASSERT_NE(pcr.find(line), std::string::npos);
  pcr.replace(pcr.find(line), line.size(), "    0.000000   -0.030000    0.600000    0.004000\n");
  ex.dir.write("tof.pcr", pcr);
  run::Run_Context& rc = ex.c.rc;
  rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  EXPECT_THROW(job::Run_PCR_Job(rc, 0), run::Program_Stop);
  EXPECT_NE(ex.c.text().find(" => Value out of range: the decay constant beta = Beta0 + Beta1/d^4 of phase 1 in "
                             "pattern 1 at d = 0.7383 = -0.01653413"),
            std::string::npos)
      << ex.c.text();
}

// Parameters started at zero refine: at zero the derivatives of the
// time-of-flight shape by the Lorentzian width and of the extinction factor
// exist (the example was made with Gam-1 2.5, its parameter 8, and no
// extinction, here parameter 28).  Four cycles bring them within 4 sigma.
TEST(Examples, TimeOfFlightParametersRefineFromZero) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
    int k;
    double truth;
  };
  const std::vector<Case> cases = {
      {"Gam-1", {{"    0.0000    3.7500    0.0000     0.000     0.000\n", "    0.0000    0.0000    0.0000     0.000     0.000\n"}}, 8, 2.5},
      {"extinction",
       {{"       51.00       0.00     0.00", "       51.00     281.00     0.00"},
        {"      27    !Number", "      28    !Number"}},
       28,
       0.0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Example_Copy ex("tof");
    std::string pcr = ex.dir.read("tof.pcr");
    for (const auto& [from, to] : t.edits) {
      ASSERT_NE(pcr.find(from), std::string::npos) << from;
      pcr.replace(pcr.find(from), from.size(), to);
    }
    ex.dir.write("tof.pcr", with_cycles(pcr, 4));
    run::Run_Context& rc = ex.c.rc;
    job::Run_PCR_Job(rc, 0);
    EXPECT_EQ(ex.c.text().find("Singular"), std::string::npos) << ex.c.text();
    const auto K = static_cast<std::size_t>(t.k);
    const double refined = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0);
    EXPECT_LE(std::fabs(refined - t.truth), 4.0 * sigma) << rc.Arrays.NAMPAR(K) << " " << refined << " +- " << sigma;
  }
}

// The POWGEN control file and its resolution file in the folder, the control
// file naming the real pattern `data` in place; the context set to run it.
void Prepare_Powgen_Run(Scratch_Folder& dir, const std::string& data, run::Run_Context& rc) {
  for (const char* name : {"powgen_nac.pcr", "powgen_nac.irf"})
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / name, dir.path / name);
  std::string pcr = dir.read("powgen_nac.pcr");
  pcr.replace(pcr.find("\nPG3_22048.gsa\n"), 15, "\n" + data + "\n");
  dir.write("powgen_nac.pcr", pcr);
  rc.Work_Folder = dir.folder();
  rc.Code = "powgen_nac";
}

// The real POWGEN time-of-flight pattern of the shared reference folder
// (skipped when it is absent), read in place: Na2Ca3Al2F14 with CaF2 as the
// internal standard, the bank's constants in a resolution file, from the
// structures of the two CIFs (testdata/powgen_nac.*, written by
// tools/gen/powgen_control_file.py).  The refinement converges with finite
// values, the NAC cell within 0.01 % of the published 10.2512 A, and chi^2
// falls to a third of its first value or less.
TEST(RealData, PowgenTimeOfFlightPatternRefines) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/tof/PG3_22048.gsa is not there";
  Scratch_Folder dir;
  Captured_Context c;
  run::Run_Context& rc = c.rc;
  Prepare_Powgen_Run(dir, data, rc);
  Install_Engine_Services(rc);
  try {
    job::Run_PCR_Job(rc, 0);
  } catch (const run::Program_Stop&) {
    FAIL() << c.text();
  }
  const std::string out = c.text();
  EXPECT_NE(out.find("Convergence reached"), std::string::npos) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
  for (int k = 1; k <= rc.Model.NPARAM; ++k) {
    const auto K = static_cast<std::size_t>(k);
    EXPECT_TRUE(std::isfinite(rc.Arrays.VALX(K)) && std::isfinite(rc.Arrays.SVALX(K))) << rc.Arrays.NAMPAR(K);
  }
  // Parameter 9 is the NAC cell (codeword 91).
  EXPECT_EQ(std::string(orbelin::text::Trim(rc.Arrays.NAMPAR(9))).rfind("Cell_A_ph1", 0), 0u) << rc.Arrays.NAMPAR(9);
  EXPECT_NEAR(rc.Arrays.VALX(9), 10.2512, 1e-4 * 10.2512);
  const std::size_t at = out.find(" Chi2: ");
  ASSERT_NE(at, std::string::npos);
  const float first = std::stof(out.substr(at + 7, 10));
  const float chi2 = rc.State<refine::Agreement_State>().of(1).all.Chi2;
  EXPECT_LE(chi2, first / 3.0f) << "first cycle " << first;
  for (auto& [ch, s] : rc.Channels)
    if (s) s->close();
}

// The PbSO4 example's X-ray powder pattern and neutron single-crystal
// intensities of the same model (testdata/pbso4_sx.int, cctbx F^2 with 2 %
// noise, tools/gen/pbso4_single_crystal.py) refined together: one phase in
// both patterns, its cell refined by both, the crystal's own scale.  Every
// parameter of the example and the crystal's scale (true 2.0) come back
// within 4 sigma, and both fits end with a chi-square near 1.
TEST(Examples, PowderAndSingleCrystalRefineTogether) {
  Example_Copy ex("pbso4");
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "pbso4_sx.int", ex.dir.path / "pbso4_sx.int");
  const std::string pcr = testing::With_Single_Crystal_Pattern(ex.dir.read("pbso4.pcr"));
  ASSERT_FALSE(pcr.empty());
  ex.dir.write("pbso4.pcr", pcr);
  run::Run_Context& rc = ex.c.rc;
  job::Run_PCR_Job(rc, 0);
  std::map<int, double> truth = True_Values(ex.src / "true_values.txt");
  truth[30] = 2.0;
  ASSERT_EQ(rc.Model.NPARAM, static_cast<int>(truth.size())) << ex.c.text();
  for (const auto& [k, value] : truth) {
    const auto K = static_cast<std::size_t>(k);
    const double refined = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
    EXPECT_LE(std::fabs(refined - value), 4.0 * sigma)
        << rc.Arrays.NAMPAR(K) << ": refined " << refined << " +- " << sigma << ", true " << value;
  }
  EXPECT_NEAR(rc.State<refine::Agreement_State>().of(1).all.Chi2, 1.0f, 0.15f);
  const model::Phase_Pattern_Record& sx = rc.Model.phase_pattern(1, 2);
  EXPECT_GT(sx.Chi2_Intens, 0.6f);
  EXPECT_LT(sx.Chi2_Intens, 1.5f);
}

// The two phases of the POWGEN control file are those the structure-file
// reader takes from the published CIFs (type symbols with charges, U given
// anisotropically with its equivalent): labels, species, positions, Biso =
// 8 pi^2 U and the occupancy as the control file holds it, the site's share
// of the general position.
TEST(RealData, PowgenPhasesAreTheStructureReadersReadingOfTheCifs) {
  const std::string nac = orbelin::math::testing::Shared_Ref_File("patterns/tof/NAC.cif");
  const std::string caf2 = orbelin::math::testing::Shared_Ref_File("patterns/tof/CaF2.cif");
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (nac.empty() || caf2.empty() || data.empty()) GTEST_SKIP() << "shared/ref/patterns/tof/ is not there";
  Scratch_Folder dir;
  Captured_Context c;
  run::Run_Context& rc = c.rc;
  Prepare_Powgen_Run(dir, data, rc);
  run::Open_Run_File(rc, 1, 0, 0);
  run::Open_Run_File(rc, 2, 0, 0);
  control::Read_PCR_File(rc, std::nullopt);
  ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << orbelin::text::FreeFormat_Error.report[0] << c.text();
  ASSERT_EQ(rc.Model.Nph, 2);
  int phase = 0;
  for (const std::string& cif : {nac, caf2}) {
    ++phase;
    std::vector<std::string> lines;
    std::ifstream in(cif);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    orbelin::crystal::Cell_Type cell;
    orbelin::symmetry::Spg_Record spg;
    orbelin::crystal::Atom_List atoms;
    orbelin::formats::Read_Cif_Structure(lines, cell, spg, atoms);
    ASSERT_FALSE(orbelin::formats::Format_Error.flag) << cif << ": " << orbelin::formats::Format_Error.message;
    const model::Phase_Record& ph = rc.Model.phase(phase);
    ASSERT_EQ(ph.Nat, atoms.Count) << cif;
    const int first = rc.Model.atoms_before(phase);
    for (int i = 1; i <= atoms.Count; ++i) {
      const orbelin::crystal::Atom_Record& a = atoms.Atoms[static_cast<std::size_t>(i - 1)];
      const model::Atom_Record& m = rc.Model.atom(first + i);
      SCOPED_TRACE(cif + " " + a.Label);
      EXPECT_EQ(std::string(orbelin::text::Trim(m.Label)), a.Label);
      EXPECT_EQ(orbelin::text::Upper_Case(orbelin::text::Trim(m.Typ)),
                orbelin::text::Upper_Case(a.Chem_Symbol));
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(m.P(model::Atom_Column::X + k), a.X[static_cast<std::size_t>(k)], 1e-5);
      if (phase == 1) {
        EXPECT_EQ(a.Thermal_Kind, "aniso");  // NAC's U are anisotropic, CaF2's isotropic
      }
      EXPECT_NEAR(m.P(model::Atom_Column::Biso), 78.95683 * a.U_Equiv, 2e-5);
      EXPECT_NEAR(m.P(model::Atom_Column::Occ), a.Occ, 1e-5);
    }
  }
  for (auto& [ch, s] : rc.Channels)
    if (s) s->close();
}

// A sequential series of the real engine: the PbSO4 control file over two
// numbered copies of its pattern.
TEST(Examples, SequentialSeriesOfTheEngine) {
  Example_Copy ex("pbso4");
  fs::copy_file(ex.dir.path / "pbso4.dat", ex.dir.path / "yy1.dat");
  fs::copy_file(ex.dir.path / "pbso4.dat", ex.dir.path / "yy2.dat");
  run::Run_Context& rc = ex.c.rc;
  rc.Code.clear();
  const std::vector<std::string> args = {"seq", "pbso4", "yy", "1", "2", "nnnnn", "n"};
  EXPECT_EQ(Console_Main(rc, args, Engine_Job_Hooks()), 0);
  const std::string out = ex.c.text();
  for (const char* name : {"yy1.dat", "yy2.dat"}) {
    const std::size_t at = out.find(std::string("      ## Quorvane processing ") + name);
    ASSERT_NE(at, std::string::npos) << out;
    const float chi2 = std::stof(out.substr(out.find(": Chi2 = ", at) + 9, 12));
    EXPECT_GE(chi2, 0.9f);
    EXPECT_LE(chi2, 1.1f);
  }
  EXPECT_NE(out.find(" => Normal end...Details in pbso4.log file"), std::string::npos);
  EXPECT_FALSE(ex.dir.exists("pbso4.out"));
  EXPECT_FALSE(ex.dir.exists("pbso4.sum"));
  rc.Channels.clear();
  const std::string log = ex.dir.read("pbso4.log");
  EXPECT_NE(log.find(" => Reading intensity file of pattern  1  yy2.dat"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 9), " =>  END\n");
}

// A series with a temperature file, typed with every item and as the
// plotter's Sequential command writes it (no final-prompt character, so
// "-temp" follows the five flags): each run takes the temperature of its
// data file, which the sequential summary (Rpa -3) lists run by run.
TEST(Examples, SequentialSeriesTakesItsTemperatureFile) {
  const std::vector<std::vector<std::string>> commands = {
      {"seq", "pbso4", "yy", "1", "2", "nnnnn", "n", "0", "-temp", "temps.txt"},
      {"cyc", "pbso4", "yy", "1", "2", "N", "N", "N", "N", "N", "-temp", "temps.txt"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    Example_Copy ex("pbso4");
    fs::copy_file(ex.dir.path / "pbso4.dat", ex.dir.path / "yy1.dat");
    fs::copy_file(ex.dir.path / "pbso4.dat", ex.dir.path / "yy2.dat");
    ex.dir.write("temps.txt", "yy1.dat  TSAMP  10.5\nyy2.dat  TSAMP  295.0\n");
    std::string pcr = ex.dir.read("pbso4.pcr");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Rpa Sym Sho\n   0   1   0   0",
                                                                       "Rpa Sym Sho\n   0   1   0  -3"},
                                   {"\n  20  0.10", "\n   2  0.10"}}) {
      const std::size_t at = pcr.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      pcr.replace(at, from.size(), to);
    }
    ex.dir.write("pbso4.pcr", pcr);
    run::Run_Context& rc = ex.c.rc;
    rc.Code.clear();
    EXPECT_EQ(Console_Main(rc, args, Engine_Job_Hooks()), 0) << ex.c.text();
    EXPECT_NE(ex.c.text().find(" => Number of processed files:     2"), std::string::npos) << ex.c.text();
    rc.Channels.clear();
    std::vector<float> temperatures;
    std::istringstream seq(ex.dir.read("pbso4.seq"));
    for (std::string line; std::getline(seq, line);) {
      if (line.rfind("PARVAL", 0) != 0) continue;
      std::istringstream s(line.substr(6));
      int count = 0;
      float t = 0.0f;
      ASSERT_TRUE(s >> count >> t) << line;
      temperatures.push_back(t);
    }
    EXPECT_EQ(temperatures, (std::vector<float>{10.5f, 295.0f}));
  }
}

}  // namespace
}  // namespace engine::console

namespace engine::console {
namespace {

// The magnetic phase of the MnF2 example with SAVE_MAG_STRF: its reflection
// list holds the phase's rows (the 2theta range's end excluded from RF2,
// whose value is that of the rows), and code_ph2.mstf the interaction
// vectors, perpendicular to the scattering vector, whose squares are the
// calculated F^2 of the list.
TEST(Examples, MagneticStructureFactorLists) {
  Example_Copy ex("mnf2");
  const fs::path pcr = ex.dir.path / "mnf2.pcr";
  std::string text;
  {
    std::ifstream in(pcr);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  const std::string name = "MnF2 magnetic\n";
  const std::size_t at = text.find(name);
  ASSERT_NE(at, std::string::npos);
  text.insert(at + name.size(), "COMMANDS\nSAVE_MAG_STRF\nEND COMMANDS\n");
  std::ofstream(pcr) << text;
  job::Run_PCR_Job(ex.c.rc, 0);

  std::ifstream hkl(ex.dir.path / "mnf22.hkl");
  ASSERT_TRUE(hkl.good());
  std::string line;
  std::getline(hkl, line);
  EXPECT_EQ(line.substr(0, 16), "! Phase No:   2 ");
  std::getline(hkl, line);
  const double rf2 = std::stod(line.substr(line.rfind('=') + 1));
  std::getline(hkl, line);
  EXPECT_EQ(line, "   h   k   l  Mult       F2(obs)      F2(calc)     d-spacing");
  std::map<std::string, double> calc;
  double num = 0.0, den = 0.0;
  int excluded = 0;
  while (std::getline(hkl, line)) {
    std::istringstream s(line);
    int h = 0, k = 0, l = 0, mult = 0;
    double obs = 0.0, fc = 0.0, d = 0.0;
    ASSERT_TRUE(s >> h >> k >> l >> mult >> obs >> fc >> d) << line;
    calc[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l)] = fc;
    if (line.find("Excluded from RF2") != std::string::npos) {
      ++excluded;
      continue;
    }
    num += std::fabs(obs - fc);
    den += obs;
  }
  EXPECT_GE(excluded, 1);
  EXPECT_NEAR(rf2, 100.0 * num / den, 0.02);

  std::ifstream mstf(ex.dir.path / "mnf2_ph2.mstf");
  ASSERT_TRUE(mstf.good());
  for (int i = 0; i < 5; ++i) std::getline(mstf, line);
  EXPECT_NE(line.find("MpIz        d-spacing"), std::string::npos);
  const double a = ex.c.rc.Model.phase_pattern(2, 1).Phase_Cell[0], c = ex.c.rc.Model.phase_pattern(2, 1).Phase_Cell[2];
  int rows = 0, matched = 0;
  while (std::getline(mstf, line)) {
    std::istringstream s(line);
    int h = 0, k = 0, l = 0, n = 0;
    double Q[3], M[6], Mp[6], d = 0.0;
    ASSERT_TRUE(s >> h >> k >> l >> n >> Q[0] >> Q[1] >> Q[2]) << line;
    for (double& v : M) s >> v;
    for (double& v : Mp) s >> v;
    s >> d;
    ++rows;
    // Mp.e = 0 (tetragonal axes: e_i = d Q_i / len_i).
    const double len[3] = {a, a, c};
    double re = 0.0, sq = 0.0;
    for (int i = 0; i < 3; ++i) {
      re += Mp[i] * d * Q[i] / len[i];
      sq += Mp[i] * Mp[i] + Mp[3 + i] * Mp[3 + i];
    }
    EXPECT_NEAR(re, 0.0, 1.0e-4) << line;
    const auto it = calc.find(std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l));
    if (it == calc.end() || it->second < 0.01) continue;
    ++matched;
    EXPECT_NEAR(sq, it->second, 2.0e-3 * it->second + 2.0e-3) << line;
  }
  EXPECT_GT(rows, static_cast<int>(calc.size()));  // F^2 below 0.001 too
  EXPECT_GE(matched, 5);
}

}  // namespace
}  // namespace engine::console
