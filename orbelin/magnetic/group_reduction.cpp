/*
 * Takes the complete operator list of a magnetic space group apart into centring vectors,
 * anti-translations, a centre and a reduced set, then multiplies these pieces out again in a fixed
 * order. Reduce_Magnetic_Group moves the identity to entry 0, has closed test that the list is a
 * group, marks the operators that follow from others and builds the new list from what remains.
 * The operator lists of the record are overwritten last, once the count agrees and in_read_list
 * has found each rebuilt operator. Failures go to Magnetic_Error, which is set but not cleared
 * here, so a caller that tests it resets it first.
 */
#include "orbelin/magnetic/group_reduction.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/seitz.h"

namespace orbelin::magnetic {

namespace {

using symmetry::Sym_Operator;

// The result is not reduced into the cell; callers test it modulo integers or pass it to
// Reduce_Into_Cell.
Vec3F minus(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3F plus(const Vec3F& a, const Vec3F& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

bool integral(const Vec3F& v) { return math::Integral_Vector(std::span<const float>(v.data(), 3)); }

Mat3I scaled(const Mat3I& r, int s) {
  Mat3I out = r;
  for (auto& row : out)
    for (int& x : row) x *= s;
  return out;
}

// One operator of the rebuilt list.
struct Entry {
  Sym_Operator op;
  // The rotation acts on the moment; the phase holds the time reversal, +1 or -1.
  Magnetic_Operator mop;
};

// The operator is among the first m read: same rotation and time reversal,
// translations equal modulo integers.
bool in_read_list(const Entry& e, const Magnetic_Space_Group_Type& g, int m) {
  // g must still hold the list as read, so this runs before the write-back.
  for (int i = 0; i < m; ++i) {
    const auto& s = g.Symop[static_cast<std::size_t>(i)];
    if (s.Rot != e.op.Rot) continue;
    if (math::Nint(g.MSymop[static_cast<std::size_t>(i)].phase) != math::Nint(e.mop.phase)) continue;
    if (integral(minus(s.Tr, e.op.Tr))) return true;
  }
  return false;
}

// The operators close under products (translations modulo integers, time
// reversals multiplied); a list with a translation off the grid of 24ths is
// not examined.  The first pair whose product is missing is given.
bool closed(const Magnetic_Space_Group_Type& g, int m, int& first, int& second) {
  const std::size_t n = static_cast<std::size_t>(m);
  // Operators as (rotation number, translation in 24ths, time reversal),
  // each coded as one integer.
  std::vector<Mat3I> rots;
  std::vector<int> rot_of(n);
  std::vector<Vec3I> t24(n);
  std::vector<int> sign(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A translation off the grid leaves first and second untouched; such a list is judged by the
    // count and membership checks of the reduction instead.
    if (!symmetry::To_24ths(g.Symop[i].Tr, t24[i])) return true;
    const Mat3I& r = g.Symop[i].Rot;
    const auto at = std::find(rots.begin(), rots.end(), r);
    // For a new rotation find gives end(), so the number taken is the old size, the very index
    // that push_back fills next.
    rot_of[i] = static_cast<int>(at - rots.begin());
    if (at == rots.end()) rots.push_back(r);
    sign[i] = math::Nint(g.MSymop[i].phase) < 0 ? 1 : 0;
  }
  // The code is unique while the components lie in 0..23 and s is 0 or 1, as t[2] * 2 + s then
  // stays below 48. Rotation 1 with translation (12,0,6) and s = 1 gives ((24 + 12) * 24 + 0) * 48
  // + 12 + 1 = 41485.
  const auto code = [](int rot, const Vec3I& t, int s) { return ((rot * 24 + t[0]) * 24 + t[1]) * 48 + t[2] * 2 + s; };
  std::vector<int> codes(n);
  for (std::size_t i = 0; i < n; ++i) codes[i] = code(rot_of[i], t24[i], sign[i]);
  std::sort(codes.begin(), codes.end());
  const std::size_t nr = rots.size();
  std::vector<int> product(nr * nr);
  for (std::size_t a = 0; a < nr; ++a)
    for (std::size_t b = 0; b < nr; ++b) {
      const auto at = std::find(rots.begin(), rots.end(), math::Matrix_Product_I(rots[a], rots[b]));
      // -1 marks a rotation product that no operator has, which is enough to show that the list
      // does not close.
      product[a * nr + b] = at == rots.end() ? -1 : static_cast<int>(at - rots.begin());
    }
  // rotated[r * n + b]: rotation r applied to the translation of operator b.
  std::vector<Vec3I> rotated(nr * n);
  for (std::size_t r = 0; r < nr; ++r)
    for (std::size_t b = 0; b < n; ++b) rotated[r * n + b] = symmetry::Rotate_24ths(rots[r], t24[b]);
  for (std::size_t a = 0; a < n; ++a)
    for (std::size_t b = 0; b < n; ++b) {
      const std::size_t ra = static_cast<std::size_t>(rot_of[a]);
      const int r = product[ra * nr + static_cast<std::size_t>(rot_of[b])];
      bool found = r >= 0;
      if (found) {
        const Vec3I& rt = rotated[ra * n + b];
        // The product of a and b has the translation Ra tb + ta, brought back into the range the
        // codes need.
        const Vec3I t = symmetry::Mod24(Vec3I{rt[0] + t24[a][0], rt[1] + t24[a][1], rt[2] + t24[a][2]});
        // With time reversal held as a bit, XOR multiplies the signs: -1 times -1 is 1 ^ 1 = 0,
        // that is +1.
        found = std::binary_search(codes.begin(), codes.end(), code(r, t, sign[a] ^ sign[b]));
      }
      if (!found) {
        first = static_cast<int>(a) + 1;
        second = static_cast<int>(b) + 1;
        return false;
      }
    }
  return true;
}

}  // namespace

bool Translation_In_List(const Vec3F& t, std::span<const Vec3F> list, int n, int& index) {
  index = 0;
  if (integral(t)) return true;
  const int count = std::min<int>(n, static_cast<int>(list.size()));
  for (int i = 0; i < count; ++i) {
    if (integral(minus(list[static_cast<std::size_t>(i)], t))) {
      index = i + 1;
      return true;
    }
  }
  return false;
}

void Reduce_Magnetic_Group(Magnetic_Space_Group_Type& g) {
  const int m = std::min({g.Multip, static_cast<int>(g.Symop.size()), static_cast<int>(g.MSymop.size())});
  if (m < 1) return;
  // The identity goes first (a file may list it elsewhere).
  for (int i = 1; i < m; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // Nothing moves when entry 0 is already the identity.
    if (g.Symop[0].Rot == symmetry::Identity_Rotation && integral(g.Symop[0].Tr) &&
        math::Nint(g.MSymop[0].phase) == 1)
      break;
    if (g.Symop[k].Rot == symmetry::Identity_Rotation && integral(g.Symop[k].Tr) &&
        math::Nint(g.MSymop[k].phase) == 1) {
      // The four parallel lists swap together, the text lists only where they reach entry k. The
      // closure test comes later, so the operator numbers in its message refer to the order after
      // this swap.
      std::swap(g.Symop[0], g.Symop[k]);
      std::swap(g.MSymop[0], g.MSymop[k]);
      if (k < g.Symop_Symbol.size()) std::swap(g.Symop_Symbol[0], g.Symop_Symbol[k]);
      if (k < g.MSymop_Symbol.size()) std::swap(g.MSymop_Symbol[0], g.MSymop_Symbol[k]);
      break;
    }
  }
  int first = 0, second = 0;
  if (!closed(g, m, first, second)) {
    Magnetic_Error.set("  Problem! the operators read do not form a group: the product of operators " +
                       std::to_string(first) + " and " + std::to_string(second) + " is not among them");
    return;
  }
  auto rot = [&](int i) -> const Mat3I& { return g.Symop[static_cast<std::size_t>(i)].Rot; };
  auto tr = [&](int i) -> const Vec3F& { return g.Symop[static_cast<std::size_t>(i)].Tr; };
  auto tinv = [&](int i) { return math::Nint(g.MSymop[static_cast<std::size_t>(i)].phase); };

  // Classification: pure translations and the centres.
  std::vector<int> redundant(static_cast<std::size_t>(m), 0);
  std::vector<Vec3F> lattice, anti;
  int inversion = -1, anti_inversion = -1;
  for (int w = 1; w < m; ++w) {
    if (rot(w) == symmetry::Identity_Rotation) {
      (tinv(w) == 1 ? lattice : anti).push_back(tr(w));
      redundant[static_cast<std::size_t>(w)] = -1;
    } else if (rot(w) == symmetry::Inversion_Rotation) {
      // The first centre of each kind is kept; further ones count as its products with a
      // translation and are marked like it.
      if (tinv(w) == 1 && inversion < 0) inversion = w;
      if (tinv(w) == -1 && anti_inversion < 0) anti_inversion = w;
      redundant[static_cast<std::size_t>(w)] = -1;
    }
  }
  // Without a plain centre, an inversion with time reversal is the centre.
  const int centre = inversion >= 0 ? inversion : anti_inversion;
  const int centre_time = inversion >= 0 ? 1 : -1;

  auto found = [&](const Vec3F& t) {
    int index = 0;
    return Translation_In_List(t, lattice, static_cast<int>(lattice.size()), index) ||
           Translation_In_List(t, anti, static_cast<int>(anti.size()), index);
  };
  // Operators that follow from an earlier one by a translation or the centre.
  for (int a = 1; a < m - 1; ++a) {
    if (redundant[static_cast<std::size_t>(a)] != 0) continue;
    for (int c = a + 1; c < m; ++c) {
      if (redundant[static_cast<std::size_t>(c)] != 0) continue;
      // Time reversal need not be compared: in a closed list two operators with the same rotation
      // differ by a pure translation, found in lattice when their signs agree and in anti when
      // they do not.
      if (rot(c) == rot(a) && found(minus(tr(c), tr(a)))) {
        redundant[static_cast<std::size_t>(c)] = -1;
        continue;
      }
      // The centre (-1|c0) times operator a is (-Ra|c0 - ta), so c is that partner when c0 - tc -
      // ta is a known translation. For -x,y+1/2,-z and x,-y+1/2,z with c0 = 0 the y component is 0
      // - 1/2 - 1/2 = -1, an integer.
      if (centre >= 0 && rot(c) == symmetry::Negated(rot(a)) &&
          found(minus(minus(tr(centre), tr(c)), tr(a))))
        redundant[static_cast<std::size_t>(c)] = -1;
    }
  }

  // The rebuilt list, checked before anything of the record changes.
  std::vector<Entry> list;
  for (int w = 0; w < m; ++w) {
    if (redundant[static_cast<std::size_t>(w)] != 0 || w == centre) continue;
    const int r = tinv(w);
    // A moment is an axial vector, hence the determinant: the mirror x,y,-z with time reversal +1
    // has determinant -1 and turns the moment by -mx,-my,mz.
    list.push_back({g.Symop[static_cast<std::size_t>(w)],
                    {scaled(rot(w), r * math::Det3_I(rot(w))), static_cast<float>(r)}});
  }
  const int k = static_cast<int>(list.size());
  const long long b = centre >= 0 ? 2LL * k : k;
  const long long n = b * (1 + static_cast<long long>(lattice.size()) + static_cast<long long>(anti.size()));
  // Building only on a matching count gives list exactly m entries, which the write-back loop
  // relies on.
  if (n == m) {
    if (centre >= 0) {
      const Vec3F c0 = tr(centre);
      for (int i = 0; i < k; ++i) {
        Entry e = list[static_cast<std::size_t>(i)];
        e.op.Rot = symmetry::Negated(e.op.Rot);
        e.op.Tr = symmetry::Reduce_Into_Cell(minus(c0, e.op.Tr));
        // Negating R also negates its determinant, so the moment rotation is unchanged by a plain
        // centre and changes sign only when the centre carries time reversal.
        e.mop.rotation = scaled(e.mop.rotation, centre_time);
        e.mop.phase *= static_cast<float>(centre_time);
        list.push_back(e);
      }
    }
    for (const Vec3F& l : lattice)
      for (long long i = 0; i < b; ++i) {
        // Only the first b entries are sources, so the copies appended here are never translated
        // again. The entry is copied by value because push_back may reallocate the list.
        Entry e = list[static_cast<std::size_t>(i)];
        e.op.Tr = symmetry::Reduce_Into_Cell(plus(l, e.op.Tr));
        list.push_back(e);
      }
    for (const Vec3F& l : anti)
      for (long long i = 0; i < b; ++i) {
        Entry e = list[static_cast<std::size_t>(i)];
        e.op.Tr = symmetry::Reduce_Into_Cell(plus(l, e.op.Tr));
        // An anti-translation is the identity with time reversal, so it reverses both the moment
        // rotation and the phase.
        e.mop.rotation = scaled(e.mop.rotation, -1);
        e.mop.phase = -e.mop.phase;
        list.push_back(e);
      }
  }

  // These fields are set before the count is tested, so after a mismatch they describe the pieces
  // found while the operator lists stay as they were.
  g.Num_Lat = static_cast<int>(lattice.size()) + 1;
  g.Latt_Trans.assign(1, Vec3F{0.0f, 0.0f, 0.0f});
  g.Latt_Trans.insert(g.Latt_Trans.end(), lattice.begin(), lattice.end());
  g.Num_ALat = static_cast<int>(anti.size());
  g.ALatt_Trans = anti;
  g.Num_Ops = k;
  g.Centred = 1;
  g.Centre_Coord = {0.0f, 0.0f, 0.0f};
  if (centre >= 0) {
    const Vec3F c0 = tr(centre);
    g.Centred = integral(c0) ? 2 : 0;
    // The point x = c0 - x is fixed by the inversion, so the centre lies at half its translation:
    // -x+1/2,-y,-z gives (1/4,0,0).
    if (g.Centred == 0) g.Centre_Coord = {0.5f * c0[0], 0.5f * c0[1], 0.5f * c0[2]};
  }

  if (n != m) {
    Magnetic_Error.set("  Problem! the multiplicity has not been recovered, value of ng=" +
                       std::to_string(n));
    return;
  }
  for (const Entry& e : list)
    if (!in_read_list(e, g, m)) {
      Magnetic_Error.set("  Problem! the rebuilt operator " + symmetry::SymOp_To_Text(e.op) +
                         " is not among the operators read");
      return;
    }
  // The text lists may have had another length than m; from here on nothing can fail.
  g.Symop_Symbol.resize(static_cast<std::size_t>(m));
  g.MSymop_Symbol.resize(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    const Entry& e = list[static_cast<std::size_t>(i)];
    g.Symop[static_cast<std::size_t>(i)] = e.op;
    g.MSymop[static_cast<std::size_t>(i)] = e.mop;
    g.Symop_Symbol[static_cast<std::size_t>(i)] = symmetry::SymOp_To_Text(e.op);
    g.MSymop_Symbol[static_cast<std::size_t>(i)] = Moment_Rotation_Text(e.mop.rotation);
  }
}

}  // namespace orbelin::magnetic
