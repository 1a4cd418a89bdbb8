// Praxet's commands: the parse of option texts into settings or messages,
// the usage text, the start and end of a run, and the instruction file.
#include "tools/praxet/command.h"

#include <gtest/gtest.h>

#include <functional>

#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/praxet/fixtures_test.h"

namespace tools::praxet {
namespace {

using testing::Program_Run;
using testing::Scratch_Folder;

// Runs commands through the parser on one lasting run. Settings stay between calls on the same
// object, which is what the kept-field test needs, while a fresh object starts without them. The
// run holds a pointer to the member stream, so the object has to stay where it was built.
struct Parse {
  Praxet_Run run;
  std::ostringstream out;
  bool error = false;
  Parse() { run.out = &out; }
  Parse& operator()(const std::string& command) {
    // Only the text is cleared here, not the settings, so out holds the messages of the latest
    // command alone.
    out.str("");
    error = Parse_Praxet_Command(run, command);
    return *this;
  }
  const Retrieval_Settings& s() const { return run.settings; }
};

// Each row gives a whole command and either a check of the settings it leads to or the exact
// message it must print. Apart from the rows about the folder itself, nearly all rows name an
// existing data folder, so that the option under test decides the outcome.
TEST(PraxetCommand, OptionTexts) {
  // Folder names with a "-" in them stand in double quotes.
  const std::string dir = " -dir \"" + std::string(QUORVANE_TESTDATA) + "\"";
  struct Case {
    std::string command;
    // The two empty forms differ: "" expects an error with nothing on the console, as for "-dex
    // 5", while nullptr expects success.
    const char* message;  // "" for none; nullptr for a parse without error
    // Called only for rows whose message is nullptr; the error rows leave it empty as {}.
    std::function<void(const Retrieval_Settings&)> check;
  };
  // The count of numbers after -num decides their meaning. Two or four give one or two ranges, and
  // three give a range with a step (7 13 2) or, when the third is negative, a skip (100 200 -5).
  // Five fit neither form. A third number of 0 or -0 is refused, each with its own message, so the
  // sign counts even on zero.
  const Case cases[] = {
      {"-ins nx13 -num 100 200 -5" + dir, nullptr,
       [](const auto& s) {
         ASSERT_EQ(s.ranges.size(), 1u);
         EXPECT_EQ(s.ranges[0].first, 100);
         EXPECT_EQ(s.ranges[0].last, 200);
         EXPECT_TRUE(s.skip);
         // The skip is kept as a positive number; the minus in -5 only selects skipping instead of
         // stepping.
         EXPECT_EQ(s.skip_value, 5);
         // Without -cod the code is the instrument's name.
         EXPECT_EQ(s.code, "nx13");
         EXPECT_TRUE(s.powder);
       }},
      {"-INS Nx12 -num 200 100" + dir, nullptr,
       [](const auto& s) {
         // Bounds given as 200 100 come out in rising order, and "-INS Nx12" shows that the case
         // of the letters does not matter.
         EXPECT_EQ(s.ranges[0].first, 100);
         EXPECT_FALSE(s.powder);
       }},
      {"-ins nx02 -num 10 20 30 40" + dir, nullptr, [](const auto& s) { EXPECT_EQ(s.ranges.size(), 2u); }},
      {"-ins nx02 -num 10 20 30 40 -num 5 6" + dir, nullptr,
       [](const auto& s) {  // a later -num replaces the ranges
         ASSERT_EQ(s.ranges.size(), 1u);
         EXPECT_EQ(s.ranges[0].first, 5);
       }},
      {"-ins nx02 -num 7 13 2" + dir, nullptr, [](const auto& s) { EXPECT_EQ(s.step, 2); }},
      {"-ins nx02 -num 1 2 3 4 5" + dir, "The number of blocks for Numors are wrong!", {}},
      {"-ins nx02 -num 1 10 0" + dir, "The step between Numors cannot be zero!", {}},
      {"-ins nx02 -num 1 10 -0" + dir, "The step for skipping Numors cannot be zero!", {}},
      {"-ins nx02 -num 0 10" + dir, "Numors numbers are not valid!", {}},
      {"-ins nx02 -num 1 2 -zer -0.5" + dir, "", {}},
      {"-ins nx02 -num 1 2 -dir /tmp-b", " Command line: -b", {}},
      {"-ins nx02 -num 1 2 -label T" + dir, " Command line: -label T", {}},
      {"-ins nx02 -num 1 2 -dex 5" + dir, "", {}},
      {"-ins nx02 -num 1 2 -dex 0 5" + dir, "The numbers of -dex must lie in 1 to 128: 0", {}},
      {"-ins nx02 -num 1 2 -cex 3 6401" + dir, "The numbers of -cex must lie in 1 to 6400: 6401", {}},
      {"-ins nx02 -num 1 2 -add X" + dir, "The correct format for 'add' is: -add T dT  or -add N n", {}},
      {"-ins nx02 -num 1 2 -add T2" + dir, "The correct format for 'add' is: -add T dT ", {}},
      {"-ins nx02 -num 1 2 -add n" + dir, "The correct format for 'add' is: -add N n ", {}},
      {"-ins nx02 -num 1 2 -add T 0.001 -yc 2014 7" + dir, nullptr,
       [](const auto& s) {
         EXPECT_TRUE(s.add_mode);
         // A width of 0.001 is raised to 0.01 without an error.
         EXPECT_FLOAT_EQ(s.temperature_width, 0.01f);
         // Cycle 7 of 2014 does not fail the parse; it only leaves the flag false, so code that
         // uses the year and cycle must look at the flag first.
         EXPECT_FALSE(s.year_cycle_valid);
       }},
      {"-ins nx02 -num 1 2 -add N 0 -yc 1972 2" + dir, nullptr,
       [](const auto& s) {
         // A block size of 0 becomes 1, again without an error.
         EXPECT_EQ(s.block_size, 1);
         EXPECT_FALSE(s.year_cycle_valid);
       }},
      {"-ins nx02 -num 1 2 -yc 2014 3 -tor 60 -per 31.25 -lab T -det 5 -fmt 0 -inf" + dir,
       nullptr,
       [](const auto& s) {
         EXPECT_TRUE(s.year_cycle_valid);
         EXPECT_FLOAT_EQ(s.normalisation, 60.0f);
         // -tor and -nor share the same value and are told apart by sign: -tor 60 is stored as
         // -60, -nor 60 as +60. The plain field holds 60 for -tor.
         EXPECT_FLOAT_EQ(s.signed_normalisation, -60.0f);
         EXPECT_FLOAT_EQ(s.percentage, 31.25f);
         // Format 0 is a real choice, so format_given, not a nonzero format_code, tells that -fmt
         // was used. The label option is accepted as "-lab T"; the table above refuses "-label T".
         EXPECT_TRUE(s.temperature_label && s.information_mode && s.format_given);
         EXPECT_EQ(s.detector, 5);
         EXPECT_EQ(s.format_code, 0);
       }},
      {"-ins nx02 -num 1 2 -nor 60 -cod \"ymn2\" -ang -prm" + dir, nullptr,
       [](const auto& s) {
         EXPECT_FLOAT_EQ(s.signed_normalisation, 60.0f);
         // The double quotes are taken off the code, and -cod wins over the name from -ins.
         EXPECT_EQ(s.code, "ymn2");
         EXPECT_TRUE(s.angular_positions && s.permutation);
       }},
      {"-ins nx02 -num 1 2 -fmt 3" + dir, "Code not valid for Output Format!", {}},
      {"-ins nx02 -num 1 2 -nor" + dir, "A value for Monitor normalization shoulb be given!", {}},
      {"-ins nx02 -num 1 2 -per" + dir,
       "The instruction -per needs a value for percentage of contributing vertical cells for Nx03!", {}},
      {"-ins nx02 -num 1 2 -lab x" + dir, "At the moment the only option is -label T", {}},
      {"-ins nx02 -num 1 2 -det" + dir, "Need the number of detector!", {}},
      {"-ins nx02 -num 1 2 -cod \"\"" + dir, "The Codefile is empty!", {}},
      {"-ins nx02 -num 1 2 -cal /none/calib.cal" + dir, "  The calibration file is not found in /none/calib.cal", {}},
      {"-ins nx02 -num 1 2 -dir /none/folder", "  The Directory /none/folder/  doesn't exist!", {}},
      {"-num 1 2" + dir, "Instrument name was not provided!", {}},
      {"-ins nx02" + dir, "No numors were written!", {}},
      {"-ins nx02 -num 1", "Directory Data for Numors for Windows System have to be written!", {}},
      {"ins nx02", " Not valid arguments on the command line", {}},
      {"-ins -num 1 2" + dir, "", {}},
  };
  for (const Case& c : cases) {
    // A new object for each row, as kept fields such as the zero shift would otherwise carry over
    // into the next row.
    Parse p;
    p(c.command);
    SCOPED_TRACE(c.command);
    if (c.message == nullptr) {
      EXPECT_FALSE(p.error) << p.out.str();
      if (c.check) c.check(p.s());
    } else {
      EXPECT_TRUE(p.error);
      // The expected text is compared whole, so a second message would fail the row. Blanks at the
      // end of a table message are trimmed before the comparison.
      if (std::string(c.message).empty())
        EXPECT_EQ(p.out.str(), "");
      else
        EXPECT_EQ(p.out.str(), " => Message Error: " +
                                   std::string(orbelin::text::Trim_Right(c.message)) + "\n");
    }
  }
}

// One Parse object takes four commands in a row, and their order matters: each check rests on what
// the earlier commands left behind.
TEST(PraxetCommand, KeptFieldsAndTheUbFile) {
  Scratch_Folder dir;
  // The second matrix row is split over two lines, so the numbers must be read in sequence and not
  // line by line. The tenth number, 1.25, is the wavelength.
  testing::write_file(dir / "ub.raf", "0.1 0 0\n0 0.2\n0\n0 0 0.3\n1.25\n");
  // Nine numbers only, so the matrix can be read but there is no wavelength.
  testing::write_file(dir / "rows.raf", "0.1 0 0\n0 0.2 0\n0 0 0.3\n");
  const std::string data = " -dir \"" + std::string(QUORVANE_TESTDATA) + "\"";
  Parse p;
  p("-ins nx07 -num 1 2 -zer 2.5 -dex 5 6 -cex 7 8 -per 40 -ang -add N 3 -mat \"" + (dir / "ub.raf") + "\"" + data);
  ASSERT_FALSE(p.error) << p.out.str();
  EXPECT_TRUE(p.s().ub_read && p.s().ub_wavelength_read);
  EXPECT_FLOAT_EQ(p.s().ub[1][1], 0.2f);
  EXPECT_FLOAT_EQ(p.s().ub_wavelength, 1.25f);
  // Names none of the options set before, so whatever still holds below was kept from the first
  // command.
  p("-ins nx07 -num 1 2" + data);
  ASSERT_FALSE(p.error);
  const Retrieval_Settings& s = p.s();
  EXPECT_FLOAT_EQ(s.zero_shift, 2.5f);
  // Detector and cell numbers count from 1 and the arrays from 0: -dex 5 6 sets entries 4 and 5,
  // and cell 7 is entry 6.
  EXPECT_TRUE(s.excluded_detectors[4] && s.excluded_detectors[5] && s.excluded_cells[6]);
  EXPECT_FLOAT_EQ(s.percentage, 40.0f);
  EXPECT_TRUE(s.angular_positions && s.ub_read);
  EXPECT_EQ(s.block_size, 3);
  EXPECT_FALSE(s.add_mode);  // reset by every parse
  p("-ins nx07 -num 1 2 -mat \"" + (dir / "rows.raf") + "\"" + data);
  EXPECT_TRUE(p.s().ub_read);
  // The wavelength flag from the first matrix must not outlive the reading of a matrix without
  // one.
  EXPECT_FALSE(p.s().ub_wavelength_read);
  p("-ins nx07 -num 1 2 -mat \"" + (dir / "none.raf") + "\"" + data);
  // A missing matrix file is only reported; the parse still succeeds, unlike a missing calibration
  // file or data folder.
  EXPECT_FALSE(p.error);
  EXPECT_EQ(p.out.str(),
            " => Message Error:   The UB-matrix file does not exist!, Numor UB-matrix will be used ...\n");
}

// An instruction file and a UB-matrix file in each form users write them
// (tabs between and after fields, a line that starts with a tab, a
// byte-order mark, Windows line ends) give what the files themselves give:
// the patterns of the commands, the matrix and its wavelength.
TEST(PraxetCommand, InstructionAndMatrixFilesInEachFormUsersWriteThem) {
  Scratch_Folder dir;
  testing::copy_testdata("nx02", dir);
  const std::string d = " -dir \"" + dir.path() + "\"";
  const std::string instructions = "-ins nx02 -num 101 &\n -cod first" + d + "\n-ins nx02 -num 102 -cod second" + d + "\n";
  // Runs the whole program on one form of the instruction file and returns both pattern files
  // joined, so that a single comparison covers the two commands.
  const auto patterns = [&](const std::string& text) {
    testing::write_file(dir / "run", text);
    Program_Run p(dir);
    EXPECT_EQ(p.command("-fil \"" + (dir / "run") + "\""), 0) << p.console();
    const std::string both = testing::read_file(dir / "first_000101.xys") + testing::read_file(dir / "second_000102.xys");
    // The outputs are removed after each run, so a later form that writes nothing cannot pass on
    // the files of an earlier one.
    std::filesystem::remove(dir / "first_000101.xys");
    std::filesystem::remove(dir / "second_000102.xys");
    return both;
  };
  const std::string ub = "0.1 0 0\n0 0.2\n0\n0 0 0.3\n1.25\n";
  // Turns the wavelength and the matrix values into one text, so that two readings can be compared
  // as strings.
  const auto matrix = [&](const std::string& text) {
    testing::write_file(dir / "ub.raf", text);
    Parse p;
    p("-ins nx07 -num 1 2 -mat \"" + (dir / "ub.raf") + "\" -dir \"" + std::string(QUORVANE_TESTDATA) + "\"");
    EXPECT_FALSE(p.error) << p.out.str();
    std::string read = p.s().ub_read && p.s().ub_wavelength_read ? std::to_string(p.s().ub_wavelength) : "unread";
    for (const auto& row : p.s().ub)
      for (float v : row) read += " " + std::to_string(v);
    return read;
  };
  const std::string given_patterns = patterns(instructions), given_matrix = matrix(ub);
  // Two empty results would also be equal, so the reference patterns must have real content before
  // the forms are compared with them.
  ASSERT_GT(given_patterns.size(), 100u);
  ASSERT_NE(given_matrix, "unread");
  for (const auto& v : orbelin::text::testing::Valid_Variants(instructions)) {
    SCOPED_TRACE("instructions, " + v.name);
    EXPECT_EQ(patterns(v.text), given_patterns);
  }
  for (const auto& v : orbelin::text::testing::Valid_Variants(ub)) {
    SCOPED_TRACE("UB matrix, " + v.name);
    EXPECT_EQ(matrix(v.text), given_matrix);
  }
}

TEST(PraxetCommand, UsageTextAndTheEndOfARun) {
  Scratch_Folder dir;
  Program_Run none(dir, "");  // the end of input also ends the wait
  // No arguments at all is not an error: the usage text is shown and the status is 0.
  EXPECT_EQ(none.main({}), 0);
  EXPECT_EQ(none.console(),
            testing::read_file(testing::testdata("usage.txt")) + "\n => Press <enter> to finish \n");
  Program_Run bad(dir);
  // Five numbers after -num make the parse fail, which gives status 1 and repeats the command on
  // the console.
  EXPECT_EQ(bad.command("-ins nx02 -num 1 2 3 4 5"), 1);
  EXPECT_NE(bad.console().find(" => The input cmdline was: -ins nx02 -num 1 2 3 4 5\n"),
            std::string::npos);
  EXPECT_NE(bad.console().find("  PRAXET PROGRAM"), std::string::npos);
}

TEST(PraxetCommand, ArgumentsBackToACommandText) {
  // The folder is quoted for its inner "-" and "two words" for its blank, while -0.5 stays bare
  // because its "-" comes first.
  EXPECT_EQ(Command_Text_From_Arguments({"-ins", "nx02", "-dir", "/data/my-folder", "-zer", "-0.5",
                                         "-cod", "two words"}),
            "-ins nx02 -dir \"/data/my-folder\" -zer -0.5 -cod \"two words\"");
  std::string arg;
  // The "-fil" inside the quoted folder name is not an option; only one outside the quotes counts.
  EXPECT_FALSE(Find_Option("-ins nx02 -dir \"/data/run-fil\" -num 1", "-fil", arg));
  EXPECT_TRUE(Find_Option("-fil \"my run\"", "-fil", arg));
  // The argument comes back with its quotes still on, so the caller has to take them off.
  EXPECT_EQ(arg, "\"my run\"");
}

TEST(PraxetCommand, InstructionFiles) {
  Scratch_Folder dir;
  testing::copy_testdata("nx02", dir);
  {
    // The "#" on the first line ends the reading, so the command below it is not run. That is
    // still a normal end, with status 0 and 0 processed lines.
    testing::write_file(dir / "comments", "# nothing to do\n-ins nx02 -num 101\n");
    Program_Run p(dir);
    EXPECT_EQ(p.command("-fil " + (dir / "comments")), 0);
    EXPECT_NE(p.console().find(" => Number of processed lines:  0\n => No more lines in " +
                               (dir / "comments") + " to process"),
              std::string::npos)
        << p.console();
  }
  {  // two commands, the first over two lines, then an empty line
    const std::string d = " -dir \"" + dir.path() + "\"";
    testing::write_file(dir / "two", "-ins nx02 -num 101 &\n -cod first" + d + "\n-ins nx02 -num 102 -cod second" + d +
                                         "\n\n-ins nx02 -num 103 -cod never" + d + "\n");
    Program_Run p(dir);
    EXPECT_EQ(p.command("-fil \"" + (dir / "two") + "\""), 0) << p.console();
    // Lines are counted, not commands: two for the first command and one for the second. The empty
    // line is not counted and ends the run before the third command.
    EXPECT_NE(p.console().find(" => Number of processed lines:  3"), std::string::npos);
    // The names are the code, "_" and the numor padded to six digits, so 101 with -cod first gives
    // first_000101.xys.
    EXPECT_TRUE(dir.files().count("first_000101.xys") && dir.files().count("second_000102.xys"));
    EXPECT_FALSE(dir.files().count("never_000103.xys"));
    EXPECT_NE(p.console().find(" => Total CPU-time: "), std::string::npos);
  }
  struct Case {
    std::string args;
    const char* message;
  };
  for (const Case& c : {Case{"-fil", " Need the name of the file for Instructions!!"},
                        Case{"-fil " + (dir / "none"),
                             " File with instructions to run the program not found!"}}) {
    Program_Run p(dir);
    EXPECT_EQ(p.command(c.args), 1);
    // The whole console is compared, so these two errors print neither the usage text nor the
    // command.
    EXPECT_EQ(p.console(), " => Message Error: " + std::string(c.message) +
                               "\n\n => Press <enter> to finish \n");
  }
  testing::write_file(dir / "empty", "");
  Program_Run p(dir);
  // A file with nothing in it is an error with status 1, unlike the file above that opens with a
  // "#" line and ends with status 0.
  EXPECT_EQ(p.command("-fil " + (dir / "empty")), 1);
  EXPECT_NE(p.console().find(" Problems reading the instructions to run the program!"),
            std::string::npos);
}

}  // namespace
}  // namespace tools::praxet
