#include "engine/data/data_messages.h"

#include <fstream>

#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"

namespace engine::data {

std::string Place_Text(std::string_view file, int line, std::string_view field,
                       std::string_view text) {
  std::string s = " => ";
  bool first = true;
  auto part = [&](std::string_view piece) {
    if (!first) s += ", ";
    s += piece;
    first = false;
  };
  if (!file.empty()) part("file " + std::string(file));
  if (line > 0) part("line " + std::to_string(line));
  if (!field.empty()) part("field " + std::string(field));
  if (!text.empty()) {
    s += first ? "" : ": ";
    s += "\"" + std::string(text) + "\"";
  }
  return s;
}

void Listing_Line(run::Run_Context& rc, std::string_view text) {
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << text << '\n';
}

void Warning_Line(run::Run_Context& rc, std::string_view text) {
  run::Write_Msg(rc, text);
  Listing_Line(rc, text);
}

void Stop_Run(run::Run_Context& rc, std::string_view box_text, std::string_view place) {
  if (!place.empty()) {
    run::Write_Msg(rc, place);
    Listing_Line(rc, place);
  }
  // A window's box says the place too, as the console's lines do: the
  // message line of a series' run goes to its log, not to the window.
  if (rc.Services.Show_Box && !place.empty())
    run::Stop_Warning_Box(rc, std::string(box_text) + "\n" + std::string(place), 1);
  else
    run::Stop_Warning_Box(rc, box_text, 1);
  run::Stop_Program(rc);
}

}  // namespace engine::data
