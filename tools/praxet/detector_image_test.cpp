// The two-dimensional detector against an independent numpy version
// (tools/gen/praxet_fixtures.py) on numors built by the same formula, and
// the refusals that leave the pattern reset and the image file unwritten.
#include "tools/praxet/detector_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/text/binary_records.h"
#include "orbelin/text/edit_descriptors.h"
#include "tools/praxet/fixtures_test.h"

namespace tools::praxet {
namespace {

namespace instrument = orbelin::instrument;
using testing::Scratch_Folder;

// Built anew on each call, so a test can spoil its own list without touching another's.
std::vector<instrument::Powder_Numor_Type> detector_numors() {
  return {testing::detector_numor(0, 140.0f, 3), testing::detector_numor(1, 140.1f, 2)};
}

// A calibration with a different offset pattern, efficiency and mask along the bank, so that
// swapped or shifted indices change the result. All arrays have the full 128 by 128 shape that
// Read_Cell_Corrections demands.
instrument::Detector_Calibration detector_calibration() {
  instrument::Detector_Calibration cal;
  cal.instrument = "Nx03";
  cal.n_detectors = cal.n_cells = 128;
  cal.positions.resize(128);
  cal.efficiencies.resize(128, 128);
  cal.active.resize(128, 128);
  for (int t = 0; t < 128; ++t) {
    // Offsets from the bank angle, with a small unevenness: detector 127 gets 0 + 0.04 and
    // detector 1 gets -157.5 + 0.02 = -157.48 degrees.
    cal.positions[static_cast<std::size_t>(t)] =
        static_cast<float>(-1.25 * (127 - t) + 0.01 * ((7 * t) % 5));
    for (int c = 0; c < 128; ++c) {
      // Stays between 0.8 and 1.2, never zero: c = 3, t = 1 gives 14 % 11 = 3, hence 0.92.
      cal.efficiencies(c, t) = static_cast<float>(0.8 + 0.4 * ((3 * c + 5 * t) % 11) / 10.0);
      // Any 128 cells in a row hold a multiple of 23, so every detector has inactive cells and
      // takes the masked branches of Add_Detector.
      cal.active(c, t) = (c + t) % 23 != 0;
    }
  }
  return cal;
}

// The reference results of one run. Points are stored in pattern order and column sums in grid
// order, since expect_image finds both by index; there is one point fewer than grid angles.
struct Expected_Image {
  float xmax = 0, step = 0;
  int npts = 0, band_lo = 0, band_hi = 0;
  struct Point {
    float x, y, variance;
    int count;
    bool ambiguous;
  };
  std::vector<Point> points;
  std::vector<double> column_sums;
};

// Each line starts with a key that tells how to read the rest; a line with another key is skipped.
Expected_Image load(const std::string& name) {
  Expected_Image e;
  for (const std::string& line : testing::lines_of(testing::read_file(testing::testdata("detector/" + name)))) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "grid") {
      in >> e.xmax >> e.step >> e.npts;
    } else if (key == "band") {
      in >> e.band_lo >> e.band_hi;
    } else if (key == "point") {
      Expected_Image::Point p{};
      int amb = 0;
      in >> p.x >> p.y >> p.variance >> p.count >> amb;
      p.ambiguous = amb != 0;
      e.points.push_back(p);
    } else if (key == "column") {
      double v;
      in >> v;
      e.column_sums.push_back(v);
    }
  }
  return e;
}

// Compares the header values, the pattern and then the image file with the reference. A failed
// ASSERT leaves only this helper, and the calling test goes on.
void expect_image(const std::string& name, const orbelin::patterns::Diffraction_Pattern& p,
                  const std::string& image, const std::string& console) {
  const Expected_Image e = load(name);
  EXPECT_FLOAT_EQ(p.x_max, e.xmax) << name;
  EXPECT_FLOAT_EQ(p.step, e.step) << name;
  ASSERT_EQ(p.n_points, e.npts - 1) << name;
  EXPECT_NE(console.find(" => Vertical Integration between cells: " + orbelin::text::Write_I(e.band_lo, 4) +
                         orbelin::text::Write_I(e.band_hi, 4)),
            std::string::npos)
      << console;
  int compared = 0;
  for (int j = 0; j < p.n_points; ++j) {
    const auto& q = e.points[static_cast<std::size_t>(j)];
    EXPECT_NEAR(p.x[static_cast<std::size_t>(j)], q.x, 1e-5) << name << " point " << j;
    // An ambiguous point has only its angle checked; its count, intensity and variance are left
    // out.
    if (q.ambiguous) continue;
    ++compared;
    EXPECT_EQ(p.n_contrib[static_cast<std::size_t>(j)], q.count) << name << " point " << j;
    EXPECT_NEAR(p.y[static_cast<std::size_t>(j)], q.y, 1e-4 * std::fabs(q.y) + 1e-3) << name << " point " << j;
    EXPECT_NEAR(p.sigma[static_cast<std::size_t>(j)], q.variance, 1e-4 * std::fabs(q.variance) + 1e-3)
        << name << " point " << j;
  }
  // Keeps the skipped points from hollowing out the comparison: of 383 points, at least 345 must
  // be compared.
  EXPECT_GT(compared, p.n_points * 9 / 10) << name;
  // The image file: 128, npts, then NINT of every cell, cell fastest.
  std::ifstream in(image, std::ios::binary);
  int cells = 0, npts = 0;
  ASSERT_TRUE(orbelin::text::binary::Get_Int32(in, cells) && orbelin::text::binary::Get_Int32(in, npts));
  EXPECT_EQ(cells, 128);
  ASSERT_EQ(npts, e.npts);
  std::vector<int> values(static_cast<std::size_t>(npts) * 128);
  ASSERT_TRUE(orbelin::text::binary::Get_Int32s(in, values));
  for (int i = 0; i < npts; ++i) {
    double sum = 0;
    for (int c = 0; c < 128; ++c) sum += values[static_cast<std::size_t>(i) * 128 + static_cast<std::size_t>(c)];
    // Rounding to whole numbers shifts each of the 128 cells by at most 0.5, together 64; the
    // relative part allows for single precision sums.
    EXPECT_NEAR(sum, e.column_sums[static_cast<std::size_t>(i)], 64 + 1e-5 * e.column_sums[static_cast<std::size_t>(i)])
        << name << " column " << i;
  }
}

TEST(DetectorImage, AgainstNumpy) {
  Scratch_Folder dir;
  const auto numors = detector_numors();
  const std::vector<bool> active{true, true};
  std::array<bool, Image_Detectors> none{}, excluded{};
  excluded[4] = excluded[63] = true;
  orbelin::patterns::Diffraction_Pattern p;
  std::ostringstream console;
  // Without a monitor value the frames are scaled to frame 1 of the first active numor. A
  // percentage of 100 gives Nint(64) = 64 cells on each side, the band 1 to 128.
  Detector_Image_Integration(numors, 2, active, none, p, std::nullopt, 100.0f, nullptr, dir / "plain.bin",
                             console);
  ASSERT_FALSE(instrument::Instrm_Error.flag) << instrument::Instrm_Error.message;
  expect_image("plain.tsv", p, dir / "plain.bin", console.str());
  EXPECT_EQ(p.title, "Nx03 test numor");
  EXPECT_FLOAT_EQ(p.x_min, 0.05f);
  EXPECT_FLOAT_EQ(p.monitor, 1000.0f);
  EXPECT_FLOAT_EQ(p.conversion[0], 2.52f);

  const auto cal = detector_calibration();
  orbelin::patterns::Diffraction_Pattern q;
  std::ostringstream console2;
  // Here 31.25 percent gives Nint(20) = 20, the band 45 to 84. The exclusions are detectors 5 and
  // 64, counted from 1.
  Detector_Image_Integration(numors, 2, active, excluded, q, 2000.0f, 31.25f, &cal, dir / "cal.bin",
                             console2);
  ASSERT_FALSE(instrument::Instrm_Error.flag) << instrument::Instrm_Error.message;
  expect_image("calibrated.tsv", q, dir / "cal.bin", console2.str());

  // A later call without the calibration uses none of its efficiencies.
  orbelin::patterns::Diffraction_Pattern again;
  Detector_Image_Integration(numors, 2, active, none, again, std::nullopt, 100.0f, nullptr,
                             dir / "again.bin", console2);
  // Exact equality holds because both calls run the same arithmetic on the same input; the
  // calibrated call has to stay between them for this to show anything.
  EXPECT_EQ(again.y, p.y);
  EXPECT_EQ(testing::read_file(dir / "again.bin"), testing::read_file(dir / "plain.bin"));
}

TEST(DetectorImage, RefusalsLeaveThePatternResetAndNoFile) {
  Scratch_Folder dir;
  auto zero_monitor = detector_numors();
  // Row 1 holds the monitor and column 1 is the second frame, which the message counts as frame 2.
  zero_monitor[1].frame_values(1, 1) = 0.0f;
  auto far = std::vector<instrument::Powder_Numor_Type>{testing::detector_numor(0, 100.0f, 6)};
  auto small = std::vector<instrument::Powder_Numor_Type>{testing::detector_numor(0, 100.0f, 2)};
  // Only the row count is wrong: 640 instead of 128 x 128 = 16384.
  small[0].counts.resize(640, 2);
  auto cal = detector_calibration();
  cal.efficiencies(3, 7) = 0.0f;
  // A zero efficiency is refused only for an active cell, so the case sets the flag itself rather
  // than rely on the mask pattern.
  cal.active(3, 7) = true;
  struct Case {
    std::vector<instrument::Powder_Numor_Type> numors;
    std::vector<bool> active;
    // Not owned: it points to the local calibration above, which outlives the cases.
    const instrument::Detector_Calibration* cal;
    const char* message;
  };
  const Case cases[] = {
      {{}, {}, nullptr, " Number of Numors in the List is zero!"},
      {detector_numors(), {false, false}, nullptr, " Number of active Numors in the List was zero!"},
      {far, {true}, nullptr,
       " The number of frames and step for each frame are incompatible with this routine!"},
      {zero_monitor, {true, true}, nullptr, " Zero monitor in frame 2 of numor 005001: the frame cannot be normalised"},
      {small, {true}, nullptr, " Numor 005000 is not a numor of the two-dimensional detector (16384 cells a frame)"},
      {detector_numors(), {true, true}, &cal,
       " Zero efficiency of cell 4 of detector 8 in the calibration: the cell cannot be corrected"},
  };
  for (const Case& c : cases) {
    orbelin::patterns::Diffraction_Pattern p;
    // A value left from before, so that the zero expected below proves the reset.
    p.n_points = 7;
    std::ostringstream console;
    // The empty braces exclude no detector. Each call clears Instrm_Error first, so a case cannot
    // pass on the error of the one before.
    Detector_Image_Integration(c.numors, static_cast<int>(c.numors.size()), c.active, {}, p, std::nullopt,
                               100.0f, c.cal, dir / "image.bin", console);
    EXPECT_TRUE(instrument::Instrm_Error.flag) << c.message;
    EXPECT_EQ(instrument::Instrm_Error.message, c.message);
    EXPECT_EQ(p.n_points, 0);
    EXPECT_TRUE(p.x.empty());
    // All cases share one file name, which works because every refusal here comes before
    // Write_Image.
    EXPECT_FALSE(std::filesystem::exists(dir / "image.bin"));
  }
}

}  // namespace
}  // namespace tools::praxet
