#pragma once
// The complex fast Fourier transform of a whole three-dimensional grid whose
// three extents are powers of two from 8 to 2^20, in single precision.
//
// A complex value is two floats, real part first.  The grid is a view with an
// extent and a stride (in complex values) per dimension; index (0, 0, 0) is
// the element the view points at.
//
//   direction +1: result(h) = sum_j grid(j) exp(+2 pi i (h1 j1/n1 + h2 j2/n2 + h3 j3/n3))
//   direction -1: the same with exp(-...) and divided by n1 n2 n3
//   direction  0: the tables are built, the grid is left untouched.
//
// The transform runs radix-4 passes (one radix-2 pass first along a
// dimension whose exponent is odd) with rotations taken from a quarter-wave
// sine table and digit-reversed output; each dimension's lines are put back
// in natural order while they are still in the processor's cache after their
// passes.  A grid that is packed with the first index fastest is transformed
// in place; any other view is copied into one packed work copy and back.
#include <array>
#include <complex>
#include <cstddef>
#include <span>

namespace fourier::transform {

using Complex = std::complex<float>;

struct Grid3_View {
  Complex* data = nullptr;
  std::array<int, 3> n{};                // extents n1, n2, n3
  std::array<std::ptrdiff_t, 3> stride{};  // distance between neighbours along each dimension
};

// A packed grid, first index fastest: element (j1, j2, j3) at j1 + n1 (j2 + n2 j3).
Grid3_View Packed_Grid(std::span<Complex> data, int n1, int n2, int n3);

// status 0: done (or tables only); 1: refused, an extent is not 2^k with
// 3 <= k <= 20, or the direction is not -1, 0 or +1 (the grid is unchanged).
void Transform_3D_Pow2(const Grid3_View& grid, int direction, int& status);

// The exponent k of an extent 2^k with 3 <= k <= 20; 0 for any other extent.
int Pow2_Exponent(int n);

}  // namespace fourier::transform
