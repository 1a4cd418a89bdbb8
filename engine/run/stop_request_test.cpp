/*
 * Exercises the stop file from its name through its first line to its effect on the cycle counter.
 * QUORVANE belongs to the whole process, so a guard object sets it and puts the old value back,
 * and tests that read the file point it at a scratch folder. The last test polls three times on
 * one context: without a file, with a finish request and with a stop request.
 */
#include "engine/run/stop_request.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/run/test_support_test.h"

namespace engine::run {
namespace {

using testing::Captured_Context;
using testing::Scratch_Folder;

// QUORVANE set for one test, restored after it.
struct Suite_Folder_Variable {
  // Empty when the variable was unset, which differs from set to an empty string: the first is
  // restored with unsetenv.
  std::optional<std::string> saved;
  explicit Suite_Folder_Variable(const std::string& value) {
    // Copied at once, as setenv may invalidate the pointer that getenv returned.
    if (const char* v = std::getenv("QUORVANE")) saved = v;
    setenv("QUORVANE", value.c_str(), 1);
  }
  ~Suite_Folder_Variable() {
    if (saved)
      setenv("QUORVANE", saved->c_str(), 1);
    else
      unsetenv("QUORVANE");
  }
};

TEST(StopRequest, FirstLineOfTheStopFile) {
  Scratch_Folder dir;
  Suite_Folder_Variable env(dir.path.string());
  struct Case {
    const char* content;  // nullptr: no file
    Stop_Request request;
  } cases[] = {
      {"QUORVANE STOP REQUIRED\n", Stop_Request::Stop},
      {"QUORVANE FINISH REQUIRED\n", Stop_Request::Finish},
      {"   QUORVANE FINISH REQUIRED   \nQUORVANE STOP REQUIRED\n", Stop_Request::Finish},
      {"QUORVANE STOP REQUIRED\r\n", Stop_Request::Stop},
      {"QUORVANE FINISH REQUIRED", Stop_Request::Finish},
      {"quorvane stop required\n", Stop_Request::None},
      {"QUORVANE STOP REQUIRED NOW\n", Stop_Request::None},
      {"QUORVANE STOP\n", Stop_Request::None},
      {"\nQUORVANE STOP REQUIRED\n", Stop_Request::None},
      {"", Stop_Request::None},
      {nullptr, Stop_Request::None},
  };
  Captured_Context cc;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content ? c.content : "(no file)");
    // Clears what the row before wrote; otherwise the nullptr row would find a file.
    std::filesystem::remove(dir.path / "quorvane.tmp");
    if (c.content) dir.write("quorvane.tmp", c.content);
    EXPECT_EQ(Stop_File_Request(cc.rc), c.request);
  }
}

TEST(StopRequest, TheFileIsLookedForInTheSuiteFolderOrHere) {
  Captured_Context cc;
  {
    Suite_Folder_Variable env("  /opt/suite  ");
    EXPECT_EQ(Stop_File_Name(cc.rc), "/opt/suite/quorvane.tmp");
  }
  {
    Suite_Folder_Variable env("   ");
    EXPECT_EQ(Stop_File_Name(cc.rc), "quorvane.tmp");
  }
  // The guard can only set a value, so the unset case is done by hand; saved serves later just as
  // a null test, its text being held in keep.
  const char* saved = std::getenv("QUORVANE");
  const std::string keep = saved ? saved : "";
  unsetenv("QUORVANE");
  EXPECT_EQ(Stop_File_Name(cc.rc), "quorvane.tmp");
  if (saved) setenv("QUORVANE", keep.c_str(), 1);
}

TEST(StopRequest, FinishEndsTheLoopAndStopEndsTheProgram) {
  Scratch_Folder dir;
  Suite_Folder_Variable env(dir.folder());
  Captured_Context cc;
  cc.rc.Model.NCY = 20;
  int cycle = 3;
  Check_Stop_Request(cc.rc, cycle);  // no file
  EXPECT_EQ(cycle, 3);
  dir.write("quorvane.tmp", "QUORVANE FINISH REQUIRED\n");
  Check_Stop_Request(cc.rc, cycle);
  EXPECT_EQ(cycle, 21);
  EXPECT_EQ(cc.text(), "");
  EXPECT_TRUE(dir.exists("quorvane.tmp"));  // never removed by the engine
  dir.write("quorvane.tmp", "QUORVANE STOP REQUIRED\n");
  // A value other than 21, to show that a stop leaves the counter alone.
  cycle = 4;
  try {
    Check_Stop_Request(cc.rc, cycle);
    // Reached only when the call returns instead of throwing Program_Stop.
    ADD_FAILURE() << "the program went on";
  } catch (const Program_Stop& s) {
    EXPECT_NE(s.status, 0);
  }
  EXPECT_EQ(cycle, 4);
  EXPECT_EQ(cc.text(), " => QUORVANE INTERRUPTED\n");
}

}  // namespace
}  // namespace engine::run
