/*
 * Turns a pattern record into fixed-column text in three layouts. Each writer constructs a
 * Pattern_File, returns at once if it did not open, sends its lines through line() and finishes
 * with close(), which reports a failed write. Overflow is recognised by asterisks in a finished
 * line, so lines of free text are passed with numeric false to keep a title such as "run *" from
 * counting as one. The outcome stays in the shared Pattern_Error until something clears it, as the
 * next writer does, so a caller has to read it before then.
 */
#include "orbelin/patterns/pattern_writers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

namespace {

// One output file of a writer: writes the lines to a temporary file that
// replaces an earlier file of the name only once whole, and reports the
// outcome through Pattern_Error.
class Pattern_File {
 public:
  explicit Pattern_File(std::string_view file_name)
      : name_(text::Trim_Right(file_name)), out_(name_) {
    // Cleared ahead of the open check, so that an error left by an earlier call is not taken for
    // this file's.
    Pattern_Error.clear();
    Pattern_Error_Where = {};
    if (!out_.is_open())
      Pattern_Error.set(" Error opening the file: " + name_ + " for writing! " + out_.reason());
  }
  bool open() const { return out_.is_open(); }
  // Writes a line; a field of asterisks in it marks a value that did not fit.
  void line(const std::string& text, bool numeric = true) {
    if (numeric && text.find('*') != std::string::npos) too_high();
    out_ << text << '\n';
  }
  // Sets the message the first time only and lets the writing go on. It is also called directly by
  // writers that find an overflow in a line they pass as text.
  void too_high() {
    if (!overflow_)
      Pattern_Error.set(" Too high counts ... format error in the file: " + name_ + " at writing!");
    overflow_ = true;
  }
  void close() {
    if (out_.close() != text::Replace_Outcome::Done)
      Pattern_Error.set(" Error writing the file: " + name_ + ": " + out_.reason());
  }

 private:
  // Must stay declared before out_, which is constructed from it: members are initialised in the
  // order of their declaration.
  std::string name_;
  text::Replacing_File out_;
  bool overflow_ = false;
};

// A negative variance counts as 0, since its square root would be NaN: 25 gives 5, -4 gives 0.
float standard_deviation(float variance) { return std::sqrt(std::max(variance, 0.0f)); }

// Values `per_line` a line, each written by `field`.
template <class Field>
void value_lines(Pattern_File& f, int n, int per_line, Field field) {
  std::string line;
  for (int i = 0; i < n; ++i) {
    line += field(i);
    // The second condition writes out a short last line: 10 values at 8 a line give lines of 8 and
    // 2. With n = 0 the loop does not run and no line is written.
    if ((i + 1) % per_line == 0 || i + 1 == n) {
      f.line(line);
      line.clear();
    }
  }
}

}  // namespace

void Write_Pattern_XYS(std::string_view file_name, const Diffraction_Pattern& p,
                       std::span<const bool> excluded) {
  Pattern_File f(file_name);
  if (!f.open()) return;
  using text::Write_F;
  f.line("XYDATA", false);
  f.line("TITLE " + text::Trim_Right_String(p.title), false);
  f.line("COND: " + text::Trim_Right_String(p.kind) + "-" + text::Trim_Right_String(p.scat_var) + "-" + text::Trim_Right_String(p.instrument), false);
  f.line("FILE: " + text::Trim_Right_String(file_name), false);
  f.line("TEMP" + Write_F(p.t_sample, 10, 3) + Write_F(p.t_setting, 10, 3));
  // Passed as text because its numbers are constants that fit their fields, so there is no
  // overflow to look for.
  f.line("INTER " + Write_F(1.0, 8, 4) + Write_F(1.0, 8, 4) +
             text::Write_I(p.constant_step ? 2 : 0, 3) + Write_F(0.0, 8, 5) +
             " <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
         false);
  f.line("! MONITOR & N POINTS " + Write_F(p.monitor, 12, 2) + text::Write_I(p.n_points, 8));
  f.line("! Scatt. Var., Profile Intensity, Standard Deviation ", false);
  f.line("!     " + text::Write_A(p.scat_var, 10) + "        Y          Sigma ", false);
  // The smaller of the two counts keeps the loop inside y when n_points is larger than the array.
  // The same index is used for x and sigma, which need as many entries.
  const int n = std::min<int>(p.n_points, static_cast<int>(p.y.size()));
  for (int i = 0; i < n; ++i) {
    // The size test has to come first, as it keeps `excluded` from being read past its end; the
    // default empty span leaves out no point.
    if (static_cast<std::size_t>(i) < excluded.size() && excluded[i]) continue;
    f.line(Write_F(p.x[i], 14, 5) + Write_F(p.y[i], 14, 5) +
           Write_F(standard_deviation(p.sigma[i]), 14, 5));
  }
  f.close();
}

void Write_Pattern_Numor_Format(std::string_view file_name, const Diffraction_Pattern& p,
                                bool variances) {
  Pattern_File f(file_name);
  if (!f.open()) return;
  using text::Write_F;
  f.line(text::Trim_Right_String(p.title), false);
  f.line(text::Trim_Right_String(p.kind) + " " + text::Trim_Right_String(p.scat_var) +
         ", Wavelength (angstroms): " + Write_F(p.conversion[0], 10, 5));
  f.line("! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor", false);
  // Judged by the y_max stored in the record, not by the intensities written below. The warning is
  // sent as text, so too_high() is called explicitly to raise the error. The line comes before the
  // conditions line and moves everything after it down by one.
  if (p.y_max > 1e9f) {
    f.line(
        "!  Warning! Maximum number of counts above the allowed format " + Write_F(p.y_max, 16, 1),
        false);
    f.too_high();
  }
  f.line(text::Write_I(p.n_points, 6) + " " + Write_F(p.t_sample, 10, 3) +
         Write_F(p.t_setting, 10, 3) + text::Write_I(variances ? 1 : 0, 5) +
         Write_F(p.norm_monitor, 18, 1) + Write_F(p.monitor, 18, 1));
  f.line(Write_F(p.x_min, 12, 5) + Write_F(p.step, 12, 5) + Write_F(p.x_max, 12, 5));
  const int n = std::min<int>(p.n_points, static_cast<int>(p.y.size()));
  value_lines(f, n, 8, [&](int i) { return Write_F(p.y[i], 14, 2); });
  if (variances)
    value_lines(f, n, 8, [&](int i) { return Write_F(standard_deviation(p.sigma[i]), 14, 2); });
  f.close();
}

void Write_Pattern_Plain(std::string_view file_name, const Diffraction_Pattern& p) {
  Pattern_File f(file_name);
  if (!f.open()) return;
  using text::Write_F;
  // The title is text: asterisks in it are not an overflow.
  const std::string range =
      " " + Write_F(p.x_min, 14, 6) + " " + Write_F(p.step, 14, 6) + " " + Write_F(p.x_max, 14, 6);
  if (range.find('*') != std::string::npos) f.too_high();
  f.line(range + "  " + text::Trim_Right_String(p.title), false);
  const int n = std::min<int>(p.n_points, static_cast<int>(p.y.size()));
  value_lines(f, n, 10, [&](int i) {
    const float y = p.y[i];
    // The negated comparison also catches NaN, for which a plain y >= 1e9 test would be false;
    // neither it nor an infinity may reach lround, which has no defined result for them. The
    // asterisks make line() report the overflow. Counts from 1e8 up to 1e9 go on to Write_I, where
    // 100000000 has nine digits for eight columns.
    if (!(std::fabs(y) < 1e9f)) return std::string(8, '*');
    return text::Write_I(std::lround(y), 8);
  });
  f.close();
}

}  // namespace orbelin::patterns
