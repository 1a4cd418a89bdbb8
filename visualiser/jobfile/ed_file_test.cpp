/*
 * Feeds electron-diffraction text to READ_INPUT_ED from memory and checks the planes, labels,
 * settings and console messages it leaves behind. Each test goes through Read, which hands back
 * the filled state together with the captured console text, so no file on disk is involved.
 * Between them the cases fix the order and default numbering of the planes, the scaling by the
 * camera constant, the ways a block ends and the limit on planes.
 */
#include "visualiser/jobfile/ed_file.h"

#include <gtest/gtest.h>

#include <sstream>

namespace visualiser::jobfile {
namespace {

struct Read_Result {
  state::Quendra_State st;
  std::string console;
};

// The state comes in by value and is moved into the result, so a call without one starts from the
// defaults and nothing carries over between calls.
Read_Result Read(const std::string& file, state::Quendra_State st = {}) {
  std::istringstream in(file);
  std::ostringstream console;
  READ_INPUT_ED(in, st, console);
  return {std::move(st), console.str()};
}

TEST(Ed_File, PlanesWithoutReferenceAnglesAreNumberedByTensAndOrderedByLength) {
  auto r = Read(
      "camera_constant 2.0\n"
      "reciprocal_bases\n"
      "4.1 5.2 90.0\n"
      "3.3 4.4 85.0\n"
      "2.2 2.5 60.0\n");
  const auto& rs = r.st.Recip;
  ASSERT_EQ(rs.N_Ed_Planes, 3);
  // Expected values in sorted order, the reverse of the file: 2.2 stood third, so it has number 3
  // and reference angle (3 - 1) * 10 = 20.
  const float u1[] = {2.2f, 3.3f, 4.1f}, ref[] = {20.0f, 10.0f, 0.0f};
  const int number[] = {3, 2, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(rs.Ed_Planes[i].u1_module, 2.0f * u1[i]) << i;
    EXPECT_FLOAT_EQ(rs.Ed_Planes[i].ref_angle, ref[i]) << i;
    EXPECT_EQ(r.st.ED_Plane_Labels[i], " Input plane number:   " + std::to_string(number[i]));
    EXPECT_TRUE(rs.Ed_Planes[i].active);
    EXPECT_EQ(rs.Ed_Planes[i].cent_type, 'P');
  }
  EXPECT_TRUE(r.console.empty());
}

TEST(Ed_File, CentredPlanesBecomePrimitiveAndLabelsAreKeptAsWritten) {
  auto r = Read(
      "RECIPROCAL_BASES\n"
      "2.0 1.0 0.0 15.0 C  ! Zone [1 1 0]  \n"
      "2.0 3.0 70.0 25.0 L\n"
      "2.0 2.5 75.0 35.0 p\n"
      "2.0 2.4 72.0 40.0\n"
      "END_RECIPROCAL_BASES\n");
  const auto& rs = r.st.Recip;
  ASSERT_EQ(rs.N_Ed_Planes, 4);
  // The leading run of equal u1 = 2.0 is ordered by u2; the two planes of
  // u1 = 4.0 follow in u1 order.
  EXPECT_FLOAT_EQ(rs.Ed_Planes[0].u2_module, 2.4f);
  EXPECT_EQ(rs.Ed_Planes[0].cent_type, 'P');
  EXPECT_FLOAT_EQ(rs.Ed_Planes[1].u2_module, 2.5f);
  EXPECT_EQ(rs.Ed_Planes[1].cent_type, 'p');
  // The two planes with u1 = 4.0 may come in either order, so the reference angle tells them
  // apart; 5 - c turns 2 into 3 and 3 into 2.
  const int c = rs.Ed_Planes[2].ref_angle == 15.0f ? 2 : 3, l = 5 - c;
  EXPECT_FLOAT_EQ(rs.Ed_Planes[c].u1_module, 4.0f);
  EXPECT_NEAR(rs.Ed_Planes[c].u2_module, 2.2360680f, 1e-6);
  EXPECT_NEAR(rs.Ed_Planes[c].angle_u1u2, 26.565051f, 1e-5);
  EXPECT_FLOAT_EQ(rs.Ed_Planes[c].ref_angle, 15.0f);
  EXPECT_EQ(rs.Ed_Planes[c].cent_type, 'P');
  // The label is the text after the "!", with its leading blank kept and its trailing blanks
  // dropped.
  EXPECT_EQ(r.st.ED_Plane_Labels[c], " Zone [1 1 0]");
  EXPECT_FLOAT_EQ(rs.Ed_Planes[l].u1_module, 4.0f);  // the L plane
  // For L only u1 is doubled; u2 and the angle stay as the file gives them.
  EXPECT_FLOAT_EQ(rs.Ed_Planes[l].u2_module, 3.0f);
  EXPECT_FLOAT_EQ(rs.Ed_Planes[l].angle_u1u2, 70.0f);
  EXPECT_EQ(rs.Ed_Planes[l].cent_type, 'P');
}

TEST(Ed_File, SettingsFallBackWithAMessageAndTheBlockEndsWhereTheFileSays) {
  // end_reciprocal_bases closes the block and the reading goes on; the
  // camera constant read after it still scales both planes.
  auto r = Read(
      "# comment\n"
      "max_unindexed two\n"
      "angular_tolerance x\n"
      "reciprocal_length_tolerance 0.01\n"
      "reciprocal_bases\n"
      "3.0 4.0 90.0\n"
      "3.5 4.0 90.0\n"
      "end_reciprocal_bases\n"
      "camera_constant 2.0\n");
  EXPECT_EQ(r.st.Max_Unindexed, 0);
  EXPECT_FLOAT_EQ(r.st.Angular_Tol, 3.0f);
  EXPECT_FLOAT_EQ(r.st.Recip_Length_Tol, 0.01f);
  EXPECT_NE(r.console.find(" => Error reading max_unindexed, line-> max_unindexed two"),
            std::string::npos);
  EXPECT_NE(r.console.find(" => Error reading angular_tolerance, line-> "), std::string::npos);
  ASSERT_EQ(r.st.Recip.N_Ed_Planes, 2);
  EXPECT_FLOAT_EQ(r.st.Recip.Ed_Planes[1].u1_module, 7.0f);

  // Outside a block end_reciprocal_bases ends the file.
  auto stop = Read("end_reciprocal_bases\ncamera_constant 5.0\n");
  // The 5.0 on the following line is not reached, so the default 1.0 stands.
  EXPECT_FLOAT_EQ(stop.st.Camera_Constant, 1.0f);

  // A file that ends inside the block; a blank line ends a block too.
  auto open = Read("reciprocal_bases\n1 2 90\n1.5 2 90\n\n9 9 9\n");
  // "9 9 9" comes after the blank line that closed the block, so it does not count as a third
  // plane.
  EXPECT_EQ(open.st.Recip.N_Ed_Planes, 2);
}

TEST(Ed_File, AtMostFortyPlanesAndAFreshBlockStartsAgain) {
  std::string file = "reciprocal_bases\n";
  for (int i = 0; i < 41; ++i) file += std::to_string(1.0 + 0.1 * i) + " 5.0 90.0\n";
  file += "camera_constant 0.5\n";
  auto r = Read(file);
  EXPECT_EQ(r.st.Recip.N_Ed_Planes, 40);
  EXPECT_FLOAT_EQ(r.st.Camera_Constant, 0.5f);  // read after the 41st line
  // The u1 values rise through the file, so sorting changes nothing and index 39 is the 40th
  // plane: 39 * 10 = 390, not wrapped at 360.
  EXPECT_FLOAT_EQ(r.st.Recip.Ed_Planes[39].ref_angle, 390.0f);

  // The second block replaces the first instead of adding to it, labels included, so one plane
  // remains out of three.
  auto again = Read("reciprocal_bases\n1 2 90\n2 2 90\nend\nreciprocal_bases\n3 3 60\n");
  ASSERT_EQ(again.st.Recip.N_Ed_Planes, 1);
  EXPECT_FLOAT_EQ(again.st.Recip.Ed_Planes[0].u1_module, 3.0f);
  EXPECT_EQ(again.st.ED_Plane_Labels.size(), 1u);
}

}  // namespace
}  // namespace visualiser::jobfile
