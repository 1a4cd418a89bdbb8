/*
 * Feeds short texts to the list-input routines and compares the value, the count and the item that
 * failed. Single items come first, then lists on one line, then the blank-separated count, and
 * last a stream read twice to show where the second read begins.
 */
#include "orbelin/text/list_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <sstream>
#include <string>

namespace orbelin::text {
namespace {

TEST(ListInput, RealForms) {
  struct Case {
    const char* item;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"12", true, 12},       {"-3.5", true, -3.5},    {"+.25", true, 0.25}, {"5.", true, 5},
      {"1.5E3", true, 1500},  {"1.5d-2", true, 0.015}, {"2Q1", true, 20},    {"1.5+3", true, 1500},
      {"-2.0-1", true, -0.2}, {"1e-50", true, 0},      {"", false, 0},       {".", false, 0},
      {"+", false, 0},        {"1e", false, 0},        {"e5", false, 0},     {"1.2.3", false, 0},
      {"abc", false, 0},      {"inf", false, 0},       {"-inf", false, 0},   {"nan", false, 0},
      {"1e50", false, 0},     {"3*0", false, 0},       {"/", false, 0},      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    // -99 is a marker that no case gives as its value, so an unwanted write to the target shows
    // up.
    float v = -99;
    EXPECT_EQ(Parse_Real(c.item, v), c.ok) << c.item;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v, static_cast<float>(c.value)) << c.item;
    } else {
      EXPECT_EQ(v, -99) << c.item;  // a refused item leaves the target alone
    }
  }
  // The text refused for a float above is within a double's range, so the limit follows the target
  // type. Underflow is no fault: "1e-50" passes as a float 0.
  double d = 0;
  EXPECT_TRUE(Parse_Real("1e50", d));
  EXPECT_EQ(d, 1e50);
}

TEST(ListInput, Integers) {
  int v = 0;
  EXPECT_TRUE(Parse_Integer("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_TRUE(Parse_Integer("+17", v));
  EXPECT_EQ(v, 17);
  // The first text is INT_MAX + 1; "3.0" and "1e3" are whole in value but not in form.
  for (const char* bad : {"2147483648", "3.0", "1e3", "", "-", "12a"})
    EXPECT_FALSE(Parse_Integer(bad, v)) << bad;
}

TEST(ListInput, SeparatorsAndEmptyItems) {
  std::array<float, 4> v{};
  int n = 0;
  std::string_view bad;
  // The fourth value ends the read, so "rest" is never judged as a number.
  EXPECT_TRUE(Read_List("  1, 2\t3 ,4 rest", v, n));
  EXPECT_EQ(v, (std::array<float, 4>{1, 2, 3, 4}));
  // Two commas leave an empty item: not a number, not a skipped value.
  EXPECT_FALSE(Read_List("1,,2 3", v, n, &bad));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bad, "");
  // Two values for four places: the read fails, and n still tells how many arrived.
  EXPECT_FALSE(Read_List("1 2", v, n, &bad));
  EXPECT_EQ(n, 2);
  EXPECT_FALSE(Read_List("1 x 3 4", v, n, &bad));
  EXPECT_EQ(bad, "x");
}

TEST(ListInput, CountItems) {
  EXPECT_EQ(Count_Items("8 11  6"), 3);
  EXPECT_EQ(Count_Items("   12   "), 1);
  EXPECT_EQ(Count_Items(""), 1);
  EXPECT_EQ(Count_Items("a b c d"), 4);
}

TEST(ListInput, RecordsRunOverLinesAndDropTheRestOfTheLast) {
  // Four values end inside the second line. Its "9 9" is dropped, which leaves "5" for the next
  // read.
  std::istringstream in("1.5 2\n3, 4 9 9\n5\n");
  float v[4];
  int count = 0;
  std::string last;
  ASSERT_TRUE(Read_List_Records(in, v, count, &last));
  EXPECT_EQ(count, 4);
  EXPECT_FLOAT_EQ(v[3], 4.0f);
  EXPECT_EQ(last, "3, 4 9 9");
  // The next read starts on the next line; the stream then ends too early.
  float w[2];
  // Only "5" is left for two places, so the read fails with one value counted.
  EXPECT_FALSE(Read_List_Records(in, w, count));
  EXPECT_EQ(count, 1);
  std::istringstream bad("1 x 3\n");
  EXPECT_FALSE(Read_List_Records(bad, w, count));
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace orbelin::text
