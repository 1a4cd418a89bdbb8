/*
 * Exercises the space-group module through its public routines and, in one test, through the
 * detail versions that return a Status. Op turns a text into an operator, which the comparison
 * tests feed to the equality routines, plain or modulo a lattice. The error state and the current
 * lattice belong to the module and outlive a call, so the later tests first put a known value
 * there and then look at whether a call changed it.
 */
#include "orbelin/symmetry/space_group.h"

#include <gtest/gtest.h>

#include "orbelin/math/module_state.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/lattice.h"
#include "orbelin/symmetry/operator_text.h"

namespace orbelin::symmetry {
namespace {

Sym_Operator Op(std::string_view text) {
  Sym_Operator op;
  Parse_SymOp_Text(text, op, false);
  return op;
}

TEST(SymOperator, AppliesAndCompares) {
  // With x, y, z = 0.1, 0.2, 0.3 the rows give -y = -0.2, x-y = -0.1 and z+1/3 = 0.6333.
  const Vec3F y = Apply_Sym_Op(Op("-y,x-y,z+1/3"), Vec3F{0.1f, 0.2f, 0.3f});
  EXPECT_FLOAT_EQ(y[0], -0.2f);
  EXPECT_FLOAT_EQ(y[1], -0.1f);
  EXPECT_NEAR(y[2], 0.6333333f, 1e-6f);

  // A whole cell translation counts as a difference here; only the comparison modulo the lattice
  // drops it.
  EXPECT_FALSE(Sym_Op_Equal(Op("x,y,z"), Op("x+1,y,z")));
  EXPECT_TRUE(Sym_Op_Equal(Op("x,y,z"), Op("x+0.0001,y,z")));
  // The tolerance is 2e-4 on every component: just inside and just outside.
  EXPECT_TRUE(Sym_Op_Equal(Op("x,y+0.00019,z"), Op("x,y,z")));
  EXPECT_FALSE(Sym_Op_Equal(Op("x,y+0.00021,z"), Op("x,y,z")));
  EXPECT_FALSE(Sym_Op_Equal(Op("x,y,z-0.0003"), Op("x,y,z")));
  EXPECT_TRUE(Sym_Op_Equal_Mod_Lattice(Op("x,y,z"), Op("x+1,y,z"), "P"));
  EXPECT_TRUE(Sym_Op_Equal_Mod_Lattice(Op("x,y,z"), Op("x+1/2,y+1/2,z+1/2"), "I"));
  EXPECT_FALSE(Sym_Op_Equal_Mod_Lattice(Op("x,y,z"), Op("x+1/2,y+1/2,z+1/2"), "P"));
  // C centring adds (1/2,1/2,0), so the half step along z is still left over.
  EXPECT_FALSE(Sym_Op_Equal_Mod_Lattice(Op("x,y,z"), Op("x+1/2,y+1/2,z+1/2"), "C"));
  // No lattice translation makes up for a different rotation part.
  EXPECT_FALSE(Sym_Op_Equal_Mod_Lattice(Op("x,y,z"), Op("-x,y,z"), "P"));
}

TEST(SymbolIndices, MatchLeftJustifiedSymbols) {
  EXPECT_EQ(Laue_Symbol_Index("  mmm"), 3);
  EXPECT_EQ(Laue_Symbol_Index("m3m"), 14);
  EXPECT_EQ(Laue_Symbol_Index("m-3"), 13);
  EXPECT_EQ(Laue_Symbol_Index("-3 R"), 6);
  // Case matters, and 0 is the answer for a symbol that is not in the list.
  EXPECT_EQ(Laue_Symbol_Index("MMM"), 0);
  EXPECT_EQ(Laue_Symbol_Index("-3m"), 0);
  EXPECT_EQ(Point_Group_Index("m3"), 36);
  EXPECT_EQ(Point_Group_Index("-6m2"), 33);
  EXPECT_EQ(Point_Group_Index("m-3m"), 39);
  // Text after the symbol does not spoil the match.
  EXPECT_EQ(Point_Group_Index("4/mmm extra"), 18);
  EXPECT_EQ(Point_Group_Index(""), 0);
}

TEST(SpgRecord, StartsCleared) {
  const Spg_Record g;
  EXPECT_EQ(g.Number, 0);
  EXPECT_TRUE(g.Sym_Op.empty());
  EXPECT_TRUE(g.Gen_Symbol.empty());
  for (const auto& limits : g.Asym_Unit) {
    EXPECT_EQ(limits[0], 0.0f);
    EXPECT_EQ(limits[1], 1.0f);
  }
  for (std::string_view t : Lattice_Description_Texts) EXPECT_EQ(t.size(), 51u);
  // A failure is set first, so that the clearing has something to remove.
  Symm_Error.set(" something");
  Init_Err_Symm();
  EXPECT_FALSE(Symm_Error.flag);
  EXPECT_TRUE(Symm_Error.message.empty());
}

// The routines the library uses inside return their failure and leave the
// module's error state as it was; the public routine sets it.
TEST(SpaceGroupErrorState, InternalRoutinesReturnTheirFailure) {
  Symm_Error.set(" kept");
  Sym_Operator op;
  const Status read = detail::Parse_SymOp_Text("x,q,z", op);
  EXPECT_TRUE(read.failed());
  EXPECT_EQ(Symm_Error.message, " kept");
  Spg_Record g;
  EXPECT_TRUE(detail::Set_SpaceGroup("P 21/c", g).ok());
  EXPECT_EQ(Symm_Error.message, " kept");
  // The public overload replaces the kept text with the message the internal one returned.
  Parse_SymOp_Text("x,q,z", op);
  EXPECT_TRUE(Symm_Error.flag);
  EXPECT_EQ(Symm_Error.message, read.message());
  // A successful public call also takes down the flag raised just before.
  Set_SpaceGroup("P 21/c", g);
  EXPECT_FALSE(Symm_Error.flag);
}

// The routines work on the module's instance: while a run owns one, the
// groups it builds and the failures they report leave the program's state
// as it was.
TEST(SpaceGroupModuleState, ARunOwnsItsLatticeAndErrorState) {
  // The letter set here is the mark that must reappear once the inner block ends.
  Lattice_Centring_Vectors("I");
  ASSERT_EQ(Current_Lattice.Letter, "I");
  {
    Owned_State own(Space_Group_Module);
    EXPECT_TRUE(Current_Lattice.Letter.empty());
    Spg_Record g;
    Set_SpaceGroup("F m -3 m", g);
    EXPECT_EQ(own.state().Current_Lattice.Letter, "F");
    // This failing symbol raises the flag of the owned state, while the program's own flag is
    // still down after the block.
    Set_SpaceGroup("Q 1", g);
    EXPECT_TRUE(own.state().Symm_Error.flag);
  }
  EXPECT_EQ(Current_Lattice.Letter, "I");
  EXPECT_FALSE(Symm_Error.flag);
}

}  // namespace
}  // namespace orbelin::symmetry
