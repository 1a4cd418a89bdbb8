#pragma once
// The bond-valence map of a test ion: the bond-valence sum the ion would
// have at every point of a grid over the cell, from every atom of the
// structure (all symmetry images and lattice translations) within a distance
// limit, and the grid points where that sum comes close to the ion's valence
// (favourable positions for inserting it), written as a map file that a map
// viewer reads as a structure description (QRL keywords) and a grid.
//
// The test ion is named by test_name: a species code of the list ("LI+1"),
// or an atom label ("Li1"), whose chemical symbol selects the first species
// of that symbol (exactly: O never selects CO+2); a blank name takes
// species 1.  Atoms whose whole label
// equals the name (in upper case) and their images are left out of the sums.
//
// Single precision throughout.  Grid point (i, j, k) is at (i / ndimx,
// j / ndimy, k / ndimz); values are stored with i fastest, then j, then k.
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::bondvalence {

// Below this deviation |sum - valence| a grid point is a candidate position.
inline constexpr float Favourable_Deviation = 0.15f;
// Candidates closer than this (angstrom, by the plain difference of their
// coordinates) are one position.
inline constexpr float Favourable_Merge_Distance = 0.2f;

struct Favourable_Position {
  Vec3F x{};
  float sum = 0.0f;
  float deviation = 0.0f;
};

struct BVS_Map {
  int ndim[3] = {0, 0, 0};
  std::vector<float> values;  // ndim[0] ndim[1] ndim[2] sums, i fastest
  std::string species;        // code of the test species
  float valence = 0.0f;       // magnitude of its charge
  // At most ndim[0] positions, the first ones found, in ascending deviation
  // (equal deviations in the order they were found).
  std::vector<Favourable_Position> positions;

  float& operator()(int i, int j, int k) {
    return values[static_cast<std::size_t>(i + ndim[0] * (j + ndim[1] * k))];
  }
  float operator()(int i, int j, int k) const {
    return values[static_cast<std::size_t>(i + ndim[0] * (j + ndim[1] * k))];
  }
};

// The map and its favourable positions, without a file.  Returns false when
// there is nothing to do (natoms or a division below 1; BVS_Error untouched)
// and on failure, with BVS_Error set: "The point atom " + test_name + " is
// not in the Species Table" when no species fits the name, "The atom is not
// in the Species Table" when an atom without a species lies within the
// limit of a grid point.  Needs Species_on_List and Set_Table_d0 run on the
// list.
bool Compute_BVS_Map(const BV_Atoms_List& list, const symmetry::Spg_Record& spg,
                     const crystal::Cell_Type& cell, int ndimx, int ndimy, int ndimz,
                     std::string_view test_name, float distance_limit, BVS_Map& map);

// The favourable positions of a computed grid (values, ndim and valence of
// the map): the grid points, visited with k outermost, then i, then j, whose
// deviation |sum - valence| is below 0.15, while fewer than ndim[0]
// positions are listed (later candidates change nothing).  A candidate
// within 0.2 A of a listed position (the plain difference of the
// coordinates, no lattice translation) replaces the first such position
// when its deviation is smaller, and is dropped otherwise; any other is
// added.  The positions end in ascending order of deviation, equal ones in
// the order listed.
void Favourable_Positions(const crystal::Cell_Type& cell, BVS_Map& map);

// Compute_BVS_Map, then the map file <code>.map (replaced).  No file on any
// failure; a file that cannot be written sets BVS_Error with its path (a
// partly written file is removed).  Never clears BVS_Error.
void Calc_BVS_Map(const BV_Atoms_List& list, const symmetry::Spg_Record& spg,
                  const crystal::Cell_Type& cell, std::string_view code, int ndimx, int ndimy,
                  int ndimz, std::string_view test_name, float distance_limit);

// The text of the map file of a computed map.
std::string BVS_Map_Text(const BV_Atoms_List& list, const symmetry::Spg_Record& spg,
                         const crystal::Cell_Type& cell, const BVS_Map& map);

}  // namespace orbelin::bondvalence
