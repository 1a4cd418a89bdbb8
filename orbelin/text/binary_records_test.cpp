/*
 * Checks the exact bytes the writers produce, reads them back, and tries text padding and streams
 * that end too early. The items carry no markers, so the reads must follow the order of the
 * writes.
 */
#include "orbelin/text/binary_records.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

namespace orbelin::text::binary {
namespace {

TEST(BinaryRecords, LittleEndianItemsWhateverTheHost) {
  std::ostringstream out;
  Put_Int32(out, 0x01020304);
  Put_Int32(out, -2);
  Put_Real32(out, 1.0f);
  Put_Logical(out, true);
  Put_Logical(out, false);
  Put_Text(out, "ab", 4);
  Put_Text(out, "abcdef", 3);
  const std::string bytes = out.str();
  // The length 27 (five items of 4 bytes, then 4 + 3 characters) is given because the literal
  // holds zero bytes, at which a plain C string would end.
  const std::string expected(
      "\x04\x03\x02\x01"
      "\xfe\xff\xff\xff"
      "\x00\x00\x80\x3f"
      "\xff\xff\xff\xff"
      "\x00\x00\x00\x00"
      "ab  abc",
      27);
  EXPECT_EQ(bytes, expected);

  std::istringstream in(bytes);
  int a = 0, b = 0;
  float r = 0.0f;
  // Start as the opposite of what is expected, so that a read that stores nothing shows.
  bool t = false, f = true;
  std::string s1, s2;
  ASSERT_TRUE(Get_Int32(in, a) && Get_Int32(in, b) && Get_Real32(in, r) && Get_Logical(in, t) &&
              Get_Logical(in, f) && Get_Text(in, s1, 4) && Get_Text(in, s2, 3));
  EXPECT_EQ(a, 0x01020304);
  EXPECT_EQ(b, -2);
  EXPECT_EQ(r, 1.0f);
  EXPECT_TRUE(t);
  EXPECT_FALSE(f);
  EXPECT_EQ(s1, "ab");
  EXPECT_EQ(s2, "abc");
}

TEST(BinaryRecords, TextsLoseTrailingBlanksAndZeroBytesOnly) {
  std::istringstream in(std::string(" a\0b \0\0 ", 8));
  std::string s;
  ASSERT_TRUE(Get_Text(in, s, 8));
  EXPECT_EQ(s, std::string(" a\0b", 4));
}

TEST(BinaryRecords, ATruncatedItemFailsAndLeavesItsTarget) {
  std::istringstream in(std::string("\x01\x02\x03", 3));
  int v = 7;
  EXPECT_FALSE(Get_Int32(in, v));
  EXPECT_EQ(v, 7);
  std::istringstream short_text("abc");
  std::string s = "kept";
  EXPECT_FALSE(Get_Text(short_text, s, 4));
  EXPECT_EQ(s, "kept");
  std::ostringstream out;
  Put_Real32s(out, std::array<float, 2>{0.5f, -3.0f});
  // Six bytes hold the first real and half of the second.
  std::istringstream arrays(out.str().substr(0, 6));
  std::array<float, 2> x{};
  EXPECT_FALSE(Get_Real32s(arrays, x));
  EXPECT_EQ(x[0], 0.5f);
}

}  // namespace
}  // namespace orbelin::text::binary
