#pragma once
// What the kit keeps of every window, dialog and drawing, and what a backend
// provides.  Programs include guikit.h and its neighbours; backends include
// this header.
//
// The kit's model is the truth: windows with their menus, status bars and
// texts, dialogs with their field values, and for every drawing target the
// list of drawing calls made since it was last cleared, each in user units
// with the area and units it was drawn in.  A backend shows the model
// (widgets, pixels), reports what the user does by changing field values
// through User_Set_Field and by posting events, and answers the blocking
// calls (boxes, choosers, modal dialogs).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/dialogs_types.h"
#include "guikit/graphics_types.h"
#include "guikit/guikit_types.h"
#include "guikit/hardcopy_types.h"
#include "guikit/scene3d_types.h"
#include "guikit/system_types.h"

namespace guikit {

// ---------------------------------------------------------------- drawing

struct Window_Model;

struct Draw_Attributes {
  int colour = Black;
  int background = White;
  Line_Style style = Line_Style::Solid;
  double width = 1;
  Fill fill = Fill::Outline;
  bool xor_mode = false;
  Marker marker = Marker::Plus;
  double marker_size = 0.01;
  std::string font = "Helvetica";
  Font_Style font_style = Font_Style::Normal;
  double char_width = 0.012, char_height = 0.025;
  Justify justify = Justify::Left;
  double angle = 0;
  bool clip = false;  // cut at the edges of the command's area
};

enum class Draw_Op {
  Clear,      // the area, to the background colour
  Polyline,   // x, y
  Polygon,    // x, y
  Rectangle,  // x[0..1], y[0..1]
  Ellipse,    // centre x[0], y[0]; radii a (x units), b (y units; circles: b < 0, round)
  Arc,        // centre x[0], y[0], radius a (x units), start c, sweep d (degrees)
  Markers,    // x, y
  Arrow,      // x[0..1], y[0..1]
  Text,       // x[0], y[0], text
  Image,      // corners x[0..1], y[0..1]; pixels row by row from the top
};

struct Draw_Command {
  Draw_Op op = Draw_Op::Polyline;
  std::vector<double> x, y{};
  double a = 0, b = 0, c = 0, d = 0;
  std::string text{};
  int image_width = 0, image_height = 0;
  std::vector<int> pixels{};  // RGB
  Draw_Attributes att;
  Rect area, units;
};

// A point of a command in fractions of its target (0..1, y up).
Point To_Target(const Draw_Command& command, double x, double y);
// The extent of the command's area in fractions of the target per user unit.
double Scale_X(const Draw_Command& command);
double Scale_Y(const Draw_Command& command);

// Geometry shared by every renderer, in pixels of a target of w by h.
// The dash pattern of a line style in multiples of the line width (empty for
// solid lines).
std::vector<double> Dash_Pattern(Line_Style style);
// The pen width of a line width.
double Pixel_Width(double width, int w, int h);
// A marker of `size` pixels about (0, 0), y up: the polylines to stroke, or
// the polygon to fill (filled) or stroke closed; round markers are a circle
// of `radius`.
struct Marker_Shape {
  std::vector<std::vector<Point>> lines{};
  bool closed = false, filled = false, round = false;
  double radius = 0;
};
Marker_Shape Marker_Geometry(Marker marker, double size);
// The filled head of an arrow ending at `to`, for a pen of `pen` pixels.
std::vector<Point> Arrow_Head(Point from, Point to, double pen);
// The spacing of hatch lines in pixels.
inline constexpr double Hatch_Spacing = 8;
// The clip rectangle of a command in pixels of a target of w by h (its
// area), x1 < x2 and y1 < y2, y down.
Rect Clip_Pixels(const Draw_Command& command, int w, int h);
// The parts of a polyline inside a rectangle (for writers without clipping
// of their own).
std::vector<std::vector<Point>> Clip_Polyline(const std::vector<Point>& line, const Rect& clip);
bool Inside(Point p, const Rect& clip);
// Pixels of a target for a user point of a command, y down.
Point To_Pixels(const Draw_Command& command, double x, double y, int w, int h);
// Radii in pixels of a circle, an ellipse or an arc of a command.
Point Radii_Pixels(const Draw_Command& command, int w, int h);
// Text size in pixels.
double Font_Pixels(const Draw_Command& command, int h);
// The width in pixels a horizontal text may take: its characters times the
// character width of the command, of a target w pixels wide (0 for turned
// text and for a character width of 0, which set no limit).  A renderer
// whose font draws the text wider narrows it to this width, so that a text
// made to fit its picture is not cut at the edges when the picture's sides
// have another ratio.
double Text_Width_Limit(const Draw_Command& command, int w);
// User units of a window's graphics for a pixel of its client area.
Point Pixel_To_Units_Of(const Window_Model& window, double px, double py);

// ---------------------------------------------------------------- windows

enum class Window_Kind { Window, Pane, Bitmap };

struct Window_Model {
  int handle = 0;
  Window_Kind kind = Window_Kind::Window;
  int parent = -1;  // panes: their window
  std::string title{};
  Content content = Content::Canvas;
  int x = -1, y = -1;
  int width = 800, height = 600;  // client pixels, kept up to date by the backend
  int menu = 0, toolbar = 0;
  int second_toolbar = 0;  // shown in the second toolbar position, 0 none
  std::vector<Menu_Item> menu_items{};  // this window's copy of its menu
  // The states of toolbar buttons whose command is in no menu item: those
  // of the window's own toolbar, and those of other declared toolbars (the
  // second toolbar position) once a program sets their state.
  std::vector<Menu_Item> toolbar_items{};
  std::vector<int> status_parts{};
  std::vector<std::string> status_texts{};
  Split split = Split::Side_By_Side;
  std::vector<int> panes, shares{};
  bool has_editor = false;  // text content (a viewer, an editor or an attached editor)
  Cursor_Shape cursor = Cursor_Shape::Arrow;
  std::string text{};
  // Graphics.
  Rect area, units;
  std::vector<Draw_Command> commands{};
};

struct Toolbar_Model {
  std::string image_strip{};
  std::vector<Toolbar_Button> buttons{};
};

// ---------------------------------------------------------------- dialogs

struct Grid_Cell {
  std::string text{};
  Field_State state = Field_State::Enabled;
  int foreground = -1, background = -1;
};

struct Tree_Node {
  int id = 0, parent = 0;
  std::string text{};
  bool expanded = false;
};

struct Field_Model {
  Control_Spec spec;
  std::string text{};  // text, integer, real and spin fields as shown
  int value = 0;     // check, radio (1 chosen), option (1..), tab page id, trackbar, progress
  std::vector<std::string> items{};
  std::vector<int> choices{};  // list choices
  std::vector<Tree_Node> tree{};
  int selected = -1;  // trees: the selected item
  Field_State state = Field_State::Enabled;
  int foreground = -1, background = -1;
  std::string image{};
  int bitmap = 0;
  std::map<int, Field_State> page_states{};
  // Grids.
  std::vector<Grid_Column> columns{};
  std::vector<Field_State> column_states{};
  std::vector<std::string> row_labels{};
  int rows = 0;
  std::vector<Grid_Cell> cells{};  // row-major, rows x columns
  Grid_Cell& cell(int row, int column) {
    return cells[static_cast<std::size_t>(row - 1) * columns.size() + (column - 1)];
  }
};

struct Dialog_Model {
  int id = 0;
  int parent = 0;
  std::string title{};
  int width = 0, height = 0;  // dialog units; 0: from the layout
  std::vector<Field_Model> fields{};
  bool visible = false;
  Dialog_Mode mode = Dialog_Mode::Modal;
  int exit_button = 0;
  int pane = 0;  // the pane of a split window that hosts the dialog (dialog_pane.h), 0 none
  Field_Model* field(int id);
};

// What the user did to a field, as a text: the text typed into a text,
// integer, real or spin field; "1" or "0" for a check box; anything for a
// radio button (it becomes the chosen one); the chosen position of a
// drop-down; the chosen positions of a list separated by commas; the page
// id of a tab; the value of a trackbar; a grid cell's text ("1"/"0" for check
// columns, the position for drop-down columns) with row and column; for a
// tree "select:<id>" or "expand:<id>:1" (or 0).
struct Field_Set {
  int field = 0;
  std::string value{};
  int row = 0, column = 0;
};
// Applies what the user did; false when the dialog or field does not exist.
bool User_Set_Field(int dialog, const Field_Set& set);

// ---------------------------------------------------------------- the model

Window_Model* Window_Of(int handle);
Dialog_Model* Dialog_Of(int id);
const Toolbar_Model* Toolbar_Of(int toolbar);
// Queues an event for Next_Event.
void Post_Event(const Event& event);
// The drawing list of the open hardcopy.
const std::vector<Draw_Command>& Hardcopy_Commands();
// The 3-D store.
const Scene_Store& Scene();

// ---------------------------------------------------------------- a backend

enum class Window_Change { Title, Status, Text_Set, Content, Toolbar, Cursor };

struct Backend {
  // Shows a modal box and returns the button pressed.
  int (*message_box)(int buttons, int icon, int default_button, std::string_view message,
                     std::string_view title) = nullptr;
  int (*screen_width)() = nullptr;
  int (*screen_height)() = nullptr;

  // The calls below may be left empty: the kit then keeps the model only.
  // Every call of the kit outside drawing, as an operation with its integer
  // and text arguments (the scripted backend's recorder).
  void (*record)(std::string_view operation, std::vector<int> numbers,
                 std::vector<std::string> texts) = nullptr;
  // A window of the model is opened, changed, split, closed.
  void (*window_opened)(int handle) = nullptr;
  void (*window_changed)(int handle, Window_Change change) = nullptr;
  void (*window_split)(int handle) = nullptr;
  void (*window_closed)(int handle) = nullptr;
  // Text appended to a window's text (its whole text is Window_Model::text).
  void (*text_appended)(int handle, std::string_view text) = nullptr;
  void (*menu_changed)(int window, int command) = nullptr;  // command 0: the whole menu
  // Processes the platform's events until Post_Event has queued one (wait)
  // or those pending (no wait); false when no event can come.
  bool (*pump)(bool wait) = nullptr;
  void (*timer)(int id, int milliseconds, bool repeat, bool start) = nullptr;
  void (*busy_cursor)(bool busy) = nullptr;
  // Does the pending repaints of every window; input events stay queued.
  void (*update_windows)() = nullptr;
  File_Choice (*select_file)(const File_Request& request) = nullptr;
  std::optional<std::string> (*select_folder)(std::string_view title,
                                              std::string_view initial) = nullptr;
  std::optional<int> (*select_colour)(int initial) = nullptr;
  // Dialogs: shown (modal: returns the exit button), a field changed by the
  // program (field 0: the title or every field), hidden, unloaded.
  int (*dialog_show)(int id, Dialog_Mode mode) = nullptr;
  void (*dialog_changed)(int id, int field) = nullptr;
  // One cell of a grid put by the program (its text, state or colours).
  void (*grid_cell_changed)(int id, int field, int row, int column) = nullptr;
  void (*dialog_hidden)(int id) = nullptr;
  void (*dialog_unloaded)(int id) = nullptr;
  // A loaded dialog put into a pane of a split window, in place of the
  // pane's content (dialog_pane.h).
  void (*dialog_in_pane)(int id, int pane) = nullptr;
  // Drawing: a command appended to a target's list (target -1: the hardcopy),
  // a bitmap created, destroyed or put into a target.
  void (*draw)(int target, const Draw_Command& command) = nullptr;
  void (*bitmap_created)(int handle) = nullptr;
  void (*bitmap_destroyed)(int handle) = nullptr;
  void (*bitmap_put)(int bitmap, int target) = nullptr;
  // The 3-D store drawn into a target (target -1: the hardcopy).
  void (*scene_draw)(int target, const Scene_View& view) = nullptr;
  // Hardcopy: the options dialog, whether a format can be written, the
  // writing of the finished list.
  bool (*hardcopy_options)(Hardcopy& hardcopy) = nullptr;
  bool (*hardcopy_writable)(Hardcopy_Format format) = nullptr;
  bool (*hardcopy_write)(const Hardcopy& hardcopy, const std::vector<Draw_Command>& commands,
                         std::string& error) = nullptr;
  bool (*print_text_file)(std::string_view path) = nullptr;
  // Starting a program; empty: the kit starts it.
  Process_Result (*start)(const std::string& program, const std::vector<std::string>& args,
                          const std::string& folder, bool wait) = nullptr;
};

void Set_Backend(const Backend& backend);
const Backend& Current_Backend();
void Use_Console_Backend();
// Forgets every window, dialog, menu, bitmap, drawing and the 3-D store (the
// declared dialogs, menus and toolbars stay); Set_Backend does this too.
void Reset_Kit();

}  // namespace guikit
