// The Nx02 and Nx13 layout: three header lines, a record of counting
// conditions, the number of points and (contributions, intensity) pairs.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

using namespace detail;

// Reads strictly in file order and returns at the first fault, so after a failure p may hold the
// new title and counting conditions while the points are not yet stored. The engine and library
// rules differ in which header fields count, in the record's layout, in the item after the data
// and in the error text.
void Read_Pattern_Nx02(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                       Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  std::array<std::string_view, 3> head;
  for (int k = 0; k < 3; ++k) {
    if (!source.next(head[k])) {
      Fail(engine ? Engine_Error : Instr_Error2, source, source.line_number(),
           "header line " + std::to_string(k + 1), "end of file");
      return;
    }
    if (info != nullptr) info->header.emplace_back(head[k]);
  }
  if (engine) {
    // (I5) number of sets; (1X,A18,A10,A) two texts and the title; free
    // format: an integer and the run number.
    long long sets = 0;
    std::array<int, 2> numbers{};
    int got = 0;
    if (!text::Read_I(Columns(head[0], 1, 5), sets)) {
      Fail(Engine_Error, source, 1, "number of sets (columns 1-5)", head[0]);
      return;
    }
    // got tells how far the list went: 0 means the first integer failed, 1 means only the run
    // number did. The first integer must be present but is not kept.
    if (!text::Read_List(head[2], std::span<int>(numbers), got)) {
      Fail(Engine_Error, source, 3, got == 0 ? "first integer" : "run number", head[2]);
      return;
    }
    if (info != nullptr) {
      info->sets = static_cast<int>(sets);
      info->numor = numbers[1];
    }
    // 1X, A18 and A10 take 29 characters, so the title starts at column 30; a shorter line gives
    // an empty title.
    Set_Text(p.title, head[1].size() > 29 ? head[1].substr(29) : std::string_view(),
             Diffraction_Pattern::title_length);
  } else {
    std::string title(text::Trim_Right(head[1]));
    Set_Text(p.title, title + " " + std::string(text::Trim_Right(head[2])),
             Diffraction_Pattern::title_length);
  }
  // Repeats count as separate values: this layout gives 6 and the next one 12, which is why v has
  // room for 12.
  static const Column_Layout conditions = Layout("(F13.0,10X,F8.3,45X,4F9.3)");
  static const Column_Layout parameters = Layout("(F13.0,F9.0,1X,10(F8.3,1X))");
  std::array<double, 12> v{};
  Read_Fault fault;
  const Column_Layout& record = engine ? parameters : conditions;
  if (!Read_Column_Values(source, record, std::span<double>(v.data(), record.fields.size()),
                          fault)) {
    Fail_Read(engine ? Engine_Error : Instr_Error, source, fault, "counting-conditions value");
    return;
  }
  if (engine) {
    // Two values come before the group of ten, so v[2] is the group's first, v[8] its seventh and
    // v[11] its last.
    p.x_min = static_cast<float>(v[2]);
    p.step = static_cast<float>(v[8]);
    p.t_sample = static_cast<float>(v[11]);
    if (info != nullptr)
      for (int k = 0; k < 12; ++k) info->parameters[k] = static_cast<float>(v[k]);
  } else {
    // v[4] is read with the rest of the record but not stored.
    p.monitor = static_cast<float>(v[0]);
    p.x_min = static_cast<float>(v[1]);
    p.step = static_cast<float>(v[2]);
    p.t_setting = static_cast<float>(v[3]);
    p.t_sample = static_cast<float>(v[5]);
  }
  std::string_view line;
  long long n = 0;
  if (!source.next(line) || !text::Read_I(Columns(line, 1, 4), n)) {
    Fail(engine ? Engine_Error : Instr_Error, source, source.line_number(),
         "number of points (columns 1-4)", source.at_end() && line.empty() ? "end of file" : line);
    return;
  }
  if (engine && info != nullptr)
    info->point_text = std::string(line.size() > 4 ? line.substr(4) : "");
  // Set before the sign test, so a rejected count still shows in the record.
  p.n_points = static_cast<int>(std::clamp<long long>(n, INT32_MIN, INT32_MAX));
  if (n <= 0) {
    Fail(engine ? Engine_Error
                : std::string_view(" Error in Intensity file, Number of points negative or zero!"),
         source, source.line_number(), "number of points", line);
    return;
  }
  if (Too_Many(source, n, options)) return;
  static const Column_Layout pairs = Layout("(10(I2,F8.0))");
  std::vector<float> y;
  std::vector<int> counters;
  if (!Read_Pairs(source, pairs, n, y, counters, engine ? Engine_Error : Instr_Error2)) return;
  // n points span n - 1 steps: 101 points from 10 in steps of 0.1 end at 20.
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  // The item after the data: the engine's bank number (I10), any word for
  // the library; the file must hold it.
  if (engine) {
    long long bank = 0;
    if (!source.next(line) || !text::Read_I(Columns(line, 1, 10), bank)) {
      Fail(Engine_Error, source, source.line_number(), "bank number (columns 1-10)",
           line.empty() ? "end of file" : line);
      return;
    }
    if (info != nullptr) info->bank = static_cast<int>(bank);
  } else {
    // Blank lines before the item are passed over; only its presence matters.
    bool found = false;
    while (source.next(line)) {
      if (!Is_Blank(line)) {
        found = true;
        break;
      }
    }
    if (!found) {
      Fail(Instr_Error, source, source.line_number(), "item after the data", "end of file");
      return;
    }
  }
  if (!Store_Points(p, y)) return;
  // The engine's replacement of low intensities has to come before the variance, which is taken
  // from the stored y. With 2 contributions, an intensity of -5 gives y 1 and variance 0.5 for the
  // engine, but y -5 and variance 2.5 for the library.
  for (int i = 0; i < p.n_points; ++i) {
    if (engine && p.y[i] <= 1e-5f) p.y[i] = 1.0f;
    p.sigma[i] = Variance_Floor(std::fabs(p.y[i]) / static_cast<float>(counters[i]));
  }
  Fill_Constant_X(p, p.n_points);
  // Follows the loop above so that y_min and y_max see the replaced intensities.
  Set_Y_Limits(p);
  if (info != nullptr) info->counters = counters;
}

}  // namespace orbelin::patterns
