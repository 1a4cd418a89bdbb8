// The user's guide on single-crystal intensities (docs/user-guide.md,
// section 13) beyond its example: the lines a run says of the codes and of
// the reflections below the threshold (the crystal measured in three runs,
// testdata/sx_runs.*), and the road of time-of-flight Laue crystals (the
// simulated sapphire, testdata/tof_laue.*): its intensity file, the lines of
// its control file, the start of the mosaic model and what a job of one
// wavelength says of the same file, each made by the console program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/refined_values_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

fs::path Data(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

using testing::Replaced_Once;

// The screen of a run of `code` with its control file `pcr` and data file.
std::string Screen_Of(const std::string& code, const std::string& pcr, const std::string& data_name) {
  Scratch_Folder dir;
  dir.write(code + ".pcr", pcr);
  dir.write(data_name, Read_Text(Data(data_name)));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {code});
  EXPECT_EQ(o.status, 0) << o.screen;
  return o.screen;
}

// The lines of a screen that hold one of `keys`, in their order.
std::string Lines_With(const std::string& screen, const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& line : Lines_Of(screen))
    for (const std::string& key : keys)
      if (line.find(key) != std::string::npos) {
        out += line + "\n";
        break;
      }
  return out;
}

TEST(UserGuide, SingleCrystalCodesAndThreshold) {
  std::string pcr = Read_Text(Data("sx_runs.pcr"));
  pcr = Replaced_Once(pcr,
                 "    3.000       3.000       3.000       0.000       0.000       0.000\n"
                 "    11.00       11.00       11.00        0.00        0.00        0.00\n",
                 "    3.000       0.000       0.000       0.000       0.000       0.000\n"
                 "    11.00        0.00        0.00        0.00        0.00        0.00\n");
  pcr = Replaced_Once(pcr, "  0.000  0.000  1.000  1.000  0.000-99.000  0.000\n", "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n");
  const std::string lines = Lines_With(Screen_Of("sx_runs", pcr, "sx_runs.int"), {"lie below Rmub", "whose scale"});
  ASSERT_EQ(Lines_Of(lines).size(), 2u) << lines;
  Expect_Guide_Block("sx-runs-screen", Fenced(lines));
}

// The control file's lines from the one that begins with `head`, `count`
// of them.
std::string Lines_From(const std::string& text, const std::string& head, std::size_t count) {
  const std::vector<std::string> ls = Lines_Of(text);
  std::string out;
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].rfind(head, 0) == 0) {
      for (std::size_t j = i; j < std::min(ls.size(), i + count); ++j) out += ls[j] + "\n";
      break;
    }
  EXPECT_FALSE(out.empty()) << head;
  return out;
}

TEST(UserGuide, TimeOfFlightSingleCrystalRoad) {
  const std::string data = Read_Text(Data("tof_laue.int"));
  const std::vector<std::string> data_lines = Lines_Of(data);
  ASSERT_GE(data_lines.size(), 6u);
  std::string head;
  for (std::size_t i = 0; i < 6; ++i) head += data_lines[i] + "\n";
  Expect_Guide_Block("tof-sx-int", Fenced(head));
  const std::string pcr = Read_Text(Data("tof_laue.pcr"));
  Expect_Guide_Block("tof-sx-control",
                     Fenced(Lines_From(pcr, "!Job Npr", 2) + "!  ...\n" + Lines_From(pcr, "!Irf Npr Jtyp", 4) +
                            "!  ...\n" + Lines_From(pcr, "! Ext1 ", 3)));
  Expect_Guide_Block("tof-sx-start", Fenced(Lines_With(Screen_Of("tof_laue", pcr, "tof_laue.int"), {" => Extinction model "})));
  // The same file refined as data of one wavelength, with the isotropic
  // model.
  std::string one = Replaced_Once(pcr, "  -1   0   0   0   0   0   0   0   0   0   0   0   0   1", "   1   0   0   0   0   0   0   0   0   0   0   0   0   1");
  one = Replaced_Once(one, "   4   0   -1      0      0", "   4   0    1      0      0");
  one = Replaced_Once(one, "0.0000     0.0000    2\n     61.00     71.00", "0.0000     0.0000    1\n     61.00      0.00");
  one = Replaced_Once(one, "       7    !Number", "       6    !Number");
  const std::string said = Lines_With(Screen_Of("tof_laue", one, "tof_laue.int"), {"does not use", "get no extinction correction"});
  // The count is said at the first cycle and again at the end of the run.
  const std::vector<std::string> ls = Lines_Of(said);
  ASSERT_GE(ls.size(), 2u) << said;
  Expect_Guide_Block("tof-sx-one-wavelength", Fenced(ls[0] + "\n" + ls[1] + "\n"));
}

}  // namespace
}  // namespace engine::console
