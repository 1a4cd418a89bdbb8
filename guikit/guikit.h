#pragma once
// The suite's GUI layer: exactly what the library's message windows need.
// Modal message boxes with a button set and an icon, the button that closed
// the last box, the screen height, and child windows holding a text editor
// to which text is appended.
//
// Every call goes to the backend in use: the console backend (the default;
// boxes go to standard error and are answered with their default button), the
// scripted backend of the tests (scripted_backend.h), or a windowing backend
// installed with Set_Backend.  Windows are named by handles; the handle 0 is
// the program's main window.
#include <string_view>

namespace guikit {

// Button sets.
inline constexpr int Buttons_OK = 0;
inline constexpr int Buttons_Yes_No = 3;
// Icons.
inline constexpr int Icon_Stop = 1;
inline constexpr int Icon_Question = 2;
inline constexpr int Icon_Exclamation = 3;
inline constexpr int Icon_Information = 4;
// Buttons pressed: 1 OK or Yes, 2 No, 0 Cancel.
inline constexpr int Button_Cancel = 0;
inline constexpr int Button_OK = 1;
inline constexpr int Button_Yes = 1;
inline constexpr int Button_No = 2;

inline constexpr int Main_Window = 0;

// What a backend provides.  Handles of child windows are positive.
struct Backend {
  // Shows a modal box and returns the button pressed.
  int (*message_box)(int buttons, int icon, int default_button, std::string_view message,
                     std::string_view title) = nullptr;
  int (*screen_height)() = nullptr;
  // Opens a child window of the given height (default position, width and
  // style) and returns its handle.
  int (*open_child_window)(std::string_view title, int height) = nullptr;
  // Makes the window a text editor on no file.
  void (*attach_text_editor)(int handle, int font, int options) = nullptr;
  // Inserts text after the last character of the window's editor.
  void (*append_editor_text)(int handle, std::string_view text) = nullptr;
  void (*close_child_window)(int handle) = nullptr;
};

void Set_Backend(const Backend& backend);
void Use_Console_Backend();

// Shows a modal box; the pressed button is kept for Last_Button.
void Message_Box(int buttons, int icon, int default_button, std::string_view message,
                 std::string_view title);
// The button that closed the last box.
int Last_Button();
int Screen_Height();
int Open_Child_Window(std::string_view title, int height);
void Attach_Text_Editor(int handle, int font, int options);
// Appends text to the editor of the window; a window without an editor
// ignores it.
void Append_Editor_Text(int handle, std::string_view text);
void Close_Child_Window(int handle);

}  // namespace guikit
