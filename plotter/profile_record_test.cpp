/*
 * Checks the record operations on patterns and records built in memory, without reading files. The
 * cases concentrate on what is easily lost in a change: the members a reset must keep, the
 * presence flags a copy must carry over, the fixed split of the kind text and the joint movement
 * of both records in a sort.
 */
#include "plotter/profile_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace plotter {
namespace {

// Fills members on both sides of the reset: title, scat_var and conversion must be cleared, kind
// and x_legend must survive.
Diffraction_Pattern Pattern_With_Arrays(int n) {
  Diffraction_Pattern p;
  orbelin::patterns::Allocate_Diffraction_Pattern(p, n);
  p.title = "t";
  p.scat_var = "2theta";
  p.kind = "xrays_cw";
  p.x_legend = "2theta";
  p.conversion = {1.5f, 1.6f, 0.5f, 1.3f, 0.0f};
  return p;
}

TEST(ProfileRecord, ResetOfAPatternKeepsItsStatusArrayAndDescriptiveTexts) {
  Diffraction_Pattern p = Pattern_With_Arrays(4);
  Init_Diffraction_Pattern(p);
  EXPECT_TRUE(p.title.empty());
  EXPECT_TRUE(p.scat_var.empty());
  EXPECT_EQ(p.n_points, 0);
  EXPECT_TRUE(p.x.empty() && p.y.empty() && p.ycalc.empty() && p.sigma.empty() && p.background.empty());
  EXPECT_FALSE(p.x_allocated || p.ycalc_allocated || p.sigma_allocated || p.background_allocated);
  EXPECT_EQ(p.conversion[0], 0.0f);
  // The status array keeps its old length although n_points is now 0.
  EXPECT_EQ(p.status.size(), 4u);
  EXPECT_TRUE(p.status_allocated);
  EXPECT_EQ(p.kind, "xrays_cw");
  EXPECT_EQ(p.x_legend, "2theta");
}

TEST(ProfileRecord, CopiesTakeTheSourcesArraysAndPresenceExactly) {
  Diffraction_Pattern source;
  orbelin::patterns::Allocate_Diffraction_Pattern(source, 3);
  source.sigma.clear();
  source.ycalc.clear();
  source.sigma_allocated = source.ycalc_allocated = false;
  // The target starts longer and with more arrays than the source, so anything left over from it
  // would show.
  Diffraction_Pattern target = Pattern_With_Arrays(7);
  Copy_Diffraction_Pattern(source, target);
  EXPECT_EQ(target.x.size(), 3u);
  EXPECT_TRUE(target.sigma.empty());
  EXPECT_FALSE(target.ycalc_allocated);
  // Writing to the copy must not reach the source, which proves that the arrays are not shared.
  target.x[0] = 9;
  EXPECT_EQ(source.x[0], 0.0f);

  Profile_File_Record a;
  a.file_name = "a.prf";
  a.refl_pos = std::vector<float>{1, 2};
  a.nexcl = 1;
  a.excl_max[0] = 3;
  Profile_File_Record b;
  // An array present only in the target has to become absent, not stay behind.
  b.refl_label = std::vector<std::string>{"x"};
  Copy_Profile_File_Record(a, b);
  EXPECT_EQ(b, a);
  EXPECT_FALSE(b.refl_label.has_value());
}

TEST(ProfileRecord, ResetRecordIsEmptyAndKindKeepsItsTwoFields) {
  Profile_File_Record r;
  Set_Profile_Kind(r, "DATA", "XYSIGMA");
  EXPECT_EQ(r.file_kind, "DATA      XYSIGMA");
  EXPECT_EQ(Profile_Kind(r), "DATA");
  EXPECT_EQ(Profile_Format(r), "XYSIGMA");
  r.nexcl = 2;
  r.excl_min[1] = 4;
  r.refl_code = std::vector<int>{1};
  Init_Profile_File_Record(r);
  EXPECT_EQ(r, Profile_File_Record{});
  EXPECT_EQ(r.excl_min[1], 0.0f);
}

TEST(ProfileRecord, SortMovesBothRecordsStablyByOrder) {
  struct Case {
    int order;
    std::vector<float> values;
    std::vector<std::string> names;  // of profiles a, b, c after the sort
  };
  // In the third case a and b tie at 2 and must stay in that order behind c; orders 0 and 3 must
  // change nothing.
  const Case cases[] = {
      {1, {3, 1, 2}, {"b", "c", "a"}},
      {2, {3, 1, 2}, {"a", "c", "b"}},
      {1, {2, 2, 1}, {"c", "a", "b"}},
      {0, {3, 1, 2}, {"a", "b", "c"}},
      {3, {3, 1, 2}, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    std::vector<Diffraction_Pattern> patterns(3);
    std::vector<Profile_File_Record> records(3);
    for (int i = 0; i < 3; ++i) {
      records[static_cast<std::size_t>(i)].file_name = std::string(1, static_cast<char>('a' + i));
      // Title and file name carry the same letter, so a pattern separated from its record is
      // detected.
      patterns[static_cast<std::size_t>(i)].title = records[static_cast<std::size_t>(i)].file_name;
    }
    std::vector<float> values = c.values;
    Sort_Profiles_by_Value(c.order, values, patterns, records);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(records[i].file_name, c.names[i]) << c.order;
      EXPECT_EQ(patterns[i].title, c.names[i]);
    }
  }
}

}  // namespace
}  // namespace plotter
