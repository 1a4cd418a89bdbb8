// Grouping of the read numors and the names of the output files, then whole
// runs on Nx02 numors: one file a numor, the list file, blocks, zero shift,
// excluded cells and a conversion that fails.
#include "orbelin/text/child_process_test.h"
#include "tools/praxet/grouping.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tools/praxet/fixtures_test.h"

namespace tools::praxet {
namespace {

using testing::Program_Run;
using testing::Scratch_Folder;

TEST(PraxetGrouping, GroupsOfTheAddModes) {
  struct Case {
    const char* what;
    bool add;
    int block;
    float dT;
    std::vector<float> T;
    std::vector<int> group;
    int count;
  };
  const Case cases[] = {
      {"one a numor", false, 0, 0, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 5},
      {"blocks of 3, the short last one not written", true, 3, 0, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 2, 2, 3}, 2},
      {"blocks of 10 with 7: none complete", true, 10, 0, {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}, 0},
      {"windows of 2 dT = 4", true, 0, 2, {10.0f, 10.5f, 13.0f, 14.5f}, {1, 1, 2, 2}, 2},
      // A temperature on a window's border, or in a window past Tmax's
      // centre, opens the next window: no numor is left out of every
      // window (which would end the run on valid numors).
      {"a temperature on a border", true, 0, 1, {10.0f, 11.0f}, {1, 2}, 2},
      {"Tmax past the last centre below it", true, 0, 1, {10.0f, 11.5f}, {1, 2}, 2},
      {"empty windows between", true, 0, 1, {10.0f, 16.5f, 10.9f}, {1, 2, 1}, 2},
      {"all temperatures equal", true, 0, 1, {5, 5, 5}, {1, 1, 1}, 1},
      {"all added", true, 0, 0, {5, 6, 7}, {1, 1, 1}, 1},
  };
  for (const Case& c : cases) {
    Retrieval_Settings s;
    s.add_mode = c.add;
    s.block_size = c.block;
    s.temperature_width = c.dT;
    const Numor_Groups g = Group_Numors(s, c.T);
    EXPECT_EQ(g.group, c.group) << c.what;
    EXPECT_EQ(g.count, c.count) << c.what;
  }
}

TEST(PraxetGrouping, FileNames) {
  const std::vector<int> numbers{101, 102, 103};
  const std::vector<float> setpoints{299.6f, 300.4f, 310.0f};
  struct Case {
    const char* what;
    bool add, label, fmt_given;
    int fmt, det;
    std::vector<int> group;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"numors", false, false, false, 1, 0, {1, 2, 3}, {"ymn2_000101.xys", "ymn2_000102.xys", "ymn2_000103.xys"}},
      {"groups", true, false, true, 0, 0, {1, 1, 2}, {"ymn2_0001.dat", "ymn2_0002.dat"}},
      {"labels made unique", false, true, true, 2, 0, {1, 2, 3},
       {"ymn2_0300.dat", "ymn2_0300_0002.dat", "ymn2_0310.dat"}},
      {"detector", false, false, true, 1, 5, {1, 2, 3},
       {"ymn2_000101_Det_005.xys", "ymn2_000102_Det_005.xys", "ymn2_000103_Det_005.xys"}},
  };
  for (const Case& c : cases) {
    Retrieval_Settings s;
    s.code = "ymn2";
    s.add_mode = c.add;
    s.temperature_label = c.label;
    s.format_given = c.fmt_given;
    s.format_code = c.fmt;
    s.detector = c.det;
    Numor_Groups g;
    g.group = c.group;
    g.count = c.group.back();
    EXPECT_EQ(Output_File_Names(s, g, numbers, setpoints), c.names) << c.what;
  }
}

TEST(PraxetGrouping, WholeRunsOnNx02Numors) {
  Scratch_Folder data;
  testing::copy_testdata("nx02", data);
  const std::string d = " -dir " + data.path();
  {  // five numors: five files, no list file
    Scratch_Folder out;
    Program_Run p(out);
    ASSERT_EQ(p.command("-ins nx02 -num 101 105 -cod ymn2" + d), 0) << p.console();
    EXPECT_EQ(out.files().size(), 5u);
    EXPECT_TRUE(out.files().count("ymn2_000105.xys"));
  }
  {  // six: the list file names them
    Scratch_Folder out;
    Program_Run p(out);
    ASSERT_EQ(p.command("-ins nx02 -num 101 106 -cod ymn2" + d), 0) << p.console();
    const auto names = testing::lines_of(testing::read_file(out / "ymn2.buf"));
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[5], "ymn2_000106.xys");
  }
  {  // blocks of three of seven numors: the short last block is not written
    Scratch_Folder out;
    Program_Run p(out);
    ASSERT_EQ(p.command("-ins nx02 -num 101 107 -add N 3 -cod b" + d), 0) << p.console();
    EXPECT_EQ(out.files(), (std::set<std::string>{"b_0001.xys", "b_0002.xys"}));
    // Run again: the files of the earlier run are replaced with no copy.
    Program_Run again(out);
    ASSERT_EQ(again.command("-ins nx02 -num 101 107 -add N 3 -cod b" + d), 0) << again.console();
    EXPECT_EQ(out.files(), (std::set<std::string>{"b_0001.xys", "b_0002.xys"}));
  }
  {  // the zero shift moves every x; excluded cells are left out
    Scratch_Folder out;
    Program_Run plain(out), shifted(out);
    ASSERT_EQ(plain.command("-ins nx02 -num 101 -cod a" + d), 0);
    ASSERT_EQ(shifted.command("-ins nx02 -num 101 -cod s -zer 2.53 -cex 1 2" + d), 0);
    EXPECT_NE(plain.console().find(" => Zero_Shift: 0\n"), std::string::npos);
    EXPECT_NE(shifted.console().find(" => Zero_Shift: 2.53\n"), std::string::npos);
    const auto a = testing::lines_of(testing::read_file(out / "a_000101.xys"));
    const auto s = testing::lines_of(testing::read_file(out / "s_000101.xys"));
    ASSERT_EQ(a.size(), s.size() + 2);
    // The data lines follow the header; the shifted file lacks cells 1, 2.
    const std::size_t header = a.size() - 40;
    for (std::size_t i = 2; i < 40; ++i) {
      const double xa = std::stod(a[header + i].substr(0, 14));
      const double xs = std::stod(s[header + i - 2].substr(0, 14));
      EXPECT_NEAR(xs - xa, 2.53, 1e-4);
      EXPECT_EQ(a[header + i].substr(14), s[header + i - 2].substr(14));
    }
  }
  {  // three numors at set points that round to 300 K: three files, the
     // later ones told apart by their group number (one name would keep
     // the last numor's pattern only)
    Scratch_Folder out;
    Program_Run p(out);
    ASSERT_EQ(p.command("-ins nx02 -num 101 103 -lab T -cod t" + d), 0) << p.console();
    EXPECT_EQ(out.files(), (std::set<std::string>{"t_0300.xys", "t_0300_0002.xys", "t_0300_0003.xys"}));
    EXPECT_NE(testing::read_file(out / "t_0300.xys").find("TITLE Nx02 numor 101,"), std::string::npos);
    EXPECT_NE(testing::read_file(out / "t_0300_0002.xys").find("TITLE Nx02 numor 102,"), std::string::npos);
    EXPECT_NE(testing::read_file(out / "t_0300_0003.xys").find("TITLE Nx02 numor 103,"), std::string::npos);
  }
  {  // numors of another wavelength cannot be added: reported, no file
    Scratch_Folder out;
    Program_Run p(out);
    EXPECT_EQ(p.command("-ins nx02 -num 108 109 -add -cod w" + d), 1);
    EXPECT_NE(p.console().find("Not all Numors have the same Wavelength!"), std::string::npos)
        << p.console();
    EXPECT_NE(p.console().find(" => No file written for w_0001.xys"), std::string::npos);
    EXPECT_EQ(p.console().find(" => Writing file:"), std::string::npos);
    EXPECT_TRUE(out.files().empty());
  }
}

// A disk that fills while the files are written (a file-size limit in a
// child process): each failure names the file and the system's reason, the
// run ends with status 1, the earlier files are whole and the list names
// none of the files that were not written.
TEST(PraxetGrouping, AFullDiskKeepsTheEarlierFiles) {
  Scratch_Folder data;
  testing::copy_testdata("nx02", data);
  Scratch_Folder out;
  for (const char* name : {"ymn2_000101.xys", "ymn2_000106.xys"})
    std::ofstream(out / name) << "earlier pattern\n";
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        Program_Run p(out);
        const int status = p.command("-ins nx02 -num 101 106 -cod ymn2 -dir " + data.path());
        return orbelin::text::testing::Child_Outcome{status, p.console()};
      },
      300);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" Error writing the file: " + (out / "ymn2_000101.xys") + ": File too large"),
            std::string::npos)
      << o.console;
  for (const char* name : {"ymn2_000101.xys", "ymn2_000106.xys"})
    EXPECT_EQ(testing::read_file(out / name), "earlier pattern\n") << name;
  // Files that are no earlier output of the program are also kept as .bak.
  EXPECT_EQ(out.files(), (std::set<std::string>{"ymn2_000101.xys", "ymn2_000106.xys", "ymn2_000101.xys.bak",
                                                "ymn2_000106.xys.bak", "ymn2.buf"}));
  EXPECT_EQ(testing::read_file(out / "ymn2.buf"), "");
}

// A pattern file of the user's whose fourth line holds the words of the
// XYS heading's "FILE:" line among its own is kept as NAME.bak; the
// program's own file of the first run, told by its whole lines, is replaced
// with no copy.
TEST(PraxetGrouping, AUsersFileWithTheHeadingsWordsIsKept) {
  Scratch_Folder data;
  testing::copy_testdata("nx02", data);
  Scratch_Folder out;
  const std::string file = out / "ymn2_000101.xys";
  const std::string users = "XYDATA\nTITLE my pattern\nCOND: mine\n# copied by hand from FILE: " + file + "\n  10.0 5.0 1.0\n";
  std::ofstream(file) << users;
  {
    Program_Run p(out);
    ASSERT_EQ(p.command("-ins nx02 -num 101 -cod ymn2 -dir " + data.path()), 0) << p.console();
    EXPECT_NE(p.console().find("ymn2_000101.xys is replaced: the old file is kept as ymn2_000101.xys.bak"),
              std::string::npos)
        << p.console();
  }
  EXPECT_EQ(testing::read_file(file + ".bak"), users);
  std::filesystem::remove(file + ".bak");
  Program_Run again(out);
  ASSERT_EQ(again.command("-ins nx02 -num 101 -cod ymn2 -dir " + data.path()), 0) << again.console();
  EXPECT_FALSE(std::filesystem::exists(file + ".bak")) << again.console();
}

// The groups of an Nx03 command in blocks of one numor: every group
// replaces the detector image "nx03.bin", which holds the last group's
// image (the image of that numor alone); the calibration image is
// calib_nx03.bin.
TEST(PraxetGrouping, ImageFilesOfTheGroupsAndTheCalibration) {
  const std::vector<orbelin::instrument::Powder_Numor_Type> numors = {testing::detector_numor(0, 140.0f, 3),
                                                                      testing::detector_numor(1, 140.1f, 2)};
  auto groups = [](const Scratch_Folder& out, std::vector<orbelin::instrument::Powder_Numor_Type> in,
                   std::ostringstream& console) {
    Praxet_Run run;
    run.out = &console;
    run.work_folder = out.path();
    Retrieval_Settings& s = run.settings;
    s.instrument = "nx03";
    s.code = "c3";
    s.add_mode = true;
    s.calibration_file =
        std::string(QUORVANE_TESTDATA) + "/../../../orbelin/instrument/testdata/calibration/nx03.cal";
    s.block_size = 1;
    Numor_List list;
    list.powder_numors = std::move(in);
    list.compressed.assign(list.powder_numors.size(), false);
    Write_Groups(run, list);
    return !run.failed;
  };
  Scratch_Folder out, last;
  std::ostringstream console, last_console;
  EXPECT_TRUE(groups(out, numors, console)) << console.str();
  EXPECT_EQ(out.files(), (std::set<std::string>{"c3_0001.xys", "c3_0002.xys", "nx03.bin", "calib_nx03.bin"}));
  EXPECT_NE(console.str().find(" => Writing file: c3_0002.xys"), std::string::npos);
  EXPECT_TRUE(groups(last, {numors[1]}, last_console)) << last_console.str();
  EXPECT_EQ(testing::read_file(out / "nx03.bin"), testing::read_file(last / "nx03.bin"));
  EXPECT_EQ(testing::read_file(out / "calib_nx03.bin").size(), 8u + 4u * 16384u);
}

}  // namespace
}  // namespace tools::praxet
