/*
 * Parses a .irf file into the IRF_Record of this header in a single pass. Each line is stripped of
 * a carriage return, cut, left-adjusted and matched by keyword, and what matches none is filed by
 * its count of numbers. The small readers above the main function copy only the numbers they found
 * and report whether the list was complete; `mark` turns that answer into the presence flag. The
 * title line has to be handled first, because its resolution type decides how many numbers D2TOF
 * takes.
 */
#include "plotter/irf_reader.h"

#include <fstream>
#include <vector>

#include "orbelin/messages/message_windows.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace plotter {

namespace {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;

// The numbers of a text as GETNUM finds them.
int numbers(std::string_view text, std::vector<float>& reals, std::vector<int>& integers) {
  // Both buffers are reset to 64 zeros on each call, so no number of an earlier line survives and
  // GETNUM has room to write into.
  reals.assign(64, 0);
  integers.assign(64, 0);
  int n = 0;
  orbelin::text::GETNUM(text, reals, integers, n);
  return n;
}

// `count` reals read in free form from column `column` (1-based) on.
template <std::size_t N>
bool read_reals(const std::string& line, std::size_t column, std::array<float, N>& out, std::size_t count = N) {
  // A line that ends before the column reads as empty text instead of throwing from substr.
  const std::string_view rest = column - 1 < line.size() ? std::string_view(line).substr(column - 1) : "";
  std::array<float, N> values{};
  int n = 0;
  // `count` must not exceed N, since the span covers that many elements of `values`.
  const bool ok = orbelin::text::Read_List(rest, std::span<float>(values.data(), count), n);
  // Only the `n` numbers found are copied: "WAVE 1.54 1.544" fills two wavelengths, leaves the
  // third as it was and returns false.
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
  return ok;
}

bool read_real(const std::string& line, std::size_t column, float& out) {
  // Seeded with the present value, so when nothing is read the assignment below writes the same
  // number back.
  std::array<float, 1> v{out};
  const bool ok = read_reals(line, column, v);
  out = v[0];
  return ok;
}

std::string upper(std::string s) { return orbelin::text::Upper_Case(s); }

}  // namespace

void Read_IRF_File(std::string_view name, IRF_Record& irf, int& error) {
  // Clearing comes before the open, so both error returns leave the record empty.
  irf = IRF_Record{};
  error = 0;
  // Blanks on both sides of the name go before the extension is added.
  const std::string file = std::string(Trim(name)) + ".irf";
  std::ifstream in(file);
  if (!in) {
    orbelin::messages::Error_Message_Box("Error when openning the IRF File: " + file);
    error = 1;
    return;
  }
  std::string line;
  if (!std::getline(in, line)) {
    orbelin::messages::Error_Message_Box("Error reading IRF File: " + file);
    error = 1;
    return;
  }
  // std::getline leaves the carriage return of a CR LF line end in the text; without this it would
  // end up in the title.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The cut to 150 comes before the adjustment, so leading blanks use up part of the room.
  irf.title = orbelin::text::Adjust_Left(line.substr(0, 150));
  std::vector<float> reals;
  std::vector<int> integers;
  if (const std::size_t at = line.find("ireso"); at != std::string::npos) {
    // `rest` starts at "ireso"; cutting that word leaves the number. Anything but exactly one
    // number leaves the type at 0.
    std::string rest = line.substr(at);
    orbelin::text::Cut_First_Word(rest);
    if (numbers(rest, reals, integers) == 1) irf.resolution_type = integers[0];
  }
  using F = IRF_Record;
  // The record has no count of three-number rows, so this counter lives only during the read, and
  // a caller sees unfilled rows as zeros.
  std::size_t three_rows = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Left-adjusting makes the fixed columns used below count from the keyword, however far the
    // line is indented.
    line = orbelin::text::Adjust_Left(line.substr(0, 150));
    if (Trim(line).empty() || line[0] == '!' || line[0] == '#') continue;
    std::string key = line.substr(0, 5);
    // Four- and three-letter keywords end at the blank inside the first five characters: "GEOM "
    // becomes "GEOM".
    if (const std::size_t blank = key.find(' '); blank != std::string::npos) key.resize(blank);
    key = upper(key);
    // Never lowers a flag, so a good line still counts after a later incomplete one.
    const auto mark = [&](F::Flag f, bool ok) {
      if (ok) irf.present[f] = 1;
    };
    if (key == "JOBT") {
      std::string rest = line.size() > 4 ? line.substr(4) : "";
      std::string word = orbelin::text::Cut_First_Word(rest);
      // Cut_First_Word shortens `rest`, so text left over means a second word, and that one names
      // the job.
      if (!Trim(rest).empty()) word = orbelin::text::Cut_First_Word(rest);
      word = upper(word.substr(0, 4));
      // Compared as whole words after the cut to four letters: "NEUTRON" becomes NEUT and gives 3,
      // while "XRAY" equals neither XR nor XRC and leaves the job as it was.
      static constexpr std::pair<const char*, int> jobs[] = {
          {"XR", 1}, {"XRC", 2}, {"NEUT", 3}, {"NEUC", 4}, {"TOF", 5}, {"TOFC", 6}};
      for (const auto& [w, j] : jobs)
        if (word == w) irf.job = j;
      // Known after the line: this word, or an earlier JOBT line.
      mark(F::JOBT, irf.job != 0);
    } else if (key == "PROF") {
      const std::string rest = line.size() > 4 ? line.substr(4) : "";
      std::size_t pos = 0;
      std::string_view item;
      int code = 0;
      // The item must parse as an integer before the code is stored; the parameters are tried only
      // after that, and the code stays even if they are incomplete.
      bool ok = orbelin::text::Next_List_Item(rest, pos, item) && orbelin::text::Parse_Integer(item, code);
      if (ok) irf.profile_code = code;
      // `pos` is where the code ended; the bound keeps substr from throwing when the code closes
      // the line.
      ok = ok && read_reals(rest.substr(std::min(pos, rest.size())), 1, irf.profile);
      mark(F::PROF, ok);
    } else if (key == "THRG") {
      mark(F::THRG, read_reals(line, 5, irf.range));
    } else if (key == "WAVE") {
      mark(F::WAVE, read_reals(line, 5, irf.wavelengths));
    } else if (key == "GEOM") {
      const std::string rest = line.size() > 4 ? line.substr(4) : "";
      std::size_t pos = 0;
      std::string_view item;
      orbelin::text::Next_List_Item(rest, pos, item);
      // With no word the item is still empty, and so is `word`, which matches no geometry.
      const std::string word = upper(std::string(item.substr(0, 4)));
      if (word == "BRAG") irf.geometry = 1;
      else if (word == "DEBY") irf.geometry = 2;
      else if (word == "SYNC") irf.geometry = 3;
      else if (word.substr(0, 3) == "DSP") irf.geometry = 4;
      else if (word == "TRMB") irf.geometry = 5;
      else if (word == "TRMF") irf.geometry = 6;
      // The column follows from the word's length after "GEOM ": SYNC and TRMB end in column 9 and
      // their number is read from 11, DSP ends in 8 and its number is read from 10.
      if (irf.geometry == 3 || irf.geometry == 5) read_real(line, 11, irf.geometry_parameter);
      if (irf.geometry == 4) read_real(line, 10, irf.geometry_parameter);
      // Tells that a GEOM line was present, whatever its word or parameter.
      irf.present[F::GEOM] = 1;
    } else if (key == "CTHM") {
      mark(F::CTHM, read_real(line, 5, irf.cthm));
    } else if (key == "RKK") {
      mark(F::RKK, read_real(line, 4, irf.rkk));
    } else if (key == "ASYM") {
      mark(F::ASYM, read_reals(line, 5, irf.asym));
    } else if (key == "D2TOF") {
      // Type 6 asks for two numbers. With any other type "D2TOF 1.5 2.5" gives 1.5 only, the
      // second stays 0 and the flag is still raised.
      mark(F::D2TOF, read_reals(line, 6, irf.d2tof, irf.resolution_type == 6 ? 2 : 1));
    } else if (key == "TWOTH") {
      mark(F::TWOTH, read_real(line, 6, irf.twoth));
    } else if (key == "TOFRG") {
      // Shares `range` with THRG, so the later of the two lines decides the values while both
      // flags can be up.
      mark(F::TOFRG, read_reals(line, 6, irf.range));
    } else if (key == "D2TOT") {
      mark(F::D2TOT, read_reals(line, 6, irf.d2tot));
    } else if (key == "SIGMA") {
      mark(F::SIGMA, read_reals(line, 6, irf.sigma));
    } else if (key == "GAMMA") {
      mark(F::GAMMA, read_reals(line, 6, irf.gamma));
    } else if (key == "ALFBE") {
      mark(F::ALFBE, read_reals(line, 6, irf.alfbe));
    } else if (key == "ALFBT") {
      mark(F::ALFBT, read_reals(line, 6, irf.alfbt));
    } else {
      const int n = numbers(line, reals, integers);
      if (n == 1) {
        irf.single_value = integers[0];
      } else if (n == 3 && three_rows < irf.three.size()) {
        // `three_rows` is the next free row; once it reaches the table size, further rows are
        // skipped.
        irf.three[three_rows++] = {reals[0], reals[1], reals[2]};
      } else if (n == 6 && irf.six_rows < 2) {
        auto& row = irf.six[static_cast<std::size_t>(irf.six_rows++)];
        for (std::size_t i = 0; i < 6; ++i) row[i] = reals[i];
        // One full row is enough to raise the flag; six_rows tells whether there is a second.
        irf.present[F::SIX] = 1;
      }
    }
  }
}

}  // namespace plotter
