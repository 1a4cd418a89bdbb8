/*
 * These tests drive the buffer loader and writer through a scripted shell: small pattern files go
 * into a temporary folder, the dialog answers are queued, and then the call is made. An answer has
 * to be queued before the call that opens its dialog. Results are checked in the plotter state, in
 * the message boxes shown and in the written file.
 */
#include "plotter/buffer_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "plotter/data_formats.h"
#include "plotter/open_files.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// A title line and 15 points in steps of 0.1 from x0, with ordinates from 10 to 24.
std::string Xy(double x0) {
  std::string text = "title\n";
  char line[64];
  for (int i = 0; i < 15; ++i) {
    std::snprintf(line, sizeof line, "%8.3f %10.2f\n", x0 + 0.1 * i, 10.0 + i);
    text += line;
  }
  return text;
}

using BufferFiles = Shell;

TEST_F(BufferFiles, LoadsBareNamesFromItsFolderAndTakesTheTitle) {
  Plotter_State& st = Start();
  folder_.file("a.xy", Xy(10));
  folder_.file("b.xy", Xy(11));
  const std::string buffer = folder_.file(
      "set.buf", "! series\nTITLE Heating run\nCOMMENT Cooling run\na.xy\n" + folder_.path() + "/b.xy\n\nignored.xy\n");
  script().Answer(Format_Dialog, 1, {{Format_First_Button + 8, "1"}});
  Open_File_By_Extension(st, buffer);
  ASSERT_EQ(st.nperfiles, 2);
  EXPECT_EQ(st.record(1).file_name, "a.xy");
  EXPECT_TRUE(st.record(1).file_path.empty());
  EXPECT_EQ(st.record(2).file_path, folder_.path());
  EXPECT_EQ(Profile_Kind(st.record(2)), "DATA");
  // COMMENT follows TITLE in the header, so its text is the one that remains.
  EXPECT_EQ(st.prefs.title_multi, "Cooling run");
  EXPECT_TRUE(st.Uniform_Profiles);
  EXPECT_EQ(st.config.last_files[0], buffer);
}

TEST_F(BufferFiles, AFileThatFailsDropsTheBuffersProfilesOnly) {
  Plotter_State& st = Start();
  folder_.file("a.xy", Xy(10));
  script().Answer(Format_Dialog, 1, {{Format_First_Button + 8, "1"}});
  Open_Data_Files(st, folder_.path() + "/a.xy");
  ASSERT_EQ(st.nperfiles, 1);
  // The good entry comes first, so the count goes from 1 to 2 and then to 3 for the missing file
  // before it falls back to 1.
  const std::string buffer = folder_.file("set.buf", "a.xy\nmissing.xy\n");
  script().Answer(Format_Dialog, 1, {{Format_First_Button + 8, "1"}});
  Load_Buffer_File(st, buffer);
  EXPECT_EQ(st.nperfiles, 1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().substr(0, 31), "ERROR Opening file: missing.xy\r");
  // A blank line after the header: nothing to load.
  script().Answer(Format_Dialog, 1, {{Format_First_Button + 8, "1"}});
  // The blank line ends the header before a.xy is reached.
  Load_Buffer_File(st, folder_.file("empty.buf", "! none\n\na.xy\n"));
  EXPECT_EQ(st.nperfiles, 1);
  EXPECT_FALSE(st.Uniform_Profiles);
}

TEST_F(BufferFiles, SavesTheDataProfilesOnly) {
  Plotter_State& st = Start();
  st.nperfiles = 2;
  st.record(1).file_path = "/data";
  st.record(1).file_name = "a.dat";
  Set_Profile_Kind(st.record(1), "DATA", "FreeFormat");
  st.record(2).file_name = "b.prf";
  // The second profile is of another kind and must not appear in the list.
  Set_Profile_Kind(st.record(2), "PRF");
  const std::string out = folder_.path() + "/out.buf";
  script().File(out);
  Save_Buffer_File(st);
  std::ifstream in(out);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "/data/a.dat\n");
  // An existing file is kept unless the user agrees.
  script().File(out);
  // The record's name changes before the second save, so an overwrite despite the "No" would show
  // up as c.dat.
  script().buttons = {guikit::Button_No};
  st.record(1).file_name = "c.dat";
  Save_Buffer_File(st);
  std::ifstream again(out);
  std::string kept((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "/data/a.dat\n");
}

}  // namespace
}  // namespace plotter
