#pragma once
// Dialogs described in code by id.  A program declares each dialog once
// (Define_Dialog) as a table of typed controls; Dialog_Load makes an
// instance, the Put_ and Get_ calls act on the current dialog (the last one
// loaded or selected), Dialog_Show shows it modally (the call returns the
// button that closed it) or without blocking (its buttons and field changes
// then come through Next_Event with the dialog's id as the window).
//
// A dialog whose controls carry no geometry is laid out by the kit: in
// declaration order, one control a row, a label followed by its field on one
// row, group boxes and tab pages holding the controls that name them as
// container, the push buttons placed directly in the dialog in one row at the
// bottom.  Controls with a geometry (dialog units, 1/4 of a character across
// and 1/8 down) are placed there.
//
// A Get_ call that cannot read a field (no such field, a text that is no
// number, a number outside the field's range) sets the kit's error code and
// returns 0; Info_Error returns the code and clears it.
#include <string>
#include <string_view>
#include <vector>

#include "guikit/dialogs_types.h"

namespace guikit {

// Declares a dialog (replacing an earlier one of the same id).
void Define_Dialog(const Dialog_Spec& spec);
// The declaration, nullptr when none.
const Dialog_Spec* Dialog_Description(int id);
// The ids of every declared dialog, in increasing order.
std::vector<int> Declared_Dialogs();

// Makes an instance of the dialog with its fields at their initial values
// (blank, 0, off, first option) and makes it current; false when no such
// dialog is declared.  `parent` is the window it belongs to.
bool Dialog_Load(int id, int parent = 0);
void Dialog_Select(int id);
int Current_Dialog();
// Shows the current dialog.  Modal: returns the push button that closed it
// (any push button closes a modal dialog; the window's close gives 2, the
// Cancel id) and the dialog stays loaded.  Other modes: returns 0 at once.
int Dialog_Show(Dialog_Mode mode);
void Dialog_Hide();
void Dialog_Unload(int id = 0);  // 0: the current dialog
bool Dialog_Loaded(int id);
bool Dialog_Visible(int id);
void Dialog_Title(std::string_view title);
// The size of the current dialog in dialog units (0 keeps a side).
void Dialog_Size(int width, int height);
std::string Dialog_Title_Of(int id);
// The button that closed the current dialog the last time.
int Dialog_Exit_Button();

// Field states.
void Set_Field_State(int field, Field_State state);
Field_State Get_Field_State(int field);
// Field colours (RGB); -1 keeps the kit's colour.
void Field_Colour(int field, int foreground, int background);

// Typed fields.  Put_Real writes the value in the field's display format, or
// in `format` when given ("(F8.3)", "(E12.4)", "(G12.5)").
void Put_Text(int field, std::string_view text);
std::string Get_Text(int field);
void Put_Integer(int field, long value);
long Get_Integer(int field);
void Put_Real(int field, double value, std::string_view format = {});
double Get_Real(int field);
void Range_Integer(int field, long minimum, long maximum);
void Range_Real(int field, double minimum, double maximum);
// The step of a spin field or trackbar.
void Set_Step(int field, double step);
void Put_Check(int field, bool checked);
bool Get_Check(int field);
// Radio groups: Put_Radio chooses a button, Get_Radio gives the position of
// the chosen button in its group (1 for the first; 0 none).
void Put_Radio(int button);
int Get_Radio(int first_button);
// Drop-downs and lists: the items and the chosen position (1 the first, 0
// none).  Lists may hold several chosen positions.
void Put_Options(int field, const std::vector<std::string>& items, int chosen);
void Put_Option(int field, int chosen);
int Get_Option(int field);
std::string Get_Option_Text(int field);
void Put_List_Choices(int field, const std::vector<int>& chosen);
std::vector<int> Get_List_Choices(int field);
// Tabs: the shown page (a Page control's id) and the state of a page.
void Put_Tab(int tab, int page);
int Get_Tab(int tab);
void Tab_State(int tab, int page, Field_State state);
void Put_Trackbar(int field, int value);
int Get_Trackbar(int field);
void Range_Trackbar(int field, int minimum, int maximum);
void Put_Progress(int field, int value);
void Range_Progress(int field, int minimum, int maximum);
// Pictures: an image file or a bitmap (graphics.h).
void Put_Image(int field, std::string_view path);
void Put_Bitmap(int field, int bitmap);
void Clear_Field(int field);
// Trees: items named by identifiers, under a parent item (0: a root);
// Clear_Field empties a tree.  The selected item's identifier is -1 when
// none is selected.
void Tree_Add(int field, int id, int parent, std::string_view text);
void Tree_Set_Text(int field, int id, std::string_view text);
std::string Tree_Text(int field, int id);
void Tree_Expand(int field, int id, bool expanded);
bool Tree_Expanded(int field, int id);
int Tree_Selected(int field);

// Grids.  Rows and columns count from 1.
void Grid_Rows(int field, int rows);
int Grid_Row_Count(int field);
// Sets the column count; new columns copy the template column (1 when 0).
void Grid_Columns(int field, int columns, int template_column = 0);
// Lays the columns out from the grid's row template (the columns it was
// defined with): column i copies template column layout[i - 1].  Cells of
// the columns that keep their place keep their contents.
void Grid_Layout_Columns(int field, const std::vector<int>& layout);
int Grid_Column_Count(int field);
void Grid_Label_Row(int field, int row, std::string_view label);
void Grid_Label_Column(int field, int column, std::string_view label);
void Grid_Put_Text(int field, int row, int column, std::string_view text);
std::string Grid_Get_Text(int field, int row, int column);
void Grid_Put_Integer(int field, int row, int column, long value);
long Grid_Get_Integer(int field, int row, int column);
void Grid_Put_Real(int field, int row, int column, double value, std::string_view format = {});
double Grid_Get_Real(int field, int row, int column);
void Grid_Put_Check(int field, int row, int column, bool checked);
bool Grid_Get_Check(int field, int row, int column);
void Grid_Put_Option(int field, int row, int column, int chosen);
int Grid_Get_Option(int field, int row, int column);
void Grid_Cell_State(int field, int row, int column, Field_State state);
Field_State Grid_Get_Cell_State(int field, int row, int column);
void Grid_Column_State(int field, int column, Field_State state);
void Grid_Cell_Colour(int field, int row, int column, int foreground, int background);
// Removes `count` rows from `first` on; the rows below move up.
void Grid_Delete_Rows(int field, int first, int count);

int Info_Error();  // returns the code and clears it

}  // namespace guikit
