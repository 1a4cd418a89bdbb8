#include "orbelin/magnetic/group_reduction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "orbelin/magnetic/fixtures_test.h"
#include "orbelin/math/algebra3d.h"
#include "orbelin/symmetry/seitz.h"

namespace orbelin::magnetic {
namespace {

using testing::Group_Of;
using testing::Key;
using testing::Op_Key;
using testing::Operator_Set;

// The operators of a group of the fixture closed from its generators, the
// identity first, in the order the closure meets them.
std::vector<Op_Key> Closure(const std::vector<Op_Key>& gens) {
  const Op_Key identity{symmetry::Identity_Rotation, {0, 0, 0}, 1};
  std::vector<Op_Key> group{identity};
  std::set<Op_Key> seen{identity};
  for (std::size_t i = 0; i < group.size(); ++i)
    for (const Op_Key& g : gens) {
      const auto& [ra, ta, sa] = group[i];
      const auto& [rb, tb, sb] = g;
      const Vec3I rt = symmetry::Rotate_24ths(ra, tb);
      const Op_Key p{math::Matrix_Product_I(ra, rb),
                     symmetry::Mod24(Vec3I{rt[0] + ta[0], rt[1] + ta[1], rt[2] + ta[2]}), sa * sb};
      if (seen.insert(p).second) group.push_back(p);
    }
  return group;
}

Magnetic_Space_Group_Type Group_Of_Keys(const std::vector<Op_Key>& ops) {
  Magnetic_Space_Group_Type g;
  Init_Magnetic_Spg(g);
  for (const auto& [r, t, s] : ops) {
    g.Symop.push_back({r, symmetry::From_24ths(t)});
    g.MSymop.push_back({Mat3I{}, static_cast<float>(s)});
    g.Symop_Symbol.push_back(symmetry::SymOp_To_Text(r, symmetry::From_24ths(t)));
    g.MSymop_Symbol.push_back("");
  }
  g.Multip = static_cast<int>(ops.size());
  return g;
}

// The rebuilt record is the group read, in the order the reduction gives,
// with moment rotations time reversal x det x rotation and texts that read
// back as the operators.
::testing::AssertionResult Rebuilt(const Magnetic_Space_Group_Type& g, const std::set<Op_Key>& read,
                                   bool texts = true) {
  if (Magnetic_Error.flag) return ::testing::AssertionFailure() << Magnetic_Error.message;
  if (Operator_Set(g) != read) return ::testing::AssertionFailure() << "another operator set";
  if (g.Symop[0].Rot != symmetry::Identity_Rotation) return ::testing::AssertionFailure() << "identity not first";
  for (int i = 0; i < g.Multip; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    const Mat3I& r = g.Symop[k].Rot;
    const int s = math::Nint(g.MSymop[k].phase) * math::Det3_I(r);
    Mat3I m = r;
    for (auto& row : m)
      for (int& x : row) x *= s;
    if (g.MSymop[k].rotation != m) return ::testing::AssertionFailure() << "moment rotation of operator " << i + 1;
    if (!texts) continue;
    symmetry::Sym_Operator back;
    symmetry::Parse_SymOp_Text(g.Symop_Symbol[k], back);
    Mat3I mback{};
    std::string t = g.MSymop_Symbol[k];
    t.erase(std::remove(t.begin(), t.end(), 'm'), t.end());
    symmetry::Sym_Operator mop;
    symmetry::Parse_SymOp_Text(t, mop);
    mback = mop.Rot;
    if (Key(back, 1) != Key(g.Symop[k], 1) || mback != m)
      return ::testing::AssertionFailure() << "texts of operator " << i + 1 << ": " << g.Symop_Symbol[k];
  }
  return ::testing::AssertionSuccess();
}

// Every magnetic space group of spglib's database: the set is recovered, no
// operator is lost or added, whatever the order of the list.
TEST(ReduceMagneticGroup, EveryGroupOfTheDatabase) {
  const auto& rot = testing::Rotation_Table();
  int groups = 0;
  for (const std::string& line : testing::Fixture_Lines("magnetic_groups.tsv")) {
    std::istringstream in(line);
    int uni = 0, m = 0;
    std::string bns, word;
    in >> uni >> bns >> m;
    std::vector<Op_Key> gens;
    while (in >> word) {
      const std::size_t letters = word.find_first_not_of("0123456789");
      const Mat3I& r = rot[static_cast<std::size_t>(std::stoi(word.substr(0, letters)))];
      const Vec3I t{word[letters] - 'a', word[letters + 1] - 'a', word[letters + 2] - 'a'};
      gens.push_back({r, t, word[letters + 3] == '+' ? 1 : -1});
    }
    std::vector<Op_Key> ops = Closure(gens);
    ASSERT_EQ(static_cast<int>(ops.size()), m) << bns;
    const std::set<Op_Key> read(ops.begin(), ops.end());
    // The reversed order (the identity kept first) for every fifth group.
    for (int order = 0; order < (uni % 5 == 0 ? 2 : 1); ++order) {
      if (order == 1) std::reverse(ops.begin() + 1, ops.end());
      Magnetic_Space_Group_Type g = Group_Of_Keys(ops);
      Init_Err_Magnetic();
      Reduce_Magnetic_Group(g);
      ASSERT_TRUE(Rebuilt(g, read, order == 0)) << "BNS " << bns << (order ? ", reversed order" : "");
      ASSERT_EQ(g.Multip, m);
      ASSERT_EQ(g.Num_Ops * (g.Centred == 1 ? 1 : 2) * (g.Num_Lat + g.Num_ALat), m) << bns;
    }
    ++groups;
  }
  EXPECT_EQ(groups, 1651);
}

TEST(ReduceMagneticGroup, TranslationsCentreAndReducedSet) {
  struct Case {
    std::vector<std::string> ops;
    int num_ops, num_lat, num_alat, centred;
  };
  const std::vector<Case> cases = {
      {{"x,y,z,+1", "-x,-y,-z,+1"}, 1, 1, 0, 2},
      {{"x,y,z,+1", "x+1/2,y+1/2,z,+1"}, 1, 2, 0, 1},
      {{"x,y,z,+1", "x+1/2,y+1/2,z,-1"}, 1, 1, 1, 1},
      // The inversion with time reversal is the centre of P -1'.
      {{"x,y,z,+1", "-x,-y,-z,-1"}, 1, 1, 0, 2},
      // A centre away from the origin.
      {{"x,y,z,+1", "-x+1/2,-y,-z,+1"}, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Magnetic_Space_Group_Type g = Group_Of(c.ops);
    const std::set<Op_Key> read = Operator_Set(g);
    Init_Err_Magnetic();
    Reduce_Magnetic_Group(g);
    EXPECT_TRUE(Rebuilt(g, read)) << c.ops[1];
    EXPECT_EQ(g.Num_Ops, c.num_ops) << c.ops[1];
    EXPECT_EQ(g.Num_Lat, c.num_lat) << c.ops[1];
    EXPECT_EQ(g.Num_ALat, c.num_alat) << c.ops[1];
    EXPECT_EQ(g.Centred, c.centred) << c.ops[1];
  }
  Magnetic_Space_Group_Type g = Group_Of({"x,y,z,+1", "x+1/2,y+1/2,z,-1"});
  Reduce_Magnetic_Group(g);
  EXPECT_EQ(g.ALatt_Trans[0], (Vec3F{0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(g.MSymop[1].rotation, symmetry::Negated(symmetry::Identity_Rotation));
  EXPECT_EQ(g.MSymop_Symbol[1], "-mx,-my,-mz");
  // Mirror: its moment rotation is minus the rotation without time
  // reversal, the rotation itself with it.
  g = Group_Of({"x,y,z,+1", "x,y,-z,+1"});
  Reduce_Magnetic_Group(g);
  EXPECT_EQ(g.MSymop_Symbol[1], "-mx,-my,mz");
  g = Group_Of({"x,y,z,+1", "x,y,-z,-1"});
  Reduce_Magnetic_Group(g);
  EXPECT_EQ(g.MSymop_Symbol[1], "mx,my,-mz");
  // The identity listed last.
  g = Group_Of({"-x,-y,-z,+1", "x+1/2,y+1/2,z,-1", "x,y,z,+1", "-x+1/2,-y+1/2,-z,-1"});
  const std::set<Op_Key> read = Operator_Set(g);
  Init_Err_Magnetic();
  Reduce_Magnetic_Group(g);
  EXPECT_TRUE(Rebuilt(g, read));
  // The partner of a translated operator is reduced into the cell.
  g = Group_Of({"x,y,z,+1", "-x,y+1/2,-z,+1", "-x,-y,-z,+1", "x,-y+1/2,z,+1"});
  Reduce_Magnetic_Group(g);
  EXPECT_EQ(g.Symop_Symbol[3], "x,-y+1/2,z");
}

// P n' m a' in the standard BNS order: the rebuilt list puts the primed
// operators third to sixth, and the texts follow the operators.
TEST(ReduceMagneticGroup, TextsFollowTheRebuiltOperators) {
  Magnetic_Space_Group_Type g =
      Group_Of({"x,y,z,+1", "-x,y+1/2,-z,+1", "-x,-y,-z,+1", "x,-y+1/2,z,+1", "x+1/2,-y+1/2,-z+1/2,-1",
                "-x+1/2,-y,z+1/2,-1", "-x+1/2,y+1/2,z+1/2,-1", "x+1/2,y,-z+1/2,-1"});
  const std::set<Op_Key> read = Operator_Set(g);
  Init_Err_Magnetic();
  Reduce_Magnetic_Group(g);
  ASSERT_TRUE(Rebuilt(g, read));
  EXPECT_EQ(g.Num_Ops, 4);
  EXPECT_EQ(g.Symop_Symbol[2], "x+1/2,-y+1/2,-z+1/2");
  EXPECT_EQ(g.MSymop[2].phase, -1.0f);
  EXPECT_EQ(g.Symop_Symbol[4], "-x,-y,-z");
  EXPECT_EQ(g.MSymop[4].phase, 1.0f);
}

TEST(ReduceMagneticGroup, ListThatIsNoGroupIsKept) {
  const std::vector<std::vector<std::string>> lists = {
      // A missing operator: three of the four of 2/m.
      {"x,y,z,+1", "-x,y,-z,+1", "-x,-y,-z,+1"},
      // Four operators, but the product of the last two is not among them.
      {"x,y,z,+1", "-x,-y,z,+1", "x+1/2,y,z,+1", "-x,y,-z,+1"},
  };
  for (const auto& ops : lists) {
    Magnetic_Space_Group_Type g = Group_Of(ops);
    const Magnetic_Space_Group_Type before = g;
    Init_Err_Magnetic();
    Reduce_Magnetic_Group(g);
    EXPECT_TRUE(Magnetic_Error.flag) << ops.back();
    EXPECT_NE(Magnetic_Error.message.find("Problem!"), std::string::npos);
    EXPECT_EQ(g.Symop, before.Symop);
    EXPECT_EQ(g.Symop_Symbol, before.Symop_Symbol);
  }
  Magnetic_Space_Group_Type g = Group_Of({"x,y,z,+1", "-x,y,-z,+1", "-x,-y,-z,+1"});
  Reduce_Magnetic_Group(g);
  EXPECT_EQ(Magnetic_Error.message,
            "  Problem! the operators read do not form a group: the product of operators 2 and 3 is not among them");
}

TEST(TranslationInList, IntegerVectorOrListEntry) {
  const std::vector<Vec3F> list = {{0.5f, 0.5f, 0.0f}, {0.0f, 0.5f, 0.5f}};
  int index = -1;
  EXPECT_TRUE(Translation_In_List({1.0f, 0.0f, -2.0f}, list, 2, index));
  EXPECT_EQ(index, 0);
  EXPECT_TRUE(Translation_In_List({0.0f, -0.5f, 1.5f}, list, 2, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(Translation_In_List({0.0f, -0.5f, 1.5f}, list, 1, index));
  EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace orbelin::magnetic
