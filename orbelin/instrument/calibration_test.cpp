/*
 * Runs the calibration readers on fixture files and on short texts built to break one rule each. A
 * good file is read first and its record checked; the same record is then reused for faulty input,
 * where the exact message shows which check refused it. The readers share Calibration_Read,
 * Cell_Order and Instrm_Error, so each group of checks refers to the latest read only.
 */
#include "orbelin/instrument/calibration.h"

#include <gtest/gtest.h>

#include "orbelin/instrument/numor_fixtures_test.h"

namespace orbelin::instrument {
namespace {

using testing::calibration_path;

TEST(Calibration, Nx01PositionsEfficienciesAndInactiveDetectors) {
  Detector_Calibration cal;
  Read_Calibration_File(calibration_path("nx01.cal"), "Nx01", cal);
  ASSERT_TRUE(Calibration_Read) << Instrm_Error.message;
  EXPECT_EQ(cal.instrument, "Nx01");
  EXPECT_EQ(cal.n_detectors, 25);
  EXPECT_EQ(cal.n_cells, 1);
  EXPECT_FLOAT_EQ(cal.positions[0], 0.05f);
  EXPECT_FLOAT_EQ(cal.efficiencies(0, 6), -1.0f);
  // Detector 6 has efficiency -1, which must switch off that one cell and leave the other 24
  // active.
  for (int d = 0; d < 25; ++d) EXPECT_EQ(cal.active(0, d), d != 6) << d;

  const std::string good = testing::read_file(calibration_path("nx01.cal"));
  // Takes the text between the first and the second newline, without either of them: the line of
  // 25 positions.
  const std::string line2 =
      good.substr(good.find('\n') + 1, good.find('\n', good.find('\n') + 1) - good.find('\n') - 1);
  const std::string short2 = line2.substr(0, line2.rfind(' '));  // 24 numbers
  Read_Calibration_Text("title\n" + short2 + "\n" + line2 + "\n", "x.cal", "nx01", cal);
  EXPECT_FALSE(Calibration_Read);
  EXPECT_EQ(Instrm_Error.message, " Problems reading Positions of Detectors for Nx01 Instrument");
  // Here the 25 positions are complete and the third line is absent, so the reader gets past the
  // positions and fails on the efficiencies.
  Read_Calibration_Text("title\n" + line2 + "\n", "x.cal", "nx01", cal);
  EXPECT_EQ(Instrm_Error.message,
            " Problems reading Efficiency values for Detectors of Nx01 Instrument");
}

TEST(Calibration, Nx03ZonesAndReversedEvenDetectors) {
  Detector_Calibration cal;
  Read_Calibration_File(calibration_path("nx03.cal"), "NX03", cal);
  ASSERT_TRUE(Calibration_Read) << Instrm_Error.message;
  EXPECT_EQ(cal.n_detectors, 128);
  EXPECT_EQ(cal.n_cells, 128);
  EXPECT_FLOAT_EQ(cal.positions[0], 0.5f);
  EXPECT_FLOAT_EQ(cal.positions[127], 0.5f + 1.25f * 127);
  // The second detector's block runs from 1 to 128 in the file; stored in reverse, cell 0 holds
  // 128 and cell 127 holds 1.
  for (int c = 0; c < 128; ++c) {
    EXPECT_EQ(cal.active(c, 0), c < 64) << c;   // zone 1..64 of detector 1
    EXPECT_EQ(cal.active(c, 1), c >= 64) << c;  // 257-192 .. 257-129 of detector 2
    EXPECT_FLOAT_EQ(cal.efficiencies(c, 1), static_cast<float>(128 - c));
    EXPECT_FLOAT_EQ(cal.efficiencies(c, 2), 1.0f);
  }
  std::string angles = "angles\n";
  // 22 lines of six give 132 numbers; the reader takes 128 and ignores the last four, so the
  // section is valid and the later sections are reached.
  for (int i = 0; i < 128; i += 6) angles += "1 2 3 4 5 6\n";
  // Cell numbers start at 1, so the 0 that opens the zone line is refused.
  Read_Calibration_Text(angles + "zones\n0 64 129 192\nefficiencies\n", "z.cal", "Nx03", cal);
  EXPECT_EQ(Instrm_Error.message,
            " Problems reading active zones for Detectors in Nx03 Instrument");
  EXPECT_TRUE(cal.efficiencies.empty());  // released after the failure
  std::string zones = "zones\n";
  // 64 lines cover the 128 detectors in pairs, which lets the reader reach the efficiencies, where
  // a line of three numbers is neither a full line nor a closing one.
  for (int i = 0; i < 64; ++i) zones += "1 64 129 192\n";
  Read_Calibration_Text(angles + zones + "efficiencies\n1 2 3\n", "z.cal", "Nx03", cal);
  EXPECT_EQ(Instrm_Error.message,
            " Problems reading Efficiencies values for Detectors in Nx03 Instrument");
}

TEST(Calibration, Nx05CellsByDetectorAndCellNumber) {
  Detector_Calibration cal;
  Read_Calibration_File(calibration_path("nx05.cal"), "nx05   ", cal);
  ASSERT_TRUE(Calibration_Read) << Instrm_Error.message;
  EXPECT_EQ(cal.n_detectors, 9);
  EXPECT_EQ(cal.n_cells, 64);
  EXPECT_FLOAT_EQ(cal.positions[8], 0.8f);
  EXPECT_FLOAT_EQ(cal.efficiencies(9, 2), 0.95f);  // the line "3 10 0.95"
  // A negative efficiency switches off cell 21 of detector 3 only; its neighbour stays active.
  EXPECT_FALSE(cal.active(20, 2));
  EXPECT_TRUE(cal.active(21, 2));
  // A detector above 9 or a cell above 64 has no place in the record.
  for (const char* line : {"10 1 0.9", "1 65 0.9", "0 1 0.9", "1 0 0.9", "1 2.5 0.9"}) {
    // The nine angle lines are valid, so the failure can come only from the last line: detector
    // 10, cell 65, detector 0, cell 0 or the fractional cell 2.5.
    Read_Calibration_Text(
        std::string("angles\n1 0\n2 0\n3 0\n4 0\n5 0\n6 0\n7 0\n8 0\n9 0\neffic\n") + line + "\n",
        "c.cal", "Nx05", cal);
    EXPECT_EQ(Instrm_Error.message,
              " Problems reading Efficiencies values for Detectors in Nx05 Instrument")
        << line;
    EXPECT_FALSE(Calibration_Read);
    // The positions had been read before the fault, so an empty array shows that the failure
    // released them.
    EXPECT_TRUE(cal.positions.empty());
  }
}

TEST(Calibration, Nx13CountsReciprocalsAndSortedOrder) {
  Detector_Calibration cal;
  Read_Calibration_File(calibration_path("nx13.cal"), "Nx13", cal);
  ASSERT_TRUE(Calibration_Read) << Instrm_Error.message;
  ASSERT_EQ(cal.n_detectors, 40);
  EXPECT_FLOAT_EQ(cal.efficiencies(0, 0), 1.25f);  // 1/0.8
  EXPECT_FALSE(cal.active(0, 5));                  // efficiency 0
  EXPECT_EQ(cal.efficiencies(0, 5), 0.0f);
  ASSERT_EQ(Cell_Order.size(), 40u);
  for (std::size_t i = 1; i < 40; ++i)
    EXPECT_LE(cal.positions[static_cast<std::size_t>(Cell_Order[i - 1])],
              cal.positions[static_cast<std::size_t>(Cell_Order[i])]);
  EXPECT_EQ(Cell_Order[3], 4);  // cells 4 and 5 were written out of order

  // The texts follow the order of the checks in the reader: first the count, then the positions,
  // then the efficiencies. The count of 100000000 must be refused from the size of the text,
  // before memory is reserved for it.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"no count here\n1 2\n",
       " Problem reading the number of points of the Nx13 detector in calibration file: c.cal"},
      {"(0)\n",
       " Problem reading the number of points of the Nx13 detector in calibration file: c.cal"},
      {"(-3)\n1 2 3\n1 1 1\n",
       " Problem reading the number of points of the Nx13 detector in calibration file: c.cal"},
      {"(100000000)\n1 2 3\n",
       " Problem reading cell positions of Nx13 detector in calibration file: c.cal"},
      {"(3)\n1 2\n", " Problem reading cell positions of Nx13 detector in calibration file: c.cal"},
      {"(3)\n1 2 x\n1 1 1\n",
       " Problem reading cell positions of Nx13 detector in calibration file: c.cal"},
      {"(3)\n1 2 3\n1 1\n",
       " Problem reading efficiencies of Nx13 detector in calibration file: c.cal"},
  };
  for (const Case& c : cases) {
    Read_Calibration_Text(c.text, "c.cal", "Nx13", cal);
    EXPECT_EQ(Instrm_Error.message, c.message) << c.text;
    // The good read above left the flag true, so this also shows that each failing read clears it.
    EXPECT_FALSE(Calibration_Read);
  }
  Read_Calibration_File("/nonexistent/nx13.cal", "Nx13", cal);
  EXPECT_EQ(Instrm_Error.message,
            " Problems reading Calibration File: /nonexistent/nx13.cal, for Nx13 Instrument");
}

TEST(Calibration, OtherInstrumentsAndMissingFiles) {
  Detector_Calibration cal;
  Read_Calibration_File(calibration_path("nx01.cal"), "D2B ", cal);
  EXPECT_EQ(Instrm_Error.message, " Problems reading Calibration File for D2B Instrument");
  // The earlier content is gone even for a name without a reader, because the record is reset
  // before the name is compared.
  EXPECT_EQ(cal.n_detectors, 0);
  Read_Calibration_File("/nonexistent/nx05.cal", "Nx05", cal);
  EXPECT_EQ(Instrm_Error.message, " Problems reading Calibration File for Nx05 Instrument");
}

}  // namespace
}  // namespace orbelin::instrument
