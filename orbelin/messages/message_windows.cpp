/*
 * Shows messages and questions in the kit's modal boxes and appends lines to a child text window.
 * The message boxes appear first and then copy their text, without trailing blanks, to a stream if
 * one is given. The child window is shared module state: the first line opens it, later lines
 * reuse it, and closing resets it so that the next line opens a new one.
 */
#include "orbelin/messages/message_windows.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::messages {

namespace {

// Editor font and the two option sets of the Info_Window's editor.
constexpr int editor_font = 4;
constexpr int editor_options[2] = {8388652, 8388644};

// One record of the copy; texts arrive without their trailing blanks.
void line(std::ostream& out, std::string_view text) { out << text << '\n'; }

void question(std::string_view text, std::optional<std::string_view> title, int icon) {
  // Each question box keeps its own title buffer of 80 characters.
  std::string buffer;
  // A longer title is cut to 80 characters; without a title the box gets an empty one.
  if (title) buffer = std::string(title->substr(0, 80));
  guikit::Message_Box(guikit::Buttons_Yes_No, icon, guikit::Button_Yes, text::Trim_Right(text),
                      text::Trim_Right(buffer));
}

}  // namespace

void Info_Message_Box(std::string_view message, std::ostream* unit) {
  guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Information, 1, text::Trim_Right(message),
                      "Information Message");
  // The box has been shown and dismissed by now; the stream only receives a copy.
  if (unit == nullptr) return;
  line(*unit, " ");
  line(*unit, " " + std::string(text::Trim_Right(message)));
  line(*unit, " ");
}

void Warning_Message_Box(std::string_view message, std::ostream* unit) {
  guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Exclamation, 1, text::Trim_Right(message),
                      "Warning Message");
  if (unit == nullptr) return;
  line(*unit, "****");
  line(*unit, "**** WARNING: " + std::string(text::Trim_Right(message)));
  line(*unit, "****");
}

void Error_Message_Box(std::string_view message, std::ostream* unit,
                       std::optional<std::string_view> routine, bool stop) {
  guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Exclamation, 1, text::Trim_Right(message),
                      "Error Message");
  if (unit == nullptr) return;
  line(*unit, "****");
  line(*unit, "**** ERROR: " + std::string(text::Trim_Right(message)));
  line(*unit, "****");
  line(*unit, " ");
  if (routine) line(*unit, "**** Subroutine: " + std::string(text::Trim_Right(*routine)));
  if (!stop) return;
  line(*unit, "**** The Program Will Stop Here.");
  // std::exit does not destroy a caller's local stream, so the listing is flushed before the hook
  // or the exit takes over.
  unit->flush();
  if (Program_Stop_Hook)
    Program_Stop_Hook();
  else
    std::exit(0);
}

void Question_Box(std::string_view text, std::optional<std::string_view> title) {
  question(text, title, guikit::Icon_Question);
}

void Question_Box_Stop(std::string_view text, std::optional<std::string_view> title) {
  question(text, title, guikit::Icon_Stop);
}

void Info_Window_Line(std::string_view text, int option) {
  // The option counts only in the call that opens the window; while it stays open, later values
  // are ignored.
  if (!Info_Window.open) {
    // Halves round away from zero: a screen 1081 high gives 541.
    int height = static_cast<int>(std::lround(guikit::Screen_Height() / 2.0));
    Info_Window.handle = guikit::Open_Child_Window("Info Window", height);
    // The test also keeps the index inside the two-element option table.
    if (option == 0 || option == 1)
      guikit::Attach_Text_Editor(Info_Window.handle, editor_font, editor_options[option]);
    Info_Window.open = true;
  }
  // Each line brings its own line end, so successive calls do not run together.
  guikit::Append_Editor_Text(Info_Window.handle, std::string(text::Trim_Right(text)) + "\r\n");
}

void Close_Info_Window() {
  if (Info_Window.open) guikit::Close_Child_Window(Info_Window.handle);
  // Reset even when no window was open, so closing twice does no harm, and a stale handle is not
  // kept.
  Info_Window.handle = -1;
  Info_Window.open = false;
}

}  // namespace orbelin::messages
