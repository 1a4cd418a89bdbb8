#include "plotter/profile_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "plotter/combine.h"
#include "plotter/command_table.h"
#include "plotter/graph2d.h"
#include "plotter/open_files.h"
#include "plotter/plot_modes.h"
#include "plotter/search_dialogs.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using testing::Testdata;
using ProfileCommands = Shell;

TEST_F(ProfileCommands, RunTheirOperationsAndShowTheirFailures) {
  Plotter_State& st = Start();
  std::filesystem::copy_file(Testdata("corundum.prf"), folder_.path() + "/c.prf");
  Open_Prf_File(st, folder_.path() + "/c.prf");
  ASSERT_EQ(st.nperfiles, 1);
  Plot_ReMake(st);
  // A peak search fills the table; a cancelled sum shows nothing; a fit
  // without a background line is refused with its message.
  script().Answer(Peak_Search_Dialog, 1);
  EXPECT_TRUE(Main_Commands().Run(st, cmd::Peaks_Auto));
  EXPECT_FALSE(st.Detected_Peaks.empty());
  script().Button(Sum_Average_Dialog, 2);
  EXPECT_TRUE(Main_Commands().Run(st, cmd::Summation));
  EXPECT_TRUE(Main_Commands().Run(st, cmd::Fit_Start));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR: The background line is not yet selected!"});
}

}  // namespace
}  // namespace plotter
