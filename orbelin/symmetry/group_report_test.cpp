#include "orbelin/symmetry/group_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

std::string Read_File(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

std::string Report(const Spg_Record& g, std::optional<bool> full = std::nullopt) {
  std::ostringstream out;
  Report_SpaceGroup(g, out, full);
  return out.str();
}

TEST(ReportSpaceGroup, GoldenReports) {
  Spg_Record g;
  Set_SpaceGroup("P 21/c", g);
  EXPECT_EQ(Report(g), Read_File("report_p21c_short.txt"));
  Set_SpaceGroup("C 2/c", g);
  EXPECT_EQ(Report(g, true), Read_File("report_c2c_full.txt"));
  // Passing false still asks for the full form.
  EXPECT_EQ(Report(g, false), Read_File("report_c2c_full.txt"));
  // Hexagonal axes: rotoinversion symbols and orbits of three positions
  // filling the third column.
  Set_SpaceGroup("P -3", g);
  EXPECT_EQ(Report(g, true), Read_File("report_p3bar_full.txt"));
  // An odd number of reduced operators ends the short list without a blank
  // line.
  const std::string short_form = Report(g);
  EXPECT_EQ(short_form.substr(short_form.rfind(" => SYMM(  1)")),
            " => SYMM(  1): x,y,z                               => SYMM(  2): -y,x-y,z\n"
            " => SYMM(  3): -x+y,-x,z\n");
}

TEST(ReportSpaceGroup, UntabulatedWyckoffPositionsAreSaidSo) {
  Spg_Record g;
  Set_SpaceGroup("P 1 1 2", g);
  const std::vector<std::string> lines = Lines(Report(g, true));
  EXPECT_EQ(lines.back(),
            " => Special Wyckoff positions of P 1 1 2: not tabulated for this setting");
  // P 1 is tabulated, without special positions: the report ends with the
  // operators.
  Set_SpaceGroup("P 1", g);
  EXPECT_EQ(Lines(Report(g, true)).back(),
            " => SYMM(  1): x,y,z                             Symbol: 1");
}

TEST(ReportSpaceGroup, CentreLineAndCentringSection) {
  Spg_Record g;
  Set_SpaceGroup("P 4/n:1", g);
  ASSERT_EQ(g.Centre_Code, 0);
  std::vector<std::string> lines = Lines(Report(g));
  EXPECT_NE(std::find(lines.begin(), lines.end(), " =>              Centre at: (1/4,1/4,0)"),
            lines.end());

  // Primitive: the short form has no centring section, the full form a
  // count of 0 and one line of 100 blanks.
  Set_SpaceGroup("P 21/c", g);
  EXPECT_EQ(Report(g).find("Centring"), std::string::npos);
  lines = Lines(Report(g, true));
  auto at = std::find(lines.begin(), lines.end(), " => Centring vectors:  0");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), std::string(100, ' '));
  EXPECT_EQ(Report(g, true).find("Centre at"), std::string::npos);

  // F: vectors 1 and 2 on one line, 3 alone on the next, no blank line.
  Set_SpaceGroup("F m m m", g);
  lines = Lines(Report(g, true));
  at = std::find(lines.begin(), lines.end(), " => Centring vectors:  3");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1),
            " => Latt( 1): (1/2,1/2,0)                          => Latt( 2): (1/2,0,1/2)"
            "                         ");
  EXPECT_EQ(*(at + 2), std::string(" => Latt( 3): (0,1/2,1/2)").append(75, ' '));
  EXPECT_EQ(*(at + 3), "");

  // A Z lattice shows its vectors in the short form too, counted with the
  // null vector.
  g.Lattice_Letter = "Z";
  lines = Lines(Report(g));
  EXPECT_NE(std::find(lines.begin(), lines.end(), " => Non-conventional Centring vectors:  4"),
            lines.end());
}

TEST(ReportSpaceGroup, ShortListStopsAtThePageLimit) {
  Spg_Record g;
  Set_SpaceGroup("P 1", g);
  g.Num_Ops = 400;
  g.Sym_Op_Text.assign(400, "x,y,z");
  const std::vector<std::string> lines = Lines(Report(g));
  const auto head =
      std::find(lines.begin(), lines.end(),
                " => List of S.O. without inversion and lattice centring translations");
  ASSERT_NE(head, lines.end());
  ASSERT_EQ(lines.end() - head, 193);
  EXPECT_EQ(lines.back(), "   <= Maximum number of lines exhausted!");
  EXPECT_EQ(*(lines.end() - 2),
            " => SYMM(381): x,y,z                               => SYMM(382): x,y,z");
}

TEST(WriteWyckoffPositions, OrderLettersAndLines) {
  std::vector<Wyckoff_Position> w(3);
  w[0].Multiplicity = 2;
  w[0].Num_Orbit = 2;
  w[0].Orbit_Text[0] = "0,0,0";
  w[0].Orbit_Text[1] = "1/2,1/2,1/2";
  w[1].Multiplicity = 4;
  w[1].Num_Orbit = 4;
  for (int i = 0; i < 4; ++i)
    w[1].Orbit_Text[static_cast<std::size_t>(i)] = "x,y,z+" + std::to_string(i);
  w[2].Multiplicity = 1;
  w[2].Num_Orbit = 1;
  w[2].Orbit_Text[0] = "a-rather-long-position-text,0,0";

  std::ostringstream plain;
  Write_Wyckoff_Positions(3, w, "P x  ", plain);
  const std::string pad40 = std::string(40, ' ');
  const std::string expected =
      "\n => Special Wyckoff Positions for P x\n \n"
      "    Multp     Site        Representative Coordinates (centring translations excluded)\n"
      "      1       c              a-rather-long-positi" +
      std::string(20, ' ') + pad40 +
      "\n \n"
      "      4       b              x,y,z+0             x,y,z+1             x,y,z+2" +
      std::string(33, ' ') +
      "\n"
      "                             x,y,z+3" +
      std::string(13, ' ') + std::string(20, ' ') + pad40 +
      "\n \n"
      "      2       a              0,0,0               1/2,1/2,1/2" +
      std::string(49, ' ') + "\n \n";
  EXPECT_EQ(plain.str(), expected);

  // Sorted: the largest orbit first with the last letter.
  std::ostringstream sorted;
  Write_Wyckoff_Positions(3, w, "P x", sorted, true);
  const std::vector<std::string> lines = Lines(sorted.str());
  EXPECT_EQ(lines[4].substr(0, 15), "      4       c");
  EXPECT_EQ(lines[7].substr(0, 15), "      2       b");
  EXPECT_EQ(lines[9].substr(0, 15), "      1       a");

  std::ostringstream none;
  Write_Wyckoff_Positions(0, w, "P x", none);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace orbelin::symmetry
