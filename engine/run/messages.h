#pragma once
// The engine's message services, console form: message lines (to standard
// output for channel 6, else to the open channel), message lines with a
// number, the elapsed-time report, the date and time stamp, the random seed,
// the format chooser for numbered names, the console answer and the report
// of a file that cannot be opened.
#include <span>
#include <string>
#include <string_view>

namespace engine::run {

struct Run_Context;

// Writes one message line: "  " for a blank text; the text trimmed when its
// first or second character is "="; otherwise " => " and the trimmed text.
void Write_Msg(Run_Context& rc, std::string_view text);

// Write_Msg, and when the message channel is a file (the log of a series or
// of a job run from the command line) the same line on the screen too: for
// the lines a user must see (a file of the user's kept, an output not
// written).
void Write_Msg_Shown(Run_Context& rc, std::string_view text);

// The message line with a number: prefix "   " when the first or second
// character is "=", else " =>"; then the trimmed text and, by mode, the
// integer in 8 columns (1), the real in F16.4 (2), both with "and " between
// (3), or nothing.
void Write_Msg_Num(Run_Context& rc, std::string_view text, int ival, float rval, int mode);

// Mode 1 records the processor time at the start; mode 2 writes the
// processor time used since then (not the time on the clock) to the message
// channel, the listing (7) and the summary (8); other modes nothing.
void CPU_Time_Report(Run_Context& rc, int mode);

// Date "yyyymmdd  " and time "hhmmss.sss" of now; fills Clock_Values and
// Stamp_Line.
void Date_Time_Stamp(Run_Context& rc, std::string& date, std::string& time);

// seed[0] 0: the run's generator is seeded from the clock; otherwise the
// first two elements seed it.
void Init_Random_Seed(Run_Context& rc, std::span<const int> seed);

// "(a,iK)" with K the number of digits of n for 1 <= n <= 99999999, else 9.
std::string Int_To_Text(int n, int* width = nullptr);

// One answer line from the console (blank at the end of the input).
std::string Read_Console_Line(Run_Context& rc);

// Sets Engine_Error to Open_Error_Text of the last run-file name and the
// channel.
void Report_Open_Error(Run_Context& rc, int channel);
// " => Error opening file: " + the name + " Unit:" + the channel in 2
// columns.
std::string Open_Error_Text(std::string_view name, int channel);

}  // namespace engine::run
