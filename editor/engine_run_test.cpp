#include "editor/engine_run.h"

#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"

namespace editor {
namespace {

using testing::Editor_Test;
using testing::Example;
namespace fs = std::filesystem;

class Engine_Run : public Editor_Test {
 protected:
  // A terminal and the console programs on PATH (the kit's scripted backend
  // records the starts; the programs are only looked for).
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Main_Window(*ed);
    ed->Settings.Engine = "qvrn";
    fs::create_directories(root / "bin");
    for (const char* name : {"xterm", "qvrn", "somneth"}) {
      std::ofstream(root / "bin" / name) << "#!/bin/sh\n";
      fs::permissions(root / "bin" / name, fs::perms::owner_all);
    }
    old_path = guikit::Environment("PATH");
    setenv("PATH", (root / "bin").string().c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    Editor_Test::TearDown();
  }
  // The console program a terminal start runs and its arguments.
  static std::string Program_Run(const guikit::Started_Program& p) {
    return p.args.size() > 2 ? fs::path(p.args[2]).filename().string() : std::string();
  }
  static std::vector<std::string> Arguments_Run(const guikit::Started_Program& p) {
    return p.args.size() > 3 ? std::vector<std::string>(p.args.begin() + 3, p.args.end())
                             : std::vector<std::string>{};
  }
  std::string old_path;
  void Open(const std::string& code) {
    ed->Doc.Current_Code = code;
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty());
  }
};

TEST_F(Engine_Run, TheEngineGetsTheNamesAsArgumentsAndTheReloadIsOffered) {
  Place(Example("pbso4/pbso4.pcr"), "my run", {"pbso4.dat"});
  Open("my run");
  script->buttons.push_back(guikit::Button_No);
  Run_Engine(*ed);
  ASSERT_EQ(script->started.size(), 1u);
  // The console engine runs in a terminal, where its report shows.
  EXPECT_EQ(script->started[0].program, "xterm");
  EXPECT_EQ(Program_Run(script->started[0]), "qvrn");
  // A name with a blank is one argument: no shell sees it.
  EXPECT_EQ(Arguments_Run(script->started[0]), std::vector<std::string>{"my run"});
  EXPECT_TRUE(script->started[0].wait);
  EXPECT_TRUE(ed->Doc.Saved_Flag);  // saved before the run
  EXPECT_EQ(Boxes().back(), "Re-load PCR File?");
  // A code with its folder (a file opened elsewhere): the engine runs there.
  ed->Doc.Current_Code = (root / "my run").string();
  Run_Engine(*ed);
  ASSERT_EQ(script->started.size(), 2u);
  EXPECT_EQ(Arguments_Run(script->started[1]), std::vector<std::string>{"my run"});
  EXPECT_EQ(script->started[1].folder, root.string());
  // The windowed engine has its own window.
  ed->Settings.Engine = "wqvrn";
  Run_Engine(*ed);
  ASSERT_EQ(script->started.size(), 3u);
  EXPECT_EQ(script->started[2].program, "wqvrn");
}

// An engine that cannot be started is named with where it was looked for;
// the reload question still comes.
TEST_F(Engine_Run, AnEngineThatCannotBeStartedIsSaid) {
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  Open("run");
  ed->Settings.Engine = "no-such-engine";
  script->buttons.push_back(guikit::Button_No);
  Run_Engine(*ed);
  EXPECT_TRUE(script->started.empty());
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_NE(Boxes()[0].find("The program no-such-engine could not be started: Program not found: no-such-engine"),
            std::string::npos)
      << Boxes()[0];
  EXPECT_EQ(Boxes()[1], "Re-load PCR File?");
}

TEST_F(Engine_Run, ADataFileIsAskedForOnlyForASinglePatternProfileWithoutOne) {
  // pbso4.pcr names its data file in the multi-pattern layout: no dialog.
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  Open("run");
  Run_Engine(*ed);
  EXPECT_TRUE(script->Calls("select_file").empty());

  ed->rc.Model.Single_Pattern_Form = true;
  ed->rc.Model.pattern(1).Job = 0;
  script->File((root / "pbso4.dat").string());
  Run_Engine(*ed);
  ASSERT_EQ(script->Calls("select_file").size(), 1u);
  EXPECT_EQ(Arguments_Run(script->started.back()), (std::vector<std::string>{"run", "pbso4"}));

  // With run.dat beside it, no dialog.
  std::ofstream(root / "run.dat") << "\n";
  Run_Engine(*ed);
  EXPECT_EQ(script->Calls("select_file").size(), 1u);
  EXPECT_EQ(Arguments_Run(script->started.back()), std::vector<std::string>{"run"});
}

TEST_F(Engine_Run, CommandLinesAreSplitIntoWords) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {{"myprog -v", {"myprog", "-v"}},
                        {"\"/opt/my tools/view\" a.pcr", {"/opt/my tools/view", "a.pcr"}},
                        {"  spaced   out ", {"spaced", "out"}},
                        {"x \"\"", {"x", ""}},
                        {"", {}}};
  for (const Case& c : cases) EXPECT_EQ(guikit::Split_Command_Line(c.line), c.words) << c.line;
  Start_Program(*ed, "myprog -v");
  ASSERT_EQ(script->started.size(), 1u);
  EXPECT_FALSE(script->started[0].wait);
}

// The suite's own programs are started by the names the build gives them.
TEST_F(Engine_Run, TheFourierAndRepresentationProgramsAreTheSuitesOwn) {
  for (int command : {cmd::Gombrix, cmd::Somneth}) {
    guikit::Event menu;
    menu.kind = guikit::Event_Kind::Menu_Select;
    menu.values[0] = command;
    EXPECT_TRUE(Handle_Event(*ed, menu));
  }
  ASSERT_EQ(script->started.size(), 2u);
  EXPECT_EQ(script->started[0].program, "gombrix");
  // somneth asks its questions on the console: it runs in a terminal.
  EXPECT_EQ(script->started[1].program, "xterm");
  EXPECT_EQ(Program_Run(script->started[1]), "somneth");
  EXPECT_FALSE(script->started[1].wait);
}

// The handle the next child window gets (handles are never used twice).
int Next_Child_Handle() {
  const int probe = guikit::Open_Child(guikit::Window_Spec{});
  guikit::Close_Window(probe);
  guikit::Select_Window(guikit::Main_Window);
  return probe + 1;
}

// The kit's text window: a file that does not exist gives an empty window
// (not none), closing it leaves the main window, and its File menu saves the
// text to a file of the user's choice; the model shown as a control file
// cannot be saved in place.
TEST_F(Engine_Run, TheTextWindowOpensForAMissingFileAndSavesItsText) {
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  Open("run");
  int window = Next_Child_Handle();
  const std::size_t opened = script->Calls("open_window").size();
  script->Close(window);
  guikit::Event view;
  view.kind = guikit::Event_Kind::Menu_Select;
  view.values[0] = cmd::View_Out;  // there is no run.out
  EXPECT_TRUE(Handle_Event(*ed, view));
  EXPECT_TRUE(guikit::Window_Open(guikit::Main_Window));
  EXPECT_FALSE(guikit::Window_Open(window));
  EXPECT_EQ(script->Calls("open_window").size(), opened + 1);

  window = Next_Child_Handle();
  script->Menu(cmd::Text_Save_As, window);
  script->File((root / "copy.pcr").string());
  script->Close(window);
  view.values[0] = cmd::View_Pcr;
  EXPECT_TRUE(Handle_Event(*ed, view));
  EXPECT_EQ(testing::Read_Text(root / "copy.pcr"), testing::Read_Text(root / "run.pcr"));

  window = Next_Child_Handle();
  script->Menu(cmd::Text_Save, window);
  script->Menu(cmd::Text_Save_As, window);
  script->File((root / "model.pcr").string());
  script->Close(window);
  Edit_Unsaved_Model(*ed);
  // Save in place is off for the scratch file: the user cannot pick it.
  ASSERT_EQ(script->problems.size(), 1u);
  EXPECT_NE(script->problems[0].find("command 40047 cannot be picked"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "Unsaved.pcr"));
  EXPECT_NE(testing::Read_Text(root / "model.pcr").find("!Nph Dum Ias"), std::string::npos);

  // Closing the main window while the text window is open ends the program.
  script->Close(guikit::Main_Window);
  EXPECT_FALSE(Handle_Event(*ed, view));
}

TEST_F(Engine_Run, ViewersShowTheFirstFileOfTheCodeAndTheUnsavedModelIsRemoved) {
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  Open("run");
  std::ofstream(root / "run.out") << "listing\n";
  std::ofstream(root / "run2.out") << "other\n";
  ed->Settings.Editor = "myedit";
  View_Run_File(*ed, "out");
  ASSERT_EQ(script->started.size(), 1u);
  EXPECT_EQ(script->started[0].program, "myedit");
  EXPECT_EQ(script->started[0].args, std::vector<std::string>{"run.out"});

  std::ofstream(root / "Unsaved.pcr") << "old\n";
  const File_Stamp stamp = ed->Doc.Known_File_Stamp;
  Edit_Unsaved_Model(*ed);
  ASSERT_EQ(script->started.size(), 2u);
  EXPECT_EQ(script->started[1].args, std::vector<std::string>{(root / "Unsaved.pcr").string()});
  EXPECT_FALSE(fs::exists(root / "Unsaved.pcr"));
  EXPECT_FALSE(ed->Doc.Saved_Flag);
  EXPECT_EQ(ed->Doc.Known_File_Stamp.time, stamp.time);
}

}  // namespace
}  // namespace editor
