/*
 * Compares the text of the control-file writer with expected lines and checks which numbers go
 * into it. The table-driven part reads a fixture or the base file, changes the model, writes it to
 * a string and compares the lines after a marker. The Cell_Limits tests build a two-pattern file
 * and tell the limits the user gave from those held in the work arrays. The remaining tests
 * compare writing for a run with writing for the editor, and check pattern weights and limit
 * lines. Nearly all of them follow the same path: Read_PCR_Text, an optional change,
 * Write_PCR_Text, then a search in the result.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/control_file_test.h"
#include "engine/control/writer_test.h"

namespace engine::control {
namespace {

using namespace engine::run;
using namespace engine::model;
using testing::Reader_Context;

// getline drops the line ends, and a newline at the very end of the text adds no empty last
// element.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// The line after the first line that begins with `marker`, or "<none>".
std::string Line_After(const std::vector<std::string>& lines, const std::string& marker,
                       int offset = 1) {
  // A match too close to the end of the text is passed over, so the index stays in range; when
  // nothing fits, the result is a word that no expected line equals, and the comparison fails with
  // a readable message.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, marker.size(), marker) == 0 && i + offset < lines.size())
      return lines[i + static_cast<std::size_t>(offset)];
  return "<none>";
}

// One example: which model to read, how to change it before writing, and the consecutive lines
// expected right after the marker. An empty change leaves the model as read.
struct Golden {
  const char* name;
  const char* fixture;  // a fixture of the reader, or null for the base file
  std::function<void(Run_Context&)> change;
  const char* marker;  // the line (its beginning) after which the expected lines follow
  std::vector<std::string> expected;
};

void PrintTo(const Golden& g, std::ostream* os) { *os << g.name; }

class Golden_Lines : public ::testing::TestWithParam<Golden> {};

// The examples of the layout rules, line by line.
TEST_P(Golden_Lines, AreWrittenAsTheLayoutGivesThem) {
  const Golden& g = GetParam();
  Reader_Context c;
  c.rc.Code = "job";
  if (g.fixture != nullptr) {
    // The expected header of this fixture names pbso4.dat and cw_xray_compact, which come from the
    // run context, so both are set before the file is read.
    if (std::string(g.fixture) == "cw_xray_compact.pcr") {
      c.rc.Data_File[0] = "pbso4";
      c.rc.Data_Ext[0] = ".dat";
      c.rc.Code = "cw_xray_compact";
    }
    c.read_file(g.fixture);
  } else {
    Read_PCR_Text(c.rc, testing::Control_File{}.text());
  }
  ASSERT_EQ(c.code(), 0) << c.messages();
  if (g.change) g.change(c.rc);
  const std::string text = Write_PCR_Text(c.rc);
  const std::vector<std::string> lines = Lines(text);
  // The first expected line is at offset 1, directly below the marker, so the whole list has to
  // match without gaps. Lines after the last expected one are not looked at.
  for (std::size_t i = 0; i < g.expected.size(); ++i)
    EXPECT_EQ(Line_After(lines, g.marker, static_cast<int>(i) + 1), g.expected[i]) << text;
}

PCR_Model& Model(Run_Context& rc) { return rc.Model; }

// A phase of three domains in integrated data.
void three_domains(Run_Context& rc) {
  // Each slot is set as value, codeword and parameter number. The written fractions are 0.5, 0.3
  // and 0.2: the third is what remains of 1, not the 0.4 put in V. The 0.4 and its codeword 41 are
  // there to show up if they were written by mistake.
  PCR_Model& m = Model(rc);
  m.phase(1).N_Domains = 3;
  Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
  pp.Irf = 4;
  pp.slot(model::Phase_Slot::Scale) = {1.0f, 11.0f, 0};
  pp.slot(model::Phase_Slot::Bov) = {0.5f, 21.0f, 0};
  pp.slot(model::Phase_Slot::U) = {0.3f, 31.0f, 0};
  pp.slot(model::Phase_Slot::V) = {0.4f, 41.0f, 0};
}

void amplitude_flags(Run_Context& rc, std::vector<int> flags) {
  Phase_Record& ph = Model(rc).phase(1);
  ph.Jbt = 6;
  ph.NV = 1;
  ph.Mode_Vectors = {{1, "Fe", "GM1+", 1.0f, {0.0f, 0.0f, 1.0f}}};
  // NA is taken from the list before it is padded to 830 below; the other order would make every
  // case one of 830 amplitudes.
  ph.NA = static_cast<int>(flags.size());
  ph.Furth = ph.NA;
  flags.resize(830, 0);
  ph.Amplitude_Flags = flags;
  ph.Amplitudes.assign(static_cast<std::size_t>(ph.NA), Mode_Amplitude{"A1", {0.1f, 0.0f, 0}});
}

// The vectors get first components of 0.1, 0.2, 0.3 and so on. With doubled set, the second half
// stands for the added opposites, and its distinct values would be noticed in the text if they
// were written.
void vectors(Run_Context& rc, int nvk, bool doubled) {
  Phase_Record& ph = Model(rc).phase(1);
  ph.Minus_K = 'Y';
  ph.Nvk = nvk;
  ph.Nvk_Doubled = doubled;
  ph.Vectors.assign(static_cast<std::size_t>(nvk), Propagation_Vector{});
  for (int i = 0; i < nvk; ++i)
    ph.Vectors[static_cast<std::size_t>(i)].K = {0.1f * static_cast<float>(i + 1), 0.0f, 0.5f};
}

void magdom(Run_Context& rc, std::vector<std::string> commands, bool pairs) {
  PCR_Model& m = Model(rc);
  Phase_Record& ph = m.phase(1);
  ph.Commands = std::move(commands);
  // Domain_Set counts from 1, the list of sets from 0, so 1 refers to the element changed on the
  // next line.
  ph.Domain_Set = 1;
  Domain_Set& set = m.Domain_Sets[0];
  set.Pairs = pairs;
  set.Twin = true;
  Domain_Entry a, b;
  // The two entries carry eight different numbers, so each column of the output can be traced to
  // its source. Without pairs only the first population and code of an entry are written.
  a.Population = {0.6f, 0.7f};
  a.Code = {11.0f, 21.0f};
  b.Population = {0.4f, 0.3f};
  b.Code = {31.0f, 41.0f};
  set.Domains = {a, b};
}

// Six points of a spline background (Nba -6) at 10 to 60 degrees, heights
// 101 to 106, the third with the codeword `code`, the others fixed.
void spline_points(Run_Context& rc, float code) {
  Pattern_Record& p = Model(rc).pattern(1);
  p.Nba = 6;
  // The count and its sign are held apart: 6 and -1 together stand for the Nba of -6 in the file.
  p.Nba_Sign = -1;
  p.Bkg_Positions = {10.0f, 20.0f, 30.0f, 40.0f, 50.0f, 60.0f};
  for (int j = 1; j <= 6; ++j) p.background(j) = {100.0f + static_cast<float>(j), j == 3 ? code : 0.0f, 0};
}

// Sets up a sequential run on one data file. The name written must be that of the next file: the
// digits at its end go up by one and keep their width, as in 007 to 008, and grow when the carry
// needs it, as in 9 to 10.
void sequential(Run_Context& rc, const char* name) {
  rc.Sequential_Mode = 1;
  rc.Multi_Pattern = true;
  rc.Data_File[0] = name;
  rc.Data_Ext[0] = ".dat";
}

const std::string dashes = "!" + std::string(79, '-');

// Each case holds one rule of the layout, blanks included, since the lines are compared whole. The
// case names become test names, so they are limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Examples, Golden_Lines,
    ::testing::Values(
        Golden{"name_099_advances_to_100",
               nullptr,
               [](Run_Context& rc) { sequential(rc, "run_099"); },
               "!File names of data(patterns) files",
               {"run_100.dat"}},
        Golden{"name_9_advances_to_10",
               nullptr,
               [](Run_Context& rc) { sequential(rc, "scan_9"); },
               "!File names of data(patterns) files",
               {"scan_10.dat"}},
        Golden{"name_007_keeps_its_digits",
               nullptr,
               [](Run_Context& rc) { sequential(rc, "scan_007"); },
               "!File names of data(patterns) files",
               {"scan_008.dat"}},
        Golden{"Rpa_minus_3_is_written_minus_2",
               nullptr,
               [](Run_Context& rc) { Model(rc).Rpa = -3; },
               "!Mat Pcr NLI Rpa Sym Sho",
               {"   0   1   0  -2   0   0"}},
        Golden{"title_COMM_keeps_the_compact_layout",
               "cw_xray_compact.pcr",
               nullptr,
               "COMM Lead sulfate",
               {"! Current global Chi2 (Bragg contrib.) =      3.142    ",
                "! Files => DAT-file: pbso4.dat,  PCR-file: cw_xray_compact",
                "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut"}},
        Golden{"another_title_takes_the_general_layout",
               "cw_xray_compact.pcr",
               [](Run_Context& rc) { Model(rc).Title = "Lead sulfate"; },
               "Lead sulfate",
               {"! Current global Chi2 (Bragg contrib.) =      3.142    ",
                "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)",
                "W_PAT   1.000"}},
        Golden{"no_agreement_line_for_a_chi2_of_0",
               nullptr,
               [](Run_Context& rc) { Model(rc).Current_Global_Chi2 = 0.0f; },
               "Base file for the checks",
               {"NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)"}},
        Golden{"domain_fractions_end_with_the_rest_of_1",
               nullptr,
               three_domains,
               "!  Scale Factor + Domain Fractions ",
               {"!    Scale           Dom1        Dom2        Dom3",
                "    1.000        0.500000    0.300000    0.200000",
                "        11.00       21.00       31.00"}},
        Golden{"amplitude_codes_1_0_2_read_back",
               nullptr,
               [](Run_Context& rc) {
                 // Mixed flags in a short list are written one by one after the count 3.
                 amplitude_flags(rc, {1, 0, 2});
               },
               "! Amplitudes of Symmetry Modes  ",
               {"A_MODES    3      1  0  2"}},
        Golden{"amplitude_codes_all_1",
               nullptr,
               [](Run_Context& rc) {
                 // When each flag is 1 no list is needed: the line holds only the number of
                 // amplitudes, 4, and the number 4 again.
                 amplitude_flags(rc, {1, 1, 1, 1});
               },
               "! Amplitudes of Symmetry Modes  ",
               {"A_MODES    4        4"}},
        Golden{"amplitude_codes_of_the_index_form",
               nullptr,
               [](Run_Context& rc) {
                 // Most flags are -1, so only the exceptions are listed, by amplitude number
                 // counted from 1. f[1] with flag 1 becomes 2, and f[109] with flag 0 becomes
                 // -110. The 3 before them counts the entries 2, -110 and 0.
                 std::vector<int> f(120, -1);
                 f[1] = 1;
                 f[109] = 0;
                 amplitude_flags(rc, f);
               },
               "! Amplitudes of Symmetry Modes  ",
               {"A_MODES  120        3    2 -110    0"}},
        Golden{"Nvk_minus_2_with_its_opposites_added",
               nullptr,
               [](Run_Context& rc) { vectors(rc, 4, true); },
               "!Nat Dis Ang Jbt Isy Str Furth",
               {"   2   0   0   0   0   0   0          0.0000  -2   0"}},
        Golden{
            "Nvk_minus_2_writes_its_two_vectors",
            nullptr,
            [](Run_Context& rc) { vectors(rc, 4, true); },
            "! Propagation vectors: ",
            {"   0.1000000   0.0000000   0.5000000          Propagation Vector  1",
             "    0.000000    0.000000    0.000000",
             "   0.2000000   0.0000000   0.5000000          Propagation Vector  2",
             "    0.000000    0.000000    0.000000", "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot"}},
        Golden{"Nvk_minus_2_without_the_opposites",
               nullptr,
               [](Run_Context& rc) {
                 // Two vectors with no opposites added also give -2, so the count in the file is
                 // the number the user gave in both cases.
                 vectors(rc, 2, false);
                 // Dis shows up as the 1 in the second column of the expected line.
                 Model(rc).phase(1).Dis = 1;
               },
               "!Nat Dis Ang Jbt Isy Str Furth",
               {"   2   1   0   0   0   0   0          0.0000  -2   0"}},
        Golden{"MAGDOM_without_colon_is_kept",
               nullptr,
               [](Run_Context& rc) {
                 // The command without a colon is copied and uses up no domain: the first entry,
                 // 0.6 with code 11, goes to the second command and replaces the 0.1 0.0 typed
                 // there.
                 magdom(rc, {"MAGDOM -x,y,-z", "magdom x,y,z:  0.1 0.0"}, false);
               },
               "COMMANDS",
               {"MAGDOM -x,y,-z", "magdom x,y,z:   0.60000   11.00    TWIN", "END COMMANDS"}},
        Golden{"MAGDOM_pairs_end_with_code_0",
               nullptr,
               [](Run_Context& rc) {
                 // With pairs each command takes two populations and two codes. The last code of
                 // the last command is written as 0.00 although the entry holds 41, while the
                 // populations 0.4 and 0.3 stay.
                 magdom(rc, {"MAGDOM x,y,z,1: 0 0 0 0", "MAGDOMT -x,y,-z,1: 0 0 0 0"}, true);
               },
               "COMMANDS",
               {"MAGDOM x,y,z,1:   0.60000   0.70000   11.00   21.00    TWIN",
                "MAGDOMT -x,y,-z,1:   0.40000   0.30000   31.00    0.00    TWIN"}},
        Golden{"Nba_minus_6_fixed_points_without_codes",
               nullptr,
               [](Run_Context& rc) { spline_points(rc, 0.0f); },
               "!2Theta/TOF/E(Kev)   Background  for Pattern#  1",
               {"        10.0000       101.0000", "        20.0000       102.0000",
                "        30.0000       103.0000", "        40.0000       104.0000",
                "        50.0000       105.0000", "        60.0000       106.0000", "! "}},
        // A refined point among them: every point with its codeword, as
        // the count of refined parameters needs them back.
        Golden{"Nba_minus_6_refined_points_with_codes",
               nullptr,
               [](Run_Context& rc) { spline_points(rc, 21.0f); },
               "!2Theta/TOF/E(Kev)   Background  for Pattern#  1",
               {"        10.0000       101.0000          0.00", "        20.0000       102.0000          0.00",
                "        30.0000       103.0000         21.00", "        40.0000       104.0000          0.00",
                "        50.0000       105.0000          0.00", "        60.0000       106.0000          0.00", "! "}},
        Golden{"time_of_flight_block_without_closing_line",
               nullptr,
               [](Run_Context& rc) {
                 Pattern_Record& p = Model(rc).pattern(1);
                 p.Uni = 1;
                 p.Bkpos = 8000.0f;
                 p.Wdt = 10.0f;
                 p.Iabscor = 2;
                 p.Vary_Given = true;
                 // The VARY line must follow the lone exclamation mark directly and be followed by
                 // the NCY header, with no further comment line between them.
                 p.Vary_Line = "VARY Zt";
               },
               "!  Bkpos        Wdt    Iabscor for Pattern#  1",
               {"    8000.000   10.00     2", "!", "VARY Zt", "!NCY  Eps  R_at  R_an  R_pr  R_gl"}},
        Golden{"spr_name_padded_to_512",
               nullptr,
               [](Run_Context& rc) {
                 Model(rc).pattern(1).Ipr = -2;
                 // The name has 6 characters, so 506 blanks bring the line to 512.
                 Model(rc).pattern(1).SPR_File = "sa_spr";
               },
               "!  File name of the *.spr file containing profile points information",
               {"sa_spr" + std::string(506, ' ')}},
        Golden{"MULT_exponents_and_local_frame",
               "magnetic_multi.pcr",
               nullptr,
               "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):",
               {"  4  4  4  4  4  4",
                "! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian "
                "frame",
                "  1  2 O1 Co Co Co"}},
        Golden{"SASH_ylmp_indices",
               "magnetic_multi.pcr",
               nullptr,
               "ylmp  2",
               {"   1  0  0   2  2  1"}},
        Golden{"SASH_klj_pairs_on_one_line",
               "form_factors.pcr",
               nullptr,
               "klj   3",
               {"    1  2    3  4    5  6"}}),
    [](const ::testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::control

namespace engine::control {
namespace {

// Two patterns, one phase whose a (number 5) and c (number 7) carry limits
// converted by the set-up; parameter 9 is no cell parameter.
struct Cell_Limits : ::testing::Test {
  Reader_Context c;
  void SetUp() override {
    testing::Control_File f;
    // The base file describes one pattern. Each block that the reader expects once per pattern is
    // doubled below, and its pieces must follow in the order in which the reader takes them.
    f.head = "NPATT      2       1 1 <- Flags\nW_PAT   1.000 1.000\n";
    // The 3 is the number of limit lines and has to agree with the three lines of the tail.
    f.run = "   1   0   0   3   0   0   0";
    // The right-hand side is built as a separate string before the append, so the block is doubled
    // exactly once.
    f.pattern += "\n" + f.pattern;
    f.data += "\nphase.dat";
    f.out_pattern += "\n" + f.out_pattern;
    f.wavelength += "\n" + f.wavelength;
    f.range += "\n" + f.range;
    f.shift += "\n" + f.background + "\n!\n" + f.shift;
    f.contributions = " 1 1";
    f.phase_pattern += "\n" + f.pr + "\n" + f.phase_pattern;
    // The second pattern needs its own scale, width and cell lines with their codes, placed
    // between the two preferred-orientation blocks.
    f.pref += "\n" + f.scale + "\n" + f.scale_codes + "\n" + f.width + "\n" + f.width_codes + "\n" +
              f.cell + "\n" + f.pref;
    f.tail =
        "   5   3.9000   4.1000   0.0000   0  Cell_A\n"
        "   7   7.9000   8.1000   0.0000   0  Cell_C\n"
        "   9   0.1000   0.9000   0.0000   0  Biso_Fe";
    Read_PCR_Text(c.rc, f.text());
    ASSERT_EQ(c.code(), 0) << c.messages() << f.text();
    PCR_Model& m = c.rc.Model;
    for (int n = 1; n <= 2; ++n) {
      m.phase_pattern(1, n).slot(model::Phase_Slot::Cell_A).number = 5;
      m.phase_pattern(1, n).slot(model::Phase_Slot::Cell_C).number = 7;
    }
    // The refinement's limits on the reciprocal metric.
    for (int q : {5, 7, 9}) {
      // Parameter q gets the limits q and 2q, for example 5 and 10. They differ from the pairs in
      // the file, so it is plain which source a limit came from.
      c.rc.Arrays.VLIM1(q) = static_cast<float>(q);
      c.rc.Arrays.VLIM2(q) = 2.0f * static_cast<float>(q);
    }
    Phase_Record& ph = m.phase(1);
    ph.Cell_Limits_Kept = true;
    // The saved pairs are indexed by cell parameter, 0 for a and 2 for c.
    ph.Cell_Limits_Saved[0] = {3.9f, 4.1f};
    ph.Cell_Limits_Saved[2] = {7.9f, 8.1f};
  }
  // Reads both limits from the work arrays by parameter number, so a test can compare them as one
  // pair.
  std::pair<float, float> limits(int q) const {
    return {c.rc.Arrays.VLIM1(q), c.rc.Arrays.VLIM2(q)};
  }
};

// Parameter 9 keeps 9 and 18 even though the file gave it 0.1 and 0.9: only pairs saved with the
// cell come back.
TEST_F(Cell_Limits, AreRestoredOnTheCellParametersOnly) {
  Restore_Cell_Limits(c.rc);
  EXPECT_EQ(limits(5), std::make_pair(3.9f, 4.1f));
  EXPECT_EQ(limits(7), std::make_pair(7.9f, 8.1f));
  EXPECT_EQ(limits(9), std::make_pair(9.0f, 18.0f));
}

TEST_F(Cell_Limits, FollowTheFlagsOfTheNpattLineAndNeedANumber) {
  // Only pattern 2 numbers c; pattern 2 is excluded on the NPATT line.
  c.rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Cell_C).number = 0;
  // With pattern 2 excluded its numbers do not count, and pattern 1 no longer numbers c, so
  // parameter 7 keeps 7 and 14. The a parameter is still numbered in pattern 1 and is restored.
  c.rc.Model.pattern(2).Flag = 0;
  c.rc.Arrays.ILI(3) = 0;  // an entry without a parameter number matches nothing
  // Both the entry and the slot of b are now 0. Equal zeros must not be taken for a match between
  // a limit and a cell parameter.
  c.rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Cell_B).number = 0;
  Restore_Cell_Limits(c.rc);
  EXPECT_EQ(limits(5), std::make_pair(3.9f, 4.1f));
  EXPECT_EQ(limits(7), std::make_pair(7.0f, 14.0f));
}

TEST_F(Cell_Limits, NothingWithoutLimitsOrKeptPairs) {
  c.rc.Model.phase(1).Cell_Limits_Kept = false;
  Restore_Cell_Limits(c.rc);
  EXPECT_EQ(limits(5), std::make_pair(5.0f, 10.0f));
  c.rc.Model.phase(1).Cell_Limits_Kept = true;
  // The pairs are kept again here, so the missing limit lines alone have to stop the restoring.
  c.rc.Model.Nre = 0;
  Restore_Cell_Limits(c.rc);
  EXPECT_EQ(limits(5), std::make_pair(5.0f, 10.0f));
}

TEST_F(Cell_Limits, AreWrittenAsTheUserGaveThemWithTheModelUnchanged) {
  // Restore_Cell_Limits is not called by the test: the text must show 3.9 and 4.1 while the arrays
  // still hold 5 and 10 afterwards. A writer that restored them in place would pass the text check
  // and fail the last one.
  const std::string text = Write_PCR_Text(c.rc);
  EXPECT_NE(text.find("   5      3.9000      4.1000      0.0000   0  Cell_A"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   9      9.0000     18.0000      0.0000   0  Biso_Fe"), std::string::npos)
      << text;
  EXPECT_EQ(limits(5), std::make_pair(5.0f, 10.0f));
}

}  // namespace
}  // namespace engine::control

namespace engine::control {
namespace {

// The editor writes a scale with the digits it needs to read back as held.
// The end of a run writes a scale the file gave with more digits than
// G12.5 keeps as given, and one it computed without a deviation (set
// here) in the columns of G12.5; a value the layout keeps is written the
// same by both.  The agreement line that a run fills in keeps its layout,
// while the editor writes it back as it read it.
TEST(Writer_For_Edit, RealsReadBackAsTheyWereRead) {
  Reader_Context c;
  c.rc.Code = "job";
  testing::Control_File f;
  // Six significant digits, one more than G12.5 writes.
  f.scale = "0.470985E-03   0.50000   0.00000   0.00000   0.00000   0.00000       0";
  Read_PCR_Text(c.rc, f.text());
  ASSERT_EQ(c.code(), 0) << c.messages();
  // A reference into the model, so the values assigned below reach the next write.
  auto& scale = c.rc.Model.phase_pattern(1, 1).slot(model::Phase_Slot::Scale);
  const auto line_after = [&](Write_For use, const std::string& marker) {
    return Line_After(Lines(Write_PCR_Text(c.rc, nullptr, nullptr, use)), marker);
  };
  // The first 12 characters are the scale's field, leading blank included.
  const auto scale_line = [&](Write_For use) { return line_after(use, "!  Scale").substr(0, 12); };
  EXPECT_EQ(scale_line(Write_For::Run), "0.470985E-03");
  EXPECT_EQ(scale_line(Write_For::Edit), "0.470985E-03");
  // The held value no longer equals the one read, so the run falls back to five digits,
  // 0.47099E-03, while the editor keeps the sixth.
  scale.value = 0.000470986f;
  EXPECT_EQ(scale_line(Write_For::Run), " 0.47099E-03");
  EXPECT_EQ(scale_line(Write_For::Edit), "0.470986E-03");
  // Five digits are enough for 0.0012, so both uses must now agree, and the next check extends
  // that to the whole text.
  scale.value = 0.0012f;
  EXPECT_EQ(scale_line(Write_For::Run), " 0.12000E-02");
  EXPECT_EQ(Write_PCR_Text(c.rc, nullptr, nullptr, Write_For::Edit), Write_PCR_Text(c.rc));
  c.rc.Model.Current_Global_Chi2 = 3.14159f;
  // The agreement line is the second line of the file, under the title. A text too short for it
  // makes at() throw instead of reading outside the list.
  const auto agreement = [&](Write_For use) { return Lines(Write_PCR_Text(c.rc, nullptr, nullptr, use)).at(1); };
  EXPECT_EQ(agreement(Write_For::Run), "! Current global Chi2 (Bragg contrib.) =      3.142    ");
  EXPECT_EQ(agreement(Write_For::Edit), "! Current global Chi2 (Bragg contrib.) =    3.14159    ");
}

// The weights of the W_PAT line, which the reader divides by their sum, are
// written back as given: with three decimals in F6.3, or with the decimals
// given (0.8975 was written 0.898), never with the last bit of the division
// (0.89699996).
TEST(Writer_Weights, PatternWeightsAreWrittenAsGiven) {
  // The cases cover two weights of three decimals, a first weight with four, and a second one with
  // five beside one with three. In the last case the reader holds 0.220 / 0.87725, about 0.2508,
  // and the writer has to get back to 0.220.
  for (const char* given : {"W_PAT   0.897 3.000", "W_PAT   0.8975 3.000", "W_PAT   0.220 0.65725"}) {
    SCOPED_TRACE(given);
    std::string text = testing::Read_Text(testing::Testdata("cw_neutron_multi.pcr"));
    const std::size_t at = text.find("W_PAT   1.000 3.000");
    ASSERT_NE(at, std::string::npos);
    // 19 is the length of the line searched for, so the rest of the fixture stays in place
    // whatever the length of the new line.
    text.replace(at, 19, given);
    Reader_Context c;
    c.rc.Code = "job";
    Read_PCR_Text(c.rc, text);
    ASSERT_EQ(c.code(), 0) << c.messages();
    // The weights line stands directly under the NPATT line, which therefore serves as the marker
    // for both uses.
    for (Write_For use : {Write_For::Run, Write_For::Edit})
      EXPECT_EQ(Line_After(Lines(Write_PCR_Text(c.rc, nullptr, nullptr, use)), "NPATT"), given);
  }
}

// A least-squares run (Cry 0) writes its limit lines back with the steps and
// boundary conditions as read: written as zeros, a control file kept for a
// later simulated-annealing run would lose them (a zero step moves nothing).
TEST(Limit_Lines, LeastSquaresRunKeepsStepsAndBoundaryConditions) {
  testing::Control_File f;
  // The 2 announces the two limit lines of the tail.
  f.run = "   1   0   0   2   0   0   0";
  f.tail =
      "   3   0.1000   0.9000   0.0500   1  Biso_Fe\n"
      "   4  -1.0000   2.0000   0.2500   0  Occ_Fe";
  testing::Reader_Context c;
  Read_PCR_Text(c.rc, f.text());
  ASSERT_EQ(c.code(), 0) << c.messages() << f.text();
  // Cry 0 makes the writer take the least-squares layout of the limit lines, the case this test is
  // about.
  ASSERT_EQ(c.rc.Model.Cry, 0);
  const std::string text = Write_PCR_Text(c.rc);
  // The searched text spans the header and both lines with their line ends, so they must be
  // adjacent and in the order read. The steps 0.05 and 0.25 and the conditions 1 and 0 differ
  // between the lines, so a swap would be seen too.
  EXPECT_NE(text.find("! Limits for selected parameters :\n"
                      "   3      0.1000      0.9000      0.0500   1  Biso_Fe             \n"
                      "   4     -1.0000      2.0000      0.2500   0  Occ_Fe"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace engine::control
