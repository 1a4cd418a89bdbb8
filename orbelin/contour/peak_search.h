#pragma once
// Peaks of a density map in the asymmetric unit of its space group: grid
// maxima over the 18 neighbours that differ along one or two axes, found by
// lowering a threshold in hundredths of the map's largest magnitude,
// refined by a quadratic fit to the logarithms of the 19 values, reduced to
// the asymmetric unit and kept when no symmetry image of a listed peak lies
// within 0.25 angstrom (measured to the nearest lattice image).
#include "orbelin/contour/rho_map.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::contour {

using Scaled_Map = Grid3<int>;

// Distance below which two peaks are one, in angstrom.
inline constexpr float duplicate_distance = 0.25f;

// Searches up to n_peaks peaks (in: wanted, out: found).  Column p of
// `peaks` (at least 4 rows; it is resized to 4 x wanted when smaller)
// receives x, y, z of peak p in [0, 1) and the map value at its grid point;
// further rows and columns are cleared.  absolute_value finds maxima of
// |Rho|, keeping the signed value.  Clears Contour_Error.
void Search_Peaks_Rho(const Rho_Map& rho, const symmetry::Spg_Record& spg,
                      const crystal::Cell_Type& cell, int& n_peaks, Matrix<float>& peaks,
                      bool absolute_value = false);

// Fractional position of the peak at grid point (i, j, k) of the scaled map
// (0-based), from the stationary point of the quadratic fitted to the
// logarithms of the point and its 18 neighbours; shifts beyond one step are
// not applied.
Vec3F Refine_Peak_Position(const Scaled_Map& scaled, int i, int j, int k);

// Appends the peak (x, y, z, value), reduced to the asymmetric unit, as
// column n_peaks unless it duplicates a listed peak; returns whether it was
// added.  `peaks` grows by a column when it is full.
bool Add_Unique_Peak(const std::array<float, 4>& peak, const symmetry::Spg_Record& spg,
                     const crystal::Cell_Type& cell, int& n_peaks, Matrix<float>& peaks);

}  // namespace orbelin::contour
