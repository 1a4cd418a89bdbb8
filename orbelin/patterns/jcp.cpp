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
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

// One read of a file: where it comes from, what it fills, by which rules
// and with which message.
struct Jcp_Read {
  Line_Source& source;
  Diffraction_Pattern& p;
  const Read_Options& options;
  Read_Info* info;
  bool engine;
  std::string_view message;

  void fail(std::string_view field, std::string_view text) const {
    Fail(message, source, source.line_number(), field, text);
  }
};

// The keywords of the header the file gave (the engine keeps its own
// values for those it lacks).
struct Jcp_Header {
  bool have_first, have_last, have_step, have_count;
};

// The data block: for each data line its x, first point, line number and
// whether it gave its x; the intensities.
struct Jcp_Data {
  std::vector<float> x, y;
  std::vector<int> line_start, line_at;
  std::vector<bool> x_read;
  bool block = false;
};

// The data line of points j to j + 4 (of n): an x and up to five
// intensities.  The engine keeps what a faulty line gave before its faulty
// field and goes on with the next line.
bool read_data_line(const Jcp_Read& r, const Column_Layout& layout, int j, int n, Jcp_Data& d) {
  std::array<double, 6> v{};
  const auto wanted = static_cast<std::size_t>(1 + std::min(5, n - j));
  auto field = [&](int index) {
    return index == 0 ? "x of point " + std::to_string(j + 1)
                      : "intensity " + std::to_string(j + index);
  };
  std::size_t got = wanted;
  std::string_view data_line;
  if (!r.source.next(data_line)) {
    r.fail("data line of point " + std::to_string(j + 1), "end of file");
    return false;
  }
  Read_Fault fault;
  if (!Read_Column_Record(data_line, layout, std::span<double>(v.data(), wanted), fault)) {
    if (!r.engine) {
      r.fail(field(fault.index), Fault_Text(fault));
      return false;
    }
    got = static_cast<std::size_t>(fault.index);
    for (std::size_t k = got; k < wanted; ++k) v[k] = 0.0;
    if (r.info != nullptr && r.info->unread_lines++ == 0) {
      r.info->first_unread_line = r.source.line_number();
      r.info->first_unread_field = field(fault.index);
      r.info->first_unread_text = Fault_Text(fault);
    }
  }
  for (std::size_t k = 0; k < got; ++k) {
    if (!Within_Range(v[k], Single_Max, r.message, r.source, r.source.line_number(),
                      field(static_cast<int>(k))))
      return false;
  }
  d.line_start.push_back(j);
  d.line_at.push_back(r.source.line_number());
  d.x_read.push_back(got > 0);
  d.x.push_back(static_cast<float>(v[0]));
  for (int k = 0; k < 5 && j + k < n; ++k) d.y.push_back(static_cast<float>(v[1 + k]));
  if (r.info != nullptr) r.info->points_read += static_cast<int>(std::max<std::size_t>(got, 1) - 1);
  return true;
}

// The block after "## XYDATA= X++<Y..Y>": as many data lines as the count
// of points given before it needs.  One data block a file: a second one
// would put its points over the first one's x.
bool read_data_block(const Jcp_Read& r, const Jcp_Header& h, Jcp_Data& d) {
  if (d.block) {
    r.fail("## XYDATA= X++<Y..Y>", "a second data block");
    return false;
  }
  if (!h.have_count || r.p.n_points <= 0) {
    r.fail("## NPOINTS= before the data", h.have_count ? std::to_string(r.p.n_points) : "missing");
    return false;
  }
  if (Too_Many(r.source, r.p.n_points, r.options)) return false;
  const int n = r.p.n_points;
  d.y.reserve(Reserve_Hint(r.source, n));
  Column_Layout layout;
  layout.parse("(F9.3,1X,5F11.3)");
  for (int j = 0; j < n; j += 5)
    if (!read_data_line(r, layout, j, n, d)) return false;
  d.block = true;
  return true;
}

struct Jcp_Key {
  std::string_view key;
  int column;
  int what;  // 1 to 3 the conversion values, 4 first x, 5 last x, 6 step, 7 count
};

constexpr Jcp_Key Jcp_Keys[] = {
    {"##$WAVELENGTH ALPHA1=", 22, 1},
    {"##$WAVELENGTH ALPHA2=", 22, 2},
    {"##$INTENSITY RATIO ALPHA2/ALPHA1=", 34, 3},
    {"## FIRSTX=", 11, 4},
    {"## LASTX= ", 11, 5},
    {"## DELTAX=", 11, 6},
    {"## NPOINTS=", 12, 7},
};

// The value of keyword k on the line; the engine lists the keyword lines
// and passes over a value it cannot read.  False on a fault.
bool read_keyword(const Jcp_Read& r, Jcp_Header& h, const Jcp_Key& k, std::string_view line) {
  Diffraction_Pattern& p = r.p;
  const std::string_view value = line.size() >= static_cast<std::size_t>(k.column)
                                     ? line.substr(k.column - 1)
                                     : std::string_view();
  int got = 0;
  bool ok;
  if (k.what == 7) {
    ok = text::Read_List(value, std::span<int>(&p.n_points, 1), got);
    h.have_count = h.have_count || ok;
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
          p.x_min = v, h.have_first = true;
          break;
        case 5:
          p.x_max = v, h.have_last = true;
          break;
        default:
          p.step = v, h.have_step = true;
          break;
      }
    }
  }
  if (r.info != nullptr && r.engine) {
    Read_Info::Keyword_Line kl{std::string(k.key), ok, {}, {}, r.source.line_number()};
    const float values[] = {
        0.0f,    p.conversion[0], p.conversion[1], p.conversion[2],
        p.x_min, p.x_max,         p.step,          static_cast<float>(p.n_points)};
    kl.values[0] = values[k.what];
    if (!ok) kl.text = std::string(value);
    r.info->keywords.push_back(kl);
  }
  if (!ok && !r.engine) {
    r.fail(std::string(orbelin::text::Trim_Blanks_Tabs(k.key.substr(0, k.key.size() - (k.what == 5 ? 1 : 0)))) + " value",
           value);
    return false;
  }
  return true;
}

// The lines of the file up to "## END=": the title, the keywords and the
// data block.
bool read_lines(const Jcp_Read& r, Jcp_Header& h, Jcp_Data& d) {
  std::string_view line;
  for (bool first = true;; first = false) {
    if (!r.source.next(line)) {
      r.fail("## END=", "end of file");
      return false;
    }
    if (r.info != nullptr) r.info->header.emplace_back(line);
    if (first && !r.engine) Set_Text(r.p.title, line, Diffraction_Pattern::title_length);
    if (Starts_With(line, "## END=")) return true;
    if (r.engine && Starts_With(line, "## TITLE=")) {
      Set_Text(r.p.title, line.substr(9), Diffraction_Pattern::title_length);
      if (r.info != nullptr)
        r.info->keywords.push_back({"## TITLE=", true, {}, r.p.title, r.source.line_number()});
      continue;
    }
    if (Starts_With(line, "## XYDATA= X++<Y..Y>")) {
      if (!read_data_block(r, h, d)) return false;
      continue;
    }
    for (const Jcp_Key& k : Jcp_Keys) {
      if (!Starts_With(line, k.key)) continue;
      if (!read_keyword(r, h, k, line)) return false;
      break;
    }
  }
}

// The pattern from the data block: the x of every point (a step the header
// does not give comes from the x of the data lines; a line that did not
// give its x follows the line before it), the variances and the limits.
void store_pattern(const Jcp_Read& r, const Jcp_Header& h, Jcp_Data& d) {
  Diffraction_Pattern& p = r.p;
  const int n = static_cast<int>(d.y.size());
  if (!Store_Points(p, d.y)) return;
  if (!h.have_step)
    p.step = d.line_start.size() > 1
                 ? (d.x.back() - d.x.front()) / static_cast<float>(d.line_start.back())
                 : 0.0f;
  for (std::size_t l = 0; l < d.line_start.size(); ++l) {
    if (!d.x_read[l]) d.x[l] = l > 0 ? d.x[l - 1] + 5.0f * p.step : p.x_min;
    for (int k = 0; k < 5 && d.line_start[l] + k < n; ++k) {
      const int i = d.line_start[l] + k;
      p.x[i] = d.x[l] + static_cast<float>(k) * p.step;
      if (!std::isfinite(p.x[i])) {
        Fail(r.message, r.source, d.line_at[l], "x of point " + std::to_string(i + 1),
             "beyond single precision with the step");
        return;
      }
    }
  }
  if (!h.have_first) p.x_min = p.x[0];
  if (!h.have_last) p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  for (int i = 0; i < n; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  Set_Y_Limits(p);
}

}  // namespace

void Read_Pattern_JCP(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                      Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  const std::string_view message = engine ? " Error reading a profile JCP-DATA file: end of file!"
                                          : " Error reading a profile JCP-DATA file: end of file";
  p.constant_step = false;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  Jcp_Header h{engine, engine, engine, engine};
  if (!engine) {
    p.title.clear();
    p.x_min = p.x_max = p.step = 0;
    p.n_points = 0;
    p.conversion = {};
  }
  const Jcp_Read r{source, p, options, info, engine, message};
  Jcp_Data d;
  if (!read_lines(r, h, d)) return;
  if (!d.block) {
    r.fail("## XYDATA= X++<Y..Y>", "no data before ## END=");
    return;
  }
  store_pattern(r, h, d);
}

}  // namespace orbelin::patterns
