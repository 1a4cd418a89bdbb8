/*
 * Queues the answers for folder, file and dialog prompts, runs the numor functions on real files
 * in the fixture's folder, and checks the returned request, the profile table and the recorded
 * message boxes. The path and command-line tests need no shell; the others begin with Start(),
 * whose state is passed to the function under test. Answers have to be queued before the call that
 * uses them. Recorded calls and boxes pile up within a test, so a test clears them before it
 * compares the boxes of a later step.
 */
#include "plotter/numor_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

namespace fs = std::filesystem;
using testing::Shell;

// A powder numor of the instrument library's fixtures (Nx02, 32 cells).
std::string Nx02_Numor() {
  // The path climbs out of this program's test data into that of the instrument library, so moving
  // either folder breaks the tests that copy this numor.
  return std::string(QUORVANE_TESTDATA) + "/../../orbelin/instrument/testdata/numors/nx02_layout1";
}

// A file that cannot be opened gives an empty string, so a missing output file shows up as a
// failed comparison.
std::string Read_All(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The component has to match as a whole: "database" does not count as "data", nor the four digits
// of "2130" as a cycle, and "000" is refused although it has three digits. "nx05long" is cut to
// "nx05", and a path that ends at "data" has no component left to name an instrument.
TEST(NumorPaths, InstrumentFollowsADataOrCycleComponent) {
  struct Case {
    const char* path;
    const char* instrument;
  };
  const Case cases[] = {{"/srv/data/nx02/001234", "nx02"},
                        {"/srv/data-1/nx13", "nx13"},
                        {"/srv/213/nx05long/x", "nx05"},
                        {"/srv/2130/nx05/x", ""},
                        {"/srv/000/nx05/x", ""},
                        {"/srv/database/nx02/x", ""},
                        {"/srv/numors/x", ""},
                        {"/srv/data", ""}};
  for (const Case& c : cases) EXPECT_EQ(Instrument_From_Path(c.path, '/'), c.instrument) << c.path;
}

// Each case changes a fresh copy of the base choices and states what follows the range. Mode 1
// from the defaults adds no "-add". A monitor of 99.0 drops "-nor" while 99.01 keeps it, so the
// limit lies at 99. Blanks at the end of the data folder and of the code file name are dropped
// inside the quotes.
TEST(PraxetCommandLine, AppendsEachChoiceAfterTheRange) {
  Praxet_Choices base;
  base.instrument = "Nx02";
  base.data_folder = "/data/nx02  ";
  base.first = 100;
  base.last = 250;
  struct Case {
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(Praxet_Choices&);
    const char* tail;  // after the range
  };
  const Case cases[] = {
      {[](Praxet_Choices& c) { c.adding_mode = 3; }, " -nor 10000.00 -fmt 1 -add"},
      {[](Praxet_Choices& c) { c.monitor = 99.0f; }, " -fmt 1"},
      {[](Praxet_Choices& c) { c.monitor = 99.01f; c.xy_sigma = false; }, " -nor 99.01 -fmt 2"},
      {[](Praxet_Choices& c) {
         c.use_code_file = true;
         c.code_file = "run ";
         c.temperature_label = true;
         c.adding_mode = 2;
         c.block_size = 5;
       },
       " -nor 10000.00 -fmt 1 -cod \"run\" -lab T -add N 5"},
      {[](Praxet_Choices& c) { c.adding_mode = 4; c.temperature_interval = 0.5f; },
       " -nor 10000.00 -fmt 1 -add T 0.500"},
  };
  for (const Case& c : cases) {
    Praxet_Choices choices = base;
    c.change(choices);
    // The numors are set in columns: five blanks stand between 100 and 250, but three between
    // 12345 and 12400 in the dialog test below.
    EXPECT_EQ(Praxet_Command_Line(choices),
              std::string("-ins Nx02 -dir \"/data/nx02\" -num 100     250") + c.tail);
  }
  Praxet_Choices empty = base;
  empty.data_folder.clear();
  // An empty folder still writes its pair of quotes, so the option keeps an argument. The first 21
  // characters reach just into "-num".
  EXPECT_EQ(Praxet_Command_Line(empty).substr(0, 21), "-ins Nx02 -dir \"\" -nu");
}

using Numors = Shell;

// The range grows over the folders visited: the first folder gives 12345 to 12350, counting the
// ".Z" file and passing over notes.txt, and the second raises the end to 12400. The folder
// returned is the last one chosen.
TEST_F(Numors, DataRetrievalDialogFindsTheRangeAndWritesTheInputFile) {
  Plotter_State& st = Start();
  const std::string a = folder_.path() + "/a", b = folder_.path() + "/b", out = folder_.path() + "/out";
  for (const std::string& d : {a, b, out}) fs::create_directories(d);
  std::ofstream(a + "/012345") << "x";
  std::ofstream(a + "/012350.Z") << "x";
  std::ofstream(a + "/notes.txt") << "x";
  std::ofstream(b + "/012400") << "x";
  // Folder answers are used up in order, one for each press of a folder button, so they are queued
  // in the same order as the buttons 1603, 1603 and 1612.
  script().folders.push_back(a);
  script().Button(Praxet_Dialog, 1603);
  script().folders.push_back(b);
  script().Button(Praxet_Dialog, 1603);
  script().folders.push_back(out);
  script().Button(Praxet_Dialog, 1612);
  script().Button(Praxet_Dialog, 1, {{1608, "1"}, {1621, "1"}, {1607, "1"}});
  const Numor_Range_Request r = Praxet_Input_Dialog(st);
  EXPECT_EQ(r.instrument, "Nx02");
  EXPECT_EQ(r.data_folder, b);
  EXPECT_EQ(r.first, 12345);
  EXPECT_EQ(r.last, 12400);
  EXPECT_TRUE(r.compressed);
  EXPECT_TRUE(r.save_only);
  const std::string command = "-ins Nx02 -dir \"" + b + "\" -num 12345   12400 -nor 10000.00 -fmt 1 -add";
  EXPECT_EQ(Read_All(out + "/praxet.inp"), command + "\n");
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Input File for Praxet: praxet.inp has been created \r"
                                              "The directory to store data files is: \r" +
                                              out + "\rThe written command line is: \r" + command});

  // An empty range is refused; Cancel gives a blank instrument.
  script().calls.clear();
  // With 20 to 10 the message appears, yet the instrument comes back filled. A caller therefore
  // cannot take a blank instrument as the sign of an empty range; it marks Cancel.
  script().Button(Praxet_Dialog, 1, {{1604, "20"}, {1605, "10"}});
  const Numor_Range_Request empty = Praxet_Input_Dialog(st);
  EXPECT_EQ(empty.instrument, "Nx02");
  EXPECT_FALSE(empty.compressed);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"No Numors for allocating are present!!!"});
  script().Button(Praxet_Dialog, 2);
  EXPECT_EQ(Praxet_Input_Dialog(st).instrument, "");
}

// Twenty-one numors are the smallest series that crosses the limit of 20 profiles with calculated
// arrays: profile 20 still has them and profile 21 does not.
TEST_F(Numors, RangeImportLoadsEveryNumorAndMarksTheLastOne) {
  Plotter_State& st = Start();
  const std::string data = folder_.path() + "/numors";
  fs::create_directories(data);
  for (int n = 1; n <= 21; ++n) {
    char name[16];
    // Numor names are six digits with leading zeros, so n = 1 gives "/000101".
    std::snprintf(name, sizeof name, "/%06d", 100 + n);
    fs::copy_file(Nx02_Numor(), data + name);
  }
  // Pretends that two profiles are loaded; the count of 21 afterwards shows that the import
  // replaces the table and does not append.
  st.nperfiles = 2;
  script().Button(Praxet_Dialog, 1, {{1602, data}, {1604, "101"}, {1605, "121"}});
  Import_Instrument_Numors(st);
  ASSERT_EQ(st.nperfiles, 21);
  // The range import keeps the full path in file_name and leaves file_path blank, unlike the file
  // import below, which stores the bare name.
  EXPECT_EQ(st.record(1).file_name, data + "/000101");
  EXPECT_EQ(st.record(1).file_path, "");
  EXPECT_EQ(Profile_Kind(st.record(1)), "DATA");
  EXPECT_EQ(Profile_Format(st.record(1)), "Nx02");
  EXPECT_GT(st.pattern(21).n_points, 0);
  EXPECT_EQ(st.pattern(21).n_points, st.pattern(1).n_points);
  EXPECT_TRUE(st.Uniform_Profiles);
  EXPECT_FALSE(st.pattern(21).ycalc_allocated);  // the "DATA" use after 20 profiles
  EXPECT_TRUE(st.pattern(20).ycalc_allocated);
  EXPECT_EQ(st.config.last_files[0], data + "/000121");
  EXPECT_TRUE(Boxes().empty());

  // A numor the module cannot read ends the import with its message.
  script().Button(Praxet_Dialog, 1, {{1602, data}, {1604, "120"}, {1605, "125"}});
  Import_Instrument_Numors(st);
  EXPECT_EQ(st.nperfiles, 2);
  ASSERT_EQ(Boxes().size(), 1u);
}

TEST_F(Numors, FileImportTakesTheInstrumentFromThePathOrAsks) {
  Plotter_State& st = Start();
  const std::string dir = folder_.path() + "/data/nx02";
  fs::create_directories(dir);
  fs::copy_file(Nx02_Numor(), dir + "/102577");
  script().File(dir + "/102577");
  Import_Numor_Files(st);
  ASSERT_EQ(st.nperfiles, 1);
  EXPECT_EQ(st.record(1).file_name, "102577");
  // The folder after "data" already names nx02, so no dialog may appear.
  EXPECT_TRUE(script().Calls("dialog_show").empty());

  // Elsewhere the instrument is asked for: Nx02 is the second powder name.
  const std::string other = folder_.path() + "/elsewhere";
  fs::create_directories(other);
  fs::copy_file(Nx02_Numor(), other + "/102577");
  script().File(other + "/102577");
  script().Button(Instrument_Dialog, 1, {{1703, "2"}});
  Import_Numor_Files(st);
  // Still one profile, since the second import replaced the first.
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_EQ(Profile_Format(st.record(1)), "Nx02");

  // A compressed numor is expanded in a private folder of the temporary
  // folder, which is removed afterwards with both copies.
  const std::string temp = folder_.path() + "/tmp";
  fs::create_directories(temp);
  setenv("TEMP", temp.c_str(), 1);
  std::ofstream(dir + "/102578.Z") << "compressed";
  fs::permissions(dir + "/102578.Z", fs::perms::owner_read, fs::perm_options::replace);
  st.prefs.archiver = "gzip -d -S .Z";  // the preference, not the start-up's setting
  st.config.compressor = "7zFM";
  script().calls.clear();
  script().File(dir + "/102578.Z");
  Import_Numor_Files(st);
  unsetenv("TEMP");
  ASSERT_EQ(script().started.size(), 1u);
  EXPECT_EQ(script().started[0].program, "gzip");
  // The preference is split at its blanks: the first word is the program, the rest are arguments,
  // and the bare numor name comes last. It works without a path because the program is started in
  // the private folder.
  EXPECT_EQ(script().started[0].args, (std::vector<std::string>{"-d", "-S", ".Z", "102578.Z"}));
  EXPECT_EQ(fs::path(script().started[0].folder).parent_path(), fs::path(temp));
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_TRUE(fs::exists(dir + "/102578.Z"));
  EXPECT_EQ(Boxes().size(), 1u);  // the expansion wrote nothing to read
  fs::permissions(dir + "/102578.Z", fs::perms::owner_all, fs::perm_options::replace);
}

// The viewer writes the headers to headerinfo.tmp and has removed it by the time the call returns.
TEST_F(Numors, HeaderViewerShowsTheHeadersAndRemovesItsFile) {
  Plotter_State& st = Start();
  const std::string dir = folder_.path() + "/data/nx02";
  fs::create_directories(dir);
  fs::copy_file(Nx02_Numor(), dir + "/102577");
  script().File(dir + "/102577");
  View_Numor_Headers(st);
  const auto windows = script().Calls("open_window");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].texts.at(0), "Internal Viewer Window");
  EXPECT_FALSE(fs::exists(folder_.path() + "/headerinfo.tmp"));
  EXPECT_TRUE(Boxes().empty());

  // An instrument outside the table is named, and the viewer still opens.
  const std::string odd = folder_.path() + "/data/nx09";
  fs::create_directories(odd);
  // The content is the same readable Nx02 numor, so the refusal comes from the folder name nx09
  // and not from the data.
  fs::copy_file(Nx02_Numor(), odd + "/102577");
  script().calls.clear();
  script().File(odd + "/102577");
  View_Numor_Headers(st);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Impossible to read Numor of Instrument nx09"});
  EXPECT_EQ(script().Calls("open_window").size(), 1u);
}

}  // namespace
}  // namespace plotter
