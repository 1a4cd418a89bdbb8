// Magnetic CIFs turned into control files by dalmeno and run by the console
// program: the count line of each phase carries the Laue class of the
// operators, so that hexagonal and trigonal groups are read with the
// rotations of the hexagonal settings; a class that does not fit the
// operators is refused naming the class used.  An anti-centring among the
// operators counts each site once: the listed multiplicity, the cell content
// and the density are those of the atoms in the cell.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

}  // namespace
}  // namespace engine::console
