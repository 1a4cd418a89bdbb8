/*
 * Checks both output forms against stored files, then writes the current instrument, reads it back
 * and compares, and finally tests the in-place update of wavelength and UB. The tests share the
 * global instrument state, so they reset it or set the defaults before use; the files they write
 * go to a scratch folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/numor_fixtures_test.h"

namespace orbelin::instrument {
namespace {

using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

std::string golden(const std::string& name) {
  return read_file(std::string(QUORVANE_TESTDATA) + "/instrument/" + name);
}

std::string written(bool keyword) {
  std::ostringstream out;
  Write_Current_Instrm(out, keyword);
  return out.str();
}

// The default four-circle instrument and a Laue one are compared as whole texts, so a change of
// one width or blank in either form shows up here.
TEST(InstrumentWriter, GoldenFilesOfTheDefaults) {
  Reset_Current_Instrm();
  Set_Default_Diffractometer();
  EXPECT_EQ(written(true), golden("default_4c.instr"));
  EXPECT_EQ(written(false), golden("default_4c_report.txt"));
  Set_Default_Diffractometer(true, std::array<float, 2>{0.5f, 3.0f});
  EXPECT_EQ(written(true), golden("default_laue.instr"));
  EXPECT_EQ(written(false), golden("default_laue_report.txt"));
}

// The current instrument after writing it and reading it back.
void round_trip(const Scratch_Folder& f) {
  const Current_Instrm_Type before = Current_Instrm;
  const Current_UB_Type orientation = Current_UB;
  write_file(f / "round.instr", written(true));
  // Cleared first, so that a field the file fails to carry cannot pass with its old value.
  Reset_Current_Instrm();
  Init_Err_Instrm();
  Read_Current_Instrm(f / "round.instr");
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  const Current_Instrm_Type& c = Current_Instrm;
  EXPECT_EQ(c.info, before.info);
  EXPECT_EQ(c.name, before.name);
  EXPECT_EQ(c.geom, before.geom);
  EXPECT_EQ(c.igeom, before.igeom);
  EXPECT_EQ(c.bl_frame, before.bl_frame);
  // The writer adds the ipsd entry with the number three wide and the reader keeps it in det_type.
  // The literal 2 ties this helper to instruments whose ipsd is 2 and whose det_type has no entry
  // yet.
  EXPECT_EQ(c.det_type, before.det_type + " ipsd   2");
  EXPECT_EQ(c.ipsd, before.ipsd);
  EXPECT_FLOAT_EQ(c.dist_det, before.dist_det);
  EXPECT_EQ(c.horiz_pixels, before.horiz_pixels);
  EXPECT_EQ(c.vert_pixels, before.vert_pixels);
  EXPECT_FLOAT_EQ(c.anode_gap, before.anode_gap);
  EXPECT_EQ(c.setting, before.setting);
  EXPECT_EQ(c.num_ang, before.num_ang);
  EXPECT_EQ(c.ang_names, before.ang_names);
  EXPECT_EQ(c.ang_limits, before.ang_limits);
  EXPECT_EQ(c.num_disp, before.num_disp);
  // WAVE is written from the orientation; without UBMAT (Laue) no orientation is read.
  if (before.geom.find("Laue") == std::string::npos) {
    EXPECT_FLOAT_EQ(Current_UB.wave, orientation.wave);
    // The single wavelength of the file becomes the lower limit as well.
    EXPECT_FLOAT_EQ(c.wave_min, orientation.wave);
  }
}

TEST(InstrumentWriter, WrittenFilesReadBack) {
  Scratch_Folder f;
  Reset_Current_Instrm();
  Set_Default_Diffractometer();
  const Current_UB_Type orientation = Current_UB;
  round_trip(f);
  EXPECT_EQ(Current_Instrm.det_alphas.rows(), 32);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(Current_UB.ub[i][j], orientation.ub[i][j], 1e-9);
  // A Laue instrument keeps its wavelength limits (WAVE is written first).
  Set_Default_Diffractometer(true, std::array<float, 2>{0.5f, 3.0f});
  round_trip(f);
  EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.5f);
  EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 3.0f);
  // Laue output has no DET_ALPHAS block, so nothing fills the array after the reset.
  EXPECT_TRUE(Current_Instrm.det_alphas.empty());
  // An old "ipsd <n>" of the detector type is replaced, not repeated.
  Set_Default_Diffractometer();
  // A 3 in the text against an ipsd of 2 shows which one wins: the stored number.
  Current_Instrm.det_type = "Flat_rect ipsd   3";
  Current_Instrm.num_disp = 1;
  Current_Instrm.disp_names[0] = "TX";
  Current_Instrm.disp_limits[0] = {-5, 5};
  const std::string text = written(true);
  EXPECT_NE(text.find("DET_TYPE Flat_rect ipsd   2\n"), std::string::npos);
  // TX is padded to 12 characters, each limit takes 8 and the offset 10.
  EXPECT_NE(text.find("DISP_LIMITS\n      TX             -5.00    5.00    0.0000\n"),
            std::string::npos);
}

// An instrument file with a comment after the wavelength, an indented WAVE
// line, a line of 256 characters and Windows line ends in one line.
std::string instrument_file() {
  std::string alphas;
  // 32 values of 8 characters, one detector row of the 32 x 1 pixels in DIM_XY.
  for (int i = 0; i < 32; ++i) alphas += "  1.0000";
  std::string f = "! test instrument\nNAME   test\n   wave   1.54000   ! old value\n";
  f += "GEOM 2 4C\nDIM_XY 64 64 32 1\nUBMAT\n  0.1 0 0\n  0 0.1 0\r\n  0 0 0.1\n";
  f += "DET_ALPHAS\n" + alphas + "\n# end\n";
  return f;
}

TEST(InstrumentWriter, UpdateChangesOnlyTheWavelengthAndTheRows) {
  Scratch_Folder f;
  const std::string file = f / "test.instr";
  write_file(file, instrument_file());
  Reset_Current_Instrm();
  Init_Err_Instrm();
  Read_Current_Instrm(file);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  ASSERT_EQ(Current_Instrm.det_alphas.rows(), 32);
  // Neither symmetric nor diagonal, so writing columns instead of rows would fail the comparison.
  const Mat3F ub{{{0.11f, 0.01f, 0}, {-0.01f, 0.12f, 0.002f}, {0, 0, 0.13f}}};
  Instrm_Error.set("an earlier failure");
  Update_Current_Instrm_UB(file, ub, 2.36f);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(read_file(file + ".bak"), instrument_file());
  std::string want = instrument_file();
  // The keyword keeps its indent, case and first blank; the ten-wide number follows, and the old
  // comment is gone with the old value.
  want.replace(want.find("   wave   1.54000   ! old value"), 31, "   wave    2.36000");
  // Only the second row ended in CR LF, and it still does: row texts are replaced without their
  // ends.
  want.replace(want.find("  0.1 0 0\n  0 0.1 0\r\n  0 0 0.1"), 30,
               "   0.1100000   0.0100000   0.0000000\n  -0.0100000   0.1200000   0.0020000\r\n"
               "   0.0000000   0.0000000   0.1300000");
  EXPECT_EQ(read_file(file), want);
  EXPECT_FLOAT_EQ(Current_UB.wave, 2.36f);
  // Exact, since memory takes the matrix as passed and not its seven-decimal text.
  EXPECT_EQ(Current_UB.ub, ub);
  // Read back: the new orientation.
  Read_Current_Instrm(file);
  EXPECT_FLOAT_EQ(Current_UB.ub[1][2], 0.002f);
  EXPECT_FLOAT_EQ(Current_UB.wave, 2.36f);
}

TEST(InstrumentWriter, UpdateRefusalsLeaveTheFileUntouched) {
  Scratch_Folder f;
  const std::string file = f / "test.instr";
  const Mat3F ub{{{0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f}}};
  Reset_Current_Instrm();
  // After a reset no instrument is set, which is tested before the file is opened; the file has
  // not been written yet.
  Update_Current_Instrm_UB(file, ub, 1.0f);
  EXPECT_EQ(Instrm_Error.message,
            " Current Instrument not set! (call subroutine: Read_Current_Instrm)");
  Set_Default_Diffractometer();
  struct Case {
    std::string text, message;
    Mat3F ub;
  } cases[] = {
      {"NAME x\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n",
       "Error updating the file: " + file + " => no WAVE line", ub},
      {"WAVE 1\nNAME x\n", "Error updating the file: " + file + " => no UBMAT line", ub},
      {"WAVE 1\nUBMAT\n1 0 0\n0 1 0\n",
       "Error updating the file: " + file + " => fewer than three lines after UBMAT", ub},
      {"WAVE 1\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n", "Singular UB or Setting Matrix",
       Mat3F{{{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}}}},
      {"", "Error opening the file: " + file + " => ZERO lines found!", ub},
  };
  for (const Case& c : cases) {
    write_file(file, c.text);
    // Removed so that the check after the call can tell whether this case wrote a backup.
    std::filesystem::remove(file + ".bak");
    Update_Current_Instrm_UB(file, c.ub, 1.0f);
    EXPECT_EQ(Instrm_Error.message, c.message);
    EXPECT_EQ(read_file(file), c.text);
    EXPECT_FALSE(std::filesystem::exists(file + ".bak"));
  }
  // An absent file gives the same message as an empty one.
  Update_Current_Instrm_UB(f / "absent.instr", ub, 1.0f);
  EXPECT_EQ(Instrm_Error.message,
            "Error opening the file: " + (f / "absent.instr") + " => ZERO lines found!");
}

}  // namespace
}  // namespace orbelin::instrument
