// The guide's section 24, a structure solved on the bundled PbSO4 pattern
// as a user does it: a profile matching that writes the integrated
// intensities (section 18's, with Jvi 11), the sulphate as a molecule of
// Cartesian coordinates given to ferrindo, the annealing file made of
// ferrindo's block and the profile matching's cell, three seeds that find
// the one structure (in settings the group's symmetry and origins relate),
// and the Rietveld refinement of the bundled rigid-body file from the
// solution, which ends where the refinement from the true structure ends.
// The annealing file the engine writes back (.new) runs again without a
// warning on its own lines, and the angles it shows are those it writes.
// Cry 3 set by hand on the powder file is refused with what such a file
// holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"
#include "tools/bravik/run.h"
#include "tools/ferrindo/run.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;

using orbelin::text::Write_F;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Console_Outcome;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;
using testing::Template_Edit;

fs::path source_root() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path(); }
fs::path example(const std::string& name) { return source_root() / "examples" / "pbso4" / name; }

// The edits of a guide block of edits ("! why", "- " lines taken out, "+ "
// lines put in), as Apply_Template_Edits shows them.
std::vector<Template_Edit> Edits_Of_Block(const std::string& block) {
  std::vector<Template_Edit> edits;
  std::vector<std::string> why;
  for (const std::string& l : Lines_Of(block)) {
    if (l.rfind("```", 0) == 0) continue;
    const std::string body = l.size() > 2 ? l.substr(2) : std::string();
    if (l.rfind("! ", 0) == 0) {
      why.push_back(body);
      edits.push_back({"", "", ""});
    } else if (l.rfind("- ", 0) == 0 || l == "-") {
      if (edits.empty() || !edits.back().to.empty()) edits.push_back({"", "", ""});
      edits.back().from += body + "\n";
    } else if (l.rfind("+ ", 0) == 0 || l == "+") {
      if (edits.empty()) edits.push_back({"", "", ""});
      edits.back().to += body + "\n";
    }
  }
  return edits;
}

void Apply(std::string& text, const std::vector<Template_Edit>& edits) {
  for (const Template_Edit& e : edits) {
    if (e.from.empty()) continue;
    const std::size_t at = text.find(e.from);
    ASSERT_NE(at, std::string::npos) << "not in the file: " << e.from;
    text.replace(at, e.from.size(), e.to);
  }
}

// The line under the comment line that begins with `head`, and its fields.
std::string Line_Under(const std::string& text, const std::string& head) {
  const std::vector<std::string> ls = Lines_Of(text);
  for (std::size_t i = 0; i + 1 < ls.size(); ++i)
    if (ls[i].rfind(head, 0) == 0) return ls[i + 1];
  return {};
}
std::vector<double> Numbers(const std::string& line, std::size_t from = 0) {
  std::istringstream s(line);
  std::vector<double> out;
  std::string w;
  for (std::size_t k = 0; s >> w; ++k)
    if (k >= from) out.push_back(std::stod(w));
  return out;
}

// The line of the atom `label` and the lines after it.
std::vector<std::string> Atom_Lines(const std::string& pcr, const std::string& label, std::size_t count) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].rfind(label + " ", 0) == 0) return {ls.begin() + static_cast<long>(i), ls.begin() + static_cast<long>(std::min(ls.size(), i + count))};
  return {};
}

// A coordinate of 4c in P n m a brought to 0..1/4 by the group's
// operations and the origins of the same structure (x to x + 1/2, x to -x).
double Folded(double x) {
  double u = std::fmod(x, 0.5);
  if (u < 0) u += 0.5;
  return std::min(u, 0.5 - u);
}

// The screen's best configuration: its line and the three after it.
std::string Best_Solution(const std::string& screen) {
  const std::size_t at = screen.find(" =>     Sol#: 1 ");
  if (at == std::string::npos) return "(no solution)";
  std::string out;
  std::istringstream s(screen.substr(at));
  std::string line;
  for (int k = 0; k < 4 && std::getline(s, line); ++k) out += line + "\n";
  return out;
}
std::vector<double> Solution_Values(const std::string& best) {
  const std::vector<std::string> ls = Lines_Of(best);
  return ls.size() < 4 ? std::vector<double>{} : Numbers(ls[3], 1);
}

struct Road {
  Scratch_Folder dir;
  std::string pm, cltr, qrl, ferrindo_screen, tpcr, sa;
};

// Step 1: the profile matching of section 18 that writes the intensities.
void Profile_Matching(Road& r) {
  std::string pcr = Read_Text(example("pbso4.pcr"));
  Apply(pcr, Edits_Of_Block(testing::Guide_Block("pm-edits")));
  const std::vector<Template_Edit> more = {
      {"the phase's output switches given (More 1): Jvi 11 writes the intensities, grouped where the peaks overlap",
       "   0   0   0   2   0   0   0           0.0000   0   0\n",
       "   0   0   0   2   0   0   0           0.0000   0   1\n"
       "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n"
       "  11   0   0   0   0   0      0\n"}};
  Expect_Guide_Block("solve-pm-edits", Fenced(testing::Apply_Template_Edits(pcr, more)));
  r.dir.write("pbso4pm.pcr", pcr);
  fs::copy_file(example("pbso4.dat"), r.dir.path / "pbso4.dat");
  const Console_Outcome o = testing::Run_Console(r.dir.folder(), {"pbso4pm"});
  ASSERT_EQ(o.status, 0) << o.screen;
  ASSERT_TRUE(r.dir.exists("pbso4pm1_cltr.int"));
  r.pm = r.dir.read("pbso4pm.pcr");
  r.cltr = r.dir.read("pbso4pm1_cltr.int");
  const std::vector<std::string> ls = Lines_Of(r.cltr);
  std::string head;
  for (std::size_t k = 0; k < 8 && k < ls.size(); ++k) head += ls[k] + "\n";
  Expect_Guide_Block("solve-cltr", Fenced(head));
}

// Step 2: the sulphate as a molecule of Cartesian coordinates, in the cell
// the profile matching refined, converted by ferrindo.
void Molecule(Road& r) {
  const std::vector<double> cell = Numbers(Line_Under(r.pm, "!     a          b         c"));
  ASSERT_EQ(cell.size(), 6u);
  r.qrl = "Title  the sulphate of PbSO4: S, O1 and O2 on the mirror y = 1/4, O3 off it\n"
          "Cell   " + Write_F(cell[0], 9, 5) + Write_F(cell[1], 9, 5) + Write_F(cell[2], 9, 5) +
          "  90.0  90.0  90.0\n"
          "MOLE   4  sulphate  Cartesian\n"
          "S1   S    0.00000   0.00000   0.00000   0 0 0   1.0  0.5\n"
          "O1   O   -1.33475   0.00000  -0.61378   0 0 0   1.5  0.5\n"
          "O2   O    1.08629   0.00000  -0.97704   0 0 0   1.5  0.5\n"
          "O3   O    0.13398  -1.20191   0.87057   0 0 0   1.5  1.0\n"
          "XYZ_Frame  0.25 0.25 0.35   0.35 0.25 0.25   0.25 0.25 0.25\n";
  Expect_Guide_Block("solve-qrl", Fenced(r.qrl));
  r.dir.write("sulphate.qrl", r.qrl);
  // "ferrindo sulphate" in the folder of the file.
  std::istringstream none;
  std::ostringstream screen;
  const fs::path here = fs::current_path();
  fs::current_path(r.dir.path);
  const int status = tools::ferrindo::Ferrindo_Main({"sulphate"}, none, screen);
  fs::current_path(here);
  ASSERT_EQ(status, 0) << screen.str();
  r.ferrindo_screen = screen.str();
  r.tpcr = r.dir.read("sulphate.tpcr");
  const std::size_t said = r.ferrindo_screen.find(" => The labels of molecule");
  ASSERT_NE(said, std::string::npos) << r.ferrindo_screen;
  Expect_Guide_Block("solve-ferrindo", Fenced(r.ferrindo_screen.substr(said)));
  const std::size_t at = r.tpcr.find(" => Cartesian internal coordinates xc,yc,zc");
  ASSERT_NE(at, std::string::npos);
  const std::size_t to = r.tpcr.find("\n => ", at + 10);
  Expect_Guide_Block("solve-body", Fenced(r.tpcr.substr(at, to - at)));
}

// Step 3: the annealing file: ferrindo's Cartesian block with the codes of
// the searched parameters, the profile matching's cell and intensities.
std::string Annealing_File(const Road& r, int seed) {
  const std::size_t at = r.tpcr.find(" => Cartesian internal coordinates xc,yc,zc");
  std::vector<std::string> block = Lines_Of(r.tpcr.substr(r.tpcr.find("MA1 ", at), 16 * 90));
  block.resize(16);
  // The orientation (THETA, PHI, CHI) and the centre's x and z searched.
  block[1] = "                0.00     0.00     0.00     0.00     0.00     0.00    31.00    41.00";
  block[3] = "       0.00     0.00     0.00    51.00     0.00    61.00    71.00";
  std::string body;
  for (const std::string& l : block) body += l + "\n";
  const std::string cell = testing::Trimmed(Line_Under(r.pm, "!     a          b         c"));
  return "PbSO4 solved by simulated annealing: Pb and the sulphate as a rigid body\n"
         "NPATT      1       1\n"
         "W_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n"
         "   1   0   0   7   3   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n"
         "!\n"
         "pbso4pm1_cltr.int\n"
         "!Mat Pcr NLI Rpa Sym Sho\n"
         "   0   2   0  -1   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   0   0   0   0   0   0   0   0   0\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
         "   1  0.01  1.00  1.00  1.00  1.00\n"
         "!\n"
         "       7    !Number of refined parameters\n"
         "!-------------------------------------------------------------------------------\n"
         "PbSO4 (anglesite)\n"
         "!\n"
         "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   5   0   0   4   0   0   0           0.0000   0   0\n"
         "!Contributions (0/1) of this phase to the  1 patterns\n"
         " 1\n"
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
         "   4   0    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
         "!\n"
         "P n m a                  <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ      P6    Theta      Phi   Spc\n"
         "!     r/xc/rho the/yc/phi phi/zc/z   X0       Y0       Z0      CHI    P16:SAT   DEG  KIND\n"
         "Pb     Pb     0.50000  0.25000  0.50000  1.50000  0.50000  0.00000  0.00000  0.00000    0\n"
         "                  11.00     0.00    21.00     0.00     0.00\n" +
         body +
         "!  Scale Factors\n"
         "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
         "    1.000       0.000       0.000       0.000       0.000       0.000\n"
         "     0.00        0.00        0.00        0.00        0.00        0.00\n"
         "!  Extinction Parameters\n"
         "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
         "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0\n"
         "      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
         "!     a          b         c        alpha      beta       gamma\n" +
         "   " + cell + "\n" +
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "! x-Lambda/2  +          Not yet used parameters\n"
         "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
         "        0.00        0.00        0.00        0.00        0.00\n"
         "! Limits for selected parameters (+ steps & BoundCond for SA):\n"
         "   1      0.0000      1.0000      0.1000   1  x_Pb\n"
         "   2      0.0000      1.0000      0.1000   1  z_Pb\n"
         "   3      0.0000    180.0000     10.0000   1  Theta\n"
         "   4      0.0000    360.0000     10.0000   1  Phi\n"
         "   5      0.0000      1.0000      0.1000   1  X0\n"
         "   6      0.0000      1.0000      0.1000   1  Z0\n"
         "   7      0.0000    360.0000     10.0000   1  Chi\n"
         "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf Seed_Random\n"
         "  20.000   0.900   0.100       60        2        0     " + std::to_string(seed) + "\n"
         "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
         "      30       3       0       1       1\n"
         "! ISwap     Var-Real/Imag\n"
         "       0       0\n";
}

// Step 5: the bundled rigid-body file started from a solution (the values of
// its atom lines in the annealing's written file): Pb's x and z, the
// body's orientation and centre; its codes are the file's.
std::string With_Fields(std::string line, const std::vector<std::pair<int, std::string>>& fields) {
  for (const auto& [field, value] : fields) line = Lines_Of(testing::With_Field(line + "\n", 1, field, value)).at(0);
  return line + "\n";
}

std::vector<Template_Edit> Rietveld_Edits(const std::string& rigid, const std::string& solved) {
  const std::vector<std::string> pb = Atom_Lines(solved, "Pb", 1), ma = Atom_Lines(solved, "MA1", 3);
  const std::vector<double> p = Numbers(pb.at(0), 2), a = Numbers(ma.at(0), 2), g = Numbers(ma.at(2));
  const std::vector<std::string> own = Atom_Lines(rigid, "Pb", 1), so = Atom_Lines(rigid, "SO1", 3);
  auto f5 = [](double v) { return testing::Trimmed(Write_F(v, 9, 5)); };
  auto f4 = [](double v) { return testing::Trimmed(Write_F(v, 9, 4)); };
  return {
      {"Pb where the annealing put it", own.at(0) + "\n", With_Fields(own.at(0), {{2, f5(p[0])}, {4, f5(p[2])}})},
      {"the body's orientation (THETA, PHI; CHI on its third line) and centre (X0, Y0, Z0) as the solution gives them",
       so.at(0) + "\n" + so.at(1) + "\n" + so.at(2) + "\n",
       With_Fields(so.at(0), {{2, f5(a[0])}, {3, f5(a[1])}, {4, f5(a[2])}, {8, f4(a[6])}, {9, f4(a[7])}}) + so.at(1) +
           "\n" + With_Fields(so.at(2), {{3, f5(g[3])}, {4, f5(g[4])}, {5, f5(g[5])}, {6, f4(g[6])}})}};
}

// "bravik code" in the folder: the distances of the structure of code.cif
// (the newer of it and code.qrl), with the screen in `shown` when given.
std::string Bravik_Listing(const Scratch_Folder& dir, const std::string& code, std::string* shown = nullptr) {
  std::istringstream none;
  std::ostringstream screen;
  const fs::path here = fs::current_path();
  fs::current_path(dir.path);
  const int status = tools::bravik::Bravik_Main({code}, none, screen);
  fs::current_path(here);
  EXPECT_EQ(status, 0) << screen.str();
  if (shown) *shown = screen.str();
  return dir.read(code + ".bvs");
}

// The shortest contacts of a solution in bravik's distance listing, in Å:
// between the oxygens of the sulphate and those of its own mirror image
// (an atom on the mirror meets its image within 0.1 Å: the same atom, left
// out), between the oxygens of different sulphates, and Pb to O.
struct Contacts {
  double own = 1e9, between = 1e9, pb_o = 1e9;
};
Contacts Shortest_Contacts(const std::string& bvs) {
  Contacts c;
  auto oxygen = [](const std::string& label) { return label != "MA1" && label.rfind("MA", 0) == 0; };
  for (const std::string& l : Lines_Of(bvs)) {
    char a[16], b[16], t[32], op[64];
    double d = 0;
    int n1 = 0, n2 = 0, n3 = 0;
    if (std::sscanf(l.c_str(), " %d %d %d ( %15[^ )] )-( %15[^ )] ): %lf %*f %*f %*f %31s %63s", &n1, &n2, &n3, a, b, &d,
                    t, op) != 8)
      continue;
    const std::string A = a, B = b, T = t, Op = op;
    if ((A == "Pb") != (B == "Pb")) c.pb_o = std::min(c.pb_o, oxygen(A) || oxygen(B) ? d : 1e9);
    if (!oxygen(A) || !oxygen(B)) continue;
    const bool image = T == "(0,0,0)" && Op == "x,-y+1/2,z";
    const bool itself = T == "(0,0,0)" && Op == "x,y,z";
    if (image && d > 0.1) c.own = std::min(c.own, d);
    if (!image && !itself) c.between = std::min(c.between, d);
  }
  return c;
}

// The annealing's angles in the listing: in degrees in the report of each
// temperature (the averages of its last one), in radians in the closing
// table of averages and sigmas, which lists the search's own values.
void Annealing_Angles(const std::string& listing) {
  const std::size_t at = listing.rfind(" => Average value of parameters, sigmas and steps:");
  ASSERT_NE(at, std::string::npos);
  const std::vector<std::string> rows = Lines_Of(listing.substr(at));
  ASSERT_GT(rows.size(), 4u);
  const std::vector<double> averages = Numbers(rows[3]);
  ASSERT_EQ(averages.size(), 7u);
  const std::size_t table = listing.find("SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING");
  ASSERT_NE(table, std::string::npos);
  std::string shown = rows[0] + "\n" + rows[1] + "\n" + rows[2] + "\n" + rows[3] + "\n ...\n";
  int listed = 0;
  for (const std::string& l : Lines_Of(listing.substr(table))) {
    int n = 0;
    char name[32];
    double v = 0;
    if (std::sscanf(l.c_str(), "      ->  Parameter number %d : %31s %lf", &n, name, &v) != 3) continue;
    ++listed;
    shown += l + "\n";
    const bool angle = n == 3 || n == 4 || n == 7;
    EXPECT_NEAR(v, angle ? averages[static_cast<std::size_t>(n - 1)] * M_PI / 180.0 : averages[static_cast<std::size_t>(n - 1)],
                angle ? 2e-4 : 1e-4)
        << l;
  }
  EXPECT_EQ(listed, 7);
  Expect_Guide_Block("solve-angles", Fenced(shown));
}

// The files an annealing run leaves (code pbso4sa) besides the listing,
// the summary, the written control file and the structure-viewer file of
// each phase that section 8 names.
void Annealing_Files_Table(const std::set<std::string>& made) {
  const std::vector<testing::Guide_File_Row> rows = {
      {{"pbso4sa.anl"}, "every annealing (Cry 3)",
       "a line for each temperature: its number NT, the temperature, the mean cost, the share of moves accepted, the "
       "mean step, Cp and the mean of every searched parameter"},
      {{"pbso4sa.cfg"}, "every annealing", "a line for each Monte Carlo cycle: NT, the temperature, the cost and every searched parameter"},
      {{"pbso4sa.so1", "pbso4sa.so2", "pbso4sa.so3"}, "one for each of the Nsolu best configurations (at most 9; .so1 the best)",
       "the phase's lines of the control file with the atoms of that configuration"},
      {{"simann.jqz"}, "Ls2 4 or 5 (0 is read as 4), in every annealing's folder under this name",
       "the structure of the current configuration, written again after every Monte Carlo cycle, for a structure viewer that "
       "follows the search"},
      {{"pbso4sa1.ort"}, "a phase of rigid bodies (code + phase number)",
       "ATOM and BETA lines of the phase's atoms at the search's first configuration"},
      {{"pbso4sa_bad_refl.hkl"}, "every pattern of integrated intensities",
       "the reflections whose Δ/σ is above 0.6 times the largest, with their observed and calculated F²"},
      {{"pbso4sa.cif"}, "Rpa -1", "the best configuration as a CIF (for its distances, below)"},
  };
  std::set<std::string> described = {"pbso4sa.out", "pbso4sa.sum", "pbso4sa.new", "pbso4sa1.jqz", "pbso4sa.pcr"};
  const std::string table = testing::Files_Table(rows, described);
  EXPECT_EQ(made, described) << "the files of an annealing run changed: describe them here and in the guide";
  Expect_Guide_Block("outputs-annealing", table);
}

TEST(UserGuide, SolvingAStructureFromAMolecule) {
  Road r;
  Profile_Matching(r);
  Molecule(r);
  if (HasFatalFailure()) return;
  Expect_Guide_Block("solve-sa", Fenced(Annealing_File(r, 1)));

  // Step 4: three seeds, each from the file as given.  The lowest R factor
  // is reached by two of them, at one structure (Pb and the body's centre at
  // the same place once the group's operations and origins are taken out);
  // the third ends higher, in a minimum of its own.
  std::string seeds;
  struct Found {
    double r = 0;
    std::vector<double> values;
    std::string written;
  };
  std::vector<Found> found;
  std::string contacts = "| Seed_Random | R factor | O···O, a sulphate and its mirror image | O···O between sulphates | Pb–O |\n"
                         "|---:|---:|---:|---:|---:|\n";
  std::vector<std::pair<double, Contacts>> contact_of;
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(r.dir.path)) before.insert(e.path().filename().string());
  std::set<std::string> annealing_files;
  for (int seed : {1, 2, 5}) {
    SCOPED_TRACE(seed);
    r.dir.write("pbso4sa.pcr", Annealing_File(r, seed));
    const Console_Outcome o = testing::Run_Console(r.dir.folder(), {"pbso4sa"});
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.screen.find("Warning"), std::string::npos) << o.screen;
    const std::string best = Best_Solution(o.screen);
    seeds += "Seed_Random " + std::to_string(seed) + ":\n" + best;
    const std::size_t rf = best.find("<R-factor(F2)>:");
    ASSERT_NE(rf, std::string::npos) << best;
    found.push_back({std::stod(best.substr(rf + 15, 10)), Solution_Values(best), r.dir.read("pbso4sa.new")});
    ASSERT_EQ(found.back().values.size(), 7u) << best;
    if (seed == 1) {
      for (const auto& e : fs::directory_iterator(r.dir.path))
        if (!before.count(e.path().filename().string())) annealing_files.insert(e.path().filename().string());
      Annealing_Angles(r.dir.read("pbso4sa.out"));
    }
    // From the second run on, the QRL file bravik wrote from the CIF before
    // stands beside the newer CIF: bravik reads the CIF and says so.
    std::string bravik_screen;
    const Contacts c = Shortest_Contacts(Bravik_Listing(r.dir, "pbso4sa", &bravik_screen));
    const std::string newer = " => pbso4sa.cif is newer than pbso4sa.qrl";
    if (seed == 1) {
      EXPECT_EQ(bravik_screen.find(newer), std::string::npos) << bravik_screen;
    } else {
      const std::size_t at = bravik_screen.find(newer);
      ASSERT_NE(at, std::string::npos) << bravik_screen;
      Expect_Guide_Block("solve-bravik-input",
                         Fenced(bravik_screen.substr(at, bravik_screen.find('\n', at) - at)));
    }
    contact_of.push_back({found.back().r, c});
    char row[200];
    std::snprintf(row, sizeof row, "| %d | %.3f | %.3f | %.3f | %.3f |\n", seed, found.back().r, c.own, c.between, c.pb_o);
    contacts += row;
  }
  Expect_Guide_Block("solve-seeds", Fenced(seeds));
  contacts.pop_back();
  Expect_Guide_Block("solve-contacts", contacts);
  // The two of the lowest R factor keep the sulphate whole on its mirror
  // (its image no closer than the tetrahedron's edge); the third crosses
  // its own image.
  std::sort(contact_of.begin(), contact_of.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t k : {0u, 1u}) {
    EXPECT_GT(contact_of[k].second.own, 2.3) << k;
    EXPECT_GT(contact_of[k].second.between, 2.8) << k;
  }
  EXPECT_LT(contact_of[2].second.own, 1.0);
  Annealing_Files_Table(annealing_files);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.r < b.r; });
  EXPECT_NEAR(found[1].r, found[0].r, 0.05);
  EXPECT_GT(found[2].r, found[0].r + 1.0);
  for (std::size_t k : {0u, 1u, 4u, 5u}) EXPECT_NEAR(Folded(found[1].values[k]), Folded(found[0].values[k]), 0.002) << k;
  auto f3 = [](double v) { return testing::Trimmed(Write_F(v, 9, 3)); };
  auto f4 = [](double v) { return testing::Trimmed(Write_F(v, 9, 4)); };
  auto lead = [&](const Found& f) { return "(" + f4(Folded(f.values[0])) + ", " + f4(Folded(f.values[1])) + ")"; };
  auto sulphur = [&](const Found& f) { return "(" + f4(Folded(f.values[4])) + ", " + f4(Folded(f.values[5])) + ")"; };
  Expect_Guide_Block("solve-seeds-agree", "The two runs of the lowest R factor (" + f3(found[0].r) + " and " +
                                              f3(found[1].r) + ") put Pb at " + lead(found[0]) + " and " + lead(found[1]) +
                                              ", S at " + sulphur(found[0]) + " and " + sulphur(found[1]) +
                                              "; the third ends at " + f3(found[2].r) + ", with Pb at " + lead(found[2]) +
                                              " and S at " + sulphur(found[2]) + ".");
  const std::string first_new = found[0].written;

  // The written file runs again: its limit lines (names of 9 and more
  // characters) draw no warning, and the angles its best configuration shows
  // are those its atom lines give, in degrees.
  {
    Scratch_Folder again;
    again.write("pbso4sa.pcr", first_new);
    fs::copy_file(r.dir.path / "pbso4pm1_cltr.int", again.path / "pbso4pm1_cltr.int");
    EXPECT_NE(first_new.find("ThRGB_MA1"), std::string::npos) << first_new;
    const Console_Outcome o = testing::Run_Console(again.folder(), {"pbso4sa"});
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(o.screen.find("Warning"), std::string::npos) << o.screen;
    const std::vector<double> shown = Solution_Values(Best_Solution(o.screen));
    const std::vector<std::string> ma = Atom_Lines(again.read("pbso4sa.new"), "MA1", 3);
    ASSERT_EQ(shown.size(), 7u);
    ASSERT_EQ(ma.size(), 3u);
    const std::vector<double> line = Numbers(ma[0], 2), group = Numbers(ma[2]);
    EXPECT_NEAR(shown[2], line[6], 0.002);   // THETA
    EXPECT_NEAR(shown[3], line[7], 0.002);   // PHI
    EXPECT_NEAR(shown[6], group[6], 0.002);  // CHI
  }

  // Step 5: the Rietveld refinement of the solution against the same
  // refinement from the true structure.
  const std::string rigid = Read_Text(example("pbso4_rigid.pcr"));
  std::string from_solution = rigid;
  const std::string edits = testing::Apply_Template_Edits(from_solution, Rietveld_Edits(rigid, first_new));
  Expect_Guide_Block("solve-rietveld-edits", Fenced(edits));
  Scratch_Folder rietveld, truth;
  for (const Scratch_Folder* d : {&rietveld, &truth})
    fs::copy_file(example("pbso4.dat"), d->path / "pbso4.dat");
  rietveld.write("pbso4_rigid.pcr", from_solution);
  truth.write("pbso4_rigid.pcr", rigid);
  for (const Scratch_Folder* d : {&rietveld, &truth}) {
    const Console_Outcome o = testing::Run_Console(d->folder(), {"pbso4_rigid"});
    ASSERT_EQ(o.status, 0) << o.screen;
  }
  const testing::Summary_Fit solved = testing::Summary_Fit_Of(rietveld.read("pbso4_rigid.sum"), 1),
                             known = testing::Summary_Fit_Of(truth.read("pbso4_rigid.sum"), 1);
  EXPECT_NEAR(solved.Chi2, known.Chi2, 0.02);
  EXPECT_NEAR(solved.Rwp, known.Rwp, 0.05);
  const std::string refined = rietveld.read("pbso4_rigid.pcr");
  const std::vector<double> pb = Numbers(Atom_Lines(refined, "Pb", 1).at(0), 2);
  const std::vector<double> s = Numbers(Atom_Lines(refined, "SO1", 3).at(2));
  const std::map<std::string, double> true_values = {{"x_Pb", 0.1879}, {"z_Pb", 0.1672}, {"Xo_S1", 0.0654}, {"Zo_S1", 0.6837}};
  EXPECT_NEAR(Folded(pb[0]), Folded(true_values.at("x_Pb")), 0.001);
  EXPECT_NEAR(Folded(pb[2]), Folded(true_values.at("z_Pb")), 0.001);
  EXPECT_NEAR(Folded(s[3]), Folded(true_values.at("Xo_S1")), 0.001);
  EXPECT_NEAR(Folded(s[5]), Folded(true_values.at("Zo_S1")), 0.001);
  const double s_z = Folded(s[5]);
  Expect_Guide_Block(
      "solve-rietveld-result",
      "The refinement from the solution ends at χ² " + f4(solved.Chi2) + " (Rwp " + testing::Trimmed(Write_F(solved.Rwp, 9, 2)) +
          "), the refinement of the bundled file from the structure the pattern was made with at χ² " + f4(known.Chi2) +
          " (Rwp " + testing::Trimmed(Write_F(known.Rwp, 9, 2)) + "). Brought to between 0 and 1/4, Pb is at (" +
          f4(Folded(pb[0])) + ", " + f4(Folded(pb[2])) + ") and S at (" + f4(Folded(s[3])) + ", " + f4(s_z) +
          "); the values the pattern was made with (`rigid_true_values.txt`: Pb 0.1879, 0.1672; S 0.0654, 0.6837) "
          "give (0.1879, 0.1672) and (0.0654, 0.1837).");
  const std::vector<std::string> sum = Lines_Of(rietveld.read("pbso4_rigid.sum"));
  std::string fit;
  for (std::size_t i = 0; i < sum.size(); ++i)
    if (sum[i].find("RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS") != std::string::npos)
      for (std::size_t k = i; k < std::min(sum.size(), i + 4); ++k)
        if (sum[k].find("Rwp") != std::string::npos) fit = sum[k];
  Expect_Guide_Block("solve-rietveld-fit", Fenced(fit + "\n" + Atom_Lines(refined, "Pb", 1).at(0) + "\n" +
                                                  Atom_Lines(refined, "SO1", 3).at(0) + "\n" +
                                                  Atom_Lines(refined, "SO1", 3).at(2)));
}

// The distances from the body's centre of the atoms of ferrindo's Cartesian
// block (the internal coordinates on the third line of each atom's lines).
std::vector<double> Distances_From_The_Centre(const std::string& tpcr) {
  const std::size_t at = tpcr.find(" => Cartesian internal coordinates xc,yc,zc");
  std::vector<double> out;
  if (at == std::string::npos) return out;
  const std::vector<std::string> ls = Lines_Of(tpcr.substr(at, tpcr.find("\n => ", at + 10) - at));
  for (std::size_t i = 0; i + 2 < ls.size(); ++i)
    if (ls[i].rfind("MA", 0) == 0) {
      const std::vector<double> v = Numbers(ls[i + 2]);
      if (v.size() >= 3) out.push_back(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    }
  return out;
}

// Ferrindo takes a molecule's coordinates as they are: their origin is the
// centre of the body, about which the search turns it.  The guide's
// sulphate (S at the origin) and the same molecule moved by (3, 4, 5) A, as
// the coordinates of an xyz file often come.
TEST(UserGuide, FerrindoTurnsABodyAboutTheOriginOfItsCoordinates) {
  std::string qrl = testing::Guide_Block("solve-qrl");
  qrl = qrl.substr(qrl.find('\n') + 1);
  qrl = qrl.substr(0, qrl.rfind("```"));
  std::string moved;
  for (const std::string& l : Lines_Of(qrl)) {
    std::istringstream w(l);
    std::string label, type;
    double x = 0, y = 0, z = 0;
    if (l.rfind("S1 ", 0) == 0 || l.rfind("O", 0) == 0) {
      w >> label >> type >> x >> y >> z;
      std::string rest;
      std::getline(w, rest);
      char head[80];
      std::snprintf(head, sizeof head, "%-4s %-3s %9.5f %9.5f %9.5f", label.c_str(), type.c_str(), x + 3.0, y + 4.0, z + 5.0);
      moved += head + rest + "\n";
    } else {
      moved += l + "\n";
    }
  }
  std::vector<std::vector<double>> distances;
  for (const std::string& text : {qrl, moved}) {
    Scratch_Folder dir;
    dir.write("sulphate.qrl", text);
    std::istringstream none;
    std::ostringstream screen;
    const fs::path here = fs::current_path();
    fs::current_path(dir.path);
    const int status = tools::ferrindo::Ferrindo_Main({"sulphate"}, none, screen);
    fs::current_path(here);
    ASSERT_EQ(status, 0) << screen.str();
    distances.push_back(Distances_From_The_Centre(dir.read("sulphate.tpcr")));
    ASSERT_EQ(distances.back().size(), 4u);
  }
  auto range = [](const std::vector<double>& d) {
    return testing::Trimmed(Write_F(*std::min_element(d.begin(), d.end()), 9, 2)) + " to " +
           testing::Trimmed(Write_F(*std::max_element(d.begin(), d.end()), 9, 2)) + " Å";
  };
  // Centred: S at the centre, the oxygens at the S-O distance.
  EXPECT_NEAR(*std::min_element(distances[0].begin(), distances[0].end()), 0.0, 1e-4);
  EXPECT_NEAR(*std::max_element(distances[0].begin(), distances[0].end()), 1.49, 0.01);
  EXPECT_GT(*std::min_element(distances[1].begin(), distances[1].end()), 5.0);
  Expect_Guide_Block("solve-off-centre", "Ferrindo keeps the coordinates as given: the sulphate above has its atoms " +
                                             range(distances[0]) + " from the body's centre; moved by (3, 4, 5) Å, " +
                                             range(distances[1]) + ".");
}

// Cry 3 set by hand on the bundled powder file: the reader stops at the
// wavelength line and says what a file of integrated intensities holds in
// place of the powder lines.
TEST(AnnealingFiles, CryThreeOnAPowderFileNamesWhatItNeeds) {
  Scratch_Folder dir;
  std::string pcr = Read_Text(example("pbso4_rigid.pcr"));
  const std::size_t flags = testing::Line_Of(pcr, "!Nph Dum Ias Nre Cry") + 1;
  dir.write("rigid.pcr", testing::With_Field(pcr, static_cast<int>(flags), 4, "3"));
  fs::copy_file(example("pbso4.dat"), dir.path / "pbso4.dat");
  const Console_Outcome o = testing::Run_Console(dir.folder(), {"rigid"});
  EXPECT_NE(o.status, 0);
  const std::size_t wavelength = testing::Line_Of(pcr, "! lambda1") + 1;
  for (const std::string& said :
       {std::string("FindFMT: integer field found real !"),
        std::string(" => Cry 3 (simulated annealing) reads pattern 1 as integrated intensities: its file holds no "
                    "wavelength, 2theta range,"),
        "background or zero line (line " + std::to_string(wavelength) +
            " looks like one), has Int 1 on the pattern line and a file of intensities as data file",
        std::string("(Jvi 11 in a profile matching writes one), Irf 4 and scale, extinction and cell lines in its "
                    "phases. Cry 0: a powder pattern")})
    EXPECT_NE(o.screen.find(said), std::string::npos) << said << "\n" << o.screen;
}

}  // namespace
}  // namespace engine::console
