// The group a control file names, read and calculated by the console
// program (Job 2, the F^2 of the reflection file).  A structure described in
// a group whose centre of symmetry lies off the origin (origin choice 1)
// gives the structure factors of the same structure with the centre at the
// origin: every group of the settings table with two origins, an operator
// list with the centre elsewhere and a magnetic phase with its time
// reversals.  A full Hermann-Mauguin symbol is its short symbol's group when
// its axes are that group's, and stops the run naming it when they are not.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/control/control_file_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/setting_search.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::console {
namespace {

using orbelin::Vec3F;
using orbelin::symmetry::Spg_Record;
using orbelin::symmetry::Sym_Operator;
using orbelin::text::Write_F;

struct Atom {
  std::string label, type;
  Vec3F x;
  float b, occ;
};

using Reflections = std::map<std::string, double>;  // "h k l" -> F^2

// The F^2 column of a reflection file written with Hkl 2.
Reflections f2_of(const std::string& hkl) {
  Reflections out;
  std::istringstream in(hkl);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    int h = 0, k = 0, l = 0, mult = 0;
    double s = 0, tth = 0, fwhm = 0, f2 = 0;
    if (w >> h >> k >> l >> mult >> s >> tth >> fwhm >> f2)
      out[std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l)] = f2;
  }
  return out;
}

Spg_Record group_of(const std::string& symbol) {
  Spg_Record g;
  orbelin::symmetry::Set_SpaceGroup(symbol, g);
  return g;
}

// The shift s (in eighths) that carries the group `from` onto `to`: every
// operator (R, t) of `from` becomes (R, t + s - R s) of `to`.
bool origin_shift(const Spg_Record& from, const Spg_Record& to, Vec3F& s) {
  const auto target = orbelin::symmetry::Operator_Set_Of(std::span<const Sym_Operator>(to.Sym_Op));
  for (int i = 0; i < 512; ++i) {
    const Vec3F c{static_cast<float>(i % 8) / 8.0f, static_cast<float>(i / 8 % 8) / 8.0f,
                  static_cast<float>(i / 64) / 8.0f};
    std::vector<Sym_Operator> moved = from.Sym_Op;
    for (Sym_Operator& op : moved)
      for (int r = 0; r < 3; ++r) {
        float t = op.Tr[r] + c[r];
        for (int k = 0; k < 3; ++k) t -= static_cast<float>(op.Rot[r][k]) * c[k];
        op.Tr[r] = t - std::floor(t + 1e-4f);
      }
    if (orbelin::symmetry::Operator_Set_Of(std::span<const Sym_Operator>(moved)) == target) {
      s = c;
      return true;
    }
  }
  return false;
}

std::string cell_of(const Spg_Record& g) {
  const std::string angles = "  90.000000  90.000000  90.000000\n";
  const std::string codes = "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
  if (g.Crystal_System.rfind("Cubic", 0) == 0) return "   8.100000   8.100000   8.100000" + angles + codes;
  if (g.Crystal_System.rfind("Tetragonal", 0) == 0) return "   6.300000   6.300000   8.700000" + angles + codes;
  return "   5.700000   6.600000   7.500000" + angles + codes;
}

// A calculated X-ray pattern (Job 2) of the atoms in the group (the symbol,
// or the operator lines of `symmetry` with Isy 1), its reflections with
// their F^2 written (Hkl 2).
control::testing::Control_File calculation(const std::string& symbol, const std::vector<Atom>& atoms,
                                           const std::string& cell, int jbt = 0) {
  control::testing::Control_File f;
  f.pattern = "   2   5   0   0   0   0   0   0   0   0   0   0   0   0";
  f.out_pattern = "   0   0   1   0   0   0   0  10   2   0   0";
  f.cycle = "  1  0.10  1.00  1.00  1.00  1.00";
  f.range = "    10.0000   0.020000    80.0000   0.000   0.000";
  f.phase_header = "   " + std::to_string(atoms.size()) + "   0   0" +
                   (jbt == 0 ? "   0" : "  10") + "   0   0   0           0.0000   0   0";
  std::string s = symbol;
  s.resize(21, ' ');
  f.space_group = s + (jbt == 0 ? "    <--Space group symbol" : "Magnetic symmetry below");
  f.atoms.clear();
  for (const Atom& a : atoms) {
    std::string label = a.label, type = a.type;
    label.resize(7, ' ');
    type.resize(6, ' ');
    f.atoms += label + type + Write_F(a.x[0], 9, 5) + Write_F(a.x[1], 9, 5) + Write_F(a.x[2], 9, 5) +
               Write_F(a.b, 9, 5) + Write_F(a.occ, 10, 6) + "   0   0   0    0\n" +
               "                  0.00     0.00     0.00     0.00      0.00\n";
  }
  if (!f.atoms.empty()) f.atoms.pop_back();
  f.scale = "  0.0010      0.50000   0.00000   0.00000   0.00000   0.00000       0";
  f.width = "   0.010000   0.000000   0.010000   0.000000   0.000000   0.000000   0.000000    0";
  f.cell = cell;
  return f;
}

struct Calculation_Run {
  run::testing::Scratch_Folder dir;
  testing::Console_Outcome outcome;
  Reflections f2;
  explicit Calculation_Run(const control::testing::Control_File& f) {
    dir.write("calc.pcr", f.text());
    dir.write("phase.dat", "");
    outcome = testing::Run_Console(dir.folder(), {"calc"});
    if (dir.exists("calc.hkl")) f2 = f2_of(dir.read("calc.hkl"));
  }
};

// Every reflection of the second run is one of the first with the same F^2
// (the first that differs named with the ratio of the two); both list the
// same reflections unless `same_list` is false.
void expect_same(const Calculation_Run& first, const Calculation_Run& second, bool same_list = true) {
  ASSERT_EQ(first.outcome.status, 0) << first.outcome.screen;
  ASSERT_EQ(second.outcome.status, 0) << second.outcome.screen;
  ASSERT_FALSE(second.f2.empty());
  if (same_list) {
    ASSERT_EQ(first.f2.size(), second.f2.size());
  }
  for (const auto& [hkl, f2] : second.f2) {
    const auto it = first.f2.find(hkl);
    ASSERT_NE(it, first.f2.end()) << hkl;
    if (std::abs(it->second - f2) > 2e-4 * it->second + 2e-3) {
      ADD_FAILURE() << "(" << hkl << "): F^2 " << f2 << " against " << it->second << ", ratio "
                    << it->second / f2;
      return;
    }
  }
}

Vec3F plus(const Vec3F& x, const Vec3F& s) { return {x[0] + s[0], x[1] + s[1], x[2] + s[2]}; }

// Every row of the settings table with origin choice 1 against its origin
// choice 2 row: two atoms on general positions, moved by the shift between
// the two origins.
TEST(OriginChoice, EveryOriginOneGroupGivesTheStructureFactorsOfOriginTwo) {
  orbelin::tables::Build_Settings_Table();
  const std::vector<Atom> centred = {{"Pb", "PB", {0.1370f, 0.2210f, 0.3180f}, 0.6f, 1.0f},
                                     {"O", "O", {0.3730f, 0.0690f, 0.4420f}, 0.9f, 1.0f}};
  int cases = 0;
  for (const auto& row : orbelin::tables::Settings_Table) {
    const std::string one(orbelin::text::Trim_Right(row.HM_Symbol));
    if (one.size() < 3 || one.substr(one.size() - 2) != ":1") continue;
    const std::string two = one.substr(0, one.size() - 2);
    SCOPED_TRACE(one + " against " + two);
    const Spg_Record g1 = group_of(one), g2 = group_of(two);
    ASSERT_EQ(g1.Number, g2.Number);
    Vec3F s{};
    ASSERT_TRUE(origin_shift(g2, g1, s));
    std::vector<Atom> shifted = centred;
    for (Atom& a : shifted) a.x = plus(a.x, s);
    expect_same(Calculation_Run(calculation(two, centred, cell_of(g2))),
                Calculation_Run(calculation(one, shifted, cell_of(g1))));
    ++cases;
  }
  EXPECT_GE(cases, 24);  // the 24 numbers with two origins, some in several settings
}

// Litharge PbO with its centre off the origin, given as all 16 operators of
// P 4/n m m:1 with Cen 1, against P 4/n m m (the centre at the origin).
TEST(OriginChoice, AnOperatorListWithTheCentreElsewhereGivesTheStructureFactorsOfTheCentredGroup) {
  const Spg_Record g1 = group_of("P 4/n m m:1"), g2 = group_of("P 4/n m m");
  ASSERT_EQ(g1.Centre_Code, 0);
  const std::vector<Atom> centred = {{"Pb", "PB", {0.25f, 0.25f, 0.2385f}, 0.8f, 0.125f},
                                     {"O", "O", {0.75f, 0.25f, 0.0f}, 0.6f, 0.125f},
                                     {"O2", "O", {0.1370f, 0.2210f, 0.3180f}, 0.9f, 0.2f}};
  Vec3F s{};
  ASSERT_TRUE(origin_shift(g2, g1, s));
  std::vector<Atom> shifted = centred;
  for (Atom& a : shifted) a.x = plus(a.x, s);
  control::testing::Control_File list = calculation("P 4/n m m:1", shifted, cell_of(g1));
  list.phase_header = "   3   0   0   0  -1   0   0           0.0000   0   0";
  const int n = 2 * g1.Num_Ops;
  list.symmetry = "!Nsym Cen Laue MagMat\n  " + std::to_string(n) + "   1   5   0\n!";
  for (int k = 0; k < n; ++k) list.symmetry += "\nSYMM " + g1.Sym_Op_Text[static_cast<std::size_t>(k)];
  expect_same(Calculation_Run(calculation("P 4/n m m", centred, cell_of(g2))), Calculation_Run(list));
}

// The time reversal of an operator of the magnetic group used below: the
// fourfold axes and the diagonal twofold axes reverse time, and the
// operators with an inversion take the centre's sign too.
int time_reversal(const orbelin::Mat3I& r, int centre) {
  const int det = orbelin::math::Det3_I(r);
  return (r[0][1] != 0 ? -1 : 1) * (det < 0 ? centre : 1);
}

// The u,v,w text of the moment's matrix under an operator: det(R) R times
// its time reversal.
std::string moment_text(const orbelin::Mat3I& r, int t) {
  const int det = orbelin::math::Det3_I(r);
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out += ",";
    for (int j = 0; j < 3; ++j) {
      const int m = det * t * r[i][j];
      if (m != 0) out += std::string(m < 0 ? "-" : (out.empty() || out.back() == ',' ? "" : "+")) + "uvw"[j];
    }
  }
  return out;
}

// A magnetic phase (Jbt 10, a neutron calculation) of one iron atom on a
// general position in the group of the symbol, with the time reversal of
// each reduced operator and of the centre.
control::testing::Control_File magnetic(const Spg_Record& g, const std::string& symbol, const Vec3F& x,
                                        int centre, const Vec3F& moment = {1.5f, 0.5f, 2.0f}) {
  control::testing::Control_File f = calculation(symbol, {}, cell_of(g), 10);
  f.pattern = "   3   5   0   0   0   0   0   0   0   0   0   0   0   0";
  f.phase_header = "   1   0   0  10   0   0   0           0.0000   0   0";
  f.symmetry = "! Time Reversal Operations on Crystal Space Group\n";
  for (int k = 0; k < g.Num_Ops; ++k)
    f.symmetry += time_reversal(g.Sym_Op[static_cast<std::size_t>(k)].Rot, centre) < 0 ? " -1" : "  1";
  f.symmetry += centre < 0 ? " -1" : "  1";
  f.atoms = "Fe1  MFE3    1  0" + Write_F(x[0], 10, 5) + Write_F(x[1], 10, 5) + Write_F(x[2], 10, 5) +
            "   0.40000   1.00000    1    0\n"
            "                      0.00      0.00      0.00      0.00      0.00\n" +
            Write_F(moment[0], 11, 5) + Write_F(moment[1], 10, 5) + Write_F(moment[2], 10, 5) +
            "   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
            "       0.00      0.00      0.00      0.00      0.00      0.00      0.00";
  return f;
}

// The same phase given as every operator of the group (the reduced ones
// and their products with the centre) with its moment matrix (Isy 1).
control::testing::Control_File operator_list(const Spg_Record& g, const std::string& symbol, const Vec3F& x,
                                             int centre) {
  control::testing::Control_File list = magnetic(g, symbol, x, centre);
  std::string s = symbol;
  s.resize(25, ' ');
  list.space_group = s + "<--Space group symbol";
  list.phase_header = "   1   0   0  10  -1   0   0           0.0000   0   0";
  const int n = 2 * g.Num_Ops;
  list.symmetry = "!Nsym Cen Laue MagMat\n  " + std::to_string(n) + "   1   5   1\n!";
  for (int k = 0; k < n; ++k) {
    const auto& r = g.Sym_Op[static_cast<std::size_t>(k)].Rot;
    list.symmetry += "\nSYMM " + g.Sym_Op_Text[static_cast<std::size_t>(k)] + "\nMSYM " +
                     moment_text(r, time_reversal(r, centre)) + ",0.0";
  }
  return list;
}

// A magnetic phase in P 4/n m m:1, its symmetry the group with a time
// reversal for each reduced operator and one for the centre: the products of
// the operators with the centre take the product of their signs.  With the
// centre keeping time, as P 4/n m m's cosine sums take it; with the centre
// reversing time, as all 16 operators given with their moment matrices
// (whose reflections are those of the nuclear group: the symbol's phase has
// those of the lattice).  The listing says whether the magnetic structure
// is centrosymmetric, by the time reversal of the centre, in both origins.
// (With the centre off the origin the line was missing: it looked for the
// centre's sign after the products with the centre, where the line has
// none.)
TEST(OriginChoice, TheTimeReversalsOfAMagneticPhaseHoldForTheProductsWithTheCentre) {
  const Spg_Record g1 = group_of("P 4/n m m:1"), g2 = group_of("P 4/n m m");
  Vec3F s{};
  ASSERT_TRUE(origin_shift(g2, g1, s));
  const Vec3F x{0.1370f, 0.2210f, 0.3180f};
  const Calculation_Run at_origin(magnetic(g2, "P 4/n m m", x, 1)), off_origin(magnetic(g1, "P 4/n m m:1", plus(x, s), 1));
  expect_same(at_origin, off_origin);
  // The listing says whether the centre keeps time, wherever it lies.
  for (const Calculation_Run* c : {&at_origin, &off_origin})
    EXPECT_NE(c->dir.read("calc.out").find("\n => The magnetic structure is centrosymmetric\n"), std::string::npos);
  const Calculation_Run reversed(magnetic(g1, "P 4/n m m:1", plus(x, s), -1));
  expect_same(reversed, Calculation_Run(operator_list(g1, "P 4/n m m:1", plus(x, s), -1)), false);
  EXPECT_NE(reversed.dir.read("calc.out").find("\n => The magnetic structure is non-centrosymmetric\n"), std::string::npos);
}

// |M_perp|^2 (mu_B^2) of the moment m of one atom at x, summed over every
// operator of the primitive group g, each turning the moment by det(R) R
// and its time reversal (time_reversal above), on orthogonal axes a, b, c.
double perpendicular_square(const Spg_Record& g, const Vec3F& x, const Vec3F& m, const std::array<int, 3>& h,
                            const std::array<double, 3>& abc) {
  std::array<std::complex<double>, 3> M{};
  for (int k = 0; k < g.Multiplicity; ++k) {
    const Sym_Operator& op = g.Sym_Op[static_cast<std::size_t>(k)];
    const int t = time_reversal(op.Rot, -1) * orbelin::math::Det3_I(op.Rot);
    double phase = 0.0;
    for (int i = 0; i < 3; ++i) {
      double y = op.Tr[i];
      for (int j = 0; j < 3; ++j) y += op.Rot[i][j] * static_cast<double>(x[j]);
      phase += h[static_cast<std::size_t>(i)] * y;
    }
    const std::complex<double> e = std::polar(1.0, 2.0 * M_PI * phase);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) M[static_cast<std::size_t>(i)] += static_cast<double>(t * op.Rot[i][j] * m[j]) * e;
  }
  std::array<double, 3> q{};
  double q2 = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    q[i] = h[i] / abc[i];
    q2 += q[i] * q[i];
  }
  std::complex<double> along = 0.0;
  double whole = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    along += M[i] * q[i];
    whole += std::norm(M[i]);
  }
  return whole - std::norm(along) / q2;
}

// A magnetic phase whose centre reverses time, in P -1 and in P 4/n m m
// with the centre at the origin (origin 2) or off it (origin 1), one iron
// atom on a general position: the magnetic F^2 of each reflection (the run
// with the moment less the run without) is the sum over every operator
// with its time reversal, times one factor for the form factor, the
// Debye-Waller factor and the units.  (Summed over the reduced operators
// alone and doubled, a centre at the origin gave |2 M_perp|^2 in P -1
// whatever the reflection, and magnetic intensity where the sum over all
// operators is 0 in P 4/n m m.)
TEST(OriginChoice, APrimedCentreSumsItsProductsWithTheOperatorsInBothOrigins) {
  orbelin::tables::Build_Magnetic_FF_Table();
  const orbelin::tables::Magnetic_FF_Row& fe3 =
      orbelin::tables::J0_Form_Table[static_cast<std::size_t>(orbelin::tables::Magnetic_FF_Row_Of("MFE3") - 1)];
  const Vec3F x{0.1370f, 0.2210f, 0.3180f}, m{1.5f, 0.5f, 2.0f};
  Vec3F s{};
  ASSERT_TRUE(origin_shift(group_of("P 4/n m m"), group_of("P 4/n m m:1"), s));
  struct Case {
    const char* symbol;
    Vec3F x;
  };
  for (const Case& c : {Case{"P -1", x}, Case{"P 4/n m m", x}, Case{"P 4/n m m:1", plus(x, s)}}) {
    SCOPED_TRACE(c.symbol);
    const Spg_Record g = group_of(c.symbol);
    const std::string cell = cell_of(g);
    std::array<double, 3> abc{};
    std::istringstream(cell) >> abc[0] >> abc[1] >> abc[2];
    const Calculation_Run with(magnetic(g, c.symbol, c.x, -1, m)), without(magnetic(g, c.symbol, c.x, -1, {}));
    ASSERT_EQ(with.outcome.status, 0) << with.outcome.screen;
    ASSERT_EQ(without.outcome.status, 0) << without.outcome.screen;
    ASSERT_FALSE(with.f2.empty());
    // The engine's magnetic F^2 and the independent sum with the form
    // factor and the Debye-Waller factor (B 0.4) of each reflection.
    std::vector<std::pair<double, double>> pairs;
    std::string largest;
    double top = 0.0, top_ratio = 0.0;
    for (const auto& [key, f2] : with.f2) {
      std::array<int, 3> h{};
      std::istringstream(key) >> h[0] >> h[1] >> h[2];
      const double st = 0.5 * std::sqrt(std::pow(h[0] / abc[0], 2) + std::pow(h[1] / abc[1], 2) +
                                        std::pow(h[2] / abc[2], 2));
      const double f = orbelin::tables::J0_Value(fe3, static_cast<float>(st));
      const double sum = perpendicular_square(g, c.x, m, h, abc) * f * f * std::exp(-2.0 * 0.4 * st * st);
      const double engine = f2 - without.f2.at(key);
      pairs.push_back({engine, sum});
      if (sum > top) {
        top = sum;
        top_ratio = engine / sum;
        largest = key;
      }
    }
    ASSERT_GT(top, 0.0);
    double most = 0.0;
    for (const auto& p : pairs) most = std::max(most, p.first);
    int differ = 0;
    for (const auto& [engine, sum] : pairs)
      if (std::abs(engine - top_ratio * sum) > 1e-3 * most) ++differ;
    EXPECT_EQ(differ, 0) << "of " << pairs.size() << " reflections (factor from (" << largest << "))";
  }
}

// The listing heads the operators a phase sums: the reduced set of a group
// whose centre is summed by the cosine sums, the reduced set and its
// products with the centre for a centre off the origin or one at the origin
// that reverses time.  A time-reversal line of one sign per reduced
// operator (as an origin-choice-1 file of earlier versions gives it) stops
// the run saying that the last sign is the centre's.
TEST(OriginChoice, TheListingHeadsTheOperatorsSummedAndTheCentresSignIsAskedFor) {
  const Vec3F x{0.1370f, 0.2210f, 0.3180f};
  const std::string reduced = "\n -> Reduced set of symmetry operators:\n";
  const std::string summed =
      "\n -> Symmetry operators summed: the reduced set (1 to 8) and its products with the centre (9 to 16):\n";
  struct Case {
    const char* symbol;
    int centre;
    bool products;
  };
  for (const Case& c : {Case{"P 4/n m m", 1, false}, Case{"P 4/n m m", -1, true}, Case{"P 4/n m m:1", 1, true},
                        Case{"P 4/n m m:1", -1, true}}) {
    SCOPED_TRACE(std::string(c.symbol) + (c.centre < 0 ? ", centre reversing time" : ""));
    const Calculation_Run run(magnetic(group_of(c.symbol), c.symbol, x, c.centre));
    ASSERT_EQ(run.outcome.status, 0) << run.outcome.screen;
    const std::string out = run.dir.read("calc.out");
    EXPECT_NE(out.find(c.products ? summed : reduced), std::string::npos) << out.substr(0, 6000);
    EXPECT_EQ(out.find(c.products ? reduced : summed), std::string::npos);
    EXPECT_EQ(out.find("  16: (") != std::string::npos, c.products) << "the 16 operators listed, or the 8";
  }
  control::testing::Control_File eight = magnetic(group_of("P 4/n m m:1"), "P 4/n m m:1", x, 1);
  const std::size_t last = eight.symmetry.rfind("  1");
  ASSERT_NE(last, std::string::npos);
  eight.symmetry.erase(last);
  const Calculation_Run run(eight);
  EXPECT_NE(run.outcome.status, 0);
  EXPECT_NE(run.outcome.screen.find(" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  9 "
                                    "symmetry operators\n"),
            std::string::npos)
      << run.outcome.screen;
  EXPECT_NE(run.outcome.screen.find(" The group P 4/n m m:1 has 8 reduced operators and a centre: sign 9, the last, is "
                                    "the centre's\n"),
            std::string::npos);
}

// Spinel MgAl2O4 with its centre off the origin (F d -3 m:1) or at it.
std::vector<Atom> spinel(bool origin_one) {
  if (origin_one)
    return {{"Mg", "MG", {0.0f, 0.0f, 0.0f}, 0.5f, 0.041667f},
            {"Al", "AL", {0.625f, 0.625f, 0.625f}, 0.4f, 0.083333f},
            {"O", "O", {0.3874f, 0.3874f, 0.3874f}, 0.6f, 0.166667f}};
  return {{"Mg", "MG", {0.125f, 0.125f, 0.125f}, 0.5f, 0.041667f},
          {"Al", "AL", {0.5f, 0.5f, 0.5f}, 0.4f, 0.083333f},
          {"O", "O", {0.2624f, 0.2624f, 0.2624f}, 0.6f, 0.166667f}};
}

// An operator list (Isy -1, Cen 2) that is no group: the reduced set of
// spinel's group with its centre off the origin (F d -3 m:1) taken with the
// centre at the origin, as a list marked centric takes it.  The screen and
// the listing name the product that is missing (it ran with the F^2 of no
// structure without a word); the reduced set of F d -3 m (the centre at
// the origin) and every operator of F d -3 m:1 with Cen 1 say nothing.
TEST(OriginChoice, AnOperatorListThatIsNoGroupIsSaid) {
  const Spg_Record g1 = group_of("F d -3 m:1"), g2 = group_of("F d -3 m");
  const std::string cell = "   8.083100   8.083100   8.083100  90.000000  90.000000  90.000000\n"
                           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
  const int laue = orbelin::symmetry::Laue_Symbol_Index(g1.Laue_Class);
  // The operators as texts (Isy -1) or as numeric lines (Isy 1).
  auto listed = [&](const Spg_Record& g, bool origin_one, int n, int cen, bool numeric = false) {
    control::testing::Control_File f = calculation(origin_one ? "F d -3 m:1" : "F d -3 m", spinel(origin_one), cell);
    f.phase_header = std::string("   3   0   0   0  ") + (numeric ? " 1" : "-1") + "   0   0           0.0000   0   0";
    f.symmetry = "!Nsym Cen Laue MagMat\n  " + std::to_string(n) + "   " + std::to_string(cen) + "   " +
                 std::to_string(laue) + "   0";
    for (int k = 0; k < n; ++k) {
      const Sym_Operator& op = g.Sym_Op[static_cast<std::size_t>(k)];
      if (!numeric) {
        f.symmetry += (k == 0 ? "\n!" : "") + std::string("\nSYMM ") + g.Sym_Op_Text[static_cast<std::size_t>(k)];
        continue;
      }
      f.symmetry += "\n";
      for (int i = 0; i < 3; ++i)
        f.symmetry += " " + std::to_string(op.Rot[i][0]) + " " + std::to_string(op.Rot[i][1]) + " " +
                      std::to_string(op.Rot[i][2]) + " " + Write_F(op.Tr[i], 9, 5);
    }
    return Calculation_Run(f);
  };
  const std::string said = " => Warning: file calc.pcr, phase 1: its 24 operators with the centre at the origin (Cen 2) are no group: ";
  const Calculation_Run open = listed(g1, true, g1.Num_Ops, 2);
  ASSERT_EQ(open.outcome.status, 0) << open.outcome.screen;
  const std::size_t at = open.outcome.screen.find(said);
  ASSERT_NE(at, std::string::npos) << open.outcome.screen;
  const std::string line = open.outcome.screen.substr(at, open.outcome.screen.find('\n', at) - at);
  EXPECT_EQ(line, said + "-y+1/4,x+1/4,z+1/4 after the centre is y+1/4,-x+1/4,-z+1/4, none of them; the structure "
                         "factors sum the operators as given");
  EXPECT_NE(open.dir.read("calc.out").find(line + "\n"), std::string::npos);
  const Calculation_Run numeric = listed(g1, true, g1.Num_Ops, 2, true);
  ASSERT_EQ(numeric.outcome.status, 0) << numeric.outcome.screen;
  EXPECT_NE(numeric.outcome.screen.find(line + "\n"), std::string::npos) << numeric.outcome.screen;
  const Calculation_Run centred = listed(g2, false, g2.Num_Ops, 2), whole = listed(g1, true, 2 * g1.Num_Ops, 1);
  for (const Calculation_Run* closed : {&centred, &whole}) {
    ASSERT_EQ(closed->outcome.status, 0) << closed->outcome.screen;
    EXPECT_EQ(closed->outcome.screen.find("are no group"), std::string::npos) << closed->outcome.screen;
  }
}

// The summary's refinement analysis (Ana 1) of spinel refined on the
// pattern calculated from it (Dum 1 writes it): the expected step between
// consecutive reflections, Delta, counts the reduced operators of the group,
// the same in F d -3 m:1 as in F d -3 m.  (Counting the products of the
// operators with the centre too, which an origin-choice-1 phase sums as
// operators of their own, the first gave twice the second's.)
TEST(OriginChoice, TheRefinementAnalysisCountsTheReducedOperators) {
  const std::string cell = "   8.083100   8.083100   8.083100  90.000000  90.000000  90.000000\n"
                           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000";
  control::testing::Control_File calc = calculation("F d -3 m", spinel(false), cell);
  calc.run = "   1   1   0   0   0   0   0";
  const Calculation_Run made(calc);
  ASSERT_EQ(made.outcome.status, 0) << made.outcome.screen;
  ASSERT_TRUE(made.dir.exists("calc.sim"));
  std::vector<double> delta;
  for (const bool origin_one : {true, false}) {
    control::testing::Control_File f = calculation(origin_one ? "F d -3 m:1" : "F d -3 m", spinel(origin_one), cell);
    f.pattern = "   0   5   0   0   0   0   0   0   0   0   0   0   0   0";
    f.data = "calc.sim";
    f.out_pattern = "   0   0   1   0   0   0   0   0   0   0   1";
    f.count = "       1    !Number of refined parameters";
    f.scale_codes = "    11.00000      0.000     0.000     0.000     0.000     0.000";
    run::testing::Scratch_Folder dir;
    dir.write("fit.pcr", f.text());
    dir.write("calc.sim", made.dir.read("calc.sim"));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"fit"});
    ASSERT_EQ(o.status, 0) << o.screen;
    // The row of phase 1 under the header of the sharpest reflection.
    std::istringstream in(dir.read("fit.sum"));
    bool below = false;
    for (std::string line; std::getline(in, line);) {
      if (line.find("Phase  2Theta/TOF  FWHM") != std::string::npos) below = true;
      std::istringstream w(line);
      int phase = 0;
      double p = 0, fwhm = 0, q = 0, dq = 0, d = 0;
      if (below && w >> phase >> p >> fwhm >> q >> dq >> d) {
        delta.push_back(d);
        break;
      }
    }
  }
  ASSERT_EQ(delta.size(), 2u);
  EXPECT_NEAR(delta[0], delta[1], 1e-5);
}

// A full symbol that fits its group runs as its short symbol; one whose
// axes are not the group's (P n m a has 21 along every axis, P m m m 2)
// stops the run at its line, naming the symbol, and writes nothing.
TEST(FullSymbol, AFullSymbolRunsAsItsGroupOrStopsTheRunNamingIt) {
  const std::vector<Atom> atoms = {{"Pb", "PB", {0.1370f, 0.25f, 0.3180f}, 0.6f, 0.5f},
                                   {"O", "O", {0.3730f, 0.0690f, 0.4420f}, 0.9f, 1.0f}};
  const std::string cell = cell_of(group_of("P n m a"));
  expect_same(Calculation_Run(calculation("P n m a", atoms, cell)),
              Calculation_Run(calculation("p 21/n  21/m\t21/a", atoms, cell)));
  struct Case {
    const char* full;
    const char* why;
  };
  for (const Case c : {Case{"P 2/n 2/m 2/a", "its group P n m a (62): its axis along [100] is 21, not 2"},
                       Case{"P 21/m 21/m 21/m", "its group P m m m (47): its axis along [100] is 2, not 21"},
                       Case{"P 21/n 21/m 21/b", "its group P n m b (53): its axis along [100] is 2, not 21"}}) {
    SCOPED_TRACE(c.full);
    const control::testing::Control_File f = calculation(c.full, atoms, cell);
    const Calculation_Run run(f);
    EXPECT_NE(run.outcome.status, 0);
    const std::string line = std::to_string(control::testing::Line_Of(f.text(), c.full));
    EXPECT_NE(run.outcome.screen.find(" Error building the space group \"" + std::string(c.full) +
                                      "\" of phase  1 -> line " + line),
              std::string::npos)
        << run.outcome.screen;
    EXPECT_NE(run.outcome.screen.find(" The full symbol \"" + std::string(c.full) +
                                      "\" does not fit " + c.why),
              std::string::npos)
        << run.outcome.screen;
    EXPECT_FALSE(run.dir.exists("calc.hkl"));
    EXPECT_FALSE(run.dir.exists("calc.out") && run.dir.read("calc.out").find("Symmetry information") != std::string::npos);
  }
  // A symbol of four directions, one written in full, is no symbol: the run
  // stops at its line (its reading once went past the three directions).
  const std::string four = "P 2/m 2/m 2/m 2/m";
  const control::testing::Control_File f = calculation(four, atoms, cell);
  const Calculation_Run run(f);
  EXPECT_NE(run.outcome.status, 0);
  EXPECT_NE(run.outcome.screen.find(" Error building the space group \"" + four + "\" of phase  1 -> line " +
                                    std::to_string(control::testing::Line_Of(f.text(), four))),
            std::string::npos)
      << run.outcome.screen;
}

}  // namespace
}  // namespace engine::console
