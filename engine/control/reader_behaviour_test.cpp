// Behaviours of the reader that the fixtures do not show: warnings, the echo
// file, the console prompt, the layout rules of the head lines, the keyword
// limits and the linear restraints dropped on an unreadable line.
#include <gtest/gtest.h>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control {
namespace {

using testing::Control_File;
using testing::Reader_Context;
using namespace engine::run;
using namespace engine::model;

// Runs one reading in its constructor and keeps the folder, context and captured output for the
// checks. The folder is declared before the context, so it is destroyed after it and the context's
// folder outlives every use. A test that must put further files in the folder or feed console
// input first cannot use this struct and builds a Reader_Context itself.
struct Read_Result {
  run::testing::Scratch_Folder dir;
  std::unique_ptr<Reader_Context> c;
  explicit Read_Result(const std::string& text, std::optional<int> option = std::nullopt,
                       int sequential = 0, Read_For use = Read_For::Run) {
    // Written before the context exists, so the data file named below is already in the folder
    // when the reading starts.
    dir.write("phase.dat", "10 0.02 120\n");
    c = std::make_unique<Reader_Context>(dir.folder());
    // Messages name the control file after this value: the space-group test expects "file
    // behaviour.pcr".
    c->rc.Code = "behaviour";
    c->rc.Sequential_Mode = sequential;
    // A sequential run without its own names takes the data file of pattern 1.
    c->rc.Data_File[0] = "phase";
    c->rc.Data_Ext[0] = ".dat";
    Read_PCR_Text(c->rc, text, option, use);
  }
  const PCR_Model& m() const { return c->rc.Model; }
  // Returns everything printed since the context was made, so comparing it with a full text also
  // proves that nothing else was written.
  std::string out() const { return c->out.str(); }
};

// Fe1 breaks each of the four limits and O1 stays just inside: x 1.25 warns but 1.2 does not, and
// -1.5 warns for the temperature factor and the occupation where -0.5 does not. The anisotropic
// value 0.50010 is over 0.5. All four are warnings only, so the error code must remain 0.
TEST(ReaderWarnings, AtomChecksWriteTheirLines) {
  Control_File f;
  f.atoms =
      "Fe1    FE     1.25000  0.20000  0.30000 -1.50000  -1.50000   0   0   2    0\n"
      "                  0.00     0.00     0.00     0.00      0.00\n"
      "     0.50000  0.50010  0.00000  0.00000  0.00000  0.00000\n"
      "        0.00     0.00     0.00     0.00     0.00     0.00\n"
      "O1     O      1.20000  0.50000  0.50000 -0.50000  -0.50000   0   0   0    0\n"
      "                  0.00     0.00     0.00     0.00      0.00";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  EXPECT_EQ(r.out(),
            " =>  Warning!!, Fractional coordidate of atom Fe1    exceeds 1.2!\n"
            " =>  Warning!!, Isotropic temperature factor of atom Fe1    is strongly negative !\n"
            " =>  Warning!!, Occupation factor of atom Fe1    is negative !\n"
            " =>  Warning!!, Some anisotropic Beta of atom Fe1    exceeds 0.5!\n");
}

// The x of 1.25 that warns in the previous test is accepted here because LAYER_A 3 makes the phase
// a layered one with a supercell of order 3. The second reading reuses the same commands, so its
// warnings appear despite the layer.
TEST(ReaderWarnings, LayeredPhaseAndMagneticVariants) {
  Control_File f;
  f.commands = "COMMANDS\nLAYER_A 3\nEND COMMANDS";
  f.atoms = "Fe1    FE     1.25000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
            "                  0.00     0.00     0.00     0.00      0.00\n"
            "O1     O      0.50000  0.50000  0.50000  0.50000   1.00000   0   0   0    0\n"
            "                  0.00     0.00     0.00     0.00      0.00";
  Read_Result layered(f.text());
  ASSERT_EQ(layered.c->code(), 0) << layered.c->messages();
  EXPECT_EQ(layered.out(), "");
  EXPECT_EQ(layered.m().phase(1).Layer_Kind, 1);
  EXPECT_EQ(layered.m().phase(1).Supercell_Order, 3);

  // Jbt 10: "coordinate" whatever the layer, an occupation below 0 warns.
  f.phase_header = "   2   0   0  10   0   0   0           0.0000   0   0";
  // Co has z 1.5 and occupation -0.1. The occupation limit is stricter for this phase type: -0.1
  // already warns, while -0.5 passed for the atom O1 in the test before.
  f.atoms = "Co   MCO2    0  0   0.00000   0.00000   1.50000   0.40000  -0.10000    0    0\n"
            "                      0.00      0.00      0.00      0.00      0.00\n"
            "O1   O       0  0   0.50000   0.50000   0.50000   0.50000   1.00000    0    0\n"
            "                      0.00      0.00      0.00      0.00      0.00";
  Read_Result ten(f.text());
  ASSERT_EQ(ten.c->code(), 0) << ten.c->messages();
  EXPECT_EQ(ten.out(),
            " =>  Warning!!, Fractional coordinate of atom Co     exceeds 1.2!\n"
            " =>  Warning!!, Occupation factor of atom Co     is negative !\n");
}

// Compares the echo file with the control text itself, first for a complete reading and then for
// one that fails on an atom line. Each Read_Result has its own scratch folder, so the second echo
// cannot contain lines of the first.
TEST(ReaderEcho, WrittenOnEveryExitWithoutTheLinesSteppedBack) {
  Control_File f;
  f.title = "Echoed file PRINT_PCR";
  // The added comment line is expected in the echo too: the echo holds the lines of the file, not
  // just those that carry values.
  f.cycle = "  3  0.10  1.00  1.00  1.00  1.00\n!  a comment";
  Read_Result good(f.text());
  ASSERT_EQ(good.c->code(), 0) << good.c->messages();
  const std::string echo = good.dir.read("debug_PCR.lst");
  // Every line of the file once, in order: the lines read again after a step
  // back (the VARY and FIX tests) are not doubled.
  std::string expected;
  // The expected echo is rebuilt from the control text with trailing blanks removed and a newline
  // after each line, so the comparison ignores blanks at line ends in the source text.
  std::istringstream in(f.text());
  std::string line;
  while (std::getline(in, line)) expected += std::string(orbelin::text::Trim_Right(line)) + "\n";
  EXPECT_EQ(echo, expected);

  f.atoms = "Fe     FE     0.1x000";
  Read_Result bad(f.text());
  EXPECT_NE(bad.c->code(), 0);
  const std::string partial = bad.dir.read("debug_PCR.lst");
  // 22 is the length of the failing line with its newline. The echo must end with the line that
  // could not be read, which shows that it is written out on failure as well. An echo shorter than
  // 22 characters would make substr throw.
  EXPECT_EQ(partial.substr(partial.size() - 22), "Fe     FE     0.1x000\n");
}

// The context is built by hand because the console answer must be in place before the reading
// starts. The text stops after the WGHT line and the error code is not checked: only the prompt,
// the warning and the values set up to there matter.
TEST(ReaderHead, CompactLayoutAsksForTheDataFile) {
  const std::string text =
      "Compact\n   0   5   1   0   0   0   0   0   3   0   0   0   0   0   0   0   0   0   0\n"
      "WGHT   0.1  0.0  0.0  0.0  0.0  junk\n";
  run::testing::Scratch_Folder dir;
  Reader_Context c(dir.folder());
  c.rc.Code = "lab";
  c.in.str("scan.xy\n");
  Read_PCR_Text(c.rc, text);
  // The default offered in the prompt is the run's code, lab. The WGHT line holds five numbers and
  // then a word, so five of six values count as read, yet none of the five is kept: all six fall
  // back to their defaults.
  EXPECT_EQ(c.out.str(),
            "==> Give the name of data file (yy for yy.dat)\n"
            " =>                            (yy.uxd, or yy.acq)\n"
            " =>                  (<cr> =lab):\n"
            " => Warning: file lab.pcr, line 3 holds 5 of the 6 values of the WGHT line (w1 w2 w3 w4 w5 w6); the "
            "six take their defaults 0.1 0 0 0 0 0.3333333\n");
  // The answer is split at the dot, and the extension keeps the dot.
  EXPECT_EQ(c.rc.Data_File[0], "scan");
  EXPECT_EQ(c.rc.Data_Ext[0], ".xy");
  // An unreadable WGHT line of the compact layout starts from 0.1.
  EXPECT_FLOAT_EQ(c.rc.Arrays.WGHT(1).Values[0], 0.1f);
  EXPECT_FALSE(c.rc.Arrays.WGHT(1).Refined);
  EXPECT_TRUE(c.rc.Model.Single_Pattern_Form);

  // No console input is given this time, so the default from the prompt is taken: the code becomes
  // the file name and the extension stays empty.
  Reader_Context blank(dir.folder());
  blank.rc.Code = "lab";
  Read_PCR_Text(blank.rc, text);
  EXPECT_EQ(blank.rc.Data_File[0], "lab");
  EXPECT_EQ(blank.rc.Data_Ext[0], "");
}

TEST(ReaderHead, NpattKeywordAndWeights) {
  // "Npatt" in mixed case is not the keyword: the compact layout follows.
  Read_Result mixed("Mixed\nNpatt 2\n", std::nullopt);
  EXPECT_TRUE(mixed.m().Single_Pattern_Form);

  // Unreadable weights give 1 each; with no pattern flagged they stay.
  Control_File f;
  // Two patterns, neither flagged as contributing, with a weight line that cannot be read. The
  // sections given per pattern are doubled below to match the count of 2.
  f.head = "NPATT      2       0 0\nW_PAT   x\n";
  f.pattern += "\n" + f.pattern;
  f.data = "phase.dat\nphase.dat";
  f.out_pattern += "\n" + f.out_pattern;
  f.wavelength += "\n" + f.wavelength;
  f.range += "\n" + f.range;
  // Shift and background lines alternate by pattern, so this section cannot simply be doubled: it
  // holds shift 1, background 1 and shift 2, and the unchanged background section supplies the
  // last part.
  f.shift = f.shift + "\n" + f.background + "\n" + f.shift;
  f.contributions = " 1 0";
  Read_Result zero(f.text());
  ASSERT_EQ(zero.c->code(), 0) << zero.c->messages();
  EXPECT_FLOAT_EQ(zero.m().pattern(1).W_PAT, 1.0f);
  EXPECT_FLOAT_EQ(zero.m().pattern(2).W_PAT, 1.0f);
  // With both patterns flagged, the fallback weights of 1 are divided by their sum: 1 / (1 + 1) =
  // 0.5.
  f.head = "NPATT      2       1 1\nW_PAT   x\n";
  Read_Result halves(f.text());
  EXPECT_FLOAT_EQ(halves.m().pattern(2).W_PAT, 0.5f);
}

// One set of output options is read as a window run and as a sequential run. The window run
// changes Ls2 only when it is 0; the sequential run overrides the listings and plots whatever the
// file asks for.
TEST(ReaderHead, OptionAndSequentialRules) {
  Control_File f;
  // Ls2 is the fifth value of this line, here 0, so the 4 expected below can only come from the
  // reader.
  f.out_pattern = "   2   1   0   1   0   1   1  10   1   1   1";
  f.out = "   1   0   0  -1   1   0";
  Read_Result window(f.text(), 1);
  EXPECT_EQ(window.m().pattern(1).Ls2, 4);
  // -4 asks for the plot and the stop-file poll: a window run keeps it.
  Control_File polled = f;
  // A copy is changed, so that the sequential reading further down still starts from Ls2 0.
  polled.out_pattern = "   2   1   0   1  -4   1   1  10   1   1   1";
  Read_Result window_polled(polled.text(), 1);
  EXPECT_EQ(window_polled.m().pattern(1).Ls2, -4);
  Read_Result sequential(f.text(), std::nullopt, 1);
  ASSERT_EQ(sequential.c->code(), 0) << sequential.c->messages();
  const Pattern_Record& p = sequential.m().pattern(1);
  EXPECT_EQ(sequential.m().Rpa, -2);
  EXPECT_EQ(sequential.m().Pcr, 1);
  EXPECT_EQ(sequential.m().Mat, 0);
  // One sum stands for seven listing and plot options, several of which the file sets to 1 or 2.
  EXPECT_EQ(p.Ipr + p.Ppl + p.Ls1 + p.Ls3 + p.Hkl + p.Fou + p.Ana, 0);
  EXPECT_EQ(p.Ioc, 1);
  // The pattern to plot with Ls2 0 gets the live plot.
  EXPECT_EQ(p.Ls2, 4);
}

// A run fills in the live plot and the starting chi-square; the editor
// keeps what the file says.
TEST(ReaderHead, TheEditorKeepsWhatARunFillsIn) {
  Control_File f;
  f.out_pattern = "   2   1   0   1   0   1   1  10   1   1   1";
  Read_Result run(f.text());
  ASSERT_EQ(run.c->code(), 0) << run.c->messages();
  EXPECT_EQ(run.m().pattern(1).Ls2, 4);
  EXPECT_FLOAT_EQ(run.m().Current_Global_Chi2, 1.0e8f);
  // The option and the sequential mode are spelled out with their default values only to reach the
  // last argument.
  Read_Result edit(f.text(), std::nullopt, 0, Read_For::Edit);
  ASSERT_EQ(edit.c->code(), 0) << edit.c->messages();
  EXPECT_EQ(edit.m().pattern(1).Ls2, 0);
  // Compared exactly, because 0 is the mark for a file without an agreement line and not a
  // computed value.
  EXPECT_EQ(edit.m().Current_Global_Chi2, 0.0f);
  // The pattern to plot is the same as in a run; the editor merely leaves its Ls2 alone.
  EXPECT_EQ(edit.m().Pattern_To_Plot, 1);
  // An agreement line in the file is read by both.
  const std::string with_chi2 = "! Current global Chi2 (Bragg contrib.) =      3.142\n";
  std::string text = f.text();
  // Inserted after the first newline, so the agreement line directly follows the title.
  text.insert(text.find('\n') + 1, with_chi2);
  Read_Result edit_chi2(text, std::nullopt, 0, Read_For::Edit);
  EXPECT_FLOAT_EQ(edit_chi2.m().Current_Global_Chi2, 3.142f);
}

// Checks that a keyword sets the code of its slot to 1 and leaves the value as read: the ratio
// stays 0.45. The background slots start at 14, so Bck + 23 is slot 37 and Bck + 24 is the first
// one that back_30 must not touch, although its name suggests 30 terms.
TEST(ReaderPattern, VaryRatioAndBackgroundKeywordLimits) {
  Control_File f;
  f.wavelength = " 1.540560 1.544390  0.45000   40.000  8.0000  0.9100  0.0000    0.00    0.0000  0.0000\n"
                 "!\nVARY ratio back_30\n!";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  const Pattern_Record& p = r.m().pattern(1);
  EXPECT_FLOAT_EQ(p.slot(model::Pattern_Slot::Lambda_rat).value, 0.45f);
  EXPECT_FLOAT_EQ(p.slot(model::Pattern_Slot::Lambda_rat).code, 1.0f);
  // back_30 refines the 24 coefficients only: slot 37 is the last.
  EXPECT_FLOAT_EQ(p.slot(model::Pattern_Slot::Bck + 23).code, 1.0f);
  EXPECT_FLOAT_EQ(p.slot(model::Pattern_Slot::Bck + 24).code, 0.0f);
}

// VARY and FIX name the same keyword, and FIX must win: both background codes end at 0 and the
// pattern is not marked as having a refined background.
TEST(ReaderPattern, BackgroundKeywordInBothLinesEndsFixed) {
  Control_File f;
  // The third value, 2, announces two background points, given in the points section below. Their
  // codes sit in the slots from Bck on, and the coefficient lines are replaced by a bare comment
  // line.
  f.pattern = "   0   5   2   0   0   0   0   0   0   0   0   0   0   0";
  f.wavelength = " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000    0.00    0.0000  0.0000\n"
                 "!\nVARY backgd\nFIX backgd\n!";
  f.points = "   10.0   100.0   0.0\n   50.0   110.0   0.0";
  f.shift = "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0";
  f.background = "!";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  EXPECT_FLOAT_EQ(r.m().pattern(1).slot(model::Pattern_Slot::Bck).code, 0.0f);
  EXPECT_FLOAT_EQ(r.m().pattern(1).slot(model::Pattern_Slot::Bck + 1).code, 0.0f);
  EXPECT_FALSE(r.m().pattern(1).Bkg_Refined);
}

TEST(ReaderTail, UnreadableLinearRestraintStopsTheReadingNamingItsLine) {
  Control_File f;
  f.out = "   0   1   2   0   0   0";
  // The first restraint is complete. The second has a readable head line, but its term line is not
  // a number, so the failure falls on restraint 2 of 2.
  f.tail = "Sum    1   1.0   0.1\n  1.0000   4\nSecond 1 1.0 0.1\n  x";
  Read_Result r(f.text());
  EXPECT_NE(r.c->code(), 0);
  // The line number is looked up in the text, so a change to the base control file does not break
  // the expected message.
  const int line = testing::Line_Of(f.text(), "  x");
  const std::string messages = r.c->messages();
  EXPECT_NE(messages.find(" => Please check your input file at line: "), std::string::npos) << messages;
  EXPECT_NE(messages.find(" => Linear restraint 2 of the 2 (NLI) not read: unreadable line " + std::to_string(line) +
                          "\n"),
            std::string::npos)
      << messages;
  // The failure is reported through the error messages alone; nothing goes to the console.
  EXPECT_EQ(r.out(), "");
}

TEST(ReaderPhase, MagneticDomainsAndContent) {
  Control_File f;
  f.commands =
      "COMMANDS\nCONTENT FE 2 O 3\nMAGDOM  u,v,w,+1 : 0.6 0.4 11.0 21.0 TWIN\n"
      "MAGDOMT -x,-y,z: 0.4 0.6 0.0 0.0\nEND COMMANDS";
  f.phase_header = "   2   0   0   0   0   0   0           0.0000   0   1";
  f.more = "   0   0   0   0   0   0      2";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  const PCR_Model& m = r.m();
  ASSERT_EQ(m.Content.size(), 2u);
  EXPECT_EQ(m.Content[0].Symbol, "Fe");
  EXPECT_EQ(m.Content[1].Number, 3);
  EXPECT_TRUE(m.phase(1).Content_Given);
  // The phase refers to its domain set by a number counted from 1, so set 1 is element 0 of the
  // list.
  EXPECT_EQ(m.phase(1).Domain_Set, 1);
  const Domain_Set& d = m.Domain_Sets[0];
  ASSERT_EQ(d.Domains.size(), 2u);
  EXPECT_TRUE(d.Pairs);
  EXPECT_TRUE(d.Chirality);  // two populations per domain: the chirality domains enter
  EXPECT_TRUE(d.Twin);
  EXPECT_TRUE(d.MagdomT);
  EXPECT_FLOAT_EQ(d.Domains[0].Population[1], 0.4f);
  EXPECT_FLOAT_EQ(d.Domains[0].Code[1], 21.0f);
  // The -x of the second operator becomes -1 in the first row of its rotation matrix.
  EXPECT_EQ(d.Domains[1].Rot[0][0], -1);
  EXPECT_TRUE(m.Domains_Present);
}

// First, three operators are given for a body-centred group, and the second is the identity
// shifted by (1/2, 1/2, 1/2). The centring already supplies it, so two remain and the third moves
// up to index 1. Then more operators are given than the reader keeps.
TEST(ReaderPhase, CentredCopiesAndTooManyOperators) {
  Control_File f;
  f.phase_header = "   2   0   0   0   1   0   0           0.0000   0   0";
  f.space_group = "I m m m";
  f.symmetry = "   3   1   3   0\n"
               "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n"
               "   1   0   0    0.500000   0   1   0    0.500000   0   0   1    0.500000\n"
               "  -1   0   0    0.500000   0  -1   0    0.500000   0   0   1    0.500000";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  EXPECT_EQ(r.m().phase(1).Nsym, 2);  // the I copy of the identity is dropped
  EXPECT_EQ(r.m().phase(1).Operators[1].Rot_Code, 2);

  std::string ops = " 400   1   1   0\n";
  // These 400 operators are all the identity without a shift. They are not dropped as duplicates:
  // 384 are kept, the rest are cut off, and the reader warns without setting an error code.
  for (int i = 0; i < 400; ++i)
    ops += "   1   0   0    0.000000   0   1   0    0.000000   0   0   1    0.000000\n";
  f.space_group = "P m m m";
  // Removes the last newline, since the sections of the control file are set without one.
  f.symmetry = ops.substr(0, ops.size() - 1);
  Read_Result many(f.text());
  ASSERT_EQ(many.c->code(), 0) << many.c->messages();
  EXPECT_EQ(many.m().phase(1).Nsym, 384);
  EXPECT_EQ(many.out(),
            " =>  Warning!!, symmetry op. are possibly wrong!\n"
            " =>  Please, supply your own symmetry operators\n");
}

// Covers how the symbol line is interpreted: the note after the arrow is cut off and double blanks
// shrink to one, the word hall asks for a Hall symbol, a text missing from the Hermann-Mauguin
// tables is tried as a Hall symbol with a warning, and a text that fits neither ends with error
// code 100.
TEST(ReaderPhase, SpaceGroupLineRules) {
  Control_File f;
  f.space_group = "P  21/c      <--Space group symbol";
  f.phase_header = "   2   0   0   0   0   0   0           0.0000   0   0";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  EXPECT_EQ(r.m().phase(1).Symbol, "P 21/c");
  EXPECT_EQ(r.m().phase(1).Laue, 2);
  f.space_group = "hall -P 2ac 2n";
  Read_Result hall(f.text());
  ASSERT_EQ(hall.c->code(), 0) << hall.c->messages();
  EXPECT_EQ(hall.m().phase(1).Hall_Mark, 1);
  EXPECT_EQ(hall.m().phase(1).Nsym, 4);
  EXPECT_EQ(hall.out().find("read as a Hall symbol"), std::string::npos);  // asked for
  EXPECT_EQ(r.out().find("read as a Hall symbol"), std::string::npos);
  // A text no table holds as a Hermann-Mauguin symbol ("P 2 1", meant as
  // P 21) is read as a Hall symbol: the screen says so once, with the group.
  f.space_group = "P 2 1                    <--Space group symbol";
  Read_Result read_as_hall(f.text());
  ASSERT_EQ(read_as_hall.c->code(), 0) << read_as_hall.c->messages();
  const std::string said = " => Warning: file behaviour.pcr, line " + std::to_string(testing::Line_Of(f.text(), "P 2 1")) +
                           ": the space-group symbol \"P 2 1\" of phase 1 is no Hermann-Mauguin symbol of the "
                           "tables; it was read as a Hall symbol, which gives the group P 1 1 2 (No. 3)\n";
  EXPECT_EQ(read_as_hall.out(), said);
  f.space_group = "Q 1 2 3";
  Read_Result wrong(f.text());
  EXPECT_EQ(wrong.c->code(), 100);
  // 39 characters reach just past "Q 1 2 " in the message; what follows is left open.
  EXPECT_EQ(wrong.c->messages().substr(0, 39), " Error building the space group \"Q 1 2 ");
}

// Two atoms share the label L. The atoms are scanned in order: atom 1 matches L, atom 2 matches it
// again and replaces it because M has not been found yet, and atom 3 then closes the pair. The
// result is 2 and 3, not 1 and 3.
TEST(ReaderPhase, SoftConstraintLabelsResolveWithinThePhase) {
  Control_File f;
  f.phase_header = "   3   1   0   0   0   0   0           0.0000   0   0";
  f.atoms = "L      O      0.10000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
            "                  0.00     0.00     0.00     0.00      0.00\n"
            "L      O      0.20000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
            "                  0.00     0.00     0.00     0.00      0.00\n"
            "M      O      0.30000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
            "                  0.00     0.00     0.00     0.00      0.00";
  f.soft = "L    M      1    0.00000    0.00000    0.00000    2.00000    0.00000";
  Read_Result r(f.text());
  ASSERT_EQ(r.c->code(), 0) << r.c->messages();
  const Soft_Distance& d = r.m().phase(1).Distances[0];
  EXPECT_EQ(d.Atom1, 2);  // rematched while the other end was still open
  EXPECT_EQ(d.Atom2, 3);
  // The sigma in the file is 0 and is raised to 1.0e-5.
  EXPECT_FLOAT_EQ(d.Sigma, 1.0e-5f);
}

// The other tests pass the text in memory; this one goes through a real file. The caller must open
// it on channel 1 before Read_PCR_File, and the channel is still open afterwards.
TEST(ReaderFile, ReadsTheControlFileOpenOnChannelOne) {
  run::testing::Scratch_Folder dir;
  Control_File f;
  dir.write("phase.dat", "10 0.02 120\n");
  dir.write("lab.pcr", f.text());
  Reader_Context c(dir.folder());
  c.rc.Code = "lab";
  run::Open_Run_File(c.rc, 1, 0, 1);
  ASSERT_FALSE(c.rc.Engine_Error.flag);
  Read_PCR_File(c.rc);
  ASSERT_EQ(c.code(), 0) << c.messages();
  EXPECT_EQ(c.rc.Model.Title, "Base file for the checks");
  EXPECT_NE(run::Channel_Stream(c.rc, Control_Channel), nullptr);  // the control file stays open
  // An exact total, so a change in the memory counted for the run shows up here.
  EXPECT_EQ(c.rc.Memory_Total, 12506813);
}

}  // namespace
}  // namespace engine::control

namespace engine::control {
namespace {

// The resolution file and the control file disagree on purpose, so each check shows which one
// wins. The folder is filled by hand because inst.irf must exist before the reading starts.
TEST(ReaderResolution, FileValuesWinWhereTheFileGivesThem) {
  run::testing::Scratch_Folder dir;
  dir.write("phase.dat", "10 0.02 120\n");
  // The file's wavelengths, polarisation and range (the control file may
  // only raise its lower end), no Cthm.
  dir.write("inst.irf", "resolution\nWAVE 2.0 2.0 0.0\nTHRG 15.0 0.01 120.0\nRKK 0.9\n"
                        "0.0 0.0 0.01 0.0 0.02 0.0\n");
  Control_File f;
  // The ninth value, 1, tells the reader that a resolution file is named; it is 0 in the patterns
  // of the other tests that write this line out.
  f.pattern = "   0   5   0   0   0   0   0   0   1   0   0   0   0   0";
  f.resolution = "inst.irf";
  f.wavelength = " 1.000000 1.100000  0.30000   40.000  8.0000  0.5000  0.0000    0.00    0.7000  0.0000\n!";
  f.range = "    10.0000   0.020000   120.0000   0.000   0.000";
  Reader_Context c(dir.folder());
  Read_PCR_Text(c.rc, f.text());
  ASSERT_EQ(c.code(), 0) << c.messages();
  ASSERT_FALSE(c.rc.Engine_Error.flag) << c.rc.Engine_Error.message;
  EXPECT_TRUE(c.rc.Resolution[0].Gives_Wavelengths);
  const Pattern_Record& p = c.rc.Model.pattern(1);
  EXPECT_FLOAT_EQ(p.Lambda1, 2.0f);
  EXPECT_FLOAT_EQ(p.Rpolarz, 0.9f);
  EXPECT_FLOAT_EQ(p.Cthm, 0.5f);  // the file did not give Cthm
  // The control file starts at 10, below the 15 of the resolution file, and so cannot lower the
  // limit.
  EXPECT_FLOAT_EQ(p.Thmin, 15.0f);
  // The step is not taken from the resolution file, whose range line says 0.01.
  EXPECT_FLOAT_EQ(p.Step, 0.02f);
  EXPECT_EQ(p.Ioc, 1);
}

// A resolution file that the resolution reader cannot use stops the run
// while the control file is read, naming the file; the phases are not read.
TEST(ReaderResolution, ADamagedResolutionFileStopsTheReading) {
  run::testing::Scratch_Folder dir;
  dir.write("phase.dat", "10 0.02 120\n");
  dir.write("inst.irf", "resolution\nWAVE 2.0 2.0 0.0\n");  // no U V W X Y Z line
  Control_File f;
  f.pattern = "   0   5   0   0   0   0   0   0   1   0   0   0   0   0";
  f.resolution = "inst.irf";
  Reader_Context c(dir.folder());
  EXPECT_THROW(Read_PCR_Text(c.rc, f.text()), run::Program_Stop);
  EXPECT_NE(c.out.str().find("file inst.irf"), std::string::npos) << c.out.str();
  // The phase name is still empty, which proves that the stop came before the phases were reached.
  EXPECT_EQ(c.rc.Model.phase(1).Name, "");
}

}  // namespace
}  // namespace engine::control
