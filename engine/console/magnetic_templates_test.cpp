// Magnetic CIFs turned into control files by dalmeno and run by the console
// program: the count line of each phase carries the Laue class of the
// operators, so that hexagonal and trigonal groups are read with the
// rotations of the hexagonal settings; a class that does not fit the
// operators is refused naming the class used.  An anti-centring among the
// operators counts each site once: the listed multiplicity, the cell content
// and the density are those of the atoms in the cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "tools/dalmeno/dalmeno.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

fs::path testdata(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

// The magnetic CIF `mcif` (a path) copied into `dir` as code.mcif and
// converted by dalmeno there; false when dalmeno refused it.
bool converted(const Scratch_Folder& dir, const fs::path& mcif, const std::string& code) {
  fs::copy_file(mcif, dir.path / (code + ".mcif"));
  std::ostringstream said;
  const int status = tools::dalmeno::Run_Dalmeno(std::vector<std::string>{code + ".mcif"}, said, dir.path);
  EXPECT_EQ(status, 0) << said.str();
  return status == 0 && dir.exists(code + ".pcr");
}

// The values line under the count-line header of each phase.
std::vector<std::string> count_lines(const std::string& pcr) {
  std::vector<std::string> out;
  std::istringstream in(pcr);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("!Nsym Cen Laue MagMat", 0) == 0 && std::getline(in, line)) out.push_back(line);
  return out;
}

// Each phase's count line: the Laue class (the third field).
std::vector<int> laue_fields(const std::string& pcr) {
  std::vector<int> out;
  for (const std::string& l : count_lines(pcr)) {
    std::istringstream w(l);
    int nsym = 0, cen = 0, laue = 0;
    w >> nsym >> cen >> laue;
    out.push_back(laue);
  }
  return out;
}

// A hexagonal and a trigonal group (fixtures) and the two real magnetic CIFs
// of the shared folder (orthorhombic, tetragonal): each template gets its
// operators' class on both phases' count lines and runs to its end.
TEST(MagneticTemplates, EachGroupsTemplateCarriesItsLaueClassAndRuns) {
  struct Case {
    fs::path mcif;
    int laue;
  };
  std::vector<Case> cases = {{testdata("p6_primed_magnetic.mcif"), 11}, {testdata("p3_magnetic.mcif"), 8}};
  for (const auto& [name, laue] : {std::pair<const char*, int>{"mcif/LaMnO3_magnetic.mcif", 3},
                                   std::pair<const char*, int>{"mcif/magnetic.ncl.example.GdB4.mcif", 5}}) {
    const std::string real = orbelin::math::testing::Shared_Ref_File(name);
    if (!real.empty()) cases.push_back({real, laue});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mcif.filename().string());
    Scratch_Folder dir;
    const std::string code = "group";
    ASSERT_TRUE(converted(dir, c.mcif, code));
    EXPECT_EQ(laue_fields(dir.read(code + ".pcr")), (std::vector<int>{c.laue, c.laue}));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {code});
    EXPECT_EQ(o.status, 0) << o.screen;
  }
}

// The trigonal template with the Laue field set back to 1 by hand: the
// refusal names the class it used and the classes the operators need.
TEST(MagneticTemplates, AClassThatDoesNotFitTheOperatorsIsRefusedNamingIt) {
  Scratch_Folder dir;
  const std::string code = "p3";
  ASSERT_TRUE(converted(dir, testdata("p3_magnetic.mcif"), code));
  std::string pcr = dir.read(code + ".pcr");
  for (std::size_t at = pcr.find("   3   1   8   "); at != std::string::npos; at = pcr.find("   3   1   8   ", at))
    pcr.replace(at, 15, "   3   1   1   ");
  dir.write(code + ".pcr", pcr);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {code});
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.screen.find("The Laue class 1 (-1) of the count line (Nsym Cen Laue MagMat) selects the rotations of the "
                          "cubic settings (P m -3 m);"),
            std::string::npos)
      << o.screen;
  EXPECT_NE(o.screen.find("hexagonal and trigonal groups need a Laue class from 8 to 12"), std::string::npos) << o.screen;
}

// The number that follows `label` in `text`, `skip` words after it (the
// next lines included).
double listed_number(const std::string& text, const std::string& label, int skip) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1.0;
  std::istringstream w(text.substr(at + label.size()));
  std::string word;
  for (int i = 0; i < skip; ++i) w >> word;
  double v = -1.0;
  w >> v;
  return v;
}

// P1 with the anti-centring (0,0,1/2)': one Fe at the origin stands for two
// Fe in the cell of 3 x 3 x 6 A, in the nuclear and in the magnetic phase.
TEST(MagneticTemplates, AnAntiCentringCountsEachSiteOnce) {
  Scratch_Folder dir;
  const std::string code = "fe";
  ASSERT_TRUE(converted(dir, testdata("fe_anticentred_magnetic.mcif"), code));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {code});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string out = dir.read(code + ".out");
  const double density = 2.0 * 55.847 / (0.602214 * 3.0 * 3.0 * 6.0);
  std::size_t from = 0;
  for (const char* phase : {"Fe1    Fe3+ ", "Fe1    MFE3 "}) {
    SCOPED_TRACE(phase);
    const std::size_t at = out.find(phase, from);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string block = out.substr(at, out.find("=> The density", at) + 80 - at);
    // The atom line: x y z B occ in fin Spc, then Mult.
    EXPECT_EQ(listed_number(block, phase, 8), 2.0) << block;
    EXPECT_NEAR(listed_number(block, "=> The chemical content of the unit cell is:", 0), 2.0, 1e-4) << block;
    EXPECT_NEAR(listed_number(block, "=> The density (volumic mass) of the compound is:", 0), density, 1e-3) << block;
    from = at + 1;
  }
}

// The rows of a reflection list (code<n>.hkl of a phase described by its
// operators): d-spacing, Mult and calculated F^2, in the order of d and F^2.
struct Hkl_Row {
  double d = 0.0, f2 = 0.0;
  int mult = 0;
};
std::vector<Hkl_Row> hkl_rows(const std::string& hkl) {
  std::vector<Hkl_Row> rows;
  std::istringstream in(hkl);
  std::string line;
  for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {
  }
  while (std::getline(in, line)) {
    std::istringstream w(line);
    int h = 0, k = 0, l = 0;
    double obs = 0.0;
    Hkl_Row r;
    if (w >> h >> k >> l >> r.mult >> obs >> r.f2 >> r.d) rows.push_back(r);
  }
  std::sort(rows.begin(), rows.end(), [](const Hkl_Row& a, const Hkl_Row& b) {
    return std::fabs(a.d - b.d) > 1e-5 ? a.d > b.d : a.f2 > b.f2;
  });
  return rows;
}

// Two reflection lists of one model: row by row the same d, Mult and F^2.
void expect_same_rows(const std::string& a, const std::string& b) {
  const std::vector<Hkl_Row> x = hkl_rows(a), y = hkl_rows(b);
  ASSERT_FALSE(x.empty()) << a;
  ASSERT_EQ(x.size(), y.size()) << a << "\n" << b;
  for (std::size_t i = 0; i < x.size(); ++i) {
    EXPECT_NEAR(x[i].d, y[i].d, 1e-5) << "row " << i + 1;
    EXPECT_EQ(x[i].mult, y[i].mult) << "row " << i + 1 << ", d " << x[i].d;
    EXPECT_NEAR(x[i].f2, y[i].f2, 2e-3 * x[i].f2 + 2e-3) << "row " << i + 1 << ", d " << x[i].d;
  }
}

// A template calculated as dalmeno writes it (both phases in P -1 with the
// operators of the magnetic group listed, equivalent reflections listed
// apart) and with the symbol of the group's Laue class on the phases
// (equivalents as one reflection): the reflection lists of both phases give
// every reflection the same Mult and F^2.  MnF2 (P 4/m m m) and, when the
// shared reference folder is there, the real LaMnO3 file (P m m m).
TEST(MagneticTemplates, OneModelHasOneF2PerReflectionInEveryDescription) {
  std::vector<std::pair<fs::path, std::string>> cases = {{testdata("mnf2.mcif"), "P 4/m m m"}};
  const std::string real = orbelin::math::testing::Shared_Ref_File("mcif/LaMnO3_magnetic.mcif");
  if (!real.empty()) cases.emplace_back(real, "P m m m");
  for (const auto& [mcif, symbol] : cases) {
    SCOPED_TRACE(mcif.filename().string());
    Scratch_Folder listed, merged;
    ASSERT_TRUE(converted(listed, mcif, "model"));
    std::string pcr = listed.read("model.pcr");
    for (std::size_t at = pcr.find("\nP -1     "); at != std::string::npos; at = pcr.find("\nP -1     ", at))
      pcr.replace(at + 1, symbol.size(), symbol);
    merged.write("model.pcr", pcr);
    for (const Scratch_Folder* dir : {&listed, &merged}) {
      const testing::Console_Outcome o = testing::Run_Console(dir->folder(), {"model"});
      ASSERT_EQ(o.status, 0) << o.screen;
    }
    for (const char* list : {"model1.hkl", "model2.hkl"}) {
      SCOPED_TRACE(list);
      expect_same_rows(listed.read(list), merged.read(list));
    }
  }
}

// The magnetic CIF the engine writes for the magnetic phase of a run (in
// P1, its atoms Mn1_1 and Mn1_2, their types the form-factor keys MMN2)
// goes back through dalmeno: the labels, cut to the magnetic phase's four
// characters, are made unique (said), the type gives the chemical species
// of the nuclear phase and the form factor of the magnetic one, and the
// engine's run of the new template gives the magnetic reflections the
// intensities of the first run.
TEST(MagneticTemplates, TheEnginesOwnMagneticCifGoesBackThroughDalmeno) {
  Scratch_Folder first, back;
  ASSERT_TRUE(converted(first, testdata("mnf2.mcif"), "mnf2"));
  const testing::Console_Outcome o = testing::Run_Console(first.folder(), {"mnf2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  ASSERT_TRUE(first.exists("mnf22.mcif"));
  fs::copy_file(first.path / "mnf22.mcif", back.path / "p1.mcif");
  std::ostringstream said;
  ASSERT_EQ(tools::dalmeno::Run_Dalmeno(std::vector<std::string>{"p1.mcif"}, said, back.path), 0) << said.str();
  for (const char* line :
       {" => Warning: the label Mn1_1 of a magnetic atom is written Mn11 in the magnetic phase, whose labels the "
        "engine reads to 4 characters (cut, it would be Mn1_, as Mn1_2 is)\n",
        " => Warning: the label Mn1_2 of a magnetic atom is written Mn12 in the magnetic phase, whose labels the "
        "engine reads to 4 characters (cut, it would be Mn1_, as Mn1_1 is)\n"})
    EXPECT_NE(said.str().find(line), std::string::npos) << said.str();
  const std::string pcr = back.read("p1.pcr");
  for (const char* atom : {"\nMn1_1  Mn2+ ", "\nMn1_2  Mn2+ ", "\nMn11   MMN2 ", "\nMn12   MMN2 "})
    EXPECT_NE(pcr.find(atom), std::string::npos) << atom << "\n" << pcr;
  const testing::Console_Outcome b = testing::Run_Console(back.folder(), {"p1"});
  ASSERT_EQ(b.status, 0) << b.screen;
  // One F^2 per d-spacing and Mult over F^2 summed: the same intensities,
  // however each description groups the reflections.
  auto intensities = [](const std::string& hkl) {
    std::map<long, double> out;
    for (const Hkl_Row& r : hkl_rows(hkl)) out[std::lround(r.d * 1e4)] += r.mult * r.f2;
    return out;
  };
  const std::map<long, double> a = intensities(first.read("mnf22.hkl")), c = intensities(back.read("p12.hkl"));
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), c.size());
  for (const auto& [d, i] : a) {
    const auto same = c.find(d);
    ASSERT_NE(same, c.end()) << "d " << d * 1e-4;
    EXPECT_NEAR(same->second, i, 2e-3 * i + 0.01) << "d " << d * 1e-4;
  }
}

}  // namespace
}  // namespace engine::console
