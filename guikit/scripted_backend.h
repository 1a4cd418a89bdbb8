#pragma once
// The scripted backend for tests: no windows are shown; every call is
// recorded; events come from a queue; message boxes, choosers, modal dialogs
// and the hardcopy options dialog are answered from queues (the default
// button, or cancel, once a queue is empty); drawing calls are written to a
// log in user units; programs are not started, their argument vectors are
// kept and an exit status is answered.
//
// A wait for an event with the queue empty is answered with a close request
// of the main window (counted in `exhausted`); a loop that keeps waiting
// after 100 of them ends the test with an exception.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The tests that script the kit call it as programs do: the whole kit is
// declared here.
#include "guikit/backend.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/scene3d.h"
#include "guikit/system.h"

namespace guikit {

struct Recorded_Call {
  std::string operation{};  // "message_box", "screen_height", "open_child_window",
                          // "attach_text_editor", "append_editor_text", "close_child_window",
                          // "open_window", "dialog_show", "select_file", "start", ...
  std::vector<int> numbers{};  // the integer arguments in order (and a returned handle)
  std::vector<std::string> texts{};  // the text arguments in order
};

// An event and what the user typed into the fields of its dialog (the event's
// window) before it, applied as User_Set_Field does.
struct Scripted_Event {
  Event event;
  std::vector<Field_Set> sets{};
};

// The answer to a modal dialog: the fields set, then the button pressed.
struct Dialog_Answer {
  int dialog = 0;
  std::vector<Field_Set> sets{};
  int button = 1;
};

struct Started_Program {
  std::string program{};
  std::vector<std::string> args{};
  std::string folder{};
  bool wait = true;
};

struct Script {
  std::vector<Recorded_Call> calls{};
  std::deque<int> buttons{};     // answers of the next message boxes
  int screen_width = 1600, screen_height = 1000;
  std::map<int, std::string> editor_text{};  // by window handle
  std::deque<Scripted_Event> events{};
  int exhausted = 0;
  std::deque<Dialog_Answer> dialogs{};
  std::deque<File_Choice> files{};  // Select_File and Hardcopy_Options
  std::deque<std::optional<std::string>> folders{};
  std::deque<std::optional<int>> colours{};
  std::vector<std::string> drawing{};  // the drawing log
  std::vector<Started_Program> started{};
  std::deque<int> exit_statuses;  // of the programs started with waiting (0 once empty)
  std::vector<std::string> problems{};  // answers that did not fit what was asked

  // Queueing helpers.
  void Menu(int command, int window = Main_Window);
  void Button(int dialog, int button, std::vector<Field_Set> sets = {});
  void Field_Change(int dialog, int field, std::vector<Field_Set> sets = {});
  // The user types a text into a field of a dialog that is not modal and
  // commits it: one change reported with the whole text, or, for a field
  // declared continuous, one change a keystroke (as the Qt backend reports).
  void Type(int dialog, int field, const std::string& text);
  // A mouse event at a point in the window's user units.
  void Mouse(Event_Kind kind, int button, double x, double y, int window = Main_Window);
  void Key(int code, int window = Main_Window);
  void Close(int window = Main_Window);
  void Tick(int timer, int window = Main_Window);
  void Answer(int dialog, int button, std::vector<Field_Set> sets = {});
  void File(std::string path);  // an OK answer; File_Choice{} cancels
  // The recorded calls of one operation.
  std::vector<Recorded_Call> Calls(std::string_view operation) const;
};

// Installs the scripted backend with an empty script and returns the script.
Script& Use_Scripted_Backend();
Script& Current_Script();

// A number of the drawing log: 4 significant digits, no exponent for
// ordinary magnitudes, "-0" written as "0".
std::string Log_Number(double value);

}  // namespace guikit
