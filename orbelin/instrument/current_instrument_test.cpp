/*
 * Checks the reader of instrument files, the orientation it derives and the built-in default
 * diffractometers, all through the program-wide state. Except for the defaults, each test writes a
 * small text into a scratch folder, reads it back and looks at Current_Instrm, Current_UB,
 * Instrm_Set and Instrm_Error. These globals outlive a test, so a test that depends on the earlier
 * orientation or on Instrm_Set resets or assigns it first. A successful read replaces the
 * instrument's fields but can leave the orientation alone, which is why the two are checked
 * separately.
 */
#include "orbelin/instrument/current_instrument.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "orbelin/instrument/numor_fixtures_test.h"

namespace orbelin::instrument {
namespace {

using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

constexpr Mat3F identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Writes the text as an instrument file and reads it with a cleared error.
void read_text(const Scratch_Folder& f, const std::string& text) {
  write_file(f / "instrument.geo", text);
  // The reader leaves an earlier error standing, so without this call a good text read after a
  // failing one would still show the old flag.
  Init_Err_Instrm();
  Read_Current_Instrm(f / "instrument.geo");
}

// The layout is part of the test: keywords in mixed case, an indented comment, commas as
// separators, a quoted motor name with a blank in it, and rows of UBMAT, ANG_LIMITS and DET_ALPHAS
// broken over two lines. The last line begins with a longer word than NAME and must not replace
// the name. Tidying the text would lose these cases.
const char* full_file = R"(! An instrument of every keyword
  # indented comment
info   Test diffractometer of the group
NAME   D19-like
GEOM   4  Normal beam
BLFR   z-up
DIST_UNITS mm
ANGL_UNITS deg
DET_TYPE Cylindrical ipsd 3
DIST_DET  764.0
WAVE_LIMITS 0.8 3.2
wave 1.54
DIM_XY 2.5, 1.5625 4 2
GAPS_DET 2.5 1.5625
UBMAT
  0.1 0.0 0.0
  0.0 0.2
      0.0
  0.0 0.0 0.25
SETTING 1 0 0 0 0 1 0 -1 0
NUM_ANG 3
NUM_DISP 1
ANG_LIMITS
   Gamma  -5.0  130.0  0.5
   "Omega motor" -180, 180, 0.0
   Nu -10.0 20.0
      0.25
DISP_LIMITS
   TX -10 10 0.1
DET_OFF 0.1 0.2 0.3
DET_ALPHAS
 1.0 1.1 1.2 1.3
 2.0 2.1
 2.2 2.3
NAMES not a keyword
)";

TEST(CurrentInstrument, EveryKeyword) {
  Scratch_Folder f;
  Reset_Current_Instrm();
  read_text(f, full_file);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  const Current_Instrm_Type& c = Current_Instrm;
  EXPECT_EQ(c.info, "Test diffractometer of the group");
  EXPECT_EQ(c.name, "D19-like");
  EXPECT_EQ(c.igeom, 4);
  EXPECT_EQ(c.geom, "Normal beam");
  EXPECT_EQ(c.bl_frame, "z-up");
  EXPECT_EQ(c.det_type, "Cylindrical ipsd 3");
  EXPECT_EQ(c.ipsd, 3);
  EXPECT_FLOAT_EQ(c.dist_det, 764.0f);
  EXPECT_FLOAT_EQ(c.wave_min, 1.54f);  // WAVE after WAVE_LIMITS sets both
  EXPECT_FLOAT_EQ(c.wave_max, 1.54f);
  EXPECT_FLOAT_EQ(c.horiz_size, 2.5f);
  EXPECT_FLOAT_EQ(c.vert_size, 1.5625f);
  EXPECT_EQ(c.horiz_pixels, 4);
  EXPECT_EQ(c.vert_pixels, 2);
  EXPECT_FLOAT_EQ(c.cathode_gap, 1.5625f);
  // The nine SETTING values come vector by vector, e2 = (0, 0, 1) and e3 = (0, -1, 0), so they
  // fill the second and third columns here, not the rows.
  const Mat3F setting{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};  // columns e1, e2, e3
  EXPECT_EQ(c.setting, setting);
  EXPECT_EQ(c.num_ang, 3);
  EXPECT_EQ(c.ang_names[1], "Omega motor");
  EXPECT_FLOAT_EQ(c.ang_limits[1][0], -180.0f);
  EXPECT_FLOAT_EQ(c.ang_offsets[0], 0.5f);
  EXPECT_EQ(c.ang_names[2], "Nu");
  EXPECT_FLOAT_EQ(c.ang_offsets[2], 0.25f);
  EXPECT_EQ(c.disp_names[0], "TX");
  EXPECT_FLOAT_EQ(c.disp_offsets[0], 0.1f);
  EXPECT_FLOAT_EQ(c.det_offsets[2], 0.3f);
  ASSERT_EQ(c.det_alphas.rows(), 4);
  ASSERT_EQ(c.det_alphas.cols(), 2);
  // The first index is the horizontal pixel and the second the vertical one. The file's first row
  // 1.0 1.1 1.2 1.3 therefore fills (0..3, 0), and 2.1 from the second row lands at (1, 1).
  EXPECT_FLOAT_EQ(c.det_alphas(3, 0), 1.3f);
  EXPECT_FLOAT_EQ(c.det_alphas(1, 1), 2.1f);
  EXPECT_TRUE(Instrm_Set);
  // The orientation: the setting applied to the UB matrix of the file.
  EXPECT_TRUE(Current_UB.ub_set);
  EXPECT_FLOAT_EQ(Current_UB.wave, 1.54f);
  EXPECT_EQ(Current_UB.setting, setting);
  // With UB = diag(0.1, 0.2, 0.25), the second setting row (0, 0, -1) picks minus the third UB
  // row, giving (0, 0, -0.25), and the third setting row picks (0, 0.2, 0). The inverse has the
  // reciprocal -1 / 0.25 = -4 at the transposed place [2][1].
  EXPECT_FLOAT_EQ(Current_UB.ub[1][2], -0.25f);
  EXPECT_FLOAT_EQ(Current_UB.ub[2][1], 0.2f);
  EXPECT_FLOAT_EQ(Current_UB.ub_inv[2][1], -4.0f);
}

TEST(CurrentInstrument, ASecondFileInheritsNothing) {
  Scratch_Folder f;
  Reset_Current_Instrm();
  read_text(f, full_file);
  // This has to be a copy, not a reference: the next read works on the same global, and a
  // reference would compare it with itself.
  const Current_UB_Type orientation = Current_UB;
  read_text(f, "NAME other\n");
  ASSERT_FALSE(Instrm_Error.flag);
  const Current_Instrm_Type& c = Current_Instrm;
  EXPECT_EQ(c.name, "other");
  EXPECT_EQ(c.info, "");
  EXPECT_EQ(c.num_ang, 0);
  EXPECT_EQ(c.ang_names[1], "");
  // Neither WAVE nor WAVE_LIMITS is in this file, so both limits hold the 0.5 of the reset rather
  // than the 1.54 of the file before.
  EXPECT_FLOAT_EQ(c.wave_min, 0.5f);
  EXPECT_FLOAT_EQ(c.wave_max, 0.5f);
  EXPECT_EQ(c.setting, identity);
  ASSERT_EQ(c.det_alphas.rows(), 32);  // 32 x 32 ones without DIM_XY
  ASSERT_EQ(c.det_alphas.cols(), 32);
  for (float a : c.det_alphas.values()) EXPECT_EQ(a, 1.0f);
  EXPECT_EQ(Current_UB.ub, orientation.ub);  // the orientation is not the file's
  // A Laue geometry without efficiencies has none, also after a file that had them.
  read_text(f, full_file);
  read_text(f, "GEOM 3 Laue\n");
  EXPECT_TRUE(Current_Instrm.det_alphas.empty());
}

TEST(CurrentInstrument, WaveLimitsAfterWaveAndDetectorType) {
  Scratch_Folder f;
  // The later of the two lines decides the limits. Here WAVE_LIMITS comes last and its range
  // stays, while in full_file the WAVE after it narrows the range to one value.
  read_text(f, "WAVE 1.54\nWAVE_LIMITS 0.8 3.2\nDET_TYPE flat\n");
  EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.8f);
  EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 3.2f);
  // A DET_TYPE text without "ipsd" gives shape code 2.
  EXPECT_EQ(Current_Instrm.ipsd, 2);
  read_text(f, "DET_TYPE flat IPSD 3\n");
  EXPECT_EQ(Current_Instrm.ipsd, 2);  // the word is lower case
  // The 40 blanks, "1.5 " and 200 more blanks put 2.5 at column 245, so a reader that cut its
  // lines to a fixed short width would lose it.
  read_text(f, "DIM_XY 1 1 2 2\nDET_ALPHAS\n" + std::string(40, ' ') + "1.5 " +
                   std::string(200, ' ') + "2.5\n3.5 4.5\n");
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_FLOAT_EQ(Current_Instrm.det_alphas(1, 0), 2.5f);  // beyond column 120
  EXPECT_FLOAT_EQ(Current_Instrm.det_alphas(1, 1), 4.5f);
}

TEST(CurrentInstrument, MotorCounts) {
  Scratch_Folder f;
  read_text(f, "ANG_LIMITS\n a 1 2 3\n");
  EXPECT_EQ(Instrm_Error.message,
            "Error in file: " + (f / "instrument.geo") + ", Number of angular motors missing!");
  // With a count of -1 the ANG_LIMITS block takes no motor lines, so the line after it is read as
  // a keyword again. The name is then cut to its 12 characters, "read as a ke".
  read_text(f, "NUM_ANG -1\nANG_LIMITS\nNAME read as a keyword\n");
  EXPECT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(Current_Instrm.name, "read as a ke");
  EXPECT_EQ(Current_Instrm.num_ang, -1);  // a negative count is kept
  // A count above the record's motors is refused and leaves the count as it
  // was, so that nothing later indexes past the 15 and 10 motors.
  read_text(f, "NUM_ANG 3\nNUM_DISP 2\nNUM_ANG 16\n");
  EXPECT_EQ(Instrm_Error.message,
            "Error in file: " + (f / "instrument.geo") + ", Number of angular motors above 15!");
  EXPECT_EQ(Current_Instrm.num_ang, 3);
  read_text(f, "NUM_ANG 3\nNUM_DISP 2\nNUM_DISP 11\n");
  EXPECT_EQ(Instrm_Error.message, "Error in file: " + (f / "instrument.geo") +
                                      ", Number of displacement motors above 10!");
  EXPECT_EQ(Current_Instrm.num_disp, 2);
}

TEST(CurrentInstrument, ReadFailuresNameTheFileAndTheValue) {
  Scratch_Folder f;
  const std::string at = "Error in file: " + (f / "instrument.geo");
  struct Case {
    std::string text, suffix;
  } cases[] = {
      {"DET_TYPE flat ipsd x\n", ", reading the type of detector (ipsd)"},
      {"DIST_DET far\n", ", reading the distance sample-detector"},
      {"WAVE\n", ", reading the wavelength"},
      {"WAVE_LIMITS 0.8\n", ", reading the wavelength limits"},
      {"DIM_XY 1 1 2.5 2\n", ", reading the dimensions of the detector"},
      {"GAPS_DET 1\n", ", reading the gaps between anodes and between cathodes"},
      {"WAVE 1\nUBMAT\n1 0 0\n0 1 0\n", ", reading the UB-matrix"},
      {"SETTING 1 0 0 0 1 0 0 0\n", ", reading the setting vectors"},
      {"NUM_ANG 1\nANG_LIMITS\n a 1 x 3\n", ", reading the angular limits"},
      {"NUM_DISP 1\nDISP_LIMITS\n", ", reading the displacement limits"},
      {"DISP_LIMITS\n", ", Number of displacement motors missing!"},
      {"DET_OFF 1 2\n", ", reading the detector offsets"},
      {"DIM_XY 1 1 2 2\nDET_ALPHAS\n1 1\n1\n", ", reading the efficiency of 2D-detector"},
      {"DIM_XY 1 1 2 1\nDET_ALPHAS\n1 1\nDIM_XY 1 1 3 1\n",
       ", reading the efficiency of 2D-detector (DIM_XY after DET_ALPHAS)"},
      {"GEOM Laue\n", ", reading the geometry code"},
      // An orientation needs its wavelength (WAVE_LIMITS is not one).
      {"WAVE_LIMITS 0.8 3.2\nUBMAT\n1 0 0\n0 1 0\n0 0 1\n", ", reading the wavelength"},
  };
  for (const Case& c : cases) {
    // A failed read leaves Instrm_Set as it was, so it has to be false beforehand. Left true by an
    // earlier test, it would make the check below fail for a correct reader.
    Instrm_Set = false;
    read_text(f, c.text);
    EXPECT_EQ(Instrm_Error.message, at + c.suffix) << c.text;
    EXPECT_FALSE(Instrm_Set) << c.text;
  }
  Init_Err_Instrm();
  // A file that cannot be opened has a message of its own, without the "Error in file" prefix that
  // the cases above share.
  Read_Current_Instrm(f / "absent.geo");
  EXPECT_EQ(Instrm_Error.message, "Error opening the file: " + (f / "absent.geo"));
}

TEST(CurrentInstrument, SingularOrientation) {
  Scratch_Folder f;
  Reset_Current_Instrm();
  // A known orientation is put in place first, so that the refused matrix below can be seen to
  // leave it unchanged.
  Set_Current_Instrm_UB(1.0f, identity);
  // 0.0171 cubed is 5.0e-6; the single-precision 1e-5 itself is accepted.
  read_text(f, "WAVE 2\nUBMAT\n0.0171 0 0\n0 0.0171 0\n0 0 0.0171\n");
  EXPECT_EQ(Instrm_Error.message, "Singular UB or Setting Matrix");
  EXPECT_EQ(Current_UB.ub, identity);
  // A singular matrix is not a read failure: the message names no file, and the instrument itself
  // counts as read although its orientation was refused.
  EXPECT_TRUE(Instrm_Set);
  Init_Err_Instrm();
  // The determinant is exactly the single-precision 0.00001, and only a smaller one is refused, so
  // this pins the limit from the accepted side.
  const Mat3F m{{{0.00001f, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Set_Current_Instrm_UB(2.0f, m);
  EXPECT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(Current_UB.ub, m);
}

TEST(CurrentInstrument, DefaultDiffractometers) {
  Reset_Current_Instrm();
  Set_Default_Diffractometer(true);
  EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.7f);
  EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 5.5f);
  EXPECT_EQ(Current_Instrm.det_alphas.rows(), 2560);
  EXPECT_FLOAT_EQ(Current_UB.wave, 2.0f);
  // These limits also prepare the next step: the four-circle default does not set the wavelength
  // limits, so the 0.5 given here must still be there afterwards.
  Set_Default_Diffractometer(true, std::array<float, 2>{0.5f, 3.0f});
  EXPECT_FLOAT_EQ(Current_Instrm.wave_max, 3.0f);
  Set_Default_Diffractometer();
  // The geometry text is cut to the 15 characters of its field.
  EXPECT_EQ(Current_Instrm.geom, "4C-Diff High-Ch");
  EXPECT_FLOAT_EQ(Current_Instrm.wave_min, 0.5f);  // kept from the Laue default
  EXPECT_EQ(Current_Instrm.ang_names[0], "2Theta");
  EXPECT_EQ(Current_Instrm.det_alphas.rows(), 32);
  EXPECT_EQ(Current_Instrm.det_alphas.cols(), 32);
  EXPECT_FLOAT_EQ(Current_UB.wave, 0.71f);
  EXPECT_FLOAT_EQ(Current_UB.ub[0][2], -0.1588914f);
  EXPECT_TRUE(Instrm_Set);
}

}  // namespace
}  // namespace orbelin::instrument
