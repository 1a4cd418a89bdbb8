// The reader's checks and refusals: each row is a small control file made
// from a base file with one change, the error code, the line where the
// reading stopped and the message lines.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/control/control_file_test.h"
#include "engine/control/fixtures_test.h"
#include "engine/run/test_support_test.h"

namespace engine::control {
namespace {

using testing::Control_File;
using testing::Line_Of;
using testing::Reader_Context;

// One row of the tables below, filled by position, so the order of the members is part of every
// row: name, change, code, marker, messages, then the optional spr_file. A new member belongs at
// the end with a default, as spr_file has, or the rows stop matching their fields.
struct Check {
  const char* name;
  // Receives a fresh base file and edits it in place. Most rows overwrite the few fields needed to
  // reach one refusal. The rows that set raw supply a whole file text instead, mainly to make the
  // text end at a chosen point.
  std::function<void(Control_File&)> change;
  int code;
  // With nullptr the line number is not compared and a "{line}" in the messages stays as it is.
  // Otherwise the text must be long enough not to occur on an earlier line, because the first hit
  // is the one that counts.
  const char* line_marker;  // the reading stops on the first line holding it
  // Exact lines; a line ending in "*" is a prefix, "{line}" stands for the
  // number of the line where the reading stopped.
  std::vector<std::string> messages;
  // Left empty, no checks.spr is written at all, and ProfileIntensityFileMissing depends on that.
  std::string spr_file = {};  // written as checks.spr beside the control file
};

// GoogleTest finds this overload through the namespace of Check and prints the row's name in a
// failure. Without it the parameter would be shown as a dump of its bytes.
void PrintTo(const Check& c, std::ostream* os) { *os << c.name; }

// Has no state of its own; it ties the test body to the Check parameter so that both tables can be
// run through the same body.
class Checks : public ::testing::TestWithParam<Check> {};

// Builds the text from the changed base file, reads it in a scratch folder, then compares three
// results in turn: the code, the line in the shared error state and the report lines. The first
// two are EXPECTs, so a wrong code still shows which line and messages came out.
TEST_P(Checks, StopTheReadingWithTheirCodeLineAndMessages) {
  const Check& check = GetParam();
  Control_File f;
  check.change(f);
  // Kept in a variable because the reader and Line_Of must work on the same text; the expected
  // line number is counted in it after the change, so a row that adds lines needs no number
  // adjusted by hand.
  const std::string text = f.text();
  run::testing::Scratch_Folder dir;
  // Written for every row, before the reading. The raw rows name it as their data file and
  // HistogramFileMissing as its reflection file, so those rows get past the test for an existing
  // file and reach the refusal they are about.
  dir.write("phase.dat", "10 0.02 120\n");
  if (!check.spr_file.empty()) dir.write("checks.spr", check.spr_file);
  Reader_Context c(dir.folder());
  // This is the stem of checks.spr, the name written above and expected in the messages of the
  // profile intensity rows. Change them together, and set it before the reading starts.
  c.rc.Code = "checks";
  Read_PCR_Text(c.rc, text);
  EXPECT_EQ(c.code(), check.code) << c.messages();
  if (check.line_marker != nullptr) {
    EXPECT_EQ(orbelin::text::FreeFormat_Error.line_number, Line_Of(text, check.line_marker))
        << check.line_marker;
  }
  // A reference to the global error state that the reading has just filled, not a copy, so nothing
  // that reads another text may run before the comparisons below are done.
  const auto& st = orbelin::text::FreeFormat_Error;
  // An ASSERT because the loop indexes the report by the expected count; with another number of
  // lines the comparisons would be shifted or reach entries that were not reported. The count is
  // exact even where a line is only "*": that line must exist, whatever it says.
  ASSERT_EQ(st.report_count, static_cast<int>(check.messages.size())) << c.messages();
  for (std::size_t i = 0; i < check.messages.size(); ++i) {
    // A copy, since the placeholder is replaced in it and the row itself is const.
    std::string want = check.messages[i];
    // Replaces the first "{line}" only, six characters long, so a message can use it once. It
    // happens before the test for the star, so a prefix may hold the placeholder too.
    if (const std::size_t at = want.find("{line}"); at != std::string::npos && check.line_marker != nullptr)
      want.replace(at, 6, std::to_string(Line_Of(text, check.line_marker)));
    const std::string& got = st.report[i];
    // The test for an empty string has to come first, as back() on one is undefined.
    if (!want.empty() && want.back() == '*') {
      // Drops the star and compares that many characters. "*" alone leaves a length of 0 and
      // matches any line. A reported line shorter than the prefix is returned whole by substr and
      // fails the comparison without throwing.
      EXPECT_EQ(got.substr(0, want.size() - 1), want.substr(0, want.size() - 1));
    } else {
      EXPECT_EQ(got, want);
    }
  }
}

// Rows for the part-by-part checks of the reader. The codes differ by place and are compared
// exactly: a number that cannot be read gives 7, the end of the file in the run flags gives -1,
// and the other rows give -2 or 100. Rows about a limit go just past it where the message states
// it: 278 background points against 277, 31 excluded regions against 30.
const Check part_checks[] = {
    {"EmptyFile", [](Control_File& f) { f.raw = ""; }, -2, nullptr,
     {"  Error reading the *.PCR at the first line"}},
    {"DataFileMissing", [](Control_File& f) { f.data = "nofile.dat"; }, 100, "nofile.dat",
     {" The data file: nofile.dat does not exist! -> Pattern#  1"}},
    {"DataFileNameSplitAtTheLastDot", [](Control_File& f) { f.data = "./sub.dir/scan.v2.xy"; }, 100,
     "scan.v2", {" The data file: ./sub.dir/scan.v2.xy does not exist! -> Pattern#  1"}},
    {"ResolutionFileMissing",
     [](Control_File& f) {
       // The ninth number of the pattern line is 1, which makes the reader look for the name of a
       // resolution file; without it the absent name below would not be asked for.
       f.pattern = "   0   5   0   0   0   0   0   0   1   0   0   0   0   0";
       f.resolution = "absent.irf";
     },
     100, "absent.irf", {" The IRF file: absent.irf does not exist! -> Pattern#  1"}},
    {"TooManyBackgroundPoints",
     [](Control_File& f) { f.pattern = "   0   5 278   0   0   0   0   0   0   0   0   0   0   0"; }, 100,
     nullptr,
     {"         Number of backg. points/pattern: 278", " Maximum Number of backg. points/pattern: 277",
      " Too many background points "}},
    {"TooManyExcludedRegions",
     [](Control_File& f) { f.pattern = "   0   5   0  31   0   0   0   0   0   0   0   0   0   0"; }, 100,
     nullptr,
     {"          Number of excl. regions/pattern:   31", "  Maximum number of excl. regions/pattern:   30",
      " Too many excluded regions "}},
    {"EndOfFileInTheRunFlags",
     [](Control_File& f) { f.raw = "title\nNPATT      1       1\nW_PAT   1.000\n!Nph Dum\n"; }, -1,
     nullptr, {" => Non FATAL End of file !,  logical unit:    1"}},
    {"UnreadableNumber", [](Control_File& f) { f.cycle = "  3  0.1x  1.00  1.00  1.00  1.00"; }, 7,
     "0.1x", {" FindFMT: invalid character in a numeric field !", " '  3  0.1x  1.00  1.00  1.00  1.00'",
              "*", " => Please check your input file at line: *"}},
    {"ZeroWidthsWithoutResolutionFile",
     [](Control_File& f) {
       // All widths are zero, which is refused because this row gives no resolution file to take
       // them from.
       f.width = "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0";
     },
     100, "   0.000000   0.000000   0.000000   0.000000",
     {" Zero half-width parameters for phase 1 and NO resolution-file provided! ",
      " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y .."}},
    {"SixPreferredOrientationAxes",
     [](Control_File& f) {
       // The sixth number, 2, has the axes line read; the count of 6 on it is then above the
       // maximum of 5. The reading stops on that line, so no axis lines need to follow.
       f.pattern = "   0   5   0   0   0   2   0   0   0   0   0   0   0   0";
       f.profile_extra = "     6     0";
     },
     -2, "     6     0", {"  Maximum 5 preferred orientation directions"}},
    {"TooManyShiftConditions",
     [](Control_File& f) {
       // This line is used together with a 1 as the last number of the phase header, here and in
       // the other rows that fill it.
       f.more = "   0   0   0   1   0   0      0";
       f.phase_header = "   2   0   0   0   0   0   0           0.0000   0   1";
       // The count -11 stands on the first of these two lines, but the reading is expected to stop
       // on the second, so the line of codes has to be present and readable.
       f.profile_extra = "   0.00000   0.00000   0.00000     -11\n      0.00      0.00      0.00";
     },
     100, "      0.00      0.00      0.00", {" Too many shift conditions! "}},
    {"TooManyBackgroundProfiles",
     [](Control_File& f) {
       // The 2 at the end of the shift line goes with the extra line put in front of the
       // background points below. That line asks for 11 profiles and is refused itself, so the
       // points after it are not reached.
       f.shift = "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   2";
       f.background = "  11   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0\n" + f.background;
     },
     100, "  11   1.0", {" Too many profiles contributing to background of pattern#   1"}},
    {"TooManyCommandLines",
     [](Control_File& f) {
       f.commands = "COMMANDS\n";
       // Gives 21 commands where 20 are allowed. The expected line is END COMMANDS and not the
       // 21st command, so the count is judged once the block is closed; the closing line must stay
       // for this row to test that.
       for (int i = 0; i < 21; ++i) f.commands += "SAME O1 0.5\n";
       f.commands += "END COMMANDS";
     },
     100, "END COMMANDS", {" Too many command lines for Phase:   1 # limited to:  20"}},
    {"LayerWithoutSupercellOrder",
     [](Control_File& f) { f.commands = "   commands\nLAYER_B\nEND"; }, 100, "LAYER_B",
     {" Error reading the order of the supercell in layered structure. Phase:   1"}},
    {"MagneticDomainWithoutPopulation",
     [](Control_File& f) { f.commands = "COMMANDS\nMAGDOM u,v,w : 0.5\nEND"; }, 100, "MAGDOM",
     {" Error reading population of magnetic domains. Phase:   1 -> line {line}"}},
    {"IntensitiesWithoutAtoms",
     [](Control_File& f) {
       // No atoms are given in the header below, yet intensities are asked for. The refusal is
       // expected on the later line that holds the phase's pattern flags, not on the header where
       // the atom count stands.
       f.pattern = "   2   5   0   0   0   0   0   0   0   0   0   0   0   0";
       f.phase_header = "   0   0   0   2   0   0   0           0.0000   0   0";
     },
     100, "   0   5    0      0      0",
     {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1 and pattern # 1",
      "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "}},
    {"MagneticMatricesAboveEight",
     [](Control_File& f) {
       // Fourth header number 1 with nine matrices reaches the message on magnetic matrices.
       // ShiftMatricesAboveEight gives the same 9 with 15 in that place and gets the message on
       // atomic shifts, so the fourth number decides which limit speaks.
       f.phase_header = "   2   0   0   1   1   0   0           0.0000   0   0";
       f.symmetry = "   1   1   1   9";
     },
     100, "   1   1   1   9", {" Too many magnetic rotation matrices in phase  1"}},
    {"TimeReversalZero",
     [](Control_File& f) {
       f.phase_header = "   2   0   0  10   0   0   0           0.0000   0   0";
       // The words after the symbol are not part of the group: the message names it as P m m m.
       // Its 4 reduced operators and the centre need 5 signs.
       f.space_group = "P m m m              Magnetic symmetry below";
       // The third and the fifth sign are 0, where only +1 or -1 is accepted. The message tells
       // that the fifth belongs to the centre.
       f.symmetry = "   1   1   0   1   0";
     },
     100, "   1   1   0   1   0",
     {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators",
      " The group P m m m has 4 reduced operators and a centre: sign 5, the last, is the centre's"}},
    {"ShubnikovOperatorOfOneWord",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       // The keyword stands alone, so there is no operator to read. Two other rows go further
       // along the same line: "q,r,s,+1" fails in the operator, and "x,y,z,q" has a good operator
       // and fails in the time inversion, with a message of its own.
       f.symmetry = "   1   1   1   0\nSHUB";
     },
     100, "SHUB", {" Error in Shubnikov operator: SHUB, for phase:   1 -> line {line}"}},
    {"FewerBasisFunctionsThanAsked",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   1  -2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       // The last 2 asks for two basis functions, which need six numbers on BASR; three are given,
       // enough for one.
       f.symmetry = "   1   1   1   1   2\n   0   0\nSYMM x,y,z\nBASR  1 0 0";
     },
     100, "BASR", {" Error Reading BASR! ...less Basis Functions than asked. Phase:  1 -> line {line}"}},
    {"FewerImaginaryBasisFunctionsThanAsked",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   1  -2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       // The fourth number is -1 here instead of 1, so a BASI line is read after BASR. BASR is
       // complete with six numbers, which lets the reading pass it and stop on BASI, where three
       // are missing.
       f.symmetry = "   1   1   1  -1   2\n   0   0\nSYMM x,y,z\nBASR  1 0 0 0 1 0\nBASI  1 0 0";
     },
     100, "BASI", {" Error Reading BASI! ...less Basis Functions than asked. Phase:  1 -> line {line}"}},
    {"ShubnikovOperatorUnreadable",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       f.symmetry = "   1   1   1   0\nSHUB q,r,s,+1";
     },
     100, "SHUB q", {" Error in Shubnikov operator: SHUB q,r,s,+1, for phase:   1 -> line {line}"}},
    {"MagneticDomainOperatorUnreadable",
     [](Control_File& f) { f.commands = "COMMANDS\nMAGDOM q,r,s : 0.5 0.0\nEND"; }, 100, "MAGDOM",
     {" Error reading the operator of a magnetic domain. Phase:   1 -> line {line}", "*"}},
    {"NumberAfterTheThirdComponentOfAnOperator",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0  -1   0   0           0.0000   0   0";
       f.space_group = "P 1";
       // The operator itself is good; the 7 left over after the third component is what is
       // refused, and the message quotes it.
       f.symmetry = "   1   1   1   0\nSYMM -y+1/2,x+1/2,z+1/2  7";
     },
     100, "SYMM", {" Error in a symmetry operator of phase  1 -> line {line}",
                   " The operator -y+1/2,x+1/2,z+1/2  7 has \"7\" after its third component"}},
    {"FourthComponentOfAnOperator",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0  -1   0   0           0.0000   0   0";
       f.space_group = "P 1";
       // Blanks inside a component are allowed, as "z + 1/2" is read through. The text refused
       // starts at the comma, so the message quotes ", 1" and not just the number.
       f.symmetry = "   1   1   1   0\nSYMM x, y, z + 1/2, 1";
     },
     100, "SYMM", {" Error in a symmetry operator of phase  1 -> line {line}",
                   " The operator x, y, z + 1/2, 1 has \", 1\" after its third component"}},
    {"SingleVectorNotEquivalentToMinusK",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   1   0   0   0           0.0000   1   0";
       f.atoms = "Fe   MFE3  1  1 0.10000 0.20000 0.30000 0.50000  1.00000   3.500   0.000   0.000\n"
                 "                    0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00\n"
                 "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
                 "     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n"
                 "O1   O     0  0 0.50000 0.50000 0.50000 0.50000  1.00000   0.000   0.000   0.000\n"
                 "                    0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00\n"
                 "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
                 "     0.00    0.00    0.00    0.00    0.00    0.00     0.00";
       // With k = (1/3, 0, 0) the difference between k and -k is 2/3, not a whole number, so the
       // two are not equivalent and one vector is not enough. The helper magnetic() uses 1/2,
       // where the difference is 1, and so avoids this refusal.
       f.vectors = "   0.3333333   0.0000000   0.0000000\n    0.000000    0.000000    0.000000";
     },
     -2, "    0.000000    0.000000    0.000000",
     {"  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"}},
    {"UnknownSashKey",
     [](Control_File& f) {
       // The key kljm begins with the allowed klj, so the row also holds that a longer word is not
       // accepted for its first letters.
       f.atoms = "Fe     SASH   0.10000  0.20000  0.30000  0.50000   1.00000   0   0   4    0\n"
                 "                  0.00     0.00     0.00     0.00      0.00\n"
                 " 1 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                 "kljm  0  1 0 0 0 1 0 0 0 1\n"
                 "O1     O      0.50000  0.50000  0.50000  0.50000   1.00000   0   0   0    0\n"
                 "                  0.00     0.00     0.00     0.00      0.00";
     },
     100, "kljm", {" Error in the type of SASH! allowed types: ylmp or klj ! "}},
    {"NoVectorModes",
     [](Control_File& f) { f.phase_header = "   2   0   0   6   0   0   0           0.0000   0   0";
       f.atoms += "\nV_MODES    0"; },
     100, "V_MODES", {" Number of vector modes equal to ZERO ! "}},
    {"AmplitudeLineMissing",
     [](Control_File& f) { f.phase_header = "   2   0   0   6   0   0   0           0.0000   0   0";
       // Two amplitudes are asked for and the first one reads well. The second has zz in place of
       // its number, so the code is the 7 of an unreadable number and the last message gives the
       // amplitude being read, 2.
       f.atoms += "\nV_MODES    1\n   1  Fe      GM1+  0.0 0.0 1.0 1.0\nA_MODES    2    1 1\n      A1  0.1  0.0\n      A2  zz  0.0"; },
     7, "A2", {" FindFMT: invalid character in a numeric field !", "*", "*", "*",
               " Is the number of given amplitudes correct? Reading amplitude #      2"}},
    {"ProfileIntensityFileMissing",
     [](Control_File& f) {
       // The same simulated-annealing layout as annealing() below, with a cycle line of its own.
       // The row has no spr_file, so checks.spr does not exist when the reader wants it.
       f.run = "   1   0   0   0   3   0   0";
       f.out_pattern = "  -1   0   1   0   4   0   1  10   0   0   0";
       f.cycle = "  3  0.10  1.00  1.00  1.00  1.00";
       f.range = "";
       f.wavelength = "!";
       f.shift = "!";
       f.background = "!";
       f.scale = "    1.000       0.000       0.000       0.000       0.000       0.000";
       f.scale_codes = "     0.00        0.00        0.00        0.00        0.00        0.00";
       f.width = "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0";
       f.pref = "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
                "        0.00        0.00        0.00        0.00        0.00";
       f.tail = "   5.000   0.900   0.300       50      200        0\n     100       1       0       1       0\n"
                "       0       0";
     },
     100, "       0       0", {" Error reading the profile intensity file: checks.spr"}},
    {"ResolutionFileNameMissing",
     [](Control_File& f) {
       // The ninth flag asks for a resolution file, but after the data file name there is just a
       // comment line. The reader skips it, meets the end of the text and has no line for a marker
       // to name.
       f.raw = "title\nNPATT      1       1\nW_PAT   1.000\n   1   0   0   0   0   0   0\n"
               "   0   5   0   0   0   0   0   0   1   0   0   0   0   0\nphase.dat\n! only comments\n";
     },
     100, nullptr, {" Error reading the name of resolution file of pattern   1"}},
    {"SprFileNameMissing",
     [](Control_File& f) {
       // The first number of the last flag line is -2, which has the reader look for a line with
       // the name of the *.spr file; the text ends in a comment before one comes. The annealing
       // rows have -1 there and use checks.spr without such a line.
       f.raw = "title\nNPATT      1       1\nW_PAT   1.000\n   1   0   0   0   0   0   0\n"
               "   0   5   0   0   0   0   0   0   0   0   0   0   0   0\nphase.dat\n   0   1   0   0   0   0\n"
               "  -2   0   1   0   4   0   1  10   0   0   0\n!\n";
     },
     100, nullptr, {" Error reading the name of *.spr file of pattern   1"}},
    {"TooManyScatteringFactorPairs",
     [](Control_File& f) {
       f.pattern = "   0   5   0   0   1   0   0   0   0   0   0   0   0   0";
       f.scattering = "FE      0.10000    0.20000   1";
       // Sixty lines follow the header line of the scattering factors, which are read because the
       // fifth number of the pattern line is 1.
       for (int i = 0; i < 60; ++i) f.scattering += "\n  1.0 2.0 0.0 0 0 0 0 0 0";
     },
     100, nullptr, {" Too many scattering factor entries "}},
    {"PhaseNameMissing",
     [](Control_File& f) {
       const std::string t = Control_File{}.text();
       // The 9 is the length of the separator line with its line end, so the text stops right
       // where the phase name should begin. The base text must hold that line: a failed find gives
       // npos, and adding 9 to it wraps round to 8.
       f.raw = t.substr(0, t.find("!-------\n") + 9);
     },
     100, nullptr, {" Error reading the phase name in PCR file. Phase:   1"}},
    {"CommandBlockNotEnded",
     [](Control_File& f) {
       const std::string t = Control_File{}.text();
       // Keeps the text through the phase name, 11 characters with the line end, and opens a block
       // that the end of the text cuts off before any END.
       f.raw = t.substr(0, t.find("Base phase\n") + 11) + "COMMANDS\nCONTENT FE 1\n";
     },
     100, nullptr, {" Error reading the command lines of Phase:   1"}},
    {"SpaceGroupLineMissing",
     [](Control_File& f) {
       const std::string t = Control_File{}.text();
       // Cuts just before the first P m m m, so everything ahead of the space group stays in its
       // normal form.
       f.raw = t.substr(0, t.find("P m m m"));
     },
     100, nullptr, {"  Error reading the space group symbol of phase  1"}},
    {"CentringCountUnreadable",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   2   0   0           0.0000   0   0";
       f.space_group = "Z centred";
     },
     100, "Z centred",
     {"  Error reading the number of lattice centring (anti)translations of phase  1 -> line {line}"}},
    {"TooManyIrreducibleRepresentations",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   1  -2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       // The 10 is the number of representations, yet the reading is expected to stop on the next
       // line, so that line must be there although the count is already too high.
       f.symmetry = "   1   1   1  10   1\n         1";
     },
     100, "         1", {" Too many irreducible representations. Phase:   1"}},
    {"ShiftMatricesAboveEight",
     [](Control_File& f) {
       f.phase_header = "   2   0   0  15   1   0   0           0.0000   0   0";
       f.symmetry = "   1   1   1   9   0";
     },
     100, "   1   1   1   9   0", {" Too many atomic shifts rotation matrices in phase  1"}},
    {"TimeInversionUnreadable",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       f.symmetry = "   1   1   1   0\nSHUB x,y,z,q";
     },
     100, "SHUB x,y,z,q",
     {" Error Reading the time inversion part of the operator: SHUB x,y,z,q  for phase:   1 -> line {line}"}},
    {"PolarisationVectorLineWrong",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   6   0   0   0           0.0000   0   0";
       // Two vectors are announced and one is given, so the A_MODES line is read as the second.
       // That fails as a number, hence code 7 and the count 2 in the last message.
       f.atoms += "\nV_MODES    2\n   1  Fe      GM1+  0.0 0.0 1.0 1.0\nA_MODES    1    1";
     },
     7, "A_MODES", {" FindFMT: invalid character in a numeric field !", "*", "*", "*",
                    " Is the number of given polarisation vectors correct? Reading pol.vec. #      2"}},
    {"LaterPhaseWithMoreModeVectors",
     [](Control_File& f) {
       f.run = "   2   0   0   0   0   0   0";
       f.phase_header = "   2   0   0   6   0   0   0           0.0000   0   0";
       // The first phase is complete with one vector, so the reading gets through it and reaches
       // the second phase, which asks for two.
       f.atoms += "\nV_MODES    1\n   1  Fe      GM1+  0.0 0.0 1.0 1.0\nA_MODES    1    1\n      A1  0.1  0.0";
       Control_File second;
       second.phase_header = f.phase_header;
       second.atoms += "\nV_MODES    2";
       const std::string t = second.text();
       // Takes the part of the second file after its separator, that is, the phase alone, and
       // appends it as the tail. The titles and pattern lines in front would otherwise be read a
       // second time as phase data.
       f.tail = t.substr(t.find("!-------\n") + 9);
     },
     100, "V_MODES    2",
     {" Allocation problem: The first phase must have the highest number of modes! ",
      " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "}},
    {"LaueFileMissing",
     [](Control_File& f) {
       f.pattern = "   1   0   0   0   0   0   0   0   0   0  10   0   0   1";
       f.wavelength = "         1         0         0         0          0.05000          0.60000          0.01000\n"
                      "     missing.int";
     },
     100, "missing.int", {" The LAUE reflection file: missing.int does not exist! -> Pattern#  1"}},
    {"HistogramFileMissing",
     [](Control_File& f) {
       f.pattern = "   1   0   0   0   0   0   0   0   0   0  10   0   0   1";
       // Differs from LaueFileMissing in the second number, 2 instead of 1, and in naming a
       // reflection file that exists. The reading therefore gets on to W_HISTOGRAM and stops for
       // flux.his.
       f.wavelength = "         1         2         0         0          0.05000          0.60000          0.01000\n"
                      "     phase.dat\n!\nW_HISTOGRAM  flux.his";
     },
     100, "W_HISTOGRAM", {" The F(L) histogram file: flux.his does not exist! -> Pattern#  1"}},
};

// A simulated-annealing file whose profile-intensity file is checks.spr.
void annealing(Control_File& f) {
  // The 3 in the fifth place selects simulated annealing; the fields below are set to the lines
  // that such a file has. The cycle line is left as the base file has it.
  f.run = "   1   0   0   0   3   0   0";
  f.out_pattern = "  -1   0   1   0   4   0   1  10   0   0   0";
  f.range = "";
  // A lone "!" is a comment line to the reader, so the field is filled without giving it any
  // numbers.
  f.wavelength = "!";
  f.shift = "!";
  f.background = "!";
  f.scale = "    1.000       0.000       0.000       0.000       0.000       0.000";
  f.scale_codes = "     0.00        0.00        0.00        0.00        0.00        0.00";
  f.width = "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    0";
  f.pref = "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
           "        0.00        0.00        0.00        0.00        0.00";
  // The rows use the last of these lines as their marker: the profile intensity file is opened
  // once it has been read, and errors in that file are reported there.
  f.tail = "   5.000   0.900   0.300       50      200        0\n     100       1       0       1       0\n"
           "       0       0";
}

const std::string spr_head = "! Npoi Neff\n   2   30   0\n! header\n! header\n";
const std::string spr_point_1 = "   1  (1)    1    2    100.0   100.0    95.0    10.0   20.00\n"
                                "                              0.1234      0.5000\n";

// A four-row magnetic phase of one vector.
void magnetic(Control_File& f, const std::string& vek) {
  // One vector is declared, so Vek of an atom may run from -1 to 1. The caller gives vek with its
  // own leading blank to keep it apart from the number before it.
  f.phase_header = "   2   0   0   1   0   0   0           0.0000   1   0";
  f.atoms = "Fe   MFE3  1 " + vek + " 0.10000 0.20000 0.30000 0.50000  1.00000   3.500   0.000   0.000\n"
            "                    0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00\n"
            "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
            "     0.00    0.00    0.00    0.00    0.00    0.00     0.00\n"
            "O1   O     0  0 0.50000 0.50000 0.50000 0.50000  1.00000   0.000   0.000   0.000\n"
            "                    0.00    0.00    0.00    0.00     0.00    0.00    0.00    0.00\n"
            "    0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
            "     0.00    0.00    0.00    0.00    0.00    0.00     0.00";
  // k = (1/2, 0, 0) is equivalent to -k, as they differ by 1, so a single vector is accepted and
  // the reading can go on to the fault that the row puts in.
  f.vectors = "   0.5000000   0.0000000   0.0000000\n    0.000000    0.000000    0.000000";
}

// A Jbt 15 phase of one vector with one dependent component.
void dependent(Control_File& f, const std::string& nki, const std::string& dvek) {
  f.phase_header = "   1   0   0  15   0   0   0           0.0000   1   0";
  // The two arguments are added at the ends of the first and third lines, with their leading
  // blanks, so a row can spoil one and keep the other at a good value. With one vector Dvek may be
  // 0 or 1, and Nki may be 0 to 6.
  f.atoms = "Mn   MMN2    1  1   0.00000   0.00000   0.00000   0.30000   1.00000    0" + nki + "\n"
            "                      0.00      0.00      0.00      0.00      0.00\n"
            "   0.00000   0.00000   1.00000   0.00000   0.00000   0.00000   0.50000    1" + dvek + "\n"
            "      0.00      0.00      0.00      0.00      0.00      0.00      0.00";
}

// Gives the start of a range message and ends it with a star, so the rest, such as the line
// number, is not compared. The marker checks the line instead. For example "31 of NLI" matches any
// message that starts with " The value 31 of NLI".
std::string refused(const std::string& what) { return " The value " + what + "*"; }

// Rows for values outside their allowed range or contradicting other values; all of them end with
// code 100. Where 10001 is used for a parameter number or count, two messages are expected, since
// it is also above the 10000 that quorvane.dim accepts.
const Check refusals[] = {
    {"NpattAbove80", [](Control_File& f) { f.head = "NPATT     81       1\nW_PAT   1.000\n"; }, 100,
     "NPATT", {" The value 81 of NPATT is outside 1 to 80 -> line 3"}},
    {"NphAbove16", [](Control_File& f) { f.run = "  17   0   0   0   0   0   0"; }, 100, "  17   0",
     {refused("17 of Nph is outside 0 to 16")}},
    {"NreAboveMaxParam", [](Control_File& f) { f.run = "   1   0   0 10001   0   0   0"; }, 100, " 10001 ",
     {refused("10001 of Nre is outside 0 to 500"),
      " The problem needs MaxPARAM = 10001, above the largest value quorvane.dim accepts (10000)"}},
    {"PrfOfNoLayout", [](Control_File& f) { f.out_pattern = "   0   0   1   0   4   0   8  10   0   0   0"; }, 100,
     "   0   0   1   0   4   0   8", {refused("8 of Prf of pattern  1 is not one of -3, 0 to 7 -> line")}},
    {"PrfMinusTwo", [](Control_File& f) { f.out_pattern = "   0   0   1   0   4   0  -2  10   0   0   0"; }, 100,
     "   0   0   1   0   4   0  -2", {refused("-2 of Prf of pattern  1 is not one of -3, 0 to 7 -> line")}},
    {"NliAbove30", [](Control_File& f) { f.out = "   0   1  31   0   0   0"; }, 100, "   0   1  31",
     {refused("31 of NLI")}},
    {"CountLineAboveMaxParam", [](Control_File& f) { f.count = "   10001    !Number of refined parameters"; },
     100, "   10001",
     {refused("10001 of number of refined parameters"),
      " The problem needs MaxPARAM = 10001, above the largest value quorvane.dim accepts (10000)"}},
    {"AtomsAbove830", [](Control_File& f) { f.phase_header = " 831   0   0   0   0   0   0           0.0000   0   0"; },
     100, " 831 ", {refused("831 of Nat (atoms of all phases at most 830) is outside 0 to 830")}},
    {"DisAbove500", [](Control_File& f) { f.phase_header = "   2 501   0   0   0   0   0           0.0000   0   0"; },
     100, "   2 501", {refused("501 of Dis")}},
    {"NvkAbove192", [](Control_File& f) { f.phase_header = "   2   0   0   0   0   0   0           0.0000 193   0"; },
     100, " 193 ", {refused("193 of Nvk")}},
    {"NDomainsAbove24",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   0   0   0           0.0000   0   1";
       // The last number is N_Domains; 25 is one above the limit of 24.
       f.more = "   0   0   0   0   0   0     25";
     },
     100, "     25", {refused("25 of N_Domains")}},
    {"NegativeIntegrationSteps",
     [](Control_File& f) {
       f.pattern = "   0   5   0   0   0   3   0   0   0   0   0   0   0   0";
       // The sixth pattern number is 3 here, so a number of integration steps is read after the
       // number of axes, and -4 is below its minimum of 1.
       f.profile_extra = "     1    -4\n  1.00  0.00  0.00      1.0000     0.00      1.0000     0.00";
     },
     100, "     1    -4", {refused("-4 of N_Int_steps is outside 1 to 1000000")}},
    {"CationsAbove16",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   0   0   0           0.0000   0   1";
       f.more = "   0   3   0   0   0   0      0";
       // The 3 in the second place of the line above has these bond valence lines read; 17 cations
       // are one more than the 16 allowed.
       f.bond_valence = "      3.0000      0.0000        BVS\n      17       1        2.00";
     },
     100, "      17       1", {refused("17 of N_cations")}},
    {"FileHklPatternOutside",
     [](Control_File& f) {
       // The command names pattern 2, while the file has one pattern.
       f.commands = "COMMANDS\nFILE_HKL 2 other.hkl\nEND COMMANDS";
       f.phase_header = "   0   0   0   3   0   0   0           0.0000   0   0";
     },
     100, "FILE_HKL", {refused("2 of the pattern of a FILE_HKL command")}},
    {"NBasAbove12",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   1  -2   0   0           0.0000   0   0";
       f.space_group = "P 1";
       f.symmetry = "   1   1   1   1  13";
     },
     100, "   1   1   1   1  13", {refused("13 of N_Bas")}},
    {"CentringsAbove48",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   2   0   0           0.0000   0   0";
       // The message is expected to speak of 49: the number checked is one more than the one
       // written, so 48 in the file is already too many.
       f.space_group = "Z 48";
     },
     100, "Z 48", {refused("49 of the number of lattice centring (anti)translations")}},
    {"SoftSymmetryCodeZero",
     [](Control_File& f) {
       // The second header number announces one soft distance constraint, whose symmetry code may
       // be 1 to 36 with either sign but not 0.
       f.phase_header = "   2   1   0   0   0   0   0           0.0000   0   0";
       f.soft = "Fe   O1     0    0.00000    0.00000    0.00000    2.00000    0.01000";
     },
     100, "Fe   O1     0", {" The symmetry code 0 of the soft distance constraint 1 (Fe - O1) of phase 1 is outside +-1 to +-36 -> line *"}},
    {"SoftSymmetryCode37",
     [](Control_File& f) {
       // With the third header number at 1 an angle constraint is read instead; its code 37 is one
       // above the highest.
       f.phase_header = "   2   0   1   0   0   0   0           0.0000   0   0";
       f.soft = "Fe   O1   Fe    37   1 0.0 0.0 0.0 0.0 0.0 0.0 90.0 0.1";
     },
     100, "Fe   O1   Fe    37", {" The symmetry code 37 of the soft angle constraint 1 (Fe - O1 - Fe) of phase 1 is outside +-1 to +-36*"}},
    {"MomentSigmaZero",
     [](Control_File& f) {
       magnetic(f, " 1");
       // Has to come after magnetic(), which writes the whole header. The third number becomes 1,
       // and in this magnetic phase the soft line is read as a moment constraint, whose sigma of 0
       // is refused.
       f.phase_header = "   2   0   1   1   0   0   0           0.0000   1   0";
       f.soft = "Fe   4.000 0.00000";
     },
     100, "Fe   4.000", {" The sigma of a soft moment constraint must be above 0*"}},
    {"VekBeyondTheVectors", [](Control_File& f) { magnetic(f, " 2"); }, 100, "Fe   MFE3",
     {refused("2 of Vek of atom Fe is outside -1 to 1")}},
    {"NkiAboveSix", [](Control_File& f) { dependent(f, "    7", "    1"); }, 100, "Mn   MMN2",
     {refused("7 of Nki of atom Mn is outside 0 to 6")}},
    {"ObjectAtomWithWaves",
     [](Control_File& f) {
       dependent(f, "    1", "    1");
       f.atoms.replace(f.atoms.find("    0    1\n"), 10, "    4    1\n");
     },
     100, "Mn   MMN2", {" The object atom Mn (N_t 4) carries no displacement waves: its Nki 1 must be 0 -> line*"}},
    {"DvekBeyondTheVectors", [](Control_File& f) { dependent(f, "    1", "    3"); }, 100, "0.50000    1    3",
     {refused("3 of Dvek of atom Mn is outside 0 to 1")}},
    {"SashTableAbove12Entries",
     [](Control_File& f) {
       f.atoms = "Fe     SASH   0.10000  0.20000  0.30000  0.50000   1.00000   0   0   4    0\n"
                 "                  0.00     0.00     0.00     0.00      0.00\n"
                 " 1 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                 "ylmp 13  1 0 0 0 1 0 0 0 1";
     },
     100, "ylmp 13", {refused("13 of N of a SASH table")}},
    {"ModesFirstFlagBeyondTheFlagsRead",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   6   0   0   0           0.0000   0   0";
       // The first flag asks for one flag more than its value: 5 needs 6, but the line declares 4,
       // so it is refused before the flags themselves matter.
       f.atoms += "\nV_MODES    1\n   1  Fe      GM1+  0.0 0.0 1.0 1.0\nA_MODES    4    5 1";
     },
     100, "A_MODES", {" The A_MODES line gives 4 flags, fewer than the 6 its first flag asks for*"}},
    {"ModesAmplitudeNumberOutside",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   6   0   0   0           0.0000   0   0";
       // The first flag 3 needs 4 flags and 4 are given, so this line passes that test and fails
       // on the 9, an amplitude number beyond 4.
       f.atoms += "\nV_MODES    1\n   1  Fe      GM1+  0.0 0.0 1.0 1.0\nA_MODES    4    3 1 2 9";
     },
     100, "A_MODES", {refused("9 of an amplitude number of A_MODES is outside 1 to 4")}},
    {"GroupAtomBeforeAFirstAtom",
     [](Control_File& f) {
       f.phase_header = "   1   0   0   4   0   0   0           0.0000   0   0";
       // The only atom of the phase is written as a later member of a rigid group, so there is no
       // first atom for it to refer to.
       f.atoms = "C2     C      0.00000  0.00000  0.00000  1.00000  1.00000        0       0       0      0";
     },
     100, "C2     C", {" The atom C2 of a rigid group comes before the first atom of a group*"}},
    {"ObjectStartingARigidGroup",
     [](Control_File& f) {
       f.phase_header = "   1   0   0   4   0   0   0           0.0000   0   0";
       f.atoms = "C1     ELLI   0.00000  0.00000  0.00000  1.00000  1.00000  1.00000  0.00000  0.00000   0";
     },
     100, "C1     ELLI", {" The object C1 (ELLI) cannot be the first atom of a rigid group*"}},
    {"SpecialReflectionsBeyond1800Slots",
     [](Control_File& f) {
       f.phase_header = "   2   0   0   0   0   0   0           0.0000   0   1";
       f.more = "   0   0   0   0   0   0      0";
       // The 400 here drives the slots needed up to 2097, above 1800. The refusal is expected
       // further on, at a line of six zeros, so the lines between must read well.
       f.phase_pattern = "   0   5    0    400      0";
     },
     100, "     0.00     0.00     0.00     0.00     0.00     0.00",
     {" The special reflections of phase 1 in pattern 1 need slots up to 2097, beyond 1800*"}},
    {"LimitParameterNumberZero",
     [](Control_File& f) {
       f.run = "   1   0   0   1   0   0   0";
       // Nre is 1, so one limit line is read from the tail; parameter numbers start at 1, which
       // makes the 0 in front invalid.
       f.tail = "   0      0.0000      1.0000      0.0000   0  Nothing";
     },
     100, "Nothing", {refused("0 of the parameter number of a limit is outside 1 to 500")}},
    {"RestraintOfElevenTerms",
     [](Control_File& f) {
       f.out = "   0   1   1   0   0   0";
       // NLI is 1, so the tail is read as a restraint. The 11 is refused on this line, and no line
       // of terms has to follow.
       f.tail = "Sum   11   1.0   0.1";
     },
     100, "Sum   11", {refused("11 of the number of terms of a linear restraint")}},
    {"RestraintParameterOutside",
     [](Control_File& f) {
       f.out = "   0   1   1   0   0   0";
       // One term is announced and its coefficient is good; the parameter number 10001 is refused
       // on the line of terms, not on the line with the name.
       f.tail = "Sum    1   1.0   0.1\n  1.0000 10001";
     },
     100, "1.0000 10001",
     {refused("10001 of a parameter number of a linear restraint"),
      " The problem needs MaxPARAM = 10001, above the largest value quorvane.dim accepts (10000)"}},
    {"RestraintSigmaZero",
     [](Control_File& f) {
       f.out = "   0   1   1   0   0   0";
       f.tail = "Sum    1   1.0   0.0\n  1.0000   4";
     },
     100, "Sum    1", {" The sigma of linear restraint 1 must be above 0*"}},
    {"SprReflectionNumberZero", annealing, 100, "       0       0",
     {" Error reading the profile intensity file: checks.spr, line 5: reflection numbers outside 1 to 20000"},
     spr_head + "   1  (1)    0    2    100.0   100.0    95.0    10.0   20.00\n"},
    {"SprNumRefAboveMaxReflx", annealing, 100, "       0       0",
     {" Error reading the profile intensity file: checks.spr, line 2: Num_Ref 5000001 is above MaxREFLX 20000",
      " The problem needs MaxREFLX = 5000001, above the largest value quorvane.dim accepts (5000000)"},
     "! Npoi Neff\n   2   5000001   0\n"},
    {"SprNegativeCount", annealing, 100, "       0       0",
     {" Error reading the profile intensity file: checks.spr, line 5: NRef2 is below NRef1 - 1"},
     spr_head + "   1  (1)    5    2    100.0   100.0    95.0    10.0   20.00\n"},
    {"SprEndsEarly", annealing, 100, "       0       0",
     {" Error reading the profile intensity file: checks.spr, line 6: the file ends inside point 2"},
     spr_head + spr_point_1},
    {"SprUnreadableContribution", annealing, 100, "       0       0",
     {" Error reading the profile intensity file: checks.spr, line 6: contribution 2 of point 1 cannot be read"},
     spr_head + "   1  (1)    1    2    100.0   100.0    95.0    10.0   20.00\n"
                "                              0.1234       x.yz\n"},
};

// The last argument names the tests by row, so a name must be made of letters, digits or
// underscores and be unique within its table; GoogleTest stops on a duplicate.
INSTANTIATE_TEST_SUITE_P(Refusals, Checks, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Check>& info) { return info.param.name; });

// Runs the same body over the other table; the prefix has to differ from the one above, and it
// keeps the two groups apart when tests are filtered by name.
INSTANTIATE_TEST_SUITE_P(PartChecks, Checks, ::testing::ValuesIn(part_checks),
                         [](const ::testing::TestParamInfo<Check>& info) { return info.param.name; });

}  // namespace
}  // namespace engine::control
