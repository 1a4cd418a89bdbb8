// The set-up of object atoms and symmetry-mode phases: the listing of the
// polarisation vectors and amplitudes with its label warnings, the atom's
// form-factor and beta lines, and the limits of the mode files refused
// before anything is written.
#include <gtest/gtest.h>

#include "engine/setup/setup.h"
#include "engine/setup/setup_fixture_test.h"
#include "engine/setup/setup_internal.h"

namespace engine::setup {
namespace {

using testing::fixture;
using testing::Setup_Run;

// The lead sulfate run made a mode phase: two modes, a vector per atom, one
// whose label is the sulphur's in another case and one whose label is no
// atom's; the sulphur made a spherical-shell object.
void make_modes(model::PCR_Model& m, int modes, const std::vector<model::Mode_Vector_Record>& vectors) {
  model::Phase_Record& ph = m.phase(1);
  ph.Jbt = 6;
  ph.Amplitudes.clear();
  for (int j = 1; j <= modes; ++j) ph.Amplitudes.push_back({"GM" + std::to_string(j), {}});
  ph.NA = ph.Furth = modes;
  ph.Further_Slot_End = model::Slot_Number(model::Phase_Slot::Further) - 1 + modes;
  ph.Mode_Vectors = vectors;
  ph.NV = static_cast<int>(vectors.size());
  control::Place_Mode_Amplitudes(m);
}

TEST(ModeSetup, ListingOfVectorsAmplitudesAndObjects) {
  Setup_Run t(fixture("pbso4.pcr"));
  model::PCR_Model& m = t.rc.Model;
  make_modes(m, 2,
             {{1, "Pb", "GM1+", 1.0f, {0.01f, 0.0f, 0.02f}},
              {2, "O1", "GM4-", 0.5f, {0.0f, 0.0f, 0.03f}},
              {2, "s", "GM4-", 1.0f, {0.0f, 0.0f, 0.01f}},
              {1, "Zz", "GM1+", 1.0f, {0.0f, 0.01f, 0.0f}}});
  m.phase(1).Amplitudes[1].Amplitude = {0.25f, 0.0f, 0};
  m.phase_pattern(1, 1).slot(model::Phase_Slot::Further + 1) = {0.25f, 21.0f, 0};
  model::Atom_Record& s = m.atom(2);
  s.Typ = "SPHS";
  s.N_t = 4;
  s.P_at(19) = 1.5f;
  s.P_at(20) = 1.0f;
  t.setup();
  const std::string out = t.file(".out");
  testing::expect_in_order(
      out,
      {" S      SPHS", "                 Formf:    1.50000   1.00000   0.00000",
       "                 Codes:    0.00000", "                 Formf:    0.00000",
       " O1     O   ", "                 Betas:    0.00300   0.00200   0.00100",
       " ==>  Polarisation Vectors of Symmetry Modes for each atom ", "      Number of vector modes:    4",
       " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
       "       1        Pb            GM1+            0.010000  0.000000  0.020000    1.000000",
       "  W A R N I N G! The following polarisation vector contribution not applied ",
       "       2        s             GM4-            0.000000  0.000000  0.010000\n",
       "  The atom label s      is not in the asymmetric unit! ",
       "  The atom label Zz     is not in the asymmetric unit! ",
       " ==>   Amplitudes of Symmetry Modes  ", "       Number of independent modes:    2",
       "   Amplitude_Name         Amplitude_value      Refinement_code     ",
       "      GM2                    0.250000             21.0000"});
  EXPECT_NE(t.out.str().find("W A R N I N G! The atom label Zz     is not in the asymmetric unit!"),
            std::string::npos);
  // The shell is an object: its species index is negative.
  EXPECT_LT(m.pattern(1).Atom_Species[1][0], 0);
}

// Object atoms in the scattering-factor and composition lines of the set-up:
// the sulphur a spherical shell of four atoms, the first oxygen an
// ellipsoid.  The shell's chemical species comes from its label (the X-ray
// name keeps a digit, so "o1" finds no species and the ellipsoid gets the
// object line alone); its mass counts its weight N, the ellipsoid's one
// formula unit (its second parameter is a radius).  The scattering lines
// follow the composition in the listing.
TEST(ObjectSetup, ScatteringAndCompositionLinesOfObjects) {
  struct Case {
    const char* name;
    bool neutrons;
    std::vector<std::string> lines;
  };
  const std::string composition[] = {
      "      -> Atom: SPHS,  Chemical element: S   Atomic Mass:   128.2640",
      "      -> Atom: ELLI,  Chemical element: O   Atomic Mass:    15.9994",
      " the program has calculated:        1405.85"};
  const std::vector<Case> cases = {
      {"x-rays",
       false,
       {" SPHS   Form-factor of an user-supplied object",
        " => X-ray chemical Species form-factor associated to the object:",
        " S       6.9053   1.4679   5.2034", " ELLI   Form-factor of an user-supplied object\n"}},
      {"neutrons",
       true,
       {" S        SPHS   Form-factor of an user-supplied object",
        " => Fermi length of the Chemical Species of the object:S       0.2847",
        " O1       ELLI   Form-factor of an user-supplied object",
        " => Fermi length of the Chemical Species of the object:O       0.5803"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = fixture("pbso4.pcr");
    if (c.neutrons) pcr.replace(pcr.find("\n   0   5   1"), 14, "\n   1   5   1");
    Setup_Run t(pcr);
    model::PCR_Model& m = t.rc.Model;
    model::Atom_Record& s = m.atom(2);
    s.Typ = "SPHS";
    s.N_t = 4;
    s.P_at(19) = 1.5f;
    s.P_at(20) = 4.0f;
    model::Atom_Record& o = m.atom(3);
    o.Typ = "ELLI";
    o.N_t = 4;
    for (int k = 0; k < 6; ++k) o.P_at(13 + k) = 0.0f;
    o.P_at(19) = o.P_at(20) = o.P_at(21) = 1.2f;
    o.P_at(29) = 1.0f;
    t.setup();
    const std::string out = t.file(".out");
    std::vector<std::string> lines(std::begin(composition), std::end(composition));
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    std::size_t at = 0;
    for (const std::string& l : lines) {
      const std::size_t f = out.find(l, at);
      ASSERT_NE(f, std::string::npos) << l;
      at = f;
    }
  }
}

// A harmonic shell (SASH) is set up: its form-factor lines and harmonic
// description in the atom table, its species from the label.  Refused,
// naming the atom: a shell without its table of harmonics, and one with a
// harmonic of odd degree in a centrosymmetric phase (P n m a).
TEST(ObjectSetup, HarmonicShellIsListedOrRefused) {
  struct Case {
    const char* name;
    bool table;
    int odd_l;  // 0: none
    const char* refusal;
  };
  const Case cases[] = {
      {"listed", true, 0, nullptr},
      {"without its table", false, 0, "atom S of phase 1 of type SASH without its table of harmonics (Spc = 0)"},
      {"odd degree", true, 3, "atom S of type SASH with harmonics of odd degree in the centrosymmetric phase 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup_Run t(fixture("pbso4.pcr"));
    model::PCR_Model& m = t.rc.Model;
    model::Atom_Record& s = m.atom(2);
    s.Typ = "SASH";
    s.N_t = 4;
    s.P_at(19) = 1.5f;
    s.P_at(20) = 4.0f;
    s.P_at(21) = 1.0f;
    s.P_at(22) = -0.25f;
    s.Spc = 0;
    if (c.table) {
      model::Form_Factor_Table_Record r;
      r.Key = "klj";
      r.N = 3;
      r.Index[0] = {0, 1, 0};
      r.Index[1] = {c.odd_l != 0 ? c.odd_l : 4, 1, 0};
      r.Index[2] = {6, 2, 0};
      r.Matrix = {0, 1, 0, -1, 0, 0, 0, 0, 1};
      m.Form_Factor_Tables.push_back(r);
      s.Spc = 1;
    }
    if (c.refusal != nullptr) {
      EXPECT_NE(t.stops().find(c.refusal), std::string::npos) << t.out.str();
      continue;
    }
    t.setup();
    testing::expect_in_order(
        t.file(".out"),
        {" S      SASH", "                 Formf:    1.50000   4.00000   1.00000  -0.25000",
         "  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   3",
         "  Transformation matrix to local cartesian axes: ", "                  0.0000    1.0000    0.0000",
         "                 -1.0000    0.0000    0.0000", "  Indices of Klj (l,j):   0  1    4  1    6  2  ",
         "      -> Atom: SASH,  Chemical element: S   Atomic Mass:   128.2640",
         " SASH   Form-factor of an user-supplied object"});
    EXPECT_LT(m.pattern(1).Atom_Species[1][0], 0);
  }
}

// Mode numbers, irreducible representations and amplitudes beyond what the
// mode structure files hold stop the set-up, naming the phase and the limit.
TEST(ModeSetup, LimitsOfTheModeFilesAreRefused) {
  struct Case {
    const char* name;
    int modes;
    std::vector<model::Mode_Vector_Record> vectors;
    const char* text;
  };
  std::vector<model::Mode_Vector_Record> irreps;
  for (int i = 0; i < 49; ++i) irreps.push_back({1, "Pb", "IR" + std::to_string(i), 1.0f, {0.0f, 0.0f, 0.01f}});
  const std::vector<Case> cases = {
      {"mode number", 100, {{100, "Pb", "GM1+", 1.0f, {0.0f, 0.0f, 0.01f}}}, "phase 1 with mode number 100"},
      {"irreps", 2, irreps, "phase 1 with 49 irreducible representations"},
      {"amplitudes", 1001, {{1, "Pb", "GM1+", 1.0f, {0.0f, 0.0f, 0.01f}}}, "phase 1 with 1001 mode amplitudes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup_Run t(fixture("pbso4.pcr"));
    make_modes(t.rc.Model, std::min(c.modes, 1703), c.vectors);
    EXPECT_NE(t.stops().find(c.text), std::string::npos) << t.out.str();
  }
}

}  // namespace
}  // namespace engine::setup
