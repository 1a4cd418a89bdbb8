/*
 * Finds a rotation matrix, or its negative, in one table of 36 proper rotations and turns the
 * signed number found into fixed-width texts. Entries 1..24 are cubic and 25..36 hexagonal, and a
 * negative number stands for minus the entry. The text functions all go through the public search,
 * so each call also rewrites Symm_Error, and they return an empty string when nothing matches.
 * Except for the moment text, they choose the list by Current_Hexagonal, so the result depends on
 * that shared flag as well as on the matrix.
 */
#include "orbelin/symmetry/reference_rotations.h"

#include <cmath>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

constexpr std::string_view not_found = " Try to re-write your S.O. using a rotational part";

Mat3I Negated(const Mat3I& r) {
  Mat3I m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

// Row of the cubic list (1..48) of a signed number found in 1..24.
int Cubic_Row(int n) { return n > 0 ? n : -n + 24; }
// Row of the hexagonal list (1..24) of a signed number found in 25..36.
int Hexagonal_Row(int n) { return n > 0 ? n - 24 : -n - 12; }

// The list must be the one n was searched in, because the two row formulas differ: -2 gives cubic
// row 26, while -28 gives hexagonal row 16. A zero n has no row, so callers return before this.
const Operation_Notation& Notation_Of(int n, bool hexagonal) {
  return hexagonal ? Hexagonal_Operation_Notations[Hexagonal_Row(n) - 1]
                   : Cubic_Operation_Notations[Cubic_Row(n) - 1];
}

// The value is a magnitude; the sign is written separately from the translation component.
struct Seitz_Fraction {
  float value;
  std::string_view text;
};
constexpr std::array<Seitz_Fraction, 16> seitz_fractions = {{
    {0.0f, " 0 "},         {0.5f, "1/2"},         {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"},
    {0.25f, "1/4"},        {0.75f, "3/4"},        {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"},
    {0.125f, "1/8"},       {0.375f, "3/8"},       {0.625f, "5/8"},      {0.875f, "7/8"},
    {1.0f, "1  "},         {2.0f, "2  "},         {3.0f, "3  "},        {4.0f, "4  "}}};

}  // namespace

int Search_Reference_Rotation(const Mat3I& r, int first, int last) {
  int n = 0;
  Set_From(Symm_Error, detail::Search_Reference_Rotation(r, first, last, n));
  return n;
}

// The range is clamped to the table before the messages compare it, so 0..40 counts as 1..36.
// Scanning upwards means a rotation present in both lists gets its cubic number when the range
// covers both.
Status detail::Search_Reference_Rotation(const Mat3I& r, int first, int last, int& found) {
  found = 0;
  if (first < 1) first = 1;
  if (last > 36) last = 36;
  for (int n = first; n <= last; ++n)
    if (Reference_Rotations[n - 1] == r) {
      found = n;
      return {};
    }
  // Every entry is proper, and negating a 3x3 matrix flips its determinant, so an improper
  // operation can match only here. For x,y,-z the negative is -x,-y,z, entry 2, giving -2.
  const Mat3I neg = Negated(r);
  for (int n = first; n <= last; ++n)
    if (Reference_Rotations[n - 1] == neg) {
      found = -n;
      return {};
    }
  std::string message(not_found);
  if (first == 1 && last == 24)
    message += " identical to a S.O. of the space group P m -3 m";
  else if (first == 25 && last == 36)
    message += " identical to a S.O. of the space group P 6/m m m";
  else
    message += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  return Status::Failure(message);
}

std::string Rotation_Moment_Text(const Mat3I& r) {
  const int n = Search_Reference_Rotation(r, 1, 36);
  if (n == 0) return {};
  // The list is decided by the size of the number, not its sign: -2 is cubic and reads row 26.
  const int a = n > 0 ? n : -n;
  if (a <= 24) return std::string(Cubic_Operation_Notations[Cubic_Row(n) - 1].Moment);
  // Rotations 25..36 that are not cubic: only the hexagonal list names them,
  // whatever the axes of the group built last.
  return std::string(Hexagonal_Operation_Notations[Hexagonal_Row(n) - 1].Moment);
}

std::string Rotation_Element_Text(const Mat3I& r) {
  const bool hex = Current_Hexagonal;
  const int n = hex ? Search_Reference_Rotation(r, 25, 36) : Search_Reference_Rotation(r, 1, 24);
  if (n == 0) return {};
  return std::string(Notation_Of(n, hex).Element);
}

std::string Rotation_Element_Label_Text(const Mat3I& r) {
  const bool hex = Current_Hexagonal;
  const int n = hex ? Search_Reference_Rotation(r, 25, 36) : Search_Reference_Rotation(r, 1, 24);
  if (n == 0) return {};
  const Operation_Notation& row = Notation_Of(n, hex);
  return std::string(row.Element) + " -> " + std::string(row.Label);
}

std::string Write_SymOp_Notations(int number, const Mat3I& r, const Vec3F& t, float phase,
                                  bool magnetic) {
  const bool hex = Current_Hexagonal;
  const int n = hex ? Search_Reference_Rotation(r, 25, 36) : Search_Reference_Rotation(r, 1, 24);
  if (n == 0) return {};
  const Operation_Notation& row = Notation_Of(n, hex);
  std::string seitz = "{";
  // Drops the enclosing parentheses, so "( x, y, z)" becomes " x, y, z" inside the braces.
  seitz += row.Operator.substr(1, row.Operator.size() - 2);
  seitz += '|';
  for (int i = 0; i < 3; ++i)
    for (const Seitz_Fraction& f : seitz_fractions)
      if (std::fabs(f.value - std::fabs(t[i])) < 2.0e-4f) {
        // The table was matched on the absolute value, so the sign comes from the component
        // itself: -0.5 becomes "-1/2" and 0.5 becomes " 1/2".
        seitz += t[i] < 0.0f ? '-' : ' ';
        seitz += f.text;
        break;
      }
  seitz += '}';
  std::string line = text::Write_I(number, 4);
  line += " :: " + std::string(text::Trim_Right(row.Element)) +
          " :: " + std::string(text::Trim_Right(row.Label)) + " :: " + SymOp_To_Text(r, t) +
          " :: " + std::string(text::Trim_Right(seitz)) + "\n";
  if (magnetic) {
    line += "      (" + text::Write_I(number, 2) + "): ";
    // Cubic moment texts are padded to the hexagonal width of 19; their first 13 characters hold
    // the whole "( Mx, My, Mz)".
    line += hex ? std::string(row.Moment) : std::string(row.Moment.substr(0, 13));
    line += " MPhas: " + text::Write_F(phase, 12, 4);
    line += "\n";
  }
  return line;
}

}  // namespace orbelin::symmetry
