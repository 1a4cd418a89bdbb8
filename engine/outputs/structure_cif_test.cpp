/*
 * Builds the PbSO4 example and checks the CIF text written from it. The first test compares the
 * whole text with the golden file; most later ones change the model in place and call r.cif()
 * again, which writes the text anew from the model as it then stands. Changes therefore add up
 * within a test, but each test has a run of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "engine/control/read_pcr.h"
#include "engine/outputs/outputs.h"
#include "engine/outputs/pbso4_run_test.h"
#include "engine/outputs/test_support_test.h"
#include "engine/refine/agreement.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {
namespace {

using testing::lines_of;
using testing::read_text;

using testing::PbSO4_Run;

// The example's CIF, checked once in gemmi, PyCifRW and cctbx
// (tools/gen/check_structure_cif.py), is what the writer gives.
TEST(StructureCIF, PbSO4ExampleMatchesTheCheckedFile) {
  PbSO4_Run r;
  testing::expect_golden(r.cif(), "pbso4.cif");
}

// The second path names a folder that the test does not create, so opening fails; the writer must
// then return false and name the path on the console, without throwing.
TEST(StructureCIF, WritesTheFileItIsGiven) {
  PbSO4_Run r;
  ASSERT_TRUE(Write_Structure_CIF(r.rc, std::string("pbso4.cif"), 1, 1));
  EXPECT_EQ(r.dir.read("pbso4.cif"), r.cif());
  EXPECT_FALSE(Write_Structure_CIF(r.rc, std::string("missing/pbso4.cif"), 1, 1));
  EXPECT_NE(r.console.str().find("Error opening file: missing/pbso4.cif"), std::string::npos);
}

TEST(StructureCIF, BlockNamesAreSingleWordsAndUnique) {
  testing::Output_Run r(5);
  // Each blank turns into an underscore, three in a row into three. Phase 3 equals phase 2 but for
  // case and gets _2, which counts uses of the name, not phases. A blank name falls back on the
  // phase number. Global gets _2 though no other phase has it: that name counts as taken from the
  // start.
  const char* names[] = {"PbSO4 (anglesite)   phase one of many words", "PbSO4 (anglesite)", "pbso4_(ANGLESITE)",
                         "  ", "Global"};
  for (int k = 1; k <= 5; ++k) r.rc.Model.phase(k).Name = names[k - 1];
  EXPECT_EQ(CIF_Block_Names(r.rc),
            (std::vector<std::string>{"PbSO4_(anglesite)___phase_one", "PbSO4_(anglesite)",
                                      "pbso4_(ANGLESITE)_2", "phase_4", "Global_2"}));
}

// Lines of the file whose content depends on the model: each found once,
// in the block of the right phase.
TEST(StructureCIF, TitleRadiationAndSpeciesFollowTheModel) {
  PbSO4_Run r;
  model::PCR_Model& m = r.rc.Model;
  // Counts whole lines, so a blank at the end of an expected line matters too.
  auto has = [&](const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::count(lines.begin(), lines.end(), line);
  };
  // A leading COMM is dropped: both titles must give the same line.
  m.Title = "COMMAnglesite at 295 K";
  EXPECT_EQ(has(r.cif(), "; 'Anglesite at 295 K'"), 1);
  m.Title = "Anglesite at 295 K";
  EXPECT_EQ(has(r.cif(), "; 'Anglesite at 295 K'"), 1);
  m.pattern(1).Ilo = 3;
  const std::string synchrotron = r.cif();
  EXPECT_EQ(has(synchrotron, "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site "), 1);
  EXPECT_EQ(has(synchrotron, "_diffrn_radiation_wavelength           1.54056"), 1);
  EXPECT_EQ(synchrotron.find("_diffrn_radiation_type  '?"), std::string::npos);
  // Ilo is still 3 here. With Int set, the profile R factor must be gone from the text.
  m.pattern(1).Int = true;
  const std::string single = r.cif();
  EXPECT_EQ(has(single, "# 6. CRYSTAL DATA"), 1);
  EXPECT_EQ(has(single, "_computing_data_reduction            ?"), 1);
  EXPECT_EQ(single.find("_pd_proc_ls_prof_R_factor"), std::string::npos);
}

TEST(StructureCIF, SharedSpeciesListedInTheFirstBlockOnly) {
  PbSO4_Run r;
  model::PCR_Model& m = r.rc.Model;
  // The same phase twice: the second block lists no species of its own.
  m.Phases.push_back(m.phase(1));
  m.Phase_Patterns.push_back(m.phase_pattern(1, 1));
  for (int i = 1; i <= m.phase(1).Nat; ++i) m.Atoms.push_back(m.atom(i));
  // The species run parallel to the atoms and must grow with them; the five entries of phase 1 are
  // then copied to indices 5 to 9, for the second phase's atoms.
  m.pattern(1).Atom_Species.resize(m.Atoms.size());
  for (std::size_t i = 0; i < 5; ++i) m.pattern(1).Atom_Species[i + 5] = m.pattern(1).Atom_Species[i];
  m.Nph = 2;
  const std::string text = r.cif();
  const auto lines = lines_of(text);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("pb  ", 0) == 0; }), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "? ? ? ? ? ? ? ? ? ? ? ? ?"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "data_PbSO4_(anglesite)_2"), 1);
}

std::string value_of(const std::string& text, const std::string& key) {
  // The blank after the key keeps longer keys from matching: _cell_length does not find
  // _cell_length_a.
  for (const std::string& l : lines_of(text))
    if (l.rfind(key + " ", 0) == 0) return std::string(orbelin::text::Trim(l.substr(key.size())));
  return "(missing)";
}

TEST(StructureCIF, HexagonalCellRepeatsTheFirstLength) {
  PbSO4_Run r;
  const std::string orthorhombic = r.cif();
  EXPECT_EQ(value_of(orthorhombic, "_cell_length_a"), "8.4868(3)");
  EXPECT_EQ(value_of(orthorhombic, "_cell_length_b"), "5.40132(8)");
  // Only Laue changes, the stored cell does not. So 8.4868(3) for b is the first length printed
  // again, while gamma stays at 90.00000 and is not forced to 120.
  r.rc.Model.phase(1).Laue = 11;
  const std::string hexagonal = r.cif();
  EXPECT_EQ(value_of(hexagonal, "_cell_length_b"), "8.4868(3)");
  EXPECT_EQ(value_of(hexagonal, "_cell_angle_gamma"), "90.00000");
}

// An anisotropic atom: Uani with the mean of U11, U22, U33 in its site row
// and a row of its own in the anisotropic loop, U = beta a^2 / (2 pi^2) on
// the axes of an orthorhombic cell.
TEST(StructureCIF, AnisotropicAtomGetsItsTensor) {
  PbSO4_Run r;
  model::Atom_Record& o3 = r.rc.Model.atom(5);
  o3.N_t = 2;
  o3.P(model::Atom_Column::Biso) = 0.0f;  // damped by its betas alone
  const float beta[6] = {0.005f, 0.008f, 0.006f, 0.0f, 0.0f, 0.0f};
  for (int j = 0; j < 6; ++j) o3.P(model::Atom_Column::Beta11 + j) = beta[j];
  const auto lines = lines_of(r.cif());
  const double two_pi2 = 2.0 * std::numbers::pi * std::numbers::pi;
  // About 0.01824, 0.01182 and 0.01474, so the site row should show their mean, about 0.01494.
  const double u11 = 0.005 * 8.486784 * 8.486784 / two_pi2, u22 = 0.008 * 5.401318 * 5.401318 / two_pi2,
               u33 = 0.006 * 6.964567 * 6.964567 / two_pi2;
  auto row_of = [&](const std::string& start) {
    std::vector<std::string> rows;
    for (const std::string& l : lines)
      if (l.rfind(start, 0) == 0) rows.push_back(l);
    return rows;
  };
  const auto site = row_of(" O3 ");
  // Asserted, not just expected, because site[0] and site[1] are read below.
  ASSERT_EQ(site.size(), 2u);  // the site row and the anisotropic row
  std::istringstream s(site[0]);
  std::string label, x, y, z, u, occ, type, typ;
  s >> label >> x >> y >> z >> u >> occ >> type >> typ;
  EXPECT_EQ(type, "Uani");
  EXPECT_NEAR(std::stod(u), (u11 + u22 + u33) / 3.0, 1e-5);
  std::istringstream a(site[1]);
  std::string u_11, u_22, u_33;
  a >> label >> u_11 >> u_22 >> u_33;
  EXPECT_NEAR(std::stod(u_11), u11, 1e-5);
  EXPECT_NEAR(std::stod(u_33), u33, 1e-5);
  EXPECT_EQ(row_of(" Pb ").size(), 1u);
}

}  // namespace
}  // namespace engine::outputs
