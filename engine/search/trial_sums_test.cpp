// The structure-factor sums of the searches against cctbx (direct sums of
// tools/gen/anneal_sums_fixture.py): a centric phase, an acentric one with
// f', f'' and an anisotropic atom (|F(h)|^2 of single reflections), and the
// electron factors of the same atoms; the kept per-atom sums against the
// full evaluation; the capacity of the cache.
#include "engine/search/trial_sums.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/run/allocation.h"
#include "engine/structure_factors/test_support_test.h"

namespace engine::search {
namespace {

namespace sft = structure_factors::testing;

struct Case {
  sft::Fixture_Structure s;
  bool electrons = false;
  std::map<std::string, int> Z;
  std::vector<std::array<double, 4>> refl;  // h k l F^2
};

std::vector<Case> read_cases() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/sums_cctbx.txt");
  EXPECT_TRUE(in.good());
  std::vector<Case> all;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "case") {
      all.emplace_back();
      s >> all.back().s.name;
      all.back().s.radiation = "xray";
      continue;
    }
    if (all.empty() || key == "end") continue;
    Case& c = all.back();
    if (key == "cell") {
      for (double& v : c.s.cell) s >> v;
    } else if (key == "group") {
      std::getline(s >> std::ws, c.s.group);
    } else if (key == "electrons") {
      int e = 0;
      s >> e;
      c.electrons = e != 0;
    } else if (key == "species") {
      std::string name;
      s >> name;
      std::vector<double> v(9);
      for (double& x : v) s >> x;
      int z = 0;
      double fp = 0, fpp = 0;
      s >> z >> fp >> fpp;
      v.push_back(fp);
      v.push_back(fpp);
      c.s.species[name] = v;
      c.Z[name] = z;
    } else if (key == "atom") {
      sft::Fixture_Atom a;
      s >> a.label >> a.type >> a.x >> a.y >> a.z >> a.b >> a.occ;
      for (double& v : a.beta) s >> v;
      c.s.atoms.push_back(a);
    } else if (key == "ref") {
      std::array<double, 4> r{};
      for (double& v : r) s >> v;
      c.refl.push_back(r);
    }
  }
  return all;
}

// The phase of a case with its reflections in the slots from MaxREFLX down,
// integrated intensities of single reflections (|F(h)|^2), the cache filled.
struct Sums_Context {
  sft::Structure_Context sc;
  int upper = 0, lower = 0;
  std::array<std::array<float, 3>, 3> G{};
  explicit Sums_Context(const Case& c) : sc(c.s) {
    run::Run_Context& rc = sc.rc();
    model::PCR_Model& m = rc.Model;
    model::Pattern_Record& p = m.pattern(1);
    for (auto& [name, z] : c.Z)
      for (int k = 0; k < p.Species_Count; ++k)
        if (p.Species[static_cast<std::size_t>(k)].Name == name) p.Species[static_cast<std::size_t>(k)].Coef[10] = static_cast<float>(z);
    model::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
    pp.Irf = 4;
    pp.iPow = 0;
    pp.Jtyp = c.electrons ? 4 : 0;
    upper = rc.Dims.MaxREFLX;
    lower = upper - static_cast<int>(c.refl.size()) + 1;
    EXPECT_GE(lower, 1);
    for (std::size_t i = 0; i < c.refl.size(); ++i) {
      run::Reflection_Code code;
      code.h = static_cast<int>(c.refl[i][0]);
      code.k = static_cast<int>(c.refl[i][1]);
      code.l = static_cast<int>(c.refl[i][2]);
      const auto r = static_cast<std::size_t>(upper) - i;
      rc.Arrays.IREFS(r, 1) = code.Encode();
      rc.Arrays.IHKL(r, 1) = 0;
    }
    orbelin::crystal::Cell_Type cell;
    orbelin::crystal::Build_Crystal_Cell({static_cast<float>(c.s.cell[0]), static_cast<float>(c.s.cell[1]), static_cast<float>(c.s.cell[2])},
                                       {static_cast<float>(c.s.cell[3]), static_cast<float>(c.s.cell[4]), static_cast<float>(c.s.cell[5])},
                                       cell);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) G[i][j] = (i == j ? 1.0f : 2.0f) * cell.GR[i][j];
    Precompute_Atom_FF(rc, 1, 1, 0, upper, lower, G);
  }
  run::Run_Context& rc() { return sc.rc(); }
  float sum(int r) {
    const model::Phase_Record& ph = rc().Model.phase(1);
    const auto& cache = rc().State<Atom_FF_Cache>();
    const auto k = static_cast<std::size_t>(upper - r);
    return SF_Anneal_Atoms(rc(), 1, upper, r, 1, ph.Nsym, ph.Nat, 0, ph.Cen, cache.H[k], cache.s2[k]);
  }
};

TEST(AnnealSums, MatchCctbxDirectSums) {
  const std::vector<Case> cases = read_cases();
  ASSERT_EQ(cases.size(), 3u);
  for (const Case& c : cases) {
    Sums_Context x(c);
    double worst = 0.0;
    for (std::size_t i = 0; i < c.refl.size(); ++i) {
      const int r = x.upper - static_cast<int>(i);
      const double ours = x.sum(r), theirs = c.refl[i][3];
      const double rel = std::abs(ours - theirs) / (theirs + 1.0);
      worst = std::max(worst, rel);
      EXPECT_LT(rel, 2.0e-4) << c.s.name << " " << c.refl[i][0] << " " << c.refl[i][1] << " "
                             << c.refl[i][2] << ": " << ours << " vs " << theirs;
    }
    RecordProperty(c.s.name, std::to_string(worst));
  }
}

// The kept per-atom sums give the full evaluation's values exactly after a
// move of one atom and after the move is undone, recomputing one atom each
// time (the undo none).
TEST(AnnealSums, PartialUpdatesEqualTheFullEvaluation) {
  const std::vector<Case> cases = read_cases();
  Sums_Context x(cases[1]);
  run::Run_Context& rc = x.rc();
  Trial_Sums t;
  auto compare = [&](const char* what) {
    for (int r = x.upper; r >= x.lower; --r) {
      const float kept = rc.Arrays.FF(static_cast<std::size_t>(r), 1);
      ASSERT_EQ(kept, x.sum(r)) << what << " slot " << r;
    }
  };
  t.Evaluate(rc, x.lower);
  EXPECT_EQ(t.Atom_Sums_Computed(), 3);
  compare("first");
  float& y = rc.Model.atom(2).P(model::Atom_Column::Y);
  const float old = y;
  y += 0.137f;
  t.Evaluate(rc, x.lower);
  EXPECT_EQ(t.Atom_Sums_Computed(), 4);
  compare("moved");
  y = old;
  t.Evaluate(rc, x.lower);
  EXPECT_EQ(t.Atom_Sums_Computed(), 4);
  compare("undone");
}

TEST(AnnealSums, FastFunctionsHoldSinglePrecision) {
  double worst_s = 0, worst_e = 0;
  for (int i = -40000; i <= 40000; ++i) {
    const float t = 0.000731f * static_cast<float>(i);
    float s, c;
    Sincos_Turns(t, s, c);
    worst_s = std::max({worst_s, std::abs(s - std::sin(6.283185307179586 * t)),
                        std::abs(c - std::cos(6.283185307179586 * t))});
    const float x = -0.001f * static_cast<float>(i + 40000) + 5.0f;  // 5 .. -75
    worst_e = std::max(worst_e, std::abs(Fast_Exp(x) - std::exp(static_cast<double>(x))) / std::exp(static_cast<double>(x)));
  }
  EXPECT_LT(worst_s, 2.0e-6);  // t up to 30 turns: the float argument's own rounding
  EXPECT_LT(worst_e, 1.0e-6);
  // Below -87 the exponential is 0; just above, the smallest normal range.
  for (float x : {-87.01f, -100.0f, -1.0e30f}) EXPECT_EQ(Fast_Exp(x), 0.0f) << x;
  EXPECT_NEAR(Fast_Exp(-86.9f) / std::exp(static_cast<double>(-86.9f)), 1.0, 1.0e-6);
  // The quarter turns exactly, signs included.
  for (const auto& [t, s0, c0] : std::vector<std::array<float, 3>>{
           {0.0f, 0.0f, 1.0f}, {0.25f, 1.0f, 0.0f}, {0.5f, 0.0f, -1.0f}, {-0.25f, -1.0f, 0.0f}, {-0.75f, 1.0f, 0.0f}}) {
    float s, c;
    Sincos_Turns(t, s, c);
    EXPECT_NEAR(s, s0, 1.0e-6f) << t;
    EXPECT_NEAR(c, c0, 1.0e-6f) << t;
  }
}

// Atoms x reflections at MaxPOINT fills the cache; one reflection more stops
// the run with the two messages.
TEST(AnnealSums, CacheCapacityStopsTheRunAboveMaxPoint) {
  const std::vector<Case> cases = read_cases();
  Sums_Context x(cases[1]);
  run::Run_Context& rc = x.rc();
  const int n_at = rc.Model.phase(1).Nat;
  const int rows = x.upper - x.lower + 1;
  rc.Dims.MaxPOINT = rows * n_at;
  EXPECT_NO_THROW(Precompute_Atom_FF(rc, 1, 1, 0, x.upper, x.lower, x.G));
  rc.Dims.MaxPOINT = rows * n_at - 1;
  EXPECT_THROW(Precompute_Atom_FF(rc, 1, 1, 0, x.upper, x.lower, x.G), run::Program_Stop);
  const std::string text = x.sc.c->out.str();
  EXPECT_NE(text.find("W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF ="), std::string::npos) << text;
  EXPECT_NE(text.find("To overcome this problem increase MaxPOINT above NATM x NREF in quorvane.dim"), std::string::npos) << text;
}

}  // namespace
}  // namespace engine::search
