#pragma once
// The one-dimensional complex fast Fourier transform of a power-of-two
// length (2 to 2^20), by the split-radix decimation-in-frequency algorithm of
// Sorensen, Heideman and Burrus, in single precision.
//
//   forward:   X(k) = sum_j x(j) exp(-2 pi i j k / n), unscaled
//   inverse:   x(j) = (1/n) sum_k X(k) exp(+2 pi i j k / n)
//
// The option text selects the inverse exactly when it is "INV" once its
// trailing blanks are dropped (case-sensitive: "inv" and "INVERSE" select the
// forward transform, as does no option).
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "fourier/transform/transform_3d.h"

namespace fourier::transform {

// n values, `stride` complex values apart.
struct Line_View {
  Complex* data = nullptr;
  std::size_t n = 0;
  std::ptrdiff_t stride = 1;
};

// In place.  With a status: 1 when the length is 1 or not 2^k with
// 1 <= k <= 20 (the values are left as they are), 0 otherwise.  Without one
// the caller must pass a valid length; any other length is left untouched.
void Split_Radix_Transform(const Line_View& line, std::string_view option = {},
                           int* status = nullptr);
void Split_Radix_Transform(std::span<Complex> values, std::string_view option = {},
                           int* status = nullptr);

// The transform of the values as a new array (the argument is unchanged);
// an empty argument gives an empty result, any other invalid length a copy.
std::vector<Complex> Split_Radix_Transform_Of(std::span<const Complex> values,
                                              std::string_view option = {});

}  // namespace fourier::transform
