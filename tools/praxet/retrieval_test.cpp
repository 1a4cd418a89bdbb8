// The numors of a command: the selection by ranges and steps, compressed
// numors expanded in the process (the user's folders untouched), missing
// numors, and the information file.
#include "tools/praxet/retrieval.h"

#include <gtest/gtest.h>

#include "orbelin/text/child_process_test.h"
#include "tools/praxet/compressed.h"
#include "tools/praxet/fixtures_test.h"

namespace tools::praxet {
namespace {

using testing::Program_Run;
using testing::Scratch_Folder;

TEST(PraxetRetrieval, SelectionByRangesStepsAndSkips) {
  struct Case {
    std::vector<Numor_Range> ranges;
    int step;
    int skip;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{{7, 12}}, 2, 0, {7, 9, 11}},
      {{{7, 13}}, 2, 0, {7, 9, 11, 13}},
      {{{100, 102}, {200, 201}}, 1, 0, {100, 101, 102, 200, 201}},
      {{{100, 112}}, 1, 5, {101, 102, 103, 104, 106, 107, 108, 109, 111, 112}},
      {{{42, 42}}, 1, 0, {42}},
  };
  for (const Case& c : cases) {
    Retrieval_Settings s;
    s.ranges = c.ranges;
    s.step = c.step;
    s.skip = c.skip > 0;
    s.skip_value = c.skip;
    EXPECT_EQ(Selected_Numors(s), c.expected);
  }
}

TEST(PraxetRetrieval, CompressedNumorsExpandToThePlainFile) {
  std::string content, error;
  ASSERT_TRUE(Expand_Compressed_File(testing::testdata("z/000201.Z"), content, error)) << error;
  EXPECT_EQ(content, testing::read_file(testing::testdata("plain/000201")));
  EXPECT_FALSE(Expand_Compressed_File(testing::testdata("plain/000201"), content, error));
  EXPECT_NE(error.find("is not a compressed (.Z) file"), std::string::npos) << error;
  EXPECT_FALSE(Expand_Compressed_File(testing::testdata("z/none.Z"), content, error));
  EXPECT_TRUE(content.empty());
}

// The same pattern from the compressed and the plain numor; nothing is
// added to or removed from the data folder or the current folder.
TEST(PraxetRetrieval, ACompressedNumorIsReadInTheProcess) {
  Scratch_Folder data_z, data_plain, out_z, out_plain;
  testing::copy_testdata("z", data_z);
  testing::copy_testdata("plain", data_plain);
  const auto before = std::filesystem::current_path();
  std::set<std::string> cwd_before;
  for (const auto& e : std::filesystem::directory_iterator(before)) cwd_before.insert(e.path().filename());
  Program_Run z(out_z), plain(out_plain);
  ASSERT_EQ(z.command("-ins nx02 -num 201 -dir " + data_z.path()), 0) << z.console();
  ASSERT_EQ(plain.command("-ins nx02 -num 201 -dir " + data_plain.path()), 0) << plain.console();
  EXPECT_EQ(out_z.files(), std::set<std::string>{"nx02_000201.xys"});
  auto a = testing::lines_of(testing::read_file(out_z / "nx02_000201.xys"));
  auto b = testing::lines_of(testing::read_file(out_plain / "nx02_000201.xys"));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 4u);
  a[3] = b[3] = "";  // the FILE line names the folder
  EXPECT_EQ(a, b);
  EXPECT_EQ(data_z.files(), std::set<std::string>{"000201.Z"});
  std::set<std::string> cwd_after;
  for (const auto& e : std::filesystem::directory_iterator(before)) cwd_after.insert(e.path().filename());
  EXPECT_EQ(cwd_after, cwd_before);
}

// A disk that fills while the expanded copy of a compressed numor is written
// (a file-size limit in a child process, below the size of the copy): the
// failure names the copy, the numor and the system's reason, nothing is read
// from a cut copy and no pattern is written, and the run ends with status 1.
TEST(PraxetRetrieval, AFullDiskWhileExpandingIsReported) {
  Scratch_Folder data, out;
  testing::copy_testdata("z", data);
  const auto praxet = [&](const std::vector<std::string>& args, std::istream& in,
                          std::ostream& console) {
    Praxet_Run run;
    run.out = &console;
    run.in = &in;
    run.work_folder = out.path();
    return Praxet_Main(run, args);
  };
  const auto o = orbelin::text::testing::Run_Program_In_Child(
      praxet, {"-ins", "nx02", "-num", "201", "-dir", data.path()}, 1000);
  EXPECT_EQ(o.status, 1) << o.console;
  const std::size_t at = o.console.find(" => Message Error: Cannot write the expanded copy ");
  ASSERT_NE(at, std::string::npos) << o.console;
  const std::string line = o.console.substr(at, o.console.find('\n', at) - at);
  EXPECT_NE(line.find("000201 of " + data.path() + "000201.Z: File too large"), std::string::npos)
      << line;
  EXPECT_TRUE(out.files().empty());
}

TEST(PraxetRetrieval, AMissingNumorIsReportedAndSkipped) {
  Scratch_Folder data, out;
  testing::copy_testdata("nx02", data);
  std::filesystem::remove(data / "000102");
  Program_Run p(out);
  EXPECT_EQ(p.command("-ins nx02 -num 101 103 -dir " + data.path() + " -cod m"), 1);
  EXPECT_NE(p.console().find(" => Message Error: The Numor " + data.path() + "000102 doesn't exist"),
            std::string::npos);
  EXPECT_EQ(out.files(), (std::set<std::string>{"m_000101.xys", "m_000103.xys"}));
}

TEST(PraxetRetrieval, InformationFile) {
  Scratch_Folder data, out;
  testing::copy_testdata("nx02", data);
  Program_Run p(out);
  EXPECT_EQ(p.command("-ins nx02 -num 101 102 -inf -yc 2014 3 -dir " + data.path()), 0) << p.console();
  EXPECT_EQ(out.files(), std::set<std::string>{"info_data_nx02.inf"});
  const auto lines = testing::lines_of(testing::read_file(out / "info_data_nx02.inf"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "  INFORMATION ABOUT NUMORS 000101 TO 000102 OF CYCLE000003 AND YEAR 002014 FROM NX02");
  EXPECT_EQ(lines[1], "  " + std::string(67, '='));
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3].substr(0, 30), "   Numor             Title    ");
  EXPECT_EQ(lines[3].size(), 132u);
  // numor, title, header, time, monitor, Tset, Treg, Tsample, wavelength
  EXPECT_EQ(lines[4].substr(0, 26), "     101  Nx02 numor 101  ");
  EXPECT_EQ(lines[4].substr(76), "  120.50      8101.0  299.60    9.90   10.00     1.59430");
  EXPECT_NE(p.console().find(" => The information about read Numors are in file: info_data_nx02.inf"),
            std::string::npos);
  Program_Run q(out);
  EXPECT_EQ(q.command("-ins nx02 -num 101 -inf -dir " + data.path()), 0);
  EXPECT_EQ(testing::lines_of(testing::read_file(out / "info_data_nx02.inf"))[0],
            "  INFORMATION ABOUT NUMORS 000101 TO 000101 FROM NX02");
}

}  // namespace
}  // namespace tools::praxet
