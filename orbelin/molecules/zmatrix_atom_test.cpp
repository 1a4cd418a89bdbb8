#include "orbelin/molecules/zmatrix_atom.h"

#include <gtest/gtest.h>

#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {
namespace {

using testing::expect_near;

// References A at the origin, B on +x, C in the xy plane on +y.
const Vec3F a{0, 0, 0}, b{1, 0, 0}, c{1, 1, 0};

TEST(AtomZmatrix, WorkedPositionsBothWays) {
  struct Case {
    Vec3F z;
    Vec3F x;
  };
  const Case cases[] = {
      {{1.5f, 90, 0}, {0, 1.5f, 0}},     // on the side of C
      {{1.5f, 90, 90}, {0, 0, 1.5f}},    // towards e3 = +z
      {{1.5f, 90, -90}, {0, 0, -1.5f}},  // its mirror
      {{1.5f, 90, 180}, {0, -1.5f, 0}},  // opposite to C
      {{1.5f, 180, 0}, {-1.5f, 0, 0}},   // on the line A-B
      {{2.0f, 120, 60}, {-1.0f, 0.8660254f, 1.5f}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Vec3_Text(k.z));
    Vec3F x{};
    ASSERT_TRUE(Atom_Zmatrix_to_Cartesian(k.z, x, a, b, c));
    expect_near(x, k.x, 2e-6);
    Vec3F z{};
    ASSERT_TRUE(Atom_Cartesian_to_Zmatrix(z, k.x, a, b, c));
    expect_near(z, k.z, 2e-4);
  }
  // -180 places the atom where 180 does and comes back as 180.
  Vec3F x{}, z{};
  ASSERT_TRUE(Atom_Zmatrix_to_Cartesian({1.5f, 90, -180}, x, a, b, c));
  expect_near(x, {0, -1.5f, 0}, 2e-6);
  ASSERT_TRUE(Atom_Cartesian_to_Zmatrix(z, {0, -1.5f, 0}, a, b, c));
  EXPECT_EQ(z[2], 180.0f);
}

TEST(AtomZmatrix, TorsionsOutsideTheHalfTurnKeepTheirRotation) {
  for (const auto& [t, same] : {std::pair{200.0f, -160.0f}, {270.0f, -90.0f}, {-270.0f, 90.0f}}) {
    Vec3F x1{}, x2{};
    ASSERT_TRUE(Atom_Zmatrix_to_Cartesian({1.2f, 109.5f, t}, x1, a, b, c));
    ASSERT_TRUE(Atom_Zmatrix_to_Cartesian({1.2f, 109.5f, same}, x2, a, b, c));
    expect_near(x1, x2, 2e-6);
  }
}

TEST(AtomZmatrix, DegenerateReferencesFail) {
  Vec3F x{7, 7, 7}, z{7, 7, 7};
  Init_Err_Molecule();
  EXPECT_FALSE(Atom_Zmatrix_to_Cartesian({1.5f, 90, 30}, x, a, a, c));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Atom_Zmatrix_to_Cartesian: the reference atoms A and B coincide");
  EXPECT_FALSE(Atom_Zmatrix_to_Cartesian({1.5f, 90, 30}, x, a, b, {2, 0, 0}));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Atom_Zmatrix_to_Cartesian: the reference atoms lie on one line");
  EXPECT_EQ(x, (Vec3F{7, 7, 7}));
  // An atom on the line A-B needs no plane.
  ASSERT_TRUE(Atom_Zmatrix_to_Cartesian({1.5f, 180, 30}, x, a, b, {2, 0, 0}));
  expect_near(x, {-1.5f, 0, 0}, 2e-6);
  EXPECT_FALSE(Atom_Cartesian_to_Zmatrix(z, a, a, b, c));
  EXPECT_FALSE(Atom_Cartesian_to_Zmatrix(z, {0, 1, 0}, a, a, c));
  EXPECT_FALSE(Atom_Cartesian_to_Zmatrix(z, {0, 1, 0}, a, b, {2, 0, 0}));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Atom_Cartesian_to_Zmatrix: the reference atoms lie on one line");
  EXPECT_EQ(z, (Vec3F{7, 7, 7}));
}

}  // namespace
}  // namespace orbelin::molecules
