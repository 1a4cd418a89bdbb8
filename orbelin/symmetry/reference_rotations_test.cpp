/*
 * Checks the rotation table against itself, against an external fixture and through the texts
 * built from it. Operators are written as text and parsed to matrices, then searched by signed
 * number in the cubic range 1..24, the hexagonal range 25..36 or a mix of them. Symm_Error and
 * Current_Hexagonal are shared by the whole program, so the checks on them depend on the call made
 * just before, and the text tests set the axes themselves.
 */
#include "orbelin/symmetry/reference_rotations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/point_groups.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

// Only the rotation part is kept; any translation in the text is dropped.
Mat3I Rot(std::string_view text) {
  Sym_Operator op;
  Parse_SymOp_Text(text, op, false);
  return op.Rot;
}

// The lists hold the rotation parts of m-3m and 6/mmm: each list is closed
// under products and the texts describe their own matrices.
TEST(ReferenceRotations, AreTheTwoHoloedries) {
  // Each product is looked up in its own list only, so a cubic product that appeared just among
  // the hexagonal entries would fail.
  auto closed = [](int first, int last) {
    for (int i = first; i <= last; ++i)
      for (int j = first; j <= last; ++j) {
        // Must start at zero, since the loops below accumulate into it.
        Mat3I p{};
        const Mat3I& a = Reference_Rotations[i - 1];
        const Mat3I& b = Reference_Rotations[j - 1];
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k) p[r][c] += a[r][k] * b[k][c];
        // A negative number fails as well as zero: the product of two proper rotations is proper,
        // so it has to be an entry itself and not the negative of one.
        if (Search_Reference_Rotation(p, first, last) <= 0) return false;
      }
    return true;
  };
  EXPECT_TRUE(closed(1, 24));
  EXPECT_TRUE(closed(25, 36));
  for (int k = 0; k < 36; ++k) EXPECT_GT(Rotation_Matrix_Kind(Reference_Rotations[k]), 0);
  // The operator texts of the lists read back as their rotations.
  for (int k = 1; k <= 48; ++k) {
    // The parentheses are cut off before parsing. Rows above 24 must read back as minus the
    // rotation 24 places earlier, for example row 26 as -2.
    std::string_view t = Cubic_Operation_Notations[k - 1].Operator;
    const Mat3I r = Rot(t.substr(1, t.size() - 2));
    EXPECT_EQ(Search_Reference_Rotation(r, 1, 24), k <= 24 ? k : -(k - 24)) << t;
  }
  for (int k = 1; k <= 24; ++k) {
    // Hexagonal rows are offset differently: row 4 is rotation 28, and row 16 is minus that same
    // rotation, -28.
    std::string_view t = Hexagonal_Operation_Notations[k - 1].Operator;
    const Mat3I r = Rot(t.substr(1, t.size() - 2));
    EXPECT_EQ(Search_Reference_Rotation(r, 25, 36), k <= 12 ? k + 24 : -(k + 12)) << t;
  }
}

// The proper rotations of the general positions of P m -3 m and P 6/m m m
// (cctbx sgtbx) are entries 1-24 and 25-36 of the one table, each once; the
// order is that of the International Tables (entry 5 is z,x,y, 26 is -y,x-y,z).
TEST(ReferenceRotations, AreTheProperRotationsOf221And191) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/reference_rotations_cctbx.txt");
  ASSERT_TRUE(in.good());
  std::map<int, std::set<int>> found;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    int group = 0;
    // Lines that do not start with "rot" and a group number are skipped.
    if (!(s >> key >> group) || key != "rot") continue;
    Mat3I r{};
    for (auto& row : r)
      for (int& v : row) s >> v;
    const int n = group == 221 ? Search_Reference_Rotation(r, 1, 24) : Search_Reference_Rotation(r, 25, 36);
    EXPECT_GT(n, 0) << line;
    // The set merges repeated hits, so the sizes checked below, 24 and 12, are reached only if
    // every entry of each list is found.
    found[group].insert(n);
  }
  EXPECT_EQ(found[221].size(), 24u);
  EXPECT_EQ(found[191].size(), 12u);
  EXPECT_EQ(Reference_Rotations[4], Rot("z,x,y"));
  EXPECT_EQ(Reference_Rotations[25], Rot("-y,x-y,z"));
}

TEST(SearchReferenceRotation, FindsSignedNumbers) {
  EXPECT_EQ(Search_Reference_Rotation(Rot("x,y,-z"), 1, 24), -2);
  EXPECT_EQ(Search_Reference_Rotation(Rot("x,y,-z"), 25, 36), -28);
  // The range spans both lists, and the lower number wins.
  EXPECT_EQ(Search_Reference_Rotation(Rot("x,y,z"), 1, 36), 1);
  EXPECT_EQ(Search_Reference_Rotation(Rot("-y,x-y,z"), 1, 36), 26);
  // The same matrix is entry 26, outside this range, so the search fails and the message names the
  // cubic group only.
  EXPECT_EQ(Search_Reference_Rotation(Rot("-y,x-y,z"), 1, 24), 0);
  EXPECT_EQ(Symm_Error.message,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m");
  Search_Reference_Rotation(Rot("x,y,0"), 25, 36);
  EXPECT_EQ(Symm_Error.message,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P 6/m m m");
  // A range that is neither exactly 1..24 nor 25..36 gets the message naming both groups.
  EXPECT_EQ(Search_Reference_Rotation(Rot("x-y,-y,-z"), 1, 30), 0);
  EXPECT_EQ(Symm_Error.message,
            " Try to re-write your S.O. using a rotational part identical to a S.O. of the space group P m -3 m or P 6/m m m");
}

TEST(RotationTexts, FollowTheAxesOfTheLastGroup) {
  Current_Hexagonal = false;
  EXPECT_EQ(Rotation_Element_Text(Rot("-x,-y,z")), "  2 ( 0, 0, z)");
  EXPECT_EQ(Rotation_Element_Label_Text(Rot("-x,-y,z")), "  2 ( 0, 0, z) ->  h4");
  EXPECT_EQ(Rotation_Moment_Text(Rot("-x,-y,z")), "(-Mx,-My, Mz)      ");
  // Minus the identity is number -1, which is row 25 of the cubic list, hence the label h25.
  EXPECT_EQ(Rotation_Element_Label_Text(Rot("-x,-y,-z")), " -1            -> h25");
  EXPECT_EQ(Rotation_Element_Text(Rot("-y,x-y,z")), "");
  EXPECT_TRUE(Symm_Error.flag);
  // The moment text searches all 36 rotations whatever the axes, so it succeeds where the element
  // text has just failed, and that success clears the flag.
  Rotation_Moment_Text(Rot("-y,x-y,z"));
  EXPECT_FALSE(Symm_Error.flag);

  Current_Hexagonal = true;
  EXPECT_EQ(Rotation_Element_Label_Text(Rot("-y,x-y,z")), " 3+ ( 0, 0, z) ->  h3");
  EXPECT_EQ(Rotation_Moment_Text(Rot("-y,x-y,z")), "(   -My, Mx-My, Mz)");
  EXPECT_EQ(Rotation_Element_Text(Rot("x,y,z")), "  1           ");
  EXPECT_EQ(Rotation_Moment_Text(Rot("x,y,z")), "( Mx, My, Mz)      ");
  // Even with hexagonal axes set, a rotation found in the cubic list gets its cubic moment text.
  EXPECT_EQ(Rotation_Moment_Text(Rot("-y,-x,-z")), "(-My,-Mx,-Mz)      ");
  Rotation_Moment_Text(Rot("x,y,0"));
  EXPECT_TRUE(Symm_Error.flag);
  // Puts the shared flag back to cubic axes for whatever runs next in the same process.
  Current_Hexagonal = false;
}

TEST(WriteSymOpNotations, WritesOneLinePerOperator) {
  Current_Hexagonal = false;
  EXPECT_EQ(Write_SymOp_Notations(2, Rot("-x,-y,z"), Vec3F{0, 0, 0.5f}, 0.0f, false),
            "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}\n");
  // The magnetic form adds a second line, with the cubic moment cut to 13 characters and the phase
  // in a field of 12 with 4 decimals.
  EXPECT_EQ(Write_SymOp_Notations(3, Rot("x,y,z"), Vec3F{5.0f / 12, 0, -0.5f}, 0.25f, true),
            "   3 ::   1 ::  h1 :: x+5/12,y,z-1/2 :: { x, y, z|  0 -1/2}\n"
            "      ( 3): ( Mx, My, Mz) MPhas:       0.2500\n");
}

}  // namespace
}  // namespace orbelin::symmetry
