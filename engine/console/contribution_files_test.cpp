// The phase-contribution files (Ipr 3) that the console program writes for
// the bundled examples whose abscissae are tabulated: a title line, then
// one line a point, the abscissa less the zero and the phase's share with
// the background, in two fields of 14 columns.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

// The abscissae of an X-Y data file: the first number of each line that
// does not begin with a letter or "!".
std::vector<double> data_abscissae(const std::string& text) {
  std::vector<double> x;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || !(std::isdigit(static_cast<unsigned char>(line[at])) || line[at] == '-')) continue;
    x.push_back(std::stod(line.substr(at)));
  }
  return x;
}

TEST(ContributionFiles, TabulatedAbscissaeOfEveryKindGetOneLineAPoint) {
  for (const char* code : {"tof", "eds"}) {
    SCOPED_TRACE(code);
    Scratch_Folder dir;
    const fs::path src = testing::Examples_Folder() / code;
    for (const auto& e : fs::directory_iterator(src)) fs::copy_file(e.path(), dir.path / e.path().filename());
    std::string pcr = dir.read(std::string(code) + ".pcr");
    const std::string output = "   0   0   1   0   0   0   1  10   0   0   0";
    ASSERT_NE(pcr.find(output), std::string::npos);
    pcr.replace(pcr.find(output), 4, "   3");
    dir.write(std::string(code) + ".pcr", pcr);
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {code});
    ASSERT_EQ(o.status, 0) << o.screen;
    const std::vector<double> x = data_abscissae(dir.read(std::string(code) + ".dat"));
    ASSERT_GT(x.size(), 100u);
    std::istringstream sub(dir.read(std::string(code) + "1.sub"));
    std::string line;
    ASSERT_TRUE(std::getline(sub, line));
    EXPECT_EQ(line.rfind("! Phase No:   1 PbSO4 (anglesite)", 0), 0u) << line;
    std::vector<std::string> rows;
    while (std::getline(sub, line)) rows.push_back(line);
    ASSERT_EQ(rows.size(), x.size());
    // The abscissa less one zero throughout; the contribution with its
    // background and Bragg peaks above it.
    const double zero = x[0] - std::stod(rows[0].substr(0, 14));
    double low = 1e30, high = -1e30;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 28u) << rows[i];
      EXPECT_NEAR(x[i] - std::stod(rows[i].substr(0, 14)), zero, 1e-3) << i;
      const double c = std::stod(rows[i].substr(14));
      low = std::min(low, c);
      high = std::max(high, c);
    }
    EXPECT_GT(low, 0.0);
    EXPECT_GT(high, 3.0 * low);
  }
}

}  // namespace
}  // namespace engine::console
