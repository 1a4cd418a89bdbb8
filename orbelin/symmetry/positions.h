#pragma once
// A built group applied to a point in fractional coordinates: the site
// multiplicity and occupancy ratio, the distinct equivalent positions, the
// operators that leave the point invariant, and the orbits of the equivalent
// positions under a subgroup.  Operator numbers are 1-based positions in
// Sym_Op (1 is the identity), as the Wyckoff and site-symmetry listings show
// them.
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// Number of distinct positions of x in the cell (centring copies included).
// Without a tolerance images are compared component by component within
// Global_Tolerance.  With a tolerance above 0, an image whose difference
// from x, less the nearest lattice translation, sums to at most the
// tolerance over the three axes may stand for x itself; this lets a special
// position written with few decimals (0.3333, 0.6667) count as the site it
// stands for.  The count is always the multiplicity of a site of the group,
// the group's order over the stabiliser of a point within the tolerance of
// x: of the site that the near images fix, or, when they fix none, of a
// site of fewer of them (the general position at worst).
int Site_Multiplicity(const Vec3F& x, const Spg_Record& spg, float tolerance = 0.0f);

// The tolerance within which the images of an atom that a control file or a
// structure file gives are one position, component by component: a special
// position written with three or four decimals (0.333, 0.6667, 0.167) is
// the site of the fraction it stands for (1/3, 2/3, 1/6).  Three decimals
// put an image of a hexagonal or rhombohedral site up to 0.001 from the
// position (three roundings of 1/3000 add up in x - y and the centring):
// the tolerance leaves room above that, and keeps a position 0.002 off a
// site apart from it.
inline constexpr float Written_Site_Tolerance = 0.0015f;
// The multiplicity of the site of an atom as a file writes it: as
// Site_Multiplicity with a tolerance, an image standing for x when each
// component of its difference from x, less the nearest lattice translation,
// is at most Written_Site_Tolerance.  The engine's atom listing and the
// editor's structure imports find every site so.
int Written_Site_Multiplicity(const Vec3F& x, const Spg_Record& spg);

// True when d, less the nearest translation of the lattice spanned by the
// centring vectors (the null vector when there are none), sums to at most
// the tolerance over the three axes.
bool Near_Lattice_Translation(const Vec3F& d, std::span<const Vec3F> centring, float tolerance);
// Site multiplicity divided by the general multiplicity.
float Site_Occupancy_Ratio(const Vec3F& x, const Spg_Record& spg);

// The distinct positions of x, each reduced into the cell (x itself first,
// as given), with the number of the operator that gives each in ptr.  With
// lat, positions that differ by a centring vector count once; with centred,
// components of 0.5 or more are moved to [-0.5, 0.5).
void Equivalent_Positions(const Vec3F& x, const Spg_Record& spg, int& n, std::vector<Vec3F>& xx,
                          std::vector<int>* ptr = nullptr, bool lat = false, bool centred = false);

// The operators that map x onto itself with a lattice shift s (the shift
// each one needs, wherever x lies): idx[k] the operator number, tr[k] the
// shift, by shift and then by operator.  The identity comes first with no
// shift.
void Site_Symmetry_Ops(const Vec3F& x, const Spg_Record& spg, int& n, std::vector<int>& idx,
                       std::vector<Vec3F>& tr);

// The distinct positions of x (modulo the record's lattice, or integer
// translations only with p_only) and the orbit label of each under the
// operators numbered in ops (read up to the first 0): labels 1, 2, ... in the
// order of the first position of each orbit.
void Equivalent_Positions_Ops(const Vec3F& x, const Spg_Record& spg, std::span<const int> ops,
                              int& n, std::vector<Vec3F>& xx, std::vector<int>& orb,
                              bool p_only = false);

}  // namespace orbelin::symmetry
