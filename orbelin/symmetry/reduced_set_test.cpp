#include "orbelin/symmetry/reduced_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

struct Reduced {
  int crystal_system = 0, centre_code = 0, lattice_kind = 0, count = 0, generators = 0;
  std::vector<Mat3I> rot;
  std::vector<Vec3F> tr;
  std::string lattice_symbol, letter;
  Vec3F centre{};
  int centring_count = 0;
  std::vector<Vec3F> centring;
  std::vector<std::string> texts;
};

Reduced Reduce(const std::vector<std::string>& ops) {
  Reduced r;
  r.rot.resize(std::max<std::size_t>(ops.size(), 24));
  r.tr.resize(r.rot.size());
  for (std::size_t k = 0; k < ops.size(); ++k) {
    int start = 1;
    Parse_SymOp_Text(ops[k], start, r.rot[k], &r.tr[k]);
  }
  r.count = static_cast<int>(ops.size());
  Reduced_Set_From_Operators(r.crystal_system, r.centre_code, r.lattice_kind, r.count, r.rot, r.tr,
                             r.lattice_symbol, r.centre, r.generators, r.letter, &r.centring_count,
                             &r.centring);
  for (int k = 0; k < r.count; ++k) r.texts.push_back(SymOp_To_Text(r.rot[k], r.tr[k]));
  return r;
}

TEST(ReducedSet, CentringAndCentreAreTakenOut) {
  Reduced r = Reduce({"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z"});
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(r.lattice_kind, 4);
  EXPECT_EQ(r.letter, "C");
  EXPECT_EQ(r.centring_count, 1);
  EXPECT_EQ(r.centre_code, 1);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
  EXPECT_EQ(r.generators, 1);
  EXPECT_EQ(r.lattice_symbol, "mC");

  r = Reduce({"x,y,z", "-x,-y,z", "-x,-y,-z"});
  EXPECT_EQ(r.centre_code, 2);
  EXPECT_EQ(r.count, 2);
  r = Reduce({"x,y,z", "-x,-y,z", "-x+1/2,-y,-z"});
  EXPECT_EQ(r.centre_code, 0);
  EXPECT_FLOAT_EQ(r.centre[0], 0.25f);
  EXPECT_FLOAT_EQ(r.centre[1], 0.0f);
  // Opposite rotations with equal translations: the inversion at the origin.
  r = Reduce({"-x,-y,z", "x,y,-z"});
  EXPECT_EQ(r.centre_code, 2);
  EXPECT_EQ(r.texts, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
  r = Reduce({"x,y,z"});
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.letter, "P");
  EXPECT_EQ(r.generators, 0);
  EXPECT_EQ(r.centre_code, 1);
}

TEST(ReducedSet, LatticeOfTheCentringTranslations) {
  Reduced r = Reduce({"x+1/2,y+1/2,z", "x+1/2,y,z+1/2"});
  EXPECT_EQ(r.letter, "F");
  EXPECT_EQ(r.centring_count, 3);
  r = Reduce({"x+1/3,y,z"});
  EXPECT_EQ(r.letter, "Z");
  EXPECT_EQ(r.lattice_kind, 8);
  EXPECT_EQ(r.centring_count, 2);  // 1/3 and 2/3
  EXPECT_EQ(Current_Lattice.Count, 3);
  // A centring translation written with negative components is the same
  // lattice translation as its positive form.
  r = Reduce({"x-1/2,y-1/2,z"});
  EXPECT_EQ(r.letter, "C");
  // I together with C is no conventional lattice: its closure adds (0,0,1/2).
  r = Reduce({"x+1/2,y+1/2,z+1/2", "x+1/2,y+1/2,z"});
  EXPECT_EQ(r.letter, "Z");
  EXPECT_EQ(r.centring_count, 3);
}

TEST(ReducedSet, FullListWithQuarterTranslations) {
  // F d d 2 as a CIF lists it: the four operators and their F copies.  The
  // translation relating two copies is their difference; their sum would be a
  // quarter translation that is no lattice vector.
  const std::vector<std::string> reps{"x,y,z", "-x,-y,z", "x+1/4,-y+1/4,z+1/4",
                                      "-x+1/4,y+1/4,z+1/4"};
  const std::vector<std::string> copies{
      "x,y+1/2,z+1/2",       "-x,-y+1/2,z+1/2",     "x+1/4,-y+3/4,z+3/4",  "-x+1/4,y+3/4,z+3/4",
      "x+1/2,y,z+1/2",       "-x+1/2,-y,z+1/2",     "x+3/4,-y+1/4,z+3/4",  "-x+3/4,y+1/4,z+3/4",
      "x+1/2,y+1/2,z",       "-x+1/2,-y+1/2,z",     "x+3/4,-y+3/4,z+1/4",  "-x+3/4,y+3/4,z+1/4"};
  // Interleave so that copies of one operator follow it closely.
  std::vector<std::string> cif;
  for (int k = 0; k < 4; ++k) {
    cif.push_back(reps[k]);
    for (int c = 0; c < 3; ++c) cif.push_back(copies[4 * c + k]);
  }
  const Reduced r = Reduce(cif);
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(r.letter, "F");
  EXPECT_EQ(r.centre_code, 1);
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(r.crystal_system, 3);
}

TEST(ReducedSet, CentricFullListKeepsProperRotations) {
  // P m -3 m given with mirrors before their 2-fold partners: the reduced set
  // is the 24 rotations and the inversion at the origin.
  std::vector<std::string> ops{"x,y,z", "x,y,-z", "-x,-y,-z", "z,x,y", "-y,x,z", "-x,y,z"};
  const Reduced r = Reduce(ops);
  ASSERT_FALSE(Symm_Error.flag) << Symm_Error.message;
  EXPECT_EQ(r.centre_code, 2);
  EXPECT_EQ(r.count, 24);
  EXPECT_EQ(r.crystal_system, 7);
}

// The reduction works in whole 24ths: an eighth is a translation of its own
// (here a lattice of seven centring vectors along a), a fifth is refused, a
// decimal close to a third is a third; rotations that are no crystal's
// (determinant 2, or no finite order, whose powers would grow without end)
// are refused with the operator named.
TEST(ReducedSet, TranslationsAreWhole24thsAndRotationsHaveFiniteOrders) {
  struct Case {
    std::vector<std::string> ops;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {{"x+1/8,y,z"}, nullptr},
      {{"-x,-y,z+1/5"}, " Translations must be multiples of 1/24: -x,-y,z+1/5"},
      {{"-x,-y,z+0.333", "x+0.5,y+0.5,z"}, nullptr},
      {{"-y,x-y,z+1/3", "-x,-y,z+1/2"}, nullptr},
      {{"2x,y,z"}, " Rotation part of determinant other than 1 or -1: 2x,y,z"},
      {{"-x,-y,z", "x,x+y,z"}, " Rotation part without a finite order up to 6: x,x+y,z"},
      {{"x,y+x+z,y"}, " Rotation part without a finite order up to 6: x,x+y+z,y"},
  };
  for (const Case& c : cases) {
    Symm_Error.clear();
    Reduced r = Reduce(c.ops);
    if (c.message == nullptr) {
      EXPECT_FALSE(Symm_Error.flag) << c.ops[0] << ": " << Symm_Error.message;
    } else {
      EXPECT_TRUE(Symm_Error.flag) << c.ops[0];
      EXPECT_EQ(Symm_Error.message, c.message);
    }
  }
}

}  // namespace
}  // namespace orbelin::symmetry
