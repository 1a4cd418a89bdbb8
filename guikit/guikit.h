#pragma once
// The suite's windowing layer: windows and their panes, the event loop,
// menus, toolbars, status bars, message boxes, file, folder and colour
// choosers, child text windows and timers.  Dialogs are in dialogs.h, 2-D
// graphics in graphics.h, presentation graphics in charts.h, the 3-D store in
// scene3d.h, hardcopy in hardcopy.h, processes and operating-system services
// in system.h.
//
// Every call goes to the backend in use: the console backend (the default;
// boxes go to standard error and are answered with their default button), the
// scripted backend of the tests (scripted_backend.h: queued events and
// answers, a recorder of every drawing call), or the Qt backend
// (guikit/qt/qt_backend.h).  Windows are named by handles; the handle 0 is
// the program's main window, child windows, panes and bitmaps get positive
// handles.  Numbers the kit shows a user (status-bar parts, option and radio
// positions, tab pages, grid rows and columns) count from 1, 0 meaning none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "guikit/guikit_types.h"

namespace guikit {

// ---------------------------------------------------------------- boxes

// Shows a modal box; the pressed button is kept for Last_Button.
void Message_Box(int buttons, int icon, int default_button, std::string_view message,
                 std::string_view title);
// The button that closed the last box or chooser (Button_OK or Button_Cancel
// for choosers and dialogs shown modally).
int Last_Button();
int Screen_Width();
int Screen_Height();

// ---------------------------------------------------------------- windows

struct Window_Spec {
  std::string title{};
  int width = 0, height = 0;  // client size in pixels; 0 takes the kit's default
  int x = -1, y = -1;         // position on the screen; -1 lets the kit place it
  int menu = 0;               // a menu declared with Define_Menu, 0 for none
  int toolbar = 0;            // a toolbar declared with Define_Toolbar, 0 for none
  std::vector<int> status_parts{};  // widths of the status-bar parts in percent; empty: no bar
  Content content = Content::Canvas;
};

// Opens the main window (handle 0); a second call replaces its settings.
void Open_Main_Window(const Window_Spec& spec);
// Opens a child window and returns its handle.
int Open_Child(const Window_Spec& spec);
// Closes a child window (or the main window) with its panes.
void Close_Window(int handle);
bool Window_Open(int handle);
void Set_Window_Title(int handle, std::string_view title);
std::string Window_Title(int handle);
struct Pixel_Size {
  int width = 0, height = 0;
};
// The client size of a window, pane or bitmap in pixels.
Pixel_Size Window_Size(int handle);
// The window that menu, toolbar and status-bar calls act on: the last opened
// or selected one.
void Select_Window(int handle);
int Current_Window();

// Splits the client area of a window into panes side by side (Side_By_Side)
// or one above the other, with the given shares, and returns their handles in
// order.  Each pane holds the given content.
std::vector<int> Split_Window(int window, Split direction, const std::vector<int>& shares,
                              const std::vector<Content>& contents);

// ---------------------------------------------------------------- child text windows

// Opens a child window of the given height (default position, width and
// style) and returns its handle.
int Open_Child_Window(std::string_view title, int height);
// Makes the window a text editor on no file.
void Attach_Text_Editor(int handle, int font, int options);
// Appends text to the editor of the window; a window without an editor
// ignores it.
void Append_Editor_Text(int handle, std::string_view text);
void Close_Child_Window(int handle);

// Opens a child window showing a text file, read-only (the kit's viewer) or
// editable; returns 0 and shows nothing when the file cannot be read.
int Open_Text_Window(std::string_view title, std::string_view path, bool editable, int width = 0,
                     int height = 0);
// A read-only text window on a file that closes itself when its close
// button is pressed (the program's loop sees none of its events but
// Expose and Resize); 0 when the file cannot be read.
int Show_Text_File(std::string_view title, std::string_view path);
// Text of a text window or pane.
void Set_Text(int handle, std::string_view text);
void Append_Text(int handle, std::string_view text);
std::string Text_Of(int handle);
// Loads a file into a text window or pane (false when it cannot be read) and
// saves the text back (false when it cannot be written).
bool Load_Text_File(int handle, std::string_view path);
bool Save_Text_File(int handle, std::string_view path);

// ---------------------------------------------------------------- menus and toolbars

void Define_Menu(int menu, const std::vector<Menu_Item>& items);

// Menu calls act on the menu of the current window; a toolbar button with
// the same command follows the item's enabled and checked state.  A command
// that only toolbar buttons carry keeps the states set for it.
void Menu_Set_Checked(int command, bool checked);
void Menu_Set_Enabled(int command, bool enabled);
void Menu_Set_Text(int command, std::string_view text);
bool Menu_Checked(int command);
bool Menu_Enabled(int command);
std::string Menu_Text(int command);
// Inserts an item after the item with the command `after` (at its level) and
// removes one; the last-files list of a program lives this way.
void Menu_Insert(int after, const Menu_Item& item);
void Menu_Remove(int command);

// A toolbar of buttons; image_strip is an image file holding square icons
// side by side (empty: text buttons).  Pressing a button is a Menu_Select
// event with its command.
void Define_Toolbar(int toolbar, std::string_view image_strip,
                    const std::vector<Toolbar_Button>& buttons);

// Exchanges a window's own toolbar (the first position) for another
// declared one (0 shows none); the button states follow as for the second.
void Set_Toolbar(int window, int toolbar);
int Window_Toolbar(int window);

// The toolbar shown in the second position of a window, after its own (the
// bar of the current display of a program that has several); 0 shows none.
void Set_Second_Toolbar(int window, int toolbar);
int Second_Toolbar(int window);

// The caption of a command's button on the toolbars a window shows: the
// button's text, else its tip, else the text of the command's menu item
// (access marks taken out); empty when no shown toolbar carries it.
std::string Toolbar_Caption(int window, int command);
// Whether the user can pick the command in the window now: an enabled item
// of its menu under enabled popups, or an enabled button of a toolbar it
// shows.  The scripted backend delivers no pick of a command that is not.
bool Command_Reachable(int window, int command);

// Status bar of a window: parts counted from 1.
void Status_Bar_Parts(int window, const std::vector<int>& percents);
void Status_Bar_Text(int window, int part, std::string_view text);
std::string Status_Text(int window, int part);

// ---------------------------------------------------------------- events

// The next event: waits for one when `wait`, else returns kind None when
// nothing is pending.  Loops may nest (a dialog's own loop inside a menu
// handler).  Events of switched-off kinds are dropped.
Event Next_Event(bool wait = true);
// Puts an event back at the head of the queue: a nested loop that meets an
// event of the loop that called it (the program's end asked in the main
// window while a dialog's loop runs) ends and leaves it to that loop, whose
// next Next_Event returns it.
void Put_Back_Event(const Event& event);
// Switches reports of Mouse_Move, Mouse_Up, Field_Changed, Tab_Changed and
// Timer events on or off (all on at start).
void Report_Events(Event_Kind kind, bool on);
bool Reported(Event_Kind kind);

// A timer sending Timer events with its id to the current window, once or
// every `milliseconds`.
void Start_Timer(int id, int milliseconds, bool repeat);
void Stop_Timer(int id);

// The pointer shape: busy while a long job runs.
void Busy_Cursor(bool busy);
// The pointer shape over a window (and its panes) outside busy times.
void Set_Cursor(int window, Cursor_Shape shape);
Cursor_Shape Cursor_Of(int window);
// Shows what was drawn and written since the loop last ran: the pending
// repaints are done, while the user's input stays queued for the loop (a
// long job that services its window only this way).
void Update_Windows();

// ---------------------------------------------------------------- choosers

File_Choice Select_File(const File_Request& request);
std::optional<std::string> Select_Folder(std::string_view title, std::string_view initial,
                                         bool change_folder = false);
// Colours are RGB integers: red + 256 green + 65536 blue.
std::optional<int> Select_Colour(int initial);

// The patterns of a filter in the form above ("*.pcr", "*.new", ...), in order.
std::vector<std::string> Filter_Patterns(std::string_view filter);

}  // namespace guikit
