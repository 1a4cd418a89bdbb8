/*
 * Derives the crystal system from counts of rotation axes, and the lattice letter from the
 * centring vectors. The detail function does the counting and returns a Status; the two public
 * wrappers pass its failure on to the shared Symm_Error.
 */
#include "orbelin/symmetry/crystal_system.h"

#include <array>
#include <vector>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Success leaves Symm_Error as it was, so an earlier error stays set.
void Crystal_System_From_Rotations(std::span<const Mat3I> rotations, int& kind, char& letter) {
  const Status status = detail::Crystal_System_From_Rotations(rotations, kind, letter);
  if (status.failed()) Symm_Error.set(status.message());
}

Status detail::Crystal_System_From_Rotations(std::span<const Mat3I> rotations, int& kind,
                                             char& letter) {
  int c2 = 0, c3 = 0, c4 = 0, c6 = 0;
  for (const Mat3I& r : rotations) {
    switch (Rotation_Matrix_Kind(r)) {
      case 1: case -1: break;
      case 2: case -2: ++c2; break;
      case 3: case -3: ++c3; break;
      case 4: case -4: ++c4; break;
      case 6: case -6: ++c6; break;
      default:
        // Returns before kind and letter are written, so they keep the caller's values.
        return Status::Failure(" Axes rotation wrong");
    }
  }
  // The order of the tests matters: 622 has c6 = 2, c3 = 2 and c2 = 7, so it must match c6 before
  // c3. The counts expect each rotation once, without its inverted partner: all four matrices of
  // 2/m give c2 = 2 and end as triclinic.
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
  return {};
}

void Crystal_System_From_Texts(std::span<const std::string> texts, int& kind, char& letter) {
  std::vector<Mat3I> rot(texts.size());
  // The state says whether the last text read, unless the rotations are
  // wrong (and is left as it was without texts).
  Status last = Status::Of(Symm_Error);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    int start = 1;
    last = detail::Parse_SymOp_Text(texts[i], start, rot[i]);
  }
  const Status rotations = detail::Crystal_System_From_Rotations(rot, kind, letter);
  Set_From(Symm_Error, rotations.failed() ? rotations : last);
}

std::string Lattice_Letter_Of_Centrings(std::span<const Vec3F> vectors) {
  if (vectors.size() > 3) return "Z";
  if (vectors.empty()) return "P";
  // Flags P A B C I R F (kinds 1..7 at index 0..6).
  std::array<bool, 7> flag{};
  for (const Vec3F& v : vectors) {
    const int kind = Centring_Kind_Near(v);
    // Kind 1 is P, so a P vector in the list also gives "Z".
    if (kind < 2) return "Z";
    flag[static_cast<std::size_t>(kind - 1)] = true;
  }
  // Two different face centrings generate the third, so A with B already means F.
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
