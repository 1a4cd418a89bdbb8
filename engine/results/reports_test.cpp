// The cycle's report lines and the per-phase agreement factors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/refine/cycle_state.h"
#include "engine/refine/restraints.h"
#include "engine/refine/test_support_test.h"
#include "engine/results/cycle_results.h"
#include "engine/results/phase_r_factors.h"
#include "engine/results/shifts.h"

namespace engine::results {
namespace {

using refine::testing::Scratch_Folder;
using refine::testing::Test_Context;

// A context with a listing and a summary in scratch files.
struct Report_Context : Test_Context {
  // Holds the listing and the summary, and the tests that need a .rpa file open it in the same
  // folder through dir.path. It is a member so that the folder lasts until the test has read the
  // files back.
  Scratch_Folder dir;
  // Slots in a test are numbered 1 to nparam, and these numbers index VX and RJAC. The tests then
  // fill one phase and one pattern, both addressed with index 1.
  explicit Report_Context(int nparam) : Test_Context(1, 1) {
    open_listing((dir.path / "r.out").string());
    // The trunc flag is what creates the file: a std::fstream opened with in and out alone fails
    // when the file does not exist. Both directions are needed because the writers fill the stream
    // and summary() reads it back.
    rc.Channels[run::Summary_Channel] = std::make_shared<std::fstream>((dir.path / "r.sum").string(),
                                                    std::ios::in | std::ios::out | std::ios::trunc);
    auto& m = rc.Model;
    m.NPARAM = nparam;
    // With NCY at 3, a call of Write_Cycle_Results for cycle 3 is the last cycle, and one for
    // cycle 1 is an earlier cycle. The choice of cycle in a test therefore decides which output it
    // can expect.
    m.NCY = 3;
    m.Sho = 0;
    // The expected values below take VX in full as the shift, for example 0.01 + 0.002 = 0.0120
    // for the zero, and these four factors stay at 1 for that.
    m.R_at = m.R_an = m.R_pr = m.R_gl = 1.0f;
    m.phase(1).Jbt = 0;
    m.phase(1).Name = "Test phase";
    m.phase(1).Symbol = "P m -3 m";
  }
  // Returns the whole summary written so far. The flush comes before the seek so that buffered
  // text is in the file, and the copy goes through the stream buffer, so blanks and line ends are
  // kept exactly. An empty file gives an empty string, which one test relies on.
  std::string summary() {
    std::fstream& s = *rc.Channels[run::Summary_Channel];
    s.flush();
    s.seekg(0);
    std::stringstream t;
    t << s.rdbuf();
    s.clear();
    return t.str();
  }
  // Gives parameter k its shift and its variance, the diagonal element of RJAC. Reports show the
  // square root, so a variance of 1.0e-6 appears as 0.0010. Covariances are not touched: a test
  // that needs them sets RJAC(i, j) and RJAC(j, i) itself.
  void param(int k, float vx, float variance) {
    rc.Arrays.VX(k) = vx;
    rc.Arrays.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(k)) = variance;
  }
};

// An exact substring test: blanks, decimals and line ends in the part all count, but neither its
// place in the text nor the number of times it occurs is checked. A leading or trailing newline in
// a part pins it to the start or end of a line.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Two refined slots are followed through to both files. The listing has value, shift and
// deviation, the summary value and deviation, so the same slot needs two different expected
// strings.
TEST(CycleReport, PatternBlockOfAConstantWavelengthPattern) {
  Report_Context t(2);
  auto& m = t.rc.Model;
  // The checks concern the pattern block, so the phase is switched off and needs no cell, atoms or
  // scale here.
  m.phase(1).Phase_Inactive = true;
  auto& p = m.pattern(1);
  // A slot is given as value, multiplier and parameter number. The number ties it to the param()
  // call with the same k, and number 0, used further down, marks a slot that is not refined.
  p.slot(model::Pattern_Slot::Zero) = {0.01f, 1.0f, 1};  // zero
  p.slot(model::Pattern_Slot::Bck) = {120.0f, 1.0f, 2};  // first background coefficient
  // The zero becomes 0.01 + 0.002 = 0.0120 with deviation sqrt(1.0e-6) = 0.0010.
  t.param(1, 0.002f, 1.0e-6f);
  // The background coefficient becomes 120 - 5 = 115.00 with deviation sqrt(4) = 2. The negative
  // shift also checks that the sign is printed.
  t.param(2, -5.0f, 4.0f);
  Write_Cycle_Results(t.rc, 3, 0);  // the last cycle: both files
  const std::string l = t.listing(), s = t.summary();
  EXPECT_TRUE(has(l, "\n ==> GLOBAL PARAMETERS FOR PATTERN#  1\n\n\n => Zero-point:     0.0120    0.0020    0.0010\n"));
  EXPECT_TRUE(has(l, " => Background Polynomial Parameters ==>\n       115.00     -5.0000      2.0000    \n"));
  // This slot was never set or refined, yet its line is expected with three zeros.
  EXPECT_TRUE(has(l, "\n => Cos( theta)-shift parameter :   0.0000  0.0000  0.0000\n"));
  EXPECT_TRUE(has(l, "\n => Global user-weigthed Chi2 (Bragg contrib.): "));
  EXPECT_TRUE(has(s, "\n => Zero-point:     0.0120    0.0010\n"));
  EXPECT_TRUE(has(s, " => Background Polynomial Parameters ==>\n" + std::string(29, ' ') + "  115.00      2.0000    \n"));
  EXPECT_TRUE(has(s, " => No. of fitted parameters:    2\n"));
}

// Cycle 1 of 3 with Sho 1: the reports are held back, but the shifts still have to reach the
// model, as the next cycle starts from them.
TEST(CycleReport, ShortOutputWritesNothingBeforeTheLastCycle) {
  Report_Context t(1);
  t.rc.Model.Sho = 1;
  t.rc.Model.phase(1).Phase_Inactive = true;
  t.rc.Model.pattern(1).slot(model::Pattern_Slot::Zero) = {0.0f, 1.0f, 1};
  t.param(1, 0.5f, 1.0e-6f);
  Write_Cycle_Results(t.rc, 1, 0);
  // The shift takes the zero from 0 to 0.5. Applying shifts and writing them must stay separate
  // steps, otherwise quiet cycles would leave the model unchanged.
  EXPECT_FLOAT_EQ(t.rc.Model.pattern(1).slot(model::Pattern_Slot::Zero).value, 0.5f);  // applied all the same
  EXPECT_FALSE(has(t.listing(), "PATTERN#"));
  EXPECT_EQ(t.summary(), "");
}

// A coefficient brought back by its bound has to agree in three places: the slot, the listing and
// VALX.
TEST(CycleReport, BoundedTransformingCoefficientShowsZero) {
  Report_Context t(1);
  auto& p = t.rc.Model.pattern(1);
  t.rc.Model.phase(1).Phase_Inactive = true;
  p.Nba = 1;
  p.Nba_Sign = 1;
  // This is the fourth background slot. The shift of 0.3 would take it from 3.2 to 3.5, and the
  // test expects it to be set to 0 instead. The listing then shows the value 0 beside the shift of
  // 0.3 that was asked for.
  p.slot(model::Pattern_Slot::Bck + 3) = {3.2f, 1.0f, 1};
  t.param(1, 0.3f, 1.0e-4f);
  Write_Cycle_Results(t.rc, 3, 0);
  EXPECT_FLOAT_EQ(p.slot(model::Pattern_Slot::Bck + 3).value, 0.0f);
  EXPECT_TRUE(has(t.listing(), std::string(18, ' ') + "0.000000        0.300000        0.999900\n"));
  // VALX has to be recorded after the bound is applied. Recorded before it, the array would hold
  // 3.5 while the slot holds 0.
  EXPECT_FLOAT_EQ(t.rc.Arrays.VALX(1), 0.0f);  // recorded as the model holds it
}

// The atom lines of both files, with the deviation fields of the summary
// (a deviation too wide for its field takes the columns it needs).
TEST(CycleReport, AtomLines) {
  Report_Context t(2);
  auto& m = t.rc.Model;
  m.pattern(1).Flag = 0;
  const int a = refine::testing::add_atom(m, 1, "Pb");
  m.atom(a).P(model::Atom_Column::X) = 0.25f;
  // The slot set here decides the result: 0.1875 + 0.0005 = 0.18800. The 0.25 of the line above
  // appears in no expected text.
  m.atom(a).slot(model::Atom_Column::X) = {0.1875f, 1.0f, 1};
  m.atom(a).slot(model::Atom_Column::Y) = {0.5f, 1.0f, 2};
  m.atom(a).P(model::Atom_Column::Biso) = 1.25f;
  m.atom(a).P(model::Atom_Column::Occ) = 0.5f;
  m.atom(a).Site_Mult = 4;
  // The variance is written as a square so that the deviation can be read off: 0.0001234 is
  // 0.00012 in the listing and 12 in the summary, which counts in units of the last printed
  // decimal, here 1e-5.
  t.param(1, 0.0005f, 0.0001234f * 0.0001234f);
  // A deviation of 0.15 is 15000 in units of 1e-5. That is five digits in a field of four, the
  // case where the summary's bracket has to widen instead of losing digits.
  t.param(2, 0.0f, 0.15f * 0.15f);
  Write_Cycle_Results(t.rc, 3, 0);
  const std::string l = t.listing(), s = t.summary();
  EXPECT_TRUE(has(l, " => Phase  1 Name: " + std::string(60, ' ') + "Test phase\n"));
  // Five groups of value, shift and deviation: X, Y, Z, Biso and occupation. X moves by 0.00050
  // and Y keeps its place but has a deviation, so a mix-up of the second and third column would
  // show.
  EXPECT_TRUE(has(l, " Pb       0.18800 0.00050 0.00012  0.50000 0.00000 0.15000  0.00000 0.00000 0.00000  "
                     "1.25000 0.00000 0.00000  0.50000 0.00000 0.00000 \n"));
  // Coordinates have five decimals, while Biso and occupation have three with their deviations in
  // units of 1e-3. The line ends with Site_Mult, 4, printed as it is and not multiplied into the
  // occupation of 0.500.
  EXPECT_TRUE(has(s, " Pb      0.18800(  12)  0.50000(15000)  0.00000(   0)  1.250(  0)  0.500(  0)    4\n"));
  EXPECT_TRUE(has(s, " => Phase No.  1" + std::string(31, ' ') + "Test phase            P m -3 m\n"));
}

// The magnetic lines of a cycle: axis-component moments with their modulus
// and its deviation (a zero moment has deviation 0), spherical moments with
// their crystallographic components, in the listing, the summary and the
// parameter file.
TEST(CycleReport, MagneticMomentLines) {
  // Jbt 1 runs the moment as three axis components, Jbt -1 as modulus and two angles. The same
  // slots 6 to 8 hold both descriptions, so the phase's Jbt decides how they are read.
  for (const int jbt : {1, -1}) {
    Report_Context t(2);
    auto& m = t.rc.Model;
    m.Rpa = 1;
    m.pattern(1).Flag = 0;
    m.phase(1).Jbt = jbt;
    // With right angles the modulus is the plain root of the sum of squares, so components 1, 2, 2
    // give exactly 3.
    m.phase_pattern(1, 1).Phase_Cell = {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    t.rc.Channels[run::Rpa_Channel] = std::make_shared<std::fstream>((t.dir.path / "r.rpa").string(),
                                                      std::ios::in | std::ios::out | std::ios::trunc);
    for (const char* label : {"Fe", "Zero"}) {
      const int a = refine::testing::add_atom(m, 1, label, 1);
      const bool zero = std::string(label) == "Zero";
      // For axis components the atom Fe gets (1, 2, 2) and Zero gets (0, 0, 0). For spherical
      // moments they get (2, 0, 90) and (0, 0, 90), so that only the modulus vanishes.
      const float v[3] = {zero ? 0.0f : (jbt == 1 ? 1.0f : 2.0f), jbt == 1 ? 2.0f * !zero : 0.0f,
                          jbt == 1 ? 2.0f * !zero : 90.0f};
      for (int c = 0; c < 3; ++c) m.atom(a).P_at(6 + c) = v[c];
      // The refined slot is the third component for Jbt 1 and the modulus for Jbt -1. The two
      // atoms take different parameters, 1 and 2, so that their deviations do not depend on each
      // other.
      m.atom(a).slot_at(jbt == 1 ? 8 : 6) = {m.atom(a).P_at(jbt == 1 ? 8 : 6), 1.0f, zero ? 2 : 1};
    }
    // No shift and a deviation of 0.1. For components 1, 2, 2 the modulus has the deviation 2/3 x
    // 0.1 = 0.0667. For the zero moment that quotient would be 0/0, which is why its deviation is
    // expected as 0.
    t.param(1, 0.0f, 0.01f);
    t.param(2, 0.0f, 0.01f);
    Write_Cycle_Results(t.rc, 3, 0);
    const std::string l = t.listing(), s = t.summary();
    std::fstream& r = *t.rc.Channels[run::Rpa_Channel];
    r.flush();
    r.seekg(0);
    std::stringstream rs;
    rs << r.rdbuf();
    if (jbt == 1) {
      EXPECT_TRUE(has(s, " ==> MAGNETIC MOMENT PARAMETERS:\n\n  Name     Mx   sMx    My    sMy    Mz    sMz       M"));
      // The bracket of the modulus counts in units of 1e-4 and is cut, not rounded: 0.06667 gives
      // 666. A change to rounding would print 667 and fail here, while the listing and the .rpa
      // record do round the same number.
      EXPECT_TRUE(has(s, " Fe       1.000(  0)   2.000(  0)   2.000(100)    3.0000( 666)    0.0000(   0)\n")) << s;
      EXPECT_TRUE(has(s, " Zero     0.000(  0)   0.000(  0)   0.000(100)    0.0000(   0)    0.0000(   0)\n")) << s;
      EXPECT_TRUE(has(l, " Fe        1.000  0.000  0.000   2.000  0.000  0.000   2.000  0.000  0.100   3.0000   0.0667  "
                         "0.0000 0.0000 0.0000\n"))
          << l;
      // The MOMR record carries three components, the modulus and one more value, and SIGM repeats
      // the layout with the deviations. Their columns have to stay aligned.
      EXPECT_TRUE(has(rs.str(), "MOMR Fe       1.00000   2.00000   2.00000   3.00000   0.00000\n"
                                "SIGM        0.00000   0.00000   0.10000   0.06667   0.00000\n"))
          << rs.str();
    } else {
      // Rm 2 along a (theta 90, phi 0) with sigma 0.1: the components 2, 0, 0.
      EXPECT_TRUE(has(s, " Fe        2.000( 0.100)    0.000( 0.000)   90.000( 0.000)    0.0000(   0)\n"
                         "         2.000( 0.100) "))
          << s;
      EXPECT_TRUE(has(rs.str(), "SPHR Fe       2.00000   0.00000  90.00000   0.00000\n")) << rs.str();
    }
  }
}

// The atom lines of the other magnetic descriptions (helix, user model,
// basis-function coefficients) in the listing and the summary: value,
// shift and deviation of each place in its order, the summary's values
// with their deviations (for coefficients in units of 1e-4).
TEST(CycleReport, MagneticHelixConeAndBasisLines) {
  struct Case {
    const char* name;
    // The number in `refined` is the one slot tied to parameter 1, which is shifted by 0.1 with
    // variance 0.0004. In each case exactly one place in the listing therefore has the shift 0.1
    // and the deviation 0.02.
    int jbt, isy, hel, refined;
    // The pairs stand in the order of printing, which is not always the slot order. The helix goes
    // from slot 10 to slot 12, and the basis case prints slot 12, the phase, after slot 15. The
    // values differ from one another, so a wrong order shows.
    std::vector<std::pair<int, float>> start;  // slot, value before the shift
    std::vector<std::string> listing, summary;
  };
  const std::vector<Case> cases = {
      {"helix", -1, 0, 2, 6,
       {{6, 2.5f}, {7, 1.5f}, {8, 30.0f}, {9, 45.0f}, {10, 60.0f}, {12, 0.25f}},
       {" Mn      2.600000  0.100000  0.020000  1.500000  0.000000  0.000000 30.000000  0.000000  0.000000",
        "          45.000000  0.000000  0.000000 60.000000  0.000000  0.000000  0.250000  0.000000  0.000000"},
       {" Mn        2.6000    1.5000   30.0000   45.0000   60.0000    0.2500",
        "             0.0200    0.0000    0.0000    0.0000    0.0000    0.0000"}},
      {"cone", 5, 0, 1, 6,
       {{6, 1.5f}, {7, 30.0f}, {8, 0.5f}, {9, 10.0f}, {10, 20.0f}, {11, 40.0f}, {12, 50.0f}, {13, 60.0f},
        {14, 70.0f}, {15, 80.0f}},
       {" Mn      1.600000  0.100000  0.020000 30.000000  0.000000  0.000000  0.500000  0.000000  0.000000",
        "          10.000000  0.000000  0.000000 20.000000  0.000000  0.000000 40.000000  0.000000  0.000000",
        "          50.000000  0.000000  0.000000 60.000000  0.000000  0.000000 70.000000  0.000000  0.000000",
        "          80.000000  0.000000  0.000000"},
       {" Mn        1.6000   30.0000    0.5000   10.0000   20.0000   40.0000",
        "             0.0200    0.0000    0.0000    0.0000    0.0000    0.0000",
        "            50.0000   60.0000   70.0000   80.0000", "             0.0000    0.0000    0.0000    0.0000"}},
      {"basis", 1, -2, 1, 7,
       {{6, 0.1f}, {7, 0.2f}, {8, 0.3f}, {9, 0.4f}, {10, 0.5f}, {11, 0.6f}, {13, 0.7f}, {14, 0.8f}, {15, 0.9f},
        {12, 0.25f}},
       {"   Mn      0.100000  0.000000  0.000000  0.300000  0.100000  0.020000  0.300000  0.000000  0.000000",
        "           0.400000  0.000000  0.000000  0.500000  0.000000  0.000000  0.600000  0.000000  0.000000",
        "           0.700000  0.000000  0.000000  0.800000  0.000000  0.000000  0.900000  0.000000  0.000000",
        "           0.250000  0.000000  0.000000"},
       {"   Mn     C1=   0.1000(   0) C2=   0.3000( 200) C3=   0.3000(   0)",
        "          C4=   0.4000(   0) C5=   0.5000(   0) C6=   0.6000(   0)",
        "          C7=   0.7000(   0) C8=   0.8000(   0) C9=   0.9000(   0)", "          Phase/2pi=   0.2500(   0)"}}};
  // Joins lines into one text in which each ends with a newline. Together with the newline put in
  // front at the checks, the lines must follow one another directly and be complete, trailing text
  // included.
  const auto block = [](const std::vector<std::string>& lines) {
    std::string b;
    for (const std::string& l : lines) b += l + "\n";
    return b;
  };
  for (const Case& c : cases) {
    Report_Context t(1);
    auto& m = t.rc.Model;
    m.pattern(1).Flag = 0;
    model::Phase_Record& ph = m.phase(1);
    ph.Jbt = c.jbt;
    ph.Isy = c.isy;
    ph.Hel = c.hel;
    // Nine coefficients are needed by the basis case, whose lines run from C1 to C9. It is set for
    // the other cases too, whose expected lines do not depend on it.
    ph.N_Bas = 9;
    m.phase_pattern(1, 1).Phase_Cell = {4.0f, 5.0f, 6.0f, 90.0f, 90.0f, 90.0f};
    const int a = refine::testing::add_atom(m, 1, "Mn", 1);
    for (const auto& [slot, value] : c.start) m.atom(a).P_at(slot) = value;
    // The slot is rebuilt from its own start value, so this must come after the loop above. In the
    // basis case slot 7 then goes from 0.2 to 0.3, shown as 0.3000( 200) in the summary.
    m.atom(a).slot_at(c.refined) = {m.atom(a).P_at(c.refined), 1.0f, 1};
    t.param(1, 0.1f, 0.0004f);
    Write_Cycle_Results(t.rc, 3, 0);
    const std::string l = t.listing(), s = t.summary();
    EXPECT_TRUE(has(l, "\n" + block(c.listing))) << c.name << "\n" << l;
    EXPECT_TRUE(has(s, "\n" + block(c.summary))) << c.name << "\n" << s;
  }
}

// The magnetic-domain populations of a set with chirality domains: each
// refined population with its shift and deviation, the compensating one
// (the last chirality domain) with its change and the deviation of the sum
// of the refined ones, 1 - sum, covariances included.
TEST(CycleReport, MagneticDomainPopulations) {
  Report_Context t(3);
  auto& m = t.rc.Model;
  m.pattern(1).Flag = 0;
  m.phase(1).Jbt = 1;
  // The phase refers to its domain set by a number counted from 1, so 1 means Domain_Sets[0]. The
  // value 0 could not name a set in this scheme.
  m.phase(1).Domain_Set = 1;
  model::Domain_Set& ds = m.Domain_Sets[0];
  ds.Chirality = true;
  // Two domains with two chirality populations each, four in all: 0.4 + 0.2 + 0.3 + 0.1 = 1. The
  // last one exists to keep this sum at 1.
  ds.Domains.assign(2, {});
  ds.Domains[0].Population = {0.4f, 0.2f};
  ds.Domains[1].Population = {0.3f, 0.1f};
  ds.Domains[0].Number = {1, 2};
  ds.Domains[0].Code = {1.0f, 1.0f};
  // The last population has number 0 and is computed, not refined: 1 - (0.41 + 0.18 + 0.305) =
  // 0.105. Its shift is the negative sum of the others, -(0.01 - 0.02 + 0.005) = 0.005.
  ds.Domains[1].Number = {3, 0};
  ds.Domains[1].Code = {1.0f, 0.0f};
  t.param(1, 0.01f, 0.0004f);
  t.param(2, -0.02f, 0.0009f);
  t.param(3, 0.005f, 0.0001f);
  // Both halves of the symmetric matrix are set. The variance of the sum is 0.0004 + 0.0009 +
  // 0.0001 - 2 x 0.0002 = 0.0010, so the deviation is 0.03162. Without the covariance it would be
  // 0.03742, and the test would notice.
  t.rc.Arrays.RJAC(1, 2) = t.rc.Arrays.RJAC(2, 1) = -0.0002f;
  Write_Cycle_Results(t.rc, 3, 0);
  const std::string l = t.listing(), s = t.summary();
  EXPECT_TRUE(has(l, "\n\n ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): \n\n"
                     "      Domain # 1 Pop:     0.41000     0.01000     0.02000\n"
                     " Chir-Domain # 1 Pop:     0.18000    -0.02000     0.03000\n"
                     "      Domain # 2 Pop:     0.30500     0.00500     0.01000\n"
                     " Chir-Domain # 2 Pop:     0.10500     0.00500     0.03162\n \n"))
      << l;
  EXPECT_TRUE(has(s, "\n\n ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): \n\n"
                     "      Domain # 1 Pop:     0.41000     0.02000\n"
                     " Chir-Domain # 1 Pop:     0.18000     0.03000\n"
                     "      Domain # 2 Pop:     0.30500     0.01000\n"
                     " Chir-Domain # 2 Pop:     0.10500     0.03162\n \n"))
      << s;
}

// The form-factor group: headers once, a MULT atom's coefficients and its
// moment slot 19 + slot 21 with the deviation from the covariance of the
// two (not the plain sum of the deviations), a DIPO atom of N_t 5 with its
// betas.
TEST(CycleReport, FormFactorLinesAndMultMoment) {
  Report_Context t(2);
  auto& m = t.rc.Model;
  m.pattern(1).Flag = 0;
  m.phase(1).Phase_Atom_Level = 3;
  // The last argument, 4, is the atom's N_t, the lowest value that gets form-factor lines. The
  // atom Co1 below has 5, which adds the line with its betas.
  const int a = refine::testing::add_atom(m, 1, "Fe1", 4);
  m.atom(a).Typ = "MULT";
  m.atom(a).P_at(19) = 1.0f;
  m.atom(a).P_at(21) = 0.5f;
  // Slot FF is the same place as slot 19, and FF + 2 as slot 21. These two form the moment of a
  // MULT atom, so both are refined, with separate parameters.
  m.atom(a).slot(model::Atom_Column::FF) = {1.0f, 1.0f, 1};
  m.atom(a).slot(model::Atom_Column::FF + 2) = {0.5f, 1.0f, 2};
  m.atom(a).P_at(33) = 0.125f;
  const int b = refine::testing::add_atom(m, 1, "Co1", 5);
  m.atom(b).Typ = "DIPO";
  m.atom(b).P_at(19) = 2.0f;
  // Slot 13 holds the first beta: its 0.004 heads the extra Co1 line in both files, which belongs
  // to an atom with N_t 5.
  m.atom(b).P_at(13) = 0.004f;
  t.param(1, 0.0f, 0.04f);
  t.param(2, 0.0f, 0.09f);
  // A negative covariance makes the deviation of the sum smaller than the quadrature sum,
  // sqrt(0.13) = 0.3606. Both wrong ways of adding, with and without squares, can thus be told
  // from the right one.
  t.rc.Arrays.RJAC(1, 2) = t.rc.Arrays.RJAC(2, 1) = -0.03f;
  Write_Cycle_Results(t.rc, 3, 0);
  const std::string l = t.listing(), s = t.summary();
  EXPECT_TRUE(has(l, "\n =>\n\n\n Form-Factor Parameters and ADPs:\n\n\n Atom      f1,3..     df1,3..     sf1,3..")) << l;
  EXPECT_TRUE(has(s, "\n =>Form-Factor Parameters and ADPs:\n\n Atom        f1        f2")) << s;
  // sqrt(0.04 + 0.09 - 2 x 0.03) = 0.2646, where the plain sum gives 0.5.
  const std::string mult = "        Magnetic Moment:     1.5000 (+/-     0.2646) Bohr magnetons\n\n";
  EXPECT_TRUE(has(l, mult)) << l;
  EXPECT_TRUE(has(s, mult)) << s;
  EXPECT_TRUE(has(s, " Fe1      1.00000   0.00000   0.50000   0.00000   0.00000   0.00000   0.00000\n"
                     "          0.20000   0.00000   0.30000   0.00000   0.00000   0.00000   0.00000\n"))
      << s;
  EXPECT_TRUE(has(s, "\n        0.12500   0.00000")) << s;  // the MULT coefficients from slot 33
  // The moment of the DIPO atom is slot 19 alone, 2.0, where MULT adds slot 21. Slot 19 is not
  // refined for this atom, so the deviation is 0.
  EXPECT_TRUE(has(l, "        Magnetic Moment:     2.0000 (+/-     0.0000) Bohr magnetons\n\n")) << l;
  EXPECT_TRUE(has(s, " Co1      0.00400   0.00000   0.00000   0.00000   0.00000   0.00000\n")) << s;
  EXPECT_TRUE(has(l, " Co1       0.004000    0.000000    0.000000")) << l;
}

// The profile block of the listing shows the cell's change as its shift;
// a phase with Str not 0 has no strain lines; Rpa writes CELL and SIGM.
TEST(CycleReport, ProfileBlockAndCell) {
  for (int str : {0, 1}) {
    Report_Context t(1);
    auto& m = t.rc.Model;
    m.Rpa = 1;
    t.rc.Channels[run::Rpa_Channel] = std::make_shared<std::fstream>((t.dir.path / "r.rpa").string(),
                                                      std::ios::in | std::ios::out | std::ios::trunc);
    m.phase(1).Str = str;
    auto& pp = m.phase_pattern(1, 1);
    pp.Contribution = 1;
    pp.Phase_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    // For this cell of 5 the slots hold 1/25. All three share parameter 1, so the cell stays cubic
    // after the shift.
    for (int i = 0; i < 3; ++i) pp.slot(model::Phase_Slot::Cell_A + i) = {1.0f / 25.0f, 1.0f, 1};
    // The shift is chosen to land on 1/5.05^2: it is about -0.00079, yet the listing has to show
    // +0.050000, the change of the length. The tiny variance makes the printed deviation 0.
    t.param(1, 1.0f / (5.05f * 5.05f) - 1.0f / 25.0f, 1.0e-20f);
    pp.slot(model::Phase_Slot::Scale).value = 0.5f;
    Write_Cycle_Results(t.rc, 3, 0);
    const std::string l = t.listing(), s = t.summary();
    EXPECT_TRUE(has(l, " ==> PROFILE PARAMETERS FOR PATTERN#  1\n")) << str;
    EXPECT_TRUE(has(l, " => Cell parameters: \n       5.050000   0.050000   0.000000\n")) << str;
    EXPECT_EQ(has(l, " => Strain parameters: "), str == 0) << str;
    EXPECT_TRUE(has(s, " => Cell parameters      :\n" + std::string(27, ' ') + "   5.05000   0.00000\n")) << str;
    std::fstream& r = *t.rc.Channels[run::Rpa_Channel];
    r.flush();
    r.seekg(0);
    std::stringstream rt;
    rt << r.rdbuf();
    EXPECT_TRUE(has(rt.str(), "CELL    5.05000   5.05000   5.05000  90.00000  90.00000  90.00000\n")) << str;
    EXPECT_EQ(has(rt.str(), "STRA   "), str == 0) << str;
    // Unlike STRA, the XYPA record is expected for both values of Str.
    EXPECT_TRUE(has(rt.str(), "XYPA ")) << str;
  }
}

// An integrated-intensity phase: scale factors or, with three twin
// domains, Scale1 and the fractions with the last one 1 - d1 - d2 (its
// deviation the others' in quadrature), the extinction parameters and the
// Lambda/2 parameter, none in a Laue pattern.
TEST(CycleReport, IntegratedIntensityPhaseBlock) {
  // The same slots after Scale mean different things in the two runs: further scale factors with 0
  // domains, twin fractions with 3.
  for (int domains : {0, 3}) {
    for (int uni : {0, 10}) {
      // No parameter is refined, so the printed shifts and deviations are 0 and the test looks at
      // layout and choice of lines.
      Report_Context t(0);
      auto& m = t.rc.Model;
      m.pattern(1).Uni = uni;
      m.phase(1).N_Domains = domains;
      auto& pp = m.phase_pattern(1, 1);
      pp.Contribution = 1;
      pp.Irf = -4;
      // Scale factors are printed in rows of six. Seven of them need the rows 1 to 6 and 7 to 12,
      // the second not full, and a row 13 to 18 must not appear.
      pp.Num_ScaleFact = 7;
      pp.Phase_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
      pp.slot(model::Phase_Slot::Scale).value = 1.5f;
      // As fractions the two slots are d1 = 0.25 and d2 = 0.35, and the third domain gets 1 - 0.25
      // - 0.35 = 0.4. That third value has no slot filled here, so it has to come from the writer.
      pp.slot(model::Phase_Slot::Scale + 1).value = 0.25f;
      pp.slot(model::Phase_Slot::Scale + 2).value = 0.35f;
      pp.slot(model::Phase_Slot::Ext1).value = 0.125f;
      pp.slot(model::Phase_Slot::X_Lambda2).value = 0.0625f;
      Write_Cycle_Results(t.rc, 3, 0);
      const std::string l = t.listing(), s = t.summary();
      const std::string at = "domains " + std::to_string(domains) + " Uni " + std::to_string(uni);
      const std::string v5 = "     ";
      if (domains == 0) {
        EXPECT_TRUE(has(l, " => Scale factors ( 1: 6): \n" + v5 + "        1.500000        0.000000        0.000000\n")) << at;
        EXPECT_TRUE(has(l, " => Scale factors ( 7:12): ")) << at;
        EXPECT_FALSE(has(l, " => Scale factors (13:18): ")) << at;
        EXPECT_TRUE(has(s, " ==> OVERALL PARAMETERS:\n\n\n\n => Scale factors ( 1: 6): \n" + v5 +
                               "        1.500000        0.000000\n")) << at;
      } else {
        EXPECT_TRUE(has(l, " => Scale factor :         1.500000        0.000000        0.000000\n")) << at;
        EXPECT_TRUE(has(l, " => Domain Fractions ( 1: 5): \n" + v5 + "        0.250000")) << at;
        EXPECT_TRUE(has(l, " => Domain Fraction  (  3):         0.400000        0.000000\n")) << at;
        // The two files word and space this line differently: a small f and another gap in the
        // summary. The strings cannot be shared.
        EXPECT_TRUE(has(s, " => Domain fraction (  3):          0.400000        0.000000\n")) << at;
        EXPECT_FALSE(has(l, " => Scale factors")) << at;
      }
      EXPECT_TRUE(has(l, " => Extinction Parameters: \n" + v5 + "        0.125000")) << at;
      EXPECT_TRUE(has(s, " => Extinction parameters: \n" + v5 + "        0.125000        0.000000\n")) << at;
      // The Lambda/2 slot holds 0.0625 in both runs, so its absence for Uni 10 comes from the kind
      // of pattern and not from a zero value.
      EXPECT_EQ(has(l, " => Lambda/2 param: \n" + std::string(6, ' ') + "        0.062500"), uni != 10) << at;
    }
  }
}

// Per-phase factors: the observed profile shared among the reflections in
// proportion to their calculated profiles.
struct R_Context : Test_Context {
  // Sets up three reflections with known profiles so that the agreement factors can be worked out
  // by hand. Call fill() before Write_Phase_R_Factors, because fill() reads the intensities in FF
  // which that call replaces.
  R_Context() : Test_Context(1, 1, 20, 60, 20) {
    auto& m = rc.Model;
    auto& p = m.pattern(1);
    auto& w = rc.Arrays;
    m.phase(1).Jbt = 2;
    m.phase_pattern(1, 1).Contribution = 1;
    m.phase_pattern(1, 1).Reflection_Count = 3;
    m.phase_pattern(1, 1).slot(model::Phase_Slot::Scale).value = 2.0f;
    p.NPTS = 40;
    p.Ymax = 1000.0f;
    // The abscissa runs from 10 to 20 in steps of 0.25, which is 41 values, one more than NPTS.
    for (int i = 1; i <= 41; ++i) w.TXV(static_cast<std::size_t>(i), 1) = 10.0f + 0.25f * float(i - 1);
    // Reflections at 12, 16 and the second-wavelength copy of the first at 12.1.
    const float pos[3] = {12.0f, 16.0f, 12.1f};
    for (int r = 1; r <= 3; ++r) {
      const auto R = static_cast<std::size_t>(r);
      // Reflections 1 and 3 differ in the second member alone, the wavelength number, and share
      // the third member as they share IHKL below. Reflection 2 has its own value in both places.
      w.IREFS(R, 1) = run::Reflection_Code{1, r == 3 ? 2 : 1, r == 2 ? 2 : 1, 0, 0}.Encode();
      w.IHKL(R, 1) = r == 2 ? 2 : 1;
      w.REFS(R, model::Refs_Column::Width, 1) = 1.0f;
      w.REFS(R, model::Refs_Column::Position, 1) = pos[r - 1];
      w.REFS(R, model::Refs_Column::Factor, 1) = 4.0f;
      // The intensities are 10, 20 and 30. The copy starts at 30 and not at its partner's 10, so a
      // test can tell whether its new value was taken over from reflection 1 or scaled up from its
      // own.
      w.FF(R, 1) = 10.0f * float(r);
      w.CORR(R, 1) = 1.0f;
      centre[r - 1] = pos[r - 1];
    }
  }
  std::array<float, 3> centre{};
  // A triangle of unit height and half width about each position.
  float omega(int r, float x) const { return std::max(0.0f, 1.0f - std::abs(x - centre[static_cast<std::size_t>(r - 1)])); }
  // Stands in for the real profile function and ignores the context and the second argument. It
  // captures this, so it may be used only while this object exists, and it reads the centres of
  // this object.
  const profile::Reflection_Profile profile = [this](run::Run_Context&, int, int r, float x) {
    return omega(r, x);
  };
  // Calculated profiles, and observed ones of ratio[r] times each peak.
  void fill(const std::array<float, 3>& ratio) {
    auto& w = rc.Arrays;
    for (int i = 1; i <= 40; ++i) {
      const auto I = static_cast<std::size_t>(i);
      const float x = w.TXV(I, 1);
      float yc = 0.0f, y = 0.0f;
      for (int r = 1; r <= 3; ++r) {
        // Scale 2 times the intensity, the factor 4 and the profile. Both numbers repeat what the
        // constructor put into the Scale slot and the Factor column, so they have to be changed
        // together, or the calculated profile no longer fits the arrays.
        const float c = 2.0f * w.FF(static_cast<std::size_t>(r), 1) * 4.0f * omega(r, x);
        yc += c;
        y += ratio[static_cast<std::size_t>(r - 1)] * c;
      }
      // YC is stored without the background, while Y includes the 50 also stored in BK. With a
      // ratio of 1, Y - BK therefore equals YC at every point.
      w.YC(I, 1) = yc;
      w.BK(I, 1) = 50.0f;
      w.Y(I, 1) = y + 50.0f;
      // Every point names reflections 1 to 3, even where a profile is 0. Such a reflection gets no
      // share, as sharing goes by the calculated profile.
      w.KR(I, 1) = {1, 3, false};
    }
  }
};

TEST(PhaseRFactors, UniformExcessGivesKnownFactorsAndScalesIntensities) {
  R_Context t;
  t.fill({2.0f, 2.0f, 2.0f});
  Write_Phase_R_Factors(t.rc, false, 1, t.profile);
  // Every observed intensity is twice the calculated one.
  EXPECT_NEAR(Phase_Agreement(t.rc).bragg(1, 1), 50.0f, 1e-3f);
  // The same ratio taken with structure-factor moduli, the roots of the intensities: (sqrt(2) - 1)
  // / sqrt(2), about 29.29 %.
  EXPECT_NEAR(Phase_Agreement(t.rc).rf(1, 1), 100.0f * (1.0f - 1.0f / std::sqrt(2.0f)), 1e-3f);
  EXPECT_FLOAT_EQ(t.rc.Model.phase_pattern(1, 1).Current_RBragg, Phase_Agreement(t.rc).bragg(1, 1));
  EXPECT_NEAR(t.rc.Arrays.FF(1, 1), 20.0f, 1e-3f);
  EXPECT_NEAR(t.rc.Arrays.FF(2, 1), 40.0f, 1e-3f);
  // The second-wavelength copy takes its partner's new intensity.
  EXPECT_FLOAT_EQ(t.rc.Arrays.FF(3, 1), t.rc.Arrays.FF(1, 1));
}

TEST(PhaseRFactors, ExcludedReflectionAndPerfectFit) {
  R_Context t;
  t.fill({1.0f, 3.0f, 1.0f});
  // The region contains the centre at 16 but not the whole peak, which reaches from 15 to 17. The
  // factors are still expected to leave the reflection out, so its flanks must not count either.
  t.rc.Model.pattern(1).Excluded.push_back({15.5f, 16.5f});
  Scratch_Folder dir;
  t.open_listing((dir.path / "x.out").string());
  // The flag is true here and a listing is open because the lines themselves are checked at the
  // end. The test above passes false and opens none.
  Write_Phase_R_Factors(t.rc, true, 1, t.profile);
  // Only the reflection at 16 disagrees, and it lies in the excluded region.
  EXPECT_NEAR(Phase_Agreement(t.rc).bragg(1, 1), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(t.rc.Arrays.FF(2, 1), 20.0f);  // not updated either
  // This intensity stays at 10 because observed and calculated agree, whereas reflection 2 keeps
  // its 20 although its peak was observed three times as high.
  EXPECT_FLOAT_EQ(t.rc.Arrays.FF(1, 1), 10.0f);
  EXPECT_TRUE(has(t.listing(), "\n => ---------> Pattern#  1\n => Phase:  1\n =>    Bragg R-factor:"));
}

}  // namespace
}  // namespace engine::results

namespace engine::results {
namespace {

// The refined-parameter records of the last cycle: phase, atom with its
// deviations, zero, and a twelve-term polynomial background whose second
// block's SIGM holds the deviations.
TEST(CycleReport, RefinedParameterRecords) {
  // Three parameters, one each for an atom, the zero and the background, so that each kind of
  // record can be told by its own deviation: 0.0001, 0.001 and 0.5.
  Report_Context t(3);
  auto& m = t.rc.Model;
  m.Rpa = 1;
  t.rc.Channels[run::Rpa_Channel] = std::make_shared<std::fstream>((t.dir.path / "r.rpa").string(),
                                                    std::ios::in | std::ios::out | std::ios::trunc);
  const int a = refine::testing::add_atom(m, 1, "Pb");
  m.atom(a).slot(model::Atom_Column::X) = {0.1875f, 1.0f, 1};
  m.atom(a).P(model::Atom_Column::Occ) = 0.5f;
  auto& p = m.pattern(1);
  p.Nba = 3;
  p.Nba_Sign = -1;
  p.slot(model::Pattern_Slot::Zero) = {0.01f, 1.0f, 2};
  // The seventh coefficient is the first of the second row of six. It becomes 7 + 1 = 8.000 with
  // deviation 0.5, and both must head their rows. A SIGM row taken from the first six would show
  // zeros.
  p.slot(model::Pattern_Slot::Bck + 6) = {7.0f, 1.0f, 3};  // the seventh coefficient
  t.param(1, 0.0005f, 0.0001f * 0.0001f);
  t.param(2, 0.002f, 0.001f * 0.001f);
  t.param(3, 1.0f, 0.25f);
  Write_Cycle_Results(t.rc, 3, 0);
  // The file is read here through a second stream, which sees only what has left the first one's
  // buffer. Without the flush the last records could be absent.
  t.rc.Channels[run::Rpa_Channel]->flush();
  std::ifstream in(t.dir.path / "r.rpa");
  std::stringstream s;
  s << in.rdbuf();
  const std::string r = s.str();
  EXPECT_TRUE(has(r, "PHAS1 Test phase                    \nSPGR P m -3 m            \nNATM    1\nCOND    0   0   0   0\n")) << r;
  EXPECT_TRUE(has(r, "ATOM Pb       0.18800   0.00000   0.00000   0.00000   0.50000  0  0    0\n"
                     "SIGM        0.00010   0.00000   0.00000   0.00000   0.00000\n"))
      << r;
  EXPECT_TRUE(has(r, "ZERO    0.01200   0.00100\n")) << r;
  EXPECT_TRUE(has(r, "\nBACK    8.000      0.5000       0.000    ")) << r;
  // The check runs on into RFAR, so no further row may follow the SIGM row of the second block.
  EXPECT_TRUE(has(r, "\nSIGM   0.5000       0.000       0.000       0.000       0.000       0.000    \nRFAR")) << r;
}

}  // namespace
}  // namespace engine::results

namespace engine::results {
namespace {

// The moment restraints of a magnetic phase after its atoms: the count, the
// mean of (r / sigma)^2 (the restraints' weights carry Chi2), SM against S2
// and the rms, in the listing and the summary.
TEST(CycleReport, MagneticRestraintStatistics) {
  Report_Context t(1);
  auto& m = t.rc.Model;
  m.pattern(1).Flag = 0;
  m.phase(1).Jbt = 1;
  m.phase(1).Moment_Count = 2;
  // State<T>() gives the context's own object of that type. It has to be bound by reference, since
  // the report reads the state from the context and a copy filled here would not reach it.
  auto& rs = t.rc.State<refine::Restraint_State>();
  rs.Phases.resize(1);
  // Count, weighted sum and rms. The report makes of them the mean 8 / 2 = 4.00, SM = Chi2 x 8 =
  // 16.0 and SM/S2 = 16 / 400 = 0.04000.
  rs.Phases[0].Moments = {2, 8.0f, 0.125f};
  t.rc.State<refine::Cycle_State>().Chi2 = 2.0f;
  t.rc.State<refine::Cycle_State>().Weighted_Sum = 400.0;
  Write_Cycle_Results(t.rc, 3, 0);
  const std::string block =
      "\n => Restraints(mag):\n"
      "         Sum{W(Mobs-Mcal)**2}/ 2 =    4.00         SM/S2 =     0.04000\n"
      "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =    16.0    \n"
      "    S2=     Sum{w(yobs-ycal)**2} =    400.    \n"
      "   Rms=Sqrt{Sum[Mobs-Mcal]**2/ 2}=    0.1250\n";
  const std::string l = t.listing(), s = t.summary();
  EXPECT_TRUE(has(l, block)) << l;
  EXPECT_TRUE(has(s, block)) << s;
}

// A distance restraint with its statistics in both files, and a linear
// restraint of ten terms written whole on its line.
TEST(CycleReport, RestraintReports) {
  Report_Context t(1);
  auto& m = t.rc.Model;
  m.pattern(1).Flag = 0;
  model::Soft_Distance d;
  d.Label1 = "Pb";
  d.Label2 = "O1";
  d.Distance = 2.5f;
  d.Calculated = 2.45f;
  d.Sigma = 0.01f;
  m.phase(1).Distances = {d};
  // Dis is the number of distance restraints and has to match the length of Distances, set just
  // above.
  m.phase(1).Dis = 1;
  auto& rs = t.rc.State<refine::Restraint_State>();
  rs.Phases.resize(1);
  // This sum already contains Chi2: SM is 50 as stored, and the mean is 50 / 2 / 1 = 25.0. That is
  // the square of the printed diff/sigma, (2.50 - 2.45) / 0.01 = 5.
  rs.Phases[0].Distances = {1, 50.0f, 0.05f};
  t.rc.State<refine::Cycle_State>().Chi2 = 2.0f;
  t.rc.State<refine::Cycle_State>().Weighted_Sum = 1000.0;
  model::Linear_Restraint r;
  r.Id = "sum10";
  r.N = 10;
  r.Value = 1.0f;
  // The stored value is what the equation line must end with. It is set by hand: the ten terms are
  // 0.1 x 0 and would add up to 0, so a report that summed them anew would fail.
  r.Calculated = 0.9f;
  r.Sigma = 0.1f;
  for (int k = 0; k < 10; ++k) {
    r.Coeff[static_cast<std::size_t>(k)] = 0.1f;
    r.Param[static_cast<std::size_t>(k)] = 1;
  }
  m.Restraints = {r};
  m.NLI = 1;
  // The linear sum contains Chi2 as well, so the mean is 2 / 2 / 1 = 1.00, equal to the square of
  // (1.0 - 0.9) / 0.1.
  rs.Linear_wr2 = 2.0;
  Write_Cycle_Results(t.rc, 3, 0);
  const std::string l = t.listing(), s = t.summary();
  const std::string dist =
      "\n => Distance  restraints:      Dobs     Dcalc  diff/sigma\n\n"
      "    (Pb   - O1  ):          2.50000   2.45000     5.00000\n\n"
      " => Restraints(dist):\n"
      "         Sum{W(Dobs-Dcal)**2}/  1 =    25.0         SM/S2 =     0.05000\n"
      "    SM= Chi2*Sum{W(Dobs-Dcal)**2} =    50.0    \n"
      "    S2=      Sum{w(yobs-ycal)**2} =   0.100E+04\n"
      "   Rms=Sqrt{Sum[Dobs-Dcal]**2/  1}=    0.0500\n";
  EXPECT_TRUE(has(l, dist)) << l;
  EXPECT_TRUE(has(s, dist)) << s;
  EXPECT_FALSE(has(l, "Restraints(mag)"));  // a phase without moment restraints
  std::string term = "   0.10000*   0.00000+";
  // Builds the expected equation from ten equal terms and then drops the plus sign after the last
  // one. The size check below makes sure that the line really is longer than 256 characters, so
  // the case keeps testing a long line if the format changes.
  std::string eq = "    - Equation# 1 -> ";
  for (int k = 0; k < 10; ++k) eq += term;
  eq.pop_back();
  eq += " =    0.90000        Obs:   1.00000\n";
  EXPECT_GT(eq.size(), 256u);
  EXPECT_TRUE(has(l, "    Indentifier: sum10            1.00000   0.90000     1.00000\n" + eq)) << l;
  // The single equations belong to the listing. The summary gets the statistics of the linear
  // restraints without them.
  EXPECT_FALSE(has(s, "GENERAL LINEAR RESTRAINTS"));
  EXPECT_TRUE(has(s, " => Sum Restraints(linear):\n         Sum{W(Vobs-Vcal)**2}/  1 =    1.00    "));
}

// A profile phase after the last cycle with the model changed by `change`:
// the listing, summary and .rpa text.
struct Section_Texts {
  std::string listing, summary, rpa;
};
// Runs a full last cycle on a small cubic phase. Nothing is refined, so shifts and deviations
// print as 0 and a nonzero number in the text is a slot that the case has set. The texts are
// returned as strings because the context and its files end with this call.
Section_Texts profile_sections(const std::function<void(model::PCR_Model&, model::Phase_Pattern_Record&)>& change) {
  Report_Context t(1);
  auto& m = t.rc.Model;
  m.Rpa = 1;
  t.rc.Channels[run::Rpa_Channel] = std::make_shared<std::fstream>((t.dir.path / "r.rpa").string(),
                                                    std::ios::in | std::ios::out | std::ios::trunc);
  auto& pp = m.phase_pattern(1, 1);
  pp.Contribution = 1;
  pp.Npr = 5;
  pp.Phase_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  // The slots must agree with the Phase_Cell of 5 set above, hence 1/25, and number 0 keeps them
  // out of the refinement.
  for (int i = 0; i < 3; ++i) pp.slot(model::Phase_Slot::Cell_A + i) = {1.0f / 25.0f, 0.0f, 0};
  pp.slot(model::Phase_Slot::Scale).value = 0.5f;
  // The case's changes come after the defaults and before the cycle, so a case can also replace a
  // default, as one does with Npr.
  change(m, pp);
  Write_Cycle_Results(t.rc, 3, 0);
  std::fstream& r = *t.rc.Channels[run::Rpa_Channel];
  r.flush();
  r.seekg(0);
  std::stringstream rt;
  rt << r.rdbuf();
  return {t.listing(), t.summary(), rt.str()};
}

// The sections after the overall block, one model at a time: the lines
// each writes to the listing, summary and .rpa file, and what it must not
// write.
TEST(CycleReport, ProfileSections) {
  using Change = std::function<void(model::PCR_Model&, model::Phase_Pattern_Record&)>;
  struct Case {
    const char* name;
    Change change;
    std::vector<std::string> listing, summary, rpa, not_listed;
  };
  // The return type has to be spelled out. Without it the lambda would return a copy of the phase
  // record, and the settings of the cases would be lost.
  auto phase = [](model::PCR_Model& m) -> model::Phase_Record& { return m.phase(1); };
  const std::vector<Case> cases = {
      {"phase shifts, cubic shift model, cubic S_HKL strain, quadratic-form size",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         pp.Ph_Shift = 1;
         pp.slot(model::Phase_Slot::Zero_ph).value = 0.01f;
         // Sol and ModS are needed together for the D2 and D4 lines. Two later cases set just one
         // of them: Sol alone gives the bare heading, ModS alone gives nothing.
         phase(m).Sol = 1;
         phase(m).ModS = 113;
         phase(m).Str = 1;
         phase(m).Strain_Model = 13;
         phase(m).Size_Model = 30;
         pp.slot(model::Phase_Slot::Strain).value = 0.5f;
         pp.slot(model::Phase_Slot::Strain + 1).value = 0.25f;
         pp.slot(model::Phase_Slot::Shf).value = 0.125f;
         // The quadratic form does not begin at the first size slot: its h2 coefficient, the first
         // number of the expected row, is slot Size + 6.
         pp.slot(model::Phase_Slot::Size + 6).value = 0.75f;
       },
       {"\n\n =>  Phase-dependent shift parameters \n       Zero_Ph:       0.010000      0.000000      0.000000\n"
        "      SyCos_Ph:       0.000000      0.000000      0.000000\n",
        "\n\n => Additional Shift Parameters\n\n =>        D2_200\n   0.1250  0.0000  0.0000\n"
        " =>        D4_400                   D4_220\n   0.0000  0.0000  0.0000   0.0000  0.0000  0.0000\n\n\n\n",
        "\n => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl\n\n",
        "\n       0.750000      0.000000      0.000000       0.000000",
        "\n => Generalized S_HKL strain parameters:\n\n =>             S_400                        S_220\n"
        "     0.500000    0.000000    0.000000     0.250000    0.000000    0.000000\n"},
       {"       Zero_Ph:       0.010000      0.000000\n", "\n => Additional Shift Parameters\n\n\n => Quadratic",
        "\n     0.75000    0.00000     0.00000    0.00000",
        " => Generalized S_HKL strain parameters ==>\n\n =>    S_400       S_220\n    0.500000    0.250000\n"
        "    0.000000    0.000000\n"},
       {"GSTR     0.500000    0.250000\nSIGM     0.000000    0.000000\n"},
       {"Spherical Harmonics", "Additional strain"}},
      {"shifts of hkl conditions",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Sol = 1;
         // A negative ModS gives the number of conditions, here 3, which has to match the list
         // below. Each condition holds h, k, l, n and the remainder.
         phase(m).ModS = -3;
         phase(m).Shift_Conditions = {{{1, 0, 0, 2, 0}}, {{0, 1, 0, 2, 1}}, {{0, 0, 1, 3, -1}}};
         // The values 0.1, 0.2 and 0.3 differ, so a shift printed beside the wrong condition would
         // be found.
         for (int i = 0; i < 3; ++i) pp.slot(model::Phase_Slot::Shf + i).value = 0.1f * static_cast<float>(i + 1);
       },
       {"   1H +   0K +   0L =   2n +/-   0   Shift-param:     0.10000     0.00000     0.00000\n"
        "     0H +   1K +   0L =   2n +/-   1   Shift-param:     0.20000     0.00000     0.00000\n"
        "     0H +   0K +   1L =   3n +/-  -1   Shift-param:     0.30000     0.00000     0.00000\n\n\n\n"},
       {"\n     1H +   0K +   0L =   2n +/-   0   Shift-param:     0.10000     0.00000\n",
        "\n     0H +   0K +   1L =   3n +/-  -1   Shift-param:     0.30000     0.00000\n"},
       {},
       {"Phase-dependent"}},
      {"shift model without lines", [&](model::PCR_Model& m, model::Phase_Pattern_Record&) { phase(m).Sol = 1; },
       {" => Additional Shift Parameters\n\n\n\n\n"}, {" => Additional Shift Parameters\n\n"}, {}, {"Shift-param", "D2_"}},
      {"no shift model",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record&) { phase(m).ModS = 113; },
       {}, {}, {}, {"Additional Shift", "D2_"}},
      {"uniaxial shifts",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Sol = 1;
         phase(m).ModS = 1;
         pp.slot(model::Phase_Slot::Shift2).value = 0.02f;
       },
       {"    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma \n"
        "   0.0000  0.0000  0.0000   0.0200  0.0000  0.0000   0.0000  0.0000  0.0000\n"},
       {"                       Shift1    Shift2    Shift3\n                         0.00000   0.02000   0.00000\n"},
       {}, {}},
      {"generalized strain and size",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Str = 3;
         // Slots are not printed in plain sequence here: Strain + 9 is the fifth value of the GSTR
         // record. In the additional strain block further down, the fifth place belongs to Strain
         // + 7.
         pp.slot(model::Phase_Slot::Strain + 9).value = 2.5f;
         // The sixth size slot. It ends the second row of three, which is why 0.1250 is the third
         // group in the listing and the last number in the summary.
         pp.slot(model::Phase_Slot::Size + 5).value = 0.125f;
       },
       {"\n\n => Generalized strain parameters:\n\n\n", "    2.50    0.00    0.00\n\n\n => Generalized size parameters ==>\n\n\n",
        "\n        0.0000      0.0000      0.0000      0.0000      0.0000      0.0000      0.1250      0.0000      0.0000\n"},
       {"\n => Generalized strain parameters ==>\n\n", "\n => Generalized size parameters ==>\n\n",
        "    0.000000    0.000000    0.125000\n"},
       {"GSTR    0.00000   0.00000   0.00000   0.00000   2.50000\nSIGM ",
        "    0.000000    0.000000    0.125000\n"},
       {"S_HKL"}},
      {"spherical-harmonics strain",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Str = 4;
         pp.slot(model::Phase_Slot::Strain).value = 0.125f;
       },
       {"\n\n => Spherical harmonics strain parameters:\n\n\n     0.125000    0.000000    0.000000     0.000000"},
       {"\n => Spherical harmonics strain parameters ==>\n\n    0.125000    0.000000"},
       {}, {"GSTR"}},
      {"additional strain of a strain model above 8",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         // Str keeps its default here, and the model number alone brings the additional strain
         // block. The next case has the same number with Str 1 and must print the S_HKL terms
         // instead of this block.
         phase(m).Strain_Model = 9;
         pp.slot(model::Phase_Slot::Strain + 7).value = 1.5f;
       },
       {"\n\n => Additional strain parameters:\n\n\n", "    1.50    0.00    0.00\n\n\n\n"},
       {"\n => Additional strain parameters ==>\n\n   0.00000   0.00000   0.00000   0.00000   1.50000\n"},
       {}, {}},
      {"strain model 9 with Str 1: S_HKL only",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record&) {
         phase(m).Strain_Model = 9;
         phase(m).Str = 1;
       },
       {" =>             S_400                        S_004                        S_112\n"}, {}, {"GSTR "},
       {"Additional strain"}},
      {"size of hkl conditions",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Size_Model = -2;
         model::Size_Condition c;
         c.R = {1.0f, 1.0f, 0.0f, 2.0f, 0.0f};
         // Two equal conditions, matching the -2 of Size_Model. Since their texts are the same,
         // only the value 3.5 in the second slot shows that each line takes its own parameter.
         phase(m).Size_Conditions = {c, c};
         pp.slot(model::Phase_Slot::Size + 1).value = 3.5f;
       },
       {"\n => Size-broadening parameters + hkl-conditions:\n"
        "     1.00 H +   1.00 K +   0.00 L =   2.00 n +/-   0.00   Size-param:     0.00000     0.00000     0.00000\n"
        "     1.00 H +   1.00 K +   0.00 L =   2.00 n +/-   0.00   Size-param:     3.50000     0.00000     0.00000\n"},
       {"   0.00   Size-param:     3.50000     0.00000\n"}, {}, {}},
      {"size model 15",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Size_Model = 15;
         pp.slot(model::Phase_Slot::Size + 8).value = 0.5f;
       },
       {"\n => Spherical Harmonics coeff.(size):\n\n", "      0.000000      0.000000       0.500000      0.000000      0.000000\n"},
       {"\n => Spherical Harmonics coeff.(size):\n\n", "    0.00000     0.50000    0.00000\n"}, {}, {}},
      {"size model 22 lists the same nine",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Size_Model = 22;
         pp.slot(model::Phase_Slot::Size + 8).value = 0.5f;
       },
       {"      0.000000      0.000000       0.500000      0.000000      0.000000\n"}, {"    0.00000     0.50000    0.00000\n"}, {}, {}},
      {"Lorentzian strain mixing",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Strain_Model = 1;
         phase(m).Str = 1;
         // Replaces the default Npr of 5. The mixing parameter is expected with this profile
         // number and an S_HKL strain model.
         pp.Npr = 7;
         pp.slot(model::Phase_Slot::LorStr).value = 0.25f;
       },
       {"\n =>   Lorentzian-Anisotropic-Strain Mixing Parameter\n         0.250000    0.000000    0.000000\n"},
       {"\n =>   Lorentzian-Anisotropic-Strain Mixing Parameter\n         0.250000    0.000000\n"}, {}, {}},
      {"special reflections",
       [&](model::PCR_Model& m, model::Phase_Pattern_Record& pp) {
         phase(m).Further_Slot_End = 97;
         // The number of special reflections has to match the list below, whose entries are h, k,
         // l and the number of the propagation vector.
         pp.Nsp_Ref = 2;
         pp.Special = {{1, 1, 0, 0}, {2, 0, 0, 1}};
         pp.special(model::Slot_Number(model::Phase_Slot::Further), model::Special_Term::D_HG2).value = 0.5f;   // first reflection, D-HG^2
         // Each special reflection owns a block of Special_Term_Count slots, one after another
         // from Further, so the second one starts that many slots later.
         pp.special(model::Slot_Number(model::Phase_Slot::Further) + model::Special_Term_Count, model::Special_Term::Del_Y).value = 0.25f;  // second reflection, Del_Y/gam2
       },
       {"\n\n => Parameters of special reflections selected by the user:\n"
        "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma     Del_U/sig1    Sigma     Del_Y/gam2    Sigma\n"
        "   1   1   0    0     0.50000     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000\n"
        "   2   0   0    1     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000     0.00000     0.25000     0.00000\n"},
       {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Section_Texts x = profile_sections(c.change);
    for (const std::string& p : c.listing) EXPECT_TRUE(has(x.listing, p)) << "listing: " << p;
    for (const std::string& p : c.summary) EXPECT_TRUE(has(x.summary, p)) << "summary: " << p;
    for (const std::string& p : c.rpa) EXPECT_TRUE(has(x.rpa, p)) << "rpa: " << p;
    // Unwanted text is looked for in the listing alone. What must be absent from the summary needs
    // a check of its own, like the one below.
    for (const std::string& p : c.not_listed) EXPECT_FALSE(has(x.listing, p)) << "listed: " << p;
    // The case is picked by its name, so renaming it in the table would silently skip this check.
    if (std::string(c.name) == "special reflections") {
      EXPECT_FALSE(has(x.summary, "special reflections"));
    }
  }
}

// The multi-axial March-Dollase model after a cycle: a diverged ratio or
// fraction goes half-way from its value before the cycle to the bound it
// passed (0..3, 0..1), its multiplier kept, the last fraction is one less
// the others as the cycle gave them (a fraction of 1.2 taken to 0.65 still
// counts 1.2), fractions that no longer add up become 1/n; the table shows
// the values the cycle gave.
TEST(CycleReport, MultiAxialPreferredOrientation) {
  struct Case {
    const char* name;
    int nor;
    std::vector<float> r, f;  // before the cycle
    // Ratio and fraction alternate from slot 85 on: 85 and 86 belong to the first direction, 87
    // and 88 to the second. So 87 is the second ratio and 86 the first fraction.
    int shifted;              // the slot refined as parameter 1 (0: none)
    float vx;
    std::vector<float> r_after, f_after;
    std::vector<std::string> listed, warnings;
  };
  const std::string heading = "\n\n =>  March-Dollase multi-axial model for preferred orientation \n";
  const std::string columns = "     Pref-hkl         March-Dollase(r)          Fraction  \n";
  // The last fraction in `f` is only a start value. In the second case it is 0 and becomes 1 - 0.7
  // - 0.6 = -0.3 in the table, which triggers the reset to 1/3. With a single direction 0.3
  // becomes 1, and no warning is expected.
  const std::vector<Case> cases = {
      {"a ratio above 3 goes half-way to 3", 2, {1.0f, 2.7f}, {0.4f, 0.6f}, 87, 0.5f, {1.0f, 2.85f}, {0.4f, 0.6f},
       {heading + "     Number of Preferred Orientation Directions:     2\n" + columns +
            "  1.00  0.00  0.00      1.0000   0.0000      0.4000   0.0000\n"
            "  0.00  1.00  0.00      3.2000   0.5000      0.6000   0.0000\n"},
       {": the shift asks for 3.2, above its bound 3; it goes half-way there from its value before the cycle, 2.7, to"
        " 2.85 (its multiplier kept)"}},
      {"fractions that no longer add up", 3, {1.0f, 1.0f, 1.0f}, {0.7f, 0.6f, 0.0f}, 0, 0.0f,
       {1.0f, 1.0f, 1.0f}, {1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f},
       {"     Number of Steps for Integration of cones around (hkl):    12\n" + columns,
        "      0.7000   0.0000\n", "      0.6000   0.0000\n", "     -0.3000   0.0000\n"},
       {" WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"}},
      {"a diverged fraction still counts in the last one", 2, {1.0f, 1.0f}, {0.3f, 0.7f}, 86, 0.9f,
       {1.0f, 1.0f}, {0.5f, 0.5f}, {"      1.2000   0.5000\n", "     -0.2000   0.0000\n"},
       {": the shift asks for 1.2, above its bound 1; it goes half-way there from its value before the cycle, 0.3, to"
        " 0.65 (its multiplier kept)",
        " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes"}},
      {"one direction has the whole volume", 2, {1.2f}, {0.3f}, 0, 0.0f, {1.2f}, {1.0f},
       {"     Number of Preferred Orientation Directions:     1\n" + columns}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report_Context t(c.shifted != 0 ? 1 : 0);
    auto& m = t.rc.Model;
    m.pattern(1).Nor = c.nor;
    auto& pp = m.phase_pattern(1, 1);
    pp.Contribution = 1;
    pp.Phase_Cell = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
    for (int i = 0; i < 3; ++i) pp.slot(model::Phase_Slot::Cell_A + i) = {1.0f / 25.0f, 0.0f, 0};
    pp.naxes = static_cast<int>(c.r.size());
    pp.N_Int_steps = 12;
    // The axes are created before the loop writes to them. The loop gives direction i its 1 in
    // place i, so the table rows begin with 1 0 0 and 0 1 0.
    pp.PO_Axes.assign(c.r.size(), model::PO_Axis{});
    for (std::size_t i = 0; i < c.r.size(); ++i) {
      pp.PO_Axes[i].Hkl_Q[i % 3] = 1.0f;
      pp.slot(model::Phase_Slot::PO_Axes + 2 * static_cast<int>(i)).value = c.r[i];
      pp.slot(model::Phase_Slot::PO_Axes + (2 * static_cast<int>(i) + 1)).value = c.f[i];
    }
    if (c.shifted != 0) {
      // Keeps the start value and ties the slot to parameter 1 with multiplier 1. The variance of
      // 0.25 below appears as 0.5000 in the table row.
      pp.slot_at(c.shifted) = {pp.slot_at(c.shifted).value, 1.0f, 1};
      t.param(1, c.vx, 0.25f);
    }
    Write_Cycle_Results(t.rc, 3, 0);
    // The model must hold the repaired values, while the table checked below shows those before
    // the repair, such as 2.85 here against 3.2000 there. The repair therefore has to leave the
    // printed numbers alone.
    for (std::size_t i = 0; i < c.r.size(); ++i) {
      EXPECT_NEAR(pp.slot(model::Phase_Slot::PO_Axes + 2 * static_cast<int>(i)).value, c.r_after[i], 1e-6f) << i;
      EXPECT_NEAR(pp.slot(model::Phase_Slot::PO_Axes + (2 * static_cast<int>(i) + 1)).value, c.f_after[i], 1e-6f) << i;
    }
    if (c.shifted != 0) {
      // Going half-way to the bound must not fix the parameter: the multiplier stays 1, so the
      // next cycle can refine it again.
      EXPECT_FLOAT_EQ(pp.slot_at(c.shifted).code, 1.0f);
    }
    const std::string l = t.listing(), s = t.summary();
    for (const std::string& p : c.listed) {
      EXPECT_TRUE(has(l, p)) << p << l.substr(l.find("March-Dollase multi") - 5, 600);
      EXPECT_TRUE(has(s, p)) << p;
    }
    // Warnings go to the listing and to the run's own output, while the table is expected in the
    // listing and the summary.
    for (const std::string& w : c.warnings) {
      EXPECT_TRUE(has(l, w + "\n")) << w;
      EXPECT_TRUE(has(t.out.str(), w)) << w;
    }
    // The number of integration steps is printed for Nor 3 alone, although N_Int_steps is 12 in
    // all the cases.
    EXPECT_EQ(has(l, "Number of Steps for Integration"), c.nor == 3);
  }
}

}  // namespace
}  // namespace engine::results
