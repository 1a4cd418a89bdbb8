/*
 * Tests the conversions in two ways. A table of all twelve is run through one set of frame rules
 * (letters, empty input, separate output, in place, output equal to input), and further tests
 * compare single routines with values worked out by hand and with their failure messages. Most
 * fixtures start from one placed Cartesian molecule and one triclinic cell. The table's inputs are
 * themselves made by the conversions, so the numbers are left to the worked-value tests.
 * Molecule_Error is shared by all of them and is cleared or filled on purpose where its earlier
 * state matters.
 */
#include "orbelin/molecules/conversions.h"

#include <gtest/gtest.h>

#include <functional>

#include "orbelin/math/algebra3d.h"
#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/molecules/orientation.h"

namespace orbelin::molecules {
namespace {

using testing::expect_near;
using testing::make_molecule;

Cell_Type make_cell(Vec3F lengths, Vec3F angles) {
  Cell_Type cell;
  crystal::Build_Crystal_Cell(lengths, angles, cell, 'A');
  return cell;
}

// No angle is a right angle and no two edges are equal, so swapped axes or a transposed cell
// matrix would change the results. The static object lives until the program ends, which the
// lambdas in conversions() need because they hold a reference to it.
const Cell_Type& triclinic() {
  static const Cell_Type cell = make_cell({8, 9, 10}, {80, 95, 100});
  return cell;
}

// Four atoms off any line, atom 1 at the origin, placed in the crystal.
Molecule_Type placed_cartesian() {
  Molecule_Type m =
      make_molecule('C', {{0, 0, 0}, {1.5f, 0.1f, 0}, {2.1f, 1.4f, 0.2f}, {3.3f, 1.2f, 1.1f}});
  m.In_Crystal = true;
  m.Rot_Code = 'P';
  m.Orient = {20, 35, -50};
  m.Centre = {0.3f, 0.4f, 0.5f};
  // The values carried along are set to something other than zero so that the comparisons in the
  // table test can tell a carried field from one that was merely reset.
  m.Centre_Vary = {1, 2, 3};
  m.Therm_Type = "T  ";
  m.T_Tensor = {0.01f, 0.02f, 0.03f, 0, 0, 0};
  m.Coor_Vary[2] = {4, 5, 6};
  return m;
}

// Gives the fixture in the form a conversion starts from. The checks are EXPECT and not ASSERT
// because a fatal assertion needs a function that returns void, and this one returns the molecule.
Molecule_Type in_description(char type) {
  Molecule_Type m = placed_cartesian();
  switch (type) {
    case 'F':
      EXPECT_TRUE(Cartesian_to_Fractional(m, triclinic()));
      break;
    case 'S':
      EXPECT_TRUE(Cartesian_to_Spherical(m));
      break;
    case 'Z':
      EXPECT_TRUE(Cartesian_to_Zmatrix(m, nullptr, &triclinic()));
      break;
    default:
      break;
  }
  return m;
}

// One row of the table. The function takes just the molecule and an output that may be null; a row
// that needs a cell binds it inside its lambda.
struct Conversion {
  const char* name;
  char source, target;
  std::function<bool(Molecule_Type&, Molecule_Type*)> run;
  const char* wrong_type;
  const char* no_atoms;
};

const std::vector<Conversion>& conversions() {
  // The captures refer to the static cell behind this reference and not to the local name, so they
  // stay valid after the function returns. The row from spherical to Z-matrix passes no cell,
  // which works because atom 1 of the fixture is at the origin.
  const Cell_Type& c = triclinic();
  static const std::vector<Conversion> list = {
      {"S to C", 'S', 'C', [](auto& m, auto* o) { return Spherical_to_Cartesian(m, o); },
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Cartesian: No atoms are defined"},
      {"C to S", 'C', 'S', [](auto& m, auto* o) { return Cartesian_to_Spherical(m, o); },
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"F to C", 'F', 'C', [&c](auto& m, auto* o) { return Fractional_to_Cartesian(m, c, o); },
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
       "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"C to F", 'C', 'F', [&c](auto& m, auto* o) { return Cartesian_to_Fractional(m, c, o); },
       "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {"Z to C", 'Z', 'C', [](auto& m, auto* o) { return Zmatrix_to_Cartesian(m, o); },
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"C to Z", 'C', 'Z', [&c](auto& m, auto* o) { return Cartesian_to_Zmatrix(m, o, &c); },
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"S to F", 'S', 'F', [&c](auto& m, auto* o) { return Spherical_to_Fractional(m, c, o); },
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      {"Z to F", 'Z', 'F', [&c](auto& m, auto* o) { return Zmatrix_to_Fractional(m, c, o); },
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Fractional: No atoms found"},
      {"F to S", 'F', 'S', [&c](auto& m, auto* o) { return Fractional_to_Spherical(m, c, o); },
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
      {"Z to S", 'Z', 'S', [](auto& m, auto* o) { return Zmatrix_to_Spherical(m, o); },
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Spherical: No atoms are defined"},
      {"S to Z", 'S', 'Z', [](auto& m, auto* o) { return Spherical_to_ZMatrix(m, o); },
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
      {"F to Z", 'F', 'Z', [&c](auto& m, auto* o) { return Fractional_to_Zmatrix(m, c, o); },
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Zmatrix: No atoms are defined"},
  };
  return list;
}

TEST(ConversionFrame, RulesOfEveryConversion) {
  for (const Conversion& c : conversions()) {
    SCOPED_TRACE(c.name);
    const Molecule_Type valid = in_description(c.source);
    Molecule_Type filled = placed_cartesian();

    // Another letter, the source letter in lower case or a blank: refused,
    // the input unchanged, a given output emptied.
    const char other = c.source == 'C' ? 'F' : 'C';
    // Adding 32 turns an ASCII capital into its small letter, 'C' (67) into 'c' (99), which shows
    // that the letter test is exact.
    for (char letter : {other, static_cast<char>(c.source + 32), ' '}) {
      Molecule_Type m = valid;
      m.Coor_Type = letter;
      const Molecule_Type before = m;
      Molecule_Type out = filled;
      // Clears what the previous round left, so the message compared below must come from this
      // call.
      Init_Err_Molecule();
      EXPECT_FALSE(c.run(m, &out));
      EXPECT_EQ(Molecule_Error.message, c.wrong_type);
      EXPECT_EQ(m, before);
      // The output was filled beforehand, so equality with a fresh molecule proves that it is
      // emptied even when the input is refused at the first test.
      EXPECT_EQ(out, Molecule_Type{});
    }
    // No atoms.
    Molecule_Type empty;
    // The letter has to be right here, since it is tested before the atom count and would
    // otherwise produce the other message.
    empty.Coor_Type = c.source;
    Molecule_Type out = filled;
    EXPECT_FALSE(c.run(empty, &out));
    EXPECT_EQ(Molecule_Error.message, c.no_atoms);
    EXPECT_EQ(out, Molecule_Type{});

    // To an output: the input unchanged, every other per-atom value carried.
    Molecule_Type m = valid;
    Init_Err_Molecule();
    ASSERT_TRUE(c.run(m, &out)) << Molecule_Error.message;
    EXPECT_FALSE(Molecule_Error.flag);
    // Whole-record equality also covers Matrix_Set and the references: a matrix or connectivity
    // worked out on the way must stay in the copy.
    EXPECT_EQ(m, valid);
    EXPECT_EQ(out.Coor_Type, c.target);
    EXPECT_EQ(out.Natoms, valid.Natoms);
    EXPECT_EQ(out.Name, valid.Name);
    EXPECT_EQ(out.Atom_Label, valid.Atom_Label);
    EXPECT_EQ(out.Atom_Tag, valid.Atom_Tag);
    EXPECT_EQ(out.Atom_Slots_B, valid.Atom_Slots_B);
    EXPECT_EQ(out.Coor_Vary, valid.Coor_Vary);
    EXPECT_EQ(out.T_Tensor, valid.T_Tensor);
    EXPECT_EQ(out.Centre_Vary, valid.Centre_Vary);

    // In place, and with an error left by an earlier call: the same result.
    Molecule_Type in_place = valid;
    // The return value alone reports the outcome, so a leftover error must neither stop the
    // conversion nor change its result.
    Molecule_Error.set("left by an earlier call");
    ASSERT_TRUE(c.run(in_place, nullptr));
    EXPECT_EQ(in_place, out);
    // The output may be the input itself.
    Molecule_Type self = valid;
    // Passing the input as its own output has to count as in place; emptying the output first
    // would otherwise destroy the atoms to be converted.
    ASSERT_TRUE(c.run(self, &self));
    EXPECT_EQ(self, out);
  }
}

TEST(SphericalToCartesian, WorkedValues) {
  // With theta 0 the phi of 37 has no influence, and a negative radius points the opposite way.
  // The last row gives x = 1.5 * sin(60) * cos(30) = 1.125.
  const std::pair<Vec3F, Vec3F> cases[] = {
      {{2, 0, 37}, {0, 0, 2}},
      {{2, 90, 90}, {0, 2, 0}},
      {{2, 180, 0}, {0, 0, -2}},
      {{2, 90, 0}, {2, 0, 0}},
      {{2, 90, 180}, {-2, 0, 0}},
      {{-2, 90, 0}, {-2, 0, 0}},
      {{1.5f, 60, 30}, {1.1250000f, 0.6495191f, 0.75f}},
  };
  for (const auto& [s, x] : cases) {
    Molecule_Type m = make_molecule('S', {s});
    ASSERT_TRUE(Spherical_to_Cartesian(m));
    expect_near(m.Coor[0], x, 2e-6);
  }
}

TEST(CartesianToSpherical, WorkedValues) {
  // These rows fix the choices where an angle is undefined: at the origin both angles are 0, and
  // on the z axis phi is 0. Phi is signed, so -y gives -90 and not 270. For (0, 3, 4) the radius
  // is 5 and theta is acos(4/5) = 36.87.
  const std::pair<Vec3F, Vec3F> cases[] = {
      {{0, 0, 0}, {0, 0, 0}},           {{0, 0, 2}, {2, 0, 0}},
      {{0, 0, -2}, {2, 180, 0}},        {{1, 1, 0}, {1.4142135f, 90, 45}},
      {{-1, 0, 0}, {1, 90, 180}},       {{0, -1, 0}, {1, 90, -90}},
      {{0, 3, 4}, {5, 36.869896f, 90}}, {{1, 1, 1}, {1.7320508f, 54.735611f, 45}},
  };
  for (const auto& [x, s] : cases) {
    Molecule_Type m = make_molecule('C', {x});
    ASSERT_TRUE(Cartesian_to_Spherical(m));
    expect_near(m.Coor[0], s, 2e-5);
    // Converting back in place checks that the chosen angles lead to the starting point again, the
    // degenerate rows included.
    ASSERT_TRUE(Spherical_to_Cartesian(m));
    expect_near(m.Coor[0], x, 2e-6);
  }
}

TEST(ZmatrixToCartesian, WorkedValues) {
  using Refs = std::vector<Vec3I>;
  // The nines and the references 5 5 5 and 0 0 0 sit in slots that the first three atoms do not
  // use; they must be ignored or rewritten rather than reported. Atom 3 is at 1.2 * cos(120) =
  // -0.6 and 1.2 * sin(120) = 1.039.
  Molecule_Type m = make_molecule('Z', {{0, 0, 0}, {1.5f, 9, 9}, {1.2f, 120, 9}},
                                  Refs{{5, 5, 5}, {0, 0, 0}, {1, 0, 0}});
  ASSERT_TRUE(Zmatrix_to_Cartesian(m));
  expect_near(m.Coor[1], {1.5f, 0, 0}, 1e-6);
  expect_near(m.Coor[2], {-0.6f, 1.0392305f, 0}, 2e-6);
  EXPECT_EQ(m.Conn, (Refs{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}));
  m = make_molecule('Z', {{0, 0, 0}, {1.5f, 0, 0}, {1.2f, 120, 0}},
                    Refs{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ASSERT_TRUE(Zmatrix_to_Cartesian(m));
  // The same distance and angle measured at atom 2 instead: 1.5 + 1.2 * cos(60) = 2.1.
  expect_near(m.Coor[2], {2.1f, 1.0392305f, 0}, 2e-6);
  EXPECT_EQ(m.Conn[2], (Vec3I{2, 1, 0}));

  // Atoms 1 to 3 are at (0, 0, 0), (1, 0, 0) and (1, 1, 0), so atom 4 moves on a unit circle at y
  // = 1: x = 1 - cos(phi), z = -sin(phi). A torsion of 60 gives 0.5 and -0.866. The pairs 200 and
  // -160, and 270 and -90, are the same turn and must agree.
  const std::pair<float, Vec3F> torsions[] = {
      {0, {0, 1, 0}},
      {180, {2, 1, 0}},
      {90, {1, 1, -1}},
      {-90, {1, 1, 1}},
      {60, {0.5f, 1, -0.8660254f}},
      {200, {1.9396926f, 1, 0.3420201f}},
      {-160, {1.9396926f, 1, 0.3420201f}},
      {270, {1, 1, 1}},
  };
  for (const auto& [phi, x4] : torsions) {
    SCOPED_TRACE(phi);
    m = make_molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 90, phi}},
                      Refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}});
    ASSERT_TRUE(Zmatrix_to_Cartesian(m));
    expect_near(m.Coor[2], {1, 1, 0}, 1e-6);
    expect_near(m.Coor[3], x4, 2e-6);
  }
  // One and two atoms.
  m = make_molecule('Z', {{5, 6, 7}});
  ASSERT_TRUE(Zmatrix_to_Cartesian(m));
  expect_near(m.Coor[0], {0, 0, 0}, 0);
  m = make_molecule('Z', {{0, 0, 0}, {1.1f, 7, 8}});
  ASSERT_TRUE(Zmatrix_to_Cartesian(m));
  expect_near(m.Coor[1], {1.1f, 0, 0}, 0);
}

TEST(ZmatrixToCartesian, ReferencesMustNameEarlierAtomsOffOneLine) {
  using Refs = std::vector<Vec3I>;
  const std::vector<Vec3F> z{{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 90, 30}, {1, 100, 60}};
  struct Case {
    Refs refs;
    const char* message;
  };
  // In order: a zero reference, an atom naming itself, atom 3 without a usable N1, a negative
  // reference, and N1 equal to N2. The last passes the range test and is caught by the geometry,
  // hence its different message.
  const Case cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 0}, {4, 3, 2}},
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {5, 3, 2}},
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A5"},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 2, 1}, {4, 3, 2}},
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A3"},
      {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, -1}, {4, 3, 2}},
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 1}, {4, 3, 2}},
       "Error in Zmatrix_to_Cartesian: the reference atoms N1 and N2 coincide for atom: A4"},
  };
  for (const Case& c : cases) {
    Molecule_Type m = make_molecule('Z', z, c.refs);
    const Molecule_Type before = m;
    // Starts out filled so that a count of zero afterwards shows the output was emptied by the
    // failed call.
    Molecule_Type out = m;
    EXPECT_FALSE(Zmatrix_to_Cartesian(m, &out));
    EXPECT_EQ(Molecule_Error.message, c.message);
    EXPECT_EQ(m, before);
    EXPECT_EQ(out.Natoms, 0);
  }
  // References on one line define no plane for a torsion once some earlier
  // atom lies off that line ...
  Molecule_Type bent =
      make_molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 180, 0}, {1, 120, 30}},
                    Refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}});
  EXPECT_FALSE(Zmatrix_to_Cartesian(bent));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Zmatrix_to_Cartesian: the reference atoms lie on one line for atom: A5");
  // ... while all atoms so far lie on it, any turn about the line is the
  // same molecule: the plane of the line and the y axis.
  Molecule_Type line = make_molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 180, 0}, {1, 120, 30}},
                                     Refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}});
  Molecule_Type out;
  ASSERT_TRUE(Zmatrix_to_Cartesian(line, &out));
  expect_near(out.Coor[2], {2, 0, 0}, 1e-6);
  // Atoms 1 to 3 are at x = 0, 1 and 2. The distance 1 at 120 degrees adds 0.5 along the line and
  // 0.866 across it, which the torsion of 30 splits into y = 0.75 and z = -0.433.
  expect_near(out.Coor[3], {2.5f, 0.75f, -0.4330127f}, 2e-6);
  // The first call wrote to a separate output, so line still holds its Z-matrix and can be changed
  // for a second run. At 180 degrees the atom stays on the line and its torsion drops out.
  line.Coor[3] = {1, 180, 30};
  ASSERT_TRUE(Zmatrix_to_Cartesian(line));
  expect_near(line.Coor[3], {3, 0, 0}, 1e-6);
}

// The cubic cell of a = 10 and a molecule at the centre (0.5, 0.5, 0.5).
TEST(CartesianToFractional, PlacedMoleculeWorkedValues) {
  const Cell_Type cubic = make_cell({10, 10, 10}, {90, 90, 90});
  struct Case {
    char code;
    Vec3F angles;
    bool matrix_set;
    Vec3F centre, x, f;
  };
  const Vec3F mid{0.5f, 0.5f, 0.5f};
  // An edge of 10 turns a unit step into 0.1, so each result shows where the orientation sends the
  // axis: (0.5, 0.6, 0.5) means +x went to +y, and 0.4 means +y went to -z. The row with a stored
  // identity matrix keeps angles of 90 to show that the matrix wins. The last row shows that 1.05
  // is not wrapped.
  const Case cases[] = {
      {'P', {0, 0, 0}, false, mid, {1, 0, 0}, {0.6f, 0.5f, 0.5f}},
      {'P', {90, 0, 0}, false, mid, {1, 0, 0}, {0.5f, 0.6f, 0.5f}},
      {'E', {0, 0, 0}, false, mid, {1, 0, 0}, {0.6f, 0.5f, 0.5f}},
      {'E', {0, 90, 0}, false, mid, {0, 1, 0}, {0.5f, 0.5f, 0.4f}},
      {'E', {90, 0, 0}, false, mid, {1, 0, 0}, {0.5f, 0.6f, 0.5f}},
      {'P', {90, 0, 0}, true, mid, {1, 0, 0}, {0.6f, 0.5f, 0.5f}},
      {'P', {30, 60, 90}, false, mid, {0, 0, 0}, mid},
      {'P', {0, 0, 0}, false, {0.95f, 0.5f, 0.5f}, {1, 0, 0}, {1.05f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    Molecule_Type m = make_molecule('C', {c.x});
    m.In_Crystal = true;
    m.Rot_Code = c.code;
    m.Orient = c.angles;
    m.Centre = c.centre;
    m.Matrix_Set = c.matrix_set;
    if (c.matrix_set) m.Orient_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Molecule_Type out;
    ASSERT_TRUE(Cartesian_to_Fractional(m, cubic, &out));
    expect_near(out.Coor[0], c.f, 1e-6);
    EXPECT_TRUE(out.Matrix_Set);
    // The matrix may be built and stored in the output, but the flag of the input must not move.
    EXPECT_EQ(m.Matrix_Set, c.matrix_set);
    if (!c.matrix_set) {
      EXPECT_EQ(out.Orient_Matrix, Get_Orient_Matrix(c.code, c.angles));
    }
    // And back.
    ASSERT_TRUE(Fractional_to_Cartesian(out, cubic));
    expect_near(out.Coor[0], c.x, 2e-6);
  }
  Molecule_Type loose = make_molecule('C', {{1, 0, 0}});
  EXPECT_FALSE(Cartesian_to_Fractional(loose, cubic));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
}

TEST(FractionalToCartesian, MoleculeNotPlacedTakesTheStandardOrientation) {
  const Cell_Type& cell = triclinic();
  Molecule_Type m = make_molecule(
      'F',
      {{0.31f, 0.22f, 0.13f}, {0.45f, 0.27f, 0.10f}, {0.38f, 0.36f, 0.18f}, {0.52f, 0.30f, 0.25f}});
  m.Centre = {0.9f, 0.9f, 0.9f};  // has no effect
  Molecule_Error.set("stale");
  Molecule_Type out;
  ASSERT_TRUE(Fractional_to_Cartesian(m, cell, &out));
  EXPECT_FALSE(Molecule_Error.flag);
  EXPECT_FALSE(out.In_Crystal);
  expect_near(out.Coor[0], {0, 0, 0}, 1e-6);
  EXPECT_NEAR(out.Coor[1][1], 0.0f, 1e-6);
  EXPECT_NEAR(out.Coor[1][2], 0.0f, 1e-6);
  // The first two atoms leave a turn about x open; a positive y for atom 3 settles it.
  EXPECT_GT(out.Coor[2][1], 0.0f);
  Molecule_Type direct = m;
  for (auto& p : direct.Coor) p = math::Matrix_Vector_R(cell.Cr_Orth_cel, p);
  // The standard orientation is a rigid motion, so the distances must equal those of the plain
  // cell transformation, whatever axes the two results are in.
  testing::expect_same_distances(direct, out, 2e-5);

  // Three atoms on one line define no orientation.
  Molecule_Type line =
      make_molecule('F', {{0.1f, 0.1f, 0.1f}, {0.2f, 0.2f, 0.2f}, {0.3f, 0.3f, 0.3f}});
  const Molecule_Type before = line;
  EXPECT_FALSE(Fractional_to_Cartesian(line, cell));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Fix_Orient_Cartesian: the three reference atoms lie on one line");
  EXPECT_EQ(line, before);
}

TEST(CartesianToZmatrix, WorkedValues) {
  using Refs = std::vector<Vec3I>;
  // Atom 4 on references 1, 2, 3 in the four arrangements of the module's
  // sign: torsion -90, planar trans +180 (never -180), cis 0, and 0 when N3
  // lies on the line N1-N2.
  const std::pair<Vec3F, float> fourth[] = {
      {{0, 1, 1}, -90}, {{-1, 0, 1}, 180}, {{1, 0, 1}, 0}, {{0, 0, 2}, 0}};
  for (const auto& [n3, torsion] : fourth) {
    // Atom 4 at (1, 0, 0) is at distance 1 from N1 at the origin and at 90 degrees to N2 on +z in
    // each row, so the torsion is the one value that varies with N3.
    Molecule_Type m = make_molecule('C', {{0, 0, 0}, {0, 0, 1}, n3, {1, 0, 0}},
                                    Refs{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}});
    ASSERT_TRUE(Cartesian_to_Zmatrix(m));
    expect_near(m.Coor[3], {1, 90, torsion}, 2e-5);
  }
  // Three atoms: no torsion, references of atom 3 by its stored N1.
  for (int n1 : {1, 0, 2}) {
    Molecule_Type m = make_molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {2, 1.2f, 0}},
                                    Refs{{0, 0, 0}, {7, 7, 7}, {n1, 0, 0}});
    ASSERT_TRUE(Cartesian_to_Zmatrix(m));
    EXPECT_EQ(m.Coor_Type, 'Z');
    expect_near(m.Coor[1], {1.5f, 0, 0}, 1e-6);
    EXPECT_EQ(m.Conn[1], (Vec3I{1, 0, 0}));
    if (n1 == 1) {
      EXPECT_EQ(m.Conn[2], (Vec3I{1, 2, 0}));
      // Measured at atom 1: sqrt(4 + 1.44) = 2.3324 and atan(1.2 / 2) = 30.96 degrees.
      expect_near(m.Coor[2], {2.3323808f, 30.963757f, 0}, 2e-5);
    } else {
      EXPECT_EQ(m.Conn[2], (Vec3I{2, 1, 0}));
      // Measured at atom 2: the step (0.5, 1.2) has length 1.3, and its angle to the direction of
      // atom 1 is acos(-0.5 / 1.3) = 112.62 degrees.
      expect_near(m.Coor[2], {1.3000000f, 112.61986f, 0}, 2e-5);
    }
  }
}

TEST(CartesianToZmatrix, ConnectivityIsComputedOnTheCopy) {
  // H, H, O: the connectivity renumbers the atoms to H, O, H.
  Molecule_Type w =
      make_molecule('C', {{0.96f, 0, 0}, {-0.24f, 0.93f, 0}, {0, 0, 0}}, {}, {"H", "H", "O"});
  const Molecule_Type before = w;
  Molecule_Type out;
  ASSERT_TRUE(Cartesian_to_Zmatrix(w, &out));
  EXPECT_EQ(w, before);
  EXPECT_TRUE(out.Conn_Set);
  EXPECT_EQ(out.Atom_Type, std::vector<std::string>({"H", "O", "H"}));
  // After the renumbering, atoms 1 and 2 are the first hydrogen and the oxygen, 0.96 apart. In the
  // old order this slot would hold the distance between the two hydrogens.
  EXPECT_NEAR(out.Coor[1][0], 0.96f, 1e-6);

  // A failing connectivity reports the conversion's text; the input keeps
  // its order and references.
  Molecule_Type apart = make_molecule('C', {{0, 0, 0}, {9, 0, 0}, {1.5f, 0, 0}});
  const Molecule_Type kept = apart;
  EXPECT_FALSE(Cartesian_to_Zmatrix(apart, &out));
  EXPECT_EQ(Molecule_Error.message, "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
  EXPECT_EQ(apart, kept);

  // A stored connectivity with a zero reference in atom 7.
  Molecule_Type seven =
      make_molecule('C',
                    {{0, 0, 0},
                     {1.5f, 0, 0},
                     {2, 1.4f, 0},
                     {3.4f, 1.5f, 0.5f},
                     {4, 2.8f, 0.6f},
                     {5.4f, 3, 1.1f},
                     {6, 4.3f, 1.2f}},
                    {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {4, 3, 2}, {5, 4, 3}, {6, 5, 0}});
  const Molecule_Type seven_before = seven;
  EXPECT_FALSE(Cartesian_to_Zmatrix(seven, &out));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A7");
  EXPECT_EQ(seven, seven_before);
  // The first six atoms have valid references, so the failure comes after most of the copy has
  // been converted; nothing of it may reach the output.
  EXPECT_EQ(out.Natoms, 0);

  Molecule_Type two = make_molecule('C', {{0, 0, 0}, {1, 0, 0}});
  EXPECT_FALSE(Cartesian_to_Zmatrix(two));
  EXPECT_EQ(Molecule_Error.message, "Error in Cartesian_to_Zmatrix: You need at least three atoms");
}

TEST(CartesianToZmatrix, PlacedMoleculeWithoutACell) {
  // Every coordinate is shifted, so the squared distance of atom 1 is 3 * x1 * x1: 0.000003 for
  // 0.001 and 0.000012 for 0.002, on either side of the limit of 0.00001.
  for (const auto& [x1, ok] : {std::pair{0.001f, true}, {0.002f, false}}) {
    Molecule_Type m = placed_cartesian();
    for (auto& p : m.Coor)
      for (float& c : p) c += x1;
    const bool done = Cartesian_to_Zmatrix(m);
    EXPECT_EQ(done, ok);
    if (!ok) {
      EXPECT_EQ(Molecule_Error.message,
                "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be "
                "provided");
    }
  }
  // The first three atoms of a placed molecule on one line define no frame.
  Molecule_Type line = make_molecule('C', {{0, 0, 0}, {1.5f, 0, 0}, {3, 0, 0}, {3, 1.5f, 0}});
  line.In_Crystal = true;
  EXPECT_FALSE(Cartesian_to_Zmatrix(line, nullptr, &triclinic()));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Cartesian_to_Zmatrix: the first three atoms lie on one line");
  // Not placed, the same molecule converts.
  line.In_Crystal = false;
  // No crystal frame is needed now, and the torsion of atom 4 is free because all three earlier
  // atoms lie on the line.
  EXPECT_TRUE(Cartesian_to_Zmatrix(line));
}

TEST(ChainedConversions, StepFailures) {
  const Cell_Type& cell = triclinic();
  // A spherical molecule not placed fails in its second step.
  Molecule_Type s = make_molecule('S', {{1, 90, 0}, {1, 90, 90}, {1, 0, 0}});
  const Molecule_Type s_before = s;
  Molecule_Type out;
  EXPECT_FALSE(Spherical_to_Fractional(s, cell, &out));
  // The chained routine reports its own text and not the missing crystal information that stopped
  // the inner step.
  EXPECT_EQ(Molecule_Error.message,
            "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  EXPECT_EQ(s, s_before);
  EXPECT_EQ(out.Natoms, 0);
  // The Z-matrix form keeps the message of the failing step.
  Molecule_Type z =
      make_molecule('Z', {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
  EXPECT_FALSE(Zmatrix_to_Fractional(z, cell));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
  // Two atoms pass the first step and fail where three are needed.
  Molecule_Type f = make_molecule('F', {{0.1f, 0.1f, 0.1f}, {0.2f, 0.1f, 0.1f}});
  // Being placed lets two atoms through the first step, which would otherwise need three for the
  // standard orientation, so the failure falls in the second.
  f.In_Crystal = true;
  EXPECT_FALSE(Fractional_to_Zmatrix(f, cell));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  Molecule_Type s2 = make_molecule('S', {{0, 0, 0}, {1, 90, 0}});
  EXPECT_FALSE(Spherical_to_ZMatrix(s2));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  // Placed with its first atom off the origin and no cell.
  Molecule_Type placed = placed_cartesian();
  // Moves the whole molecule along x while still Cartesian, so that after the conversion to
  // spherical the first atom has radius 1.
  for (auto& p : placed.Coor) p[0] += 1;
  ASSERT_TRUE(Cartesian_to_Spherical(placed));
  EXPECT_FALSE(Spherical_to_ZMatrix(placed));
  EXPECT_EQ(Molecule_Error.message,
            "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  // The failed call left placed in spherical form, so the same molecule can be tried again; the
  // cell is the one thing that differs.
  EXPECT_TRUE(Spherical_to_ZMatrix(placed, nullptr, &cell));
}

}  // namespace
}  // namespace orbelin::molecules
