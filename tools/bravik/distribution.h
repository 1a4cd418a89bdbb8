#pragma once
// The bond-length distribution of a structure: for every ordered pair of
// chemical species (A, B) with a bond in the neighbour table, the distinct
// lengths of the bonds from atoms of A to neighbours of B, ascending, each
// with the number of bonds of that length.
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/geometry/neighbour_table.h"

namespace tools::bravik {

// At most this many species (chemical symbols, charges not counted) and this
// many distances of one pair; beyond them the report says so and stops.
inline constexpr int Max_Distribution_Species = 20;
inline constexpr int Max_Pair_Distances = 8000;
// Lengths within this much of the first (smallest) length of a group belong
// to the group.
inline constexpr float Bond_Group_Width = 0.001f;

struct Bond_Length_Group {
  int count = 0;
  float length = 0.0f;  // the smallest length of the group
};

// Groups of ascending lengths: a group starts at its first length and takes
// every following length within Bond_Group_Width of that first one.
std::vector<Bond_Length_Group> Group_Bond_Lengths(std::span<const float> sorted);

// The report, headed by the distance limit, from the table that the last
// distance search left.  Nothing for an empty list.
void Bond_Distributions(const orbelin::crystal::Atom_List& atoms, float distance_limit,
                        const orbelin::geometry::Neighbour_Table& table, std::ostream& out);

}  // namespace tools::bravik
