/*
 * Builds, fills and runs the tabbed input dialog of a Fourier job, moving values between its
 * fields and the Gombrix state g. Each tab has one handler, which picks its action from the first
 * letter of a mode word: init, write (state to fields), read (fields to state), modify (a field
 * changed) or button. Input_Data_Dialog loads the dialog, runs the handlers as init or write, then
 * loops over events and sends each to the handler of the tab on top. OK runs the handlers as read,
 * in table order, and a handler reports failure only through g.input.error_flag. The caller learns
 * the outcome from g.input.cancelled and g.input.modified.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/input_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "fourier/gombrix/ombrix_run.h"
#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

namespace {

namespace gk = guikit;
using gk::Control;
using gk::Field_State;

// Ids of the group boxes. The code here neither reads nor writes these boxes; they need ids so
// that other controls can name them as their container.
constexpr int Group_Title = 1001, Group_Grid = 1090, Group_Columns = 1091, Group_Limits = 1092;
// One cap for the count field's upper limit, the rows shown in the grid and the rows read back
// from it. Rows_Show applies the same cap when it compares the two.
constexpr int Max_Atoms = Max_Job_Atoms;

// Reduces a mode word to the letter the page handlers switch on, so "write", "Write" and " w" all
// give 'w'. An empty word gives a blank, which matches no case and makes the handler do nothing.
// The cast to unsigned char is needed because tolower is undefined for negative char values.
char Mode_Letter(std::string_view mode) {
  const std::string word = orbelin::text::Adjust_Left(mode);
  return word.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
}

// Shows the message and raises the flag that Input_Data_Dialog tests after each page's read. The
// flag is the only sign of failure, since the handlers return nothing; the dialog loop lowers it
// again before the user retries.
void Check_Failed(Gombrix& g, std::string_view message) {
  orbelin::messages::Error_Message_Box(message);
  g.input.error_flag = true;
}

// Reads the kit's error code after a page's reads: true when one failed.
bool Kit_Failed() { return gk::Info_Error() != gk::Error_None; }

// Puts several controls into one state. The handlers use it to keep the fields of unselected
// choices closed.
void State(std::initializer_list<int> fields, Field_State state) {
  for (int f : fields) gk::Set_Field_State(f, state);
}

// With no limits given the range is open on both sides. An empty format leaves the control without
// one of its own.
gk::Control_Spec Real_Field(int id, std::string label, int container, std::string format = {}, double minimum = -gk::No_Limit,
                            double maximum = gk::No_Limit) {
  gk::Control_Spec c{.id = id, .kind = Control::Real, .label = std::move(label), .container = container};
  c.format = std::move(format), c.minimum = minimum, c.maximum = maximum;
  return c;
}

gk::Control_Spec Integer_Field(int id, std::string label, int container, double minimum, double maximum) {
  gk::Control_Spec c{.id = id, .kind = Control::Integer, .label = std::move(label), .container = container};
  c.minimum = minimum, c.maximum = maximum;
  return c;
}

// Ties a button to its group through the id of the group's first button. Get_Radio on that first
// id then gives the 1-based place of the selected button, so the order in which a group's buttons
// are defined fixes the numbers tested in the read branches.
gk::Control_Spec Radio(int id, std::string label, int container, int first) {
  gk::Control_Spec c{.id = id, .kind = Control::Radio, .label = std::move(label), .container = container};
  c.radio_group = first;
  return c;
}

// Registers the dialog's description once; later calls return at the first line, so it can be
// called before every opening. The ids given here are the ones the page handlers use to reach the
// fields.
void Define_Input_Dialog() {
  if (gk::Dialog_Description(Dialog_Input)) return;
  gk::Dialog_Spec d{Dialog_Input, "Input Data", 0, 0, {}};
  auto& c = d.controls;
  c.push_back({.id = Group_Title, .kind = Control::Group, .label = "Title"});
  c.push_back({.id = Field_Title, .kind = Control::Text, .label = "", .container = Group_Title});
  c.push_back({.id = Field_Tabs, .kind = Control::Tab, .label = ""});
  // The page ids double as tab values: Get_Tab and Put_Tab work with them, and the table in
  // Input_Data_Dialog pairs them with the handlers.
  const std::pair<int, const char*> pages[] = {
      {Page_Data_Files, "Data Files"},       {Page_Cell, "Cell Parameters"},  {Page_Space_Group, "Space Group"},
      {Page_Fourier, "Fourier Calculations"}, {Page_Atoms, "Atoms List"},     {Page_Reflections, "Reflections"},
      {Page_Peaks, "Search Peaks"},          {Page_List, "Output Information"}};
  for (const auto& [id, label] : pages) c.push_back({.id = id, .kind = Control::Page, .label = label, .container = Field_Tabs});
  // Data files.
  c.push_back({.id = Field_Code, .kind = Control::Text, .label = "Codefile:", .container = Page_Data_Files});
  c.push_back({.id = Field_Work_Folder, .kind = Control::Text, .label = "Work Directory:", .container = Page_Data_Files});
  c.push_back({.id = Button_Change_Folder, .kind = Control::Push_Button, .label = "Change...", .container = Page_Data_Files});
  c.push_back({.id = Field_Output_File, .kind = Control::Text, .label = "Output file:", .container = Page_Data_Files});
  c.push_back({.id = Field_Binary_Box, .kind = Control::Check, .label = "Binary file", .container = Page_Data_Files});
  // Cell.
  const char* cell_labels[] = {"a:", "b:", "c:", "alpha:", "beta:", "gamma:"};
  // The six ids run on from Field_Cell_First, and Cell_Page relies on that. Lengths (i = 0 to 2)
  // take four decimals and go up to 200; angles (i = 3 to 5) take three decimals and go up to 150.
  for (int i = 0; i < 6; ++i)
    c.push_back(Real_Field(Field_Cell_First + i, cell_labels[i], Page_Cell, i < 3 ? "(F8.4)" : "(F8.3)", 0.0,
                           i < 3 ? 200.0 : 150.0));
  // Space group.
  c.push_back(Radio(Radio_Group_Number, "Number on International Tables:", Page_Space_Group, Radio_Group_Number));
  c.push_back(Integer_Field(Field_Group_Number, "", Page_Space_Group, 0, 230));
  c.back().same_row = true;  // each choice with the radio button that selects it
  c.push_back(Radio(Radio_Group_HM, "Hermann-Mauguin Symbol:", Page_Space_Group, Radio_Group_Number));
  c.push_back({.id = Field_HM_List, .kind = Control::Drop_Down, .label = "", .container = Page_Space_Group, .same_row = true});
  c.push_back(Radio(Radio_Group_Hall, "Hall Symbol:", Page_Space_Group, Radio_Group_Number));
  c.push_back({.id = Field_Hall_List, .kind = Control::Drop_Down, .label = "", .container = Page_Space_Group, .same_row = true});
  // Fourier calculation.
  gk::Control_Spec synthesis{.id = Field_Synthesis, .kind = Control::Drop_Down, .label = "", .container = Page_Fourier};
  // The stored synthesis number is the 1-based place in this list, so 3 is the difference map.
  // Reordering the items would change the meaning of stored numbers.
  synthesis.items = {"Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference", "Fobs Patterson", "Fcal Patterson",
                     "A,B User defined"};
  c.push_back(synthesis);
  c.push_back(Real_Field(Field_F000, "F000:", Page_Fourier));
  c.push_back(Real_Field(Field_Scale, "Scale:", Page_Fourier));
  c.push_back({.id = Group_Grid, .kind = Control::Group, .label = "Grid Dimensions", .container = Page_Fourier});
  // Automatic comes first and User defined second, which is why Fourier_Page reads the grid fields
  // when the group's value is 2.
  c.push_back(Radio(Radio_Grid_Automatic, "Automatic", Group_Grid, Radio_Grid_Automatic));
  c.push_back(Radio(Radio_Grid_User, "User defined", Group_Grid, Radio_Grid_Automatic));
  c.push_back(Integer_Field(Field_Nx, "Nx:", Group_Grid, 0, 1000));
  c.push_back(Integer_Field(Field_Ny, "Ny:", Group_Grid, 0, 1000));
  c.push_back(Integer_Field(Field_Nz, "Nz:", Group_Grid, 0, 1000));
  // Atoms.
  c.push_back(Radio(Radio_No_Atoms, "Not using atoms", Page_Atoms, Radio_No_Atoms));
  c.push_back(Radio(Radio_Atoms_File, "Atoms in a file", Page_Atoms, Radio_No_Atoms));
  // The file of atoms and its button on the row of the radio button that selects it.
  c.push_back({.id = Field_Atoms_File, .kind = Control::Text, .label = "", .container = Page_Atoms, .same_row = true});
  c.push_back({.id = Button_Browse_Atoms, .kind = Control::Push_Button, .label = "Browse", .container = Page_Atoms, .same_row = true});
  c.push_back(Radio(Radio_Atoms_List, "Atoms list", Page_Atoms, Radio_No_Atoms));
  c.push_back(Integer_Field(Field_Atom_Count, "Number of Atoms:", Page_Atoms, 0, Max_Atoms));
  gk::Control_Spec grid{.id = Field_Atom_Grid, .kind = Control::Grid, .label = "", .container = Page_Atoms};
  // Grid columns are addressed by number elsewhere: 1 is the label, 2 to 4 the coordinates, 5 the
  // occupancy and 6 B. The four decimals of the format also set the tolerance used in Rows_Show.
  grid.columns = {{"Label", gk::Column_Kind::Text, 4}};
  for (const char* label : {"x/a", "y/b", "z/c", "Occ", "B"})
    grid.columns.push_back({label, gk::Column_Kind::Real, 8, "(F8.4)"});
  c.push_back(grid);
  // Reflections.
  c.push_back({.id = Field_Reflections_File, .kind = Control::Text, .label = "Reflection file:", .container = Page_Reflections});
  c.push_back({.id = Button_Browse_Reflections, .kind = Control::Push_Button, .label = "Browse", .container = Page_Reflections});
  c.push_back({.id = Group_Columns, .kind = Control::Group, .label = "Column Sort", .container = Page_Reflections});
  // These labels follow the order of Field_Columns, and the same index addresses m.columns in
  // Reflections_Page. A new column needs an entry in the same place in all of them.
  const char* column_labels[] = {"h", "k", "l", "Fo", "Fc", "SFo", "Ph", "A", "B"};
  for (std::size_t i = 0; i < Field_Columns.size(); ++i)
    c.push_back(Integer_Field(Field_Columns[i], column_labels[i], Group_Columns, 0, 10));
  c.push_back({.id = Group_Limits, .kind = Control::Group, .label = "Limits", .container = Page_Reflections});
  c.push_back(Real_Field(Field_S_Min, "S min:", Group_Limits));
  c.push_back(Real_Field(Field_S_Max, "S max:", Group_Limits));
  c.push_back(Real_Field(Field_Sigma_Cut, "Sigma:", Group_Limits));
  // Peaks.
  c.push_back({.id = Field_Scan_Box, .kind = Control::Check, .label = "Active search procedure", .container = Page_Peaks});
  c.push_back(Integer_Field(Field_Peak_Count, "Numer of peaks to found:", Page_Peaks, -gk::No_Limit, gk::No_Limit));
  c.push_back({.id = Field_Peaks_File, .kind = Control::Text, .label = "Peaks File:", .container = Page_Peaks});
  // Output lists.
  c.push_back({.id = Field_List_Atoms, .kind = Control::Check, .label = "List atoms on Unit cell", .container = Page_List});
  c.push_back({.id = Field_Geometry, .kind = Control::Check, .label = "Geometric Calculations", .container = Page_List});
  c.push_back(Real_Field(Field_D_Min, "d min (A)", Page_List));
  c.push_back(Real_Field(Field_D_Max, "d max (A)", Page_List));
  c.push_back(Real_Field(Field_Angle_D_Max, "d max (A)", Page_List));
  // Ids 1 and 2 are the button values that the event loop tests for OK and Cancel.
  c.push_back({.id = 1, .kind = Control::Push_Button, .label = "OK"});
  c.push_back({.id = 2, .kind = Control::Push_Button, .label = "Cancel"});
  gk::Define_Dialog(d);
}

// The atom grid with n atoms: max(n, 3) rows, rows 1..n labelled and
// open, the rows after them up to the third read-only.
void Size_Atom_Grid(int n) {
  // The state is set only when it differs. Callers pass n > 0; for no atoms they disable the grid
  // instead of sizing it.
  if (gk::Get_Field_State(Field_Atom_Grid) != Field_State::Enabled) gk::Set_Field_State(Field_Atom_Grid, Field_State::Enabled);
  gk::Grid_Rows(Field_Atom_Grid, std::max(n, 3));
  // With n = 1 the grid has three rows: row 1 is labelled and open, rows 2 and 3 are read-only.
  // With n = 5 it has five open rows. Setting the state of every cell also closes rows that were
  // open under a larger count.
  for (int row = 1; row <= std::max(n, 3); ++row) {
    if (row <= n) gk::Grid_Label_Row(Field_Atom_Grid, row, "Atom " + std::to_string(row));
    for (int column = 1; column <= 6; ++column)
      gk::Grid_Cell_State(Field_Atom_Grid, row, column, row <= n ? Field_State::Enabled : Field_State::Read_Only);
  }
}

// Whether the rows read from the atom grid are the list as the page shows
// it: the labels' first four characters and the values to four decimals.
bool Rows_Show(const orbelin::crystal::Atom_List& rows, const orbelin::crystal::Atom_List& list) {
  // The list counts as cut to Max_Atoms, because the page shows no more rows than that. A longer
  // list that was not edited therefore still matches and is kept whole.
  if (rows.Count != std::min(list.Count, Max_Atoms)) return false;
  // Allows half a unit of the fourth decimal plus a small relative margin for float rounding. A
  // stored 0.33333 reads back as 0.3333, off by 0.00003, and counts as unchanged; an edit to
  // 0.3334 is off by 0.00007 and counts as changed.
  auto shown = [](float read, float value) { return std::fabs(read - value) <= 0.5e-4f + 1e-6f * std::fabs(value); };
  for (int i = 0; i < rows.Count; ++i) {
    const auto& r = rows.Atoms[static_cast<std::size_t>(i)];
    const auto& a = list.Atoms[static_cast<std::size_t>(i)];
    if (r.Label != std::string(orbelin::text::Trim(a.Label.substr(0, std::min<std::size_t>(4, a.Label.size()))))) return false;
    for (std::size_t j = 0; j < 3; ++j)
      if (!shown(r.X[j], a.X[j])) return false;
    if (!shown(r.Occ, a.Occ) || !shown(r.Biso, a.Biso)) return false;
  }
  return true;
}

// Cuts the text to at most length characters and upper-cases it. Shorter text keeps its own
// length; no blanks are added.
std::string Padded_Upper(std::string_view text, std::size_t length) {
  std::string s(text.substr(0, std::min(text.size(), length)));
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The first row (1-based) of the settings table with the group number; 0
// when none.
int First_Row_Of_Number(long number) {
  // A number can have several rows, one per setting; the first in table order wins. The result is
  // 1-based to match the option numbers of the two symbol lists, where 0 stands for no choice.
  const auto& table = orbelin::tables::Settings_Table;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].Number == number) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

// Makes the description available without opening the dialog. Input_Data_Dialog then finds it
// already registered.
void Declare_Input_Dialog() { Define_Input_Dialog(); }

// Handles the job's names and the binary flag. The page has no modify action, so field changes on
// this tab have no effect here. The last parameter is unnamed but must stay, because all handlers
// share one function pointer type.
void Data_Files_Page(Gombrix& g, std::string_view mode, int) {
  gk::Dialog_Select(Dialog_Input);
  Input_State& in = g.input;
  switch (Mode_Letter(mode)) {
    case 'i':
      for (int f : {Field_Code, Field_Work_Folder, Field_Output_File}) gk::Put_Text(f, "");
      gk::Put_Check(Field_Binary_Box, false);
      break;
    case 'w':
      gk::Put_Text(Field_Code, orbelin::text::Trim_Right(in.code));
      gk::Put_Text(Field_Work_Folder, orbelin::text::Trim_Right(in.working_folder));
      gk::Put_Text(Field_Output_File, orbelin::text::Trim_Right(in.output_file));
      gk::Put_Check(Field_Binary_Box, g.map.binary_box);
      break;
    case 'r':
      // The result is dropped: this relies on a read of the error code clearing it, so that the
      // test after the field reads covers this page alone. The other read branches open the same
      // way.
      gk::Info_Error();
      in.code = gk::Get_Text(Field_Code).substr(0, Name_Length);
      in.working_folder = gk::Get_Text(Field_Work_Folder).substr(0, Name_Length);
      in.output_file = gk::Get_Text(Field_Output_File).substr(0, Name_Length);
      g.map.binary_box = gk::Get_Check(Field_Binary_Box);
      // A blank codefile is refused, while the folder and the output file may be empty. Kit_Failed
      // stands first so that the error code is read whatever the text holds.
      if (Kit_Failed() || orbelin::text::Trim(in.code).empty())
        Check_Failed(g, "Some fields are undefined on Data File Dialog");
      break;
    case 'b': {
      const auto folder = gk::Select_Folder("Working Directory", std::string(orbelin::text::Trim(in.working_folder)));
      // The dialog is selected again after the chooser, so that the text goes to this dialog's
      // field. The picked folder reaches g.input only on the next read, and a cancelled choice
      // leaves the field alone.
      gk::Dialog_Select(Dialog_Input);
      if (folder) gk::Put_Text(Field_Work_Folder, *folder);
      break;
    }
    default: break;
  }
}

void Cell_Page(Gombrix& g, std::string_view mode, int) {
  gk::Dialog_Select(Dialog_Input);
  auto& cell = g.map.cell_values;
  switch (Mode_Letter(mode)) {
    case 'i':
      for (int i = 0; i < 6; ++i) gk::Put_Text(Field_Cell_First + i, "");
      break;
    case 'w':
      for (int i = 0; i < 6; ++i) gk::Put_Real(Field_Cell_First + i, cell[static_cast<std::size_t>(i)]);
      break;
    case 'r':
      gk::Info_Error();
      // The loop stores all six values before the error test, so a failed read still overwrites
      // the cell in g.map.
      for (int i = 0; i < 6; ++i) cell[static_cast<std::size_t>(i)] = static_cast<float>(gk::Get_Real(Field_Cell_First + i));
      if (Kit_Failed()) Check_Failed(g, "Some fields are undefined on Cell parameters");
      break;
    default: break;
  }
}

// Keeps three views of one choice in step: the group number, the Hermann-Mauguin list and the Hall
// list. Only the field of the selected radio button is open, but a change in it is copied to the
// others. What is stored in the end is the Hermann-Mauguin symbol alone.
void Space_Group_Page(Gombrix& g, std::string_view mode, int changed) {
  gk::Dialog_Select(Dialog_Input);
  // Built on each call because the read branch releases the table. The handler may run again after
  // that, when a later page fails its read and the dialog stays open.
  orbelin::tables::Build_Settings_Table();
  const auto& table = orbelin::tables::Settings_Table;
  const char letter = Mode_Letter(mode);
  if (letter == 'i' || letter == 'w') {
    std::vector<std::string> hm, hall;
    hm.reserve(table.size()), hall.reserve(table.size());
    // Both lists are filled from the same rows in the same order, so option n in either list is
    // table row n, at index n - 1. Copying a selection from one list to the other depends on this.
    for (const auto& row : table) {
      hm.emplace_back(row.HM_Symbol), hall.emplace_back(row.Hall_Symbol);
    }
    gk::Put_Options(Field_HM_List, hm, 0);
    gk::Put_Options(Field_Hall_List, hall, 0);
  }
  switch (letter) {
    case 'i':
      gk::Put_Radio(Radio_Group_Number);
      State({Field_HM_List, Field_Hall_List}, Field_State::Disabled);
      break;
    case 'm':
      if (changed == Field_HM_List || changed == Field_Hall_List) {
        // Option 0 means nothing is selected. It gives number 0 and also clears the other list.
        const int row = gk::Get_Option(changed);
        gk::Put_Integer(Field_Group_Number, row > 0 ? table[static_cast<std::size_t>(row - 1)].Number : 0);
        gk::Put_Option(changed == Field_HM_List ? Field_Hall_List : Field_HM_List, row);
      } else if (changed == Field_Group_Number) {
        gk::Info_Error();
        const long number = gk::Get_Integer(Field_Group_Number);
        // An unreadable number, or one with no row in the table, gives row 0 and so clears both
        // lists.
        const int row = gk::Info_Error() == gk::Error_None ? First_Row_Of_Number(number) : 0;
        gk::Put_Option(Field_HM_List, row);
        gk::Put_Option(Field_Hall_List, row);
      } else if (changed == Radio_Group_Number) {
        gk::Set_Field_State(Field_Group_Number, Field_State::Enabled);
        State({Field_HM_List, Field_Hall_List}, Field_State::Disabled);
      } else if (changed == Radio_Group_HM) {
        gk::Set_Field_State(Field_HM_List, Field_State::Enabled);
        State({Field_Group_Number, Field_Hall_List}, Field_State::Disabled);
      } else if (changed == Radio_Group_Hall) {
        gk::Set_Field_State(Field_Hall_List, Field_State::Enabled);
        State({Field_Group_Number, Field_HM_List}, Field_State::Disabled);
      }
      break;
    case 'r': {
      gk::Info_Error();
      std::string& symbol = g.map.spg_symbol;
      symbol.clear();
      if (gk::Get_Radio(Radio_Group_Number) == 1) {
        // With the number chosen, the symbol is that of the first setting with this number,
        // whatever row the lists show.
        const int row = First_Row_Of_Number(gk::Get_Integer(Field_Group_Number));
        if (row > 0) symbol = std::string(table[static_cast<std::size_t>(row - 1)].HM_Symbol);
      } else {
        // Serves both the Hermann-Mauguin and the Hall choice: the modify branch keeps the two
        // lists on the same row, so the first one holds the matching symbol even when the user
        // picked from the second.
        symbol = std::string(orbelin::text::Trim(gk::Get_Option_Text(Field_HM_List)));
      }
      if (Kit_Failed() || orbelin::text::Trim(symbol).empty())
        Check_Failed(g, "The SpaceGroup Information is undefined");
      // The symbol has been copied into its own string by now, so nothing taken from the table is
      // used after the release.
      orbelin::tables::Release_Settings_Table();
      break;
    }
    case 'w': {
      gk::Put_Radio(Radio_Group_HM);
      State({Field_Group_Number, Field_Hall_List}, Field_State::Disabled);
      // This changes the stored symbol too, not just the text being looked up: it is left
      // upper-cased and cut to 20 characters. The lookup then uses at most the first 12 of those,
      // trimmed.
      g.map.spg_symbol = Padded_Upper(g.map.spg_symbol, 20);
      const std::string wanted(orbelin::text::Trim(std::string_view(g.map.spg_symbol).substr(0, std::min<std::size_t>(12, g.map.spg_symbol.size()))));
      int found = 0;
      // The comparison is exact, and the first matching row wins. The index is stored plus one, so
      // that 0 can mean not found.
      for (std::size_t i = 0; i < table.size() && !found; ++i)
        if (table[i].HM_Symbol == wanted) found = static_cast<int>(i) + 1;
      if (found) {
        gk::Put_Integer(Field_Group_Number, table[static_cast<std::size_t>(found - 1)].Number);
        gk::Put_Option(Field_HM_List, found);
        gk::Put_Option(Field_Hall_List, found);
      } else {
        orbelin::messages::Info_Message_Box("Space Group undetermined");
        // The message box comes between, so the dialog is selected again before any further field
        // access.
        gk::Dialog_Select(Dialog_Input);
      }
      break;
    }
    default: break;
  }
}

void Fourier_Page(Gombrix& g, std::string_view mode, int changed) {
  gk::Dialog_Select(Dialog_Input);
  Fourier_Map& m = g.map;
  // Braces with auto make a std::initializer_list<int>, whose array lives as long as this
  // variable, so it can be handed to State in any branch.
  const auto grid_fields = {Field_Nx, Field_Ny, Field_Nz};
  switch (Mode_Letter(mode)) {
    case 'i':
      gk::Put_Option(Field_Synthesis, 1);
      gk::Put_Radio(Radio_Grid_Automatic);
      State(grid_fields, Field_State::Disabled);
      break;
    case 'm':
      if (changed == Radio_Grid_Automatic) State(grid_fields, Field_State::Disabled);
      if (changed == Radio_Grid_User) State(grid_fields, Field_State::Enabled);
      break;
    case 'r':
      gk::Info_Error();
      // Zeros stand for an automatic grid. They are set first and replaced only when User defined,
      // the second button, is selected.
      m.grid = {0, 0, 0};
      m.synthesis = gk::Get_Option(Field_Synthesis);
      m.f000_value = static_cast<float>(gk::Get_Real(Field_F000));
      m.scale = static_cast<float>(gk::Get_Real(Field_Scale));
      if (gk::Get_Radio(Radio_Grid_Automatic) == 2)
        for (int i = 0; i < 3; ++i) m.grid[static_cast<std::size_t>(i)] = static_cast<int>(gk::Get_Integer(Field_Nx + i));
      if (Kit_Failed()) Check_Failed(g, "Some fields on Fourier FFT are undefined");
      break;
    case 'w':
      // Keeps the option within the six items, with 0 for no selection.
      gk::Put_Option(Field_Synthesis, std::clamp(m.synthesis, 0, 6));
      gk::Put_Real(Field_F000, m.f000_value);
      gk::Put_Real(Field_Scale, m.scale);
      // One zero is enough to make the grid automatic: {64, 0, 64} selects Automatic and its
      // numbers are not shown.
      if (m.grid[0] == 0 || m.grid[1] == 0 || m.grid[2] == 0) {
        gk::Put_Radio(Radio_Grid_Automatic);
        State(grid_fields, Field_State::Disabled);
      } else {
        gk::Put_Radio(Radio_Grid_User);
        State(grid_fields, Field_State::Enabled);
        for (int i = 0; i < 3; ++i) gk::Put_Integer(Field_Nx + i, m.grid[static_cast<std::size_t>(i)]);
      }
      break;
    default: break;
  }
}

// Handles the three sources of atoms: none, a file or the grid. The modify branch opens only the
// fields of the selected source. The read branch clears the file name unless the file is selected,
// which matters because the write branch gives a file name priority over a list.
void Atoms_Page(Gombrix& g, std::string_view mode, int changed) {
  gk::Dialog_Select(Dialog_Input);
  Fourier_Map& m = g.map;
  switch (Mode_Letter(mode)) {
    case 'i':
      State({Field_Atoms_File, Button_Browse_Atoms, Field_Atom_Count, Field_Atom_Grid}, Field_State::Disabled);
      break;
    case 'b': {
      gk::File_Request request;
      request.filter = "Fourier Atoms File|*.atm|";
      request.title = "Load Atoms File";
      request.initial = gk::Path_In(g.input.working_folder);
      request.change_folder = true;
      const gk::File_Choice choice = gk::Select_File(request);
      gk::Dialog_Select(Dialog_Input);
      if (choice.ok) gk::Put_Text(Field_Atoms_File, choice.path);
      break;
    }
    case 'm':
      if (changed == Radio_No_Atoms) {
        State({Field_Atoms_File, Button_Browse_Atoms, Field_Atom_Count, Field_Atom_Grid}, Field_State::Disabled);
      } else if (changed == Radio_Atoms_File) {
        State({Field_Atoms_File, Button_Browse_Atoms}, Field_State::Enabled);
        State({Field_Atom_Count, Field_Atom_Grid}, Field_State::Disabled);
      } else if (changed == Radio_Atoms_List || changed == Field_Atom_Count) {
        if (changed == Radio_Atoms_List) {
          State({Field_Atoms_File, Button_Browse_Atoms}, Field_State::Disabled);
          gk::Set_Field_State(Field_Atom_Count, Field_State::Enabled);
        }
        gk::Info_Error();
        const long n = gk::Get_Integer(Field_Atom_Count);
        // A count that cannot be read leaves the grid as it is.
        if (gk::Info_Error() != gk::Error_None) break;
        if (n <= 0) {
          gk::Set_Field_State(Field_Atom_Grid, Field_State::Disabled);
        } else if (changed == Field_Atom_Count) {
          Size_Atom_Grid(static_cast<int>(n));
        } else if (gk::Get_Field_State(Field_Atom_Grid) != Field_State::Enabled) {
          gk::Set_Field_State(Field_Atom_Grid, Field_State::Enabled);
        }
      }
      break;
    case 'r': {
      gk::Info_Error();
      const int choice = gk::Get_Radio(Radio_No_Atoms);
      // Without atoms both lists are released: the one the page shows and the one the job uses.
      if (choice == 1) {
        m.atoms_file.clear();
        orbelin::crystal::Release_Atom_List(m.atoms);
        orbelin::crystal::Release_Atom_List(m.job_atoms);
      } else if (choice == 2) {
        m.atoms_file = gk::Get_Text(Field_Atoms_File).substr(0, Name_Length);
        // Leaves before the error test at the end of the branch, so one mistake gives one message.
        if (orbelin::text::Trim(m.atoms_file).empty()) {
          Check_Failed(g, "Some fields on Atoms informations are undefined");
          break;
        }
      } else if (choice == 3) {
        m.atoms_file.clear();
        // A count of zero or less skips the grid and leaves rows empty. The empty list is still
        // compared below, so it replaces a list that had atoms.
        const long n = std::min<long>(gk::Get_Integer(Field_Atom_Count), Max_Atoms);
        orbelin::crystal::Atom_List rows;
        if (n > 0) {
          orbelin::crystal::Allocate_Atom_List(static_cast<int>(n), rows);
          for (int row = 1; row <= n; ++row) {
            auto& a = rows.Atoms[static_cast<std::size_t>(row - 1)];
            // Label and values are cut and typed as the write branch shows them, which lets
            // Rows_Show compare the two.
            a.Label = std::string(orbelin::text::Trim(gk::Grid_Get_Text(Field_Atom_Grid, row, 1))).substr(0, 4);
            for (int j = 0; j < 3; ++j) a.X[static_cast<std::size_t>(j)] = static_cast<float>(gk::Grid_Get_Real(Field_Atom_Grid, row, 2 + j));
            a.Occ = static_cast<float>(gk::Grid_Get_Real(Field_Atom_Grid, row, 5));
            a.Biso = static_cast<float>(gk::Grid_Get_Real(Field_Atom_Grid, row, 6));
          }
        }
        // Rows as the page showed the atom list leave the list and the
        // job's atoms as they are (a map's peak block is shown, not taken
        // into the job); edited rows are the atoms of both.
        if (!Rows_Show(rows, m.atoms)) {
          // The copy must come before the move, since rows no longer holds the atoms afterwards.
          m.atoms = rows;
          m.job_atoms = std::move(rows);
        }
      }
      if (Kit_Failed()) Check_Failed(g, "Some fields on Atoms informations are undefined");
      break;
    }
    case 'w':
      // A file name wins over a list. The list is shown only when there is no name and the list
      // has atoms.
      if (!orbelin::text::Trim(m.atoms_file).empty()) {
        gk::Put_Radio(Radio_Atoms_File);
        gk::Put_Text(Field_Atoms_File, orbelin::text::Trim_Right(m.atoms_file));
        State({Field_Atom_Count, Field_Atom_Grid}, Field_State::Disabled);
      } else if (m.atoms.Count <= 0) {
        gk::Put_Radio(Radio_No_Atoms);
        State({Field_Atoms_File, Button_Browse_Atoms, Field_Atom_Count, Field_Atom_Grid}, Field_State::Disabled);
      } else {
        State({Field_Atoms_File, Button_Browse_Atoms}, Field_State::Disabled);
        gk::Put_Radio(Radio_Atoms_List);
        const int n = std::min(m.atoms.Count, Max_Atoms);
        gk::Put_Integer(Field_Atom_Count, n);
        // The grid gets its rows before any cell is filled, since the rows written below have to
        // exist.
        Size_Atom_Grid(n);
        for (int row = 1; row <= n; ++row) {
          const auto& a = m.atoms.Atoms[static_cast<std::size_t>(row - 1)];
          gk::Grid_Put_Text(Field_Atom_Grid, row, 1, a.Label.substr(0, std::min<std::size_t>(4, a.Label.size())));
          for (int j = 0; j < 3; ++j) gk::Grid_Put_Real(Field_Atom_Grid, row, 2 + j, a.X[static_cast<std::size_t>(j)], "(F8.4)");
          gk::Grid_Put_Real(Field_Atom_Grid, row, 5, a.Occ, "(F8.4)");
          gk::Grid_Put_Real(Field_Atom_Grid, row, 6, a.Biso, "(F8.4)");
        }
      }
      break;
    default: break;
  }
}

void Reflections_Page(Gombrix& g, std::string_view mode, int) {
  gk::Dialog_Select(Dialog_Input);
  Fourier_Map& m = g.map;
  // Opens or closes all the number fields together. They start closed on init and open once a
  // reflection file has been picked.
  auto number_fields = [](Field_State state) {
    for (int f : Field_Columns) gk::Set_Field_State(f, state);
    State({Field_S_Min, Field_S_Max, Field_Sigma_Cut}, state);
  };
  switch (Mode_Letter(mode)) {
    case 'i': number_fields(Field_State::Disabled); break;
    case 'b': {
      gk::File_Request request;
      request.filter = "Fourier Reflections File|*.fou|";
      request.title = "Load Reflections File";
      request.initial = gk::Path_In(g.input.working_folder);
      const gk::File_Choice choice = gk::Select_File(request);
      gk::Dialog_Select(Dialog_Input);
      if (choice.ok) {
        gk::Put_Text(Field_Reflections_File, choice.path);
        number_fields(Field_State::Enabled);
      }
      break;
    }
    case 'r':
      gk::Info_Error();
      m.reflections_file = gk::Get_Text(Field_Reflections_File).substr(0, Name_Length);
      // Without a file the numbers are not read, so m keeps its earlier limits and columns and
      // only this message appears.
      if (orbelin::text::Trim(m.reflections_file).empty()) {
        Check_Failed(g, "You need select a reflection file");
        break;
      }
      m.stl_min = static_cast<float>(gk::Get_Real(Field_S_Min));
      m.stl_max = static_cast<float>(gk::Get_Real(Field_S_Max));
      m.sigma_cut = static_cast<float>(gk::Get_Real(Field_Sigma_Cut));
      for (std::size_t i = 0; i < Field_Columns.size(); ++i) m.columns[i] = static_cast<int>(gk::Get_Integer(Field_Columns[i]));
      if (Kit_Failed()) Check_Failed(g, "Some fields are undefined on Reflections Information");
      break;
    case 'w':
      gk::Put_Text(Field_Reflections_File, orbelin::text::Trim_Right(m.reflections_file));
      gk::Put_Real(Field_S_Min, m.stl_min, "(F8.3)");
      gk::Put_Real(Field_S_Max, m.stl_max, "(F8.3)");
      gk::Put_Real(Field_Sigma_Cut, m.sigma_cut, "(F8.3)");
      for (std::size_t i = 0; i < Field_Columns.size(); ++i) gk::Put_Integer(Field_Columns[i], m.columns[i]);
      break;
    default: break;
  }
}

void Peaks_Page(Gombrix& g, std::string_view mode, int changed) {
  gk::Dialog_Select(Dialog_Input);
  Fourier_Map& m = g.map;
  switch (Mode_Letter(mode)) {
    case 'i': gk::Set_Field_State(Field_Peak_Count, Field_State::Disabled); break;
    case 'm':
      if (changed != Field_Scan_Box) break;
      if (gk::Get_Check(Field_Scan_Box)) {
        gk::Set_Field_State(Field_Peak_Count, Field_State::Enabled);
        gk::Put_Text(Field_Peaks_File, "codefil.pks");
      } else {
        gk::Set_Field_State(Field_Peak_Count, Field_State::Disabled);
        gk::Put_Text(Field_Peaks_File, "");
      }
      break;
    case 'r':
      gk::Info_Error();
      // Cleared first, so that the count stays 0 when the search is off. The write branch uses a
      // count other than 0 as the sign to tick the box.
      m.n_peaks = 0;
      m.scan_box = gk::Get_Check(Field_Scan_Box);
      if (m.scan_box) m.n_peaks = static_cast<int>(gk::Get_Integer(Field_Peak_Count));
      if (Kit_Failed()) Check_Failed(g, "Some fields are undefined on Peaks Dialog");
      break;
    case 'w':
      if (m.n_peaks == 0) {
        gk::Put_Check(Field_Scan_Box, false);
      } else {
        gk::Put_Check(Field_Scan_Box, true);
        gk::Put_Integer(Field_Peak_Count, m.n_peaks);
        // The shown name is derived from the codefile: code "abc" gives "abc.pks".
        gk::Put_Text(Field_Peaks_File, std::string(orbelin::text::Trim(g.input.code)) + ".pks");
      }
      break;
    default: break;
  }
}

void List_Page(Gombrix& g, std::string_view mode, int changed) {
  gk::Dialog_Select(Dialog_Input);
  Fourier_Map& m = g.map;
  const auto distance_fields = {Field_D_Min, Field_D_Max, Field_Angle_D_Max};
  switch (Mode_Letter(mode)) {
    case 'i': State(distance_fields, Field_State::Disabled); break;
    case 'm':
      if (changed == Field_Geometry)
        State(distance_fields, gk::Get_Check(Field_Geometry) ? Field_State::Enabled : Field_State::Disabled);
      break;
    case 'r':
      gk::Info_Error();
      // Two independent flags in one number: 1 for the atom list and 2 for the geometry, so both
      // ticked give 3. The write branch splits it the same way.
      m.list_option = (gk::Get_Check(Field_List_Atoms) ? 1 : 0) + (gk::Get_Check(Field_Geometry) ? 2 : 0);
      if (gk::Get_Check(Field_Geometry)) {
        std::size_t i = 0;
        // The distances are read only with the geometry ticked; otherwise list_dist keeps its
        // earlier values. The order of distance_fields fixes the index: 0 for d min, 1 for d max,
        // 2 for the angle's d max. The write branch walks the same list.
        for (int f : distance_fields) m.list_dist[i++] = static_cast<float>(gk::Get_Real(f));
      }
      if (Kit_Failed()) Check_Failed(g, "Some fields are undefined on List Information");
      break;
    case 'w': {
      gk::Put_Check(Field_List_Atoms, m.list_option == 1 || m.list_option == 3);
      const bool geometry = m.list_option == 2 || m.list_option == 3;
      gk::Put_Check(Field_Geometry, geometry);
      State(distance_fields, geometry ? Field_State::Enabled : Field_State::Disabled);
      if (geometry) {
        std::size_t i = 0;
        for (int f : distance_fields) gk::Put_Real(f, m.list_dist[i++], "(F8.3)");
      }
      break;
    }
    default: break;
  }
}

// Runs the dialog until OK succeeds, Cancel is pressed or the main window asks to close. Without a
// page the fields start from init; with one they show the values in g, and a page above 0 also
// picks the tab on top.
void Input_Data_Dialog(Gombrix& g, std::optional<int> page) {
  using Handler = void (*)(Gombrix&, std::string_view, int);
  // The order here is the order of the reads on OK, so it decides which page's error is reported
  // first.
  static constexpr std::array<std::pair<int, Handler>, 8> Pages{{{Page_Data_Files, Data_Files_Page},
                                                                 {Page_Cell, Cell_Page},
                                                                 {Page_Space_Group, Space_Group_Page},
                                                                 {Page_Fourier, Fourier_Page},
                                                                 {Page_Atoms, Atoms_Page},
                                                                 {Page_Reflections, Reflections_Page},
                                                                 {Page_Peaks, Peaks_Page},
                                                                 {Page_List, List_Page}}};
  Define_Input_Dialog();
  // Cleared on entry and set again only by an accepted OK, and only when a page was given.
  if (page) g.input.modified = false;
  gk::Dialog_Load(Dialog_Input);
  // All pages are filled before the dialog is shown and before change reports are switched on, so
  // this filling is not handled as user edits. Init and write are alternatives: an opening with a
  // page does not run the init branches.
  for (const auto& [id, handler] : Pages) handler(g, page ? "write" : "init", 0);
  gk::Dialog_Select(Dialog_Input);
  if (page) {
    gk::Put_Text(Field_Title, orbelin::text::Trim_Right(g.map.title));
    if (*page > 0) gk::Put_Tab(Field_Tabs, *page);
  }
  gk::Dialog_Show(gk::Dialog_Mode::Semi_Modeless);
  gk::Report_Events(gk::Event_Kind::Field_Changed, true);
  // Shared by all three ways out. It ends the change reports and then unloads the dialog, so the
  // fields must have been read before it is called.
  auto finish = [&] {
    gk::Report_Events(gk::Event_Kind::Field_Changed, false);
    gk::Dialog_Unload(Dialog_Input);
  };
  for (;;) {
    const gk::Event e = gk::Next_Event(true);
    // Selected again after each event, so that the field calls below address this dialog.
    gk::Dialog_Select(Dialog_Input);
    if (e.window != Dialog_Input) {
      // The main window closing while the dialog is up cancels it.
      if (e.kind == gk::Event_Kind::Close_Request && e.window == gk::Main_Window) {
        g.input.cancelled = true;
        finish();
        return;
      }
      continue;
    }
    // The id of the page on top. A button acts only when its own page is the one shown.
    const int tab = gk::Get_Tab(Field_Tabs);
    if (e.kind == gk::Event_Kind::Push_Button) {
      switch (e.values[0]) {
        case Button_Change_Folder:
          if (tab == Page_Data_Files) Data_Files_Page(g, "button");
          break;
        case Button_Browse_Atoms:
          if (tab == Page_Atoms) Atoms_Page(g, "button");
          break;
        case Button_Browse_Reflections:
          if (tab == Page_Reflections) Reflections_Page(g, "button");
          break;
        case 2:
          g.input.cancelled = true;
          finish();
          return;
        case 1: {
          // The title lies outside the tabs, so no page handler reads it. It is stored, cut to 80
          // characters, before the pages are checked.
          g.map.title = gk::Get_Text(Field_Title).substr(0, 80);
          bool failed = false;
          for (const auto& [id, handler] : Pages) {
            handler(g, "read", 0);
            // The first failing page ends the reads, so the user sees one page's message at a
            // time. Pages before it have already stored their values in g, and pages after it have
            // not been read.
            if (g.input.error_flag) {
              failed = true;
              break;
            }
          }
          if (failed) {
            // The flag is lowered so that the next OK starts afresh. The break leaves only the
            // switch, so the loop goes on and the dialog stays open for corrections.
            g.input.error_flag = false;
            break;
          }
          // Set on every accepted OK of an opening with a page, whether or not a value differs
          // from before.
          if (page) g.input.modified = true;
          finish();
          return;
        }
        default: break;
      }
    } else if (e.kind == gk::Event_Kind::Field_Changed) {
      // Only the handler of the page on top is told, with the id of the changed field. Handlers
      // ignore ids that are not theirs, such as the title's. The cell page is left out, having no
      // modify branch.
      for (const auto& [id, handler] : Pages)
        if (id == tab && id != Page_Cell) handler(g, "modify", e.values[0]);
    }
  }
}

}  // namespace fourier::gombrix
