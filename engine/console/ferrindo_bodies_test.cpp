// Ferrindo's rigid bodies as the console engine reads them.  A molecule
// labelled by element and number (C1 C2 C3 N1 N2 H1 ...), the same numbered
// on (C1 C2 C3 N4 N5 H6 ...) and ferrindo's own methanol fixture (C1 O2 H3
// H4) are converted by ferrindo; each of its three blocks, pasted into the
// bundled rigid-body example in place of the sulphate, is run by the engine
// in a calculation: every atom stands where ferrindo put it, and no line of
// the block draws a warning.  The molecule's own labels put back into the
// block, the engine says which atom splits the body (numbered 1 after the
// first) or stops the run (other letters), naming the atom that started it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"
#include "tools/ferrindo/run.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;

using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Console_Outcome;
using testing::Lines_Of;
using testing::Run_Console;

fs::path source_root() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path(); }

constexpr const char* PbSO4_Cell = "Cell 8.486784 5.401318 6.964567 90.0 90.0 90.0\n";
constexpr const char* Frame = "XYZ_Frame 0.40 0.30 0.30   0.30 0.40 0.25   0.30 0.30 0.25\n";

// Imidazole, its ring in the xy plane, with the labels `labels` (carbons,
// nitrogens, then the hydrogens).
std::string Imidazole(const std::vector<std::string>& labels) {
  const char* atoms[] = {"C   -1.1084  0.3601  0.0000", "C    0.6850 -0.9428  0.0000",
                         "C    1.1084  0.3601  0.0000", "N    0.0000  1.1654  0.0000",
                         "N   -0.6850 -0.9428  0.0000", "H    0.0000  2.1654  0.0000",
                         "H   -2.1355  0.6939  0.0000", "H    1.3198 -1.8166  0.0000",
                         "H    2.1355  0.6939  0.0000"};
  std::string text = "MOLE 9 imidazole Cartesian\n";
  for (std::size_t k = 0; k < 9; ++k) text += labels[k] + "  " + atoms[k] + "  0 0 0  1.5 1.0\n";
  return text;
}

const std::vector<std::string> By_Element = {"C1", "C2", "C3", "N1", "N2", "H1", "H2", "H3", "H4"};
const std::vector<std::string> Numbered_On = {"C1", "C2", "C3", "N4", "N5", "H6", "H7", "H8", "H9"};

// The methanol of ferrindo's tests, in the cell of the example.
std::string Methanol() {
  std::string text;
  for (const std::string& l : Lines_Of(Read_Text(source_root() / "tools" / "ferrindo" / "testdata" / "methanol.qrl")))
    if (l.rfind("Cell", 0) != 0 && l.rfind("XYZ_Frame", 0) != 0) text += l + "\n";
  return text;
}

// The three blocks of ferrindo's output, each from its first comment line
// to the next title, as a user copies it.
std::vector<std::string> Blocks(const std::string& tpcr) {
  std::vector<std::string> out;
  for (const char* title : {" => Spherical internal coordinates r,the,phi", " => Cartesian internal coordinates xc,yc,zc",
                            " => Z-matrix type: distance - bond angle - torsion angle"}) {
    const std::size_t at = tpcr.find(title);
    if (at == std::string::npos) continue;
    const std::size_t from = tpcr.find("!Atom", at);
    const std::size_t to = tpcr.find("\n => ", from);
    out.push_back(tpcr.substr(from, to == std::string::npos ? std::string::npos : to + 1 - from));
  }
  return out;
}

// The bundled rigid-body example as a calculation (Job 2, no cycle), the
// sulphate replaced by `block` of `atoms` atoms.
std::string With_Body(const std::string& block, int atoms) {
  std::string pcr = Read_Text(source_root() / "examples" / "pbso4" / "pbso4_rigid.pcr");
  const std::size_t from = pcr.find("SO1    S");
  const std::size_t to = pcr.find("!-------> Profile Parameters");
  pcr.replace(from, to - from, block);
  const std::size_t job = testing::Line_Of(pcr, "!Job Npr") + 1;
  pcr = testing::With_Field(pcr, static_cast<int>(job), 0, "2");
  const std::size_t nat = testing::Line_Of(pcr, "!Nat Dis") + 1;
  pcr = testing::With_Field(pcr, static_cast<int>(nat), 0, std::to_string(atoms + 1));
  const std::size_t count = pcr.find("      23    !Number of refined parameters");
  pcr.replace(count, 10, "      16  ");  // the sulphate's codes taken out with it
  return pcr;
}

// The fractional coordinates of the first line of each atom of a block,
// by its label.
std::map<std::string, std::vector<double>> Positions(const std::string& text) {
  std::map<std::string, std::vector<double>> at;
  for (const std::string& l : Lines_Of(text)) {
    std::istringstream s(l);
    std::string label, type;
    double x = 0, y = 0, z = 0;
    if (l.empty() || l[0] == ' ' || l[0] == '!' || !(s >> label >> type >> x >> y >> z)) continue;
    at[label] = {x, y, z};
  }
  return at;
}

struct Converted {
  int status = -1;
  std::string screen, tpcr;
};

Converted Run_Ferrindo(const Scratch_Folder& dir, const std::string& qrl) {
  dir.write("mol.qrl", qrl);
  std::istringstream none;
  std::ostringstream screen;
  Converted c;
  c.status = tools::ferrindo::Ferrindo_Main({(dir.path / "mol.qrl").string()}, none, screen);
  c.screen = screen.str();
  c.tpcr = dir.read("mol.tpcr");
  return c;
}

Console_Outcome Run_Engine(const Scratch_Folder& dir, const std::string& pcr) {
  dir.write("body.pcr", pcr);
  if (!dir.exists("pbso4.dat"))
    fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  return Run_Console(dir.folder(), {"body"});
}

TEST(FerrindoBodies, EveryBlockIsReadAsTheOneBodyFerrindoWrote) {
  const struct {
    const char* name;
    std::string qrl;
    int atoms;
    std::string said;  // why ferrindo labelled the atoms anew
  } cases[] = {
      {"by element", Imidazole(By_Element), 9, "N1 is numbered 1: the engine would start a second body there"},
      {"numbered on", Imidazole(Numbered_On), 9, "N4 has the letters N, not the C of C1"},
      {"methanol", Methanol(), 4, "O2 has the letters O, not the C of C1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder dir;
    const Converted f = Run_Ferrindo(dir, PbSO4_Cell + c.qrl + Frame);
    ASSERT_EQ(f.status, 0) << f.screen;
    EXPECT_NE(f.screen.find(" => The labels of molecule # 1 do not make one rigid body for the engine: " + c.said),
              std::string::npos)
        << f.screen;
    EXPECT_NE(f.screen.find(" => Its blocks label the atoms MA1 to MA" + std::to_string(c.atoms)), std::string::npos);
    EXPECT_NE(f.tpcr.find(" => The molecule's labels and the blocks':\n    C1     -> MA1   "), std::string::npos);
    const std::vector<std::string> blocks = Blocks(f.tpcr);
    ASSERT_EQ(blocks.size(), 3u);
    for (const std::string& block : blocks) {
      SCOPED_TRACE(block.substr(0, 200));
      const Console_Outcome run = Run_Engine(dir, With_Body(block, c.atoms));
      ASSERT_EQ(run.status, 0) << run.screen;
      EXPECT_EQ(run.screen.find("Warning"), std::string::npos) << run.screen;
      const auto given = Positions(block);
      const auto placed = Positions(dir.read("body.pcr"));
      ASSERT_EQ(given.size(), static_cast<std::size_t>(c.atoms));
      // The Cartesian block gives yc and zc to 0.001 A.
      for (const auto& [label, x] : given) {
        ASSERT_EQ(placed.count(label), 1u) << label;
        for (int q = 0; q < 3; ++q)
          EXPECT_NEAR(placed.at(label)[static_cast<std::size_t>(q)], x[static_cast<std::size_t>(q)], 2e-4) << label;
      }
    }
  }
}

// The spherical block with the molecule's own labels put back.
std::string Own_Labels(const std::string& block, const std::vector<std::string>& labels) {
  std::string out;
  for (const std::string& l : Lines_Of(block)) {
    std::string line = l;
    if (line.rfind("MA", 0) == 0) {
      const std::size_t k = static_cast<std::size_t>(std::stoi(line.substr(2, 2)) - 1);
      std::string own = labels[k];
      own.resize(4, ' ');
      line.replace(0, 4, own);
    }
    out += line + "\n";
  }
  return out;
}

TEST(FerrindoBodies, TheEngineSaysWhichLabelSplitsOrStopsABody) {
  Scratch_Folder dir;
  const Converted f = Run_Ferrindo(dir, PbSO4_Cell + Imidazole(By_Element) + Frame);
  ASSERT_EQ(f.status, 0) << f.screen;
  const std::string block = Blocks(f.tpcr).at(0);

  // By element: N1 and H1 each start a body of their own.
  const Console_Outcome split = Run_Engine(dir, With_Body(Own_Labels(block, By_Element), 9));
  for (const char* atom : {"N1", "H1"})
    EXPECT_NE(split.screen.find(" => The atom " + std::string(atom) +
                                " of phase 1 (line "),
              std::string::npos)
        << split.screen;
  EXPECT_NE(split.screen.find(") starts another rigid body, since its label is numbered 1, but its lines are those of a "
                              "further atom of a body (no origin, DEG or KIND): if it belongs to the body that C1 "
                              "starts, give it the letters of C1 and a number above 1"),
            std::string::npos)
      << split.screen;

  // Numbered on: N4 stops the run, the atom that started the body named.
  const Console_Outcome stop = Run_Engine(dir, With_Body(Own_Labels(block, Numbered_On), 9));
  EXPECT_NE(stop.status, 0);
  EXPECT_NE(stop.screen.find(" => The atom N4 (atom 5) of phase 1 has the letters \"N\", but the group it follows, "
                             "started by the atom C1 (atom 2) of phase 1, has \"C\""),
            std::string::npos)
      << stop.screen;
  EXPECT_NE(stop.screen.find("Atoms in a group must have the same label"), std::string::npos);
}

}  // namespace
}  // namespace engine::console
