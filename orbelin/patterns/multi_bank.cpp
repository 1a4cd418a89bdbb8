// Multi-bank time-of-flight text files: a header, then for each detector
// bank a BANK line followed by lines of x, y and standard deviation.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "orbelin/patterns/pattern_readers.h"
#include "orbelin/patterns/read_pattern_file.h"
#include "orbelin/patterns/reader_support.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::patterns {

using namespace detail;

namespace {

constexpr std::string_view isis_error = " Error reading an ISIS profile DATA file";
constexpr std::string_view engine_reader_error = " Error reading a profile DATA file:";

bool is_comment(std::string_view line) {
  return !line.empty() && (line[0] == '!' || line[0] == '#');
}

float first_value(std::string_view text, bool& ok) {
  std::array<float, 1> v{};
  int got = 0;
  ok = text::Read_List(text, std::span<float>(v), got);
  return v[0];
}

// The x of a data line in double precision, the single-precision value
// read being `x` (the widths of bins on a time-of-flight scale need the
// digits a float difference loses); `x` itself when the first item reads
// otherwise.
double precise_x(std::string_view line, float x) {
  std::size_t pos = 0;
  std::string_view item;
  double d = 0;
  if (text::Next_List_Item(line, pos, item) && text::Parse_Real(item, d) &&
      static_cast<float>(d) == x)
    return d;
  return x;
}

// Counts per bin of width w (> 0) to counts per unit of x, in double
// precision: false, leaving y and the variance s as they were, when either
// leaves single precision (a bin of almost no width).
bool divide_by_width(float& y, float& s, double w) {
  const double v = y / w, var = s / (w * w);
  if (!(std::fabs(v) <= Single_Max && var <= Single_Max)) return false;
  y = static_cast<float>(v);
  s = Variance_Floor(static_cast<float>(var));
  return true;
}

// The intensity and standard deviation of a line times the intensity
// factor, refused (naming the line and the point) when the product or the
// square of the deviation leaves single precision.
bool scaled(float factor, float y, float e, std::string_view message, const Line_Source& source,
            const std::string& point, double& y_out, double& e_out) {
  y_out = static_cast<double>(factor) * y;
  e_out = static_cast<double>(factor) * e;
  return Within_Range(y_out, Single_Max, message, source, source.line_number(),
                      "intensity of " + point + " times the factor") &&
         Within_Range(e_out, Deviation_Max, message, source, source.line_number(),
                      "standard deviation of " + point + " times the factor");
}

// The points of one bank as read: x, y and the variances, the x in double
// precision for the bin widths (counts per bin only), the sum of the
// variances the lines gave and the sum of the steps between the points.
struct Bank_Points {
  std::vector<float> x, y, s;
  std::vector<double> xd;
  double variances = 0, steps = 0;
};

// The points into the record, with x_min, x_max and the mean step.
bool store_bank(Diffraction_Pattern& p, const Bank_Points& b) {
  if (!Store_Points(p, b.y)) return false;
  std::copy(b.x.begin(), b.x.end(), p.x.begin());
  std::copy(b.s.begin(), b.s.end(), p.sigma.begin());
  const int n = p.n_points;
  p.x_min = b.x.front();
  p.x_max = b.x.back();
  p.step = n > 1 ? static_cast<float>(b.steps / (n - 1)) : 0.0f;
  return true;
}

// ------------------------------------------------ all banks (library rules)

// What the header of an ISIS file says for all its banks: the intensity
// factor, RALF binning (in the first BANK line) and whether the
// intensities are counts per bin.
struct Isis_Header {
  float factor = 1000.0f;
  bool ralf = false, stated = false;
};

// The banks of the file after the cursor: every line that begins with BANK
// opens one.  The cursor is left where it was.
int count_banks(Line_Source& source) {
  const int start = source.line_number();
  int banks = 0;
  std::string_view line;
  while (source.next(line))
    if (Starts_With(line, "BANK")) ++banks;
  source.seek(start);
  return banks;
}

// The header through the first BANK line: the title, the intensity factor,
// the binning of the first bank and whether the intensities are counts per
// bin.
bool read_isis_header(Line_Source& source, std::span<Diffraction_Pattern> patterns,
                      Isis_Header& header) {
  std::string_view line;
  for (bool first = true; source.next(line); first = false) {
    if (first && !patterns.empty())
      Set_Text(patterns[0].title, line, Diffraction_Pattern::title_length);
    if (Starts_With(line, "BANK")) {
      header.ralf = line.find("RALF") != std::string_view::npos;
      break;
    }
    if (States_Y_Times_Bin_Width(line)) header.stated = true;
    const std::size_t k = line.find("fac_y");
    if (k != std::string_view::npos) {
      bool ok = false;
      const float f = first_value(line.substr(k + 5), ok);
      if (!ok || !(f > 0.0f)) {
        Fail(isis_error, source, source.line_number(), "fac_y", line.substr(k + 5));
        return false;
      }
      header.factor = f;
    }
  }
  return true;
}

// The data lines of bank g (0-based) up to the next BANK line; a blank line
// (RALF) or a line of zeros ends the data, the lines after it up to the next
// bank are passed over.
bool read_isis_points(Line_Source& source, int g, const Isis_Header& header, bool per_bin,
                      Bank_Points& b) {
  const float factor = header.factor;
  auto& x = b.x;
  std::string_view line;
  bool ended = false;
  while (source.next(line)) {
    if (Starts_With(line, "BANK")) break;
    if (ended || is_comment(line)) continue;  // after the end of the data: up to the next bank
    if (Is_Blank(line)) {
      if (header.ralf) ended = true;
      continue;
    }
    std::array<float, 3> v{};
    int got = 0;
    std::string_view bad;
    if (!text::Read_List(line, std::span<float>(v), got, &bad)) {
      Fail(isis_error, source, source.line_number(),
           "point " + std::to_string(x.size() + 1) + " of bank " + std::to_string(g + 1),
           bad.empty() ? line : bad);
      return false;
    }
    if (std::fabs(v[0]) < 0.1f && v[1] < 0.1f && v[2] < 0.1f) {
      ended = true;
      continue;
    }
    if (per_bin) {
      if (!x.empty() && !(v[0] > x.back())) {
        Fail(isis_error, source, source.line_number(),
             "x of point " + std::to_string(x.size() + 1) + " of bank " + std::to_string(g + 1),
             "not above the x before it");
        return false;
      }
      b.xd.push_back(precise_x(line, v[0]));
    }
    double yy = 0, e = 0;
    if (!scaled(factor, v[1], v[2], isis_error, source,
                "point " + std::to_string(x.size() + 1) + " of bank " + std::to_string(g + 1), yy,
                e))
      return false;
    const auto var = static_cast<float>(e * e);
    b.variances += var;
    x.push_back(v[0]);
    b.y.push_back(static_cast<float>(yy));
    b.s.push_back(var >= 0.1f ? var : factor);
    if (x.size() > 1) b.steps += static_cast<double>(x.back()) - x[x.size() - 2];
  }
  return true;
}

// RALF binning: the x values are bin boundaries, the values become counts
// per unit of x, each point is its bin's centre and the last boundary is no
// point.
bool isis_ralf_per_unit_of_x(const Line_Source& source, int bank_line, int g, Bank_Points& b) {
  auto& x = b.x;
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    const float w = x[i + 1] - x[i];
    if (!(w > 0.0f)) {
      Fail(isis_error, source, bank_line,
           "x of point " + std::to_string(i + 2) + " of bank " + std::to_string(g + 1),
           "not above the x before it");
      return false;
    }
    if (!divide_by_width(b.y[i], b.s[i], w)) {
      Fail(isis_error, source, bank_line,
           "intensity per unit of x of point " + std::to_string(i + 1) + " of bank " +
               std::to_string(g + 1),
           "too large for its bin width");
      return false;
    }
  }
  if (!x.empty()) {
    b.steps -= x.size() > 1 ? static_cast<double>(x.back()) - x[x.size() - 2] : 0.0;
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
      x[i] = static_cast<float>(0.5 * (static_cast<double>(x[i]) + x[i + 1]));
    x.pop_back();
    b.y.pop_back();
    b.s.pop_back();
  }
  return true;
}

// Counts per bin (the header's statement) back to counts per unit of x.
bool isis_divide_by_bin_widths(const Line_Source& source, int bank_line, int g, Bank_Points& b) {
  if (b.y.size() < 2) {
    Fail(isis_error, source, bank_line, "bank " + std::to_string(g + 1),
         "one point has no bin width to divide by");
    return false;
  }
  const int wide = Divide_By_Bin_Widths(b.xd, b.y, b.s);
  if (wide >= 0) {
    Fail(isis_error, source, bank_line,
         "intensity per unit of x of point " + std::to_string(wide + 1) + " of bank " +
             std::to_string(g + 1),
         "too large for its bin width");
    return false;
  }
  return true;
}

// Bank g (0-based), its BANK line just read, into p.
bool read_isis_bank(Line_Source& source, Diffraction_Pattern& p, int g, const Isis_Header& header) {
  const int bank_line = source.line_number();
  const bool per_bin = header.stated && !header.ralf;
  Bank_Points b;
  if (!read_isis_points(source, g, header, per_bin, b)) return false;
  if (header.ralf && !isis_ralf_per_unit_of_x(source, bank_line, g, b)) return false;
  if (b.y.empty()) {
    Fail(" Error in Intensity file, no points in bank " + std::to_string(g + 1), source, bank_line,
         "bank " + std::to_string(g + 1), "no data line");
    return false;
  }
  if (per_bin) {
    if (!isis_divide_by_bin_widths(source, bank_line, g, b)) return false;
    p.divided_by_bin_width = true;
  }
  if (!store_bank(p, b)) return false;
  if (b.variances < 0.1)
    for (int i = 0; i < p.n_points; ++i) p.sigma[i] = Count_Variance(p.y[i]);
  Set_Y_Limits(p);
  return true;
}

// ---------------------------------------------- one bank (engine rules)

// The title line: "T=" ... "K" gives the sample temperature.
void read_title_temperature(std::string_view line, Diffraction_Pattern& p, Read_Info& state) {
  const std::size_t t = line.find("T=");
  const std::size_t k = line.rfind('K');
  if (t != std::string_view::npos && k != std::string_view::npos && k > t + 2) {
    bool ok = false;
    const float temperature = first_value(line.substr(t + 2, k - t - 2), ok);
    if (ok && temperature > 0) {
      p.t_sample = temperature;
      state.temperature_read = true;
    }
  }
}

// The keywords of a header line after the title: "fac_y" (the intensity
// factor, above 0), "Instrument:", "Run number :" (the run number after the
// instrument's name), "TEMP2" or else "TSAMP" (the sample temperature).
bool read_header_keywords(const Line_Source& source, std::string_view line, Diffraction_Pattern& p,
                          Read_Info& state) {
  bool ok = false;
  std::size_t at;
  if ((at = line.find("fac_y")) != std::string_view::npos) {
    const float f = first_value(line.substr(at + 5), ok);
    if (!ok || !(f > 0.0f)) {
      Fail(engine_reader_error, source, source.line_number(), "fac_y", line.substr(at + 5));
      return false;
    }
    state.intensity_factor = f;
  }
  if ((at = line.find("Instrument:")) != std::string_view::npos)
    state.instrument = std::string(orbelin::text::Trim_Blanks_Tabs(line.substr(at + 11)));
  if ((at = line.find("Run number :")) != std::string_view::npos && !state.instrument.empty()) {
    const std::size_t name = line.find(state.instrument, at);
    if (name != std::string_view::npos) {
      int numor = 0, got = 0;
      std::string_view digits = line.substr(name + state.instrument.size());
      if (text::Read_List(digits, std::span<int>(&numor, 1), got)) state.numor = numor;
    }
  }
  if ((at = line.find("TEMP2")) != std::string_view::npos) {
    const float v = first_value(line.substr(at + 5), ok);
    if (ok) p.t_sample = v, state.temperature_read = true;
  } else if ((at = line.find("TSAMP")) != std::string_view::npos) {
    const float v = first_value(line.substr(at + 5), ok);
    p.t_sample = ok ? v : 0.0f;
    state.temperature_read = true;
  }
  return true;
}

// The header of the file, through its first BANK line.
bool read_multi_bank_header(Line_Source& source, Diffraction_Pattern& p, Read_Info& state) {
  state.intensity_factor = 1000.0f;
  state.instrument.clear();
  state.ralf = false;
  state.y_times_bin_width = false;
  std::string_view line;
  if (!source.next(line)) {
    Fail(engine_reader_error, source, 0, "title", "end of file");
    return false;
  }
  state.header.emplace_back(line);
  Set_Text(p.title, line, Diffraction_Pattern::title_length);
  if (States_Y_Times_Bin_Width(line)) state.y_times_bin_width = true;
  read_title_temperature(line, p, state);
  for (;;) {
    if (!source.next(line)) {
      Fail(engine_reader_error, source, source.line_number(), "BANK line", "end of file");
      return false;
    }
    if (Starts_With(line, "BANK")) break;
    state.header.emplace_back(line);
    if (States_Y_Times_Bin_Width(line)) state.y_times_bin_width = true;
    if (!read_header_keywords(source, line, p, state)) return false;
  }
  state.ralf = line.find("RALF") != std::string_view::npos;
  return true;
}

// The bank's data lines up to the next BANK line, which is consumed; the
// points the time-of-flight range leaves out counted in `state`.
bool read_multi_bank_points(Line_Source& source, const Read_Options& options,
                            Read_Info& state, Bank_Points& b) {
  const float factor = state.intensity_factor;
  // Counts per bin (RALF data are divided by their widths as such).
  const bool per_bin = state.y_times_bin_width && !state.ralf;
  auto& x = b.x;
  std::array<float, 3> v{};
  std::string_view line;
  while (source.next(line)) {
    if (is_comment(line)) continue;
    if (Starts_With(line, "BANK")) break;  // the next bank's line is consumed
    if (Is_Blank(line)) continue;
    if (!Read_Real_Fields(line, source.line_number(), v)) {
      Fail(engine_reader_error, source, source.line_number(),
           "point " + std::to_string(x.size() + 1) + " (x, y, sigma)", line);
      return false;
    }
    if (options.tof_low > 1.0f && v[0] < options.tof_low) {
      ++state.range_below;
      continue;
    }
    if (options.tof_high > 1.0f && v[0] > options.tof_high) {
      ++state.range_above;
      continue;
    }
    if (std::fabs(v[0]) < 1e-5f && v[1] < 1e-5f && v[2] < 1e-5f) continue;
    if (options.max_points > 0 && x.size() >= static_cast<std::size_t>(options.max_points)) {
      Fail(" Too many points ", source, source.line_number(), "points",
           "more than " + std::to_string(options.max_points) + " points");
      return false;
    }
    if (per_bin) {
      if (!x.empty() && !(v[0] > x.back())) {
        Fail(engine_reader_error, source, source.line_number(),
             "time of flight of point " + std::to_string(x.size() + 1),
             "not above the one before it");
        return false;
      }
      b.xd.push_back(precise_x(line, v[0]));
    }
    double scaled_y = 0, e = 0;
    if (!scaled(factor, v[1], v[2], engine_reader_error, source,
                "point " + std::to_string(x.size() + 1), scaled_y, e))
      return false;
    const auto yy = static_cast<float>(scaled_y);
    auto var = static_cast<float>(e * e);
    b.variances += var;
    // A variance the line does not give is the factor.  An intensity below
    // 1e-5 becomes 1e-5 and keeps the variance its deviation gives: the
    // factor in its place would weigh an empty bin of a measured pattern
    // thousands of times more than its neighbours.
    if (var < 1e-5f) var = factor;
    x.push_back(v[0]);
    b.y.push_back(yy < 1e-5f ? 1e-5f : yy);
    b.s.push_back(var);
    if (x.size() > 1) b.steps += static_cast<double>(x.back()) - x[x.size() - 2];
  }
  return true;
}

// RALF binning: each time of flight read is the start of a bin, which ends
// at the next (the last bin as wide as the one before it): counts per unit
// of time of flight, each point at its bin's centre.
bool multi_bank_ralf_per_unit_of_x(const Line_Source& source, Bank_Points& b) {
  auto& x = b.x;
  const int n = static_cast<int>(x.size());
  std::vector<float> centre(x.size());
  for (int i = 0; i < n; ++i) {
    const float d = i + 1 < n ? x[i + 1] - x[i] : (n > 1 ? x[i] - x[i - 1] : 0.0f);
    if (!(d > 0.0f)) {
      Fail(engine_reader_error, source, source.line_number(),
           "time of flight of point " + std::to_string(std::min(i + 2, n)),
           "not above the one before it");
      return false;
    }
    if (!divide_by_width(b.y[i], b.s[i], d)) {
      Fail(engine_reader_error, source, source.line_number(),
           "intensity per unit of time of flight of point " + std::to_string(i + 1),
           "too large for its bin width");
      return false;
    }
    centre[static_cast<std::size_t>(i)] = static_cast<float>(x[i] + 0.5 * d);
  }
  x = std::move(centre);
  return true;
}

// Counts per bin (the header's statement) back to counts per unit of time
// of flight.
bool multi_bank_divide_by_bin_widths(const Line_Source& source, Bank_Points& b) {
  if (b.x.size() < 2) {
    Fail(engine_reader_error, source, source.line_number(), "points of the bank",
         "one point has no bin width to divide by");
    return false;
  }
  const int wide = Divide_By_Bin_Widths(b.xd, b.y, b.s);
  if (wide >= 0) {
    Fail(engine_reader_error, source, source.line_number(),
         "intensity per unit of time of flight of point " + std::to_string(wide + 1),
         "too large for its bin width");
    return false;
  }
  return true;
}

}  // namespace

void Read_ISIS_Banks(Line_Source& source, std::span<Diffraction_Pattern> patterns,
                     int& n_patterns) {
  Init_Err_Pattern();
  const int banks = count_banks(source);
  for (auto& p : patterns) {
    p.constant_step = false;
    p.divided_by_bin_width = false;
    p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  }
  if (n_patterns < 1 || n_patterns < banks || static_cast<int>(patterns.size()) < banks) {
    Fail(" Error in Intensity file, wrong number of patterns !", source, 0, "number of banks",
         std::to_string(banks) + " banks for " + std::to_string(n_patterns) + " patterns");
    return;
  }
  if (banks == 0) {
    Fail(isis_error, source, source.line_count(), "BANK line", "no line begins with BANK");
    return;
  }
  n_patterns = banks;
  Isis_Header header;
  if (!read_isis_header(source, patterns, header)) return;
  for (int g = 0; g < banks; ++g) {
    Diffraction_Pattern& p = patterns[static_cast<std::size_t>(g)];
    if (g > 0) p.title = patterns[0].title;
    if (!read_isis_bank(source, p, g, header)) return;
  }
}

void Read_Multi_Bank(Line_Source& source, Diffraction_Pattern& p, const Read_Options& options,
                     Read_Info* info) {
  Init_Err_Pattern();
  Read_Info local;
  Read_Info& state = info != nullptr ? *info : local;
  p.divided_by_bin_width = false;
  state.bin_width_min = state.bin_width_max = 0.0;
  if (!options.continued && !read_multi_bank_header(source, p, state)) return;
  p.constant_step = false;
  Bank_Points b;
  state.range_below = state.range_above = 0;
  if (!read_multi_bank_points(source, options, state, b)) return;
  if (b.x.empty()) {
    Fail(engine_reader_error, source, source.line_number(), "points of the bank", "no data line");
    return;
  }
  const int n = static_cast<int>(b.x.size());
  if (state.ralf) {
    if (!multi_bank_ralf_per_unit_of_x(source, b)) return;
  } else if (state.y_times_bin_width) {
    if (!multi_bank_divide_by_bin_widths(source, b)) return;
    p.divided_by_bin_width = true;
    Bin_Width_Range(b.xd, state.bin_width_min, state.bin_width_max);
  }
  if (b.variances < 1e-5)
    for (int i = 0; i < n; ++i) b.s[i] = Count_Variance(b.y[i]);
  state.deviations_read = !(b.variances < 1e-5);
  if (!store_bank(p, b)) return;
  std::vector<int> counters(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    counters[i] = std::max(1, static_cast<int>(std::lround(p.y[i] / p.sigma[i])));
  Set_Y_Limits(p);
  state.counters = std::move(counters);
}

void Read_Patterns_Multi(std::string_view file_name, std::span<Diffraction_Pattern> patterns,
                         int& n_patterns, std::optional<std::string_view> mode) {
  Init_Err_Pattern();
  std::string name;
  Line_Source source;
  if (!Open_Pattern_File(file_name, " Error opening the file ", source, name)) return;
  std::string folder, base;
  Split_File_Name(name, folder, base);
  for (auto& p : patterns) {
    Set_Text(p.file_name, base, Diffraction_Pattern::file_name_length);
    Set_Text(p.file_path, folder, Diffraction_Pattern::file_name_length);
  }
  if (!mode) return;
  const std::string upper(text::Trim_Right(text::Upper_Case(*mode)));
  if (upper == "XYSIGMA" || upper == "GSAS") return;
  if (upper != "ISIS") {
    Pattern_Error.set("Invalid Mode");
    return;
  }
  Read_ISIS_Banks(source, patterns, n_patterns);
  for (auto& p : patterns) {
    p.kind = "neutrons_tof";
    p.scat_var = "TOF";
    p.x_legend = "TOF (micro-seconds)";
    p.y_legend = "Intensity (arb. units)";
    Set_Text(p.instrument, " 14  - " + std::string(*mode), Diffraction_Pattern::instrument_length);
  }
}

}  // namespace orbelin::patterns
