/*
 * Opens text files in child windows and guards unsaved changes when they close. Each window has an
 * entry in st.Editors, keyed by its handle, with the path and the text last loaded or saved; a
 * window counts as changed when its present text differs from that. Commands arrive through
 * Editor_Command, and their handlers take the window from the session's last event. Opening,
 * commands and closing end with the main window selected.
 */
#include "visualiser/events/editor_windows.h"


#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace gk = guikit;
namespace w = visualiser::window;

namespace {

constexpr const char* Editor_Title = "Quendra ASCII Editor";

// The handle must have an entry, as at() throws otherwise. Path and saved text are updated only
// after a successful write, so after a failure the window still counts as changed.
bool Save(Session& s, int handle, const std::string& path) {
  state::Editor_Window& editor = s.st.Editors.at(handle);
  const std::string text = gk::Text_Of(handle);
  if (!gk::Save_Text_File(handle, path)) {
    orbelin::messages::Error_Message_Box("The file " + path + " cannot be written");
    return false;
  }
  // After a save under another name, later saves go to the new path.
  editor.path = path;
  editor.saved = text;
  return true;
}

// A cancelled file choice returns false and writes nothing.
bool Save_As(Session& s, int handle) {
  gk::File_Request request;
  request.mode = gk::File_Mode::Save;
  request.filter = "All files|*.*|";
  request.title = "Save the file as";
  request.initial = s.st.Editors.at(handle).path;
  const gk::File_Choice choice = gk::Select_File(request);
  return choice.ok && Save(s, handle, choice.path);
}

}  // namespace

// Trailing blanks are cut from the path, and a blank path does nothing. A file already open gets a
// second window with its own entry.
void Open_Editor(Session& s, const std::string& path) {
  const std::string name(orbelin::text::Trim_Right(path));
  if (name.empty()) return;
  gk::Window_Spec spec;
  spec.title = Editor_Title;
  spec.menu = w::Editor_Menu;
  spec.content = gk::Content::Text_Editor;
  const int handle = gk::Open_Child(spec);
  if (!gk::Load_Text_File(handle, name)) {
    // The window exists before the file is read, so a failed load has to close it; no entry has
    // been made yet.
    gk::Close_Window(handle);
    gk::Select_Window(gk::Main_Window);
    orbelin::messages::Error_Message_Box("The file " + name + " cannot be read");
    return;
  }
  // The text is taken from the window, not the file, so it compares equal until the user edits it.
  s.st.Editors[handle] = {name, gk::Text_Of(handle)};
  // Menu and toolbar calls act on the main window again.
  gk::Select_Window(gk::Main_Window);
}

// Returns false when the window is not an editor, leaving the event to the caller. The event e
// must also be the session's last event, because the handlers look there for the window.
bool Editor_Command(Session& s, const gk::Event& e) {
  if (s.st.Editors.count(e.window) == 0) return false;
  Editor_Commands().Run(s, e.values[0]);
  gk::Select_Window(gk::Main_Window);
  return true;
}

const Commands& Editor_Commands() {
  static const Commands table = [] {
    Commands t;
    w::Declare_Editor_Commands(t);
    // The editor is the window of the event.
    t.Handle(w::Cmd_Editor_Save, [](Session& s, int) {
      const int handle = s.st.Event_Message.window;
      Save(s, handle, s.st.Editors.at(handle).path);
    });
    t.Handle(w::Cmd_Editor_Save_As, [](Session& s, int) { Save_As(s, s.st.Event_Message.window); });
    t.Handle(w::Cmd_Editor_Close, [](Session& s, int) { Close_Editor(s, s.st.Event_Message.window); });
    return t;
  }();
  return table;
}

// Returns true only if the window was closed. Cancel, a failed save or an unknown handle give
// false; any answer other than Yes or Cancel discards the changes.
bool Close_Editor(Session& s, int handle) {
  const auto editor = s.st.Editors.find(handle);
  if (editor == s.st.Editors.end()) return false;
  if (gk::Text_Of(handle) != editor->second.saved) {
    gk::Message_Box(gk::Buttons_Yes_No_Cancel, gk::Icon_Question, gk::Button_Yes,
                    "Save the changes to " + editor->second.path + "?", Editor_Title);
    const int answer = gk::Last_Button();
    if (answer == gk::Button_Cancel) return false;
    if (answer == gk::Button_Yes && !Save(s, handle, editor->second.path)) return false;
  }
  gk::Close_Window(handle);
  s.st.Editors.erase(handle);
  gk::Select_Window(gk::Main_Window);
  return true;
}

// Takes the first entry afresh each time, because closing erases it. The first refusal stops the
// loop, and editors closed before it stay closed.
bool Close_Editors(Session& s) {
  while (!s.st.Editors.empty())
    if (!Close_Editor(s, s.st.Editors.begin()->first)) return false;
  return true;
}

}  // namespace visualiser::events
