/*
 * Saves the working folder, asks for confirmation if the preferences want it, and then writes the
 * last-files list. The folder is saved even when the user stays, the list only once leaving is
 * settled; a blank settings folder skips the folder file.
 */
#include "plotter/exit_procedure.h"

#include <fstream>

#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/last_files.h"

namespace plotter {

using orbelin::text::Trim_Right;

bool Exit_Plotter(Plotter_State& st) {
  st.config.last_dir = guikit::Current_Folder();
  if (!Trim_Right(st.config.settings_dir).empty()) {
    guikit::Write_Last_Folder(std::string(Trim_Right(st.config.settings_dir)) + st.config.dir_sep + "drevant.dir",
                              st.config.last_dir);
  }
  if (st.prefs.confirm_exit) {
    guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, 2, "Are you sure?", "Exit");
    if (guikit::Last_Button() != guikit::Button_Yes) return false;
  }
  Write_Last_Files(st);
  return true;
}

}  // namespace plotter
