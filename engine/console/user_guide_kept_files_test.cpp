// The user's guide on a file of the user's under the name of an output
// (docs/user-guide.md, section 10): the PbSO4 example run by the console
// program in a folder that holds a profile file and a structure-viewer file
// of the user's; the screen and the listing name each file kept, and a
// second run, which finds the files the first one wrote, keeps nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

TEST(UserGuide, KeptFiles) {
  const fs::path example = testing::Guide_Source_Root() / "examples" / "pbso4";
  Scratch_Folder dir;
  for (const char* file : {"pbso4.pcr", "pbso4.dat"}) fs::copy_file(example / file, dir.path / file);
  const std::string mine = "my own plot of PbSO4\n 10.00 1234\n";
  for (const char* file : {"pbso4.prf", "pbso41.jqz"}) dir.write(file, mine);
  const testing::Console_Outcome first = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(first.status, 0) << first.screen;
  std::string said;
  for (const std::string& line : Lines_Of(first.screen))
    if (line.find(" is replaced: the old file is kept as ") != std::string::npos) said += line + "\n";
  Expect_Guide_Block("kept-files", Fenced(said));
  const std::string listing = dir.read("pbso4.out");
  for (const std::string& line : Lines_Of(said)) EXPECT_NE(listing.find(line + "\n"), std::string::npos) << line;
  for (const char* file : {"pbso4.prf", "pbso41.jqz"}) EXPECT_EQ(dir.read(std::string(file) + ".bak"), mine) << file;
  // The files of the first run are replaced with no copy and no word.
  const testing::Console_Outcome again = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(again.status, 0) << again.screen;
  EXPECT_EQ(again.screen.find("the old file is kept as"), std::string::npos) << again.screen;
  EXPECT_FALSE(dir.exists("pbso4.prf.bak.2"));
  EXPECT_FALSE(dir.exists("pbso41.jqz.bak.2"));
}

}  // namespace
}  // namespace engine::console
