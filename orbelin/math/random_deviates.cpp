/*
 * Draws pseudo-random numbers from normal, gamma, beta, Poisson, binomial and other distributions,
 * and computes the log-gamma, binomial and circular integrals some of them need. All randomness
 * comes from one shared engine through Uniform_Random, so the sequence depends on the seed and on
 * the order of calls. Methods with costly constants keep them in file-level structs: a call with
 * first = true prepares them, and later calls with first = false reuse them and must pass the same
 * parameters. Argument errors are reported through Random_Error, not by exceptions. Neither the
 * engine nor the saved constants are locked, so draws must not run concurrently.
 */
#include "orbelin/math/random_deviates.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::math {

namespace {

constexpr float tiny = 1.1754944e-38f;
constexpr float vlarge = 3.4028235e38f;
constexpr float two_pi = 6.2831855f;
constexpr float vsmall_exp = 87.33655f;  // -ln(tiny)
constexpr float pi_f = 3.1415927f;
constexpr int seed_size = 8;

// Built on first use, so a draw during static initialisation elsewhere still finds a constructed
// engine. Until Put_Random_Seed is called it runs from the library's fixed default seed, and each
// program run repeats the same sequence.
std::mt19937& engine() {
  static std::mt19937 generator;
  return generator;
}

// Nearest integer, halves away from zero, kept inside the 4-byte range.
int nint(double v) {
  double r = std::round(v);
  // The limits are tested before the cast because converting an out-of-range double to int is
  // undefined; 1e10 gives INT_MAX.
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

// Redraws the value 0, which Uniform_Random can return, so that callers may take the logarithm or
// divide. The smallest result is 2^-24, which caps -log(u) at about 16.6.
float positive_uniform() {
  float u;
  do u = Uniform_Random();
  while (u <= 0.0f);
  return u;
}

// Uses two uniforms per deviate and drops the sine partner, so no state is carried between calls.
// With u1 at least 2^-24 the result stays within about 5.8 of zero.
float box_muller() {
  float u1 = positive_uniform();
  float u2 = Uniform_Random();
  return std::sqrt(-2.0f * std::log(u1)) * std::cos(two_pi * u2);
}

// Accepts x = v/u once x²/4 <= -ln(u). For u = 0.5 and v = 0.5, x is 1 and 0.25 <= 0.693, so 1 is
// returned.
float ratio_of_uniforms() {
  float u, v;
  do {
    u = positive_uniform();
    v = (2.0f * Uniform_Random() - 1.0f) * 0.8577639f;
  } while (-std::log(u) < 0.25f * v * v / (u * u));
  return v / u;
}

// Saved preparations, one per method.
struct GammaLargeSetup {
  float b = 0.0f, c = 0.0f;
} gamma_large;

struct GammaSmallSetup {
  float a = 0.0f, p = 0.0f, c = 0.0f, uf = 0.0f, vr = 0.0f, d = 0.0f;
} gamma_small;

struct BetaSetup {
  // True when the caller's second shape is the larger; the draw is then made with the shapes
  // exchanged and mirrored at the end.
  bool swap = false;
  float a = 0.0f, b = 0.0f, d = 0.0f, f = 0.0f, h = 0.0f, t = 0.0f, c = 0.0f;
} beta;

struct InvGaussSetup {
  float a = 0.0f, d = 0.0f, e = 0.0f, c = 0.0f;
} inv_gauss;

struct MVNormSetup {
  int n2 = 0;
} mvnorm;

struct BinomialModeSetup {
  int mode = 0;
  float probability = 0.0f, odds = 0.0f;
} binomial_mode;

struct BtpeSetup {
  float p = 0.0f, q = 0.0f, np = 0.0f;
  // np <= 30: inversion.
  float qn = 0.0f, r = 0.0f, g = 0.0f;
  // np > 30: the triangle, parallelogram and exponential tails.
  int m = 0;
  float npq = 0.0f, xm = 0.0f, xl = 0.0f, xr = 0.0f, c = 0.0f, xll = 0.0f, xlr = 0.0f,
        p1 = 0.0f, p2 = 0.0f, p3 = 0.0f, p4 = 0.0f;
} btpe;

struct StudentSetup {
  // The degrees of freedom the other fields were prepared for. 0 is never a valid request, so the
  // first call always prepares.
  int m = 0;
  float s = 0.0f, c = 0.0f, a = 0.0f, f = 0.0f, g = 0.0f;
} student;

struct VonMisesSetup {
  int nk = 0;
  // Entries 1 to nk are used: p[j] is the probability of the interval from theta[j-1] to theta[j],
  // and theta[0] stays 0 as the left end. 21 entries fit the limit of 20 intervals.
  std::array<float, 21> p{};
  std::array<float, 21> theta{};
} von_mises;

// Best's rejection method, shape above 1.
float draw_gamma_large(float s, bool first) {
  // With first false, s is not looked at here: the constants of the last prepared shape apply.
  if (first) {
    gamma_large.b = s - 1.0f;
    gamma_large.c = std::sqrt(3.0f * s - 0.75f);
  }
  const float b = gamma_large.b, c = gamma_large.c;
  for (;;) {
    float u = Uniform_Random();
    float w = u * (1.0f - u);
    // w is 0 when u is 0, and the division by its root below would fail.
    if (w <= 0.0f) continue;
    float y = (u - 0.5f) * c / std::sqrt(w);
    float x = b + y;
    if (x <= 0.0f) continue;
    float v = Uniform_Random();
    float z = 64.0f * w * w * w * v * v;
    // A z that is 0 or underflows would pass the logarithmic test anyway, so x is taken before the
    // logarithm is formed.
    if (z <= 0.0f) return x;
    // Cheap acceptance without logarithms. For s = 3 and u = 0.5, y is 0, x is the mode 2 and z =
    // v², so 2 > 2v² holds and 2 is returned.
    if (x - 2.0f * y * y > x * z) return x;
    if (std::log(z) < 2.0f * (b * std::log(x / b) - y)) return x;
  }
}

// Ahrens-Dieter GS, shape below 1; false on a shape too small to prepare.
bool draw_gamma_small(float s, bool first, float& x) {
  if (first) {
    gamma_small.a = 1.0f - s;
    gamma_small.p = gamma_small.a / (gamma_small.a + s * std::exp(-gamma_small.a));
    if (s < tiny) {
      Random_Error.set("Shape Parameter Value Too Small");
      return false;
    }
    gamma_small.c = 1.0f / s;
    // The value of r at which a·(r/p)^(1/s) has fallen to tiny. At or below it the draw returns 0
    // directly instead of computing a power that would underflow.
    gamma_small.uf = gamma_small.p * std::pow(tiny / gamma_small.a, s);
    gamma_small.vr = 1.0f - tiny;
    gamma_small.d = gamma_small.a * std::log(gamma_small.a);
  }
  const GammaSmallSetup& g = gamma_small;
  for (;;) {
    float r;
    do r = Uniform_Random();
    while (r >= g.vr);
    float w;
    // Above p the candidate comes from the exponential tail beyond x = a, otherwise from the
    // power-law part below a. In both cases w is set so that exp(-w) is the acceptance
    // probability.
    if (r > g.p) {
      x = g.a - std::log((1.0f - r) / (1.0f - g.p));
      w = g.a * std::log(x) - g.d;
    } else if (r > g.uf) {
      x = g.a * std::pow(r / g.p, g.c);
      w = x;
    } else {
      x = 0.0f;
      return true;
    }
    r = Uniform_Random();
    // Rejects when r >= exp(-w), trying two bounds before the logarithm. With w = 0.2, r = 0.5 is
    // accepted at once since 0.2 < 1 - r, r = 0.9 is rejected at once since 0.9·1.2 >= 1, and r =
    // 0.82 needs the logarithm (0.198 <= 0.2, rejected).
    bool reject = w >= 1.0f - r && r > 0.0f && (r * (1.0f + w) >= 1.0f || w >= -std::log(r));
    if (!reject) return true;
  }
}

// The dispatch of Random_Gamma by shape (s > 0).
bool draw_gamma(float s, bool first, float& x) {
  // The shape picks the branch on every call, also with first false, so it must lie on the same
  // side of 1 as the prepared one. Shape exactly 1 is the exponential distribution and needs no
  // preparation.
  if (s > 1.0f) {
    x = draw_gamma_large(s, first);
    return true;
  }
  if (s < 1.0f) {
    float value;
    if (!draw_gamma_small(s, first, value)) return false;
    x = value;
    return true;
  }
  x = -std::log(positive_uniform());
  return true;
}

// Product of uniforms until it falls below exp(-m).
template <class T>
int poisson_product(T e) {
  // Precondition: e is above 0, since only a product below it ends the loop. With e = 0.368 (mean
  // 1) and uniforms 0.9, 0.5, 0.6 the products are 0.9, 0.45, 0.27 and the count is 2.
  T c = static_cast<T>(Uniform_Random());
  int count = 0;
  while (c >= e) {
    ++count;
    c *= static_cast<T>(Uniform_Random());
  }
  return count;
}

}  // namespace

// Useful before the methods that never touch Random_Error, such as the Poisson and binomial draws,
// after which an older message would still stand.
void Init_Err_Random() { Random_Error.clear(); }

// The largest value, 1 - 2^-24, is exact in float, so the result never rounds up to 1 and log(1 -
// r) stays finite; 0 is possible.
float Uniform_Random() {
  // 24 random bits: a multiple of 2^-24 below 1.
  return static_cast<float>(engine()() >> 8) * 0x1.0p-24f;
}

int Random_Seed_Size() { return seed_size; }

// The seed sequence mixes the integers into the full engine state, so equal seeds give equal
// sequences. The saved preparations of the distributions are not reset.
void Put_Random_Seed(std::span<const int> seed) {
  std::seed_seq sequence(seed.begin(), seed.end());
  engine().seed(sequence);
}

// Ratio of uniforms v/u, where the quadratic form q decides cheaply whether the point lies well
// inside or well outside the acceptance region. For u = 0.5 and v = 0, q is about 0.027, below r1,
// and 0 is returned.
float Random_Normal() {
  constexpr float s = 0.449871f, t = -0.386595f, a = 0.19600f, b = 0.25472f;
  constexpr float r1 = 0.27597f, r2 = 0.27846f;
  for (;;) {
    float u = Uniform_Random();
    float v = 1.7156f * (Uniform_Random() - 0.5f);
    float x = u - s;
    float y = std::fabs(v) - t;
    float q = x * x + y * (a * y - b * x);
    if (q < r1) return v / u;
    if (q > r2) continue;
    // Only points between the two quadratic bounds reach the exact test with its logarithm.
    if (v * v < -4.0f * std::log(u) * u * u) return v / u;
  }
}

// A method other than 2 or 3 leaves z unchanged and draws nothing.
void Random_Normal_By_Method(int method, float& z) {
  if (method == 2)
    z = box_muller();
  else if (method == 3)
    z = ratio_of_uniforms();
}

void Random_MVNorm(int n, std::span<const float> h, std::span<const float> d,
                   std::span<float> f, bool first, std::span<float> x, int& ier) {
  Random_Error.clear();
  if (n < 1) {
    Random_Error.set("Size Of Vector Is Non Positive");
    return;
  }
  ier = 0;
  // 1-based packed positions.
  auto D = [&](int k) { return d[k - 1]; };
  auto F = [&](int k) -> float& { return f[k - 1]; };
  // d holds the upper triangle of the covariance column by column, with element (i, j), i <= j, at
  // j(j-1)/2 + i. f holds the lower Cholesky factor column by column, with element (i, j), i >= j,
  // at column(j) + i. For n = 3 the columns of f start at 1, 4 and 6.
  auto column = [n](int j) { return (j - 1) * (2 * n - j) / 2; };
  if (first) {
    mvnorm.n2 = 2 * n;
    if (D(1) < 0.0f) {
      ier = 1;
      return;
    }
    F(1) = std::sqrt(D(1));
    for (int j = 2; j <= n; ++j) F(j) = D(1 + j * (j - 1) / 2) / F(1);
    // Column i of the factor uses all columns before it, so the order of this loop is fixed. The
    // covariance {4, 2, 5} for n = 2 gives f = {2, 1, 2}.
    for (int i = 2; i <= n; ++i) {
      float v = D(i * (i - 1) / 2 + i);
      for (int m = 1; m < i; ++m) v -= F(column(m) + i) * F(column(m) + i);
      // A negative pivot means the matrix is not a covariance. ier becomes 1 and x is not written,
      // but f is already partly filled.
      if (v < 0.0f) {
        ier = 1;
        return;
      }
      v = std::sqrt(v);
      F(column(i) + i) = v;
      for (int j = i + 1; j <= n; ++j) {
        float sum = D(j * (j - 1) / 2 + i);
        for (int m = 1; m < i; ++m) sum -= F(column(m) + i) * F(column(m) + j);
        F(column(i) + j) = sum / v;
      }
    }
  }
  // x = h + F·z, adding one normal deviate down each column, so no separate vector of deviates is
  // needed. With first false, f must still hold the factor from the preparing call.
  std::copy(h.begin(), h.begin() + n, x.begin());
  for (int j = 1; j <= n; ++j) {
    float z = Random_Normal();
    for (int i = j; i <= n; ++i) x[i - 1] += F(column(j) + i) * z;
  }
}

void Random_Gamma(float s, bool first, float& x) {
  Random_Error.clear();
  if (s <= 0.0f) {
    Random_Error.set("Shape Parameter Value Must Be Positive");
    return;
  }
  // The result flag can be dropped: on failure x is left as it was and Random_Error carries the
  // message.
  draw_gamma(s, first, x);
}

void Random_Gamma_Large(float s, bool first, float& x) {
  Random_Error.clear();
  if (s <= 1.0f) {
    Random_Error.set("Impermissible Shape Parameter Value");
    return;
  }
  x = draw_gamma_large(s, first);
}

void Random_Gamma_Small(float s, bool first, float& x) {
  Random_Error.clear();
  if (s <= 0.0f || s >= 1.0f) {
    Random_Error.set("Shape Parameter Value Outside Permitted Range");
    return;
  }
  // A local takes the draw so that the caller's x is unchanged on failure.
  float value;
  if (draw_gamma_small(s, first, value)) x = value;
}

// Twice a gamma deviate of shape ndf/2. One degree of freedom therefore takes the small-shape
// method, two the exponential and three or more Best's method.
void Random_Chisq(int ndf, bool first, float& x) {
  Random_Error.clear();
  float s = 0.5f * static_cast<float>(ndf);
  if (s <= 0.0f) {
    Random_Error.set("Shape Parameter Value Must Be Positive");
    return;
  }
  float value;
  if (draw_gamma(s, first, value)) x = 2.0f * value;
}

float Random_Exponential() { return -std::log(positive_uniform()); }

// Inverts the survival function exp(-x^a) at unit scale; a = 1 gives the exponential distribution.
void Random_Weibull(float a, float& x) {
  x = std::pow(-std::log(positive_uniform()), 1.0f / a);
}

void Random_Beta(float aa, float bb, bool first, float& x) {
  Random_Error.clear();
  if (aa <= 0.0f || bb <= 0.0f) {
    Random_Error.set("Impermissible Shape Parameter Value(s)");
    return;
  }
  BetaSetup& s = beta;
  if (first) {
    s.swap = bb > aa;
    s.a = std::max(aa, bb);
    s.b = std::min(aa, bb);
    s.d = s.a / s.b;
    s.f = s.a + s.b;
    // With both shapes above 1 their sum exceeds 2, so the root is defined. t = 1 then keeps every
    // r in the first branch of the loop.
    if (s.b > 1.0f) {
      s.h = std::sqrt((2.0f * s.a * s.b - s.f) / (s.f - 2.0f));
      s.t = 1.0f;
    } else {
      s.h = s.b;
      // The r at which y = d·(r/(1 - r))^(1/h) would reach vlarge. From there on the draw takes
      // the limit 1 instead of overflowing.
      s.t = 1.0f / (1.0f + std::pow(s.a / (vlarge * s.b), s.b));
    }
    s.c = s.a + s.h;
  }
  float result;
  for (;;) {
    float r = Uniform_Random();
    float u = Uniform_Random();
    float sq = r * r * u;
    if (r < tiny || sq <= 0.0f) continue;
    if (r < s.t) {
      float w = std::log(r / (1.0f - r)) / s.h;
      float y = s.d * std::exp(w);
      float z = s.c * w + s.f * std::log((1.0f + s.d) / (1.0f + y)) - 1.3862944f;
      // Accepts when log(sq) <= z, bracketing the logarithm by sq - 1 above and 1 - 1/sq below.
      // For sq = 0.5, z >= -0.5 is accepted and z < -1 rejected without it; between them z is
      // compared with -0.693.
      if (sq - 1.0f > z && (sq - sq * z > 1.0f || std::log(sq) > z)) continue;
      result = y / (1.0f + y);
    } else {
      if (4.0f * sq > std::pow(1.0f + 1.0f / s.d, s.f)) continue;
      result = 1.0f;
    }
    break;
  }
  // The draw belongs to the larger shape in first place. For shapes 1 and 3 it is made for 3 and 1
  // and returned as 1 - result.
  x = s.swap ? 1.0f - result : result;
}

void Random_T(int m, float& x) {
  Random_Error.clear();
  if (m < 1) {
    Random_Error.set("Impermissible Degrees Of Freedom");
    return;
  }
  StudentSetup& st = student;
  // The preparation is keyed on m itself, so no first flag is needed and alternating between two
  // values prepares each time.
  if (m != st.m) {
    st.m = m;
    st.s = static_cast<float>(m);
    st.c = -0.25f * (st.s + 1.0f);
    st.a = 4.0f / std::pow(1.0f + 1.0f / st.s, st.c);
    st.f = 16.0f / st.a;
    // One degree of freedom would divide by zero, so the limit of the expression, 1, is set
    // directly.
    st.g = m > 1 ? std::pow((st.s + 1.0f) / (st.s - 1.0f), st.c) *
                       std::sqrt(2.0f * st.s / (st.s - 1.0f))
                 : 1.0f;
  }
  for (;;) {
    float r = positive_uniform();
    float value = (2.0f * Uniform_Random() - 1.0f) * st.g / r;
    float v = value * value;
    // The quick rejection r (v + 3) > f bounds the acceptance curve from above
    // only from 3 degrees of freedom on; below, the tails fall under it and it
    // would cut them off, so the exact test decides alone.
    bool quick_reject = m >= 3 && r * (v + 3.0f) > st.f;
    // The first comparison accepts without a power. For m = 3, a is 5.33 and g is 0.866; r = 0.5
    // with a second uniform of 0.75 gives v = 0.75 <= 2.33, accepted.
    if (v <= 5.0f - st.a * r || (!quick_reject && r <= std::pow(1.0f + v / st.s, st.c))) {
      x = value;
      return;
    }
  }
}

float Random_Cauchy() {
  for (;;) {
    float c1 = 2.0f * (Uniform_Random() - 0.5f);
    float c2 = 2.0f * (Uniform_Random() - 0.5f);
    // Points uniform in the unit disc have a Cauchy-distributed ratio of coordinates. The test on
    // c2 keeps out the zero that a uniform of exactly 0.5 produces.
    if (std::fabs(c2) >= tiny && c1 * c1 + c2 * c2 < 1.0f) return c1 / c2;
  }
}

void Random_Inv_Gauss(float h, float b, bool first, float& x) {
  Random_Error.clear();
  if (h < 0.0f || b <= 0.0f) {
    Random_Error.set("Impermissible Distribution Parameter Values");
    return;
  }
  InvGaussSetup& s = inv_gauss;
  // h and b enter the draw only through these constants. With first false they are checked for
  // range and otherwise ignored.
  if (first) {
    if (h > 4.6116857e18f * b) {
      Random_Error.set("The Ratio H:B Is Too Small");
      return;
    }
    float ym = (std::sqrt((h + 1.0f) * (h + 1.0f) + b * b) - (h + 1.0f)) / b;
    if (ym < tiny) {
      Random_Error.set("The Value Of B Is Too Small");
      return;
    }
    float xm = ((h - 1.0f) + std::sqrt((h - 1.0f) * (h - 1.0f) + b * b)) / b;
    s.d = 0.5f * (h - 1.0f);
    s.e = -0.25f * b;
    float r = xm + 1.0f / xm;
    s.a = std::pow(xm * ym, -0.5f * h) * std::sqrt(xm / ym) *
          std::exp(-s.e * (r - ym - 1.0f / ym));
    if (s.a < tiny) {
      Random_Error.set("The Value Of H Is Too Large");
      return;
    }
    // Scales the acceptance curve to a maximum of 1 at the mode xm: there the sum of the two terms
    // and c is 0.
    s.c = -s.d * std::log(xm) - s.e * r;
  }
  for (;;) {
    float r1 = positive_uniform();
    float value;
    // Repeats a zero candidate, as log(value) and 1/value follow.
    do value = s.a * Uniform_Random() / r1;
    while (value <= 0.0f);
    if (std::log(r1) < s.d * std::log(value) + s.e * (value + 1.0f / value) + s.c) {
      x = value;
      return;
    }
  }
}

// Integrates exp(k·cos x) from a to b by six-point Gauss-Legendre quadrature, as three pairs
// mirrored about the midpoint. With k = 0 the weights sum to 2 and the result is b - a.
void Von_Mises_Integral(float a, float b, float& result, double k) {
  constexpr double abscissa[3] = {0.238619186083197, 0.661209386466265, 0.932469514203152};
  constexpr double weight[3] = {0.467913934572691, 0.360761573048139, 0.17132449237917};
  double mid = 0.5 * (static_cast<double>(a) + b);
  double half = 0.5 * (static_cast<double>(b) - a);
  double sum = 0.0;
  for (int i = 0; i < 3; ++i) {
    double dx = abscissa[i] * half;
    sum += weight[i] * (std::exp(k * std::cos(mid + dx)) + std::exp(k * std::cos(mid - dx)));
  }
  result = static_cast<float>(half * sum);
}

void random_von_Mises(float k, bool first, float& x) {
  Random_Error.clear();
  VonMisesSetup& s = von_mises;
  // nk = 0 marks the state before any preparation, so the first call prepares whatever first says.
  // The argument checks come before any change, so a rejected k leaves the previous preparation in
  // place.
  if (first || s.nk == 0) {
    if (k < 0.0f) {
      Random_Error.set("Error in argument k for random_von_Mises");
      return;
    }
    // At most 20 intervals fit the arrays, which limits k to below 10.
    int nk = static_cast<int>(2.0f * k + 1.0f);
    if (nk > 20) {
      Random_Error.set("Error in argument k for random_von_Mises");
      return;
    }
    s.theta.fill(0.0f);
    s.p.fill(0.0f);
    if (k > 0.5f) {
      s.nk = nk;
      float sum = 0.0f;
      for (int j = 1; j <= nk; ++j) {
        // The edges are placed so that k(1 - cos theta) grows by 1 per interval, except that the
        // last ends at pi. For k = 1.2 there are three intervals, ending at 1.403, 2.300 and
        // 3.142.
        s.theta[j] = j < nk ? std::acos(1.0f - static_cast<float>(j) / k) : pi_f;
        Von_Mises_Integral(s.theta[j - 1], s.theta[j], s.p[j], k);
        sum += s.p[j];
      }
      for (int j = 1; j <= nk; ++j) s.p[j] /= sum;
    } else {
      s.nk = 1;
      s.p[1] = 1.0f;
      s.theta[1] = pi_f;
    }
  }
  float r = Uniform_Random();
  int j = s.nk;
  float position = 0.0f;
  // Picks the interval by subtracting probabilities and reuses the remainder as the position
  // inside it. With p = {0.5, 0.3, 0.2} and r = 0.6 the second interval is chosen at position
  // 0.2/0.3 = 0.667.
  for (int i = 1; i <= s.nk; ++i) {
    r -= s.p[i];
    if (r < 0.0f) {
      j = i;
      position = -r / s.p[i];
      break;
    }
  }
  // Rounding can leave the remainder non-negative after the last interval:
  // the draw then falls at the start of that interval.
  r = position;
  float th, rlast;
  for (;;) {
    th = s.theta[j - 1] + r * (s.theta[j] - s.theta[j - 1]);
    // By the choice of edges lambda runs from 0 to at most 1 within interval j. k is the argument,
    // not a saved value, so it must match the preparation.
    float lambda = k - static_cast<float>(j) + 1.0f - k * std::cos(th);
    int n = 1;
    rlast = lambda;
    // A comparison value of 1 cannot be passed: draw a new point instead.
    if (rlast < 1.0f) {
      // Accepts with probability exp(-lambda) without an exponential: uniforms are drawn while
      // they keep falling, and an odd run length n accepts.
      for (;;) {
        r = Uniform_Random();
        if (r > rlast) break;
        ++n;
        rlast = r;
      }
      if (n % 2 == 1) break;
    }
    // Only the position is redrawn; the interval stays, since p already holds its share of the
    // whole distribution.
    r = Uniform_Random();
  }
  // r is uniform between rlast and 1 here, so rescaling it gives a fair sign without another draw.
  x = (r - rlast) / (1.0f - rlast) - 0.5f < 0.0f ? -th : th;
}

void Random_Poisson(float m, int& count) {
  const double md = m;
  if (md < 0.0) {
    // A negative mean is not an error: it comes back truncated, -2.7 as -2.
    count = static_cast<int>(std::max(std::trunc(md), static_cast<double>(INT_MIN)));
  } else if (md < 30.0) {
    // Works in double, where exp(-30), about 1e-13, is well within range; the cost grows with the
    // mean, hence the approximations above 30.
    count = poisson_product(std::exp(-md));
  } else if (md < 500.0) {
    // Normal approximation on the square-root scale. For a mean of 100 and z = 1, w is 10.5 and
    // 110.25 - 0.33 rounds to 110.
    float z = md < 87.0 ? box_muller() : ratio_of_uniforms();
    float w = std::sqrt(m) + 0.5f * z;
    count = std::max(0, nint(w * w - 0.33f));
  } else {
    float z = box_muller();
    count = std::max(0, nint(md + std::sqrt(md) * z));
  }
}

void Random_Poisson_Normal_Approx(float m, int method, int kind, int& count) {
  // A method other than 2 or 3 keeps z at 0, so the result is fixed by the mean. A kind above 1
  // gives 0. For m = 100 and z = 2, kind 0 gives 120 and kind 1 gives 121.
  float z = 0.0f;
  if (method == 2)
    z = box_muller();
  else if (method == 3)
    z = ratio_of_uniforms();
  int value = 0;
  if (kind <= 0) {
    value = nint(m + z * std::sqrt(m));
  } else if (kind == 1) {
    float w = std::sqrt(m) + 0.5f * z;
    value = nint(w * w - 0.33f);
  }
  count = std::max(0, value);
}

void Random_Poisson_Product(float m, int& count) { count = poisson_product(std::exp(-m)); }

void Ln_Gamma(double x, double& result) {
  constexpr double pi = 3.141592653589793;
  // At 0 and the negative integers gamma has poles; 0 is returned there instead of an infinity.
  if (x <= 0.0 && std::fabs(x - std::trunc(x)) <= 2.2250738585072014e-308) {
    result = 0.0;
    return;
  }
  double arg = x < 0.0 ? 1.0 - x : x;
  double product = 1.0;
  // Shifts the argument above 10, where the series is accurate, and divides the factors out again
  // through log(product). For x = 3 the product 3·4·…·10 is 1814400 and 10!/1814400 = 2, the value
  // of gamma(3).
  while (arg <= 10.0) {
    product *= arg;
    arg += 1.0;
  }
  arg -= 0.5;
  double t = 1.0 / (arg * arg);
  result = 0.9189385332046727 - std::log(product) +
           arg * (std::log(arg) - 1.0 +
                  t * (-0.04166666666554424 +
                       t * (0.002430554511376954 +
                            t * (-0.0007685928044064347 + t * 0.0005660478426014386))));
  // Reflection: |Gamma(x) Gamma(1 - x)| = |pi / sin(pi x)|, whose sign changes
  // from one unit interval to the next.
  if (x < 0.0) result = std::log(std::fabs(pi / std::sin(pi * x))) - result;
}

// Summing logarithms keeps large factorials from overflowing; r must lie between 0 and n. For n =
// 4, p = 0.5 and r = 2 the result is 6/16 = 0.375.
void Binomial_Probability(int n, float p, int r, float& prob) {
  double a, b, c;
  Ln_Gamma(static_cast<double>(n) + 1.0, a);
  Ln_Gamma(static_cast<double>(r) + 1.0, b);
  Ln_Gamma(static_cast<double>(n - r) + 1.0, c);
  // p^0 and (1 - p)^0 are 1 also for p = 0 and p = 1.
  double pd = p;
  double log_p = r == 0 ? 0.0 : r * std::log(pd);
  double log_q = n - r == 0 ? 0.0 : (n - r) * std::log(1.0 - pd);
  prob = static_cast<float>(std::exp(a - b + log_p + log_q - c));
}

void Random_Binomial_Mode(int n, float p, bool first, int& k) {
  BinomialModeSetup& s = binomial_mode;
  if (first) {
    s.mode = static_cast<int>(static_cast<float>(n + 1) * p);
    Binomial_Probability(n, p, s.mode, s.probability);
    s.odds = p / (1.0f - p);
  }
  // Inversion that starts at the mode, so that likely values are reached in few steps. With n = 4,
  // p = 0.5 and a uniform of 0.7, the remainder is 0.325 after 2, 0.075 after 1 and negative at 3,
  // which is returned.
  float u = Uniform_Random() - s.probability;
  if (u < 0.0f) {
    k = s.mode;
    return;
  }
  float pd = s.probability, pu = s.probability;
  int rd = s.mode, ru = s.mode;
  // Alternate below and above the mode; a remainder that rounding leaves
  // after both ends are passed gives the mode.
  while (rd >= 0 || ru <= n) {
    --rd;
    if (rd >= 0) {
      pd *= static_cast<float>(rd + 1) / (s.odds * static_cast<float>(n - rd));
      u -= pd;
      if (u < 0.0f) {
        k = rd;
        return;
      }
    }
    ++ru;
    if (ru <= n) {
      pu *= static_cast<float>(n - ru + 1) * s.odds / static_cast<float>(ru);
      u -= pu;
      if (u < 0.0f) {
        k = ru;
        return;
      }
    }
  }
  k = s.mode;
}

void Random_Binomial_BTPE(int n, float p, bool first, int& k) {
  BtpeSetup& s = btpe;
  if (first) {
    // Works with the smaller of p and 1 - p; the last line turns the count back. That line reads p
    // and n from the arguments, so they must match the preparation.
    s.p = std::min(p, 1.0f - p);
    s.q = 1.0f - s.p;
    s.np = static_cast<float>(n) * s.p;
    if (s.np <= 30.0f) {
      s.qn = std::pow(s.q, static_cast<float>(n));
      s.r = s.p / s.q;
      s.g = s.r * static_cast<float>(n + 1);
    } else {
      float ffm = s.np + s.p;
      s.m = static_cast<int>(ffm);
      s.npq = s.np * s.q;
      // Half-width of the central triangle, a whole number plus 0.5. For n = 100 and p = 0.4, npq
      // is 24 and p1 is 7.5, so the triangle spans 33 to 48 about 40.5.
      s.p1 = static_cast<float>(static_cast<int>(2.195f * std::sqrt(s.npq) - 4.6f * s.q)) + 0.5f;
      s.xm = static_cast<float>(s.m) + 0.5f;
      s.xl = s.xm - s.p1;
      s.xr = s.xm + s.p1;
      s.c = 0.134f + 20.5f / (15.3f + static_cast<float>(s.m));
      float al = (ffm - s.xl) / (ffm - s.xl * s.p);
      s.xll = al * (1.0f + 0.5f * al);
      al = (s.xr - ffm) / (s.xr * s.q);
      s.xlr = al * (1.0f + 0.5f * al);
      // p1 to p4 are running areas of the four regions, so one uniform scaled by p4 selects the
      // region by comparison.
      s.p2 = s.p1 * (1.0f + s.c + s.c);
      s.p3 = s.p2 + s.c / s.xll;
      s.p4 = s.p3 + s.c / s.xlr;
    }
  }
  int ix = 0;
  if (s.np <= 30.0f) {
    // Inversion, started again when the search runs past 110.
    for (bool done = false; !done;) {
      ix = 0;
      float f = s.qn;
      float u = Uniform_Random();
      done = true;
      while (u >= f) {
        // f keeps shrinking, and rounding can leave a remainder it never covers; the cap ends such
        // a search and a fresh uniform is drawn.
        if (ix > 110) {
          done = false;
          break;
        }
        u -= f;
        ++ix;
        // Ratio of neighbouring probabilities. For n = 10 and p = 0.3, f goes from 0.0282 by the
        // factor 4.286 to 0.121.
        f *= s.g / static_cast<float>(ix) - s.r;
      }
    }
  } else {
    const int m = s.m;
    const float fn = static_cast<float>(n);
    for (;;) {
      float u = Uniform_Random() * s.p4;
      float v = Uniform_Random();
      // Points in the triangle lie under the distribution and are accepted without a test.
      if (u <= s.p1) {
        ix = static_cast<int>(s.xm - s.p1 * v + u);
        break;
      }
      if (u <= s.p2) {
        float x = s.xl + (u - s.p1) / s.c;
        // Turns v into the height of the point relative to the peak; values outside (0, 1] cannot
        // be accepted.
        v = v * s.c + 1.0f - std::fabs(s.xm - x) / s.p1;
        if (v > 1.0f || v <= 0.0f) continue;
        ix = static_cast<int>(x);
      } else if (u <= s.p3) {
        ix = static_cast<int>(s.xl + std::log(v) / s.xll);
        if (ix < 0) continue;
        v *= (u - s.p2) * s.xll;
      } else {
        ix = static_cast<int>(s.xr - std::log(v) / s.xlr);
        if (ix > n) continue;
        v *= (u - s.p3) * s.xlr;
      }
      int kk = std::abs(ix - m);
      // The product is used close to the mode, where it is short, and far out, where the normal
      // bounds do not serve. The squeeze below is reached only when npq exceeds 44.
      if (kk <= 20 || static_cast<float>(kk) >= s.npq / 2.0f - 1.0f) {
        // Explicit evaluation of f(ix) / f(m).
        float f = 1.0f;
        float r = s.p / s.q;
        float g = (fn + 1.0f) * r;
        if (m < ix) {
          for (int i = m + 1; i <= ix; ++i) f *= g / static_cast<float>(i) - r;
        } else if (m > ix) {
          for (int i = ix + 1; i <= m; ++i) f /= g / static_cast<float>(i) - r;
        }
        if (v <= f) break;
        continue;
      }
      // Squeeze with the normal bounds, then Stirling's formula.
      float fk = static_cast<float>(kk);
      float amaxp = (fk / s.npq) * ((fk * (fk / 3.0f + 0.625f) + 0.16666667f) / s.npq + 0.5f);
      float ynorm = -fk * fk / (2.0f * s.npq);
      float alv = std::log(v);
      // The log ratio lies within amaxp of ynorm, so only values of alv inside that band need
      // Stirling's formula.
      if (alv < ynorm - amaxp) break;
      if (alv > ynorm + amaxp) continue;
      float x1 = static_cast<float>(ix + 1);
      float f1 = static_cast<float>(m + 1);
      float z = fn + 1.0f - static_cast<float>(m);
      float w = fn - static_cast<float>(ix) + 1.0f;
      auto stirling = [](float y) {
        float y2 = y * y;
        return (13860.0f - (462.0f - (132.0f - (99.0f - 140.0f / y2) / y2) / y2) / y2) / y /
               166320.0f;
      };
      float bound = s.xm * std::log(f1 / x1) + (fn - static_cast<float>(m) + 0.5f) * std::log(z / w) +
                    static_cast<float>(ix - m) * std::log(w * s.p / (x1 * s.q)) + stirling(f1) +
                    stirling(z) + stirling(x1) + stirling(w);
      if (alv - bound > 0.0f) continue;
      break;
    }
  }
  k = p > 0.5f ? n - ix : ix;
}

void Random_Neg_Binomial(float sk, float p, int& k) {
  Random_Error.clear();
  if (sk <= 0.0f || p <= 0.0f || p >= 1.0f) {
    Random_Error.set("impermissible distribution parameter values");
    return;
  }
  float x = 0.0f;
  float st = sk;
  // Large p makes the inversion below long, so whole units of sk are drawn as geometric counts.
  // For sk = 2.5 two are summed and 0.5 is left to invert.
  if (p > 0.7f) {
    // Sum of geometric deviates for the whole part of sk.
    float lp = std::log(p);
    int whole = static_cast<int>(sk);
    for (int i = 1; i <= whole; ++i)
      x += static_cast<float>(static_cast<int>(std::log(positive_uniform()) / lp));
    st -= static_cast<float>(whole);
  }
  // Beyond this the starting probability (1 - p)^st would drop below tiny. For p = 0.5 the limit
  // is about 126.
  if (st > -vsmall_exp / std::log(1.0f - p)) {
    Random_Error.set(" P Is Too Large For This Value Of Sk");
    return;
  }
  float y = std::pow(1.0f - p, st);
  float g = st;
  float s = 0.0f;
  float r = Uniform_Random();
  // For sk = 2 and p = 0.5 the probabilities start 0.25, 0.25; r = 0.4 leaves 0.15 after the first
  // and gives 1. A remaining st of 0 has y = 1 and adds nothing.
  while (y <= r) {
    r -= y;
    s += 1.0f;
    y *= p * g / s;
    g += 1.0f;
  }
  k = static_cast<int>(x + s + 0.5f);
}

// Fisher-Yates shuffle of 0 to n - 1 from the last place down; order needs room for n entries. At
// i = 5 a uniform of 0.5 gives j = 3 and swaps the fifth and third entries.
void Random_Order(std::span<int> order, int n) {
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int i = n; i >= 2; --i) {
    int j = 1 + static_cast<int>(static_cast<float>(i) * Uniform_Random());
    if (j < i) std::swap(order[i - 1], order[j - 1]);
  }
}

void Seed_Random_Generator(std::istream& in, std::ostream& out) {
  const int k = Random_Seed_Size();
  out << " Enter " << std::setw(2) << k << " integers for random no. seeds: " << '\n';
  out.flush();
  std::vector<int> seed;
  std::string line;
  // Seeds may be spread over several lines and separated by blanks or commas; fields after the
  // last needed one are ignored.
  while (static_cast<int>(seed.size()) < k && std::getline(in, line)) {
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream fields(line);
    std::string field;
    while (static_cast<int>(seed.size()) < k && fields >> field) {
      std::size_t used = 0;
      long long value = 0;
      bool ok = true;
      try {
        value = std::stoll(field, &used);
      } catch (...) {
        ok = false;
      }
      // Comparing used with the field length rejects trailing characters such as "12x", which the
      // conversion alone would read as 12.
      if (!ok || used != field.size() || value < INT_MIN || value > INT_MAX) {
        Random_Error.set("Seed_Random_Generator: \"" + field + "\" is not an integer seed");
        return;
      }
      seed.push_back(static_cast<int>(value));
    }
  }
  if (static_cast<int>(seed.size()) < k) {
    Random_Error.set("Seed_Random_Generator: " + std::to_string(k) +
                     " integer seeds were expected, " + std::to_string(seed.size()) +
                     " were read");
    return;
  }
  out << " Random no. seeds: ";
  for (int i = 0; i < k; ++i) {
    if (i > 0 && i % 7 == 0) out << '\n';
    out << std::setw(10) << seed[i];
  }
  out << '\n';
  // The engine is seeded only after all values have been read, so any error above leaves its
  // sequence undisturbed.
  Put_Random_Seed(seed);
}

}  // namespace orbelin::math
