// The user's guide on the digits of the control file a run writes back
// (docs/user-guide.md, section 2): the PbSO4 example run by the console
// program; its written atom lines in the columns of their fields, Pb's
// refined coordinates with the sixth decimal their deviations ask, S's
// with the field's five, beside the deviations of the listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/console/console_run_test.h"
#include "engine/console/refined_values_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;

std::string fixed6(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}

TEST(UserGuide, TheWrittenControlFileKeepsItsColumns) {
  const fs::path example = testing::Guide_Source_Root() / "examples" / "pbso4";
  Scratch_Folder dir;
  for (const char* file : {"pbso4.pcr", "pbso4.dat"}) fs::copy_file(example / file, dir.path / file);
  const testing::Console_Outcome run = testing::Run_Console(dir.folder(), {"pbso4"});
  ASSERT_EQ(run.status, 0) << run.screen;
  std::string lines;
  for (const std::string& line : Lines_Of(dir.read("pbso4.pcr")))
    if (line.starts_with("Pb     Pb") || line.starts_with("S      S")) lines += line + "\n";
  const auto refined = testing::Refined_Parameters(dir.read("pbso4.out"));
  for (const char* name : {"X_Pb_ph1", "Z_Pb_ph1", "X_S_ph1", "Z_S_ph1"}) ASSERT_TRUE(refined.count(name)) << name;
  Expect_Guide_Block("written-digits",
                     Fenced(lines) + "\n\nThe deviations of Pb's x and z are " + fixed6(refined.at("X_Pb_ph1").sigma) +
                         " and " + fixed6(refined.at("Z_Pb_ph1").sigma) +
                         ", which five decimals (rounding by up to 0.000005) do not keep to a twentieth: they take "
                         "a sixth. Those of S, " +
                         fixed6(refined.at("X_S_ph1").sigma) + " and " + fixed6(refined.at("Z_S_ph1").sigma) +
                         ", keep the field's five.");
}

}  // namespace
}  // namespace engine::console
