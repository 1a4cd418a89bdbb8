#include "orbelin/symmetry/reduced_set.h"

#include <algorithm>
#include <cmath>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/hall_parser.h"
#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

namespace {

using detail::Lattice12;
using detail::Mod12;
using detail::Operator_Table;
using detail::Seitz12;

constexpr Mat3I kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// How far twelve times a translation may be from a whole number: decimals
// such as 0.333 still read as 1/3.
constexpr float kTwelfthsTolerance = 0.05f;
constexpr Mat3I kZero{};

Mat3I Negated(const Mat3I& r) {
  Mat3I m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
  return m;
}

const Mat3I kMinusIdentity = Negated(kIdentity);

Vec3I Twelfths(const Vec3F& t) {
  return {math::Nint(12.0f * t[0]), math::Nint(12.0f * t[1]), math::Nint(12.0f * t[2])};
}

Vec3F Real(const Vec3I& t) {
  return {static_cast<float>(t[0]) / 12.0f, static_cast<float>(t[1]) / 12.0f,
          static_cast<float>(t[2]) / 12.0f};
}

// The conventional centring sets in twelfths, by kind 2..7.
struct Centring_Set {
  int kind;
  char letter;
  std::vector<Vec3I> vectors;
};

const std::vector<Centring_Set>& Conventional_Sets() {
  static const std::vector<Centring_Set> sets = {
      {2, 'A', {{0, 6, 6}}},
      {3, 'B', {{6, 0, 6}}},
      {4, 'C', {{6, 6, 0}}},
      {5, 'I', {{6, 6, 6}}},
      {6, 'R', {{8, 4, 4}, {4, 8, 8}}},
      {7, 'F', {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}}},
  };
  return sets;
}

bool Contains(const std::vector<Vec3I>& list, const Vec3I& v) {
  for (const Vec3I& u : list)
    if (u == v) return true;
  return false;
}

// One reduction of the operators given, with the centring translations found
// among them.
void Reduce_Once(int& crystal_system, int& centre_code, int& lattice_kind, int& count,
                 std::span<Mat3I> rot, std::span<Vec3F> tr, std::string& lattice_symbol,
                 Vec3F& centre, int& generator_count, std::string& lattice_letter,
                 int* centring_count, std::vector<Vec3F>* centring_vectors) {
  crystal_system = 0;
  centre_code = 1;
  lattice_kind = 0;
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  generator_count = 0;
  lattice_letter = " ";
  if (centring_vectors) centring_vectors->clear();
  if (centring_count) *centring_count = 0;
  Current_Lattice = Lattice_State{};

  const int n = std::min<int>({count, static_cast<int>(rot.size()), static_cast<int>(tr.size())});
  if (n < 0) {
    Symm_Error.set(" No symmetry operators are given");
    return;
  }
  std::vector<Seitz12> ops(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    ops[k].rot = rot[k];
    ops[k].tr = Twelfths(tr[k]);
  }
  auto skipped = [](const Seitz12& op) {
    return op.rot == kZero || op.rot == kIdentity || op.rot == kMinusIdentity;
  };

  // 1. Pairs with equal or opposite rotations: the second of each pair is
  //    replaced by the operator that relates the two, a pure translation
  //    (t_j - t_i) or an inversion (t_i + t_j).
  for (int i = 0; i < n; ++i) {
    if (skipped(ops[i])) continue;
    const Mat3I minus = Negated(ops[i].rot);
    for (int j = i + 1; j < n; ++j) {
      if (skipped(ops[j])) continue;
      if (ops[j].rot == ops[i].rot) {
        const Vec3I d = Mod12({ops[j].tr[0] - ops[i].tr[0], ops[j].tr[1] - ops[i].tr[1],
                               ops[j].tr[2] - ops[i].tr[2]});
        if (d == Vec3I{0, 0, 0}) ops[j] = Seitz12{};
        else ops[j] = Seitz12{kIdentity, d};
      } else if (ops[j].rot == minus) {
        const Vec3I s = Mod12({ops[j].tr[0] + ops[i].tr[0], ops[j].tr[1] + ops[i].tr[1],
                               ops[j].tr[2] + ops[i].tr[2]});
        ops[j] = Seitz12{kMinusIdentity, s};
      }
    }
  }

  // 2. Centring translations, taken modulo 1, each kept once.
  std::vector<Vec3I> found;
  for (Seitz12& op : ops) {
    if (op.rot != kIdentity) continue;
    const Vec3I t = Mod12(op.tr);
    op = Seitz12{};
    if (t == Vec3I{0, 0, 0} || Contains(found, t)) continue;
    found.push_back(t);
  }
  // Close the set under addition, then name it.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t a = 0; a < found.size(); ++a) {
      for (std::size_t b = 0; b <= a; ++b) {
        const Vec3I s = Mod12({found[a][0] + found[b][0], found[a][1] + found[b][1],
                               found[a][2] + found[b][2]});
        if (s == Vec3I{0, 0, 0} || Contains(found, s)) continue;
        if (found.size() + 1 >= Lattice_State::capacity) {
          Symm_Error.set(" Too many centring vectors in the operator list");
          return;
        }
        found.push_back(s);
        grew = true;
      }
    }
  }
  Lattice12 lat;
  char letter = 'P';
  lat.kind = 1;
  if (!found.empty()) {
    letter = 'Z';
    lat.kind = 8;
    for (const Centring_Set& set : Conventional_Sets()) {
      if (set.vectors.size() != found.size()) continue;
      bool all = true;
      for (const Vec3I& v : found) all = all && Contains(set.vectors, v);
      if (all) {
        letter = set.letter;
        lat.kind = set.kind;
        break;
      }
    }
    if (lat.kind == 8) lat.centring = found;
  }
  lattice_kind = lat.kind;
  lattice_letter = std::string(1, letter);
  std::vector<Vec3F> vectors;
  if (lat.kind == 8) {
    for (const Vec3I& v : found) vectors.push_back(Real(v));
  } else {
    for (const Centring_Set& set : Conventional_Sets())
      if (set.kind == lat.kind)
        for (const Vec3I& v : set.vectors) vectors.push_back(Real(v));
  }
  if (centring_count && centring_vectors) {
    *centring_count = static_cast<int>(vectors.size());
    *centring_vectors = vectors;
  }
  if (lat.kind == 8) Lattice_Centring_Vectors("Z", vectors);
  else Lattice_Centring_Vectors(lattice_letter);
  if (Symm_Error) return;

  // 3. Centre of symmetry: the inversions are taken out; one at the origin
  //    (or at a centring vector) wins.
  Vec3I inv{0, 0, 0};
  for (Seitz12& op : ops) {
    if (op.rot != kMinusIdentity) continue;
    const Vec3I t = Mod12(op.tr);
    if (detail::Is_Lattice_Vector12(t, lat)) {
      centre_code = 2;
      inv = {0, 0, 0};
    } else if (centre_code != 2) {
      centre_code = 0;
      inv = t;
    }
    op = Seitz12{};
  }

  // 4. The operators left seed the completion; in a centric group each
  //    improper one is replaced by its product with the inversion, so the
  //    table holds proper rotations only.
  Operator_Table table;
  table.op[0].rot = kIdentity;
  table.count = 1;
  for (const Seitz12& op0 : ops) {
    if (op0.rot == kZero) continue;
    ++generator_count;
    Seitz12 op = op0;
    op.tr = Mod12(op.tr);
    if (centre_code != 1 && Rotation_Matrix_Kind(op.rot) < 0) {
      op.rot = Negated(op.rot);
      op.tr = Mod12({inv[0] - op.tr[0], inv[1] - op.tr[1], inv[2] - op.tr[2]});
    }
    bool dup = false;
    for (int m = 0; m < table.count && !dup; ++m) dup = detail::Same_Coset(op, table.op[m], lat);
    if (dup) continue;
    if (table.count >= 24) {
      Symm_Error.set(" Dimension of Table exceeded (I)");
      return;
    }
    table.op[table.count++] = op;
  }
  // The inversion (-I, s) maps each generator (R, t) onto (R, s - R s - t);
  // in a group that is one of its members already.  Seeding the conjugates
  // too makes the completion the group of the generators and the inversion
  // together (for -y,x,z+1/4 and -x,-y,-z it brings z+1/2).
  if (centre_code != 1) {
    const int seeds = table.count;
    for (int m = 1; m < seeds; ++m) {
      Seitz12 c;
      c.rot = table.op[m].rot;
      for (int i = 0; i < 3; ++i) {
        int v = inv[i] - table.op[m].tr[i];
        for (int j = 0; j < 3; ++j) v -= c.rot[i][j] * inv[j];
        c.tr[i] = v;
      }
      c.tr = Mod12(c.tr);
      bool dup = false;
      for (int k = 0; k < table.count && !dup; ++k) dup = detail::Same_Coset(c, table.op[k], lat);
      if (dup) continue;
      if (table.count >= 24) {
        Symm_Error.set(" Dimension of Table exceeded (I)");
        return;
      }
      table.op[table.count++] = c;
    }
  }
  // A rotation that maps a centring vector outside the lattice (a three-fold
  // axis with C centring) brings the image as a further translation; it is
  // seeded like the conjugates, so the completion holds it.
  {
    std::vector<Vec3I> centring;
    if (lat.kind == 8) {
      centring = lat.centring;
    } else {
      for (const Centring_Set& set : Conventional_Sets())
        if (set.kind == lat.kind) centring = set.vectors;
    }
    const int seeds = table.count;
    for (int m = 1; m < seeds; ++m)
      for (const Vec3I& v : centring) {
        Seitz12 image;
        image.rot = kIdentity;
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) image.tr[i] += table.op[m].rot[i][j] * v[j];
        image.tr = Mod12(image.tr);
        if (detail::Is_Lattice_Vector12(image.tr, lat)) continue;
        bool dup = false;
        for (int k = 0; k < table.count && !dup; ++k)
          dup = detail::Same_Coset(image, table.op[k], lat);
        if (dup) continue;
        if (table.count >= 24) {
          Symm_Error.set(" Dimension of Table exceeded (I)");
          return;
        }
        table.op[table.count++] = image;
      }
  }
  if (!detail::Complete_Operator_Table(table, lat, " Dimension of Table exceeded (I)",
                                       " Dimension of Table exceeded (II): ", true))
    return;
  Vec3I table_inv;
  if (detail::Split_Inversion(table, lat, table_inv) && centre_code == 1) {
    if (detail::Is_Lattice_Vector12(table_inv, lat)) {
      centre_code = 2;
    } else {
      centre_code = 0;
      inv = table_inv;
    }
  }
  // An inversion that only the completion brought: the member kept of each
  // pair may be the improper one; its product with the inversion is the
  // proper one, which is what the reduced set of a centric group lists.
  if (centre_code != 1)
    for (int k = 1; k < table.count; ++k)
      if (Rotation_Matrix_Kind(table.op[k].rot) < 0) {
        Seitz12& op = table.op[k];
        op.rot = Negated(op.rot);
        op.tr = Mod12({inv[0] - op.tr[0], inv[1] - op.tr[1], inv[2] - op.tr[2]});
      }
  if (centre_code == 0)
    for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(inv[i]) / 24.0f;
  if (table.count > static_cast<int>(rot.size()) || table.count > static_cast<int>(tr.size())) {
    Symm_Error.set(" Dimension of Table exceeded (I)");
    return;
  }

  count = table.count;
  for (int k = 0; k < count; ++k) {
    rot[k] = table.op[k].rot;
    tr[k] = Real(table.op[k].tr);
  }
  int kind = 0;
  char family = ' ';
  Crystal_System_From_Rotations(std::span<const Mat3I>(rot.data(), count), kind, family);
  if (Symm_Error) return;
  crystal_system = kind;
  lattice_symbol = std::string(1, family) + letter;
}

}  // namespace

void Reduced_Set_From_Operators(int& crystal_system, int& centre_code, int& lattice_kind,
                                int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                                std::string& lattice_symbol, Vec3F& centre,
                                int& generator_count, std::string& lattice_letter,
                                int* centring_count, std::vector<Vec3F>* centring_vectors) {
  const int n = std::min<int>({count, static_cast<int>(rot.size()), static_cast<int>(tr.size())});
  // The reduction works in twelfths of the cell edges: a translation that is
  // no whole number of twelfths (1/8, 1/5) would be rounded into operators of
  // another group.
  for (int k = 0; k < n; ++k)
    for (float c : tr[static_cast<std::size_t>(k)])
      if (std::fabs(12.0f * c - std::nearbyint(12.0f * c)) > kTwelfthsTolerance) {
        Symm_Error.set(" Translations must be multiples of 1/12: " +
                       SymOp_To_Text(rot[static_cast<std::size_t>(k)],
                                     tr[static_cast<std::size_t>(k)]));
        return;
      }
  Reduce_Once(crystal_system, centre_code, lattice_kind, count, rot, tr, lattice_symbol, centre,
              generator_count, lattice_letter, centring_count, centring_vectors);
}

}  // namespace orbelin::symmetry
