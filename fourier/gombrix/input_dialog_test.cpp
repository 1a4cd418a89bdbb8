#include "fourier/gombrix/input_dialog.h"

#include <sstream>
#include <string>

#include "fourier/gombrix/fourier_input.h"
#include "fourier/gombrix/main_window.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {
namespace {

using guikit::Field_Set;
using guikit::Field_State;

// The row (1-based) of a setting in the settings table, by its Hall symbol.
int Row_Of_Hall(std::string_view hall) {
  orbelin::tables::Build_Settings_Table();
  const auto& table = orbelin::tables::Settings_Table;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].Hall_Symbol == hall) return static_cast<int>(i) + 1;
  return 0;
}

class Input_Dialog : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Init_Map_State(g);
    Start_Up(g);
  }
  // The fields of a complete new job up to the atoms page.
  static std::vector<Field_Set> Cell_And_Group() {
    return {{Field_Cell_First, "8.48"},     {Field_Cell_First + 1, "5.4"},  {Field_Cell_First + 2, "6.96"},
            {Field_Cell_First + 3, "90"},   {Field_Cell_First + 4, "90"},   {Field_Cell_First + 5, "90"},
            {Field_Group_Number, "62"},     {Field_F000, "0"},              {Field_Scale, "1"}};
  }
};

TEST_F(Input_Dialog, ANewJobIsCheckedPageByPageThenStoredAndWritten) {
  const int row = Row_Of_Hall("-P 2ybc");
  ASSERT_GT(row, 0);
  // OK at once: no code.  Then a code but no reflection file.  Then the
  // whole job: a Hall symbol chosen from its list, a user grid, two atoms,
  // a reflection file with its columns, a peak search and a distance list.
  script_->Button(Dialog_Input, 1);
  std::vector<Field_Set> sets = Cell_And_Group();
  sets.push_back({Field_Code, "pbso4"});
  script_->Button(Dialog_Input, 1, sets);
  script_->Field_Change(Dialog_Input, Radio_Group_Hall, {{Field_Tabs, "104"}, {Radio_Group_Hall, "1"}});
  script_->Field_Change(Dialog_Input, Field_Hall_List, {{Field_Hall_List, std::to_string(row)}});
  script_->Field_Change(Dialog_Input, Radio_Grid_User, {{Field_Tabs, "106"}, {Radio_Grid_User, "1"}});
  script_->Field_Change(Dialog_Input, Radio_Atoms_List, {{Field_Tabs, "118"}, {Radio_Atoms_List, "1"}});
  script_->Field_Change(Dialog_Input, Field_Atom_Count, {{Field_Atom_Count, "2"}});
  script_->Field_Change(Dialog_Input, Field_Scan_Box, {{Field_Tabs, "109"}, {Field_Scan_Box, "1"}});
  script_->Field_Change(Dialog_Input, Field_Geometry, {{Field_Tabs, "105"}, {Field_Geometry, "1"}});
  script_->File(Path("pbso4.fou"));
  script_->Button(Dialog_Input, Button_Browse_Reflections, {{Field_Tabs, "115"}});
  std::vector<Field_Set> rest{{Field_Title, "PbSO4 difference"},
                              {Field_Synthesis, "3"},
                              {Field_Nx, "64"}, {Field_Ny, "32"}, {Field_Nz, "48"},
                              {Field_Atom_Grid, "Pb", 1, 1}, {Field_Atom_Grid, "0.1875", 1, 2},
                              {Field_Atom_Grid, "0.25", 1, 3}, {Field_Atom_Grid, "0.167", 1, 4},
                              {Field_Atom_Grid, "0.5", 1, 5}, {Field_Atom_Grid, "1.2", 1, 6},
                              {Field_Atom_Grid, "S", 2, 1}, {Field_Atom_Grid, "0.065", 2, 2},
                              {Field_Atom_Grid, "0.25", 2, 3}, {Field_Atom_Grid, "0.684", 2, 4},
                              {Field_Atom_Grid, "0.5", 2, 5}, {Field_Atom_Grid, "0.9", 2, 6},
                              {Field_S_Min, "0"}, {Field_S_Max, "0.6"}, {Field_Sigma_Cut, "3"},
                              {Field_Peak_Count, "25"},
                              {Field_D_Min, "1"}, {Field_D_Max, "3"}, {Field_Angle_D_Max, "3.5"}};
  const int columns[9] = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  for (std::size_t i = 0; i < 9; ++i) rest.push_back({Field_Columns[i], std::to_string(columns[i])});
  script_->Button(Dialog_Input, 1, rest);
  script_->File(Path("pbso4.inp"));
  New_Input(g);

  const auto boxes = Boxes();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Some fields are undefined on Data File Dialog");
  EXPECT_EQ(boxes[1], "You need select a reflection file");
  EXPECT_FALSE(g.input.cancelled);
  EXPECT_FALSE(g.input.modified);  // a new job is not a modification
  const Fourier_Map& m = g.map;
  EXPECT_EQ(m.title, "PbSO4 difference");
  EXPECT_EQ(g.input.code, "pbso4");
  EXPECT_EQ(m.spg_symbol, "P 1 21/C 1");
  EXPECT_EQ(m.synthesis, 3);
  EXPECT_EQ(m.grid, (std::array<int, 3>{64, 32, 48}));
  ASSERT_EQ(m.atoms.Count, 2);
  EXPECT_EQ(m.atoms.Atoms[1].Label, "S");
  EXPECT_FLOAT_EQ(m.atoms.Atoms[1].X[2], 0.684f);
  EXPECT_FLOAT_EQ(m.atoms.Atoms[0].Biso, 1.2f);
  EXPECT_EQ(m.reflections_file, Path("pbso4.fou"));
  EXPECT_EQ(m.columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
  EXPECT_FLOAT_EQ(m.stl_max, 0.6f);
  EXPECT_EQ(m.n_peaks, 25);
  EXPECT_TRUE(m.scan_box);
  EXPECT_EQ(m.list_option, 2);
  EXPECT_FLOAT_EQ(m.list_dist[2], 3.5f);
  // The job is written where the user said.
  const std::string written = Read("pbso4.inp");
  EXPECT_NE(written.find(" Spgr P 1 21/C 1"), std::string::npos) << written;
  EXPECT_NE(written.find(" Grid   64  32  48"), std::string::npos) << written;
  EXPECT_NE(written.find(" Scan     25"), std::string::npos) << written;
}

TEST_F(Input_Dialog, AnEditShowsTheJobAndCancelKeepsIt) {
  Fourier_Map& m = g.map;
  m.title = "NaCl";
  m.spg_symbol = "f m -3 m";
  m.cell_values = {5.64f, 5.64f, 5.64f, 90, 90, 90};
  orbelin::crystal::Allocate_Atom_List(2, m.atoms);
  m.atoms.Atoms[0].Label = "Na";
  m.atoms.Atoms[1].Label = "Cl";
  m.atoms.Atoms[1].X = {0.5f, 0.5f, 0.5f};
  g.input.modified = true;

  // An edit of the cell, then Cancel.
  script_->Button(Dialog_Input, 2, {{Field_Cell_First, "6.0"}});
  Input_Data_Dialog(g, Page_Atoms);
  EXPECT_EQ(script_->Calls("dialog_show").size(), 1u);
  EXPECT_TRUE(g.input.cancelled);
  EXPECT_FALSE(g.input.modified);
  EXPECT_FLOAT_EQ(m.cell_values[0], 5.64f);
  // The symbol is kept in upper case once the page was written.
  EXPECT_EQ(orbelin::text::Trim(m.spg_symbol), "F M -3 M");
  EXPECT_FALSE(guikit::Dialog_Loaded(Dialog_Input));
}

// After a map is drawn the Atoms page shows its peak block; an OK that
// leaves those rows as shown keeps the job's own atoms, edited rows become
// the job's atoms.
TEST_F(Input_Dialog, TheShownPeakBlockIsTakenIntoTheJobOnlyWhenEdited) {
  std::istringstream job("Titl PbSO4\nCell 8.4868 5.4013 6.9646 90 90 90\nSpgr P n m a\n"
                         "Atom Pb 0.18783 0.25 0.16721 1.0\nAtom S 0.0654 0.25 0.684 1.0\n"
                         "Fourier Fobs\nFile fou pbso4.fou\nForm h k l fo fc ph\nEnd\n");
  Read_Fourier_Input(g, job);
  ASSERT_FALSE(g.input.error_flag);
  g.input.code = "pbso4";
  Fourier_Map& m = g.map;
  const orbelin::crystal::Atom_List read = m.job_atoms;
  orbelin::crystal::Atom_List block = read;
  for (auto& a : block.Atoms) a.Occ = 0.5f;
  block.Atoms.push_back(block.Atoms[0]);
  block.Atoms.back().Label = "Pk_3";
  block.Count = 3;
  m.atoms = block;

  script_->Button(Dialog_Input, 1, {{Field_Title, "PbSO4 anglesite"}});
  Edit_Page_Command(g, -1);
  ASSERT_TRUE(g.input.modified) << testing::PrintToString(Boxes());
  EXPECT_EQ(m.title.substr(0, 15), "PbSO4 anglesite");
  EXPECT_EQ(m.atoms.Count, 3);
  ASSERT_EQ(m.job_atoms.Count, 2);
  EXPECT_EQ(m.job_atoms.Atoms[0].X[0], 0.18783f);
  EXPECT_EQ(m.job_atoms.Atoms[1].Occ, 1.0f);

  script_->Button(Dialog_Input, 1, {{Field_Atom_Grid, "0.1900", 1, 2}});
  Edit_Page_Command(g, Page_Atoms);
  ASSERT_EQ(m.job_atoms.Count, 3);
  EXPECT_FLOAT_EQ(m.job_atoms.Atoms[0].X[0], 0.19f);
  EXPECT_EQ(m.job_atoms.Atoms[2].Label, "Pk_3");
  EXPECT_FLOAT_EQ(m.atoms.Atoms[1].Occ, 0.5f);
}

TEST_F(Input_Dialog, PagesFollowTheirJobAndTheirChoices) {
  Fourier_Map& m = g.map;
  m.spg_symbol = "P n m a";
  orbelin::crystal::Allocate_Atom_List(2, m.atoms);
  m.atoms.Atoms[0].Label = "Pb";
  m.atoms.Atoms[0].X = {0.1875f, 0.25f, 0.167f};
  m.list_option = 1;
  m.n_peaks = 0;
  g.input.code = "pbso4";
  // The pages written into a loaded dialog, as Edit does.
  Input_Data_Dialog(g, -1);  // the empty script cancels at once
  guikit::Dialog_Load(Dialog_Input);
  for (auto page : {Space_Group_Page, Atoms_Page, List_Page, Peaks_Page}) page(g, "write", 0);
  EXPECT_EQ(guikit::Get_Integer(Field_Group_Number), 62);
  EXPECT_EQ(guikit::Get_Option_Text(Field_HM_List), "P N M A");
  EXPECT_EQ(guikit::Get_Field_State(Field_Hall_List), Field_State::Disabled);
  EXPECT_EQ(guikit::Grid_Row_Count(Field_Atom_Grid), 3);
  EXPECT_EQ(guikit::Grid_Get_Cell_State(Field_Atom_Grid, 3, 2), Field_State::Read_Only);
  EXPECT_EQ(guikit::Grid_Get_Cell_State(Field_Atom_Grid, 2, 2), Field_State::Enabled);
  EXPECT_EQ(orbelin::text::Trim(guikit::Grid_Get_Text(Field_Atom_Grid, 1, 2)), "0.1875");
  EXPECT_EQ(guikit::Get_Field_State(Field_D_Min), Field_State::Disabled);
  EXPECT_FALSE(guikit::Get_Check(Field_Scan_Box));

  // A number no setting has: both lists lose their choice, and a read by
  // number refuses the page.
  guikit::User_Set_Field(Dialog_Input, {Field_Group_Number, "231"});
  Space_Group_Page(g, "modify", Field_Group_Number);
  EXPECT_EQ(guikit::Get_Option(Field_HM_List), 0);
  EXPECT_EQ(guikit::Get_Option(Field_Hall_List), 0);
  guikit::User_Set_Field(Dialog_Input, {Field_Group_Number, "0"});
  Space_Group_Page(g, "modify", Field_Group_Number);
  guikit::User_Set_Field(Dialog_Input, {Radio_Group_Number, "1"});
  g.input.error_flag = false;
  Space_Group_Page(g, "READ", 0);
  EXPECT_TRUE(g.input.error_flag);
  EXPECT_EQ(Boxes().back(), "The SpaceGroup Information is undefined");
  // A symbol no setting has is only reported.
  m.spg_symbol = "Q 9";
  g.input.error_flag = false;
  Space_Group_Page(g, "  Write", 0);
  EXPECT_EQ(Boxes().back(), "Space Group undetermined");
  EXPECT_FALSE(g.input.error_flag);
  // The peak box fills the peak-file name; the atom count sizes the grid.
  guikit::User_Set_Field(Dialog_Input, {Field_Scan_Box, "1"});
  Peaks_Page(g, "modify", Field_Scan_Box);
  EXPECT_EQ(guikit::Get_Text(Field_Peaks_File), "codefil.pks");
  EXPECT_EQ(guikit::Get_Field_State(Field_Peak_Count), Field_State::Enabled);
  guikit::User_Set_Field(Dialog_Input, {Field_Atom_Count, "5"});
  Atoms_Page(g, "modify", Field_Atom_Count);
  EXPECT_EQ(guikit::Grid_Row_Count(Field_Atom_Grid), 5);
  EXPECT_EQ(guikit::Grid_Get_Cell_State(Field_Atom_Grid, 5, 6), Field_State::Enabled);
  guikit::Dialog_Unload(Dialog_Input);
}

}  // namespace
}  // namespace fourier::gombrix
