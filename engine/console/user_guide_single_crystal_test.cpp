// The user's guide's section 13 beyond one crystal of one domain: a twinned
// crystal (testdata/twin_*, tools/gen/twin_crystal_fixture.py), its
// reflection list reduced by nubrex with the twin law into the engine's
// intensity file and the domains' fractions refined by the console program;
// a negative F^2 in such a file, which the engine takes for another domain's
// share of the observation after it; and the editor's CIF template (Type
// "Neutron", the guide's section 15) edited into a single-crystal control
// file and refined on the PbSO4 crystal's intensities, with the reflections
// below 0 left out and kept.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/edit_descriptors.h"
#include "tools/nubrex/control_file.h"
#include "tools/nubrex/run_record.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;

using orbelin::text::Write_F;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;
using testing::Console_Outcome;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Lines_Of;
using testing::Template_Edit;
using testing::Trimmed;

fs::path testdata(const std::string& name) { return fs::path(QUORVANE_TESTDATA) / name; }

// Gives the helper of the testing namespace a short local name. The guide's blocks here are
// compared after this stripping, because fixed-width output can end in blanks.
std::string without_trailing_blanks(const std::string& text) {
  return testing::Without_Trailing_Blanks(text);
}

// "nubrex code" in the folder, the final prompt answered.
int run_nubrex(const Scratch_Folder& dir, const std::string& code, std::string& screen) {
  tools::nubrex::Nubrex_Run r;
  std::ostringstream out;
  std::istringstream in("\n");
  r.out = &out;
  r.in = &in;
  const fs::path here = fs::current_path();
  // The program gets only the bare code, so it has to find its files through the current folder.
  // That folder belongs to the whole process, not to this call, so it is put back before anything
  // else runs.
  fs::current_path(dir.path);
  const int status = tools::nubrex::Nubrex_Main(r, {code});
  fs::current_path(here);
  screen = out.str();
  return status;
}

// A reflection line of an intensity file: h k l, the value, sigma, the code.
struct Int_Line {
  int h = 0, k = 0, l = 0, code = 0;
  double value = 0, sigma = 0;
};
// Reads by blank-separated fields, not by columns. A line that does not give all six values is
// dropped without a message, so the size of the result is the number of complete reflection lines.
std::vector<Int_Line> reflections_of(const std::string& int_file) {
  std::vector<Int_Line> out;
  const std::vector<std::string> ls = Lines_Of(int_file);
  // The first three lines are the file's header. The third of them is the one the twin test
  // compares with "1.00000   0   1".
  for (std::size_t i = 3; i < ls.size(); ++i) {
    std::istringstream w(ls[i]);
    Int_Line r;
    if (w >> r.h >> r.k >> r.l >> r.value >> r.sigma >> r.code) out.push_back(r);
  }
  return out;
}

// The groups of the last table of observed and calculated F^2 of the
// listing: the member lines (h k l ivk cod, F2cal) of each group, then its
// closing line (F2obs, the group's F2cal, Dif/sig).
struct Listed_Group {
  // Kept in the order of the listing, as whole lines, so the caller can both pick numbers out of
  // them with field() and show them in the guide.
  std::vector<std::string> members;
  std::string closing;
};
// Returns at most `count` groups, and an empty list when the listing has no such table. A group is
// stored only when its closing line is met, so members left without one at the end of the table
// are not returned.
std::vector<Listed_Group> listed_groups(const std::string& listing, std::size_t count) {
  std::vector<Listed_Group> out;
  const std::size_t at = listing.rfind(" => F2cal= scale*Corr*F2");
  if (at == std::string::npos) return out;
  const std::vector<std::string> ls = Lines_Of(listing.substr(at));
  Listed_Group g;
  for (std::size_t i = 2; i < ls.size() && out.size() < count; ++i) {
    if (Trimmed(ls[i]).empty()) break;
    // A closing line has nothing in the columns where a member has its indices, so twelve leading
    // blanks tell the two apart. A change of the listing's column widths would break this test.
    if (ls[i].compare(0, 12, std::string(12, ' ')) == 0) {
      g.closing = ls[i];
      out.push_back(g);
      // Without the reset the next group would start with the members of this one.
      g = {};
    } else {
      g.members.push_back(ls[i]);
    }
  }
  return out;
}
// Counts fields from 0: in a member line "h k l ivk cod F2cal", field 5 is F2cal, and in a closing
// line field 1 is the group's F2cal. A line with too few fields gives -1e30, far outside any
// tolerance used here; a field that is not a number makes std::stod throw.
double field(const std::string& line, std::size_t n) {
  std::istringstream w(line);
  std::string x;
  for (std::size_t k = 0; k <= n && (w >> x); ++k)
    if (k == n) return std::stod(x);
  return -1e30;
}

// The value and deviation of a line of the summary that begins with `head`.
std::pair<double, double> summary_pair(const std::string& sum, const std::string& head) {
  // The last occurrence is taken, so a summary that repeats the line gives its final values. A
  // missing line gives -1 for both, which the caller's comparison turns into a failure: |-1 -
  // 0.35| = 1.35 is not below 4 * -1.
  const std::size_t at = sum.rfind(head);
  if (at == std::string::npos) return {-1, -1};
  std::istringstream w(sum.substr(at + head.size(), 80));
  double v = -1, s = -1;
  w >> v >> s;
  return {v, s};
}

// The x, y, z of the atom `label` in a control file.
std::vector<double> position_of(const std::string& pcr, const std::string& label) {
  // The newline before the label and the blank after it tie the match to a whole name at the start
  // of a line: "O1" finds neither "O11" nor an O1 in the middle of a title. The first such line
  // counts.
  const std::size_t at = pcr.find("\n" + label + " ");
  if (at == std::string::npos) return {-1, -1, -1};
  std::istringstream w(pcr.substr(at + 1, pcr.find('\n', at + 1) - at - 1));
  std::string name, type;
  std::vector<double> xyz(3);
  // The label and the atom type come before the coordinates and are read only to step over them.
  // An atom that is not found gives -1 three times, which fails the tolerances of the tests.
  w >> name >> type >> xyz[0] >> xyz[1] >> xyz[2];
  return xyz;
}

// The width of 10 only has to be large enough for the number; the padding is trimmed off again, so
// the text can stand inside a sentence.
std::string f4(double v) { return Trimmed(Write_F(v, 10, 4)); }
std::string f2(double v) { return Trimmed(Write_F(v, 10, 2)); }

// "0.3465(64)": a value with its deviation in the units of its last digit.
std::string with_deviation(double v, double s, int decimals) {
  // The deviation is scaled by the same number of decimals as the value: 0.0064 with 4 decimals is
  // lround(64.0), written "(64)". One below half a unit of the last digit comes out as "(0)".
  return Trimmed(Write_F(v, 12, decimals)) + "(" +
         std::to_string(std::lround(s * std::pow(10.0, decimals))) + ")";
}

// ---- a twinned crystal ------------------------------------------------------

// The values the data set was made with (tools/gen/twin_crystal_fixture.py).
constexpr double kDomainTwoFraction = 0.35;
// The x and y of each oxygen, in the order in which position_of returns them; z is not compared.
const double kTrueO1[2] = {0.2410, 0.1320}, kTrueO2[2] = {0.3130, 0.4170};

// Each stage feeds the next: nubrex writes twin.int into the scratch folder, the console program
// refines on that very file, and the last part changes one line of it and runs again in a second
// folder. The stages use ASSERT where a later one could not go on without the result.
TEST(UserGuide, ATwinnedCrystalFromItsTwinLawToItsDomainFractions) {
  const std::string red = Read_Text(testdata("twin.red")), pcr = Read_Text(testdata("twin.pcr"));
  Expect_Guide_Block("twin-red", Fenced(red));
  Scratch_Folder dir;
  fs::copy_file(testdata("twin_obs.hkl"), dir.path / "twin_obs.hkl");
  dir.write("twin.red", red);
  std::string nubrex_screen;
  ASSERT_EQ(run_nubrex(dir, "twin", nubrex_screen), 0) << nubrex_screen;
  const std::string int_file = dir.read("twin.int");
  const std::vector<std::string> int_lines = Lines_Of(int_file);
  ASSERT_GT(int_lines.size(), 9u);
  std::string head;
  for (std::size_t i = 0; i < 9; ++i) head += int_lines[i] + "\n";
  Expect_Guide_Block("twin-int", Fenced(without_trailing_blanks(head)));
  EXPECT_EQ(Trimmed(int_lines[2]), "1.00000   0   1");
  // Every observation (domain 1) follows the reflection of domain 2 that the
  // law puts on it, k h -l, with -1 and the code 2; the reduction writes no
  // observation below 0.
  const std::vector<Int_Line> refl = reflections_of(int_file);
  int observations = 0;
  for (std::size_t i = 0; i < refl.size(); ++i) {
    if (refl[i].code != 1) continue;
    ++observations;
    EXPECT_GE(refl[i].value, 0.0);
    // Guards the look at refl[i - 1]: an observation as the very first reflection would have no
    // partner line before it.
    ASSERT_GT(i, 0u);
    const Int_Line& c = refl[i - 1];
    EXPECT_EQ(c.code, 2);
    EXPECT_EQ(c.value, -1.0);
    // For an observation 1 2 3 the line before it must be 2 1 -3: h and k change places and l
    // changes sign.
    EXPECT_EQ(std::vector<int>({c.h, c.k, c.l}),
              std::vector<int>({refl[i].k, refl[i].h, -refl[i].l}));
  }
  // Together with the checks in the loop this shows that the file holds nothing but pairs; a line
  // of code 2 without its observation would make the total too large.
  EXPECT_EQ(2 * observations, static_cast<int>(refl.size()));

  const std::size_t more = testing::Line_Of(pcr, "!Nat Dis Ang Jbt"),
                    scale = testing::Line_Of(pcr, "!  Scale Factor + Domain");
  // A heading that is not found has to stop the test here, since scale - 1 is unsigned and would
  // wrap round to a huge line number.
  ASSERT_TRUE(more > 0 && scale > 0);
  // Lines of the control file, numbered, and "..." where lines are left out.
  std::string shown;
  // The first stretch is given by fixed line numbers, so lines added near the top of twin.pcr move
  // what is shown. The other two follow their headings.
  for (const auto& [a, b] : std::vector<std::pair<std::size_t, std::size_t>>{
           {10, 11}, {more, more + 3}, {scale - 1, scale + 3}}) {
    std::string part = testing::Numbered(pcr, a, b);
    // Each numbered part comes with its own code fence. The opening fence line is cut here and the
    // closing one below, so that the three parts can share a single fence around them all.
    part = part.substr(part.find('\n') + 1);
    shown += (shown.empty() ? "" : "  ...\n") + part.substr(0, part.rfind("```"));
  }
  Expect_Guide_Block("twin-control", Fenced(shown));

  dir.write("twin.pcr", pcr);
  const Console_Outcome o = testing::Run_Console(dir.folder(), {"twin"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos);
  // The run writes twin.pcr over the file it was given. `written` therefore holds the refined
  // values, while `pcr` still holds the starting ones and is used again for the second run.
  const std::string sum = dir.read("twin.sum"), listing = dir.read("twin.out"),
                    written = dir.read("twin.pcr");
  const auto [fraction, deviation] = summary_pair(sum, " => Domain fraction (  2):");
  // The allowed distance grows with the deviation: a result of 0.3465 with 0.0064 is 0.0035 away
  // and may be 0.0256 away.
  EXPECT_LE(std::fabs(fraction - kDomainTwoFraction), 4.0 * deviation)
      << fraction << " +- " << deviation;
  // A badly determined fraction would pass the check above simply by having a large deviation, so
  // the deviation has a limit of its own.
  EXPECT_LT(deviation, 0.02);
  const std::vector<double> o1 = position_of(written, "O1"), o2 = position_of(written, "O2");
  for (int k = 0; k < 2; ++k) {
    EXPECT_NEAR(o1[k], kTrueO1[k], 0.003) << k;
    EXPECT_NEAR(o2[k], kTrueO2[k], 0.003) << k;
  }
  // 13 is the length of "RF2 -factor :". The number has to change with the label, or std::stod
  // starts at the wrong character.
  const double rf2 = std::stod(o.screen.substr(o.screen.rfind("RF2 -factor :") + 13, 20));
  EXPECT_LT(rf2, 6.0);
  EXPECT_NE(listing.find(" F2 and Sig(F2) have been input (from powder or twinned crystal)"),
            std::string::npos);
  // The refined numbers in this sentence come from the run, so the guide's text has to follow when
  // the refinement gives different ones. The true values in it are written out as text and must be
  // changed together with the constants above the test.
  Expect_Guide_Block("twin-result", "The run refines the fraction of domain 2 to " +
                                        with_deviation(fraction, deviation, 4) +
                                        " (the crystal was made with 0.35; the summary's `Domain "
                                        "fraction (  2)`, and 1 − Dom1 in "
                                        "the control file written back) with RF2 " +
                                        f2(rf2) + " %, and O1 comes to (" + f4(o1[0]) + ", " +
                                        f4(o1[1]) + "), O2 to (" + f4(o2[0]) + ", " + f4(o2[1]) +
                                        ") (made with (0.2410, 0.1320) and (0.3130, 0.4170)).");

  // The same file with its first observation written below 0: the line is
  // read as a share of another domain, and the group of the observation
  // after it holds its calculated F^2.
  std::string negative = int_file;
  std::size_t first = 0;
  for (std::size_t i = 3; i < int_lines.size() && first == 0; ++i)
    if (int_lines[i].size() >= 45 && int_lines[i].substr(40, 5) == "    1") first = i;
  ASSERT_GT(first, 3u);
  std::string changed = int_lines[first];
  // The value fills the 14 columns after the 12 of h k l. Writing the new one at the same width
  // keeps sigma and the code in their columns.
  changed.replace(12, 14, Write_F(-0.5, 14, 4));
  negative.replace(negative.find(int_lines[first]), int_lines[first].size(), changed);
  // A fresh folder with the unrefined control file makes both runs start from the same values; the
  // first folder's twin.pcr has already been refined.
  Scratch_Folder neg;
  neg.write("twin.int", negative);
  neg.write("twin.pcr", pcr);
  const Console_Outcome n = testing::Run_Console(neg.folder(), {"twin"});
  ASSERT_EQ(n.status, 0) << n.screen;
  const std::vector<Listed_Group> plain = listed_groups(listing, 1),
                                  merged = listed_groups(neg.read("twin.out"), 1);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(merged.size(), 1u);
  // In the unchanged file the first group is one pair: the reflection of domain 2 and the
  // observation of domain 1.
  EXPECT_EQ(plain[0].members.size(), 2u);
  // Below 0 the first observation no longer closes its group. Its pair runs on into the next pair,
  // 2 + 2 = 4 members, and the next observation closes them all.
  ASSERT_EQ(merged[0].members.size(), 4u);
  // The group's calculated F^2 is the sum of its four members'.
  double members = 0;
  for (const std::string& m : merged[0].members) members += field(m, 5);
  // The tolerance is relative for sums above 1 and fixed below: 0.1 for a sum of 500, but 2e-4 for
  // a sum of 0.3.
  EXPECT_NEAR(field(merged[0].closing, 1), members, 2e-4 * std::max(1.0, members));
  auto cut = [](const std::string& l) { return l.substr(0, std::min<std::size_t>(l.size(), 50)); };
  std::string table =
      "twin.int:\n" + changed.substr(0, 45) + "\ntwin.out:\n" +
      cut(Lines_Of(listing.substr(listing.rfind(" => F2cal= scale*Corr*F2"))).at(1)) + "\n";
  for (const std::string& m : merged[0].members) table += cut(m) + "\n";
  table += cut(merged[0].closing);
  Expect_Guide_Block("twin-negative", Fenced(without_trailing_blanks(table)));
}

// ---- from the CIF template to a single-crystal control file -----------------

// The template of Type "Neutron": the guide's X-ray template with Job 3
// (the editor's test of the guide's section 15 checks that this is the one
// line they differ in).
std::string neutron_template() {
  std::string t = testing::Guide_Block("cif-template");
  // Takes off the opening fence line of the guide's block, and the next statement the closing one,
  // so that only the template's own text is left.
  t = t.substr(t.find('\n') + 1);
  t = t.substr(0, t.rfind("```"));
  const std::string job =
      "   2   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n";
  // The whole flag line is searched for, so a 2 elsewhere in the template is not touched. Only its
  // first four columns, the Job field, are replaced, at the same width. If the line is missing,
  // the test is marked as failed and the text goes back unchanged.
  const std::size_t at = t.find(job);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) t.replace(at, 4, "   3");
  return t;
}

// The code line under an atom is the same for all five atoms, which is why the list below holds
// the same edit five times. An edited line no longer equals this text, so a search from the top
// finds the next atom's line each time.
constexpr const char* kAtomCodes = "                  0.00     0.00     0.00     0.00      0.00\n";
// The codes of x, y, z and B are set to 1.00; the fifth, of the occupancy, stays 0.00 and keeps it
// fixed.
constexpr const char* kAtomCodesFree =
    "                  1.00     1.00     1.00     1.00      0.00\n";

// Each entry holds the reason shown in the guide, the text taken out and the text put in. The old
// text must match the template character for character, blanks included, and the first entry
// expects Job 3, so the list fits only what neutron_template returns.
const std::vector<Template_Edit>& single_crystal_edits() {
  static const std::vector<Template_Edit> edits = {
      {"the title, and the head of several patterns' layout: one pattern of neutron intensities "
       "(Job 1, Int 1), Aut 1 kept",
       "COMM\n"
       "! Files => DAT-file: ,  PCR-file: \n"
       "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
       "   3   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n",
       "PbSO4 from anglesite.cif, single-crystal neutron intensities\n"
       "NPATT      1       1\n"
       "W_PAT   1.000\n"
       "!Nph Dum Ias Nre Cry Opt Aut\n"
       "   1   0   0   0   0   0   1\n"
       "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
       "   1   0   0   0   0   0   0   0   0   0   0   0   0   1\n"},
      {"the intensity file, the two flag lines of that layout",
       "!\n"
       "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
       "   0   0   1   0   1   0   4   0   0   3   0   0   0   0   0   0   0\n",
       "!\n"
       "pbso4_sx.int\n"
       "!Mat Pcr NLI Rpa Sym Sho\n"
       "   0   1   0   0   0   0\n"
       "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
       "   0   0   0   0   0   0   0   0   0   0   0\n"},
      {"no wavelength line (the intensity file's header gives it), 15 cycles and no range",
       "!\n"
       "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> "
       "Patt# 1\n"
       " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100  0.0000    0.00    0.0000  0.0000\n"
       "!\n"
       "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0\n"
       "  1  0.10  1.00  1.00  1.00  1.00      1.0000   0.020000   150.0000   0.000   0.000\n",
       "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
       " 15  0.01  1.00  1.00  1.00  1.00\n"},
      {"no zero and no background",
       "!\n"
       "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
       "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"
       "!   Background coefficients/codes  for Pattern#  1  (Polynomial of 6th degree)\n"
       "       0.000       0.000       0.000       0.000       0.000       0.000\n"
       "        0.00        0.00        0.00        0.00        0.00        0.00\n",
       ""},
      {"a phase name, and the phase's lines of that layout: Irf 4 (the intensity file's "
       "reflections), Jtyp 1 "
       "(neutrons), Rmua Rmub Rmuc",
       "-------------------------------------------------------------------------------\n"
       "\n"
       "!\n"
       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
       "   5   0   0 0.0 0.0 0.0   0   0   0   0   0          0.000   0   0   0\n",
       "-------------------------------------------------------------------------------\n"
       "PbSO4 (anglesite)\n"
       "!\n"
       "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
       "   5   0   0   0   0   0   0           0.0000   0   0\n"
       "!Contributions (0/1) of this phase to the  1 patterns\n"
       " 1\n"
       "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
       "   4   0    1      0      0\n"
       "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
       "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"},
      {"the coordinates and B of every atom refined (Aut 1 keeps fixed what the site fixes)",
       kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"the scale factor and the extinction of SHELX's form (Ext-Model 1) refined, in place of the "
       "profile",
       "!-------> Profile Parameters for Pattern #  1\n"
       "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
       " 0.10000E-02   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
       "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
       "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
       "   0.004133  -0.007618   0.006255   0.018961   0.000000   0.000000   0.000000    0\n"
       "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n",
       "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n"
       "!  Scale Factors\n"
       "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6\n"
       "    1.000       0.000       0.000       0.000       0.000       0.000\n"
       "     1.00        0.00        0.00        0.00        0.00        0.00\n"
       "!  Extinction Parameters\n"
       "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model\n"
       "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000    1\n"
       "      1.00      0.00      0.00      0.00      0.00      0.00      0.00\n"},
      {"the cell stays, fixed; the last lines of that layout in place of the asymmetry and plot "
       "lines",
       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
       "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
       "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
       "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
       "       0.000       0.000       1\n",
       "! x-Lambda/2  +          Not yet used parameters\n"
       "     0.00000     0.00000     0.00000     0.00000     0.00000\n"
       "        0.00        0.00        0.00        0.00        0.00\n"},
  };
  return edits;
}

// One refinement of the edited template on the crystal's intensities: the
// observations fitted, Pb's x and z and the weighted R factor.
struct Crystal_Fit {
  // The starting values of -1 are impossible results, so a line missing from the listing or the
  // screen shows up as a failed comparison and not as a plausible number.
  int fitted = -1, read = -1;
  // Holds x, y and z as position_of gives them, so x is pb[0] and z is pb[2].
  std::vector<double> pb;
  double rf2w = -1;
  std::string left_out;  // the screen's line of the reflections left out
};
// Every call works in a folder of its own, so one refinement cannot start from files another has
// written. The checks inside are EXPECT because gtest's ASSERT macros can only be used in
// functions that return nothing.
Crystal_Fit refine_crystal(const std::string& pcr) {
  Scratch_Folder dir;
  dir.write("anglesite.pcr", pcr);
  // The name has to be the one that the edits write into the control file as its intensity file.
  fs::copy_file(testdata("pbso4_sx.int"), dir.path / "pbso4_sx.int");
  const Console_Outcome o = testing::Run_Console(dir.folder(), {"anglesite"});
  EXPECT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  Crystal_Fit f;
  const std::string listing = dir.read("anglesite.out");
  // The last occurrence belongs to the final results. A blank in the sscanf format matches any run
  // of white space, line ends included, so the two counts need not stand on one line.
  const std::size_t at = listing.rfind(" -> Nobserv (I>n*sigma):");
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos)
    std::sscanf(listing.c_str() + at,
                " -> Nobserv (I>n*sigma): %d -> Total Number of reflections: %d", &f.fitted,
                &f.read);
  f.pb = position_of(dir.read("anglesite.pcr"), "Pb");
  // Without the label on the screen rf2w stays at -1, which the test's lower limit of 0 rejects.
  // The 13 below is the label's length.
  const std::size_t r = o.screen.rfind("RF2w-factor :");
  if (r != std::string::npos) f.rf2w = std::stod(o.screen.substr(r + 13, 20));
  // Stays empty when the screen has no such line, which is what the run with every reflection kept
  // is checked for.
  for (const std::string& l : Lines_Of(o.screen))
    if (l.find("lie below Rmub*sigma(F2)") != std::string::npos) f.left_out = l;
  return f;
}

TEST(UserGuide, FromACifTemplateToASingleCrystalControlFile) {
  std::string pcr = neutron_template();
  // Apply_Template_Edits changes pcr itself and returns the listing of the edits for the guide, so
  // this call must come before the refinements that use pcr.
  Expect_Guide_Block("cif-sx-edits",
                     Fenced(testing::Apply_Template_Edits(pcr, single_crystal_edits())));
  // The reflections of the crystal below 0 (F^2 with its noise).
  int below = 0, all = 0;
  for (const Int_Line& r : reflections_of(Read_Text(testdata("pbso4_sx.int")))) {
    ++all;
    if (r.value < 0) ++below;
  }
  // With no reflection below 0 the two runs would fit the same data, and the comparison of Rmub
  // values would prove nothing.
  ASSERT_GT(below, 0);
  const Crystal_Fit as_edited = refine_crystal(pcr);
  // This must be the very line that the phase edit puts in. Its sixth number, Rmub, sets the limit
  // Rmub*sigma: with 0 a reflection of F^2 -2 and sigma 1.5 lies below 0 and is left out, with -99
  // the limit is -148.5 and it stays.
  const std::string pr1 = "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
  std::string kept = pcr;
  ASSERT_NE(kept.find(pr1), std::string::npos);
  kept.replace(kept.find(pr1), pr1.size(), "  0.000  0.000  1.000  1.000  0.000 -99.00  0.000\n");
  const Crystal_Fit all_kept = refine_crystal(kept);
  // Leaving reflections out lowers the number fitted but not the number read, so both counts are
  // checked against the file's own.
  EXPECT_EQ(as_edited.read, all);
  EXPECT_EQ(as_edited.fitted, all - below);
  EXPECT_EQ(all_kept.fitted, all);
  // Ties the message on the screen to counts made here directly from the intensity file, not to
  // the engine's own numbers in the listing.
  EXPECT_NE(as_edited.left_out.find(std::to_string(below) + " of the " + std::to_string(all) +
                                    " reflections"),
            std::string::npos)
      << as_edited.left_out;
  EXPECT_EQ(all_kept.left_out, "");
  Expect_Guide_Block("cif-sx-screen", Fenced(as_edited.left_out));
  // The structure the intensities were made with (examples/pbso4/true_values.txt).
  for (const Crystal_Fit* f : {&as_edited, &all_kept}) {
    EXPECT_NEAR(f->pb[0], 0.1879, 0.002);
    EXPECT_NEAR(f->pb[2], 0.1672, 0.002);
    EXPECT_GT(f->rf2w, 0.0);
    EXPECT_LT(f->rf2w, 8.0);
  }
  auto pb = [](const Crystal_Fit& f) { return "(" + f4(f.pb[0]) + ", " + f4(f.pb[2]) + ")"; };
  Expect_Guide_Block(
      "cif-sx-result",
      "The run fits " + std::to_string(as_edited.fitted) + " of the " + std::to_string(all) +
          " reflections (the listing's `Nobserv (I>n*sigma):`; the " + std::to_string(below) +
          " whose F² came out below 0 are left out with `Rmub` 0, as the screen says) and puts Pb "
          "at x, z = " +
          pb(as_edited) + " with RF2w " + f2(as_edited.rf2w) + " %; with `Rmub` −99 it fits all " +
          std::to_string(all) + ", Pb at " + pb(all_kept) + ", RF2w " + f2(all_kept.rf2w) +
          " %. The crystal was made with Pb at (0.1879, 0.1672).");
}

}  // namespace
}  // namespace engine::console
