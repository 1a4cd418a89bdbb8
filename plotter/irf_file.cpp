/*
 * Turns a .irf file into an IRF_Record, one line at a time. The first line is the title and may
 * carry the resolution type, which has to be known before a D2TOF line is read. On later lines the
 * first word picks the field, and a line without a known keyword is sorted into the tables by how
 * many numbers it holds. Numbers read before a failure stay in the record while the presence flag
 * stays as it was, so a value is complete only when its flag says so; GEOM raises its flag without
 * regard to its parameter.
 */
#include "plotter/irf_file.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <vector>

#include "orbelin/messages/message_windows.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace plotter {

namespace {

using orbelin::text::Adjust_Left;
using orbelin::text::Upper_Case;

// Longer lines are cut here before they are parsed, so a number that crosses the limit is read
// from its remaining digits.
constexpr std::size_t Line_Length = 150;

// Columns count from 1. A line that ends before the column gives an empty view, where substr alone
// would throw. The view points into the caller's text, which must outlive it.
std::string_view from_column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view{};
}

// Reads out.size() reals in free form; the values read before a failure
// are kept.
bool read_reals(std::string_view text, std::span<float> out) {
  // The size of `out` says how many numbers are asked for. Only the `count` numbers found are
  // copied, so the tail of `out` keeps its old content: "ASYM 0.01" asks for two, sets the first
  // and returns false.
  std::vector<float> v(out.size());
  int count = 0;
  const bool ok = orbelin::text::Read_List(text, v, count);
  std::copy_n(v.begin(), count, out.begin());
  return ok;
}

// The numbers of a text (GETNUM); none when an item is not a number.
int numbers_of(std::string_view text, std::span<float> reals, std::span<int> integers) {
  int count = 0;
  // A failure counts as zero numbers, so a line with a stray word matches none of the counts the
  // caller tests for.
  if (!orbelin::text::detail::GETNUM(text, reals, integers, count).ok()) return 0;
  return count;
}

// The first word of a text and the rest after it.
std::string first_word(std::string_view text, std::string_view* rest = nullptr) {
  std::size_t pos = 0;
  std::string_view item;
  // Without an item the result is empty and `rest` is left untouched; a caller that passes a fresh
  // view then finds it empty.
  if (!orbelin::text::Next_List_Item(text, pos, item)) return {};
  if (rest) *rest = text.substr(pos);
  return std::string(item);
}

// Fixed width lets short words be compared with their trailing blank: "XR" becomes "XR  " and
// matches "XR ", while "XRAY" does not.
std::string padded(std::string text, std::size_t n) {
  text.resize(n, ' ');
  return text;
}

}  // namespace

void Read_IRF_File(std::string_view name, IRF_Record& r, int& error) {
  // Cleared before the file is opened, so each failing return leaves an empty record.
  r = IRF_Record{};
  error = 0;
  const std::string file = std::string(orbelin::text::Trim_Right(name)) + ".irf";
  orbelin::text::Text_Input in(file, std::ios::binary);
  if (!in.is_open()) {
    orbelin::messages::Error_Message_Box("Error when openning the IRF File: " + file);
    error = 1;
    return;
  }
  std::string line;
  // Reads the next line into the shared `line`; false ends the read.
  auto next = [&]() {
    if (!orbelin::text::Read_Text_Line(in, line)) return false;
    if (line.size() > Line_Length) line.resize(Line_Length);
    return true;
  };
  if (!next()) {
    orbelin::messages::Error_Message_Box("Error reading IRF File: " + file);
    error = 1;
    return;
  }
  r.title = std::string(orbelin::text::Trim_Right(Adjust_Left(line)));
  // The search is case-sensitive. From "ireso 6" the word is cut and the single number 6 becomes
  // the type; two numbers after the word would leave it at 0.
  if (const std::size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest = line.substr(at);
    orbelin::text::Cut_First_Word(rest);
    std::array<float, 10> reals{};
    std::array<int, 10> ints{};
    if (numbers_of(rest, reals, ints) == 1) r.resolution_type = ints[0];
  }

  using F = IRF_Record::Flag;
  while (next()) {
    const std::string text = Adjust_Left(line);
    if (orbelin::text::Trim_Right(text).empty() || text[0] == '!' || text[0] == '#') continue;
    // The key is at most five characters, ended by the first blank: "RKK 0.8" gives "RKK 0", then
    // "RKK". A line of numbers gives a key that matches no keyword and reaches the last branch.
    std::string key = Upper_Case(text.substr(0, 5));
    key = key.substr(0, key.find(' '));
    // Flags are only raised here, so a later bad line of the same keyword does not withdraw an
    // earlier good one.
    auto set = [&](F flag, bool ok) {
      if (ok) r.present[flag] = 1;
    };
    // Values start right behind the keyword: column 5 after four letters, column 6 after five.
    const std::string_view after4 = from_column(text, 5), after5 = from_column(text, 6);
    if (key == "JOBT") {
      std::string_view rest;
      std::string word = first_word(after4, &rest);
      // A second word takes the place of the first, so "JOBT neutron cw" is judged by "cw" and
      // names no job.
      if (const std::string second = first_word(rest); !second.empty()) word = second;
      const std::string w = padded(Upper_Case(word.substr(0, std::min<std::size_t>(4, word.size()))), 4);
      int job = 0;
      if (w.substr(0, 3) == "XR ") job = 1;
      else if (w == "XRC ") job = 2;
      else if (w == "NEUT") job = 3;
      else if (w == "NEUC") job = 4;
      else if (w == "TOF ") job = 5;
      else if (w == "TOFC") job = 6;
      // An unknown word keeps the job of an earlier line, and the flag follows the job: TOFC and
      // then XRAY leaves 6 with the flag up, XRAY alone leaves 0 with it down.
      if (job != 0) r.job = job;
      set(F::Jobt, job != 0 || r.job != 0);
    } else if (key == "PROF") {
      std::size_t pos = 0;
      std::string_view item;
      int code = 0;
      if (orbelin::text::Next_List_Item(after4, pos, item) && orbelin::text::Parse_Integer(item, code)) {
        // The code is stored before the parameters are read, so it remains even when they are
        // incomplete. `pos` stands behind the code, where the parameters begin.
        r.profile = code;
        set(F::Prof, read_reals(after4.substr(pos), r.profile_parameters));
      }
    } else if (key == "THRG") {
      set(F::Thrg, read_reals(after4, r.range));
    } else if (key == "WAVE") {
      set(F::Wave, read_reals(after4, r.wavelengths));
    } else if (key == "GEOM") {
      const std::string word = first_word(after4);
      if (!word.empty()) {
        const std::string w = padded(Upper_Case(word.substr(0, std::min<std::size_t>(4, word.size()))), 4);
        if (w == "BRAG") r.geometry = 1;
        else if (w == "DEBY") r.geometry = 2;
        else if (w == "SYNC") r.geometry = 3;
        else if (w.substr(0, 3) == "DSP") r.geometry = 4;
        else if (w == "TRMB") r.geometry = 5;
        else if (w == "TRMF") r.geometry = 6;
        // The parameter sits in a fixed column that assumes one blank after GEOM: in "GEOM SYNC
        // 0.25" the word fills columns 6 to 9 and the number starts at 11. The shorter DSP starts
        // its number one column earlier.
        if (r.geometry == 3 || r.geometry == 5)
          read_reals(from_column(text, 11), std::span<float>(&r.geometry_parameter, 1));
        else if (r.geometry == 4)
          read_reals(from_column(text, 10), std::span<float>(&r.geometry_parameter, 1));
        // Raised for any word, known or not, but not for a bare GEOM.
        r.present[F::Geom] = 1;
      }
    } else if (key == "CTHM") {
      set(F::Cthm, read_reals(after4, std::span<float>(&r.cthm, 1)));
    } else if (key == "RKK") {
      set(F::Rkk, read_reals(from_column(text, 4), std::span<float>(&r.rkk, 1)));
    } else if (key == "ASYM") {
      set(F::Asym, read_reals(after4, r.asym));
    } else if (key == "D2TOF") {
      set(F::D2tof, read_reals(after5, std::span<float>(r.d2tof.data(), r.resolution_type == 6 ? 2 : 1)));
    } else if (key == "TWOTH") {
      set(F::Twoth, read_reals(after5, std::span<float>(&r.twoth, 1)));
    } else if (key == "TOFRG") {
      set(F::Tofrg, read_reals(after5, r.range));
    } else if (key == "D2TOT") {
      set(F::D2tot, read_reals(after5, r.d2tot));
    } else if (key == "SIGMA") {
      set(F::Sigma, read_reals(after5, r.sigma));
    } else if (key == "GAMMA") {
      set(F::Gamma, read_reals(after5, r.gamma));
    } else if (key == "ALFBE") {
      set(F::Alfbe, read_reals(after5, r.alfbe));
    } else if (key == "ALFBT") {
      set(F::Alfbt, read_reals(after5, r.alfbt));
    } else {
      std::array<float, 20> reals{};
      std::array<int, 20> ints{};
      const int n = numbers_of(text, reals, ints);
      if (n == 1) {
        r.single_value = ints[0];
      } else if (n == 3 && r.three_rows < static_cast<int>(r.three_table.size())) {
        // The row count is both the next free row and the bound: after 60 rows the condition fails
        // and further lines are dropped without a message.
        std::copy_n(reals.begin(), 3, r.three_table[static_cast<std::size_t>(r.three_rows++)].begin());
      } else if (n == 6 && r.six_rows < static_cast<int>(r.six_table.size())) {
        std::copy_n(reals.begin(), 6, r.six_table[static_cast<std::size_t>(r.six_rows++)].begin());
        r.present[F::Six_Table] = 1;
      }
    }
  }
}

}  // namespace plotter
