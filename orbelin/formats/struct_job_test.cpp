/*
 * Checks the job reader on short texts held in memory, and Tof_To_D by itself. Job_Of runs the
 * reader over all the lines given; the tests then look at the returned job and at the global
 * Format_Error. Expected limits are literals or come from the defining formulas.
 */
#include "orbelin/formats/struct_job.h"

#include <gtest/gtest.h>

#include <cmath>

#include "orbelin/formats/format_error.h"

namespace orbelin::formats {
namespace {

Struct_Job Job_Of(const std::vector<std::string>& lines) {
  Struct_Job job;
  // Read_Struct_Job does not clear Format_Error, so an error left by an earlier test would
  // otherwise show up here.
  Reset_Format_Error();
  Read_Struct_Job(lines, 0, static_cast<int>(lines.size()) - 1, job);
  return job;
}

TEST(StructJob, WithoutStatementsOneXrayPattern) {
  const Struct_Job job = Job_Of({"Cell 5 5 5 90 90 90", "Spgr P 1"});
  EXPECT_EQ(job.Job_Title, " General Job: Orbelin");
  ASSERT_EQ(job.Phase_Count, 1);
  EXPECT_EQ(job.Phase_Name[0], " General Job: Orbelin");
  ASSERT_EQ(job.Pattern_Count, 1);
  EXPECT_EQ(job.Command_Count, 0);
  EXPECT_EQ(job.Pattern_Kind[0], "XRAY_2THE");
  EXPECT_FLOAT_EQ(job.Wavelengths[0][0], 1.5405f);
  EXPECT_FLOAT_EQ(job.Wavelengths[0][1], 1.5405f);
  EXPECT_FLOAT_EQ(job.Two_Theta_Limits[0][1], 120.0f);
  EXPECT_FLOAT_EQ(job.Sinthl_Limits[0][0], 0.0f);
  // sin(60 degrees) / 1.5405 = 0.56217; times 4 pi this gives Q, and 0.5 / 0.56217 gives the lower
  // d. The lower angle of 0 makes the upper d infinite.
  EXPECT_NEAR(job.Sinthl_Limits[0][1], 0.56217f, 1e-5f);
  EXPECT_NEAR(job.Q_Limits[0][1], 7.0645f, 1e-4f);
  EXPECT_NEAR(job.D_Limits[0][0], 0.88941f, 1e-5f);
  EXPECT_TRUE(std::isinf(job.D_Limits[0][1]));
}

TEST(StructJob, StatementsAndPatternKinds) {
  const Struct_Job job = Job_Of({
      "title  Iron oxides at 300 K",
      "NPATT 3",
      "PHASE_1 Haematite alpha",
      "  Phase_2 Magnetite",
      "CMDL_1 DIST 3.0",
      "PATT_1 NEUT_2THE 1.594 0 0.7 10 150",
      "PATT_2 xray_2the 1.5406 1.5444 0.5 20 10",
      "PATT_3 XRAY_ENER 0 0 0 0",
      "PATT_4 NEUT_TOF 1000 10 5000 20000",
  });
  // One character after the keyword is dropped, so the second of the two blanks stays; the title
  // comes from the upper-cased line, unlike the phase names.
  EXPECT_EQ(job.Job_Title, " IRON OXIDES AT 300 K");
  ASSERT_EQ(job.Phase_Count, 2);
  EXPECT_EQ(job.Phase_Name[0], "Haematite alpha");
  EXPECT_EQ(job.Phase_Name[1], "Magnetite");
  ASSERT_EQ(job.Command_Count, 1);
  EXPECT_EQ(job.Command_Line[0], "DIST 3.0");
  ASSERT_EQ(job.Pattern_Count, 4);  // the PATT_ lines, whatever NPATT says
  // A second wavelength of 0 is the first, with ratio 0.
  EXPECT_FLOAT_EQ(job.Wavelengths[0][1], 1.594f);
  EXPECT_FLOAT_EQ(job.Wavelength_Ratio[0], 0.0f);
  EXPECT_NEAR(job.Sinthl_Limits[0][0], std::sin(5.0 * M_PI / 180.0) / 1.594, 1e-6);
  // Kinds are recognised in any case; an upper limit not above the lower is 120.
  EXPECT_EQ(job.Pattern_Kind[1], "XRAY_2THE");
  EXPECT_FLOAT_EQ(job.Two_Theta_Limits[1][1], 120.0f);
  EXPECT_FLOAT_EQ(job.Wavelength_Ratio[1], 0.5f);
  // The upper limit is taken at the second wavelength, with theta half of the default 120 degrees.
  EXPECT_NEAR(job.Sinthl_Limits[1][1], std::sin(60.0 * M_PI / 180.0) / 1.5444, 1e-6);
  // Energy dispersive: limits kept as read, d from 12.4/2 and 12.4/0.01.
  EXPECT_FLOAT_EQ(job.Energy_Limits[2][0], 0.0f);
  EXPECT_FLOAT_EQ(job.D_Limits[2][0], 6.2f);
  EXPECT_FLOAT_EQ(job.D_Limits[2][1], 1240.0f);
  // Time of flight: TOF = Dtt1 d + Dtt2 d^2 at both limits.
  for (int k = 0; k < 2; ++k) {
    // For the upper time of 20000 the root is d = 17.08, and 17082 + 2918 comes back to 20000.
    const double d = job.D_Limits[3][k];
    EXPECT_NEAR(1000.0 * d + 10.0 * d * d, job.Tof_Limits[3][k], 0.05);
  }
  EXPECT_NEAR(job.Sinthl_Limits[3][0], 0.5 / job.D_Limits[3][1], 1e-6);
  EXPECT_FALSE(Format_Error.flag);
}

TEST(StructJob, TofWithoutQuadraticTerm) {
  EXPECT_FLOAT_EQ(Tof_To_D(5000.0f, 1000.0f, 0.0f), 5.0f);
  // The textbook root serves as an independent check; both forms give about 4.772.
  EXPECT_NEAR(Tof_To_D(5000.0f, 1000.0f, 10.0f), (-1000.0 + std::sqrt(1.2e6)) / 20.0, 1e-4);
}

TEST(StructJob, AnUnreadablePatternLineIsReported) {
  // "abc" is no number, so the first line fails; the second gives only one number and is still
  // accepted.
  const Struct_Job job = Job_Of({"PATT_1 XRAY_2THE 1.54 abc", "PATT_2 NEUT_2THE 2.4", "PHASE_1 A"});
  ASSERT_TRUE(Format_Error.flag);
  EXPECT_EQ(Format_Error.message.rfind(" Error reading a pattern statement of the job", 0), 0u);
  EXPECT_NE(Format_Error.message.find("line 1"), std::string::npos) << Format_Error.message;
  // The rest of the job is still read.
  EXPECT_EQ(job.Pattern_Kind[0], "");
  EXPECT_EQ(job.Pattern_Kind[1], "NEUT_2THE");
  EXPECT_EQ(job.Phase_Name[0], "A");
}

}  // namespace
}  // namespace orbelin::formats
