// The variants of the .int file on groups made in place.
#include "tools/nubrex/output_files.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/propagation_vectors.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/edit_descriptors.h"
#include "tools/nubrex/fixtures_test.h"
#include "tools/nubrex/geometry.h"

namespace tools::nubrex {
namespace {

// A run record filled by hand, without reading data or grouping. The folder is declared first, so
// it exists before the other members and is removed after they are gone. Tests set the options in
// r.run, add groups in the order wanted in the file, then call write().
struct Output_Run {
  testing::Scratch_Folder dir;
  Nubrex_Run r;
  std::ostringstream console;
  explicit Output_Run(const char* symbol, int kind = 1) {
    r.out = &console;
    r.run.data_kind = kind;
    r.run.title = "title";
    r.run.lambda = 1.2f;
    orbelin::symmetry::Set_SpaceGroup(symbol, r.spg);
  }
  // A group of one reflection with the mean and sigma.
  void group(Vec3F h, float mean, float sigma, int iv = 0, int dubious = 0) {
    // The fixed values reappear in the expected lines: the angles as 20.00, 10.00, 5.00 and 30.00,
    // the others in the Laue layout.
    Reflection x;
    x.hkl = h;
    x.two_theta = 20.0f;
    x.angle2 = 10.0f;
    x.angle3 = 5.0f;
    x.angle4 = 30.0f;
    x.cod = 3;
    x.lambda_i = 1.1f;
    x.two_theta_i = 40.0f;
    x.absorption = 0.5f;
    x.tbar = 0.25f;
    r.table.rows.push_back(x);
    Equivalence_Group g;
    // The group covers just the row added above, so ini and fin are equal and both point to the
    // last row.
    g.ini = g.fin = r.table.n_refl() - 1;
    g.n_eqv = 1;
    g.first = static_cast<int>(r.result.members.size());
    r.result.members.push_back(g.ini);
    g.mean = mean;
    g.sigma = sigma;
    g.iv = iv;
    g.dubious = dubious;
    // Halves round away from zero here: 1.5 becomes 2, which is why the satellites below are
    // written with index 2.
    g.hkl = {orbelin::math::Nint(h[0]), orbelin::math::Nint(h[1]), orbelin::math::Nint(h[2])};
    r.result.groups.push_back(g);
  }
  std::vector<std::string> write() {
    r.int_file.open("o.int");
    Write_Int_File(r);
    // Closing flushes the stream; without it the read below could miss buffered text.
    r.int_file.close();
    return testing::lines_of(testing::read_file("o.int"));
  }
};

TEST(IntFile, PowderAndPlainVariants) {
  {
    Output_Run o("P m -3 m");
    o.r.run.powder_output = true;
    // (0 0 2) is written as its representative (2 0 0) with multiplicity 6; 16 and 2 turn into F =
    // 4 and 2 / (2 x 4) = 0.25.
    o.group({0, 0, 2}, 16.0f, 2.0f);
    const auto l = o.write();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1], "Intensities to be read from Quorvane JBT=-3, IRF=2");
    EXPECT_EQ(l[2], "   2   0   0     6        4.0000        0.2500");
  }
  {
    Output_Run o("P m -3 m");
    // The last argument marks the group as dubious, which puts the remark at the end of the line.
    o.group({0, 0, -2}, 16.0f, 2.0f, 0, 1);
    const auto l = o.write();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[1], "(3i4,2F14.4,i5,4f8.2)");
    EXPECT_EQ(l[2], "  1.20000   0   0");
    EXPECT_EQ(l[3], "   2   0   0       16.0000        2.0000    1   20.00   10.00    5.00   30.00 <- "
                    "Dubious reflection");
  }
  {  // flipping ratios: the rounded indices as read and 1 - c^2
    Output_Run o("P m -3 m", 8);
    o.group({0, 0, -2}, 1.2f, 0.05f);
    const auto l = o.write();
    // The same angles as in group(), in the order angle4, angle2, angle3.
    const Vec3F v = Normal_Beam_Scattering_Vector(1.2f, 30.0f, 10.0f, 5.0f);
    const float c = v[2] / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_EQ(l[1], "(3i4,2f10.6,i5,f8.5,3f8.2,a)");
    EXPECT_EQ(l[2], "  1.20000   2   0   0.9400   0.9400  0  0");
    // A group that is not dubious ends in 22 blanks, the width of the remark it would otherwise
    // carry.
    EXPECT_EQ(l[3], "   0   0  -2  1.200000  0.050000    1" + orbelin::text::Write_F(1 - c * c, 8, 5) +
                        "    0.00    0.00    0.00" + std::string(22, ' '));
  }
  {  // the Laue layout in its own format with the comment
    Output_Run o("P m -3 m", 7);
    o.r.run.read_format = "(3i4,2f10.2,i4,4f8.4)";
    o.group({0, 0, -2}, 16.0f, 2.0f);
    const auto l = o.write();
    ASSERT_EQ(l.size(), 1u);  // the header was copied at reading
    // Writing has changed the format in the run record as well.
    EXPECT_EQ(o.r.run.read_format, "(3i4,2f10.2,i4,4f8.4,a)");
    EXPECT_EQ(l[0], "   0   0  -2     16.00      2.00   3  1.1000 40.0000  0.5000  0.2500" +
                        std::string(22, ' '));
  }
}

TEST(IntFile, PropagationVectorsAndDomainAveraging) {
  {
    Output_Run o("P m m m");
    o.r.run.kvec_given = true;
    o.r.run.kvec = {0.5f, 0, 0};
    orbelin::reflections::Build_K_Group(o.r.run.kvec, o.r.spg, o.r.kgroup);
    o.group({1.5f, 0, 0}, 50.0f, 2.0f, 1);
    const auto l = o.write();
    // Title, format, wavelength, number of vectors, one vector and one group.
    ASSERT_EQ(l.size(), 6u);
    EXPECT_EQ(l[1], "(3i4,i5,2F14.4,i5,4f8.2)");
    EXPECT_EQ(l[3], "     1  ! Number of Propagation vectors (star_k)");
    EXPECT_EQ(l[4], "   1    0.5000    0.0000    0.0000");
    // The first 50 characters are the indices, vector number, mean, sigma and the fixed 1 (12 + 5
    // + 14 + 14 + 5); angles and remark are left out.
    EXPECT_EQ(l[5].substr(0, 50), "   2   0   0    1       50.0000        2.0000    1");
  }
  // k equivalent to -k with a star of four vectors: F = 4; two groups of
  // one index and folded vector merge into 4 x 210 / 2, 4 x 12 / 2 and a
  // spread of 100 x 4 x 10 / 2 / 420.
  Output_Run o("F m -3 m");
  o.r.run.kvec_given = true;
  o.r.run.domain_average = true;
  o.r.run.kvec = {0.5f, 0.5f, 0.5f};
  orbelin::reflections::Build_K_Group(o.r.run.kvec, o.r.spg, o.r.kgroup);
  ASSERT_EQ(o.r.kgroup.N_Star, 4);
  ASSERT_TRUE(o.r.kgroup.Minus_K_Equivalent);
  o.group({1.5f, 1.5f, 1.5f}, 100.0f, 5.0f, 1);
  // Vector 3 does not exceed F = 4, so it folds to 1 like the vector of the first group. Both rows
  // have two-theta 20, well inside the 0.4 window.
  o.group({1.5f, 1.5f, 1.5f}, 110.0f, 7.0f, 3);
  o.r.result.groups[1].hkl = o.r.result.groups[0].hkl;
  const auto l = o.write();
  // Only one vector is listed although the star has four, so the two groups end up as a single
  // sixth line.
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[3], "     1  ! Number of Propagation vectors (Domain averaged for all k in the star)");
  EXPECT_EQ(l[5], "   2   2   2    1      420.0000       24.0000    1   20.00   10.00    5.00   30.00"
                  "         4.76    2" + std::string(22, ' '));
  EXPECT_NE(o.console.str().find(" => Number of domain-averaged reflections    :      1"),
            std::string::npos);
}

}  // namespace
}  // namespace tools::nubrex
