#pragma once
// The Cartesian frame of reciprocal space and the reflection lists of the
// visualiser's displays: the reflections of one reciprocal plane or of the
// whole lattice within the resolution sphere of radius 1/d_min with their
// Cartesian positions, the observed reflections as spots of the 3-D display,
// the index limits of the observed reflections and the reciprocal axes of the
// displayed cells.  Each call replaces the tables it fills.
#include <optional>

#include "visualiser/reciprocal/reciprocal_space.h"

namespace visualiser::reciprocal {

// The matrix that turns index vectors of the cell into Cartesian coordinates
// of the frame of h1 and h2 (h1* along x, h2* in the xy-plane with positive
// y, z = x cross y).  Sets Spot_Radius to 0.7 |h1*|; d_min does not enter.
Mat3F GET_RECIP_TO_CART(Reciprocal_Space& rs, const Vec3F& h1, const Vec3F& h2, float d_min,
                        const Cell_Type& cell);

// The lattice points i h1 + j h2 ((i, j) not (0, 0)) of the crystal cell with
// d >= d_min into Gen_Reflections (d in the sin(theta)/lambda field) and
// Gen_Cartesian.  A box that holds no point, or far more than can be listed,
// gives an error box, sets Error_Flag and changes nothing.
void LIST_REFLEC_PLANE(Reciprocal_Space& rs, const Vec3F& h1, const Vec3F& h2, float d_min);

// The lattice points with d >= D_Min into Gen_Reflections (1/d in the
// sin(theta)/lambda field) and Gen_Cartesian; when observed reflections
// exist, the spot table is rebuilt from them, turned by the rotation when
// one is given.  Failures as LIST_REFLEC_PLANE.
void LIST_REFLEC_3D(Reciprocal_Space& rs, const std::optional<Mat3F>& rotation = std::nullopt);

// Layer_Range and Layer from the observed reflections (all 0 without any).
void REFLEC_OBS_LIMITS(Reciprocal_Space& rs);

// Cell_Vectors, Cell_Vectors_View and Cart_To_Hkl of the display cells.
void RECIP_CELL_3D(Reciprocal_Space& rs);

// The nearest integer, halves away from zero.
int Nint(float x);

// The box of a list: the largest number of points the generators make; more
// is refused (the memory they would take is no picture).
inline constexpr long long Max_Generated_Points = 20'000'000;

}  // namespace visualiser::reciprocal
