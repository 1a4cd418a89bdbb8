/*
 * Checks the unique and full reflection lists against reference counts and a reference file, then
 * against properties that must hold for chosen cells and groups. Unique lists are tied to full
 * ones through Mult: summed over the sets of equivalents it must give the length of the full list.
 * The generators return their count in n, which Generate_Refl_Set_Sorted also reads as the
 * capacity, so n has to be set again before each such call. Refusals are reported in the shared
 * Reflections_Error, which is cleared before each case that examines it.
 */
#include "orbelin/reflections/reflection_generation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "orbelin/reflections/reciprocal_asu.h"
#include "orbelin/reflections/reference_settings_test_support.h"
#include "orbelin/reflections/reflection_conditions.h"

namespace orbelin::reflections {
namespace {

using testing::Cell;
using testing::Group;

TEST(ReflectionGeneration, ListLengthsOfEverySettingAgreeWithTheReference) {
  for (const auto& r : testing::Reference_Settings()) {
    const Spg_Record spg = testing::Group_From_Hall(r.hall);
    const Cell_Type cell = Cell(r.lengths, r.angles);
    // sin(theta)/lambda is 1/(2d), so the smallest spacing gives the upper limit: d_min = 1
    // becomes 0.5.
    const float smax = static_cast<float>(0.5 / r.d_min);
    // The list is cut at its size, so it must be longer than the longest reference list or the
    // counts below would disagree.
    std::vector<Hkl_Record> list(5000);
    int n = 0;
    Generate_Hkl_List(cell, spg, true, 0.0f, smax, n, list);
    ASSERT_EQ(n, r.n_friedel) << r.hall;
    int total = 0;
    // Each reflection belongs to one set of equivalents, so the multiplicities of the unique list
    // add up to the full list.
    for (int i = 0; i < n; ++i) total += list[static_cast<std::size_t>(i)].Mult;
    ASSERT_EQ(total, r.n_full) << r.hall;
    Generate_Hkl_List(cell, spg, false, 0.0f, smax, n, list);
    // The count stays the same because friedel enters the search through Hkl_Mult alone; it
    // changes Mult and not which indices are kept.
    ASSERT_EQ(n, r.n_friedel) << r.hall;
    // Without Friedel's law a unique reflection whose Friedel mate is not
    // one of its equivalents stands for two sets of equivalents, each of
    // Mult reflections.
    const bool centric = spg.Centre_Code != 1;
    int anomalous = 0;
    total = 0;
    for (int i = 0; i < n; ++i) {
      const Hkl_Record& rec = list[static_cast<std::size_t>(i)];
      const Vec3I minus{-rec.H[0], -rec.H[1], -rec.H[2]};
      // In P 1, for example, h and -h are not equivalent: the record has Mult 1 and counts as two
      // sets, which adds the same 2 to the total as one record of Mult 2 under Friedel's law.
      const int sets = (centric || Hkl_Equiv(rec.H, minus, spg)) ? 1 : 2;
      anomalous += sets;
      total += sets * rec.Mult;
    }
    ASSERT_EQ(anomalous, r.n_anomalous) << r.hall;
    ASSERT_EQ(total, r.n_full) << r.hall;
    int full = 0;
    std::vector<Hkl_Record> all(20000);
    Generate_Hkl_All(cell, spg, 0.0f, smax, full, all);
    ASSERT_EQ(full, r.n_full) << r.hall;
  }
}

struct Listed {
  std::string hall;
  Vec3F lengths{}, angles{};
  double d_min = 0.0;
  // Each row is h k l, then the multiplicity and the d-spacing.
  std::vector<std::pair<Vec3I, std::pair<int, double>>> rows;
};

// Reads blocks that open with "setting ", followed by the Hall symbol, the six cell parameters and
// d_min separated by tabs; the lines after it are rows of h k l, multiplicity and d until the next
// setting. Rows before the first setting are skipped. A file that cannot be opened gives an empty
// list, which the caller catches by its size.
std::vector<Listed> Unique_Lists() {
  std::vector<Listed> out;
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/unique_lists.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("setting ", 0) == 0) {
      std::stringstream ss(line.substr(8));
      Listed l;
      // Read up to the tab because a Hall symbol can itself contain blanks.
      std::getline(ss, l.hall, '\t');
      std::string cell;
      std::getline(ss, cell, '\t');
      std::stringstream cs(cell);
      cs >> l.lengths[0] >> l.lengths[1] >> l.lengths[2] >> l.angles[0] >> l.angles[1] >>
          l.angles[2];
      ss >> l.d_min;
      out.push_back(l);
    } else if (!out.empty()) {
      std::stringstream ss(line);
      Vec3I h{};
      int m = 0;
      double d = 0;
      ss >> h[0] >> h[1] >> h[2] >> m >> d;
      out.back().rows.push_back({h, {m, d}});
    }
  }
  return out;
}

TEST(ReflectionGeneration, SortedListsMatchTheReferenceReflectionByReflection) {
  const std::vector<Listed> lists = Unique_Lists();
  ASSERT_GE(lists.size(), 8u);
  for (const Listed& ref : lists) {
    const Spg_Record spg = testing::Group_From_Hall(ref.hall);
    const Cell_Type cell = Cell(ref.lengths, ref.angles);
    Refl_Set set;
    int n = 10000;
    // As d-spacings the limits need no fixed order: the larger, 100, gives smin = 0.005 and d_min
    // gives smax.
    Generate_Refl_Set_Sorted(cell, spg, true, static_cast<float>(ref.d_min), 100.0f, "R", n, set);
    ASSERT_EQ(n, static_cast<int>(ref.rows.size())) << ref.hall;
    ASSERT_EQ(set.NRef, n);
    // A reference row can be taken once. With the equal lengths checked above, this makes the
    // match one to one, so a duplicated reflection fails.
    std::vector<bool> used(ref.rows.size(), false);
    for (int i = 0; i < n; ++i) {
      const Refl_Record& r = set.Ref[static_cast<std::size_t>(i)];
      if (i > 0) {
        ASSERT_GE(r.S, set.Ref[static_cast<std::size_t>(i - 1)].S);
      }
      bool matched = false;
      for (std::size_t j = 0; j < ref.rows.size() && !matched; ++j) {
        // Compared as equivalents, not as equal indices, since the reference may have chosen
        // another member of the same set.
        if (used[j] || !Hkl_Equiv(r.H, ref.rows[j].first, spg, true)) continue;
        used[j] = matched = true;
        EXPECT_EQ(r.Mult, ref.rows[j].second.first) << ref.hall;
        // The tolerance is relative, 2e-6 of d, so that large and small spacings are held to the
        // same precision.
        EXPECT_NEAR(0.5 / r.S, ref.rows[j].second.second, 2e-6 * ref.rows[j].second.second)
            << ref.hall;
      }
      EXPECT_TRUE(matched) << ref.hall << " " << r.H[0] << " " << r.H[1] << " " << r.H[2];
      EXPECT_EQ(r.Fo, 0.0f);
    }
  }
}

TEST(ReflectionGeneration, EstimateOfTheListLength) {
  // 8 * 0.5^3 * 1.05 = 1.05, times 4 pi / 3 * 1000 gives 4398.2, cut to 4398. With mult 8 it is 2
  // * 4398 / 8 = 1099.5, cut to 1099; a mult of 0 is taken as 1.
  EXPECT_EQ(Estimate_Reflection_Count(0.5f, 1000.0f), 4398);
  EXPECT_EQ(Estimate_Reflection_Count(0.5f, 1000.0f, std::nullopt, 8), 1099);
  EXPECT_EQ(Estimate_Reflection_Count(0.5f, 1000.0f, std::nullopt, 0), 2 * 4398);
  EXPECT_LT(Estimate_Reflection_Count(0.5f, 1000.0f, 0.25f), 4398);
  // A count beyond the integer range (with or without mult) saturates.
  EXPECT_EQ(Estimate_Reflection_Count(10.0f, 1.0e6f), std::numeric_limits<int>::max());
  // The count is clamped before mult is applied, so 2 * max / 2 is again the largest integer.
  EXPECT_EQ(Estimate_Reflection_Count(10.0f, 1.0e6f, std::nullopt, 2),
            std::numeric_limits<int>::max());
}

TEST(ReflectionGeneration, TriclinicUniqueAndFullLists) {
  const Cell_Type cell = Cell({5.0f, 6.0f, 7.0f}, {80.0f, 95.0f, 105.0f});
  const Spg_Record p1 = Group("P 1");
  std::vector<Hkl_Record> list(2000);
  int n = 0;
  for (bool friedel : {false, true}) {
    Generate_Hkl_List(cell, p1, friedel, 0.0f, 0.4f, n, list);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
      const Vec3I& h = list[static_cast<std::size_t>(i)].H;
      // One half of reciprocal space: of h and -h exactly one passes, with the plane l = 0 and the
      // row 0 k 0 split in the same way.
      EXPECT_TRUE(h[2] > 0 || (h[2] == 0 && h[0] > 0) || (h[2] == 0 && h[0] == 0 && h[1] > 0));
      EXPECT_EQ(list[static_cast<std::size_t>(i)].Mult, friedel ? 2 : 1);
    }
  }
  Refl_Set full;
  Generate_Refl_Set(cell, p1, 0.0f, 0.4f, n, full);
  // The full list holds both h and -h, the unique one a single member of the pair, hence the
  // factor 2.
  EXPECT_EQ(
      n, 2 * [&] {
        int u = 0;
        Generate_Hkl_List(cell, p1, true, 0.0f, 0.4f, u, list);
        return u;
      }());
  // Default order: l runs fastest, h slowest.
  ASSERT_GE(full.NRef, 2);
  EXPECT_EQ(full.Ref[0].H[0], full.Ref[1].H[0]);
  EXPECT_EQ(full.Ref[0].H[1], full.Ref[1].H[1]);
  EXPECT_EQ(full.Ref[0].H[2] + 1, full.Ref[1].H[2]);
  for (const Refl_Record& r : full.Ref) EXPECT_EQ(r.Mult, 1);
  // Order 3 2 1 reversed: h fastest.
  std::vector<Hkl_Record> all(2000);
  // The first entry names the innermost loop, so 1 2 3 makes h the fastest index.
  Generate_Hkl_All(cell, p1, 0.0f, 0.4f, n, all, Vec3I{1, 2, 3});
  EXPECT_EQ(all[0].H[0] + 1, all[1].H[0]);
  // Limits restrict the box.
  Generate_Hkl_All(cell, p1, 0.0f, 0.4f, n, all, std::nullopt,
                   std::array<int, 6>{0, 0, 0, 1, 1, 1});
  // Indices 0 and 1 on each axis make 8 points, less 0 0 0, which is never listed.
  EXPECT_EQ(n, 7);
  // smin above smax gives nothing in the full generators...
  Generate_Hkl_All(cell, p1, 0.4f, 0.1f, n, all);
  EXPECT_EQ(n, 0);
  // ...and is swapped in the unique ones.
  int swapped = 0, straight = 0;
  // The unique generator orders s1 and s2 itself, so both calls search the same shell.
  Generate_Hkl_List(cell, p1, true, 0.4f, 0.1f, swapped, list);
  Generate_Hkl_List(cell, p1, true, 0.1f, 0.4f, straight, list);
  EXPECT_EQ(swapped, straight);
}

TEST(ReflectionGeneration, BadCellsLimitsAndBoxesAreRefused) {
  // A cell with a NaN angle (built anyway, field by field, as a caller that
  // ignores the cell's error would hold it), a cell of b = 0, NaN limits and
  // boxes too large to search: no reflection and Reflections_Error set.
  const Spg_Record fd3m = Group("F d -3 m");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Cell_Type nan_cell = Cell({8.0f, 8.0f, 8.0f}, {90.0f, 90.0f, 90.0f});
  nan_cell.Angles[2] = nan;
  nan_cell.Volume = nan;
  nan_cell.Rec_Lengths[0] = nan;
  Cell_Type flat;
  Build_Crystal_Cell({8.0f, 0.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, flat);
  const Cell_Type good = Cell({1.0f, 1.0f, 1.0f}, {90.0f, 90.0f, 90.0f});
  struct Case {
    const Cell_Type* cell;
    float smin, smax;
  };
  // The last limit fails on size: 2 * 1 * 6e8 + 1 is above the 1e8 allowed along an axis. The
  // other cases fail on the cell or on a limit that is not finite.
  for (const Case& c : {Case{&nan_cell, 0.0f, 2.0f}, Case{&flat, 0.0f, 2.0f},
                        Case{&good, 0.0f, nan}, Case{&good, nan, 0.5f},
                        Case{&good, 0.0f, 6.0e8f}}) {
    std::vector<Hkl_Record> list(100);
    // Starts at -1 so that a return without setting n would show.
    int n = -1;
    Init_Err_Reflections();
    Generate_Hkl_List(*c.cell, fd3m, true, c.smin, c.smax, n, list);
    EXPECT_EQ(n, 0) << c.smax;
    EXPECT_TRUE(Reflections_Error.flag) << c.smax;
    // The capacity must be at least 1 here: with 0 the search returns before it looks at the cell,
    // and a bad cell would raise no error.
    n = 100;
    Init_Err_Reflections();
    Refl_Set sorted;
    Generate_Refl_Set_Sorted(*c.cell, fd3m, true, c.smin, c.smax, "s", n, sorted);
    EXPECT_EQ(n, 0) << c.smax;
    EXPECT_TRUE(Reflections_Error.flag) << c.smax;
  }
  // The full set counts the box in 64 bits: 4001³ points at a = 1 A and
  // smax = 1000 are more than a set can hold.
  for (const Case& c : {Case{&nan_cell, 0.0f, 2.0f}, Case{&flat, 0.0f, 2.0f},
                        Case{&good, 0.0f, nan}, Case{&good, 0.0f, 6.0e8f},
                        Case{&good, 0.0f, 1000.0f}}) {
    int n = -1;
    Init_Err_Reflections();
    Refl_Set set;
    Generate_Refl_Set(*c.cell, fd3m, c.smin, c.smax, n, set);
    EXPECT_EQ(n, 0) << c.smax;
    // The set is emptied before the checks run, so a refusal leaves no earlier reflections in it.
    EXPECT_EQ(set.NRef, 0) << c.smax;
    EXPECT_TRUE(Reflections_Error.flag) << c.smax;
  }
}

TEST(ReflectionGeneration, CentringAndCubicRepresentatives) {
  const Cell_Type cubic = Cell({6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f});
  std::vector<Hkl_Record> list(500);
  int n = 0;
  Generate_Hkl_Sorted(cubic, Group("I m -3 m"), true, 0.0f, 0.6f, "s", n, list);
  ASSERT_GT(n, 0);
  for (int i = 0; i < n; ++i) {
    const Vec3I& h = list[static_cast<std::size_t>(i)].H;
    EXPECT_EQ((h[0] + h[1] + h[2]) % 2, 0);
    // placeholder
    EXPECT_TRUE(h[0] >= h[1] && h[1] >= h[2] && h[2] >= 0);
  }
  // Returns the multiplicity of 2 0 0, or -1 when it is not listed. The list is sorted by S, so a
  // wrongly kept 1 0 0 (S = 1/12) would come before 2 0 0 (S = 1/6) and be met before the return.
  auto mult_200 = [&](const char* symbol, bool friedel) {
    Generate_Hkl_Sorted(cubic, Group(symbol), friedel, 0.0f, 0.3f, "s", n, list);
    for (int i = 0; i < n; ++i) {
      const Hkl_Record& r = list[static_cast<std::size_t>(i)];
      EXPECT_NE(r.H, (Vec3I{1, 0, 0})) << symbol;
      if (r.H == Vec3I{2, 0, 0}) return r.Mult;
    }
    return -1;
  };
  // The six are 2 0 0, 0 2 0, 0 0 2 and their negatives. The group already relates 2 0 0 to -2 0
  // 0, so Friedel's law adds none.
  EXPECT_EQ(mult_200("F m -3 m", false), 6);
  EXPECT_EQ(mult_200("F m -3 m", true), 6);
  // The two-fold axes of 4 3 2 (and of 2 3) map 2 0 0 onto -2 0 0.
  EXPECT_EQ(mult_200("F 4 3 2", false), 6);
  EXPECT_EQ(mult_200("F 2 3", false), 6);
}

TEST(ReflectionGeneration, DSpacingLimitsSortingAndCapacity) {
  const Cell_Type cell = Cell({5.1f, 6.3f, 7.2f}, {90.0f, 90.0f, 90.0f});
  const Spg_Record spg = Group("P b c a");
  std::vector<Refl_Record> refl(3000);
  int n = 0;
  Generate_Refl_Array_Sorted(cell, spg, true, 10.0f, 1.0f, "r", n, refl);
  // More than 25 reflections make sure that the capacity of 10 used further down really cuts the
  // list.
  ASSERT_GT(n, 25);
  for (int i = 0; i < n; ++i) {
    // The spacings 10 and 1 become S limits of 0.05 and 0.5. The bounds are exact because a
    // reflection is kept on the same comparison of its stored S.
    EXPECT_GE(refl[static_cast<std::size_t>(i)].S, 0.05f);
    EXPECT_LE(refl[static_cast<std::size_t>(i)].S, 0.5f);
    if (i > 0) {
      EXPECT_GE(refl[static_cast<std::size_t>(i)].S, refl[static_cast<std::size_t>(i - 1)].S);
    }
  }
  // Search order with no_sort: h outermost, l innermost.
  std::vector<Hkl_Record> unsorted(3000);
  int nu = 0;
  Generate_Hkl_Sorted(cell, spg, true, 10.0f, 1.0f, "R", nu, unsorted, true);
  ASSERT_EQ(nu, n);
  for (int i = 1; i < nu; ++i)
    EXPECT_LT(unsorted[static_cast<std::size_t>(i - 1)].H, unsorted[static_cast<std::size_t>(i)].H);
  // A capacity of 10: the first ten of the search, then sorted.
  std::vector<Hkl_Record> ten(10);
  // The cut comes before the sort, so these are the ten found first, not the ten of smallest S.
  Generate_Hkl_Sorted(cell, spg, true, 10.0f, 1.0f, "R", n, ten);
  EXPECT_EQ(n, 10);
  std::vector<Vec3I> first(10), got(10);
  for (int i = 0; i < 10; ++i) {
    first[static_cast<std::size_t>(i)] = unsorted[static_cast<std::size_t>(i)].H;
    got[static_cast<std::size_t>(i)] = ten[static_cast<std::size_t>(i)].H;
  }
  // One list is in search order and the other in order of S; sorting both by index leaves just the
  // membership to compare.
  std::sort(first.begin(), first.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(first, got);
  Refl_Set set;
  n = 10;
  Generate_Refl_Set_Sorted(cell, spg, true, 10.0f, 1.0f, "R", n, set);
  EXPECT_EQ(n, 10);
  EXPECT_EQ(set.NRef, 10);
  // A capacity below 1 counts as 0, and the ten reflections left from the previous call must be
  // gone.
  n = -3;
  Generate_Refl_Set_Sorted(cell, spg, true, 10.0f, 1.0f, "R", n, set);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(set.Ref.empty());
  // A d-spacing limit of zero has no sin(theta)/lambda: nothing is generated.
  std::vector<Hkl_Record> list(100);
  Generate_Hkl_Sorted(cell, spg, true, 0.0f, 1.0f, "R", n, list);
  EXPECT_EQ(n, 0);
  std::vector<Hkl_Record> none;
  // An empty destination is a capacity of 0, so the search ends before any record is written.
  Generate_Hkl_List(cell, spg, true, 0.0f, 0.5f, n, none);
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace orbelin::reflections
