/*
 * Checks the functions that turn shell arguments into the items of a job. Join_Arguments makes one
 * text of them, Is_Sequential tells which kind of job it is, and Parse_Single_Job or
 * Sequential_Rest takes it from there, the order Console_Main follows too. The table therefore
 * tests joining and splitting together, and the later tests take up single steps.
 */
#include "engine/console/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::console {
namespace {

struct Argument_Case {
  // The third item is all the text after the second, so x and y in one row give "x y.log".
  std::vector<std::string> args;
  std::string code, data, ext, log;
  bool prompt;
};

// The single-job items of every command-line form, from the arguments as
// the shell hands them over.
TEST(CommandLine, SingleJobItems) {
  const std::vector<Argument_Case> cases = {
      {{"abc"}, "abc", "abc", "", "", false},
      {{"abc.pcr", "data.xrdml", "stem"}, "abc", "data", ".xrdml", "stem.log", false},
      {{"abc", "data", "lprompt"}, "abc", "data", "", "", true},
      {{"abc", "data", "Lprompt"}, "abc", "data", "", "Lprompt.log", false},
      {{"abc", "data", "x", "y"}, "abc", "data", "", "x y.log", false},
      // Arguments holding a blank arrive whole and without their quotes.
      {{"my runs/abc", "data"}, "my runs/abc", "data", "", "", false},
      {{"abc", "my data/yy.dat"}, "abc", "my data/yy", ".dat", "", false},
      {{"my runs/abc.pcr", "my data/yy.dat", "log"}, "my runs/abc", "my data/yy", ".dat",
       "log.log", false},
      // Only the file name's extension goes; dots in folders stay.
      {{"../abc"}, "../abc", "../abc", "", "", false},
      {{"../run.v2/abc.pcr", "../run.v2/yy"}, "../run.v2/abc", "../run.v2/yy", "", "", false},
      {{"./abc.pcr", "./d.2/yy.dat"}, "./abc", "./d.2/yy", ".dat", "", false},
      {{".hidden"}, ".hidden", ".hidden", "", "", false},
      // cycle1 and sequence are codes, not sequential jobs.
      {{"cycle1"}, "cycle1", "cycle1", "", "", false},
      {{"sequence.pcr", "d"}, "sequence", "d", "", "", false},
      // Extensions keep at most six characters.
      {{"abc", "yy.xrdmlx"}, "abc", "yy", ".xrdml", "", false},
  };
  for (const Argument_Case& c : cases) {
    const std::string text = Join_Arguments(c.args);
    SCOPED_TRACE(text);
    // Console_Main asks this first and parses a single job only when the answer is no.
    EXPECT_FALSE(Is_Sequential(text));
    const Single_Job job = Parse_Single_Job(text);
    EXPECT_EQ(job.Code, c.code);
    EXPECT_EQ(job.Data, c.data);
    EXPECT_EQ(job.Data_Ext, c.ext);
    EXPECT_EQ(job.Log_Name, c.log);
    EXPECT_EQ(job.Prompt_At_End, c.prompt);
  }
}

TEST(CommandLine, JoiningQuotesArgumentsWithBlanks) {
  // Blanks at the end of an argument are dropped and call for no quotes; only the blank inside "my
  // data" does.
  const std::vector<std::string> args = {"abc  ", "my data", "x  "};
  EXPECT_EQ(Join_Arguments(args), "abc \"my data\" x");
  // Console_Main takes the empty text as the sign to ask for a code at the console.
  EXPECT_EQ(Join_Arguments({}), "");
}

TEST(CommandLine, SequentialWordIsMatchedWhole) {
  for (const char* text : {"seq abc yy 1 3", "CYC abc yy 1 3", "Seq", "  seq abc"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Is_Sequential(text));
  }
  for (const char* text : {"cycle1", "seqabc yy 1 3", "sequential", "abc seq", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Is_Sequential(text));
  }
  // Blanks around the rest go, and the word alone leaves an empty text.
  EXPECT_EQ(Sequential_Rest("seq  abc yy 1 3 "), "abc yy 1 3");
  EXPECT_EQ(Sequential_Rest("cyc"), "");
}

TEST(CommandLine, QuotedThirdItemKeepsItsQuotes) {
  // Joining adds the quotes, and only the first two items lose them again, so here they stay in
  // the log's name.
  const Single_Job job = Parse_Single_Job(Join_Arguments(std::vector<std::string>{"a", "b", "c d"}));
  EXPECT_EQ(job.Log_Name, "\"c d\".log");
}

}  // namespace
}  // namespace engine::console
