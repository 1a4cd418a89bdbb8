// One fixture per reflection layout (testdata/kinds/), read into the table.
#include "tools/nubrex/reflection_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "tools/nubrex/fixtures_test.h"

namespace tools::nubrex {
namespace {

// One run with its console captured in memory. By default it has an orthogonal cell 5 6 7 and
// wavelength 1; passing false leaves either out, to show which kinds can do without.
struct Reading {
  Nubrex_Run r;
  std::ostringstream console, int_copy;
  int status = 0;  // 1 when the reading stopped the run
  explicit Reading(int kind, bool cell = true, bool wave = true) {
    r.out = &console;
    r.run.data_kind = kind;
    if (cell) {
      orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {90, 90, 90}, r.run.cell);
      r.run.cell_given = true;
    }
    if (wave) {
      r.run.lambda = 1.0f;
      r.run.wave_given = true;
    }
    // The tolerance is not part of the run, so every fixture sets it again.
    orbelin::math::Set_Tolerance(0.01f);
  }
  const std::vector<Reflection>& read(const std::string& file) {
    std::ifstream in(testing::testdata("kinds/" + file));
    return read(in);
  }
  const std::vector<Reflection>& read(std::istream& in) {
    // A stop is caught and recorded, and the rows read before it are still returned. The reference
    // points into this fixture and lives no longer than it does.
    try {
      Read_Reflection_File(r, in, int_copy);
    } catch (const Nubrex_Stop& s) {
      status = s.status;
    }
    return r.table.rows;
  }
};

// 2theta of h for the cell 5 6 7 90 90 90 and the wavelength 1.
float two_theta(float h, float k, float l) {
  // For right angles sin(theta)/lambda is half the root of the sum of (h/a)^2 terms; at wavelength
  // 1 it equals sin(theta), so 1 0 0 gives 0.5 * 0.2 = 0.1.
  const float s = 0.5f * std::sqrt(h * h / 25 + k * k / 36 + l * l / 49);
  return 2.0f * std::asin(s) * 57.29577951f;
}

// The indices are compared exactly, which holds because accepted near-integers are rounded;
// intensity and sigma get the float comparison.
void expect_row(const Reflection& x, Vec3F h, float i, float s, const char* what) {
  EXPECT_EQ(x.hkl, h) << what;
  EXPECT_FLOAT_EQ(x.intensity, i) << what;
  EXPECT_FLOAT_EQ(x.sigma, s) << what;
}

TEST(ReflectionLayouts, IntegerIndicesEndMarksAndFloors) {
  {  // SHELX HKLF 4 from cctbx: ends at 0 0 0; the floors of kind 0
    Reading t(0);
    const auto& rows = t.read("kind0.hkl");
    ASSERT_EQ(rows.size(), 4u);
    expect_row(rows[0], {1, 0, 0}, 100.5f, 3.5f, "kind 0");
    // The sigma of 0.01 is the root of the floored intensity 0.0001.
    expect_row(rows[2], {1, 1, 1}, 0.0001f, 0.01f, "kind 0 floors");
    EXPECT_NEAR(rows[0].two_theta, two_theta(1, 0, 0), 1e-3);
    // The layout has no numor column, so the default remains.
    EXPECT_EQ(rows[0].numor, 0);
  }
  {  // implied decimals, the end at numor 0, the floors of the other kinds
    Reading t(4, false, false);
    const auto& rows = t.read("kind4.dat");
    ASSERT_EQ(rows.size(), 3u);
    expect_row(rows[0], {1, 0, 0}, 100.0f, 3.0f, "kind 4 implied decimals");
    expect_row(rows[2], {1, 1, 1}, 0.001f, 0.004f, "kind 4 floors");
    EXPECT_FLOAT_EQ(rows[1].two_theta, 25.0f);  // kept without cell and wavelength
    EXPECT_EQ(rows[1].numor, 1002);
    EXPECT_FLOAT_EQ(rows[1].angle4, 5.0f);
  }
  {  // with both the angle is computed
    Reading t(4);
    EXPECT_NEAR(t.read("kind4.dat")[1].two_theta, two_theta(0, 2, 1), 1e-3);
  }
  {  // the engine's layout: the wavelength of its third line
    // Without a wavelength from the fixture lambda starts at 0, so 1.54 can only come from the
    // file. The angle of 25 below also shows that the file's 2theta survives.
    Reading t(3, false, false);
    const auto& rows = t.read("kind3.int");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_FLOAT_EQ(t.r.run.lambda, 1.54f);
    EXPECT_FLOAT_EQ(rows[1].two_theta, 25.0f);
    EXPECT_FLOAT_EQ(rows[2].angle3, 20.0f);
  }
  {  // the change of indexing
    Reading t(0);
    // Swaps h and k and reverses l, so 0 2 1 becomes 2 0 -1.
    t.r.run.trans = {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
    t.r.run.trans_given = true;
    EXPECT_EQ(t.read("kind0.hkl")[1].hkl, (Vec3F{2, 0, -1}));
  }
}

TEST(ReflectionLayouts, RealIndicesAreTestedForIntegers) {
  {
    Reading t(1);
    const auto& rows = t.read("kind1.txt");
    ASSERT_EQ(rows.size(), 4u);
    expect_row(rows[1], {0, 2, 1}, 220.0f, 4.0f, "over two lines, with commas");
    EXPECT_EQ(rows[2].hkl, (Vec3F{1, 1, 1}));  // 1.003 within 0.01
    // The sigma in the file is below the floor, so the root of the intensity 48 replaces it.
    EXPECT_FLOAT_EQ(rows[3].sigma, std::sqrt(48.0f));
    // Each index is written in 8 columns with 3 decimals, hence the run of blanks before 1.050.
    EXPECT_NE(t.console.str().find(" => Removed reflection (non-integer):    1.050   2.000   0.000"),
              std::string::npos)
        << t.console.str();
  }
  {  // with a propagation vector the reflection stays, real
    Reading t(1);
    t.r.run.kvec_given = true;
    const auto& rows = t.read("kind1.txt");
    // One row more than before: the reflection with h = 1.05, removed above, now stays in its
    // place in file order.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_FLOAT_EQ(rows[3].hkl[0], 1.05f);
    EXPECT_TRUE(t.r.run.hkl_real);
  }
  struct Case {
    const char* file;
    int kind;
    const char* format;
  };
  // The same three reflections in each layout, so one set of expectations serves them all.
  for (const Case& c : {Case{"kind2.fsq", 2, ""}, Case{"kind5_wide.dat", 5, "(i6,3f7.3,2f10.2,4f8.2)"},
                        Case{"kind5_narrow.dat", 5, "(i6,3f6.2,f8.0,f4.0,4f8.2)"},
                        Case{"kind6.dat", 6, ""}, Case{"kind9.dat", 9, ""}}) {
    // Only kind 2 gets the cell and wavelength, which it requires; the others go without, so that
    // the 2theta of the file is kept and can be checked.
    Reading t(c.kind, c.kind == 2, c.kind == 2);
    const auto& rows = t.read(c.file);
    ASSERT_EQ(rows.size(), 3u) << c.file;
    expect_row(rows[0], {1, 0, 0}, 100.0f, 3.0f, c.file);
    expect_row(rows[1], {0, 2, 1}, 220.0f, 4.0f, c.file);
    EXPECT_EQ(rows[2].numor, 1003) << c.file;
    if (c.kind == 2) {
      EXPECT_FLOAT_EQ(rows[2].angle2, 30.0f);  // gamma
      EXPECT_FLOAT_EQ(rows[2].angle4, 50.0f);  // phi
      EXPECT_NEAR(rows[2].two_theta, two_theta(1, 1, 1), 1e-3);
    } else {
      EXPECT_FLOAT_EQ(rows[1].two_theta, 25.0f) << c.file;
      EXPECT_FLOAT_EQ(rows[1].angle4, 5.0f) << c.file;
    }
    // The two files of kind 5 differ in column 25 of their first line, and the stored format shows
    // which layout was chosen.
    if (c.kind == 5) {
      EXPECT_EQ(t.r.run.read_format, c.format);
    }
  }
  {  // flipping ratios: omega, gamma, nu and R
    Reading t(8);
    const auto& rows = t.read("kind8.bpb");
    ASSERT_EQ(rows.size(), 3u);
    expect_row(rows[0], {1, 0, 0}, 1.2f, 0.05f, "kind 8");
    // Omega stands first among the angles in the file but is stored in angle4.
    EXPECT_FLOAT_EQ(rows[0].angle4, 10.0f);
    EXPECT_FLOAT_EQ(rows[0].angle2, 20.0f);
    EXPECT_FLOAT_EQ(rows[0].angle3, 5.0f);
    EXPECT_NEAR(rows[0].two_theta, two_theta(1, 0, 0), 1e-3);
  }
}

TEST(ReflectionLayouts, LaueLayoutCopiesItsHeaderAndAddsTheVectors) {
  // No wavelength is given, since the Laue layout asks only for the cell.
  Reading t(7, true, false);
  t.r.run.kvec_given = true;
  const auto& rows = t.read("kind7_kvec.hkl");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(t.r.table.n_kvec, 2);
  EXPECT_EQ(rows[0].hkl, (Vec3F{1, 0, 0}));
  EXPECT_EQ(rows[1].hkl, (Vec3F{0, 0, 0.5f}));  // the reflection k1 itself
  EXPECT_EQ(rows[1].ivk, 1);
  // The integer indices 0 2 1 plus the second vector, 0.5 0 0.
  EXPECT_EQ(rows[2].hkl, (Vec3F{0.5f, 2, 1}));
  EXPECT_EQ(rows[2].cod, 2);
  EXPECT_FLOAT_EQ(rows[2].lambda_i, 2.0f);
  EXPECT_FLOAT_EQ(rows[2].tbar, 0.4f);
  EXPECT_NEAR(rows[0].two_theta, 0.1f, 1e-6);  // sin(theta)/lambda
  EXPECT_EQ(t.r.run.read_format, "(3i4,i4,2f10.2,i4,4f8.4)");
  EXPECT_TRUE(t.r.run.hkl_real);
  const auto copied = testing::lines_of(t.int_copy.str());
  // Two lines before the format, the format, the wavelength, the count, two vectors and one
  // comment among the reflections make 8; the reflections themselves are not copied.
  ASSERT_EQ(copied.size(), 8u);
  EXPECT_EQ(copied[0], "# Laue data of a test crystal");
  EXPECT_EQ(copied[2], "(3i4,i4,2f10.2,i4,4f8.4)");
  EXPECT_EQ(copied[6], "2  0.5 0.0 0.0");
  EXPECT_EQ(copied[7], "! a comment among the reflections");

  // Without a propagation vector neither a vector list nor an ivk column is expected.
  Reading plain(7, true, false);
  ASSERT_EQ(plain.read("kind7.hkl").size(), 3u);
  EXPECT_EQ(plain.r.table.rows[1].hkl, (Vec3F{0, 2, 1}));
}

TEST(ReflectionLayouts, StopsOfTheReading) {
  // The expected message is searched for anywhere in the console text, so a case may quote just
  // the part that matters.
  struct Case {
    int kind;
    bool cell, wave, kvec;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {0, false, true, false, "   1   0   0  100.00    1.00\n", " => UNIT CELL not GIVEN! Modify your input file."},
      {1, true, false, false, "1 0 0 100 1\n", " => WAVELENGTH not GIVEN! Modify your input file."},
      {7, false, false, false, "(3i4)\n1.0\n", " => UNIT CELL not GIVEN! Modify your input file."},
      {0, true, true, false, "   1   0   0  100.00    1.00\n   0   1   0  100.00    1.00\n",
       " => The number of reflections is TOO LOW! ... there is a problem!\n => Last read line (line 2 of "
       "data.hkl):    0   1   0  100.00    1.00"},
      // A malformed line ends the list: its number and text are given.
      {1, true, true, false, "1 0 0 100 1\n0 1 0 100 1\n0 0 1 strong 1\n",
       " => Last read line (line 3 of data.hkl): 0 0 1 strong 1"},
      {7, true, false, true, "(3i4,i4,2f10.2)\n1.0\nmany\n",
       " => Error reading the number of propagation vectors in line 3 of data.hkl: many"},
      {7, true, false, true, "(3i4,i4,2f10.2)\n1.0\n49\n",
       " => More than 48 propagation vectors in the reflection file: 49"},
      {7, true, false, true, "(3i4,i4,2f10.2)\n1.0\n1\n1 0 0 0.5\n   1   0   0   2    100.00      1.00\n",
       " => Reflection 1 (line 5 of data.hkl): propagation vector number 2 is not in the list of 1 vectors "
       "of the file"},
  };
  for (const Case& c : cases) {
    Reading t(c.kind, c.cell, c.wave);
    t.r.run.kvec_given = c.kvec;
    t.r.run.input_file = "data.hkl";
    std::istringstream in(c.text);
    t.read(in);
    EXPECT_EQ(t.status, 1) << c.message;
    EXPECT_NE(t.console.str().find(c.message), std::string::npos) << t.console.str();
  }
}

TEST(ReflectionLayouts, FormatFieldCount) {
  // 3 + 2 + 1 + 4 = 10 fields.
  EXPECT_EQ(Format_Field_Count("(3i4,2F14.4,i5,4f8.2)"), 10);
  // The group holds 2 fields and is repeated twice, the 2x adds none and the a adds one: 5.
  EXPECT_EQ(Format_Field_Count("(2(i4,f8.2),2x,a)"), 5);
  // The missing parenthesis makes the parse fail, which is reported as 0 fields.
  EXPECT_EQ(Format_Field_Count("(3i4"), 0);
}

}  // namespace
}  // namespace tools::nubrex
