/*
 * Checks the reader on files written into the shell fixture's folder: one that uses many keywords
 * and both tables, one with unknown words, and ones that are missing, empty or hold only a title.
 * Values and presence flags are checked separately, because an incomplete line keeps its numbers
 * without raising its flag.
 */
#include "plotter/irf_reader.h"

#include <gtest/gtest.h>

#include "guikit/guikit.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using IRF_Reader = Shell;
using F = IRF_Record;

TEST_F(IRF_Reader, KeywordsTablesAndTheirFlags) {
  // The name is given without its extension, which the reader adds.
  const std::string base = folder_.path() + "/d1b";
  folder_.file("d1b.irf",
               "  D1B resolution  ireso 6\n"
               "! a comment\n"
               "JOBT xr\n"
               "PROF 7  0.1 0.2 0.3\n"
               "GEOM SYNC 12.5\n"
               "THRG 5 0.05 120\n"
               "TOFRG 1000 5 20000\n"
               "D2TOF 1.5 2.5\n"
               "WAVE 1.54 1.544\n"
               "rkk 0.8\n"
               "1 2 3\n"
               "4 5\n"
               "1 2 3 4 5 6\n"
               "42\n");
  IRF_Record irf;
  // Starts at -1, so the 0 below must have been written by the reader.
  int error = -1;
  Read_IRF_File(base, irf, error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(irf.title, "D1B resolution  ireso 6");
  EXPECT_EQ(irf.resolution_type, 6);
  // The file has "xr" in small letters, as it has "rkk" further down; keywords and job words are
  // compared in capitals.
  EXPECT_EQ(irf.job, 1);
  EXPECT_EQ(irf.present[F::JOBT], 1);
  EXPECT_EQ(irf.profile_code, 7);
  EXPECT_FLOAT_EQ(irf.profile[2], 0.3f);
  EXPECT_EQ(irf.geometry, 3);
  // In "GEOM SYNC 12.5" the number starts in column 11, where the reader looks for it with SYNC.
  EXPECT_FLOAT_EQ(irf.geometry_parameter, 12.5f);
  // TOFRG after THRG: its values in the range and both flags.
  EXPECT_FLOAT_EQ(irf.range[2], 20000.0f);
  EXPECT_EQ(irf.present[F::THRG], 1);
  EXPECT_EQ(irf.present[F::TOFRG], 1);
  EXPECT_FLOAT_EQ(irf.d2tof[1], 2.5f);  // two values with type 6
  // WAVE has only two of its three numbers: the flag stays off, the values stay.
  EXPECT_EQ(irf.present[F::WAVE], 0);
  EXPECT_FLOAT_EQ(irf.wavelengths[1], 1.544f);
  EXPECT_FLOAT_EQ(irf.rkk, 0.8f);
  EXPECT_EQ(irf.three[0], (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(irf.three[1], (std::array<float, 3>{}));  // a line of two numbers is ignored
  EXPECT_EQ(irf.six_rows, 1);
  EXPECT_EQ(irf.present[F::SIX], 1);
  EXPECT_EQ(irf.single_value, 42);
}

TEST_F(IRF_Reader, WordsThatAreNotKnown) {
  folder_.file("x.irf", "title\nJOBT XRAY\nGEOM FLAT\nD2TOF 1.5 2.5\n");
  IRF_Record irf;
  int error = -1;
  Read_IRF_File(folder_.path() + "/x", irf, error);
  // XRAY is not taken for XR, so both job and flag stay 0, whereas GEOM raises its flag even for
  // the unknown FLAT.
  EXPECT_EQ(irf.job, 0);
  EXPECT_EQ(irf.present[F::JOBT], 0);
  EXPECT_EQ(irf.geometry, 0);
  EXPECT_EQ(irf.present[F::GEOM], 1);
  EXPECT_FLOAT_EQ(irf.d2tof[0], 1.5f);
  EXPECT_FLOAT_EQ(irf.d2tof[1], 0.0f);  // one value without type 6
}

TEST_F(IRF_Reader, MissingAndEmptyFiles) {
  // This test expects message boxes, so the shell is started before the first failing read.
  Start();
  IRF_Record irf;
  int error = 0;
  Read_IRF_File(folder_.path() + "/none", irf, error);
  EXPECT_EQ(error, 1);
  // back() is the latest box, so it has to be looked at before the next failing read adds another.
  EXPECT_NE(Boxes().back().find("Error when openning the IRF File: "), std::string::npos);
  folder_.file("empty.irf", "");
  Read_IRF_File(folder_.path() + "/empty", irf, error);
  EXPECT_EQ(error, 1);
  EXPECT_NE(Boxes().back().find("Error reading IRF File: "), std::string::npos);
  folder_.file("title.irf", "only a title\n");
  Read_IRF_File(folder_.path() + "/title", irf, error);
  // A title alone is a complete file: no error, and no flag raised.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(irf.present, (std::array<int, F::Flag_Count>{}));
}

}  // namespace
}  // namespace plotter
