/*
 * Checks the reading of quorvane.dim, the advice on raising a limit and the dimensions report
 * against exact text. Each reading test works in scratch folders and captures the messages in its
 * own context. QUORVANE belongs to the whole process, so these tests set or clear it themselves
 * before reading.
 */
#include "engine/model/dimensions.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/run/dimension_file.h"
#include "engine/run/test_support_test.h"

namespace engine::run {
namespace {

using testing::Captured_Context;
using testing::Scratch_Folder;

// Runs Read_Dim_File with the working folder's quorvane.dim holding `text`
// (none when null) and QUORVANE unset.
std::string read_dims(const char* text, model::Engine_Dimensions& dims) {
  Scratch_Folder dir;
  Captured_Context cc;
  cc.rc.Work_Folder = dir.folder();
  if (text != nullptr) dir.write("quorvane.dim", text);
  // A value inherited from the shell could otherwise supply a file in the case that expects none.
  unsetenv("QUORVANE");
  Read_Dim_File(cc.rc);
  dims = cc.rc.Dims;
  return cc.text();
}

// The second line gains " => " because the message line adds it to text whose first two characters
// hold no "="; the first line begins with "=" and stays as it is.
const std::string warn_point =
    "=>       WARNING: error reading MaxPOINT in file quorvane.dim\n"
    " =>                   Standard value MaxPOINT = 70000 adopted\n";
const std::string warn_param =
    "=>       WARNING: error reading MaxPARAM  in file quorvane.dim\n"
    " =>                   Standard value MaxPARAM = 500 adopted\n";
const std::string warn_overl =
    "=>       WARNING: error reading MaxOVERL  in file quorvane.dim\n"
    " =>                   Standard value MaxOVERL = 2024 adopted\n";

TEST(DimensionFile, Lines) {
  struct Case {
    const char* file;
    int point, reflx, param, overl;
    std::string messages;
  };
  // The numbers follow the order of the limits, and a row that expects a warning also expects that
  // limit's default. In the row with "!x=3", the first line names MaxPOINT but has no "!", the
  // third has its "!" too early, and the second and fourth set 1 and 4 by their place.
  const Case cases[] = {
      {nullptr, 70000, 20000, 500, 2024, ""},
      {"MaxPOINT  = 50000     ! points\nMaxREFLX  = 30000 ! r\nMaxPARAM  = 800 !\n"
       "MaxOVERL  = 3000 !\n",
       50000, 30000, 800, 3000, ""},
      // A key that names no limit: the order of the lines decides.
      {"a=1!\nb=2!\nanything = 1500 ! c\nd= 7 8 !\n", 1, 2, 1500, 7, ""},
      // A key that names a limit sets it wherever its line stands; the
      // limits such a file leaves out keep their defaults, silently.
      {"MaxREFLX  = 40000 ! reflections\n", 70000, 40000, 500, 2024, ""},
      {"maxoverl = 3000 !\nMaxPOINT = 90000 !\n", 90000, 20000, 500, 3000, ""},
      {"MaxPARAM = 900 !\nx = 60000 !\n", 70000, 60000, 900, 2024, ""},
      // No "!", or the "!" before the "=": no value.
      {"MaxPOINT = 50000\nx=1!\n!x=3\nx=4!\n", 70000, 1, 500, 4, warn_point + warn_param},
      {"x = 50000 !\nx = 30000 !\n", 50000, 30000, 500, 2024, warn_param + warn_overl},
      // Out of range, or not an integer: unreadable.
      {"x = 0 !\nx= 5000001 !\nx = 10001 !\nx = 1000000 !\n", 70000, 20000, 500, 1000000,
       warn_point +
           "=>       WARNING: error reading MaxREFLX  in file quorvane.dim\n"
           " =>                   Standard value MaxREFLX = 20000 adopted\n" +
           warn_param},
      {"x = 10000000 !\nx = 12.5 !\nx = 10000 !\nx = -3 !\n", 10000000, 20000, 10000, 2024,
       "=>       WARNING: error reading MaxREFLX  in file quorvane.dim\n"
       " =>                   Standard value MaxREFLX = 20000 adopted\n" +
           warn_overl},
  };
  for (const Case& c : cases) {
    model::Engine_Dimensions d;
    const std::string messages = read_dims(c.file, d);
    EXPECT_EQ(d.MaxPOINT, c.point) << (c.file ? c.file : "none");
    EXPECT_EQ(d.MaxREFLX, c.reflx);
    EXPECT_EQ(d.MaxPARAM, c.param);
    EXPECT_EQ(d.MaxOVERL, c.overl);
    EXPECT_EQ(messages, c.messages);
  }
}

TEST(DimensionFile, WorkingFolderWinsOverTheSuiteFolder) {
  Scratch_Folder suite, work;
  // "x" names no limit, so the line sets MaxPOINT by being first. The three missing lines draw
  // warnings, which this test does not look at.
  suite.write("quorvane.dim", "x = 111 !\n");
  Captured_Context cc;
  cc.rc.Work_Folder = work.folder();
  setenv("QUORVANE", suite.path.string().c_str(), 1);  // no trailing separator
  // The working folder is still empty, so this reading falls through to QUORVANE.
  Read_Dim_File(cc.rc);
  EXPECT_EQ(cc.rc.Dims.MaxPOINT, 111);
  // The same context is read again with both files present: 222 shows that the working folder is
  // preferred and that the earlier 111 does not linger.
  work.write("quorvane.dim", "x = 222 !\n");
  Read_Dim_File(cc.rc);
  EXPECT_EQ(cc.rc.Dims.MaxPOINT, 222);
  // Cleared so that later tests in this process are not led to the suite folder.
  unsetenv("QUORVANE");
}

TEST(DimensionFile, UnopenableFile) {
  Scratch_Folder dir;
  // A directory of that name passes the existence check but cannot be read as a file, which leads
  // to the opening warning without relying on file permissions.
  std::filesystem::create_directory(dir.path / "quorvane.dim");
  Captured_Context cc;
  cc.rc.Work_Folder = dir.folder();
  unsetenv("QUORVANE");
  Read_Dim_File(cc.rc);
  EXPECT_EQ(cc.rc.Dims.MaxPOINT, 70000);
  EXPECT_EQ(cc.text(),
            "=>       WARNING: error opening file quorvane.dim\n"
            " =>                   Standard dimensions are adopted\n");
}

// The line after the refusal of a problem past a dynamic limit: the size
// needed when known, else the limit in force; past the ceiling, the ceiling.
TEST(DimensionFile, RaiseLimitLine) {
  Captured_Context cc;
  // Only this limit is lowered; the other rows rely on the defaults. The MaxPARAM row asks for
  // exactly the limit in force, and so expects the "above" wording instead of "at least".
  cc.rc.Dims.MaxOVERL = 100;
  const struct {
    const char* key;
    long long needed;
    const char* text;
  } cases[] = {
      {"MaxOVERL", 130, " To overcome this problem increase MaxOVERL to at least 130 in quorvane.dim"},
      {"MaxREFLX", 0, " To overcome this problem increase MaxREFLX above 20000 in quorvane.dim"},
      {"MaxPARAM", 500, " To overcome this problem increase MaxPARAM above 500 in quorvane.dim"},
      {"MaxPOINT", 20000000,
       " The problem needs MaxPOINT = 20000000, above the largest value quorvane.dim accepts (10000000)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Raise_Limit_Text(cc.rc, c.key, c.needed), c.text);
  // 101 is the smallest need above the limit of 100, the edge of the "at least" wording.
  Write_Raise_Limit(cc.rc, "MaxOVERL", 101);
  EXPECT_NE(cc.text().find("increase MaxOVERL to at least 101 in quorvane.dim"), std::string::npos);
}

TEST(DimensionFile, Report) {
  Run_Context rc;
  rc.Memory_Total = 12506813;
  std::ostringstream out;
  Write_Dimensions_Report(rc, out);
  const std::string t = out.str();
  // The 69 characters are a newline, a blank, 66 dashes and a newline.
  EXPECT_EQ(t.substr(0, 69), "\n " + std::string(66, '-') + "\n");
  EXPECT_NE(t.find(" => Total approximate array memory (dynamic + static):  12506813 bytes\n\n"),
            std::string::npos);
  EXPECT_NE(t.find("    MaxREFLT=    20000 Max.num. of reflections/diffraction pattern               \n"),
            std::string::npos);
  EXPECT_NE(t.find("    NPATT   =       80 Max.num. of powder diffraction patterns                    \n"),
            std::string::npos);
  EXPECT_NE(t.find("    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   \n"),
            std::string::npos);
  // Eleven digits exceed the width of 9 given to Write_Count; the number must still appear in
  // full, set off by a blank.
  rc.Memory_Total = 12345678901LL;
  std::ostringstream big;
  Write_Dimensions_Report(rc, big);
  EXPECT_NE(big.str().find("(dynamic + static):  12345678901 bytes"), std::string::npos);
}

}  // namespace
}  // namespace engine::run
