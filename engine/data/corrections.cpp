#include "engine/data/corrections.h"

#include <cmath>
#include <span>
#include <vector>

#include "engine/model/flag_codes.h"
#include "engine/run/run_context.h"
#include "orbelin/math/integer_vector.h"

namespace engine::data {

using model::Pattern_Record;

double Extinction_Mosaic(double A, const Extinction_Coefs& R, double B, double C, int model,
                         double* dEdB, double* dEdC) {
  const double f = 1.5 * B / R.R1;
  double h = 0.0, w = 0.0;
  if (C > 0.0) {
    if (model == 1) {
      h = 1.0 / std::sqrt(1.0 + f * f / (2.0 * C * C));
      w = f * h / (2.0 * C * C);
    } else if (model == 2) {
      h = 1.0 / (1.0 + f / (1.5 * C));
      w = 1.0 / (1.5 * C);
    }
  }
  // x / B is formed without dividing by B, so that B = 0 keeps its slope.
  const double x_over_b = R.R0 * A * h / R.R1;
  const double x = x_over_b * B;
  const double den = 1.0 + R.R3 * x;
  const double E = 1.0 / std::sqrt(1.0 + 2.0 * x + R.R2 * x * x / den);
  if (dEdB != nullptr || dEdC != nullptr) {
    const double D = -E * E * E * (1.0 + R.R2 * x * (1.0 + R.R3 * x / 2.0) / (den * den));
    if (dEdB != nullptr) *dEdB = D * x_over_b * (1.0 - f * h * w);
    if (dEdC != nullptr) *dEdC = C > 0.0 ? D * w * x * h * f / C : 0.0;
  }
  return E;
}

Cylinder_Coefs Cylinder_Absorption_Coefs(float s) {
  // The quadratic form (a0, a1) is written in sin^2(theta); so is the
  // polynomial and power form of the thick cylinder, whose coefficients
  // are functions of u = sin^2(theta) (with sin(theta) in their place the
  // factor is wrong by tens of per cent at muR = 2 and low angles).
  const float u = s * s;
  const float ru = std::sqrt(u);
  const float u4 = std::sqrt(ru);  // u^(1/4)
  const float u32 = u * ru;        // u^(3/2)
  const float u2 = u * u;
  Cylinder_Coefs k;
  k.a0 = 1.71133f - 0.0368f * u;
  k.a1 = -0.0927f - 0.375f * u;
  k.c0 = 1.697653f;
  k.c1 = (25.99978f - 0.01911f * u4) * std::exp(-0.024514f * u) - 26.0456f + 0.109561f * ru;
  k.c2 =
      (0.871081f * u32 - 0.2327f * u2 - 0.39499f) * u + 1.219077f * u32 - 0.02489f - 1.31268f * u2;
  k.c3 = 0.018167f * u + 0.003045f - 0.03305f * u2;
  k.P = (((0.1002088f - 0.0336778f * u) * u - 0.0877629f) * u + 0.11075504f) * u + 0.01433902f;
  k.q = (0.013869f - 0.01249f * u) * std::exp(3.27094f * u) +
        (13.77317f * u + 0.337894f) / std::pow(1.0f + 11.53544f * u, 1.555039f);
  k.e = 1.163198f - 0.13576f * ru + 1.933433f / std::pow(1.0f + 23.12967f * u, 1.686715f);
  k.Ainf = 0.00044365f - 0.004259f / std::pow(1.0f + 0.41051f * u, 148.4202f);
  return k;
}

namespace {

// The cylinder coefficients of every pattern of the job.
struct Cylinder_State {
  std::vector<Cylinder_Coefs> per_pattern;
};

Cylinder_Coefs& cylinder_slot(Run_Context& rc, int n) {
  auto& st = rc.State<Cylinder_State>().per_pattern;
  if (static_cast<int>(st.size()) < n) st.resize(static_cast<std::size_t>(n));
  return st[static_cast<std::size_t>(n - 1)];
}

// Linear interpolation in the table of the curve; the last row's value at
// or beyond the last abscissa (and for a one-row table), the first
// interval's line below the first.
float table_value(const model::Correction_Curve& c, float x) {
  const int m = std::min(c.Count, static_cast<int>(c.X.size()));
  if (m <= 0) return 1.0f;
  if (m == 1) return c.Y[0];
  const std::span<const float> xs(c.X.data(), static_cast<std::size_t>(m));
  int j = orbelin::math::Locate_Sorted(xs, m, x);
  if (j < 0) j = 0;
  if (j >= m - 1 || x >= c.X[static_cast<std::size_t>(m - 1)])
    return c.Y[static_cast<std::size_t>(m - 1)];
  const float x0 = c.X[static_cast<std::size_t>(j)], x1 = c.X[static_cast<std::size_t>(j + 1)];
  const float y0 = c.Y[static_cast<std::size_t>(j)], y1 = c.Y[static_cast<std::size_t>(j + 1)];
  if (x1 == x0) return y0;
  return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}

float polynomial_value(const model::Correction_Curve& c, float x) {
  const int m = std::min(c.Count, static_cast<int>(c.Y.size()));
  if (m <= 1) return c.Y[0];
  float v = 0.0f;
  for (int i = m - 1; i >= 0; --i) v = v * x + c.Y[static_cast<std::size_t>(i)];
  return v;
}

}  // namespace

void Cylinder_Absorption_Coefs(Run_Context& rc, int n, float s) {
  cylinder_slot(rc, n) = Cylinder_Absorption_Coefs(s);
}

const Cylinder_Coefs& Pattern_Cylinder_Coefs(Run_Context& rc, int n) {
  return cylinder_slot(rc, n);
}

float Correction_Curve(const Run_Context& rc, int n, float x) {
  const Pattern_Record& p = rc.Model.pattern(n);
  if (p.Cor == model::cor::Table) return table_value(p.Correction, x);
  return polynomial_value(p.Correction, x);
}

float Spectrum_Factor(const Run_Context& rc, int n, float x) {
  const Pattern_Record& p = rc.Model.pattern(n);
  if (p.Cor == model::cor::Table) return table_value(p.Correction, x);
  if (p.Correction.Poly) return polynomial_value(p.Correction, x);
  return 1.0f;
}

float Correction_Curve_Scaled(const Run_Context& rc, int n, float a, float x) {
  const float g9 = rc.Model.pattern(n).slot(model::Pattern_Slot::TOF_2Theta).value;
  const float a2 = a * a;
  return 0.5f * a2 * a2 * g9 * Spectrum_Factor(rc, n, x);
}

}  // namespace engine::data
