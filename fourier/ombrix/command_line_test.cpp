/*
 * Checks the start of a run through the names it derives, the arguments it refuses and the files
 * it opens. Each case builds its own Test_Run, which supplies the typed text and catches the
 * screen output, then calls Init_Fourier_Job and Get_Command_Line; the last test goes on to
 * Open_Run_Files in a scratch folder.
 */
#include "fourier/ombrix/command_line.h"

#include <gtest/gtest.h>

#include "fourier/ombrix/run_support_test.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;

// The names of the run's files from 0 to 3 arguments.  Only the file-name
// part of a path holds the extension: a folder with a "." in its name moves
// nothing into the current folder.
TEST(CommandLine, NamesOfTheRunFiles) {
  // The expected names stand in the order of the fields, so a new row must give all six after the
  // typed text.
  struct Case {
    std::vector<std::string> args;
    std::string typed;  // at the console, without arguments
    std::string input, output, stem, peaks, binary, reflections;
  };
  // The rows cover a missing, a usual and a foreign extension, blanks around a name, folders with
  // dots under both kinds of separator, and several dots in one name. In "a.b.inp" the first dot
  // counts, so the stem is "a", while the input name keeps its full form. A second argument
  // changes the listing alone: "x" with "out.lst" still gives "x.pks".
  const Case cases[] = {
      {{"pbso4"}, "", "pbso4.inp", "pbso4.fout", "pbso4", "pbso4.pks", "pbso4.bin", "pbso4.fou"},
      {{"pbso4.inp"}, "", "pbso4.inp", "pbso4.fout", "pbso4", "pbso4.pks", "pbso4.bin", "pbso4.fou"},
      {{"  job.dat  "}, "", "job.dat", "job.fout", "job", "job.pks", "job.bin", "job.fou"},
      {{"data.old/x.inp"}, "", "data.old/x.inp", "data.old/x.fout", "data.old/x", "data.old/x.pks",
       "data.old/x.bin", "data.old/x.fou"},
      {{"data.old/x"}, "", "data.old/x.inp", "data.old/x.fout", "data.old/x", "data.old/x.pks",
       "data.old/x.bin", "data.old/x.fou"},
      {{"C:\\maps.v2\\y"}, "", "C:\\maps.v2\\y.inp", "C:\\maps.v2\\y.fout", "C:\\maps.v2\\y", "C:\\maps.v2\\y.pks",
       "C:\\maps.v2\\y.bin", "C:\\maps.v2\\y.fou"},
      {{"a.b.inp"}, "", "a.b.inp", "a.fout", "a", "a.pks", "a.bin", "a.fou"},
      {{"x", "list"}, "", "x.inp", "list.fout", "x", "x.pks", "x.bin", "x.fou"},
      {{"x", "out.lst"}, "", "x.inp", "out.lst", "x", "x.pks", "x.bin", "x.fou"},
      {{"x", "run.d/out"}, "", "x.inp", "run.d/out.fout", "x", "x.pks", "x.bin", "x.fou"},
      {{}, "  typed  \nlisting\n", "typed.inp", "listing.fout", "typed", "typed.pks", "typed.bin", "typed.fou"},
  };
  for (const Case& c : cases) {
    Test_Run t(c.typed);
    Init_Fourier_Job(t.run);
    Get_Command_Line(t.run, c.args);
    const Fourier_Job& job = t.run.job;
    // Names the failing row in the messages of the checks below.
    SCOPED_TRACE(c.args.empty() ? "typed " + c.typed : c.args[0]);
    EXPECT_FALSE(t.run.error);
    EXPECT_EQ(job.input_file, c.input);
    EXPECT_EQ(job.output_file, c.output);
    EXPECT_EQ(job.stem, c.stem);
    EXPECT_EQ(job.peaks_file, c.peaks);
    EXPECT_EQ(job.binary_file, c.binary);
    EXPECT_EQ(job.reflections_file, c.reflections);
  }
}

// Every row must raise the error flag; the text at the end of the screen shows how far the
// dialogue came.
TEST(CommandLine, RefusedArguments) {
  struct Case {
    std::vector<std::string> args;
    std::string typed;
    std::string screen_ends_with;
  };
  // An empty line stops at the first prompt. "job" answers that prompt, and the end of the typed
  // text then counts as an empty second answer.
  const Case cases[] = {
      {{"a", "b", "c"}, "", " => Message Error: Wrong arguments in command line\n"},
      {{"   "}, "", ""},
      {{"x", " "}, "", ""},
      {{}, "\n", " Input Data File (.inp): "},
      {{}, "job\n", " Output Data File (.out): "},
  };
  for (const Case& c : cases) {
    Test_Run t(c.typed);
    Init_Fourier_Job(t.run);
    Get_Command_Line(t.run, c.args);
    EXPECT_TRUE(t.run.error);
    const std::string screen = t.screen.str();
    // Compares only the end of the screen, as a banner may stand before the prompt. An empty
    // expected text matches any screen, so for the two rows with blank arguments the flag alone is
    // tested.
    EXPECT_TRUE(screen.size() >= c.screen_ends_with.size() &&
                screen.compare(screen.size() - c.screen_ends_with.size(), std::string::npos, c.screen_ends_with) == 0)
        << screen;
  }
  // Without arguments the banner comes first.
  Test_Run t("\n");
  Init_Fourier_Job(t.run);
  Get_Command_Line(t.run, {});
  // rfind with position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(t.screen.str().rfind(" !*****", 0), 0u);
}

// Three runs share one folder and build on each other: first no input file exists, then the input
// is there but the listing cannot be opened, and last both open.
TEST(CommandLine, OpeningTheFiles) {
  Scratch_Folder dir;
  {
    Test_Run t;
    Init_Fourier_Job(t.run);
    const std::vector<std::string> args{dir / "missing"};
    Get_Command_Line(t.run, args);
    Open_Run_Files(t.run);
    EXPECT_TRUE(t.run.error);
    EXPECT_EQ(t.screen.str(), " => Message Error: Input Control File does not exist\n");
    EXPECT_FALSE(dir.Has("missing.fout"));
  }
  dir.Write("job.inp", "end\n");
  // A folder that already bears the listing's name makes the opening fail; the argument "listing"
  // gets ".fout" and so meets it.
  std::filesystem::create_directory(dir.path() / "listing.fout");
  {
    Test_Run t;
    Init_Fourier_Job(t.run);
    const std::vector<std::string> args{dir / "job", dir / "listing"};
    Get_Command_Line(t.run, args);
    Open_Run_Files(t.run);
    EXPECT_TRUE(t.run.error);
    EXPECT_EQ(t.screen.str(), " => Message Error: Opening the Output File: " + (dir / "listing.fout") +
                                  ": Is a directory\n");
  }
  {
    Test_Run t;
    Init_Fourier_Job(t.run);
    const std::vector<std::string> args{dir / "job"};
    Get_Command_Line(t.run, args);
    Open_Run_Files(t.run);
    EXPECT_FALSE(t.run.error);
    // Closed before the file is read back, so that no text is still waiting in a buffer.
    t.run.listing.close();
    const std::vector<std::string> lines = dir.Lines("job.fout");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], " !****  FOURIER MAPS CALCULATION PROGRAM (Version: Windows XP/Vista/7)   ****!");
    // The literal date and time can match only while the run uses a fixed clock.
    EXPECT_EQ(lines[3], " !****  Date: 05/03/2024                                 Time: 14:07:09  ****!");
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].size(), 78u) << i;
  }
}

}  // namespace
}  // namespace fourier::ombrix
