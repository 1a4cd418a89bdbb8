/*
 * Sends text to the hooks of rc.Services when they are set, and to the message line or the console
 * when they are not, so a caller need not ask whether there is a window. Splitting a path uses no
 * hook and depends only on rc.Path_Sep.
 */
#include "engine/run/boxes.h"

#include <ostream>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/string_utilities.h"

namespace engine::run {

using orbelin::text::Trim_Right;

void Stop_Warning_Box(Run_Context& rc, std::string_view text, int stop) {
  // The window shows a box; the console form is the message line itself.
  if (rc.Services.Show_Box)
    rc.Services.Show_Box(Trim_Right(text), "Stop/Warning Box", true);
  else
    Write_Msg(rc, text);
  if (stop != 0) Stop_Program(rc, 1);
}

void Error_Box(Run_Context& rc, std::string_view text, std::string_view title) {
  if (rc.Services.Show_Box) {
    std::string_view t = Trim_Right(title);
    rc.Services.Show_Box(Trim_Right(text), t.empty() ? std::string_view("Error Message") : t, false);
    return;
  }
  Write_Msg(rc, text);
}

void Append_Pane_Line(Run_Context& rc, std::string_view text) {
  if (rc.Services.Pane_Line) {
    rc.Services.Pane_Line(Trim_Right(text));
    return;
  }
  Console_Output(rc) << Trim_Right(text) << '\n';
}

void Split_Path(const Run_Context& rc, std::string_view path, std::string& name,
                std::string& folder) {
  std::string_view t = Trim_Right(path);
  const std::size_t i = t.rfind(rc.Path_Sep);
  if (i == std::string_view::npos) {
    folder.clear();
    name.assign(t);
    return;
  }
  // The separator stays with the folder, so folder + name gives the trimmed path back: with '/' as
  // separator, "a/b.pcr" becomes "a/" and "b.pcr", and "a/" leaves an empty name.
  folder.assign(t.substr(0, i + 1));
  name.assign(t.substr(i + 1));
}

}  // namespace engine::run
