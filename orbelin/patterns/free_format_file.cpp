// The free-format pattern file: a header, a range line (or a BANK line) and
// the intensities in free format.
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

constexpr std::string_view problems_range =
    " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";

// BANK line: bank number and number of points in columns 5-41, first x and
// step in columns 47-90.
bool read_bank_line(std::string_view line, int& bank, int& n, float& first, float& step,
                    std::string& field) {
  // Both lists are read into local arrays and copied out only at the end, so a line that fails
  // leaves the caller's bank, count, first x and step as they were. In either list `got` picks the
  // number to blame: 0 means the first one failed, otherwise the second.
  std::array<int, 2> counts{};
  std::array<float, 2> range{};
  int got = 0;
  if (!text::Read_List(Columns(line, 5, 41), std::span<int>(counts), got)) {
    field = got == 0 ? "bank number of the BANK line (columns 5-41)"
                     : "number of points of the BANK line (columns 5-41)";
    return false;
  }
  if (!text::Read_List(Columns(line, 47, 90), std::span<float>(range), got)) {
    field = got == 0 ? "first x of the BANK line (columns 47-90)"
                     : "step of the BANK line (columns 47-90)";
    return false;
  }
  bank = counts[0];
  n = counts[1];
  first = range[0];
  step = range[1];
  return true;
}

// The intensities and the points.  n is the count the header gives.
// With the engine's rules the numbers left after them are counted into
// `info`.
void read_intensities(Line_Source& source, Diffraction_Pattern& p, long long n,
                      std::string_view message, const Read_Options& options, Read_Info* info = nullptr) {
  // The limit is checked before anything is read for n points.
  if (Too_Many(source, n, options)) return;
  std::vector<float> y;
  // With the library's rules a number after the last intensity means more
  // values than the range holds (a comma inside a number reads as two).
  Free_Surplus surplus;
  // Surplus numbers are counted only when the caller passes `info`. library_rules passes none, and
  // for it a number left over is an error.
  if (!Read_Free_Count(source, n, y, message, "intensity", Single_Max,
                       options.rules == Pattern_Rules::library, info != nullptr ? &surplus : nullptr))
    return;
  if (info != nullptr) {
    info->surplus_counts = surplus.count;
    info->surplus_line = surplus.line;
  }
  // The loop below indexes sigma up to n_points, so the points must have been stored first.
  if (!Store_Points(p, y)) return;
  // Sigma holds a variance, not a deviation: a count of -5 gives 5 and a count of 0 gives 1.
  for (int i = 0; i < p.n_points; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  Fill_Constant_X(p, p.n_points);
  Set_Y_Limits(p);
}

// Walks the header until a BANK line or a line starting with three numbers gives the range, then
// checks the range and reads the intensities. The title is not reset here, so the caller's title
// survives a header that offers none.
void library_rules(Line_Source& source, Diffraction_Pattern& p, Read_Info* info) {
  p.scat_var = "2theta";
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  p.x_min = p.x_max = p.step = 0;
  bool title_set = false;
  int header_lines = 0;
  std::string_view raw;
  for (;;) {
    if (!source.next(raw)) {
      Fail(" End of file *.dat", source, source.line_number(), "range line", "end of file");
      return;
    }
    // Keywords, comment marks and BANK are looked for after the leading blanks, so they may be
    // indented, and the columns of a BANK line then count from its B. The header copy and the
    // error texts keep the raw line.
    const std::string_view line = orbelin::text::Trim_Left_Blanks_Tabs(raw);
    if (info != nullptr) info->header.emplace_back(raw);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      // The keyword tests are not exclusive: one comment line may set several fields, each taking
      // the text after its own keyword.
      if (line.find("Legend_X") != std::string_view::npos)
        Set_Text(p.x_legend, orbelin::text::Trim_Left_Blanks_Tabs(After(line, "Legend_X")),
                 Diffraction_Pattern::legend_length);
      if (line.find("Legend_Y") != std::string_view::npos)
        Set_Text(p.y_legend, orbelin::text::Trim_Left_Blanks_Tabs(After(line, "Legend_Y")),
                 Diffraction_Pattern::legend_length);
      if (line.find("Scattering variable:") != std::string_view::npos)
        Set_Text(p.scat_var, orbelin::text::Trim_Left_Blanks_Tabs(After(line, "Scattering variable:")),
                 Diffraction_Pattern::scat_var_length);
      Keyword_Temperature(line, "TSAMP", p, info);
      if (line.find("TITLE") != std::string_view::npos) {
        // The text is not trimmed, so blanks after TITLE stay in the title. This replaces a title
        // taken from an earlier text line, and title_set keeps later text lines from replacing it
        // in turn.
        Set_Text(p.title, After(line, "TITLE"), Diffraction_Pattern::title_length);
        title_set = true;
      }
      // Comment lines leave the loop body here and are not counted towards the seven header lines.
      continue;
    }
    if (Starts_With(line, "BANK")) {
      int bank = 0, n = 0;
      std::string field;
      if (!read_bank_line(line, bank, n, p.x_min, p.step, field)) {
        Fail(problems_range, source, source.line_number(), field, raw);
        return;
      }
      if (info != nullptr) info->bank = bank;
      p.n_points = n;
      // The last x is n - 1 steps from the first: 3000 points from 1000 in steps of 5 end at 1000
      // + 2999 * 5 = 15995.
      p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
      break;
    }
    std::array<std::string, 10> words;
    int count = 0;
    text::Split_Words(line, words, count, 20);
    if (count > 2) {
      std::array<float, 3> reals{};
      std::array<int, 3> integers{};
      int found = 0;
      // Only the first three words are tried as numbers, so a title may follow them. If one is not
      // a number, the line is handled as header text below.
      text::GETNUM(words[0] + " " + words[1] + " " + words[2], reals, integers, found);
      if (found == 3 && !text::String_Error.flag) {
        p.x_min = reals[0];
        p.step = reals[1];
        p.x_max = reals[2];
        // A negative step is refused here too, with the same message.
        if (p.step <= 1.0e-6f) {
          Fail(" Error in Intensity file, Step value was zero!", source, source.line_number(),
               "step of the range line", raw);
          return;
        }
        // Rounding is needed because a step such as 0.05 is not exact in single precision: 90 /
        // 0.05 + 1 comes out just under 1801, and cutting it off would lose the last point.
        p.n_points =
            Clamp_Count(std::round((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.0));
        // The title: what follows the third word and the blank after it.
        std::size_t pos = 0;
        for (int w = 0; w < 3; ++w) {
          while (pos < line.size() && line[pos] == ' ') ++pos;
          while (pos < line.size() && line[pos] != ' ') ++pos;
        }
        // Just one blank is dropped, so further blanks before the title are kept as part of it.
        if (pos < line.size()) ++pos;
        const std::string_view rest = line.substr(std::min(pos, line.size()));
        // A title on the range line overrides any earlier one, even from TITLE; a blank rest
        // leaves the title alone.
        if (!Is_Blank(rest)) Set_Text(p.title, rest, Diffraction_Pattern::title_length);
        break;
      }
      Keyword_Temperature(line, "TSAMP", p, info);
    }
    if (!title_set) {
      Set_Text(p.title, line, Diffraction_Pattern::title_length);
      title_set = true;
    }
    // Seven text lines are accepted and the eighth fails, even if the range line would come next.
    if (++header_lines > 7) {
      Fail(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !", source,
           source.line_number(), "header line", raw);
      return;
    }
  }
  // At least 11 points are required, for BANK lines as well: 10 0.1 10.9 gives 10 points and is
  // refused, 10 1 20 gives 11 and passes.
  if (p.n_points <= 10 || p.x_min > p.x_max || p.step > p.x_max) {
    Fail(problems_range, source, source.line_number(), "range of the pattern",
         source.line(source.line_number()));
    return;
  }
  // Default options go in here, so the point limit of the caller's options has no effect under the
  // library's rules.
  read_intensities(source, p, p.n_points,
                   " Error in Intensity file, Number of intensities values is wrong!!",
                   Read_Options{});
}

// Looks for the first line that starts with three numbers or with BANK. Unlike library_rules it
// leaves the title alone, does not search comments for keywords, and recognises comment marks and
// BANK only in column 1.
void engine_rules(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                  Read_Info* info) {
  p.x_max = 0;
  int tried = 0;
  std::string_view line;
  for (;;) {
    if (!source.next(line)) {
      Fail(" End of file *.DAT ", source, source.line_number(), "range line", "end of file");
      return;
    }
    if (info != nullptr) info->header.emplace_back(line);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (Starts_With(line, "BANK")) {
      int bank = 0, n = 0;
      std::string field;
      if (!read_bank_line(line, bank, n, p.x_min, p.step, field)) {
        Fail(Engine_Error, source, source.line_number(), field, line);
        return;
      }
      // The comma joins both assignments into one statement, so both depend on the null check.
      if (info != nullptr) info->bank = bank, info->range_line = source.line_number();
      p.n_points = n;
      p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
      break;
    }
    std::array<float, 3> range{};
    int got = 0;
    // The list may be separated by commas and followed by other text, such as a TSAMP entry, which
    // is picked up from the same line.
    if (text::Read_List(line, std::span<float>(range), got)) {
      p.x_min = range[0];
      p.step = range[1];
      p.x_max = range[2];
      Keyword_Temperature(line, "TSAMP", p, info);
      // Written as a negation so that a step that is not a number is refused as well.
      if (!(p.step > 0.0f)) {
        Fail(Engine_Error, source, source.line_number(), "step of the range line", line);
        return;
      }
      // The extra 0.5 does the work of rounding once the fraction is dropped: 10 1 20 gives 11.5
      // and so 11 points.
      p.n_points = Clamp_Count((static_cast<double>(p.x_max) - p.x_min) / p.step + 1.5);
      if (info != nullptr) info->range_line = source.line_number();
      break;
    }
    if (++tried >= 8) {
      Fail(Engine_Error, source, source.line_number(), "range line (first x, step, last x)", line);
      return;
    }
  }
  // One point is enough here, against 11 in library_rules. A last x well below the first gives a
  // count below 1: 10 1 5 gives -3.
  if (p.n_points < 1) {
    Fail(Engine_Error, source, source.line_number(), "number of points",
         std::to_string(p.n_points));
    return;
  }
  read_intensities(source, p, p.n_points, Engine_Error, options, info);
}

}  // namespace

void Read_Pattern_Free_Format(Line_Source& source, Diffraction_Pattern& pattern,
                              const Read_Options& options, Read_Info* info) {
  // The error state is global and must be cleared first, since callers judge this read by
  // Pattern_Error alone.
  Init_Err_Pattern();
  if (options.rules == Pattern_Rules::engine)
    engine_rules(source, pattern, options, info);
  else
    library_rules(source, pattern, info);
}

}  // namespace orbelin::patterns
