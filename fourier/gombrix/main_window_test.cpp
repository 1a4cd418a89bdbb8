#include "fourier/gombrix/main_window.h"

#include <sstream>

#include "fourier/gombrix/fourier_input.h"
#include "fourier/gombrix/input_dialog.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "fourier/ombrix/run_sequence.h"
#include "guikit/system.h"
#include "orbelin/geometry/map_file.h"
#include "orbelin/symmetry/construction.h"

namespace fourier::gombrix {
namespace {

class Main_Window : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
  }
  // A 2 x 2 x 2 map of the values 1 to 8 written the way Ombrix writes it.
  void Write_Map(const std::string& name, orbelin::geometry::Map_File_Record record) const {
    record.grid = {2, 2, 2};
    record.limits = {0, 1, 0, 1, 0, 1};
    const std::vector<float> density{1, 2, 3, 4, 5, 6, 7, 8};
    std::ofstream out(Path(name), std::ios::binary);
    orbelin::geometry::Write_Map_File(record, density, out);
  }
  // Runs the program on a command-line argument; the script's empty queue
  // closes its windows.
  void Run_With(Gombrix& fresh, const char* argument) {
    const char* argv[] = {"gombrix", argument};
    guikit::Set_Command_Line(2, argv);
    fresh.clock = g.clock;
    EXPECT_EQ(Gombrix_Main(fresh), 0);
    guikit::Set_Command_Line(0, nullptr);
  }
};

TEST_F(Main_Window, NamesAreOpenedByTheirFirstExtension) {
  for (const char* name : {"pb.inp", "PB.INP", "a.b.inp", "pb.bin", "pb.asc", "pb.map", "pb.txt"}) Write(name, "x");
  Write("sub/pb.inp", "x");
  struct Case {
    const char* argument;
    int kind;  // -1: refused
    const char* message;
    const char* input, *binary, *map, *code;
  } cases[] = {
      {"pb", 0, "", "pb.inp", "", "", "pb"},
      {"PB.INP", 0, "", "PB.INP", "", "", "PB"},
      {"sub/pb.inp", 0, "", "pb.inp", "", "", "pb"},
      {"pb.bin", 1, "", "", "pb.bin", "", "pb"},
      {"pb.asc", 2, "", "", "", "pb.asc", "pb"},
      {"pb.map", 3, "", "", "", "pb.map", "pb"},
      {"pb.txt", -1, "Input file type is unknown", "", "", "", "pb"},
      {"a.b.inp", -1, "Input file type is unknown", "", "", "", "a"},
      {"none", -1, "Input Control File Not Found", "", "", "", ""},
  };
  for (const auto& c : cases) {
    script_->calls.clear();
    Init_Map_State(g);
    g.input.code = c.argument;
    g.input.error_flag = true;  // cleared by the argument opening
    Open_Argument_File(g);
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(g.input.error_flag, c.kind < 0);
    if (c.kind >= 0) {
      EXPECT_EQ(g.map.input_kind, c.kind);
    }
    EXPECT_EQ(Boxes(), c.message[0] ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(g.map.input_file, c.input);
    EXPECT_EQ(g.map.binary_file, c.binary);
    EXPECT_EQ(g.map.map_file, c.map);
    EXPECT_EQ(g.input.code, c.code);
    EXPECT_EQ(g.input.working_folder, guikit::Current_Folder());
  }
}

TEST_F(Main_Window, OmbrixRunsOnTheQuotedNameAndACancelledOpenRunsNothing) {
  script_->files.push_back(guikit::File_Choice{});
  Open_Input(g);
  EXPECT_TRUE(g.input.cancelled);
  EXPECT_TRUE(g.input.working_folder.empty());
  Run_Ombrix(g);
  EXPECT_TRUE(script_->started.empty());
  EXPECT_TRUE(Boxes().empty());

  Write("pbso4.inp", "TITLE x\n");
  script_->File(Path("pbso4.inp"));
  Open_Input(g);
  ASSERT_FALSE(g.input.error_flag);
  EXPECT_FALSE(g.input.cancelled);
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Run));
  EXPECT_FALSE(guikit::Menu_Enabled(Cmd_Plot));
  EXPECT_TRUE(guikit::Menu_Enabled(Popup_Edit));
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 2), "File: pbso4.inp");
  // A look at a page of the job, cancelled, leaves it to be run.
  script_->events.push_back({guikit::Event{guikit::Event_Kind::Push_Button, Dialog_Input, {2, 0, 0, 0}}});
  Edit_Page_Command(g, Page_Cell);
  EXPECT_FALSE(g.input.cancelled);
  g.input.modified = true;
  Run_Ombrix(g);
  ASSERT_EQ(script_->started.size(), 1u);
  EXPECT_EQ(script_->started[0].program, "ombrix");
  EXPECT_EQ(script_->started[0].args, std::vector<std::string>{"pbso4.inp"});
  EXPECT_TRUE(script_->started[0].wait);
  EXPECT_TRUE(g.input.run_done);
  EXPECT_FALSE(g.input.modified);
  EXPECT_TRUE(guikit::Menu_Enabled(Cmd_Plot));
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "");
  EXPECT_FALSE(guikit::Dialog_Loaded(Dialog_Running));
}

TEST_F(Main_Window, TheListingIsFoundByNameOrChosen) {
  g.map.input_file = "pb.inp";
  Write("pb.out", "out listing\n");
  Write("pb.fout", "fout listing\n");
  View_Output(g);
  EXPECT_EQ(g.input.output_file, "pb.fout");
  const int first = g.input.output_window;
  ASSERT_GT(first, 0);
  EXPECT_EQ(guikit::Window_Title(first), "View of calculations");
  // Closing the window and asking again opens a new one.
  guikit::Event close;
  close.kind = guikit::Event_Kind::Close_Request;
  close.window = first;
  EXPECT_TRUE(Dispatch_Event(g, close));
  EXPECT_EQ(g.input.output_window, -1);
  std::filesystem::remove(Path("pb.fout"));
  View_Output(g);
  EXPECT_EQ(g.input.output_file, "pb.out");
  EXPECT_NE(g.input.output_window, first);
  // Neither file: the chooser; cancelled, nothing changes.
  std::filesystem::remove(Path("pb.out"));
  script_->files.push_back(guikit::File_Choice{});
  View_Output(g);
  EXPECT_EQ(script_->Calls("select_file").size(), 1u);
  EXPECT_EQ(g.input.output_file, "pb.out");
}

TEST_F(Main_Window, ExitAsksForTheJobFirstThenTheSettingsAndKeepsTheFolder) {
  g.input.modified = true;
  g.settings.settings_changed = true;
  script_->buttons = {guikit::Button_No, guikit::Button_Yes};
  guikit::Event quit;
  quit.kind = guikit::Event_Kind::Menu_Select;
  quit.values[0] = Cmd_Quit;
  EXPECT_FALSE(Dispatch_Event(g, quit));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Do you want to save the last modifications?",
                                               "Do you want to save the present settings?"}));
  EXPECT_TRUE(std::filesystem::exists(Path(".zxq/gombrix.set")));
  EXPECT_EQ(Read(".gombrix_dir"), guikit::Current_Folder() + "\n");
}

TEST_F(Main_Window, AMapNamedOnTheCommandLineIsLoadedAtStart) {
  orbelin::geometry::Map_File_Record record;
  orbelin::symmetry::Set_SpaceGroup("P -1", record.spg);
  Write_Map("m.bin", record);
  Gombrix fresh;
  Run_With(fresh, "m.bin");
  EXPECT_FALSE(fresh.input.error_flag) << testing::PrintToString(Boxes());
  EXPECT_EQ(fresh.map.rho_closed(2, 2, 2), 1.0f);
  EXPECT_EQ(fresh.map.rho_max, 8.0f);
}

// An input file named on the command line is run and drawn, and its job is
// in the dialogs as after File > Open: the cell, the space group, the
// Fourier program to run it again, the file in the status bar.
TEST_F(Main_Window, AnInputNamedOnTheCommandLineIsTheJobOfTheDialogs) {
  Write("pb.inp", "Titl  PbSO4 (anglesite)\nCell 8.4868 5.4013 6.9646 90 90 90\nSpgr P n m a\n"
                  "Fourier Fobs\nFile fou pb.fou\nEnd\n");
  // The map Ombrix writes (the script starts no program).
  orbelin::geometry::Map_File_Record record;
  orbelin::symmetry::Set_SpaceGroup("P n m a", record.spg);
  record.title = "PbSO4 (anglesite)";
  record.input_file = "pb.inp";
  record.binary_file = "pb.bin";
  Write_Map("pb.bin", record);
  Gombrix fresh;
  Run_With(fresh, "pb.inp");
  ASSERT_EQ(script_->started.size(), 1u);
  EXPECT_FALSE(fresh.input.error_flag) << testing::PrintToString(Boxes());
  EXPECT_EQ(fresh.map.cell_values, (std::array<float, 6>{8.4868f, 5.4013f, 6.9646f, 90, 90, 90}));
  EXPECT_EQ(fresh.map.spg_symbol, "P N M A");
  // The states the window had when it was closed: the last ones set.
  auto last_enabled = [&](int command) {
    int state = -1;
    for (const auto& c : script_->Calls("menu_enabled"))
      if (c.numbers.at(0) == command) state = c.numbers.at(1);
    return state;
  };
  EXPECT_EQ(last_enabled(Cmd_Run), 1);
  EXPECT_EQ(last_enabled(Popup_Edit), 1);
  std::string status;
  for (const auto& c : script_->Calls("status_text"))
    if (c.numbers.at(1) == 2) status = c.texts.at(0);
  EXPECT_EQ(status, "File: pb.inp");
}

// The lines of a written job that hold its atoms.
std::vector<std::string> Atom_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(" Atom ", 0) == 0) lines.push_back(line);
  return lines;
}

// The PbSO4 example run and drawn, then saved unedited: the map's peak
// block (the atoms with Ombrix's site occupancies, then the peaks near no
// atom) is what the plot and the Atoms page show, and the job written is
// the one read, its atoms as they were (read in lower case, as every
// directive).
TEST_F(Main_Window, ASaveAfterTheMapGivesBackTheJobsAtoms) {
  const std::filesystem::path example =
      std::filesystem::path(QUORVANE_TESTDATA).parent_path().parent_path() / "ombrix/testdata/pbso4";
  for (const char* name : {"pbso4.inp", "pbso4.fou"}) std::filesystem::copy_file(example / name, Path(name));
  {
    fourier::ombrix::Ombrix_Run ombrix;
    std::ostringstream screen;
    ombrix.screen = &screen;
    ASSERT_EQ(fourier::ombrix::Ombrix_Main(ombrix, std::vector<std::string>{"pbso4.inp"}), 0) << screen.str();
  }
  Gombrix fresh;
  Run_With(fresh, "pbso4.inp");
  ASSERT_FALSE(fresh.input.error_flag) << testing::PrintToString(Boxes());
  ASSERT_GT(fresh.map.atoms.Count, 5);
  EXPECT_EQ(fresh.map.atoms.Atoms[5].Label.substr(0, 3), "Pk_");
  script_->File(Path("saved.inp"));
  Write_Fourier_Input(fresh);
  ASSERT_FALSE(fresh.input.error_flag);
  EXPECT_EQ(Atom_Lines(Read("saved.inp")), (std::vector<std::string>{
                                               " Atom  pb    0.1919  0.2500  0.1632   1.000",
                                               " Atom  s     0.0694  0.2500  0.6797   1.000",
                                               " Atom  o1    0.9120  0.2500  0.5915   1.000",
                                               " Atom  o2    0.1975  0.2500  0.5393   1.000",
                                               " Atom  o3    0.0852  0.0243  0.8048   2.000",
                                           }));
}

// An input that Ombrix refuses leaves no map: the box names the map file
// and gives Ombrix's reason from its listing, with the input's line.
TEST_F(Main_Window, AnInputOmbrixRefusesNamesTheMapAndTheLine) {
  const std::filesystem::path example =
      std::filesystem::path(QUORVANE_TESTDATA).parent_path().parent_path() / "ombrix/testdata/pbso4";
  std::filesystem::copy_file(example / "pbso4.fou", Path("pbso4.fou"));
  const std::string job = Read((example / "pbso4.inp").string());
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  } cases[] = {
      {"cut.inp", job.substr(0, job.find("Cell") + 20), "(cut.inp, line 6, "},
      {"odd.inp", "Titl x\nCell 8 5 6 90 90 90\n\x7F" "ELF\x01\x02\n", "(odd.inp, line 3, "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.text);
    {
      fourier::ombrix::Ombrix_Run ombrix;
      std::ostringstream screen;
      ombrix.screen = &screen;
      EXPECT_EQ(fourier::ombrix::Ombrix_Main(ombrix, std::vector<std::string>{c.name}), 1);
    }
    script_->calls.clear();
    Gombrix fresh;
    Run_With(fresh, c.name);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    const std::string stem = std::string(c.name).substr(0, 4);
    EXPECT_EQ(boxes.back().rfind("Error opening the binary file: " + stem + "bin\n", 0), 0u) << boxes.back();
    EXPECT_NE(boxes.back().find(c.reason), std::string::npos) << boxes.back();
  }
}

}  // namespace
}  // namespace fourier::gombrix
