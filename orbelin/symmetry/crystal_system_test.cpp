/*
 * Pins the crystal-system classifier and the centring-letter lookup with tables of inputs and
 * expected answers. Rotation lists come from operator texts or the reference table. The failing
 * call and the text-based call after it share the same output variables and Symm_Error, so their
 * order matters.
 */
#include "orbelin/symmetry/crystal_system.h"

#include <gtest/gtest.h>

#include <vector>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {
namespace {

// Only op.Rot is kept, so a translation in a text would have no effect here.
std::vector<Mat3I> Rotations(std::initializer_list<const char*> texts) {
  std::vector<Mat3I> rot;
  for (const char* t : texts) {
    Sym_Operator op;
    Parse_SymOp_Text(t, op);
    rot.push_back(op.Rot);
  }
  return rot;
}

TEST(CrystalSystemFromRotations, ClassifiesReducedLists) {
  std::vector<Mat3I> cubic(Reference_Rotations.begin(), Reference_Rotations.begin() + 24);
  std::vector<Mat3I> all48 = cubic;
  // With the negated copies the list holds 48 matrices, for which the table expects 1, 'a'; the 24
  // alone give 7, 'c'.
  for (const Mat3I& r : cubic) {
    Mat3I m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = -r[i][j];
    all48.push_back(m);
  }
  struct Case {
    std::vector<Mat3I> rot;
    int kind;
    char letter;
  } cases[] = {
      {cubic, 7, 'c'},
      {all48, 1, 'a'},
      {Rotations({"x,y,z", "-y,x-y,z", "-x+y,-x,z", "x,y,-z", "-y,x-y,-z", "-x+y,-x,-z", "-y,-x,z",
                  "-x+y,y,z", "x,x-y,z", "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"}),
       6, 'h'},
      {Rotations({"x,y,z", "-y,x-y,z", "-x+y,-x,z"}), 5, 'h'},
      {Rotations({"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z"}), 4, 't'},
      {Rotations({"x,y,z", "-x,-y,z", "x,-y,z", "-x,y,z"}), 3, 'o'},
      {Rotations({"x,y,z", "-x,y,-z"}), 2, 'm'},
      {{}, 1, 'a'},
  };
  for (const Case& c : cases) {
    int kind = 0;
    char letter = ' ';
    Crystal_System_From_Rotations(c.rot, kind, letter);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(letter, c.letter);
  }
  // Neither value is an answer in the table, so finding both unchanged shows that the failing call
  // wrote no output.
  int kind = -5;
  char letter = '?';
  Symm_Error.clear();
  Crystal_System_From_Rotations(std::vector<Mat3I>{Mat3I{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}}}, kind, letter);
  EXPECT_EQ(Symm_Error.message, " Axes rotation wrong");
  EXPECT_EQ(kind, -5);
  EXPECT_EQ(letter, '?');

  const std::vector<std::string> texts = {"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"};
  Crystal_System_From_Texts(texts, kind, letter);
  EXPECT_EQ(kind, 4);
}

// Vectors count as given: (-1/2,1/2,0) yields Z although it differs from the C vector only by a
// lattice translation, and so do four copies of the C vector.
TEST(LatticeLetterOfCentrings, NamesConventionalCentrings) {
  struct Case {
    std::vector<Vec3F> vec;
    const char* letter;
  } cases[] = {
      {{{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}}, "F"},
      {{{0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, "I"},
      {{{2.0f / 3, 1.0f / 3, 1.0f / 3}}, "R"},
      {{{-0.5f, 0.5f, 0}}, "Z"},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}, "Z"},
      {{}, "P"},
      {{{0.5f, 0.5f, 0}}, "C"},
  };
  for (const Case& c : cases) EXPECT_EQ(Lattice_Letter_Of_Centrings(c.vec), c.letter);
}

}  // namespace
}  // namespace orbelin::symmetry
