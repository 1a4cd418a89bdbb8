#include "orbelin/symmetry/reduced_set.h"

#include <algorithm>
#include <cstdint>

#include "orbelin/symmetry/crystal_system.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/seitz.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

namespace {

// How far 24 times a translation may be from a whole number: decimals such
// as 0.333 still read as 1/3.
constexpr float kTranslationTolerance = 0.1f;
constexpr Mat3I kZero{};

bool Contains(const std::vector<Vec3I>& list, const Vec3I& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// The determinant of an integer rotation, in 64 bits.
std::int64_t Det64(const Mat3I& a) {
  auto m = [&a](int i, int j) { return static_cast<std::int64_t>(a[i][j]); };
  return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
         m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
         m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// The pure translations outside the lattice that the members of a table
// imply: the differences of the translations of members with one rotation.
std::vector<Vec3I> Implied_Translations(const Operator_Table& table, const Operator_Lattice& lat) {
  std::vector<Vec3I> found;
  for (int a = 0; a < table.count; ++a)
    for (int b = 0; b < a; ++b) {
      const Seitz_Operator& p = table.op[static_cast<std::size_t>(a)];
      const Seitz_Operator& q = table.op[static_cast<std::size_t>(b)];
      if (p.rot != q.rot) continue;
      const Vec3I d = Mod24({p.tr[0] - q.tr[0], p.tr[1] - q.tr[1], p.tr[2] - q.tr[2]});
      if (!Is_Lattice_Vector(d, lat) && !Contains(found, d)) found.push_back(d);
    }
  return found;
}

// 1. Pairs with equal or opposite rotations: the second of each pair is
//    replaced by the operator that relates the two, a pure translation
//    (t_j - t_i) or an inversion (t_i + t_j).
void Relate_Pairs(std::vector<Seitz_Operator>& ops) {
  const int n = static_cast<int>(ops.size());
  auto skipped = [](const Seitz_Operator& op) {
    return op.rot == kZero || op.rot == Identity_Rotation || op.rot == Inversion_Rotation;
  };
  for (int i = 0; i < n; ++i) {
    if (skipped(ops[i])) continue;
    const Mat3I minus = Negated(ops[i].rot);
    for (int j = i + 1; j < n; ++j) {
      if (skipped(ops[j])) continue;
      if (ops[j].rot == ops[i].rot) {
        const Vec3I d = Mod24({ops[j].tr[0] - ops[i].tr[0], ops[j].tr[1] - ops[i].tr[1],
                               ops[j].tr[2] - ops[i].tr[2]});
        if (d == Vec3I{0, 0, 0})
          ops[j] = Seitz_Operator{};
        else
          ops[j] = Seitz_Operator{Identity_Rotation, d};
      } else if (ops[j].rot == minus) {
        const Vec3I s = Mod24({ops[j].tr[0] + ops[i].tr[0], ops[j].tr[1] + ops[i].tr[1],
                               ops[j].tr[2] + ops[i].tr[2]});
        ops[j] = Seitz_Operator{Inversion_Rotation, s};
      }
    }
  }
}

// 2. Centring translations, taken modulo 1, each kept once and taken out of
//    the operators; the set closed under addition, then named as the lattice.
Status Centring_Lattice(std::vector<Seitz_Operator>& ops, Operator_Lattice& lat) {
  std::vector<Vec3I> found;
  for (Seitz_Operator& op : ops) {
    if (op.rot != Identity_Rotation) continue;
    const Vec3I t = op.tr;
    op = Seitz_Operator{};
    if (t == Vec3I{0, 0, 0} || Contains(found, t)) continue;
    found.push_back(t);
  }
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t a = 0; a < found.size(); ++a) {
      for (std::size_t b = 0; b <= a; ++b) {
        const Vec3I s = Mod24(
            {found[a][0] + found[b][0], found[a][1] + found[b][1], found[a][2] + found[b][2]});
        if (s == Vec3I{0, 0, 0} || Contains(found, s)) continue;
        if (found.size() + 1 >= Lattice_State::capacity)
          return Status::Failure(" Too many centring vectors in the operator list");
        found.push_back(s);
        grew = true;
      }
    }
  }
  lat.kind = 1;
  if (found.empty()) return {};
  lat.kind = 8;
  for (int kind = 2; kind <= 7; ++kind) {
    const std::span<const Vec3I> set = Centring_24ths(kind);
    if (set.size() != found.size()) continue;
    if (std::all_of(found.begin(), found.end(), [&](const Vec3I& v) {
          return std::find(set.begin(), set.end(), v) != set.end();
        })) {
      lat.kind = kind;
      break;
    }
  }
  if (lat.kind == 8) lat.centring = std::move(found);
  return {};
}

// 3. Centre of symmetry: the inversions are taken out; one at the origin
//    (or at a centring vector) wins.
void Take_Out_Inversions(std::vector<Seitz_Operator>& ops, const Operator_Lattice& lat,
                         int& centre_code, Vec3I& inv) {
  inv = {0, 0, 0};
  for (Seitz_Operator& op : ops) {
    if (op.rot != Inversion_Rotation) continue;
    if (Is_Lattice_Vector(op.tr, lat)) {
      centre_code = 2;
      inv = {0, 0, 0};
    } else if (centre_code != 2) {
      centre_code = 0;
      inv = op.tr;
    }
    op = Seitz_Operator{};
  }
}

// The product of an improper operator (R, t) with the inversion (-I, s):
// the proper operator (-R, s - t).
void Make_Proper(Seitz_Operator& op, const Vec3I& inv) {
  op.rot = Negated(op.rot);
  op.tr = Mod24({inv[0] - op.tr[0], inv[1] - op.tr[1], inv[2] - op.tr[2]});
}

// The table of the reduction, the identity first, modulo the lattice.
struct Reduction_Table {
  const Operator_Lattice& lat;
  std::vector<Vec3I>& grow;
  Operator_Table table;

  Reduction_Table(const Operator_Lattice& l, std::vector<Vec3I>& g) : lat(l), grow(g) {
    table.op[0].rot = Identity_Rotation;
    table.count = 1;
  }
  // An overflow of the table that its members explain by translations
  // outside the lattice asks for the larger lattice (an ok status, `grow`
  // filled); any other is the failure given.
  Status overflow(Status failure, const Seitz_Operator* candidate) {
    Operator_Table with = table;
    if (candidate && with.count < Operator_Table::capacity)
      with.op[static_cast<std::size_t>(with.count++)] = *candidate;
    grow = Implied_Translations(with, lat);
    return grow.empty() ? failure : Status();
  }
  // Adds op unless its coset is there already.
  Status seed(const Seitz_Operator& op) {
    for (int m = 0; m < table.count; ++m)
      if (Same_Coset(op, table.op[static_cast<std::size_t>(m)], lat)) return Status();
    if (table.count >= 24)
      return overflow(Status::Failure(" Dimension of Table exceeded (I)"), &op);
    table.op[static_cast<std::size_t>(table.count++)] = op;
    return Status();
  }
};

// 4. The operators left seed the completion; in a centric group each
//    improper one is replaced by its product with the inversion, so the
//    table holds proper rotations only.  A failed status, or an ok one with
//    `grow` filled, ends the reduction.
Status Seed_Table(const std::vector<Seitz_Operator>& ops, int centre_code, const Vec3I& inv,
                  int& generator_count, Reduction_Table& t) {
  Operator_Table& table = t.table;
  const Operator_Lattice& lat = t.lat;
  for (const Seitz_Operator& op0 : ops) {
    if (op0.rot == kZero) continue;
    ++generator_count;
    Seitz_Operator op = op0;
    if (centre_code != 1 && Rotation_Matrix_Kind(op.rot) < 0) Make_Proper(op, inv);
    if (Status s = t.seed(op); s.failed() || !t.grow.empty()) return s;
  }
  // The inversion (-I, s) maps each generator (R, t) onto (R, s - R s - t);
  // in a group that is one of its members already.  Seeding the conjugates
  // too makes the completion the group of the generators and the inversion
  // together (for -y,x,z+1/4 and -x,-y,-z it brings z+1/2).
  if (centre_code != 1) {
    const int seeds = table.count;
    for (int m = 1; m < seeds; ++m) {
      Seitz_Operator c;
      c.rot = table.op[static_cast<std::size_t>(m)].rot;
      const Vec3I rs = Rotate_24ths(c.rot, inv);
      for (int i = 0; i < 3; ++i)
        c.tr[i] = inv[i] - table.op[static_cast<std::size_t>(m)].tr[i] - rs[i];
      c.tr = Mod24(c.tr);
      if (Status s = t.seed(c); s.failed() || !t.grow.empty()) return s;
    }
  }
  // A rotation that maps a centring vector outside the lattice (a three-fold
  // axis with C centring) brings the image as a further translation; it is
  // seeded like the conjugates, so the completion holds it.
  const std::vector<Vec3I> centring(Centring_Of(lat).begin(), Centring_Of(lat).end());
  const int seeds = table.count;
  for (int m = 1; m < seeds; ++m)
    for (const Vec3I& v : centring) {
      Seitz_Operator image;
      image.rot = Identity_Rotation;
      image.tr = Mod24(Rotate_24ths(table.op[static_cast<std::size_t>(m)].rot, v));
      if (Is_Lattice_Vector(image.tr, lat)) continue;
      if (Status s = t.seed(image); s.failed() || !t.grow.empty()) return s;
    }
  return {};
}

// One reduction of the operators given (already checked), with the centring
// translations found among them.  When the table of the operators modulo
// that lattice outgrows its room and its members imply pure translations
// outside the lattice (a lattice the rotations do not keep, as an imposed R
// centring with a four-fold axis), those translations are given in `grow`
// instead, for a reduction with the larger lattice.
Status Reduce_Once(int& crystal_system, int& centre_code, int& lattice_kind, int& count,
                 std::span<Mat3I> rot, std::span<Vec3F> tr, std::string& lattice_symbol,
                 Vec3F& centre, int& generator_count, std::string& lattice_letter,
                 int* centring_count, std::vector<Vec3F>* centring_vectors,
                 std::vector<Seitz_Operator>& ops, std::vector<Vec3I>& grow) {
  grow.clear();
  Relate_Pairs(ops);

  Operator_Lattice lat;
  if (Status s = Centring_Lattice(ops, lat); s.failed()) return s;
  const char letter = Lattice_Kind_Letters[static_cast<std::size_t>(lat.kind - 1)];
  lattice_kind = lat.kind;
  lattice_letter = std::string(1, letter);
  std::vector<Vec3F> vectors;
  for (const Vec3I& v : Centring_Of(lat)) vectors.push_back(From_24ths(v));
  if (centring_count && centring_vectors) {
    *centring_count = static_cast<int>(vectors.size());
    *centring_vectors = vectors;
  }
  if (Status s = lat.kind == 8 ? detail::Lattice_Centring_Vectors("Z", vectors)
                               : detail::Lattice_Centring_Vectors(lattice_letter);
      s.failed())
    return s;

  Vec3I inv{0, 0, 0};
  Take_Out_Inversions(ops, lat, centre_code, inv);

  Reduction_Table reduction(lat, grow);
  Operator_Table& table = reduction.table;
  if (Status s = Seed_Table(ops, centre_code, inv, generator_count, reduction);
      s.failed() || !grow.empty())
    return s;
  if (Status s = Complete_Operator_Table(table, lat, " Dimension of Table exceeded (I)",
                                         " Dimension of Table exceeded (II): ", true);
      s.failed())
    return reduction.overflow(s, nullptr);
  Vec3I table_inv{};
  if (Split_Inversion(table, table_inv) && centre_code == 1) {
    if (Is_Lattice_Vector(table_inv, lat)) {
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
      if (Rotation_Matrix_Kind(table.op[static_cast<std::size_t>(k)].rot) < 0)
        Make_Proper(table.op[static_cast<std::size_t>(k)], inv);
  if (centre_code == 0)
    for (int i = 0; i < 3; ++i) centre[i] = static_cast<float>(inv[i]) / (2.0f * Translation_Unit);
  if (table.count > static_cast<int>(rot.size()) || table.count > static_cast<int>(tr.size()))
    return reduction.overflow(Status::Failure(" Dimension of Table exceeded (I)"), nullptr);

  count = table.count;
  for (int k = 0; k < count; ++k) {
    rot[k] = table.op[static_cast<std::size_t>(k)].rot;
    tr[k] = From_24ths(table.op[static_cast<std::size_t>(k)].tr);
  }
  int kind = 0;
  char family = ' ';
  if (Status s = detail::Crystal_System_From_Rotations(std::span<const Mat3I>(rot.data(), count),
                                                       kind, family);
      s.failed())
    return s;
  crystal_system = kind;
  lattice_symbol = std::string(1, family) + letter;
  return {};
}

}  // namespace

void Reduced_Set_From_Operators(int& crystal_system, int& centre_code, int& lattice_kind,
                                int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                                std::string& lattice_symbol, Vec3F& centre,
                                int& generator_count, std::string& lattice_letter,
                                int* centring_count, std::vector<Vec3F>* centring_vectors) {
  Set_From(Symm_Error, detail::Reduced_Set_From_Operators(
                           crystal_system, centre_code, lattice_kind, count, rot, tr,
                           lattice_symbol, centre, generator_count, lattice_letter,
                           centring_count, centring_vectors));
}

Status detail::Reduced_Set_From_Operators(int& crystal_system, int& centre_code,
                                          int& lattice_kind, int& count, std::span<Mat3I> rot,
                                          std::span<Vec3F> tr, std::string& lattice_symbol,
                                          Vec3F& centre, int& generator_count,
                                          std::string& lattice_letter, int* centring_count,
                                          std::vector<Vec3F>* centring_vectors) {
  auto reset = [&] {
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
  };
  reset();

  const int n = std::min<int>({count, static_cast<int>(rot.size()), static_cast<int>(tr.size())});
  if (n < 0) return Status::Failure(" No symmetry operators are given");
  // The reduction works in whole 24ths of the cell edges: a translation that
  // is no whole number of 24ths (1/5) would be rounded into operators of
  // another group, and a rotation that is not of a finite order up to 6 has
  // no place in a space group (its powers would grow without end).
  std::vector<Seitz_Operator> ops(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    const Mat3I& r = rot[static_cast<std::size_t>(k)];
    const Vec3F& t = tr[static_cast<std::size_t>(k)];
    auto text = [&]() { return SymOp_To_Text(r, t); };
    if (r == kZero) continue;  // a deleted entry
    const std::int64_t det = Det64(r);
    if (det != 1 && det != -1)
      return Status::Failure(" Rotation part of determinant other than 1 or -1: " + text());
    if (Rotation_Order(r) == 0)
      return Status::Failure(" Rotation part without a finite order up to 6: " + text());
    if (!To_24ths(t, ops[static_cast<std::size_t>(k)].tr, kTranslationTolerance))
      return Status::Failure(" Translations must be multiples of 1/24: " + text());
    ops[static_cast<std::size_t>(k)].rot = r;
  }
  // The lattice grows (by the translations an overflow implies) until the
  // operators fit the table: each round adds at least one vector to it, and
  // a lattice holds at most 191 besides the null vector.
  std::vector<Vec3I> grow;
  for (;;) {
    std::vector<Seitz_Operator> work = ops;
    const Status s = Reduce_Once(crystal_system, centre_code, lattice_kind, count, rot, tr,
                                 lattice_symbol, centre, generator_count, lattice_letter,
                                 centring_count, centring_vectors, work, grow);
    if (grow.empty()) return s;
    for (const Vec3I& v : grow) ops.push_back({Identity_Rotation, v});
    reset();
  }
}

}  // namespace orbelin::symmetry
