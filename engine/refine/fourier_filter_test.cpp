/*
 * Checks the filter against stored reference spectra and a few cases worked out by hand. Fixture
 * rows give input and expected output side by side; the comparison test loads them, overwrites
 * everything past the data with junk and filters the array in place. Calls to the filter take
 * their context from a small harness that captures the console text and turns a program stop into
 * an exception, so refusals can be asserted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/refine/fourier_filter.h"
#include "engine/run/run_context.h"

namespace engine::refine {
namespace {

// e is both the expected padded length and the number of fixture rows; capacity may exceed it, as
// with 440 against 256.
struct Filter_Case {
  std::string name;
  int n = 0;
  float pts = 0.0f;
  int capacity = 0;
  int e = 0;
};

// The input and numpy's filtered values of a fixture.
void read_fixture(const std::string& name, std::vector<float>& in, std::vector<double>& out) {
  std::ifstream f(std::string(QUORVANE_TESTDATA) + "/fourier_filter_" + name + ".tsv");
  ASSERT_TRUE(f) << name;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    double a = 0.0, b = 0.0;
    s >> a >> b;
    in.push_back(static_cast<float>(a));
    out.push_back(b);
  }
}

struct Filter_Run {
  run::Run_Context rc;
  std::ostringstream console;
  Filter_Run() {
    rc.Console_Out = &console;
    // Throwing unwinds out of the filter before it touches the array, and the test process lives
    // on.
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
  }
};

TEST(FourierFilter, PaddedLengthIsThePowerOfTwoAtOrAboveTheTruncatedSum) {
  // 20 + 2 * 3 = 26, and the next power of two is 32.
  EXPECT_EQ(Fourier_Filter_Length(20, 3.0f), 32);
  EXPECT_EQ(Fourier_Filter_Length(40, 10.0f), 64);
  EXPECT_EQ(Fourier_Filter_Length(200, 10.0f), 256);
  EXPECT_EQ(Fourier_Filter_Length(30, 1.2f), 32);  // int(32.4) = 32
  EXPECT_EQ(Fourier_Filter_Length(1, 0.0f), 2);
  EXPECT_EQ(Fourier_Filter_Length(0, 0.0f), 2);
}

TEST(FourierFilter, MatchesNumpysRealTransformsWithTheWindow) {
  const std::vector<Filter_Case> cases = {{"n20_pts3", 20, 3.0f, 32, 32},
                                          {"n40_pts10", 40, 10.0f, 64, 64},
                                          {"bkg100_w10", 200, 10.0f, 440, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> in;
    std::vector<double> want;
    read_fixture(c.name, in, want);
    // A fatal failure inside read_fixture only leaves that function, so this check also ends the
    // test when the file was not opened. It keeps the copy below within y too.
    ASSERT_EQ(static_cast<int>(in.size()), c.e);
    std::vector<float> y(static_cast<std::size_t>(c.capacity), 0.0f);
    std::copy(in.begin(), in.end(), y.begin());
    // Stale values past the data are cleared by the filter.
    for (std::size_t i = static_cast<std::size_t>(std::min(c.n, c.e)); i < y.size(); ++i)
      y[i] = 99.0f;
    Filter_Run t;
    Fourier_Filter(t.rc, y, c.n, c.pts, c.capacity);
    // The tolerance is relative to the largest expected value, as single-precision error follows
    // the size of the whole profile.
    double scale = 0.0;
    for (double v : want) scale = std::max(scale, std::abs(v));
    for (int i = 0; i < c.e; ++i)
      EXPECT_NEAR(y[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 2e-6 * scale)
          << "position " << i + 1;
    if (c.name == "bkg100_w10") {
      // Past the data the smoothed tail is non-zero; the second half stays 0.
      EXPECT_NE(y[110], 0.0f);
      // The window reaches 0 at k = 26, since 26 * 10 / 256 exceeds 1, and clears every later
      // pair, positions 128 to 255 included. The inverse then rewrites only the first 128.
      for (int i = 128; i < 256; ++i) EXPECT_EQ(y[static_cast<std::size_t>(i)], 0.0f);
    }
  }
}

// Each factor is 1/4 and the inverse multiplies by N/2 = 2, which leaves one half.
TEST(FourierFilter, WithoutWindowReturnsHalfTheInput) {
  std::vector<float> y(16, 0.0f);
  for (int i = 0; i < 8; ++i) y[static_cast<std::size_t>(i)] = std::sin(0.7f * float(i)) + 0.3f * float(i);
  const std::vector<float> x(y.begin(), y.begin() + 8);
  Filter_Run t;
  Fourier_Filter(t.rc, y, 8, 0.0f, 16);  // e = 8, N = 4 ... every factor 1/D
  // e = 8 transforms the first four values only.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(y[static_cast<std::size_t>(i)], 0.5f * x[static_cast<std::size_t>(i)], 1e-5f);
}

TEST(FourierFilter, CapacityBelowThePaddedLengthStops) {
  Filter_Run t;
  std::vector<float> y(32, 1.0f);
  EXPECT_NO_THROW(Fourier_Filter(t.rc, y, 20, 3.0f, 32));  // e = capacity
  std::vector<float> z(32, 1.0f);
  EXPECT_THROW(Fourier_Filter(t.rc, z, 20, 3.0f, 31), run::Program_Stop);
  // Must precede the next refusal, because the console text accumulates.
  EXPECT_NE(t.console.str().find("=> Too many points for Fourier filtering!"), std::string::npos);
  // An array shorter than its stated capacity is refused the same way.
  std::vector<float> s(20, 1.0f);
  EXPECT_THROW(Fourier_Filter(t.rc, s, 20, 3.0f, 64), run::Program_Stop);
}

}  // namespace
}  // namespace engine::refine
