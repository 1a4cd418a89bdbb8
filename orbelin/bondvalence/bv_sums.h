#pragma once
// Bond-valence sums, coordination-polyhedron distortions and global
// instability indices of a structure, their report and summary file, and the
// two cost forms of the instability index used to optimise a structure.
//
// All need, for the same atoms: the species of the list (Species_on_List),
// Table_d0 (Set_Table_d0) and the caller's neighbour table, filled by a
// distance listing (List_Distances_Angles, or Write_Restraints for the
// uncertainties of the distances).
//
// Bonds: the entries of an atom's row of the neighbour table, in order, whose
// atom has the other sign of charge (a charge of 0 counts as positive) and
// lies within (radius(a) + radius(b)) (1 + t), t = tol / 100, or 0.2 when
// tol is at most 0.1 per cent.  A bond to a neighbour of working occupancy o
// carries v = o exp((d0 - d) / B0).  Everything is single precision.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/text/file_replace.h"

namespace orbelin::bondvalence {

struct BVS_Bond {
  int neighbour = 0;               // 0-based atom of the list
  float d = 0.0f, sigma = 0.0f;    // distance and its uncertainty (angstrom)
  float v = 0.0f, sigma_v = 0.0f;  // bond valence and its uncertainty
};

// The values of one atom; a non-coordinated atom has no bond and nothing
// else set.
struct BVS_Atom {
  std::vector<BVS_Bond> bonds;
  int last_species = 0;  // species number of the last bond
  // Species numbers of the bonded species that have no parameter (d0 0),
  // in the order first met.
  std::vector<int> missing;
  float ne = 0.0f;                      // effective coordination number
  float d_mean = 0.0f, d_sigma = 0.0f;  // <d> and its uncertainty
  float distortion = 0.0f;              // units of 1e-4
  float sum = 0.0f, sum_sigma = 0.0f;   // V and its uncertainty
  float r1 = 0.0f, percent = 0.0f, r2 = 0.0f;
  float single = 0.0f;     // S = |q| / Ne
  float predicted = 0.0f;  // d0 - B0 ln S with the pair of the last bond
};

struct BVS_Result {
  std::vector<BVS_Atom> atoms;                     // one per atom of the list
  float gii = 0.0f;                                // 100 sqrt(sum r1^2 / natoms)
  float gii_a = 0.0f, gii_b = 0.0f, gii_c = 0.0f;  // normalised by totatoms
};

// The sums of every atom and the four indices (not finite for an empty list
// or a totatoms of 0).  False, with BVS_Error set and the result empty, when
// the list, Table_d0 and the table do not belong together (an atom without
// a species, a table row or neighbour beyond the list, Table_d0 of another
// order).
bool Bond_Valence_Sums(const BV_Atoms_List& list, const geometry::Neighbour_Table& table,
                       BVS_Result& result);

// The report to `report` and the summary file <code>_sum.bvs (summary.bvs
// without a code), replaced.  Clears BVS_Error first.  With an external count
// the header says that the parameters come from external conditions, and
// with lines too the first `external_count` lines go to Set_External_d0
// before anything is written (its error stays in BVS_Error and the report is
// written all the same).  After a bond whose pair has no parameter a warning
// line follows the atom's bonds, and BVS_Error names the first such pair once
// the report is complete.  A summary file that cannot be written sets
// BVS_Error with its path.  The first error set is the one kept.  Values
// that are not finite are written as asterisks.  With `summary`, the
// summary's text goes to that stream (which the caller opened) in place of
// the file; its title still names the code's .qrl file.
void Calc_BVS(const BV_Atoms_List& list, const geometry::Neighbour_Table& table,
              std::ostream& report, std::optional<int> external_count = std::nullopt,
              std::optional<std::span<const std::string>> external_lines = std::nullopt,
              std::optional<std::string_view> code = std::nullopt, std::ostream* summary = nullptr);

// Whether a file is a summary Calc_BVS wrote (its routine's line and its
// title), for a caller that keeps any other file under the name first.
text::Own_Output_Test BVS_Summary_Test();

// The instability index of the atoms whose exclusion value is at most 0.01,
// 100 sum(|r1| m o) / totatoms, or with rms 100 sqrt(sum(r1^2 m o) /
// totatoms), over the atoms with at least one bond; with `repulsion`, the sum
// of (0.8 (radius(a) + radius(b)) / d)^18 over the like-charged entries of
// those atoms.  Stores the effective coordination number of each atom taken.
// Neither reads nor sets BVS_Error; writes nothing.  A list that does not
// fit the tables gives 0.
void Calc_GII_Cost(BV_Atoms_List& list, const geometry::Neighbour_Table& table, float& index,
                   float* repulsion = nullptr, bool rms = false);

// The linear instability index 100 sum(|V - |q|| m o) / totatoms over every
// atom, and the energy sum of q(i) q(j) / d + ((radius(a) + radius(b)) /
// d)^18 over the like-charged entries.  Stores the effective coordination
// number of every atom.  A list that does not fit the tables gives 0.
void Calc_GII_Coulomb_Cost(BV_Atoms_List& list, const geometry::Neighbour_Table& table,
                           float& index, float& energy);

}  // namespace orbelin::bondvalence
