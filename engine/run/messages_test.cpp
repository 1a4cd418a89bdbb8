/*
 * Checks the message services together with the warning box, path splitting, free-form reading and
 * the context handed to the next job. Most cases build a fresh captured context, call one function
 * and compare the console text it collected or the fields it changed. Exact strings are compared
 * where columns matter; clock-dependent output is checked only for its shape.
 */
#include "engine/run/messages.h"

#include <gtest/gtest.h>

#include "engine/run/boxes.h"
#include "engine/run/free_form.h"
#include "engine/run/test_support_test.h"

namespace engine::run {
namespace {

using testing::Captured_Context;

TEST(Messages, MessageLinePrefixes) {
  struct Case {
    std::string text;
    std::string line;
  };
  // The cases cover blank texts, an equals sign in first or second place, and plain texts. The
  // padded "Reading" shows that trailing blanks are cut, the last case that leading ones are kept.
  const Case cases[] = {
      {"", "  "},
      {"     ", "  "},
      {"=> done", "=> done"},
      {" => done", " => done"},
      {"==> Give", "==> Give"},
      {"Reading", " => Reading"},
      {"Reading" + std::string(505, ' '), " => Reading"},
      {"  two leading", " =>   two leading"},
  };
  for (const Case& c : cases) {
    Captured_Context cc;
    Write_Msg(cc.rc, c.text);
    EXPECT_EQ(cc.text(), c.line + "\n") << '"' << c.text << '"';
  }
}

TEST(Messages, MessageLinesGoToTheOpenChannel) {
  testing::Scratch_Folder dir;
  Captured_Context cc;
  auto log = std::make_shared<std::fstream>(dir.folder() + "series.log", std::ios::out);
  cc.rc.Channels[Log_Channel] = log;
  cc.rc.Message_Channel = Log_Channel;
  Write_Msg(cc.rc, "first");
  Write_Msg(cc.rc, "");
  // Closing flushes the stream, so the file holds both lines before it is read back.
  log->close();
  EXPECT_EQ(dir.read("series.log"), " => first\n  \n");
  // A message for an open file channel must not appear on the console as well.
  EXPECT_EQ(cc.text(), "");
}

TEST(Messages, MessageLinesWithNumbers) {
  struct Case {
    std::string text;
    int ival;
    float rval;
    int mode;
    std::string line;
  };
  // The expected lines fix the columns: 8 for the integer and 16 for the real. 1.0e15 with four
  // decimals needs 21 columns, so its field fills with 16 asterisks. Mode 0 ignores both numbers.
  const Case cases[] = {
      {"=a", 7, 0.0f, 1, "   =a       7"},
      {"Cycle", 12, 0.5f, 3, " =>Cycle      12and           0.5000"},
      {"Chi2:", 0, 123.456f, 2, " =>Chi2:        123.4560"},
      {"Text", 3, 1.0f, 0, " =>Text"},
      {"", 5, 0.0f, 1, " =>       5"},
      {"Big", 0, 1.0e15f, 2, " =>Big****************"},
  };
  for (const Case& c : cases) {
    Captured_Context cc;
    Write_Msg_Num(cc.rc, c.text, c.ival, c.rval, c.mode);
    EXPECT_EQ(cc.text(), c.line + "\n") << c.text;
  }
}

// The cases sit on both sides of each change of width. Zero, negative numbers and numbers above
// 99999999 fall back to 9.
TEST(Messages, IntToTextGivesTheDigitsOfTheNumber) {
  const std::pair<int, std::string> cases[] = {
      {9, "(a,i1)"},  {10, "(a,i2)"},  {99, "(a,i2)"},         {100, "(a,i3)"},
      {99999999, "(a,i8)"}, {0, "(a,i9)"}, {-5, "(a,i9)"}, {100000000, "(a,i9)"}};
  for (const auto& [n, form] : cases) {
    int width = 0;
    EXPECT_EQ(Int_To_Text(n, &width), form) << n;
    // Index 4 of "(a,i1)" is the width digit; one character is enough because the width never
    // exceeds 9.
    EXPECT_EQ(width, form[4] - '0');
  }
}

TEST(Messages, ElapsedTimeReportModes) {
  Captured_Context cc;
  // Modes other than 1 and 2 must write nothing, and neither does mode 1, so the text checked
  // further down comes from mode 2 alone.
  CPU_Time_Report(cc.rc, 0);
  CPU_Time_Report(cc.rc, 3);
  EXPECT_EQ(cc.text(), "");
  CPU_Time_Report(cc.rc, 1);
  CPU_Time_Report(cc.rc, 2);
  const std::string t = cc.text();
  EXPECT_EQ(t.substr(0, 6), "  \n  \n");
  EXPECT_NE(t.find(" =>               CPU Time:"), std::string::npos);
  EXPECT_NE(t.find(" seconds\n"), std::string::npos);
  EXPECT_NE(t.find(" minutes\n"), std::string::npos);
}

TEST(Messages, DateAndTimeStamp) {
  Captured_Context cc;
  std::string date, time;
  Date_Time_Stamp(cc.rc, date, time);
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date.substr(8), "  ");
  ASSERT_EQ(time.size(), 10u);
  EXPECT_EQ(time[6], '.');
  // Positions in the stamp: the label takes columns 0 to 9, the date 10 to 19 with its first slash
  // at 12, and the time label starts at 20.
  EXPECT_EQ(cc.rc.Stamp_Line.size(), 70u);
  EXPECT_EQ(cc.rc.Stamp_Line.substr(0, 10), "    Date: ");
  EXPECT_EQ(cc.rc.Stamp_Line.substr(12, 1), "/");
  EXPECT_EQ(cc.rc.Stamp_Line.substr(20, 8), "  Time: ");
  EXPECT_EQ(cc.rc.Clock_Values[0], std::stoi(date.substr(0, 4)));
}

TEST(Messages, TheSameSeedRepeatsTheDeviates) {
  Captured_Context cc;
  const int seed[2] = {12345, 678};
  Init_Random_Seed(cc.rc, seed);
  const auto a = cc.rc.Random();
  const auto b = cc.rc.Random();
  // Seeding again must restart the sequence from its first number, not continue it, so the same
  // two draws come back in order.
  Init_Random_Seed(cc.rc, seed);
  EXPECT_EQ(cc.rc.Random(), a);
  EXPECT_EQ(cc.rc.Random(), b);
}

TEST(Messages, ConsoleAnswer) {
  Captured_Context cc;
  // The input ends in CRLF to show that the carriage return is removed. The second read meets the
  // end of the input and gives an empty answer.
  cc.in.str("scan.xy\r\n");
  EXPECT_EQ(Read_Console_Line(cc.rc), "scan.xy");
  EXPECT_EQ(Read_Console_Line(cc.rc), "");
}

// With flag 0 the box writes its line by the same prefix rules as Write_Msg and returns. With flag
// 1 it throws Program_Stop, but the line must be written before that.
TEST(Boxes, StopWarningBoxWritesItsLineAndStops) {
  Captured_Context cc;
  Stop_Warning_Box(cc.rc, "=> plain", 0);
  Stop_Warning_Box(cc.rc, "word" + std::string(20, ' '), 0);
  Stop_Warning_Box(cc.rc, "", 0);
  EXPECT_EQ(cc.text(), "=> plain\n => word\n  \n");
  try {
    Stop_Warning_Box(cc.rc, " Program interrupted", 1);
    FAIL() << "the stop flag must end the program";
  } catch (const Program_Stop& stop) {
    EXPECT_NE(stop.status, 0);
  }
  // Two blanks follow the arrow: one from the prefix and one from the text's own leading blank.
  EXPECT_NE(cc.text().find(" =>  Program interrupted\n"), std::string::npos);
}

TEST(Boxes, SplitPath) {
  Run_Context rc;
  struct Case {
    std::string path, name, folder;
  };
  const Case cases[] = {{"scan", "scan", ""},
                        {"/data/run/", "", "/data/run/"},
                        {"/data/run/scan.pcr   ", "scan.pcr", "/data/run/"},
                        {"a/b/c", "c", "a/b/"}};
  for (const Case& c : cases) {
    // The outputs start with junk so that an empty name or folder in a case proves it was really
    // overwritten.
    std::string name = "x", folder = "y";
    Split_Path(rc, c.path, name, folder);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
  }
}

TEST(FreeForm, ListDirectedValues) {
  int i = -1;
  EXPECT_TRUE(Read_Free_Form("  50000     ", i));
  EXPECT_EQ(i, 50000);
  // One target takes one value; the 13 is left unread and is no error.
  EXPECT_TRUE(Read_Free_Form(" 12 13", i));
  EXPECT_EQ(i, 12);
  EXPECT_FALSE(Read_Free_Form(" 12.5", i));
  EXPECT_FALSE(Read_Free_Form("   ", i));
  EXPECT_FALSE(Read_Free_Form("abc", i));
  EXPECT_FALSE(Read_Free_Form("99999999999", i));
  // The 9s mark targets that were not written, so a skipped value can be told from one read as
  // zero.
  float v[3] = {9, 9, 9};
  EXPECT_TRUE(Read_Free_Form("1.5, 2 ,3e1", std::span<float>(v)));
  EXPECT_FLOAT_EQ(v[2], 30.0f);
  float w[3] = {9, 9, 9};
  EXPECT_TRUE(Read_Free_Form("1.5,,2", std::span<float>(w)));  // a null value keeps its target
  EXPECT_FLOAT_EQ(w[1], 9.0f);
  EXPECT_FLOAT_EQ(w[2], 2.0f);
  float u[3] = {9, 9, 9};
  EXPECT_TRUE(Read_Free_Form("4 /", std::span<float>(u)));  // a slash ends the list
  EXPECT_FLOAT_EQ(u[1], 9.0f);
  // Two values for three targets fail because the text ends without a slash, even though 4 and 5
  // are already stored.
  EXPECT_FALSE(Read_Free_Form("4 5", std::span<float>(u)));
  // The x stops the read at the third target, so the count is 2 and the 4 is never reached.
  EXPECT_EQ(Read_Free_Form_Count("1 2 x 4", std::span<float>(u)), 2);
}

// Only the first data file name, the code, the work folder and the console stream carry over. The
// second name, the model, the memory count, the error and the per-type state must be back at their
// defaults.
TEST(RunContext, NextJobKeepsOnlyTheShellFields) {
  Captured_Context cc;
  cc.rc.Code = "lab";
  cc.rc.Work_Folder = "/w/";
  cc.rc.Data_File[0] = "lab";
  cc.rc.Data_File[1] = "second";
  cc.rc.Multi_Pattern_Naming = true;
  cc.rc.Memory_Total = 99;
  cc.rc.Model.NPATT = 3;
  cc.rc.Engine_Error.set("x");
  // A type local to this test gives a state entry that no other code can have filled.
  struct Mine {
    int v = 0;
  };
  cc.rc.State<Mine>().v = 5;
  Run_Context next = Next_Job_Context(cc.rc);
  EXPECT_EQ(next.Code, "lab");
  EXPECT_EQ(next.Work_Folder, "/w/");
  EXPECT_EQ(next.Data_File[0], "lab");
  EXPECT_EQ(next.Data_File[1], "");
  EXPECT_EQ(next.Console_Out, &cc.out);
  EXPECT_FALSE(next.Multi_Pattern_Naming);
  EXPECT_EQ(next.Memory_Total, 0);
  EXPECT_EQ(next.Model.NPATT, 0);
  EXPECT_FALSE(next.Engine_Error.flag);
  EXPECT_EQ(next.State<Mine>().v, 0);
  EXPECT_THROW(Stop_Program(next, 2), Program_Stop);
}

}  // namespace
}  // namespace engine::run
