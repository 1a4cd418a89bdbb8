#include "engine/run/boxes.h"

#include <ostream>

#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/string_utilities.h"

namespace engine::run {

using orbelin::text::Trim_Right;

void Stop_Warning_Box(Run_Context& rc, std::string_view text, int stop) {
  // The console form is the message line itself.
  Write_Msg(rc, text);
  if (stop != 0) Stop_Program(rc, 1);
}

void Error_Box(Run_Context& rc, std::string_view text, std::string_view /*title*/) {
  Write_Msg(rc, text);
}

void Append_Pane_Line(Run_Context& rc, std::string_view text) {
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
  folder.assign(t.substr(0, i + 1));
  name.assign(t.substr(i + 1));
}

}  // namespace engine::run
