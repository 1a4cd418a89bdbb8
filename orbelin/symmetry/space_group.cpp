/*
 * Gives the space-group module its small helpers: clearing the shared error state, applying and
 * comparing operators, and turning Laue-class and point-group symbols into numbers. Both symbol
 * look-ups reduce their input with the same helper, then scan a constant list whose order defines
 * the numbering.
 */
#include "orbelin/symmetry/space_group.h"

#include <cmath>

#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// Left-justified symbol cut to its first five characters and compared with
// its trailing blanks removed (a blank-padded five-character comparison).
std::string_view Five_Characters(std::string_view symbol) {
  const std::size_t first = symbol.find_first_not_of(' ');
  // A blank or empty symbol becomes an empty view, which equals no list entry, so both look-ups
  // return 0.
  if (first == std::string_view::npos) return {};
  return text::Trim_Right(symbol.substr(first, 5));
}

// Position plus one is the Laue number, so reordering renumbers the classes; "-3 R" (6) and "-3"
// (8) are separate entries.
constexpr std::array<std::string_view, 14> laue_list = {
    "-1", "2/m", "mmm", "4/m", "4/mmm", "-3 R", "-3m R",
    "-3", "-3m1", "-31m", "6/m", "6/mmm", "m-3", "m-3m"};

constexpr std::array<std::string_view, 39> point_group_list = {
    "1",    "-1",  "2",   "m",    "2/m",  "222", "mm2",   "m2m",  "2mm",  "mmm",
    "4",    "-4",  "4/m", "422",  "4mm",  "-42m", "-4m2", "4/mmm", "3",   "-3",
    "32",   "3m",  "-3m", "312",  "31m",  "-31m", "6",    "-6",   "6/m",  "622",
    "6mm",  "-62m", "-6m2", "6/mmm", "23", "m-3", "432",  "-43m", "m-3m"};

}  // namespace

void Init_Err_Symm() { Symm_Error.clear(); }

Vec3F Apply_Sym_Op(const Sym_Operator& op, const Vec3F& x) {
  Vec3F y{};
  for (int i = 0; i < 3; ++i)
    y[i] = static_cast<float>(op.Rot[i][0]) * x[0] + static_cast<float>(op.Rot[i][1]) * x[1] +
           static_cast<float>(op.Rot[i][2]) * x[2] + op.Tr[i];
  return y;
}

bool Sym_Op_Equal(const Sym_Operator& a, const Sym_Operator& b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a.Tr[i] - b.Tr[i]) > 2.0e-4f) return false;
  // Rotations are integers and must match exactly.
  return a.Rot == b.Rot;
}

int Laue_Symbol_Index(std::string_view symbol) {
  const std::string_view s = Five_Characters(symbol);
  for (std::size_t i = 0; i < laue_list.size(); ++i)
    if (s == laue_list[i]) return static_cast<int>(i) + 1;
  // Older cubic spellings without the bar share the numbers of "m-3" and "m-3m", so "m3" comes
  // back from Laue_Symbol as "m-3".
  if (s == "m3") return 13;
  if (s == "m3m") return 14;
  return 0;
}

std::string_view Laue_Symbol(int index) {
  if (index < 1 || index > static_cast<int>(laue_list.size())) return {};
  return laue_list[static_cast<std::size_t>(index - 1)];
}

int Point_Group_Index(std::string_view symbol) {
  const std::string_view s = Five_Characters(symbol);
  for (std::size_t i = 0; i < point_group_list.size(); ++i)
    if (s == point_group_list[i]) return static_cast<int>(i) + 1;
  // 36 and 39 are the list positions of "m-3" and "m-3m" and must follow any change to
  // point_group_list.
  if (s == "m3") return 36;
  if (s == "m3m") return 39;
  return 0;
}

}  // namespace orbelin::symmetry
