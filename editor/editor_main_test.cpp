#include "editor/editor_main.h"

#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor {
namespace {

using testing::Editor_Test;
using testing::Example;
namespace fs = std::filesystem;

class Main_Program : public Editor_Test {
 protected:
  void Args(std::vector<std::string> args) {
    argv_text = std::move(args);
    std::vector<const char*> argv{"tolvex"};
    for (const std::string& a : argv_text) argv.push_back(a.c_str());
    guikit::Set_Command_Line(static_cast<int>(argv.size()), argv.data());
  }
  bool Button_On(int b) const {
    guikit::Dialog_Select(cmd::Main_Dialog);
    return guikit::Get_Field_State(b) == guikit::Field_State::Enabled;
  }
  std::vector<std::string> argv_text;
};

TEST_F(Main_Program, WithoutAControlFileOnlyTheDocumentlessCommandsAreOn) {
  Args({});
  Start_Editor(*ed);
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Save));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::Editor_Popup));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::New));
  EXPECT_FALSE(Button_On(cmd::Refinement));
  guikit::Event menu;
  menu.kind = guikit::Event_Kind::Menu_Select;
  menu.values[0] = cmd::Pelgrax;
  EXPECT_TRUE(Handle_Event(*ed, menu));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Sorry! This option is under construction!");
  menu.values[0] = cmd::New;
  EXPECT_TRUE(Handle_Event(*ed, menu));
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Save));
  EXPECT_TRUE(Button_On(cmd::Refinement));
  menu.values[0] = cmd::Exit;
  EXPECT_FALSE(Handle_Event(*ed, menu));
}

// One table holds the main window's commands: every command of the menu
// and the toolbar has a handler and every handled command is in one of
// them; the toolbar has its 17 buttons in six groups, each with a caption.
TEST_F(Main_Program, TheCommandTableCoversTheMenuAndTheToolbar) {
  Args({});
  Start_Editor(*ed);
  EXPECT_EQ(Main_Commands().Check(), std::vector<std::string>{});
  const guikit::Toolbar_Model* bar = guikit::Toolbar_Of(Main_Toolbar);
  ASSERT_NE(bar, nullptr);
  std::vector<std::vector<int>> groups(1);
  for (const guikit::Toolbar_Button& b : bar->buttons) {
    if (b.command == 0) {
      groups.emplace_back();
      continue;
    }
    groups.back().push_back(b.command);
    EXPECT_FALSE(guikit::Toolbar_Caption(guikit::Main_Window, b.command).empty()) << b.command;
    EXPECT_FALSE(b.tip.empty()) << b.command;
  }
  const std::vector<std::vector<int>> expected = {{40006, 40036, 40007, 40008, 40009},
                                                  {40023, 40025, 40022},
                                                  {40013, 40039, 40040, 40102, 40038},
                                                  {40015, 40017},
                                                  {40020},
                                                  {40005}};
  EXPECT_EQ(groups, expected);
  // A button sends its menu item's command: the same handler runs.
  script->Menu(cmd::Pelgrax);
  script->Menu(cmd::Exit_Bar);
  Editor_Main(*ed);
  EXPECT_TRUE(script->problems.empty()) << script->problems.front();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Sorry! This option is under construction!");
}

TEST_F(Main_Program, TheExitWritesTheSettingsFile) {
  Args({});
  script->Menu(cmd::Exit);
  Editor_Main(*ed);
  EXPECT_TRUE(fs::exists(root / "home" / ".zxq" / "tolvex.set"));
}

TEST_F(Main_Program, AControlFileOnTheCommandLineIsOpenedAndTheButtonsOpenTheirDialogs) {
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  Args({(root / "run.pcr").string()});
  int patterns_opened = 0;
  ed->Commands.Patterns_Dialog = [&patterns_opened](Editor& e) {
    ++patterns_opened;
    e.rc.Model.NPATT = 1;
  };
  Start_Editor(*ed);
  EXPECT_EQ(ed->Doc.Current_Code, "run");
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::Save));
  EXPECT_TRUE(Button_On(cmd::Refinement));
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "run");

  guikit::Event press;
  press.kind = guikit::Event_Kind::Push_Button;
  press.window = cmd::Main_Dialog;
  press.values[0] = cmd::Patterns;
  EXPECT_TRUE(Handle_Event(*ed, press));
  EXPECT_EQ(patterns_opened, 1);
  // A button without its dialog does nothing.
  press.values[0] = cmd::Constraints;
  EXPECT_TRUE(Handle_Event(*ed, press));

  guikit::Event close;
  close.kind = guikit::Event_Kind::Close_Request;
  EXPECT_FALSE(Handle_Event(*ed, close));
}

TEST_F(Main_Program, UserToolsRunWithoutWaiting) {
  fs::create_directories(root / "home" / ".zxq");
  std::ofstream(root / "home" / ".zxq" / "tolvex.set")
      << "  Tools Defined = viewer -x Text= Viewer\n  Tools Defined = second\n";
  Args({});
  script->Menu(40145);
  script->Menu(40043);
  script->Menu(cmd::Exit_Bar);
  Editor_Main(*ed);
  ASSERT_EQ(script->started.size(), 2u);
  EXPECT_EQ(script->started[0].program, "second");
  EXPECT_EQ(script->started[1].program, "viewer");
  EXPECT_EQ(script->started[1].args, std::vector<std::string>{"-x"});
  EXPECT_FALSE(script->started[1].wait);
}

// Help > Manual shows the page index.htm of the help folder tolvex_htman:
// the suite folder's, or the one beside the program when QUORVANE is unset
// (never one below the root); when the page is not there the box says where
// it was looked for and offers the user's guide when the suite holds it (the
// build's bin/ does).
TEST_F(Main_Program, TheManualIsShownOrTheBoxSaysWhereItWasLookedFor) {
  Args({});
  Start_Editor(*ed);
  guikit::Event manual;
  manual.kind = guikit::Event_Kind::Menu_Select;
  manual.values[0] = cmd::Manual;
  ed->Settings.Suite_Folder.clear();
  const fs::path beside = fs::path(guikit::Program_Folder()) / "tolvex_htman" / "index.htm";
  const fs::path guide = fs::path(guikit::Program_Folder()) / "docs" / "user-guide.md";
  ASSERT_FALSE(fs::exists(beside));
  ASSERT_TRUE(fs::exists(guide));
  script->buttons.push_back(guikit::Button_No);
  EXPECT_TRUE(Handle_Event(*ed, manual));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "The help page index.htm was not found: looked for " + beside.string() +
                            " (beside the program: QUORVANE, which names the suite folder, is not set)" +
                            "\n\nShow the user's guide " + guide.string() + " instead?");
  EXPECT_TRUE(script->started.empty());

  fs::create_directories(root / "suite" / "tolvex_htman");
  ed->Settings.Suite_Folder = (root / "suite").string();
  EXPECT_TRUE(Handle_Event(*ed, manual));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_NE(Boxes()[1].find((root / "suite" / "tolvex_htman" / "index.htm").string() +
                            " (in the suite folder, which QUORVANE names)"),
            std::string::npos)
      << Boxes()[1];

  std::ofstream(root / "suite" / "tolvex_htman" / "index.htm") << "<html></html>\n";
  ed->Settings.Browser = "firefox";
  EXPECT_TRUE(Handle_Event(*ed, manual));
  EXPECT_EQ(Boxes().size(), 2u);
  ASSERT_EQ(script->started.size(), 1u);
  EXPECT_EQ(script->started[0].program, "firefox");
  EXPECT_EQ(script->started[0].args, std::vector<std::string>{(root / "suite" / "tolvex_htman" / "index.htm").string()});

  // Unset, the pages beside the program are shown (an installed suite's or
  // the build's bin/ folder, which holds the pages the suite ships: the
  // page made here is taken away again, the folder stays).
  fs::create_directories(beside.parent_path());
  std::ofstream(beside) << "<html></html>\n";
  ed->Settings.Suite_Folder.clear();
  EXPECT_TRUE(Handle_Event(*ed, manual));
  std::error_code ec;
  fs::remove(beside, ec);
  EXPECT_EQ(Boxes().size(), 2u);
  ASSERT_EQ(script->started.size(), 2u);
  EXPECT_EQ(script->started[1].args, std::vector<std::string>{beside.string()});
}

}  // namespace
}  // namespace editor
