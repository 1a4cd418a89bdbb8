// The numbers of the end of a run: the correlation listing, the weight
// fractions against numpy propagation and the final parameter list.
#include "engine/results/end_of_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/results/end_of_run_fixture_test.h"

namespace engine::results {
namespace {

using testing::lines_of;
using testing::Run_Fixture;

// The correlation listing.
struct Correlation_Fixture {
  Run_Fixture f;
  explicit Correlation_Fixture(int n, int mat = 1) {
    f.m.NPARAM = n;
    f.m.Mat = mat;
    for (int i = 1; i <= n; ++i) {
      f.rc.Arrays.NAMPAR(i) = "Par_" + std::to_string(i);
      // With 25 on every diagonal the divisor sqrt(25 * 25) is 25, so an off-diagonal v stands for
      // a correlation of 4v per cent: 12.625 gives 50.5.
      f.rc.Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(i)) = 25.0f;
      // Nonzero shifts that differ per parameter; they are listed only with Mat 3.
      f.rc.Arrays.VX(i) = 0.001f * static_cast<float>(i);
    }
  }
  // Fills both triangles, so the result does not depend on which one the listing reads.
  void set(int i, int j, float v) {
    f.rc.Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = v;
    f.rc.Arrays.RJAC(static_cast<std::size_t>(j), static_cast<std::size_t>(i)) = v;
  }
  std::string text() {
    std::ostringstream s;
    Write_Correlation_Listing(f.rc, s);
    return s.str();
  }
};

TEST(Correlation_Listing, PositiveCorrelationsAboveHalfRoundedHalfAway) {
  Correlation_Fixture c(4);
  c.set(1, 2, 12.625f);   // exactly 50.5 %: 51, listed
  c.set(1, 3, 12.6f);     // 50.4 %: 50, not listed
  c.set(2, 3, -22.5f);    // -90 %: negative correlations are not listed
  c.set(3, 4, 22.5f);     // 90 %
  c.f.rc.Arrays.RJAC(4, 4) = -25.0f;  // a negative diagonal product keeps the sign rule: -90 %
  c.set(2, 4, -20.0f);    // with the negative product: +80 %
  // Pair 3-4 is missing because the negative diagonal of parameter 4 turns its +90 % into -90 %,
  // while the same sign rule brings pair 2-4 in: -20 / -25 = 0.8.
  const std::string want =
      "\n\n => Parameters with Correlation greater that 50% ==>\n"
      " -> Correlation of parameter: Par_1                     with: Par_2                 ->   51%\n"
      " -> Correlation of parameter: Par_2                     with: Par_4                 ->   80%\n";
  EXPECT_EQ(c.text(), want);
}

TEST(Correlation_Listing, NothingForOneParameterOrMatZero) {
  // A single parameter has no partner, so even the heading must be left out.
  EXPECT_EQ(Correlation_Fixture(1).text(), "");
  EXPECT_EQ(Correlation_Fixture(3, 0).text(), "");
}

TEST(Correlation_Listing, InverseMatrixWrapsItsColumnNumbers) {
  // Sixty parameters exceed the 50 column numbers that fit on one heading line, which forces a
  // second one; Mat 3 asks for the matrix.
  Correlation_Fixture c(60, 3);
  const std::vector<std::string> l = lines_of(c.text());
  // 68 is 3 opening lines, 2 lines of column numbers, 60 matrix rows, 2 blank lines and the
  // correlation heading. No pair follows, as no off-diagonal element was set.
  ASSERT_EQ(l.size(), 68u);
  EXPECT_EQ(l[67], " => Parameters with Correlation greater that 50% ==>");
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], " ==> Inverse of the LSQ matrix and final list of shifts:");
  EXPECT_EQ(l[2], "");
  // A margin of 4 characters, then 50 column numbers, each right-justified in a field of 11.
  EXPECT_EQ(l[3].size(), 4u + 50u * 11u);
  EXPECT_EQ(l[3].substr(0, 15), "              1");
  // The continuation line repeats the margin of 4 and carries on with columns 51 to 60 in the same
  // fields of 11.
  EXPECT_EQ(l[4], "    " + std::string(9, ' ') + "51" + [] {
              std::string s;
              for (int j = 52; j <= 60; ++j) s += std::string(9, ' ') + std::to_string(j);
              return s;
            }());
  // Only the column numbers wrap: each row keeps its 60 elements on one line, with 14 more
  // characters after them.
  for (int r = 0; r < 60; ++r) EXPECT_EQ(l[5 + static_cast<std::size_t>(r)].size(), 4u + 60u * 11u + 14u);
  EXPECT_EQ(l[5].substr(0, 4), "   1");
}

// Weight fractions against the numpy propagation of the fixture.
TEST(Phase_Fractions, AgreeWithNumpyPropagation) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/phase_fractions.txt");
  ASSERT_TRUE(in.good());
  // One phase of a case: the inputs first, then the expected fraction f and its deviation sig,
  // both in per cent. vS and vV are variances, since they go unchanged into Scale_Var and
  // Cell_Volume_Var.
  struct Row {
    int phase;
    double S, vS, V, vV, ATZ, B, f, sig;
  };
  // Rows with the same case name are collected together, because a fraction depends on all the
  // phases of its mixture.
  std::map<std::string, std::vector<Row>> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    Row r{};
    s >> name >> r.phase >> r.S >> r.vS >> r.V >> r.vV >> r.ATZ >> r.B >> r.f >> r.sig;
    cases[name].push_back(r);
  }
  // Guards against a data file that is cut short, with which the loop below would pass while
  // checking too little.
  ASSERT_EQ(cases.size(), 3u);
  for (const auto& [name, rows] : cases) {
    // Each case gets a fresh run with as many phases as it has rows, so the phase numbers in the
    // file must lie between 1 and that count.
    Run_Fixture f(1, static_cast<int>(rows.size()));
    for (const Row& r : rows) {
      model::Phase_Pattern_Record& pp = f.m.phase_pattern(r.phase, 1);
      f.m.phase(r.phase).ATZ = static_cast<float>(r.ATZ);
      pp.slot(model::Phase_Slot::Scale).value = static_cast<float>(r.S);
      pp.Scale_Var = static_cast<float>(r.vS);
      pp.Cell_Volume = static_cast<float>(r.V);
      pp.Cell_Volume_Var = static_cast<float>(r.vV);
      pp.Brind = static_cast<float>(r.B);
    }
    // The tables start out empty, so they are given room before the call; phase k is then read at
    // k - 1.
    End_Of_Run(f.rc).Phase_Frac.assign(16, 0.0f);
    End_Of_Run(f.rc).Phase_Frac_Sigma.assign(16, 0.0f);
    Phase_Weight_Fractions(f.rc, 1);
    const End_Of_Run_State& st = End_Of_Run(f.rc);
    for (const Row& r : rows) {
      const auto i = static_cast<std::size_t>(r.phase - 1);
      EXPECT_NEAR(st.Phase_Frac[i], r.f, 1e-4 * r.f) << name << " phase " << r.phase;
      // The small absolute term leaves a margin where the expected deviation is zero or tiny and a
      // purely relative tolerance would vanish.
      EXPECT_NEAR(st.Phase_Frac_Sigma[i], r.sig, 1e-4 * r.sig + 1e-5) << name << " phase " << r.phase;
    }
  }
}

TEST(Final_Parameter_List, ValuesAndDeviationsOfTheRefinedParameters) {
  Run_Fixture f;
  f.m.NPARAM = 2;
  auto& w = f.rc.Arrays;
  w.NAMPAR(1) = "Scale_ph1_pat1";
  w.VALX(1) = 0.01f;
  w.SVALX(1) = 0.05f;  // more than twice the value: 0 and the value as error
  w.NAMPAR(2) = "Cell_A_ph1_pat1";
  w.VALX(2) = 5.4f;
  w.SVALX(2) = 0.002f;
  std::ostringstream list;
  Write_Final_Parameter_List(f.rc, list);
  const std::vector<std::string> l = lines_of(list.str());
  // Seven lines: a blank, the title between two rules, another blank and one line for each of the
  // two parameters.
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[1], "     " + std::string(65, '-'));
  EXPECT_EQ(l[4], "");
  // The name is padded to 20 characters. The g18.8 edit shows eight significant digits, so the
  // float nearest 5.4 ends in 1; it leaves four blanks after a fixed-point value and uses an
  // exponent for 0.002, which is below 0.1.
  EXPECT_EQ(l[6], "      ->  Parameter number    2 : Cell_A_ph1_pat1          5.4000001    ( +/-    0.20000001E-02 )");
}

}  // namespace
}  // namespace engine::results
