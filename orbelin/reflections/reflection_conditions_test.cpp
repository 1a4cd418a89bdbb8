/*
 * Runs the absence test and the condition writers against known results. A table of reference
 * settings checks Is_Hkl_Absent index by index. The writers are checked by the row numbers they
 * print for typical groups and by the exact text of a block, and Search_Extinction_Rules must
 * return the lines of the stream output with trailing blanks removed. The writers share the
 * module's single table of condition texts, so that state carries over from one test to the next.
 */
#include "orbelin/reflections/reflection_conditions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orbelin/math/scratch_folder_test.h"
#include "orbelin/reflections/reference_settings_test_support.h"

namespace orbelin::reflections {
namespace {

using testing::Group;

TEST(ReflectionConditions, AbsencesOfEverySettingAgreeWithTheReference) {
  const auto& rows = testing::Reference_Settings();
  // Without this bound a missing or shortened table would let the loop pass after comparing little
  // or nothing.
  ASSERT_GE(rows.size(), 600u);
  for (const auto& r : rows) {
    const symmetry::Spg_Record spg = testing::Group_From_Hall(r.hall);
    ASSERT_GT(spg.Multiplicity, 0) << r.hall;
    // Both signs up to 6 give 2197 triples per setting, and 6 reaches the longest screw condition:
    // under l = 6n, 0 0 6 is present while 0 0 1 to 0 0 5 are absent.
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l)
          ASSERT_EQ(Is_Hkl_Absent({h, k, l}, spg), r.Absent(h, k, l))
              << r.hall << " " << h << " " << k << " " << l;
  }
}

TEST(ReflectionConditions, GroupWithoutOperatorsHasNoAbsence) {
  symmetry::Spg_Record empty;
  EXPECT_FALSE(Is_Hkl_Absent({1, 0, 0}, empty));
  std::ostringstream out;
  Write_Serial_Conditions(empty, &out);
  EXPECT_EQ(out.str(), "  \n  >>> Serial reflections conditions for screw axes:\n " +
                           std::string(51, '-') +
                           "\n  \n      =====>>> no serial reflection condition\n");
}

// The row numbers of the condition lines of a block.
std::vector<int> Rows(const std::string& block) {
  std::vector<int> rows;
  std::istringstream in(block);
  std::string line;
  // A condition line starts with five blanks and #, then a row number two characters wide: "     #
  // 4: " yields " 4", which stoi reads as 4. Headings, dashes and the no-condition message do not
  // match.
  while (std::getline(in, line))
    if (line.rfind("     #", 0) == 0) rows.push_back(std::stoi(line.substr(6, 2)));
  return rows;
}

// Row numbers in the order the writer prints them; the vectors are compared whole, so a changed
// order fails as well.
struct Expected {
  const char* symbol;
  std::vector<int> integral, zonal, serial;
};

// Some groups work as pairs. P b c a and P 21 21 21 both have 2-sub-1 axes along a, b and c, but
// the glides of the first already imply the row absences, so its serial list is empty. P 61
// includes the rows of P 63 2 2 (52) and P 31 (53, 54), because l = 6n satisfies l = 2n and l = 3n
// too.
TEST(ReflectionConditions, ConditionsOfTypicalGroups) {
  const std::vector<Expected> cases = {
      {"P 1", {}, {}, {}},
      {"C 1 2/c 1", {1}, {7, 11, 12, 13, 17}, {}},
      {"F m -3 m", {1, 2, 3, 5}, {7, 8, 9, 11, 12, 13, 15, 16, 17}, {}},
      // The row absences of the centring lie in its zonal n conditions.
      {"I 2 2 2", {4}, {9, 13, 17, 25, 26, 27}, {}},
      // The c-glide explains the 0 0 l absences: no screw axis along c.
      {"P 1 21/c 1", {}, {12}, {44}},
      {"P b c a", {}, {7, 12, 15}, {}},
      {"P 21 21 21", {}, {}, {40, 44, 48}},
      {"P 41 2 2", {}, {}, {49, 50, 51}},
      {"P 61", {}, {}, {52, 53, 54, 55, 56, 57, 58}},
      {"P 31", {}, {}, {53, 54}},
      // The trigonal c-glide explains 0 0 0 l, l = 2n: no 6-sub-3 axis.
      {"P 3 1 c", {}, {22, 23, 24, 25}, {}},
      {"P 63/m m c", {}, {22, 23, 24, 25}, {}},
      {"P 63 2 2", {}, {}, {52}},
      {"R -3 c", {6}, {19, 20, 21}, {53, 54}},
  };
  for (const Expected& c : cases) {
    const symmetry::Spg_Record spg = Group(c.symbol);
    ASSERT_FALSE(symmetry::Symm_Error.flag) << c.symbol;
    std::ostringstream i, z, s;
    Write_Integral_Conditions(spg, &i);
    Write_Zonal_Conditions(spg, &z);
    Write_Serial_Conditions(spg, &s);
    EXPECT_EQ(Rows(i.str()), c.integral) << c.symbol << "\n" << i.str();
    EXPECT_EQ(Rows(z.str()), c.zonal) << c.symbol << "\n" << z.str();
    EXPECT_EQ(Rows(s.str()), c.serial) << c.symbol << "\n" << s.str();
  }
}

TEST(ReflectionConditions, LayoutOfTheBlocks) {
  std::ostringstream out;
  Write_Integral_Conditions(Group("I 2 2 2"), &out);
  // The condition text has 36 characters; the 44 blanks fill it to Condition_Text_Length, 80,
  // although the table stores it without them.
  EXPECT_EQ(out.str(), "  \n  >>> Integral reflections conditions for centred lattices:\n " +
                           std::string(58, '-') + "\n  \n     # 4: " +
                           "(h k l)  h+k+l=2n : body centred (I)" + std::string(44, ' ') + "\n");
  std::ostringstream z;
  Write_Zonal_Conditions(Group("P 1"), &z);
  EXPECT_EQ(z.str(), "  \n  >>> Zonal reflections conditions for glide planes:\n " +
                         std::string(51, '-') +
                         "\n  \n      =====>>> no zonal reflection condition\n");
  // No stream: nothing written, but the texts are built.
  Write_Zonal_Conditions(Group("P 1"));
  EXPECT_TRUE(Reflection_Condition_Texts.Built);
  // Row r sits at index r - 1, so this is row 29, a zonal one.
  EXPECT_EQ(Reflection_Condition_Texts.Text[28],
            "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)");
}

TEST(ReflectionConditions, SearchReturnsTheLinesInMemoryAndLeavesFilesAlone) {
  const math::testing::Scratch_Folder scratch;
  const std::filesystem::path dir = scratch.path();
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  { std::ofstream("search_extin_xyx.tmp") << "user data\n"; }
  // Filled beforehand so that the elements past count are seen to be emptied, not merely left
  // empty.
  std::vector<std::string> lines(100, "old text");
  int count = 0;
  Search_Extinction_Rules(Group("P 1"), count, lines);
  std::ifstream kept("search_extin_xyx.tmp");
  std::string content;
  std::getline(kept, content);
  // Restored after the file is read by its relative name but before the first ASSERT, which could
  // otherwise leave the later tests in the scratch folder.
  std::filesystem::current_path(old);
  EXPECT_EQ(content, "user data");
  // Three blocks of five lines: blank, heading, dashes, blank and the no-condition message.
  ASSERT_EQ(count, 15);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "  >>> Integral reflections conditions for centred lattices:");
  EXPECT_EQ(lines[2], " " + std::string(58, '-'));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "      =====>>> no general reflection condition");
  for (std::size_t i = 15; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
  std::ostringstream direct;
  Write_Extinction_Rules(Group("I a -3 d"), &direct);
  Search_Extinction_Rules(Group("I a -3 d"), count, lines);
  std::istringstream in(direct.str());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    EXPECT_EQ(lines[static_cast<std::size_t>(n++)], line);
  }
  EXPECT_EQ(n, count);
  // Short texts get the start of each line; a short array the first lines.
  std::vector<std::string> few(3);
  // Three elements for a longer report, so count stops at 3, and the heading is cut to its first
  // 10 characters.
  Search_Extinction_Rules(Group("I a -3 d"), count, few, 10);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(few[1], "  >>> Inte");
}

}  // namespace
}  // namespace orbelin::reflections
