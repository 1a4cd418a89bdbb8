// Twin laws: the examples of the four types through whole runs, the type-3
// metric against A(n) A(1)^-1, the type-4 matrices from rotations, and the
// commands that stop the run.
#include "tools/nubrex/twin_laws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/math/algebra3d.h"
#include "tools/nubrex/fixtures_test.h"

namespace tools::nubrex {
namespace {

using testing::control_text;
using testing::Program_Run;
using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

// Each line is h, k, l, intensity and sigma. The three have different d-spacings in the cubic cell
// used below, so they form three groups.
const char* reflections = "1 2 3 100 5\n2 0 0 40 2\n0 1 1 30 3\n";

// Runs built with this share one cell, space group and wavelength; a test supplies just the lines
// between TWIN and TWIN_end.
std::string twin_keys(const std::string& commands) {
  return "CELL 5 5 5 90 90 90\nSPGR P 1\nWAVE 1.0\nHKL_T 1\nTWIN\n" + commands + "TWIN_end\n";
}

// The .int lines after the three header lines.
std::vector<std::string> reflection_lines(const std::string& code) {
  auto l = testing::lines_of(read_file(code + ".int"));
  return {l.begin() + 3, l.end()};
}

TEST(TwinLaws, TypeOneGivesAContributionLineBeforeTheObservation) {
  Scratch_Folder dir;
  write_file("obs.txt", reflections);
  // Domain 1 is the identity and domain 2 sends 1 2 3 to 2 1 -3, integers in both, so the group
  // gives two lines. The name, the comment line and TWIN_mac go through the reader as well.
  write_file("t.red", control_text("obs.txt", "t",
                                   twin_keys("TWIN_nam swap\n! a comment\nTWIN_typ 1\n"
                                             "TWIN_mac D10\n"
                                             "TWIN_mat 1 0 0 0 1 0 0 0 1\n"
                                             "TWIN_mat 0 1 0 1 0 0 0 0 -1\n")));
  Program_Run p;
  ASSERT_EQ(p.run("t"), 0) << p.console();
  const auto lines = reflection_lines("t");
  EXPECT_EQ(testing::lines_of(read_file("t.int"))[2], "  1.00000   0   1");
  // 1 2 3 is the last group (largest 2theta): contribution of domain 2, then
  // the observation of domain 1.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "   2   1  -3       -1.0000        0.0000    2");
  // Three indices of width 4, two reals of width 14 and a domain number of width 5 make 45
  // characters; the setting angles after them are left out of the comparison.
  EXPECT_EQ(lines.back().substr(0, 45), "   1   2   3      100.0000        5.0000    1");
  const std::string lst = read_file("t.out");
  EXPECT_NE(lst.find(" => Name of the twin-law: swap"), std::string::npos);
  EXPECT_NE(lst.find(" => Number of matrices describing the twin-law:   2"), std::string::npos);
  EXPECT_NE(p.console().find(" => Indices have been transformed according to TWIN commands "),
            std::string::npos);
}

// With type 1 no domain contributes by default, so a reflection can fail in all of them and end up
// in the .rej file.
TEST(TwinLaws, RejectionsAndForbiddenDomains) {
  Scratch_Folder dir;
  write_file("obs.txt", "1 0 0 100 5\n1 2 3 40 2\n0 1 1 30 3\n");
  // Domain 1 halves h; domain 2 is forbidden for h00 with h odd: 1 0 0 is
  // explained by no domain (the absence test of the domain group also marks
  // the half-integral indices of domain 1).
  write_file("t.red", control_text("obs.txt", "t",
                                   twin_keys("TWIN_typ 1\nTWIN_mat 0.5 0 0 0 1 0 0 0 1\n"
                                             "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_spg P 21 1 1\n")));
  Program_Run p;
  ASSERT_EQ(p.run("t"), 0) << p.console();
  EXPECT_EQ(read_file("t.rej"),
            "\n => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:\n\n"
            "\n => Reflection:  1.00  0.00  0.00    100.00      5.00 has been rejected for the "
            "present TWIN LAW\n"
            "                Domain:  1    ->   0.50  0.00  0.00 Forbidden in P 21 1 1\n"
            "                Domain:  2    ->   1.00  0.00  0.00 Forbidden in P 21 1 1\n");
  EXPECT_NE(p.console().find(" => Number of domain rejected reflections    :          1\n"
                             " => Average intensity of domain rejected ref.:     100.00"),
            std::string::npos)
      << p.console();
  // 1 2 3 becomes 0.5 2 3 in domain 1, so domain 2 alone carries its observation. 0 1 1 is
  // integral in both domains and gives a contribution line for domain 2 before its observation.
  EXPECT_EQ(reflection_lines("t").size(), 3u);  // two observations and one contribution
}

// M(1) is the identity, so D(2) = diag(0.5, 1, 1) and 1 0 0 becomes 0.5 0 0 in domain 2. Without a
// UB matrix no comparison of angles is made, and domain 1 alone is left.
TEST(TwinLaws, TypeTwoKeepsDomainOneWithoutAnOrientation) {
  Scratch_Folder dir;
  write_file("obs.txt", "1 0 0 100 5\n0 1 0 40 2\n0 0 1 30 3\n");
  write_file("t.red", control_text("obs.txt", "t",
                                   twin_keys("TWIN_typ 2\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
                                             "TWIN_mat 0.5 0 0 0 1 0 0 0 1\n")));
  Program_Run p;
  ASSERT_EQ(p.run("t"), 0) << p.console();
  const auto lines = reflection_lines("t");
  ASSERT_EQ(lines.size(), 5u);  // 0 1 0 and 0 0 1 get a domain-2 line each
  int with_domain_one = 0;
  for (const std::string& l : lines)
    if (l.substr(0, 12) == "   1   0   0") {
      // The domain number stands in columns 40 to 44, counted from zero: 12 for the indices and 28
      // for the two reals come before it.
      EXPECT_EQ(l.substr(40, 5), "    1");
      ++with_domain_one;
    }
  EXPECT_EQ(with_domain_one, 1);
}

// Type 3: the final matrix is A(n) A(1)^-1 when the directions agree with
// the cell; type 4: R(n) B D(n) = B.
TEST(TwinLaws, TypeThreeMetricAndTypeFourRotations) {
  Nubrex_Run r;
  std::ostringstream out;
  r.out = &out;
  orbelin::crystal::Cell_Type cell;
  orbelin::crystal::Build_Crystal_Cell({5, 6, 7}, {90, 100, 90}, cell);
  Twin_Law_State& t = r.twin;
  // The state is filled by hand instead of through Read_Twin_Laws; without complete the set-up
  // would return at once and leave the typed directions in place.
  t.type = 3;
  t.n_domains = 2;
  t.complete = true;
  const Mat3F turn = orbelin::crystal::Rotation_Matrix_Axis({1, 2, 3}, 37.0f);
  Mat3F a1{}, a2{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Column i of Cr_Orth_cel is taken as cell axis i and stored as row i, the layout
    // Set_Up_Twin_Laws works with.
    Vec3F axis{cell.Cr_Orth_cel[0][i], cell.Cr_Orth_cel[1][i], cell.Cr_Orth_cel[2][i]};
    a1[i] = axis;
    a2[i] = orbelin::math::Matrix_Vector_R(turn, axis);
    for (std::size_t j = 0; j < 3; ++j) {
      t.domain[0][i][j] = 3.0f * a1[i][j];  // only the directions count
      t.domain[1][i][j] = 0.5f * a2[i][j];
    }
  }
  std::ostringstream lst;
  Set_Up_Twin_Laws(r, lst, &cell);
  const Mat3F expected = orbelin::math::Matrix_Product_R(a2, orbelin::math::Inverse3_Adjugate(a1));
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(t.domain[1][i][j], expected[i][j], 2e-5) << i << j;
      EXPECT_NEAR(t.domain[0][i][j], i == j ? 1.0f : 0.0f, 2e-5);
    }
  EXPECT_NE(lst.str().find(" => Matrices for domain Number:   2"), std::string::npos);

  Nubrex_Run q;
  q.out = &out;
  // One TWIN_rot line makes two domains, because TWIN_typ 4 has already reserved the first.
  std::istringstream commands("TWIN_typ 4\nTWIN_rot 0 0 1 90\nTWIN_end\n");
  Read_Twin_Laws(q, commands);
  ASSERT_EQ(q.twin.n_domains, 2);
  std::ostringstream lst4;
  Set_Up_Twin_Laws(q, lst4, &cell);
  // Checks the defining relation instead of repeating the formula: with D = B^-1 R^T B, the
  // product R B D must return B.
  const Mat3F lhs = orbelin::math::Matrix_Product_R(
      orbelin::math::Matrix_Product_R(q.twin.rotation[1], cell.BL_M), q.twin.domain[1]);
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(lhs[i][j], cell.BL_M[i][j], 1e-5);
  EXPECT_NE(lst4.str().find(" => Input axis and angle for domain Number:   2"), std::string::npos);
  // Without a cell the rotations give no matrices: the run stops.
  Nubrex_Run s;
  s.out = &out;
  // There is no TWIN_end here; the end of the stream also completes the reading.
  std::istringstream again("TWIN_typ 4\nTWIN_rot 0 0 1 90\n");
  Read_Twin_Laws(s, again);
  EXPECT_THROW(Set_Up_Twin_Laws(s, lst4, nullptr), Nubrex_Stop);
}

TEST(TwinLaws, CommandsThatStopTheRun) {
  struct Case {
    const char* keys;  // after the three fixed lines
    const char* message;
  };
  const std::string cubic = "CELL 5 5 5 90 90 90\nSPGR P 1\nWAVE 1.0\nHKL_T 1\nTWIN\n";
  // The first three fail on the line being read, the third because five values stand where nine
  // are needed. The last passes the loop and fails after it, when the type is still 0.
  const Case cases[] = {
      {"TWIN_typ 5\n", " => Illegal TWIN_typ: It should be 1, 2, 3 or 4!"},
      {"TWIN_typ x\n", " => Error reading the TWIN law file, item: TWIN_typ"},
      {"TWIN_typ 1\nTWIN_mat 1 0 0 0 1\n", " => Error reading the TWIN law file, item: TWIN_mat"},
      {"TWIN_mat 1 0 0 0 1 0 0 0 1\n", " => The TWIN commands give no TWIN_typ"},
  };
  // A stop must show as exit status 1, the message on the console and no .int file. Each case has
  // its own folder, so no file of an earlier one can be found.
  for (const Case& c : cases) {
    Scratch_Folder dir;
    write_file("obs.txt", reflections);
    write_file("t.red", control_text("obs.txt", "t", cubic + c.keys + "TWIN_end\n"));
    Program_Run p;
    EXPECT_EQ(p.run("t"), 1) << c.keys;
    EXPECT_NE(p.console().find(c.message), std::string::npos) << p.console();
    EXPECT_FALSE(std::filesystem::exists("t.int"));
  }
  // Type 3 without a cell (a layout that needs none).
  Scratch_Folder dir;
  write_file("obs.dat", read_file(testing::testdata("kinds/kind4.dat")));
  write_file("t.red", control_text("obs.dat", "t",
                                   "SPGR P 1\nHKL_T 4\nTWIN\nTWIN_typ 3\n"
                                   "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n"));
  Program_Run p;
  EXPECT_EQ(p.run("t"), 1);
  EXPECT_NE(p.console().find(" => Error: fow TWIN_typ=3, cell must be given!"), std::string::npos);
}

}  // namespace
}  // namespace tools::nubrex
