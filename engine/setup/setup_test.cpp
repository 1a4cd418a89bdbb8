/*
 * Checks the set-up step of a run, mostly by loading one lead sulfate control file, changing one
 * thing in its text or in the model read from it, and comparing what comes out with known text and
 * numbers. The usual path is Setup_Run(text), then edits to t.rc, then setup() or stops(), then
 * reads of the listing, the summary, the console text, the work arrays and the state from
 * Setup_Data. Edits have to come before setup(), since that call consumes the model and also
 * rewrites parts of it. Some tests skip setup() and call a single routine on hand-filled records,
 * which lets them compare whole blocks or exact figures. Many expected strings depend on column
 * widths and on the fixture's own values, so a change to the fixture reaches many tests at once.
 */
#include "engine/model/flag_codes.h"
#include "engine/setup/setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <utility>

#include "engine/refine/test_support_test.h"
#include "engine/run/index.h"
#include "engine/setup/setup_fixture_test.h"
#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/magnetic_kernel.h"

namespace engine::setup {
namespace {

using testing::fixture;
using testing::Setup_Run;

using run::U;

using testing::expect_in_order;

// The unchanged fixture goes through the whole set-up here, and results are read from the model,
// the arrays, the two output files and the console. The other tests built on this fixture vary one
// thing against this run, so look here first when many of them fail together.
TEST(Setup, LeadSulfateRunIsReadyToCalculate) {
  Setup_Run t(fixture("pbso4.pcr"));
  t.setup();
  const model::PCR_Model& m = t.rc.Model;
  Setup_State& st = Setup_Data(t.rc);
  EXPECT_TRUE(st.Complete);
  const std::string out = t.file(".out");
  expect_in_order(
      out, {" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1",
            " => Global Refinement of X-ray powder diffraction data",
            " => March-Dollase model for preferred orientation",
            " => Background refined by polynomial function",
            " => The    5th default profile function was selected",
            " => Pseudo-Voigt function (ETA variable)", " ==> INPUT/OUTPUT OPTIONS:",
            " => Number of cycles:   10", " =>------->  PATTERN number:  1",
            " ==> Angular range, step and number of points:", " => Phase  No. 1",
            " => Crystal Structure Refinement", " =>-------> Data for PHASE: 1",
            " => Symmetry information on space group: P n m a", " => The given value of ATZ is",
            " => Cell constraints according to Laue symmetry: mmm",
            "SYMBOLIC NAMES AND INITIAL VALUES", " => No optimization for routine tasks"});
  // Points of the grid; the polynomial background at 10 degrees with
  // t = 10/40 - 1: 180 - 15 t + 20 t^2.
  ASSERT_EQ(m.pattern(1).NPTS, 7001);
  // With t = -0.75 the three terms are 180 + 11.25 + 11.25 = 202.5. Point 1 is the 10 degree end
  // of the grid, where a wrong sign of t would give 180 - 11.25 + 11.25 = 180 instead.
  EXPECT_NEAR(t.rc.Arrays.BK(1, 1), 202.5f, 1e-3f);
  EXPECT_EQ(st.pattern(1).Anode_Index, 3);
  EXPECT_EQ(st.pattern(1).Xray_Pattern, 1);
  // Pb, S and O on the mirror of P n m a: 4 of 8, occupancy ratio 1.
  EXPECT_EQ(st.Atom_Mult[0], 4);
  EXPECT_EQ(m.atom(1).Site_Mult, 4);  // kept in the model for the cycle results
  // Pb has occupancy 0.5 in the atom tables, and 4 sites out of 8 is also 0.5, so the ratio of the
  // two is 1.
  EXPECT_FLOAT_EQ(st.phase(1).First_Site_Factor, 1.0f);
  // The given ATZ is kept as it stands, although the atoms in the cell add up to 4 x (207.2 +
  // 32.06 + 15.999) = 1021.04. AtzBelowTwoIsReplacedByTheCellContent covers the value that is
  // replaced.
  EXPECT_FLOAT_EQ(m.phase(1).ATZ, 1212.888f);
  // 4 (Pb + S + O) in 8 x 5 x 4 A^3.
  const std::string sum = t.file(".sum");
  const auto at = sum.find(" => The density (volumic mass) of phase 1 is:");
  // This has to end the test on failure: adding 45 to npos wraps round to 44, and the next check
  // would then parse unrelated text as the density.
  ASSERT_NE(at, std::string::npos);
  // The label is 45 characters long, so the number is read from the 8 columns after it. The factor
  // 1.66058 turns atomic mass units per cubic angstrom into grams per cubic centimetre: 1.66058 x
  // 1021.036 / 160 is about 10.597.
  EXPECT_NEAR(std::stof(sum.substr(at + 45, 8)), 1.66058 * 4 * (207.2 + 32.06 + 15.999) / 160.0,
              0.01);
  EXPECT_NE(sum.find(" => Title: Lead sulfate, X-ray, set-up test"), std::string::npos);
  EXPECT_GT(m.NPARAM, 0);
  EXPECT_TRUE(m.Codewords_Decoded);
  EXPECT_FALSE(t.rc.Arrays.NAMPAR(1).empty());
  EXPECT_NE(t.out.str().find(" => Generating reflections for pattern:"), std::string::npos);
}

// The same run from a data file of x, y and sigma (Ins 10) after a title
// and five heading lines: the reflections of P n m a within the pattern's
// range.
TEST(Setup, LeadSulfateFromColumnsOfXYAndSigma) {
  std::string pcr = fixture("pbso4.pcr");
  // Both strings are 12 characters, so the columns after them stay where they were; only the
  // middle field goes from 0 to 10. If the fixture no longer held this text, find would give npos
  // and replace would throw std::out_of_range, which fails the test rather than running it on the
  // old format.
  pcr.replace(pcr.find("   3   0   0"), 12, "   3  10   0");
  Setup_Run t(pcr, "pbso4");
  // The title and five heading lines come before the data. The rows then run from 10.00 to 10 +
  // 0.02 x 7000 = 150.00, with intensities cycling through 100 to 106 and a constant sigma of 10.
  std::string dat = "columns\n";
  for (int h = 1; h <= 5; ++h) dat += "! heading " + std::to_string(h) + "\n";
  for (int i = 0; i < 7001; ++i)
    dat += std::to_string(10.0 + 0.02 * i) + " " + std::to_string(100 + i % 7) + " 10.0\n";
  // The data file has to exist before setup() runs, and its stem matches the second argument given
  // to Setup_Run above.
  t.dir.write("pbso4.dat", dat);
  t.setup();
  const model::PCR_Model& m = t.rc.Model;
  EXPECT_TRUE(Setup_Data(t.rc).Complete);
  EXPECT_NE(t.file(".sum").find("\n\n => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:  1\n"),
            std::string::npos);
  ASSERT_EQ(m.pattern(1).NPTS, 7001);
  // Point 7001 is written by i = 7000, and 7000 % 7 is 0, so its intensity is 100. Checking the
  // last point shows that no heading line was taken for data and no row was lost.
  EXPECT_FLOAT_EQ(t.rc.Arrays.Y(7001, 1), static_cast<float>(100 + 7000 % 7));
  // The third column holds sigma but the array holds the variance, so 10.0 becomes 10 x 10 = 100.
  EXPECT_FLOAT_EQ(t.rc.Arrays.VAR(7001, 1), 100.0f);
  const int count = m.phase_pattern(1, 1).Reflection_Count;
  EXPECT_GT(count, 100);
  // Rows count from 1 up to Reflection_Count. The checks in the loop are ASSERT, so one bad row
  // ends the test instead of printing a failure for each of more than a hundred reflections.
  for (int r = 1; r <= count; ++r) {
    ASSERT_GT(t.rc.Arrays.MLT(U(r), 1), 0);
    ASSERT_GT(t.rc.Arrays.REFS(U(r), model::Refs_Column::Factor, 1), 0.0f);
  }
}

// The conditions of an X-ray pattern name its geometry (by Ilo) and, for a
// constant wavelength, its instrument: wavelengths, ratio, monochromator,
// asymmetry limit, absorption; a neutron pattern names no geometry.
TEST(Setup, GeometryAndInstrumentLinesOfThePattern) {
  // One variation of the pattern: change edits the model between reading and set-up, listed must
  // turn up in the listing in the order given, and absent must not turn up at all. An empty absent
  // list only means that nothing is ruled out for that case.
  struct Case {
    const char* name;
    std::function<void(model::PCR_Model&)> change;
    std::vector<std::string> listed;  // in order, in the listing
    std::vector<std::string> absent;
  };
  // The wavelengths belong to a constant-wavelength instrument and not to a geometry, so the line
  // is also expected where the geometry line is not, as with Ilo = 4 and with neutrons.
  const std::string instrument = " => Wavelengths:  1.54056 1.54439";
  const std::vector<Case> cases = {
      {"Bragg-Brentano", [](model::PCR_Model&) {},
       {"    Bragg-Brentano(X-rays) or Debye-Scherrer geometry(Neutrons)", instrument,
        " => Alpha2/Alpha1 ratio:   0.5000", " => Cos(Monochromator angle)=   0.7998",
        " => Asymmetry correction for angles lower than   30.000 degrees",
        " => Absorption correction (AC), muR-eff =   0.0000  0.0000"},
       {" => Polarization=", " => AC : ", " => Abcisa variable", " => Low angle scale"}},
      {"transmission with absorption",
       [](model::PCR_Model& m) {
         // Two separate choices meet here: Ilo = 2 picks the geometry line, while Iabscor = 1
         // picks the wording of the AC line. The value of muR shows up in the muR-eff line, where
         // the unchanged fixture has 0.0000.
         m.pattern(1).Ilo = 2;
         m.pattern(1).muR = 0.5f;
         m.pattern(1).Iabscor = 1;
       },
       {"    Transmission Geometry (Flat Sample)", " => Absorption correction (AC), muR-eff =   0.5000",
        " => AC : Transmission geometry (STOE)"},
       {"Bragg-Brentano"}},
      {"Debye-Scherrer, cylinder", [](model::PCR_Model& m) {
         // The negative code selects the Debye-Scherrer line for X-rays, where plus 2 above
         // selects the flat-sample transmission line, so the sign of Ilo must survive any rework
         // of this choice.
         m.pattern(1).Ilo = -2;
         m.pattern(1).muR = 0.3f;
         m.pattern(1).Iabscor = 4;
       },
       {"    Debye-Scherrer Geometry (X-rays)",
        " => AC : Cylinder Debye-Scherrer (A.L. Lobanov & L. Alte da Veiga formula)"},
       {}},
      {"low-angle scale", [](model::PCR_Model& m) { m.pattern(1).Sent0 = 12.5f; },
       {instrument, " => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=   12.50"},
       {}},
      {"geometry code without a line", [](model::PCR_Model& m) { m.pattern(1).Ilo = 4; }, {instrument},
       {"Geometry", "geometry", "Flat plate"}},
      {"neutrons", [](model::PCR_Model& m) { m.pattern(1).Job = 1; }, {instrument}, {"Bragg-Brentano"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new run is built for each case because setup() alters the model; reusing one would carry
    // the changes of earlier cases into later ones.
    Setup_Run t(fixture("pbso4.pcr"));
    c.change(t.rc.Model);
    t.setup();
    const std::string out = t.file(".out");
    // The cursor moves past each match, so the lines have to come in the order of the list.
    // Putting a newline in front of the text means it must start a line, while anything may follow
    // it. After a match the cursor stands on the last matched character, so the newline that ends
    // that line can still serve as the start of the next match.
    std::size_t at = 0;
    for (const std::string& line : c.listed) {
      const std::size_t f = out.find("\n" + line, at);
      ASSERT_NE(f, std::string::npos) << "missing: \"" << line << "\"";
      at = f + line.size();
    }
    // Unlike the listed lines, these texts are searched for anywhere in the listing, including the
    // middle of a line.
    for (const std::string& text : c.absent) EXPECT_EQ(out.find(text), std::string::npos) << text;
  }
}

// The lines after a pattern's global parameters, by background model, kind
// of abscissa and microabsorption: the whole block as listed.
TEST(Setup, MicroabsorptionBackgroundAndConversionLines) {
  // Here listed is the complete output of the routine and is compared for equality, so an extra
  // blank line or an unexpected block fails the case too.
  struct Case {
    const char* name;
    std::function<void(model::Pattern_Record&)> change;
    std::string listed;
  };
  // Both values are zero because the loop below clears SyCos and SySin in each case. The
  // time-of-flight case expects no such lines, so they go with the kind of abscissa and not with
  // the background model.
  const std::string shifts =
      " => Displacement peak-shift parameter and code:     0.00    0.00\n"
      " => Transparency peak-shift parameter and code:     0.00    0.00\n";
  // Each coefficient and its code equal their own position, 1 to 6, so a coefficient that is
  // shifted, swapped or dropped can be seen straight from the printed row.
  const std::string poly =
      " => Background parameters and codes ==>\n"
      " => Origin of polynomial at 2theta/TOF/E(KeV):   40.000  \n"
      " 0.10000E+01 0.20000E+01 0.30000E+01 0.40000E+01 0.50000E+01 0.60000E+01\n"
      "        1.00        2.00        3.00        4.00        5.00        6.00\n";
  const std::vector<Case> cases = {
      {"polynomial", [](model::Pattern_Record&) {}, poly + shifts},
      {"twelve-term polynomial (-3)",
       [](model::Pattern_Record& p) {
         // Magnitude and sign are stored apart, so the file's -3 is 3 with sign -1. It adds
         // coefficients 7 to 12 and their codes after the first six.
         p.Nba = 3;
         p.Nba_Sign = -1;
       },
       poly + "    7.00000        8.00000        9.00000        10.0000        11.0000        12.0000    \n" +
           "        7.00        8.00        9.00       10.00       11.00       12.00\n" + shifts},
      {"two points", [](model::Pattern_Record& p) { p.Nba = 2; }, shifts},
      {"Fourier filter (-2)",
       [](model::Pattern_Record& p) {
         // The same Nba with the sign left as read is the two-point case above, which prints only
         // the shift lines. With the sign at -1 it becomes the Fourier filter, and its window is
         // listed as well.
         p.Nba = 2;
         p.Nba_Sign = -1;
         p.FWINDOW = 12.5f;
       },
       " => Window for Fourier filtering :   12.50\n" + shifts},
      {"file background",
       [](model::Pattern_Record& p) { p.Nba = 1; },
       "\n => Background read from file and transformed according to:\n"
       "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b\n\n"
       " => Background coefficients a,b,c,d and codes ==>\n\n"
       "              1.000000    2.000000    3.000000    4.000000\n"
       "                  1.00        2.00        3.00        4.00\n" + shifts},
      {"microabsorption, time of flight",
       [](model::Pattern_Record& p) {
         p.Nba = 2;
         p.MORE = 1;
         p.Uni = 1;
         p.Bank_Angle = 145.0f;
         // The braces give value, code and parameter number. The number is read back from the slot
         // itself, so only the first two change.
         p.slot(model::Pattern_Slot::P0_mabs) = {0.5f, 31.0f, p.slot(model::Pattern_Slot::P0_mabs).number};
         p.slot(model::Pattern_Slot::Dtt1) = {7450.0f, 21.0f, p.slot(model::Pattern_Slot::Dtt1).number};
         p.slot(model::Pattern_Slot::Dtt2) = {-2.0f, 0.0f, p.slot(model::Pattern_Slot::Dtt2).number};
       },
       " => Microabsorption parameters P0,Cp,Tau:   0.5000   31.00  0.0000    0.00  0.0000    0.00\n"
       " => D-spacing to T.O.F. coefficient dtt1 and code:   7450.000    21.000\n"
       " => D-spacing to T.O.F. coefficient dtt2 and code:     -2.000     0.000\n"
       " => T.O.F. 2theta average detector angle      :    145.000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup_Run t(fixture("pbso4.pcr"));
    model::Pattern_Record& p = t.rc.Model.pattern(1);
    // All 24 background slots are filled, more than any case prints, so a routine that ran past
    // its own number of terms would show it in the output.
    for (int k = 1; k <= 24; ++k) p.background(k) = {static_cast<float>(k), static_cast<float>(k), p.background(k).number};
    // The shifts are cleared before change runs, so a case could still set its own values. Doing
    // it the other way round would wipe them.
    p.slot(model::Pattern_Slot::SyCos) = {0.0f, 0.0f, p.slot(model::Pattern_Slot::SyCos).number};
    p.slot(model::Pattern_Slot::SySin) = {0.0f, 0.0f, p.slot(model::Pattern_Slot::SySin).number};
    c.change(p);
    // The listing and summary channels are pointed at new files and the routine is called by
    // itself. Nothing else writes to them, which is what makes comparison with the whole file
    // possible.
    t.rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(t.dir.folder() + "lines.out", std::ios::out);
    t.rc.Channels[run::Summary_Channel] = std::make_shared<std::fstream>(t.dir.folder() + "lines.sum", std::ios::out);
    detail::Pattern_Model_Lines(t.rc, 1);
    // The streams are still open and buffered when the files are read back, so without these
    // flushes the comparison could see empty or partial text.
    t.rc.Channels[run::Listing_Channel]->flush();
    t.rc.Channels[run::Summary_Channel]->flush();
    EXPECT_EQ(t.dir.read("lines.out"), c.listed);
    // The summary gets less than the listing: one line for microabsorption, one for the Fourier
    // window, and otherwise nothing. File_Value joins magnitude and sign again, so 2 with sign -1
    // matches Fourier_Filter while the two-point case gives an empty summary.
    const std::string summary = p.MORE == 1 ? " => Microabsorption is refined\n"
                                : model::nba::File_Value(p.Nba, p.Nba_Sign) == model::nba::Fourier_Filter ? " => Window for Fourier filtering :   12.50\n"
                                                                 : "";
    EXPECT_EQ(t.dir.read("lines.sum"), summary);
  }
}

// Species listed in the control file: a coefficient line of its own, or
// (flag 2) the table's coefficients with the listed dispersion.  The atoms
// take the listed species of their type.
TEST(Setup, ListedScatteringFactorsReachTheAtoms) {
  std::string pcr = fixture("pbso4.pcr");
  // Flags of the pattern, four columns to a field. The sixth field is the number of listed
  // species, changed below from 0 to 2; the field width has to stay the same or the flags after it
  // would be misread.
  const std::string flags = "   0   5   1   0   0   0   1";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   0   5   1   0   0   2   1");
  const std::string refined = "      11    !Number of refined parameters";
  // The block goes in just before the line with the number of refined parameters. PB has flag 2
  // and so no line of coefficients, while S has flag 0 and is followed by its nine numbers; a
  // coefficient line after PB would put the reader out of step.
  pcr.insert(pcr.find(refined),
             "! Additional scattering factors for Pattern#  1\n"
             "PB     -4.00000    8.50000   2\n"
             "S       0.10000    0.20000   0\n"
             "     6.90000      1.40000      5.20000     22.20000      1.40000      0.25000      1.60000     56.20000      0.90000\n"
             "!\n");
  Setup_Run t(pcr);
  t.setup();
  const model::Pattern_Record& p = t.rc.Model.pattern(1);
  // Species are stored in file order from index 0, and their names are compared in lower case
  // although the file has PB and S.
  const auto& pb = p.Species[0];
  const auto& s = p.Species[1];
  EXPECT_EQ(pb.Name, "pb");
  EXPECT_FLOAT_EQ(pb.Dfp, -4.0f);
  EXPECT_FLOAT_EQ(pb.Dfpp, 8.5f);
  EXPECT_GT(pb.Coef[0], 10.0f);  // Pb's first Gaussian from the table
  EXPECT_EQ(s.Name, "s");
  EXPECT_FLOAT_EQ(s.Coef[0], 6.9f);
  // Pb and S take the listed species 1 and 2; O one of its own after them.
  EXPECT_EQ(p.Atom_Species[0][0], 1);
  // The first index of Atom_Species counts atoms from 0, but the value stored is a species number
  // counted from 1, so species 2 is p.Species[1].
  EXPECT_EQ(p.Atom_Species[1][0], 2);
  EXPECT_EQ(p.Atom_Species[2][0], 3);
}

// The control file with the listed species block in place of Nsc 0.
std::string with_species(int nsc, const std::string& block) {
  // The caller's block has to end with a newline and agree with nsc: the sign tells tables from
  // coefficients and the magnitude gives the number of species. The result is only text, so
  // nothing is checked until Setup_Run reads it.
  std::string pcr = fixture("pbso4.pcr");
  const std::string flags = "   0   5   1   0   0   0   1";
  // The (I4) format keeps the field four columns wide for a negative number as well: 1 becomes
  // three blanks and 1, and -2 becomes two blanks and -2.
  pcr.replace(pcr.find(flags), flags.size(), "   0   5   1   0   0" + orbelin::text::Write_Formatted("(I4)", {nsc}) + "   1");
  const std::string refined = "      11    !Number of refined parameters";
  pcr.insert(pcr.find(refined), "! Additional scattering factors for Pattern#  1\n" + block + "!\n");
  return pcr;
}

// Factors given as tables are listed point by point in place of the
// coefficients; an electron pattern explains the Mott formula and lists (and
// uses) no dispersion; with tables it lists the tables only.
TEST(Setup, TabulatedFactorsAndElectronLines) {
  // Each table ends with a row that starts at -100.0. That row is a terminator and does not appear
  // in the expected listing. The table of S holds nothing else, which covers a species without
  // points: its heading is printed with no rows under it.
  const std::string tables =
      "PB     -4.00000    8.50000   0\n"
      "   100.0   80.0\n   200.0   60.5\n   350.0   41.25\n  -100.0    0.0\n"
      "S       0.10000    0.20000   0\n"
      "  -100.0    0.0\n";
  const std::string coefficients =
      "S       0.10000    0.20000   0\n"
      "     6.90000      1.40000      5.20000     22.20000      1.40000      0.25000      1.60000     56.20000      0.90000\n";
  const std::string mott =
      " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2\n"
      "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  \n";
  // This text runs from the heading to the end of the second table, so it also fixes that the
  // terminator rows are left out and that a line with a single blank closes each table.
  const std::string table_list =
      " => Scattering factors ==>\n"
      "\n"
      "     *(Tables for Linear Interpolation)*\n"
      "\n"
      " => For pb Dfp= -4.000000 Dfpp=  8.500000\n"
      " =>  R*=1000/d       F(R*)   \n"
      "\n"
      "     100.00000      80.00000\n"
      "     200.00000      60.50000\n"
      "     350.00000      41.25000\n"
      " \n"
      " => For s Dfp=  0.100000 Dfpp=  0.200000\n"
      " =>  R*=1000/d       F(R*)   \n"
      "\n"
      " \n";
  // block is a reference, so it has to name a string that lives as long as the cases do, as tables
  // and coefficients above do. A string literal would bind to a temporary and leave the member
  // dangling.
  struct Case {
    const char* name;
    int nsc;
    const std::string& block;
    bool electron;
    std::string listed;
    bool mott_lines;
    float dfp;
  };
  // The value 0.1 is the Dfp given for S. Electrons with coefficients set it to 0, while electrons
  // with tables keep 0.1 and print no Mott lines, so tables take precedence over the electron
  // handling.
  const std::vector<Case> cases = {
      {"tables", -2, tables, false, table_list, false, 0.1f},
      {"electron with coefficients", 1, coefficients, true,
       mott + " -> For s Dfp=  0.000000 Dfpp=  0.000000\n", true, 0.0f},
      {"electron with tables", -2, tables, true, table_list, false, 0.1f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup_Run t(with_species(c.nsc, c.block));
    if (c.electron) t.rc.Model.pattern(1).Job = 4;
    t.setup();
    const std::string out = t.file(".out");
    EXPECT_NE(out.find(c.listed), std::string::npos) << out.substr(out.find(" => Scattering factors"), 900);
    // Comparing the presence of the text with the flag checks both directions in one line: the
    // explanation is there when wanted and not there otherwise.
    EXPECT_EQ(out.find(" => Electron diffraction, scattering") != std::string::npos, c.mott_lines);
    const model::Pattern_Record& p = t.rc.Model.pattern(1);
    // This is the index of the last listed species, which is S in both blocks: -2 gives 1 and 1
    // gives 0.
    const int s = std::abs(c.nsc) - 1;
    EXPECT_FLOAT_EQ(p.Species[static_cast<std::size_t>(s)].Dfp, c.dfp);
    // The dispersion is checked in the listed species and also in Scatt, so a zero that reached
    // just one of the two would be caught.
    EXPECT_FLOAT_EQ(p.Scatt[static_cast<std::size_t>(s)].Value1, c.dfp);
  }
}

// The symmetry file (Sym 1) holds, for every atom, its site group with the
// symmetry element of each operator, the codewords the automatic
// constraints gave (Aut on) and its orbit.
TEST(Setup, SiteInformationOfTheAtoms) {
  // Pb sits at y = 0.25, and operator 2 sends y to -0.25 + 0.5 = 0.25, so that operator leaves the
  // atom in place. It is therefore listed with its mirror, and the multiplicity falls from 8 to 4.
  const std::string pb_mirror =
      "  -> Information on Atom: Pb     at position:    0.18770   0.25000   0.16700  Multiplicity:   4\n"
      "     List of symmetry operators and symmetry elements of the site point group:\n"
      "     Operator  2:  x,-y+1/2,z                    m x,1/4,z \n";
  const std::string pb_codes =
      "     Codes for atom coordinates  (Automatic Constraints):   71.0000    0.0000    0.0000\n"
      "     Codes for anisotropic betas (Automatic Constraints):    0.0000    0.0000    0.0000    0.0000    0.0000    0.0000\n";
  // Positions are brought back into the cell: operator 3 gives x = -0.1877, printed as 0.81230.
  // The text runs on into the heading of S, which proves that the orbit ends after four positions.
  const std::string pb_orbit =
      "\n"
      "     --> Complete orbit of the atom: Pb    \n"
      "\n"
      "         Pb(  1)     0.18770  0.25000  0.16700    x,y,z\n"
      "         Pb(  2)     0.68770  0.25000  0.33300    x+1/2,-y+1/2,-z+1/2\n"
      "         Pb(  3)     0.81230  0.75000  0.83300    -x,y+1/2,-z\n"
      "         Pb(  4)     0.31230  0.75000  0.66700    -x+1/2,-y,z+1/2\n"
      "\n"
      "  -> Information on Atom: S ";
  // In P -1 the same coordinates lie on no symmetry element, so the block says so and goes
  // straight to the orbit of two. No line of codes is expected, even though this case has the
  // automatic constraints on.
  const std::string pb_general =
      "  -> Information on Atom: Pb     at position:    0.18770   0.25000   0.16700  Multiplicity:   2\n"
      "     The above atom is in a general position (no constraints in atom positions)\n"
      "\n"
      "     --> Complete orbit of the atom: Pb    \n"
      "\n"
      "         Pb(  1)     0.18770  0.25000  0.16700    x,y,z\n"
      "         Pb(  2)     0.81230  0.75000  0.83300    -x,-y,-z\n";
  struct Case {
    const char* name;
    int sym;
    bool aut;
    const char* group;
    std::string listed;  // empty: no symmetry file
  };
  const std::vector<Case> cases = {
      {"mirror, automatic constraints", 1, true, "P n m a", pb_mirror + pb_codes + pb_orbit},
      {"mirror, no automatic constraints", 1, false, "P n m a", pb_mirror + pb_orbit},
      {"general position", 1, true, "P -1", pb_general},
      {"no symmetry file", 0, true, "P n m a", ""},
      {"symmetry file of the other kind", 2, true, "P n m a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pcr = fixture("pbso4.pcr");
    // The replacement may be shorter than the seven characters it takes out, as P -1 is; the rest
    // of the line then moves left.
    pcr.replace(pcr.find("P n m a"), 7, c.group);
    // Without the automatic constraints Pb's z is refined on its own.
    if (!c.aut) pcr.replace(pcr.find("71.00     0.00     0.00"), 23, "71.00     0.00    61.00");
    Setup_Run t(pcr);
    // Sym and Aut are set in the model that has already been read, and so override whatever the
    // control file says about them.
    t.rc.Model.Sym = c.sym;
    t.rc.Model.Aut = c.aut;
    t.setup();
    // An empty text stands for no atom blocks, which is not the same as no file: the symmetry file
    // may exist as long as it holds no atom information. The existence test comes first, so the
    // file is read only when it is there.
    if (c.listed.empty()) {
      const std::string path = t.dir.folder() + t.rc.Code + ".sym";
      EXPECT_TRUE(!std::filesystem::exists(path) || t.file(".sym").find("Information on Atom") == std::string::npos);
      continue;
    }
    const std::string sym = t.file(".sym");
    EXPECT_NE(sym.find(c.listed), std::string::npos) << sym.substr(sym.find("  -> Information"), 1200);
  }
}

// With ATZ given as 0.000, the set-up has to put in the mass of the cell content, 4 x 255.259 =
// 1021.04, and say so in the listing. The replacement text is padded to the eight characters of
// 1212.888, so the fields behind it do not move.
TEST(Setup, AtzBelowTwoIsReplacedByTheCellContent) {
  std::string pcr = fixture("pbso4.pcr");
  pcr.replace(pcr.find("1212.888"), 8, "   0.000");
  Setup_Run t(pcr);
  t.setup();
  EXPECT_NEAR(t.rc.Model.phase(1).ATZ, 4 * (207.2 + 32.06 + 15.999), 0.5);
  EXPECT_NE(t.file(".out").find(" => The suggested value of ATZ is"), std::string::npos);
}

// Every check that ends the set-up, with the text it shows.
TEST(Setup, ChecksThatStopTheRun) {
  // change receives the whole run and not just the model, because some checks depend on the array
  // limits in Dims or on files in the run's folder.
  struct Case {
    const char* name;
    std::function<void(Setup_Run&)> change;
    const char* text;
  };
  // The two MaxPOINT cases lie on either side of the point count. A limit of 7000 is already too
  // small for the 7001 points, while 7003 holds the points but leaves no room for the 398
  // reflections, so it reaches the later message.
  const std::vector<Case> cases = {
      {"job above 4", [](Setup_Run& t) { t.rc.Model.pattern(1).Job = 5; }, " Invalid JOBTYP"},
      {"Monte Carlo without limits", [](Setup_Run& t) { t.rc.Model.Cry = 2; },
       "Montecarlo search for 0 parameters???"},
      {"annealing without limits", [](Setup_Run& t) { t.rc.Model.Cry = 3; },
       "Simulated Annealing for 0 parameters???"},
      {"reflection source", [](Setup_Run& t) { t.rc.Model.phase_pattern(1, 1).Irf = 7; },
       " Illegal IRF value"},
      {"variable-scale profile matching without a list",
       [](Setup_Run& t) { t.rc.Model.phase(1).Jbt = 3; }, " Illegal JBT and IRF"},
      {"points beyond MaxPOINT", [](Setup_Run& t) { t.rc.Dims.MaxPOINT = 7000; },
       " Too many points"},
      {"points and reflections beyond MaxPOINT", [](Setup_Run& t) { t.rc.Dims.MaxPOINT = 7003; },
       " Too many reflections or too many points!"},
      {"Fourier filtering window",
       [](Setup_Run& t) {
         // Nba = 2 with sign -1 is the Fourier filter, and a window of 2000 is far too wide for
         // this pattern.
         auto& p = t.rc.Model.pattern(1);
         p.Nba = 2;
         p.Nba_Sign = -1;
         p.FWINDOW = 2000.0f;
         // Its starting background: the stop waits for the reflections.
         std::string bac = "flat\n";
         // One title line and then one value for each of the 7001 points.
         for (int i = 0; i < 7001; ++i) bac += "130.0\n";
         t.dir.write("run.bac", bac);
       },
       " You should diminish your maximum 2Theta/TOF/En !"},
      {"missing correction file", [](Setup_Run& t) { t.rc.Model.pattern(1).Cor = 1; },
       " => Error opening file:"},
      {"missing background file",
       [](Setup_Run& t) {
         // No run.bac is written in this case, so the set-up stops when it tries to open the file.
         t.rc.Model.pattern(1).Nba = 1;
         t.rc.Model.pattern(1).Nba_Sign = 1;
       },
       " => Error opening a BAC-file:"},
      {"background file written over the background read",
       [](Setup_Run& t) {
         // There is no background file here either, yet the expected message is about Ppl, so the
         // conflict has to be found before the file is opened.
         t.rc.Model.pattern(1).Nba = 1;
         t.rc.Model.pattern(1).Nba_Sign = 1;
         t.rc.Model.pattern(1).Ppl = 3;
       },
       " => Pattern 1: Ppl = 3 writes the pattern's .bac file, which is its input background here"},
      {"polynomial origin at zero", [](Setup_Run& t) { t.rc.Model.pattern(1).Bkpos = 0.0f; },
       " Bkpos must not be zero"},
      {"empty first site", [](Setup_Run& t) { t.rc.Model.atom(1).P(model::Atom_Column::Occ) = 0.0f; },
       " First site with zero occupancy"},
      {"calculated pattern without a step",
       [](Setup_Run& t) {
         // Job 2 calculates its grid from Thmin, Step and Thmax, and a step of zero gives no
         // usable number of points.
         t.rc.Model.pattern(1).Job = 2;
         t.rc.Model.pattern(1).Step = 0.0f;
       },
       " Invalid range or step of a calculated pattern"},
      {"model no kernel calculates", [](Setup_Run& t) { t.rc.Model.phase(1).Jbt = 7; },
       " Not available: phase 1 with Jbt = 7"},
      {"modulated phase in Laue data",
       [](Setup_Run& t) {
         // Jbt, Int and Uni are set together because the stop concerns the combination: a
         // modulated phase inside a Laue pattern.
         t.rc.Model.phase(1).Jbt = 15;
         t.rc.Model.pattern(1).Int = true;
         t.rc.Model.pattern(1).Uni = 10;
       },
       " Not available: phase 1 with Jbt = 15 in the Laue pattern 1 (modulated phases)"},
      {"time of flight without its constant Dtt1",
       [](Setup_Run& t) {
         // Npr changes along with Uni here. The last case sets Npr = 9 alone and expects the stop
         // about the pattern calculation instead, so this pair has to get as far as the check of
         // Dtt1.
         t.rc.Model.pattern(1).Uni = 1;
         t.rc.Model.phase_pattern(1, 1).Npr = 9;
       },
       " Value out of range: the time-of-flight constant Dtt1 of pattern 1"},
      {"energy-dispersive pattern with a negative Dtt1",
       [](Setup_Run& t) {
         t.rc.Model.pattern(1).Uni = 2;
         t.rc.Model.pattern(1).Eff_Dtt1 = -3.0f;
       },
       " Value out of range: the energy constant Dtt1 of pattern 1"},
      {"profile code the calculation does not have",
       [](Setup_Run& t) { t.rc.Model.phase_pattern(1, 1).Npr = 9; },
       " Not available: the pattern calculation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup_Run t(fixture("pbso4.pcr"));
    c.change(t);
    // The text of the stop is matched in part only, so messages may add detail around it. On
    // failure the whole console text is printed to show which check spoke instead.
    EXPECT_NE(t.stops().find(c.text), std::string::npos) << t.out.str();
  }
}

// A problem larger than a dynamic limit is refused with the line that names
// the key to raise in quorvane.dim and the size the problem needs: the point
// arrays hold the 7001 points and the 398 reflections (and one more row),
// however short of them the limit falls; the reflections of two wavelengths
// fill their 398 rows.
TEST(Setup, RefusalPastADynamicLimitNamesTheDimensionFile) {
  struct Case {
    const char* name;
    std::function<void(Setup_Run&)> change;
    const char* text;
  };
  // The size needed is 7001 + 398 + 1 = 7400 for both point cases. A limit of 7000 fails before
  // there is room for any reflection, yet the advice must still count them, otherwise the user
  // would raise the limit and be refused a second time.
  const std::vector<Case> cases = {
      {"points", [](Setup_Run& t) { t.rc.Dims.MaxPOINT = 7000; },
       " To overcome this problem increase MaxPOINT to at least 7400 in quorvane.dim"},
      {"points and reflections", [](Setup_Run& t) { t.rc.Dims.MaxPOINT = 7003; },
       " To overcome this problem increase MaxPOINT to at least 7400 in quorvane.dim"},
      {"reflections", [](Setup_Run& t) { t.rc.Dims.MaxREFLX = 20; },
       " To overcome this problem increase MaxREFLX to at least 398 in quorvane.dim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup_Run t(fixture("pbso4.pcr"));
    c.change(t);
    EXPECT_NE(t.stops().find(c.text), std::string::npos) << t.out.str();
  }
}

TEST(Setup, ParameterNumberCarriedByNoCodewordIsAHole) {
  // Numbers as given (no automatic numbering), 8 carried by no codeword.
  std::string pcr = fixture("pbso4.pcr");
  // The last of the three flags goes from 1 to 0, which turns off the automatic numbering. With it
  // on, the parameters would be numbered afresh and the gap made below would disappear.
  pcr.replace(pcr.find("   0   0   1\n!"), 14, "   0   0   0\n!");
  // A codeword holds ten times the parameter number plus the multiplier, so 81.00 is parameter 8
  // and 121.00 is parameter 12, both with multiplier 1. Moving this one codeword leaves 8 unused
  // and goes past the count of 11.
  pcr.replace(pcr.find("   81.00"), 8, "  121.00");
  Setup_Run t(pcr);
  const std::string text = t.stops();
  EXPECT_NE(text.find(" => Hole in the matrix!, missing element:       8"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" Hole(s) in the Normal Matrix"), std::string::npos);
  // The listing words the same finding differently from the console, with the number running
  // straight into the next word, so the two strings cannot be shared.
  EXPECT_NE(
      t.file(".out").find(" => Hole in the matrix!, element   8in the Normal matrix is missing"),
      std::string::npos);
  // The number the hole went to is above the count: both are said.
  EXPECT_NE(text.find(" => Codeword 121.00 (Biso_Pb_ph1, line 38) numbers parameter 12, above the 11 of line 19"),
            std::string::npos);
}

// A calculated pattern needs no observed data: the grid comes from the range and step, (20 - 10) /
// 0.02 + 1 = 501 points, the last at 20. The set-up returns normally but leaves Complete false, so
// a caller has to read that flag and not take a normal return to mean that refinement can start.
TEST(Setup, CalculatedPatternEndsAfterThePreliminaries) {
  std::string pcr = fixture("pbso4.pcr");
  Setup_Run t(pcr);
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.Job = 2;
  p.Thmin = 10.0f;
  p.Step = 0.02f;
  p.Thmax = 20.0f;
  t.setup();
  EXPECT_EQ(p.NPTS, 501);
  EXPECT_FLOAT_EQ(t.rc.Arrays.TXV(501, 1), 20.0f);
  // The fixture asks for 10 cycles; a pattern that is only calculated is cut down to one.
  EXPECT_EQ(t.rc.Model.NCY, 1);
  EXPECT_FALSE(Setup_Data(t.rc).Complete);
  EXPECT_NE(t.out.str().find(" => End of preliminary calculations !"), std::string::npos);
  // The first test ends with the line about routine tasks. It must not appear here, because the
  // set-up leaves before it gets that far.
  EXPECT_EQ(t.file(".out").find("routine tasks"), std::string::npos);
}

TEST(Setup, RefinedWavelengthMovesBothLinesByOneFactor) {
  Setup_Run t(fixture("pbso4.pcr"));
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.slot(model::Pattern_Slot::Lambda) = {1.5420f, 1.0f, 0};
  // The ratio has to be taken before setup(), which overwrites both wavelengths through the model
  // that p refers to.
  const float ratio = p.Lambda2 / p.Lambda1;
  t.setup();
  EXPECT_FLOAT_EQ(p.Lambda1, 1.5420f);
  // The refined value replaces the first wavelength and the second follows in proportion: 1.5420 x
  // 1.54439 / 1.54056 is about 1.54583. Leaving Lambda2 at 1.54439 would change the spacing of the
  // two lines.
  EXPECT_NEAR(p.Lambda2 / p.Lambda1, ratio, 1e-6f);
  EXPECT_NE(t.file(".sum").find(" => Wavelength is refined"), std::string::npos);
}

TEST(Setup, InputFixesOfProfileParameters) {
  Setup_Run t(fixture("pbso4.pcr"));
  model::Phase_Pattern_Record& pp = t.rc.Model.phase_pattern(1, 1);
  pp.slot(model::Phase_Slot::Pref1) = {1.0f, 1.0f, 0};  // March-Dollase 1, refined
  // With profile 7 a negative X or Y is not accepted as a starting value. X = -0.01 is raised to
  // 0.001 with a message on the console, while Y = 0.02 is already positive and stays as it is.
  pp.Npr = 7;
  pp.slot(model::Phase_Slot::X).value = -0.01f;
  pp.slot(model::Phase_Slot::Y).value = 0.02f;
  t.setup();
  // A refined March-Dollase parameter that starts at exactly 1 is moved to 0.999 before the first
  // cycle.
  EXPECT_FLOAT_EQ(pp.slot(model::Phase_Slot::Pref1).value, 0.999f);
  EXPECT_FLOAT_EQ(pp.slot(model::Phase_Slot::X).value, 0.001f);
  EXPECT_FLOAT_EQ(pp.slot(model::Phase_Slot::Y).value, 0.02f);
  EXPECT_NE(t.out.str().find("Input X and/or Y parameters negative!"), std::string::npos);
}

// The source of a phase's reflections by its Irf and the pattern's flag:
// generated, read from its reflection file, read as integrated intensities,
// or none for a pattern left out of the run.
TEST(Setup, ReflectionSourceByIrfAndPatternFlag) {
  // The step's lines on the console: generating, reading a reflection
  // file, and looking for the file (of reflections or of intensities).
  const char* generate = " => Generating reflections for pattern:";
  const char* read = " => Reading reflections for pattern:";
  // The message gives the names that were tried, in order. Seeing it proves that a file was
  // wanted, since none is written in this test.
  const char* look = " => Error opening a (hkl)-file: run1.hkl,hkl1.hkl,pbso4.int";
  struct Case {
    int irf, flag;
    bool generated, read, looked;
  };
  // Irf 0 and -1 generate reflections and Irf 1 and -3 read them, but only while the flag is 1.
  // With the flag at 0, Irf 0 and 2 do nothing at all, whereas Irf 4 still looks for its file of
  // intensities and prints neither of the two progress lines.
  for (const Case c : {Case{0, 1, true, false, false}, Case{-1, 1, true, false, false},
                       Case{0, 0, false, false, false}, Case{1, 1, false, true, true},
                       Case{-3, 1, false, true, true}, Case{2, 0, false, false, false},
                       Case{4, 0, false, false, true}}) {
    SCOPED_TRACE("Irf " + std::to_string(c.irf) + " flag " + std::to_string(c.flag));
    Setup_Run t(fixture("pbso4.pcr"));
    t.rc.Model.phase_pattern(1, 1).Irf = c.irf;
    t.rc.Model.pattern(1).Flag = c.flag;
    // Only Program_Stop is caught, so any other exception still fails the test. The console text
    // up to the stop is kept, and that is all the checks below need.
    try {
      t.setup();
    } catch (const run::Program_Stop&) {
      // The reflection or intensity file is not there, or a pattern
      // without reflections fails a later check; the source was chosen
      // before.
    }
    const std::string out = t.out.str();
    EXPECT_EQ(out.find(generate) != std::string::npos, c.generated) << out;
    EXPECT_EQ(out.find(read) != std::string::npos, c.read) << out;
    EXPECT_EQ(out.find(look) != std::string::npos, c.looked) << out;
  }
}

TEST(Setup, BackgroundFileReadErrorNamesFileAndLine) {
  Setup_Run t(fixture("pbso4.pcr"));
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.Nba = 1;
  p.Nba_Sign = 1;
  t.dir.write("run.bac", "heading\n 10.0 11.0 12.0\n 13.0 x14 15.0\n");
  const std::string text = t.stops();
  EXPECT_NE(text.find("run.bac, line 3"), std::string::npos) << text;
  EXPECT_NE(text.find(" Error reading file *.BAC"), std::string::npos);
}

// The block of a Laue pattern: the files, the range, the fixed histogram
// read from its file (title, "XY" and comment lines skipped), the pseudo-
// spherical absorption and the efficiency without the polarisation line of
// neutron data.  An unreadable histogram line or file stops the run with
// its name.
TEST(Setup, LaueConditionsAndFixedHistogram) {
  // This test calls the Laue routine on a bare context with its own folder, without a control
  // file. Whatever the routine reads therefore has to be set by hand, and the same context serves
  // for the failing files further down.
  refine::testing::Test_Context t;
  refine::testing::Scratch_Folder dir;
  t.rc.Work_Folder = dir.path.string() + "/";
  t.open_listing((dir.path / "l.out").string());
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.Uni = 10;
  p.Job = 1;
  p.Intensity_Files = {"laue1.hkl", "laue2.hkl"};
  p.Thmin = 0.05f;
  p.Thmax = 0.6f;
  p.Delta_SinT_Lamb = 0.01f;
  p.Inc_Spect = 2;
  p.Histogram_File = "flux.his";
  p.Abs_Model = 2;
  p.Det_Eff = 1;
  // The index is one past the first absorption slot, so the value has to come out second in the
  // row: 0.00000 and then 0.50000.
  p.slot(model::Pattern_Slot::Laue_Abs + 1).value = 0.5f;
  // A title, a comment and an XYDATA line come before the numbers, and an indented TIT line stands
  // between two of them. Three points must remain, which shows that such lines are skipped
  // anywhere in the file and not just at its top.
  dir.write("flux.his", "TITLE spectrum\n! comment\nXYDATA\n 0.8 10.0\n 1.0 20.0\n   TIT again\n 1.4 15.0\n");
  detail::Integrated_Pattern_Conditions(t.rc, 1);
  expect_in_order(t.listing(),
                  {"\n => Number of Integrated intensity files to be read:    2\n", "      -> File #   1:laue1.hkl\n",
                   "      -> File #   2:laue2.hkl\n",
                   "\n => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.60000"
                   " reciprocal angstroms\n",
                   " => The width for indexing is Delta(sinTheta/Lambda):   0.01000 reciprocal angstroms\n",
                   "\n => Modelling of incident spectrum with FIXED Histogram\n",
                   "    The histogram is stored in file: flux.his\n",
                   "    It contains     3 points between Lambda_min =   0.80000 and lambda_max =   1.40000 angstroms\n",
                   "\n =>  Absorption Coefficients for pseudo-spherical correction \n     0.00000     0.50000",
                   "\n => Detector Efficiency correction coefficients and codes\n     0.00000"});
  EXPECT_EQ(t.listing().find("synchrotron polarisation"), std::string::npos);
  // The wavelengths of the histogram are kept in the pattern record, while its intensities go into
  // the background column of the pattern, as the next check shows.
  EXPECT_EQ(p.Histogram_Lambda, (std::vector<float>{0.8f, 1.0f, 1.4f}));
  EXPECT_FLOAT_EQ(t.rc.Arrays.BK(2, 1), 20.0f);
  // The reference wavelength is the middle of the range, (0.8 + 1.4) / 2 = 1.1. The mean of the
  // three points would be about 1.067, so the two cannot be mixed up here.
  EXPECT_FLOAT_EQ(p.Lambda_norm, 1.1f);
  // A value that cannot be read is reported with its line, while an empty file has no line to name
  // and gets a message of its own.
  for (const auto& [file, error] :
       std::vector<std::pair<std::string, std::string>>{{" 0.8 10.0\n 1.0 x\n", "flux.his, line 2"},
                                                        {"", "flux.his holds no point"}}) {
    dir.write("flux.his", file);
    EXPECT_THROW(detail::Integrated_Pattern_Conditions(t.rc, 1), run::Program_Stop);
    EXPECT_NE(t.text().find(error), std::string::npos) << t.text();
  }
  // More points than a pattern holds (MaxPOINT): refused at the first point
  // beyond, naming the file and the line.
  t.rc.Dims.MaxPOINT = 2;
  dir.write("flux.his", "TITLE spectrum\n 0.8 10.0\n 1.0 20.0\n 1.4 15.0\n");
  EXPECT_THROW(detail::Integrated_Pattern_Conditions(t.rc, 1), run::Program_Stop);
  EXPECT_NE(t.text().find(" The histogram file flux.his holds more than 2 points (line 4)"), std::string::npos)
      << t.text();
  // The stop has to come before the surplus point is stored; otherwise the list would already be
  // longer than the limit allows.
  EXPECT_LE(p.Histogram_Lambda.size(), 2u);
  p.Histogram_File = "missing.his";
  EXPECT_THROW(detail::Integrated_Pattern_Conditions(t.rc, 1), run::Program_Stop);
  EXPECT_NE(t.text().find("cannot be opened: missing.his"), std::string::npos);
}

// Columns go up as the wavelength goes down. The values 1.44 and 0.65 share column 4, so the
// choice works by ranges and not by an exact match with a tabulated line, and 0.5 falls beyond
// them into column 5. The fixture's 1.54056 gives the Anode_Index of 3 seen in the first test.
TEST(Setup, AnodeColumnByWavelength) {
  for (const auto& [lambda, column] : std::vector<std::pair<float, int>>{
           {2.3f, 1}, {1.94f, 2}, {1.5406f, 3}, {1.44f, 4}, {0.65f, 4}, {0.5f, 5}})
    EXPECT_EQ(Anode_Column(lambda), column) << lambda;
}

// The background of every point against numpy and scipy.
TEST(Setup, BackgroundModelsAgainstReference) {
  // Each line of the reference file is a model name, a count and that many values; blank lines and
  // lines starting with # are skipped. The names are the keys used below, so they have to agree
  // with those in the list of models.
  std::istringstream in(fixture("backgrounds.txt"));
  std::map<std::string, std::vector<float>> ref;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    int n = 0;
    s >> name >> n;
    std::vector<float> v(U(n));
    for (float& x : v) s >> x;
    ref[name] = v;
  }
  // nba and sign go straight into the pattern record, so the two together choose the formula: 6
  // with sign 1 is the linear model and 6 with sign -1 the spline.
  struct Model {
    const char* name;
    int nba, sign;
    std::vector<float> coefficients;
  };
  std::vector<float> poly = {120.0f, -8.0f,  3.0f,  1.5f,  -0.5f,  0.2f,
                             0.05f,  -0.02f, 0.01f, 30.0f, 200.0f, 500.0f};
  // The Debye model starts with the same 12 polynomial terms and adds 12 more, which fills all 24
  // background slots.
  std::vector<float> debye = poly;
  for (float v : {15.0f, -6.0f, 4.0f, 2.0f, 1.0f, 0.5f, 1.5f, 2.2f, 2.9f, 3.6f, 4.3f, 0.0f})
    debye.push_back(v);
  // Both series start with a constant term. The cosine gets 17 more terms of 5 / n, the Chebyshev
  // series 23 more with alternating sign, -4, 2, -1.333 and so on, so it reaches the full 24.
  std::vector<float> cosine = {100.0f}, cheb = {90.0f};
  for (int n = 1; n <= 17; ++n) cosine.push_back(5.0f / static_cast<float>(n));
  for (int n = 1; n <= 23; ++n) cheb.push_back((n % 2 ? -4.0f : 4.0f) / static_cast<float>(n));
  // Six heights to go with the six Bkg_Positions set below; the linear and spline models share
  // them, so their results differ only by the way of interpolating.
  const std::vector<float> heights = {200.0f, 150.0f, 130.0f, 140.0f, 120.0f, 100.0f};
  const std::vector<Model> models = {{"polynomial", 0, 1, poly}, {"debye", 1, -1, debye},
                                     {"cosine", 4, -1, cosine},  {"chebyshev", 5, -1, cheb},
                                     {"linear", 6, 1, heights},  {"spline", 6, -1, heights}};
  for (const Model& md : models) {
    SCOPED_TRACE(md.name);
    Setup_Run t(fixture("pbso4.pcr"));
    model::Pattern_Record& p = t.rc.Model.pattern(1);
    // The grid is set by hand because setup() is not called: 10 to 150 in steps of 1 gives 141
    // points. NPTS, Step and the abscissae filled in below have to agree.
    p.Thmin = 10.0f;
    p.Step = 1.0f;
    p.Thmax = 150.0f;
    p.NPTS = 141;
    p.Const_Step = 1;
    p.Lambda1 = 1.5406f;
    p.Bkpos = 40.0f;
    p.Nba = md.nba;
    p.Nba_Sign = md.sign;
    p.MORE = 0;
    p.Bkg_Positions = {12.0f, 30.0f, 55.0f, 80.0f, 110.0f, 140.0f};
    // All 24 slots are written, with zeros past the end of the model's own list. Otherwise
    // coefficients read from the fixture would remain in the unused slots.
    for (int k = 1; k <= 24; ++k)
      p.background(k).value =
          k <= static_cast<int>(md.coefficients.size()) ? md.coefficients[U(k - 1)] : 0.0f;
    for (int i = 1; i <= 141; ++i) t.rc.Arrays.TXV(U(i), 1) = 9.0f + static_cast<float>(i);
    // Since setup() does not run, the state that goes with the pattern is also given by hand
    // before the background is calculated.
    Setup_Data(t.rc).pattern(1).Bac_Background = false;
    Pattern_Background(t.rc, 1);
    const std::vector<float>& want = ref.at(md.name);
    // The tolerance is relative, 0.002 of the reference, but never below 0.002 itself: a value of
    // 120 may be off by 0.24. The floor keeps points where the background is close to zero from
    // asking for more than single precision can give.
    for (int i = 1; i <= 141; ++i)
      ASSERT_NEAR(t.rc.Arrays.BK(U(i), 1), want[U(i - 1)],
                  2e-3f * std::max(1.0f, std::abs(want[U(i - 1)])))
          << "point " << i;
  }
}

// y' = y / C with var(y') = var(y) / C^2 + y^2 var(C) / C^4: finite where
// the count is zero.
TEST(Setup, IntensityCorrectionPropagatesTheVariance) {
  // The correction is linear in the abscissa, C = a1 + a2 x, so C is 2.2 at x = 20 and 2.4 at x =
  // 40. The routine is called directly on two points, which keeps the result simple enough to work
  // out by hand.
  Setup_Run t(fixture("pbso4.pcr"));
  model::Pattern_Record& p = t.rc.Model.pattern(1);
  p.Cor = 2;
  p.NPTS = 2;
  p.Correction.Mark1 = 2;
  p.Correction.Mark2 = 1;
  p.Correction.Count = 2;
  p.Correction.Y[0] = 2.0f;   // a1
  p.Correction.Y[1] = 0.01f;  // a2
  p.Correction.X[0] = 0.1f;   // s1
  p.Correction.X[1] = 0.001f;
  auto& w = t.rc.Arrays;
  w.TXV(1, 1) = 20.0f;
  // A count of zero is the critical case: a formula based on relative errors would divide by y. In
  // the form used here the second term just vanishes, leaving 4 / 2.2^2 = 0.8264.
  w.Y(1, 1) = 0.0f;
  w.VAR(1, 1) = 4.0f;
  w.TXV(2, 1) = 40.0f;
  w.Y(2, 1) = 50.0f;
  w.VAR(2, 1) = 50.0f;
  Apply_Intensity_Correction(t.rc, 1);
  const double c1 = 2.0 + 0.01 * 20, c2 = 2.0 + 0.01 * 40;
  // The variance of C is s1^2 + s2^2 x^2 at x = 40, that is 0.01 + 0.000001 x 1600 = 0.0116.
  const double s2 = 0.01 + 1e-6 * 1600;
  EXPECT_NEAR(w.VAR(1, 1), 4.0 / (c1 * c1), 1e-5);
  EXPECT_FLOAT_EQ(w.Y(1, 1), 0.0f);
  // The two terms are 50 / 5.76 = 8.681 from the count and 2500 x 0.0116 / 33.178 = 0.874 from the
  // correction, about 9.555 together.
  EXPECT_NEAR(w.VAR(2, 1), 50.0 / (c2 * c2) + 2500.0 * s2 / std::pow(c2, 4), 1e-4);
  EXPECT_NEAR(w.Y(2, 1), 50.0 / c2, 1e-4);
}

// Box limits of a, and of beta of a monoclinic cell, as limits of the
// metric coefficients; a parameter shared by two patterns converts once.
TEST(Setup, CellLimitsBecomeOrderedMetricLimitsOnce) {
  // Two patterns refer to the same phase, and their cell slots carry the same parameter numbers 1
  // and 2. The loop over patterns therefore meets each limit twice, and a second conversion would
  // treat a metric coefficient of about 0.016 as if it were a length.
  refine::testing::Test_Context t(2, 1);
  model::PCR_Model& m = t.rc.Model;
  auto& w = t.rc.Arrays;
  for (int ip = 1; ip <= 2; ++ip) {
    auto& pp = m.phase_pattern(1, ip);
    pp.Phase_Cell = {8.0f, 5.0f, 4.0f, 90.0f, 97.0f, 90.0f};
    pp.slot(model::Phase_Slot::Cell_A).number = 1;
    pp.slot(model::Phase_Slot::Cell_E).number = 2;
  }
  m.Nre = 2;
  // ILI gives the parameter number of each limit, and VLIM1 and VLIM2 are addressed by that
  // number. Here the position and the number happen to be equal; the last part of the test uses
  // numbers 5 and 6 to tell them apart.
  w.ILI(1) = 1;
  w.ILI(2) = 2;
  w.VLIM1(1) = 7.9f;
  w.VLIM2(1) = 8.1f;
  w.VLIM1(2) = 95.0f;
  w.VLIM2(2) = 100.0f;
  ASSERT_TRUE(Convert_Cell_Limits(t.rc));
  // A = 1 / (a^2 sin^2 beta); E = 2 GR13 = -2 cos(beta) / (a c sin^2 beta).
  auto A = [](double a, double beta) {
    return 1.0 / (a * a * std::pow(std::sin(beta * M_PI / 180), 2));
  };
  auto E = [](double a, double beta) {
    const double b = beta * M_PI / 180;
    return -2.0 * std::cos(b) / (a * 4.0 * std::pow(std::sin(b), 2));
  };
  // The lower cell holds every lower limit, the upper cell every upper one.
  EXPECT_NEAR(w.VLIM1(1), std::min(A(7.9, 95), A(8.1, 100)), 1e-6);
  // A longer axis gives a smaller coefficient, so the ends change places: A(8.1, 100) = 0.01572 is
  // the lower limit and A(7.9, 95) = 0.01615 the upper. Without the reordering the allowed
  // interval would be empty.
  EXPECT_NEAR(w.VLIM2(1), std::max(A(7.9, 95), A(8.1, 100)), 1e-6);
  // This coefficient grows with beta, from about 0.00556 at the lower cell to 0.01105 at the upper
  // one, so its limits keep their order.
  EXPECT_NEAR(w.VLIM1(2), E(7.9, 95), 1e-6);
  EXPECT_NEAR(w.VLIM2(2), E(8.1, 100), 1e-6);
  EXPECT_LT(w.VLIM1(2), w.VLIM2(2));
  // The limits in angstroms and degrees are kept next to the converted ones, with the first index
  // running over the cell parameters and the second over low and high. The b axis has no limit and
  // is saved with its own value, 5.
  const auto& lim = m.phase(1).Cell_Limits_Saved;
  EXPECT_TRUE(m.phase(1).Cell_Limits_Kept);
  EXPECT_FLOAT_EQ(lim[0][0], 7.9f);
  EXPECT_FLOAT_EQ(lim[4][1], 100.0f);
  EXPECT_FLOAT_EQ(lim[1][0], 5.0f);
  // No cell parameter among the limits: nothing changes.
  w.ILI(1) = 5;
  w.ILI(2) = 6;
  w.VLIM1(5) = 1.0f;
  // The return value tells whether anything was converted, and an unrelated limit such as the 1.0
  // of parameter 5 has to come through unchanged.
  EXPECT_FALSE(Convert_Cell_Limits(t.rc));
  EXPECT_FLOAT_EQ(w.VLIM1(5), 1.0f);
}

TEST(Setup, CalculationModesOfRoutineTasks) {
  // Opt, profile code, Jtyp and strain model go in; mode is the number expected. With Opt off the
  // result is 0 even for profile 7, which gives 15 once Opt is on.
  struct Case {
    bool opt;
    int npr, jtyp, strain, mode;
  };
  // A strain model takes away part of the shortcut: profile 5 with Jtyp 1 drops from mode 1 to 0
  // when it is present, while profile 7 still keeps 10. Profile 9 gives 0 even with Opt on.
  for (const Case c : {Case{false, 7, 0, 0, 0}, Case{true, 7, 0, 0, 15}, Case{true, 5, 0, 0, 5},
                       Case{true, 5, 1, 0, 1}, Case{true, 5, 1, 1, 0}, Case{true, 7, 1, 1, 10},
                       Case{true, 9, 0, 0, 0}}) {
    Setup_Run t(fixture("pbso4.pcr"));
    model::PCR_Model& m = t.rc.Model;
    m.Opt = c.opt;
    m.phase_pattern(1, 1).Npr = c.npr;
    m.phase_pattern(1, 1).Jtyp = c.jtyp;
    m.phase(1).Strain_Model = c.strain;
    Set_Calculation_Modes(t.rc);
    // The mode is held both in the set-up state and in the model's pattern record, and the two
    // have to agree.
    EXPECT_EQ(Setup_Data(t.rc).pattern(1).Calc_Mode, c.mode)
        << c.npr << " " << c.jtyp << " " << c.strain;
    EXPECT_EQ(m.pattern(1).Calc_Mode, c.mode);
  }
}

}  // namespace
}  // namespace engine::setup

namespace engine::setup {
namespace {

// The headings of a magnetic phase's atom table by its description, and
// the multiple-cell matrix under the convention of its Jdi: no heading for
// a Shubnikov-group phase (Isy 2, listed elsewhere), no matrix for Jdi 3.
TEST(Setup, MagneticHeadingsAndMultipleCellMatrix) {
  struct Case {
    int jbt, isy, jdi;
    std::vector<std::string> heading;  // empty: none
    const char* convention;            // nullptr: no matrix
  };
  // The opening shared by the headings that start with four blanks after Atom; the conical heading
  // below has three. That is why the case without a heading searches for both spellings.
  const std::string atom = " Atom    Ntyp   R-Mag          x         y         z         B      occ.   ";
  const char* it = "    International Tables convention :   (a',b',c') = (a, b, c) . M ";
  const char* transposed = "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ";
  const std::vector<std::string> cone = {
      " => Initial parameters ==>",
      " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
      "                            THETA       PHI       P11       P13       P14       P15       P12"};
  // The sign of Jdi selects the convention: 2 prints the matrix in the International Tables form,
  // -2 its transpose, and 0 or 3 no matrix at all. The heading depends on Jbt and Isy alone, as
  // the last case shows with a matrix but no heading.
  for (const Case& c :
       {Case{1, -2, 2,
             {" => Initial parameters (Ci-> Coefficients of basis vectors) ==>", atom + "    C1        C2        C3 ",
              "                              C4        C5        C6        C7        C8       C9     MagPhase"},
             it},
        Case{1, 0, -2,
             {" => Initial parameters ==>", atom + "   Mxr       Myr       Mzr",
              "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase"},
             transposed},
        Case{-1, 0, 3,
             {" => Initial parameters ==>", atom + "   Momr     Phir     Thetr",
              "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase"},
             nullptr},
        Case{5, 0, 0, cone, nullptr}, Case{-5, 0, 2, cone, it}, Case{1, 2, 2, {}, it}}) {
    SCOPED_TRACE(std::to_string(c.jbt) + " " + std::to_string(c.isy) + " " + std::to_string(c.jdi));
    testing::Setup_Run t(testing::fixture("pbso4.pcr"));
    model::Phase_Record& ph = t.rc.Model.phase(1);
    ph.Jbt = c.jbt;
    ph.Isy = c.isy;
    ph.Jdi = c.jdi;
    ph.Cell_Transform = {{{1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}}};
    // The shift is printed as the fourth column of the matrix rows, so each row has to pair with
    // its own component: 0.25, 0 and 0.5.
    ph.Origin_Shift = {0.25f, 0.0f, 0.5f};
    // The fixture is not a complete magnetic phase, so a later check may stop the run. That is
    // accepted, because the checks look only at what the listing holds by then.
    try {
      t.setup();
    } catch (const run::Program_Stop&) {
    }
    const std::string out = t.file(".out");
    if (c.heading.empty()) {
      EXPECT_EQ(out.find(atom), std::string::npos);
      EXPECT_EQ(out.find(" Atom   Ntyp   R-Mag"), std::string::npos);
    } else {
      // The block begins with an empty line and has to be followed directly by the row of Pb, so
      // an additional or missing heading line between them fails the case.
      std::string block = "\n";
      for (const std::string& line : c.heading) block += line + "\n";
      EXPECT_NE(out.find(block + " Pb     PB "), std::string::npos) << out.substr(0, 4000);
    }
    const std::string matrix = " => Transformation Matrix for Multiple Cell coordinate calculations: \n";
    if (c.convention == nullptr) {
      EXPECT_EQ(out.find(matrix), std::string::npos);
    } else {
      EXPECT_NE(out.find(matrix + c.convention + "\n"
                         "   1.0  -1.0   0.0 0.25000\n"
                         "   1.0   1.0   0.0 0.00000\n"
                         "   0.0   0.0   2.0 0.50000\n"),
                std::string::npos)
          << out.substr(0, 4000);
    }
  }
}

// A phase described by helices with propagation vectors, a multiple-cell
// matrix and soft constraints: its headings, atom table and matrix in the
// listing, the vector list with the opposites the reader added for Nvk -2
// (that of k = (1/2 0 0), its own opposite, not used) and the constraints in
// the listing and summary; no crystal atom table, composition or density
// for it.
TEST(Setup, MagneticPhaseReports) {
  // The control file is edited in two places that depend on each other: the vector count becomes
  // -2, and two vectors with their codes are put in before the next section. Changing one without
  // the other would put the reader out of step with the file.
  std::string pcr = testing::fixture("pbso4.pcr");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"       1212.888   0   5   0\n", "       1212.888  -2   5   0\n"},
        {"     0.00     0.00     0.00     0.00     0.00     0.00\n!  2Th1/TOF1",
         "     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "   0.5000000   0.0000000   0.0000000\n    0.000000    0.000000    0.000000\n"
         "   0.3333333   0.0000000   0.0000000\n   31.000000    0.000000    0.000000\n!  2Th1/TOF1"}}) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  }
  testing::Setup_Run t(pcr);
  model::Phase_Record& ph = t.rc.Model.phase(1);
  // Reading has already turned the -2 into 4: the two given vectors and then their opposites, in
  // the same order. The checks at the end rely on this, with entry 3 the opposite of entry 1 and
  // entry 4 that of entry 2.
  ASSERT_EQ(ph.Nvk, 4);
  // The phase type, the matrix and the constraints are set after reading, so the control file does
  // not need sections for them.
  ph.Jbt = -1;
  ph.Hel = 2;
  ph.Jdi = -2;
  ph.Cell_Transform = {{{2.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
  ph.Origin_Shift = {0.5f, 0.0f, 0.0f};
  // A negative Symop with a translation makes the listing print the operation applied to the
  // second atom, while the summary only points to the listing for it. The two expected texts
  // therefore differ by these lines.
  model::Soft_Distance d;
  d.Label1 = "Pb";
  d.Label2 = "S";
  d.Symop = -26;
  d.Translation = {0.0f, 0.0f, 1.0f};
  d.Distance = 3.1f;
  d.Sigma = 0.01f;
  ph.Distances = {d};
  ph.Moments = {model::Soft_Moment{"Pb", 4.5f, 0.1f}};
  try {
    t.setup();
  } catch (const run::Program_Stop&) {
  }
  const std::string out = t.file(".out"), sum = t.file(".sum");
  for (const char* line :
       {"\n => Initial parameters ==>\n"
        " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi\n"
        "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase\n"
        " Pb     PB        0   0    0.18770   0.25000   0.16700   1.36000   0.50000   0.00000   0.00000   0.00000\n"
        "                 Codes:      71.00      0.00      0.00     81.00      0.00      0.00      0.00      0.00\n"
        "                           0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n",
        " => Transformation Matrix for Multiple Cell coordinate calculations: \n"
        "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  \n"
        "   2.0   0.0   0.0 0.50000\n",
        "\n => The list of [K] vectors has been augmented with [-K]\n\n\n"
        " => Number of propagation vectors [K]+[-K] =   4 -> The effective number may be lower if some Ks are "
        "equivalent to -K\n"
        " => Vector [K]:   1  0.5000  0.0000  0.0000\n"
        "          Code:   1    0.00    0.00    0.00\n"
        " => Vector [K]:   2  0.3333  0.0000  0.0000\n"
        "          Code:   2   31.00    0.00    0.00\n"
        " => Vector [K]:   3 -0.5000  0.0000  0.0000 -> Not used (eq. to a previous k-vector)\n",
        "\n => Constraints on distances for phase  1\n\n"
        "    Distance between Pb   and S    is   3.10000 with standard error:   0.01000\n"
        " -> The following operation will be applied to the second atom:\n"
        "    ITnum  Rotation part       Associated Translation\n"
        "     (14) (   y,-x+y,-z) + {  0.0000  0.0000  1.0000}\n",
        "\n => Constraints on magnetic moments for phase  1\n\n"
        "    Moment of Pb is    4.500 with standard error:  0.10000\n\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_EQ(out.find("The density (volumic mass) of the compound"), std::string::npos);
  EXPECT_NE(sum.find(" => Constraints on distances for phase  1\n"
                     "    Distance between Pb   and S    is   3.10000 with standard error:   0.01000\n"
                     "    (See output file *.OUT for symmetry details)\n"
                     " => Constraints on magnetic moments for phase  1\n"
                     "    Moment of Pb is    4.500 with standard error:  0.10000\n\n"),
            std::string::npos)
      << sum;
  const Phase_Setup& ps = Setup_Data(t.rc).phase(1);
  // A vector is equivalent to its opposite when twice the vector is a whole reciprocal lattice
  // vector. For 1/2 that gives (1 0 0), so entries 1 and 3 are marked; for 1/3 it gives 2/3, so
  // entries 2 and 4 are not.
  EXPECT_EQ(ps.K_Equiv_MinusK, (std::vector<int>{1, 0, 1, 0}));
  // Only the repeated entry is dropped: -1/2 is the same as the first vector, whereas -1/3 is a
  // new one and stays in use.
  EXPECT_EQ(ps.K_Used, (std::vector<bool>{true, true, false, true}));
}

}  // namespace
}  // namespace engine::setup

namespace engine::setup {
namespace {

// Combined crystal and magnetic phases (|Jbt| 10) and modulated ones (15):
// the atom table with the parameter groups each N_t asks for (moments and
// betas of N_t 3, betas of N_t 2, the displacement waves of a modulated
// atom), the site multiplicity and occupancy ratio of a special position.
// With Sym 1 a combined phase's atoms get their site blocks on the symmetry
// file, as ordinary atoms do (the modulated table writes none).
TEST(Setup, CombinedPhaseAtomTables) {
  // The same atom is sent through both kinds of phase, and the parameter groups expected for Pb
  // are the same in both; the heading, the waves and the symmetry file differ.
  for (const int jbt : {10, 15}) {
    SCOPED_TRACE(jbt);
    testing::Setup_Run t(testing::fixture("pbso4.pcr"));
    model::PCR_Model& m = t.rc.Model;
    m.phase(1).Jbt = jbt;
    m.Sym = 1;
    model::Atom_Record& pb = m.atom(1);
    pb.N_t = 3;
    pb.Mag = 1;
    // Numbers 6 to 12 are the seven magnetic parameters and 13 to 18 the six betas. So 8 is
    // printed third in the magnetic row with its code 91 below it, and 13 comes first among the
    // betas.
    pb.P_at(8) = 2.5f;
    pb.C_at(8) = 91.0f;
    pb.P_at(13) = 0.004f;
    model::Atom_Record& s = m.atom(2);
    if (jbt == 15) {
      // One displacement wave on S. Its values are numbers 19 to 25, so 0.05 comes first in the
      // row and 0.25 last, and the pair 1 1 at the end of that row comes from Dep and Dvek.
      s.Nki = 1;
      s.Dep[0] = 1;
      s.Dvek[0] = 1;
      s.P_at(19) = 0.05f;
      s.P_at(25) = 0.25f;
      s.C_at(25) = 101.0f;
    }
    try {
      t.setup();
    } catch (const run::Program_Stop&) {
    }
    const std::string out = t.file(".out");
    // The two headings differ by the Spc column and by spacing, and the rows of Pb are aligned
    // differently as well, so the two texts have to be kept apart.
    const std::string head =
        jbt == 10
            ? " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult\n"
              " Pb     PB        1   0    0.18770   0.25000   0.16700   1.36000   0.50000       3    0    4\n"
            : " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult \n"
              " Pb     PB        1   0    0.18770   0.25000   0.16700   1.36000   0.50000   3   0    4\n";
    const std::string pb_groups =
        "                 Codes:      71.00      0.00      0.00     81.00      0.00\n"
        "                Mag Par    0.00000   0.00000   2.50000   0.00000   0.00000   0.00000   0.00000\n"
        "                 Codes:       0.00      0.00     91.00      0.00      0.00      0.00      0.00\n"
        "                 Betas:    0.00400   0.00000   0.00000   0.00000   0.00000   0.00000\n"
        "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00\n";
    EXPECT_NE(out.find("\n => Initial parameters ==>\n" + head + pb_groups), std::string::npos) << out.substr(0, 6000);
    if (jbt == 15) {
      EXPECT_NE(out.find("                 depla:    0.05000   0.00000   0.00000   0.00000   0.00000   0.00000"
                         "   0.25000   1   1\n"
                         "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00"
                         "    101.00\n"),
                std::string::npos);
    }
    EXPECT_EQ(Setup_Data(t.rc).Atom_Mult[0], 4);
    EXPECT_FLOAT_EQ(Setup_Data(t.rc).Occupancy_Ratio.at(0), 1.0f);
    const std::string sym = t.file(".sym");
    const std::string pb_site =
        "  -> Information on Atom: Pb     at position:    0.18770   0.25000   0.16700  Multiplicity:   4\n"
        "     List of symmetry operators and symmetry elements of the site point group:\n";
    // The block has to be present for type 10 and absent for type 15, although Sym is 1 in both.
    EXPECT_EQ(sym.find(pb_site) != std::string::npos, jbt == 10) << sym.substr(0, 1500);
  }
}

// A harmonic shell (SASH, N_t 4) in a combined phase lists its form-factor
// pairs and then its harmonics table, as in an ordinary phase.
TEST(Setup, CombinedPhaseListsAHarmonicShell) {
  testing::Setup_Run t(testing::fixture("pbso4.pcr"));
  model::PCR_Model& m = t.rc.Model;
  m.phase(1).Jbt = 10;
  model::Atom_Record& s = m.atom(2);
  s.Typ = "SASH";
  s.N_t = 4;
  // With N_t 4 the numbers from 19 on are form-factor parameters, the same positions that hold
  // displacement waves in the modulated case above. What a position means therefore depends on
  // N_t.
  s.P_at(19) = 1.5f;
  s.P_at(20) = 4.0f;
  model::Form_Factor_Table_Record r;
  r.Key = "klj";
  r.N = 2;
  // The listing shows the first two integers of each index as l and j, so these two entries appear
  // as 0 1 and 4 1. The row of O1 comes last in the expected order, so the table has to be printed
  // before the next atom.
  r.Index[0] = {0, 1, 0};
  r.Index[1] = {4, 1, 0};
  r.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  m.Form_Factor_Tables.push_back(r);
  s.Spc = 1;
  try {
    t.setup();
  } catch (const run::Program_Stop&) {
  }
  testing::expect_in_order(
      t.file(".out"),
      {" S      SASH", "                 Formf:    1.50000   4.00000   0.00000", "                 Formf: ",
       "  Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   2",
       "  Transformation matrix to local cartesian axes: ", "  Indices of Klj (l,j):   0  1    4  1  ", " O1     O"});
}

}  // namespace
}  // namespace engine::setup

namespace engine::setup {
namespace {

// The magnetic-domain contribution file: one file for the run, each call
// adding its header (matrices with their translations, populations, codes)
// and a label line that names every domain, 24 with chirality included.
TEST(Setup, MagneticDomainContributionHeader) {
  testing::Setup_Run t(testing::fixture("pbso4.pcr"));
  model::PCR_Model& m = t.rc.Model;
  // Domain_Set counts from 1 and 0-based storage follows, so set 1 is m.Domain_Sets[0].
  m.phase(1).Domain_Set = 1;
  model::Domain_Set& ds = m.Domain_Sets[0];
  ds.MagdomT = true;
  ds.Domains.assign(3, {});
  for (std::size_t d = 0; d < 3; ++d) {
    ds.Domains[d].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    ds.Domains[d].Population[0] = 0.25f * static_cast<float>(d + 1);
  }
  // Only the second domain gets a translation. It has to show up as 0.5000 in the last column of
  // that domain's first row and nowhere else in the header.
  ds.Domains[1].Tr = {0.5f, 0.0f, 0.0f};
  detail::Magnetic_Domain_Header(t.rc, 1);
  // The second call covers the largest header: chirality on, translations off and 24 domains, the
  // added ones being copies of the first. It goes to the same file, so the text of the first call
  // must still be there in front of it.
  ds.Chirality = true;
  ds.MagdomT = false;
  ds.Domains.resize(24, ds.Domains[0]);
  detail::Magnetic_Domain_Header(t.rc, 1);
  // The stream stays open for the run, so it has to be flushed before the file is read back.
  structure_factors::Magnetic_Domain_File(t.rc)->flush();
  const auto text = t.file("_mdom.hkl");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // The range of 21 lines built next would run past the end of the vector if the file were
  // shorter, so the test has to end here in that case.
  ASSERT_GE(lines.size(), 21u);
  const std::vector<std::string> first(lines.begin(), lines.begin() + 21);
  const std::string rule = "  " + std::string(85, '=');
  EXPECT_EQ(first, (std::vector<std::string>{
                       " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1",
                       " => Calculations displayed only for the first cycle",
                       "      Matrix of Magnetic Domain #: 1 -> Population:       0.2500  Code:      0.0000",
                       "                       1   0   0  0.0000", "                       0   1   0  0.0000",
                       "                       0   0   1  0.0000",
                       "      Matrix of Magnetic Domain #: 2 -> Population:       0.5000  Code:      0.0000",
                       "                       1   0   0  0.5000", "                       0   1   0  0.0000",
                       "                       0   0   1  0.0000",
                       "      Matrix of Magnetic Domain #: 3 -> Population:       0.7500  Code:      0.0000",
                       "                       1   0   0  0.0000", "                       0   1   0  0.0000",
                       "                       0   0   1  0.0000", "   ", rule,
                       "  = h      k      l      F2mag                  F2-for each domain                    =", rule,
                       std::string(31, ' ') + "      D: 1      D: 2      D: 3",
                       " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1",
                       " => Calculations displayed only for the first cycle"}));
  const std::string& labels = lines.back();
  // With chirality each of the 24 domains has two labels, so the line is 31 blanks plus 48 labels
  // of 10 characters, 511 in all. The last label uses its full width, five blanks and Ch:24.
  EXPECT_EQ(labels.size(), 31u + 48u * 10u);
  EXPECT_EQ(labels.substr(labels.size() - 10), "     Ch:24");
  EXPECT_NE(text.find("  => Chirality domains are included for this phase\n"), std::string::npos);
}

}  // namespace
}  // namespace engine::setup
