/*
 * Checks the symbol lists, the kind of single rotations, and the Laue class and point group
 * decided from operators. Small groups are written out by hand through Group, while the settings
 * file supplies full operator lists that Reduced_Group cuts down to the form Get_Laue_PG reads.
 * Expected symbols for the latter come from the indices in the settings table, which must be built
 * before its rows are read. Failures are observed through the shared Symm_Error, so it is checked
 * right after the call concerned.
 */
#include "orbelin/symmetry/point_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "orbelin/symmetry/operator_products.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_groups_test.h"
#include "orbelin/tables/settings_table.h"

namespace orbelin::symmetry {
namespace {

Mat3I Rot(std::string_view text) {
  Sym_Operator op;
  Parse_SymOp_Text(text, op, false);
  return op.Rot;
}

// The text starts as "keep" so that a rejected number can be seen to leave it alone. The bad
// numbers lie just outside the lists: 0 and 17 for 16 Laue classes, 0 and 42 for 41 point groups.
TEST(PointGroupNames, WriteByNumberAndRejectOthers) {
  std::string text = "keep";
  Laue_Class_Name(6, text);
  EXPECT_EQ(text, "-3 R");
  EXPECT_FALSE(Symm_Error.flag);
  Point_Group_Name(24, text);
  EXPECT_EQ(text, "312");
  for (int bad : {0, 17}) {
    text = "keep";
    Laue_Class_Name(bad, text);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(Symm_Error.message, " Laue Number Incorrect");
  }
  for (int bad : {0, 42}) {
    text = "keep";
    Point_Group_Name(bad, text);
    EXPECT_EQ(text, "keep");
    EXPECT_EQ(Symm_Error.message, " Point Group Number Incorrect");
  }
}

// For example, y,-x,-z has determinant -1 and trace -1, hence -4, while -y,x-y,z has determinant 1
// and trace 0, hence 3.
TEST(RotationMatrixKind, ClassifiesByTraceAndDeterminant) {
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("x,y,z")), 1);
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("-x,-y,-z")), -1);
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("x,-y,z")), -2);
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("-y,x-y,z")), 3);
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("y,-x,-z")), -4);
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("x-y,x,z")), 6);
  EXPECT_EQ(Rotation_Matrix_Kind(Rot("-x+y,-x,-z")), -6);
  EXPECT_EQ(Rotation_Matrix_Kind(Mat3I{}), 0);
  // Trace 3 with determinant -1.
  EXPECT_EQ(Rotation_Matrix_Kind(Mat3I{{{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}}), 1);
  // A shear, not the identity, yet of kind 1: only determinant (1) and trace (3) are looked at.
  EXPECT_EQ(Rotation_Matrix_Kind(Mat3I{{{1, 0, 0}, {0, 1, 0}, {2, 0, 1}}}), 1);
  // The determinant is -4, so the trace is not consulted and the kind is 0.
  EXPECT_EQ(Rotation_Matrix_Kind(Mat3I{{{-1, 0, 0}, {0, 2, 0}, {0, 0, 2}}}), 0);
}

// A record holding the reduced operators given as texts.
Spg_Record Group(std::initializer_list<const char*> ops, int centre_code, bool hexagonal = false) {
  Spg_Record g;
  for (const char* t : ops) {
    Sym_Operator op;
    Parse_SymOp_Text(t, op, false);
    g.Sym_Op.push_back(op);
  }
  g.Num_Ops = static_cast<int>(g.Sym_Op.size());
  g.Multiplicity = g.Num_Ops;
  // Code 1 means acentric; with another code Get_Laue_PG also adds -R for each rotation given, so
  // the list must not hold both.
  g.Centre_Code = centre_code;
  g.Hexagonal_Axes = hexagonal;
  return g;
}

// Translations such as y+1/2 play no part, since only the rotations are read. The last case, five
// identities, matches none of the branches on axis counts and is not a single operator, so both
// symbols stay blank without an error.
TEST(GetLauePG, NamesSmallGroups) {
  struct Case {
    Spg_Record group;
    const char* laue;
    const char* pg;
  } cases[] = {
      {Group({"x,y,z", "-x,y+1/2,-z+1/2"}, 2), "2/m", "2/m"},
      {Group({"x,y,z", "-x,y+1/2,-z"}, 1), "2/m", "2"},
      {Group({"x,y,z", "-x,-y,z", "x+1/2,-y,z", "-x+1/2,y,z"}, 1), "mmm", "mm2"},
      {Group({"x,y,z", "x,-y,-z", "x,-y,z", "x,y,-z"}, 1), "mmm", "2mm"},
      {Group({"x,y,z", "x,-y,z", "-x,y,-z", "x,y,-z"}, 1), "mmm", "m2m"},
      {Group({"x,y,z", "-y,x,-z", "-x,-y,z", "y,-x,-z", "-x,y,z", "x,-y,z", "-y,-x,-z", "y,x,-z"}, 1),
       "4/mmm", "-4m2"},
      {Group({"x,y,z", "-y,x,-z", "-x,-y,z", "y,-x,-z", "x,-y,-z", "-x,y,-z", "-y,-x,z", "y,x,z"}, 1),
       "4/mmm", "-42m"},
      {Group({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}, 1, true),
       "-31m", "312"},
      {Group({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z"}, 1, true),
       "-3m", "32"},
      {Group({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "y,x,z", "x-y,-y,z", "-x,-x+y,z"}, 1, true),
       "-31m", "31m"},
      {Group({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-y,-x,z", "-x+y,y,z", "x,x-y,z"}, 1, true),
       "-3m", "3m"},
      {Group({"x,y,z", "z,x,y", "y,z,x", "-y,-x,-z", "-x,-z,-y", "-z,-y,-x"}, 1), "-3m", "32"},
      {Group({"x,y,z", "x,y,z", "x,y,z", "x,y,z", "x,y,z"}, 1), "", ""},
  };
  for (const Case& c : cases) {
    // The old contents must vanish even when no symbol is found.
    std::string laue = "junk", pg = "junk";
    Get_Laue_PG(c.group, laue, pg);
    EXPECT_FALSE(Symm_Error.flag);
    EXPECT_EQ(laue, c.laue) << c.pg;
    EXPECT_EQ(pg, c.pg) << c.laue;
  }
}

TEST(GetLauePG, ReportsEmptyAndNonCrystallographicLists) {
  std::string laue, pg;
  Get_Laue_PG(Spg_Record{}, laue, pg);
  EXPECT_EQ(Symm_Error.message, " No symmetry operators are given");
  Spg_Record g = Group({"x,y,z"}, 1);
  // Determinant 2, so the kind is 0 and the whole list is refused.
  g.Sym_Op.push_back(Sym_Operator{Mat3I{{{1, 1, 0}, {0, 1, 0}, {0, 0, 2}}}, Vec3F{}});
  // Only the first Num_Ops operators are read; left at 1, the bad matrix would go unnoticed.
  g.Num_Ops = 2;
  Get_Laue_PG(g, laue, pg);
  EXPECT_EQ(Symm_Error.message, " Rotation Not Determined");
  EXPECT_EQ(laue, "");
  EXPECT_EQ(pg, "");
}

// The reduced operators of a full operator list: one operator per rotation
// and, for a centrosymmetric group, one of each pair R, -R.
Spg_Record Reduced_Group(const std::vector<Sym_Operator>& all, bool centric) {
  Spg_Record g;
  Mat3I identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // The identity is placed first whatever the order of the list; its later copies, and the
  // inversion of a centric group, are then already known.
  g.Sym_Op.push_back(Sym_Operator{identity, Vec3F{}});
  for (const Sym_Operator& op : all) {
    Mat3I neg{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) neg[i][j] = -op.Rot[i][j];
    bool known = false;
    for (const Sym_Operator& k : g.Sym_Op)
      if (k.Rot == op.Rot || (centric && k.Rot == neg)) known = true;
    // The first operator met with a rotation is kept, so centring copies drop out, and in a
    // centric group the order of the list decides whether R or -R stays.
    if (!known) g.Sym_Op.push_back(op);
  }
  g.Num_Ops = static_cast<int>(g.Sym_Op.size());
  g.Multiplicity = g.Num_Ops;
  g.Centre_Code = centric ? 2 : 1;
  std::vector<Mat3I> rot;
  for (const Sym_Operator& op : g.Sym_Op) rot.push_back(op.Rot);
  // Worked out from the rotations kept, as it selects between the trigonal settings in
  // Get_Laue_PG.
  g.Hexagonal_Axes = Is_Hexagonal_Axes(static_cast<int>(rot.size()), rot);
  return g;
}

// The short Laue symbols of the operator inspection for the table's names.
std::string Short_Laue(std::string_view name) {
  // Get_Laue_PG writes -3m for both of these, but keeps -31m apart, so that name passes through
  // unchanged.
  if (name == "-3m1" || name == "-3m R") return "-3m";
  if (name == "-3 R") return "-3";
  return std::string(name);
}

// For every setting of the table, the point group found from its operators
// is the table's, whatever the order in which the operators come.
TEST(GetLauePG, AgreesWithTheSettingsTableInAnyOperatorOrder) {
  tables::Build_Settings_Table();
  std::ifstream in(testing::Reference_Settings_File());
  ASSERT_TRUE(in) << "settings_ops.tsv";
  std::string line;
  // The first line is read and discarded before the rows.
  std::getline(in, line);
  // A fixed seed, so that a failing shuffle can be repeated.
  std::mt19937 random(12345);
  int checked = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) f.push_back(field);
    // Rows without operators in the ninth field are passed over and not counted.
    if (f.size() < 9 || f[8].empty()) continue;
    const int row = std::stoi(f[0]);
    // These two rows carry the point-group orientation of their written
    // Hermann-Mauguin symbol, while their operators (built from the Hall
    // symbol) have the mirrors along the other directions: C -4 b 2 has its
    // two-fold axis along a, F -4 d 2 its glide plane perpendicular to a.
    if (row == 457 || row == 463) continue;
    const bool centric = f[6] == "1";
    std::vector<Sym_Operator> all;
    std::stringstream ops(f[8]);
    while (std::getline(ops, field, ';')) {
      Sym_Operator op;
      Parse_SymOp_Text(field, op);
      ASSERT_FALSE(Symm_Error.flag) << field;
      all.push_back(op);
    }
    // Row numbers and both indices count from 1, the arrays from 0.
    const tables::Settings_Type& t = tables::Settings_Table[static_cast<std::size_t>(row - 1)];
    const std::string want_laue = Short_Laue(Laue_Class_Names[static_cast<std::size_t>(t.Laue_Index - 1)]);
    const std::string want_pg(Point_Group_Names[static_cast<std::size_t>(t.PG_Index - 1)]);
    // Order 0 is that of the file, 1 its reverse, 2 a shuffle. Reduction is done anew each time,
    // so the choice between R and -R varies as well as the sequence.
    for (int order = 0; order < 3; ++order) {
      if (order == 1) std::reverse(all.begin(), all.end());
      if (order == 2) std::shuffle(all.begin(), all.end(), random);
      std::string laue, pg;
      Get_Laue_PG(Reduced_Group(all, centric), laue, pg);
      EXPECT_EQ(pg, want_pg) << "row " << row << " order " << order;
      EXPECT_EQ(laue, want_laue) << "row " << row << " order " << order;
    }
    ++checked;
  }
  // Without this count, a file with no usable rows would pass with nothing compared. The two rows
  // excluded above are not part of it.
  EXPECT_EQ(checked, 609);
}

}  // namespace
}  // namespace orbelin::symmetry
