#include "orbelin/symmetry/orbits.h"

#include <gtest/gtest.h>

#include <array>

#include "orbelin/symmetry/operator_text.h"

namespace orbelin::symmetry {
namespace {

// A record with the operators given (those without centring first) and the
// centring vectors; the centred copies are not needed by the orbit.
Spg_Record Record(std::initializer_list<const char*> ops, std::vector<Vec3F> centring) {
  Spg_Record g;
  for (const char* t : ops) {
    Sym_Operator op;
    Parse_SymOp_Text(t, op);
    g.Sym_Op.push_back(op);
  }
  g.Centring_Vectors = {Vec3F{}};
  g.Centring_Vectors.insert(g.Centring_Vectors.end(), centring.begin(), centring.end());
  g.Num_Lattice = static_cast<int>(g.Centring_Vectors.size());
  g.Multiplicity = static_cast<int>(g.Sym_Op.size()) * g.Num_Lattice;
  g.Num_Ops = static_cast<int>(g.Sym_Op.size());
  return g;
}

TEST(PositionOrbitTexts, ListsDistinctImages) {
  const Spg_Record p1bar = Record({"x,y,z", "-x,-y,-z"}, {});
  const Spg_Record c2m = Record({"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}, {{0.5f, 0.5f, 0}});
  struct Case {
    const Spg_Record* group;
    const char* position;
    std::vector<std::string> texts;
  } cases[] = {
      {&p1bar, "  x,y,z", {"x,y,z", "-x,-y,-z"}},
      {&c2m, "0,0,0", {"0,0,0"}},
      {&c2m, "1/4,1/4,0", {"1/4,1/4,0", "3/4,1/4,0"}},
      {&c2m, "x,0,z", {"x,0,z", "-x,0,-z"}},
      {&c2m, "", {}},
  };
  for (const Case& c : cases) {
    std::array<std::string, 48> texts;
    int count = -1;
    Position_Orbit_Texts(*c.group, c.position, count, texts);
    EXPECT_FALSE(Symm_Error.flag) << c.position;
    ASSERT_EQ(count, static_cast<int>(c.texts.size())) << c.position;
    for (int i = 0; i < count; ++i) EXPECT_EQ(texts[i], c.texts[i]) << c.position;
  }
  // A group of the identity alone leaves the position alone.
  std::array<std::string, 48> texts;
  int count = 0;
  Position_Orbit_Texts(Record({"x,y,z"}, {}), "x,y,z", count, texts);
  EXPECT_EQ(count, 1);
}

// An orbit larger than the room given is cut with an error, not written past
// the end of the list.
TEST(PositionOrbitTexts, StopsAtTheRoomGiven) {
  const Spg_Record p222 = Record({"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, {});
  std::array<std::string, 3> texts;
  int count = 0;
  Position_Orbit_Texts(p222, "x,y,z", count, texts);
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(texts[2], "-x,y,-z");
}

}  // namespace
}  // namespace orbelin::symmetry
