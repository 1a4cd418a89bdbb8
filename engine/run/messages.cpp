/*
 * Formats the engine's messages, times and stamps and sends them to the console, a window pane or
 * an open channel. The run context holds all the shared state: the message channel, the pane
 * callback, the clock start, the stamp fields and the random generator. Message lines look up the
 * channel and the pane at each call, so changing either redirects the next line. The processor
 * time report needs a mode 1 call before mode 2, since the first stores the start that the second
 * subtracts.
 */
#include "engine/run/messages.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <random>

#include "engine/run/run_context.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::run {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_G;
using orbelin::text::Write_I;

namespace {

// Looks at the first two characters, so both "=> done" and " => done" count as already carrying
// their arrow.
bool starts_with_equals(std::string_view text) {
  return (!text.empty() && text[0] == '=') || (text.size() > 1 && text[1] == '=');
}

// The stream of the message channel: standard output for 6, else the open
// channel (a channel that is not open takes nothing).
std::ostream* message_stream(Run_Context& rc) {
  if (rc.Message_Channel == Console_Channel) return &Console_Output(rc);
  return Channel_Stream(rc, rc.Message_Channel);
}

// A channel without a stream drops the line silently. Unlike message_stream, this does not map the
// console channel to standard output.
void write_line(Run_Context& rc, int channel, std::string_view line) {
  if (std::fstream* s = Channel_Stream(rc, channel)) *s << line << '\n';
}

}  // namespace

// Only trailing blanks are trimmed: "  two leading" keeps its indent after the arrow. When a pane
// callback is set it takes the console lines, while lines for another channel still go to that
// channel's stream.
void Write_Msg(Run_Context& rc, std::string_view text) {
  std::string_view t = Trim_Right(text);
  if (rc.Services.Pane_Line) {
    // The windowed form: " =>" directly before the text; the pane takes an
    // empty line for a blank text, a file two blanks.
    std::string line = t.empty() ? std::string() : starts_with_equals(t) ? std::string(t) : " =>" + std::string(t);
    if (rc.Message_Channel == Console_Channel) {
      rc.Services.Pane_Line(line);
    } else if (std::fstream* s = Channel_Stream(rc, rc.Message_Channel)) {
      *s << (line.empty() ? std::string("  ") : line) << '\n';
    }
    return;
  }
  std::ostream* out = message_stream(rc);
  if (out == nullptr) return;
  if (t.empty()) {
    *out << "  \n";
  } else if (starts_with_equals(t)) {
    *out << t << '\n';
  } else {
    *out << " => " << t << '\n';
  }
}

void Write_Msg_Shown(Run_Context& rc, std::string_view text) {
  Write_Msg(rc, text);
  const int channel = rc.Message_Channel;
  if (channel == Console_Channel) return;
  // Write_Msg takes its channel from the context, so the console is put there for the second call
  // and the saved channel is restored afterwards. The early return above keeps a console message
  // from appearing twice.
  rc.Message_Channel = Console_Channel;
  Write_Msg(rc, text);
  rc.Message_Channel = channel;
}

// The arrow has no blank after it here, unlike in Write_Msg. With "Cycle", 12, 0.5 and mode 3 on
// the console, the line is " =>Cycle", 12 in 8 columns, "and ", then 0.5000 in 16 columns. The
// window form also trims the finished line.
void Write_Msg_Num(Run_Context& rc, std::string_view text, int ival, float rval, int mode) {
  const bool window = static_cast<bool>(rc.Services.Pane_Line);
  // The real field: F16.4 in the console, 4 significant digits in 12
  // columns (fixed or exponent form) in the window.
  auto real = [&] { return window ? Write_G(rval, 12, 4) : Write_F(rval, 16, 4); };
  std::string line = starts_with_equals(text) ? "   " : " =>";
  line.append(Trim_Right(text));
  switch (mode) {
    case 1:
      line += Write_I(ival, 8);
      break;
    case 2:
      line += real();
      break;
    case 3:
      line += Write_I(ival, 8) + "and " + real();
      break;
    default:
      break;
  }
  if (window) {
    std::string_view trimmed = Trim_Right(line);
    if (rc.Message_Channel == Console_Channel)
      rc.Services.Pane_Line(trimmed);
    else
      write_line(rc, rc.Message_Channel, trimmed);
    return;
  }
  std::ostream* out = message_stream(rc);
  if (out == nullptr) return;
  *out << line << '\n';
}

void CPU_Time_Report(Run_Context& rc, int mode) {
  // The processor time of the program, not the time on the clock: on a
  // loaded machine the two differ by the time the run waited.
  if (mode == 1) {
    rc.Clock_Start = std::clock();
    return;
  }
  if (mode != 2) return;
  const std::clock_t now = std::clock();
  // clock() returns -1 when the processor time is not available. If either reading is -1, the
  // report shows zero rather than a meaningless difference.
  const bool known = now != static_cast<std::clock_t>(-1) && rc.Clock_Start != static_cast<std::clock_t>(-1);
  float t = known ? static_cast<float>(static_cast<double>(now - rc.Clock_Start) / CLOCKS_PER_SEC) : 0.0f;
  const std::string a = "              CPU Time:" + Write_F(t, 10, 3) + " seconds";
  Write_Msg(rc, "");
  Write_Msg(rc, "");
  Write_Msg(rc, a);
  // The listing and the summary get the bare lines without the arrow, whatever the message channel
  // is; one that is not open is skipped.
  for (int ch : {7, 8}) {
    write_line(rc, ch, "");
    write_line(rc, ch, " ");
    write_line(rc, ch, a);
  }
  // The seconds are already written, so t is reused for minutes: 90 seconds become 1.500.
  t = t / 60.0f;
  const std::string b = std::string(23, ' ') + Write_F(t, 10, 3) + " minutes";
  Write_Msg(rc, b);
  write_line(rc, Listing_Channel, b);
  write_line(rc, Summary_Channel, b);
}

void Date_Time_Stamp(Run_Context& rc, std::string& date, std::string& time) {
  using namespace std::chrono;
  // A single clock reading feeds the date, the time, the milliseconds and the stamp, so they
  // cannot disagree across a second or midnight.
  const auto now = system_clock::now();
  const std::time_t tt = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&tt, &local);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // The order is year, month, day, offset from UTC in minutes, hour, minute, second, millisecond.
  // The prints below pick by these positions and skip index 3. tm counts years from 1900 and
  // months from 0, hence the additions.
  rc.Clock_Values = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                     static_cast<int>(local.tm_gmtoff / 60), local.tm_hour, local.tm_min,
                     local.tm_sec, ms};
  char buf[80];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d  ", rc.Clock_Values[0], rc.Clock_Values[1],
                rc.Clock_Values[2]);
  date = buf;
  std::snprintf(buf, sizeof buf, "%02d%02d%02d.%03d", rc.Clock_Values[4], rc.Clock_Values[5],
                rc.Clock_Values[6], rc.Clock_Values[7]);
  time = buf;
  std::snprintf(buf, sizeof buf, "    Date: %02d/%02d/%04d  Time: %02d:%02d:%02d.%03d",
                rc.Clock_Values[2], rc.Clock_Values[1], rc.Clock_Values[0], rc.Clock_Values[4],
                rc.Clock_Values[5], rc.Clock_Values[6], rc.Clock_Values[7]);
  rc.Stamp_Line = buf;
  // The stamp has a fixed width: its 40 written characters are padded with blanks to 70.
  rc.Stamp_Line.resize(70, ' ');
}

// A nonzero first element gives a repeatable sequence, with 0 standing in for a missing second
// element. An empty seed is treated like a leading zero and takes the clock.
void Init_Random_Seed(Run_Context& rc, std::span<const int> seed) {
  if (seed.empty() || seed[0] == 0) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::seed_seq s{static_cast<unsigned>(ticks), static_cast<unsigned>(ticks >> 32)};
    rc.Random.seed(s);
    return;
  }
  const unsigned second = seed.size() > 1 ? static_cast<unsigned>(seed[1]) : 0u;
  std::seed_seq s{static_cast<unsigned>(seed[0]), second};
  rc.Random.seed(s);
}

std::string Int_To_Text(int n, int* width) {
  int k = 9;
  if (n >= 1 && n <= 99999999) {
    k = 1;
    // limit runs through 9, 99, 999 and so on: for 100 it passes 9 and 99 and stops at 999 with k
    // = 3. The range check above keeps limit at 99999999 or less, so it cannot overflow.
    for (int limit = 9; n > limit; limit = limit * 10 + 9) ++k;
  }
  if (width != nullptr) *width = k;
  return "(a,i" + std::to_string(k) + ")";
}

std::string Read_Console_Line(Run_Context& rc) {
  std::string line;
  if (!std::getline(Console_Input(rc), line)) return {};
  // getline removes only the newline, so the carriage return of a CRLF line would otherwise stay
  // at the end of the answer.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 512) line.resize(512);
  return line;
}

std::string Open_Error_Text(std::string_view name, int channel) {
  std::string text = " => Error opening file: ";
  text.append(Trim_Right(name));
  text += " Unit:" + Write_I(channel, 2);
  return text;
}

void Report_Open_Error(Run_Context& rc, int channel) { rc.Engine_Error.set(Open_Error_Text(rc.Run_File_Name, channel)); }

}  // namespace engine::run
