// The "##" keyword layout (.JCP): keyword lines give the wavelengths, first
// and last x, step and number of points; "## XYDATA= X++<Y..Y>" opens a
// block of lines with one x and five intensities; "## END=" closes the file.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/list_input.h"

namespace orbelin::patterns {

using namespace detail;

void Read_Pattern_JCP(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                      Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message = engine ? " Error reading a profile JCP-DATA file: end of file!"
                                          : " Error reading a profile JCP-DATA file: end of file";
  p.constant_step = false;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  bool have_first = engine, have_last = engine, have_step = engine, have_count = engine;
  if (!engine) {
    p.title.clear();
    p.x_min = p.x_max = p.step = 0;
    p.n_points = 0;
    p.conversion = {};
  }
  Column_Layout data;
  data.parse("(F9.3,1X,5F11.3)");
  std::vector<float> x, y;               // x of the first point of each data line
  std::vector<int> line_start, line_at;  // first point and line number of each data line
  std::vector<bool> x_read;              // whether the line gave its x
  bool block = false;
  std::string_view line;
  for (bool first = true;; first = false) {
    if (!source.next(line)) {
      Fail(message, source, source.line_number(), "## END=", "end of file");
      return;
    }
    if (info != nullptr) info->header.emplace_back(line);
    if (first && !engine) Set_Text(p.title, line, Diffraction_Pattern::title_length);
    if (Starts_With(line, "## END=")) break;
    if (engine && Starts_With(line, "## TITLE=")) {
      Set_Text(p.title, line.substr(9), Diffraction_Pattern::title_length);
      if (info != nullptr)
        info->keywords.push_back({"## TITLE=", true, {}, p.title, source.line_number()});
      continue;
    }
    if (Starts_With(line, "## XYDATA= X++<Y..Y>")) {
      // One data block a file: a second one would put its points over the
      // first one's x.
      if (block) {
        Fail(message, source, source.line_number(), "## XYDATA= X++<Y..Y>", "a second data block");
        return;
      }
      if (!have_count || p.n_points <= 0) {
        Fail(message, source, source.line_number(), "## NPOINTS= before the data",
             have_count ? std::to_string(p.n_points) : "missing");
        return;
      }
      if (Too_Many(source, p.n_points, options)) return;
      const int n = p.n_points;
      y.reserve(Reserve_Hint(source, n));
      Read_Fault fault;
      for (int j = 0; j < n; j += 5) {
        std::array<double, 6> v{};
        const auto wanted = static_cast<std::size_t>(1 + std::min(5, n - j));
        auto field = [&](int index) {
          return index == 0 ? "x of point " + std::to_string(j + 1)
                            : "intensity " + std::to_string(j + index);
        };
        std::size_t got = wanted;
        std::string_view data_line;
        if (!source.next(data_line)) {
          Fail(message, source, source.line_number(), "data line of point " + std::to_string(j + 1),
               "end of file");
          return;
        }
        if (!Read_Column_Record(data_line, data, std::span<double>(v.data(), wanted), fault)) {
          // The engine keeps what the line gave before its faulty field and
          // goes on with the next line.
          if (!engine) {
            Fail(message, source, source.line_number(), field(fault.index), Fault_Text(fault));
            return;
          }
          got = static_cast<std::size_t>(fault.index);
          for (std::size_t k = got; k < wanted; ++k) v[k] = 0.0;
          if (info != nullptr && info->unread_lines++ == 0) {
            info->first_unread_line = source.line_number();
            info->first_unread_field = field(fault.index);
            info->first_unread_text = Fault_Text(fault);
          }
        }
        for (std::size_t k = 0; k < got; ++k) {
          if (!Within_Range(v[k], Single_Max, message, source, source.line_number(),
                            field(static_cast<int>(k))))
            return;
        }
        line_start.push_back(j);
        line_at.push_back(source.line_number());
        x_read.push_back(got > 0);
        x.push_back(static_cast<float>(v[0]));
        for (int k = 0; k < 5 && j + k < n; ++k) y.push_back(static_cast<float>(v[1 + k]));
        if (info != nullptr)
          info->points_read += static_cast<int>(std::max<std::size_t>(got, 1) - 1);
      }
      block = true;
      continue;
    }
    struct Key {
      std::string_view key;
      int column;
      int what;
    };
    static constexpr Key keys[] = {
        {"##$WAVELENGTH ALPHA1=", 22, 1},
        {"##$WAVELENGTH ALPHA2=", 22, 2},
        {"##$INTENSITY RATIO ALPHA2/ALPHA1=", 34, 3},
        {"## FIRSTX=", 11, 4},
        {"## LASTX= ", 11, 5},
        {"## DELTAX=", 11, 6},
        {"## NPOINTS=", 12, 7},
    };
    for (const auto& k : keys) {
      if (!Starts_With(line, k.key)) continue;
      const std::string_view value = line.size() >= static_cast<std::size_t>(k.column)
                                         ? line.substr(k.column - 1)
                                         : std::string_view();
      int got = 0;
      bool ok;
      if (k.what == 7) {
        ok = text::Read_List(value, std::span<int>(&p.n_points, 1), got);
        have_count = have_count || ok;
      } else {
        float v = 0;
        ok = text::Read_List(value, std::span<float>(&v, 1), got);
        if (ok) {
          switch (k.what) {
            case 1:
              p.conversion[0] = v;
              break;
            case 2:
              p.conversion[1] = v;
              break;
            case 3:
              p.conversion[2] = v;
              break;
            case 4:
              p.x_min = v, have_first = true;
              break;
            case 5:
              p.x_max = v, have_last = true;
              break;
            default:
              p.step = v, have_step = true;
              break;
          }
        }
      }
      if (info != nullptr && engine) {
        Read_Info::Keyword_Line kl{std::string(k.key), ok, {}, {}, source.line_number()};
        const float values[] = {
            0.0f,    p.conversion[0], p.conversion[1], p.conversion[2],
            p.x_min, p.x_max,         p.step,          static_cast<float>(p.n_points)};
        kl.values[0] = values[k.what];
        if (!ok) kl.text = std::string(value);
        info->keywords.push_back(kl);
      }
      // The engine passes over a value it cannot read.
      if (!ok && !engine) {
        Fail(message, source, source.line_number(),
             std::string(Trim(k.key.substr(0, k.key.size() - (k.what == 5 ? 1 : 0)))) + " value",
             value);
        return;
      }
      break;
    }
  }
  if (!block) {
    Fail(message, source, source.line_number(), "## XYDATA= X++<Y..Y>", "no data before ## END=");
    return;
  }
  const int n = static_cast<int>(y.size());
  if (!Store_Points(p, y)) return;
  // A step the header does not give comes from the x of the data lines.
  if (!have_step)
    p.step = line_start.size() > 1 ? (x.back() - x.front()) / static_cast<float>(line_start.back())
                                   : 0.0f;
  for (std::size_t l = 0; l < line_start.size(); ++l) {
    // A line that did not give its x follows the line before it.
    if (!x_read[l]) x[l] = l > 0 ? x[l - 1] + 5.0f * p.step : p.x_min;
    for (int k = 0; k < 5 && line_start[l] + k < n; ++k) {
      const int i = line_start[l] + k;
      p.x[i] = x[l] + static_cast<float>(k) * p.step;
      if (!std::isfinite(p.x[i])) {
        Fail(message, source, line_at[l], "x of point " + std::to_string(i + 1),
             "beyond single precision with the step");
        return;
      }
    }
  }
  if (!have_first) p.x_min = p.x[0];
  if (!have_last) p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  for (int i = 0; i < n; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  Set_Y_Limits(p);
}

}  // namespace orbelin::patterns
