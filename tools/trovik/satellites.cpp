/*
 * Turns the lines of a satellite file into a setup and a list of d* values with uncertainties, and
 * prints both back. Each line is split into a keyword and its arguments, looked up in two tables
 * and handed to a reader; a shared reading record carries the setup, the list and the message
 * between the readers. A list is converted as soon as it is met, so the wavelength or
 * time-of-flight line that applies to it must stand before it. Checks that need several keywords,
 * and the expected R-factor, wait until the last line has been read.
 */
#include "tools/trovik/satellites.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace tools::trovik {

using orbelin::text::Read_List;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

std::array<std::string, 4> Banner() {
  return {"                   ************************************************",
          "                   **  PROGRAM TROVIK: propagation-vector search  **",
          "                   ************************************************",
          std::string(21, ' ') + "(" + orbelin::text::Release_Credit() + ")"};
}

namespace {

constexpr float Deg = 0.017453292f;      // pi/180
constexpr float Half_Deg = 0.008726646f;  // pi/360
constexpr float Two_Pi = 6.2831855f;

enum class List_Kind { Two_Theta, Dstar, Q, D, Tof };

struct List_Keyword {
  std::string_view word;
  List_Kind kind;
};
constexpr std::array<List_Keyword, 5> List_Keywords = {{{"2THETA_LIST", List_Kind::Two_Theta},
                                                        {"D*_LIST", List_Kind::Dstar},
                                                        {"Q_LIST", List_Kind::Q},
                                                        {"D_LIST", List_Kind::D},
                                                        {"TOF_LIST", List_Kind::Tof}}};

// The number of values found is dropped: callers learn only whether the list read succeeded, and
// choose a default or a message themselves.
template <class T>
bool Read_Values(std::string_view text, std::span<T> values) {
  int n = 0;
  return Read_List(text, values, n);
}

// d* of an observation given as d* (the D*, Q and D lists end here).
void Convert_Dstar(float v, const Search_Setup& s, float& sobs, float& position, float& error) {
  // The caller must have ruled out values that are not above 0 and, at constant wavelength, those
  // with lambda v / 2 above 1, since v is a divisor here and the argument of an arcsine and a
  // square root there.
  sobs = v;
  if (s.tof) {
    position = s.dtt1 / v;
    // From TOF = dtt1 / d*, a small time step changes d* by d* squared / dtt1 times that step.
    // With dtt1 5000, d* 0.5 and a tolerance of 20 the error is 0.001.
    error = s.tolerance * v * v / s.dtt1;
  } else {
    position = 2.0f * std::asin(s.lambda * v / 2.0f) / Deg;
    // This is the 2theta error, tolerance times cos(theta) / lambda in radians, with cos(theta)
    // written as sqrt(4 - (lambda d*)^2) / 2; the 2 is taken into Half_Deg. For lambda 1 and d* 1
    // the angle is 60 degrees and a tolerance of 0.3 gives about 0.00453, as the 2theta case does
    // for 60.
    error = s.tolerance * Half_Deg * std::sqrt(4.0f - (s.lambda * v) * (s.lambda * v)) / s.lambda;
  }
}

// Each list kind is brought to the same three numbers. Angles and flight times keep the observed
// value as position; the other kinds are first turned into d* and have their position calculated.
void Convert(List_Kind kind, float v, const Search_Setup& s, float& sobs, float& position,
             float& error) {
  switch (kind) {
    case List_Kind::Two_Theta: {
      const float theta = v / 2.0f * Deg;
      sobs = 2.0f * std::sin(theta) / s.lambda;
      position = v;
      error = s.tolerance * Deg * std::cos(theta) / s.lambda;
      return;
    }
    case List_Kind::Dstar:
      Convert_Dstar(v, s, sobs, position, error);
      return;
    case List_Kind::Q:
      Convert_Dstar(v / Two_Pi, s, sobs, position, error);
      return;
    case List_Kind::D:
      Convert_Dstar(1.0f / v, s, sobs, position, error);
      return;
    case List_Kind::Tof:
      sobs = s.dtt1 / v;
      position = v;
      // The derivative of dtt1 / v gives the same error as Convert_Dstar: v 10000, dtt1 5000 and a
      // tolerance of 20 give d* 0.5 and again 0.001.
      error = s.tolerance * s.dtt1 / (v * v);
      return;
  }
}

// The line number in messages.
std::string At_Line(int n) { return " (line " + std::to_string(n + 1) + ")"; }

// Seven significant digits without trailing zeros, so 1000 stays "1000" and a small value switches
// to exponent form instead of printing as zero.
std::string Number_Text(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  return text;
}

// Why a cell cannot be searched in, or an empty text: the lengths and angles
// must be numbers that make a cell of real volume.
std::string Cell_Fault(const std::array<float, 6>& c) {
  // The flag gathers all six tests, so the message can quote the whole cell whichever value
  // failed.
  bool fits = true;
  for (int i = 0; i < 3; ++i) {
    fits = fits && std::isfinite(c[i]) && c[i] > 0.0f && c[i] <= Max_Cell_Length;
    fits = fits && std::isfinite(c[i + 3]) && c[i + 3] > 0.0f && c[i + 3] < 180.0f;
  }
  if (fits) {
    // The expression is the squared volume of the cell divided by (abc) squared. Three right
    // angles give 1; three angles of 120 degrees give 1 - 0.75 - 0.25 = 0, a flat cell, which is
    // refused although each angle is in range.
    const double ca = std::cos(c[3] * Deg), cb = std::cos(c[4] * Deg), cg = std::cos(c[5] * Deg);
    fits = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 1.0e-6;
  }
  if (fits) return {};
  std::string values;
  for (float v : c) values += " " + Number_Text(v);
  return "must be lengths above 0 and at most " + Number_Text(Max_Cell_Length) +
         " angstrom and angles above 0 and below 180 degrees that make a cell:" + values;
}

// Why an observed position cannot be converted, in the unit of its list, or
// an empty text: it must give a d* above 0 and, at constant wavelength, an
// angle (lambda d* / 2 at most 1), with the wavelength or dtt1 of its line.
std::string Position_Fault(List_Kind kind, float v, const Search_Setup& s) {
  // For a 2theta list v itself stands in for d*, because only its sign and its upper limit are
  // tested.
  float dstar = v;
  if (kind == List_Kind::Q) dstar = v / Two_Pi;
  if (kind == List_Kind::D) dstar = 1.0f / v;
  if (kind == List_Kind::Tof) dstar = s.dtt1 / v;
  // Testing d* as well as v catches a value that is fine itself but whose conversion is not: a
  // tiny d-spacing can overflow to infinity, and a flight time with dtt1 0 gives d* 0.
  bool fits = std::isfinite(v) && v > 0.0f && std::isfinite(dstar) && dstar > 0.0f;
  if (kind == List_Kind::Two_Theta) {
    fits = fits && v <= 180.0f;
  } else if (!s.tof && kind != List_Kind::Tof) {
    // This keeps the arcsine and square root of Convert_Dstar within their domain. With lambda
    // 1.54 a d-spacing of 0.77 is about the limit, and a smaller one has no diffraction angle.
    fits = fits && s.lambda * dstar / 2.0f <= 1.0f;
  }
  if (fits) return {};
  const std::string lambda = Number_Text(s.lambda);
  // The text is a fragment: Read_List_Values puts "must be" before it and the offending value
  // after it.
  switch (kind) {
    case List_Kind::Two_Theta: return "a 2theta above 0 and at most 180 degrees";
    case List_Kind::Dstar:
      return s.tof ? "a d* above 0" : "a d* above 0 and at most 2/lambda (lambda " + lambda + ")";
    case List_Kind::Q:
      return s.tof ? "a Q above 0" : "a Q above 0 and at most 4pi/lambda (lambda " + lambda + ")";
    case List_Kind::D:
      return s.tof ? "a d-spacing above 0"
                   : "a d-spacing of at least lambda/2 (lambda " + lambda + ")";
    case List_Kind::Tof: return "a time of flight above 0, with a TOFTOL dtt1 above 0";
  }
  return {};
}

}  // namespace

std::array<int, 3> Grid_Steps(const Search_Setup& setup) {
  std::array<int, 3> steps{};
  for (std::size_t a = 0; a < 3; ++a) {
    const float delta = setup.k_range[2 * a + 1] - setup.k_range[2 * a];
    // An axis without width gets 0 steps whatever its divisions are, which holds it at one point.
    // A range given in reverse has a negative width and falls under the same rule.
    steps[a] = delta < 1.0e-6f ? 0 : setup.divisions[a];
  }
  return steps;
}

long long Grid_Points(const Search_Setup& setup) {
  const std::array<int, 3> steps = Grid_Steps(setup);
  long long points = 1;
  // An axis of n steps has n + 1 points, both ends included. The default 200 divisions give 201 *
  // 201 * 201 = 8120601, and a fixed axis contributes a factor of 1.
  for (int n : steps) points *= std::max<long long>(static_cast<long long>(n) + 1, 0);
  return points;
}

namespace {

// One reading of a satellite file: its lines, what it fills, and what the
// checks at its end need.
struct Satellite_Reading {
  // The references point at the arguments of Read_Satellite_Lines, so a reading must not outlive
  // that call.
  const std::vector<std::string>& lines;
  Search_Setup& setup;
  Satellite_List& list;
  std::string& message;
  // May be null, in which case notices are dropped.
  std::vector<std::string>* notices;
  bool list_given = false;
  // 0-based; -1 means that no K_DIV line was met and the divisions are those the setup came in
  // with.
  int k_div_line = -1;
};

// One keyword line: the keyword in upper case (at most 15 characters), the
// text after its blank and the 0-based line number.
struct Keyword_Line {
  std::string keyword;
  std::string args;
  int n = 0;
};

// The start values of everything a file may set but the program-start
// values the setup keeps.
void Reset_Setup(Search_Setup& setup) {
  setup.title.clear();
  setup.tolerance = 0.3f;
  setup.nsol = 10;
  setup.lambda = 1.0f;
  setup.tof = false;
  setup.harmonic = 0;
  setup.lattice = 1;
  // The old cell values stay in the setup, but clearing the flag makes Check_Reading insist on a
  // CELL line in this file.
  setup.cell_given = false;
}

bool Read_Title(Satellite_Reading& r, const Keyword_Line& l) {
  r.setup.title = l.args.substr(0, 132);
  return true;
}

// Only the first letter of the symbol counts, and its place in the string gives the code: F is at
// index 2, so "F M -3 M" gives 3. An empty or unknown symbol is no fault and leaves the code in
// force. The order of the letters must match Lattice_Lines in Write_Echo.
bool Read_Lattice(Satellite_Reading& r, const Keyword_Line& l) {
  const std::string_view symbol = orbelin::text::Trim(l.args);
  if (!symbol.empty()) {
    const std::string_view letters = "PRFICAB";
    const std::size_t code = letters.find(symbol[0]);
    if (code != std::string_view::npos) r.setup.lattice = static_cast<int>(code) + 1;
  }
  return true;
}

// The three output keywords overwrite one another, so the last one in the file decides.
bool Read_Long_Output(Satellite_Reading& r, const Keyword_Line&) {
  r.setup.output = Output_Mode::Long;
  return true;
}
bool Read_No_Output(Satellite_Reading& r, const Keyword_Line&) {
  r.setup.output = Output_Mode::None;
  return true;
}
bool Read_Short_Output(Satellite_Reading& r, const Keyword_Line&) {
  r.setup.output = Output_Mode::Short;
  return true;
}
bool Read_Commensurate(Satellite_Reading& r, const Keyword_Line&) {
  r.setup.commensurate_only = true;
  return true;
}

bool Read_Nsol(Satellite_Reading& r, const Keyword_Line& l) {
  Search_Setup& setup = r.setup;
  std::array<int, 1> v{};
  // An unreadable count falls back to 10 instead of stopping the reading, unlike the other numeric
  // keywords.
  setup.nsol = Read_Values<int>(l.args, v) ? v[0] : 10;
  if (setup.nsol > Max_Solutions) {
    if (r.notices)
      r.notices->push_back(" => NSOL " + std::to_string(setup.nsol) +
                           " is above the capacity: " + std::to_string(Max_Solutions) +
                           " solutions are kept");
    setup.nsol = Max_Solutions;
  }
  return true;
}

// CWTOL (the wavelength) or TOFTOL (dtt1), with the tolerance.
bool Read_Tolerance(Satellite_Reading& r, const Keyword_Line& l) {
  // Both keywords share this reader because they differ only in the field that is set, the default
  // tolerance and the wording.
  const bool tof = l.keyword == "TOFTOL";
  std::array<float, 2> v{};
  std::array<float, 1> one{};
  float constant = 0.0f, tolerance = 0.0f;
  // The pair is tried first and a lone constant second, so "CWTOL 1.54" is accepted with a
  // tolerance of 0.3 degrees and a lone TOFTOL constant with 20 microseconds.
  if (Read_Values<float>(l.args, v)) {
    constant = v[0];
    tolerance = v[1];
  } else if (Read_Values<float>(l.args, one)) {
    constant = one[0];
    tolerance = tof ? 20.0f : 0.3f;
  } else {
    r.message = tof ? " => Error reading the time-of-flight constant dtt1 in TOFTOL"
                    : " => Error reading the wavelength in CWTOL";
    return false;
  }
  // The finite test is needed besides the sign test, since infinity is above 0 too.
  if (!(std::isfinite(constant) && constant > 0.0f)) {
    r.message = std::string(tof ? " => The time-of-flight constant dtt1 of TOFTOL"
                                : " => The wavelength of CWTOL") +
                At_Line(l.n) + " must be a number above 0: " + Number_Text(constant);
    return false;
  }
  if (!(std::isfinite(tolerance) && tolerance >= 0.0f)) {
    r.message = " => The tolerance of " + l.keyword + At_Line(l.n) +
                " must be a number of at least 0: " + Number_Text(tolerance);
    return false;
  }
  (tof ? r.setup.dtt1 : r.setup.lambda) = constant;
  r.setup.tolerance = tolerance;
  // The mode follows the latest of the two keywords. A list already converted keeps the mode it
  // was read under.
  r.setup.tof = tof;
  return true;
}

// The values of a keyword line, all of them read or the message set.
template <class T, std::size_t N>
bool Read_All(Satellite_Reading& r, const Keyword_Line& l, std::array<T, N>& v,
              std::string_view error) {
  if (Read_Values<T>(l.args, v)) return true;
  r.message = error;
  return false;
}

bool Read_Cell(Satellite_Reading& r, const Keyword_Line& l) {
  std::array<float, 6> v{};
  if (!Read_All(r, l, v, " => Error reading the cell parameters")) return false;
  // The cell is stored only after it has passed, so cell_given is set only for a cell the volume
  // test has accepted.
  if (const std::string fault = Cell_Fault(v); !fault.empty()) {
    r.message = " => The cell parameters of CELL" + At_Line(l.n) + " " + fault;
    return false;
  }
  r.setup.cell = v;
  r.setup.cell_given = true;
  return true;
}

bool Read_Harmonic(Satellite_Reading& r, const Keyword_Line& l) {
  std::array<int, 1> v{};
  if (!Read_All(r, l, v, " => Error reading the HARMONIC value")) return false;
  r.setup.harmonic = v[0];
  return true;
}

bool Read_K_Range(Satellite_Reading& r, const Keyword_Line& l) {
  std::array<float, 6> v{};
  if (!Read_All(r, l, v, " => Error reading the k-vectors range values")) return false;
  r.setup.k_range = v;
  return true;
}

bool Read_K_Div(Satellite_Reading& r, const Keyword_Line& l) {
  std::array<int, 3> v{};
  if (!Read_All(r, l, v, " => Error reading number of divisions of k-vector ranges"))
    return false;
  // Testing the smallest of the three covers all axes at once; 200 0 200 is refused because of its
  // 0.
  if (*std::min_element(v.begin(), v.end()) < 1) {
    r.message = " => The number of divisions of k-vector ranges must be at least 1 (line " +
                std::to_string(l.n + 1) + ")";
    return false;
  }
  r.setup.divisions = v;
  // The grid size also depends on K_RANGE, which may come later, so the line is kept for
  // Check_Reading to name.
  r.k_div_line = l.n;
  return true;
}

// The keywords of single lines and their readers; each reader returns
// false with the message at a fault.
struct Keyword_Reader {
  // Words are compared whole and in upper case, so a new entry must be in capitals and at most 15
  // characters long, the length at which Read_Line cuts a keyword.
  std::string_view word;
  bool (*read)(Satellite_Reading&, const Keyword_Line&);
};
constexpr Keyword_Reader Keyword_Readers[] = {
    {"TITLE", Read_Title},
    {"SPGR", Read_Lattice},
    {"LONG-OUTPUT", Read_Long_Output},
    {"NO-OUTPUT", Read_No_Output},
    {"SHORT-OUTPUT", Read_Short_Output},
    {"NSOL", Read_Nsol},
    {"K_COMMENSURATE", Read_Commensurate},
    {"CWTOL", Read_Tolerance},
    {"TOFTOL", Read_Tolerance},
    {"CELL", Read_Cell},
    {"HARMONIC", Read_Harmonic},
    {"K_RANGE", Read_K_Range},
    {"K_DIV", Read_K_Div},
};

// The positions of a list block, its count on the keyword line and one
// value a line after it; false with the message at a fault.
bool Read_List_Values(Satellite_Reading& r, const List_Keyword& kind, const Keyword_Line& l,
                      std::vector<float>& values) {
  const std::string key(kind.word);
  std::array<int, 1> count{};
  if (!Read_Values<int>(l.args, count)) {
    r.message = " => Error reading the number of observation in " + key;
    return false;
  }
  const int nobs = count[0];
  // The count is checked before it sizes the vector and enters the line arithmetic below.
  if (nobs < 1 || nobs > Max_Observations) {
    r.message = " => The number of observations in " + key + " must lie between 1 and " +
                std::to_string(Max_Observations) + ": " + std::to_string(nobs);
    return false;
  }
  const int nlines = static_cast<int>(r.lines.size());
  // The last value stands at index l.n + nobs. A keyword at index 4 with 3 observations needs
  // indices 5 to 7, so a file of 7 lines is refused and one of 8 is enough.
  if (l.n + nobs >= nlines) {
    r.message = " => The file ends before the " + std::to_string(nobs) + " observations of " +
                key + " (line " + std::to_string(l.n + 1) + ")";
    return false;
  }
  values.assign(static_cast<std::size_t>(nobs), 0.0f);
  for (int i = 0; i < nobs; ++i) {
    const int at = l.n + 1 + i;
    std::array<float, 1> v{};
    if (!Read_Values<float>(r.lines[static_cast<std::size_t>(at)].substr(0, 132), v)) {
      r.message = " => Error reading observation " + std::to_string(i + 1) + " of " + key +
                  " (line " + std::to_string(at + 1) + ")";
      return false;
    }
    values[static_cast<std::size_t>(i)] = v[0];
  }
  // Ranges are tested in a second pass, so an unreadable line anywhere in the block is reported
  // before a value out of range.
  for (int i = 0; i < nobs; ++i) {
    const std::string fault = Position_Fault(kind.kind, values[static_cast<std::size_t>(i)], r.setup);
    if (fault.empty()) continue;
    r.message = " => Observation " + std::to_string(i + 1) + " of " + key + At_Line(l.n + 1 + i) +
                " must be " + fault + ": " + Number_Text(values[static_cast<std::size_t>(i)]);
    return false;
  }
  return true;
}

// A list block: its positions in d* order (a list given in decreasing d*
// reversed), each converted with the wavelength or dtt1 in force; it
// replaces an earlier list.
bool Read_List_Block(Satellite_Reading& r, const List_Keyword& kind, const Keyword_Line& l) {
  std::vector<float> values;
  if (!Read_List_Values(r, kind, l, values)) return false;
  // D-spacing and flight time grow as d* falls, so for these two kinds a list with rising values
  // is the one to reverse: 1, 2, 4 becomes 4, 2, 1, with d* 0.25, 0.5, 1.
  const bool increasing_d = kind.kind == List_Kind::D || kind.kind == List_Kind::Tof;
  // Only the two ends are compared; the list is not sorted, so values out of order in between keep
  // their relative places.
  if (increasing_d ? values.back() > values.front() : values.front() > values.back())
    std::reverse(values.begin(), values.end());
  // The earlier list is dropped only here, after the new block has been read and checked in full.
  r.list = Satellite_List{};
  for (float v : values) {
    float sobs = 0, position = 0, error = 0;
    Convert(kind.kind, v, r.setup, sobs, position, error);
    r.list.sobs.push_back(sobs);
    r.list.position.push_back(position);
    r.list.error.push_back(error);
  }
  r.list_given = true;
  return true;
}

// Line n of the file: a keyword line, a list block, or any other line
// (passed over).  The lines of a block are read with its keyword line and
// are then examined again as keyword lines.
bool Read_Line(Satellite_Reading& r, int n) {
  std::string line = r.lines[static_cast<std::size_t>(n)].substr(0, 132);
  line = orbelin::text::Adjust_Left(orbelin::text::Upper_Case(line));
  const std::size_t blank = line.find(' ');
  Keyword_Line l;
  // Without a blank the position is npos, and the minimum then takes up to 15 characters of the
  // line as the keyword.
  l.keyword = line.substr(0, std::min<std::size_t>(blank, 15));
  l.args = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  l.n = n;
  for (const Keyword_Reader& k : Keyword_Readers)
    if (k.word == l.keyword) return k.read(r, l);
  for (const List_Keyword& k : List_Keywords)
    if (k.word == l.keyword) return Read_List_Block(r, k, l);
  // Unknown words are no fault. This lets comments and blank lines stand in the file, and lets the
  // number lines of a block pass when the loop reaches them again.
  return true;
}

// The checks of a whole file: a cell, a list, and a general grid within
// the searched size.
bool Check_Reading(Satellite_Reading& r) {
  if (!r.setup.cell_given) {
    r.message = " => No unit cell parameters have been provided!";
    return false;
  }
  if (!r.list_given) {
    r.message = " => No list of satellite peak positions has been provided!";
    return false;
  }
  // A commensurate search is exempt from the size limit. Otherwise 500 divisions on each axis give
  // 501 cubed = 125751501 points and are refused.
  if (!r.setup.commensurate_only) {
    const long long points = Grid_Points(r.setup);
    if (points > Max_Grid_Points) {
      r.message = " => The k-vector grid of " +
                  (r.k_div_line >= 0 ? "K_DIV" + At_Line(r.k_div_line) : std::string("the defaults")) +
                  " has " + std::to_string(points) + " points: at most " +
                  std::to_string(Max_Grid_Points) + " are searched";
      return false;
    }
  }
  return true;
}

}  // namespace

bool Read_Satellite_Lines(const std::vector<std::string>& lines, Search_Setup& setup,
                          Satellite_List& list, std::string& message,
                          std::vector<std::string>* notices) {
  // The reset comes before any line is read, so a setup used for an earlier file does not pass on
  // its title, tolerance or mode. After a failure the setup and list may hold part of the new
  // file.
  Reset_Setup(setup);
  list = Satellite_List{};
  message.clear();
  Satellite_Reading reading{lines, setup, list, message, notices};
  const int nlines = static_cast<int>(lines.size());
  for (int n = 0; n < nlines; ++n)
    if (!Read_Line(reading, n)) return false;
  if (!Check_Reading(reading)) return false;
  // The relative errors are summed, not averaged, to match the R-factor that Write_Echo defines.
  // Errors of 0.01 at d* 0.5 and 0.25 give 0.02 + 0.04, so 6 % is expected and 12 % is the
  // acceptance.
  float r = 0.0f;
  for (int i = 0; i < list.count(); ++i)
    r += list.error[static_cast<std::size_t>(i)] / list.sobs[static_cast<std::size_t>(i)];
  setup.r_expected = 100.0f * r;
  setup.acceptance = 2.0f * setup.r_expected;
  return true;
}

// Expects a setup and list from a successful Read_Satellite_Lines, since the R-factor and the
// table rows come straight from them.
void Write_Echo(const Search_Setup& s, const Satellite_List& list, std::ostream& out,
                std::ostream& console) {
  out << "\n\n";
  for (const std::string& line : Banner()) out << line << '\n';
  out << '\n';
  std::string title = s.title;
  // The title is filled with blanks to a fixed 132 characters, so its line has the same length for
  // each title.
  title.resize(132, ' ');
  out << " => Title: " << title << '\n';
  out << " => NO. of observations:" << Write_I(list.count(), 5) << '\n';
  if (s.tof)
    out << " => TOF tolerance (micro-seconds):" << Write_F(s.tolerance, 12, 4) << '\n';
  else
    out << " => Angular tolerance (degrees 2theta):" << Write_F(s.tolerance, 8, 4) << '\n';
  out << " => Cell parameters\n";
  out << "              a=" << Write_F(s.cell[0], 10, 4) << "    b=" << Write_F(s.cell[1], 10, 4)
      << "      c=" << Write_F(s.cell[2], 10, 4) << '\n';
  out << "          alpha=" << Write_F(s.cell[3], 10, 4) << " beta=" << Write_F(s.cell[4], 10, 4)
      << "  gamma=" << Write_F(s.cell[5], 10, 4) << '\n';
  if (s.tof)
    out << "     TOF = dtt1 * d,  dtt1=" << Write_F(s.dtt1, 12, 3) << '\n';
  else
    out << "     Wavelength=" << Write_F(s.lambda, 8, 5) << '\n';
  out << "\n => Number of solutions to be retained: " << Write_I(s.nsol, 2) << '\n';
  out << " => Input superstructure reflections:\n";
  if (s.tof)
    out << "\n             TOF       Dstar      Error(Dstar)\n";
  else
    out << "\n     2*Theta      Dstar      Error(Dstar)\n";
  for (int i = 0; i < list.count(); ++i) {
    const auto u = static_cast<std::size_t>(i);
    // A flight time needs a wider column than an angle, hence 12 places instead of 7; the headings
    // above are chosen by the same flag.
    out << "     " << Write_F(list.position[u], s.tof ? 12 : 7, 3) << "    "
        << Write_F(list.sobs[u], 7, 4) << "    " << Write_F(list.error[u], 7, 4)
        << Write_I(i + 1, 5) << '\n';
  }
  out << "\n => The R_factor used below is defined as:\n";
  out << "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d\n";
  out << "    (where the sum is extended to" << Write_I(list.count(), 3) << " terms)\n";
  const std::string rexp =
      " => The expected maximum R-factor for a solution is: " + Write_F(s.r_expected, 10, 4);
  out << rexp << '\n';
  console << rexp << '\n';
  out << "\n => Lattice = " << Write_I(s.lattice, 2)
      << " => Harmonic index = " << Write_I(s.harmonic, 2) << '\n';
  static constexpr std::array<std::string_view, 7> Lattice_Lines = {
      " => Primitive lattice",  " => Rhombohedral lattice on hexagonal indices",
      " => F-Centered lattice", " => I-Centered lattice",
      " => C-Centered lattice", " => A-Centered lattice",
      " => B-Centered lattice"};
  // The clamp keeps the index within the seven texts whatever code the setup holds; code 3 picks
  // index 2, the F-centred line.
  out << Lattice_Lines[static_cast<std::size_t>(std::clamp(s.lattice, 1, 7) - 1)] << '\n';
  // The ranges are left out for a commensurate search, matching Check_Reading, which ignores the
  // general grid in that mode.
  if (!s.commensurate_only) {
    out << "\n => Propagation vector to be searched between:\n";
    static constexpr std::array<std::string_view, 3> Labels = {
        "     (Kxmin, Kxmax) =  (", "     (Kymin, Kymax) =  (", "     (Kzmin, Kzmax) =  ("};
    for (std::size_t a = 0; a < 3; ++a)
      out << Labels[a] << Write_F(s.k_range[2 * a], 8, 4) << Write_F(s.k_range[2 * a + 1], 8, 4)
          << ")\n";
    out << '\n';
  }
  out << "\n => Writing partial results ...\n\n";
  console << "\n => Writing partial results ...\n\n";
}

}  // namespace tools::trovik
