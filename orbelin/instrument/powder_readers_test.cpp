/*
 * Tests the powder readers against stored records and against fixtures damaged on purpose. Intact
 * numors go through Read_Powder_Numor and are compared item by item with their expected records.
 * Damaged ones are edited in memory as lines, parsed again and given straight to an instrument's
 * reader, so no files are written. The outcome is read from the global Instrm_Error, which makes
 * it necessary to reset or check it between reads.
 */
#include "orbelin/instrument/powder_readers.h"

#include <gtest/gtest.h>

#include <functional>

#include "orbelin/instrument/numor_fixtures_test.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {
namespace {

using testing::Expected;
using testing::load_expected;
using testing::numor_path;

// Compares every value of the expected record with the record.
void expect_record(const Powder_Numor_Type& r, const Expected& e, const std::string& name) {
  testing::Field_Checks check = testing::common_checks(r, e);
  // Adds monitor and time to the common checks, keyed by item name. The lambdas hold r and e by
  // reference, which is fine because check does not outlive this call.
  check["monitor"] = [&](const std::string& k) { EXPECT_FLOAT_EQ(r.monitor, e.number(k)); };
  check["time"] = [&](const std::string& k) { EXPECT_FLOAT_EQ(r.time, e.number(k)); };
  testing::expect_items(e, check, name);
}

TEST(PowderReaders, EveryInstrumentAndLayoutGivesItsRecord) {
  // The instrument names vary in case and leading blanks on purpose, so the lookup of the code is
  // tested along with the readers.
  const std::pair<const char*, const char*> numors[] = {
      {"nx01", "Nx01"},         {"nx01_stride", "nx01"},  {"nx02_layout1", "Nx02"},
      {"nx02_layout2", "NX02"}, {"nx02_layout3", "Nx02"}, {"nx03", "Nx03"},
      {"nx05", "Nx05"},         {"nx13", "  nx13"},
  };
  for (const auto& [name, instrument] : numors) {
    Powder_Numor_Type r;
    Read_Powder_Numor(numor_path(name), instrument, r);
    ASSERT_FALSE(Instrm_Error.flag) << name << ": " << Instrm_Error.message;
    expect_record(r, load_expected(name), name);
  }
}

// Covers two ways of stopping: Nx03 has already sized its tables and read one frame, while Nx13
// has not touched its counts.
TEST(PowderReaders, HeaderOnlyStopsBeforeTheCounts) {
  Powder_Numor_Type r;
  Read_Powder_Numor(numor_path("nx03"), "Nx03", r, true);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  const Expected e = load_expected("nx03");
  const auto fv = e.numbers("frame_values");  // rows, cols, then column 0 first
  // The expected list starts with its two dimensions, so index 2 is row 0 of the first frame and
  // index 3 is row 1.
  EXPECT_FLOAT_EQ(r.time, fv[2]);             // the first frame's time and monitor
  EXPECT_FLOAT_EQ(r.monitor, fv[3]);
  ASSERT_EQ(r.frame_values.cols(), 2);
  ASSERT_EQ(r.counts.cols(), 2);
  for (int i = 0; i < r.frame_values.rows(); ++i) {
    EXPECT_FLOAT_EQ(r.frame_values(i, 0), fv[2 + i]);
    // Zeros in the second column show that the second frame was not read although its column
    // exists.
    EXPECT_EQ(r.frame_values(i, 1), 0.0f);
  }
  for (float c : r.counts.values()) EXPECT_EQ(c, 0.0f);

  // The same record is used again, so the empty counts below also show that the Nx03 tables were
  // cleared.
  Read_Powder_Numor(numor_path("nx13"), "Nx13", r, true);
  ASSERT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(r.numor, 123456);
  EXPECT_TRUE(r.counts.empty());
  EXPECT_EQ(r.n_pixels, 0);
}

TEST(PowderReaders, DispatchByNameAndFileName) {
  Powder_Numor_Type r;
  // A value left from before, to prove that a call with a blank instrument still clears the
  // record.
  r.numor = 5;
  Read_Powder_Numor(numor_path("nx01"), "   ", r);
  EXPECT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(r.numor, 0);  // cleared, nothing read
  Read_Powder_Numor("", "Nx01", r);
  EXPECT_FALSE(Instrm_Error.flag);

  Read_Powder_Numor(numor_path("nx01"), " nX01", r);
  EXPECT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(r.numor, 12345);

  Read_Powder_Numor(numor_path("nx01"), " Nx99 ", r);
  // The trailing blank of the name is trimmed and the leading one kept, hence the two blanks
  // before Nx99.
  EXPECT_EQ(Instrm_Error.message, " Not Implemented for the Powder Instrument name:  Nx99");

  const std::string compressed =
      " Numor file is compressed. Please uncompress the numor before to use this routine";
  const std::string missing = " Problems trying to read the Numor for Nx01 Instrument in file ";
  // Names that are not taken as compressed go on to the Nx01 reader and must fail to open there,
  // so these paths must not exist on the test machine.
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {"/data/012345.Z", compressed},
      {"c:\\data\\012345.Z", compressed},
      {"012345.Z", compressed},
      {"/data/012345.z", missing + "/data/012345.z"},
      {"/data/012345.Zip", compressed},  // ".Z" anywhere in the name part
      {"/data.Z/012345", missing + "/data.Z/012345"},
  };
  for (const auto& c : cases) {
    Read_Powder_Numor(c.file, "Nx01", r);
    EXPECT_EQ(Instrm_Error.message, c.message) << c.file;
  }
}

// A fixture's text with one change, read by the instrument's reader.
struct Damaged {
  const char* what;
  const char* fixture;
  const char* instrument;
  // Edits the right-trimmed lines of the fixture in place before they are parsed again.
  std::function<void(std::vector<std::string>&)> change;
  // Has to stand at the very start of the message, while detail may appear anywhere in it; an
  // empty detail matches any message.
  std::string message_start;
  std::string detail;
};

int find_line(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
  // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
  // The result is -1 when no line matches.
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(start, 0) == 0) return i;
  return -1;
}

// The marker line of the k-th (from 1) block of a type.
int block_line(const std::vector<std::string>& lines, char type, int k) {
  int at = -1;
  for (int n = 0; n < k; ++n) at = find_line(lines, std::string(10, type), at + 1);
  return at;
}

// Calls the overloads for lines in memory with header_only left at false, so the counts are read
// too.
void read_with(const char* instrument, const Numor_Text& t, Powder_Numor_Type& r) {
  const std::string code = instrument;
  if (code == "Nx01") Read_Numor_Nx01(t, r);
  if (code == "Nx02") Read_Numor_Nx02(t, r);
  if (code == "Nx03") Read_Numor_Nx03(t, r);
  if (code == "Nx05") Read_Numor_Nx05(t, r);
  if (code == "Nx13") Read_Numor_Nx13(t, r);
}

// Each case breaks one thing in a valid numor and expects the message for that fault, with its
// place where the reader gives one.
TEST(PowderReaders, DamagedNumorsStopAtTheFirstFaultWithItsPlace) {
  const Damaged cases[] = {
      {"file cut inside the last block", "nx01", "Nx01", [](auto& l) { l.resize(l.size() - 3); },
       " Impossible to read a line for this block! (the I block at line 29 announces 87 values "
       "on 9 lines, 6 follow, line 36",
       "file: damaged"},
      {"text lines announced past the file", "nx13", "Nx13",
       [](auto& l) {
         const int j = block_line(l, 'J', 1);
         // The line after the marker announces the sizes: here 1600 values, preceded by 999 text
         // lines that the file does not have.
         l[j + 1] = "    1600     999";
       },
       " Impossible to read a line for this block! (the J block at line", "999 text lines"},
      {"missing frame block", "nx03", "Nx03",
       [](auto& l) {
         const int f = block_line(l, 'F', 3);
         const int i = block_line(l, 'I', 3);
         l.erase(l.begin() + f, l.begin() + i);
       },
       " Block F3 missing (the header announces 2 frames)", ""},
      {"letters in a count", "nx13", "Nx13",
       [](auto& l) {
         const int j = block_line(l, 'J', 1);
         // Offset 10 and length 10 are columns 11 to 20, the range the message must name.
         l[j + 5].replace(10, 10, "      12a4");
       },
       " Not a number in the J block at line", "columns 11-20 ('12a4')"},
      {"a failing early block is not cleared by later ones", "nx05", "Nx05",
       [](auto& l) {
         const int f = block_line(l, 'F', 2);
         l[f + 2].replace(0, 16, "       4.x      ");
       },
       " Not a number in the F block at line", "columns 1-16"},
      {"wrong count in a bank", "nx05", "Nx05",
       [](auto& l) {
         const int i = block_line(l, 'I', 4);
         l[i + 1] = "      63       0";
         // Values are 8 columns wide and ten to a line, so 64 fill six lines and 4 places of a
         // seventh. Cutting that line to 24 columns leaves 3, and 60 + 3 agrees with the announced
         // 63; the block itself is then well formed and only the bank size is wrong.
         l[i + 8].resize(24);
       },
       "Problem reading Counts for Detector 4 for Nx05 Instrument", ""},
      {"count announced above the values", "nx01", "Nx01",
       [](auto& l) {
         const int i = block_line(l, 'I', 2);
         // One less than the 87 values present. The 87th is the seventh on the ninth data line, at
         // columns 49 to 56.
         l[i + 1] = "      86       0";
       },
       " Extra values in the I block at line 29 after 86 values: columns 49-56, line 39", ""},
      {"extra data line", "nx02_layout3", "Nx02",
       [](auto& l) {
         const int i = block_line(l, 'I', 1);
         // Inserted before the marker of I1, the line falls at the end of the F block above it.
         l.insert(l.begin() + i, "             1.0");
       },
       " Extra data lines in the F block at line", ""},
      {"block counts of another instrument", "nx01", "Nx13", [](auto&) {},
       "This numor: damaged does not correspond with Nx13 Format", ""},
      {"instrument text of another instrument", "nx05", "Nx03", [](auto&) {},
       "This numor does not correspond to Nx03 Format", ""},
      {"Nx13 without counts", "nx13", "Nx13",
       [](auto& l) {
         const int j = block_line(l, 'J', 1);
         // Keeps the J marker and its count line as the last two lines; the count is then set to
         // zero.
         l.resize(j + 2);
         l[j + 1] = "       0       0";
       },
       " Numor 123456 holds no counts: no step 160/N", ""},
      {"Nx01 counts of another frame layout", "nx01", "Nx01",
       [](auto& l) {
         const int i = block_line(l, 'I', 1);
         l[i + 4].replace(16, 8, "       3");  // I(23) unchanged, I(24) = n_pixels = 3
         l[i + 4].replace(24, 8, "       3");
       },
       "Counts problems in Numor format for Nx01 Instrument (block I2 holds 87 values, 21", ""},
  };
  for (const Damaged& c : cases) {
    Numor_Text t;
    ASSERT_TRUE(Load_Numor_Text(numor_path(c.fixture), t));
    std::vector<std::string> lines;
    // The lines are trimmed, changed, joined with newlines and parsed anew, so a damaged numor
    // takes the same way through Numor_Text_From as any other text.
    for (const auto& l : t.lines) lines.push_back(std::string(text::Trim_Right(l)));
    c.change(lines);
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    Powder_Numor_Type r;
    // The readers clear the flag but keep the message, so without this reset a message from the
    // previous case could satisfy the checks.
    Init_Err_Instrm();
    read_with(c.instrument, Numor_Text_From(all, "damaged"), r);
    EXPECT_TRUE(Instrm_Error.flag) << c.what;
    EXPECT_EQ(Instrm_Error.message.rfind(c.message_start, 0), 0u)
        << c.what << ": " << Instrm_Error.message;
    EXPECT_NE(Instrm_Error.message.find(c.detail), std::string::npos)
        << c.what << ": " << Instrm_Error.message;
  }
}

// Reads the same numor twice, plain and with its short lines padded by NULs, and expects equal
// results.
TEST(PowderReaders, NulFilledLinesReadAsBlanks) {
  std::string text = testing::read_file(numor_path("nx02_layout2"));
  // Fill the blank tail of every short line with NUL characters.
  std::string filled;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    // Lines shorter than 80 columns are filled up to 80; a line of 24 characters gets 56 NULs.
    if (line.size() < 80) line += std::string(80 - line.size(), '\0');
    filled += line + "\n";
    pos = end + 1;
  }
  Powder_Numor_Type a, b;
  Read_Numor_Nx02(Numor_Text_From(text, "plain"), a);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  Read_Numor_Nx02(Numor_Text_From(filled, "filled"), b);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  // The title would differ if NULs from the padded text line got into it.
  EXPECT_EQ(a.title, b.title);
  EXPECT_EQ(a.counts, b.counts);
}

}  // namespace
}  // namespace orbelin::instrument
