#pragma once
// The complex fast Fourier transform of any extents over data of any number
// of dimensions, in single precision: every line along a listed dimension is
// transformed by a mixed-radix algorithm over the factors of its extent
// (fours, squares of odd factors, the square-free rest, then the square
// factors again in reverse order: 720 = 4 3 5 3 4), with no limit on the size
// of a prime factor.
//
// Over the listed dimensions (extents n(d), P their product, indices from 0):
//   forward  X(k) = (1/sqrt P) sum_j x(j) exp(-2 pi i sum_d j_d k_d / n(d))
//   inverse  the same with exp(+...), so that inverse(forward(x)) = x.
// Arrays are flat, in column-major order (first index fastest).
#include <cstddef>
#include <span>
#include <vector>

#include "fourier/transform/transform_3d.h"

namespace fourier::transform {

// The status of the last Mixed_Radix_Transform_Of.
inline int Transform_Status = 0;

// The ordered factors of n used by one pass (none for n < 2).
std::vector<int> Mixed_Radix_Factors(int n);

// In place over the dimensions numbered in `dims` (1-based, in the order
// given; only the first shape.size() entries are used; empty: every
// dimension in order).  The status, when given, is 0 on success and 1 when
// the shape does not describe the array or a listed dimension is not one of
// its dimensions; nothing is then changed.
void Mixed_Radix_Transform(std::span<Complex> array, std::span<const int> shape,
                           std::span<const int> dims = {}, bool inverse = false,
                           int* status = nullptr);

// Transforms every line of extent n whose neighbours lie nspan / n apart
// (nspan: the product of the extents up to this dimension), unscaled.  An
// extent below 2 does nothing and leaves the status as it was.
void Mixed_Radix_Pass(std::span<Complex> array, std::size_t ntotal, int n, std::size_t nspan,
                      bool inverse, int* status = nullptr);

// The transform of an array of 1 to 7 dimensions as a new array; the status
// goes to Transform_Status (1, with an untransformed copy, for another
// number of dimensions or a shape that does not describe the array).
std::vector<Complex> Mixed_Radix_Transform_Of(std::span<const Complex> array,
                                              std::span<const int> shape,
                                              std::span<const int> dims = {}, bool inverse = false);

}  // namespace fourier::transform
