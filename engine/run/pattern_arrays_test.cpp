#include "engine/run/pattern_arrays.h"

#include <gtest/gtest.h>

#include "engine/run/allocation.h"
#include "engine/run/pattern_columns_test.h"
#include "engine/run/table_schema.h"
#include "engine/run/test_support_test.h"

namespace engine::run {
namespace {

using testing::Captured_Context;

// A context with npatt patterns and small arrays whose every element is
// told apart.
struct Loaded {
  Captured_Context cc;
  explicit Loaded(int npatt) {
    cc.rc.Dims = {40, 30, 5, 8};
    cc.rc.Model.NPATT = npatt;
    Allocate_Refinement_Arrays(cc.rc);
    testing::Mark_Pattern_Arrays(cc.rc.Arrays);
  }
  Run_Context& rc() { return cc.rc; }
};

TEST(PatternArrays, TheSchemaListsEveryPatternArray) {
  EXPECT_EQ(testing::Visited_Pattern_Arrays(), testing::Schema_Pattern_Arrays());
  // The counted bytes of the allocation are the schema's.
  Captured_Context cc;
  cc.rc.Model.NPATT = 1;
  Allocate_Refinement_Arrays(cc.rc);
  EXPECT_EQ(cc.rc.Memory_Total, 12506813);
  EXPECT_EQ(Work_Array_Bytes(cc.rc), cc.rc.Memory_Total);
}

// Every resize keeps the columns of the patterns that stay bit for bit, and
// the count moves with the arrays.
TEST(PatternArrays, ResizeMovesWholeColumns) {
  struct Case {
    int npatt;
    bool increase;
    int ip;
    std::vector<int> sources;  // the old column of each new one
  } cases[] = {
      {3, false, 1, {1, 2}}, {3, false, 2, {0, 2}}, {3, false, 3, {0, 1}},
      {2, false, 1, {1}},    {2, false, 2, {0}},    {1, true, 0, {0, -1}},
      {2, true, 0, {0, 1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.npatt) + (c.increase ? " +1" : " -" + std::to_string(c.ip)));
    Loaded l(c.npatt);
    const auto before = testing::Pattern_Columns(l.rc().Arrays);
    const auto code_ph = l.rc().Arrays.Code_ph.data;
    const auto mhv = l.rc().Arrays.Mhv.data;
    const long long bytes = l.rc().Memory_Total;
    ASSERT_TRUE(c.increase ? Increase_Patterns(l.rc()) : Decrease_Patterns(l.rc(), c.ip));
    EXPECT_EQ(l.rc().Model.NPATT, c.npatt);  // the caller's to set
    testing::Expect_Columns_Moved(before, testing::Pattern_Columns(l.rc().Arrays), c.sources);
    EXPECT_EQ(l.rc().Arrays.Code_ph.data, code_ph);
    EXPECT_EQ(l.rc().Arrays.Mhv.data, mhv);
    EXPECT_EQ(l.rc().Memory_Total, Work_Array_Bytes(l.rc()));
    // A pattern column counts 165 bytes per reflection slot, 24 per point
    // and 25 for WGHT; VAR's 4 per point only while it has more than two.
    const int n_new = static_cast<int>(c.sources.size());
    const long long column = 165LL * 30 + 24LL * 40 + 25;
    const long long var = (std::max(n_new, 2) - std::max(c.npatt, 2)) * 4LL * 40;
    EXPECT_EQ(l.rc().Memory_Total - bytes, (n_new - c.npatt) * column + var);
    EXPECT_EQ(l.cc.text(), "");
  }
}

TEST(PatternArrays, RefusalsChangeNothing) {
  struct Case {
    int npatt;
    bool increase;
    int ip;
    const char* message;
  } cases[] = {
      {1, false, 1, " => Error decreasing the number of Patterns. You have 0 Patterns to delete!\n"},
      {3, false, 4, " => Error decreasing the number of Patterns. Pattern 4 is not one of the 3 patterns\n"},
      {3, false, 0, " => Error decreasing the number of Patterns. Pattern 0 is not one of the 3 patterns\n"},
      {80, true, 0,
       " => Error increasing the number of Patterns. You have the maximum possible!\n"
       " => 80 patterns loaded, the limit is 80\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Loaded l(c.npatt);
    const auto before = testing::Pattern_Columns(l.rc().Arrays);
    const long long bytes = l.rc().Memory_Total;
    EXPECT_FALSE(c.increase ? Increase_Patterns(l.rc()) : Decrease_Patterns(l.rc(), c.ip));
    EXPECT_EQ(l.cc.text(), c.message);
    EXPECT_EQ(l.rc().Memory_Total, bytes);
    const auto after = testing::Pattern_Columns(l.rc().Arrays);
    for (std::size_t a = 0; a < before.size(); ++a)
      EXPECT_TRUE(after[a].cols == before[a].cols) << before[a].name;
  }
}

// An allocation that fails part-way through the new arrays leaves every
// array, NPATT and the count as they were, and says so.
TEST(PatternArrays, FailedAllocationKeepsEveryPattern) {
  for (const bool increase : {true, false}) {
    Loaded l(3);
    const auto before = testing::Pattern_Columns(l.rc().Arrays);
    const long long bytes = l.rc().Memory_Total;
    // Room for the first few new arrays only.
    l.rc().Memory_Limit = bytes + 3 * 30 * 4;
    EXPECT_FALSE(increase ? Increase_Patterns(l.rc()) : Decrease_Patterns(l.rc(), 2));
    EXPECT_EQ(l.rc().Model.NPATT, 3);
    EXPECT_EQ(l.rc().Memory_Total, bytes);
    const auto after = testing::Pattern_Columns(l.rc().Arrays);
    for (std::size_t a = 0; a < before.size(); ++a)
      EXPECT_TRUE(after[a].cols == before[a].cols) << before[a].name;
    EXPECT_NE(l.cc.text().find(" => Error Allocating the incremented Pattern Arrays\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace engine::run
