/*
 * Checks the reordering and the standard orientation on small molecules whose results can be
 * worked out by hand. Most tests run a table of cases, keeping a copy of the input to compare with
 * afterwards. Labels identify the atoms after a move, which lets the tests trace coordinates and
 * other per-atom values back to their old positions. Failure cases also check the exact message,
 * the untouched input and the emptied output.
 */
#include "orbelin/molecules/reference_frame.h"

#include <gtest/gtest.h>

#include "orbelin/math/algebra3d.h"
#include "orbelin/molecules/fixtures_test.h"

namespace orbelin::molecules {
namespace {

using testing::expect_near;
using testing::make_molecule;

std::vector<std::string> labels(const Molecule_Type& m) { return m.Atom_Label; }

// The labels and positions are all different, so a value left behind by its atom shows up.
Molecule_Type six_atoms() {
  Molecule_Type m =
      make_molecule('C', {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
  const char* names[] = {"A", "B", "C", "D", "E", "F"};
  for (int i = 0; i < 6; ++i) m.Atom_Label[i] = names[i];
  return m;
}

TEST(FixReference, MovesTheThreeAtomsToTheFront) {
  struct Case {
    int origin, x_axis, xy_plane;
    std::vector<std::string> order;
  };
  // The cases cover no move, a swap of the first two, and moves that shift numbers still to be
  // used. In 6, 5, 4 each move pushes the remaining atoms back, so 5 becomes 6, and 4 becomes 5
  // and then 6.
  const Case cases[] = {
      {1, 2, 3, {"A", "B", "C", "D", "E", "F"}}, {2, 1, 3, {"B", "A", "C", "D", "E", "F"}},
      {4, 2, 5, {"D", "B", "E", "A", "C", "F"}}, {3, 1, 2, {"C", "A", "B", "D", "E", "F"}},
      {6, 5, 4, {"F", "E", "D", "A", "B", "C"}},
  };
  for (const Case& c : cases) {
    Molecule_Type m = six_atoms();
    const Molecule_Type before = m;
    Molecule_Type out;
    ASSERT_TRUE(Fix_Reference(m, &out, c.origin, c.x_axis, c.xy_plane));
    EXPECT_EQ(m, before);
    EXPECT_EQ(labels(out), c.order);
    // Every per-atom value travels with its atom.
    for (int i = 0; i < 6; ++i) {
      // The label gives the old index: "D" is 3.
      const int from = out.Atom_Label[i][0] - 'A';
      EXPECT_EQ(out.Coor[i], before.Coor[from]);
      EXPECT_EQ(out.Atom_Tag[i], before.Atom_Tag[from]);
      EXPECT_EQ(out.Atom_Slots_B[i], before.Atom_Slots_B[from]);
    }
  }
}

TEST(FixReference, RenumbersTheReferencesOfEveryAtom) {
  // A B C D E with references naming atoms before and after each move.
  Molecule_Type m = make_molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}},
                                  {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}});
  // Rows move and their contents are renumbered: C's row {2, 1, 0} becomes {3, 2, 0} and lands
  // first.
  ASSERT_TRUE(Fix_Reference(m, nullptr, 3, 1, 2));
  // New order C A B D E: old 1 -> 2, 2 -> 3, 3 -> 1.
  EXPECT_EQ(m.Conn[0], (Vec3I{3, 2, 0}));
  EXPECT_EQ(m.Conn[1], (Vec3I{0, 0, 0}));
  EXPECT_EQ(m.Conn[2], (Vec3I{2, 0, 0}));
  EXPECT_EQ(m.Conn[3], (Vec3I{1, 3, 2}));
  EXPECT_EQ(m.Conn[4], (Vec3I{4, 1, 3}));

  Molecule_Type n = make_molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}},
                                  {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 1, 2}});
  // Atom 4 moves to position 2, which already brings old atom 2 to position 3. The map is 2 -> 3,
  // 3 -> 4, 4 -> 2, so the row {3, 1, 2} becomes {4, 1, 3}.
  ASSERT_TRUE(Fix_Reference(n, nullptr, 1, 4, 2));
  EXPECT_EQ(n.Conn[1], (Vec3I{4, 1, 3}));
  EXPECT_EQ(n.Conn[2], (Vec3I{1, 0, 0}));
  EXPECT_EQ(n.Conn[3], (Vec3I{1, 3, 0}));

  // Without a valid connectivity the references stay as they are.
  n.Conn_Set = false;
  const Molecule_Type before = n;
  // The first two rows trade places, but the numbers inside them are not rewritten.
  ASSERT_TRUE(Fix_Reference(n, nullptr, 2, 1, 3));
  EXPECT_EQ(n.Conn,
            std::vector<Vec3I>({before.Conn[1], before.Conn[0], before.Conn[2], before.Conn[3]}));
}

TEST(FixReference, Failures) {
  struct Case {
    int origin, x_axis, xy_plane;
    const char* message;
  };
  // The equality checks come before the range check, and 2, 2, 2 stops at the first of them. Both
  // ends of the range are tried: 7 is above six atoms and 0 is below 1.
  const Case cases[] = {
      {2, 2, 2, "The atom defining origin and X axis is the same"},
      {1, 2, 2, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {1, 2, 1, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {7, 2, 3, "Error in Fix_Reference: the atom number 7 is not in the molecule"},
      {1, 0, 3, "Error in Fix_Reference: the atom number 0 is not in the molecule"},
  };
  for (const Case& c : cases) {
    Molecule_Type m = six_atoms();
    const Molecule_Type before = m;
    // Filled beforehand, so that Natoms of 0 shows the output was emptied despite the failure.
    Molecule_Type out = six_atoms();
    EXPECT_FALSE(Fix_Reference(m, &out, c.origin, c.x_axis, c.xy_plane));
    EXPECT_EQ(Molecule_Error.message, c.message);
    EXPECT_EQ(m, before);
    EXPECT_EQ(out.Natoms, 0);
  }
  Molecule_Type empty, out;
  // An empty molecule is accepted in place but refused when an output is given.
  EXPECT_TRUE(Fix_Reference(empty));
  EXPECT_FALSE(Fix_Reference(empty, &out));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Fix_Reference: The optional variable was not dimensioned!");
  // Default numbers move nothing in a molecule of two atoms.
  Molecule_Type two = make_molecule('C', {{0, 0, 0}, {1, 0, 0}});
  // An old error must be gone after a successful call.
  Molecule_Error.set("stale");
  EXPECT_TRUE(Fix_Reference(two, &out));
  EXPECT_FALSE(Molecule_Error.flag);
  EXPECT_EQ(out, two);
}

TEST(FixOrientCartesian, StandardOrientation) {
  const Mat3F ident{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  struct Case {
    std::vector<Vec3F> in;
    std::vector<Vec3F> out;
    Mat3F frame;
  };
  // In the first case +y becomes x and +z becomes y, so the new z is the old x and (1, 2, 3) goes
  // to (2, 3, 1). The second is the same molecule shifted by (1, 1, 1). The third has its plane
  // atom at y = -5: a half turn about x brings it to +5 and sends (0, 0, 1) to z = -1. The last is
  // already in standard orientation.
  const Case cases[] = {
      {{{0, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1, 2, 3}},
       {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1}},
       {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
      {{{1, 1, 1}, {1, 3, 1}, {1, 1, 4}, {2, 3, 4}},
       {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {2, 3, 1}},
       {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}},
      {{{0, 0, 0}, {2, 0, 0}, {1, -5, 0}, {0, 0, 1}},
       {{0, 0, 0}, {2, 0, 0}, {1, 5, 0}, {0, 0, -1}},
       {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
      {{{0, 0, 0}, {3, 0, 0}, {1, 2, 0}}, {{0, 0, 0}, {3, 0, 0}, {1, 2, 0}}, ident},
  };
  for (const Case& c : cases) {
    Molecule_Type m = make_molecule('C', c.in);
    Molecule_Error.set("stale");
    Mat3F f{};
    ASSERT_TRUE(Fix_Orient_Cartesian(m, nullptr, 1, 2, 3, &f));
    EXPECT_FALSE(Molecule_Error.flag);
    for (std::size_t i = 0; i < c.out.size(); ++i) expect_near(m.Coor[i], c.out[i], 1e-6);
    expect_near(f, c.frame, 1e-6);
  }
}

TEST(FixOrientCartesian, ChosenAtomsAndRigidMotion) {
  Molecule_Type m = make_molecule('F', {{0.3f, 1.1f, -0.4f},
                                        {1.9f, 0.2f, 0.8f},
                                        {-1.2f, 0.7f, 2.2f},
                                        {0.5f, -1.6f, 1.3f},
                                        {2.4f, 1.8f, -0.9f},
                                        {-0.6f, -0.8f, -1.7f}});
  const Molecule_Type before = m;
  Molecule_Type out;
  // The atoms come out as 4, 2, 5, 1, 3, 6, and the type 'F' is kept although the triples are
  // treated as Cartesian.
  ASSERT_TRUE(Fix_Orient_Cartesian(m, &out, 4, 2, 5));
  EXPECT_EQ(m, before);
  EXPECT_EQ(out.Coor_Type, 'F');
  EXPECT_EQ(out.Atom_Label, std::vector<std::string>({"A4", "A2", "A5", "A1", "A3", "A6"}));
  expect_near(out.Coor[0], {0, 0, 0}, 1e-6);
  EXPECT_GT(out.Coor[1][0], 0.0f);
  EXPECT_NEAR(out.Coor[1][1], 0.0f, 1e-6);
  EXPECT_NEAR(out.Coor[1][2], 0.0f, 1e-6);
  EXPECT_GT(out.Coor[2][1], 0.0f);
  EXPECT_NEAR(out.Coor[2][2], 0.0f, 1e-6);
  // The same molecule, reordered as the output, keeps every distance; the
  // motion is proper (no mirror): the triple product of three bonds stays.
  Molecule_Type reordered = out;
  // The digit in the label gives the old index, so "A4" reads coordinate 3. This puts the original
  // positions in the output's order.
  for (int i = 0; i < 6; ++i) reordered.Coor[i] = before.Coor[out.Atom_Label[i][1] - '1'];
  testing::expect_same_distances(reordered, out, 2e-5);
  // Determinant of the vectors from atom 0 to atoms 1, 2 and 3. A mirror image would keep every
  // distance but flip this sign.
  auto triple = [](const Molecule_Type& x) {
    Vec3F u{}, v{}, w{};
    for (int k = 0; k < 3; ++k) {
      u[k] = x.Coor[1][k] - x.Coor[0][k];
      v[k] = x.Coor[2][k] - x.Coor[0][k];
      w[k] = x.Coor[3][k] - x.Coor[0][k];
    }
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
           u[2] * (v[0] * w[1] - v[1] * w[0]);
  };
  EXPECT_NEAR(triple(reordered), triple(out), 2e-4);
}

TEST(FixOrientCartesian, FewAtomsAndDegenerateReferences) {
  Molecule_Type one = make_molecule('C', {{1, 2, 3}});
  ASSERT_TRUE(Fix_Orient_Cartesian(one));
  // Exact, because a coordinate minus itself is zero.
  expect_near(one.Coor[0], {0, 0, 0}, 0);
  Molecule_Type two = make_molecule('C', {{1, 2, 3}, {2, 4, 5}});
  Mat3F f{};
  ASSERT_TRUE(Fix_Orient_Cartesian(two, nullptr, 1, 2, 3, &f));
  // The difference (1, 2, 2) has length 3. The other two axes are free, so only the determinant of
  // the frame is checked.
  expect_near(two.Coor[1], {3, 0, 0}, 2e-6);
  EXPECT_NEAR(math::Det3_R(f), 1.0f, 1e-6);

  struct Case {
    std::vector<Vec3F> in;
    const char* message;
  };
  // The first two cases reach the same message through the branches for three or more atoms and
  // for two. In the third, atoms 2 and 3 lie on opposite sides of the origin, which is still one
  // line. The empty molecule is refused by Fix_Reference, whose message comes through unchanged.
  const Case cases[] = {
      {{{1, 1, 1}, {1, 1, 1}, {0, 1, 0}},
       "Error in Fix_Orient_Cartesian: the atoms defining origin and X axis are at the same "
       "position"},
      {{{1, 1, 1}, {1, 1, 1}},
       "Error in Fix_Orient_Cartesian: the atoms defining origin and X axis are at the same "
       "position"},
      {{{0, 0, 0}, {1, 1, 1}, {-2, -2, -2}, {0, 1, 0}},
       "Error in Fix_Orient_Cartesian: the three reference atoms lie on one line"},
      {{}, "Error in Fix_Reference: The optional variable was not dimensioned!"},
  };
  for (const Case& c : cases) {
    Molecule_Type m = make_molecule('C', c.in);
    const Molecule_Type before = m;
    Molecule_Type out = before;
    EXPECT_FALSE(Fix_Orient_Cartesian(m, &out));
    EXPECT_EQ(Molecule_Error.message, c.message);
    EXPECT_EQ(m, before);
    EXPECT_EQ(out.Natoms, 0);
  }
}

}  // namespace
}  // namespace orbelin::molecules
