/*
 * Checks the preferences file by writing a record, often editing the lines on disk, and reading
 * them back into a second record. The file is taken as a list of 59 lines, so the tests address a
 * field by its line, counted from 0 in the vectors; a line added to or removed from the format
 * shifts these indexes. The tests also cover a write that fails, a file that ends early, and a
 * start-up that finds a saved file.
 */
#include "plotter/preferences_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>
#include <vector>

#include "guikit/graphics.h"
#include "orbelin/text/child_process_test.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

// Sets fields spread from the first value line to the last line of the file, so a read that slips
// by a line shows up. Whatever is not set here keeps its default, such as the window height of 500
// that two tests expect.
Plotter_Preferences Changed_Preferences(const Plotter_Config& c) {
  Plotter_Preferences p;
  Set_Default_Plot_Preferences(p);
  p.default_window_width = 1024;
  p.window_background = guikit::Rgb(1, 2, 3);
  p.window_foreground = guikit::Rgb(0, 0, 255);
  p.confirm_exit = false;
  p.suite_folder = "/opt/quorvane";
  p.text_editor = c.editor;
  p.engine_executable = "wqvrn";
  p.console_prefix = "xterm -e";
  p.profile_styles[11].marker_size = 9;
  p.profile_styles[3].match_colour = false;
  p.title_single = "One pattern";
  p.label_y.position = 5;
  p.scale_y.size = 14;
  p.ydiff_style.colour = guikit::Rgb(9, 9, 9);
  p.hide_negative = false;
  // The last of twenty colours on one line, ten columns each, so it fills columns 191 to 200.
  p.contour_fill_colours[19] = 77;
  p.surface_type = 3;
  p.qv_option = false;
  p.qv_colour = 5;
  return p;
}

std::vector<std::string> Lines_Of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Replaces the whole file; the stream closes on return, so a read that follows sees all the lines.
void Write_Lines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const auto& l : lines) out << l << '\n';
}

using PreferencesFile = Shell;

TEST_F(PreferencesFile, WhatIsWrittenReadsBackTheSame) {
  Plotter_State& st = Start();
  const Plotter_Preferences written = Changed_Preferences(st.config);
  int status = 9;
  std::string message;
  Write_Preferences_File(st.config, written, "global", status, message);
  ASSERT_EQ(status, 0) << message;
  const std::string path = folder_.path() + "/.zxq/dvplot050.set";
  const auto lines = Lines_Of(path);
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(lines[1], "Drevant Version: 0.50 Dec 2026");
  // Widths are 5, 5, 10, 10 and 3. A colour is one number with red in the lowest byte: Rgb(1, 2,
  // 3) is 1 + 2 * 256 + 3 * 65536 = 197121, and Rgb(0, 0, 255) is 255 * 65536 = 16711680.
  EXPECT_EQ(lines[3], " 1024  500    197121  16711680  F");
  // Starts from the defaults, not from a copy of the written record, so the changed values below
  // can only come from the file.
  Plotter_Preferences read;
  Set_Default_Plot_Preferences(read);
  Read_Preferences_File(path, read, status, message);
  ASSERT_EQ(status, 0) << message;
  EXPECT_EQ(read.default_window_width, 1024);
  EXPECT_EQ(read.window_background, written.window_background);
  EXPECT_FALSE(read.confirm_exit);
  EXPECT_EQ(read.suite_folder, "/opt/quorvane");
  EXPECT_EQ(read.engine_executable, "wqvrn");
  EXPECT_EQ(read.console_prefix, "xterm -e");
  EXPECT_EQ(read.profile_styles[11].marker_size, 9);
  EXPECT_FALSE(read.profile_styles[3].match_colour);
  EXPECT_EQ(read.title_single, "One pattern");
  EXPECT_EQ(read.label_y.position, 5);
  EXPECT_EQ(read.scale_y.size, 14);
  EXPECT_EQ(read.ydiff_style.colour, written.ydiff_style.colour);
  EXPECT_FALSE(read.hide_negative);
  EXPECT_EQ(read.contour_fill_colours[19], 77);
  EXPECT_EQ(read.surface_type, 3);
  EXPECT_FALSE(read.qv_option);
  EXPECT_EQ(read.qv_colour, 5);
}

// A write that fails (a file-size limit standing for a full disk) gives a
// failed status with the file and the system's reason, and leaves the old
// file whole.
TEST_F(PreferencesFile, AFailedWriteIsToldAndKeepsTheOldFile) {
  Plotter_State& st = Start();
  int status = 9;
  std::string message;
  Write_Preferences_File(st.config, Changed_Preferences(st.config), "global", status, message);
  ASSERT_EQ(status, 0) << message;
  const std::string path = folder_.path() + "/.zxq/dvplot050.set";
  std::ifstream in(path);
  // The added marks make the old text differ from what the writer produces, so a file that was
  // replaced after all fails the last comparison.
  const std::string old = std::string(std::istreambuf_iterator<char>(in), {}) + std::string(5000, '!') + "\n";
  std::ofstream(path) << old;
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        int s = 9;
        std::string m;
        Write_Preferences_File(st.config, Changed_Preferences(st.config), "global", s, m);
        return orbelin::text::testing::Child_Outcome{s == 0 ? 0 : 1, m};
      },
      64);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, "The settings file " + path + " could not be written: File too large");
  std::ifstream again(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), old);
}

TEST_F(PreferencesFile, TheEngineAndPrefixLinesAreOptional) {
  Plotter_State& st = Start();
  int status = 9;
  std::string message;
  // The location matters only when os_kind is "WIND"; here "local" ends up at the same path as
  // "global".
  Write_Preferences_File(st.config, Changed_Preferences(st.config), "local", status, message);
  const std::string path = folder_.path() + "/.zxq/dvplot050.set";
  auto lines = Lines_Of(path);
  // Entries 13 and 14 are the engine and prefix lines. Without them the reader meets the profile
  // title with its "<" at once, steps back over it and leaves both fields alone.
  lines.erase(lines.begin() + 13, lines.begin() + 15);
  Write_Lines(path, lines);
  Plotter_Preferences read;
  read.engine_executable = "kept";
  read.console_prefix = "kept too";
  Read_Preferences_File(path, read, status, message);
  EXPECT_EQ(status, 0) << message;
  EXPECT_EQ(read.engine_executable, "kept");
  EXPECT_EQ(read.console_prefix, "kept too");
  EXPECT_EQ(read.profile_styles[11].marker_size, 9);
}

// The engine line reads back whatever program it names; a blank engine or
// prefix keeps the value in memory, and the lines after them stay in step.
TEST_F(PreferencesFile, AnyEngineNameReadsBack) {
  Plotter_State& st = Start();
  struct Case {
    std::string engine, prefix, read_engine, read_prefix;
  } cases[] = {
      {"/usr/local/bin/refine", "konsole -e", "/usr/local/bin/refine", "konsole -e"},
      {"engine", "", "engine", "kept prefix"},
      {"", "xterm -hold -e", "kept engine", "xterm -hold -e"},
      {"", "", "kept engine", "kept prefix"},
  };
  const std::string path = folder_.path() + "/.zxq/dvplot050.set";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine + "|" + c.prefix);
    Plotter_Preferences written = Changed_Preferences(st.config);
    written.engine_executable = c.engine;
    written.console_prefix = c.prefix;
    int status = 9;
    std::string message;
    // A blank value is still written as an empty line, so the reader finds two lines and goes by
    // position: with "" and "xterm -hold -e" it keeps the engine and takes the second line as the
    // prefix.
    Write_Preferences_File(st.config, written, "global", status, message);
    ASSERT_EQ(status, 0) << message;
    Plotter_Preferences read;
    Set_Default_Plot_Preferences(read);
    read.engine_executable = "kept engine";
    read.console_prefix = "kept prefix";
    Read_Preferences_File(path, read, status, message);
    ASSERT_EQ(status, 0) << message;
    EXPECT_EQ(read.engine_executable, c.read_engine);
    EXPECT_EQ(read.console_prefix, c.read_prefix);
    EXPECT_EQ(read.profile_styles[11].marker_size, 9);
    EXPECT_EQ(read.title_single, "One pattern");
    EXPECT_EQ(read.qv_colour, 5);
  }
  // An older file with one of the two lines: the engine when it names it,
  // else the prefix.
  auto lines = Lines_Of(path);
  for (const auto& [line, engine, prefix] :
       {std::tuple{"wqvrn", "wqvrn", "kept prefix"}, std::tuple{"xterm -e", "kept engine", "xterm -e"}}) {
    auto one = lines;
    one[13] = line;
    // The title now follows the single line and ends the search at one. "wqvrn" contains "qvrn"
    // and goes to the engine; "xterm -e" does not and goes to the prefix.
    one.erase(one.begin() + 14);
    Write_Lines(path, one);
    Plotter_Preferences read;
    read.engine_executable = "kept engine";
    read.console_prefix = "kept prefix";
    int status = 9;
    std::string message;
    Read_Preferences_File(path, read, status, message);
    ASSERT_EQ(status, 0) << message;
    EXPECT_EQ(read.engine_executable, engine);
    EXPECT_EQ(read.console_prefix, prefix);
  }
}

TEST_F(PreferencesFile, StopsAtTheFirstFailingCheckedRead) {
  Plotter_State& st = Start();
  int status = 9;
  std::string message;
  Write_Preferences_File(st.config, Changed_Preferences(st.config), "global", status, message);
  const std::string path = folder_.path() + "/.zxq/dvplot050.set";
  const auto lines = Lines_Of(path);
  // Ends after line 20: the main window, environment and styles 1 to 4 taken.
  Write_Lines(path, std::vector<std::string>(lines.begin(), lines.begin() + 20));
  Plotter_Preferences read;
  Set_Default_Plot_Preferences(read);
  Read_Preferences_File(path, read, status, message);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(message, "Error reading setting of profiles data");
  EXPECT_EQ(read.default_window_width, 1024);
  EXPECT_FALSE(read.profile_styles[3].match_colour);
  // Letters in an unchecked line leave its fields; the read goes on.
  auto bad = lines;
  // Entry 32 holds the five numbers of title_text. The first ten columns end in letters, so
  // read_fields stops there and the 9 in the second field is not stored either.
  bad[32] = "     xxxxx         9";
  Write_Lines(path, bad);
  Read_Preferences_File(path, read, status, message);
  EXPECT_EQ(status, 0) << message;
  Read_Preferences_File(folder_.path() + "/none.set", read, status, message);
  EXPECT_EQ(message, "Unable to read setting file");
}

TEST_F(PreferencesFile, AFileFoundAtStartUpDecidesTheWindowSize) {
  {
    // The file must exist before Plotter_Startup runs, so it is written with a configuration made
    // here and Start() is not called.
    Plotter_Config c;
    init_configure(c, "UNIX", "LIN");
    int status = 9;
    std::string message;
    Write_Preferences_File(c, Changed_Preferences(c), "global", status, message);
    ASSERT_EQ(status, 0);
  }
  Plotter_Startup(*st_, {"none", "900", "700"});
  // Width 1024 and height 500 come from the file and win over the 900 and 700 passed at start-up.
  EXPECT_EQ(guikit::Window_Size(guikit::Main_Window).width, 1024);
  EXPECT_EQ(guikit::Window_Size(guikit::Main_Window).height, 500);
  EXPECT_FALSE(st_->prefs.confirm_exit);
  for (const auto& c : script().Calls("message_box"))
    EXPECT_NE(c.texts[1], "Loading preferences file") << c.texts[0];
}

}  // namespace
}  // namespace plotter
