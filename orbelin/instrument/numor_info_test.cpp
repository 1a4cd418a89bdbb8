/*
 * Checks the labelled Nx13 reader and the text reports. The reader tests compare a fixture numor
 * with its expected record, then with a copy edited in memory and with two inputs that must fail.
 * The report tests build small records by hand and compare the output character by character with
 * stored files, so a changed label, width or blank in a printer shows up here. Their fixture class
 * resets the global Current_Instrm around each test, because the reports take the angle unit from
 * it.
 */
#include "orbelin/instrument/numor_info.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/numor_fixtures_test.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {
namespace {

using testing::load_expected;
using testing::numor_path;

// Gives "name=text" pairs joined by "|", as the expected file writes them. The section must have a
// text for each name.
std::string joined_items(const Info_Section& s) {
  std::string out;
  for (std::size_t i = 0; i < s.item_names.size(); ++i)
    out += (i ? "|" : "") + s.item_names[i] + "=" + s.texts[i];
  return out;
}

TEST(NumorInfo, LabelledNx13Numor) {
  Block_Numor_Type info;
  Read_Numor_Nx13_Info(numor_path("nx13_info"), info);
  // Stops here on a read error, since the comparisons below index into lists that a failed read
  // leaves short.
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  const auto e = load_expected("nx13_info");
  EXPECT_EQ(info.numor, e.number("numor"));
  EXPECT_EQ(info.instrument, e.text("instrument"));
  EXPECT_EQ(info.experiment_name, e.text("experiment_name"));
  EXPECT_EQ(info.date, e.text("date"));
  EXPECT_EQ(joined_items(info.sections[0]), e.text("section1"));
  std::string names;
  for (const auto& n : info.sections[1].item_names) names += (names.empty() ? "" : "|") + n;
  EXPECT_EQ(names, e.text("section2_names"));  // two label lines: 5 names, then 2
  // The keys count sections from 1 and the indices from 0, so index 6 goes with "section7". Index
  // 5 is absent here and is checked at the end to be empty.
  const std::pair<int, const char*> reals[] = {{1, "section2"}, {2, "section3"}, {3, "section4"},
                                               {4, "section5"}, {6, "section7"}, {7, "section8"}};
  for (auto [k, key] : reals) {
    const auto want = e.numbers(key);
    const Info_Section& s = info.sections[static_cast<std::size_t>(k)];
    // The sizes are asserted before the loop, which reads s.reals up to want.size().
    ASSERT_EQ(s.n_items, static_cast<int>(want.size())) << key;
    ASSERT_EQ(s.item_names.size(), want.size()) << key;
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_FLOAT_EQ(s.reals[i], want[i]) << key;
  }
  const auto counts = e.numbers("section9");
  EXPECT_EQ(info.sections[8].n_items, static_cast<int>(counts.size()));
  // The whole list is compared, so the leading blank and the single name are both fixed by this
  // test.
  EXPECT_EQ(info.sections[8].item_names, std::vector<std::string>{" N. of Counts"});
  for (std::size_t i = 0; i < counts.size(); ++i) EXPECT_EQ(info.sections[8].ints[i], counts[i]);
  EXPECT_EQ(info.sections[5].n_items, 0);
}

// Shortens the A2 text of a good numor to reach the branch for at most 80 characters, then tries a
// numor of another format and a path that does not exist.
TEST(NumorInfo, OneLineSampleTextAndFailures) {
  Numor_Text t;
  ASSERT_TRUE(Load_Numor_Text(numor_path("nx13_info"), t));
  std::vector<std::string> lines;
  for (const auto& l : t.lines) lines.push_back(std::string(text::Trim_Right(l)));
  // A2 as one line of 60 characters.
  int a2 = -1;
  // n counts the lines that begin with ten letters A, the markers of the A blocks; a2 becomes the
  // index of the second.
  for (int i = 0, n = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(std::string(10, 'A'), 0) == 0 && ++n == 2) a2 = i;
  ASSERT_GE(a2, 0);
  // Keeps the marker and the size line after it, and removes the three text lines that follow.
  lines.erase(lines.begin() + a2 + 2, lines.begin() + a2 + 5);
  // The first number is the count of characters and has to agree with the 60-character line
  // inserted below.
  lines[a2 + 1] = "      60       0";
  lines.insert(lines.begin() + a2 + 2,
               "A crystal of Nx13 that fills sixty characters of its line ok");
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  Block_Numor_Type info;
  // Parsed from memory under the name "one", so no edited file has to be written.
  Read_Numor_Nx13_Info(Numor_Text_From(all, "one"), info);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(info.title, "A crystal of Nx13 that fills sixty characters of its line ok");
  EXPECT_EQ(joined_items(info.sections[0]),
            "Name=A crystal of Nx13 that fills sixty characters of its line ok|Local Contact=|"
            "Experimentalist=|Proposal Number=");

  // The same record is used again: the reader clears both it and the error flag, so the earlier
  // success leaves nothing behind.
  Read_Numor_Nx13_Info(numor_path("nx01"), info);
  EXPECT_EQ(Instrm_Error.message,
            "This numor: " + numor_path("nx01") + " does not correspond with Nx13 Format");
  // A file that cannot be read gives no lines and is reported before the blocks are counted.
  Read_Numor_Nx13_Info("/no/such/numor", info);
  EXPECT_EQ(Instrm_Error.message,
            " Problems trying to read the numor for Nx13 Instrument in file /no/such/numor");
}

// The reports of small records, against their golden files.
class NumorReports : public ::testing::Test {
 protected:
  // Resets first, so that settings left by an earlier test cannot reach the reports, then sets the
  // unit that the angle and scan lines print.
  void SetUp() override {
    Reset_Current_Instrm();
    Current_Instrm.angl_units = "deg";
  }
  void TearDown() override { Reset_Current_Instrm(); }
  // A stored file that cannot be opened reads as empty text, so the comparison fails and shows the
  // whole report.
  static void expect_golden(const std::string& got, const std::string& name) {
    const std::string path = std::string(QUORVANE_TESTDATA) + "/reports/" + name;
    EXPECT_EQ(got, testing::read_file(path)) << name;
  }
};

// A powder record with 25 pixels a frame, enough for two full lines of ten counts and a short one
// of five.
Powder_Numor_Type powder_numor(int frames) {
  Powder_Numor_Type n;
  n.numor = 12345;
  n.instrument = "Nx01";
  n.header = "D1B         12-Mar-14 10:00:00";
  n.title = "Silicon at 300 K";
  n.scan_type = "2theta";
  n.angles = {1.5f, -2.25f, 30.125f, 60.25f, 0};
  n.scan = {10.0f, 0.1f, 80.0f};
  n.monitor = 100000.0f;
  n.time = 60.5f;
  // 299.875 and 300.125 are exact in binary, so their three printed decimals involve no rounding.
  n.temp_setpoint = 300.0f;
  n.temp_regulation = 299.875f;
  n.temp_sample = 300.125f;
  n.voltmeter = 1.25f;
  n.magnetic_field = 0.5f;
  n.n_angles = 1;
  n.n_pixels = 25;
  n.n_frames = frames;
  n.calc_angle_type = 2;
  n.principal_angle = 4;
  n.counts.resize(25, frames);
  // The added half tests the rounding: pixel 0 of frame 1 holds 100.5 and prints as 101.
  for (int k = 0; k < frames; ++k)
    for (int i = 0; i < 25; ++i) n.counts(i, k) = 100.0f * static_cast<float>(k) + i + 0.5f;
  return n;
}

// scan sets the scan type, which chooses the unit of the scan lines: "phi" gives r.l.u., other
// types the angle unit.
SXtal_Numor_Type sxtal_numor(const char* scan) {
  SXtal_Numor_Type n;
  n.numor = 7001;
  n.instrument = "Nx07";
  n.header = "SX07         06-Sep-14 15:00:00";
  n.title = "Nx07 crystal scan";
  n.scan_type = scan;
  n.hkl_min = {1, 2, 3};
  n.hkl_max = {-1, 0.5f, 2};
  n.delta_hkl = {0.01f, 0.02f, 0.03f};
  n.angles = {10, 20, 30, 40, 0};
  n.ub = {{{0.1f, 0.02f, -0.003f}, {0, 0.12f, 0.01f}, {0.004f, 0, 0.09f}}};
  n.scan = {-2, 0.05f, 4};
  n.preset = 1000;
  n.coupling_factor = 0.5f;
  n.temp_setpoint = 10;
  n.temp_regulation = 10.5f;
  n.temp_sample = 9.75f;
  n.n_pixels = 3;
  n.n_frames = 2;
  n.n_angles = 1;  // rows 4 and 5 of the frame line are missing
  // Four rows, while the detailed report also asks for index 4, which therefore prints as 0.
  n.frame_values.resize(4, 2);
  for (int k = 0; k < 2; ++k)
    for (int r = 0; r < 4; ++r) n.frame_values(r, k) = 10.0f * static_cast<float>(r + 1) + k;
  // Three pixels of 7.5 add up to 22.5 in each frame, printed as 23.
  n.counts.resize(3, 2, 7.5f);
  return n;
}

TEST_F(NumorReports, PowderReports) {
  std::ostringstream info, details, empty;
  Write_PowderNumor_Info(powder_numor(2), info);
  expect_golden(info.str(), "powder_info.txt");
  Write_PowderNumor_Details(powder_numor(2), details);
  expect_golden(details.str(), "powder_details.txt");
  // With no frames the report must end right after the title of the profile.
  Write_PowderNumor_Details(powder_numor(0), empty);
  const std::string e = empty.str();
  const std::string end = "  Profile with all counts in detector: \n";
  EXPECT_EQ(e.substr(e.size() - end.size()), end);
}

TEST_F(NumorReports, SingleCrystalReports) {
  std::ostringstream info, phi, details;
  Write_SXtalNumor_Info(sxtal_numor("omega"), info);
  expect_golden(info.str(), "sxtal_info.txt");
  Write_SXtalNumor_Info(sxtal_numor("phi"), phi);
  // Eight of the nine blanks belong to the 14-column number and one to the label before it.
  EXPECT_NE(phi.str().find("         -2.000 r.l.u.\n"), std::string::npos);
  Write_SXtalNumor_Details(sxtal_numor("omega"), details);
  expect_golden(details.str(), "sxtal_details.txt");
}

TEST_F(NumorReports, LabelledNumorReports) {
  Block_Numor_Type info;
  Read_Numor_Nx13_Info(numor_path("nx13_info"), info);
  ASSERT_FALSE(Instrm_Error.flag);
  // A short number shows the leading zeros: 000042.
  info.numor = 42;
  info.sections[1].item_names[1].clear();  // a blank name is skipped in blocks 2 to 8
  info.sections[0].item_names[2].clear();  // but not in block 1
  std::ostringstream nx13;
  Write_Numor_Info(info, nx13);
  expect_golden(nx13.str(), "nx13_info.txt");

  // Filled by hand, as the reader here handles Nx13 only. The braces give n_items, names, texts,
  // reals and integers in that order.
  Block_Numor_Type nx02;
  nx02.numor = 7;
  nx02.instrument = "Nx02";
  nx02.date = "01-Jan-15 00:00:00";
  nx02.sections[5] = {2, {"flag one", "flag two"}, {}, {}, {1, 0}};
  // The second value has a blank name, so 9 must not appear in the report.
  nx02.sections[6] = {2, {"step", ""}, {}, {0.125f, 9.0f}, {}};
  // With the factors 1, 1/60000 and 0.001 these print as 5000, 2 and 12.5.
  nx02.sections[8] = {3, {"Monitor", "Time", "Angle"}, {}, {}, {5000, 120000, 12500}};
  std::ostringstream out;
  Write_Numor_Info(nx02, out);
  expect_golden(out.str(), "nx02_info.txt");
}

}  // namespace
}  // namespace orbelin::instrument
