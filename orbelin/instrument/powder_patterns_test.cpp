/*
 * Runs numor records through Powder_Numors_to_Pattern and checks the resulting pattern or the
 * message left in Instrm_Error. Records come either from fixture files through read_numor or from
 * the builder nx02, which gives counts small enough to work out by hand. The merges are compared
 * point by point with stored tables, while the sums are compared with arithmetic written in the
 * tests. Instrm_Error, Calibration_Read and Cell_Order are shared state, so a test reads them
 * after the call that concerns it and before another call can change them.
 */
#include "orbelin/instrument/powder_patterns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "orbelin/instrument/numor_fixtures_test.h"
#include "orbelin/instrument/powder_readers.h"

namespace orbelin::instrument {
namespace {

using patterns::Diffraction_Pattern;
using testing::calibration_path;
using testing::numor_path;

// One row of an expected table. The coordinates are doubles, so the tolerances in the merge test
// are computed in double precision, although the pattern holds floats.
struct Point {
  double x, y, variance;
  int count;
};

// Reads rows of x, y, variance and count in that order, separated by whitespace. Blank lines and
// lines starting with '#' give no point, so the vector index equals the grid index of the pattern.
std::vector<Point> load_pattern(const std::string& name) {
  std::istringstream in(testing::read_file(numor_path(name + ".tsv")));
  std::vector<Point> points;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    // Zero-initialised, so a row with missing columns gives zeros rather than indeterminate
    // values.
    Point p{};
    s >> p.x >> p.y >> p.variance >> p.count;
    points.push_back(p);
  }
  return points;
}

// Reads a fixture and returns the record by value. The check is EXPECT because the ASSERT macros
// need a function returning void; after a failed read the test therefore carries on with whatever
// the record holds.
Powder_Numor_Type read_numor(const std::string& name, const char* instrument) {
  Powder_Numor_Type r;
  Read_Powder_Numor(numor_path(name), instrument, r);
  EXPECT_FALSE(Instrm_Error.flag) << name << ": " << Instrm_Error.message;
  return r;
}

// Each case merges two numors and compares every grid point with its table. The ASSERT checks
// return from the whole test, so the first fatal mismatch also skips the remaining cases;
// SCOPED_TRACE names the case that failed.
TEST(PowderPatterns, MergesAgreeWithScipySplines) {
  struct Case {
    const char* a;
    const char* b;
    const char* instrument;
    const char* calibration;
    // Empty keeps all banks, and is also what the Nx01 cases pass.
    std::optional<int> bank;
    const char* expected;
  } cases[] = {
      {"nx01_merge_a", "nx01_merge_b", "Nx01", nullptr, {}, "nx01_merge"},
      {"nx01_merge_a", "nx01_merge_b", "Nx01", "nx01.cal", {}, "nx01_merge_cal"},
      {"nx05_merge_a", "nx05_merge_b", "Nx05", nullptr, {}, "nx05_merge_all"},
      {"nx05_merge_a", "nx05_merge_b", "Nx05", nullptr, 3, "nx05_merge_bank3"},
      {"nx05_merge_a", "nx05_merge_b", "Nx05", "nx05.cal", {}, "nx05_merge_cal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<Powder_Numor_Type> list = {read_numor(c.a, c.instrument),
                                           read_numor(c.b, c.instrument)};
    Detector_Calibration cal;
    if (c.calibration) {
      Read_Calibration_File(calibration_path(c.calibration), c.instrument, cal);
      ASSERT_TRUE(Calibration_Read) << Instrm_Error.message;
    }
    Diffraction_Pattern p;
    Powder_Numors_to_Pattern(list, 2, {true, true}, p, std::nullopt, c.bank,
                             c.calibration ? &cal : nullptr);
    ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
    const std::vector<Point> want = load_pattern(c.expected);
    // Must hold before the loop, which uses the table's index on the pattern's arrays.
    ASSERT_EQ(p.n_points, static_cast<int>(want.size()));
    int empty = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      const Point& w = want[i];
      // Relative tolerance plus a small absolute floor, which keeps the check usable near zero: at
      // x = 100 the allowance is 0.002 + 0.000001.
      ASSERT_NEAR(p.x[i], w.x, 2e-5 * std::fabs(w.x) + 1e-6) << i;
      // Compared exactly: a cell or bank covering one grid point too many or too few changes the
      // count even where the mean hardly moves.
      ASSERT_EQ(p.n_contrib[i], w.count) << i;
      ASSERT_NEAR(p.y[i], w.y, 2e-5 * std::fabs(w.y) + 1e-3) << i;
      ASSERT_NEAR(p.sigma[i], w.variance, 2e-5 * std::fabs(w.variance) + 1e-3) << i;
      if (w.count == 0) ++empty;
    }
    EXPECT_EQ(p.kind, "neutrons_cw");
    EXPECT_EQ(p.instrument, c.instrument);
    EXPECT_FLOAT_EQ(p.x_min, static_cast<float>(want.front().x));
    // The numbers are right-aligned in the title. Four blanks here fit four-digit numors in the
    // same eight-character field where the six-digit numors of the sum test leave two.
    const std::string closing = "  Numors added from    " + std::to_string(list[0].numor) +
                                " to    " + std::to_string(list[1].numor);
    EXPECT_TRUE(p.title.ends_with(closing)) << p.title;
    // The fixtures cover the case of points no cell reaches (inactive cells,
    // a single bank).
    if (c.bank || c.calibration) {
      // Guards the fixtures themselves: without an uncovered point the comparison above would pass
      // without testing the count 0 case.
      EXPECT_GT(empty, 0);
    }
  }
}

// Tries the values just below and just above the valid range. The grid is still built from the
// numor, so the pattern has points, but no bank contributes to them.
TEST(PowderPatterns, Nx05BankOutsideOneToNineLeavesEveryPointEmpty) {
  std::vector<Powder_Numor_Type> list = {read_numor("nx05_merge_a", "Nx05")};
  for (int bank : {0, 10}) {
    Diffraction_Pattern p;
    Powder_Numors_to_Pattern(list, 1, {true}, p, std::nullopt, bank);
    ASSERT_GT(p.n_points, 0);
    for (int i = 0; i < p.n_points; ++i) {
      EXPECT_EQ(p.n_contrib[static_cast<std::size_t>(i)], 0);
      EXPECT_EQ(p.sigma[static_cast<std::size_t>(i)], 1.0f);
    }
  }
}

// Builds a one-frame record with one pixel per count. Tests needing another instrument overwrite
// the name afterwards.
Powder_Numor_Type nx02(int numor, float monitor, float time, float wave, float start,
                       std::vector<float> counts) {
  Powder_Numor_Type r;
  r.numor = numor;
  r.instrument = "Nx02";
  r.title = "sum test";
  r.header = "EXP   01-Jan-14";
  r.monitor = monitor;
  r.time = time;
  r.wavelength = wave;
  // The first element is the start angle and the second the step, so cell i lies at start + i *
  // 0.1.
  r.scan = {start, 0.1f, 0};
  r.temp_sample = 4.5f;
  r.temp_setpoint = 4.0f;
  r.n_frames = 1;
  r.n_pixels = static_cast<int>(counts.size());
  // Indexed by pixel, then frame; the single column is the only frame.
  r.counts.resize(r.n_pixels, 1);
  for (int i = 0; i < r.n_pixels; ++i) r.counts(i, 0) = counts[static_cast<std::size_t>(i)];
  return r;
}

TEST(PowderPatterns, SumOfNx02Numors) {
  // The third numor differs by 0.05 in both wavelength and start angle, so it is still accepted.
  // Counts in units, tens and hundreds show in each digit of the sum which numor was added: 1 + 10
  // + 100 = 111.
  std::vector<Powder_Numor_Type> list = {nx02(100001, 1000, 60, 2.52f, 5.0f, {1, 2, 3}),
                                         nx02(100002, 1000, 60, 2.52f, 5.0f, {10, 20, 30}),
                                         nx02(100003, 2000, 120, 2.57f, 5.05f, {100, 200, 300})};
  Diffraction_Pattern p;
  Powder_Numors_to_Pattern(list, 3, {true, true, true}, p);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  ASSERT_EQ(p.n_points, 3);
  EXPECT_FLOAT_EQ(p.monitor, 4000);
  EXPECT_FLOAT_EQ(p.norm_monitor, 4000);
  EXPECT_FLOAT_EQ(p.count_time, 240);
  EXPECT_EQ(p.y, (std::vector<float>{111, 222, 333}));
  EXPECT_EQ(p.sigma, p.y);
  EXPECT_EQ(p.n_contrib, (std::vector<int>{1, 1, 1}));
  // Positions follow the first numor's start: 5.0 + 2 * 0.1 = 5.2, not the 5.25 the third numor
  // would give.
  EXPECT_FLOAT_EQ(p.x[2], 5.2f);
  EXPECT_FLOAT_EQ(p.x_max, 5.2f);
  EXPECT_FLOAT_EQ(p.t_sample, 4.5f);
  EXPECT_EQ(p.title,
            "sum test, Instr: Nx02, Header:EXP   01-Jan-14  Numors added from  100001 to  100003");

  // Normalised to a monitor, and to a counting time.
  for (float norm : {1000.0f, -60.0f}) {
    // Both norms give the same factor, 1000 / 4000 for the monitor and 60 / 240 for the time, so
    // one set of expectations serves both. Counts scale by 0.25 and variances by its square,
    // 0.0625; the monitor becomes 4000 * 0.25 = 1000 either way.
    Powder_Numors_to_Pattern(list, 3, {true, true, true}, p, norm);
    EXPECT_FLOAT_EQ(p.y[0], 111 * 0.25f);
    EXPECT_FLOAT_EQ(p.sigma[0], 111 * 0.0625f);
    EXPECT_FLOAT_EQ(p.norm_monitor, 1000);
  }

  // Wavelengths and scan starts within 0.1 are summed; beyond, refused.
  struct Case {
    float wave, start;
    std::string message;
  } cases[] = {
      {2.52f + 0.2f, 5.0f,
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {2.52f, 5.5f,
       "Impossible to add the numors selected. Not all Numors have the same initial Angle!"},
  };
  for (const Case& c : cases) {
    // Both fields are set in every case, so the second case undoes the wavelength of the first and
    // only the angle is out of range.
    list[1].wavelength = c.wave;
    list[1].scan[0] = c.start;
    Powder_Numors_to_Pattern(list, 3, {true, true, true}, p);
    EXPECT_EQ(Instrm_Error.message, c.message);
    // The pattern still held three points from the previous call, so a refused sum must empty it;
    // the title keeps only the closing text.
    EXPECT_EQ(p.n_points, 0);
    EXPECT_EQ(p.title, "  Numors added from  100001 to  100003");
  }
}

TEST(PowderPatterns, ListChecksAndInstrumentNames) {
  std::vector<Powder_Numor_Type> list = {nx02(1, 10, 1, 1, 1, {1, 2})};
  Diffraction_Pattern p;
  // An empty flag vector with n = 1 counts as no active numor. An empty message means success, and
  // as the last case follows a failing one, it also shows that a call clears the earlier error.
  struct Case {
    int n;
    std::vector<bool> active;
    const char* instrument;
    std::string message;
  } cases[] = {
      {0, {true}, "Nx02", " Number of Numors in the List was zero!"},
      {1, {false}, "Nx02", " Number of active Numors in the List was zero!"},
      {1, {}, "Nx02", " Number of active Numors in the List was zero!"},
      {1, {true}, "    ", " The Instrument name for the first active numor was empty!"},
      {1, {true}, "Nx03", " Not Implemented for the Powder Instrument name: Nx03"},
      {1, {true}, "D999", " Not Implemented for the Powder Instrument name: D999"},
      {1, {true}, " nx13", ""},  // leading blanks are removed before the cut
  };
  for (const Case& c : cases) {
    list[0].instrument = c.instrument;
    Powder_Numors_to_Pattern(list, c.n, c.active, p);
    EXPECT_EQ(Instrm_Error.message, c.message) << c.instrument;
  }
}

TEST(PowderPatterns, OneNx13NumorAsThePlotterConvertsIt) {
  std::vector<Powder_Numor_Type> list = {read_numor("nx13", "Nx13")};
  Diffraction_Pattern p;
  Powder_Numors_to_Pattern(list, 1, {true}, p);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  ASSERT_EQ(p.n_points, 1600);
  // A stride of 97 samples 17 points, from 0 to 1552, spread over the whole pattern.
  for (int i = 0; i < p.n_points; i += 97) {
    const auto u = static_cast<std::size_t>(i);
    EXPECT_FLOAT_EQ(p.x[u], list[0].scan[0] + static_cast<float>(i) * 0.1f);
    // Exact equality holds because neither normalisation nor efficiency scales the counts.
    EXPECT_EQ(p.sigma[u], p.y[u]);
    EXPECT_EQ(p.n_contrib[u], 1);
  }
  EXPECT_LT(p.x_min, p.x_max);
  EXPECT_NE(p.title.find("Numors added from  123456 to  123456"), std::string::npos) << p.title;
}

TEST(PowderPatterns, CalibratedSumTakesPositionsOrderAndEfficiencies) {
  Detector_Calibration cal;
  Read_Calibration_File(calibration_path("nx13.cal"), "Nx13", cal);
  ASSERT_TRUE(Calibration_Read) << Instrm_Error.message;
  std::vector<float> counts(40);
  // Every cell gets a different count, 100 to 139, so a value taken from the wrong cell shows up.
  for (int i = 0; i < 40; ++i) counts[static_cast<std::size_t>(i)] = 100.0f + static_cast<float>(i);
  std::vector<Powder_Numor_Type> list = {nx02(7, 100, 10, 1.5f, 3.0f, counts),
                                         nx02(8, 100, 10, 1.5f, 3.0f, counts)};
  for (auto& r : list) r.instrument = "Nx13";
  Diffraction_Pattern p;
  Powder_Numors_to_Pattern(list, 2, {true, true}, p, std::nullopt, std::nullopt, &cal, true);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_FLOAT_EQ(p.x_min, 3.0f);  // the scan start, not the first position
  for (int i = 0; i < 40; ++i) {
    const auto u = static_cast<std::size_t>(i);
    // Maps a point of the pattern to the zero-based cell shown there; counts, positions and
    // efficiencies are all looked up by cell, not by point.
    const int cell = Cell_Order[u];
    EXPECT_FLOAT_EQ(p.x[u], cal.positions[static_cast<std::size_t>(cell)] + 3.0f);
    if (!cal.active(0, cell)) {
      EXPECT_EQ(p.y[u], 0.0f);  // the dead cell adds nothing
      continue;
    }
    const float e = cal.efficiencies(0, cell);
    const float c = counts[static_cast<std::size_t>(cell)];
    // Each of the two equal numors adds c / e. With c = 100 and e = 0.5, y is 400 while the
    // variance is 2 * 100 / 0.25 = 800.
    EXPECT_FLOAT_EQ(p.y[u], 2 * (c / e));
    EXPECT_FLOAT_EQ(p.sigma[u], 2 * (c / (e * e)));  // the variance of c/e, not y
  }
  for (int i = 1; i < 40; ++i)
    EXPECT_LE(p.x[static_cast<std::size_t>(i - 1)], p.x[static_cast<std::size_t>(i)]);

  // The order alone: equidistant x, the counts in the sorted cell order.
  Powder_Numors_to_Pattern(list, 2, {true, true}, p, std::nullopt, std::nullopt, &cal, false, true);
  for (int i = 0; i < 40; ++i) {
    const auto u = static_cast<std::size_t>(i);
    const int cell = Cell_Order[u];
    EXPECT_FLOAT_EQ(p.x[u], 3.0f + static_cast<float>(i) * 0.1f);
    if (cal.active(0, cell)) {
      EXPECT_FLOAT_EQ(p.y[u],
                      2 * (counts[static_cast<std::size_t>(cell)] / cal.efficiencies(0, cell)));
    }
  }
}

// Each divisor is made zero in turn. The messages pad the numor with zeros to six digits, unlike
// the title, which pads with blanks.
TEST(PowderPatterns, ZeroDivisorsAreErrorsNamingTheNumor) {
  Diffraction_Pattern p;
  std::vector<Powder_Numor_Type> zero_monitor = {nx02(42, 0, 10, 1, 1, {1, 2})};
  Powder_Numors_to_Pattern(zero_monitor, 1, {true}, p, 1000.0f);
  EXPECT_EQ(Instrm_Error.message, " The monitor of numor 000042 is zero: no normalisation");
  // The monitor is nonzero here, so only the negative norm, which divides by the counting time,
  // can fail.
  std::vector<Powder_Numor_Type> zero_time = {nx02(42, 10, 0, 1, 1, {1, 2})};
  Powder_Numors_to_Pattern(zero_time, 1, {true}, p, -60.0f);
  EXPECT_EQ(Instrm_Error.message, " The counting time of numor 000042 is zero: no normalisation");

  Detector_Calibration cal;
  cal.n_detectors = 2;
  cal.n_cells = 1;
  cal.positions = {0, 0.1f};
  cal.efficiencies.resize(1, 2, 1.0f);
  // Index 1 is reported as cell 2, since the message counts cells from one.
  cal.efficiencies(0, 1) = 0;
  cal.active.resize(1, 2, true);
  // No norm is passed, so the zero counting time of this numor is not used as a divisor and the
  // efficiency error is the one reported.
  Powder_Numors_to_Pattern(zero_time, 1, {true}, p, std::nullopt, std::nullopt, &cal);
  EXPECT_EQ(Instrm_Error.message,
            " Zero efficiency of cell 2 in the calibration: numor 000042 cannot be corrected");

  // Nx01: the step is the difference of the first two frame angles.
  std::vector<Powder_Numor_Type> list = {read_numor("nx01", "Nx01")};
  // Row 2 holds the angle of each frame; copying frame 0 into frame 1 makes the step zero, and no
  // grid can be laid out with it.
  list[0].frame_values(2, 1) = list[0].frame_values(2, 0);
  Powder_Numors_to_Pattern(list, 1, {true}, p);
  EXPECT_EQ(Instrm_Error.message,
            " The first two frames of numor 012345 have the same angle: no step");
}

}  // namespace
}  // namespace orbelin::instrument
