#pragma once
// Shared steps of the pattern readers (not part of the group's interface):
// reporting a fault with its place, the keyword and column helpers the
// header rules of several formats use, and the fill of x from a constant
// step.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns::detail {

// Sets Pattern_Error to the message and Pattern_Error_Where to the place.
void Fail(std::string_view message, const Line_Source& source, int line, std::string_view field,
          std::string_view text);
// The same for a fault of a value read: the field is `what` followed by the
// 1-based number of the value (first_number + index) unless `numbered` is
// false, the text is the item or, at the end of the file, "end of file".
void Fail_Read(std::string_view message, const Line_Source& source, const Read_Fault& fault,
               std::string_view what, int first_number = 1, bool numbered = true);

// The offending text of a fault: "end of file", "end of the line" or the
// item that is not a number.
std::string Fault_Text(const Read_Fault& fault);

// The text without leading blanks and trailing blanks.
std::string_view Trim(std::string_view text);
// The text without leading blanks.
std::string_view Trim_Left(std::string_view text);
bool Starts_With(std::string_view text, std::string_view prefix);
bool Is_Blank(std::string_view text);
// Columns first..last (1-based, inclusive) of the line; the part the line has.
std::string_view Columns(std::string_view line, int first, int last);
// The text after the first occurrence of key; npos-safe (empty when absent).
std::string_view After(std::string_view text, std::string_view key);

// x[i] = x_min + i * step for i < n.
void Fill_Constant_X(Diffraction_Pattern& pattern, int n);

// Puts y (and optionally x and sigma) into the record: allocates n =
// y.size() points (n_points := n) and copies the values in.  n = 0 fails
// as Allocate_Diffraction_Pattern does.
bool Store_Points(Diffraction_Pattern& pattern, std::span<const float> y);

// Reserve hint for a count taken from a header: no more values can follow
// than the text has bytes, so the hint never exceeds that.
std::size_t Reserve_Hint(const Line_Source& source, long long count);

// An integer count from a real expression, clamped into the int range
// (NaN gives 0): the readers compute counts as (last - first)/step + c.
int Clamp_Count(double value);

}  // namespace orbelin::patterns::detail
