#include "orbelin/symmetry/seitz.h"

#include <array>
#include <cmath>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::symmetry {

namespace {

constexpr std::array<Vec3I, 1> a24 = {{{0, 12, 12}}};
constexpr std::array<Vec3I, 1> b24 = {{{12, 0, 12}}};
constexpr std::array<Vec3I, 1> c24 = {{{12, 12, 0}}};
constexpr std::array<Vec3I, 1> i24 = {{{12, 12, 12}}};
constexpr std::array<Vec3I, 2> r24 = {{{16, 8, 8}, {8, 16, 16}}};
constexpr std::array<Vec3I, 3> f24 = {{{12, 12, 0}, {12, 0, 12}, {0, 12, 12}}};

template <std::size_t N>
constexpr std::array<Vec3F, N> Reals(const std::array<Vec3I, N>& v) {
  std::array<Vec3F, N> r{};
  for (std::size_t k = 0; k < N; ++k)
    for (int i = 0; i < 3; ++i)
      r[k][i] = static_cast<float>(v[k][i]) / static_cast<float>(Translation_Unit);
  return r;
}

constexpr auto a_real = Reals(a24);
constexpr auto b_real = Reals(b24);
constexpr auto c_real = Reals(c24);
constexpr auto i_real = Reals(i24);
constexpr auto r_real = Reals(r24);
constexpr auto f_real = Reals(f24);

}  // namespace

int Rotation_Order(const Mat3I& r) {
  using M64 = std::array<std::array<long long, 3>, 3>;
  M64 p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p[i][j] = r[i][j];
  for (int n = 1; n <= 6; ++n) {
    bool identity = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (p[i][j] != (i == j ? 1 : 0)) identity = false;
        if (p[i][j] > 1000000 || p[i][j] < -1000000) return 0;
      }
    if (identity) return n;
    M64 q{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) q[i][j] += p[i][l] * r[l][j];
    p = q;
  }
  return 0;
}

namespace {

// The whole number nearest to u, ties to even, for 0 <= u < 2^52: what
// std::nearbyint gives in the default rounding mode, without the call into
// the mathematics library (adding 2^52 leaves no fraction bits, so the sum
// is rounded to a whole number, ties to even, and the difference is exact).
double Nearest_Whole(double u) {
  constexpr double shift = 4503599627370496.0;  // 2^52
  return (u + shift) - shift;
}

}  // namespace

bool To_24ths(const Vec3F& t, Vec3I& out, float tolerance) {
  Vec3I r{};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(t[i])) return false;
    // Reduced first, in double: 24 t of a large t would not fit an integer.
    const double u = static_cast<double>(Translation_Unit) *
                     (static_cast<double>(t[i]) - std::floor(static_cast<double>(t[i])));
    const double n = Nearest_Whole(u);  // u is in [0, 24)
    if (std::fabs(u - n) > tolerance) return false;
    r[i] = Mod24(static_cast<int>(n));
  }
  out = r;
  return true;
}

Seitz_Operator Seitz_Product_Unreduced(const Seitz_Operator& a, const Seitz_Operator& b) {
  Seitz_Operator c;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c.rot[i][j] += a.rot[i][k] * b.rot[k][j];
    c.tr[i] = a.tr[i];
    for (int k = 0; k < 3; ++k) c.tr[i] += a.rot[i][k] * b.tr[k];
  }
  return c;
}

Seitz_Operator Seitz_Inverse(const Seitz_Operator& a) {
  const Mat3I& r = a.rot;
  const int det = math::Det3_I(r);
  Seitz_Operator v;
  if (det == 0) return v;
  // Adjugate: adj(r)(i,j) is the cofactor of r(j,i).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3, i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      v.rot[i][j] = (r[j1][i1] * r[j2][i2] - r[j1][i2] * r[j2][i1]) / det;
    }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) v.tr[i] -= v.rot[i][k] * a.tr[k];
  return v;
}

Vec3I Nearest_24ths(const Vec3F& t) {
  Vec3I r{};
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(t[i])) continue;
    const double f = static_cast<double>(t[i]) - std::floor(static_cast<double>(t[i]));
    r[i] = Mod24(static_cast<int>(Nearest_Whole(static_cast<double>(Translation_Unit) * f)));
  }
  return r;
}

Vec3F From_24ths(const Vec3I& t) {
  return {static_cast<float>(t[0]) / static_cast<float>(Translation_Unit),
          static_cast<float>(t[1]) / static_cast<float>(Translation_Unit),
          static_cast<float>(t[2]) / static_cast<float>(Translation_Unit)};
}

int Lattice_Kind_Of(char letter) {
  switch (letter) {
    case 'P':
    case 'p':
      return 1;
    case 'A':
    case 'a':
      return 2;
    case 'B':
    case 'b':
      return 3;
    case 'C':
    case 'c':
      return 4;
    case 'I':
    case 'i':
      return 5;
    case 'R':
    case 'r':
      return 6;
    case 'F':
    case 'f':
      return 7;
    case 'Z':
    case 'z':
      return 8;
    default:
      return 0;
  }
}

std::span<const Vec3I> Centring_24ths(int kind) {
  switch (kind) {
    case 2:
      return a24;
    case 3:
      return b24;
    case 4:
      return c24;
    case 5:
      return i24;
    case 6:
      return r24;
    case 7:
      return f24;
    default:
      return {};
  }
}

std::span<const Vec3F> Centring_Reals(int kind) {
  switch (kind) {
    case 2:
      return a_real;
    case 3:
      return b_real;
    case 4:
      return c_real;
    case 5:
      return i_real;
    case 6:
      return r_real;
    case 7:
      return f_real;
    default:
      return {};
  }
}

int Centring_Kind_Near(const Vec3F& v) {
  const Vec3I twelfths{math::Nint(12.0f * v[0]), math::Nint(12.0f * v[1]),
                       math::Nint(12.0f * v[2])};
  if (twelfths == Vec3I{}) return 1;
  for (int kind = 2; kind <= 6; ++kind)
    for (const Vec3I& c : Centring_24ths(kind))
      if (twelfths == Vec3I{c[0] / 2, c[1] / 2, c[2] / 2}) return kind;
  return 0;
}

std::span<const Vec3I> Centring_Of(const Operator_Lattice& lat) {
  if (lat.kind == 8) return lat.centring;
  return Centring_24ths(lat.kind);
}

bool Lattice_Vector_Of_Centring(const Vec3I& u, const Operator_Lattice& lat) {
  for (const Vec3I& v : Centring_Of(lat))
    if (Mod24(v) == u) return true;
  return false;
}

Vec3I Reduce_Centring(Vec3I t, const Operator_Lattice& lat) {
  constexpr int h = Translation_Unit / 2, third = Translation_Unit / 3;
  const int x = t[0], y = t[1], z = t[2];
  auto sub = [&t](const Vec3I& v) {
    for (int k = 0; k < 3; ++k) t[k] -= v[k];
  };
  switch (lat.kind) {
    case 2:
      if (y >= h && z >= h) sub({0, h, h});
      break;
    case 3:
      if (x >= h && z >= h) sub({h, 0, h});
      break;
    case 4:
      if (x >= h && y >= h) sub({h, h, 0});
      break;
    case 5:
      if (x >= h && y >= h && z >= h) sub({h, h, h});
      break;
    case 6:
      if (x >= third && x < 2 * third && y >= 2 * third && z >= 2 * third)
        sub({third, 2 * third, 2 * third});
      else if (x >= 2 * third && y >= third && z >= third)
        sub({2 * third, third, third});
      break;
    case 7:
      if (y >= h && z >= h)
        sub({0, h, h});
      else if (x >= h && z >= h)
        sub({h, 0, h});
      else if (x >= h && y >= h)
        sub({h, h, 0});
      break;
    case 8: {
      Vec3I best = t;
      int best_sum = t[0] + t[1] + t[2];
      for (const Vec3I& v : lat.centring) {
        const Vec3I u = Mod24({t[0] - v[0], t[1] - v[1], t[2] - v[2]});
        const int s = u[0] + u[1] + u[2];
        if (s < best_sum) {
          best = u;
          best_sum = s;
        }
      }
      t = best;
      break;
    }
    default:
      break;
  }
  return t;
}

namespace {

// The overflow of a table of `count` members (the count of the member that
// did not fit appended when asked).
Status Overflow(int count, std::string_view message, bool with_count) {
  std::string text(message);
  if (with_count) text += text::Write_I(count + 1, 5);
  return Status::Failure(text);
}

Status Append(Operator_Table& table, const Seitz_Operator& p, std::string_view message,
              bool with_count) {
  if (table.count >= Operator_Table::capacity) return Overflow(table.count, message, with_count);
  table.op[static_cast<std::size_t>(table.count++)] = p;
  return {};
}

// A code of the rotation, so that a candidate is compared only with the
// entries of its rotation.
// No rotation of a finite group in any cell a user can give comes near this
// size; a product of two such matrices stays far inside an int.
constexpr int kLargestEntry = 10000;

// The nine entries one by one (the loops left to the compiler are not
// unrolled).
bool Entries_Bounded(const Mat3I& r) {
  const auto in = [](int v) { return v <= kLargestEntry && v >= -kLargestEntry; };
  return in(r[0][0]) && in(r[0][1]) && in(r[0][2]) && in(r[1][0]) && in(r[1][1]) && in(r[1][2]) && in(r[2][0]) &&
         in(r[2][1]) && in(r[2][2]);
}

int Rotation_Code(const Mat3I& r) {
  const auto row = [](const std::array<int, 3>& v) { return ((v[0] & 7) * 8 + (v[1] & 7)) * 8 + (v[2] & 7); };
  return (row(r[0]) * 512 + row(r[1])) * 512 + row(r[2]);
}

}  // namespace

Status Complete_Operator_Table(Operator_Table& table, const Operator_Lattice& lat,
                               std::string_view powers_message, std::string_view closure_message,
                               bool closure_count) {
  if (table.count <= 1) return {};
  const int ngen = table.count;
  // Generators of finite orders may still generate an infinite group (two
  // reflections whose product has no finite order): its members grow without
  // end, so a member too large for any finite group counts as the overflow
  // of the table that such a group would bring.
  auto overflow = [&](std::string_view message, bool with_count) {
    return Overflow(table.count, message, with_count);
  };
  for (int g = 1; g < ngen; ++g)
    if (!Entries_Bounded(table.op[static_cast<std::size_t>(g)].rot))
      return overflow(powers_message, false);
  // The members by the code of their rotation: chains from 128 heads, so
  // that a product is looked for among the members of its rotation only.
  // (Entries of codes and next are read only once written; the heads are
  // small, so that clearing them costs little.)
  static_assert(Operator_Table::capacity < 128);
  std::array<int, Operator_Table::capacity> codes, next;
  std::array<signed char, 128> head;
  head.fill(-1);
  const auto bucket = [](int code) { return static_cast<std::size_t>((code ^ (code >> 7) ^ (code >> 14)) & 127); };
  const auto index = [&](int k, int code) {
    codes[static_cast<std::size_t>(k)] = code;
    next[static_cast<std::size_t>(k)] = head[bucket(code)];
    head[bucket(code)] = static_cast<signed char>(k);
  };
  for (int k = 0; k < table.count; ++k) index(k, Rotation_Code(table.op[static_cast<std::size_t>(k)].rot));
  auto is_new = [&](const Seitz_Operator& p, int code) {
    for (int k = head[bucket(code)]; k >= 0; k = next[static_cast<std::size_t>(k)])
      if (codes[static_cast<std::size_t>(k)] == code && Same_Coset(p, table.op[static_cast<std::size_t>(k)], lat))
        return false;
    return true;
  };
  auto append = [&](const Seitz_Operator& p, int code, std::string_view message, bool with_count) {
    Status s = Append(table, p, message, with_count);
    if (s.ok()) index(table.count - 1, code);
    return s;
  };
  // Powers of each generator.  (A product that is already a member has
  // bounded entries: only a new one needs the test.)
  for (int g = 1; g < ngen; ++g) {
    const Seitz_Operator gen = table.op[static_cast<std::size_t>(g)];
    Seitz_Operator m = gen;
    for (int a = 2; a <= 6; ++a) {
      m = Seitz_Product(m, gen);
      if (Same_Rotation(m.rot, Identity_Rotation)) break;
      m.tr = Reduce_Centring(m.tr, lat);
      const int code = Rotation_Code(m.rot);
      if (!is_new(m, code)) continue;
      if (!Entries_Bounded(m.rot)) return overflow(powers_message, false);
      if (Status s = append(m, code, powers_message, false); s.failed()) return s;
    }
  }
  // Every member times every generator, the table growing as it is read:
  // the words in the generators, that is the whole group.
  for (int e = 0; e < table.count; ++e) {
    for (int g = 1; g < ngen; ++g) {
      Seitz_Operator p = Seitz_Product(table.op[static_cast<std::size_t>(e)],
                                       table.op[static_cast<std::size_t>(g)]);
      p.tr = Reduce_Centring(p.tr, lat);
      const int code = Rotation_Code(p.rot);
      if (!is_new(p, code)) continue;
      if (!Entries_Bounded(p.rot)) return overflow(closure_message, closure_count);
      if (Status s = append(p, code, closure_message, closure_count); s.failed()) return s;
    }
  }
  return {};
}

bool Split_Inversion(Operator_Table& table, Vec3I& inv) {
  int at = -1;
  for (int k = 0; k < table.count; ++k)
    if (table.op[static_cast<std::size_t>(k)].rot == Inversion_Rotation) {
      at = k;
      break;
    }
  if (at < 0) return false;
  inv = table.op[static_cast<std::size_t>(at)].tr;
  // The members kept move up in place: the kept ones stand before the one
  // read.
  int kept = 0;
  for (int k = 0; k < table.count; ++k) {
    const Mat3I minus = Negated(table.op[static_cast<std::size_t>(k)].rot);
    bool paired = false;
    for (int m = 0; m < kept && !paired; ++m)
      paired = table.op[static_cast<std::size_t>(m)].rot == minus;
    if (!paired) table.op[static_cast<std::size_t>(kept++)] = table.op[static_cast<std::size_t>(k)];
  }
  table.count = kept;
  return true;
}

}  // namespace orbelin::symmetry
