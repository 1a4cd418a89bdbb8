#pragma once
// Measured data as spots of reciprocal space: the lattice points of
// electron-diffraction planes (each plane tilted about its first basis
// vector, the common rotation axis along x, by its reference angle) and the
// reciprocal vectors of reflections measured by diffractometer angles.  Both
// replace the whole spot table and set Measured_Count to the number of
// measured data made.
#include <optional>
#include <ostream>

#include "visualiser/reciprocal/reciprocal_space.h"

namespace visualiser::reciprocal {

// The spots of the active planes within 1/d_min, numbered from 1 in plane
// order; each plane's spot_u1 and spot_u2 get the numbers of its points
// (1, 0) and (0, 1).  Display value 10 x the plane's number (from 1), inside
// flag by Xyz_Limits before the rotation.  Writes " => D_min=... N_refobs="
// to `console`.
void GEN_CARTESIAN_ED(Reciprocal_Space& rs, float d_min, std::ostream& console,
                      const std::optional<Mat3F>& rotation = std::nullopt);

// The reciprocal vector of every angle record by Diff_Geometry (0 bisecting,
// 1 four-circle, 2 four-circle with a flat detector, 3 normal beam, 4 and 5
// normal beam with a flat detector), in the frame of the sample axes at zero
// angles, then the spots (display value 100).
void REFLEC_ANG_3D(Reciprocal_Space& rs, const std::optional<Mat3F>& rotation = std::nullopt);

}  // namespace visualiser::reciprocal
