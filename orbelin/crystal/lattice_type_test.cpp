/*
 * Checks the axis search, the conventional cell and the family table against lattices whose answer
 * is known beforehand. The parameterised cases start from primitive or conventional cells, run the
 * search at 3 degrees and pass its list on to the cell builder. Centred lattices are given by
 * primitive bases worked out in the constants, so the determinant of the transformation must equal
 * the number of lattice points in the conventional cell. Separate tests cover rhombohedral and
 * acute monoclinic input, refused axis counts and the limit of the list.
 */
#include "orbelin/crystal/lattice_type.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/math/algebra3d.h"

namespace orbelin::crystal {
namespace {

// The axis search needs the matrix and volume that Build_Crystal_Cell derives, so setting the six
// parameters alone would not do.
Cell_Type make(float a, float b, float c, float al, float be, float ga) {
  Cell_Type cell;
  Build_Crystal_Cell({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// The conventional cell, transformation, lattice text and success flag of
// Lattice_Type_From_Axes.
struct Conventional {
  // The tests unpack this struct with structured bindings as conv, m, text, ok, so the order of
  // the fields matters.
  Cell_Type cell;
  Mat3I m{};
  std::string text;
  bool ok = false;
};

Conventional conventional(const Twofold_Axes_List& axes) {
  Conventional r;
  Lattice_Type_From_Axes(axes, r.cell, r.m, r.text, r.ok);
  return r;
}

struct Lattice_Case {
  const char* name;
  std::array<float, 6> cell;
  int axes;
  const char* text;
  int det;
};

class LatticeType : public ::testing::TestWithParam<Lattice_Case> {};

TEST_P(LatticeType, AxesAndConventionalCell) {
  const Lattice_Case& k = GetParam();
  const auto& p = k.cell;
  const Cell_Type cell = make(p[0], p[1], p[2], p[3], p[4], p[5]);
  Twofold_Axes_List axes;
  Twofold_Axes_Search(cell, 3.0f, axes);
  // An assertion that ends the test, since a wrong count would send the list to another builder
  // and make the later checks meaningless.
  ASSERT_EQ(axes.Count, k.axes);
  for (int i = 1; i < axes.Count; ++i) EXPECT_LE(axes.Axis_Length[i - 1], axes.Axis_Length[i]);
  const auto [conv, m, text, ok] = conventional(axes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, k.text);
  EXPECT_EQ(math::Det3_I(m), k.det);
  // A transformation multiplies the volume by its determinant, so this ties the rebuilt cell to m;
  // the allowance is relative to the volume.
  EXPECT_NEAR(conv.Volume, cell.Volume * k.det, 1e-3 * conv.Volume);
}

// A C-centred orthorhombic lattice (4 x 6 x 9) and a rhombohedral one, given
// by primitive cells.
const float c_len = std::sqrt(13.0f);
// The primitive edges are (3, 2) and (3, -2) in the plane: length squared 9 + 4 = 13 and scalar
// product 9 - 4 = 5. Their sum and difference restore 6 and 4.
const float c_gamma = static_cast<float>(std::acos(5.0 / 13.0) * 180 / M_PI);
// The same kind of lattice, 6 x 9 x 4: by increasing axis length the centred
// face is that of b' and c'.
// Body-centred tetragonal 4 x 4 x 9 by the basis a, b, (a + b + c)/2.
const float t_alpha = static_cast<float>(std::acos(2.0 / std::sqrt(28.25)) * 180 / M_PI);
// Edges (4.5, 3) and (4.5, -3): 20.25 + 9 = 29.25 and 20.25 - 9 = 11.25. Sorted by length the axes
// are 4, 6, 9, so the rows are [0 0 1], [1 -1 0], [1 1 0], and b' + c' = [2 0 0] gives A.
const float a_len = std::sqrt(29.25f);
const float a_gamma = static_cast<float>(std::acos(11.25 / 29.25) * 180 / M_PI);
// A C-centred monoclinic lattice (a = 8, b = 5, c = 6, beta = 110) by its
// reduced primitive cell (a + b)/2, (a - b)/2, -c: the shorter of a and c
// becomes a', so the centred face is that of b' and c'.
const float m_len = std::sqrt(89.0f) / 2;
// The scalar product of (a + b)/2 with -c is -(8 x 6 x cos 110)/2, hence the factor -24; b adds
// nothing because it is perpendicular to c.
const float m_alpha =
    static_cast<float>(std::acos(-24 * std::cos(110 * M_PI / 180) / (m_len * 6)) * 180 / M_PI);
const float m_gamma = static_cast<float>(std::acos(39.0 / 89.0) * 180 / M_PI);
// Body-centred cubic (edge 4), body-centred orthorhombic (4 x 6 x 8) and
// face-centred orthorhombic (4 x 6 x 8) lattices by the primitive bases
// (-a+b+c, a-b+c, a+b-c)/2 and (b+c, a+c, a+b)/2.
float degrees(double cosine) { return static_cast<float>(std::acos(cosine) * 180 / M_PI); }
const float ci_len = std::sqrt(12.0f);
const float ci_angle = degrees(-1.0 / 3);
// Half-diagonals (-2, 3, 4), (2, -3, 4) and (2, 3, -4) have length squared 4 + 9 + 16 = 29; their
// scalar products -21, -11 and 3 give the angles in the orthoI case.
const float oi_len = std::sqrt(29.0f);
// Vectors (0, 3, 4), (2, 0, 4) and (2, 3, 0), with scalar products 4, 9 and 16 for alpha, beta and
// gamma in the orthoF case.
const float of_a = 5, of_b = std::sqrt(20.0f), of_c = std::sqrt(13.0f);

INSTANTIATE_TEST_SUITE_P(
    Cells, LatticeType,
    ::testing::Values(
        Lattice_Case{"cubic", {4.2f, 4.2f, 4.2f, 90, 90, 90}, 9, "Cubic, Primitive cell", 1},
        Lattice_Case{"hexagonal", {3, 3, 5, 90, 90, 120}, 7, "Hexagonal, Primitive cell", 1},
        Lattice_Case{"tetragonal", {4, 4, 7, 90, 90, 90}, 5, "Tetragonal, Primitive cell", 1},
        Lattice_Case{"orthorhombic", {6, 7, 8, 90, 90, 90}, 3, "Orthorhombic, Primitive cell", 1},
        Lattice_Case{"orthoC", {c_len, c_len, 9, 90, 90, c_gamma}, 3,
                     "Orthorhombic, C-centred cell", 2},
        Lattice_Case{"orthoA", {a_len, a_len, 4, 90, 90, a_gamma}, 3,
                     "Orthorhombic, A-centred cell", 2},
        Lattice_Case{"tetragonalI", {4, 4, std::sqrt(28.25f), t_alpha, t_alpha, 90}, 5,
                     "Tetragonal, I-centred cell", 2},
        Lattice_Case{"cubicF", {8, 8, 8, 60, 60, 60}, 9, "Cubic, F-centred cell", 4},
        Lattice_Case{"monoclinic", {10.2f, 5.4f, 7.7f, 90, 103.7f, 90}, 1,
                     "Monoclinic, primitive cell", 1},
        Lattice_Case{"monoclinicC", {m_len, m_len, 6, m_alpha, m_alpha, m_gamma}, 1,
                     "Monoclinic, A-centred cell", 2},
        Lattice_Case{"cubicI", {ci_len, ci_len, ci_len, ci_angle, ci_angle, ci_angle}, 9,
                     "Cubic, I-centred cell", 2},
        Lattice_Case{"orthoI",
                     {oi_len, oi_len, oi_len, degrees(-21.0 / 29), degrees(-11.0 / 29),
                      degrees(3.0 / 29)},
                     3, "Orthorhombic, I-centred cell", 2},
        Lattice_Case{"orthoF",
                     {of_a, of_b, of_c, degrees(4 / (of_b * of_c)), degrees(9 / (of_a * of_c)),
                      degrees(16 / (of_a * of_b))},
                     3, "Orthorhombic, F-centred cell", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LatticeTypeFromAxes, RhombohedralCell) {
  // The two-fold axes are the differences of the cell edges, such as [1 -1 0], and c runs along [1
  // 1 1], which makes the hexagonal cell three times as large.
  const Cell_Type cell = make(5, 5, 5, 70, 70, 70);
  Twofold_Axes_List axes;
  Twofold_Axes_Search(cell, 3.0f, axes);
  ASSERT_EQ(axes.Count, 3);
  const auto [conv, m, text, ok] = conventional(axes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(math::Det3_I(m), 3);
  EXPECT_TRUE(text == "Rhombohedral, obverse setting cell" ||
              text == "Rhombohedral, reverse setting cell")
      << text;
  EXPECT_NEAR(conv.Angles[2], 120.0f, 0.01);
  EXPECT_NEAR(conv.Lengths[0], conv.Lengths[1], 1e-4);
}

TEST(LatticeTypeFromAxes, MonoclinicCellHasObtuseBeta) {
  // The same lattice as with beta = 103.7, since 180 - 76.3 = 103.7; the builder must turn the
  // acute angle without losing right-handedness.
  const Cell_Type cell = make(10.2f, 5.4f, 7.7f, 90, 76.3f, 90);
  Twofold_Axes_List axes;
  Twofold_Axes_Search(cell, 3.0f, axes);
  const auto [conv, m, text, ok] = conventional(axes);
  EXPECT_TRUE(ok);
  EXPECT_GE(conv.Angles[1], 90.0f);
  EXPECT_GT(math::Det3_I(m), 0);
}

TEST(LatticeTypeFromAxes, WrongNumberOfAxes) {
  Twofold_Axes_List axes;
  Twofold_Axes_Search(make(5, 6, 7, 80, 95, 105), 3.0f, axes);
  EXPECT_EQ(axes.Count, 0);
  EXPECT_EQ(axes.Tolerance, 3.0f);
  Cell_Type conv;
  Mat3I m{};
  std::string text;
  bool ok = true;
  Lattice_Type_From_Axes(axes, conv, m, text, ok);
  EXPECT_FALSE(ok);
  // The count is written in a field of three characters, so two blanks precede the digit after the
  // blank that ends the message.
  EXPECT_EQ(text, "Wrong number of two-fold axes!   0");
  // Changing the count alone is enough, because a refused count returns before the axes are read.
  axes.Count = 2;
  Lattice_Type_From_Axes(axes, conv, m, text, ok);
  EXPECT_EQ(text, "Wrong number of two-fold axes!   2");
}

TEST(TwofoldAxesSearch, CubicAxesAndLimit) {
  Twofold_Axes_List axes;
  Twofold_Axes_Search(make(4, 4, 4, 90, 90, 90), 3.0f, axes);
  ASSERT_EQ(axes.Count, 9);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(axes.Axis_Length[i], 4.0f, 1e-5);
  // The face diagonals follow the edges because the list is sorted by length.
  for (int i = 3; i < 9; ++i) EXPECT_NEAR(axes.Axis_Length[i], 4 * std::sqrt(2.0f), 1e-5);
  // A huge tolerance still stores no more than 12 axes.
  Twofold_Axes_Search(make(4, 4, 4, 90, 90, 90), 89.0f, axes);
  EXPECT_EQ(axes.Count, 12);
}

struct Family_Case {
  std::array<float, 6> cell;
  const char* family;
  const char* symbol;
  const char* system;
};

TEST(CrystalFamilyOfCell, Table) {
  const Family_Case cases[] = {
      {{5, 6, 7, 80, 95, 105}, "Triclinic", "a", "Triclinic"},
      {{5, 6, 7, 90, 95, 90}, "Monoclinic", "m", "Monoclinic"},
      {{5, 6, 7, 90, 90, 105}, "Monoclinic", "m", "Monoclinic"},
      {{3, 3, 5, 90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{4, 4, 4, 75, 75, 75}, "Hexagonal", "h", "Trigonal"},
      {{5, 6, 7, 90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{4, 4, 7, 90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{4, 4, 4, 90, 90, 90}, "Cubic", "c", "Cubic"},
      // Not recognised: equal angles other than 90 with gamma free or 120,
      // gamma 120 with a != b, a = c without a = b.
      {{5, 6, 7, 80, 80, 105}, "", "", ""},
      {{5, 5, 7, 80, 80, 120}, "", "", ""},
      {{5, 6, 7, 90, 90, 120}, "", "", ""},
      {{4, 6, 4, 90, 90, 90}, "", "", ""},
      {{5, 5, 7, 80, 95, 105}, "", "", ""},
  };
  for (const auto& k : cases) {
    Cell_Type cell;
    // The family is read from lengths and angles only, so the rest of the cell can stay unbuilt.
    cell.Lengths = {k.cell[0], k.cell[1], k.cell[2]};
    cell.Angles = {k.cell[3], k.cell[4], k.cell[5]};
    // Without this reset, the error of one unrecognised case would carry over into the next.
    Init_Err_Crystal_Metrics();
    // Non-empty starting texts show that the function clears them itself.
    std::string f = "x", s = "x", y = "x";
    Crystal_Family_Of_Cell(cell, f, s, y);
    SCOPED_TRACE(::testing::Message() << k.cell[0] << " " << k.cell[1] << " " << k.cell[2] << " "
                                      << k.cell[3] << " " << k.cell[4] << " " << k.cell[5]);
    EXPECT_EQ(f, k.family);
    EXPECT_EQ(s, k.symbol);
    EXPECT_EQ(y, k.system);
    EXPECT_EQ(Crystal_Metrics_Error.flag, std::string(k.family).empty());
    if (Crystal_Metrics_Error.flag) {
      EXPECT_EQ(Crystal_Metrics_Error.message, " Error obtaining Crystal Familiy");
    }
  }
}

}  // namespace
}  // namespace orbelin::crystal
