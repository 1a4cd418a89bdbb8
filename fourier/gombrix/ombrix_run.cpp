/*
 * Runs the external Ombrix program on the current input file and keeps the user informed while it
 * works. Run_Ombrix shows a modeless notice and a busy cursor, starts the program, takes both away
 * and then records the outcome in the input state.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/ombrix_run.h"

#include <string>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

namespace {

void Define_Running_Dialog() {
  if (guikit::Dialog_Description(Dialog_Running)) return;
  guikit::Dialog_Spec spec{Dialog_Running, "Fourier Program is running...", 0, 0, {}};
  spec.controls.push_back({.id = 1001, .kind = guikit::Control::Label, .label = "Fourier Program is running..."});
  guikit::Define_Dialog(spec);
}

}  // namespace

void Declare_Running_Dialog() { Define_Running_Dialog(); }

void Run_Ombrix(Gombrix& g) {
  Input_State& in = g.input;
  // Cleared before the early return, so a skipped run can't pass for a finished one.
  in.run_done = false;
  if (in.error_flag || in.cancelled) return;
  guikit::Info_Error();
  std::string name(orbelin::text::Trim(g.map.input_file));
  if (name.size() > Name_Length) name.resize(Name_Length);
  guikit::Busy_Cursor(true);
  guikit::Status_Bar_Text(guikit::Main_Window, 1, "Fourier Program is running...");
  Define_Running_Dialog();
  guikit::Dialog_Load(Dialog_Running);
  // Modeless, because a modal dialog would hold control here and the program would not start.
  guikit::Dialog_Show(guikit::Dialog_Mode::Modeless);
  // The name is one element of the argument vector: no shell sees it.
  const guikit::Process_Result result = guikit::Start(g.ombrix_program, {name}, {}, true);
  // The notice goes before the outcome is looked at, so success and failure both leave a clean
  // window.
  guikit::Dialog_Unload(Dialog_Running);
  guikit::Status_Bar_Text(guikit::Main_Window, 1, "");
  guikit::Busy_Cursor(false);
  if (!result.started) {
    orbelin::messages::Error_Message_Box("Error executing Fourier Calculations");
    in.error_flag = true;
  } else {
    // Reached whenever the program could be started; its exit status is not consulted.
    in.run_done = true;
    guikit::Menu_Set_Enabled(Cmd_Plot, true);
    in.modified = in.cancelled = false;
  }
  guikit::Status_Bar_Text(guikit::Main_Window, 2, "File: " + std::string(orbelin::text::Trim(g.map.input_file)));
}

}  // namespace fourier::gombrix
