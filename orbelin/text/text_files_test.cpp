#include "orbelin/text/text_files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "orbelin/math/scratch_folder_test.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_variants_test.h"

namespace orbelin::text {
namespace {

const std::string fixture = std::string(QUORVANE_TESTDATA) + "/keywords.txt";

std::vector<std::string> fixture_lines() {
  std::vector<std::string> lines;
  Read_File_Lines(fixture, Count_File_Lines(fixture), lines);
  return lines;
}

TEST(TextFiles, CountAndRead) {
  EXPECT_EQ(Count_File_Lines(fixture), 9);
  EXPECT_EQ(Count_File_Lines(fixture, "END"), 7);
  EXPECT_EQ(Count_File_Lines(fixture, "end of"), 7);
  EXPECT_EQ(Count_File_Lines(fixture + ".missing"), 0);
  std::vector<std::string> lines;
  Read_File_Lines(fixture, 3, lines);
  EXPECT_FALSE(String_Error.flag);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Title  Iron oxide");
  Read_File_Lines("no_such_file.txt", 2, lines);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(String_Error.message, "The fileno_such_file.txt does not exist");
}

// The lines of a file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends) are the lines of the file itself, counted alike and with the
// keyword searches finding the same numbers; a tab reads as a blank.
TEST(TextFiles, TheFormsUsersWriteReadAsTheFileItself) {
  const std::vector<std::string> reference = fixture_lines();
  std::ifstream in(fixture, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const math::testing::Scratch_Folder dir;
  const std::string file = dir / "forms.txt";
  for (const auto& v : testing::Valid_Variants(text)) {
    SCOPED_TRACE(v.name);
    std::ofstream(file, std::ios::binary) << v.text;
    EXPECT_EQ(Count_File_Lines(file), Count_File_Lines(fixture));
    EXPECT_EQ(Count_File_Lines(file, "END"), Count_File_Lines(fixture, "END"));
    std::vector<std::string> lines;
    Read_File_Lines(file, Count_File_Lines(file), lines);
    EXPECT_EQ(lines, reference);
  }
  std::istringstream stream("a\tb \t\r\n\tc");
  std::string line;
  ASSERT_TRUE(Read_Text_Line(stream, line));
  EXPECT_EQ(line, "a b  ");
  ASSERT_TRUE(Read_Text_Line(stream, line));
  EXPECT_EQ(line, " c");
  EXPECT_FALSE(Read_Text_Line(stream, line));
  std::istringstream kept("   1\t2\r\n");
  ASSERT_TRUE(Read_Text_Line(kept, line, Tabs::Kept));
  EXPECT_EQ(line, "   1\t2");
}

// The tab of a record of fixed columns that shifts a field: one among the
// columns read with a character of a field after it.
TEST(TextFiles, ATabAmongFixedColumns) {
  const struct {
    const char* record;
    std::size_t columns;
    int tab;
  } cases[] = {{"   1\t2", 8, 5}, {"\t1", 4, 1}, {"   1   2\t3", 8, 0}, {"   1\t   ", 8, 0}, {"   1\t \t2", 8, 5}};
  for (const auto& c : cases) EXPECT_EQ(Fixed_Column_Tab(c.record, c.columns), c.tab) << c.record;
}

// A byte-order mark at the start of a text file is passed over by every
// read of it; a part of one, or one later in the file, is text.
TEST(TextFiles, AByteOrderMarkIsPassedOver) {
  const std::string mark(Byte_Order_Mark);
  const struct {
    std::string text, first;  // the file, its first line as read
  } cases[] = {
      {mark + "Title\nline 2\n", "Title"},
      {"Title\n", "Title"},
      {mark, ""},
      {"\xEF\xBBTitle\n", "\xEF\xBBTitle"},
      {" " + mark + "Title\n", " " + mark + "Title"},
      {"", ""},
  };
  const math::testing::Scratch_Folder dir;
  const std::filesystem::path file = dir / "orbelin_text_files_mark.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    std::ofstream(file, std::ios::binary) << c.text;
    Text_Input in(file.string());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, c.first);
    std::vector<std::string> lines;
    Read_File_Lines(file.string(), 1, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], c.first);
    EXPECT_EQ(std::string(Without_Byte_Order_Mark(c.text)).substr(0, c.first.size()), c.first);
  }
}

TEST(KeywordSearch, TextAnywhereInALine) {
  auto lines = fixture_lines();
  int start = 0;
  std::string rest;
  Find_Key_Text(lines, start, 100, "title", rest);
  EXPECT_EQ(rest, "Iron oxide");
  EXPECT_EQ(start, 1);
  // Inside a longer word; the "#" line is passed over only when "#" is the
  // comment character.
  start = 0;
  Find_Key_Text(lines, start, 100, "cell", rest, '#');
  EXPECT_EQ(start, 2);
  start = 3;
  Find_Key_Text(lines, start, 100, "cell", rest);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(rest, "9 9 9");
  start = 3;
  Find_Key_Text(lines, start, 100, "cell", rest, '#');
  EXPECT_EQ(start, 6);
  EXPECT_EQ(rest, "2 2 2");
  // A padded keyword needs the blanks after it; never in a "!" line.
  start = 0;
  Find_Key_Text(lines, start, 100, "test", rest);
  EXPECT_EQ(rest, "");
  EXPECT_EQ(start, 0);
  start = 0;
  Find_Key_Text(lines, start, 100, "oxide ", rest);
  EXPECT_EQ(start, 1);
  start = 0;
  Find_Key_Text(lines, start, 100, "iro   ", rest);
  EXPECT_EQ(start, 0);
  // Leading blanks of the keyword count as blanks after it.
  start = 0;
  Find_Key_Text(lines, start, 100, " oxide", rest);
  EXPECT_EQ(start, 1);
  start = 0;
  Find_Key_Text(lines, start, 100, "  iron", rest);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(rest, "");
  // The end index bounds the search.
  start = 0;
  Find_Key_Text(lines, start, 1, "cell", rest);
  EXPECT_EQ(start, 0);
}

TEST(KeywordSearch, Numbers) {
  auto lines = fixture_lines();
  int start = 0, n = 0;
  std::array<float, 8> r{};
  std::array<int, 8> i{};
  Find_Key_Numbers(lines, start, 100, "cell", r, i, n);
  EXPECT_EQ(start, 2);
  ASSERT_EQ(n, 6);
  EXPECT_FLOAT_EQ(r[2], 13.7f);
  EXPECT_EQ(i[5], 120);
  // Too many numbers for the caller's arrays: reported, and start stays.
  std::array<float, 4> small_r{};
  std::array<int, 4> small_i{};
  start = 0;
  Find_Key_Numbers(lines, start, 100, "cell", small_r, small_i, n);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(start, 0);
  // With the text returned: words that are no numbers leave zeros.
  std::string rest;
  start = 0;
  Find_Key_Numbers_Text(lines, start, 100, "title", rest, r, i, n);
  EXPECT_EQ(rest, "Iron oxide");
  EXPECT_EQ(start, 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(r[0], 0.0f);
}

TEST(KeywordSearch, ValuesWithSigmas) {
  auto lines = fixture_lines();
  std::array<float, 8> v{}, s{};
  int n = 0;
  int start = 3;
  Find_Key_Values_Sigma(lines, start, 100, "atom", v, s, n);
  EXPECT_TRUE(String_Error.flag);
  EXPECT_EQ(String_Error.message, "Bad format");
  EXPECT_EQ(start, 3);
  start = 0;
  Find_Key_Values_Sigma(lines, start, 100, "o ", v, s, n);
  EXPECT_FALSE(String_Error.flag) << String_Error.message;
  EXPECT_EQ(start, 4);
  ASSERT_EQ(n, 3);
  EXPECT_FLOAT_EQ(v[0], 0.3064f);
  EXPECT_FLOAT_EQ(s[0], 0.0002f);
}

TEST(TextFiles, SameFile) {
  namespace fs = std::filesystem;
  const math::testing::Scratch_Folder scratch;
  const fs::path dir = scratch.path();
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "a.txt") << "a\n";
  std::ofstream(dir / "b.txt") << "b\n";
  const std::string a = (dir / "a.txt").string();
  EXPECT_TRUE(Same_File(a, a));
  EXPECT_TRUE(Same_File(a, (dir / "sub" / ".." / "a.txt").string()));
  EXPECT_FALSE(Same_File(a, (dir / "b.txt").string()));
  // Not yet there: compared as paths.
  EXPECT_TRUE(Same_File((dir / "new.txt").string(), (dir / "sub" / ".." / "new.txt").string()));
  EXPECT_FALSE(Same_File((dir / "new.txt").string(), (dir / "sub" / "new.txt").string()));
  // Relative names of the current folder, in its two forms.
  EXPECT_TRUE(Same_File("orbelin_same_file_new.txt", "./orbelin_same_file_new.txt"));
  EXPECT_FALSE(Same_File("orbelin_same_file_new.txt", "./sub/orbelin_same_file_new.txt"));
  fs::create_symlink(dir / "a.txt", dir / "link.txt");
  EXPECT_TRUE(Same_File(a, (dir / "link.txt").string()));
}

}  // namespace
}  // namespace orbelin::text
