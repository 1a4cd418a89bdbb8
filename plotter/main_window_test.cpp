/*
 * Runs the start-up, the event loop and the clipboard handler against the scripted backend. The
 * results are read from the calls the backend recorded, from the shared state and from the files
 * written below the fixture's folder. That folder also stands in for the user's home, so a test
 * can plant settings there before start-up reads them.
 */
#include "plotter/main_window.h"

#include <gtest/gtest.h>

#include <fstream>

#include "guikit/graphics.h"
#include "plotter/plot_modes.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using testing::Testdata;

using MainWindow = Shell;

TEST_F(MainWindow, StartsEmptyWithTheDefaultPreferencesAndItsTitle) {
  Plotter_Startup(*st_, {});
  const auto windows = script().Calls("open_window");
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.back().texts[0], "Drevant Version: 0.50-2026");
  // With no arguments and no preferences file to change it, the configured size of 800 by 500
  // reaches the window.
  EXPECT_EQ(windows.back().numbers[1], 800);
  EXPECT_EQ(windows.back().numbers[2], 500);
  const auto boxes = script().Calls("message_box");
  // Exactly one box: a missing file gives the warning but must not also be reported as a failed
  // read.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].texts[0],
            "WARNING: No preferences file.\rDefault preferences will be used\r"
            "Go to <Options> menu, click on <Preferences>\rand then on <Save global preferences>");
  EXPECT_EQ(boxes[0].texts[1], "Loading preferences file");
  EXPECT_EQ(st_->Plot_Mode, Plot_Mode::None);
  EXPECT_EQ(st_->Present_XSpace, "----");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 5), "none");
  EXPECT_EQ(guikit::Window_Toolbar(guikit::Main_Window), Toolbar_None);
  EXPECT_EQ(guikit::Menu_Text(cmd::Last_File[0]), "1. <Empty>");
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Last_File[4]));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Focus));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Open_Prf));
  // The settings folder was made below HOME.
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() + "/.zxq"));
}

TEST_F(MainWindow, OpensAProfileFileOfTheCommandLineInItsFolder) {
  // A relative name, quoted, taken in the folder the program started in
  // even when the last working folder is another one.
  std::filesystem::create_directories(folder_.path() + "/.zxq");
  std::filesystem::create_directories(folder_.path() + "/elsewhere");
  std::ofstream(folder_.path() + "/.zxq/drevant.dir") << folder_.path() + "/elsewhere\n";
  // The copy has an upper-case name, so the test also covers the comparison of endings in lower
  // case.
  std::filesystem::copy_file(Testdata("corundum.prf"), folder_.path() + "/CORUNDUM.PRF");
  // The width "abc" is not a number and falls back to the configured 800, while "700" replaces the
  // configured height of 500. The last two checks of this test look at both.
  Plotter_State& st = Start({"\"CORUNDUM.PRF\"", "abc", "700"});
  EXPECT_EQ(st.Command_Line_File, "CORUNDUM.PRF");
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_TRUE(st.PRF_Loaded);
  EXPECT_EQ(st.ProfilePRFactive, 1);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Single);
  EXPECT_EQ(st.XAxis_Title, "2theta (deg)");
  EXPECT_EQ(st.config.last_files[0], "CORUNDUM.PRF");
  EXPECT_EQ(guikit::Window_Toolbar(guikit::Main_Window), Toolbar_Single);
  EXPECT_EQ(guikit::Second_Toolbar(guikit::Main_Window), Toolbar_Navigation);
  // No profile fitting, background or HKL Gen on a profile file.
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Profile_Fitting));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::HKL_Gen));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Peak_Detection));
  EXPECT_TRUE(guikit::Menu_Checked(cmd::X_2Theta));
  EXPECT_EQ(guikit::Window_Size(guikit::Main_Window).width, 800);
  EXPECT_EQ(guikit::Window_Size(guikit::Main_Window).height, 700);
}

// A command-line file it cannot open is named, with what the command line
// opens and where the other formats are opened.
TEST_F(MainWindow, RefusesACommandLineFileItCannotOpenAndSaysWhy) {
  // The first name has no dot at all; the other two have endings that the command line does not
  // accept.
  for (const char* name : {"pattern", "FAP.XRA", "set.buf"}) {
    SCOPED_TRACE(name);
    Plotter_State st;
    // Forgets the calls of the previous round, so the last box found below belongs to the name of
    // this one.
    script().calls.clear();
    Plotter_Startup(st, {name});
    EXPECT_EQ(st.nperfiles, 0);
    const auto boxes = script().Calls("message_box");
    ASSERT_FALSE(boxes.empty());
    const std::string& text = boxes.back().texts.at(0);
    EXPECT_EQ(boxes.back().texts.at(1), "Drevant");
    // Searching backwards from position 0 tests whether the text begins with the phrase. Comparing
    // the two truth values demands that beginning for "pattern" and forbids it for the other
    // names.
    EXPECT_EQ(text.rfind("ERROR: Unkown Data File format", 0) == 0, std::string(name) == "pattern") << text;
    EXPECT_NE(text.find("The file " + std::string(name) + " cannot be opened from the command line"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(.prf)"), std::string::npos) << text;
    EXPECT_NE(text.find(".xrdml"), std::string::npos) << text;
    EXPECT_NE(text.find("Open Pattern file"), std::string::npos) << text;
  }
}

TEST_F(MainWindow, TheLoopDispatchesCommandsAndTheExitAsksFirst) {
  Start();
  std::filesystem::copy_file(Testdata("corundum.prf"), folder_.path() + "/c.prf");
  script().Menu(cmd::Open_Prf);
  script().File(folder_.path() + "/c.prf");
  script().Menu(cmd::Nav_Right);
  script().Menu(cmd::Exit);
  // No answers the Exit command and must keep the loop running; Yes answers the close request that
  // comes after the script. This is why two boxes are expected.
  script().buttons = {guikit::Button_No, guikit::Button_Yes};
  Plotter_Event_Loop(*st_);  // the close request after the last event exits
  EXPECT_EQ(st_->nperfiles, 1);
  // One step to the right moves the start of the view by a tenth of the data's range: data from 10
  // to 110 would then be shown from 20.
  EXPECT_NEAR(st_->Plot_XMin, st_->Data_XMin + 0.1 * (st_->Data_XMax - st_->Data_XMin), 1e-3);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Are you sure?");
  // Leaving has to write both files: the working folder here and, below, the list of last files
  // with the opened profile on top.
  std::ifstream dir(folder_.path() + "/.zxq/drevant.dir");
  std::string line;
  std::getline(dir, line);
  EXPECT_EQ(line, std::filesystem::current_path().string());
  std::ifstream list(st_->config.start_dir + "/drevant.mlf");
  std::getline(list, line);
  EXPECT_EQ(line, folder_.path() + "/c.prf");
}

TEST_F(MainWindow, ClipboardAndEditorHandlersCloseOnlyTheirWindows) {
  Plotter_State& st = Start();
  guikit::Dialog_Load(Clipboard_Dialog);
  st.Clipboard_Open = true;
  // Clearing comes first, because the text can be read back only while the dialog is still loaded;
  // the close request then unloads it.
  st.Event_Message = {guikit::Event_Kind::Push_Button, Clipboard_Dialog, {Clipboard_Clear}};
  Ihand_Clipboard_Dialog(st);
  EXPECT_EQ(guikit::Get_Text(Clipboard_Text), " ");
  st.Event_Message = {guikit::Event_Kind::Close_Request, Clipboard_Dialog};
  Ihand_Clipboard_Dialog(st);
  EXPECT_FALSE(st.Clipboard_Open);
  EXPECT_FALSE(guikit::Dialog_Loaded(Clipboard_Dialog));
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
}

}  // namespace
}  // namespace plotter
