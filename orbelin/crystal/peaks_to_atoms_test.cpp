/*
 * Runs the merge of peaks and atoms on a cubic cell of edge 10, where a fractional step of 0.01 is
 * 0.1 Angstrom and distances can be read off directly. The cases cover lists without atoms, output
 * order, competing peaks, symmetry and lattice images, and a peak count that is too large.
 */
#include "orbelin/crystal/peaks_to_atoms.h"

#include <gtest/gtest.h>

#include <vector>

#include "orbelin/crystal/fixtures_test.h"

namespace orbelin::crystal {
namespace {

using fixtures::group;

Cell_Type cubic10() {
  Cell_Type cell;
  Build_Crystal_Cell({10, 10, 10}, {90, 90, 90}, cell);
  return cell;
}

// Places one Fe atom at each position and labels them A1, A2 and so on, so the tests can follow
// where each atom ends up.
Atom_List atoms_at(const std::vector<Vec3F>& xs) {
  Atom_List l;
  Allocate_Atom_List(static_cast<int>(xs.size()), l);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    l.Atoms[i].Label = "A" + std::to_string(i + 1);
    l.Atoms[i].Chem_Symbol = "Fe";
    l.Atoms[i].X = xs[i];
  }
  return l;
}

using Peaks = std::vector<std::array<float, 4>>;

TEST(PeaksToAtoms, NoAtoms) {
  const auto g = group("P -1");
  const Peaks peaks{{0.1f, 0.2f, 0.3f, 1.5f}, {0, 0, 0, 2}, {0.5f, 0.5f, 0.5f, 3}};
  Atom_List merged;
  Peaks_To_Atoms(cubic10(), Atom_List{}, 3, peaks, g, merged);
  ASSERT_EQ(merged.Count, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(merged.Atoms[i].Label, "Pk_" + std::to_string(i + 1));
    EXPECT_EQ(merged.Atoms[i].Chem_Symbol, "**");
    EXPECT_EQ(merged.Atoms[i].Occ, peaks[i][3]);
  }
  // In P -1 a general position has two images, while the origin lies on an inversion centre and
  // maps onto itself.
  EXPECT_EQ(merged.Atoms[0].Mult, 2);
  EXPECT_EQ(merged.Atoms[1].Mult, 1);
}

TEST(PeaksToAtoms, MatchedAtomsFirstThenOthersThenFreePeaks) {
  const auto g = group("P 1");
  const Atom_List atoms = atoms_at({{0.1f, 0.1f, 0.1f}, {0.3f, 0.3f, 0.3f}, {0.5f, 0.5f, 0.5f},
                                    {0.7f, 0.7f, 0.7f}});
  // Peak 1 lies 0.1 Angstrom from A2 and peak 3 the same from A4. Peak 2 is 2 Angstrom from A1 and
  // from A4 along each axis, so it stays free.
  const Peaks peaks{{0.3f, 0.3f, 0.31f, 1}, {0.9f, 0.9f, 0.9f, 1}, {0.7f, 0.71f, 0.7f, 1}};
  Atom_List merged;
  Peaks_To_Atoms(cubic10(), atoms, 3, peaks, g, merged);
  ASSERT_EQ(merged.Count, 5);
  // Matched atoms come first in atom order, then the others, then the free peak, numbered by its
  // place in the list.
  const char* labels[] = {"A2", "A4", "A1", "A3", "Pk_5"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(merged.Atoms[i].Label, labels[i]);
  EXPECT_EQ(merged.Atoms[0].Chem_Symbol, " 1");
  EXPECT_EQ(merged.Atoms[1].Chem_Symbol, " 3");
  EXPECT_EQ(merged.Atoms[2].Chem_Symbol, "Fe");
  EXPECT_EQ(merged.Atoms[4].X, (Vec3F{0.9f, 0.9f, 0.9f}));

  // With no peaks in use nothing matches, and the atoms keep their order. The second call also
  // shows that the old contents of merged are replaced.
  Peaks_To_Atoms(cubic10(), atoms, 0, peaks, g, merged);
  ASSERT_EQ(merged.Count, 4);
  EXPECT_EQ(merged.Atoms[0].Label, "A1");
}

TEST(PeaksToAtoms, HighestPeakWinsAndDistanceLimit) {
  const auto g = group("P 1");
  const Atom_List atoms = atoms_at({{0.5f, 0.5f, 0.5f}});
  // 0.025 in a 10 Angstrom cell is 0.25 Angstrom: a match; 0.02501 is not.
  const Peaks peaks{{0.5f, 0.5f, 0.525f, 1}, {0.5f, 0.48f, 0.5f, 1}, {0.52501f, 0.5f, 0.5f, 1}};
  Atom_List merged;
  Peaks_To_Atoms(cubic10(), atoms, 3, peaks, g, merged);
  ASSERT_EQ(merged.Count, 3);
  // Peaks 1 and 2 both reach the atom, and the later number replaces the earlier one.
  EXPECT_EQ(merged.Atoms[0].Chem_Symbol, " 2");
  EXPECT_EQ(merged.Atoms[1].Label, "Pk_2");  // peak 1 is free again
  EXPECT_EQ(merged.Atoms[2].Label, "Pk_3");
}

TEST(PeaksToAtoms, ImagesAndPeriodicity) {
  // A symmetry image of the peak falls on the atom.
  const auto g = group("P -1");
  Atom_List merged;
  // Inversion takes (0.8, 0.7, 0.6) to (-0.8, -0.7, -0.6), which reduces to the atom's (0.2, 0.3,
  // 0.4).
  Peaks_To_Atoms(cubic10(), atoms_at({{0.2f, 0.3f, 0.4f}}), 1, Peaks{{0.8f, 0.7f, 0.6f, 1}}, g,
                 merged);
  ASSERT_EQ(merged.Count, 1);
  EXPECT_EQ(merged.Atoms[0].Chem_Symbol, " 1");
  // A peak at 0.995 matches an atom at 0.005 across the cell edge.
  Peaks_To_Atoms(cubic10(), atoms_at({{0.005f, 0.5f, 0.5f}}), 1, Peaks{{0.995f, 0.5f, 0.5f, 1}},
                 group("P 1"), merged);
  // The direct difference is 0.99 of an edge, but the nearest lattice image is only 0.1 Angstrom
  // away.
  ASSERT_EQ(merged.Count, 1);
  EXPECT_EQ(merged.Atoms[0].Chem_Symbol, " 1");
}

TEST(PeaksToAtoms, PeakCountBeyondThePeaksGiven) {
  Init_Err_Atoms();
  Atom_List merged;
  // The output starts with two entries, so a count of zero proves the error path drops old
  // contents.
  Allocate_Atom_List(2, merged);
  Peaks_To_Atoms(cubic10(), atoms_at({{0, 0, 0}}), 2, Peaks{{0, 0, 0, 1}}, group("P 1"), merged);
  EXPECT_TRUE(Atoms_Error.flag);
  EXPECT_EQ(merged.Count, 0);
}

}  // namespace
}  // namespace orbelin::crystal
