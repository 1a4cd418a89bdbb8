// The bundled PbSO4 pattern refined with a resolution file (Res 1): the
// file's wavelengths and range stand in for the control file's, and the
// screen and the listing say which values, both of them and both lines; a
// file that repeats the control file's values says nothing.  The range
// warning names the resolution file's range line when the range came from
// there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path example(const std::string& file) { return testing::Examples_Folder() / "pbso4" / file; }

// The bundled control file with Res 1 and the resolution file pbso4.irf,
// two cycles.
std::string with_resolution_file() {
  std::string pcr = Read_Text(example("pbso4.pcr"));
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n!\npbso4.dat\n",
            "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n!\npbso4.dat\n"
            "!  Resolution file for Pattern#   1\npbso4.irf\n"},
           {"  20  0.10", "   2  0.10"}}) {
    const std::size_t at = pcr.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) pcr.replace(at, from.size(), to);
  }
  return pcr;
}

std::string irf(const std::string& wave, const std::string& range) {
  return "PbSO4 ireso 1\n!         Lambda_1    Lambda_2    Ratio\nWAVE " + wave +
         "\n!         Th_min       Step        Th_max\nTHRG " + range +
         "\n     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n";
}

TEST(ResolutionValues, TheFilesValuesThatReplaceTheControlFilesAreSaid) {
  struct Case {
    const char* what;
    std::string wave, range;
    std::vector<std::string> said, not_said;
  };
  const std::string wave_line =
      " => Pattern 1: the wavelengths 1.540600 1.544400 and ratio 0.5000 of line 3 of pbso4.irf (WAVE) replace the "
      "control file's 1.540560 1.544390 and 0.5000 (line 18 of pbso4.pcr); the file's are used and written back to the "
      "control file";
  const std::string range_line =
      " => Pattern 1: the range Thmin 12.0000, Step 0.0200, Thmax 120.0000 is the larger value of each of line 5 of "
      "pbso4.irf (THRG: 12.0000 0.0200 120.0000) and the range line (line 21 of pbso4.pcr: 10.0000 0.0200 120.0000)";
  const std::vector<Case> cases = {
      {"the wavelengths of four decimals and a start above the range line's",
       "1.5406 1.5444 0.5000",
       "12.0 0.02 120.0",
       {wave_line, range_line, "(the range line: Thmin from line 5 of pbso4.irf (THRG), Thmax from line 21 of pbso4.pcr;"},
       {}},
      {"the control file's own values", "1.54056 1.54439 0.5", "10.0 0.02 120.0", {}, {" => Pattern 1: the "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch_Folder dir;
    dir.write("pbso4.pcr", with_resolution_file());
    dir.write("pbso4.irf", irf(c.wave, c.range));
    fs::copy_file(example("pbso4.dat"), dir.path / "pbso4.dat");
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
    ASSERT_EQ(o.status, 0) << o.screen;
    const std::string listing = dir.read("pbso4.out");
    for (const std::string& s : c.said) {
      EXPECT_NE(o.screen.find(s), std::string::npos) << s << "\n" << o.screen;
      EXPECT_NE(listing.find(s), std::string::npos) << s;
    }
    for (const std::string& s : c.not_said) EXPECT_EQ(o.screen.find(s), std::string::npos) << o.screen;
  }
}

}  // namespace
}  // namespace engine::console
