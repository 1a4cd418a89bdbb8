#pragma once
// The numerical convolution of two profile functions through the split-radix
// transform, sampled on a grid and normalised to unit area: on a grid given
// by its number of points and end abscissae, or on a grid symmetric about
// zero whose half-width follows from the first function's first parameter.
//
// The first function is stored rotated by half the grid (its middle point at
// position 0), the product of the two transforms is transformed back and
// shifted by half a step by averaging neighbours.
#include <functional>
#include <span>
#include <vector>

namespace fourier::transform {

// A profile value at the abscissa x; the parameters are handed over unchanged.
using Profile_Function = std::function<float(float x, std::span<const float> parameters)>;

// n points from x_first to x_last: x_m = x_first + m (x_last - x_first) / (n - 1).
struct Sampling_Interval {
  int n = 0;
  float x_first = 0.0f;
  float x_last = 0.0f;
};

// n values; n must be a power of two from 2 to 2^20 (any other n gives n
// zeros).  A zero area gives values that are not finite.
std::vector<float> Profile_Convolution(const Profile_Function& f, std::span<const float> f_parameters,
                                       const Profile_Function& g, std::span<const float> g_parameters,
                                       const Sampling_Interval& interval);

// n values (n >= 1; none for n < 1) over -b .. b with b = f_parameters[0]
// times extent, computed on the smallest power-of-two grid of at least n
// points (2 to 2^20) and resampled linearly onto n points when n is not that
// power.
std::vector<float> Profile_Convolution_Centred(const Profile_Function& f,
                                               std::span<const float> f_parameters,
                                               const Profile_Function& g,
                                               std::span<const float> g_parameters, float extent, int n);

}  // namespace fourier::transform
