#pragma once
// The distance and angle search with standard uncertainties: for every atom,
// every image of every atom within dmax under all operators of the group
// (centring included) and whole-cell translations, each with its operator and
// the uncertainty of its distance, into the caller's neighbour table; for
// every pair of neighbours within dangl, the three angles of their triangle
// with the central atom.  On request it writes a listing, a file of candidate
// soft restraints ("DFIX" and "AFIX" lines to edit and paste into a control
// file) and a CIF geometry block (symmetry, bond and angle loops).
#include <optional>
#include <ostream>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/file_replace.h"

namespace orbelin::geometry {

// The distance d between x0 = R0 a0 + t0 and x1 = R1 a1 + t1 (fractional) and
// its standard uncertainty from those of the cell (derivatives of its
// crystal-to-Cartesian matrix in `derivatives`, angles per radian) and of the
// atoms' own coordinates a0 (s0) and a1 (s1).  Absent rotations are the
// identity.  With same_atom, a0 and a1 are one atom (s0 is used): its terms
// are combined before they are squared.  For d = 0 the uncertainty is not
// defined (returned as 0).
void Distance_With_Sigma(const crystal::Cell_Type& cell,
                         const crystal::Cr_Orth_Derivative_Table& derivatives, const Vec3F& x0,
                         const Vec3F& x1, const Vec3F& s0, const Vec3F& s1, float& d, float& s_d,
                         const Mat3I* r0 = nullptr, const Mat3I* r1 = nullptr,
                         bool same_atom = false);

// The outputs of Write_Restraints; each is optional.
struct Restraint_Outputs {
  std::ostream* listing = nullptr;  // distances and angles with their uncertainties
  // The restraints file, written (replaced) by the call; an empty
  // path stands for "ORBL_Restraints.tpcr" in the working folder.
  std::optional<std::string_view> restraints_file;
  std::ostream* cif = nullptr;  // the CIF geometry block
  // Or the restraints file's content to a stream the caller opened, in
  // place of the file (the path is then not used).
  std::ostream* restraints_stream = nullptr;
};

// Clears Geometry_Error, allocates the table and fills every row (atom,
// operator, distance, sigma, whole-cell translation).  More neighbours
// around one atom than Max_Neighbours: Geometry_Error " => Too many distances
// around atom: " and the name, that row stays empty, later atoms are not
// searched, the restraints file is closed without its closing lists and the
// CIF block gets no loops.  The restraints file replaces an earlier one only
// once it is whole on disk; one that cannot be written sets Geometry_Error
// with its path and the system's reason.
void Write_Restraints(float dmax, float dangl, const crystal::Cell_Type& cell,
                      const symmetry::Spg_Record& group, const crystal::Atom_List& atoms,
                      Neighbour_Table& table, const Restraint_Outputs& outputs = {});

// Whether a file is one these outputs made, for a caller that keeps any
// other file under the name first: the restraints file by its first line,
// the CIF geometry block by its blank line, rules and first heading.
text::Own_Output_Test Restraints_File_Test();
text::Own_Output_Test Geometry_CIF_Test();

}  // namespace orbelin::geometry
