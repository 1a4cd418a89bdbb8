/*
 * Composes symmetry operators and compares them, singly or as whole lists. Sym_Op_Product does the
 * composition; the reduced form and the closure test both build on it. Equality is judged
 * differently by each caller: Is_New_Operator compares through Sym_Op_Equal, Product_Outside_List
 * works modulo the lattice, and Same_Operator_Set looks at operator texts.
 */
#include "orbelin/symmetry/operator_products.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/positions.h"

namespace orbelin::symmetry {

Sym_Operator Sym_Op_Product(const Sym_Operator& a, const Sym_Operator& b) {
  Sym_Operator c{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c.Rot[i][j] += a.Rot[i][k] * b.Rot[k][j];
    // a(b(x)) = Ra (Rb x + tb) + ta, so b's translation is rotated by a before a's own is added.
    c.Tr[i] = static_cast<float>(a.Rot[i][0]) * b.Tr[0] + static_cast<float>(a.Rot[i][1]) * b.Tr[1] +
              static_cast<float>(a.Rot[i][2]) * b.Tr[2] + a.Tr[i];
  }
  return c;
}

Sym_Operator Sym_Op_Product_Reduced(const Sym_Operator& a, const Sym_Operator& b, bool reduce) {
  Sym_Operator c = Sym_Op_Product(a, b);
  if (reduce)
    for (float& t : c.Tr) {
      // Truncation rounds towards zero, so the shift makes negative components positive first:
      // -0.25 gives 9.75, then 0.75. This holds for t down to -10.
      const float y = t + 10.0f;
      t = y - std::trunc(y);
    }
  return c;
}

bool Is_New_Operator(const Sym_Operator& op, int n, std::span<const Sym_Operator> list) {
  n = std::min<int>(n, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i)
    if (Sym_Op_Equal(op, list[static_cast<std::size_t>(i)])) return false;
  return true;
}

std::array<int, 2> Product_Outside_List(std::span<const Sym_Operator> ops, std::span<const Vec3F> centring) {
  const int n = static_cast<int>(ops.size());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const Sym_Operator p = Sym_Op_Product(ops[static_cast<std::size_t>(i)], ops[static_cast<std::size_t>(j)]);
      bool found = false;
      for (const Sym_Operator& c : ops) {
        // Rotations are integers and compare exactly; only translations need a tolerance.
        if (c.Rot != p.Rot) continue;
        // The product is left unreduced, since whole lattice steps in the difference are accepted
        // below.
        const Vec3F d{p.Tr[0] - c.Tr[0], p.Tr[1] - c.Tr[1], p.Tr[2] - c.Tr[2]};
        if (Near_Lattice_Translation(d, centring, 0.003f)) {
          found = true;
          break;
        }
      }
      // Counting from 1 leaves {0, 0} free to mean closed.
      if (!found) return {i + 1, j + 1};
    }
  return {0, 0};
}

bool Same_Operator_Set(const Spg_Record& g1, const Spg_Record& g2) {
  if (g1.Multiplicity == 0 || g2.Multiplicity == 0 || g1.Multiplicity != g2.Multiplicity) return false;
  const int n = g1.Multiplicity;
  if (static_cast<int>(g1.Sym_Op_Text.size()) < n || static_cast<int>(g2.Sym_Op_Text.size()) < n)
    return false;
  math::Text_Set a{{g1.Sym_Op_Text.begin(), g1.Sym_Op_Text.begin() + n}, 50};
  math::Text_Set b{{g2.Sym_Op_Text.begin(), g2.Sym_Op_Text.begin() + n}, 50};
  return math::Equal_Text_Sets(a, n, b, n);
}

bool Is_Hexagonal_Axes(int n, std::span<const Mat3I> rot) {
  n = std::min<int>(n, static_cast<int>(rot.size()));
  // Starts past the first rotation. For -y,x-y,z the second column is (-1, -1, 0), sum 2, hence
  // true.
  for (int k = 1; k < n; ++k) {
    const Mat3I& r = rot[static_cast<std::size_t>(k)];
    for (int j = 0; j < 2; ++j)
      if (std::abs(r[0][j]) + std::abs(r[1][j]) + std::abs(r[2][j]) > 1) return true;
  }
  return false;
}

void Init_Vector_List(Vector_List& list, int n, bool four) {
  list = Vector_List{};
  // A negative n cast to size_t would become a huge length.
  const int columns = n < 0 ? 0 : n;
  list.Vectors.assign(static_cast<std::size_t>(columns), std::vector<int>(four ? 4 : 3, 0));
  list.Count = n;
  list.Second_Count = 0;
}

}  // namespace orbelin::symmetry
