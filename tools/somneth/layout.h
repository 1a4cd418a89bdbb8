#pragma once
// Small helpers for the fixed-column lines of the report, the control-file
// block and the console: fields of the edit descriptors aW, iW and fW.D, texts
// held at a declared length, and the run's stop.
#include <string>
#include <string_view>

#include "orbelin/text/string_utilities.h"

namespace tools::somneth {

using orbelin::text::Adjust_Left;
using orbelin::text::Trim_Left;
using orbelin::text::Trim_Right_String;

// The text cut or blank-filled to n characters (a text variable of length n).
std::string Pad(std::string_view text, std::size_t n);
// aW: right-adjusted in w columns when shorter, its first w characters when
// longer.
std::string A(std::string_view text, int w);
// iW and fW.D (a value that does not fit fills the field with "*"; a value
// that shows as zero has no sign).
std::string I(long long value, int w);
std::string F(double value, int w, int d);
// True when a written number shows as zero (no digit but 0, no "*").
bool Shows_Zero(std::string_view text);
// x moved into [0, 1) by a whole number (as repeated steps of 1 would move
// it, in one step for any magnitude); returns the number added.  A value
// that is not finite is left as it is.
float Into_Cell(float& x);

// A line of n copies of c.
std::string Rule(char c, int n);

// The library's global tolerance set for one stage of the analysis and
// restored when the stage ends.
class Tolerance_Scope {
 public:
  explicit Tolerance_Scope(float tolerance);
  ~Tolerance_Scope();
  Tolerance_Scope(const Tolerance_Scope&) = delete;
  Tolerance_Scope& operator=(const Tolerance_Scope&) = delete;

 private:
  float saved_;
};


// Ends the run: thrown by the analysis and caught by the program, which
// returns the status.
struct Program_Stop {
  int status = 0;
};
[[noreturn]] void Stop_Run(int status);

}  // namespace tools::somneth
