// GSAS raw files: one bank (BANK line and data records) of constant
// wavelength or time-of-flight data: data types STD and ESD with the
// binning CONST (and SLOG for time of flight), ALT with CONST and RALF, and
// FXYE (one x, intensity, standard deviation record a point) with CONST
// and SLOG.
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

namespace {

constexpr std::string_view bank_not_found = " => Error in the input GSAS-file: BANK not found!";

// GSAS records are 80 columns wide.
std::string_view record(std::string_view line) {
  return line.substr(0, std::min<std::size_t>(line.size(), 80));
}

// The words of columns 5-80 of a BANK line, separated by blanks or tabs.
std::vector<std::string_view> bank_words(std::string_view line) {
  std::vector<std::string_view> words;
  const std::string_view items = Columns(record(line), 5, 80);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t pos = 0;
  while (pos < items.size()) {
    while (pos < items.size() && blank(items[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < items.size() && !blank(items[pos])) ++pos;
    if (pos > start) words.push_back(items.substr(start, pos - start));
  }
  return words;
}

// GSAS writes the constant binning as "CONS" as well as "CONST".
std::string binning_word(std::string_view word) {
  std::string w(word.substr(0, 8));
  return w == "CONS" ? std::string("CONST") : w;
}

struct Bank_Line {
  int number = 0, nchan = 0, nrec = 0;
  std::string bintyp, data_type = "STD";
  std::array<float, 4> coefficients{};
};

bool parse_bank_line(const Line_Source& source, std::string_view line, bool engine, Read_Info* info,
                     Bank_Line& bank) {
  const auto words = bank_words(line);
  const int at = source.line_number();
  static const char* integers[] = {"IBANK", "NCHAN", "NREC"};
  for (int k = 0; k < 3; ++k) {
    int v = 0;
    if (static_cast<int>(words.size()) <= k || !text::Parse_Integer(words[k], v)) {
      Fail(Instr_Error, source, at, std::string(integers[k]) + " of the BANK line",
           static_cast<int>(words.size()) > k ? words[k] : line);
      return false;
    }
    (k == 0 ? bank.number : k == 1 ? bank.nchan : bank.nrec) = v;
  }
  // BINTYP and the four coefficients: with the engine's rules a BANK line
  // without them keeps those of the previous bank of the file.
  if (words.size() < 8) {
    if (engine && info != nullptr && !info->bintyp.empty() && words.size() <= 4) {
      bank.bintyp = words.size() == 4 ? binning_word(words[3]) : info->bintyp;
      bank.coefficients = info->coefficients;
    } else {
      static const char* names[] = {
          "", "", "", "BINTYP", "coefficient 1", "coefficient 2", "coefficient 3", "coefficient 4"};
      Fail(Instr_Error, source, at, std::string(names[words.size()]) + " of the BANK line",
           "missing");
      return false;
    }
  } else {
    bank.bintyp = binning_word(words[3]);
    for (int k = 0; k < 4; ++k) {
      if (!text::Parse_Real(words[4 + k], bank.coefficients[k])) {
        Fail(Instr_Error, source, at, "coefficient " + std::to_string(k + 1) + " of the BANK line",
             words[4 + k]);
        return false;
      }
    }
  }
  if (words.size() > 8) bank.data_type = std::string(words[8].substr(0, 8));
  if (info != nullptr) {
    info->bank_items = static_cast<int>(words.size());
    info->nchan = bank.nchan;
  }
  return true;
}

bool is_comment(std::string_view line) { return !line.empty() && line[0] == '#'; }

// The wanted bank's BANK line: by number (library) or the next one of the
// file (engine).  Comment lines ("#") may stand before any BANK line and
// are not counted among the seven lines the first BANK line is looked for
// in (writers put a dozen of them first).  `stated` tells whether the lines
// before the first BANK line say that the intensities were multiplied by
// the bin widths.
bool find_bank(Line_Source& source, Diffraction_Pattern& p, int wanted, const Read_Options& options,
               Read_Info* info, Bank_Line& bank, bool& stated) {
  const bool engine = options.rules == Pattern_Rules::engine;
  std::string_view line;
  if (engine && options.continued) {
    // The next bank of the file: what stands between the end of the bank
    // before and the next BANK line (records beyond that bank's NCHAN, the
    // header of a file joined to this one) is passed over and counted.
    stated = info != nullptr && info->y_times_bin_width;
    int skipped = 0, first_skipped = 0;
    bool found = false;
    while (source.next(line)) {
      if (Starts_With(line, "BANK")) {
        found = true;
        break;
      }
      if (Is_Blank(line) || is_comment(line)) continue;
      if (skipped++ == 0) first_skipped = source.line_number();
    }
    if (info != nullptr) {
      info->skipped_lines = skipped;
      info->first_skipped_line = first_skipped;
    }
    if (!found) {
      const int banks = info != nullptr ? info->banks : 0;
      Fail(bank_not_found, source, source.line_count(),
           "BANK line of bank " + std::to_string(banks + 1) + " of the file",
           "end of file after " + std::to_string(banks) + (banks == 1 ? " bank" : " banks"));
      return false;
    }
    if (!parse_bank_line(source, line, engine, info, bank)) return false;
    if (info != nullptr) ++info->banks;
    return true;
  }
  stated = false;
  bool found = false;
  for (int k = 0, read = 0; k < 7 && source.next(line); ++read) {
    if (info != nullptr) info->header.emplace_back(line);
    if (read == 0 && !engine) Set_Text(p.title, record(line), Diffraction_Pattern::title_length);
    if (Starts_With(line, "BANK")) {
      found = true;
      break;
    }
    if (States_Y_Times_Bin_Width(line)) stated = true;
    if (!is_comment(line)) ++k;
  }
  if (info != nullptr) info->y_times_bin_width = stated;
  if (!found) {
    Fail(bank_not_found, source, source.line_number(), "BANK line",
         "none among the first seven lines that are not comments");
    return false;
  }
  for (;;) {
    if (!parse_bank_line(source, line, engine, info, bank)) return false;
    if (engine) {
      if (info != nullptr) info->banks = 1;
      return true;
    }
    if (bank.number == wanted) return true;
    bool next = false;
    while (source.next(line)) {
      if (Starts_With(line, "BANK")) {
        next = true;
        break;
      }
    }
    if (!next) {
      Fail(" Error in Intensity file, BANK number: " + text::Write_I(wanted, 2) + " not found!",
           source, source.line_number(), "BANK line of bank " + std::to_string(wanted),
           "end of file");
      return false;
    }
  }
}

bool read_values(Line_Source& source, const Column_Layout& columns, long long n,
                 std::vector<double>& out, std::span<const char* const> names) {
  const int first_line = source.line_number() + 1;
  // The lines left bound the values they can hold: a larger count is bound
  // to meet the end of the file.
  const long long room = static_cast<long long>(source.line_count() - source.line_number()) *
                         static_cast<long long>(columns.fields.size());
  out.assign(static_cast<std::size_t>(std::clamp<long long>(std::min(n, room), 0, n)), 0.0);
  Read_Fault fault;
  const bool complete = static_cast<long long>(out.size()) == n;
  if (!Read_Column_Values(source, columns, out, fault) || !complete) {
    if (fault.kind == Read_Fault::none) {
      fault.kind = Read_Fault::end_of_file;
      fault.line = source.line_count();
      fault.index = static_cast<int>(out.size());
    }
    const std::size_t g = names.size();
    const long long point = fault.index / static_cast<long long>(g) + 1;
    const bool eof = fault.kind == Read_Fault::end_of_file;
    Fail(Instr_Error, source, fault.line,
         std::string(eof ? "point" : names[static_cast<std::size_t>(fault.index) % g]) + " " +
             std::to_string(point),
         Fault_Text(fault));
    return false;
  }
  // Every value must fit the record, and a standard deviation its square.
  const std::size_t g = names.size(), per_line = columns.fields.size();
  for (std::size_t j = 0; j < out.size(); ++j) {
    const char* name = names[j % g];
    const bool deviation = std::string_view(name).find("deviation") != std::string_view::npos;
    if (!Within_Range(out[j], deviation ? Deviation_Max : Single_Max, Instr_Error, source,
                      first_line + static_cast<int>(j / per_line),
                      std::string(name) + " " + std::to_string(j / g + 1)))
      return false;
  }
  return true;
}

// The engine's range cut: the points inside the time-of-flight range; those
// it leaves out below and above it counted in `info`.
bool range_cut(const Line_Source& source, Diffraction_Pattern& p, float low, float high, Read_Info* info) {
  if (!(low > 1.0f && high > 1.0f)) return true;
  int k = 0, below = 0;
  for (int i = 0; i < p.n_points; ++i) {
    if (p.x[i] > high) break;
    if (p.x[i] < low) {
      ++below;
      continue;
    }
    p.x[k] = p.x[i];
    p.y[k] = p.y[i];
    p.sigma[k] = p.sigma[i];
    ++k;
  }
  if (info != nullptr) {
    info->range_below = below;
    info->range_above = p.n_points - k - below;
  }
  p.n_points = k;
  Trim_Arrays(p);
  if (k == 0) {
    Fail(Instr_Error, source, source.line_number(), "time-of-flight range",
         "no point between " + std::to_string(low) + " and " + std::to_string(high));
    return false;
  }
  p.x_min = p.x[0];
  p.x_max = p.x[static_cast<std::size_t>(k - 1)];
  return true;
}

// FXYE records: one point a record, its x (hundredths of a degree for
// constant wavelength, microseconds for time of flight), intensity and
// standard deviation as blank-separated numbers.  A record holds exactly
// these three numbers, and x increases from record to record.  The
// variances as Stated_Variance gives them by `engine`.
bool read_fxye(Line_Source& source, int n, double divisor, bool engine, std::vector<double>& x,
               std::vector<float>& y, std::vector<float>& variance) {
  static const char* const names[] = {"x", "intensity", "standard deviation"};
  static const double limits[] = {Single_Max, Single_Max, Deviation_Max};
  const auto size = static_cast<std::size_t>(n);
  x.reserve(size);
  y.reserve(size);
  variance.reserve(size);
  std::string_view line;
  for (int k = 1; k <= n; ++k) {
    const std::string point = "point " + std::to_string(k);
    if (!source.next(line)) {
      Fail(Instr_Error, source, source.line_count(), point, "end of file");
      return false;
    }
    const int at = source.line_number();
    if (Starts_With(line, "BANK")) {
      Fail(Instr_Error, source, at, point,
           "BANK line after " + std::to_string(k - 1) + " of " + std::to_string(n) + " points");
      return false;
    }
    std::array<double, 3> v{};
    std::string_view x_item, item;
    std::size_t pos = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      const std::string field = std::string(names[j]) + " of " + point;
      if (!text::Next_List_Item(line, pos, item)) {
        Fail(Instr_Error, source, at, field, "end of the line");
        return false;
      }
      if (!text::Parse_Real(item, v[j])) {
        Fail(Instr_Error, source, at, field, item);
        return false;
      }
      if (!Within_Range(v[j], limits[j], Instr_Error, source, at, field)) return false;
      if (j == 0) x_item = item;
    }
    if (text::Next_List_Item(line, pos, item)) {
      Fail(Instr_Error, source, at, point + " (x, intensity, standard deviation)",
           "a fourth value: " + std::string(item));
      return false;
    }
    // x increases as the record stores it (in single precision).
    const double t = v[0] / divisor;
    if (k > 1 && !(static_cast<float>(t) > static_cast<float>(x.back()))) {
      Fail(Instr_Error, source, at, "x of " + point,
           std::string(x_item) + " is not above the x of point " + std::to_string(k - 1));
      return false;
    }
    x.push_back(t);
    y.push_back(static_cast<float>(v[1]));
    variance.push_back(Stated_Variance(static_cast<float>(v[2] * v[2]), engine));
  }
  return true;
}

// SLOG binning: the times of flight t_i = t_0 (1 + r)^i from coefficient 1
// (t_0) up to coefficient 2, r being coefficient 3.
bool check_log_binning(const Line_Source& source, int at, const Bank_Line& bank) {
  const auto& c = bank.coefficients;
  const auto shown = [](float v) { return std::string(text::Trim(text::Write_G(v, 14, 7))); };
  if (!(c[0] > 0.0f)) {
    Fail(Instr_Error, source, at, "coefficient 1 (first time of flight) of the BANK line",
         shown(c[0]) + " (not above 0)");
    return false;
  }
  if (!(c[1] > c[0])) {
    Fail(Instr_Error, source, at, "coefficient 2 (last time of flight) of the BANK line",
         shown(c[1]) + " (not above coefficient 1)");
    return false;
  }
  if (!(c[2] > 0.0f)) {
    Fail(Instr_Error, source, at, "coefficient 3 (bin width over time of flight) of the BANK line",
         shown(c[2]) + " (not above 0)");
    return false;
  }
  return true;
}

// The times of flight of SLOG binning, t_i = t_0 (1 + r)^i for i = 0..n-1,
// in double precision; refused when the last one is beyond single precision.
bool log_grid(const Line_Source& source, int at, const Bank_Line& bank, int n,
              std::vector<double>& t) {
  const double t0 = bank.coefficients[0], ratio = 1.0 + static_cast<double>(bank.coefficients[2]);
  const double last = t0 * std::pow(ratio, n - 1);
  if (!(last <= Single_Max)) {
    Fail(Instr_Error, source, at, "coefficient 3 (bin width over time of flight) of the BANK line",
         std::string(text::Trim(text::Write_G(bank.coefficients[2], 14, 7))) + " (time of flight of point " +
             std::to_string(n) + " beyond single precision)");
    return false;
  }
  t.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = t0 * std::pow(ratio, i);
  return true;
}

// What the reading of one bank's records shares: the bank and the line
// of its BANK line, the scale of x (1 for time of flight, 100 for the
// hundredths of a degree of constant wavelength) and whether the header
// stated that the intensities were multiplied by the bin widths; then what
// the reading leaves for the steps after it.
struct Bank_Read {
  Line_Source& source;
  Diffraction_Pattern& p;
  const Bank_Line& bank;
  int n = 0;  // NCHAN
  int bank_at = 0;
  bool engine = false, tof = false, stated = false;
  float divisor = 1.0f;
  // The x of every point in double precision, for the bin widths when the
  // file says its intensities are counts per bin (RALF data are divided by
  // their widths already and keep it empty).
  std::vector<double> xs{};
  std::vector<int> counters{};  // STD: the counter of every point
  // STD with the engine's rules: the points whose count was 0, read as 1
  // (0-based).
  std::vector<int> zero_points{};
  float zero_weight = 0.0f;  // the largest weight (1/variance) of those points
  bool cut = false;             // the engine's time-of-flight range cut applies
  // RALF: the x and the line of the last triplet, the edge that closes the
  // bin of the last point.
  double edge_x = 0.0;
  int edge_line = 0;
};

// NCHAN bounds what is allocated: a bank that cannot hold its channels in
// the lines left (`per_line` points a line at most) is refused before any
// array of NCHAN points exists.
bool channels_fit(const Bank_Read& r, long long per_line) {
  const long long lines_left = r.source.line_count() - r.source.line_number();
  if (static_cast<long long>(r.n) <= per_line * lines_left) return true;
  Fail(Instr_Error, r.source, r.bank_at, "NCHAN of the BANK line",
       std::to_string(r.n) + " channels in " + std::to_string(lines_left) + " lines");
  return false;
}

// The values of STD and ESD records: ten intensities a line (time-of-flight
// STD), ten (counter, intensity) pairs a line (constant-wavelength STD, the
// counters kept) or five (intensity, deviation) pairs a line (ESD, the
// variances into `s`).
bool read_std_esd_values(Bank_Read& r, std::vector<float>& y, std::vector<float>& s) {
  static const Column_Layout ten = Layout("(10F8.0)");
  static const Column_Layout pairs = Layout("(10(I2,F6.0))");
  static const char* const intensity[] = {"intensity"};
  static const char* const counted[] = {"counter of point", "intensity"};
  static const char* const with_esd[] = {"intensity", "standard deviation of point"};
  const int n = r.n;
  const std::string& type = r.bank.data_type;
  std::vector<double> v;
  if (type == "STD" && r.tof) {
    if (!read_values(r.source, ten, n, v, intensity)) return false;
    for (int i = 0; i < n; ++i) y[i] = static_cast<float>(v[i]);
    r.counters.assign(static_cast<std::size_t>(n), 1);
  } else if (type == "STD") {
    if (!read_values(r.source, pairs, 2LL * n, v, counted)) return false;
    r.counters.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      const int c = static_cast<int>(v[2 * static_cast<std::size_t>(i)]);
      r.counters[i] = c <= 0 ? 1 : c;
      y[i] = static_cast<float>(v[2 * static_cast<std::size_t>(i) + 1]);
    }
  } else {
    if (!read_values(r.source, ten, 2LL * n, v, with_esd)) return false;
    for (int i = 0; i < n; ++i) {
      y[i] = static_cast<float>(v[2 * static_cast<std::size_t>(i)]);
      const double e = v[2 * static_cast<std::size_t>(i) + 1];
      s[i] = Stated_Variance(static_cast<float>(e * e), r.engine);
    }
  }
  return true;
}

// The x of STD and ESD points: the SLOG grid in `xs` (kept for the bin
// widths only when the header stated them) or the constant step, whose x
// are then computed again in double precision for the bin widths.
void place_std_esd_x(Bank_Read& r, bool log_bins) {
  Diffraction_Pattern& p = r.p;
  const int n = r.n;
  if (log_bins) {
    for (int i = 0; i < n; ++i) p.x[i] = static_cast<float>(r.xs[i]);
    p.x_min = p.x[0];
    p.x_max = p.x[static_cast<std::size_t>(n - 1)];
    p.step = n > 1 ? static_cast<float>((r.xs.back() - r.xs.front()) / (n - 1)) : 0.0f;
    if (!r.stated) r.xs.clear();
  } else {
    Fill_Constant_X(p, n);
  }
  if (r.stated && !log_bins) {
    r.xs.resize(static_cast<std::size_t>(n));
    const double first = static_cast<double>(r.bank.coefficients[0]) / r.divisor;
    const double step = static_cast<double>(r.bank.coefficients[1]) / r.divisor;
    for (int i = 0; i < n; ++i) r.xs[i] = first + i * step;
  }
}

// STD and ESD banks (CONST binning, or SLOG for time of flight); variances
// |y|/counter for STD, the squared deviations for ESD.
bool read_std_esd(Bank_Read& r) {
  const std::string& type = r.bank.data_type;
  const std::string& bin = r.bank.bintyp;
  // Time-of-flight banks may also be log-binned.
  const bool log_bins = r.tof && bin == "SLOG";
  if (bin != "CONST" && !log_bins) {
    const std::string allowed = r.tof ? "CONST or SLOG" : "CONST";
    Fail(" => Only BINTYP=" + allowed + " is allowed for " + (type == "STD" ? "standard" : "ESD") +
             " data",
         r.source, r.bank_at, "BINTYP of the BANK line", bin);
    return false;
  }
  if (!channels_fit(r, 10)) return false;
  if (log_bins) {
    if (!check_log_binning(r.source, r.bank_at, r.bank) ||
        !log_grid(r.source, r.bank_at, r.bank, r.n, r.xs))
      return false;
  } else if (!(r.bank.coefficients[1] > 0.0f)) {
    Fail(Instr_Error, r.source, r.bank_at, "coefficient 2 (step) of the BANK line",
         std::to_string(r.bank.coefficients[1]) + " (not above 0)");
    return false;
  }
  Diffraction_Pattern& p = r.p;
  const int n = r.n;
  p.constant_step = !log_bins;
  p.x_min = r.bank.coefficients[0] / r.divisor;
  p.step = r.bank.coefficients[1] / r.divisor;
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  std::vector<float> y(static_cast<std::size_t>(n));
  std::vector<float> s(static_cast<std::size_t>(n));
  if (!read_std_esd_values(r, y, s)) return false;
  if (!Store_Points(p, y)) return false;
  for (int i = 0; i < n; ++i) {
    if (type == "STD") {
      const bool zero = r.engine && p.y[i] <= 1e-5f;
      if (zero) {
        p.y[i] = 1.0f;
        r.zero_points.push_back(i);
      }
      p.sigma[i] = Variance_Floor(std::fabs(p.y[i]) / static_cast<float>(r.counters[i]));
      if (zero) r.zero_weight = std::max(r.zero_weight, 1.0f / p.sigma[i]);
    } else {
      p.sigma[i] = s[i];
    }
  }
  place_std_esd_x(r, log_bins);
  r.cut = type == "ESD";
  return true;
}

// ALT data with RALF binning: the x read (the triples `v`, x in 1/32
// units) are the edges of the bins, the values become counts per unit of x
// (times 1000), each point is its bin's centre, and the last edge, which
// closes the last bin, is no point.
bool ralf_per_unit_of_x(Bank_Read& r, const std::vector<double>& v) {
  Diffraction_Pattern& p = r.p;
  const int n = r.n;
  p.constant_step = false;
  for (int i = 0; i + 1 < n; ++i) {
    const float w = p.x[i + 1] - p.x[i];
    if (!(w > 0.0f)) {
      Fail(Instr_Error, r.source, r.bank_at, "x of point " + std::to_string(i + 2),
           "not above the x before it");
      return false;
    }
    p.y[i] = 1000.0f * p.y[i] / w;
    const float e = 1000.0f * p.sigma[i] / w;
    p.sigma[i] = Stated_Variance(e * e, r.engine);
  }
  for (int i = 0; i + 1 < n; ++i)
    p.x[i] = static_cast<float>((v[3 * static_cast<std::size_t>(i)] + v[3 * static_cast<std::size_t>(i + 1)]) / 64.0);
  // The last point has no width.
  p.n_points = n - 1;
  Trim_Arrays(p);
  if (p.n_points < 1) {
    Fail(Instr_Error, r.source, r.bank_at, "NCHAN of the BANK line", "one RALF point has no width");
    return false;
  }
  p.x_min = p.x[0];
  p.step = r.bank.coefficients[1] / 32.0f;
  p.x_max = p.x[static_cast<std::size_t>(p.n_points - 1)];
  return true;
}

// ALT data with CONST binning: the deviations squared, the grid from the x
// read (the coefficients are not in the same units); for the bin widths
// the x in double precision from the triples `v`, increasing.
bool alt_const_grid(Bank_Read& r, const std::vector<double>& v) {
  Diffraction_Pattern& p = r.p;
  const int n = r.n;
  p.constant_step = true;
  for (int i = 0; i < n; ++i) p.sigma[i] = Stated_Variance(p.sigma[i] * p.sigma[i], r.engine);
  p.x_min = p.x[0];
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
  if (!r.stated) return true;
  r.xs.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) r.xs[i] = v[3 * static_cast<std::size_t>(i)] / 32.0;
  for (int i = 1; i < n; ++i) {
    if (!(p.x[i] > p.x[i - 1])) {
      Fail(Instr_Error, r.source, r.bank_at, "x of point " + std::to_string(i + 1),
           "not above the x before it");
      return false;
    }
  }
  return true;
}

// ALT banks (RALF or CONST binning): triples of x (in 1/32 units),
// intensity and standard deviation, four a line.
bool read_alt(Bank_Read& r) {
  const std::string& bin = r.bank.bintyp;
  if (bin != "RALF" && bin != "CONST") {
    Fail(" =>  Only BINTYP=RALF or CONST is allowed for ALT data", r.source, r.bank_at,
         "BINTYP of the BANK line", bin);
    return false;
  }
  if (!channels_fit(r, 4)) return false;
  // The engine's intensity and deviation fields both carry 4 implied
  // decimals (the deviation is in the units of the intensity).
  static const Column_Layout triples = Layout("(4(F8.0,F7.0,F5.0))");
  static const Column_Layout triples_engine = Layout("(4(F8.0,F7.4,F5.4))");
  static const char* const names[] = {"x of point", "intensity", "standard deviation of point"};
  const int n = r.n;
  std::vector<double> v;
  if (!read_values(r.source, r.engine ? triples_engine : triples, 3LL * n, v, names)) return false;
  r.edge_x = v[3 * static_cast<std::size_t>(n - 1)] / 32.0;
  r.edge_line = r.source.line_number();
  std::vector<float> y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) y[i] = static_cast<float>(v[3 * static_cast<std::size_t>(i) + 1]);
  Diffraction_Pattern& p = r.p;
  if (!Store_Points(p, y)) return false;
  for (int i = 0; i < n; ++i) {
    p.x[i] = static_cast<float>(v[3 * static_cast<std::size_t>(i)] / 32.0);
    const double e = v[3 * static_cast<std::size_t>(i) + 2];
    p.sigma[i] = static_cast<float>(e);
  }
  if (!(bin == "RALF" ? ralf_per_unit_of_x(r, v) : alt_const_grid(r, v))) return false;
  r.cut = true;
  return true;
}

// FXYE banks (CONST binning, or SLOG for time of flight): one x, intensity,
// deviation record a point, the grid from the x read (the mean step).
bool read_fxye_bank(Bank_Read& r) {
  const std::string& bin = r.bank.bintyp;
  // Log binning is a time-of-flight grid.
  if (bin != "CONST" && !(r.tof && bin == "SLOG")) {
    Fail(std::string(" => Only BINTYP=") + (r.tof ? "CONST or SLOG" : "CONST") +
             " is allowed for FXYE data",
         r.source, r.bank_at, "BINTYP of the BANK line", bin);
    return false;
  }
  if (bin == "SLOG" && !check_log_binning(r.source, r.bank_at, r.bank)) return false;
  if (!channels_fit(r, 1)) return false;
  const int n = r.n;
  std::vector<float> y, variance;
  if (!read_fxye(r.source, n, r.divisor, r.engine, r.xs, y, variance)) return false;
  Diffraction_Pattern& p = r.p;
  if (!Store_Points(p, y)) return false;
  for (int i = 0; i < n; ++i) {
    p.x[i] = static_cast<float>(r.xs[i]);
    p.sigma[i] = variance[i];
  }
  p.constant_step = false;
  p.x_min = p.x[0];
  p.x_max = p.x[static_cast<std::size_t>(n - 1)];
  p.step = n > 1 ? static_cast<float>((r.xs.back() - r.xs.front()) / (n - 1)) : 0.0f;
  if (!r.stated) r.xs.clear();
  r.cut = true;
  return true;
}

// The records of the bank by its data type.
bool read_bank_records(Bank_Read& r) {
  const std::string& type = r.bank.data_type;
  if (type == "STD" || type == "ESD") return read_std_esd(r);
  if (type == "ALT") return read_alt(r);
  if (type == "FXYE") return read_fxye_bank(r);
  Fail(" => Only the data types STD, ESD, ALT and FXYE are allowed: " + type, r.source, r.bank_at,
       "data type of the BANK line", type);
  return false;
}

// When the header stated that the intensities were multiplied by the bin
// widths: y and sigma divided by the width of each point's bin.
bool divide_by_stated_widths(Bank_Read& r) {
  if (!r.stated || r.xs.empty()) return true;
  if (r.n < 2) {
    Fail(Instr_Error, r.source, r.bank_at, "NCHAN of the BANK line",
         "one point has no bin width to divide by");
    return false;
  }
  const int wide = Divide_By_Bin_Widths(r.xs, r.p.y, r.p.sigma);
  if (wide >= 0) {
    Fail(Instr_Error, r.source, r.bank_at,
         "intensity per unit of x of point " + std::to_string(wide + 1),
         "too large for its bin width");
    return false;
  }
  r.p.divided_by_bin_width = true;
  return true;
}

}  // namespace

void Read_Pattern_GSAS(Line_Source& source, Diffraction_Pattern& p, std::string_view tof_text,
                       const Read_Options& options, Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  p.divided_by_bin_width = false;
  int wanted = 1;
  bool tof = engine ? options.time_of_flight : !tof_text.empty();
  if (!engine && text::Trim_Right(tof_text).size() > 3) {
    int b = 0, got = 0;
    wanted = text::Read_List(tof_text.substr(3), std::span<int>(&b, 1), got) ? b : 1;
  }
  Bank_Line bank;
  bool stated = false;
  if (!find_bank(source, p, wanted, options, info, bank, stated)) return;
  if (info != nullptr) {
    info->range_below = info->range_above = 0;
    info->bank = bank.number;
    info->bank_line = source.line_number();
    info->nrec = bank.nrec;
    info->bintyp = bank.bintyp;
    info->coefficients = bank.coefficients;
    info->data_type = bank.data_type;
  }
  const int n = bank.nchan;
  p.n_points = n;
  if (n <= 0) {
    Fail(Instr_Error, source, source.line_number(), "NCHAN of the BANK line", std::to_string(n));
    return;
  }
  if (Too_Many(source, n, options)) return;
  Bank_Read r{.source = source,
              .p = p,
              .bank = bank,
              .n = n,
              .bank_at = source.line_number(),
              .engine = engine,
              .tof = tof,
              .stated = stated,
              .divisor = tof ? 1.0f : 100.0f};
  if (!read_bank_records(r) || !divide_by_stated_widths(r)) return;
  if (info != nullptr) {
    const bool ralf = bank.data_type == "ALT" && bank.bintyp == "RALF";
    info->ralf_edge_x = ralf ? r.edge_x : 0.0;
    info->ralf_edge_line = ralf ? r.edge_line : 0;
    info->ralf_last_x = ralf ? p.x[static_cast<std::size_t>(p.n_points - 1)] : 0.0;
    info->bin_width_min = info->bin_width_max = 0.0;
    if (p.divided_by_bin_width) Bin_Width_Range(r.xs, info->bin_width_min, info->bin_width_max);
    info->zero_x.clear();
    for (const int i : r.zero_points) info->zero_x.push_back(p.x[static_cast<std::size_t>(i)]);
    info->zero_weight = r.zero_weight;
  }
  if (r.cut && engine && !range_cut(source, p, options.tof_low, options.tof_high, info)) return;
  Set_Y_Limits(p);
  if (info != nullptr) info->counters = r.counters;
}

}  // namespace orbelin::patterns
