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
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns::detail {

// Messages several layouts share, exactly as the suite writes them.
inline constexpr std::string_view Instr_Error =
    " Error in Intensity file, check your instr parameter!";
// The same with two blanks after "in", as some layouts write it.
inline constexpr std::string_view Instr_Error2 =
    " Error in  Intensity file, check your instr parameter!";
inline constexpr std::string_view Engine_Error =
    " Error on Intensity file, check your instr parameter! ";
inline constexpr std::string_view No_Points =
    " Error in Intensity file, Number of points negative or zero!";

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

bool Starts_With(std::string_view text, std::string_view prefix);
bool Is_Blank(std::string_view text);
// Columns first..last (1-based, inclusive) of the line; the part the line has.
std::string_view Columns(std::string_view line, int first, int last);
// The text after the first occurrence of key; npos-safe (empty when absent).
std::string_view After(std::string_view text, std::string_view key);

// x[i] = x_min + i * step for i < n.
void Fill_Constant_X(Diffraction_Pattern& pattern, int n);

// True for a header line that says the intensities were multiplied by the
// bin widths ("with Y multiplied by the bin widths.", any case).
bool States_Y_Times_Bin_Width(std::string_view line);
// Counts per bin back to counts per unit of x: y[i] over the width of point
// i's bin, the variance over its square (then floored; a variance of 0, a
// point without a measurement, stays 0), the width being
// x[i+1] - x[i] and, for the last point, the width before it.  x holds at
// least two increasing values, one per point (in double precision: on a
// time-of-flight scale a single-precision difference loses digits).
// Returns the 0-based index of the first point whose value per unit of x
// single precision cannot hold (a bin of almost no width), -1 when none.
int Divide_By_Bin_Widths(std::span<const double> x, std::span<float> y, std::span<float> variance);
// The narrowest and the widest of the bin widths Divide_By_Bin_Widths
// divides by (both 0 for fewer than two values of x).
void Bin_Width_Range(std::span<const double> x, double& narrowest, double& widest);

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

// A layout from its format text (the readers' formats are all valid).
Column_Layout Layout(std::string_view format);

// True, with " Too many points " reported, when n exceeds the caller's
// largest number of points (options.max_points, when set).
bool Too_Many(const Line_Source& source, long long n, const Read_Options& options);

// The value after `key` in the line read as t_sample (0 when it is not a
// number); false, nothing changed, when the line lacks the key.
bool Keyword_Temperature(std::string_view line, std::string_view key, Diffraction_Pattern& pattern,
                         Read_Info* info);

// The largest value a single-precision record holds, and the largest
// standard deviation whose square (the variance stored) it holds.
inline constexpr double Single_Max = 3.4028234663852886e38;
inline constexpr double Deviation_Max = 1.8446743e19;

// True for an item written as a number would be (a digit, a sign or a
// point first) or as "nan" / "inf" in any case: a line that begins with
// such items is data, damaged when it cannot be read, not a text line.
bool Written_As_Number(std::string_view item);

// Fails naming the line and field when |value| > limit (or is not a
// number): the value does not fit the record.
bool Within_Range(double value, double limit, std::string_view message, const Line_Source& source,
                  int line, std::string_view field);

// n values free format (one read over as many lines as they need), or n
// values in the fixed columns of `columns` (its fields a line); a fault is
// reported with the message and the field `what` and the value's number.
// A value above `limit` in size is refused the same way.  With `exact`, a
// number left on the line of the last of the n values means that the file
// holds more values than its count (a comma inside a number, "1,000", reads
// as two and shifts the values after it): it is refused, naming the line.
// With `surplus`, the numbers that follow the n values (on the rest of the
// line of the last one and on the lines after it, up to the first item that
// is not a number) are counted into its `count`, the line of the first of
// them into its `line` (0 when there is none); the source stays where the
// n values end.
struct Free_Surplus {
  long long count = 0;
  int line = 0;
};
bool Read_Free_Count(Line_Source& source, long long n, std::vector<float>& out,
                     std::string_view message, std::string_view what, double limit = Single_Max,
                     bool exact = false, Free_Surplus* surplus = nullptr);
bool Read_Fixed_Count(Line_Source& source, const Column_Layout& columns, long long n,
                      std::vector<float>& out, std::string_view message, std::string_view what,
                      double limit = Single_Max);
// n (contributions, intensity) pairs in the columns of `pairs`; 0 or fewer
// contributions count as 1.
bool Read_Pairs(Line_Source& source, const Column_Layout& pairs, long long n, std::vector<float>& y,
                std::vector<int>& counters, std::string_view message);
// A fault in (contributions, intensity) pairs, the first of the read being
// point `done` + 1.
void Fail_Pair(std::string_view message, const Line_Source& source, const Read_Fault& fault,
               long long done);

// Opens a pattern file by name into the source: " The file <name> doesn't
// exist" when it does not, `open_message` + name when it cannot be read (a
// folder included); `name` is the name without trailing blanks.
bool Open_Pattern_File(std::string_view file_name, std::string_view open_message,
                       Line_Source& source, std::string& name);

}  // namespace orbelin::patterns::detail
