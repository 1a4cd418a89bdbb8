/*
 * Pins the exact text, column by column, that the peak and background writers produce. The fixture
 * tests queue dialog answers, file choices and buttons in a script, call a Save function, then
 * check status, message and the file read back from disk. The formatter tests skip the dialogs:
 * they fill a state and a parameter struct by hand and compare the returned string. Script entries
 * must be queued before the Save call that consumes them, and later steps reuse the peaks and
 * files left by earlier ones.
 */
#include "plotter/peak_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// A file that can't be opened reads as an empty string, so a failed write shows up as a text
// mismatch.
std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The newline that ends the text adds no empty entry, so size() is the number of written lines and
// back() is the last of them.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

using PeakLists = Shell;

// Two profiles: the lists always describe the first one.
void Two_Profiles(Plotter_State& st) {
  st.nperfiles = 2;
  st.pattern(1).title = "LaB6 standard";
  st.pattern(1).instrument = "Nx02";
  st.pattern(1).scat_var = "2theta";
  st.pattern(1).conversion[0] = 1.594f;
  st.record(1).file_name = "lab6.dat";
  st.record(1).file_path = "/runs";
  st.pattern(2).instrument = "other";
  st.record(2).file_name = "other.dat";
  // The peaks are deliberately out of order, as the lists must keep the order of selection. The
  // third position needs 16 characters with five decimals, one more than its column, so it is
  // printed as 15 asterisks.
  st.Detected_Peaks = {{30.5f, 1000.0f, 12.0f}, {21.25f, 50.5f, 11.0f}, {1234567890.0f, 1, 0}};
}

TEST_F(PeakLists, PlainListsOfPeaksAndBackground) {
  Plotter_State& st = Start();
  int status = 0;
  std::string message, chosen = "x";
  // chosen starts as "x" so that the blanking is visible even when the call fails; with no peaks
  // the file selection must not open either.
  Save_Peaks_File(st, "FreeFormat", status, message, &chosen);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "No peaks has been selected");
  EXPECT_EQ(chosen, " ");
  EXPECT_TRUE(script().Calls("select_file").empty());
  Two_Profiles(st);
  // Layout names are case-sensitive: the small f in "Freeformat" is enough to be refused, although
  // peaks now exist.
  Save_Peaks_File(st, "Freeformat", status, message);
  EXPECT_EQ(message, "File format unknow!");

  const std::string file = folder_.path() + "/peaks.aps";
  script().File(file);
  Save_Peaks_File(st, "FreeFormat", status, message, &chosen);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(message, file);
  EXPECT_EQ(chosen, " ");
  EXPECT_EQ(Read_All(file),
            "! Data file : /runs/lab6.dat\n! Format    : Nx02\n"
            "! peak_position   peak_intensity    peak_background\n"
            "       30.50000     1000.00000       12.00000\n"
            "       21.25000       50.50000       11.00000\n"
            "***************        1.00000        0.00000\n");
  // No to the question keeps the file.
  script().File(file);
  // The file exists from the previous save, so a question comes up. One peak is dropped first: an
  // overwrite would leave 3 heading lines and 2 peaks, while the kept file still has 6 lines.
  script().buttons.push_back(guikit::Button_No);
  st.Detected_Peaks.pop_back();
  Save_Peaks_File(st, "FreeFormat", status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(Lines(Read_All(file)).size(), 6u);

  Save_Background_File(st, status, message);
  EXPECT_EQ(message, "No background points has been selected");
  st.Background_Points = {{10.0, 5.5}, {40.0, 7.25}};
  // An empty path still gets its separator, hence "/lab6.dat" in the heading.
  st.record(1).file_path = "";
  script().File(folder_.path() + "/b.bgr");
  Save_Background_File(st, status, message);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read_All(folder_.path() + "/b.bgr"),
            "! Data file : /lab6.dat\n! Format    : Nx02\n! Position      Background_value\n"
            "       10.00000        5.50000\n       40.00000        7.25000\n");
}

TEST(Trovik, TitlePresetsSplitTheTitle) {
  struct Case {
    const char* title;
    const char* text, *cell, *lattice;
  };
  // CELL: ends the title and SPGR: ends the cell, whose surrounding blanks are kept. With SPGR:
  // first, the title runs up to CELL:, the cell is empty and the lattice takes everything after
  // SPGR:. Without CELL: the whole title stays and a default cell is filled in; without SPGR: the
  // lattice is " P".
  const Case cases[] = {
      {"MnO 10K CELL: 4.44 4.44 4.44 90 90 90 SPGR: F m -3 m", "MnO 10K", " 4.44 4.44 4.44 90 90 90 ",
       " F m -3 m"},
      {"x SPGR: P 1 CELL: 1 2 3", "x SPGR: P 1", "", " P 1 CELL: 1 2 3"},
      {"y SPGR: P 1", "y SPGR: P 1", "   5.5000  5.5000  6.0000   90.0   90.0   90.0", " P 1"},
      {"plain", "plain", "   5.5000  5.5000  6.0000   90.0   90.0   90.0", " P"},
  };
  for (const Case& c : cases) {
    Trovik_Fields f;
    Trovik_Title_Presets(c.title, f);
    EXPECT_EQ(f.title, c.text) << c.title;
    EXPECT_EQ(f.cell, c.cell) << c.title;
    EXPECT_EQ(f.lattice, c.lattice) << c.title;
  }
}

TEST(Trovik, ToleranceLineFollowsThePatternAndTheListKeywordTheDisplay) {
  Plotter_State st;
  st.pattern(1).scat_var = "TOF";
  st.record(1).file_name = "run.gss";
  st.Present_XSpace = "d-space";
  st.Detected_Peaks = {{2.5f, 10, 1}};
  Trovik_Fields f;
  f.title = "MnO";
  f.lattice = " P";
  f.cell = "4 4 4 90 90 90";
  f.wavelength = "   7000.00000";
  f.tolerance = " 2000.00 ";
  f.k_range = "0 0.5 0 0.5 0 0.5";
  f.points = "100 100 100";
  f.commensurate = true;
  // The stamp's trailing blank is trimmed from the heading. TOF selects TOFTOL, where the 2theta
  // pattern further down gets CWTOL, and output 0 writes no output keyword.
  EXPECT_EQ(Trovik_Text(st, f, "28/12/2026 at 10: 5: 0 "),
            "! Input file for TROVIK\n! created by Drevant:28/12/2026 at 10: 5: 0\n"
            "! Data file : /run.gss\nTITLE MnO\nSPGR     P\nCELL    4 4 4 90 90 90\nK_COMMENSURATE\n"
            "TOFTOL    7000.00000   2000.00\nK_RANGE 0 0.5 0 0.5 0 0.5\nK_DIV   100 100 100\n"
            "! peak_position  peak_intensity  peak_background\nD_LIST      1\n"
            "        2.50000       10.00000        1.00000\n");
  // Only the d-space display writes D_LIST with the peak count; here the peaks must follow their
  // heading directly.
  st.Present_XSpace = "Distance";
  f.output = 2;
  const std::vector<std::string> lines = Lines(Trovik_Text(st, f, ""));
  EXPECT_EQ(lines[6], "LONG-OUTPUT");
  EXPECT_EQ(lines.back().substr(0, 15), "        2.50000");
  EXPECT_EQ(lines[lines.size() - 2], "! peak_position  peak_intensity  peak_background");
}

TEST(IndexingInputs, WriteTheirLayouts) {
  Plotter_State st;
  st.pattern(1).instrument = "D2B";
  st.pattern(1).conversion[0] = 1.594f;
  st.record(1).file_name = "lab6.dat";
  for (int i = 0; i < 30; ++i) st.Detected_Peaks.push_back({10.0f + static_cast<float>(i), 100, 5});
  Ondrel_Fields o;
  o.title = "LaB6";
  o.lines = 20;
  o.spacing = 2;
  o.wavelength = 1.594f;
  const std::vector<std::string> ondrel = Lines(Ondrel_Text(st, o, "stamp"));
  // 40 is the ten head lines, indices 0 to 9, plus 30, the number of peaks rather than the 20
  // requested as N.
  ASSERT_EQ(ondrel.size(), 40u);
  EXPECT_EQ(ondrel[4], "! WAVE:   1.59400  1.59400  1.00000");
  EXPECT_EQ(ondrel[5], " LaB6");
  EXPECT_EQ(ondrel[6], "  20   2   1   1   1   1   0   0                      ! N,ITYPE,JC,JT,JH,JO,JM,JTR");
  // The volume limits come before the beta limits, the reverse of their order in Ondrel_Fields.
  EXPECT_EQ(ondrel[7], "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0      ! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX");
  EXPECT_EQ(ondrel[8], "  1.59400    0.000    0.000    0.000                  ! WAVE,POIMOL,DENS,DELDEN");
  EXPECT_EQ(ondrel[9].substr(0, 38), "    0.030   10.000   0   0   1   0   2");
  EXPECT_EQ(ondrel[10], "      10.00000         100.000           5.000");
  // N is capped at the number of peaks: 50 requested with 30 available gives 30, while 20 above
  // stayed 20.
  o.lines = 50;
  EXPECT_EQ(Lines(Ondrel_Text(st, o, ""))[6].substr(0, 4), "  30");

  st.Detected_Peaks.resize(2);
  Ito_Fields ito{"ITO input parameters", 1.5406f, 0.01f};
  EXPECT_EQ(Ito_Text(st, ito),
            "ITO input parameters\n00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0\n"
            "   0.01000   4.00000  14.00000   0.00000\n  10.00000\n  11.00000\n0.0 \nEND\n");
  // A zero wavelength reduces the whole parameter line to "9".
  ito.wavelength = 0;
  EXPECT_EQ(Lines(Ito_Text(st, ito))[1], "9");

  Treor_Fields t;
  t.title = "LaB6";
  t.wavelength = 1.5406f;
  EXPECT_EQ(Treor_Text(st, t),
            "LaB6\n      10.00000     100.00000       5.00000\n      11.00000     100.00000       5.00000\n"
            " \n  CHOICE=3,\n  WAVE= 1.54060,\n  MONO=125.00,\n  VOL=  1500.,\n  CEM=  20.,\n  MERIT=  10.,\n"
            "  END*\n");
  // Zero is treated differently by field: beta and fom drop their MONO and MERIT lines, whereas
  // cell_edge falls back to 20 and CEM is still written.
  t.beta = 0;
  t.fom = 0;
  t.cell_edge = 0;
  EXPECT_EQ(Lines(Treor_Text(st, t)),
            (std::vector<std::string>{"LaB6", "      10.00000     100.00000       5.00000",
                                      "      11.00000     100.00000       5.00000", " ", "  CHOICE=3,",
                                      "  WAVE= 1.54060,", "  VOL=  1500.,", "  CEM=  20.,", "  END*"}));
}

TEST_F(PeakLists, ProgramLayoutsAskTheirParametersFirst) {
  Plotter_State& st = Start();
  Two_Profiles(st);
  st.Peak_Type = 3;
  int status = 0;
  std::string message, chosen;
  // The title is cut to 30 characters, ending in "thirt".
  script().Answer(Treor_Dialog, 1, {{1603, "A title much longer than thirty characters"}});
  script().File(folder_.path() + "/lab6.inp");
  Save_Peaks_File(st, "TreorFormat", status, message, &chosen);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(chosen, folder_.path() + "/lab6.inp");
  const std::vector<std::string> lines = Lines(Read_All(chosen));
  EXPECT_EQ(lines[0], "A title much longer than thirt");
  EXPECT_EQ(lines[5], "  CHOICE=3,");
  EXPECT_EQ(lines[6], "  WAVE= 0.70926,");
  ASSERT_FALSE(script().Calls("select_file").empty());
  // The suggested name is the data file's, lab6.dat, with the extension of the layout.
  EXPECT_EQ(script().Calls("select_file").back().texts.at(2), "lab6.inp");

  script().Answer(Ito_Dialog, 1);
  script().File(folder_.path() + "/lab6.ito");
  Save_Peaks_File(st, "ItoFormat", status, message, &chosen);
  EXPECT_NE(Read_All(chosen).find("   0.71354"), std::string::npos);

  // Answer 2 cancels the dialog. chosen still holds the ITO path from the save before, so the
  // check for a blank proves that it is reset.
  script().Answer(Ondrel_Dialog, 2);
  Save_Peaks_File(st, "OndrelFormat", status, message, &chosen);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(chosen, " ");
  script().Answer(Ondrel_Dialog, 1);
  script().File(folder_.path() + "/lab6.odr");
  Save_Peaks_File(st, "OndrelFormat", status, message, &chosen);
  const std::vector<std::string> ondrel = Lines(Read_All(chosen));
  EXPECT_EQ(ondrel[2], "! DATA FILE: lab6.dat");
  // Nothing was typed into the dialog, so N = 3, the number of peaks, and ITYPE = 2 are its
  // presets.
  EXPECT_EQ(ondrel[6].substr(0, 8), "   3   2");
  // The stamp comes from the running clock, so only its length can be compared; blank padding
  // keeps that constant.
  EXPECT_EQ(ondrel[1].size(), std::string("# created by Drevant:28/12/2026 at 10: 5: 0").size());

  script().Answer(Trovik_Dialog, 1, {{1572, "1"}});
  script().File(folder_.path() + "/t.sat");
  Save_Peaks_File(st, "trovikFormat", status, message, &chosen);
  const std::vector<std::string> trovik = Lines(Read_All(chosen));
  EXPECT_EQ(trovik[3], "TITLE LaB6 standard");
  EXPECT_EQ(trovik[6], "LONG-OUTPUT");
  // Trovik takes 1.594 from the first pattern, unlike the 0.70926 and 0.71354 written for TREOR
  // and ITO above.
  EXPECT_EQ(trovik[7], "CWTOL        1.59400    0.300");
}

TEST(DateStamp, PadsWithBlanks) {
  std::tm t{};
  t.tm_mday = 8;
  // tm counts months from 0 and years from 1900, so 0 and 126 must print as 1 and 2026.
  t.tm_mon = 0;
  t.tm_year = 126;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 30;
  EXPECT_EQ(Date_Stamp(t), " 8/ 1/2026 at  9: 5:30 ");
}

}  // namespace
}  // namespace plotter
