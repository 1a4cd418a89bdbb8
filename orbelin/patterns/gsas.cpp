// GSAS raw files: one bank (BANK line and data records) of constant
// wavelength or time-of-flight data, data types STD, ESD and ALT with the
// binnings CONST and RALF.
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

// The blank-separated words of columns 5-80 of a BANK line.
std::vector<std::string_view> bank_words(std::string_view line) {
  std::vector<std::string_view> words;
  const std::string_view items = Columns(record(line), 5, 80);
  std::size_t pos = 0;
  while (pos < items.size()) {
    while (pos < items.size() && items[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < items.size() && items[pos] != ' ') ++pos;
    if (pos > start) words.push_back(items.substr(start, pos - start));
  }
  return words;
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
      bank.bintyp = words.size() == 4 ? std::string(words[3]) : info->bintyp;
      bank.coefficients = info->coefficients;
    } else {
      static const char* names[] = {
          "", "", "", "BINTYP", "coefficient 1", "coefficient 2", "coefficient 3", "coefficient 4"};
      Fail(Instr_Error, source, at, std::string(names[words.size()]) + " of the BANK line",
           "missing");
      return false;
    }
  } else {
    bank.bintyp = std::string(words[3].substr(0, 8));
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

// The wanted bank's BANK line: by number (library) or the next one of the
// file (engine).
bool find_bank(Line_Source& source, Diffraction_Pattern& p, int wanted, const Read_Options& options,
               Read_Info* info, Bank_Line& bank) {
  const bool engine = options.rules == Pattern_Rules::engine;
  std::string_view line;
  if (engine && options.continued) {
    while (source.next(line) && Is_Blank(line)) {
    }
    if (!Starts_With(line, "BANK")) {
      Fail(bank_not_found, source, source.line_number(), "BANK line",
           line.empty() ? "end of file" : line);
      return false;
    }
    return parse_bank_line(source, line, engine, info, bank);
  }
  bool found = false;
  for (int k = 0; k < 7 && source.next(line); ++k) {
    if (info != nullptr) info->header.emplace_back(line);
    if (k == 0 && !engine) Set_Text(p.title, record(line), Diffraction_Pattern::title_length);
    if (Starts_With(line, "BANK")) {
      found = true;
      break;
    }
  }
  if (!found) {
    Fail(bank_not_found, source, source.line_number(), "BANK line",
         "none among the first seven lines");
    return false;
  }
  for (;;) {
    if (!parse_bank_line(source, line, engine, info, bank)) return false;
    if (engine || bank.number == wanted) return true;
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

// The engine's range cut: the points inside the time-of-flight range.
bool range_cut(const Line_Source& source, Diffraction_Pattern& p, float low, float high) {
  if (!(low > 1.0f && high > 1.0f)) return true;
  int k = 0;
  for (int i = 0; i < p.n_points; ++i) {
    if (p.x[i] > high) break;
    if (p.x[i] < low) continue;
    p.x[k] = p.x[i];
    p.y[k] = p.y[i];
    p.sigma[k] = p.sigma[i];
    ++k;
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

}  // namespace

void Read_Pattern_GSAS(Line_Source& source, Diffraction_Pattern& p, std::string_view tof_text,
                       const Read_Options& options, Read_Info* info) {
  Init_Err_Pattern();
  const bool engine = options.rules == Pattern_Rules::engine;
  p.t_sample = p.t_setting = p.reserved = p.monitor = 0;
  int wanted = 1;
  bool tof = engine ? options.time_of_flight : !tof_text.empty();
  if (!engine && text::Trim_Right(tof_text).size() > 3) {
    int b = 0, got = 0;
    wanted = text::Read_List(tof_text.substr(3), std::span<int>(&b, 1), got) ? b : 1;
  }
  const float divisor = tof ? 1.0f : 100.0f;
  Bank_Line bank;
  if (!find_bank(source, p, wanted, options, info, bank)) return;
  if (info != nullptr) {
    info->bank = bank.number;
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
  const int bank_at = source.line_number();
  // NCHAN bounds what is allocated: a bank that cannot hold its channels in
  // the lines left (ten points a line at most) is refused before any array
  // of NCHAN points exists.
  auto channels_fit = [&] {
    const long long lines_left = source.line_count() - source.line_number();
    if (static_cast<long long>(n) <= 10 * lines_left) return true;
    Fail(Instr_Error, source, bank_at, "NCHAN of the BANK line",
         std::to_string(n) + " channels in " + std::to_string(lines_left) + " lines");
    return false;
  };
  const std::string& type = bank.data_type;
  const std::string& bin = bank.bintyp;
  std::vector<double> v;
  std::vector<int> counters;
  if (type == "STD" || type == "ESD") {
    if (bin != "CONST") {
      Fail(type == "STD" ? " => Only BINTYP=CONST is allowed for standard data"
                         : " => Only BINTYP=CONST is allowed for ESD data",
           source, bank_at, "BINTYP of the BANK line", bin);
      return;
    }
    if (!channels_fit()) return;
    if (!(bank.coefficients[1] > 0.0f)) {
      Fail(Instr_Error, source, bank_at, "coefficient 2 (step) of the BANK line",
           std::to_string(bank.coefficients[1]) + " (not above 0)");
      return;
    }
    p.constant_step = true;
    p.x_min = bank.coefficients[0] / divisor;
    p.step = bank.coefficients[1] / divisor;
    p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
    static const Column_Layout ten = Layout("(10F8.0)");
    static const Column_Layout pairs = Layout("(10(I2,F6.0))");
    static const char* const intensity[] = {"intensity"};
    static const char* const counted[] = {"counter of point", "intensity"};
    static const char* const with_esd[] = {"intensity", "standard deviation of point"};
    std::vector<float> y(static_cast<std::size_t>(n));
    std::vector<float> s(static_cast<std::size_t>(n));
    if (type == "STD" && tof) {
      if (!read_values(source, ten, n, v, intensity)) return;
      for (int i = 0; i < n; ++i) y[i] = static_cast<float>(v[i]);
      counters.assign(static_cast<std::size_t>(n), 1);
    } else if (type == "STD") {
      if (!read_values(source, pairs, 2LL * n, v, counted)) return;
      counters.resize(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const int c = static_cast<int>(v[2 * static_cast<std::size_t>(i)]);
        counters[i] = c <= 0 ? 1 : c;
        y[i] = static_cast<float>(v[2 * static_cast<std::size_t>(i) + 1]);
      }
    } else {
      if (!read_values(source, ten, 2LL * n, v, with_esd)) return;
      for (int i = 0; i < n; ++i) {
        y[i] = static_cast<float>(v[2 * static_cast<std::size_t>(i)]);
        const double e = v[2 * static_cast<std::size_t>(i) + 1];
        s[i] = Variance_Floor(static_cast<float>(e * e));
      }
    }
    if (!Store_Points(p, y)) return;
    for (int i = 0; i < n; ++i) {
      if (type == "STD") {
        if (engine && p.y[i] <= 1e-5f) p.y[i] = 1.0f;
        p.sigma[i] = Variance_Floor(std::fabs(p.y[i]) / static_cast<float>(counters[i]));
      } else {
        p.sigma[i] = s[i];
      }
    }
    Fill_Constant_X(p, n);
    if (type == "ESD" && engine && !range_cut(source, p, options.tof_low, options.tof_high)) return;
  } else if (type == "ALT") {
    if (bin != "RALF" && bin != "CONST") {
      Fail(" =>  Only BINTYP=RALF or CONST is allowed for ALT data", source, bank_at,
           "BINTYP of the BANK line", bin);
      return;
    }
    if (!channels_fit()) return;
    // Triples of x (in 1/32 units), intensity and standard deviation; the
    // engine's fields carry 4 and 2 implied decimals.
    static const Column_Layout triples = Layout("(4(F8.0,F7.0,F5.0))");
    static const Column_Layout triples_engine = Layout("(4(F8.0,F7.4,F5.2))");
    static const char* const names[] = {"x of point", "intensity", "standard deviation of point"};
    if (!read_values(source, engine ? triples_engine : triples, 3LL * n, v, names)) return;
    std::vector<float> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) y[i] = static_cast<float>(v[3 * static_cast<std::size_t>(i) + 1]);
    if (!Store_Points(p, y)) return;
    for (int i = 0; i < n; ++i) {
      p.x[i] = static_cast<float>(v[3 * static_cast<std::size_t>(i)] / 32.0);
      const double e = v[3 * static_cast<std::size_t>(i) + 2];
      p.sigma[i] = static_cast<float>(e);
    }
    if (bin == "RALF") {
      p.constant_step = false;
      for (int i = 0; i + 1 < n; ++i) {
        const float w = p.x[i + 1] - p.x[i];
        if (!(w > 0.0f)) {
          Fail(Instr_Error, source, bank_at, "x of point " + std::to_string(i + 2),
               "not above the x before it");
          return;
        }
        p.y[i] = 1000.0f * p.y[i] / w;
        const float e = 1000.0f * p.sigma[i] / w;
        p.sigma[i] = Variance_Floor(e * e);
      }
      // The last point has no width.
      p.n_points = n - 1;
      Trim_Arrays(p);
      if (p.n_points < 1) {
        Fail(Instr_Error, source, bank_at, "NCHAN of the BANK line", "one RALF point has no width");
        return;
      }
      p.x_min = bank.coefficients[0] / 32.0f;
      p.step = bank.coefficients[1] / 32.0f;
      p.x_max = p.x[static_cast<std::size_t>(p.n_points - 1)];
    } else {
      p.constant_step = true;
      for (int i = 0; i < n; ++i) p.sigma[i] = Variance_Floor(p.sigma[i] * p.sigma[i]);
      // The grid is the one of the x values read (the coefficients are not
      // in the same units).
      p.x_min = p.x[0];
      p.x_max = p.x[static_cast<std::size_t>(n - 1)];
      p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
    }
    if (engine && !range_cut(source, p, options.tof_low, options.tof_high)) return;
  } else {
    Fail(" => Only the data types STD, ESD and ALT are allowed: " + type, source, bank_at,
         "data type of the BANK line", type);
    return;
  }
  Set_Y_Limits(p);
  if (info != nullptr) info->counters = counters;
}

}  // namespace orbelin::patterns
