#include "plotter/profile_layouts.h"

#include <gtest/gtest.h>

#include <string>

#include "plotter/profile_file.h"
#include "plotter/calc/test_support_test.h"

namespace plotter {
namespace {

using testing::Temp_Folder;

struct Loaded {
  Diffraction_Pattern p;
  Profile_File_Record r;
  int status = 0;
  std::string message = "before";
};

Loaded Read(const std::string& path) {
  Loaded l;
  Read_Profile_File(path, l.p, l.r, l.status, l.message);
  return l;
}

TEST(IntegratedIntensityLayout, ReadsOneReflectionPerLine) {
  Temp_Folder t;
  const std::string head =
      "Nickel  \n Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv"
      "        Additional information            \n";
  const Loaded l = Read(t.file("ni.prf", head +
                                             "   0.12345     105.2     101.7       3.1      1.13   1   0   0   1  obs\n"
                                             "   0.30000      40.0     120.0       2.0     -2.00  -2   1   3   1  x\n"));
  ASSERT_EQ(l.status, 0);
  EXPECT_EQ(l.p.title, "Nickel");
  ASSERT_EQ(l.p.n_points, 2);
  EXPECT_FLOAT_EQ(l.p.x[0], 0.12345f);
  EXPECT_FLOAT_EQ(l.p.y[0], 105.2f);
  EXPECT_FLOAT_EQ(l.p.ycalc[0], 101.7f);
  EXPECT_FLOAT_EQ(l.p.sigma[0], 3.1f);
  EXPECT_TRUE(l.p.x_allocated && l.p.y_allocated && l.p.ycalc_allocated && l.p.sigma_allocated);
  EXPECT_FLOAT_EQ(l.p.x_min, 0.12345f);
  EXPECT_FLOAT_EQ(l.p.x_max, 0.3f);
  // The y limits span both curves: 40 is the smaller Gobs, while 120 is the larger Gcal.
  EXPECT_FLOAT_EQ(l.p.y_min, 40.0f);
  EXPECT_FLOAT_EQ(l.p.y_max, 120.0f);
  EXPECT_EQ(l.p.scat_var, "mono");
  EXPECT_EQ(Profile_Kind(l.r), "MONO");
  EXPECT_EQ(l.r.nphases, 1);
  ASSERT_EQ(l.r.nrefl, 2);
  EXPECT_EQ((*l.r.refl_label)[0], " (  1  0  0) ph: 1");
  EXPECT_EQ((*l.r.refl_label)[1], " ( -2  1  3) ph: 1");
  EXPECT_EQ((*l.r.refl_phase)[1], 1);
  EXPECT_EQ((*l.r.refl_vk)[1], 0);
  EXPECT_FLOAT_EQ((*l.r.refl_pos)[1], 0.3f);
  const Reflection_Indices back = Decode_Reflection((*l.r.refl_code)[1]);
  EXPECT_EQ(back.phase, 1);
  EXPECT_EQ(back.h, -2);
  EXPECT_EQ(back.k, 1);
  EXPECT_EQ(back.l, 3);
  // Indices are stored with 128 added: l = 3 gives 131, k = 1 gives 129 and h = -2 gives 126.
  // Above them stand sub-code 1 in bit 24 and phase 1 in bit 27.
  EXPECT_EQ((*l.r.refl_code)[1], (3 + 128) + 256 * 129 + 65536 * 126 + (1 << 24) + (1 << 27));

  // A header without reflection lines is still a success, but the kind is then PRF instead of MONO
  // and scat_var is empty.
  const Loaded empty = Read(t.file("none.prf", head));
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.p.n_points, 0);
  EXPECT_EQ(empty.p.scat_var, "");
  EXPECT_EQ(Profile_Kind(empty.r), "PRF");
}

TEST(PairDistanceLayout, ReadsTheCurveAndThePairDistancesOfEachPairsFile) {
  Temp_Folder t;
  t.file("nio.pai",
         "pairs of NiO\n Number of pair types: 2\n counts\n       2\n       1\n"
         "--\n    Ni-O  first shell\n--\n 1  2.0840  0.0  6\n 2  3.6100  0.0  8\n"
         "--\nO-O\n--\n 1  2.9470  0.0 12\n");
  const std::string curve =
      "# R  G(R)\n# Pairs file: missing.pai\n# Pairs file:  nio.pai\n# Number of points: 3\n"
      "# header\n# header\n 1.00 0.0123 0.001 0.0100\n 1.50 0.0500 0.002 0.0400\n 2.00 -0.0100 0.002 0.0600\n";
  const Loaded l = Read(t.file("nio.prf", "NiO PDF\n" + curve));
  ASSERT_EQ(l.status, 0) << l.message;
  ASSERT_EQ(l.p.n_points, 3);
  // Observed, sigma and calculated values come out multiplied by 1000, so 0.0123 in the file is
  // 12.3 here.
  EXPECT_FLOAT_EQ(l.p.y[0], 12.3f);
  EXPECT_FLOAT_EQ(l.p.sigma[0], 1.0f);
  EXPECT_FLOAT_EQ(l.p.ycalc[2], 60.0f);
  EXPECT_FLOAT_EQ(l.p.y_min, -10.0f);
  EXPECT_FLOAT_EQ(l.p.y_max, 60.0f);
  EXPECT_EQ(l.p.scat_var, "Distance");
  EXPECT_EQ(Profile_Kind(l.r), "PRF");
  // The missing first file counts: the distances of the second get phase 2.
  EXPECT_EQ(l.r.nphases, 2);
  ASSERT_EQ(l.r.nrefl, 3);
  EXPECT_EQ(*l.r.refl_phase, (std::vector<int>{2, 2, 2}));
  // In this layout the code is the number of the pair type, 1 for both Ni-O distances and 2 for
  // O-O, not packed indices for Decode_Reflection.
  EXPECT_EQ(*l.r.refl_code, (std::vector<int>{1, 1, 2}));
  EXPECT_FLOAT_EQ((*l.r.refl_pos)[2], 2.947f);
  EXPECT_EQ((*l.r.refl_label)[0], " d=  2.0840 Ni-O mult=   6");
  EXPECT_EQ((*l.r.refl_label)[2], " d=  2.9470 O-O mult=  12");

  // Without a pairs file there are no distances, yet the curve still counts as one phase.
  const Loaded alone = Read(t.file("alone.prf", "t\n# R  G(R)\n# points: 1\n#\n#\n 1.0 0.5 0.1 0.4\n"));
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.r.nrefl, 0);
  EXPECT_EQ(alone.r.nphases, 1);

  // Refused with a reason and the file's name.
  const Loaded no_colon = Read(t.file("bad.prf", "t\n# R  G(R)\n# points 1\n"));
  EXPECT_EQ(no_colon.status, -1);
  EXPECT_EQ(no_colon.message, "ERROR: Reading the pair-distance layout (file " + t.path() + "/bad.prf)");
  // A count of zero is refused just like a count line without a colon.
  const Loaded no_points = Read(t.file("zero.prf", "t\n# R  G(R)\n# points: 0\n"));
  EXPECT_EQ(no_points.status, -1);
  EXPECT_EQ(no_points.message, "ERROR: Reading the pair-distance layout (file " + t.path() + "/zero.prf)");
}

}  // namespace
}  // namespace plotter
