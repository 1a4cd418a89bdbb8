#pragma once
// A structure re-expressed in another cell: named points carried into a
// supercell, subcell or other setting; points sorted into orbits of a space
// group; and the asymmetric unit of a structure in a new setting of its
// group, a subgroup, a supercell or a subcell, its split sites named with
// letter suffixes.
//
// Two positions are one site when they differ by a lattice translation
// within 0.001 summed over the three axes, so a special position written
// with four decimals (0.3333, 0.6667) stays one site.
#include <ostream>
#include <span>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell_atoms.h"
#include "orbelin/geometry/primitives.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::geometry {

// True when a - b is a whole-cell translation plus one of the centring
// vectors (none given: the null vector alone), within 0.001 summed over the
// axes.
bool Same_Site(const Vec3F& a, const Vec3F& b, std::span<const Vec3F> centring = {});

// The images of the points of p that fall into the cell whose edges are the
// rows of t (in the axes of the old cell) and whose origin is `origin`, in
// fractions of the new cell in [0, 1), one per site, in the order of point,
// then translation along the old axes.  Each image is named after its point,
// "_" and its number in q (from 1).  q grows when it has too little room;
// its tags are not touched.  Returns 0, or 1 when t cannot be inverted (q
// is then not touched).
int Transform_Point_List(const Mat3F& t, const Vec3F& origin, const Point_List& p, Point_List& q);

// Every tag 0, then the points in use numbered by orbit of the group (1, 2,
// ... in the order of the first point of each orbit).
void Set_Point_Orbits(const symmetry::Spg_Record& group, Point_List& points);

// The asymmetric unit in the new setting: `group` is the group in the new
// cell, `atoms` every atom with all its positions in the old cell; a point x
// goes to S^-1 (x - origin), S = m when kind begins with "it" or "IT", its
// transpose otherwise (rows of m: the new edges).  An old site that falls
// into several orbits becomes several atoms: the base label (up to the first
// "_"), then the base label with a, b, ..., z, aa, ab, ...; each new atom's
// multiplicity is that of its site and its occupancy that over the general
// multiplicity.  new_atoms is emptied first.  Failures set Geometry_Error
// (not cleared on entry).  With `debug`, every transformed position is
// listed there.
void Change_Setting_SG(const symmetry::Spg_Record& group, const crystal::Atom_Equiv_List& atoms,
                       const Mat3F& m, const Vec3F& origin, crystal::Atom_List& new_atoms,
                       std::string_view kind = {}, std::ostream* debug = nullptr);

}  // namespace orbelin::geometry
