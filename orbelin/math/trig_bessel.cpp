/*
 * Evaluates degree-based trigonometry and the Bessel functions J0, J1 and Jn. The trigonometric
 * functions scale by a radian factor in double precision, and the single-precision ones round at
 * the end. J0 and J1 use a ratio of polynomials below |x| = 8 and a shared amplitude-phase form
 * from there on. Jn hands orders 0 and 1 to them, starts its upward recurrence from their values,
 * and otherwise recurs downward and normalises its own result.
 */
#include "orbelin/math/trig_bessel.h"

#include <cmath>
#include <cstdlib>

namespace orbelin::math {

namespace {
constexpr double deg_to_rad = 0.017453292519943295;
constexpr double rad_to_deg = 57.29577951308232;

// Rounds a double-precision degree value of a single-precision result.
inline float to_deg(float radians) {
  // The product is formed in double, so scaling to degrees adds only the final rounding to float.
  return static_cast<float>(static_cast<double>(radians) * rad_to_deg);
}
}  // namespace

float Cos_Deg(float angle) {
  return static_cast<float>(std::cos(static_cast<double>(angle) * deg_to_rad));
}
double Cos_Deg_Dp(double angle) { return std::cos(angle * deg_to_rad); }
float Sin_Deg(float angle) {
  return static_cast<float>(std::sin(static_cast<double>(angle) * deg_to_rad));
}
double Sin_Deg_Dp(double angle) { return std::sin(angle * deg_to_rad); }
float Tan_Deg(float angle) {
  return static_cast<float>(std::tan(static_cast<double>(angle) * deg_to_rad));
}
double Tan_Deg_Dp(double angle) { return std::tan(angle * deg_to_rad); }

float Acos_Deg(float x) {
  // Rounding can push a cosine just past 1, as in 1.0000001, where std::acos would give NaN. A NaN
  // argument fails both comparisons and comes back as NaN.
  if (x > 1.0f) return 0.0f;
  if (x < -1.0f) return 180.0f;
  return to_deg(std::acos(x));
}
double Acos_Deg_Dp(double x) {
  if (x > 1.0) return 0.0;
  if (x < -1.0) return 180.0;
  return std::acos(x) * rad_to_deg;
}
float Asin_Deg(float x) {
  if (x > 1.0f) return 90.0f;
  if (x < -1.0f) return -90.0f;
  return to_deg(std::asin(x));
}
double Asin_Deg_Dp(double x) {
  if (x > 1.0) return 90.0;
  if (x < -1.0) return -90.0;
  return std::asin(x) * rad_to_deg;
}
float Atan_Deg(float x) { return to_deg(std::atan(x)); }
double Atan_Deg_Dp(double x) { return std::atan(x) * rad_to_deg; }
float Atan2_Deg(float y, float x) { return to_deg(std::atan2(y, x)); }
double Atan2_Deg_Dp(double y, double x) { return std::atan2(y, x) * rad_to_deg; }

namespace {

// Below this J0 = 1 - x*x/4 differs from 1 by less than 2.5e-11, which a float cannot show.
constexpr float small_argument = 1.0e-5f;
constexpr float switch_point = 8.0f;
constexpr float pi_4 = 0.78539819f;
constexpr float three_pi_4 = 2.3561945f;
constexpr float two_over_pi = 0.63661975f;

// Amplitude-phase form of J0 and J1 beyond the switch point:
// sqrt(2/(pi ax)) (cos(xx) P(y) - z sin(xx) Q(y)).
template <class P, class Q>
float asymptotic(float ax, float phase, P p, Q q) {
  // For ax >= 8, z lies in (0, 1], the range in which the P and Q polynomials are evaluated
  // through y = z * z.
  float z = 8.0f / ax;
  double y = static_cast<double>(z * z);
  float xx = ax - phase;
  float cx = std::cos(xx);
  float sx = std::sin(xx);
  double value = static_cast<double>(cx) * p(y) - static_cast<double>(z * sx) * q(y);
  return static_cast<float>(static_cast<double>(std::sqrt(two_over_pi / ax)) * value);
}

}  // namespace

float Bessel_J0(float x) {
  float ax = std::fabs(x);
  if (ax < small_argument) return 1.0f;
  if (ax < switch_point) {
    double y = static_cast<double>(x * x);
    // Numerator and denominator are nested polynomials in x squared, so the sign of x drops out
    // and J0 is even. At y = 0 their ratio rounds to 1.
    double r = 57568490574.0 +
               y * (-13362590354.0 +
                    y * (651619640.7 + y * (-11214424.18 + y * (77392.33017 + y * (-184.9052456)))));
    double s = 57568490411.0 +
               y * (1029532985.0 +
                    y * (9494680.718 + y * (59272.64853 + y * (267.8532712 + y * 1.0))));
    return static_cast<float>(r / s);
  }
  return asymptotic(
      ax, pi_4,
      [](double y) {
        return 1.0 + y * (-0.001098628627 +
                          y * (2.734510407e-05 + y * (-2.073370639e-06 + y * 2.093887211e-07)));
      },
      [](double y) {
        return -0.01562499995 +
               y * (0.0001430488765 +
                    y * (-6.911147651e-06 + y * (7.621095161e-07 + y * (-9.34945152e-08))));
      });
}

float Bessel_J1(float x) {
  float ax = std::fabs(x);
  if (ax < small_argument) return 0.0f;
  if (ax < switch_point) {
    double y = static_cast<double>(x * x);
    double r = 72362614232.0 +
               y * (-7895059235.0 +
                    y * (242396853.1 + y * (-2972611.439 + y * (15704.4826 + y * (-30.16036606)))));
    double s = 144725228442.0 +
               y * (2300535178.0 +
                    y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
    // The ratio tends to 1/2 for small x, giving J1 close to x/2; the factor x also carries the
    // sign.
    return static_cast<float>(static_cast<double>(x) * r / s);
  }
  float value = asymptotic(
      ax, three_pi_4,
      [](double y) {
        return 1.0 + y * (0.00183105 +
                          y * (-3.516396496e-05 + y * (2.457520174e-06 + y * (-2.40337019e-07))));
      },
      [](double y) {
        return 0.04687499995 +
               y * (-0.0002002690873 +
                    y * (8.449199096e-06 + y * (-8.8228987e-07 + y * 1.05787412e-07)));
      });
  // The asymptotic form saw only |x|, so the sign of this odd function is put back here.
  return x < 0.0f ? -value : value;
}

float Bessel_Jn(int n, float x) {
  if (n == 0) return Bessel_J0(x);
  if (n == 1) return Bessel_J1(x);
  // Must come before the division by ax below.
  if (x == 0.0f) return 0.0f;
  constexpr float start_factor = 40.0f;
  constexpr float big = 1.0e10f;
  constexpr float rescale = 1.0e-10f;

  float ax = std::fabs(x);
  float tox = 2.0f / ax;
  float ans;
  if (ax > static_cast<float>(n)) {
    // Upward recurrence is stable while the order stays below the argument.
    float bjm = Bessel_J0(ax);
    float bj = Bessel_J1(ax);
    for (int j = 1; j <= n - 1; ++j) {
      // J(j+1) = (2j/x) J(j) - J(j-1). For n = 2 and x = 10 one pass gives 0.2 * 0.04347 + 0.24594
      // = 0.25463.
      float bjp = (tox * bj) * static_cast<float>(j) - bjm;
      bjm = bj;
      bj = bjp;
    }
    ans = bj;
  } else {
    // Miller's downward recurrence from an even start order, normalised with
    // J0 + 2 (J2 + J4 + ...) = 1.
    int m = 2 * ((n + static_cast<int>(std::sqrt(start_factor * static_cast<float>(n)))) / 2);
    // The first pass yields the odd order m - 1, so summing starts with the second and then takes
    // every even order down to 0.
    bool jsum = false;
    float bjp = 0.0f, bj = 1.0f, sum = 0.0f;
    ans = 0.0f;
    for (int j = m; j >= 1; --j) {
      float bjm = (tox * bj) * static_cast<float>(j) - bjp;
      bjp = bj;
      bj = bjm;
      // The unnormalised values grow as the order falls. All four are scaled together, which
      // leaves the quotient ans / sum unchanged.
      if (std::fabs(bj) > big) {
        bj *= rescale;
        bjp *= rescale;
        ans *= rescale;
        sum *= rescale;
      }
      if (jsum) sum += bj;
      jsum = !jsum;
      // After the shift bjp holds order j. Taking it after the rescaling keeps ans on the same
      // scale as the running values.
      if (j == n) ans = bjp;
    }
    // sum holds J0 + J2 + J4 + ... and bj holds J0, so this is J0 + 2 (J2 + J4 + ...), the amount
    // by which the values are too large.
    sum = 2.0f * sum - bj;
    ans /= sum;
  }
  // Jn(-x) = (-1)^n Jn(x), so only odd orders change sign.
  return (x < 0.0f && (n & 1)) ? -ans : ans;
}

}  // namespace orbelin::math
