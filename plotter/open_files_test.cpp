/*
 * Writes small XY files into the fixture's folder, opens them through the public loaders and
 * checks the profile count, the records and the exact message texts. The scripted dialog and
 * button answers are queued before the call that asks for them. Most tests watch st.nperfiles,
 * since a refused file must leave the count as it was.
 */
#include "plotter/data_formats.h"
#include "plotter/open_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "plotter/graph2d.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using testing::Testdata;

// An XY file of twenty points from x0 in steps of 0.1, after its title.
std::string Xy(double x0, double height = 100) {
  // The points run from x0 to x0 + 1.9 and the counts rise by one per point, so x increases
  // strictly and the file passes the loader's checks.
  std::string text = "title\n";
  char line[64];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(line, sizeof line, "%8.3f %10.2f\n", x0 + 0.1 * i, height + i);
    text += line;
  }
  return text;
}

using OpenFiles = Shell;

TEST_F(OpenFiles, RefusesNamesByTheirExtension) {
  Plotter_State& st = Start();
  struct Case {
    const char* name;
    const char* message;
  };
  // The cases follow the order of the checks: blank name, no point, then an extension outside the
  // lists. ".Dat" shows that mixed case is not accepted.
  const Case cases[] = {{"", "Bad name: len_trim=0"},
                        {"pattern", "Bad name: without extension"},
                        {"pattern.Dat", "Unknown file extension"},
                        {"pattern.cif", "Unknown file extension"}};
  for (const Case& c : cases) {
    script().calls.clear();
    Open_File_By_Extension(st, c.name);
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.name;
  }
  EXPECT_EQ(st.nperfiles, 0);
}

TEST_F(OpenFiles, ReadsASelectionFromTheLastNameOnAndKnowsAUniformSeries) {
  Plotter_State& st = Start();
  const std::string dir = folder_.path();
  folder_.file("a.xy", Xy(10));
  folder_.file("b.xy", Xy(11));
  folder_.file("c.xy", Xy(12));
  // The folder and the names are joined by NULs, with one more at the end that the loader has to
  // drop. std::string(1, '\0') is needed because a "\0" literal would be appended as empty text.
  Open_Data_Files(st, dir + std::string(1, '\0') + "a.xy" + '\0' + "b.xy" + '\0');
  ASSERT_EQ(st.nperfiles, 2);
  // Names are taken from the end of the list, so b.xy becomes profile 1. The last-files list puts
  // the newest first, hence a.xy heads it.
  EXPECT_EQ(st.record(1).file_name, "b.xy");
  EXPECT_EQ(st.record(2).file_name, "a.xy");
  EXPECT_EQ(st.record(1).file_path, dir);
  EXPECT_EQ(Profile_Kind(st.record(1)), "DATA");
  EXPECT_EQ(Profile_Format(st.record(1)), "XYSIGMA");
  EXPECT_EQ(st.Data_Format, 9);
  EXPECT_TRUE(st.Uniform_Profiles);
  EXPECT_EQ(st.Present_XSpace, "2theta");
  EXPECT_EQ(st.config.last_files[0], dir + "/a.xy");
  EXPECT_EQ(st.config.last_files[1], dir + "/b.xy");
  Open_File_By_Extension(st, dir + "/c.xy");
  EXPECT_EQ(st.nperfiles, 3);
  // The third file joined a table that was not empty, which ends the uniform series.
  EXPECT_FALSE(st.Uniform_Profiles);
  Plot_ReMake(st);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Multi);
  EXPECT_FLOAT_EQ(st.Data_XMin, 10.0f);
  // The plot spans the three files: a.xy starts at 10 and c.xy ends at 12 + 1.9 = 13.9.
  EXPECT_NEAR(st.Data_XMax, 13.9, 1e-4);
}

TEST_F(OpenFiles, AFileThatFailsACheckLeavesNoProfile) {
  Plotter_State& st = Start();
  // Every x is 5, so the smallest and largest x are equal and the range check refuses the file.
  const std::string flat = folder_.file("flat.xy", "flat\n5 1\n5 2\n5 3\n5 4\n5 5\n5 6\n5 7\n5 8\n5 9\n5 10\n5 11\n");
  Open_Data_Files(st, flat);
  EXPECT_EQ(st.nperfiles, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR Opening file: flat.xy\rxmin value >= xmax value"});
  script().calls.clear();
  Open_Data_Files(st, folder_.path() + "/missing.xy");
  EXPECT_EQ(st.nperfiles, 0);
  ASSERT_EQ(Boxes().size(), 1u);
  // The head "ERROR in file: " comes from the reader's error and not from the range checks; 26
  // characters cover it, the name and the carriage return, leaving the reader's own wording open.
  EXPECT_EQ(Boxes()[0].substr(0, 26), "ERROR in file: missing.xy\r");
}

TEST_F(OpenFiles, AnUnknownExtensionAsksForTheFormatAndCancelStops) {
  Plotter_State& st = Start();
  const std::string f = folder_.file("p.dat", Xy(10));
  // Button 2 cancels the format dialog, and the file is not read.
  script().Answer(Format_Dialog, 2);
  Open_Data_Files(st, f);
  EXPECT_EQ(st.nperfiles, 0);
  // The buttons follow the format table from its first entry, so an offset of 8 selects format 9.
  script().Answer(Format_Dialog, 1, {{Format_First_Button + 8, "1"}});
  Open_Data_Files(st, f);
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_EQ(st.Data_Format, 9);
}

TEST_F(OpenFiles, ASecondProfileFileReplacesTheFirstOnlyWhenTheUserAgrees) {
  Plotter_State& st = Start();
  const std::string first = folder_.path() + "/first.prf";
  const std::string second = folder_.path() + "/second.prf";
  std::filesystem::copy_file(Testdata("corundum.prf"), first);
  std::filesystem::copy_file(Testdata("corundum.prf"), second);
  Open_Prf_File(st, first);
  Plot_ReMake(st);
  ASSERT_EQ(st.nperfiles, 1);
  // The buttons are answers to the overwrite question: after No the new file's slot is dropped,
  // after Yes its content moves into profile 1. The count stays 1 in both cases.
  script().buttons = {guikit::Button_No};
  Open_Prf_File(st, second);
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_EQ(st.record(1).file_name, "first.prf");
  EXPECT_EQ(Boxes().back(),
            "The main window contain a PRF profile:\r\rfirst.prf\r\rDo you want overwrite this profile?");
  script().buttons = {guikit::Button_Yes};
  Open_Prf_File(st, second);
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_EQ(st.record(1).file_name, "second.prf");
  script().calls.clear();
  Open_Prf_File(st, folder_.path() + "/none.prf");
  // The read fails before the overwrite question, so the error is the sole box and the loaded
  // profile stays.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"ERROR 00: File not found (file " + folder_.path() + "/none.prf)"});
  EXPECT_EQ(st.nperfiles, 1);
}

TEST_F(OpenFiles, ATimeOfFlightPatternDoesNotJoinAngleProfiles) {
  Plotter_State& st = Start();
  Open_Data_Files(st, folder_.file("a.xy", Xy(10)));
  ASSERT_EQ(st.nperfiles, 1);
  std::string tof = Xy(1000);
  // substr(6) removes "title" and its line end, so the header naming the scattering variable
  // replaces the title line.
  tof = "XYDATA\nScattering variable: TOF\n\n\n\n" + tof.substr(6);
  Open_Data_Files(st, folder_.file("t.xy", tof));
  // On failure this prints the variable read into slot 2, which stays readable there after the
  // count has gone back to 1.
  ASSERT_EQ(st.nperfiles, 1) << st.pattern(2).scat_var;
  EXPECT_EQ(Boxes().back(),
            "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables");
}

TEST_F(OpenFiles, TheTableTakesNoMoreThanItsCapacity) {
  Plotter_State& st = Start();
  // Sets the count directly to leave one free slot. b.xy, the last name, takes it, and a.xy meets
  // the full table and gives the single message.
  st.nperfiles = Max_Profiles - 1;
  const std::string dir = folder_.path();
  folder_.file("a.xy", Xy(10));
  folder_.file("b.xy", Xy(11));
  Open_Data_Files(st, dir + std::string(1, '\0') + "a.xy" + '\0' + "b.xy");
  EXPECT_EQ(st.nperfiles, Max_Profiles);
  EXPECT_EQ(st.record(Max_Profiles).file_name, "b.xy");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"The maximum number of profiles has been attained!"});
}

}  // namespace
}  // namespace plotter
