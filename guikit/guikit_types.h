#pragma once
// The button, icon and window constants and the window, menu, toolbar, event
// and chooser records of guikit.h, shared with the kit's model (backend.h).
// Programs include guikit.h.
#include <string>
#include <vector>

namespace guikit {

// Button sets.
inline constexpr int Buttons_OK = 0;
inline constexpr int Buttons_OK_Cancel = 1;
inline constexpr int Buttons_Retry_Cancel = 2;
inline constexpr int Buttons_Yes_No = 3;
inline constexpr int Buttons_Yes_No_Cancel = 4;
// Icons.
inline constexpr int Icon_None = 0;
inline constexpr int Icon_Stop = 1;
inline constexpr int Icon_Question = 2;
inline constexpr int Icon_Exclamation = 3;
inline constexpr int Icon_Information = 4;
// Buttons pressed: 1 OK, Yes or Retry, 2 No, 0 Cancel.
inline constexpr int Button_Cancel = 0;
inline constexpr int Button_OK = 1;
inline constexpr int Button_Yes = 1;
inline constexpr int Button_Retry = 1;
inline constexpr int Button_No = 2;

inline constexpr int Main_Window = 0;

// The pointer shape over a window.
enum class Cursor_Shape { Arrow, Cross_Hair, Move };

// What fills a window or a pane.
enum class Content { Canvas, Text_View, Text_Editor, Canvas_3D };

// How a window is split into panes (Split_Window).
enum class Split { Side_By_Side, Stacked };

// One line of a menu table.  Level 0 is an entry of the menu bar (a popup
// when items of level 1 follow it, else a command); level 1 an item of that
// popup, level 2 an item of a submenu opened by the level-1 entry above it.
// A command of 0 with an empty text is a separator.
struct Menu_Item {
  int level = 0;
  int command = 0;
  std::string text{};  // "&" marks the access key
  std::string hint{};  // shown in status-bar part 1 while the item is highlighted
  bool checked = false;
  bool enabled = true;
  // Shows a check box (a switch, not a plain command).  An item is made
  // checkable also when the program first checks it (Menu_Set_Checked).
  bool checkable = false;
};

struct Toolbar_Button {
  int command = 0;  // 0: a separator
  // Shown when there is no image; a button without text shows its tip, else
  // the text of its command's menu item (Toolbar_Caption).
  std::string text{};
  std::string tip{};
  int image = -1;  // position of the icon in the image strip, from 0
  bool toggle = false;
};

enum class Event_Kind {
  None,           // nothing pending (Next_Event without waiting)
  Menu_Select,    // values[0] the command
  Push_Button,    // window the dialog, values[0] the button
  Field_Changed,  // window the dialog, values[0] the field changed, values[1] the field with focus;
                  // for a grid cell values[2] its row and values[3] its column (0 otherwise)
  Tab_Changed,    // window the dialog, values[0] the tab control, values[1] the new page
  Mouse_Down,     // values[0] the button (1 left, 2 right, 3 middle, 4 wheel forward, 5 backward)
  Mouse_Up,       // values[0] the button
  Mouse_Move,     // values[0] the buttons held (1 left, 2 right, 4 middle added)
  Key_Down,       // values[0] the character code or a Key_ code
  Expose,         // the window needs its picture again
  Resize,         // values[0], values[1] the new client size in pixels
  Close_Request,  // the user asks to close the window
  Timer,          // values[0] the timer
};
// Mouse positions x, y are in the user units of the window's graphics
// (graphics.h) at the moment of the event; other events leave them 0.
struct Event {
  Event_Kind kind = Event_Kind::None;
  int window = 0;
  int values[4] = {0, 0, 0, 0};
  double x = 0, y = 0;
};
// Key codes beyond characters.
inline constexpr int Key_Left = 0x1001, Key_Right = 0x1002, Key_Up = 0x1003, Key_Down = 0x1004,
                     Key_Page_Up = 0x1005, Key_Page_Down = 0x1006, Key_Home = 0x1007,
                     Key_End = 0x1008, Key_Delete = 0x1009, Key_Escape = 27, Key_Return = 13;

enum class File_Mode { Open, Save, Open_Multiple };
struct File_Request {
  File_Mode mode = File_Mode::Open;
  // Pairs of description and patterns, each ended by "|":
  // "PCR files|*.pcr;*.new|All files|*.*|".
  std::string filter{};
  std::string title{};
  std::string initial{};  // initial file name or path
  bool change_folder = false;  // make the chosen file's folder the current folder
};
struct File_Choice {
  bool ok = false;
  std::string path{};                // the chosen file (the first one for Open_Multiple)
  std::vector<std::string> paths{};  // every chosen file
};

}  // namespace guikit
