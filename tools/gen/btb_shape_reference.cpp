// Prints the back-to-back time-of-flight shape (and its Gaussian part) with
// every derivative on a table of reflections and points, to 17 digits: the
// reference orbelin/math/testdata/btb_reference.tsv that bounds a later,
// faster form of the same formula.  Built against the library it describes:
//   c++ -std=c++20 -O2 -I. tools/gen/btb_shape_reference.cpp \
//       build/release/orbelin/math/liborbelin_math.a -o /tmp/btb_ref
#include <array>
#include <cstdio>

#include "orbelin/math/peak_shapes.h"
#include "orbelin/math/tof_shapes.h"

int main() {
  using namespace orbelin::math::detail;
  // alpha, beta, H, eta: the ranges of the bundled example and the pass
  // benchmark, a narrow peak (far tails reached inside the window), a slow
  // rise and a fast decay.
  const double refl[][4] = {{0.09, 0.03, 22.0, 0.4},  {0.21, 0.017, 9.0, 0.7}, {0.02, 0.015, 60.0, 0.1},
                            {0.35, 0.05, 14.0, 0.25}, {1.5, 0.2, 3.0, 0.5},    {0.05, 0.01, 80.0, 0.9},
                            {0.6, 0.012, 1.2, 0.3},   {0.011, 0.3, 35.0, 0.6}};
  const double at[] = {-9.0, -6.0, -4.0, -3.0, -2.0, -1.3, -0.7, -0.3, -0.05, 0.0,
                       0.05, 0.3,  0.7,  1.3,  2.0,  3.0,  4.0,  6.0,  9.0};
  std::printf("# kind (0 back-to-back with the Lorentzian part, 1 without, 2 its Gaussian part alone)\n");
  std::printf("# alpha beta H eta delta value, then the derivatives (by alpha, beta, delta, sigma2, H, eta;\n");
  std::printf("# kind 2: alpha, beta, delta, sigma2 and the last 0)\n");
  for (const auto& r : refl)
    for (const double f : at) {
      const double delta = f * r[2];
      for (int kind = 0; kind < 3; ++kind) {
        std::array<double, 6> d{};
        double v;
        if (kind < 2) {
          v = Tof_Btb_Dp(delta, r[0], r[1], r[2], r[3], kind == 0, &d);
        } else {
          std::array<double, 5> g{};
          v = Tof_Btb_Gauss_Dp(delta, r[0], r[1], r[2] * r[2] * 0.18033688011112042, &g);
          for (int i = 0; i < 5; ++i) d[i] = g[i];
          d[5] = 0.0;
        }
        std::printf("%d\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g", kind, r[0], r[1], r[2], r[3], delta, v);
        for (const double x : d) std::printf("\t%.17g", x);
        std::printf("\n");
      }
    }
  return 0;
}
