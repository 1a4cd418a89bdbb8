#include "orbelin/symmetry/nonconventional_setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/group_fixtures_test.h"

namespace orbelin::symmetry {
namespace {

using fixtures::Group;
using fixtures::unit;

// The operators form a group modulo 1 (rotations compared to 1e-4,
// translations in 24ths).
bool Closed(const SpgN_Record& g) {
  using Key = std::array<long, 12>;
  auto key = [](const Mat3F& r, const Vec3F& t) {
    Key k{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) k[3 * i + j] = std::lround(1e4 * r[i][j]);
    for (int i = 0; i < 3; ++i) k[9 + i] = ((std::lround(24.0 * t[i]) % 24) + 24) % 24;
    return k;
  };
  std::set<Key> keys;
  for (const Sym_Operator_R& op : g.Sym_Op) keys.insert(key(op.Rot, op.Tr));
  if (static_cast<int>(keys.size()) != g.Multiplicity) return false;
  for (const Sym_Operator_R& a : g.Sym_Op)
    for (const Sym_Operator_R& b : g.Sym_Op) {
      Mat3F r{};
      Vec3F t{};
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) r[i][j] += a.Rot[i][k] * b.Rot[k][j];
        t[i] = a.Rot[i][0] * b.Tr[0] + a.Rot[i][1] * b.Tr[1] + a.Rot[i][2] * b.Tr[2] + a.Tr[i];
      }
      if (!keys.count(key(r, t))) return false;
    }
  return true;
}

// An operator as its fractions, in the form the fixture's generator writes
// ("1/3 -2/3 0 ... | 5/18 1/9 0"): each number the fraction of smallest
// denominator within single-precision reach, translations reduced into
// [0, 1).
std::string Fraction_Key(float x) {
  for (int q = 1; q <= 576; ++q) {
    const double u = static_cast<double>(x) * q;
    const double p = std::nearbyint(u);
    if (std::fabs(u - p) <= 3.0e-6 * q) {
      const long n = std::lround(p);
      return q == 1 ? std::to_string(n) : std::to_string(n) + "/" + std::to_string(q);
    }
  }
  return "?";
}

std::string Operator_Key(const Sym_Operator_R& op) {
  std::string key;
  for (const auto& row : op.Rot)
    for (float v : row) key += Fraction_Key(v) + " ";
  key += "|";
  for (float t : op.Tr) {
    float r = t - std::floor(t);
    if (r > 1.0f - 3.0e-6f) r = 0.0f;
    key += " " + Fraction_Key(r);
  }
  return key;
}

// FNV-1a 64 of the sorted keys joined by ";", as the generator forms it.
std::string Checksum(const std::vector<std::string>& sorted_keys) {
  std::uint64_t h = 1469598103934665603ULL;
  bool first = true;
  for (const std::string& k : sorted_keys) {
    if (!first) h = (h ^ static_cast<unsigned char>(';')) * 1099511628211ULL;
    first = false;
    for (char c : k) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

float Fraction_Value(const std::string& s) {
  const std::size_t slash = s.find('/');
  if (slash == std::string::npos) return std::stof(s);
  return std::stof(s.substr(0, slash)) / std::stof(s.substr(slash + 1));
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, sep);) parts.push_back(p);
  return parts;
}

// Groups re-expressed in other cells against an independent computation
// (cctbx's change_basis where the rotations stay integral, an exact
// expansion otherwise): named cases that lost a centring vector (I m a 2,
// determinant -3), gained one that is a lattice vector (P m n a) or kept
// the inversion off the origin although it lay at a centring vector
// (P 4/m, F m -3 m), and a seeded sweep of changes of determinant +-1 to
// +-4 with origins in twelfths.  Order, centring count, centre and the
// whole operator set agree, and the record leaves no error behind.
TEST(SettingChangeNonConv, AgreesWithAnIndependentExpansion) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/setting_changes.tsv");
  ASSERT_TRUE(in);
  std::string line;
  std::getline(in, line);
  int checked = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line, '\t');
    ASSERT_GE(f.size(), 8u) << line;
    Spg_Record group;
    Set_SpaceGroup(f[0], group, {}, -1, "HAL");
    ASSERT_FALSE(Symm_Error) << f[0];
    Mat3F m{};
    const std::vector<std::string> rows = Split(f[1], ';');
    for (int i = 0; i < 3; ++i) {
      const std::vector<std::string> v = Split(rows[static_cast<std::size_t>(i)], ',');
      for (int j = 0; j < 3; ++j) m[i][j] = std::stof(v[static_cast<std::size_t>(j)]);
    }
    Vec3F origin{};
    const std::vector<std::string> o = Split(f[2], ',');
    for (int i = 0; i < 3; ++i) origin[i] = Fraction_Value(o[static_cast<std::size_t>(i)]);
    SpgN_Record out;
    Setting_Change_NonConv(m, origin, group, out);
    const std::string what = f[0] + " axes " + f[1] + " origin " + f[2];
    ASSERT_FALSE(Symm_Error) << what << ": " << Symm_Error.message;
    EXPECT_EQ(out.Multiplicity, std::stoi(f[3])) << what;
    EXPECT_EQ(out.Num_Lattice, std::stoi(f[4])) << what;
    const char centre = f[5][0];
    EXPECT_EQ(out.Centre_Code, centre == '-' ? 1 : centre == '1' ? 2 : 0) << what;
    std::vector<std::string> keys;
    for (const Sym_Operator_R& op : out.Sym_Op) keys.push_back(Operator_Key(op));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(Checksum(keys), f[6]) << what;
    if (f.size() > 8 && !f[8].empty()) {
      std::vector<std::string> expected = Split(f[8], ';');
      EXPECT_EQ(keys, expected) << what;
    }
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

TEST(SettingChangeNonConv, UnitMatrixKeepsTheGroup) {
  SpgN_Record out;
  Setting_Change_NonConv(unit, Vec3F{}, Group("P 21/c"), out);
  ASSERT_FALSE(Symm_Error) << Symm_Error.message;
  EXPECT_EQ(out.HM_Symbol, "P21/c");
  EXPECT_EQ(out.Hall_Symbol, "From:-P 2ybc");
  EXPECT_EQ(out.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:    1.0");
  EXPECT_EQ(out.Lattice_Letter, "P");
  EXPECT_EQ(out.Lattice_Symbol, "mP");
  EXPECT_EQ(out.Multiplicity, 4);
  EXPECT_EQ(out.Centre_Code, 2);
  EXPECT_EQ(out.Centrosymmetry, "Centric, -1 at (0,0,0)");
  EXPECT_EQ(out.Sym_Op_Text[1], "-x,y+1/2,-z+1/2");
  EXPECT_TRUE(Closed(out));
}

TEST(SettingChangeNonConv, SupercellsMultiplyTheCentringByTheDeterminant) {
  struct Case {
    std::string symbol;
    Mat3F m;
    int lattice;
    std::string letter;
  };
  const Case cases[] = {
      {"P 21/c", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2, "Z"},
      {"P 21/c", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 3}}}, 3, "Z"},
      {"C 2/c", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 4, "Z"},
      {"F m m m", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}}, 8, "Z"},
      {"P m m m", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, 2, "C"},
      // Negative determinants: the lattice search is skipped, the columns of
      // P^-1 still give every centring translation.
      {"P 21/c", {{{-2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 2, "Z"},
      {"P m m m", {{{1, 1, 0}, {1, -1, 0}, {0, 0, 1}}}, 2, "C"},
      {"I m m m", {{{1, 0, 0}, {0, 1, 0}, {0, 0, -3}}}, 6, "Z"},
      {"P 4/m m m", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 2}}}, 4, "Z"},
      // The primitive cell of an I group.
      {"I m m m", {{{-0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}}}, 1, "P"},
  };
  for (const Case& c : cases) {
    const Spg_Record in = Group(c.symbol);
    SpgN_Record out;
    Setting_Change_NonConv(c.m, Vec3F{}, in, out);
    ASSERT_FALSE(Symm_Error) << c.symbol << ": " << Symm_Error.message;
    EXPECT_EQ(out.Num_Lattice, c.lattice) << c.symbol;
    EXPECT_EQ(out.Lattice_Letter, c.letter) << c.symbol;
    EXPECT_EQ(out.Multiplicity, in.Multiplicity / in.Num_Lattice * c.lattice) << c.symbol;
    EXPECT_TRUE(Closed(out)) << c.symbol;
  }
  SpgN_Record out;
  Setting_Change_NonConv(Mat3F{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"), out);
  EXPECT_EQ(out.Centring_Info, "Z: { 000;  Unconventional Z-centering vectors  }+");
  EXPECT_EQ(out.Setting_Type, "a'=2a, b'=b, c'=c  -> Origin: (0,0,0) det:    2.0");
  EXPECT_EQ(out.HM_Symbol, "From:P 21/c");
}

TEST(SettingChangeNonConv, ConventionFlagOriginAndCentre) {
  const Mat3F m{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  SpgN_Record rows, cols;
  Setting_Change_NonConv(m, Vec3F{}, Group("P 21/c"), rows);
  Setting_Change_NonConv(m, Vec3F{}, Group("P 21/c"), cols, "it");
  // Rows: a' = b, so the screw axis along b lies along a'; columns: c' = b.
  EXPECT_EQ(rows.Sym_Op_Text[1], "x+1/2,-y+1/2,-z");
  EXPECT_EQ(cols.Sym_Op_Text[1], "-x+1/2,-y,z+1/2");
  SpgN_Record other;
  Setting_Change_NonConv(m, Vec3F{}, Group("P 21/c"), other, "It");
  EXPECT_EQ(other.Sym_Op_Text, rows.Sym_Op_Text);

  // An origin shift moves the inversion off the origin: the centres at 0
  // and 1/2 of the old cell lie at 3/4 and 1/4 of the new one.
  SpgN_Record shifted;
  Setting_Change_NonConv(unit, Vec3F{0.25f, 0, 0}, Group("P -1"), shifted);
  EXPECT_EQ(shifted.Centre_Code, 0);
  EXPECT_EQ(shifted.Centrosymmetry, "Centric, -1 at (1/4,0,0)");
  EXPECT_EQ(shifted.HM_Symbol, "P-1");
  EXPECT_TRUE(Closed(shifted));
  SpgN_Record acentric;
  Setting_Change_NonConv(unit, Vec3F{}, Group("P 21 21 21"), acentric);
  EXPECT_EQ(acentric.Centrosymmetry, "Acentric");
  EXPECT_EQ(acentric.Multiplicity, 4);
}

TEST(SettingChangeNonConv, Failures) {
  SpgN_Record out;
  out.Number = 9;
  Setting_Change_NonConv(Mat3F{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"), out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_EQ(Symm_Error.message, "Inversion Matrix Failed on: Setting_Change_NonConv");
  EXPECT_EQ(out.Number, 0);
  EXPECT_TRUE(out.Sym_Op.empty());
  // a' = a/2 is no translation of the group.
  Setting_Change_NonConv(Mat3F{{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 21/c"),
                         out);
  EXPECT_TRUE(Symm_Error);
  EXPECT_TRUE(out.Sym_Op.empty());
  // More centring translations than a lattice holds: refused from the
  // determinant, before any search (a walk over d^3 points took 38 s for
  // 1000a and did not end for 44444444a); 190a still fits.
  for (float d : {200.0f, 300.0f, 1000.0f, 44444444.0f}) {
    Setting_Change_NonConv(Mat3F{{{d, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 1"), out);
    EXPECT_TRUE(Symm_Error) << d;
    EXPECT_EQ(Symm_Error.message,
              "Too many centring vectors for a lattice: Setting_Change_NonConv");
    EXPECT_TRUE(out.Sym_Op.empty());
  }
  Setting_Change_NonConv(Mat3F{{{8, 0, 0}, {0, 5, 0}, {0, 0, 5}}}, Vec3F{}, Group("P 1"), out);
  EXPECT_TRUE(Symm_Error);
  Setting_Change_NonConv(Mat3F{{{190, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3F{}, Group("P 1"), out);
  ASSERT_FALSE(Symm_Error) << Symm_Error.message;
  EXPECT_EQ(out.Num_Lattice, 190);
  EXPECT_EQ(out.Lattice_Letter, "Z");
}

}  // namespace
}  // namespace orbelin::symmetry
