/*
 * Classifies symbol characters and checks the three symmetry directions of a split Hermann-Mauguin
 * symbol. The one-character tests share One_Of, which looks the character up in a given set. The
 * direction check runs its rules in successive passes and returns at the first one broken; the
 * public form hands that result to Symm_Error through Set_From.
 */
#include "orbelin/symmetry/hm_checks.h"

#include <string>

#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {

namespace {

// Trailing blanks are dropped but leading ones are not: "4 " matches "123456", while " 4", "42"
// and an empty text do not.
bool One_Of(std::string_view text, std::string_view chars) {
  const std::string_view t = text::Trim_Right(text);
  return t.size() == 1 && chars.find(t[0]) != std::string_view::npos;
}

bool Rotation(char c) { return c >= '1' && c <= '6'; }
bool Plane(char c) { return std::string_view("ABCDMN").find(c) != std::string_view::npos; }

}  // namespace

bool Is_Rotation_Symbol(std::string_view text) { return One_Of(text, "123456"); }

bool Is_Digit_Text(std::string_view text) {
  if (text.empty()) return false;
  return std::string_view("0123456789").find(text) != std::string_view::npos;
}

bool Is_Plane_Symbol(std::string_view text) { return One_Of(text, "ABCDMN"); }

bool Is_Axis_Letter(std::string_view text) { return One_Of(text, "xXyYzZ"); }

void Check_HM_Directions(const HM_Directions& c) {
  Set_From(Symm_Error, detail::Check_HM_Directions(c));
}

Status detail::Check_HM_Directions(const HM_Directions& c) {
  constexpr std::string_view allowed = "123456ABCDMNP/- ";
  const std::string cr(1, '\r');
  for (int d = 0; d < 3; ++d) {
    for (int k = 0; k < 4; ++k) {
      if (allowed.find(c[d][k]) == std::string_view::npos) {
        return Status::Failure(" The symbol: " + std::string(1, c[d][k]) + " is not allowed");
      }
      if (k == 0 && c[d][0] == '5') {
        return Status::Failure(" The fivefold axis is not allowed");
      }
    }
  }
  for (int d = 0; d < 3; ++d) {
    // k stops at 2 so that k + 1 stays inside the four characters. The rotation and plane tests
    // look at neighbours only: "2M" is refused, but in "2/M" the slash stands between them.
    for (int k = 0; k < 3; ++k) {
      const char ch = c[d][k];
      if (ch == ' ') continue;
      for (int m = k + 1; m < 4; ++m) {
        if (c[d][m] == ch) {
          return Status::Failure(" The symbol: " + std::string(1, ch) +
                                 " has been repeated within the same symmetry direction");
        }
      }
      if (Rotation(ch) && Plane(c[d][k + 1])) {
        return Status::Failure(" A rotation axis cannot be immediately followed by a plane" + cr +
                               " within the same symmetry direction");
      }
      if (Plane(ch) && Rotation(c[d][k + 1])) {
        return Status::Failure(" A mirror plane cannot be immediately followed by a rotation axis" +
                               cr + " within the same symmetry direction");
      }
    }
  }
  for (int d = 0; d < 3; ++d) {
    int planes = 0;
    for (int k = 0; k < 4; ++k) planes += Plane(c[d][k]) ? 1 : 0;
    if (planes > 1) {
      return Status::Failure(" There is more than one plane within the same symmetry direction");
    }
  }
  for (int d = 0; d < 3; ++d) {
    int digits = 0;
    for (int k = 0; k < 4; ++k) digits += (c[d][k] != ' ' && Rotation(c[d][k])) ? 1 : 0;
    // Character codes are compared: "63" passes because '6' is not below '3', and "34" fails.
    // Equal digits were already refused as a repeat, and "-3" holds a single digit, so its '-' is
    // never compared.
    if (digits > 1 && c[d][0] < c[d][1]) {
      return Status::Failure(" Screw axis: " + std::string(1, c[d][0]) + " " +
                             std::string(1, c[d][1]) + " not allowed");
    }
  }
  return {};
}

}  // namespace orbelin::symmetry
