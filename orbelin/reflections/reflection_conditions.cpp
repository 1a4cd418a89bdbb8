/*
 * Finds which reflection conditions a space group obeys by trying probe reflections, and writes
 * the matching text rows. Each condition is turned into the set of reflections that violate it,
 * and it holds when the group makes that whole set absent. Absence is decided from the phases of
 * operators and centring vectors, either directly from the record or through an object prepared
 * once for many reflections. The integral, zonal and serial writers share this scheme and one
 * global text table, which is filled before its first use. The search function runs all three
 * writers into memory and cuts the result into lines.
 */
#include "orbelin/reflections/reflection_conditions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::reflections {

using symmetry::Spg_Record;

namespace {

// The number after each row is its index plus one, and the code below names rows by that number: 1
// to 6 integral, 7 to 39 zonal, 40 to 58 serial. Inserting a row shifts the later ones, so the
// numbers given to add and listed in the serial steps must shift with it.
constexpr std::array<std::string_view, 58> Condition_Rows = {
    "(h k l)    h+k=2n : xy0 centred face (C)",                                          // 1
    "(h k l)    k+l=2n : 0yz centred face (A)",                                          // 2
    "(h k l)    h+l=2n : x0z centred face (B)",                                          // 3
    "(h k l)  h+k+l=2n : body centred (I)",                                              // 4
    "(h k l)  h,k,l same parity: all-face centred (F)",                                  // 5
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",                                    // 6
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",                 // 7
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",                 // 8
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",          // 9
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",         // 10
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",                 // 11
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",                 // 12
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",          // 13
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",         // 14
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",                 // 15
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",                 // 16
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",          // 17
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",         // 18
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",               // 19
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",               // 20
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",               // 21
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",               // 22
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",               // 23
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",               // 24
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",              // 25
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",              // 26
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",              // 27
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",              // 28
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",  // 29
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",              // 30
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",  // 31
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",              // 32
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",  // 33
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",              // 34
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",  // 35
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",              // 36
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",  // 37
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",              // 38
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",  // 39
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",                // 40
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",                // 41
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",                // 42
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",                // 43
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",                // 44
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",                // 45
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",                // 46
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",                // 47
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",                // 48
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",                // 49
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",                // 50
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",                // 51
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",           // 52
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",           // 53
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",           // 54
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",           // 55
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",           // 56
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",           // 57
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",           // 58
};

// Free indices of the probe zones and rows run over -Probe_Range..Probe_Range.
constexpr int Probe_Range = 6;

// The remainder of a negative number is negative or zero in C++ (-3 % 2 is -1), so these tests
// compare with 0 and not with 1; the probes run over both signs.
bool Odd(int x) { return x % 2 != 0; }
bool Not_4n(int x) { return x % 4 != 0; }
bool Not_3n(int x) { return x % 3 != 0; }
bool Not_6n(int x) { return x % 6 != 0; }

// Case-sensitive. A text shorter than head gives a shorter substr and compares unequal, so an
// empty name matches none of the heads used here.
bool Starts_With(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

struct Group_Kind {
  bool monoclinic, tetragonal, orthorhombic, cubic, hexagonal_family, six_over_m;
};

// The hexagonal flag comes from the first letter of the lattice symbol, not from the crystal
// system. The prefix "6/m" also accepts "6/mmm". A triclinic group sets none of the first four
// flags, which leaves few zonal rows to test.
Group_Kind Kind_Of(const Spg_Record& spg) {
  return {Starts_With(spg.Crystal_System, "Monoclinic"),
          Starts_With(spg.Crystal_System, "Tetragonal"),
          Starts_With(spg.Crystal_System, "Orthorhombic"),
          Starts_With(spg.Crystal_System, "Cubic"),
          !spg.Lattice_Symbol.empty() && spg.Lattice_Symbol[0] == 'h',
          Starts_With(spg.Laue_Class, "6/m")};
}

using Probe_Set = std::vector<Vec3I>;

// The reflections of a zone (two free indices p, q) that violate a condition.
Probe_Set Zone_Probes(const std::function<Vec3I(int, int)>& zone,
                      const std::function<bool(const Vec3I&)>& violates) {
  Probe_Set out;
  for (int p = -Probe_Range; p <= Probe_Range; ++p)
    for (int q = -Probe_Range; q <= Probe_Range; ++q) {
      const Vec3I h = zone(p, q);
      // 0 0 0 has phase 0 under every operator and is never absent, so a set that held it could
      // not pass All_Absent. For the zone 0 k l with l odd this loop yields 78 probes: 13 values
      // of k times the 6 odd values of l.
      if (h != Vec3I{0, 0, 0} && violates(h)) out.push_back(h);
    }
  return out;
}

// The reflections of an axial row (axis 0, 1 or 2) that violate a condition.
Probe_Set Row_Probes(int axis, const std::function<bool(int)>& violates) {
  Probe_Set out;
  for (int p = -Probe_Range; p <= Probe_Range; ++p) {
    // Odd keeps +-1, +-3 and +-5; Not_4n keeps those and +-2 and +-6, ten probes in all.
    if (p == 0 || !violates(p)) continue;
    Vec3I h{0, 0, 0};
    h[axis] = p;
    out.push_back(h);
  }
  return out;
}

// One reflection that is present refutes the condition and ends the search. An empty set would
// count as holding, so a condition needs at least one violating probe within the probe range.
bool All_Absent(const Probe_Set& probes, const Spg_Record& spg) {
  for (const Vec3I& h : probes)
    if (!Is_Hkl_Absent(h, spg)) return false;
  return true;
}

struct Zonal_Row {
  int row;
  Probe_Set probes;
};

// The zonal rows tested for the group, in the order they are reported.
std::vector<Zonal_Row> Zonal_Rows(const Group_Kind& g) {
  std::vector<Zonal_Row> rows;
  // The zone turns two free indices into a reflection, and violates picks those that break the
  // condition. The probes are stored with the row, because the serial conditions need the sets
  // again after the absence test.
  auto add = [&rows](int row, const std::function<Vec3I(int, int)>& zone,
                     const std::function<bool(const Vec3I&)>& violates) {
    rows.push_back({row, Zone_Probes(zone, violates)});
  };
  const bool mtoc = g.monoclinic || g.tetragonal || g.orthorhombic || g.cubic;
  const bool oc = g.orthorhombic || g.cubic;
  auto z0kl = [](int p, int q) { return Vec3I{0, p, q}; };
  auto zh0l = [](int p, int q) { return Vec3I{p, 0, q}; };
  auto zhk0 = [](int p, int q) { return Vec3I{p, q, 0}; };
  auto zhhl = [](int p, int q) { return Vec3I{p, p, q}; };
  auto zhml = [](int p, int q) { return Vec3I{p, -p, q}; };
  auto zhkk = [](int p, int q) { return Vec3I{p, q, q}; };
  auto zhkmk = [](int p, int q) { return Vec3I{p, q, -q}; };
  auto zhkh = [](int p, int q) { return Vec3I{p, q, p}; };
  auto zmhkh = [](int p, int q) { return Vec3I{-p, q, p}; };
  auto h_odd = [](const Vec3I& h) { return Odd(h[0]); };
  auto k_odd = [](const Vec3I& h) { return Odd(h[1]); };
  auto l_odd = [](const Vec3I& h) { return Odd(h[2]); };
  if (mtoc) {
    add(7, z0kl, k_odd);
    add(8, z0kl, l_odd);
    add(9, z0kl, [](const Vec3I& h) { return Odd(h[1] + h[2]); });
  }
  // The quarter-translation rows apply to fewer systems than their neighbours. They stand between
  // the two blocks so that the rows are reported in ascending order.
  if (oc) add(10, z0kl, [](const Vec3I& h) { return Not_4n(h[1] + h[2]); });
  if (mtoc) {
    add(11, zh0l, h_odd);
    add(12, zh0l, l_odd);
    add(13, zh0l, [](const Vec3I& h) { return Odd(h[0] + h[2]); });
  }
  if (oc) add(14, zh0l, [](const Vec3I& h) { return Not_4n(h[0] + h[2]); });
  if (mtoc) {
    add(15, zhk0, h_odd);
    add(16, zhk0, k_odd);
    add(17, zhk0, [](const Vec3I& h) { return Odd(h[0] + h[1]); });
  }
  if (oc) add(18, zhk0, [](const Vec3I& h) { return Not_4n(h[0] + h[1]); });
  // The texts of these rows use four indices h k i l, with i = -(h + k); the zones drop i. Row 22,
  // h h -2h l, is therefore probed as h h l, and row 23, -2h h h l, as -2h h l, where the first
  // index reaches 12 in size.
  if (g.hexagonal_family) {
    add(19, zhml, l_odd);
    add(20, z0kl, l_odd);
    add(
        21,
        [](int p, int q) {
          return Vec3I{-p, 0, q};
        },
        l_odd);
    add(22, zhhl, l_odd);
    add(
        23,
        [](int p, int q) {
          return Vec3I{-2 * p, p, q};
        },
        l_odd);
    add(
        24,
        [](int p, int q) {
          return Vec3I{p, -2 * p, q};
        },
        l_odd);
  }
  // These three rows have no guard and are tested for every group. A tetragonal or cubic group
  // tests the probes of row 25 again as row 28, so both rows are written when the condition holds.
  add(25, zhhl, l_odd);
  add(26, zhkk, h_odd);
  add(27, zhkh, k_odd);
  // In the zone h h l the reflection 1 1 0 gives 2 and violates the condition, while 1 1 2 gives 4
  // and obeys it.
  auto l_2h = [](const Vec3I& h) { return Not_4n(2 * h[0] + h[2]); };
  auto h_2k = [](const Vec3I& h) { return Not_4n(2 * h[1] + h[0]); };
  // The value of h is taken from the third index, which is h both in h k h and in -h k h; the
  // first index has the opposite sign in the second zone.
  auto k_2h = [](const Vec3I& h) { return Not_4n(2 * h[2] + h[1]); };
  if (g.tetragonal || g.cubic) {
    add(28, zhhl, l_odd);
    add(29, zhhl, l_2h);
    add(30, zhml, l_odd);
    add(31, zhml, l_2h);
  }
  if (g.cubic) {
    add(32, zhkk, h_odd);
    add(33, zhkk, h_2k);
    add(34, zhkmk, h_odd);
    add(35, zhkmk, h_2k);
    add(36, zhkh, k_odd);
    add(37, zhkh, k_2h);
    add(38, zmhkh, k_odd);
    add(39, zmhkh, [](const Vec3I& h) { return Not_4n(2 * h[2] + h[1]); });
  }
  return rows;
}

// Writes four lines, the first and last holding only blanks. The caller gives the number of
// dashes, which is not derived from the title.
void Write_Opening(std::ostream& out, std::string_view title, int dashes) {
  out << "  \n";
  out << ' ' << title << '\n';
  out << ' ' << std::string(static_cast<std::size_t>(dashes), '-') << '\n';
  out << "  \n";
}

void Write_Condition(std::ostream& out, int row) {
  // row counts from 1, and the text table must have been filled before this call.
  std::string text(Reflection_Condition_Texts.Text[static_cast<std::size_t>(row - 1)]);
  // Pads a short text with blanks and cuts a long one, so every condition line has the same width.
  text.resize(Condition_Text_Length, ' ');
  out << "     #" << text::Write_I(row, 2) << ": " << text << '\n';
}

void Ensure_Texts() {
  if (!Reflection_Condition_Texts.Built) Build_Reflection_Condition_Texts();
}

}  // namespace

// Calling this again rewrites the same texts. The flag is set last, after all rows are in place,
// and from then on Ensure_Texts does nothing.
void Build_Reflection_Condition_Texts() {
  for (std::size_t i = 0; i < Condition_Rows.size(); ++i)
    Reflection_Condition_Texts.Text[i] = std::string(Condition_Rows[i]);
  Reflection_Condition_Texts.Built = true;
}

namespace {

// h . t is no whole number.
bool Phase_Not_Whole(const Vec3I& h, const Vec3F& t) {
  // The translation is in fractions of the cell edges, so the phase counts whole turns. With t = 0
  // 0 1/2 the reflection 0 0 1 gives 0.5, which is not whole, and 0 0 2 gives 1, which is.
  const float p = static_cast<float>(h[0]) * t[0] + static_cast<float>(h[1]) * t[1] +
                  static_cast<float>(h[2]) * t[2];
  // The tolerance absorbs the rounding of fractions such as 1/3 that float cannot hold exactly. A
  // phase of exactly one half is 0.5 away from a whole number whichever way it is rounded.
  return std::fabs(p - std::nearbyint(p)) > 0.0002f;
}

// The operator leaves h unchanged with a phase that is no whole number.
bool Absent_Through(const Vec3I& h, const symmetry::Sym_Operator& op) {
  // h multiplies the rotation from the left, as a row vector. For a two-fold screw along b, 0 1 0
  // is unchanged and its phase of 1/2 makes it absent, while 1 1 0 becomes -1 1 0 and this
  // operator says nothing about it.
  for (int j = 0; j < 3; ++j)
    if (h[0] * op.Rot[0][j] + h[1] * op.Rot[1][j] + h[2] * op.Rot[2][j] != h[j]) return false;
  return Phase_Not_Whole(h, op.Tr);
}

// The operators to scan: the point operations alone when the record is in
// its usual order (the point operations, then their copies shifted by each
// centring vector), for h is absent through a copy exactly when a centring
// vector gives it a non-integral phase, or else through the point operation
// itself; then the centring vectors to test are `centring`.
int Operators_To_Scan(const Spg_Record& spg, std::span<const Vec3F>& centring) {
  // The stated multiplicity may not exceed the stored operators, or the scan would read past the
  // end of the list.
  const int m = std::min(spg.Multiplicity, static_cast<int>(spg.Sym_Op.size()));
  // A Centre_Code other than 1 counts the reduced operators twice. With 4 reduced operators, such
  // a code and 2 lattice points, this is 8, and a full list must hold 16 operators for the short
  // scan below.
  const int point_ops = (spg.Centre_Code == 1 ? 1 : 2) * spg.Num_Ops;
  centring = {};
  // All counts must agree before the copies are left out. Otherwise centring stays empty and the
  // whole list is scanned, which takes longer but needs no assumption about its order.
  if (spg.Num_Lattice > 1 && point_ops > 0 && m == point_ops * spg.Num_Lattice &&
      static_cast<int>(spg.Centring_Vectors.size()) >= spg.Num_Lattice) {
    // The first centring vector is left out, since the unshifted point operations stand for it.
    // The span points into spg, so it may be used only while the record lives and its vectors are
    // unchanged.
    centring = std::span<const Vec3F>(spg.Centring_Vectors.data() + 1,
                                      static_cast<std::size_t>(spg.Num_Lattice - 1));
    return point_ops;
  }
  return m;
}

}  // namespace

bool Is_Hkl_Absent(const Vec3I& h, const Spg_Record& spg) {
  std::span<const Vec3F> centring;
  const int m = Operators_To_Scan(spg, centring);
  // Centring vectors are tried first: they need one phase and no rotation, and they apply to every
  // h.
  for (const Vec3F& c : centring)
    if (Phase_Not_Whole(h, c)) return true;
  for (int i = 0; i < m; ++i)
    if (Absent_Through(h, spg.Sym_Op[static_cast<std::size_t>(i)])) return true;
  return false;
}

Absence_Test::Absence_Test(const Spg_Record& spg) {
  std::span<const Vec3F> centring;
  const int m = Operators_To_Scan(spg, centring);
  // The vectors are copied, as are the operators below, so the object does not depend on the
  // record after construction. Later changes to the record have no effect on it.
  centring_.assign(centring.begin(), centring.end());
  // An operator without translation gives every index it fixes a phase of 0.
  for (int i = 0; i < m; ++i) {
    const symmetry::Sym_Operator& op = spg.Sym_Op[static_cast<std::size_t>(i)];
    // The comparison with zero can be exact: a translation that is merely close to zero is kept
    // and scanned, which costs time but does not change the result.
    if (op.Tr[0] != 0.0f || op.Tr[1] != 0.0f || op.Tr[2] != 0.0f) ops_.push_back(op);
  }
}

// Gives the same answer as Is_Hkl_Absent for the record passed to the constructor, with the choice
// of operators already made.
bool Absence_Test::operator()(const Vec3I& h) const {
  for (const Vec3F& c : centring_)
    if (Phase_Not_Whole(h, c)) return true;
  for (const symmetry::Sym_Operator& op : ops_)
    if (Absent_Through(h, op)) return true;
  return false;
}

void Write_Integral_Conditions(const Spg_Record& spg, std::ostream* out) {
  Ensure_Texts();
  // A null stream is allowed and writes nothing, but the text table has been filled by then.
  if (out == nullptr) return;
  // The order must follow rows 1 to 6, since the loop below takes entry row - 1. Several rows can
  // hold at once: an all-face centred lattice obeys rows 1, 2, 3 and 5, but not row 4, because 1 1
  // 1 is present although its sum is odd.
  const std::array<std::function<bool(int, int, int)>, 6> violates = {
      [](int h, int k, int) { return Odd(h + k); },
      [](int, int k, int l) { return Odd(k + l); },
      [](int h, int, int l) { return Odd(h + l); },
      [](int h, int k, int l) { return Odd(h + k + l); },
      [](int h, int k, int l) { return !(Odd(h) == Odd(k) && Odd(k) == Odd(l)); },
      [](int h, int k, int l) { return Not_3n(-h + k + l); }};
  Write_Opening(*out, " >>> Integral reflections conditions for centred lattices:", 58);
  int found = 0;
  for (int row = 1; row <= 6; ++row) {
    // The whole cube of 13 x 13 x 13 reflections is searched, since an integral condition
    // restricts no index to zero.
    Probe_Set probes;
    for (int h = -Probe_Range; h <= Probe_Range; ++h)
      for (int k = -Probe_Range; k <= Probe_Range; ++k)
        for (int l = -Probe_Range; l <= Probe_Range; ++l)
          if (violates[static_cast<std::size_t>(row - 1)](h, k, l)) probes.push_back({h, k, l});
    if (All_Absent(probes, spg)) {
      Write_Condition(*out, row);
      ++found;
    }
  }
  if (found == 0) *out << ' ' << "     =====>>> no general reflection condition" << '\n';
}

void Write_Zonal_Conditions(const Spg_Record& spg, std::ostream* out) {
  Ensure_Texts();
  if (out == nullptr) return;
  Write_Opening(*out, " >>> Zonal reflections conditions for glide planes:", 51);
  int found = 0;
  for (const Zonal_Row& z : Zonal_Rows(Kind_Of(spg))) {
    // The test sees absences and not their cause. With a centring vector 1/2 1/2 0, all 0 k l with
    // k odd are absent, so row 7 is written for that lattice whether or not there is a glide
    // plane.
    if (All_Absent(z.probes, spg)) {
      Write_Condition(*out, z.row);
      ++found;
    }
  }
  if (found == 0) *out << ' ' << "     =====>>> no zonal reflection condition" << '\n';
}

void Write_Serial_Conditions(const Spg_Record& spg, std::ostream* out) {
  Ensure_Texts();
  if (out == nullptr) return;
  const Group_Kind g = Kind_Of(spg);
  // The reflections that the zonal conditions holding for the group make
  // absent, one set per condition: row absences inside one of them come from
  // a glide plane and name no screw axis.
  std::vector<std::set<Vec3I>> zonal;
  for (const Zonal_Row& z : Zonal_Rows(g))
    if (All_Absent(z.probes, spg)) zonal.emplace_back(z.probes.begin(), z.probes.end());
  // All probes of the row must lie in one and the same zone. In P 1 21/c 1 the absent 0 0 l with l
  // odd lie in h 0 l with l odd (row 12), so row 48 is not written; 0 k 0 with k odd lies in no
  // such zone and row 44 is. This relies on rows and zones sharing one probe range, for a longer
  // row would stick out of its zone.
  auto explained = [&zonal](const Probe_Set& probes) {
    for (const std::set<Vec3I>& zone : zonal) {
      if (std::all_of(probes.begin(), probes.end(),
                      [&zone](const Vec3I& h) { return zone.count(h) > 0; }))
        return true;
    }
    return false;
  };
  const bool mtoc = g.monoclinic || g.tetragonal || g.orthorhombic || g.cubic;
  struct Step {
    bool guard;
    int axis;
    bool (*violates)(int);
    // Screw axes that cause the same absences cannot be told apart here, so they share one step
    // and are written together, for example 41 and 43.
    std::vector<int> rows;
  };
  // The steps run in output order and do not exclude each other. The probes of Not_4n include all
  // odd indices, so a cubic group that passes rows 50 and 51 also has the odd probes of rows 48
  // and 49 absent.
  const std::vector<Step> steps = {
      {mtoc, 0, Odd, {40}},
      {g.cubic, 0, Odd, {41}},
      {g.cubic, 0, Not_4n, {42, 43}},
      {mtoc, 1, Odd, {44}},
      {g.cubic, 1, Odd, {45}},
      {g.cubic, 1, Not_4n, {46, 47}},
      {g.monoclinic || g.orthorhombic || g.cubic, 2, Odd, {48}},
      {g.cubic || g.tetragonal, 2, Odd, {49}},
      {g.cubic || g.tetragonal, 2, Not_4n, {50, 51}},
      {g.hexagonal_family, 2, Odd, {52}},
      {g.hexagonal_family, 2, Not_3n,
       g.six_over_m ? std::vector<int>{53, 54, 55, 56} : std::vector<int>{53, 54}},
      {g.hexagonal_family && g.six_over_m, 2, Not_6n, {57, 58}},
  };
  Write_Opening(*out, " >>> Serial reflections conditions for screw axes:", 51);
  int found = 0;
  for (const Step& s : steps) {
    if (!s.guard) continue;
    const Probe_Set probes = Row_Probes(s.axis, s.violates);
    // The absence test comes first, so the zones are searched only for a row condition that holds.
    if (!All_Absent(probes, spg) || explained(probes)) continue;
    for (int row : s.rows) {
      Write_Condition(*out, row);
      ++found;
    }
  }
  // found counts the rows written, so this line also appears when every absent row was explained
  // by a zone.
  if (found == 0) *out << ' ' << "     =====>>> no serial reflection condition" << '\n';
}

// The blocks always come in this order, each with its own heading, and a block without conditions
// still has its closing sentence.
void Write_Extinction_Rules(const Spg_Record& spg, std::ostream* out) {
  Ensure_Texts();
  Write_Integral_Conditions(spg, out);
  Write_Zonal_Conditions(spg, out);
  Write_Serial_Conditions(spg, out);
}

void Search_Extinction_Rules(const Spg_Record& spg, int& count, std::span<std::string> lines,
                             std::size_t text_length) {
  // Every entry is cleared first, so those beyond count are empty on return and keep nothing from
  // an earlier call.
  for (std::string& line : lines) line.clear();
  count = 0;
  Ensure_Texts();
  // The blocks are collected in memory: no file is created.
  std::ostringstream buffer;
  Write_Extinction_Rules(spg, &buffer);
  std::istringstream in(buffer.str());
  std::string line;
  // The size is checked before a line is read. When lines is full, the rest of the text is
  // dropped, and count never exceeds the size of the span; with an empty span it stays 0.
  while (static_cast<std::size_t>(count) < lines.size() && std::getline(in, line)) {
    // Trimming comes before the cut, so the blanks that pad each condition text do not count
    // towards text_length. The blank spacer lines of the headings are kept and take up entries
    // too.
    line = std::string(text::Trim_Right(line));
    if (line.size() > text_length) line.resize(text_length);
    lines[static_cast<std::size_t>(count)] = line;
    ++count;
  }
}

}  // namespace orbelin::reflections
