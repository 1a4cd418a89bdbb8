/*
 * Reads a pattern's block of an instrumental resolution file into its Resolution_Data record and
 * later turns that record into widths for a given reflection and pattern. Read_Resolution_File
 * opens the file, or goes on with the one the pattern before left open, and picks one of three
 * dialect readers by Res and Uni. These readers pull lines through Res_Reader, whose position
 * lives in the shared Resolution_State::Source, so consecutive patterns must be read in order.
 * Header values go straight into the pattern record, while constants, tables and Given flags stay
 * in Resolution_Data. The Resolution_Widths functions use these constants and tables, and the text
 * functions use the stored line and bank numbers to say where a value came from.
 */
#include "engine/data/resolution.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <span>

#include "engine/data/data_messages.h"
#include "engine/model/flag_codes.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "engine/run/run_files.h"
#include "orbelin/math/voigt_widths.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::data {

using orbelin::text::Adjust_Left;
using orbelin::text::Trim_Right;
using orbelin::text::Write_I;
using model::Pattern_Record;

// The file kept open for the next pattern: its name and the number of the
// line last read.
struct Resolution_State::Source {
  // The trimmed file name. It is also the key of last_reader, so patterns that name the same file
  // differently count as reading different files.
  std::string name;
  // Counts lines taken from the channel. Giving a held line back and reading it again does not
  // change it, so messages keep the true line number.
  int line = 0;
  int banks = 0;  // blocks read from the file so far
  // A line read by one pattern's block that begins the next pattern's: it
  // is given back and read again by the next block (with its number).
  bool held = false;
  // There is room for one line: a second hold before the next read would replace the first.
  std::string held_line;
};

// Patterns are numbered from 1, so n must be at least 1. The record is created on first use.
// Growing the container may move the records, so do not keep a reference across a call with a
// larger n.
Resolution_Data& Pattern_Resolution(Run_Context& rc, int n) {
  auto& v = rc.State<Resolution_State>().patterns;
  if (static_cast<int>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
  return v[static_cast<std::size_t>(n - 1)];
}

// A run of separators counts once, because an item is added just where a separator is followed by
// something else. With a blank as separator, "7000  2 5" gives 1 + 2 = 3. A separator in the last
// place is not counted, and blank text gives 0.
int Count_Separated_Items(std::string_view text, char separator) {
  const std::string t = Adjust_Left(text);
  const std::size_t m = Trim_Right(t).size();
  if (m == 0) return 0;
  int n = 1;
  for (std::size_t i = 0; i + 1 < m; ++i)
    if (t[i] == separator && t[i + 1] != separator) ++n;
  return n;
}

namespace {

// Reads the resolution file line by line from its channel.
class Res_Reader {
 public:
  // The reader is a short-lived view: line number and held line live in the Source and pass on to
  // the next pattern, while pending_ dies with the reader. Source must outlive it.
  Res_Reader(Run_Context& rc, Resolution_State::Source& src) : rc_(rc), src_(src) {}

  // The next line, left-adjusted; false at the end of the file.
  bool next(std::string& line) {
    // The held line comes before anything new from the channel. It was already left-adjusted and
    // counted when first read, so neither is done again.
    if (src_.held) {
      src_.held = false;
      line = src_.held_line;
      return true;
    }
    std::fstream* in = run::Channel_Stream(rc_, run::Resolution_Channel);
    if (in == nullptr || !orbelin::text::Read_Text_Line(*in, line)) return false;
    line = Adjust_Left(line);
    ++src_.line;
    return true;
  }
  int line() const { return src_.line; }
  // Gives the line just read back to the next block.
  void hold(const std::string& line) {
    src_.held = true;
    src_.held_line = line;
  }

  // Numbers read free format across lines (blank lines passed over); the
  // rest of the line of the last one is dropped by end_values.
  bool values(std::span<float> out, std::string& bad) {
    // Items left over from one call serve the next, so a table row may begin in the middle of a
    // line.
    std::size_t got = 0;
    while (got < out.size()) {
      if (pending_.empty()) {
        std::string l;
        if (!next(l)) {
          bad = "end of file";
          return false;
        }
        // The items are stored in reverse so that pop_back hands them out in file order: "1 2 3"
        // is kept as 3, 2, 1. A blank line gives no items and the loop simply reads on.
        pending_ = run::Free_Form_Items(l);
        std::reverse(pending_.begin(), pending_.end());
        continue;
      }
      float v;
      // The unreadable item stays in pending_. A caller that goes on after a failure must call
      // end_values first, or the next call meets the same item again.
      if (!run::Read_Free_Form(pending_.back(), v)) {
        bad = pending_.back();
        return false;
      }
      pending_.pop_back();
      out[got++] = v;
    }
    return true;
  }
  // Must be called after a free-format table: what is left of its last line would otherwise be
  // taken as the first values of the next table read with this reader.
  void end_values() { pending_.clear(); }

  // Reports the line last read. Use fail_at when the fault is found later than it was read, as in
  // the check of abscissae after the whole table is in.
  [[noreturn]] void fail(std::string_view box, std::string_view field, std::string_view text = {}) {
    fail_at(box, src_.line, field, text);
  }
  [[noreturn]] void fail_at(std::string_view box, int line, std::string_view field,
                            std::string_view text = {}) {
    Stop_Run(rc_, box, Place_Text(src_.name, line, field, text));
  }
  // Reading goes on after a warning, so the value the line would have set keeps what it had
  // before.
  void warn(std::string_view what, std::string_view text) {
    const std::string w = " => Warning: unreadable " + std::string(what) + " line ignored, file " +
                          src_.name + ", line " + std::to_string(src_.line) + ": \"" +
                          std::string(Trim_Right(text)) + "\"";
    run::Write_Msg(rc_, w);
    Listing_Line(rc_, w);
  }

 private:
  Run_Context& rc_;
  Resolution_State::Source& src_;
  std::vector<std::string> pending_;
};

// A plain, case-sensitive prefix test that asks for no blank after the keyword. Where one keyword
// begins another, the longer must therefore be tested first.
bool starts(std::string_view line, std::string_view key) {
  return line.substr(0, std::min(line.size(), key.size())) == key && line.size() >= key.size();
}

// The values of a keyword of k characters, read from column k + 1.
bool keyword_values(std::string_view line, std::size_t k, std::span<float> out) {
  // The length test matters because substr throws when it starts beyond the end, as it would for a
  // line shorter than its keyword.
  return run::Read_Free_Form(line.size() > k ? line.substr(k) : std::string_view(), out);
}
bool keyword_value(std::string_view line, std::size_t k, int& out) {
  return run::Read_Free_Form(line.size() > k ? line.substr(k) : std::string_view(), out);
}

// A word value: the first word after the keyword; compared in all lower or
// all upper case.
std::string word_after(std::string_view line, std::size_t k) {
  // The word ends at a blank, tab or comma; without one, the whole rest of the line is the word.
  std::string rest = Adjust_Left(line.size() > k ? line.substr(k) : std::string_view());
  const std::size_t e = rest.find_first_of(" \t,");
  return e == std::string::npos ? rest : rest.substr(0, e);
}
// Matches on the beginning of the word, so "bragg" passes for "brag" and "tofc" passes for "tof".
// Mixed case such as "Tof" matches neither form.
bool word_is(std::string_view word, std::string_view lower) {
  if (word.size() < lower.size()) return false;
  const std::string_view w = word.substr(0, lower.size());
  return w == lower || w == orbelin::text::Upper_Case(lower);
}

// The number after the first occurrence of the word in the line (lower
// case first, else upper case).
bool number_after(std::string_view line, std::string_view lower, float& value) {
  // In "GEOM sync 0.95" the word is found at index 5, the text from index 9 is split, and 0.95 is
  // the first item. When nothing readable follows, the result is false, which lets callers treat
  // the number as optional.
  std::size_t at = line.find(lower);
  if (at == std::string::npos) at = line.find(orbelin::text::Upper_Case(lower));
  if (at == std::string::npos) return false;
  const std::vector<std::string> items = run::Free_Form_Items(line.substr(at + lower.size()));
  return !items.empty() && run::Read_Free_Form(items.front(), value);
}

// A row count of a table: at most the table's rows.
void check_count(Res_Reader& rd, int count) {
  // A count of 0 is accepted and leaves an empty table, for which table_values returns false.
  if (count < 0 || count > Resolution_Table_Rows)
    rd.fail(" Too many rows in the instrumental resolution table (400 at most) ", "row count",
            std::to_string(count));
}

// The abscissae of the table must increase: the look-up has no interval
// otherwise.  lines[i] is the line of row i.
void check_increasing(Res_Reader& rd, const Resolution_Data& R, const std::vector<int>& lines) {
  // The comparison is written as "not greater" so that a NaN abscissa also stops the run; a test
  // with <= would let it pass. Equal neighbours are refused too, since the interval between them
  // would have no width.
  for (std::size_t i = 1; i < R.Table.size(); ++i)
    if (!(R.Table[i][col_x] > R.Table[i - 1][col_x]))
      rd.fail_at(" The abscissae of the instrumental resolution table must increase ",
                 i < lines.size() ? lines[i] : rd.line(),
                 "abscissa of row " + std::to_string(i + 1),
                 orbelin::text::Write_G(R.Table[i][col_x], 14, 6));
}

// Rows of a table read free format across lines: `per_row` values a row
// into the given columns.
void read_rows(Res_Reader& rd, Resolution_Data& R, int count, std::span<const int> columns,
               std::string_view box) {
  // Row i's line is kept because the order of the abscissae is checked after all rows are read,
  // when the reader already stands on the last one.
  std::vector<int> lines;
  // Replaces the whole table with zeros, so columns that are not named in the call hold 0. The row
  // buffer has 8 places, which limits the number of columns.
  R.Table.assign(static_cast<std::size_t>(count), std::array<float, 8>{});
  for (int i = 0; i < count; ++i) {
    std::array<float, 8> v{};
    std::string bad;
    if (!rd.values(std::span<float>(v.data(), columns.size()), bad))
      rd.fail(box, "row " + std::to_string(i + 1) + " of " + std::to_string(count), bad);
    for (std::size_t c = 0; c < columns.size(); ++c)
      R.Table[static_cast<std::size_t>(i)][static_cast<std::size_t>(columns[c])] = v[c];
    // A row may span several lines; this is the line that held its last value.
    lines.push_back(rd.line());
  }
  rd.end_values();
  check_increasing(rd, R, lines);
}

// The dialect of tabulated widths (Res 4 and 8).
void read_table_dialect(Run_Context& rc, Res_Reader& rd, int n, Resolution_Data& R) {
  // Takes header lines until one is neither blank, comment nor known keyword. That line must be
  // the row count, and the count then tells where the block ends, so no held line is needed.
  Pattern_Record& pat = rc.Model.pattern(n);
  std::string line;
  for (;;) {
    if (!rd.next(line))
      rd.fail(" Error reading the instrumental resolution file: no row count ", "row count",
              "end of file");
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (starts(line, "WAVE")) {
      std::array<float, 3> v{};
      if (keyword_values(line, 4, v)) {
        pat.Set_Wavelengths(v[0], v[1], v[2]);
        // Besides setting the pattern's wavelengths, the values and their line are kept with a
        // flag, so that it stays known that they came from this file.
        R.Given.Wavelengths = true;
        R.Wave = v;
        R.Wave_Line = rd.line();
      } else {
        rd.warn("WAVE", line);
      }
      continue;
    }
    // Accepted for Width_Table alone. With Width_Table_Asymmetry such a line leaves the loop and
    // is taken as the row count.
    if (pat.Res == model::res::Width_Table && starts(line, "S2ENRG")) {
      std::array<float, 3> v{};
      if (keyword_values(line, 6, v)) {
        R.Dtt1_i = v[0];
        R.Dtt2_i = v[1];
        R.Zero_i = v[2];
      } else {
        rd.warn("S2ENRG", line);
      }
      continue;
    }
    break;
  }
  int count = 0;
  if (!run::Read_Free_Form(line, count))
    rd.fail(" Error reading the instrumental resolution file: no row count ", "row count", line);
  check_count(rd, count);
  // The columns are listed in the order the values stand in a row: abscissa, the two widths and,
  // for the other kind, the two asymmetry values after them.
  if (pat.Res == model::res::Width_Table) {
    const int cols[3] = {col_x, col_G, col_L};
    read_rows(rd, R, count, cols, " Error reading the rows of the instrumental resolution table ");
  } else {
    const int cols[5] = {col_x, col_G, col_L, col_SL, col_DL};
    read_rows(rd, R, count, cols, " Error reading the rows of the instrumental resolution table ");
  }
}

// A one-row-per-line list of the time-of-flight dialect.
void read_line_list(Run_Context& rc, Res_Reader& rd, Resolution_Data& R, std::string_view line,
                    std::size_t k, bool with_shift) {
  const std::string box =
      with_shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, "
                   "alpha, beta & Shift"
                 : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, "
                   "alpha & beta";
  // Each row must stand on a line of its own: rows come directly from next(), so blank and comment
  // lines are not passed over here. Unlike read_free_list, an unreadable count or row stops the
  // run.
  int count = 0;
  if (!keyword_value(line, k, count)) {
    Listing_Line(rc, box);
    rd.fail(box, "count", line.size() > k ? line.substr(k) : std::string_view());
  }
  check_count(rd, count);
  const std::size_t nv = with_shift ? 6 : 5;
  std::vector<std::array<float, 8>> rows;
  std::vector<int> lines;
  for (int i = 0; i < count; ++i) {
    std::string row;
    std::array<float, 6> v{};
    if (!rd.next(row) || !run::Read_Free_Form(row, std::span<float>(v.data(), nv))) {
      Listing_Line(rc, box);
      rd.fail(box, "row " + std::to_string(i + 1) + " of " + std::to_string(count), row);
    }
    // The order of this initializer must follow the col_ constants, because the copy below picks
    // the values out by them. The two zeros fill the places of col_SL and col_DL, which are not
    // copied.
    rows.push_back({v[0], v[1], v[2], 0.0f, 0.0f, v[3], v[4], with_shift ? v[5] : 0.0f});
    lines.push_back(rd.line());
  }
  // The list replaces the count and the columns it names.
  R.Table.resize(rows.size());
  // Rows are gathered aside first and copied by column, so columns this list does not name keep
  // their contents in rows that already existed.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (int c : {col_x, col_G, col_L, col_alpha, col_beta, col_shift})
      R.Table[i][static_cast<std::size_t>(c)] = rows[i][static_cast<std::size_t>(c)];
  check_increasing(rd, R, lines);
  R.Given.SigGam_List = true;
  R.Given.AlfBet_List = true;
  if (with_shift) R.Given.Shift_List = true;
}

// A free-format list of the time-of-flight dialect: count, then rows of
// d and the named columns across lines.  A count or row that cannot be read
// leaves the list's flag unset, with a warning.
bool read_free_list(Res_Reader& rd, Resolution_Data& R, std::string_view line, std::size_t k,
                    std::span<const int> columns, std::string_view name) {
  // The table is not touched until all rows have been read, so a list that fails halfway leaves it
  // as it was.
  int count = 0;
  if (!keyword_value(line, k, count)) {
    rd.warn(name, line);
    return false;
  }
  check_count(rd, count);
  std::vector<std::array<float, 8>> rows;
  std::vector<int> lines;
  for (int i = 0; i < count; ++i) {
    std::array<float, 8> v{};
    std::string bad;
    // One value more than the named columns: the abscissa comes first in each row.
    if (!rd.values(std::span<float>(v.data(), columns.size() + 1), bad)) {
      // Lines already consumed are not given back. The rows still ahead then reach the keyword
      // loop, which passes over lines that begin with no keyword.
      rd.end_values();
      rd.warn(name, "row " + std::to_string(i + 1) + ": " + bad);
      return false;
    }
    rows.push_back(v);
    lines.push_back(rd.line());
  }
  rd.end_values();
  // The lists of a block share one abscissa column and one row count, both set by the last list
  // read, so they need the same abscissae. Resizing keeps the columns filled by an earlier list.
  R.Table.resize(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    R.Table[i][col_x] = rows[i][0];
    for (std::size_t c = 0; c < columns.size(); ++c)
      R.Table[i][static_cast<std::size_t>(columns[c])] = rows[i][c + 1];
  }
  check_increasing(rd, R, lines);
  return true;
}

// The keyword of a line of the time-of-flight dialect ("" for none).
std::string_view tof_keyword(std::string_view line) {
  // Longer keywords before the shorter ones they begin with.
  static constexpr std::string_view keys[] = {
      "JOBT",  "NPROF", "PROF",  "ZD2TOF", "D2TOF", "TOFRG", "D2TOT",
      "ZD2TOT", "TWOTH", "SIGMA", "GAMMA", "ALFBE", "ALFBT", "LIST_SIG_GAM_ALF_BET_SHIFT",
      "LIST_SIG_GAM_ALF_BET", "LISTALFBET", "LIST_SHIFT", "LISTSIGGAM"};
  // PROF and NPROF are two spellings of one keyword and must compare equal when a repeat is looked
  // for. The views returned point to literals, so they stay valid after the line is overwritten.
  for (std::string_view k : keys)
    if (starts(line, k)) return k == "PROF" ? "NPROF" : k;
  return {};
}

// The time-of-flight dialect (Uni 1).  A block ends at its "END" line; in
// a file whose next block belongs to the next pattern (`shared`) a keyword
// the block has already given also ends it, and that line begins the next
// pattern's block: a file of banks without "END" lines gives each pattern
// its own bank, not the last bank's values to the first pattern and none to
// the others.  Returns the number of keyword lines read.
int read_tof_dialect(Run_Context& rc, Res_Reader& rd, int n, Resolution_Data& R, bool shared) {
  Pattern_Record& pat = rc.Model.pattern(n);
  std::string line;
  // Keywords seen in this block. A repeat marks the start of the next bank, but only when that
  // bank belongs to the next pattern; otherwise a repeated keyword overwrites the earlier values.
  std::vector<std::string_view> given;
  int keywords = 0;
  while (rd.next(line)) {
    if (starts(line, "END")) break;
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (const std::string_view key = tof_keyword(line); !key.empty()) {
      // Take a shared file in which TWOTH, D2TOF and SIGMA are followed by a second TWOTH: the
      // second TWOTH is held, the block ends with 3 keywords, and the next pattern's block reads
      // that line first.
      if (shared && std::find(given.begin(), given.end(), key) != given.end()) {
        rd.hold(line);
        break;
      }
      given.push_back(key);
      ++keywords;
    }
    // Reads from column k + 1 and warns on failure. The caller assigns only on true, so a bad line
    // never leaves half of its values behind.
    auto vals = [&](std::size_t k, std::span<float> out, std::string_view name) {
      if (keyword_values(line, k, out)) return true;
      rd.warn(name, line);
      return false;
    };
    if (starts(line, "JOBT")) {
      const std::string w = word_after(line, 4);
      // "tofc" passes both tests, so Job becomes -1 and then -3; the order of the two lines
      // matters. Plain "tof" does not turn a pattern already set to Neutron_TOF_Calculation into
      // the other job.
      if (word_is(w, "tof") && pat.Job != model::job::Neutron_TOF_Calculation) pat.Job = -1;
      if (word_is(w, "tofc")) pat.Job = -3;
    } else if (starts(line, "NPROF") || starts(line, "PROF")) {
      int npr = 0;
      // Both spellings are read from the sixth column. For PROF the fifth character is therefore
      // skipped and has to be a separator, as in "PROF 9".
      if (keyword_value(line, 5, npr))
        pat.Npr = npr;
      else
        rd.warn("PROF", line);
    } else if (starts(line, "ZD2TOF")) {
      // Noted before Res is looked at, so that Dtt1_Source_Text can name a line that was present
      // but not used.
      R.Dtt_Line = rd.line();
      std::array<float, 3> v{};
      if (pat.Res == model::res::TOF_Analytic && vals(6, v, "ZD2TOF")) {
        // Here the zero comes first, whereas a D2TOF line with three values gives it last.
        R.Zero_i = v[0];
        R.Dtt1_i = v[1];
        R.Dtt2_i = v[2];
        R.Given.Dtt = true;
      } else if (pat.Res == model::res::TOF_Epithermal_Thermal && vals(6, std::span<float>(v.data(), 2), "ZD2TOF")) {
        R.Zero_i = v[0];
        R.Dtt1_i = v[1];
        R.Dtt2_i = 0.0f;
        R.Given.Dtt = true;
      }
    } else if (starts(line, "D2TOF")) {
      R.Dtt_Line = rd.line();
      std::array<float, 3> v{};
      if (pat.Res == model::res::TOF_Analytic) {
        const std::string_view rest = line.size() > 5 ? std::string_view(line).substr(5) : "";
        // The number of items decides the meaning: 7000 2 5 sets Dtt1_i = 7000, Dtt2_i = 2 and
        // Zero_i = 5, while any other count reads just the first two and leaves Zero_i as it was.
        if (Count_Separated_Items(rest) == 3) {
          if (vals(5, v, "D2TOF")) {
            R.Dtt1_i = v[0];
            R.Dtt2_i = v[1];
            R.Zero_i = v[2];
            R.Given.Dtt = true;
          }
        } else if (vals(5, std::span<float>(v.data(), 2), "D2TOF")) {
          R.Dtt1_i = v[0];
          R.Dtt2_i = v[1];
          R.Given.Dtt = true;
        }
      } else if (pat.Res == model::res::TOF_Epithermal_Thermal) {
        // Set as soon as the line is met, even if its value then proves unreadable.
        pat.Npr = 10;
        if (vals(5, std::span<float>(v.data(), 1), "D2TOF")) {
          R.Dtt1_i = v[0];
          R.Given.Dtt = true;
        }
      }
    } else if (starts(line, "TOFRG")) {
      std::array<float, 3> v{};
      if (vals(5, v, "TOFRG")) {
        // The order on the line is lower end, step, upper end. TOF_Range keeps the two ends and
        // Range all three.
        pat.Thmin = v[0];
        pat.Step = v[1];
        pat.Thmax = v[2];
        R.TOF_Range = {v[0], v[2]};
        R.Given.Range = true;
        R.Range = v;
        R.Range_Line = rd.line();
      }
    } else if (starts(line, "D2TOT")) {
      std::array<float, 4> v{};
      if (vals(5, v, "D2TOT")) {
        R.Dtt1t_i = v[0];
        R.Dtt2t_i = v[1];
        R.xcross_i = v[2];
        R.wcross_i = v[3];
      }
    } else if (starts(line, "ZD2TOT")) {
      std::array<float, 5> v{};
      if (vals(6, v, "ZD2TOT")) {
        R.Zerot_i = v[0];
        R.Dtt1t_i = v[1];
        R.Dtt2t_i = v[2];
        R.xcross_i = v[3];
        R.wcross_i = v[4];
      }
    } else if (starts(line, "TWOTH")) {
      std::array<float, 1> v{};
      if (vals(5, v, "TWOTH")) {
        R.TwoThetaBank = v[0];
        // Require_TOF_Resolution_Lines tests this flag and not the angle, so an angle of 0 still
        // counts as given.
        R.Given.Bank_Angle = true;
      }
    } else if (starts(line, "SIGMA")) {
      std::array<float, 3> v{};
      if (vals(5, v, "SIGMA")) {
        // The coefficients stand on the line from the highest index down, as for GAMMA.
        R.Sig2_i = v[0];
        R.Sig1_i = v[1];
        R.Sig0_i = v[2];
      }
    } else if (starts(line, "GAMMA")) {
      std::array<float, 3> v{};
      if (vals(5, v, "GAMMA")) {
        R.Gamma2_i = v[0];
        R.Gamma1_i = v[1];
        R.Gamma0_i = v[2];
      }
    } else if (starts(line, "ALFBE")) {
      std::array<float, 4> v{};
      if (vals(5, v, "ALFBE")) {
        // Alpha and beta alternate on the line: both values of index 0, then both of index 1.
        // ALFBT has the same order.
        R.Alpha0_i = v[0];
        R.Beta0_i = v[1];
        R.Alpha1_i = v[2];
        R.Beta1_i = v[3];
      }
    } else if (starts(line, "ALFBT")) {
      std::array<float, 4> v{};
      if (vals(5, v, "ALFBT")) {
        R.Alpha0t_i = v[0];
        R.Beta0t_i = v[1];
        R.Alpha1t_i = v[2];
        R.Beta1t_i = v[3];
      }
    } else if (starts(line, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
      // Must be tested before LIST_SIG_GAM_ALF_BET, which is its beginning: with the shorter
      // keyword the count would be read from "_SHIFT ...". The numbers 26 and 20 are the lengths
      // of the two keywords.
      read_line_list(rc, rd, R, line, 26, true);
    } else if (starts(line, "LIST_SIG_GAM_ALF_BET")) {
      read_line_list(rc, rd, R, line, 20, false);
    } else if (starts(line, "LISTALFBET")) {
      const int cols[2] = {col_alpha, col_beta};
      if (read_free_list(rd, R, line, 10, cols, "LISTALFBET")) R.Given.AlfBet_List = true;
    } else if (starts(line, "LIST_SHIFT")) {
      const int cols[1] = {col_shift};
      if (read_free_list(rd, R, line, 10, cols, "LIST_SHIFT")) R.Given.Shift_List = true;
    } else if (starts(line, "LISTSIGGAM")) {
      const int cols[2] = {col_G, col_L};
      if (read_free_list(rd, R, line, 10, cols, "LISTSIGGAM")) R.Given.SigGam_List = true;
    }
  }
  // An "END" line and a held line are not counted, so 0 means that the block gave nothing; the
  // caller uses this to detect a missing bank.
  return keywords;
}

// The constant-wavelength and energy-dispersive dialect.  The line after
// the parameter line is the second wavelength's when it holds six numbers;
// otherwise, in a file whose next block belongs to the next pattern
// (`shared`), it begins that block (it is not lost to it).
void read_cw_dialect(Run_Context& rc, Res_Reader& rd, int n, Resolution_Data& R, bool shared) {
  model::PCR_Model& m = rc.Model;
  Pattern_Record& pat = m.pattern(n);
  std::string line;
  for (;;) {
    if (!rd.next(line)) {
      // The widths of Res 1, 2, 3 and -1 need the parameter line.
      if (pat.Res == model::res::Tan_Cos || pat.Res == model::res::Tan_Quadratic || pat.Res == model::res::Quadratic || pat.Res == model::res::Pseudo_Voigt)
        rd.fail(" Error reading the instrumental resolution file: no line U V W X Y Z ",
                "U V W X Y Z", "end of file");
      // For the other Res values the parameter line is not required, and what the keyword lines
      // have given so far stands.
      return;
    }
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    auto vals = [&](std::size_t k, std::span<float> out, std::string_view name) {
      if (keyword_values(line, k, out)) return true;
      rd.warn(name, line);
      return false;
    };
    if (starts(line, "JOBT")) {
      const std::string w = word_after(line, 4);
      // "neut" and "xr" leave a pattern alone that is already set to calculate for the same
      // radiation, so the file cannot turn a calculation into the plain job.
      if (word_is(w, "neuc")) {
        pat.Job = 3;
      } else if (word_is(w, "neut")) {
        if (pat.Job != model::job::Neutron_Calculation) pat.Job = 1;
      } else if (word_is(w, "xr")) {
        if (pat.Job != model::job::X_Ray_Calculation) pat.Job = 0;
      } else if (word_is(w, "crx")) {
        pat.Job = 2;
      }
    } else if (starts(line, "WAVE")) {
      std::array<float, 3> v{};
      if (vals(4, v, "WAVE")) {
        pat.Set_Wavelengths(v[0], v[1], v[2]);
        R.Given.Wavelengths = true;
        R.Wave = v;
        R.Wave_Line = rd.line();
      }
    } else if (starts(line, "THRG") || starts(line, "ENRG")) {
      std::array<float, 3> v{};
      if (vals(4, v, "THRG")) {
        pat.Thmin = v[0];
        pat.Step = v[1];
        pat.Thmax = v[2];
        R.Given.Range = true;
        R.Range = v;
        R.Range_Line = rd.line();
      }
    } else if (starts(line, "S2ENRG")) {
      std::array<float, 3> v{};
      if (vals(6, v, "S2ENRG")) {
        R.Dtt1_i = v[0];
        R.Dtt2_i = v[1];
        R.Zero_i = v[2];
      }
    } else if (starts(line, "TWOTH")) {
      std::array<float, 1> v{};
      // Given.Bank_Angle is not set here. Require_TOF_Resolution_Lines, which tests it, returns at
      // once for patterns that are not time-of-flight.
      if (vals(5, v, "TWOTH")) R.TwoThetaBank = v[0];
    } else if (starts(line, "CTHM")) {
      std::array<float, 1> v{};
      if (vals(4, v, "CTHM")) {
        pat.Cthm = v[0];
        R.Given.Cthm = true;
        R.Cthm = v[0];
        R.Cthm_Line = rd.line();
      }
    } else if (starts(line, "RKK")) {
      std::array<float, 1> v{};
      if (vals(3, v, "RKK")) {
        pat.Rpolarz = v[0];
        R.Given.Polarization = true;
        R.Rpolarz = v[0];
        R.Rpolarz_Line = rd.line();
      }
    } else if (starts(line, "GEOM")) {
      // The words are matched by their beginnings. The number after "sync", "psd" and "trmf" is
      // optional; without it Ilo still changes and the value that belongs to it stays.
      const std::string w = word_after(line, 4);
      float v = 0.0f;
      if (word_is(w, "brag")) {
        pat.Ilo = 0;
      } else if (word_is(w, "deby")) {
        pat.Ilo = -2;
      } else if (word_is(w, "sync")) {
        pat.Ilo = 3;
        if (number_after(line, "sync", v)) {
          pat.Rpolarz = v;
          R.Given.Polarization = true;
          R.Rpolarz = v;
          R.Rpolarz_Line = rd.line();
        }
      } else if (word_is(w, "psd")) {
        pat.Ilo = 1;
        if (number_after(line, "psd", v)) pat.PSD = v;
      } else if (word_is(w, "trmb")) {
        pat.Ilo = 2;
      } else if (word_is(w, "trmf")) {
        pat.Ilo = 4;
        if (number_after(line, "trmf", v)) pat.PSD = v;
      }
    } else if (starts(line, "PROF")) {
      std::array<float, 4> v{};
      const std::vector<std::string> items =
          run::Free_Form_Items(line.size() > 4 ? std::string_view(line).substr(4) : "");
      int npr = 0;
      // The first item must read as an integer, then all four are read again as reals, so v[0]
      // repeats npr and the shapes begin at v[1]. "PROF 5 0.3 0.01 0" gives npr = 5, Shape1 = 0.3,
      // X = 0.01 and Y = 0 in each phase.
      if (items.size() >= 4 && run::Read_Free_Form(items[0], npr) &&
          run::Read_Free_Form(std::string_view(line).substr(4), std::span<float>(v))) {
        pat.Npr = npr;
        if (npr != model::npr::TCH_Pseudo_Voigt)
          for (int k = 1; k <= m.Nph && k <= static_cast<int>(m.Phases.size()); ++k) {
            auto& pp = m.phase_pattern(k, n);
            pp.slot(model::Phase_Slot::Shape1).value = v[1];
            pp.slot(model::Phase_Slot::X).value = v[2];
            pp.slot(model::Phase_Slot::Y).value = v[3];
          }
      } else {
        rd.warn("PROF", line);
      }
    } else if (starts(line, "ASYM")) {
      std::array<float, 2> v{};
      if (vals(4, v, "ASYM")) {
        // Row 0 of the table serves as storage for this one pair, since this dialect reads no
        // table. Given.Asym tells Resolution_Widths_CW to use it for all reflections.
        R.Table.assign(1, std::array<float, 8>{});
        R.Table[0][col_SL] = v[0];
        R.Table[0][col_DL] = v[1];
        R.Given.Asym = true;
      }
    } else {
      // The parameter line and the optional one of the second wavelength.
      std::array<float, 6> u{};
      // Any line that matches no keyword arrives here, so a misspelt keyword is read as the
      // parameter line and stops the run if it does not hold six numbers. This line also closes
      // the block: keywords have to stand before it.
      if (!run::Read_Free_Form(line, u))
        rd.fail(" Error reading the instrumental resolution file: bad line U V W X Y Z ",
                "U V W X Y Z", line);
      // Both wavelengths start with the same six constants; the second set is replaced only when
      // the following line supplies its own.
      R.UVWXYZ[0] = u;
      R.UVWXYZ[1] = u;
      std::string second;
      std::array<float, 6> u2{};
      if (rd.next(second)) {
        if (run::Read_Free_Form(second, u2))
          R.UVWXYZ[1] = u2;
        else if (shared)
          rd.hold(second);
      }
      return;
    }
  }
}

}  // namespace

void Read_Resolution_File(Run_Context& rc, int n) {
  if (n > 80) {
    rc.Engine_Error.set("The external instrumental function can be given only for " +
                        Write_I(80, 3) + " patterns!");
    return;
  }
  Resolution_State& st = rc.State<Resolution_State>();
  Resolution_Data& R = Pattern_Resolution(rc, n);
  // Flags and line numbers of an earlier read must go, because they decide which values count as
  // given by the file.
  R.Given = Resolution_Given{};
  R.Wave_Line = R.Range_Line = R.Cthm_Line = R.Rpolarz_Line = 0;
  R.Range_Taken = {};
  Pattern_Record& pat = rc.Model.pattern(n);
  // True when the previous call left the file open for this pattern. Opening and the title line
  // are then skipped: the title belongs to the file, not to each bank.
  const bool continued = st.File_Open && st.source;
  if (!continued) {
    run::Open_Run_File(rc, 13, n, 1);
    if (rc.Engine_Error.flag) return;
    st.source = std::make_shared<Resolution_State::Source>();
    st.source->name = std::string(Trim_Right(pat.Resolution_File));
    Res_Reader rd(rc, *st.source);
    std::string title;
    if (!rd.next(title))
      rd.fail(" Error reading the instrumental resolution file: no title line ", "title",
              "end of file");
    R.Title = std::string(Trim_Right(title)).substr(0, 132);
    // A file named again by a later pattern that does not follow the last
    // one that read it is read from its first block.
    if (const auto before = st.last_reader.find(st.source->name); before != st.last_reader.end()) {
      const std::string w = " => Warning: pattern " + std::to_string(n) +
                            " reads the instrumental resolution file " + st.source->name +
                            " from its first bank again, as pattern " + std::to_string(before->second) +
                            " did: only consecutive patterns read the consecutive banks of one file";
      run::Write_Msg(rc, w);
      Listing_Line(rc, w);
    }
  }
  // Written after the look-up above; done earlier, the pattern would find itself there and the
  // warning would appear on each first read.
  st.last_reader[st.source->name] = n;
  const model::PCR_Model& m = rc.Model;
  const int npatt = static_cast<int>(m.Patterns.size());
  bool keep = false;
  // The file stays open only if the very next pattern names it too. Both counts are tested so that
  // pattern n + 1 is sure to exist before it is looked at.
  if (m.NPATT >= 2 && n < m.NPATT && n < npatt)
    keep = Trim_Right(m.pattern(n + 1).Resolution_File) == Trim_Right(pat.Resolution_File);
  Res_Reader rd(rc, *st.source);
  R.File = st.source->name;
  R.Bank = ++st.source->banks;
  // True for every pattern of a run on one file: the first has keep, the last has continued, those
  // between have both.
  R.Shared = keep || continued;
  R.First_Line = st.source->line + (st.source->held ? 0 : 1);
  // Tested before Uni, so a pattern with tabulated widths uses the table dialect whatever its
  // unit.
  if (pat.Res == model::res::Width_Table || pat.Res == model::res::Width_Table_Asymmetry) {
    read_table_dialect(rc, rd, n, R);
  } else if (pat.Uni == model::uni::Time_Of_Flight) {
    const int keywords = read_tof_dialect(rc, rd, n, R, keep);
    // A pattern that goes on with the file of the one before finds its own
    // bank there, or the run stops naming the file.
    if (continued && keywords == 0)
      rd.fail(" The instrumental resolution file holds no bank for pattern " + std::to_string(n) + " ",
              "bank " + std::to_string(R.Bank) + " of the file",
              "end of file after " + std::to_string(R.Bank - 1) + (R.Bank == 2 ? " bank" : " banks"));
  } else {
    read_cw_dialect(rc, rd, n, R, keep);
  }
  R.Last_Line = st.source->line - (st.source->held ? 1 : 0);
  // The reader rd refers to the Source released here and must not be used after this point, which
  // is why Last_Line is taken first.
  if (!keep) {
    run::Close_Channel(rc, run::Resolution_Channel);
    st.source.reset();
  }
  st.File_Open = keep;
  // Comes after the dialect reader so that it overrides a CTHM line for neutron patterns. The
  // absolute value covers the negative job codes too; R.Cthm still keeps what the file said.
  if (std::abs(pat.Job) == model::job::Neutron || std::abs(pat.Job) == model::job::Neutron_Calculation) pat.Cthm = 0.0f;

  // What the control-file reader takes from the file.
  if (static_cast<int>(rc.Resolution.size()) < n) rc.Resolution.resize(static_cast<std::size_t>(n));
  run::Resolution_File_Values& out = rc.Resolution[static_cast<std::size_t>(n - 1)];
  // Values are copied whether or not a line gave them; the flags at the end tell the reader which
  // lists, wavelengths, Cthm and polarization really came from the file.
  out.TwoThetaBank = R.TwoThetaBank;
  out.Dtt1_i = R.Dtt1_i;
  out.Dtt2_i = R.Dtt2_i;
  out.Dtt1t_i = R.Dtt1t_i;
  out.Dtt2t_i = R.Dtt2t_i;
  out.alpha0 = R.Alpha0_i;
  out.beta0 = R.Beta0_i;
  out.alpha1 = R.Alpha1_i;
  out.beta1 = R.Beta1_i;
  out.alpha0t = R.Alpha0t_i;
  out.beta0t = R.Beta0t_i;
  out.alpha1t = R.Alpha1t_i;
  out.beta1t = R.Beta1t_i;
  out.sig2 = R.Sig2_i;
  out.sig1 = R.Sig1_i;
  out.sig0 = R.Sig0_i;
  out.gam2 = R.Gamma2_i;
  out.gam1 = R.Gamma1_i;
  out.gam0 = R.Gamma0_i;
  out.AlphaBeta_List = R.Given.AlfBet_List;
  out.SigmaGamma_List = R.Given.SigGam_List;
  out.Gives_Wavelengths = R.Given.Wavelengths;
  out.Gives_Cthm = R.Given.Cthm;
  out.Gives_Rpolarz = R.Given.Polarization;
}

// Call it after Read_Resolution_File and once Eff_Dtt1 is known. Everything missing is gathered
// first, so that one stop names it all.
void Require_TOF_Resolution_Lines(Run_Context& rc, int n) {
  const Pattern_Record& pat = rc.Model.pattern(n);
  if (pat.Uni != model::uni::Time_Of_Flight) return;
  const bool takes_dtt = pat.Res == model::res::TOF_Analytic || pat.Res == model::res::TOF_Epithermal_Thermal;
  if (pat.Res != model::res::Tan_Cos && !takes_dtt) return;
  const Resolution_Data& R = Pattern_Resolution(rc, n);
  std::vector<std::string> missing;
  if (!R.Given.Bank_Angle)
    missing.push_back("TWOTH line (the 2theta of the bank, which takes the place of the control file's)");
  // A missing D2TOF line matters only when the pattern's effective Dtt1 is zero as well. Tan_Cos
  // patterns are asked for the bank angle alone.
  if (takes_dtt && !R.Given.Dtt && !(pat.Eff_Dtt1 != 0.0f))
    missing.push_back("D2TOF line (Dtt1, which the control file gives as 0)");
  if (missing.empty()) return;
  std::string place = " => The instrumental resolution file " + R.File;
  if (R.Shared) place += " (bank " + std::to_string(R.Bank) + ")";
  place += " of pattern " + std::to_string(n) + ", read as a time-of-flight file for Res " + std::to_string(pat.Res) +
           ", has no " + missing.front();
  for (std::size_t i = 1; i < missing.size(); ++i) place += " and no " + missing[i];
  Stop_Run(rc, " The instrumental resolution file lacks lines that its kind needs ", place);
}

std::string Resolution_Line_Text(Run_Context& rc, int n, int line) {
  const Resolution_Data& R = Pattern_Resolution(rc, n);
  std::string t = "line " + std::to_string(line) + " of " + R.File;
  if (R.Shared) t += " (bank " + std::to_string(R.Bank) + ")";
  return t;
}

std::string Resolution_Source_Text(Run_Context& rc, int n) {
  // The range test must come first, since pattern(n) is reached only for a valid n. Empty text
  // also comes back when no file has been read, so callers can append the result as it is.
  if (n < 1 || n > static_cast<int>(rc.Model.Patterns.size()) || rc.Model.pattern(n).Res == model::res::None) return {};
  const Resolution_Data& R = Pattern_Resolution(rc, n);
  if (R.File.empty()) return {};
  std::string t = " (resolution file " + R.File;
  if (R.Shared) t += ", bank " + std::to_string(R.Bank);
  // An empty block has First_Line one above Last_Line, for example 13 and 12, and then no line
  // range is given.
  if (R.Last_Line >= R.First_Line)
    t += ", lines " + std::to_string(R.First_Line) + " to " + std::to_string(R.Last_Line);
  return t + ")";
}

// Tells how Dtt1 came about in one of five forms: no resolution file, no file read, a file value
// added to the control file's, a line present but not taken, or no line at all.
std::string Dtt1_Source_Text(Run_Context& rc, int n) {
  if (n < 1 || n > static_cast<int>(rc.Model.Patterns.size())) return {};
  const Pattern_Record& pat = rc.Model.pattern(n);
  auto number = [](float v) {
    char text[40];
    // Seven significant digits are about what a float carries; more would show rounding noise.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
    return std::string(text);
  };
  const std::string own = "the control file's Dtt1 " + number(pat.value(model::Pattern_Slot::Dtt1));
  if (pat.Res == model::res::None) return " (" + own + ", no resolution file)";
  const Resolution_Data& R = Pattern_Resolution(rc, n);
  if (R.File.empty()) return " (" + own + ")";
  std::string file = R.File;
  if (R.Shared) file += " (bank " + std::to_string(R.Bank) + ")";
  if (R.Given.Dtt)
    return " (" + own + " plus " + number(R.Dtt1_i) + " from line " + std::to_string(R.Dtt_Line) + " of " + file + ")";
  const std::string kind = ", read for Res " + std::to_string(pat.Res);
  // Dtt_Line is set even for a line that was not used, so a positive number without Given.Dtt
  // separates this case from a file that has no such line.
  if (R.Dtt_Line > 0)
    return " (" + own + "; the resolution file " + file + kind + ", takes no Dtt1 from its line " +
           std::to_string(R.Dtt_Line) + ": only Res 5 and 6 read it)";
  return " (" + own + "; the resolution file " + file + kind + ", gives none)";
}

namespace {

// The table rule: the value of the columns at the argument; false when the
// abscissae offer no interval.
bool table_values(const Resolution_Data& R, float arg, std::span<const int> cols,
                  std::span<float> out) {
  // Outside the table the nearest end row is used without extrapolation. An empty table returns
  // false and leaves out untouched; out must have room for as many values as cols.
  const std::size_t N = R.Table.size();
  if (N == 0) return false;
  auto take = [&](std::size_t i) {
    for (std::size_t c = 0; c < cols.size(); ++c)
      out[c] = R.Table[i][static_cast<std::size_t>(cols[c])];
  };
  if (arg < R.Table[0][col_x]) {
    take(0);
    return true;
  }
  if (arg >= R.Table[N - 1][col_x]) {
    take(N - 1);
    return true;
  }
  for (std::size_t i = 0; i + 1 < N; ++i) {
    const float a0 = R.Table[i][col_x], a1 = R.Table[i + 1][col_x];
    // The interval is closed below and open above, so an argument equal to a tabulated abscissa
    // gives f = 0 and exactly that row. With abscissae 10 and 20 and values 0.1 and 0.3, the
    // argument 15 gives f = 0.5 and 0.2.
    if (a0 <= arg && arg < a1) {
      const float f = (arg - a0) / (a1 - a0);
      for (std::size_t c = 0; c < cols.size(); ++c) {
        const auto col = static_cast<std::size_t>(cols[c]);
        out[c] = R.Table[i][col] + (R.Table[i + 1][col] - R.Table[i][col]) * f;
      }
      return true;
    }
  }
  // With increasing abscissae only a NaN argument comes this far, since it fails every comparison
  // above.
  return false;
}

}  // namespace

void Resolution_Widths_CW(Run_Context& rc, int n, int w, int r, float x, float t2, float t,
                          float c) {
  const Pattern_Record& pat = rc.Model.pattern(n);
  const Resolution_Data& R = Pattern_Resolution(rc, n);
  auto& A = rc.Arrays;
  const auto ur = static_cast<std::size_t>(r), un = static_cast<std::size_t>(n);
  // w = 2 selects the second set of constants and any other value the first. The two sets are
  // equal unless the file had a second parameter line.
  const auto& k = R.UVWXYZ[w == 2 ? 1 : 0];
  const float U = k[0], V = k[1], W = k[2], X = k[3], Y = k[4], Z = k[5];
  switch (pat.Res) {
    case model::res::Tan_Cos:
      // GGI holds a squared width and CCI a plain one, in every case of this switch. The arguments
      // t2, t and c arrive already evaluated, and c must not be 0 here because Y is divided by it.
      A.GGI(ur, un) = U * t2 + V * t + W;
      A.CCI(ur, un) = X * t + Y / c + Z;
      break;
    case model::res::Tan_Quadratic:
      A.GGI(ur, un) = U * t2 + V * t + W;
      A.CCI(ur, un) = (X * x + Y) * x + Z;
      break;
    case model::res::Quadratic:
      A.GGI(ur, un) = (U * x + V) * x + W;
      A.CCI(ur, un) = (X * x + Y) * x + Z;
      break;
    case model::res::Pseudo_Voigt: {
      const float h2 = U * t2 + V * t + W;
      // The polynomial can fall below zero, as in 0.02 - 0.05 + 0.01 = -0.02; H is then 0, where
      // the square root would give NaN and spread through both widths.
      const float H = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
      const float eta = X + Y * x;
      float hg = 0.0f, hl = 0.0f;
      // Splits the total width H with mixing eta into hg and hl; hg is squared below to match the
      // other cases.
      orbelin::math::Voigt_Widths_From_PV(H, eta, hg, hl);
      A.GGI(ur, un) = hg * hg;
      A.CCI(ur, un) = hl;
      break;
    }
    case model::res::Width_Table:
    case model::res::Width_Table_Asymmetry: {
      const int cols[2] = {col_G, col_L};
      float v[2];
      if (table_values(R, x, cols, v)) {
        // The table lists plain widths, hence the square. If the look-up fails, the array entries
        // keep their earlier values.
        A.GGI(ur, un) = v[0] * v[0];
        A.CCI(ur, un) = v[1];
      }
      if (pat.Res == model::res::Width_Table_Asymmetry) {
        const int acols[2] = {col_SL, col_DL};
        if (table_values(R, x, acols, v)) {
          A.SL_I(ur, un) = v[0];
          A.DL_I(ur, un) = v[1];
        }
      }
      // Leaves before the ASYM step below, which would read row 0 as one constant pair for all
      // reflections.
      return;
    }
    default:
      return;
  }
  // The same pair goes to every reflection, with no look-up by position.
  if (R.Given.Asym && !R.Table.empty()) {
    A.SL_I(ur, un) = R.Table[0][col_SL];
    A.DL_I(ur, un) = R.Table[0][col_DL];
  }
}

void Resolution_Widths_TOF(Run_Context& rc, int n, int r, float d) {
  const Resolution_Data& R = Pattern_Resolution(rc, n);
  auto& A = rc.Arrays;
  const auto ur = static_cast<std::size_t>(r), un = static_cast<std::size_t>(n);
  float v[2];
  // Each group of arrays is written only if its list was read, so without a list the entries keep
  // the values they had. The argument d is looked up against the d column of the lists.
  if (R.Given.SigGam_List) {
    const int cols[2] = {col_G, col_L};
    if (table_values(R, d, cols, v)) {
      // Not squared, unlike the constant-wavelength table: the list already carries sigma^2.
      A.GGI(ur, un) = v[0];
      A.CCI(ur, un) = v[1];
    }
  }
  if (R.Given.AlfBet_List) {
    const int cols[2] = {col_alpha, col_beta};
    if (table_values(R, d, cols, v)) {
      A.ALFI(ur, un) = v[0];
      A.BETI(ur, un) = v[1];
    }
  }
  if (R.Given.Shift_List) {
    const int cols[1] = {col_shift};
    // The shift travels in SL_I, the array that carries an asymmetry value for the
    // constant-wavelength patterns, so code reading SL_I must know the kind of pattern.
    if (table_values(R, d, cols, v)) A.SL_I(ur, un) = v[0];
  }
}
}  // namespace engine::data
