#include "engine/run/dimension_file.h"
#include "engine/data/pattern_data.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/data_messages.h"
#include "engine/data/resolution.h"
#include "engine/run/allocation.h"
#include "engine/run/boxes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "orbelin/patterns/pattern.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::data {

namespace pt = orbelin::patterns;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Write_A;
using orbelin::text::Write_F;
using orbelin::text::Write_G;
using orbelin::text::Write_I;
using model::Pattern_Record;

Data_Input_State& Data_State(run::Run_Context& rc) { return rc.State<Data_Input_State>(); }

namespace {

constexpr std::string_view Instr_Error = " Error on Intensity file, check your instr parameter! ";

std::string joined_data_name(const run::Run_Context& rc, int n);

// One pattern's reading.
struct Reading {
  run::Run_Context& rc;
  int p;
  Pattern_Record& pat;
  Data_Input_State& st;
  pt::Line_Source& src;
  bool continued;
  pt::Diffraction_Pattern dp;
  pt::Read_Info info;
  pt::Read_Options opt;
  std::string datt_extra;  // what the run-file layout appends to its "DATT " record
};

void listing(Reading& r, std::string_view text) { Listing_Line(r.rc, text); }

// A warning about what a data file holds, on the listing and on the screen:
// the run goes on with the points as read.
void reader_warning(Reading& r, const std::string& warning) {
  listing(r, warning);
  run::Write_Msg(r.rc, warning);
}

void summary(Reading& r, std::string_view text) {
  if (std::fstream* out = run::Channel_Stream(r.rc, run::Summary_Channel)) *out << text << '\n';
}

// More points than MaxPOINT: the limit and the count on the listing and as
// one message line, then the stop.
[[noreturn]] void too_many_points(Reading& r, long long n, std::string_view place) {
  const int max = r.rc.Dims.MaxPOINT;
  const std::string a = " => Program can handle" + Write_I(max, 5) + " points, ";
  const std::string b = Write_I(n, 5) + " points were input";
  listing(r, a);
  listing(r, std::string(22, ' ') + b);
  run::Write_Msg(r.rc, a + b);
  run::Write_Raise_Limit(r.rc, "MaxPOINT", n);
  Stop_Run(r.rc, " Too many points ", place);
}

// A parser's failure: its message in the stop box and its place before it.
// A parser that met more points than MaxPOINT gives the count it found
// ("<n> points, at most <max>") or, reading on, the limit it passed; either
// way the run lists them as its own check does.
[[noreturn]] void parser_failure(Reading& r) {
  // The points' arrays could not be had: the run stops as every failed
  // allocation does, naming what it asked for, on the screen and in the
  // listing.
  if (Trim(pt::Pattern_Error.message).rfind("Error allocating ", 0) == 0) {
    const long long n = r.dp.n_points;
    run::Report_Allocation_Failure(r.rc,
                                   "the points of pattern " + std::to_string(r.p) + " (" + std::to_string(n) +
                                       " points, " + std::to_string(pt::Diffraction_Pattern_Bytes(n)) + " bytes)",
                                   r.rc.Memory_Total);
  }
  const auto& w = pt::Pattern_Error_Where;
  const std::string place = Place_Text(w.file, w.line, w.field, w.text);
  if (Trim_Right(pt::Pattern_Error.message) == " Too many points") {
    long long n = 0;
    std::size_t k = 0;
    while (k < w.text.size() && w.text[k] >= '0' && w.text[k] <= '9' && n < 1000000000000LL)
      n = 10 * n + (w.text[k++] - '0');
    if (k == 0) n = static_cast<long long>(r.rc.Dims.MaxPOINT) + 1;
    too_many_points(r, n, place);
  }
  Stop_Run(r.rc, pt::Pattern_Error.message, place);
}

[[noreturn]] void fault(Reading& r, std::string_view box, const pt::Read_Fault& f,
                        std::string_view field) {
  std::string text = f.text;
  if (f.kind == pt::Read_Fault::end_of_file) text = "end of file";
  if (f.kind == pt::Read_Fault::end_of_line) text = "end of the line";
  Stop_Run(r.rc, box, Place_Text(r.src.file_name(), f.line, field, text));
}
[[noreturn]] void fault_at(Reading& r, std::string_view box, int line, std::string_view field,
                           std::string_view text) {
  Stop_Run(r.rc, box, Place_Text(r.src.file_name(), line, field, text));
}

// A file of n points, more than MaxPOINT: the limit raised to them for the
// rest of the set-up, which goes on to count what the input needs of every
// limit and then stops naming them (the rows added to the pattern with one
// counter a point, as the reading began with); false when it cannot be
// raised.
bool raise_points(Reading& r, long long n) {
  const int room = r.rc.Dims.MaxPOINT;
  if (!run::Raise_Limit_For_Input(r.rc, "MaxPOINT", n)) return false;
  auto& A = r.rc.Arrays;
  for (long long i = room + 1; i <= n; ++i) A.IWW(static_cast<std::size_t>(i), static_cast<std::size_t>(r.p)) = 1;
  r.st.Points_Beyond_Limit[r.p] = {n, r.src.file_name(), true};
  return true;
}

// The point-count limit of the pattern.
void check_points(Reading& r, long long n) {
  if (n <= r.rc.Dims.MaxPOINT || raise_points(r, n)) return;
  too_many_points(
      r, n,
      Place_Text(r.src.file_name(), r.src.line_number(), "number of points", std::to_string(n)));
}

// The points of the parser's record into the pattern's arrays.  A file
// that holds more points than MaxPOINT raises the limit to them for the rest
// of the set-up, which goes on to count what the input needs of every limit
// and then stops naming them.  When the limit cannot be raised the first
// MaxPOINT points are kept, with the file's range and count
// (Points_Beyond_Limit), for the reflections of the whole range to be
// counted all the same.
void store(Reading& r, bool counters = false) {
  const int n = r.dp.n_points;
  int kept = n;
  if (n > r.rc.Dims.MaxPOINT && !raise_points(r, n)) {
    kept = r.rc.Dims.MaxPOINT;
    r.st.Points_Beyond_Limit[r.p] = {n, r.src.file_name(), false};
  }
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  for (int i = 0; i < kept; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const auto row = static_cast<std::size_t>(i + 1);
    A.Y(row, up) = r.dp.y[ui];
    A.VAR(row, up) = r.dp.sigma[ui];
    A.TXV(row, up) = r.dp.x[ui];
    if (counters && ui < r.info.counters.size()) A.IWW(row, up) = std::max(1, r.info.counters[ui]);
  }
  r.pat.NPTS = kept;
  r.pat.Thmin = r.dp.x_min;
  r.pat.Step = r.dp.step;
  r.pat.Thmax = r.dp.x_max;
}

// Cnorm = the mean over the points of VAR / max(Y, floor).
void mean_ratio(Reading& r, float floor) {
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  double s = 0;
  for (int i = 1; i <= r.pat.NPTS; ++i)
    s += A.VAR(static_cast<std::size_t>(i), up) /
         std::max(A.Y(static_cast<std::size_t>(i), up), floor);
  r.pat.Cnorm = r.pat.NPTS > 0 ? static_cast<float>(s / r.pat.NPTS) : 1.0f;
}

void write_datt(Reading& r) {
  if (r.rc.Model.Rpa < 1) return;
  std::fstream* out = run::Channel_Stream(r.rc, run::Rpa_Channel);
  if (out == nullptr) return;
  *out << "DATT " << Write_I(r.pat.Numor, 8) << Write_I(r.st.Bank_No, 4)
       << Write_F(r.pat.Tsamp, 12, 2) << r.datt_extra << '\n';
}

void run_parser(Reading& r, void (*parser)(pt::Line_Source&, pt::Diffraction_Pattern&,
                                           const pt::Read_Options&, pt::Read_Info*)) {
  parser(r.src, r.dp, r.opt, &r.info);
  if (pt::Pattern_Error.flag) parser_failure(r);
}

void take_temperature(Reading& r) {
  if (r.info.temperature_read) r.pat.Tsamp = r.dp.t_sample;
}

// A value as the screen gives it, with its significant digits.
std::string shown(double v, int digits) { return std::string(Trim(Write_G(v, 16, digits))); }

// The listing, and the screen with the bin widths, say when the file's
// intensities were counts per bin that the reader divided by the bin widths.
void list_bin_width_division(Reading& r) {
  if (!r.dp.divided_by_bin_width) return;
  listing(r, " => The file states its intensities multiplied by the bin widths:");
  listing(r, "    intensities and standard deviations divided by each point's bin width");
  const double lo = r.info.bin_width_min, hi = r.info.bin_width_max;
  const char* unit = r.pat.Uni == model::uni::Time_Of_Flight ? " microseconds"
                     : r.pat.Uni == model::uni::Energy      ? " keV"
                                                            : " degrees";
  const std::string widths = shown(lo, 5) == shown(hi, 5) ? shown(lo, 5) : shown(lo, 5) + " to " + shown(hi, 5);
  run::Write_Msg(r.rc, " => The file " + std::string(r.src.file_name()) +
                           " states its intensities multiplied by the bin widths: intensities and standard "
                           "deviations are divided by each point's bin width (" + widths + unit + ")");
}

// ---------------------------------------------------------------- layouts
const pt::Column_Layout& layout(std::string_view format) {
  thread_local std::vector<std::pair<std::string, pt::Column_Layout>> cache;
  for (auto& [f, l] : cache)
    if (f == format) return l;
  pt::Column_Layout l;
  l.parse(format);
  cache.emplace_back(std::string(format), l);
  return cache.back().second;
}

// The next line of the file, or the fault at its end.
std::string_view next_line(Reading& r, std::string_view field) {
  std::string_view line;
  if (!r.src.next(line)) fault_at(r, Instr_Error, r.src.line_number(), field, "end of file");
  return line;
}

// ---------------------------------------------------------------- formats
// Counts left after those the range line (or BANK line) of a free-format
// file gives are not read: the listing and the screen say how many and
// where they begin, unless the next pattern reads on in the same file.
void name_surplus_counts(Reading& r) {
  const pt::Read_Info& i = r.info;
  if (i.surplus_counts <= 0) return;
  if (r.p < r.rc.Model.NPATT && joined_data_name(r.rc, r.p) == joined_data_name(r.rc, r.p + 1)) return;
  const std::string range = i.bank > 0 ? "BANK line (line " + std::to_string(i.range_line) + ")"
                                       : "range line (line " + std::to_string(i.range_line) + ": " +
                                             std::string(Trim(Write_F(r.pat.Thmin, 16, 4))) + " " +
                                             std::string(Trim(Write_F(r.pat.Step, 16, 4))) + " " +
                                             std::string(Trim(Write_F(r.pat.Thmax, 16, 4))) + ")";
  reader_warning(r, " => Warning: file " + std::string(r.src.file_name()) + " holds " +
                        std::to_string(i.surplus_counts) + " more counts than the " + std::to_string(r.pat.NPTS) +
                        " points that its " + range + " gives; they are not read, from line " +
                        std::to_string(i.surplus_line) + " on");
}

void read_free_format(Reading& r) {
  run_parser(r, pt::Read_Pattern_Free_Format);
  store(r);
  r.st.Bank_No = r.info.bank > 0 ? r.info.bank : 1;
  name_surplus_counts(r);
  take_temperature(r);
  write_datt(r);
}

void read_old_nx01(Reading& r) {
  run_parser(r, pt::Read_Pattern_Old_Nx01);
  store(r, true);
  write_datt(r);
}

// The 400-cell scan: the date, the title, the monitor and run number, two
// text lines, then 40 records of ten counts (the first with the start
// angle before them).
void read_scan400(Reading& r) {
  listing(r, "  -> Parameters from *.dat file:");
  const std::string date(Trim_Right(next_line(r, "date")));
  listing(r, "=> Date of experiment: " + date);
  const std::string title(Trim_Right(next_line(r, "title")));
  std::array<int, 2> mn{};
  pt::Read_Fault f;
  if (!pt::Read_Free_Values(r.src, std::span<int>(mn), f))
    fault(r, Instr_Error, f, "monitor and numor");
  const int monitor = mn[0];
  r.pat.Numor = mn[1];
  r.st.Bank_No = 1;
  r.pat.Tsamp = static_cast<float>(r.pat.Numor);
  summary(r, " -> Numor & Tsample: " + Write_I(r.pat.Numor, 6) + Write_F(r.pat.Tsamp, 8, 2));
  const std::string t3(Trim_Right(next_line(r, "text line 3")));
  const std::string t4(Trim_Right(next_line(r, "text line 4")));
  listing(r, " => Numor: " + Write_I(r.pat.Numor, 7) + " Title of experiment: " + title);
  listing(r, std::string(11, ' ') + t3);
  listing(r, std::string(11, ' ') + t4);
  listing(r, "IO: " + Write_I(monitor, 5));
  check_points(r, 400);
  std::vector<float> y(400);
  float a = 0;
  std::array<double, 11> v{};
  for (int rec = 0; rec < 40; ++rec) {
    const std::string_view line = next_line(r, "data record " + std::to_string(rec + 1));
    // The first record begins with the start angle; in the others the
    // first field is the first of their ten counts.
    const pt::Column_Layout& l = layout(rec == 0 ? "(F7.3,10F6.0)" : "(F7.0,9F6.0)");
    const std::size_t nv = rec == 0 ? 11 : 10;
    if (!pt::Read_Column_Record(line, l, std::span<double>(v.data(), nv), f)) {
      f.line = r.src.line_number();
      fault(r, Instr_Error, f, "count " + std::to_string(rec * 10 + f.index + (rec == 0 ? 0 : 1)));
    }
    if (rec == 0) {
      a = static_cast<float>(v[0]);
      for (int k = 0; k < 10; ++k)
        y[static_cast<std::size_t>(k)] = static_cast<float>(v[static_cast<std::size_t>(k + 1)]);
    } else {
      for (int k = 0; k < 10; ++k)
        y[static_cast<std::size_t>(rec * 10 + k)] =
            static_cast<float>(v[static_cast<std::size_t>(k)]);
    }
  }
  y[0] = y[1];
  y[399] = y[398];
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  r.pat.Thmin = 2.0f * a;
  r.pat.Step = 0.2f;
  r.pat.NPTS = 400;
  r.pat.Thmax = r.pat.Thmin + 79.8f;
  for (int i = 1; i <= 400; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    A.Y(ui, up) = y[ui - 1];
    A.VAR(ui, up) = pt::Variance_Floor(y[ui - 1]);
    A.TXV(ui, up) = r.pat.Thmin + static_cast<float>(i - 1) * r.pat.Step;
  }
  write_datt(r);
}

void read_nx02(Reading& r) {
  run_parser(r, pt::Read_Pattern_Nx02);
  store(r, true);
  const auto& h = r.info.header;
  listing(r, "  -> Parameters from *.dat file:");
  listing(r, "     Nset:" + Write_I(r.info.sets, 5));
  if (h.size() >= 2) {
    const std::string l2 = h[1] + std::string(30, ' ');
    listing(r, l2.substr(1, 18) + " " + l2.substr(19, 10) + " " +
                   std::string(Trim_Right(l2.substr(29))).substr(0, 72));
  }
  if (h.size() >= 3) listing(r, h[2]);
  std::string params =
      Write_F(r.info.parameters[0], 13, 0) + Write_F(r.info.parameters[1], 9, 0) + " ";
  for (int k = 2; k < 12; ++k)
    params += Write_F(r.info.parameters[static_cast<std::size_t>(k)], 8, 3) + " ";
  listing(r, params);
  listing(r, Write_I(r.pat.NPTS, 4) + " " + r.info.point_text);
  r.pat.Numor = r.info.numor;
  r.pat.Tsamp = r.dp.t_sample;
  r.st.Bank_No = r.info.bank;
  listing(r, " -> Numor & Tsample: " + Write_I(r.pat.Numor, 8) + Write_F(r.pat.Tsamp, 10, 2));
  summary(r, " => Numor & Tsample: " + Write_I(r.pat.Numor, 8) + Write_F(r.pat.Tsamp, 10, 2));
  listing(r, " => Number of data lines: " +
                 Write_I(static_cast<int>(std::lround(r.pat.NPTS / 10.0)), 6));
  for (int k = 2; k <= 8; ++k)
    r.datt_extra += Write_F(r.info.parameters[static_cast<std::size_t>(k)], 8, 3);
  r.datt_extra += " " + r.info.point_text;
  write_datt(r);
}

void read_nls(Reading& r) {
  run_parser(r, pt::Read_Pattern_NLS);
  store(r);
  // The first intensity keeps its value (only the later ones below 1e-5
  // become 1), so a zero or negative first count would make the mean
  // infinite: it takes the floor of formats 7 and 8.
  mean_ratio(r, 0.001f);
  write_datt(r);
}

// The blocked scan with dead-time and monitor correction.
void read_blocked_scan(Reading& r) {
  const std::string_view first = next_line(r, "calibration code and title");
  const std::string head = std::string(first) + std::string(61, ' ');
  const std::string code = std::string(Trim_Right(head.substr(0, 5)));
  listing(r, std::string(Trim_Right(head.substr(5, 56))));
  const bool oct_feb = code == "OCT85" || code == "FEB86", aug = code == "AUG86";
  pt::Read_Fault f;
  std::array<double, 6> v{};
  const std::string_view counts_line = next_line(r, "number of blocks");
  if (!pt::Read_Column_Record(counts_line, layout("(I8,F8.0,F10.0)"),
                              std::span<double>(v.data(), 3), f)) {
    f.line = r.src.line_number();
    fault(r, Instr_Error, f, "number of blocks, monitor scale");
  }
  const int blocks = static_cast<int>(v[0]);
  const double Ascale = v[1];
  if (blocks < 1)
    fault_at(r, Instr_Error, r.src.line_number(), "number of blocks", std::to_string(blocks));
  constexpr double tau = 2.4621e-6;
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  long long total = 0;
  double ratio_sum = 0;
  for (int b = 1; b <= blocks; ++b) {
    const std::string_view bl = next_line(r, "block " + std::to_string(b));
    if (!pt::Read_Column_Record(bl, layout("(6F8.0)"), std::span<double>(v.data(), 6), f)) {
      f.line = r.src.line_number();
      fault(r, Instr_Error, f,
            "block " + std::to_string(b) + " value " + std::to_string(f.index + 1));
    }
    const double x0 = v[0], step = v[1], x1 = v[2], T = v[3], M0 = v[4], R = v[5];
    if (step == 0.0)
      fault_at(r, Instr_Error, r.src.line_number(), "step of block " + std::to_string(b), "0");
    const double nbd = (x1 - x0) / step + 1.5;
    const long long nb = std::isfinite(nbd) ? static_cast<long long>(std::clamp(nbd, -1.0, 1.0e12))
                                            : 1000000000000LL;
    if (b == 1) r.pat.Thmin = static_cast<float>(x0);
    r.pat.Thmax = static_cast<float>(x1);
    r.pat.Step = static_cast<float>(step);
    check_points(r, total + std::max(nb, 0LL));
    if (!oct_feb && !aug) {
      listing(r, "     When was this data taken. OCT85,FEB86 or AUG86 ?");
      fault_at(r, Instr_Error, 1, "calibration code", code);
    }
    if (T <= 0.0)
      fault_at(r, " Zero time in *.DAT ", r.src.line_number(),
               "counting time of block " + std::to_string(b), std::to_string(T));
    for (long long i = 0; i < nb; ++i) {
      const std::string_view dl = next_line(r, "count " + std::to_string(total + 1));
      std::array<double, 2> ym{};
      if (!pt::Read_Column_Record(dl, layout(aug ? "(51X,F10.0,1X,F10.0)" : "(24X,F7.0,1X,F7.0)"),
                                  std::span<double>(ym), f)) {
        f.line = r.src.line_number();
        fault(r, Instr_Error, f, f.index == 0 ? "count" : "monitor count");
      }
      const double mm = ym[1] - M0;
      if (mm == 0.0)
        fault_at(r, Instr_Error, r.src.line_number(), "monitor count",
                 "equal to the monitor offset");
      const double c = ym[0] / T;
      const double d = 1.0 - c * tau;
      const double var = T * c / std::pow(d * T * mm / Ascale, 2.0);
      double y = Ascale * (c / d - R) / mm;
      if (std::fabs(y) < 0.01) y = 1.0;
      ++total;
      const auto row = static_cast<std::size_t>(total);
      A.Y(row, up) = static_cast<float>(y);
      A.VAR(row, up) = pt::Variance_Floor(static_cast<float>(var));
      A.TXV(row, up) = r.pat.Thmin + static_cast<float>(total - 1) * r.pat.Step;
      ratio_sum += A.VAR(row, up) / A.Y(row, up);
    }
  }
  r.pat.NPTS = static_cast<int>(total);
  r.pat.Cnorm = total > 0 ? static_cast<float>(ratio_sum / static_cast<double>(total)) : 1.0f;
  write_datt(r);
}

void read_lx03(Reading& r) {
  run_parser(r, pt::Read_Pattern_Lx03);
  store(r);
  listing(r, " -> Heading of input data:");
  for (const std::string& h : r.info.header) listing(r, "   -> " + h);
  r.pat.Tsamp = r.dp.t_sample;
  listing(r, "   -> NPTS: " + Write_I(r.pat.NPTS, 6) + " Temperature (Sample & Regul): " +
                 Write_F(r.dp.t_sample, 10, 3) + Write_F(r.dp.t_setting, 10, 3));
  const float C = r.dp.norm_monitor, M = r.dp.monitor;
  listing(r, "   -> THMIN,STEP,THMAX,MONITs: " + Write_F(r.pat.Thmin, 12, 5) +
                 Write_F(r.pat.Step, 12, 5) + Write_F(r.pat.Thmax, 12, 5) + Write_F(C, 12, 1) +
                 Write_F(M, 12, 1));
  if (r.info.deviations_read) {
    listing(r, "   -> Standard deviations of Yi read from file ");
    mean_ratio(r, 0.0001f);
  } else if (C > 1.0f && M > 1.0f) {
    r.pat.Cnorm = C / M;
    listing(r, "   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
  } else {
    r.pat.Cnorm = 1.0f;
    listing(r, "   -> Standard deviations of Yi assumed SQRT(Yi) ");
  }
  write_datt(r);
}

void read_nx01(Reading& r) {
  run_parser(r, pt::Read_Pattern_Nx01);
  store(r, true);
  listing(r, " -> Heading of input data:");
  listing(r, "   ->   Title: " + r.dp.title);
  listing(r, "   ->    Step: " + Write_F(r.pat.Step, 8, 3));
  listing(r, "   ->   Thmin: " + Write_F(r.pat.Thmin, 8, 3));
  listing(r, "   -> Monitors: " + Write_F(r.dp.monitor, 10, 0) +
                 Write_F(r.dp.monitor / r.info.monitor_ratio, 10, 0));
  r.pat.Cnorm = r.info.monitor_ratio;
  take_temperature(r);
  write_datt(r);
}

// x, intensity and standard deviation triples.
void read_triples(Reading& r) {
  const std::string_view head = next_line(r, "number of points, temperature and title");
  std::array<double, 2> v{};
  pt::Read_Fault f;
  if (!pt::Read_Column_Record(head, layout("(I5,1X,F5.0)"), std::span<double>(v), f)) {
    f.line = r.src.line_number();
    fault(r, Instr_Error, f, f.index == 0 ? "number of points" : "temperature");
  }
  const long long n = static_cast<long long>(v[0]);
  r.pat.Tsamp = static_cast<float>(v[1]);
  if (n < 1) fault_at(r, Instr_Error, r.src.line_number(), "number of points", std::to_string(n));
  check_points(r, n);
  std::vector<double> t(static_cast<std::size_t>(3 * n));
  if (!pt::Read_Column_Values(r.src, layout("(5(F7.2,1X,F8.1,1X,F5.1))"), t, f))
    fault(r, Instr_Error, f, "value " + std::to_string(f.index + 1) + " of the triples");
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  for (long long i = 0; i < n; ++i) {
    const auto row = static_cast<std::size_t>(i + 1);
    const auto k = static_cast<std::size_t>(3 * i);
    A.TXV(row, up) = static_cast<float>(t[k]);
    A.Y(row, up) = static_cast<float>(t[k + 1]);
    // Half the deviation squared; a deviation of 0 is no measurement.
    A.VAR(row, up) = pt::Stated_Variance(static_cast<float>(0.5 * t[k + 2] * t[k + 2]), true);
  }
  r.pat.NPTS = static_cast<int>(n);
  r.pat.Const_Step = 0;
  r.pat.Thmin = A.TXV(1, up);
  r.pat.Step = n > 1 ? A.TXV(2, up) - A.TXV(1, up) : 0.0f;
  r.pat.Thmax = A.TXV(static_cast<std::size_t>(n), up);
  mean_ratio(r, 0.001f);
  write_datt(r);
}

void read_dmc(Reading& r) {
  run_parser(r, pt::Read_Pattern_DMC);
  store(r);
  listing(r, " -> Heading of input data:");
  for (std::size_t k = 1; k < std::min<std::size_t>(3, r.info.header.size()); ++k)
    listing(r, "   -> " + r.info.header[k]);
  mean_ratio(r, 0.001f);
  take_temperature(r);
  write_datt(r);
}

void read_uxd(Reading& r) {
  listing(r, "");
  listing(r, " => Reading intensity in a UXD file, the heading of the file is written below:");
  listing(r, "");
  run_parser(r, pt::Read_Pattern_Socabim);
  for (const std::string& h : r.info.header) listing(r, "    " + std::string(Trim_Right(h)));
  for (const pt::Read_Info::Warning& w : r.info.warnings)
    reader_warning(r, " -> WARNING: " + w.what + ": " + Place_Text(r.src.file_name(), w.line, w.field, w.text).substr(4));
  store(r);
  take_temperature(r);
  write_datt(r);
}

void read_xysigma(Reading& r) {
  run_parser(r, pt::Read_Pattern_XYSigma);
  store(r);
  r.pat.Const_Step = r.dp.constant_step ? 1 : 0;
  if (r.info.inter_line) {
    listing(r, " => Heading of input data file X,Y,sigma");
    listing(r, " -> Input X-values multiplied internally by " + Write_F(r.info.x_factor, 12, 4));
    listing(r, " -> Input Y & Sigma-values multiplied internally by " +
                   Write_F(r.info.y_factor, 12, 4));
  }
  for (const std::string& h : r.info.header) listing(r, " -> COMMENT: " + h);
  if (r.info.deviations_read)
    mean_ratio(r, 0.001f);
  else
    r.pat.Cnorm = 1.0f;
  take_temperature(r);
  if (r.info.bank == 1) {  // a TEMP line
    r.st.Bank_No = 1;
    r.pat.Numor = 1;
    write_datt(r);
  }
}

void read_time_variable(Reading& r) {
  run_parser(r, pt::Read_Pattern_Time_Variable);
  store(r);
  listing(r, " -> Heading of input data:");
  for (std::size_t k = 1; k < r.info.header.size(); ++k) listing(r, "   -> " + r.info.header[k]);
  listing(r, "   -> THMIN,STEP,THMAX, NPTS: " + Write_F(r.pat.Thmin, 10, 4) +
                 Write_F(r.pat.Step, 10, 4) + Write_F(r.pat.Thmax, 10, 4) + Write_I(r.pat.NPTS, 7));
  listing(r, " => Variable time data collection,");
  listing(r, " Normalizing Time: " + Write_F(r.info.mean_time, 12, 4));
  take_temperature(r);
}

// The points of a GSAS STD bank that held zero counts (a beam stop's), which
// the reader took as a count of 1: how many, where, and the weight each took
// against the median weight of the other points, on the screen and in the
// listing.  Those the control file's excluded regions leave out, or beyond
// the points read, are not fitted: they are not named.
void say_zero_counts(Reading& r) {
  std::vector<float> fitted;
  const std::vector<char> excluded = run::Excluded_Points(r.rc, r.p);
  for (const float x : r.info.zero_x) {
    if (!(x >= r.dp.x_min && x <= r.dp.x_max)) continue;
    const int i = run::Point_Index(r.rc, r.p, x);
    if (i < 1 || i > r.pat.NPTS || excluded[static_cast<std::size_t>(i - 1)] == 0) fitted.push_back(x);
  }
  const int zeros = static_cast<int>(fitted.size());
  if (zeros == 0) return;
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  std::vector<float> weights;
  for (int i = 1; i <= r.pat.NPTS; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (A.Y(ui, up) > 1.0f && A.VAR(ui, up) > 0.0f) weights.push_back(1.0f / A.VAR(ui, up));
  }
  std::string against;
  if (!weights.empty()) {
    std::nth_element(weights.begin(), weights.begin() + static_cast<std::ptrdiff_t>(weights.size() / 2), weights.end());
    const float median = weights[weights.size() / 2];
    char ratio[96];
    std::snprintf(ratio, sizeof ratio, ", %.0f times the median weight of the other points",
                  static_cast<double>(r.info.zero_weight / median));
    against = ratio;
  }
  const char* axis = r.opt.time_of_flight ? "TOF" : "2theta";
  char weight[96];
  std::snprintf(weight, sizeof weight, "a weight of %g (sigma %g)", static_cast<double>(r.info.zero_weight),
                1.0 / std::sqrt(static_cast<double>(std::max(r.info.zero_weight, 1.0e-30f))));
  Warning_Line(r.rc, " => Pattern " + std::to_string(r.p) + ": " + std::to_string(zeros) + " point" +
                         (zeros == 1 ? "" : "s") + " of " + std::string(r.src.file_name()) +
                         " (GSAS STD) hold zero counts, as behind a beam stop (" + axis + " " +
                         std::string(Trim(Write_F(fitted.front(), 12, 4))) + " to " +
                         std::string(Trim(Write_F(fitted.back(), 12, 4))) + "): each is fitted as a count of 1 with " +
                         weight + against + "; when they are no measurement, exclude them (excluded regions, Nex)");
}

void read_gsas(Reading& r) {
  r.opt.time_of_flight = model::job::Is_TOF(r.pat.Job);
  // One record for the banks of one file: what the file's header says (its
  // intensities multiplied by the bin widths) holds for every bank, and a
  // BANK line without BINTYP and coefficients keeps the previous bank's.
  // The lines, counters and items of the bank before are not carried over.
  if (!r.continued) r.st.file_info = pt::Read_Info{};
  pt::Read_Info& fi = r.st.file_info;
  fi.header.clear();
  fi.counters.clear();
  fi.bank_items = fi.nchan = fi.nrec = 0;
  fi.data_type.clear();
  pt::Read_Pattern_GSAS(r.src, r.dp, {}, r.opt, &fi);
  r.info = fi;
  if (!r.continued) {
    listing(r, "");
    listing(r, " => Heading of GSAS file:");
    for (const std::string& h : r.info.header) listing(r, "    " + h);
  }
  if (pt::Pattern_Error.flag) parser_failure(r);
  listing(r, " => Number of items read in BANK line: " + Write_I(r.info.bank_items, 2));
  // Fields of 8: the counts of a long bank have five digits or more.
  listing(r, " -> IBANK,NCHAN,NREC: " + Write_I(r.info.bank, 8) + Write_I(r.info.nchan, 8) +
                 Write_I(r.info.nrec, 8));
  listing(r, " -> BINTYP          : " + r.info.bintyp);
  std::string coeffs;
  for (float c : r.info.coefficients) coeffs += Write_F(c, 14, 3);
  listing(r, " -> COEFFS          : " + coeffs);
  listing(r, " -> DATTYP          : " + r.info.data_type);
  if (r.continued) {
    listing(r, " -> Bank " + std::to_string(r.info.banks) + " of the file " + std::string(r.src.file_name()) +
                   ", BANK line at line " + std::to_string(r.info.bank_line));
    if (r.info.skipped_lines > 0)
      listing(r, " => " + std::to_string(r.info.skipped_lines) +
                     " lines that are neither data of the bank before nor a BANK line were passed over,"
                     " from line " + std::to_string(r.info.first_skipped_line));
  }
  const bool ralf = r.info.bintyp.rfind("RALF", 0) == 0;
  if (r.info.data_type.rfind("ALT", 0) == 0 && ralf) {
    for (const char* l :
         {" => Input Data for format RALF are internally modified",
          " => The format of the triplets TOF,Y,Sigma is read as",
          "                FMT = 4(F8.0,F7.4,F5.4)", "    The input TOF is divided by 32 and then ",
          "    Intensities and Standard deviations are trasformed as:",
          "          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))",
          "          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))"})
      listing(r, l);
    const int n = r.info.nchan;
    listing(r, " => RALF binning: the " + std::to_string(n) + " triplets of the bank are the edges of " +
                   std::to_string(n - 1) + " bins, each point at its bin's centre; the last triplet (file " + std::string(r.src.file_name()) +
                   ", line " + std::to_string(r.info.ralf_edge_line) + ", TOF " +
                   std::string(Trim(Write_F(r.info.ralf_edge_x, 16, 4))) +
                   ") closes the bin of the last point, point " + std::to_string(n - 1) + " at TOF " +
                   std::string(Trim(Write_F(r.info.ralf_last_x, 16, 4))) + ", and is no point of its own");
  }
  list_bin_width_division(r);
  const bool std_data = r.info.data_type.rfind("STD", 0) == 0;
  store(r, std_data && !r.opt.time_of_flight);
  r.pat.Const_Step = r.dp.constant_step ? 1 : 0;
  say_zero_counts(r);
  if (std_data)
    r.pat.Cnorm = 1.0f;
  else
    mean_ratio(r, 0.001f);
  r.st.Bank_No = r.info.bank;
}

// The keyword lines of a PANalytical header in file order: a listing line
// for each value read, a warning naming the line for each passed over.
void list_keywords(Reading& r) {
  struct Label {
    std::string_view key, text;
    int kind;  // 0 text, 1 one value (10.5), 2 two values, 3 step (10.6), 4 count (I5)
  };
  static constexpr Label labels[] = {
      {"Title 1", " -> Title of data file: ", 0},
      {"## TITLE=", " -> Title: ", 0},
      {"SampleIdent,", " -> Sample Identification: ", 0},
      {"K-Alpha1 wavelength", " -> K-Alpha1 wavelength: ", 1},
      {"##$WAVELENGTH ALPHA1=", " -> K-Alpha1 wavelength: ", 1},
      {"LabdaAlpha1,", " -> K-Alpha1 wavelength: ", 1},
      {"K-Alpha2 wavelength", " -> K-Alpha2 wavelength: ", 1},
      {"##$WAVELENGTH ALPHA2=", " -> K-Alpha2 wavelength: ", 1},
      {"LabdaAlpha2,", " -> K-Alpha2 wavelength: ", 1},
      {"Ratio K-Alpha2/K-Alpha1", " -> Ratio K-Alpha2/K-Alpha1: ", 1},
      {"##$INTENSITY RATIO ALPHA2/ALPHA1=", " -> Ratio K-Alpha2/K-Alpha1: ", 1},
      {"RatioAlpha21,", " -> Ratio K-Alpha2/K-Alpha1: ", 1},
      {"Data angle range", " -> Data angle range: ", 2},
      {"DataAngleRange,", " -> Data angle range: ", 2},
      {"## FIRSTX=", " -> Initial angle: ", 1},
      {"## LASTX= ", " -> Final   angle: ", 1},
      {"Scan step size", " -> Scan step size: ", 3},
      {"## DELTAX=", " -> Scan step size: ", 3},
      {"ScanStepSize,", " -> Scan step size: ", 3},
      {"No. of points", " -> No. of points: ", 4},
      {"## NPOINTS=", " -> No. of points: ", 4},
  };
  for (const pt::Read_Info::Keyword_Line& k : r.info.keywords) {
    for (const Label& l : labels) {
      if (k.key != l.key) continue;
      if (!k.read) {
        listing(r, " -> WARNING: value not read, passed over: " +
                       Place_Text(r.src.file_name(), k.line, std::string(Trim_Right(k.key)) + " value", k.text).substr(4));
      } else if (l.kind == 0) {
        listing(r, std::string(l.text) + std::string(l.key == "SampleIdent," ? k.text : Trim_Right(k.text)));
      } else if (l.kind == 4) {
        listing(r, std::string(l.text) + Write_I(static_cast<long long>(k.values[0]), 5));
      } else {
        std::string line = std::string(l.text) + Write_F(k.values[0], 10, l.kind == 3 ? 6 : 5);
        if (l.kind == 2) line += Write_F(k.values[1], 10, 5);
        listing(r, line);
      }
      // The step of a UDF file also gives its number of points.
      if (k.read && l.key == "ScanStepSize,") listing(r, " -> No. of points: " + Write_I(r.pat.NPTS, 5));
      break;
    }
  }
}

// How many points the data held: all announced, or fewer, and where and why
// the data ended or which lines could not be read.
void list_points_read(Reading& r, long long announced) {
  const pt::Read_Info& i = r.info;
  listing(r, " -> Points read: " + Write_I(i.points_read, 6) + " of " + Write_I(announced, 6));
  const std::string where = i.first_unread_line > 0
                                ? Place_Text(r.src.file_name(), i.first_unread_line, i.first_unread_field,
                                             i.first_unread_text).substr(4)
                                : std::string();
  std::string warning;
  if (i.unread_lines > 0)
    warning = " -> WARNING: " + std::to_string(i.unread_lines) +
              " data line(s) not read whole, their missing intensities are zero; the first: " + where;
  else if (i.points_read < announced)
    warning = " -> WARNING: the data end before the announced number of points: " + where;
  // On the listing and on the screen: the run goes on with fewer values
  // than the file holds.
  if (!warning.empty()) reader_warning(r, warning);
}

void read_panalytical(Reading& r) {
  // The extension of the file opened for the pattern (or for the pattern
  // before it, when it goes on with the same file).
  const std::string ext = orbelin::text::File_Extension(r.src.file_name());
  listing(r, " Data from PANalytical formats");
  listing(r, " Extension: " + ext);
  const std::string lower = orbelin::text::Lower_Case(ext);
  if (lower == ".csv") {
    listing(r, "");
    listing(r, " => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
    run_parser(r, pt::Read_Pattern_CSV);
    list_keywords(r);
    long long announced = r.dp.n_points;
    const pt::Read_Info::Keyword_Line* count_line = nullptr;
    for (const pt::Read_Info::Keyword_Line& k : r.info.keywords)
      if (k.key == "No. of points" && k.read) announced = static_cast<long long>(k.values[0]), count_line = &k;
    store(r);
    r.pat.Const_Step = 0;
    list_points_read(r, std::max<long long>(announced, r.info.points_read));
    if (count_line != nullptr && r.info.points_read > announced)
      reader_warning(r, " -> WARNING: the file holds " + std::to_string(r.info.points_read) +
                            " points, more than its point count states; every point is read: " +
                            Place_Text(r.src.file_name(), count_line->line, "No. of points",
                                       std::to_string(announced)).substr(4));
  } else if (lower == ".udf") {
    listing(r, "");
    listing(r, " => Reading a profile DATA file in format: PANalytical-UDF");
    run_parser(r, pt::Read_Pattern_UDF);
    store(r);
    list_keywords(r);
  } else if (lower == ".jcp") {
    listing(r, "");
    listing(r, " => Reading a profile DATA file in format: PANalytical-JCP");
    run_parser(r, pt::Read_Pattern_JCP);
    list_keywords(r);
    store(r);
    r.pat.Const_Step = 0;
    list_points_read(r, r.pat.NPTS);
  } else if (lower == ".xrdml") {
    run_parser(r, pt::Read_Pattern_XRDML);
    store(r);
    listing(r,
            " -> Data angle range: " + Write_F(r.pat.Thmin, 10, 5) + Write_F(r.pat.Thmax, 10, 5));
    listing(r, " -> Scan step size: " + Write_F(r.pat.Step, 10, 6));
    listing(r, " -> No. of points: " + Write_I(r.pat.NPTS, 5));
  } else {
    Stop_Run(r.rc, " Invalid extension for the PANalytical formats (.csv, .udf, .jcp, .xrdml) ",
             Place_Text(r.src.file_name(), 0, "extension", ext));
  }
}

void read_multi_bank(Reading& r) {
  if (!r.continued) r.st.file_info = pt::Read_Info{};
  pt::Read_Info& fi = r.st.file_info;
  fi.header.clear();
  fi.counters.clear();
  pt::Read_Multi_Bank(r.src, r.dp, r.opt, &fi);
  if (pt::Pattern_Error.flag) parser_failure(r);
  if (!r.continued) {
    listing(r, " -> Format ISIS multi-bank ");
    listing(r, " -> Title: " + r.dp.title);
    if (fi.temperature_read && r.dp.t_sample > 0)
      listing(r, " -> Temperature read in Kelvin:" + Write_F(r.dp.t_sample, 8, 2));
    for (const std::string& h : fi.header) listing(r, " -> COMMENT: " + h);
  }
  if (fi.ralf) {
    for (const char* l :
         {" => Input Data for RALF binning type are internally modified",
          "    Intensities and Standard deviations are trasformed as:",
          "          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))",
          "          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)"})
      listing(r, l);
  }
  r.info = fi;
  list_bin_width_division(r);
  store(r, true);
  r.pat.Const_Step = 0;
  r.pat.Cnorm = 1.0f;
  if (fi.temperature_read) r.pat.Tsamp = r.dp.t_sample;
  if (fi.numor != 0) r.pat.Numor = fi.numor;
  r.st.Bank_No = fi.bank > 0 ? fi.bank : r.st.Bank_No;
  auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  double sv = 0, chi = 0;
  for (int i = 1; i <= r.pat.NPTS; ++i) {
    const double y = A.Y(static_cast<std::size_t>(i), up),
                 v = A.VAR(static_cast<std::size_t>(i), up);
    sv += v;
    chi += y * y / v;
  }
  listing(r, "    Sum of variances: " + Write_G(sv, 14, 6));
  if (!fi.deviations_read)
    listing(
        r, "    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  listing(r, "    Maximum R-expected: " +
                 Write_F(chi > 0 ? 100.0 * std::sqrt(r.pat.NPTS / chi) : 0.0, 10, 4));
}

}  // namespace

// The abscissae of a pattern increase and lie in the range of its kind of
// pattern: 2theta in (-180, 180) degrees for constant wavelength (detectors
// may start below 0), positive times of flight and energies.  A data-format
// code that does not fit the file reads values that break this, which is
// refused.  The GSAS and multi-bank formats, whose banks carry their own
// kind of abscissa, are only checked for increasing values.
void check_abscissae(Reading& r) {
  const auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  const std::string file(r.src.file_name());
  const std::string ins = " (data format Ins " + std::to_string(r.pat.Ins) + ")";
  auto refuse = [&](std::string_view box, int i, std::string_view what) {
    Stop_Run(r.rc, box,
             Place_Text(file, 0, "abscissa of point " + std::to_string(i),
                        Write_G(A.TXV(static_cast<std::size_t>(i), up), 14, 6)) +
                 " " + std::string(what) + ins);
  };
  for (int i = 1; i <= r.pat.NPTS; ++i) {
    const float x = A.TXV(static_cast<std::size_t>(i), up);
    const bool own_kind = r.pat.Ins == 12 || std::abs(r.pat.Ins) == 14;
    const bool in_range = own_kind                           ? true
                          : r.pat.Uni == model::uni::Two_Theta                   ? std::fabs(x) < 180.0f
                          : r.pat.Uni == model::uni::Time_Of_Flight || r.pat.Uni == model::uni::Energy ? x > 0.0f
                                                             : true;
    if (!in_range || !std::isfinite(x))
      refuse(" Abscissa out of range ", i,
             r.pat.Uni == model::uni::Two_Theta ? "lies outside -180 < 2theta < 180" : "is not a positive number");
    if (i > 1 && !(x > A.TXV(static_cast<std::size_t>(i - 1), up)))
      refuse(" Abscissae not increasing ", i,
             "is not above that of point " + std::to_string(i - 1) + ": " +
                 Write_G(A.TXV(static_cast<std::size_t>(i - 1), up), 14, 6));
  }
}

// One listing line for the points whose count was negative or whose sigma
// was not above 0 in the file (their weights stay as the weighting scheme
// gives them): their number and the first one, with its line.
// One listing line for the points whose count is negative or whose sigma is
// not above 0 (their weights stay as the format gives them): the X-Y-sigma
// reader names the first by its line; for the other formats the points read
// are looked at here, the first named by its number.
void warn_questionable_points(Reading& r) {
  const pt::Read_Info& q = r.info;
  auto g = [](float v) { return std::string(Trim(Write_G(v, 14, 6))); };
  const std::string head = " points with a negative count or a sigma not above 0; the first: file " +
                           std::string(r.src.file_name());
  if (q.questionable_points > 0) {
    listing(r, " => Warning: " + std::to_string(q.questionable_points) + head + ", line " +
                   std::to_string(q.first_questionable_line) + ", x " + g(q.first_questionable_x) +
                   ", count " + g(q.first_questionable_y) + ", sigma " + g(q.first_questionable_sigma));
    return;
  }
  const auto& A = r.rc.Arrays;
  const auto up = static_cast<std::size_t>(r.p);
  int count = 0;
  std::size_t first = 0;
  for (int i = 1; i <= r.pat.NPTS; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (!(A.Y(ui, up) < 0.0f) && A.VAR(ui, up) > 0.0f) continue;
    if (count++ == 0) first = ui;
  }
  if (count == 0) return;
  const float var = A.VAR(first, up);
  listing(r, " => Warning: " + std::to_string(count) + head + ", point " + std::to_string(first) +
                 ", x " + g(A.TXV(first, up)) + ", count " + g(A.Y(first, up)) + ", sigma " +
                 g(var > 0.0f ? std::sqrt(var) : 0.0f));
}

namespace {

// The data file of pattern n as named by the run: its name and extension.
std::string joined_data_name(const run::Run_Context& rc, int n) {
  const auto k = static_cast<std::size_t>(n - 1);
  if (k >= rc.Data_File.size() || k >= rc.Data_Ext.size()) return std::string();
  return std::string(Trim_Right(rc.Data_File[k])) + std::string(Trim_Right(rc.Data_Ext[k]));
}

// The text of the data file of pattern p, read whole when the pattern does
// not continue the file its predecessor kept open.
void open_data_source(run::Run_Context& rc, int p, Data_Input_State& st) {
  orbelin::text::Init_Free_Format_Reader(0);
  run::Open_Run_File(rc, 5, p, 1);
  if (rc.Engine_Error.flag) Stop_Run(rc, rc.Engine_Error.message);
  std::ostringstream text;
  if (std::fstream* in = run::Channel_Stream(rc, run::Data_Channel)) text << in->rdbuf();
  run::Close_Channel(rc, run::Data_Channel);
  st.source = std::make_shared<pt::Line_Source>(text.str(), rc.Run_File_Name);
  st.source_name = rc.Run_File_Name;
  st.file_info = pt::Read_Info{};
  st.Bank_No = 1;
}

// The readers by data-format code (Ins).
struct Format_Reader {
  int ins;
  void (*read)(Reading&);
};
constexpr Format_Reader format_readers[] = {
    {0, read_free_format},    {1, read_old_nx01},   {2, read_scan400},      {3, read_nx02},
    {4, read_nls},            {-4, read_blocked_scan}, {5, read_lx03},       {6, read_nx01},
    {7, read_triples},        {8, read_dmc},        {9, read_uxd},          {10, read_xysigma},
    {11, read_time_variable}, {-11, read_time_variable}, {12, read_gsas},   {13, read_panalytical},
    {14, read_multi_bank},    {-14, read_multi_bank},
};

void read_by_format(Reading& r) {
  for (const Format_Reader& f : format_readers)
    if (f.ins == r.pat.Ins) {
      f.read(r);
      return;
    }
  Stop_Run(r.rc, " Invalid INSTR parameter ",
           Place_Text({}, 0, "Ins of pattern " + std::to_string(r.p), std::to_string(r.pat.Ins)));
}

// The end of the reading of pattern p: the file kept open for the next
// pattern that reads it, the thinning of the points (a pattern shorter
// than the factor keeps its first point), the largest intensity, no
// calculated profile, and the point past the last.
void finish_pattern_data(run::Run_Context& rc, int p) {
  model::PCR_Model& m = rc.Model;
  Pattern_Record& pat = m.pattern(p);
  Data_Input_State& st = Data_State(rc);
  auto& A = rc.Arrays;
  const auto up = static_cast<std::size_t>(p);
  const int maxp = rc.Dims.MaxPOINT;
  bool keep = false;
  if (m.NPATT >= 2 && p < m.NPATT && p < static_cast<int>(m.Patterns.size())) {
    keep = joined_data_name(rc, p) == joined_data_name(rc, p + 1);
  }
  st.Data_File_Open = keep;
  st.kept_for = keep ? joined_data_name(rc, p + 1) : std::string();
  if (!keep) st.source.reset();
  if (pat.Ste >= 2) {
    const int s = pat.Ste;
    pat.NPTS = std::max(1, pat.NPTS / s);
    pat.Step *= static_cast<float>(s);
    pat.Thmax = pat.Thmin + static_cast<float>(pat.NPTS - 1) * pat.Step;
    for (int j = 2; j <= pat.NPTS; ++j) {
      const auto uj = static_cast<std::size_t>(j), uk = static_cast<std::size_t>(1 + (j - 1) * s);
      A.Y(uj, up) = A.Y(uk, up);
      A.VAR(uj, up) = A.VAR(uk, up);
      A.IWW(uj, up) = A.IWW(uk, up);
      A.TXV(uj, up) = A.TXV(uk, up);
    }
  }
  float ymax = -std::numeric_limits<float>::max();
  for (int i = 1; i <= pat.NPTS; ++i) ymax = std::max(ymax, A.Y(static_cast<std::size_t>(i), up));
  pat.Ymax = ymax;
  for (int i = 1; i <= maxp; ++i) A.YC(static_cast<std::size_t>(i), up) = 0.0f;
  const auto n = static_cast<std::size_t>(pat.NPTS);
  A.TXV(n + 1, up) = n >= 2 ? 2.0f * A.TXV(n, up) - A.TXV(n - 1, up) : A.TXV(n, up);
}

// The name of the abscissa of a pattern on the screen.
const char* axis_name(const Pattern_Record& pat) {
  return pat.Uni == model::uni::Time_Of_Flight ? "TOF" : pat.Uni == model::uni::Energy ? "energy" : "2theta";
}

// The points without a measurement, whose variance is at most 1e-6 (the
// file gave a standard deviation of 0), take an intensity of 1 and a
// variance of 1e6, each with its listing line, and are not fitted: a
// variance of 1e6 is no small weight against a peak of thousands of counts,
// and an intensity of 1 would enter the R factors with the whole calculated
// intensity.  The screen says how many of them there are outside the
// excluded regions, and where.
void fix_unmeasured_points(run::Run_Context& rc, int p, const std::string& file) {
  Pattern_Record& pat = rc.Model.pattern(p);
  auto& A = rc.Arrays;
  const auto up = static_cast<std::size_t>(p);
  auto& marks = rc.State<run::Unmeasured_Points>().of;
  if (marks.size() < up) marks.resize(up);
  marks[up - 1].assign(static_cast<std::size_t>(std::max(pat.NPTS, 0)), 0);
  const std::vector<char> excluded = run::Excluded_Points(rc, p);  // the regions' points
  std::vector<char>& none = marks[up - 1];
  int fitted = 0;
  float first = 0.0f, last = 0.0f;
  for (int j = 1; j <= pat.NPTS; ++j) {
    const auto uj = static_cast<std::size_t>(j);
    if (!(A.VAR(uj, up) <= pt::Unmeasured_Variance)) continue;
    Listing_Line(rc, " => Zero counts at step no." + Write_I(j, 7) + " at 2theta/TOF/E(KeV): " +
                         Write_F(A.TXV(uj, up), 14, 4) + "  Intensity fixed to 1.0 and variance to 1E6");
    A.Y(uj, up) = 1.0f;
    A.VAR(uj, up) = 1.0e6f;
    none[uj - 1] = 1;
    if (excluded[uj - 1] != 0) continue;
    if (fitted++ == 0) first = A.TXV(uj, up);
    last = A.TXV(uj, up);
  }
  if (fitted == 0) return;
  Warning_Line(rc, " => Pattern " + std::to_string(p) + ": " + std::to_string(fitted) + " point" +
                       (fitted == 1 ? "" : "s") + " of " + file + " outside the excluded regions give a standard "
                       "deviation of 0 (" + axis_name(pat) + " " + std::string(Trim(Write_F(first, 12, 4))) + " to " +
                       std::string(Trim(Write_F(last, 12, 4))) + "): they are no measurement and are not fitted, as "
                       "the points of an excluded region (the listing names each, its intensity set to 1 and its "
                       "variance to 1E6)");
}

// The pattern's range is that of its points, whatever the format's header
// or the control file's range line said: a reader that keeps a range it was
// given (the range line standing for a header value the file leaves out, a
// header range the points do not fill) would normalise the range-dependent
// terms (a Chebyshev background) over a range the data do not have, and the
// range check below would compare the range line with itself.
void take_points_range(Reading& r) {
  if (r.pat.NPTS < 1) return;
  const auto up = static_cast<std::size_t>(r.p);
  r.pat.Thmin = r.rc.Arrays.TXV(1, up);
  r.pat.Thmax = r.rc.Arrays.TXV(static_cast<std::size_t>(r.pat.NPTS), up);
}

// The x and the count of a header line that reads as a point, as written;
// false for another line.
bool reads_as_point(const std::string& line, std::string& x_text, std::string& y_text) {
  const auto items = run::Free_Form_Items(line);
  float x = 0.0f, y = 0.0f;
  if (items.size() < 2 || !run::Read_Free_Form(items[0], x) || !run::Read_Free_Form(items[1], y))
    return false;
  x_text = items[0];
  y_text = items[1];
  return true;
}

// The five lines after XYDATA are the heading whatever they hold: a line
// among them that reads as a point (a heading written a line short) is a
// point not read, which the screen and the listing name by its line.
void report_xy_heading_points(Reading& r) {
  const auto& h = r.info.header;
  int numeric = 0;
  std::string first;
  for (std::size_t k = 1; k < h.size(); ++k) {
    std::string x, y;
    if (!reads_as_point(h[k], x, y)) continue;
    if (numeric++ == 0)
      first = " => Warning: file " + r.src.file_name() + ", line " + std::to_string(k + 1) +
              " is heading line " + std::to_string(k) +
              " of the five after XYDATA but reads as a point (x " + x + ", count " + y +
              "): it is not read as a point; an XYDATA heading holds five lines after XYDATA";
  }
  if (numeric == 0) return;
  if (numeric > 1)
    first += " (" + std::to_string(numeric) + " heading lines read as points, the first named)";
  Warning_Line(r.rc, first);
}

// An x-y-sigma file takes its first six lines as its header: a file that
// does not begin with XYDATA loses them however they look, so the screen
// says how many lines were passed over and how many of them read as points.
void report_xy_header(Reading& r) {
  const auto& h = r.info.header;
  if (h.empty()) return;
  if (h[0].rfind("XYDATA", 0) == 0) {
    report_xy_heading_points(r);
    return;
  }
  int numeric = 0;
  for (const std::string& line : h) {
    std::string x, y;
    if (reads_as_point(line, x, y)) ++numeric;
  }
  std::string text = " => File " + r.src.file_name() + " does not begin with XYDATA: its first " +
                     std::to_string(h.size()) + " lines were passed over as its header";
  if (numeric > 0) text += " (" + std::to_string(numeric) + " of them read as points)";
  run::Write_Msg(r.rc, text);
}

// Where the range of the pattern came from: the control file's range line,
// or for a pattern with a resolution file the file's range line (THRG) for
// the values the control-file reader took from it (the larger of the two).
std::string range_source(const Reading& r) {
  const Pattern_Record& pat = r.pat;
  const std::string control = pat.Range_Line > 0 && !r.rc.Control_File.empty()
                                  ? "line " + std::to_string(pat.Range_Line) + " of " + r.rc.Control_File
                                  : std::string("the control file");
  if (pat.Res == model::res::None) return control;
  const Resolution_Data& res = Pattern_Resolution(r.rc, r.p);
  if (!res.Given.Range || !(res.Range_Taken[0] || res.Range_Taken[2])) return control;
  const std::string file = Resolution_Line_Text(r.rc, r.p, res.Range_Line) +
                           (pat.Uni == model::uni::Time_Of_Flight ? " (TOFRG)" : " (THRG)");
  if (res.Range_Taken[0] && res.Range_Taken[2]) return file;
  return "Thmin from " + (res.Range_Taken[0] ? file : control) + ", Thmax from " + (res.Range_Taken[2] ? file : control);
}

// The points of the file that the time-of-flight range of the resolution
// file left out, as the screen gives them: "<n> of the <m> points of
// <file> (<below> below it, <above> above it)".
std::string points_left_out(const Reading& r) {
  const int out = r.info.range_below + r.info.range_above;
  return std::to_string(out) + " of the " + std::to_string(out + r.pat.NPTS) + " points of " + r.src.file_name() +
         " (" + std::to_string(r.info.range_below) + " below it, " + std::to_string(r.info.range_above) +
         " above it)";
}

// A time-of-flight range of the resolution file (TOFRG) that leaves out
// points of the file: how many, on the screen and in the listing.
void say_range_cut(Reading& r) {
  const Resolution_Data& res = Pattern_Resolution(r.rc, r.p);
  Warning_Line(r.rc, " => Pattern " + std::to_string(r.p) + ": the time-of-flight range " +
                         std::string(Trim(Write_F(r.opt.tof_low, 14, 4))) + " to " +
                         std::string(Trim(Write_F(r.opt.tof_high, 14, 4))) + " of " +
                         Resolution_Line_Text(r.rc, r.p, res.Range_Line) + " (TOFRG) leaves out " +
                         points_left_out(r) + ": the pattern has the " + std::to_string(r.pat.NPTS) +
                         " points within it");
}

// The range line of the control file against the points read, for every
// reader that takes the range from the file (those that obey the range line
// leave it as it is): a start or an end more than a step away is named on
// the screen and the listing, with the line, and how a fit is limited.
// True when it was named.
bool check_range_line(Reading& r, float thmin, float thmax) {
  const Pattern_Record& pat = r.pat;
  const float step = std::max(std::fabs(pat.Step), 1.0e-6f);
  auto differs = [&](float line, float data) { return std::fabs(line - data) > step * 1.0001f; };
  if (!(thmin != 0.0f || thmax != 0.0f) || !(differs(thmin, pat.Thmin) || differs(thmax, pat.Thmax))) return false;
  const std::string line = range_source(r);
  // The last point of a RALF bank is the one before its last triplet, the
  // edge that closes its bin.
  std::string ralf;
  if (pat.Ins == 12 && r.info.ralf_edge_line > 0 && thmax > pat.Thmax && r.info.ralf_last_x == pat.Thmax)
    ralf = "; the last triplet of the RALF bank (line " + std::to_string(r.info.ralf_edge_line) + ", TOF " +
           std::string(Trim(Write_F(r.info.ralf_edge_x, 16, 4))) + ") closes the bin of its last point (" +
           std::string(Trim(Write_F(pat.Thmax, 16, 4))) + ") and is no point of its own";
  // The range line's fields by their names on that line, and whether the
  // pattern has excluded regions that limit its fit.
  const bool tof = pat.Uni == model::uni::Time_Of_Flight, energy = pat.Uni == model::uni::Energy;
  const char* low = tof ? "TOF-min " : energy ? "Emin " : "Thmin ";
  const char* high = tof ? ", TOF-max " : energy ? ", Emax " : ", Thmax ";
  const std::string part = pat.Nex > 0 ? "; its excluded regions limit the fit to a part of the points"
                                       : "; to fit a part of the points, give excluded regions (Nex)";
  const bool cut = r.info.range_below + r.info.range_above > 0;
  const std::string used = cut ? "the points within the time-of-flight range of the resolution file are used, " +
                                     points_left_out(r) + " left out"
                               : std::string("the points are used");
  Warning_Line(r.rc, " => Warning: the range line of pattern " + std::to_string(r.p) + " (" + low +
                         Write_F(thmin, 10, 4) + high + Write_F(thmax, 10, 4) +
                         ") differs by more than a step from the points read from " + r.src.file_name() +
                         " (" + Write_F(pat.Thmin, 10, 4) + " to " + Write_F(pat.Thmax, 10, 4) +
                         "); " + used + " (the range line: " + line + part + ")" + ralf);
  return true;
}

}  // namespace

void Read_Pattern_Data(run::Run_Context& rc, int p) {
  model::PCR_Model& m = rc.Model;
  Pattern_Record& pat = m.pattern(p);
  Data_Input_State& st = Data_State(rc);
  auto& A = rc.Arrays;
  const auto up = static_cast<std::size_t>(p);
  const int maxp = rc.Dims.MaxPOINT;

  // Start of a call.
  for (int i = 1; i <= maxp; ++i) A.IWW(static_cast<std::size_t>(i), up) = 1;
  st.Points_Beyond_Limit.erase(p);
  pat.Const_Step = 1;
  pat.Cnorm = 1.0f;
  const std::string name = joined_data_name(rc, p);
  const bool continued = st.Data_File_Open && st.source != nullptr && st.kept_for == name;
  if (!continued) open_data_source(rc, p, st);
  Listing_Line(rc, "");
  Listing_Line(rc, " => Reading Intensity data  =>>");
  Listing_Line(rc, "");
  // A file of banks is read bank after bank only by consecutive patterns.
  const bool banks = pat.Ins == 12 || pat.Ins == 14 || pat.Ins == -14;
  if (const auto before = st.last_reader.find(name); banks && !continued && before != st.last_reader.end())
    Listing_Line(rc, " => Warning: pattern " + std::to_string(p) + " reads the file " + st.source_name +
                         " from its first bank again, as pattern " + std::to_string(before->second) +
                         " did: only consecutive patterns read the consecutive banks of one file");
  st.last_reader[name] = p;

  Reading r{rc, p, pat, st, *st.source, continued, {}, {}, {}, {}};
  r.opt.rules = pt::Pattern_Rules::engine;
  // The parsers read every point of a file the engine could be given room
  // for; store() keeps what fits.
  r.opt.max_points = model::Engine_Dimensions::Ceiling_MaxPOINT;
  r.opt.continued = continued;
  const Resolution_Data& res = Pattern_Resolution(rc, p);
  if (pat.Res != model::res::None && res.Given.Range) {
    r.opt.tof_low = res.TOF_Range[0];
    r.opt.tof_high = res.TOF_Range[1];
  }
  // The control file's values stand for those a format may leave out.
  r.dp.x_min = pat.Thmin;
  r.dp.step = pat.Step;
  r.dp.x_max = pat.Thmax;
  r.dp.n_points = pat.NPTS;
  if (r.src.at_end() && !continued)
    Stop_Run(rc, " Empty data file ", Place_Text(r.src.file_name(), 0, {}, {}));
  // A pattern that goes on in a file the pattern before read to its end (a
  // file of one pattern named twice) finds nothing there: it is told why
  // before its reader stops at the end of the file.  A file of banks names
  // the bank it lacks.
  if (r.src.at_end() && continued && !banks) {
    const std::string file(r.src.file_name());
    Warning_Line(rc, " => Pattern " + std::to_string(p) + " reads the data file " + file + " on where pattern " +
                         std::to_string(p - 1) +
                         " stopped, at its end: consecutive patterns that name one data file read its parts (the "
                         "banks of a file of banks) in turn; give pattern " +
                         std::to_string(p) + " a file of its own, a copy of " + file + " under another name");
  }
  const float range_min = pat.Thmin, range_max = pat.Thmax;
  read_by_format(r);
  take_points_range(r);
  if (pat.Ins == 10 && !continued) report_xy_header(r);
  const bool range_said = pat.NPTS >= 1 && check_range_line(r, range_min, range_max);
  if (pat.NPTS >= 1 && !range_said && r.info.range_below + r.info.range_above > 0) say_range_cut(r);
  if (pat.NPTS < 1)
    Stop_Run(rc, " No points in the intensity file ",
             Place_Text(r.src.file_name(), r.src.line_number(), {}, {}));
  check_abscissae(r);
  warn_questionable_points(r);
  run::Note_Limit_Need(rc, "MaxPOINT", pat.NPTS, false);
  const std::string file = r.src.file_name();  // the source closes with the pattern's data
  finish_pattern_data(rc, p);
  fix_unmeasured_points(rc, p, file);
  // Points kept short of the file's: the range stays the file's, for the
  // reflections the capacity check counts.
  if (const auto over = st.Points_Beyond_Limit.find(p); over != st.Points_Beyond_Limit.end() && !over->second.kept) {
    pat.Thmax = std::max(pat.Thmax, r.dp.x_max);
    run::Note_Limit_Need(rc, "MaxPOINT", over->second.count, false);
  }
}

}  // namespace engine::data
