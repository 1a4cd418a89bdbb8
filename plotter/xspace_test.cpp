/*
 * Checks the conversions on small hand-made profiles whose results follow from Bragg's law or the
 * time-of-flight quadratic. The first two tests call the conversion functions directly on a
 * pattern and its record. The other two use the shell fixture, because they need a plotter state
 * and scripted dialog answers. They follow Convert_XSpace and Setup_XSpace through success,
 * refusal and cancellation, and also look at the points and at the message left for the caller.
 */
#include "plotter/xspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// A profile of points x with intensities 1, 2, ...
void Set_Profile(Diffraction_Pattern& p, Profile_File_Record& r, std::vector<float> x,
                 const char* scat_var, float c1, float c2 = 0) {
  // Starts from a fresh pattern, because tests call this repeatedly on the same objects and old
  // backgrounds or limits would otherwise remain.
  p = Diffraction_Pattern{};
  p.n_points = static_cast<int>(x.size());
  p.x = x;
  for (std::size_t i = 0; i < x.size(); ++i) p.y.push_back(static_cast<float>(i + 1));
  p.sigma = p.y;
  p.scat_var = scat_var;
  // c1 is the wavelength for a 2theta profile and dtt1 for a TOF one; c2 matters only as dtt2.
  p.conversion = {c1, c2, 0, 0, 0};
  Init_Profile_File_Record(r);
  r.file_name = "p.dat";
}

TEST(XSpacePoints, AngleToDAndBackKeepsTheAnglesAndTheOrder) {
  Diffraction_Pattern p;
  Profile_File_Record r;
  Set_Profile(p, r, {0, 20, 40, 60}, "2theta", 1.54f);
  r.nexcl = 2;
  r.excl_min = {-1, 30};
  r.excl_max = {10, 50};
  r.refl_pos = std::vector<float>{40};
  p.background = {10, 20, 30, 40};
  p.status = {1, 1, 0, 1};
  Convert_2Theta_To_D(p, r);
  // 2theta 0 takes the d of the point after it; the order is reversed.
  EXPECT_NEAR(p.x[3], 1.54 / (2 * std::sin(10 * M_PI / 180)), 1e-4);
  // The points are now ordered 60, 40, 20, 0, so the borrowed d sits last, equal to that of the 20
  // degree point beside it.
  EXPECT_FLOAT_EQ(p.x[3], p.x[2]);
  EXPECT_LT(p.x[0], p.x[1]);
  EXPECT_FLOAT_EQ(p.y[0], 4.0f);
  EXPECT_FLOAT_EQ(p.sigma[3], 1.0f);
  EXPECT_EQ(p.background, (std::vector<float>{40, 30, 20, 10}));  // stays with its point
  EXPECT_EQ(p.status, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_FLOAT_EQ(p.x_min, p.x[0]);
  // The region [-1, 10] is deleted, [30, 50] becomes ordered in d.
  ASSERT_EQ(r.nexcl, 1);
  EXPECT_LT(r.excl_min[0], r.excl_max[0]);
  Convert_D_To_2Theta(p, r);
  // The point that was at 0 stays with its neighbour's angle.
  EXPECT_NEAR(p.x[0], 20, 1e-3);
  EXPECT_NEAR(p.x[1], 20, 1e-3);
  EXPECT_NEAR(p.x[3], 60, 1e-3);
  EXPECT_NEAR((*r.refl_pos)[0], 40, 1e-3);
  EXPECT_NEAR(r.excl_min[0], 30, 1e-3);
  // A d below lambda / 2 gives 180 degrees.
  Set_Profile(p, r, {0.5f}, "2theta", 1.54f);
  Convert_D_To_2Theta(p, r);
  EXPECT_FLOAT_EQ(p.x[0], 180.0f);
}

TEST(XSpacePoints, TimeOfFlightSolvesTheQuadraticWhenItMatters) {
  struct Case {
    float t1, t2, tof, d;
  };
  // The cases take different paths: a root of the quadratic, the linear form because dtt2 / dtt1^2
  // is only 1e-7, the shorter of two positive roots for a negative dtt2, and no quadratic term at
  // all.
  const Case cases[] = {{1000, 10, 2040, 2}, {10000, 10, 20040, 2.004f}, {1000, -10, 1960, 2},
                        {1000, 0, 3000, 3}};
  for (const Case& c : cases) {
    Diffraction_Pattern p;
    Profile_File_Record r;
    Set_Profile(p, r, {c.tof}, "TOF", c.t1, c.t2);
    Convert_TOF_To_D(p, r);
    EXPECT_NEAR(p.x[0], c.d, 1e-4) << c.t1 << " " << c.t2;
    if (c.t1 == 1000 && c.t2 == 10) {
      Convert_D_To_TOF(p, r);
      EXPECT_NEAR(p.x[0], 2040, 1e-2);
    }
  }
  // With no points the limits must come out as the inverted range, without reading from an empty
  // array.
  Diffraction_Pattern empty;
  Profile_File_Record r;
  Convert_D_To_Q(empty, r);
  EXPECT_EQ(empty.x_min, std::numeric_limits<float>::max());
  EXPECT_EQ(empty.x_max, -std::numeric_limits<float>::max());
}

using XSpace = Shell;

TEST_F(XSpace, ConvertsAllProfilesAndRefusesWhatCannotBeConverted) {
  Plotter_State& st = Start();
  st.nperfiles = 2;
  Set_Profile(st.pattern(1), st.record(1), {20, 40}, "2theta", 1.54f);
  Set_Profile(st.pattern(2), st.record(2), {30, 50}, "2theta", 1.54f);
  st.Present_XSpace = "2theta";
  std::string message;
  EXPECT_EQ(Convert_XSpace(st, "2theta", message), -1);
  EXPECT_EQ(message, "Same xspace...");
  EXPECT_EQ(Convert_XSpace(st, "TOF", message), -1);
  EXPECT_EQ(message, "Fault in Drevant: Impossible to convert 2theta -> TOF");
  ASSERT_EQ(Convert_XSpace(st, "q-space", message), 0) << message;
  EXPECT_EQ(st.Present_XSpace, "q-space");
  // Two reversals, into d and then into Q, restore the original order, so x[1] is still the 50
  // degree point: 4 pi sin 25 / 1.54 = 3.449.
  EXPECT_NEAR(st.pattern(2).x[1], 4 * M_PI * std::sin(25 * M_PI / 180) / 1.54, 1e-4);
  // The profile keeps its original variable while its points are in Q; only the present space of
  // the state changes.
  EXPECT_EQ(st.pattern(2).scat_var, "2theta");
  // The flag alone blocks the way back, and clearing it below lets the same call succeed.
  st.Mixed_Scattering_Variables = true;
  EXPECT_EQ(Convert_XSpace(st, "2theta", message), -1);
  EXPECT_EQ(message.substr(0, 44), "Profiles with diferent scat_var were loaded.");
  st.Mixed_Scattering_Variables = false;
  ASSERT_EQ(Convert_XSpace(st, "2theta", message), 0) << message;
  EXPECT_NEAR(st.pattern(1).x[0], 20, 1e-3);
}

TEST_F(XSpace, AMissingWavelengthIsAskedForOnceAndCancelRefuses) {
  Plotter_State& st = Start();
  st.nperfiles = 1;
  Set_Profile(st.pattern(1), st.record(1), {20, 40}, "2theta", 0);
  st.Present_XSpace = "2theta";
  std::string message;
  // The zero wavelength fails the first check and opens the grid. The scripted cancel comes before
  // any step has run, so the first point is still 20 afterwards.
  script().Button(129, 2);
  EXPECT_EQ(Convert_XSpace(st, "d-space", message), -1);
  EXPECT_EQ(message, "Conversion of xspace cancelled");
  EXPECT_FLOAT_EQ(st.pattern(1).x[0], 20.0f);
  // At load time, into the present d-space.
  st.Present_XSpace = "d-space";
  Diffraction_Pattern p;
  Profile_File_Record r;
  Set_Profile(p, r, {20, 40}, "2theta", 0);
  // Button 2 cancels the wavelength dialog. The points are not converted, so the same profile can
  // be offered again below.
  script().Answer(124, 2);
  EXPECT_EQ(Setup_XSpace(st, p, r, message), -1);
  EXPECT_EQ(message, "Load profile cancelled");
  script().Answer(124, 1, {{1314, "1.54"}});
  // The failed first check overwrites the message, so finding "kept" afterwards shows that
  // Setup_XSpace restored it.
  message = "kept";
  EXPECT_EQ(Setup_XSpace(st, p, r, message), 0);
  EXPECT_EQ(message, "kept");
  // The reversal puts the 20 degree point at index 1, where its d is 4.434.
  EXPECT_NEAR(p.x[1], 1.54 / (2 * std::sin(10 * M_PI / 180)), 1e-4);
}

}  // namespace
}  // namespace plotter
