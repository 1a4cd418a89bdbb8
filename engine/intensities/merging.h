#pragma once
// Merging of equivalent reflections: observations gathered into groups of
// reflections that the point operations of a space group (with or without
// Friedel's law) map onto each other, each group replaced by the weighted
// mean of its observations (weights w = 1/sigma^2) with the merged sigma
// max(S, sqrt(V)): V = sum (w/W) (mean - obs)^2 the spread of the members
// (W the sum of their weights), S the sum of the sigmas of the places
// first..last of the group in the s order (members or not) over
// max(1, last - first), so that two adjacent rows of sigma 1 give 2 and a
// single row its own sigma; and the internal agreement of the groups with
// more than one member:
//   R-internal = 100 sum |mean - obs| / max(1, sum obs),
//   R-weighted = 100 sqrt(sum w' (mean - obs)^2 / max(1, sum w' obs^2)),
// w' = (1/sigma^2) / W of the group.  The rows are scanned by ascending
// sin(theta)/lambda (rows of equal s in their input order): a row in no
// group yet starts one and takes the equivalent rows that follow it up to
// the first whose s differs from its own by more than 1e-5 (so that the
// entries of two phases with other cells stay apart); every observation
// belongs to exactly one group, and groups come in the order of their
// first member.
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::intensities {

struct Merge_Row {
  orbelin::Vec3I h{};
  float obs = 0.0f, sigma = 0.0f, s = 0.0f;
};

struct Merged_Group {
  int representative = 0;     // row index (0-based) of the first member
  std::vector<int> members;   // row indices, representative first
  double W = 0.0, mean = 0.0, sigma = 0.0;
};

struct Merge_Result {
  std::vector<Merged_Group> groups;
  // The place (1-based) of every row in the list ordered by s, 0 for a row
  // left out.
  std::vector<int> position;
  int equivalent_rows = 0;  // rows of groups with two or more members
  double R_internal = 0.0, R_weighted = 0.0, mean_sigma = 0.0;
};

// Rows with a sigma not above 0 are left out (their weight is undefined).
Merge_Result Merge_Equivalents(const std::vector<Merge_Row>& rows, const orbelin::symmetry::Spg_Record& spg,
                               bool friedel);

// The same merging with another test of equivalence: calculated
// intensities calc that differ by less than 1e-4 (magnetic reflections of
// one phase, whatever their indices).
Merge_Result Merge_By_Calculated(const std::vector<Merge_Row>& rows, const std::vector<float>& calc);

}  // namespace engine::intensities
