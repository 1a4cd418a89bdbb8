#include "editor/document.h"

#include <utime.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "editor/structure_imports.h"
#include "engine/console/console_run_test.h"
#include "engine/control/model.h"
#include "engine/control/model_edit.h"
#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/refine/codewords.h"
#include "engine/refine/symmetry_constraints.h"
#include "guikit/dialogs.h"
#include "guikit/guikit.h"

namespace editor {
namespace {

using testing::Editor_Test;
using testing::Engine_Fixture;
using testing::Example;
namespace fs = std::filesystem;

// The model the engine reads from a control file of the current folder.
std::string Engine_Model(const std::string& text) {
  engine::run::Run_Context rc;
  std::ostream dropped(nullptr);
  rc.Console_Out = &dropped;
  rc.Code = "run";
  engine::control::Read_PCR_Text(rc, text);
  return engine::control::Dump_Model(rc);
}

// The output flag `name` of pattern 1 as a control file writes it: the
// number under its column header.
int Flag_In_File(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("!Ipr", 0) != 0) continue;
    std::istringstream header(line.substr(1)), values;
    std::string word;
    int column = 0;
    while (header >> word && word != name) ++column;
    std::getline(in, line);
    values.str(line);
    int v = 0;
    for (int k = 0; k <= column; ++k) values >> v;
    return v;
  }
  return -99;
}

void Set_Time(const fs::path& p, long long seconds) {
  struct utimbuf t;
  t.actime = t.modtime = static_cast<time_t>(seconds);
  utime(p.c_str(), &t);
}

class Document : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Main_Window(*ed);
  }
  bool Items_On() const { return guikit::Menu_Enabled(cmd::Save) && guikit::Menu_Enabled(cmd::Run_Engine); }
  bool Buttons_On() const {
    guikit::Dialog_Select(cmd::Main_Dialog);
    return guikit::Get_Field_State(cmd::Refinement) == guikit::Field_State::Enabled;
  }
};

// An unedited save writes the file as it was, byte for byte.
TEST_F(Document, OpenShowsTheCountsAndSaveWritesTheFileAsItWas) {
  Place(Example("pbso4/pbso4.pcr"), "pbso4", {"pbso4.dat"});
  Set_Document_Menu_State(false);
  Set_Main_Buttons_State(false);
  ed->Doc.Current_Code = "pbso4";
  Open_Current_Code(*ed);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Items_On());
  EXPECT_TRUE(Buttons_On());
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), "pbso4");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 2), "Profiles:  1   ");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), "Phases:  1     ");
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::View_Pcr));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::View_Out));
  const std::string before = engine::control::Dump_Model(ed->rc);

  Save_Document(*ed);
  EXPECT_TRUE(ed->Doc.Saved_Flag);
  EXPECT_EQ(script->Calls("select_file").size(), 0u);
  EXPECT_EQ(testing::Read_Text(root / "pbso4.pcr"), testing::Read_Text(Example("pbso4/pbso4.pcr")));
  EXPECT_EQ(engine::control::Dump_Model(ed->rc), before);
  // The write is the file's own stamp: no question at the next event.
  Check_External_Change(*ed);
  EXPECT_TRUE(Boxes().empty());
}

// A file without automatic numbering, with limits on parameters 15 (Pb's
// z) and 29 (O3's B) and 14 (Pb's x): Pb's x fixed and O3's occupancy
// ticked (its code 1), then Save.  The numbers close up in their order, the
// count line counts them, the limits follow their parameters and the one
// of the fixed parameter is dropped; the console engine runs the file.
TEST_F(Document, ASaveClosesTheNumbersAndTheLimitsFollowTheirParameters) {
  std::string text = testing::Read_Text(Example("pbso4/pbso4.pcr"));
  const std::string flags = "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n";
  ASSERT_NE(text.find(flags), std::string::npos);
  text.replace(text.find(flags), flags.size(), "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   3   0   0   0\n");
  text += "! Limits for selected parameters :\n"
          "  14      0.1000      0.3000      0.0000   0  X_Pb\n"
          "  15      0.1000      0.2000      0.0000   0  Z_Pb\n"
          "  29      0.5000      3.0000      0.0000   0  Biso_O3\n";
  fs::copy_file(Example("pbso4/pbso4.dat"), root / "pbso4.dat");
  { std::ofstream(root / "run.pcr") << text; }
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  using engine::model::Atom_Column;
  ed->rc.Model.atom(1).C(Atom_Column::X) = 0.0f;
  ed->rc.Model.atom(5).C(Atom_Column::Occ) = 1.0f;
  Save_Document(*ed);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  const std::string saved = testing::Read_Text(root / "run.pcr");
  EXPECT_NE(saved.find("      29    !Number of refined parameters"), std::string::npos) << saved;
  // Pb's z was 15, O3's B 29: they are 14 and 28 now, O3's occupancy 29.
  EXPECT_NE(saved.find("                 0.00     0.00   141.00   151.00      0.00"), std::string::npos) << saved;
  EXPECT_NE(saved.find("                251.00   261.00   271.00   281.00    291.00"), std::string::npos) << saved;
  std::vector<std::string> limits;
  ASSERT_NE(saved.find("! Limits"), std::string::npos) << saved;
  std::istringstream in(saved.substr(saved.find("! Limits")));
  std::string line;
  std::getline(in, line);
  for (int k = 0; k < 3 && std::getline(in, line) && line.rfind("!", 0) != 0; ++k) limits.push_back(line.substr(0, 4));
  EXPECT_EQ(limits, (std::vector<std::string>{"  14", "  28"})) << saved;
  EXPECT_NE(saved.find("Z_Pb"), std::string::npos);
  EXPECT_EQ(saved.find("X_Pb"), std::string::npos);
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(root.string() + "/", {"run", "pbso4.dat"});
  EXPECT_EQ(o.status, 0) << o.screen;
}

// An unedited open and save of every bundled example: the engine reads the
// saved file to the model it reads from the original, the editor reads it
// back to the model it wrote (the output flags, the scale's digits and the
// file's lack of an agreement line kept), and a second save changes nothing.
TEST_F(Document, AnUneditedSaveOfEveryExampleKeepsItsModel) {
  const std::vector<testing::Example_File> examples = testing::Bundled_Examples();
  ASSERT_GE(examples.size(), 10u);
  for (const testing::Example_File& e : examples) {
    SCOPED_TRACE(e.pcr);
    Place(Example(e.pcr), "run", {e.data});
    const std::string original = testing::Read_Text(root / "run.pcr");
    ed->Doc.Current_Code = "run";
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    const std::string edited = engine::control::Dump_Model(ed->rc);
    EXPECT_EQ(ed->rc.Model.pattern(1).Ls2, Flag_In_File(original, "Ls2"));
    Save_Document(*ed);
    const std::string saved = testing::Read_Text(root / "run.pcr");
    EXPECT_EQ(Engine_Model(saved), Engine_Model(original));
    EXPECT_EQ(saved.find("Current global Chi2") == std::string::npos,
              original.find("Current global Chi2") == std::string::npos);
    Open_Current_Code(*ed);
    EXPECT_EQ(engine::control::Dump_Model(ed->rc), edited);
    Save_Document(*ed);
    EXPECT_EQ(testing::Read_Text(root / "run.pcr"), saved);
  }
}

// The comment lines of a control file, in their order.
std::vector<std::string> Comment_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '!') lines.push_back(line);
  return lines;
}

// The console engine refines a copy of the PbSO4 example and rewrites it;
// the editor reads it back as after its own run and saves it unedited: the
// comments the engine wrote (the agreement line, the phase's R_Bragg) stay
// as they were.
TEST_F(Document, AnUneditedSaveAfterARunKeepsTheEnginesComments) {
  Place(Example("pbso4/pbso4.pcr"), "pbso4", {"pbso4.dat"});
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(root.string() + "/", {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string refined = testing::Read_Text(root / "pbso4.pcr");
  const std::size_t rbragg = refined.find("Current R_Bragg for Pattern#  1:");
  ASSERT_NE(rbragg, std::string::npos) << refined;
  EXPECT_GT(std::stod(refined.substr(rbragg + 32, 9)), 0.0) << refined;
  ed->Doc.Current_Code = "pbso4";
  Open_Current_Code(*ed);
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  Save_Document(*ed);
  EXPECT_EQ(Comment_Lines(testing::Read_Text(root / "pbso4.pcr")), Comment_Lines(refined));
}

// `text` with the first `from` after `after` replaced by `to`.
std::string Replaced(std::string text, const std::string& after, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from, text.find(after));
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A save after an edit writes the file as it was but for the values that
// changed: the cell's beta read as 104.200000 is not written 104.199997, the
// lines keep their blanks, their comments and the user's own comment line,
// and Pcr 2 becomes 1 with a box that says so.  The same for the file with
// Windows line ends and tabs between the cell's values.
TEST_F(Document, AnEditedSaveChangesOnlyWhatTheUserChanged) {
  const fs::path job = testing::Source_Root() / "engine" / "job" / "testdata";
  const std::string given = testing::Read_Text(job / "sx_sim.pcr");
  const std::string cell = "   5.430000   7.120000   6.310000  90.000000 104.200000  90.000000";
  ASSERT_NE(given.find(cell), std::string::npos);
  auto windows = [&](std::string t) {
    t = Replaced(t, "", cell, "\t5.430000\t7.120000\t6.310000\t90.000000\t104.200000\t90.000000");
    std::string crlf;
    for (char c : t) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
  };
  const std::string with_comment = Replaced(given, "", "!\nNPATT", "! a note of the user's\n!\nNPATT");
  for (const std::string& original : {with_comment, windows(with_comment)}) {
    SCOPED_TRACE(original.find('\r') != std::string::npos ? "CRLF and tabs" : "as given");
    { std::ofstream(root / "sx.pcr", std::ios::binary) << original; }
    fs::copy_file(job / "sx_sim.int", root / "sx_sim.int", fs::copy_options::overwrite_existing);
    ed->Doc.Current_Code = "sx";
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    ASSERT_EQ(ed->rc.Model.Pcr, 2);
    ed->rc.Model.atom(1).P(engine::model::Atom_Column::X) = 0.2f;
    Save_Document(*ed);
    std::string expected = Replaced(original, "Fe     FE", "0.18000", "0.20000");
    expected = Replaced(expected, "!Mat Pcr NLI Rpa Sym Sho", "   0   2", "   0   1");
    EXPECT_EQ(testing::Read_Text(root / "sx.pcr"), expected);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("is saved with Pcr = 1 (the model had 2)"), std::string::npos) << Boxes().back();
    script->calls.clear();
  }
}

TEST_F(Document, NegativeBackgroundCountsAreShownSignedAndWrittenSigned) {
  Place(Engine_Fixture("tof_chebychev.pcr"), "tof", {"ni_tof.dat"});
  ed->Doc.Current_Code = "tof";
  Open_Current_Code(*ed);
  ASSERT_TRUE(Boxes().empty());
  EXPECT_EQ(ed->rc.Model.pattern(1).Nba, -5);
  ASSERT_TRUE(Write_Model_File(*ed, (root / "copy.pcr").string(), false));
  EXPECT_FALSE(ed->Doc.Saved_Flag);
  EXPECT_EQ(ed->rc.Model.pattern(1).Nba, -5);
  EXPECT_EQ(testing::Read_Text(root / "copy.pcr"), testing::Read_Text(root / "tof.pcr"));
  EXPECT_NE(testing::Read_Text(root / "copy.pcr").find("  -1  10  -5"), std::string::npos);
}

// A file that cannot be read is named in the box with the reader's message
// and the line where reading stopped; the editor is then without a
// document: the status line shows no counts of the file before, and a close
// does not write the part that was read over the file.
TEST_F(Document, ReadFailuresAreShownAndLeaveNoDocument) {
  ed->Doc.Current_Code = "absent";
  Open_Current_Code(*ed);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "The required input file wasn't found");
  EXPECT_EQ(ed->Doc.Current_Code, "");

  Place(Example("pbso4/pbso4.pcr"), "pbso4", {"pbso4.dat"});
  ed->Doc.Current_Code = "pbso4";
  Open_Current_Code(*ed);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 2), "Profiles:  1   ");
  // The file ends where its phase should begin.
  const std::string whole = testing::Read_Text(root / "pbso4.pcr");
  const std::size_t phase = whole.find("\nPbSO4 (anglesite)\n");
  ASSERT_NE(phase, std::string::npos);
  const std::string truncated = whole.substr(0, phase + 1);
  std::ofstream(root / "cut.pcr") << truncated;
  const long lines = std::count(truncated.begin(), truncated.end(), '\n');
  ed->Doc.Current_Code = "cut";
  Open_Current_Code(*ed);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], "Error reading the phase name in PCR file. Phase:   1\r => File: cut.pcr, line " +
                            std::to_string(lines));
  EXPECT_EQ(ed->Doc.Current_Code, "");
  EXPECT_FALSE(Items_On());
  EXPECT_FALSE(Buttons_On());
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 1), " ");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 2), "Profiles:  0   ");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), "Phases:  0     ");
  Close_Document(*ed);
  EXPECT_EQ(testing::Read_Text(root / "cut.pcr"), truncated);
}

TEST_F(Document, MoreThanSevenPatternsAreRefused) {
  Place(Example("pbso4/pbso4.pcr"), "one", {"pbso4.dat"});
  ed->Doc.Current_Code = "one";
  Open_Current_Code(*ed);
  engine::run::Run_Context& rc = ed->rc;
  for (int n = 1; n < 8; ++n) {
    ASSERT_TRUE(engine::control::Copy_Pattern(rc, 1));
    ++rc.Model.NPATT;
  }
  rc.Model.Single_Pattern_Form = false;
  { std::ofstream(root / "eight.pcr") << engine::control::Write_PCR_Text(rc); }
  ed->Doc.Current_Code = "eight";
  Open_Current_Code(*ed);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("has 8 patterns: the editor holds at most 7"), std::string::npos)
      << Boxes().back();
}

TEST_F(Document, AnotherProgramsChangeIsOfferedOnceForANewerFile) {
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  const fs::path file = root / "run.pcr";
  Set_Time(file, 1700000000);
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  const std::size_t shown = Boxes().size();

  struct Case {
    long long time;
    bool grow;
    bool asks;
  };
  // Older copy; same second and size; same second, other size; newer.
  const Case cases[] = {{1699999000, false, false}, {1700000000, false, false},
                        {1700000000, true, true}, {1700000500, false, true}};
  std::size_t expected = shown;
  for (const Case& c : cases) {
    ed->Doc.Known_File_Stamp = File_Stamp{static_cast<long long>(fs::file_size(file)), 1700000000};
    if (c.grow) std::ofstream(file, std::ios::app) << "! a comment\n";
    Set_Time(file, c.time);
    script->buttons.push_back(guikit::Button_No);
    Check_External_Change(*ed);
    if (c.asks) ++expected;
    ASSERT_EQ(Boxes().size(), expected) << c.time;
    if (c.asks) {
      EXPECT_EQ(Boxes().back(),
                "The PCR File was modified by external program\r\nRe-load PCR File?");
      // Answered no: the same change is not asked again.
      Check_External_Change(*ed);
      EXPECT_EQ(Boxes().size(), expected);
    }
    script->buttons.clear();
  }
}

TEST_F(Document, NamesFromTheCommandLineAndTheFileDialogs) {
  // A name with its folder: that folder becomes the current one (a folder
  // that is not there keeps the path, which names no file).
  struct Case {
    std::vector<std::string> args;
    std::string code;
    fs::path folder;
  };
  fs::create_directories(root / "data");
  const std::string missing = (root / "no_such_folder").string();
  const Case cases[] = {{{(root / "data" / "run.2.pcr").string()}, "run", root / "data"},
                        {{"run"}, "run", root / "data"},
                        {{"../run.pcr"}, "run", root},
                        {{missing + "/run.pcr"}, missing + "/run", root},
                        {{}, "", root}};
  for (const Case& c : cases) {
    std::vector<const char*> argv{"tolvex"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    guikit::Set_Command_Line(static_cast<int>(argv.size()), argv.data());
    Take_Command_Line(*ed);
    EXPECT_EQ(ed->Doc.Current_Code, c.code);
    EXPECT_EQ(fs::current_path(), c.folder);
  }

  fs::create_directories(root / "work");
  Place(Example("pbso4/pbso4.pcr"), "work/run", {"pbso4.dat"});
  script->File((root / "work" / "run.pcr").string());
  Open_Document(*ed);
  EXPECT_EQ(ed->Doc.Current_Code, (root / "work" / "run").string());
  EXPECT_EQ(ed->Doc.Last_Directory, (root / "work").string());
  // The file is read with the data file beside it, and the view items look
  // there.
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  EXPECT_EQ(fs::current_path(), root / "work");
  EXPECT_TRUE(guikit::Menu_Enabled(cmd::View_Pcr));
  EXPECT_FALSE(guikit::Menu_Enabled(cmd::View_Out));
  EXPECT_EQ(Run_Files(*ed, "pcr"), std::vector<std::string>{(root / "work" / "run.pcr").string()});

  // A new document asks for a name at the first save only.
  New_Document(*ed);
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 2), "Profiles:  0   ");
  EXPECT_EQ(guikit::Status_Text(guikit::Main_Window, 3), "Phases:  0     ");
  script->File((root / "x.pcr").string());
  Save_Document(*ed);
  EXPECT_EQ(ed->Doc.Current_Code, (root / "x").string());
  const std::size_t dialogs = script->Calls("select_file").size();
  Save_Document(*ed);
  EXPECT_EQ(script->Calls("select_file").size(), dialogs);
  EXPECT_TRUE(fs::exists(root / "x.pcr"));
}

// A model that is not read from a file (File > New, a CIF's conversion)
// keeps neither the agreement line nor the control-file name of the file
// opened before it: its header names no file and gives no chi2.
TEST_F(Document, ANewModelKeepsNothingOfThePreviousFilesHeader) {
  std::ofstream(root / "cubic.cif") << "data_test\n_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                                       "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                       "_symmetry_space_group_name_H-M 'P m -3 m'\n"
                                       "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                                       "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                       "Ti Ti 0 0 0\n";
  const struct {
    const char* what;
    std::function<void(Editor&)> start;
  } cases[] = {
      {"new", [](Editor& e) { New_Document(e); }},
      {"cif", [this](Editor& e) { ASSERT_TRUE(Import_Cif_Structure(e, (root / "cubic.cif").string())); }},
  };
  std::string refined = testing::Read_Text(Example("pbso4/pbso4.pcr"));
  refined.insert(refined.find('\n') + 1, "! Current global Chi2 (Bragg contrib.) =      1.055\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(Example("pbso4/pbso4.pcr"), "refined", {"pbso4.dat"});
    std::ofstream(root / "refined.pcr") << refined;
    ed->Doc.Current_Code = "refined";
    Open_Current_Code(*ed);
    ASSERT_TRUE(Boxes().empty()) << Boxes().front();
    c.start(*ed);
    const fs::path saved = root / (std::string(c.what) + ".pcr");
    script->File(saved.string());
    Save_Document_As(*ed);
    const std::string text = testing::Read_Text(saved);
    EXPECT_EQ(text.find("Current global Chi2"), std::string::npos) << text;
    const std::size_t name = text.find("PCR-file:");
    if (name != std::string::npos) {
      EXPECT_EQ(text.substr(name, text.find('\n', name) - name), "PCR-file: ") << text;
    }
  }
}

TEST_F(Document, CloseSavesAndEmptiesTheModel) {
  Place(Example("pbso4/pbso4.pcr"), "run", {"pbso4.dat"});
  ed->Doc.Current_Code = "run";
  Open_Current_Code(*ed);
  fs::remove(root / "run.pcr");
  Close_Document(*ed);
  EXPECT_TRUE(fs::exists(root / "run.pcr"));  // the unsaved model was written
  EXPECT_EQ(ed->Doc.Current_Code, "");
  EXPECT_EQ(ed->rc.Model.NPATT, 0);
  EXPECT_FALSE(Items_On());
  EXPECT_FALSE(Buttons_On());
}

}  // namespace
}  // namespace editor
