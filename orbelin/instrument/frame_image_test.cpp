// A frame of a single-crystal numor laid out as the detector image of the
// current instrument, by layout code, with and without the efficiencies.
#include "orbelin/instrument/frame_image.h"

#include <gtest/gtest.h>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/math/module_state.h"

namespace orbelin::instrument {
namespace {

// A 2 x 3 detector (A = 2 rows, B = 3 columns) and a numor of two frames:
// frame 0 holds 1 .. 6, frame 1 holds 10 .. 60.
struct Detector_2x3 {
  Owned_State<Current_Instrument_Module_State> own{Current_Instrument_Module};
  SXtal_Numor_Type numor;
  Detector_2x3() {
    Current_Instrm.horiz_pixels = 2;
    Current_Instrm.vert_pixels = 3;
    numor.counts.resize(6, 2);
    for (int k = 0; k < 6; ++k) {
      numor.counts(k, 0) = static_cast<float>(k + 1);
      numor.counts(k, 1) = static_cast<float>(10 * (k + 1));
    }
  }
  // The image (rows of 3) of a layout, the image starting at -1 everywhere.
  std::vector<std::vector<float>> image(int frame, int layout, bool efficiency = false) {
    Column_Array<float> im(2, 3, -1.0f);
    Get_Frame_Image(frame, layout, numor, im, efficiency);
    std::vector<std::vector<float>> rows(2, std::vector<float>(3));
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 3; ++j) rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = im(i, j);
    return rows;
  }
};

using Rows = std::vector<std::vector<float>>;

TEST(FrameImage, LayoutsOfATwoByThreeDetector) {
  Detector_2x3 d;
  struct Case {
    int layout;
    Rows rows;
  };
  const Case cases[] = {
      {1, {{1, 3, 5}, {2, 4, 6}}},     // v reshaped column by column
      {2, {{1, 3, 5}, {2, 4, 6}}},     // the same as code 1
      {3, {{4, 5, 6}, {1, 2, 3}}},     // runs of 3 fill the rows from the last up
      {4, {{6, 4, 2}, {5, 3, 1}}},     // code 1 turned: v(1) at (2, 3), v(6) at (1, 1)
      {0, {{-1, -1, -1}, {-1, -1, -1}}},  // another code: nothing
      {5, {{-1, -1, -1}, {-1, -1, -1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(d.image(0, c.layout), c.rows) << "layout " << c.layout;
  EXPECT_EQ(d.image(1, 1), (Rows{{10, 30, 50}, {20, 40, 60}}));
}

// The efficiencies multiply every element of the image after any layout
// (also when nothing was laid out); a detector without pixels, a frame the
// record does not hold or a frame of too few counts lays nothing out.
TEST(FrameImage, EfficienciesAndWhatIsNotLaidOut) {
  Detector_2x3 d;
  Current_Instrm.det_alphas.resize(2, 3, 1.0f);
  Current_Instrm.det_alphas(0, 2) = 0.5f;
  Current_Instrm.det_alphas(1, 0) = 2.0f;
  EXPECT_EQ(d.image(0, 1, true), (Rows{{1, 3, 2.5f}, {4, 4, 6}}));
  EXPECT_EQ(d.image(0, 1, false), (Rows{{1, 3, 5}, {2, 4, 6}}));
  EXPECT_EQ(d.image(0, 7, true), (Rows{{-1, -1, -0.5f}, {-2, -1, -1}}));
  const Rows none{{-1, -1, -1}, {-1, -1, -1}};
  EXPECT_EQ(d.image(2, 1), none);
  EXPECT_EQ(d.image(-1, 1), none);
  Current_Instrm.vert_pixels = 0;
  EXPECT_EQ(d.image(0, 1), none);
  Current_Instrm.vert_pixels = 4;  // 8 pixels, the frame holds 6
  EXPECT_EQ(d.image(0, 1), none);
}

}  // namespace
}  // namespace orbelin::instrument
