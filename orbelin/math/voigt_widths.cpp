/*
 * Splits a pseudo-Voigt width and mixing into Gaussian and Lorentzian widths, either by closed
 * polynomials in the shape factor phi or by solving two equations in turn. The second way finds
 * the ratio HL/H first and needs it to solve for HG. Both solves use the root finder at the end.
 */
#include "orbelin/math/voigt_widths.h"

#include <algorithm>
#include <cmath>

namespace orbelin::math {

namespace {

constexpr float kL0 = 0.63661975f;  // 2/pi

}  // namespace

void Voigt_Widths_From_PV(float h, float eta, float& hg, float& hl) {
  const float phi = 2.0f * (eta / 3.14159265f + (1.0f - eta) / 2.1289341f);
  const float beta = h / phi;
  // For eta from 0 to 1, phi falls from about 0.939 to 2/pi. Returning here keeps the square root
  // below from a negative argument.
  if (phi < kL0) {
    hg = 2.0f * beta / 2.1289341f;
    hl = 0.0f;
    return;
  }
  const float bg = beta * (0.642f + 1.4187f * std::sqrt(phi - kL0) - 2.2043f * phi + 1.8706f * phi * phi);
  const float bl = beta * (2.0207f - 0.4803f * phi - 1.7756f * phi * phi);
  hg = 2.0f * bg / 2.1289341f;
  hl = bl * kL0;
}

bool Voigt_Widths_By_TCH_Inversion(float H, float eta, float& HG, float& HL) {
  if (H < 1e-6f || eta > 1 || eta < 1e-6f) return false;
  bool bracketed = false;
  // The cubic's coefficients add up to 1, so the function is eta at 0 and eta - 1 at 1: an
  // accepted eta brackets the root.
  const float q = Brent_Root([eta](float x) { return eta - (1.36603f * x - 0.47719f * x * x + 0.11116f * x * x * x); },
                             0, 1, 1e-6f, bracketed);
  const float hl = H * q;
  HL = hl;
  HG = Brent_Root(
      [H, hl](float g) {
        const float g2 = g * g, l2 = hl * hl;
        // The sum is the fifth power of the total width. At g = 0 it gives hl, at g = H at least
        // H, so the root lies between.
        const float sum = g2 * g2 * g + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * g * l2 + 4.47163f * g2 * l2 * hl +
                          0.07842f * g * l2 * l2 + l2 * l2 * hl;
        return H - std::pow(sum, 0.2f);
      },
      0, H, 1e-6f, bracketed);
  return true;
}

float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed) {
  constexpr float EPS = 3e-8f;
  float a = x1, b = x2, fa = f(a), fb = f(b);
  bracketed = !((fa > 0 && fb > 0) || (fa < 0 && fb < 0));
  // Starting with c = b makes the first pass move c to the other end, x1.
  float c = b, fc = fb, d = 0, e = 0;
  for (int evaluations = 0;;) {
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    // Keeps b the best estimate, with c across the root.
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b, b = c, c = a;
      fa = fb, fb = fc, fc = fa;
    }
    const float tol1 = 2 * EPS * std::fabs(b) + 0.5f * tol;
    const float xm = 0.5f * (c - b);
    if (std::fabs(xm) < tol1 || std::fabs(fb) < EPS) return b;
    if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
      const float s = fb / fa;
      float p, q;
      // Two distinct points allow only a secant step; three allow inverse quadratic interpolation.
      if (std::fabs(a - c) < EPS) {
        p = 2 * xm * s;
        q = 1 - s;
      } else {
        q = fa / fc;
        const float r = fb / fc;
        p = s * (2 * xm * q * (q - r) - (b - a) * (r - 1));
        q = (q - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q;
      p = std::fabs(p);
      // Interpolation is kept only if it stays within three quarters of the way to c and under
      // half the step before last; otherwise the interval is bisected.
      if (2 * p < std::min(3 * xm * q - std::fabs(tol1 * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = xm;
        e = d;
      }
    } else {
      d = xm;
      e = d;
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol1 ? d : std::copysign(tol1, xm);
    fb = f(b);
    if (++evaluations >= 100) return b;
  }
}

}  // namespace orbelin::math
