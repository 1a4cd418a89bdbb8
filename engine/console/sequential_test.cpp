#include "engine/console/sequential.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/refine/agreement.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "engine/setup/setup.h"

namespace engine::console {
namespace {

using run::Run_Context;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

TEST(SequentialJob, ItemsOfTheCommandText) {
  auto job = Parse_Sequential_Job("abc yy.uxd 1 5 ynnn");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Code, "abc");
  EXPECT_EQ(job->Data_Code, "yy");
  EXPECT_EQ(job->Data_Ext, ".uxd");
  EXPECT_EQ(job->First, 1);
  EXPECT_EQ(job->Last, 5);
  EXPECT_TRUE(job->Save_Prf);
  EXPECT_FALSE(job->Save_Hkl || job->Save_Mic || job->Save_Dis || job->Save_Calc);
  EXPECT_TRUE(job->Final_Prompt);

  // Flags with or without blanks between them; a comma between the numbers.
  for (const char* text : {"abc yy 3,1 y y n y y", "abc yy 3 1 yynyy"}) {
    SCOPED_TRACE(text);
    job = Parse_Sequential_Job(text);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Data_Ext, ".dat");
    EXPECT_EQ(job->First, 3);
    EXPECT_EQ(job->Last, 1);
    EXPECT_TRUE(job->Save_Prf && job->Save_Hkl && !job->Save_Mic && job->Save_Dis &&
                job->Save_Calc);
  }

  job = Parse_Sequential_Job("abc yy 1 5 nnnnn n 100 -temp temps.txt");
  ASSERT_TRUE(job);
  EXPECT_FALSE(job->Final_Prompt);
  EXPECT_EQ(job->Start_Count, 100);
  EXPECT_TRUE(job->Temperature_Given);
  EXPECT_EQ(job->Temperature_File, "temps.txt");

  // The name is cut at the first dot of its file name, not of its folders.
  job = Parse_Sequential_Job("abc run.2014.dat 1 2");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Data_Code, "run");
  EXPECT_EQ(job->Data_Ext, ".2014.");
  job = Parse_Sequential_Job("abc ../scan.v2/yy.xy 1 2");
  ASSERT_TRUE(job);
  EXPECT_EQ(job->Data_Code, "../scan.v2/yy");
  EXPECT_EQ(job->Data_Ext, ".xy");

  // A name that is its extension alone: files named by their numbers
  // (435.gda), in the folder or in another.
  for (const auto& [text, code] : {std::pair<const char*, const char*>{"abc .gda 435 495", ""}, {"abc data/.gda 435 495", "data/"}}) {
    SCOPED_TRACE(text);
    job = Parse_Sequential_Job(text);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->Data_Code, code);
    EXPECT_EQ(job->Data_Ext, ".gda");
  }

  job = Parse_Sequential_Job("abc multi_pattern 1 20");
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->Multi_Pattern);

  for (const char* bad : {"abc", "abc yy", "abc yy 1", "abc yy one 3", "abc yy 1 3x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Parse_Sequential_Job(bad));
  }
}

TEST(SequentialJob, NumberTexts) {
  EXPECT_EQ(Number_Text(7, 0), "7");
  EXPECT_EQ(Number_Text(7, 3), "007");
  EXPECT_EQ(Number_Text(1234, 3), "1234");
  EXPECT_EQ(Number_Text(0, 0), "0");
  EXPECT_EQ(Number_Text(0, 2), "00");
}

// A series in a scratch folder: each run of the stub writes the listing, the
// summary and the profile file of the code (through the run's output
// opener, as a run writes them) and records the data file it was given; its
// Chi2 is the run's number.
struct Series {
  Captured_Context c;
  Scratch_Folder dir;
  std::vector<std::string> runs;
  int status = -1;
  Job_Hooks hooks;
  int npatt = 1;
  std::vector<std::string> multi_names;  // data names a multi-pattern run reads

  Series() {
    c.rc.Work_Folder = dir.folder();
    c.rc.OS_Name = "LIN";
    hooks.Run = [this](Run_Context& rc) {
      EXPECT_EQ(rc.Sequential_Mode, 1);
      if (rc.Multi_Pattern) {
        rc.Model.NPATT = npatt;
        for (int p = 1; p <= npatt; ++p)
          rc.Data_File[static_cast<std::size_t>(p - 1)] =
              multi_names[static_cast<std::size_t>(runs.size()) % multi_names.size()] + "_" +
              std::to_string(p);
      } else {
        rc.Model.NPATT = 1;
      }
      rc.Model.Nph = 1;
      runs.push_back(rc.Data_File[0] + rc.Data_Ext[0]);
      rc.State<refine::Agreement_State>().of(1).all.Chi2 = static_cast<float>(runs.size());
      auto write = [&rc](const std::string& name, const std::string& text) {
        run::Output_File out(rc, name, {});
        *out << text;
      };
      for (const char* ext : {".out", ".sum", ".prf"}) write(rc.Code + ext, runs.back());
      if (rc.Multi_Pattern)
        for (int p = 1; p <= npatt; ++p)
          write(rc.Code + "_" + std::to_string(p) + ".prf", rc.Data_File[static_cast<std::size_t>(p - 1)]);
      run::Write_Msg(rc, "engine message of run " + std::to_string(runs.size()));
    };
  }
  void run(const std::string& text) { status = Sequential_Driver(c.rc, text, hooks); }
};

TEST(SequentialDriver, SeriesWithAGapRunsTheFilesThatExist) {
  Series s;
  s.dir.write("yy1.dat", "");
  s.dir.write("yy3.dat", "");
  s.run("abc yy 1 3 y n n n n n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.runs, (std::vector<std::string>{"yy1.dat", "yy3.dat"}));
  const std::string out = s.c.text();
  EXPECT_NE(out.find("      ## Quorvane processing yy1.dat"), std::string::npos);
  const std::size_t chi = out.find(": Chi2 = ");
  ASSERT_NE(chi, std::string::npos);
  EXPECT_EQ(chi - out.rfind('\n', chi), 60u);  // ": Chi2 = " starts in column 60
  EXPECT_NE(out.find(": Chi2 =        2.000"), std::string::npos);
  EXPECT_NE(out.find(" => Number of processed files:     2"), std::string::npos);
  EXPECT_NE(out.find(" => Normal end...Details in abc.log file"), std::string::npos);
  // Listing and summary deleted, the profile file kept per data file.
  EXPECT_FALSE(s.dir.exists("abc.out"));
  EXPECT_FALSE(s.dir.exists("abc.sum"));
  EXPECT_EQ(s.dir.read("yy1.prf"), "yy1.dat");
  EXPECT_EQ(s.dir.read("yy3.prf"), "yy3.dat");
  EXPECT_FALSE(s.dir.exists("yy2.prf"));
  // Every engine message in the log, one dash line per run.
  s.c.rc.Channels.clear();  // closes the log
  const std::string log = s.dir.read("abc.log");
  EXPECT_NE(log.find("                       L O G   F I L E"), std::string::npos);
  EXPECT_NE(log.find("    between  numbers    1 and    3"), std::string::npos);
  EXPECT_NE(log.find(" => engine message of run 2"), std::string::npos);
  EXPECT_NE(log.find(std::string(80, '-') + "\n => engine message of run 2"), std::string::npos);
}

TEST(SequentialDriver, ZeroPaddedNamesInBothDirections) {
  for (const bool descending : {false, true}) {
    Series s;
    for (int i = 1; i <= 10; ++i) s.dir.write("yy" + Number_Text(i, 3) + ".dat", "");
    s.run(descending ? "abc yy 10 1 nnnnn n" : "abc yy 1 10 nnnnn n");
    EXPECT_EQ(s.status, 0);
    ASSERT_EQ(s.runs.size(), 10u);
    EXPECT_EQ(s.runs.front(), descending ? "yy010.dat" : "yy001.dat");
    EXPECT_EQ(s.runs.back(), descending ? "yy001.dat" : "yy010.dat");
  }
}

TEST(SequentialDriver, StartCountAndTemperatureFileReachTheRuns) {
  Series s;
  std::string temps;
  for (int i = 1; i <= 5; ++i) {
    s.dir.write("yy" + std::to_string(i) + ".dat", "");
    temps += "yy" + std::to_string(i) + ".dat TSAMP " + std::to_string(10 * i) + "\n";
  }
  s.dir.write("temps.txt", temps);
  std::vector<int> counts;
  auto run = s.hooks.Run;
  s.hooks.Run = [&](Run_Context& rc) {
    counts.push_back(rc.Processed_Count);
    EXPECT_EQ(setup::Setup_Data(rc).Temperature_File, "temps.txt");
    EXPECT_TRUE(setup::Setup_Data(rc).Temperature_From_File);
    run(rc);
  };
  s.run("abc yy 1 5 nnnnn n 100 -temp temps.txt");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(counts, (std::vector<int>{100, 101, 102, 103, 104}));
  EXPECT_NE(s.c.text().find(" => Number of processed files:   105"), std::string::npos);
  EXPECT_EQ(s.c.text().find("Press <Enter>"), std::string::npos);
}

TEST(SequentialDriver, FailuresEndWithoutNormalEnd) {
  {  // No data file of the first number under any name form.
    Series s;
    s.run("abc yy 1 3 nnnnn n");
    EXPECT_NE(s.status, 0);
    EXPECT_TRUE(s.runs.empty());
    EXPECT_NE(s.c.text().find("Illegal format of names of data files!"), std::string::npos);
  }
  {  // An unusable command text.
    Series s;
    s.run("abc yy one");
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.c.text().find("  ==> Error in command line! cmd_line=abc yy one"),
              std::string::npos);
  }
  {  // A run that went to its end with an output not written: its lines named.
    Series s;
    s.dir.write("yy1.dat", "");
    auto run = s.hooks.Run;
    s.hooks.Run = [&](Run_Context& rc) {
      run(rc);
      run::Write_Msg(rc, "Error writing file: abc.prf: No space left on device");
      rc.Job_Status = 1;
    };
    s.run("abc yy 1 1 nnnnn n");
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.c.text().find(" => The run on yy1.dat failed:\n     => Error writing file: abc.prf: No space left on "
                              "device\n"),
              std::string::npos)
        << s.c.text();
    EXPECT_NE(s.c.text().find(" => 1 of 1 run failed: yy1.dat\n"), std::string::npos) << s.c.text();
    EXPECT_EQ(s.c.text().find("Normal end"), std::string::npos);
  }
  {  // A copy that cannot be made: its target is a folder.
    Series s;
    s.dir.write("yy1.dat", "");
    std::filesystem::create_directory(s.dir.path / "yy1.prf");
    s.run("abc yy 1 1 ynnnn n");
    EXPECT_NE(s.status, 0);
    EXPECT_NE(s.c.text().find(" => Cannot copy abc.prf to yy1.prf"), std::string::npos);
    EXPECT_EQ(s.c.text().find("Normal end"), std::string::npos);
    s.c.rc.Channels.clear();
    EXPECT_NE(s.dir.read("abc.log").find(" => Cannot copy abc.prf"), std::string::npos);
  }
}

TEST(SequentialDriver, MultiPatternSeriesStopsWhenNamesDoNotAdvance) {
  {  // Names that advance: every run counted.
    Series s;
    s.npatt = 2;
    s.multi_names = {"a", "b", "c"};
    s.run("abc multi_pattern 1 3 ynnnn n");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.runs.size(), 3u);
    EXPECT_NE(s.c.text().find("sequential multi_pattern file number:   3"), std::string::npos);
    EXPECT_EQ(s.dir.read("c_2.prf"), "c_2");
  }
  {  // The same names again: the series stops after the repeated run.
    Series s;
    s.multi_names = {"a"};
    s.run("abc multi_pattern 1 20 nnnnn n");
    EXPECT_NE(s.status, 0);
    EXPECT_EQ(s.runs.size(), 2u);
    EXPECT_NE(s.c.text().find("did not advance"), std::string::npos);
    EXPECT_NE(s.c.text().find(" => Number of processed files:     1"), std::string::npos);
  }
}

}  // namespace
}  // namespace engine::console

namespace engine::console {
namespace {

// Numbers of more digits than their columns (run numbers of five digits and
// more, a start count past 999) are written whole, not as stars.
TEST(SequentialDriver, NumbersWiderThanTheirColumnsAreWrittenWhole) {
  {
    Series s;
    for (const char* n : {"yy123456.dat", "yy123457.dat"}) s.dir.write(n, "");
    s.run("abc yy 123456 123457 nnnnn n");
    EXPECT_EQ(s.status, 0);
    s.c.rc.Channels.clear();
    EXPECT_NE(s.dir.read("abc.log").find("    between  numbers 123456 and 123457\n"), std::string::npos)
        << s.dir.read("abc.log");
  }
  {
    Series s;
    s.multi_names = {"a", "b"};
    s.run("abc multi_pattern 1 2 nnnnn n 998");
    EXPECT_EQ(s.status, 0);
    for (const char* said : {"sequential multi_pattern file number: 999", "sequential multi_pattern file number: 1000"})
      EXPECT_NE(s.c.text().find(said), std::string::npos) << said << "\n" << s.c.text();
  }
}

}  // namespace
}  // namespace engine::console
