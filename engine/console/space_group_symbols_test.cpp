// The group a control file names, read and calculated by the console
// program (Job 2, the F^2 of the reflection file).  A structure described in
// a group whose centre of symmetry lies off the origin (origin choice 1)
// gives the structure factors of the same structure with the centre at the
// origin: every group of the settings table with two origins, an operator
// list with the centre elsewhere and a magnetic phase with its time
// reversals.  A full Hermann-Mauguin symbol is its short symbol's group when
// its axes are that group's, and stops the run naming it when they are not.
#include <gtest/gtest.h>

#include <cmath>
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
                                        int centre) {
  control::testing::Control_File f = calculation(symbol, {}, cell_of(g), 10);
  f.pattern = "   3   5   0   0   0   0   0   0   0   0   0   0   0   0";
  f.phase_header = "   1   0   0  10   0   0   0           0.0000   0   0";
  f.symmetry = "! Time Reversal Operations on Crystal Space Group\n";
  for (int k = 0; k < g.Num_Ops; ++k)
    f.symmetry += time_reversal(g.Sym_Op[static_cast<std::size_t>(k)].Rot, centre) < 0 ? " -1" : "  1";
  f.symmetry += centre < 0 ? " -1" : "  1";
  f.atoms = "Fe1  MFE3    1  0" + Write_F(x[0], 10, 5) + Write_F(x[1], 10, 5) + Write_F(x[2], 10, 5) +
            "   0.40000   1.00000    1    0\n"
            "                      0.00      0.00      0.00      0.00      0.00\n"
            "    1.50000   0.50000   2.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
            "       0.00      0.00      0.00      0.00      0.00      0.00      0.00";
  return f;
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
  control::testing::Control_File list = magnetic(g1, "P 4/n m m:1", plus(x, s), -1);
  list.space_group = "P 4/n m m:1              <--Space group symbol";
  list.phase_header = "   1   0   0  10  -1   0   0           0.0000   0   0";
  const int n = 2 * g1.Num_Ops;
  list.symmetry = "!Nsym Cen Laue MagMat\n  " + std::to_string(n) + "   1   5   1\n!";
  for (int k = 0; k < n; ++k) {
    const auto& r = g1.Sym_Op[static_cast<std::size_t>(k)].Rot;
    list.symmetry += "\nSYMM " + g1.Sym_Op_Text[static_cast<std::size_t>(k)] + "\nMSYM " +
                     moment_text(r, time_reversal(r, -1)) + ",0.0";
  }
  const Calculation_Run reversed(magnetic(g1, "P 4/n m m:1", plus(x, s), -1));
  expect_same(reversed, Calculation_Run(list), false);
  EXPECT_NE(reversed.dir.read("calc.out").find("\n => The magnetic structure is non-centrosymmetric\n"), std::string::npos);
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
}

}  // namespace
}  // namespace engine::console
