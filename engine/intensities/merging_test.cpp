#include "engine/intensities/merging.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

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

std::vector<Data_Set> Read_Sets() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/merge_monoclinic.txt");
  EXPECT_TRUE(in.good());
  std::vector<Data_Set> sets;
  std::string line;
  Reference* ref = nullptr;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "set") {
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

// The groups, their means, their sigmas 1/sqrt(W) and R-internal agree with
// cctbx's merge_equivalents, centric and acentric, Friedel's law on and off.
TEST(MergeEquivalents, AgreesWithCctbx) {
  const std::vector<Data_Set> sets = Read_Sets();
  ASSERT_EQ(sets.size(), 2u);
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
        EXPECT_NEAR(g.sigma, ref.sigma[k], 1.0e-4 * ref.sigma[k]) << what;
      }
      EXPECT_EQ(members, static_cast<int>(d.rows.size())) << what;
      EXPECT_NEAR(r.R_internal, 100.0 * ref.r_int, 1.0e-3) << what;
    }
  }
}

// Two equivalents of sigma 1 merge with sigma 1/sqrt(2); a single row keeps
// its own; an observation is never counted in two groups; rows without a
// sigma are left out.
TEST(MergeEquivalents, SigmaOfTheMeanAndSingleMembership) {
  orbelin::symmetry::Spg_Record spg;
  orbelin::symmetry::Set_SpaceGroup("P 1 21/c 1", spg);
  const std::vector<Merge_Row> rows{
      {{1, 2, 3}, 10.0f, 1.0f, 0.3f}, {{-1, 2, -3}, 12.0f, 1.0f, 0.3f}, {{1, -2, 3}, 11.0f, 1.0f, 0.3f},
      {{2, 0, 0}, 50.0f, 2.0f, 0.2f}, {{0, 0, 2}, 7.0f, 0.0f, 0.2f}};
  const Merge_Result r = Merge_Equivalents(rows, spg, true);
  ASSERT_EQ(r.groups.size(), 2u);
  EXPECT_EQ(r.groups[0].members, std::vector<int>{3});  // the lower s first
  EXPECT_DOUBLE_EQ(r.groups[0].sigma, 2.0);
  EXPECT_EQ(r.groups[1].members.size(), 3u);
  EXPECT_NEAR(r.groups[1].mean, 11.0, 1e-12);
  EXPECT_NEAR(r.groups[1].sigma, 1.0 / std::sqrt(3.0), 1e-12);
  EXPECT_EQ(r.equivalent_rows, 3);
  EXPECT_NEAR(r.R_internal, 100.0 * 2.0 / 33.0, 1e-9);
}

}  // namespace
}  // namespace engine::intensities
