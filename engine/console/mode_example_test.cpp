// The symmetry-mode example (examples/modes/): the same distorted
// perovskite refined by the amplitude of its oxygen rotation mode (Jbt 6)
// and by the free x of the oxygen (Jbt 0), both back to the values the
// pattern was made with, at the same chi-square.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/outputs/outputs.h"
#include "orbelin/formats/qrl_reader.h"
#include "engine/job/run_driver.h"
#include "engine/refine/agreement.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

fs::path modes_folder() { return testing::Examples_Folder() / "modes"; }

struct Refined {
  float chi2 = 0.0f;
  double x = 0.0, sx = 0.0;  // the oxygen's x and its sigma
};

using run::testing::Read_Text;

// The end-of-run files of the mode phase: the QRL file read back by the
// structure reader gives the displaced oxygen with the amplitude's sigma
// carried over (x = 1/4 + 0.01 A); the single-mode viewer file shows the
// parent structure with an arrow on the moved oxygen (10 a dx, scaled so
// that the longest is 1.2); the model holds the final positions.
void check_mode_files(run::Run_Context& rc, const fs::path& dir, double a, double sa) {
  const std::string qrl = Read_Text(dir / "modes_1.qrl");
  std::vector<std::string> lines;
  std::istringstream in(qrl);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  orbelin::crystal::Cell_Type cell;
  orbelin::symmetry::Spg_Record spg;
  orbelin::crystal::Atom_List atoms;
  orbelin::formats::Read_QRL_Structure(lines, cell, spg, atoms);
  ASSERT_EQ(atoms.Count, 4) << qrl;
  const auto& o2 = atoms.Atoms[3];
  EXPECT_EQ(o2.Label, "O2");
  EXPECT_NEAR(o2.X[0], 0.25 + 0.01 * a, 1.0e-5);
  EXPECT_NEAR(o2.X[1], 0.75 + 0.01 * a, 1.0e-5);
  EXPECT_NEAR(o2.X_Sigma[0], 0.01 * sa, 0.05 * 0.01 * sa);  // two digits of the sigma
  EXPECT_NEAR(cell.Lengths[2], 7.8, 1.0e-3);
  EXPECT_NE(qrl.find("\n!   Bravik instructions \nDISTANCE \nRESTRAINTS \nDMAX "), std::string::npos) << qrl;
  EXPECT_NEAR(rc.Model.atom(4).P(model::Atom_Column::X), 0.25 + 0.01 * a, 1.0e-6);
  const std::string jqz = Read_Text(dir / "modes_1_mode_1.jqz");
  EXPECT_EQ(jqz.rfind("!Title: Structure corresponding to the single mode #  1 with amplitude R4+_O2 :", 0), 0u) << jqz;
  EXPECT_NE(jqz.find("\nAtom O2     O    0.25000     0.75000     0.00000  \n"), std::string::npos) << jqz;
  EXPECT_NE(jqz.find("\nMSYM -u,v,w, 0.0"), std::string::npos);
  EXPECT_NE(jqz.find("\nMATOM O2     O      0.25000   0.75000   0.00000   Scale   2.2010\nSKP    1   1    -0.54520  -0.54520   0.00000"),
            std::string::npos) << jqz;
  EXPECT_EQ(jqz.find("MATOM Sr"), std::string::npos);
  const std::string out = Read_Text(dir / "modes.out");
  EXPECT_NE(out.find("   === FINAL ATOMS POSITIONS CALCULATED FROM SYMMETRY MODES FOR PHASE:   1"), std::string::npos);
  EXPECT_NE(out.find(" => Final Complete Structure with contribution of all modes "), std::string::npos);

  // By representation (flag 2) with a label that is no file name: the
  // file's name keeps letters, digits, + _ and - only.
  model::Phase_Record& ph = rc.Model.phase(1);
  ph.Amplitude_Flags = {2};
  ph.Mode_Vectors[0].Irrep = "R4+/../x";
  rc.Model.atom(4).P(model::Atom_Column::X) = 0.25f;
  rc.Model.atom(4).P(model::Atom_Column::Y) = 0.75f;
  outputs::Write_Mode_Structures(rc, 1, 4);
  const std::string irrep = Read_Text(dir / "modes_1_Irrep_R4+____x.jqz");
  EXPECT_EQ(irrep.rfind("!Title: Structure corresponding to the single Irreducible representation:R4+/../x\n", 0), 0u);
  EXPECT_NE(irrep.find("arrow_disp\n{\nLATTICE I\n"), std::string::npos);
}

TEST(ModeExample, FileNamesOfRepresentations) {
  const std::pair<const char*, const char*> cases[] = {
      {"GM4-", "GM4-"}, {"R4+/../x   ", "R4+____x"}, {"X5 a", "X5_a"}, {"M3+_1", "M3+_1"}, {"..", "__"}};
  for (const auto& [label, name] : cases) EXPECT_EQ(outputs::Mode_File_Name(label), name) << label;
}

Refined refine(const std::string& code, const std::string& truth_file, int oxygen_parameter, bool amplitude) {
  SCOPED_TRACE(code);
  Scratch_Folder dir;
  for (const auto& e : fs::directory_iterator(modes_folder())) fs::copy_file(e.path(), dir.path / e.path().filename());
  Captured_Context c;
  run::Run_Context& rc = c.rc;
  rc.Work_Folder = dir.folder();
  rc.Code = code;
  Install_Engine_Services(rc);
  rc.Stop = [&c](int status) {
    ADD_FAILURE() << "the run stopped:\n" << c.text();
    throw run::Program_Stop{status};
  };
  job::Run_PCR_Job(rc, 0);
  const std::map<int, double> t = testing::True_Values(modes_folder() / truth_file);
  EXPECT_EQ(rc.Model.NPARAM, static_cast<int>(t.size()));
  for (const auto& [k, value] : t) {
    const auto K = static_cast<std::size_t>(k);
    const double refined = rc.Arrays.VALX(K), sigma = rc.Arrays.SVALX(K);
    EXPECT_GT(sigma, 0.0) << rc.Arrays.NAMPAR(K);
    EXPECT_LE(std::fabs(refined - value), 4.0 * sigma)
        << rc.Arrays.NAMPAR(K) << ": refined " << refined << " +- " << sigma << ", true " << value;
  }
  Refined r;
  r.chi2 = rc.State<refine::Agreement_State>().of(1).all.Chi2;
  EXPECT_GE(r.chi2, 0.9f);
  EXPECT_LE(r.chi2, 1.1f);
  const auto K = static_cast<std::size_t>(oxygen_parameter);
  const double v = rc.Arrays.VALX(K), s = rc.Arrays.SVALX(K);
  r.x = amplitude ? 0.25 + 0.01 * v : v;
  r.sx = amplitude ? 0.01 * s : s;
  if (amplitude) check_mode_files(rc, dir.path, v, s);
  return r;
}

TEST(ModeExample, BothDescriptionsRefineBack) {
  const Refined modes = refine("modes", "true_values.txt", 12, true);
  const Refined atoms = refine("modes_x", "true_values_x.txt", 12, false);
  EXPECT_NEAR(modes.chi2, atoms.chi2, 1.0e-4);
  EXPECT_NEAR(modes.x, atoms.x, 1.0e-5);
  EXPECT_NEAR(modes.sx, atoms.sx, 1.0e-2 * atoms.sx);
}

}  // namespace
}  // namespace engine::console
