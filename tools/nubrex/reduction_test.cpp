// The reduction against cctbx (merge_equivalents, r_int, sys_absent_flags,
// map_to_asu, multiplicities) on a table of Laue classes, the two ways of
// finding the members of a group, and the grouping rules on small tables.
#include "tools/nubrex/reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/edit_descriptors.h"
#include "tools/nubrex/fixtures_test.h"

namespace tools::nubrex {
namespace {

using testing::Peer_Case;

struct Merge_Case {
  const char* name;
};

// Each name selects the files merge/name.hkl and merge/name.expected and becomes the suffix of the
// test's name, so it may hold letters, digits and underscores only.
const Merge_Case merge_cases[] = {
    {"triclinic"},     {"monoclinic"},     {"orthorhombic"},   {"tetragonal_4m"},
    {"tetragonal_4mmm"}, {"trigonal_3"},   {"trigonal_3m1"},   {"trigonal_31m"},
    {"hexagonal_6m"},  {"hexagonal_6mmm"}, {"cubic_m3"},       {"cubic_m3m"},
    {"acentric_friedel"}, {"acentric_anomalous"},
};

// The keywords of a case's control file.
std::string case_keywords(const Peer_Case& c, const std::string& extra) {
  std::string k = "CELL " + c.items.at("cell") + "\nSPGR " + c.items.at("symbol") + "\nWAVE " +
                  c.items.at("wavelength") + "\nHKL_T 0\n";
  if (c.items.at("friedel") == "0") k += "NFRDL\n";
  return k + extra;
}

// The reflection lines of the .int file after its header lines.
std::vector<std::string> int_lines(const std::string& code, std::ptrdiff_t header = 3) {
  // The min keeps the start inside the vector when the file is shorter than its header; the result
  // is then empty.
  auto l = testing::lines_of(testing::read_file(code + ".int"));
  return std::vector<std::string>(l.begin() + std::min(header, std::ssize(l)), l.end());
}

// Cuts by column and not at blanks, because fields 4 wide can touch: 10 followed by -100 is
// written as "  10-100".
Vec3I hkl_of(const std::string& line) {
  return {std::stoi(line.substr(0, 4)), std::stoi(line.substr(4, 4)), std::stoi(line.substr(8, 4))};
}

class MergeAgainstCctbx : public ::testing::TestWithParam<Merge_Case> {};

// Runs the program on files and compares both r.result and the written files with the peer's
// values. Classes are matched through Equivalence_Keys, since the two sides may pick different
// members to stand for a class.
TEST_P(MergeAgainstCctbx, MeansCountsRintAbsencesAsuAndMultiplicities) {
  const std::string name = GetParam().name;
  const Peer_Case peer = testing::load_peer_case(testing::testdata("merge/" + name + ".expected"));
  testing::Scratch_Folder dir;
  testing::write_file("obs.hkl", testing::read_file(testing::testdata("merge/" + name + ".hkl")));
  testing::write_file("m.red", testing::control_text("obs.hkl", "m", case_keywords(peer, "")));
  testing::Program_Run p;
  ASSERT_EQ(p.run("m"), 0) << p.console();
  const Nubrex_Run& r = p.r;
  const bool friedel = peer.items.at("friedel") == "1";
  EXPECT_EQ(r.table.n_refl(), std::stoi(peer.items.at("observations")));

  // Means and counts, group by group, through the classes of equivalence.
  const Equivalence_Keys keys(r.spg, friedel);
  std::map<std::int64_t, const Equivalence_Group*> ours;
  for (const Equivalence_Group& g : r.result.groups) {
    const Vec3F& h = r.table.rows[static_cast<std::size_t>(g.ini)].hkl;
    const auto k = keys.key({orbelin::math::Nint(h[0]), orbelin::math::Nint(h[1]),
                             orbelin::math::Nint(h[2])});
    // A key ignores two-theta, so this also fails when equivalents of one class lie further apart
    // than the window and are split into two groups.
    EXPECT_TRUE(ours.emplace(k, &g).second) << name << ": two groups of one class";
  }
  ASSERT_EQ(ours.size(), peer.groups.size()) << name;
  for (const auto& pg : peer.groups) {
    const auto it = ours.find(keys.key(pg.hkl));
    ASSERT_NE(it, ours.end()) << name << ": no group of " << pg.hkl[0] << " " << pg.hkl[1] << " "
                              << pg.hkl[2];
    EXPECT_EQ(it->second->n_eqv, pg.count) << name;
    // For a mean of 1000 the allowance is 0.002 + 0.0001; the fixed part keeps means near zero
    // comparable.
    EXPECT_NEAR(it->second->mean, pg.mean, 2e-6 * pg.mean + 1e-4) << name;
  }
  // The peer gives a fraction, r_internal is a percentage.
  EXPECT_NEAR(r.result.r_internal, 100.0 * std::stod(peer.items.at("r_int")), 1e-4) << name;

  // Absences: the same observations in the .rej file.
  EXPECT_EQ(r.result.n_absent, std::stoi(peer.items.at("absent"))) << name;
  // A multiset, because the same indices can be measured more than once and each rejected
  // measurement has its own line.
  std::multiset<Vec3I> rejected, expected(peer.absent.begin(), peer.absent.end());
  for (const std::string& l : testing::lines_of(testing::read_file("m.rej"))) rejected.insert(hkl_of(l));
  EXPECT_EQ(rejected, expected) << name;

  // The .int indices lie in one class each, the class of cctbx's index.
  std::set<std::int64_t> printed;
  std::set<Vec3I> distinct;
  const auto lines = int_lines("m");
  ASSERT_EQ(lines.size(), peer.groups.size());
  for (const std::string& l : lines) {
    const Vec3I h = hkl_of(l);
    printed.insert(keys.key(h));
    distinct.insert(h);
  }
  std::set<std::int64_t> peer_keys;
  for (const auto& pg : peer.groups) peer_keys.insert(keys.key(pg.hkl));
  EXPECT_EQ(printed, peer_keys) << name;
  EXPECT_EQ(distinct.size(), lines.size()) << name << ": two groups printed with one index";

  // Multiplicities of the powder output against cctbx's.
  testing::write_file("p.red", testing::control_text("obs.hkl", "p", case_keywords(peer, "POWDER\n")));
  testing::Program_Run q;
  ASSERT_EQ(q.run("p"), 0) << q.console();
  std::map<std::int64_t, int> mult;
  // The powder file is read with two header lines instead of three, and the multiplicity stands in
  // the 6 characters after the indices.
  for (const std::string& l : int_lines("p", 2)) mult[keys.key(hkl_of(l))] = std::stoi(l.substr(12, 6));
  // A class without a line in the file reads as 0 from the map and so fails here.
  for (const auto& pg : peer.groups) EXPECT_EQ(mult[keys.key(pg.hkl)], pg.multiplicity) << name;
}

INSTANTIATE_TEST_SUITE_P(LaueClasses, MergeAgainstCctbx, ::testing::ValuesIn(merge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The keys and the library's pairwise tests find the same groups.
TEST(Grouping, KeysAndPairwiseTestsAgree) {
  for (const Merge_Case& c : merge_cases) {
    const Peer_Case peer = testing::load_peer_case(testing::testdata(std::string("merge/") + c.name + ".expected"));
    testing::Scratch_Folder dir;
    testing::write_file("obs.hkl", testing::read_file(testing::testdata(std::string("merge/") + c.name + ".hkl")));
    testing::write_file("m.red", testing::control_text("obs.hkl", "m", case_keywords(peer, "")));
    testing::Program_Run p;
    ASSERT_EQ(p.run("m"), 0) << p.console();
    // A copy, since the second grouping resets p.r.result; with a reference the result would be
    // compared with itself.
    const Reduction_Result by_keys = p.r.result;
    Group_Equivalents(p.r, Grouping_Method::Pairwise_Tests);
    const Reduction_Result& by_tests = p.r.result;
    ASSERT_EQ(by_keys.groups.size(), by_tests.groups.size()) << c.name;
    for (std::size_t g = 0; g < by_keys.groups.size(); ++g) {
      const auto a = by_keys.members_of(by_keys.groups[g]);
      const auto b = by_tests.members_of(by_tests.groups[g]);
      EXPECT_EQ(std::vector<int>(a.begin(), a.end()), std::vector<int>(b.begin(), b.end()))
          << c.name << " group " << g;
      // Exact equality holds because both routes hand average() the same values in the same order,
      // so the sums round alike.
      EXPECT_EQ(by_keys.groups[g].mean, by_tests.groups[g].mean) << c.name;
    }
    EXPECT_EQ(by_keys.n_absent, by_tests.n_absent) << c.name;
  }
}

std::vector<int> members(const Reduction_Result& res, std::size_t g) {
  const auto m = res.members_of(res.groups[g]);
  return {m.begin(), m.end()};
}

// Small tables built in place.
struct Table_Run {
  Nubrex_Run r;
  std::ostringstream console;
  explicit Table_Run(const char* symbol) {
    // r points at the console of this same object, so a Table_Run must not be copied or moved once
    // built.
    r.out = &console;
    orbelin::symmetry::Set_SpaceGroup(symbol, r.spg);
    orbelin::math::Set_Tolerance(0.01f);
  }
  // Rows have to be added in ascending two-theta: group() goes straight to the grouping without
  // Order_Reflection_List, and the window scan stops at the first row out of range.
  void add(Vec3F h, float tt, float i, float s, float lambda = 0) {
    Reflection x;
    x.hkl = h;
    x.two_theta = tt;
    x.intensity = i;
    x.sigma = s;
    x.lambda_i = lambda;
    r.table.rows.push_back(x);
  }
  // The reference is to r.result, so a second call changes what the first one returned.
  const Reduction_Result& group(Grouping_Method m = Grouping_Method::Keys) {
    Group_Equivalents(r, m);
    Equivalence_Statistics(r);
    return r.result;
  }
};

TEST(Grouping, WindowsFriedelPairsAndWavelengths) {
  for (Grouping_Method m : {Grouping_Method::Keys, Grouping_Method::Pairwise_Tests}) {
    {  // no two within 0.2: one group each, R 0
      Table_Run t("P m m m");
      t.add({1, 0, 0}, 10.0f, 100, 5);
      t.add({-1, 0, 0}, 10.3f, 110, 5);
      t.add({0, 1, 0}, 10.6f, 90, 4);
      const auto& res = t.group(m);
      ASSERT_EQ(res.groups.size(), 3u);
      // For a group of one, s_mean is 4 and s_exp is 0, so the reflection keeps its own sigma.
      EXPECT_FLOAT_EQ(res.groups[2].sigma, 4.0f);
      EXPECT_EQ(res.r_internal, 0.0f);
      EXPECT_EQ(res.n_obs_with_equivalents, 0);
    }
    {  // equivalents 0.25 apart stay apart, 0.15 apart join
      Table_Run t("P m m m");
      t.add({1, 0, 0}, 10.0f, 100, 5);
      t.add({-1, 0, 0}, 10.15f, 110, 5);
      // This row is 0.1 from the member at 10.15 but 0.25 from the leader at 10.0. The leader
      // counts, so it opens a second group.
      t.add({1, 0, 0}, 10.25f, 105, 5);
      const auto& res = t.group(m);
      ASSERT_EQ(res.groups.size(), 2u);
      EXPECT_EQ(res.groups[0].n_eqv, 2);
    }
    {  // a Friedel pair of an acentric group: one group, or two without the law
      for (bool friedel : {true, false}) {
        Table_Run t("P 21 21 21");
        t.r.run.friedel = friedel;
        t.add({1, 2, 3}, 20.0f, 100, 5);
        // The rotations of this group reverse two signs at a time, so all three can be reversed
        // only through the -h R images.
        t.add({-1, -2, -3}, 20.0f, 120, 5);
        EXPECT_EQ(t.group(m).groups.size(), friedel ? 1u : 2u);
      }
    }
  }
  // The Laue layout keeps reflections of other wavelengths apart.
  Table_Run t("P m m m");
  t.r.run.data_kind = 7;
  t.add({1, 0, 0}, 0.2f, 100, 5, 1.0f);
  t.add({-1, 0, 0}, 0.2f, 110, 5, 1.2f);
  // Two-theta is the same throughout, so the wavelength decides: 1.2 is 0.2 from the leader and is
  // passed over, 1.05 is 0.05 away and joins. The scan must go on past the row that did not fit.
  t.add({1, 0, 0}, 0.2f, 105, 5, 1.05f);
  const auto& res = t.group();
  ASSERT_EQ(res.groups.size(), 2u);
  EXPECT_EQ(members(res, 0), (std::vector<int>{0, 2}));
}

TEST(Grouping, DubiousFlagsAndTheTwoSigmas) {
  struct Case {
    float i1, s1, i2, s2;
    bool stat;
    int dubious;
    // A value of -1 leaves the sigma unchecked.
    float sigma;
  };
  // Members 100 and 140 have the mean 120 and the ratio 20 / 120 = 0.17, within the warn_level the
  // run starts with; 100 and 200 give 50 / 150 = 0.33, beyond it. The last two cases differ in
  // stat_errors alone, which switches the mean of the sigmas to the propagated one.
  const Case cases[] = {
      {100, 2, 140, 2, false, 0, -1},
      {100, 2, 200, 2, false, 1, -1},
      {100, 3, 100, 4, false, 0, 3.5f},
      {100, 3, 100, 4, true, 0, 2.5f},
  };
  for (const Case& c : cases) {
    Table_Run t("P -1");
    t.r.run.stat_errors = c.stat;
    t.add({1, 0, 0}, 10.0f, c.i1, c.s1);
    t.add({-1, 0, 0}, 10.0f, c.i2, c.s2);
    const auto& res = t.group();
    ASSERT_EQ(res.groups.size(), 1u);
    EXPECT_EQ(res.groups[0].dubious, c.dubious) << c.i2;
    if (c.sigma > 0) {
      EXPECT_FLOAT_EQ(res.groups[0].sigma, c.sigma);
    }
  }
}

// A reflection joins one group only, even when a later leader would take it
// (a leader whose indices round onto its class).
TEST(Grouping, AReflectionJoinsOneGroupOnly) {
  for (Grouping_Method m : {Grouping_Method::Keys, Grouping_Method::Pairwise_Tests}) {
    Table_Run t("P m m m");
    t.add({1, 0, 0}, 10.0f, 100, 5);
    t.add({1.3f, 0, 0}, 10.05f, 500, 5);  // rounds to 1 0 0 as a leader only
    // Row 0 passes over row 1, whose indices are compared as read, and takes this one. Row 1 then
    // leads on 1 0 0 with this row in its window, but finds it already taken.
    t.add({-1, 0, 0}, 10.1f, 110, 5);
    const auto& res = t.group(m);
    ASSERT_EQ(res.groups.size(), 2u);
    EXPECT_EQ(members(res, 0), (std::vector<int>{0, 2}));
    EXPECT_EQ(members(res, 1), (std::vector<int>{1}));
    int total = 0;
    for (const auto& g : res.groups) total += g.n_eqv;
    EXPECT_EQ(total, 3);
  }
}

TEST(Grouping, EveryReflectionAbsentGivesZeroAverages) {
  Table_Run t("P 1 21/c 1");
  // In this group 0 k 0 with k odd is absent through the screw axis, and h 0 l with l odd through
  // the glide plane.
  t.add({0, 1, 0}, 10.0f, 10, 1);
  t.add({0, 3, 0}, 20.0f, 10, 1);
  t.add({1, 0, 1}, 30.0f, 10, 1);  // h0l with l odd
  const auto& res = t.group();
  EXPECT_TRUE(res.groups.empty());
  EXPECT_EQ(res.n_absent, 3);
  EXPECT_EQ(res.average_intensity, 0.0f);
  EXPECT_EQ(res.average_sigma, 0.0f);
}

// Fundamentals of a propagation-vector run are tested against the space
// group; satellites are not.
TEST(Grouping, FundamentalsOfAPropagationVectorRunAreTestedForAbsences) {
  Table_Run t("P 1 21/c 1");
  t.r.run.kvec_given = true;
  t.r.run.kvec = {0.5f, 0, 0};
  // Built by hand because Set_Up_Symmetry is not run here, and classify() needs the star.
  orbelin::reflections::Build_K_Group(t.r.run.kvec, t.r.spg, t.r.kgroup);
  t.add({0, 1, 0}, 10.0f, 10, 1);     // absent fundamental
  // Less k this is 0 1 0, which would be absent as a fundamental; its survival shows that
  // satellites skip the test.
  t.add({0.5f, 1, 0}, 12.0f, 10, 1);  // satellite
  t.add({1, 1, 0}, 14.0f, 10, 1);     // present fundamental
  const auto& res = t.group(Grouping_Method::Pairwise_Tests);
  EXPECT_EQ(res.n_absent, 1);
  ASSERT_EQ(res.groups.size(), 2u);
  EXPECT_EQ(res.groups[0].iv, 1);
  EXPECT_EQ(res.groups[0].hkl, (Vec3I{0, 1, 0}));
  EXPECT_EQ(res.groups[1].iv, 0);
}

TEST(Grouping, ProgressLines) {
  // With 250 rows the step is 100, giving 2 lines; with 6600 it is 110, giving 60. The sizes cover
  // both sides of the max in progress().
  for (int n : {250, 6600}) {
    Table_Run t("P 1");
    for (int i = 0; i < n; ++i) t.add({static_cast<float>(i + 1), 0, 0}, 0.5f * i, 10, 1);
    t.group();
    const std::string out = t.console.str();
    const int step = std::max(100, n / 60);
    int lines = 0;
    for (std::size_t at = out.find("=> Reflection:"); at != std::string::npos;
         at = out.find("=> Reflection:", at + 1))
      ++lines;
    EXPECT_EQ(lines, n / step) << n;
    EXPECT_NE(out.find("=> Reflection:" + orbelin::text::Write_I(step, 10)), std::string::npos);
  }
}

}  // namespace
}  // namespace tools::nubrex
