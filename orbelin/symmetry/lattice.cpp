#include "orbelin/symmetry/lattice.h"

#include "orbelin/math/tolerance.h"

namespace orbelin::symmetry {

namespace {

constexpr float half = 0.5f;
constexpr float third = 1.0f / 3.0f;
constexpr float two_thirds = 2.0f / 3.0f;

std::span<const Vec3F> Letter_Vectors(char c) {
  static const Vec3F a[] = {{0, half, half}};
  static const Vec3F b[] = {{half, 0, half}};
  static const Vec3F cc[] = {{half, half, 0}};
  static const Vec3F i[] = {{half, half, half}};
  static const Vec3F r[] = {{two_thirds, third, third}, {third, two_thirds, two_thirds}};
  static const Vec3F f[] = {{0, half, half}, {half, 0, half}, {half, half, 0}};
  switch (c) {
    case 'A': case 'a': return a;
    case 'B': case 'b': return b;
    case 'C': case 'c': return cc;
    case 'I': case 'i': return i;
    case 'R': case 'r': return r;
    case 'F': case 'f': return f;
    default: return {};
  }
}

}  // namespace

bool Is_Lattice_Translation(const Vec3F& v, std::string_view letter) {
  if (math::Integral_Vector(std::span<const float>(v))) return true;
  while (!letter.empty() && letter.back() == ' ') letter.remove_suffix(1);
  if (letter.size() != 1) return false;
  std::span<const Vec3F> list;
  if (letter[0] == 'Z') {
    if (Current_Lattice.Count < 2) return false;
    list = std::span<const Vec3F>(Current_Lattice.Vectors.data() + 1, Current_Lattice.Count - 1);
  } else {
    list = Letter_Vectors(letter[0]);
  }
  for (const Vec3F& l : list) {
    Vec3F w{l[0] - v[0], l[1] - v[1], l[2] - v[2]};
    if (math::Integral_Vector(std::span<const float>(w))) return true;
  }
  return false;
}

}  // namespace orbelin::symmetry
