#include "fourier/ombrix/reflection_file.h"

#include <gtest/gtest.h>

#include "fourier/ombrix/run_support_test.h"

namespace fourier::ombrix {
namespace {

using testing::Listing_Lines_After_Banner;
using testing::Read_Input_File;
using testing::Scratch_Folder;
using testing::Test_Run;

// A job on the reflection file `reflections` (written as data.fou) with the
// directives `extra`, read up to and through the reflection step.
struct Step {
  std::unique_ptr<Test_Run> t;
  std::vector<std::string> messages;
  const Fourier_Job& job() const { return t->run.job; }
  const Fourier_Reflections& refl() const { return t->run.refl; }
};

Step Read_Step(const Scratch_Folder& dir, const std::string& reflections, const std::string& extra,
               const std::string& cell = "cell 5 6 7 90 90 90\nspgr P 1\n") {
  dir.Write("data.fou", reflections);
  Step s{Read_Input_File(dir, cell + "four fobs\n" + extra + "file fou data.fou\n"), {}};
  EXPECT_FALSE(s.t->run.error);
  Read_Reflections_And_Atoms(s.t->run);
  s.messages = Listing_Lines_After_Banner(*s.t, dir);
  return s;
}

TEST(ReflectionFile, LinesCommentsHeadingsAndTheEndOfTheList) {
  Scratch_Folder dir;
  // Comments are not counted; up to three short lines are headings; "Phase"
  // after the fifth line ends the list.
  const Step a = Read_Step(dir,
                           "! comment\n# comment\n Phase no.:   1 pbso4\n h k l\n   1   0   0  10.0  9.0  -90\n"
                           "   0   1   0  11.0 10.0  400\n   0   0   1  12.0 11.0 20\n"
                           "   1   1   0  13.0 12.0 20\n Phase no.:   2 other\n   2   0   0  1 1 1\n",
                           "");
  EXPECT_TRUE(a.messages.empty()) << a.messages[0];
  ASSERT_EQ(a.refl().n_refl, 4);
  EXPECT_EQ(a.refl().records[0].phase, 270.0f);  // -90
  EXPECT_EQ(a.refl().records[1].phase, 40.0f);
  EXPECT_EQ(a.refl().records[0].fc, 9.0f);
  EXPECT_EQ(a.refl().records[0].mult, 1);
  EXPECT_FLOAT_EQ(a.refl().records[0].s, 0.1f);  // 1 / (2 a)
  EXPECT_EQ(a.refl().hkl_max, (Vec3I{1, 1, 1}));
  EXPECT_EQ(a.refl().hkl_min, (Vec3I{0, 0, 0}));

  // 0 0 0 ends the list and is not stored.
  const Step b = Read_Step(dir, "1 0 0 10 9 0\n0 0 0 5 5 0\n2 0 0 1 1 0\n", "");
  EXPECT_EQ(b.refl().n_refl, 1);

  // A fourth short line is an error.
  const Step c = Read_Step(dir, "a\nb\nc\n1 0 0 10 9 0\nd\n", "");
  EXPECT_TRUE(c.t->run.error);
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0], " => Message Error: In the Reflections File... (data.fou, line 5)");
  EXPECT_EQ(c.refl().n_refl, 1);  // the limits still follow the reflections read
  EXPECT_EQ(c.refl().hkl_max[0], 1);

  // A reflection line with a word that is not a number stops the reading,
  // naming it, rather than reading the values after it as 0.
  const Step d = Read_Step(dir, " Phase no.:   1 pbso4\n1 0 0 10.0 9.0 40.0\n0 1 0 11.0 10.0 4O.0\n", "");
  EXPECT_TRUE(d.t->run.error);
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0], " => Message Error: In the Reflections File...: item 6 is not a number: 4O.0 (data.fou, line 3)");

  // Words after the columns the format reads are no data: a comment after
  // the phase, or after fo when the format reads h k l fo fc.
  const Step e = Read_Step(dir, "1 0 0 10.0 9.0 40.0 ! weak\n0 1 0 11.0 10.0 50.0 x\n", "");
  EXPECT_TRUE(e.messages.empty()) << e.messages[0];
  ASSERT_EQ(e.refl().n_refl, 2);
  EXPECT_EQ(e.refl().records[1].phase, 50.0f);
  const Step f = Read_Step(dir, "1 0 0 10.0 9.0 ! from the last run\n", "form h k l fo fc\n");
  EXPECT_TRUE(f.messages.empty()) << f.messages[0];
  EXPECT_EQ(f.refl().n_refl, 1);
}

TEST(ReflectionFile, ColumnsCoefficientsAndSignedModuli) {
  Scratch_Folder dir;
  // A and B without fc and phase columns: fc = |A + iB|, phase = atan2(B, A);
  // with A = 0 the phase stays 0.
  const Step a = Read_Step(dir, "1 0 0 3 -4\n0 1 0 0 2\n", "form h k l a b\n");
  ASSERT_EQ(a.refl().n_refl, 2);
  EXPECT_FLOAT_EQ(a.refl().records[0].fc, 5.0f);
  EXPECT_NEAR(a.refl().records[0].phase, 360.0f - 53.130102f, 1e-3f);
  EXPECT_FLOAT_EQ(a.refl().records[1].fc, 2.0f);
  EXPECT_EQ(a.refl().records[1].phase, 0.0f);

  // Signed moduli: fo = fc = |fo|, the phase from the sign.
  const Step b = Read_Step(dir, "1 0 0 -12.5 1 33\n0 1 0 4 1 33\n", "four fobs msf\n");
  EXPECT_EQ(b.refl().records[0].fo, 12.5f);
  EXPECT_EQ(b.refl().records[0].fc, 12.5f);
  EXPECT_EQ(b.refl().records[0].phase, 180.0f);
  EXPECT_EQ(b.refl().records[1].phase, 0.0f);

  // A format without h, k or l.
  const Step c = Read_Step(dir, "1 0 0 1 1 1\n", "form h k fo fc phase\n");
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0], " => Message Error: No defined HKL-index (job.inp)");
}

TEST(ReflectionFile, RangeOfSinThetaOverLambda) {
  Scratch_Folder dir;
  const std::string data = "1 0 0 1 1 0\n2 0 0 1 1 0\n4 0 0 1 1 0\n";  // s = 0.1, 0.2, 0.4
  struct Case {
    std::string extra;
    float s_min, s_max;
  };
  const Case cases[] = {{"", 0.1f, 0.4f},
                        {"refl sran 0.15 0.3\n", 0.15f, 0.3f},
                        {"refl sran 0.0 9.0\n", 0.1f, 0.4f},
                        {"refl smax 0.3\n", 0.1f, 0.3f},
                        {"refl sigm 2\n", 0.1f, 0.4f}};
  for (const Case& c : cases) {
    const Step s = Read_Step(dir, data, c.extra);
    EXPECT_FLOAT_EQ(s.job().s_min, c.s_min) << c.extra;
    EXPECT_FLOAT_EQ(s.job().s_max, c.s_max) << c.extra;
  }
}

// The grid: about four points per angstrom, at least 2 h + 1, a power of two
// from 8; a given grid is kept (raised to powers of two) while it holds every
// index, its symmetry equivalents included.
TEST(ReflectionFile, Grid) {
  Scratch_Folder dir;
  struct Case {
    std::string cell, reflections, extra;
    std::array<int, 3> grid;
    bool warning;
  };
  const Case cases[] = {
      {"cell 10 5 1 90 90 90\nspgr P 1\n", "25 3 1 1 1 0\n", "", {64, 32, 8}, false},
      {"cell 10 10 10 90 90 90\nspgr P 1\n", "1 1 15 1 1 0\n", "grid 64 64 30\n", {64, 64, 64}, true},
      {"cell 10 10 10 90 90 90\nspgr P 1\n", "1 1 14 1 1 0\n", "grid 64 64 30\n", {64, 64, 32}, false},
      {"cell 10 10 10 90 90 90\nspgr P 1\n", "1 1 1 1 1 0\n", "grid 5 9 100\n", {8, 16, 128}, false},
      // In a cubic group the equivalents of (12, 1, 1) put 12 on every axis.
      {"cell 10 10 10 90 90 90\nspgr P m -3 m\n", "12 1 1 1 1 0\n", "grid 32 32 16\n", {64, 64, 64}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell + c.extra);
    const Step s = Read_Step(dir, c.reflections, c.extra, c.cell);
    EXPECT_FALSE(s.t->run.error);
    EXPECT_EQ(s.job().grid, c.grid);
    EXPECT_EQ(!s.messages.empty() && s.messages[0] == " => Modifying your Grid dimensions: Grid > 2 H max", c.warning);
  }
  // Beyond the capacities: a message naming the axis or the whole map.
  const Step big = Read_Step(dir, "1 0 0 1 1 0\n", "grid 8 8 2000000\n");
  ASSERT_EQ(big.messages.size(), 1u);
  EXPECT_EQ(big.messages[0], " => Message Error: Grid too large: Nz = 2000000 (at most 1048576 points along an axis)");
  const Step huge = Read_Step(dir, "1 0 0 1 1 0\n", "grid 1024 1024 512\n");
  ASSERT_EQ(huge.messages.size(), 1u);
  EXPECT_EQ(huge.messages[0], " => Message Error: Grid too large: 1024 x 1024 x 512 points (at most 268435456 in the map)");
}

// An index no grid holds is refused with its line and axis before the grid
// is worked out (twice 2^31 - 1 overflows); a file without a reflection is
// an error.
TEST(ReflectionFile, IndicesBeyondEveryGridAndNoReflection) {
  Scratch_Folder dir;
  const std::pair<const char*, const char*> cases[] = {
      {"1 0 0 1 1 0\n2147483647 0 0 1 1 0\n",
       "Miller index h beyond 524287, the most a grid of 1048576 points along an axis takes "
       "(data.fou, line 2)"},
      {"1 -524288 0 1 1 0\n",
       "Miller index k beyond 524287, the most a grid of 1048576 points along an axis takes "
       "(data.fou, line 1)"},
      {"", "No reflection read from the Reflections File: data.fou"},
      {"! only a comment\nh k l fo fc\n", "No reflection read from the Reflections File: data.fou"},
  };
  for (const auto& [data, message] : cases) {
    const Step s = Read_Step(dir, data, "");
    EXPECT_TRUE(s.t->run.error) << data;
    ASSERT_EQ(s.messages.size(), 1u) << data;
    EXPECT_EQ(s.messages[0], std::string(" => Message Error: ") + message);
  }
  // The largest index an axis holds is taken; the map it needs is then too
  // large as a whole.
  const Step s = Read_Step(dir, "1 524287 0 1 1 0\n", "");
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0],
            " => Message Error: Grid too large: 32 x 1048576 x 32 points (at most 268435456 in the map)");
}

TEST(ReflectionFile, TheTableHoldsAtMost100000Reflections) {
  Scratch_Folder dir;
  std::string data;
  data.reserve(100001 * 14);
  for (int i = 0; i < 100001; ++i) data += std::to_string(i % 50 + 1) + " " + std::to_string(i / 50 % 40) + " 2 1 1 0\n";
  const Step s = Read_Step(dir, data, "");
  EXPECT_FALSE(s.t->run.error);
  EXPECT_EQ(s.refl().n_refl, 100000);
  ASSERT_EQ(s.messages.size(), 1u);
  EXPECT_EQ(s.messages[0], " => You have more than 100000 reflections");
}

TEST(ReflectionFile, MissingItemsAndTheAtomFile) {
  Scratch_Folder dir;
  struct Case {
    std::string input, message;
  };
  const Case cases[] = {
      {"spgr P 1\nfour fobs\n", "You must provide cell parameters"},
      {"cell 5 5 5 90 90 90\nfour fobs\n", "You must provide the symbol of the Space Group"},
      {"cell 5 5 5 90 90 90\nspgr P 1\n", "You need give the type of Fourier synthesis"},
      {"cell 5 5 5 90 90 90\nspgr P 1\nfour fcal\n", "You must provide a Reflections File"},
  };
  for (const Case& c : cases) {
    auto t = Read_Input_File(dir, c.input);
    Read_Reflections_And_Atoms(t->run);
    const std::vector<std::string> lines = Listing_Lines_After_Banner(*t, dir);
    ASSERT_EQ(lines.size(), 1u) << c.input;
    EXPECT_EQ(lines[0], " => Message Error: " + c.message + " (job.inp)");
  }
  // The atom file: labels of at most 10 characters, the occupancy of each
  // atom the share of its site; a blank line is an error.
  dir.Write("atoms.atm", "Chlorine1234 0.5 0.5 0.5\nNa 0 0 0 0.7\n");
  dir.Write("data.fou", "1 1 1 1 1 0\n");
  const std::string input = "cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\nfour fobs\nfile atom atoms.atm\nfile fou data.fou\n";
  auto t = Read_Input_File(dir, input);
  Read_Reflections_And_Atoms(t->run);
  EXPECT_FALSE(t->run.error);
  ASSERT_EQ(t->run.job.atoms.Count, 2);
  EXPECT_EQ(t->run.job.atoms.Atoms[0].Label, "Chlorine12");
  EXPECT_EQ(t->run.job.atoms.Atoms[0].Chem_Symbol, "**");
  EXPECT_EQ(t->run.job.atoms.Atoms[1].Chem_Symbol, "Na");
  EXPECT_FLOAT_EQ(t->run.job.atoms.Atoms[1].Occ, 4.0f / 192.0f);
  EXPECT_EQ(t->run.job.atoms.Atoms[1].Mult, 4);
  dir.Write("atoms.atm", "Na 0 0 0\n\nCl 0.5 0.5 0.5\n");
  auto u = Read_Input_File(dir, input);
  Read_Reflections_And_Atoms(u->run);
  const std::vector<std::string> lines = Listing_Lines_After_Banner(*u, dir);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " => Message Error: In coordinates of the atom (atoms.atm, line 2)");
}

}  // namespace
}  // namespace fourier::ombrix
