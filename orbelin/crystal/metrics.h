#pragma once
// Stateless operations on a built cell: vectors to Cartesian frames, the
// uncertainty of the volume, conversions between the three forms of the
// anisotropic displacement tensor (B, U, beta), rotations about an axis, the
// equivalent isotropic U and the derivatives of the crystal-to-Cartesian
// matrix with respect to the cell parameters.
//
// A displacement tensor is six reals in the order 11, 22, 33, 12, 13, 23.
#include <array>
#include <string_view>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"

namespace orbelin::crystal {

using Tensor6 = std::array<float, 6>;

// Frame codes: "d"/"D" v on the direct basis -> Cr_Orth_cel v; "r"/"R" v on
// the reciprocal basis -> Cr_Orth_cel GR v; "bl"/"BL" reciprocal components in
// the Busing-Levy frame -> BL_M v; "bld"/"BLD" direct components in that
// frame -> BL_M GD v.  Trailing blanks of the code are ignored; any other code
// gives the zero vector.
Vec3F Vector_To_Cartesian(std::string_view code, const Vec3F& v, const Cell_Type& cell);
// The same scaled to length 1 (a zero vector is returned as it is).
Vec3F Unit_Vector_To_Cartesian(std::string_view code, const Vec3F& v, const Cell_Type& cell);

// Standard uncertainty of the cell volume from the cell's uncertainties.
float Cell_Volume_Sigma(const Cell_Type& cell);

Tensor6 B_To_Beta(const Tensor6& b, const Cell_Type& cell);
Tensor6 B_To_U(const Tensor6& b);
Tensor6 Beta_To_B(const Tensor6& beta, const Cell_Type& cell);
Tensor6 Beta_To_U(const Tensor6& beta, const Cell_Type& cell);
Tensor6 U_To_B(const Tensor6& u);
Tensor6 U_To_Beta(const Tensor6& u, const Cell_Type& cell);
// The beta tensor of an isotropic B.
Tensor6 Betas_From_Biso(float biso, const Cell_Type& cell);

// Rotation by an angle (degrees) about the axis v: Cartesian, or on the direct
// basis when a cell is given.  A null axis stands for z.
Mat3F Rotation_Matrix_Axis(const Vec3F& v, float angle, const Cell_Type* cell = nullptr);

// Equivalent isotropic U of a U tensor.
float Isotropic_From_Aniso(const Cell_Type& cell, const Tensor6& u);

// D[k][i][j] = d Cr_Orth_cel[i][j] / d p_k for p = (a, b, c, alpha, beta,
// gamma), angles in radians; frame 'A'/'a' for the x-along-a matrix, the
// z-along-c matrix otherwise.  Only Lengths and Angles of the cell are read.
using Cr_Orth_Derivative_Table = std::array<Mat3F, 6>;
void Cr_Orth_Derivatives(const Cell_Type& cell, Cr_Orth_Derivative_Table& d,
                         std::optional<char> frame = std::nullopt);

}  // namespace orbelin::crystal
