/*
 * Runs Console_Main inside the test process, with typed input from a string, the screen captured
 * and a stub in place of the engine's job. The arguments decide the path: a command-line job runs
 * once, no arguments start the question loop, and "seq" or "cyc" hands over to the series.
 * Messages go to the screen until a log is opened and to the log from then on, so each test looks
 * where its messages must be. A log is read only after the context's channels are cleared, which
 * closes it.
 */
#include "engine/console/console_main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run/messages.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

using run::Run_Context;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

// The program with a stub job that records the code and data file it is
// given and writes one engine message.
struct Program {
  Captured_Context c;
  Scratch_Folder dir;
  // One "code|data|extension" entry for each job run, in order; an empty list shows that the
  // program ended before any job.
  std::vector<std::string> jobs;
  Job_Hooks hooks;
  explicit Program(const std::string& input = "") {
    c.in.str(input);
    c.rc.Work_Folder = dir.folder();
    // The hook keeps a pointer to this object, so a Program must stay where it was built. Prepare
    // is left unset, which run_job allows.
    hooks.Run = [this](Run_Context& rc) {
      jobs.push_back(rc.Code + "|" + rc.Data_File[0] + "|" + rc.Data_Ext[0]);
      // run_job lists the data files of patterns 1 to NPATT after the job, so this gives one line.
      rc.Model.NPATT = 1;
      run::Write_Msg(rc, "engine message");
    };
  }
  int run(const std::vector<std::string>& args) { return Console_Main(c.rc, args, hooks); }
  std::string out() const { return c.text(); }
};

TEST(ConsoleMain, SingleJobFromTheCommandLine) {
  Program p;
  EXPECT_EQ(p.run({"abc"}), 0);
  EXPECT_EQ(p.jobs, (std::vector<std::string>{"abc|abc|"}));
  const std::string out = p.out();
  EXPECT_NE(out.find(" =>         ** PROGRAM Quorvane (Version 1.00 - Dec 2026 - QXV XJQ) **"),
            std::string::npos);
  // This heading belongs to runs with a log; the closing list writes "PCR  File" with two blanks
  // and does not match.
  EXPECT_EQ(out.find("PCR file:"), std::string::npos);
  EXPECT_NE(out.find(" => engine message\n"), std::string::npos);
  EXPECT_NE(out.find(" => PCR  File  : abc\n"), std::string::npos);
  EXPECT_EQ(out.find("continue"), std::string::npos);  // never asks after a command-line job
  // The nine characters are the whole closing line with its line end, so nothing may follow it.
  EXPECT_EQ(out.substr(out.size() - 9), " =>  END\n");
}

TEST(ConsoleMain, LogStemTakesEveryMessage) {
  Program p;
  EXPECT_EQ(p.run({"abc.pcr", "data.xrdml", "stem"}), 0);
  EXPECT_EQ(p.jobs, (std::vector<std::string>{"abc|data|.xrdml"}));
  const std::string out = p.out();
  EXPECT_NE(out.find(" =>                        PCR file: abc.pcr\n"), std::string::npos);
  EXPECT_NE(out.find(" =>                        DAT file: data.xrdml\n"), std::string::npos);
  EXPECT_NE(out.find(" =>     Quorvane log-output in file: stem.log\n"), std::string::npos);
  // The banner and the file names reach the screen before the channel changes; the job's messages
  // and the closing line come after it.
  EXPECT_EQ(out.find("engine message"), std::string::npos);
  EXPECT_EQ(out.find("END"), std::string::npos);
  p.c.rc.Channels.clear();  // closes the log
  const std::string log = p.dir.read("stem.log");
  EXPECT_NE(log.find("** PROGRAM Quorvane"), std::string::npos);
  EXPECT_NE(log.find(" => engine message\n"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 9), " =>  END\n");
}

TEST(ConsoleMain, PromptAtEndOnlyForTheKeyword) {
  // The single line end answers the closing prompt, which is written to the console itself and not
  // as a message.
  Program p("\n");
  EXPECT_EQ(p.run({"abc", "data", "lprompt"}), 0);
  EXPECT_NE(p.out().find("  ==> Please press <Enter> to finish ...  "), std::string::npos);
  EXPECT_FALSE(p.dir.exists("lprompt.log"));
  // The keyword is matched in lower case only, so "Lprompt" is a log stem.
  Program q;
  EXPECT_EQ(q.run({"abc", "data", "Lprompt"}), 0);
  EXPECT_TRUE(q.dir.exists("Lprompt.log"));
  EXPECT_EQ(q.out().find("Please press"), std::string::npos);
}

TEST(ConsoleMain, InteractiveJobsRunAgainOrAnother) {
  // Read in turn: the code, "s" to repeat it, "a" to leave the inner loop, the code xyz, and an
  // empty reply, which counts as "n" and ends the program.
  Program p("abc.pcr\ns\na\nxyz\n\n");
  EXPECT_EQ(p.run({}), 0);
  // The code is taken as typed; "s" runs it again, "a" asks for another.
  EXPECT_EQ(p.jobs, (std::vector<std::string>{"abc.pcr||", "abc.pcr||", "xyz||"}));
  EXPECT_NE(p.out().find("  ==> Give the code of the files (xx for xx.pcr): "), std::string::npos);
  EXPECT_NE(p.out().find("         (s:same, a:another problem): "), std::string::npos);

  // A typed code passes through Is_Sequential as well; "cycle1" is not the whole word "cyc" and
  // runs as a single job.
  Program q("cycle1\n\n");
  EXPECT_EQ(q.run({}), 0);
  EXPECT_EQ(q.jobs, (std::vector<std::string>{"cycle1||"}));
}

// An argument that looks like an option ("-h", "--help") is no code: the
// program answers with its usage line and the status 2, and runs no job.
// A negative number stays an item of the command, and a sequential job's
// "-temp" is one of its items, with the temperature file after it.
TEST(ConsoleMain, AnOptionIsAnsweredWithTheUsage) {
  // "-temp" is refused in the fourth-from-last position of no series: after "abc data" the job is
  // single. In the last list it is accepted and "t.txt" skipped, but the scan goes on and meets
  // "-v".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, {"-h"}, {"abc", "-v"}, {"seq", "--version"},
        {"abc", "data", "-temp", "t.txt"}, {"seq", "abc", "yy", "1", "3", "-temp", "t.txt", "-v"}}) {
    SCOPED_TRACE(args.back());
    Program p;
    EXPECT_EQ(p.run(args), 2);
    EXPECT_TRUE(p.jobs.empty());
    EXPECT_NE(p.out().find("Usage: qvrn code [data [lprompt | log stem]]"), std::string::npos) << p.out();
    EXPECT_EQ(p.out().find("Error opening"), std::string::npos);
  }
  Program q;
  // A digit after the dash makes "-1" an ordinary item, here the name of the data file.
  EXPECT_EQ(q.run({"abc", "-1"}), 0);
  EXPECT_EQ(q.jobs.size(), 1u);
  // "-t.txt" would be refused by itself; it passes because the argument after "-temp" is skipped
  // unread.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"seq", "abc", "yy", "1", "1", "nnnnn", "n", "-3", "-temp", "-t.txt"},
        {"cyc", "abc", "yy", "1", "1", "-temp", "t.txt"}}) {
    SCOPED_TRACE(args[0]);
    Program s;
    // A series needs its data file on disk, even with a stub job; the range 1 to 1 asks for yy1
    // alone.
    s.dir.write("yy1.dat", "");
    s.dir.write(args.back(), "yy1.dat TSAMP 10\n");
    EXPECT_EQ(s.run(args), 0) << s.out();
    EXPECT_EQ(s.jobs, (std::vector<std::string>{"abc|yy1|.dat"}));
  }
}

TEST(ConsoleMain, NoCodeTypedStops) {
  Program p("\n");
  // The stop arrives as an exception, so a normal return from run is the failure here.
  try {
    p.run({});
    FAIL() << "no stop";
  } catch (const run::Program_Stop& stop) {
    EXPECT_NE(stop.status, 0);
  }
  EXPECT_NE(p.out().find(" =>   No input file has been provided!"), std::string::npos);
  EXPECT_TRUE(p.jobs.empty());
}

TEST(ConsoleMain, SequentialJobStatusAndClosingLineInItsLog) {
  Program p;
  p.dir.write("yy1.dat", "");
  // The range is 1 to 3 but only yy1.dat exists: one job runs, and the missing numbers do not
  // spoil the status.
  EXPECT_EQ(p.run({"seq", "abc", "yy", "1", "3", "nnnnn", "n"}), 0);
  EXPECT_EQ(p.jobs, (std::vector<std::string>{"abc|yy1|.dat"}));
  p.c.rc.Channels.clear();
  // No stem was given; the log of the series takes its name from the code.
  const std::string log = p.dir.read("abc.log");
  EXPECT_NE(log.find(" => engine message"), std::string::npos);
  EXPECT_EQ(log.substr(log.size() - 9), " =>  END\n");

  Program q;
  EXPECT_NE(q.run({"CYC", "abc", "yy", "1", "3", "nnnnn", "n"}), 0);  // no data file at all
  EXPECT_TRUE(q.jobs.empty());
}

}  // namespace
}  // namespace engine::console
