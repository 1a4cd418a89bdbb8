/*
 * Checks the resolution-file editor at two levels. The Irf_Layout tests pass an Irf_File through
 * Irf_Text and Read_Irf in memory, and compare both the exact text and the values read back. The
 * Irf_Dialog tests first queue button presses and field changes in a script, then open the dialog,
 * which plays them in that order. What the dialog did is judged afterwards from the files it wrote
 * and the message boxes it showed. Each script that opens the dialog has to end with the Exit
 * button.
 */
#include "editor/dialogs/irf_editor.h"

#include <fstream>
#include <sstream>

#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"
#include "orbelin/text/text_variants_test.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;
using editor::testing::Read_Text;

using namespace irf;

// Reads text as a file of the given kind and fails the calling test when Read_Irf refuses it. The
// check is an EXPECT because an ASSERT cannot be used in a function that returns a value, so the
// caller still gets f after a failure.
Irf_File Read_Back(const std::string& text, int ireso) {
  std::istringstream in(text);
  Irf_File f;
  EXPECT_TRUE(Read_Irf(in, ireso, f));
  return f;
}

TEST(Irf_Layout, TheFirstLineCarriesTheKindOnlyInLowerCase) {
  EXPECT_EQ(Ireso_Of_Title("Silicon ireso    5"), 5);
  EXPECT_EQ(Ireso_Of_Title("Silicon IRESO 5"), 0);
  EXPECT_EQ(Ireso_Of_Title("Silicon"), 0);
  // Two numbers after the word are not a kind: the result is 0 rather than the first number.
  EXPECT_EQ(Ireso_Of_Title("Silicon ireso 1 2"), 0);
  Irf_File f;
  f.title = "Silicon";
  f.ireso = 1;
  EXPECT_EQ(Irf_Text(f), "Silicon ireso    1\n");
  // A title that already carries a kind is written as it stands. The 16 characters compared are
  // the title's 15 and the line end, so a second "ireso    1" added from f.ireso would show here.
  f.title = "Silicon ireso 3";
  EXPECT_EQ(Irf_Text(f).substr(0, 16), "Silicon ireso 3\n");  // the old number wins
}

TEST(Irf_Layout, ConstantWavelengthFileReadsBack) {
  Irf_File f;
  f.title = "D2B";
  f.ireso = 1;
  f.has_job = true;
  // Job 3 is NEUT and geometry 6, set below, is TRMF; the file holds the words, so both directions
  // of the number-to-word table are tested.
  f.job = 3;
  f.has_prof = true;
  f.profile = 12;
  f.shapes = {0.5f, 0.0f, 0.0f};
  f.has_wave = true;
  f.wave = {1.594f, 1.594f, 0.0f};
  f.has_geom = true;
  f.geometry = 6;
  f.geometry_value = 12.5f;
  f.has_uvw = true;
  // Two rows, so that the reader has to go on after the first one. The last value of row two, 0.6,
  // is the one checked after reading.
  f.uvw = {{0.1f, -0.2f, 0.3f, 0, 0, 0}, {0.4f, 0.5f, 0.6f, 0, 0, 0}};
  const std::string text = Irf_Text(f);
  EXPECT_NE(text.find("JOBT NEUT\n"), std::string::npos);
  EXPECT_NE(text.find("PROF     12         0.5000      0.0000      0.0000\n"), std::string::npos);
  EXPECT_NE(text.find("GEOM TRMF      12.5000\n"), std::string::npos);
  const Irf_File g = Read_Back(text, 1);
  EXPECT_EQ(g.job, 3);
  EXPECT_EQ(g.profile, 12);
  EXPECT_FLOAT_EQ(g.shapes[0], 0.5f);
  EXPECT_EQ(g.geometry, 6);
  EXPECT_FLOAT_EQ(g.geometry_value, 12.5f);
  EXPECT_FLOAT_EQ(g.wave[0], 1.594f);
  ASSERT_EQ(g.uvw.size(), 2u);
  EXPECT_FLOAT_EQ(g.uvw[1][2], 0.6f);
  // Values of more decimals than the layout's keep them, within the field:
  // a laboratory doublet and an asymmetry read back as they were typed.
  f.wave = {1.54056f, 1.54439f, 0.5f};
  f.has_asym = true;
  f.asym = {0.02345f, 0.0f};
  const std::string fine = Irf_Text(f);
  EXPECT_NE(fine.find("\nWAVE      1.54056     1.54439      0.5000\n"), std::string::npos) << fine;
  EXPECT_NE(fine.find("\nASYM      0.02345      0.0000\n"), std::string::npos) << fine;
  // The arrays are compared exactly, not nearly: 1.54056 has to come back as the same float. With
  // the layout's usual four decimals it would return as 1.5406 and fail.
  EXPECT_EQ(Read_Back(fine, 1).wave, f.wave);
  // Lines the editor does not handle are dropped; a keyword with too few
  // values is left out.
  const Irf_File h = Read_Back("T ireso 1\nEND\nLIST_SIG_GAM_ALF_BET\nWAVE 1.5 1.5\nRKK 0.8\n", 1);
  EXPECT_FALSE(h.has_wave);
  EXPECT_TRUE(h.has_rkk);
  EXPECT_FLOAT_EQ(h.rkk, 0.8f);
}

TEST(Irf_Layout, TimeOfFlightAndTables) {
  Irf_File f;
  f.title = "Bank";
  f.ireso = 5;
  f.has_d2tof = true;
  f.d2tof = {6000.0f, -2.5f};
  EXPECT_FLOAT_EQ(Read_Back(Irf_Text(f), 5).d2tof[1], -2.5f);
  // The same record, still holding -2.5, is now written as kind 6. The line end directly after
  // 6000.00000 shows that the second value is left out, and so it reads back as 0.
  f.ireso = 6;
  EXPECT_NE(Irf_Text(f).find("D2TOF     6000.00000\n"), std::string::npos);
  EXPECT_FLOAT_EQ(Read_Back(Irf_Text(f), 6).d2tof[1], 0.0f);
  Irf_File t;
  t.title = "Table";
  t.ireso = 4;
  t.point_count = 5;
  // Gives the points 10, 20, 30, 40 and 50 degrees, so the last one read back must be 50.
  for (int i = 0; i < 5; ++i) t.points.push_back({10.0f * static_cast<float>(i + 1), 0.01f, 0.02f});
  const std::string text = Irf_Text(t);
  EXPECT_NE(text.find("!   Points\n   5\n"), std::string::npos);
  const Irf_File u = Read_Back(text, 4);
  EXPECT_EQ(u.point_count, 5);
  ASSERT_EQ(u.points.size(), 5u);
  EXPECT_FLOAT_EQ(u.points[4][0], 50.0f);
}

class Irf_Dialog : public Editor_Test {};

TEST_F(Irf_Dialog, LoadSaveAndTheirMessages) {
  {
    std::ofstream out("d2b.irf");
    out << "D2B ireso    1\n!       JOBT\nJOBT NEUT\nWAVE       1.5940      1.5940      0.0000\n";
  }
  // Load fills the page; Save after ticking UVW writes its line.
  script->Button(Irf_Dialog_Id, Button_Load, {{Field_Name, "d2b"}});
  std::vector<guikit::Field_Set> uvw{{Check_Uvw, "1"}};
  // Fills row 1 with 0.01 to 0.06. The cells take effect together with the tick of their check
  // box, since they travel in the same scripted change.
  for (int c = 1; c <= 6; ++c) uvw.push_back({Grid_Uvw, std::to_string(0.01 * c), 1, c});
  script->Field_Change(Irf_Dialog_Id, Check_Uvw, uvw);
  script->Button(Irf_Dialog_Id, Button_Save, {{Field_Name, "copy"}});
  // A TOF job in a constant-wavelength file is refused.
  script->Button(Irf_Dialog_Id, Button_Save,
                 {{Field_Name, "bad"}, {Check_Job, "1"}, {List_Job, "5"}});
  // A name of blanks counts as no name.
  script->Button(Irf_Dialog_Id, Button_Save, {{Field_Name, " "}});
  script->Button(Irf_Dialog_Id, Button_Load, {{Field_Name, "missing"}});
  script->Button(Irf_Dialog_Id, Button_Exit);
  IRF_Editor_Dialog(*ed);
  const std::string copy = Read_Text("copy.irf");
  EXPECT_EQ(copy.substr(0, copy.find('\n')), "D2B ireso    1");
  EXPECT_NE(copy.find("JOBT NEUT"), std::string::npos);
  EXPECT_NE(copy.find("WAVE       1.5940      1.5940      0.0000"), std::string::npos);
  EXPECT_NE(copy.find("     0.01000     0.02000     0.03000     0.04000     0.05000     0.06000\n"), std::string::npos);
  // The refused save must not leave a file behind, not even an empty one.
  EXPECT_FALSE(std::ifstream("bad.irf").good());
  const std::vector<std::string> boxes = Boxes();
  // Exactly three boxes, in the order of the failing steps; the first load and the save of the
  // copy must show none.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "JOBT and IRESO are incompatibles!");
  EXPECT_EQ(boxes[1], "You need introduce the name of the IRF file");
  EXPECT_EQ(boxes[2], "Error reading IRF File!");  // the box drops trailing blanks
}

TEST_F(Irf_Dialog, TableOfFivePointsAndTheZeroKind) {
  std::vector<guikit::Field_Set> cells;
  for (int i = 1; i <= 5; ++i) {
    // A grid row holds two points, in columns 2 to 4 and 6 to 8. Point 4 goes to row 2 from column
    // 6, point 5 to row 3 from column 2, which leaves row 3 from column 6 as the unused sixth
    // place.
    const int r = (i + 1) / 2, c0 = i % 2 == 1 ? 2 : 6;
    cells.push_back({Grid_Points, std::to_string(i), r, c0});
    cells.push_back({Grid_Points, "0.1", r, c0 + 1});
    cells.push_back({Grid_Points, "0.2", r, c0 + 2});
  }
  cells.push_back({Grid_Points, "9", 3, 6});  // read-only past the fifth point: not written
  // The kind is set to 4 and the number of points to 5 before the cells are filled, because the
  // cells of the table depend on both.
  script->Field_Change(Irf_Dialog_Id, Spin_Ireso, {{Spin_Ireso, "4"}});
  script->Field_Change(Irf_Dialog_Id, Spin_Points, {{Spin_Points, "5"}});
  cells.push_back({Field_Name, "table"});
  cells.push_back({Field_Title, "Widths"});
  script->Button(Irf_Dialog_Id, Button_Save, cells);
  script->Field_Change(Irf_Dialog_Id, Spin_Ireso, {{Spin_Ireso, "0"}});
  script->Button(Irf_Dialog_Id, Button_Exit);
  IRF_Editor_Dialog(*ed);
  const Irf_File f = [] {
    std::ifstream in("table.irf");
    Irf_File g;
    EXPECT_TRUE(Read_Irf(in, 4, g));
    return g;
  }();
  // The dialog was given only "Widths". Saving added the kind, and reading keeps the whole first
  // line as the title.
  EXPECT_EQ(f.title, "Widths ireso    4");
  ASSERT_EQ(f.points.size(), 5u);
  EXPECT_FLOAT_EQ(f.points[4][0], 5.0f);
  EXPECT_EQ(Boxes().back(), "Zero value is not permitted");
}

// A file loaded in each form users write it (tabs between and after fields,
// a line that starts with a tab, a byte-order mark, Windows line ends) fills
// the page as the file itself: saved again, it gives the same file.
TEST_F(Irf_Dialog, AFileInEachFormUsersWriteItLoadsAsItself) {
  std::vector<guikit::Field_Set> uvw{{Check_Uvw, "1"}};
  for (int c = 1; c <= 6; ++c) uvw.push_back({Grid_Uvw, std::to_string(0.01 * c), 1, c});
  std::ofstream("d2b.irf") << "D2B ireso    1\n!       JOBT\nJOBT NEUT\nWAVE       1.5940      1.5940      0.0000\n";
  script->Button(Irf_Dialog_Id, Button_Load, {{Field_Name, "d2b"}});
  script->Field_Change(Irf_Dialog_Id, Check_Uvw, uvw);
  script->Button(Irf_Dialog_Id, Button_Save, {{Field_Name, "given"}});
  script->Button(Irf_Dialog_Id, Button_Exit);
  IRF_Editor_Dialog(*ed);
  const std::string given = Read_Text("given.irf");
  // Without this row in the starting file the variants below would not exercise the UVW lines, so
  // the test stops here if it is absent.
  ASSERT_NE(given.find("     0.01000     0.02000"), std::string::npos) << given;
  const auto loaded_and_saved = [&](const std::string& text) {
    // Binary mode keeps the line ends and the byte-order mark of a variant exactly as given.
    std::ofstream("form.irf", std::ios::binary) << text;
    // Removed first, so that a save that fails cannot pass on the file of the variant before.
    std::filesystem::remove("saved.irf");
    script->Button(Irf_Dialog_Id, Button_Load, {{Field_Name, "form"}});
    script->Button(Irf_Dialog_Id, Button_Save, {{Field_Name, "saved"}});
    script->Button(Irf_Dialog_Id, Button_Exit);
    IRF_Editor_Dialog(*ed);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    return Read_Text("saved.irf");
  };
  // The reference is itself a file loaded and saved once, so each variant is compared after the
  // same steps.
  const std::string reference = loaded_and_saved(given);
  for (const auto& v : orbelin::text::testing::Valid_Variants(given)) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(loaded_and_saved(v.text), reference);
  }
}

}  // namespace
}  // namespace editor::dialogs
