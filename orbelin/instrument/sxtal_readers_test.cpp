/*
 * Runs the single-crystal numor readers on stored fixtures and on altered copies of them, and
 * compares the records and messages they give. Expected values come from load_expected and are
 * matched field by field through a table of checks keyed by field name. The damage tests turn a
 * fixture into lines, change a few, join them with as_text and give the result to the in-memory
 * readers. Outcomes show in the global Instrm_Error, which a later read overwrites, so a test
 * looks at it before its next read.
 */
#include "orbelin/instrument/sxtal_readers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "orbelin/instrument/numor_fixtures_test.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {
namespace {

using testing::Expected;
using testing::load_expected;
using testing::numor_path;

void expect_floats(std::span<const float> got, const std::vector<double>& want,
                   const std::string& what) {
  // A fatal assertion leaves only this helper, not the calling test; it keeps the loop from
  // indexing past a shorter span.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_FLOAT_EQ(got[i], static_cast<float>(want[i])) << what << " " << i;
}

// Compares every value of the expected record with the record.
void expect_record(const SXtal_Numor_Type& r, const Expected& e, const std::string& name) {
  // The matrix is flattened row by row, the order the expected list must have: with rows of three,
  // element (1, 0) is compared with entry 3.
  std::vector<float> ub;
  for (const auto& row : r.ub) ub.insert(ub.end(), row.begin(), row.end());
  // The entries added to the common checks hold references to r, e and ub, so the table must be
  // used before this function returns.
  testing::Field_Checks check = testing::common_checks(r, e);
  check["hkl_min"] = [&](const std::string& k) { expect_floats(r.hkl_min, e.numbers(k), k); };
  check["hkl_max"] = [&](const std::string& k) { expect_floats(r.hkl_max, e.numbers(k), k); };
  check["delta_hkl"] = [&](const std::string& k) { expect_floats(r.delta_hkl, e.numbers(k), k); };
  check["angles"] = [&](const std::string& k) { expect_floats(r.angles, e.numbers(k), k); };
  check["ub"] = [&](const std::string& k) { expect_floats(ub, e.numbers(k), k); };
  check["extra_value"] = [&](const std::string& k) { EXPECT_FLOAT_EQ(r.extra_value, e.number(k)); };
  check["preset"] = [&](const std::string& k) { EXPECT_FLOAT_EQ(r.preset, e.number(k)); };
  check["coupling_factor"] = [&](const std::string& k) {
    EXPECT_FLOAT_EQ(r.coupling_factor, e.number(k));
  };
  testing::expect_items(e, check, name);
}

// The fixture's lines without trailing blanks.
std::vector<std::string> fixture_lines(const std::string& name) {
  Numor_Text t;
  // EXPECT is used because ASSERT needs a function returning void; if loading fails, the test
  // carries on with whatever lines t has.
  EXPECT_TRUE(Load_Numor_Text(numor_path(name), t));
  std::vector<std::string> lines;
  for (const auto& l : t.lines) lines.push_back(std::string(text::Trim_Right(l)));
  return lines;
}

// Ends each line, the last one too, with a newline. The file argument becomes the text's name,
// which appears in messages (" damaged has no header.") and which the Nx12 reader compares with
// the record's file_name.
Numor_Text as_text(const std::vector<std::string>& lines, const std::string& file = "damaged") {
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  return Numor_Text_From(all, file);
}

// The marker line of the k-th (from 1) block of a type.
int block_line(const std::vector<std::string>& lines, char type, int k) {
  int at = -1;
  for (int n = 0; n < k; ++n) {
    ++at;
    while (at < static_cast<int>(lines.size()) && lines[at].rfind(std::string(10, type), 0) != 0)
      ++at;
  }
  return at;
}

TEST(SXtalReaders, EveryInstrumentGivesItsRecord) {
  // The names differ in case and leading blanks, both of which the choice of reader must ignore.
  const std::pair<const char*, const char*> numors[] = {
      {"nx07", "Nx07"}, {"nx08", "NX08"}, {"nx11", "  nx11"}, {"nx12", "Nx12"}};
  for (const auto& [name, instrument] : numors) {
    SXtal_Numor_Type r;
    Read_SXtal_Numor(numor_path(name), instrument, r);
    ASSERT_FALSE(Instrm_Error.flag) << name << ": " << Instrm_Error.message;
    expect_record(r, load_expected(name), name);
  }
}

TEST(SXtalReaders, DispatchAndHeaderOnly) {
  SXtal_Numor_Type r;
  Read_SXtal_Numor(numor_path("nx07"), "Nx07", r, true);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(r.numor, 7001);
  // A header-only read still knows the number of frames, but leaves the per-frame tables empty.
  EXPECT_EQ(r.n_frames, 3);
  EXPECT_TRUE(r.counts.empty());
  EXPECT_TRUE(r.frame_values.empty());

  // The message keeps the leading blank of the name and drops the trailing one, hence two blanks
  // before Nx99.
  Read_SXtal_Numor(numor_path("nx07"), " Nx99 ", r);
  EXPECT_EQ(Instrm_Error.message, " Not Implemented for the SXTAL Instrument name:  Nx99");
  Read_SXtal_Numor("/data/007001.Z", "Nx07", r);
  EXPECT_EQ(Instrm_Error.message,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  // ".Z" anywhere in the name part marks a compressed file, in the folder
  // part it does not.
  Read_SXtal_Numor("/data/007001.Zip", "Nx07", r);
  EXPECT_EQ(Instrm_Error.message,
            " Numor file is compressed. Please uncompress the numor before to use this routine");
  // The folder's ".Z" passes the compression check, so the read goes on and fails on the file
  // itself.
  Read_SXtal_Numor("/data.Z/007001", "Nx07", r);
  EXPECT_EQ(Instrm_Error.message,
            " Problems trying to read the Numor for Nx07 Instrument in file /data.Z/007001");
  Read_SXtal_Numor("/data/x", "Nx12", r);
  EXPECT_EQ(Instrm_Error.message, " The file /data/x does not exist.");
  // Raised by hand to show that a call with a blank file name, which reads nothing, still clears
  // the state.
  Instrm_Error.flag = true;
  Read_SXtal_Numor("", "Nx07", r);
  EXPECT_FALSE(Instrm_Error.flag);
}

TEST(SXtalReaders, Nx12ReadsTheSelectedFramesAndItsHeaderOncePerFile) {
  const Expected e = load_expected("nx12");
  const auto all = e.numbers("frame_values");  // rows, cols, then the columns
  const auto counts = e.numbers("counts");
  const int rows = static_cast<int>(all[0]);
  const int pixels = static_cast<int>(counts[0]);
  auto expect_frames = [&](const SXtal_Numor_Type& r, const std::vector<int>& frames) {
    ASSERT_EQ(r.selected_frames, frames);
    ASSERT_EQ(r.frame_values.cols(), static_cast<int>(frames.size()));
    for (std::size_t c = 0; c < frames.size(); ++c) {
      // Frames count from 1 but the expected columns from 0, after two size entries. With 4 rows,
      // frame 5 has f = 4 and its second value is entry 2 + 4 x 4 + 1 = 19.
      const std::size_t f = static_cast<std::size_t>(frames[c] - 1);
      for (int i = 0; i < rows; ++i)
        EXPECT_FLOAT_EQ(r.frame_values(i, static_cast<int>(c)), all[2 + f * rows + i]);
      for (int p = 0; p < pixels; ++p)
        EXPECT_FLOAT_EQ(r.counts(p, static_cast<int>(c)), counts[2 + f * pixels + p]);
    }
  };
  SXtal_Numor_Type r;
  // The fixture has ten frames, so 0 and 99 are dropped without an error and a single column,
  // frame 5, remains.
  const std::vector<int> odd = {0, 5, 99};
  Read_SXtal_Numor(numor_path("nx12"), "Nx12", r, false, std::span<const int>(odd));
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  expect_frames(r, {5});

  // The same file again: the header part is not read again.
  r.title = "kept";
  const std::vector<int> repeat = {3, 1, 3};
  Read_SXtal_Numor(numor_path("nx12"), "Nx12", r, false, std::span<const int>(repeat));
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(r.title, "kept");
  expect_frames(r, {3, 1, 3});

  // Both numbers lie just outside 1 to 10. A list that selects nothing is an error, unlike an
  // absent list, which selects every frame.
  const std::vector<int> none = {0, 11};
  Read_SXtal_Numor(numor_path("nx12"), "Nx12", r, false, std::span<const int>(none));
  EXPECT_EQ(Instrm_Error.message, " Invalid frames selection.");
}

TEST(SXtalReaders, SixFrameValuesMakeAQScan) {
  auto lines = fixture_lines("nx07");
  const int i1 = block_line(lines, 'I', 1);
  lines[i1 + 2].replace(32, 8, "       3");  // n_angles 3
  const int f3 = block_line(lines, 'F', 3);  // frame 2
  lines[f3 + 1] = "       6       0";
  // F values are 16 characters wide, five to a line, so the sixth needs a line of its own to match
  // the count set above.
  lines.insert(lines.begin() + f3 + 3, "     17000.00000");
  SXtal_Numor_Type r;
  Read_Numor_Nx07(as_text(lines), r);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(r.scan_type, "q-scan");
  ASSERT_EQ(r.frame_values.rows(), 6);
  // Row 5 is the third angle, after time, monitor, counts and two angles; the file's 17000 is in
  // thousandths and becomes 17.
  EXPECT_FLOAT_EQ(r.frame_values(5, 1), 17.0f);
  // Frame 1 was left as it was, so its third angle stays 0.
  EXPECT_FLOAT_EQ(r.frame_values(5, 0), 0.0f);
  EXPECT_FLOAT_EQ(r.frame_values(3, 0), 15.25f);
}

TEST(SXtalReaders, DamagedNumorsGiveTheirMessage) {
  using Change = std::function<void(std::vector<std::string>&)>;
  const std::string frame2 =
      "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:";
  struct Case {
    const char* what;
    const char* fixture;
    std::function<void(const Numor_Text&, SXtal_Numor_Type&)> read;
    Change change;
    std::string message;
  } cases[] = {
      {"Nx08 point detector", "nx08", [](auto& t, auto& r) { Read_Numor_Nx08(t, r); },
       [](auto& l) { l[block_line(l, 'I', 1) + 2].replace(8, 8, "       1"); },
       "This numor was made using Point detector in the Nx08 Instrument"},
      {"Nx07 frame of three values", "nx07", [](auto& t, auto& r) { Read_Numor_Nx07(t, r); },
       [](auto& l) {
         const int f = block_line(l, 'F', 3);
         // Three values of 16 characters make 48: the block stays consistent in itself, and only
         // the missing angles make the frame wrong.
         l[f + 1] = "       3       0";
         l[f + 2].resize(48);
       },
       frame2 + "007001"},
      {"Nx11 frame of other count", "nx11", [](auto& t, auto& r) { Read_Numor_Nx11(t, r); },
       [](auto& l) {
         const int f = block_line(l, 'F', 3);
         l[f + 1] = "       3       0";
         l[f + 2].resize(48);
       },
       frame2 + "011001"},
      {"Nx07 counts of a frame", "nx07", [](auto& t, auto& r) { Read_Numor_Nx07(t, r); },
       [](auto& l) {
         const int i = block_line(l, 'I', 3);
         // Eleven counts of 8 characters: ten on line i + 2 and one on line i + 3, cut to match.
         // The block itself can be read, but its count is wrong for the frame.
         l[i + 1] = "      11       0";
         l[i + 3].resize(8);
       },
       "Problem reading Counts in the Frame: 2"},
      {"Nx07 numor of Nx08", "nx08", [](auto& t, auto& r) { Read_Numor_Nx07(t, r); }, [](auto&) {},
       "This numor does not correspond with Nx07 Format"},
      {"Nx12 numor of Nx07", "nx07", [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) { l.insert(l.begin() + block_line(l, 'F', 2), std::string(10, 'S')); },
       "This numor does not match with Nx12 Format"},
      {"Nx12 frame marker first", "nx12", [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) { l.insert(l.begin(), std::string(80, 'S')); }, " damaged has no header."},
      {"Nx12 frame marker last only", "nx12", [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) {
         // Drops everything from the first frame on, then puts back a lone marker, so the header
         // part is complete but no frame lines follow.
         l.resize(block_line(l, 'S', 1));
         l.push_back(std::string(80, 'S'));
       },
       " damaged has no frame."},
      {"Nx12 last frame cut", "nx12", [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) { l.resize(l.size() - 1); }, " Frame 10 of numor 001234 is not at line"},
      {"Nx12 frame of other count", "nx12", [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) {
         const int f = block_line(l, 'F', 3);  // frame 2
         l[f + 1] = "       3       0";
         l[f + 2].resize(48);
       },
       "Problem reading Time, Monitor, Counts, Angles parameters in the Frame: 2, Numor:001234"},
      // Announced sizes beyond what the file holds are refused before
      // anything is allocated.
      {"Nx12 frames announced past the file", "nx12",
       [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) { l[block_line(l, 'I', 1) + 2].replace(48, 8, "99999999"); },
       " Frame 11 of numor 001234 is not at line"},
      {"Nx12 pixels beyond a frame", "nx12", [](auto& t, auto& r) { Read_Numor_Nx12(t, r); },
       [](auto& l) { l[block_line(l, 'I', 1) + 4].replace(24, 8, "99999999"); },
       " Numor 001234 announces 99999999 pixels"},
      {"Nx07 frames announced past the blocks", "nx07",
       [](auto& t, auto& r) { Read_Numor_Nx07(t, r); },
       [](auto& l) { l.resize(block_line(l, 'F', 4)); }, " Block F4 missing"},
  };
  for (const Case& c : cases) {
    auto lines = fixture_lines(c.fixture);
    c.change(lines);
    // Each case needs a new record: the texts share the name "damaged", and the Nx12 reader would
    // skip the header part if the record already carried it.
    SXtal_Numor_Type r;
    c.read(as_text(lines), r);
    EXPECT_TRUE(Instrm_Error.flag) << c.what;
    // Only the start of the message is compared, so a case may leave out the details that follow.
    EXPECT_EQ(Instrm_Error.message.rfind(c.message, 0), 0u)
        << c.what << ": " << Instrm_Error.message;
  }
}

// Frames read one call at a time from a file that is rewritten between
// calls: every call sees the file as it is.
TEST(SXtalReaders, Nx12FramesOfAFileOneCallAtATime) {
  testing::Scratch_Folder folder;
  const std::string path = folder / "001234";
  auto lines = fixture_lines("nx12");
  auto write = [&](const std::vector<std::string>& l) {
    std::string all;
    for (const auto& x : l) all += x + "\n";
    testing::write_file(path, all);
  };
  write(lines);
  SXtal_Numor_Type r;
  for (int f : {7, 2, 9}) {
    const std::vector<int> one{f};
    Read_Numor_Nx12(path, r, false, std::span<const int>(one));
    ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
    // The fixture's frame times are 1000 + f thousandths, so frame 7 gives 1.007 and a wrongly
    // located frame shows at once.
    EXPECT_FLOAT_EQ(r.frame_values(0, 0), (1000.0f + static_cast<float>(f)) * 0.001f) << f;
  }
  // Frame 2's time changes and the first line grows, which moves every
  // frame: the file is indexed again.
  const int f3 = block_line(lines, 'F', 3);
  lines[f3 + 2].replace(0, 16, "      4321.00000");
  // The added blanks change the file size, so the kept frame positions are dropped even if both
  // writes get the same file time.
  lines[0] += "   ";
  write(lines);
  const std::vector<int> two{2, 9};
  Read_Numor_Nx12(path, r, false, std::span<const int>(two));
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_FLOAT_EQ(r.frame_values(0, 0), 4.321f);
  // Frame 9 kept its time but moved in the file; reading 1.009 shows that the new positions are
  // used.
  EXPECT_FLOAT_EQ(r.frame_values(0, 1), 1.009f);
}

TEST(SXtalReaders, Nx12FailedHeaderDoesNotMarkTheRecord) {
  auto lines = fixture_lines("nx12");
  lines[block_line(lines, 'F', 1) + 1] = "      20       0";  // F1 too short for the header
  SXtal_Numor_Type r;
  Read_Numor_Nx12(as_text(lines, "first"), r);
  EXPECT_TRUE(Instrm_Error.flag);
  // Had the name been set despite the failure, the next read under "first" would skip the header
  // part and use a half-filled record.
  EXPECT_EQ(r.file_name, "");
  // The mended file under the same name is then read in full.
  Read_Numor_Nx12(as_text(fixture_lines("nx12"), "first"), r);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(r.file_name, "first");
  EXPECT_EQ(r.frame_values.cols(), 10);
}

}  // namespace
}  // namespace orbelin::instrument
