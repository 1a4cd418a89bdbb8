/*
 * Exercises the magnetic space-group record on its own and then its conversion into the k-vector
 * description. The conversion tests build a small group with testing::Group_Of, pass it through
 * Reduce_Magnetic_Group and hand it to Magnetic_Spg_To_K_Symmetry with a mode text. Failures are
 * read from the shared states Symm_Error and Magnetic_Error, not from return values, so a test
 * that calls the conversion again after a refusal clears Magnetic_Error first.
 */
#include "orbelin/magnetic/magnetic_group.h"

#include <gtest/gtest.h>

#include "orbelin/magnetic/cell_choice.h"
#include "orbelin/magnetic/fixtures_test.h"
#include "orbelin/magnetic/group_reduction.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::magnetic {
namespace {

TEST(MagneticSpaceGroup, InitialValues) {
  Magnetic_Space_Group_Type g;
  g.BNS_Number = "62.448";
  g.Multip = 8;
  g.Magnetic_Cell = true;
  g.Symop.resize(3);
  Init_Magnetic_Spg(g);
  EXPECT_TRUE(g.From_Mcif);
  EXPECT_FALSE(g.Magnetic_Cell || g.Standard_Setting || g.Moment_Constraints);
  EXPECT_EQ(g.BNS_Number, "");
  EXPECT_EQ(g.Multip, 0);
  // The operator list keeps its length: Init_Magnetic_Spg resets the other fields checked here but
  // does not empty Symop, so a caller that needs an empty list must see to it.
  EXPECT_EQ(g.Symop.size(), 3u);
}

TEST(MagneticSpaceGroup, SetUpByModeIsNotProvided) {
  const std::vector<std::string> gens = {"-x,-y,z,+1"};
  const int count = 1;
  const std::vector<std::tuple<std::string, bool, std::string>> cases = {
      {"bnss", false, " Magnetic space groups by number, symbol or generators are not provided"},
      {"NUMBER", false, " Magnetic space groups by number, symbol or generators are not provided"},
      {"gen", true, " Magnetic space groups by number, symbol or generators are not provided"},
      {"BNS", false, " Problems in MSpG"},
      {"GEN", false, " Generators should be provided in GEN calling Set_SpaceGroup"},
      {"FIX", false, " Generators should be provided if FIX option is Used"},
  };
  for (const auto& [mode, with, message] : cases) {
    Magnetic_Space_Group_Type g;
    g.Multip = 4;
    // Both generator pointers are passed together or left null together. Whatever the message, the
    // group comes back reset: the 4 put into Multip must have gone to 0.
    Set_Magnetic_Space_Group("P 4' 2 2'", mode, g, with ? &gens : nullptr, with ? &count : nullptr);
    EXPECT_EQ(symmetry::Symm_Error.message, message) << mode;
    EXPECT_EQ(g.Multip, 0);
    EXPECT_TRUE(g.Symop.empty());
  }
}

TEST(MagneticSpaceGroup, OrbitOfAPoint) {
  Magnetic_Space_Group_Type g = testing::Group_Of({"x,y,z,+1", "x+1/2,y+1/2,z,+1"});
  std::vector<Vec3F> orbit;
  std::vector<int> ops;
  EXPECT_EQ(Magnetic_Orbit({0, 0, 0}, g, orbit, &ops), 2);
  // The centring moves the origin to (1/2,1/2,0), a new point; the operator numbers returned
  // beside the orbit count from 1.
  EXPECT_EQ(orbit[1], (Vec3F{0.5f, 0.5f, 0.0f}));
  EXPECT_EQ(ops, (std::vector<int>{1, 2}));
  g = testing::Group_Of({"x,y,z,+1", "-x,-y,-z,+1"});
  // The inversion takes (1,0,0) to (-1,0,0), which differs by whole cells and so is no new point.
  // The first orbit entry stays as given and is not brought into the cell.
  EXPECT_EQ(Magnetic_Orbit({1, 0, 0}, g, orbit), 1);
  EXPECT_EQ(orbit[0], (Vec3F{1, 0, 0}));
  EXPECT_EQ(Magnetic_Orbit({0.1f, -0.2f, 0.3f}, g, orbit), 2);
  EXPECT_NEAR(orbit[1][1], 0.2f, 1e-6f);
}

TEST(MagneticSpaceGroup, FourierCoefficientUnderAnOperator) {
  const Vec3C v{Complex(1, 0), Complex(0, 2), Complex(-1, 1)};
  // A phase of 0.25 is a quarter of 2 pi, so each component is multiplied by i: (1,0) becomes
  // (0,1).
  const Vec3C w = Rotate_Fourier_Coefficient({symmetry::Identity_Rotation, 0.25f}, v);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(w[i].real(), (v[i] * Complex(0, 1)).real(), 1e-6f);
    EXPECT_NEAR(w[i].imag(), (v[i] * Complex(0, 1)).imag(), 1e-6f);
  }
  const Mat3I r = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Vec3C u = Rotate_Fourier_Coefficient({r, 0.0f}, v);
  // With phase 0 only the rotation acts, taking (a,b,c) to (-b,a,c), hence the exact comparison.
  EXPECT_EQ(u[0], -v[1]);
  EXPECT_EQ(u[1], v[0]);
}

TEST(MagneticSpaceGroup, GeneratorsOfAKVectorSymmetry) {
  Magnetic_K_Symmetry s;
  Init_Magnetic_K_Symmetry(s);
  s.op_texts = {"x,y,z", "-x,-y,z", "-x,y,-z"};
  s.op_count = 3;
  s.centring_type = 2;
  // The count includes the null translation in entry 0, so a single centring vector sits in entry
  // 1.
  s.lattice_count = 2;
  s.lattice_translations[1] = {0.0f, 0.5f, 0.5f};
  Magnetic_Space_Group_Type g;
  g.Multip = 3;
  Check_K_Symmetry_Generators(s, g);
  EXPECT_FALSE(symmetry::Symm_Error.flag) << symmetry::Symm_Error.message;
  EXPECT_EQ(g.Multip, 0);
  EXPECT_TRUE(g.From_Mcif);
  s.op_texts[1] = "-x,-y,q";
  Check_K_Symmetry_Generators(s, g);
  EXPECT_TRUE(symmetry::Symm_Error.flag);
}

TEST(MagneticCellChoice, MagneticCellOnly) {
  Magnetic_Space_Group_Type g = testing::Group_Of({"x,y,z,+1", "-x,y,-z,-1"});
  Reduce_Magnetic_Group(g);
  g.Parent_Symbol = "C m c m";
  g.BNS_Number = "12.58";
  Magnetic_K_Symmetry s;
  Magnetic_Spg_To_K_Symmetry(g, "MC", s);
  EXPECT_TRUE(Magnetic_Error.flag);
  EXPECT_EQ(Magnetic_Error.message, " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
  g.Magnetic_Cell = true;
  // Clears the refusal above, so that the assertion after the next call speaks of that call alone.
  Init_Err_Magnetic();
  Magnetic_Spg_To_K_Symmetry(g, "mc", s);
  ASSERT_FALSE(Magnetic_Error.flag);
  EXPECT_EQ(s.model_name, "Using the magnetic cell");
  // The parent is C-centred, but in this mode its letter is not taken over.
  EXPECT_EQ(s.lattice_symbol, "P");
  EXPECT_EQ(s.bns_number, "12.58");
  EXPECT_EQ(s.op_count, 2);
  EXPECT_EQ(s.multiplicity, 2);
  EXPECT_EQ(s.msym_count, 1);
  EXPECT_EQ(s.kvector_count, 1);
  EXPECT_EQ(s.ops[1], g.Symop[1]);
  EXPECT_EQ(s.mops[1][0], g.MSymop[1]);
  // The operator -x,y,-z has determinant +1 and time reversal -1, so the moment turns with minus
  // its rotation: u,-v,w.
  EXPECT_EQ(s.mop_texts[1][0], "u,-v,w, 0.0");
  // Another mode: the defaults, no error.
  Magnetic_Spg_To_K_Symmetry(g, "xx", s);
  EXPECT_FALSE(Magnetic_Error.flag);
  EXPECT_EQ(s.model_name, "Unnamed Model");
  EXPECT_TRUE(s.ops.empty());
}

// The crystal cell: refused without a known parent or a readable
// transformation; with both, the record of the magnetic cell under the
// name cut to 31 characters and the parent's lattice letter, also when the
// magnetic cell is not given.
TEST(MagneticCellChoice, CrystalCell) {
  Magnetic_Space_Group_Type g = testing::Group_Of({"x,y,z,+1", "-x,y,-z,-1"});
  Reduce_Magnetic_Group(g);
  g.Parent_Symbol = "C m c m";
  g.BNS_Number = "12.58";
  Magnetic_K_Symmetry s;
  struct Refused {
    const char* parent;
    const char* transformation;
  };
  // One row lacks the transformation, one lacks the parent, and the last has a transformation with
  // the unreadable letter q.
  for (const Refused& r : {Refused{"C m c m", ""}, Refused{"", "a,b,2c;0,0,0"}, Refused{"C m c m", "a,b,q"}}) {
    g.Parent_Symbol = r.parent;
    g.Trn_From_Parent = r.transformation;
    Init_Err_Magnetic();
    Magnetic_Spg_To_K_Symmetry(g, "cc", s);
    EXPECT_TRUE(Magnetic_Error.flag) << r.parent << " / " << r.transformation;
    EXPECT_EQ(Magnetic_Error.message,
              " This option is available only if the parent group and the transformation has ben provided! Use mode MC!");
    EXPECT_TRUE(s.ops.empty());
  }
  g.Trn_From_Parent = "a,b,2c;0,0,0";
  for (const auto& [parent, letter] : {std::pair<const char*, const char*>{"C m c m", "C"}, {"P n m a", "P"}}) {
    g.Parent_Symbol = parent;
    Init_Err_Magnetic();
    Magnetic_Spg_To_K_Symmetry(g, "CC", s);
    ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
    EXPECT_EQ(s.model_name, "Using the crystal cell and k-ve");
    EXPECT_EQ(s.lattice_symbol, letter);
  }
  EXPECT_EQ(s.coefficient_frame, "Crystal_Frame");
  EXPECT_EQ(s.bns_number, "12.58");
  // The record still holds the last pass of the loop, hence the second parent.
  EXPECT_EQ(s.parent_symbol, "P n m a");
  EXPECT_EQ(s.op_count, 2);
  EXPECT_EQ(s.kvector_count, 1);
  // The transformation doubles c, yet the single propagation vector is zero, as in the
  // magnetic-cell mode.
  EXPECT_EQ(s.kvectors[0], (Vec3F{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(s.ops[1], g.Symop[1]);
  EXPECT_EQ(s.mop_texts[1][0], "u,-v,w, 0.0");
}

}  // namespace
}  // namespace orbelin::magnetic
