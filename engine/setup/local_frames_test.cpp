// Local frames of density-model atoms: orthonormal axes with the handedness
// the line asks for, the warnings and the unit matrix, the rotation about
// an axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/setup/setup_fixture_test.h"
#include "engine/setup/setup_internal.h"

namespace engine::setup {
namespace {

using testing::fixture;
using testing::Setup_Run;

// Expansion along the first row; for orthonormal axes the sign tells right-handed from
// left-handed.
double det(const orbelin::Mat3F& R) {
  return R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
         R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
}

// The expected first axis is computed independently in double precision from the cell and the
// atoms, then compared with the column the line names.
TEST(LocalFrames, AxesFromFourAtoms) {
  Setup_Run t(fixture("pbso4.pcr"));
  // The listing goes to a file of the test folder, so its text can be read back at the end.
  t.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(t.dir.folder() + "f.out", std::ios::out);
  const orbelin::Mat3F& M = t.rc.Model.phase(1).Cell.Cr_Orth_cel;
  // A zero or nearly singular cell matrix would make the later comparisons meaningless, so the
  // test ends here in that case.
  ASSERT_GT(std::fabs(det(M)), 1.0);
  // Pb -> S, in the plane of Pb -> O1.
  auto axis = [&](int a, int b) {
    const auto& A = t.rc.Model.atom(a);
    const auto& B = t.rc.Model.atom(b);
    std::array<double, 3> d{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        d[static_cast<std::size_t>(i)] += M[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] *
                                         (B.P_at(j + 1) - A.P_at(j + 1));
    const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (double& e : d) e /= n;
    return d;
  };
  const auto u = axis(1, 2);
  // Orders 1 2 3 and 3 1 2 are cyclic and give determinant +1; 2 1 3 swaps two columns and gives
  // -1.
  for (const auto& [line, ia, sign] :
       {std::tuple{"1 2 Pb S Pb O1", 1, 1.0}, std::tuple{"2 1 Pb S Pb O1", 2, -1.0},
        std::tuple{"3 1 Pb S Pb O1", 3, 1.0}}) {
    SCOPED_TRACE(line);
    const orbelin::Mat3F R = detail::Set_Local_Frame_Matrix(t.rc, 0, 1, line);
    for (std::size_t a = 0; a < 3; ++a)
      for (std::size_t b = 0; b < 3; ++b) {
        double dot = 0.0;
        for (std::size_t i = 0; i < 3; ++i) dot += R[i][a] * R[i][b];
        EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-6);
      }
    EXPECT_NEAR(det(R), sign, 1e-6);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(R[i][static_cast<std::size_t>(ia - 1)], u[i], 1e-6);
  }
  // The stream is buffered, so it must be flushed before the file is read. An empty listing shows
  // that no warning was given.
  t.rc.Channels[run::Listing_Channel]->flush();
  EXPECT_EQ(t.dir.read("f.out"), "");
}

// The four lines fail for different reasons: equal axis numbers, a first vector of zero length,
// two parallel vectors and an unknown label. Of these, the unknown label alone adds an explanation
// to the warning.
TEST(LocalFrames, UnusableLinesGiveTheUnitMatrix) {
  for (const auto& [line, why] :
       {std::pair{"3 3 Pb S Pb O1", ""}, std::pair{"1 2 Pb Pb Pb O1", ""}, std::pair{"1 2 Pb S Pb S", ""},
        std::pair{"1 2 Pb S Pb Xx9", " (atom Xx9 is not an atom of phase 1)"}}) {
    SCOPED_TRACE(line);
    // A new run for each line keeps the warning of one case out of the text compared in the next.
    Setup_Run t(fixture("pbso4.pcr"));
    t.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(t.dir.folder() + "f.out", std::ios::out);
    const orbelin::Mat3F R = detail::Set_Local_Frame_Matrix(t.rc, 0, 1, line);
    // Exact equality is right here, since the unit matrix is assigned and not calculated.
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(R[i][j], i == j ? 1.0f : 0.0f);
    t.rc.Channels[run::Listing_Channel]->flush();
    EXPECT_EQ(t.dir.read("f.out"),
              "\n  => WARNING! The given atom information cannot be used for calculating the rotation matrix\n"
              "     The input line is:" + std::string(line) +
                  " -> The rotation matrix is fixed to be the unit matrix" + why + "\n\n");
  }
}

TEST(LocalFrames, RotationAboutAnAxis) {
  orbelin::Mat3F I{};
  // The scale of 2 must cancel when the axis is normalised, so the expected values are those of a
  // unit axis.
  for (std::size_t i = 0; i < 3; ++i) I[i][i] = 2.0f;  // an orthogonal cell of 2 A
  const orbelin::Mat3F R = detail::Rotation_About_Axis(I, {0.0f, 0.0f, 1.0f}, 90.0f);
  // The first column: the rotation by -90 degrees of x about z.
  EXPECT_NEAR(R[0][0], 0.0f, 1e-6);
  // With the angle reversed to -90 degrees the sine is -1, which sends x to -y.
  EXPECT_NEAR(R[1][0], -1.0f, 1e-6);
  EXPECT_NEAR(R[2][0], 0.0f, 1e-6);
  const orbelin::Mat3F Z = detail::Rotation_About_Axis(I, {0.0f, 0.0f, 0.0f}, 90.0f);
  EXPECT_NEAR(Z[1][0], -1.0f, 1e-6);  // a zero axis turns about z
}

}  // namespace
}  // namespace engine::setup
