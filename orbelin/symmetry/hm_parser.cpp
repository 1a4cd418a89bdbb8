/*
 * Turns a Hermann-Mauguin symbol into rotations and translations in stages: the text is split into
 * a lattice letter and up to three directions, the digits 3, 6 and 4 help to pick the crystal
 * family, and the family's code fills a shared operator array. That array counts from 1, with the
 * identity first; generators are multiplied out with Compose and Extend. centre_flag is true while
 * no inversion is shown, and an inversion is reported through the centre code instead of being
 * listed. Translations may leave [0, 1) on the way, so Reduce_Translations runs last.
 */
#include "orbelin/symmetry/hm_parser.h"

#include <algorithm>
#include <cmath>

#include "orbelin/symmetry/hm_checks.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

namespace {

// A cubic symbol with three directions gives 24 operators, the longest list built here. Arrays of
// this size get one element more because index 0 is not used.
constexpr int kMaxOps = 24;

struct Op {
  Mat3I r{};
  Vec3F t{};
};

constexpr Mat3I kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

Mat3I Two_Fold(int i) {  // along axis i (1..3)
  Mat3I m{};
  for (int k = 0; k < 3; ++k) m[k][k] = (k == i - 1) ? 1 : -1;
  return m;
}

Mat3I Mirror(int i) {  // perpendicular to axis i (1..3)
  Mat3I m{};
  for (int k = 0; k < 3; ++k) m[k][k] = (k == i - 1) ? -1 : 1;
  return m;
}

Mat3I Scaled(const Mat3I& a, int s) {
  Mat3I m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = s * a[i][j];
  return m;
}

// g after h: (Rg Rh, Rg th + tg).
Op Compose(const Op& g, const Op& h) {
  Op p;
  for (int i = 0; i < 3; ++i) {
    float t = g.t[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += g.r[i][k] * h.r[k][j];
      p.r[i][j] = s;
      // The sum is not reduced here: the powers of a 43 axis get 0.75, 1.5 and 2.25 along c, which
      // end as 0.75, 0.5 and 0.25.
      t += static_cast<float>(g.r[i][j]) * h.t[j];
    }
    p.t[i] = t;
  }
  return p;
}

bool Near(float a, float b) { return std::fabs(a - b) <= 2.0e-4f; }

// The symmetry directions of the symbol, 1-based: D[d][p], d = 1..3, p = 1..4.
struct Directions {
  char c[4][5];
  char operator()(int d, int p) const { return c[d][p]; }
};


// The glide and screw translation of the element of direction i.  Returns
// true when a d glide was met.
bool Glide_Translation(const Directions& D, int i, bool centre_flag, bool with_d, Vec3F& t) {
  // Letters assign to t and leave the components they do not name, so calls for several directions
  // can gather in one vector. A 21 screw gives 1/2 along its own axis, and N gives 1/2 along the
  // two axes other than i: in direction 2 that is (1/2, 0, 1/2).
  bool d_glide = false;
  for (int p = 1; p <= 4; ++p) {
    const char ch = D(i, p);
    if (p == 1 && ch == '2' && D(i, 2) == '1') t[i - 1] = 0.5f;
    switch (ch) {
      case 'A': t[0] = 0.5f; break;
      case 'B': t[1] = 0.5f; break;
      case 'C': t[2] = 0.5f; break;
      case 'N':
        for (int k = 1; k <= 3; ++k)
          if (k != i) t[k - 1] = 0.5f;
        break;
      case 'D':
        if (!with_d) break;
        d_glide = true;
        // Without a centre a d glide takes 1/4 on all three axes; with one it takes 1/4 on the two
        // axes other than i, such as (0, 1/4, 1/4) for direction 1.
        if (centre_flag) {
          t = {0.25f, 0.25f, 0.25f};
        } else {
          for (int k = 1; k <= 3; ++k)
            if (k != i) t[k - 1] = 0.25f;
        }
        break;
      default: break;
    }
  }
  return d_glide;
}

// Operators c+1..2c become h after operators 1..c.
void Extend(Op* ops, int c, const Op& h) {
  // Multiplying by h doubles the list, provided that h is not already among the first c operators.
  // The array must have room for 2c.
  for (int k = 1; k <= c; ++k) ops[c + k] = Compose(h, ops[k]);
}

void Monoclinic(const Directions& D, Op* ops, int& n) {
  n = 2;
  int u = 0;
  // The unique direction is the last one that does not begin with 1. For "1 21/C 1" u is 2, and
  // the operator becomes a two-fold along b with translation (0, 1/2, 1/2).
  if (D(3, 1) != '1') u = 3;
  else if (D(2, 1) != '1') u = 2;
  else if (D(1, 1) != '1') u = 1;
  Op e;
  e.r = u == 0 ? kIdentity : (D(u, 1) == '2' ? Two_Fold(u) : Mirror(u));
  for (int i = 1; i <= 3; ++i) Glide_Translation(D, i, true, false, e.t);
  ops[2] = e;
}

void Orthorhombic(const Directions& D, char lattice, Op* ops, int& n, bool& centre_flag) {
  n = 4;
  int sigma = 1;
  // When no direction begins with 2 the three planes imply an inversion. A negated mirror matrix
  // is the two-fold along the mirror's normal, so the list then holds rotations and the centre
  // code accounts for the planes.
  if (D(1, 1) != '2' && D(2, 1) != '2' && D(3, 1) != '2') {
    centre_flag = false;
    sigma = -1;
  }
  Op* E = ops + 1;  // E[1..3] are operators 2..4
  bool d_glide = false;
  for (int i = 1; i <= 3; ++i) {
    E[i].r = Scaled(D(i, 1) == '2' ? Two_Fold(i) : Mirror(i), sigma);
    E[i].t = {0.0f, 0.0f, 0.0f};
    if (Glide_Translation(D, i, centre_flag, true, E[i].t)) d_glide = true;
  }
  if (d_glide) return;
  auto preceding = [](int i) { return i == 1 ? 3 : i - 1; };
  if (!centre_flag) {
    // The product of two of these operators must be the third, which fixes the component of each
    // along its own axis as the sum of the other two. For "P N M A" the letters give (0, 1/2,
    // 1/2), (0, 0, 0) and (1/2, 0, 0); the sums make them (1/2, 1/2, 1/2), (0, 1/2, 0) and (1/2,
    // 0, 1/2). Each pass changes a component that the other passes do not read, so the order of i
    // does not matter.
    for (int i = 1; i <= 3; ++i) {
      float s = 0.0f;
      for (int k = 1; k <= 3; ++k)
        if (k != i) s += E[k].t[i - 1];
      if (Near(s, 1.0f)) s = 0.0f;
      E[i].t[i - 1] = s;
    }
    if (lattice == 'P' || lattice == 'F') return;
    bool flagged[4] = {false, false, false, false};
    int m = 0;
    for (int i = 1; i <= 3; ++i) {
      for (int p = 1; p <= 4; ++p)
        if (D(i, p) == 'M') flagged[i] = true;
      m += flagged[i] ? 1 : 0;
    }
    // w is an origin shift for centred lattices, applied only for certain counts of M directions,
    // such as exactly two for I. For A, B and C the component along the letter's own axis is
    // dropped: C gives (1/4, 1/4, 0).
    Vec3F w{0.25f, 0.25f, 0.25f};
    if (lattice == 'I') {
      if (m != 2) return;
    } else if (lattice == 'A' || lattice == 'B' || lattice == 'C') {
      const int axis = lattice - 'A' + 1;
      if (m == 0 || m == 3 || flagged[axis]) return;
      w[axis - 1] = 0.0f;
    } else if (lattice == 'R') {
      if (m == 0 || m == 3) return;
    } else {
      return;
    }
    for (int i = 1; i <= 3; ++i) {
      for (int r = 0; r < 3; ++r) {
        float rw = 0.0f;
        for (int c = 0; c < 3; ++c) rw += static_cast<float>(E[i].r[r][c]) * w[c];
        // Moving the origin by w turns t into t + w - R w: a two-fold along a with w = (1/4, 1/4,
        // 1/4) gains (0, 1/2, 1/2). A result of exactly 1 passes both tests and becomes 0 in
        // Reduce_Translations.
        float v = E[i].t[r] + w[r] - rw;
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
        E[i].t[r] = v;
      }
    }
    return;
  }
  const bool all_rotations = D(1, 1) == '2' && D(2, 1) == '2' && D(3, 1) == '2';
  if (all_rotations) {
    const float screw[4] = {0.0f, E[1].t[0], E[2].t[1], E[3].t[2]};
    // q counts the 21 axes in halves. Each branch offsets the axes so that two operators multiply
    // to the third: "P 2 2 21" adds 1/2 along c to direction 2, and three screws end as (1/2, 1/2,
    // 0), (0, 1/2, 1/2) and (1/2, 0, 1/2).
    const float q = screw[1] + screw[2] + screw[3];
    if (std::fabs(q) < 2.0e-4f) return;
    if (q <= 0.5f) {
      for (int i = 1; i <= 3; ++i)
        if (std::fabs(screw[i]) >= 2.0e-4f) E[preceding(i)].t[i - 1] = 0.5f;
    } else if (q <= 1.0f) {
      for (int k = 1; k <= 3; ++k) {
        if (std::fabs(screw[k]) >= 1.0e-6f) continue;
        if (k == 1) {
          E[2].t[2] = 0.5f;
          E[3].t[1] = 0.5f;
        } else if (k == 2) {
          E[3].t[0] = 0.5f;
          E[1].t[2] = 0.5f;
        } else {
          E[1].t[1] = 0.5f;
          E[2].t[0] = 0.5f;
        }
      }
    } else {
      E[1].t[1] = 0.5f;
      E[2].t[2] = 0.5f;
      E[3].t[0] = 0.5f;
    }
    return;
  }
  int K = 0;
  for (int i = 1; i <= 3; ++i)
    if (D(i, 1) == '2') K = i;
  const bool mn = (D(1, 1) == 'M' && D(2, 1) == 'N') || (D(2, 1) == 'M' && D(3, 1) == 'N') ||
                  (D(3, 1) == 'M' && D(1, 1) == 'N');
  for (int j = 1; j <= 3; ++j) {
    // On each axis the three translations must add up to a whole number. In "P N A 21" the sum
    // along a is 1/2, so both planes are set to 1/2 there; the A plane had it already, and the sum
    // becomes 1. In "P M N 21" the half along a goes to the screw axis instead.
    const float s = E[1].t[j - 1] + E[2].t[j - 1] + E[3].t[j - 1];
    if (Near(s, 0.0f) || Near(s, 1.0f)) continue;
    if (mn) {
      E[preceding(j)].t[j - 1] = 0.5f;
    } else {
      for (int i = 1; i <= 3; ++i)
        if (i != K) E[i].t[j - 1] = 0.5f;
    }
  }
}

void Tetragonal(const Directions& D, int ndir, char lattice, Op* ops, int& n, bool centre_flag) {
  Op g;
  if (D(1, 1) == '-') {
    g.r = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}}};
  } else {
    g.r = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    Vec3F& t = g.t;
    if (D(1, 2) == '1') t[2] = 0.25f;
    if (D(1, 2) == '2') t[2] = 0.5f;
    if (D(1, 2) == '3') t[2] = 0.75f;
    if (D(1, 3) == 'N') t[0] = 0.5f;
    if (D(1, 4) == 'N') {
      if (ndir == 3) t[0] = 0.5f;
      else if (ndir == 1) t[1] = 0.5f;
    }
    bool skip_last = false;
    if (D(1, 2) == '1' && lattice == 'I') {
      if (centre_flag) {
        t[1] = 0.5f;
      } else {
        t[0] = 0.25f;
        if (ndir == 1) {
          t[0] = 0.75f;
          t[1] = 0.25f;
        } else {
          t[1] = 0.75f;
        }
        skip_last = true;
      }
    }
    if (!skip_last &&
        (D(2, 2) == '1' || (D(1, 4) != 'N' && D(2, 1) == 'N' && D(3, 1) == 'M'))) {
      t[0] = 0.5f;
      t[1] = 0.5f;
    }
  }
  ops[2] = g;
  ops[3] = Compose(g, ops[2]);
  ops[4] = Compose(g, ops[3]);
  n = 4;
  if (ndir != 3) return;
  Op h;
  Vec3F letter{0.0f, 0.0f, 0.0f};
  if (D(2, 1) == 'C') letter = {0.0f, 0.0f, 0.5f};
  else if (D(2, 1) == 'N') letter = {0.5f, 0.5f, 0.5f};
  else if (D(2, 1) == 'B') letter = {0.5f, 0.5f, 0.0f};
  if (!centre_flag) {
    h.r = Mirror(1);
    h.t = letter;
    if (D(1, 3) == 'N' || D(1, 4) == 'N') h.t[0] += 0.5f;
  } else if (D(2, 1) == '2' && D(3, 1) == '2') {
    h.r = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    // The shift of h balances that of the main axis. In "P 41 2 2" h is (y, x, -z+3/4), and after
    // the 41 axis it gives (x, -y, -z+1/2), a two-fold along a.
    if (D(2, 2) == ' ' && lattice != 'I') {
      if (D(1, 2) == '1') h.t[2] = 0.75f;
      if (D(1, 2) == '2') h.t[2] = 0.5f;
      if (D(1, 2) == '3') h.t[2] = 0.25f;
    }
  } else if (D(2, 1) == '2') {
    h.r = Two_Fold(1);
    if (D(3, 1) == 'C') h.t[2] = 0.5f;
    if (D(3, 1) == 'D') {
      h.t[2] = 0.25f;
      h.t[1] = 0.5f;
    }
    if (D(2, 2) == '1') {
      h.t[0] = 0.5f;
      h.t[1] = 0.5f;
    }
  } else {
    h.r = Mirror(1);
    h.t = letter;
  }
  Extend(ops, 4, h);
  n = 8;
}

void Hexagonal(const Directions& D, int ndir, Op* ops, int& n, bool& centre_flag) {
  // c is the number of operators present before h doubles them: three for 3 and -3, six for 6 and
  // -6.
  const int c = (D(1, 1) == '3' || (D(1, 1) == '-' && D(1, 2) == '3')) ? 3 : 6;
  if (D(1, 1) == '-' && D(1, 2) == '3') centre_flag = false;
  if (D(1, 1) == '6') {
    Op g;
    g.r = {{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const char s = D(1, 2);
    // The range test passes over a slash, as in "6/M". A screw digit gives sixths of c, so 63
    // moves by 3/6 at each step.
    if (s >= '1' && s <= '5') g.t[2] = static_cast<float>(s - '0') / 6.0f;
    for (int k = 2; k <= 6; ++k) ops[k] = Compose(g, ops[k - 1]);
    n = 6;
  } else {
    Op g;
    g.r = {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
    if (D(1, 2) == '1') g.t[2] = 1.0f / 3.0f;
    if (D(1, 2) == '2') g.t[2] = 2.0f / 3.0f;
    ops[2] = g;
    ops[3] = Compose(g, g);
    if (ops[3].t[2] >= 1.0f) ops[3].t[2] -= 1.0f;
    n = 3;
    // -6 is built as a three-fold axis with a mirror across c, which gives operators 4 to 6. A C
    // in direction 2 or 3 puts 1/2 along c on these three.
    if (D(1, 2) == '6') {
      Op m;
      m.r = Mirror(3);
      Extend(ops, 3, m);
      n = 6;
      if (ndir >= 2 && (D(2, 1) == 'C' || D(3, 1) == 'C'))
        for (int k = 4; k <= 6; ++k) ops[k].t[2] = 0.5f;
    }
  }
  if (ndir < 2) return;
  // Two-folds across a screw axis take twice its shift: 61 moves by 1/6, so h gets 1/3. For 31 and
  // 32 this holds when the two-fold stands in direction 3; in direction 2 the shift is set back to
  // 0.
  const float g2 = ops[2].t[2];
  Op h;
  if (D(2, 1) == '1' && D(3, 1) == '2') {
    h.r = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}};
    h.t[2] = 2.0f * g2;
  } else if (D(2, 1) == '1') {
    h.r = {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    if (D(3, 1) == 'C') h.t[2] = 0.5f;
  } else if (D(2, 1) == '2') {
    h.r = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    h.t[2] = 2.0f * g2;
    if (D(1, 1) == '3' && (D(1, 2) == '1' || D(1, 2) == '2')) h.t[2] = 0.0f;
  } else {
    h.r = {{{0, -1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    if (D(2, 1) == 'C') h.t[2] = 0.5f;
  }
  Extend(ops, c, h);
  n = 2 * c;
}

void Cubic(const Directions& D, int ndir, char lattice, Op* ops, int& n, bool& centre_flag) {
  n = ndir == 3 ? 24 : 12;
  if (D(1, 1) != '2' && D(1, 1) != '4' && D(1, 1) != '-') centre_flag = false;
  for (int i = 1; i <= 3; ++i) {
    Op& e = ops[i + 1];
    e.r = Two_Fold(i);
    for (int k = 1; k <= 3; ++k) {
      if (k == i) continue;
      if (D(1, 1) == 'N') e.t[k - 1] = 0.5f;
      if (D(1, 1) == 'D') e.t[k - 1] = 0.25f;
    }
  }
  // The second character is the screw digit, so 21, 41 and 43 all lead here. The two-folds then
  // take the same offsets as three screws in the orthorhombic case.
  if (lattice != 'F' && (D(1, 1) == 'A' || D(3, 1) == 'D' || D(1, 2) == '1' || D(1, 2) == '3')) {
    ops[2].t[0] = ops[2].t[1] = 0.5f;
    ops[3].t[1] = ops[3].t[2] = 0.5f;
    ops[4].t[0] = ops[4].t[2] = 0.5f;
  }
  Op T;
  T.r = {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  // T is the three-fold (y, z, x). Operators 5 to 8 are T times 1 to 4, and 9 to 12 are T times 5
  // to 8, so ops[4 + k] must be formed before ops[8 + k].
  for (int k = 1; k <= 4; ++k) {
    ops[4 + k] = Compose(T, ops[k]);
    ops[8 + k] = Compose(T, ops[4 + k]);
  }
  if (ndir != 3) return;
  Op h;
  h.r = D(3, 1) == '2' ? Mat3I{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}
                       : Mat3I{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  if (D(3, 1) == 'C') h.t[2] = 0.5f;
  for (int k = 0; k < 3; ++k) {
    if (D(3, 1) == 'N' || D(1, 2) == '2') h.t[k] = 0.5f;
    if (D(3, 1) == 'D' || D(1, 2) == '1' || D(1, 2) == '3') h.t[k] = 0.25f;
  }
  // These values replace the 1/4 set on all axes in the loop, which "F 41 3 2" keeps. P 41 and P
  // 43 get opposite shifts modulo 1.
  if (D(1, 2) == '1' && lattice == 'P') h.t = {0.75f, 0.25f, 0.25f};
  if ((D(1, 2) == '1' && lattice == 'I') || (D(1, 2) == '3' && lattice == 'P'))
    h.t = {0.25f, 0.75f, 0.75f};
  Extend(ops, 12, h);
}

}  // namespace

void Reduce_Translations(int n, bool centre_flag, std::span<Vec3F> tr, int* centre_code) {
  for (int k = 0; k < n && k < static_cast<int>(tr.size()); ++k)
    for (float& x : tr[k]) {
      // Adding 10 absorbs tiny negative rounding errors: -1e-8 becomes 10 and then 0. Without it,
      // subtracting the floor of -1 would round to 1, outside the range.
      const float u = x + 10.0f;
      x = u - std::floor(u);
    }
  if (centre_code) *centre_code = centre_flag ? 1 : 2;
}

void Generators_From_HM_Symbol(int& crystal_system, int& centre_code, int& lattice_type,
                               int& count, std::span<Mat3I> rot, std::span<Vec3F> tr,
                               std::string& lattice_symbol, std::string_view symbol) {
  Set_From(Symm_Error, detail::Generators_From_HM_Symbol(crystal_system, centre_code,
                                                         lattice_type, count, rot, tr,
                                                         lattice_symbol, symbol));
}

// After a failure the caller finds the identity alone with a count of 1, and centre_code is
// unchanged. A wrong lattice letter also leaves lattice_type at 0.
Status detail::Generators_From_HM_Symbol(int& crystal_system, int& centre_code,
                                         int& lattice_type, int& count, std::span<Mat3I> rot,
                                         std::span<Vec3F> tr, std::string& lattice_symbol,
                                         std::string_view symbol) {
  Op ops[kMaxOps + 1];
  ops[1].r = kIdentity;
  int n = 1;
  lattice_type = 0;
  bool centre_flag = true;

  auto write_back = [&]() {
    const int room = std::min<int>({static_cast<int>(rot.size()), static_cast<int>(tr.size()),
                                    kMaxOps});
    // Slots past n receive zero matrices and zero translations, so count must be used to bound the
    // list.
    for (int k = 0; k < room; ++k) {
      rot[k] = ops[k + 1].r;
      tr[k] = ops[k + 1].t;
    }
    count = n;
  };

  // Normalised symbol: leading blanks removed, 20 characters, upper case.
  std::string s(symbol);
  const auto first = s.find_first_not_of(' ');
  s = first == std::string::npos ? std::string() : s.substr(first);
  if (s.size() > 20) s.resize(20);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  while (!s.empty() && s.back() == ' ') s.pop_back();

  const std::string_view letters = "PABCIRF";
  if (s.empty() || letters.find(s[0]) == std::string_view::npos) {
    write_back();
    return Status::Failure(" Wrong space-group symbol: " + std::string(symbol));
  }
  const char lattice = s[0];
  lattice_type = static_cast<int>(letters.find(lattice)) + 1;

  Directions D;
  for (auto& row : D.c)
    for (char& ch : row) ch = ' ';
  // opening starts true, so no blank is needed after the lattice letter: "P21/C" reads like "P
  // 21/C". The caps on d and p keep the indices inside D however long the text is.
  int d = 0, p = 0;
  bool opening = true;
  for (std::size_t k = 1; k < s.size(); ++k) {
    const char ch = s[k];
    if (ch == ' ') {
      opening = true;
      continue;
    }
    if (opening) {
      d = std::min(d + 1, 3);
      p = 0;
      opening = false;
    }
    p = std::min(p + 1, 4);
    D.c[d][p] = ch;
    if (ch == '/') centre_flag = false;
  }
  const int ndir = d;

  // Crystal family.
  int family = 0;
  // The character position is the outer loop, so a leading digit wins over a later screw digit: "P
  // 63" is hexagonal and "P 43" tetragonal, though both contain a 3. Direction 2 is looked at
  // first, which makes "P 43 3 2" cubic.
  for (int q = 1; q <= 4 && family == 0; ++q) {
    if (D(2, q) == '3') {
      crystal_system = 7;
      lattice_symbol = std::string("c") + lattice;
      family = 6;
    } else if (D(1, q) == '3') {
      crystal_system = 5;
      lattice_symbol = std::string("h") + lattice;
      family = 5;
    } else if (D(1, q) == '6') {
      crystal_system = 6;
      lattice_symbol = "hP";
      family = 5;
    } else if (D(1, q) == '4') {
      crystal_system = 4;
      lattice_symbol = std::string("t") + lattice;
      family = 4;
    }
  }
  if (family == 0) {
    if (ndir < 2) {
      if (D(1, 1) == '1' || D(1, 1) == '-') {
        crystal_system = 1;
        lattice_symbol = std::string("a") + lattice;
        family = 1;
      } else {
        crystal_system = 2;
        lattice_symbol = std::string("m") + lattice;
        family = 2;
        // A short monoclinic symbol is moved to the b axis: "P 21/C" becomes "1 21/C 1", the form
        // Monoclinic searches for its unique direction.
        for (int q = 1; q <= 4; ++q) {
          D.c[2][q] = D.c[1][q];
          D.c[1][q] = ' ';
        }
        D.c[1][1] = '1';
        D.c[3][1] = '1';
      }
    } else if (D(1, 1) == '1' || D(2, 1) == '1') {
      crystal_system = 2;
      lattice_symbol = std::string("m") + lattice;
      family = 2;
    } else {
      crystal_system = 3;
      lattice_symbol = std::string("o") + lattice;
      family = 3;
    }
  }

  HM_Directions check;
  for (int i = 0; i < 3; ++i)
    for (int q = 0; q < 4; ++q) check[i][q] = D.c[i + 1][q + 1];
  if (Status s = detail::Check_HM_Directions(check); s.failed()) {
    write_back();
    return s;
  }

  if (Status s = detail::Lattice_Centring_Vectors(std::string(1, lattice)); s.failed()) {
    write_back();
    return s;
  }

  switch (family) {
    case 1:
      n = 1;
      if (D(1, 1) == '-') centre_flag = false;
      break;
    case 2: Monoclinic(D, ops, n); break;
    case 3: Orthorhombic(D, lattice, ops, n, centre_flag); break;
    case 4: Tetragonal(D, ndir, lattice, ops, n, centre_flag); break;
    case 5: Hexagonal(D, ndir, ops, n, centre_flag); break;
    default: Cubic(D, ndir, lattice, ops, n, centre_flag); break;
  }
  // The copy comes first because Reduce_Translations works on the caller's tr, not on ops.
  write_back();
  Reduce_Translations(n, centre_flag, tr, &centre_code);
  return {};
}

}  // namespace orbelin::symmetry
