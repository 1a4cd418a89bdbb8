#pragma once
// The fatal stops of the data input: the stop box keeps its text as the run
// shows it, and a line before it names the file, the line and the field.
#include <string>
#include <string_view>

namespace engine::run {
struct Run_Context;
}

namespace engine::data {

// "file <name>, line <n>, field <field>: <text>" (the parts that are given).
std::string Place_Text(std::string_view file, int line, std::string_view field,
                       std::string_view text = {});

// Writes the place line (when not blank) as a message line and to the
// listing, then shows the box text (in a window with the place line under
// it) and ends the run.
[[noreturn]] void Stop_Run(run::Run_Context& rc, std::string_view box_text,
                           std::string_view place = {});

// A line on the listing (channel 7) when it is open.
void Listing_Line(run::Run_Context& rc, std::string_view text);

// A warning on the screen (the message channel) and the listing.
void Warning_Line(run::Run_Context& rc, std::string_view text);

}  // namespace engine::data
