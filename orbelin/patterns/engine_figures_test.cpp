// The figures the parsers leave in Read_Info for the engine's listing and
// variance scale.
#include <gtest/gtest.h>

#include <string>

#include "orbelin/patterns/pattern_files_test.h"
#include "orbelin/patterns/pattern_readers.h"

namespace orbelin::patterns {
namespace {

using testing::fixture;
using testing::source_of;

const Read_Options engine{Pattern_Rules::engine};

TEST(EngineFigures, BankLineMonitorsTimesAndDeviations) {
  // One pattern is handed to all the readers in turn, while each read gets its own Read_Info, so a
  // figure left by one reader cannot satisfy the check of the next.
  Diffraction_Pattern p;
  {
    Line_Source s = fixture("gsas_tof3.gsa");
    Read_Options tof = engine;
    // With the engine's rules the GSAS reader takes time of flight from this option and ignores
    // its text argument, which is why that argument can stay empty.
    tof.time_of_flight = true;
    Read_Info info;
    Read_Pattern_GSAS(s, p, {}, tof, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    // The count covers the bank number, NCHAN, NREC, the binning word, four coefficients and the
    // data type: 3 + 1 + 4 + 1 = 9.
    EXPECT_EQ(info.bank_items, 9);
    EXPECT_EQ(info.nchan, 12);
  }
  {
    Line_Source s = fixture("nx01.dat");
    Read_Info info;
    Read_Pattern_Nx01(s, p, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    EXPECT_FLOAT_EQ(info.monitor_ratio, 2.0f);
  }
  {
    Line_Source s = fixture("time_variable.dat");
    Read_Info info;
    Read_Pattern_Time_Variable(s, p, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
    EXPECT_FLOAT_EQ(info.mean_time, 1.5f);
  }
  // Deviations read or variances taken from the counts.
  struct Case {
    std::string text;
    int layout;  // 0 counting conditions, 1 X-Y-sigma
    bool deviations;
  };
  const Case cases[] = {
      {"t\nb\nc\n3 10 11 1 0 0\n1 1 3\n5 6 7\n1 2 3\n", 0, true},
      {"t\nb\nc\n3 10 11 0 0 0\n1 1 3\n5 6 7\n", 0, false},
      {"XYDATA\nINTER 2.0 3.0 0 0\nb\nc\nd\ne\n1 5 1\n2 6 1\n", 1, true},
      {"a\nb\nc\nd\ne\nf\n1 5 0\n2 6 0\n", 1, false},
  };
  // The two layout 0 texts differ in the fourth number of their range line, and the one with 1
  // there has a second row of three values. The two layout 1 texts differ in their last column, 1
  // against 0.
  for (const Case& c : cases) {
    Line_Source s = source_of(c.text);
    Read_Info info;
    if (c.layout == 0)
      Read_Pattern_Lx03(s, p, engine, &info);
    else
      Read_Pattern_XYSigma(s, p, engine, &info);
    ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message << "\n" << c.text;
    EXPECT_EQ(info.deviations_read, c.deviations) << c.text;
    if (c.text.rfind("XYDATA", 0) == 0) {
      EXPECT_TRUE(info.inter_line);
      EXPECT_FLOAT_EQ(info.x_factor, 2.0f);
      EXPECT_FLOAT_EQ(info.y_factor, 3.0f);
    }
  }
  // The third column is 0 at both points, so no deviation counts as read.
  Line_Source banks = source_of("t\nBANK 1\n1000 1 0\n1010 2 0\n");
  Read_Info info;
  Read_Multi_Bank(banks, p, engine, &info);
  ASSERT_FALSE(Pattern_Error.flag) << Pattern_Error.message;
  EXPECT_FALSE(info.deviations_read);
}

}  // namespace
}  // namespace orbelin::patterns
