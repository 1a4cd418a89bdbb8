/*
 * Turns single input lines into run settings and, separately, looks for numbers that single
 * precision cannot hold. Apply_Instruction_Line matches the upper-cased line against the keywords
 * and changes only the settings of the one it finds, so calling it in file order lets later lines
 * override earlier ones. Non_Finite_Value touches no settings; it returns the offending text so
 * that the caller can stop the run with a message.
 */
#include "tools/bravik/instructions.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"

namespace tools::bravik {

namespace {

using orbelin::text::Next_List_Item;
using orbelin::text::Parse_Integer;
using orbelin::text::Parse_Real;

bool Starts_With(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// The column is 1-based: 5 for DMAX starts at index 4, just after the keyword. A line that ends
// there gives an empty view, where a plain substr could throw.
std::string_view From_Column(std::string_view s, std::size_t column) {
  return column - 1 < s.size() ? s.substr(column - 1) : std::string_view{};
}

// nx ny nz species dmax, in free format; the species is one word, its first
// four characters kept.
bool Read_Map_Values(std::string_view text, Bravik_Settings& s) {
  std::size_t pos = 0;
  std::string_view item;
  int n[3];
  for (int& v : n)
    if (!Next_List_Item(text, pos, item) || !Parse_Integer(item, v)) return false;
  if (!Next_List_Item(text, pos, item) || item.empty()) return false;
  std::string species(item.substr(0, 4));
  // The four-character cut above would count the opening quote, so a quoted item is taken again in
  // full: 'CA+2' is first cut to 'CA+, then becomes CA+2 once the closing quote is dropped.
  if (species.size() >= 2 && (species.front() == '\'' || species.front() == '"')) {
    // A quoted text: its content.
    const char q = species.front();
    species = std::string(item.substr(1));
    if (const std::size_t end = species.find(q); end != std::string::npos) species.resize(end);
    species = species.substr(0, 4);
  }
  float d = 0.0f;
  if (!Next_List_Item(text, pos, item) || !Parse_Real(item, d)) return false;
  // Stored only after all five values were read, so a failed read leaves the settings untouched
  // for the caller to reset together.
  for (int k = 0; k < 3; ++k) s.map_divisions[k] = n[k];
  s.map_species = species;
  s.map_distance = d;
  return true;
}

}  // namespace

std::string Non_Finite_Value(std::string_view line) {
  const std::string text = orbelin::text::Adjust_Left(orbelin::text::Upper_Case(line));
  std::size_t pos = 0;
  std::string_view item;
  const std::string_view t(text);
  if (!Next_List_Item(t, pos, item)) return {};
  // The keywords whose lines hold numbers, with the words (labels and
  // species) in front of them.
  struct Keyword {
    std::string_view word;
    int words;
  };
  static constexpr std::array<Keyword, 9> Keywords = {{{"CELL", 0},
                                                       {"ATOM", 2},
                                                       {"U_IJ", 0},
                                                       {"B_IJ", 0},
                                                       {"BETA", 0},
                                                       {"DMAX", 0},
                                                       {"TOL", 0},
                                                       {"MAP", 0},
                                                       {"BVPAR", 2}}};
  int skip = -1;
  for (const Keyword& k : Keywords)
    if (skip < 0 && Starts_With(item, k.word)) skip = k.words;
  if (skip < 0) return {};
  // Labels and species are passed over because strtod would accept a word such as INF or NAN as a
  // number.
  for (int k = 0; k < skip; ++k)
    if (!Next_List_Item(t, pos, item)) return {};
  while (Next_List_Item(t, pos, item)) {
    const std::string word(item);
    char* end = nullptr;
    // Parsed in double precision so that a value too large for float is still seen: 1E39 is finite
    // here but above the float maximum, and 1E400 becomes infinite. Both are returned, in upper
    // case.
    const double v = std::strtod(word.c_str(), &end);
    if (word.empty() || end != word.c_str() + word.size()) continue;  // a word, not a number
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return word;
  }
  return {};
}

bool Apply_Instruction_Line(std::string_view line, Bravik_Settings& s, int line_number) {
  const std::string upper = orbelin::text::Upper_Case(line);
  const std::string text = orbelin::text::Adjust_Left(upper);
  const std::string_view t(text);
  if (Starts_With(t, "BVPAR")) {
    const std::size_t blank = t.find(' ');
    // Without a blank after the keyword there is no parameter text, and an empty entry is added.
    std::string rest = blank == std::string_view::npos
                           ? std::string()
                           : orbelin::text::Adjust_Left(t.substr(blank + 1));
    rest = std::string(orbelin::text::Trim_Right(rest.substr(0, 80)));
    s.bvpar.push_back(rest);
    return true;
  }
  if (Starts_With(t, "DMAX")) {
    // Recorded even when the values cannot be read, so a message about the limits still points to
    // this line.
    s.dmax_line = line_number;
    std::array<float, 2> v{};
    int count = 0;
    if (orbelin::text::Read_List(From_Column(t, 5), v, count)) {
      s.distance_limit = v[0];
      s.angle_limit = v[1];
    } else {
      s.distance_limit = 3.2f;
      s.angle_limit = 0.0f;
    }
    return true;
  }
  if (Starts_With(t, "TOL")) {
    std::array<float, 1> v{};
    int count = 0;
    const bool ok = orbelin::text::Read_List(From_Column(t, 4), v, count);
    // A value under 0.001, zero and negatives included, counts as missing: TOL 0.0005 gives 20.
    s.tolerance = ok && v[0] >= 0.001f ? v[0] : 20.0f;
    return true;
  }
  bool matched = false;
  if (Starts_With(t, "DISTAN")) {
    s.list_distances = true;
    matched = true;
  }
  if (Starts_With(t, "RESTR")) {
    s.restraints = true;
    matched = true;
  }
  if (Starts_With(t, "MAP")) {
    s.map = true;
    s.map_line = line_number;
    if (!Read_Map_Values(From_Column(t, 4), s)) {
      s.map_divisions[0] = s.map_divisions[1] = s.map_divisions[2] = 32;
      s.map_species.clear();
      s.map_distance = 4.0f;
    }
    matched = true;
  } else if (Starts_With(t, "VDIST")) {
    s.distortion = true;
    matched = true;
  }
  return matched;
}

}  // namespace tools::bravik
