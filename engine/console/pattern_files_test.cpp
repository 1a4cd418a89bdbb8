// The whole program on the corundum example with its pattern written as a
// diffractometer export (PANalytical CSV, Bruker UXD) that a damaged line
// spoils: a repeated CSV line stops the run naming it; a UXD line deleted
// under a header that places the points by start and step is named on the
// screen, and the run goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

fs::path example(const std::string& file) {
  return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path() / "examples" /
         "corundum" / file;
}

// The example's points as "x<separator>y" lines.
std::vector<std::string> corundum_points(const std::string& separator) {
  std::istringstream in(Read_Text(example("corundum.dat")));
  std::vector<std::string> points;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string x, y;
    if (!(fields >> x >> y) || x.find_first_not_of("0123456789.") != std::string::npos) continue;
    points.push_back(x + separator + y + "\n");
  }
  return points;
}

// Corundum for three cycles reading `data` in format `ins`.
struct Corundum_From {
  Scratch_Folder dir;
  Corundum_From(const std::string& data, int ins, const std::string& text) {
    std::string pcr = Read_Text(example("corundum.pcr"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"\ncorundum.dat\n", "\n" + data + "\n"},
             {"   1  10   0   0   0", "   1" + std::string(ins < 10 ? "   " : "  ") + std::to_string(ins) + "   0   0   0"},
             {"  20  0.10", "   3  0.10"}}) {
      const std::size_t at = pcr.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) pcr.replace(at, from.size(), to);
    }
    dir.write("corundum.pcr", pcr);
    dir.write(data, text);
  }
  testing::Console_Outcome run() const { return testing::Run_Console(dir.folder(), {"corundum"}); }
};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l;
  return s;
}

TEST(PatternFiles, ARepeatedCsvLineStopsTheRunNamingIt) {
  std::vector<std::string> points = corundum_points(",");
  ASSERT_EQ(points.size(), 2801u);
  points.insert(points.begin() + 500, points[499]);  // point 500 again, on line 505
  const std::string header = "[Measurement conditions]\nNo. of points, 2801\n[Scan points]\nAngle,Intensity\n";
  Corundum_From c("corundum.csv", 13, header + joined(points));
  const testing::Console_Outcome o = c.run();
  EXPECT_NE(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("corundum.csv, line 505, field x of point 501, not above that of line 504"),
            std::string::npos)
      << o.screen;
}

TEST(PatternFiles, ADeletedUxdLineIsNamedOnTheScreen) {
  std::vector<std::string> points = corundum_points("\t");
  ASSERT_EQ(points.size(), 2801u);
  points.erase(points.begin() + 1200);  // point 1201 gone: 1202 is read as 1201, on line 1205
  const std::string header = "_START=10.0\n_STEPSIZE=0.05\n_STEPTIME=1.0\n_2THETACOUNTS\n";
  Corundum_From c("corundum.uxd", 9, header + joined(points));
  const testing::Console_Outcome o = c.run();
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find(" -> WARNING: the angle written is not the one _START and _STEPSIZE give for point "
                          "1201 (70.00000): a data line is missing or repeated before it"),
            std::string::npos)
      << o.screen;
  EXPECT_NE(o.screen.find("corundum.uxd, line 1205, field angle of point 1201: \"70.0500\t"), std::string::npos)
      << o.screen;
}

}  // namespace
}  // namespace engine::console
