#include "orbelin/symmetry/crystal_system.h"

#include <array>
#include <vector>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

void Crystal_System_From_Rotations(std::span<const Mat3I> rotations, int& kind, char& letter) {
  int c2 = 0, c3 = 0, c4 = 0, c6 = 0;
  for (const Mat3I& r : rotations) {
    switch (Rotation_Matrix_Kind(r)) {
      case 1: case -1: break;
      case 2: case -2: ++c2; break;
      case 3: case -3: ++c3; break;
      case 4: case -4: ++c4; break;
      case 6: case -6: ++c6; break;
      default:
        Symm_Error.set(" Axes rotation wrong");
        return;
    }
  }
  if (c3 == 8) {
    kind = 7;
    letter = 'c';
  } else if (c6 == 2) {
    kind = 6;
    letter = 'h';
  } else if (c3 == 2) {
    kind = 5;
    letter = 'h';
  } else if (c4 == 2) {
    kind = 4;
    letter = 't';
  } else if (c2 == 3) {
    kind = 3;
    letter = 'o';
  } else if (c2 == 1) {
    kind = 2;
    letter = 'm';
  } else {
    kind = 1;
    letter = 'a';
  }
}

void Crystal_System_From_Texts(std::span<const std::string> texts, int& kind, char& letter) {
  std::vector<Mat3I> rot(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    int start = 1;
    Parse_SymOp_Text(texts[i], start, rot[i]);
  }
  Crystal_System_From_Rotations(rot, kind, letter);
}

std::string Lattice_Letter_Of_Centrings(std::span<const Vec3F> vectors) {
  if (vectors.size() > 3) return "Z";
  if (vectors.empty()) return "P";
  static constexpr std::array<Vec3I, 6> reference = {
      {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  // Flags P A B C I R F.
  std::array<bool, 7> flag{};
  for (const Vec3F& v : vectors) {
    const Vec3I t{math::Nint(12.0f * v[0]), math::Nint(12.0f * v[1]), math::Nint(12.0f * v[2])};
    int found = -1;
    for (int k = 0; k < 6; ++k)
      if (t == reference[k]) {
        found = k;
        break;
      }
    if (found < 0) return "Z";
    flag[found < 4 ? found + 1 : 5] = true;
  }
  if (static_cast<int>(flag[1]) + static_cast<int>(flag[2]) + static_cast<int>(flag[3]) >= 2) {
    flag[1] = flag[2] = flag[3] = flag[4] = false;
    flag[6] = true;
  } else {
    flag[0] = true;
  }
  static constexpr char letters[] = "PABCIRF";
  for (int k = 6; k >= 0; --k)
    if (flag[k]) return std::string(1, letters[k]);
  return "P";
}

}  // namespace orbelin::symmetry
