#include "engine/intensities/merging.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "orbelin/math/shared_ref_test.h"
#include "orbelin/symmetry/construction.h"

namespace engine::intensities {
namespace {

// The data sets of testdata/merge_monoclinic.txt (tools/gen/merge_fixtures.py):
// rows and, per Friedel choice, cctbx's group of every row, its means,
// sigmas and R-internal.
struct Reference {
  std::vector<int> group_of;
  std::vector<double> mean, sigma;
  double r_int = 0;
};
struct Data_Set {
  std::string group;
  std::vector<Merge_Row> rows;
  std::map<bool, Reference> merged;
};

// A file of sets; "s_of" gives the s of rows that the caller supplies.
std::vector<Data_Set> Read_Sets(const std::string& name, std::vector<float>* s_of = nullptr) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<Data_Set> sets;
  std::string line;
  Reference* ref = nullptr;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "s_of" && s_of) {
      for (float v; s >> v;) s_of->push_back(v);
    } else if (key == "set") {
      sets.emplace_back();
      std::getline(s >> std::ws, sets.back().group);
    } else if (key == "rows") {
      int n = 0;
      s >> n;
      for (int i = 0; i < n && std::getline(in, line); ++i) {
        std::istringstream r(line);
        Merge_Row row;
        r >> row.h[0] >> row.h[1] >> row.h[2] >> row.obs >> row.sigma >> row.s;
        sets.back().rows.push_back(row);
      }
    } else if (key == "merge") {
      int friedel = 0, groups = 0;
      std::string w;
      s >> friedel >> w >> groups >> w;
      ref = &sets.back().merged[friedel == 1];
      s >> ref->r_int;
    } else if (key == "group_of") {
      int g = 0;
      while (s >> g) ref->group_of.push_back(g);
    } else if (key == "group") {
      int g = 0;
      double mean = 0, sigma = 0;
      s >> g >> mean >> sigma;
      ref->mean.push_back(mean);
      ref->sigma.push_back(sigma);
    }
  }
  return sets;
}

// The groups, their means and R-internal agree with cctbx's
// merge_equivalents, centric and acentric, Friedel's law on and off (the
// merged sigmas are formed otherwise than cctbx's 1/sqrt(W)); a merged sigma
// is never below that of the mean.
void Expect_Cctbx_Merge(const std::vector<Data_Set>& sets) {
  for (const Data_Set& d : sets) {
    orbelin::symmetry::Spg_Record spg;
    orbelin::symmetry::Set_SpaceGroup(d.group, spg);
    for (const auto& [friedel, ref] : d.merged) {
      const Merge_Result r = Merge_Equivalents(d.rows, spg, friedel);
      const std::string what = d.group + (friedel ? " Friedel" : " no Friedel");
      ASSERT_EQ(r.groups.size(), ref.mean.size()) << what;
      int members = 0;
      for (const Merged_Group& g : r.groups) {
        const int ref_group = ref.group_of[static_cast<std::size_t>(g.representative)];
        for (int m : g.members) EXPECT_EQ(ref.group_of[static_cast<std::size_t>(m)], ref_group) << what;
        members += static_cast<int>(g.members.size());
        const auto k = static_cast<std::size_t>(ref_group);
        EXPECT_NEAR(g.mean, ref.mean[k], 1.0e-4 * ref.mean[k]) << what;
        EXPECT_GE(g.sigma, ref.sigma[k] * (1.0 - 1.0e-4)) << what;
      }
      EXPECT_EQ(members, static_cast<int>(d.rows.size())) << what;
      EXPECT_NEAR(r.R_internal, 100.0 * ref.r_int, 1.0e-3) << what;
    }
  }
}

TEST(MergeEquivalents, AgreesWithCctbx) {
  const std::vector<Data_Set> sets = Read_Sets("merge_monoclinic.txt");
  ASSERT_EQ(sets.size(), 2u);
  Expect_Cctbx_Merge(sets);
}

// The published FeN2 data (shared/ref/cif/2242624.hkl, skipped when absent;
// tools/gen/merge_published_fixture.py): every reflection h with its
// F^2 meas and -h with its F^2 calc, merged in P -1 and P 1, Friedel's law
// on and off, as cctbx merges them.
TEST(MergeEquivalents, PublishedDataAgreeWithCctbx) {
  const std::string hkl = orbelin::math::testing::Shared_Ref_File("cif/2242624.hkl");
  if (hkl.empty()) GTEST_SKIP() << "shared/ref/cif/2242624.hkl is not there";
  std::vector<float> s_of;
  std::vector<Data_Set> sets = Read_Sets("merge_2242624.txt", &s_of);
  ASSERT_EQ(sets.size(), 2u);
  std::ifstream in(hkl);
  std::vector<Merge_Row> meas, calc;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    Merge_Row m;
    float F2calc = 0.0f;
    std::string flag;
    if (!(w >> m.h[0] >> m.h[1] >> m.h[2] >> F2calc >> m.obs >> m.sigma >> flag)) continue;
    Merge_Row c = m;
    c.h = {-m.h[0], -m.h[1], -m.h[2]};
    c.obs = F2calc;
    meas.push_back(m);
    calc.push_back(c);
  }
  meas.insert(meas.end(), calc.begin(), calc.end());
  ASSERT_EQ(meas.size(), s_of.size());
  for (std::size_t i = 0; i < meas.size(); ++i) meas[i].s = s_of[i];
  for (Data_Set& d : sets) d.rows = meas;
  Expect_Cctbx_Merge(sets);
}

// The merged sigma max(S, sqrt(V)), S the sigmas of the group's places in
// the s order over max(1, last - first): two adjacent rows of sigma 1 give
// 2; three give 3/2; a single row keeps its own; a spread of 10 gives 5; a
// row of another group between two members counts in S.  An observation is
// never counted in two groups; rows without a sigma are left out.
TEST(MergeEquivalents, MergedSigmaAndSingleMembership) {
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup("P 1 21/c 1", spg);
  struct Case {
    std::vector<Merge_Row> rows;
    std::vector<double> sigma;  // by group
  };
  const Case cases[] = {
      {{{{1, 2, 3}, 10.0f, 1.0f, 0.3f}, {{-1, 2, -3}, 12.0f, 1.0f, 0.3f}}, {2.0}},
      {{{{1, 2, 3}, 10.0f, 1.0f, 0.3f}, {{-1, 2, -3}, 12.0f, 1.0f, 0.3f}, {{1, -2, 3}, 11.0f, 1.0f, 0.3f},
        {{2, 0, 0}, 50.0f, 2.0f, 0.2f}, {{0, 0, 2}, 7.0f, 0.0f, 0.2f}},
       {2.0, 1.5}},
      {{{{1, 2, 3}, 10.0f, 1.0f, 0.3f}, {{-1, 2, -3}, 20.0f, 1.0f, 0.3f}}, {5.0}},
      {{{{1, 2, 3}, 10.0f, 1.0f, 0.3f}, {{3, 2, 1}, 10.0f, 3.0f, 0.3f}, {{-1, 2, -3}, 10.0f, 1.0f, 0.3f}}, {2.5, 3.0}},
  };
  for (const Case& c : cases) {
    const Merge_Result r = Merge_Equivalents(c.rows, spg, true);
    ASSERT_EQ(r.groups.size(), c.sigma.size());
    std::size_t members = 0;
    for (std::size_t g = 0; g < r.groups.size(); ++g) {
      EXPECT_NEAR(r.groups[g].sigma, c.sigma[g], 1e-12) << c.rows.size() << " rows, group " << g;
      members += r.groups[g].members.size();
    }
    EXPECT_EQ(members, c.rows.size() - (c.rows.size() == 5 ? 1 : 0));
  }
  const Merge_Result r = Merge_Equivalents(cases[1].rows, spg, true);
  EXPECT_EQ(r.groups[0].members, std::vector<int>{3});  // the lower s first
  EXPECT_NEAR(r.groups[1].mean, 11.0, 1e-12);
  EXPECT_EQ(r.equivalent_rows, 3);
  EXPECT_NEAR(r.R_internal, 100.0 * 2.0 / 33.0, 1e-9);
  EXPECT_NEAR(r.mean_sigma, 1.75, 1e-12);
  // Equal images are a transitive test, calculated values within 1e-4 are
  // not: of three rows of one s, calc 0 takes 0.00008 but not 0.00015,
  // which starts its own group and, taking rows already grouped, would
  // count 0.00008 a second time.
  const std::vector<Merge_Row> chain = {
      {{1, 0, 0}, 10.0f, 1.0f, 0.1f}, {{0, 1, 0}, 12.0f, 1.0f, 0.1f}, {{0, 0, 1}, 11.0f, 1.0f, 0.1f}};
  const Merge_Result m = Merge_By_Calculated(chain, {0.0f, 0.00015f, 0.00008f});
  ASSERT_EQ(m.groups.size(), 2u);
  EXPECT_EQ(m.groups[0].members, (std::vector<int>{0, 2}));
  EXPECT_EQ(m.groups[1].members, std::vector<int>{1});
  EXPECT_EQ(m.equivalent_rows, 2);
}

}  // namespace
}  // namespace engine::intensities
