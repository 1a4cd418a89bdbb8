/*
 * Loads tabulated points into work data held by the run context and fits them with a sum of
 * exponentials in x = s^2. Fit_Load_Points has to come first: the residual, the gradient and the
 * minimiser take the points and the number of terms from that shared state, and a later load
 * replaces it. Fit_Minimise uses the residual to accept steps and the gradient to choose
 * directions, and changes P in place. Fit_Species_Coefficients runs the whole chain and stores the
 * outcome in a species record.
 */
#include "engine/structure_factors/gaussian_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::structure_factors {

namespace {

struct Fit_Work {
  std::vector<double> x, y;
  int n = 0, m = 0;  // free parameters and terms
};

Fit_Work& work(run::Run_Context& rc) { return rc.State<Fit_Work>(); }

double model(const Fit_Work& w, const Fit_Params& P, double x) {
  double v = 0.0;
  for (int k = 0; k < w.m; ++k)
    v += P[static_cast<std::size_t>(2 * k)] * std::exp(-P[static_cast<std::size_t>(2 * k + 1)] * x);
  return v;
}

double dot(const Fit_Params& a, const Fit_Params& b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(i)];
  return s;
}

}  // namespace

void Fit_Load_Points(run::Run_Context& rc, std::span<const double> s, std::span<const double> f) {
  Fit_Work& w = work(rc);
  const std::size_t n = std::min(s.size(), f.size());
  w.x.resize(n);
  w.y.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    w.x[i] = s[i] * s[i];
    w.y[i] = f[i];
  }
  // Four points give n = 4 and m = 2; one point gives n = 1 and m = 1, a term whose exponent is
  // not free; twelve points give n = 9 and m = 5.
  w.n = std::min<int>(static_cast<int>(n), 9);
  w.m = (w.n + 1) / 2;
}

double Fit_Residual_Sum(run::Run_Context& rc, const Fit_Params& P) {
  const Fit_Work& w = work(rc);
  double F = 0.0;
  for (std::size_t i = 0; i < w.x.size(); ++i) {
    const double r = w.y[i] - model(w, P, w.x[i]);
    F += r * r;
  }
  return F;
}

Fit_Params Fit_Gradient(run::Run_Context& rc, const Fit_Params& P) {
  const Fit_Work& w = work(rc);
  Fit_Params G{};
  for (std::size_t i = 0; i < w.x.size(); ++i) {
    const double r = w.y[i] - model(w, P, w.x[i]);
    for (int k = 0; k < w.m; ++k) {
      const auto a = static_cast<std::size_t>(2 * k), b = a + 1;
      const double e = std::exp(-P[b] * w.x[i]);
      G[a] += -2.0 * r * e;
      G[b] += 2.0 * r * P[a] * w.x[i] * e;
    }
  }
  // For odd n the loop above also fills the slot of the last term's exponent. Clearing it keeps
  // that exponent out of the search directions, so the minimiser can run with npar = 10 even when
  // fewer parameters are free.
  for (int k = w.n; k < 10; ++k) G[static_cast<std::size_t>(k)] = 0.0;
  return G;
}

void Fit_Minimise(run::Run_Context& rc, Fit_Params& P, int iterations, int npar) {
  if (iterations <= 0) return;
  npar = std::clamp(npar, 1, 10);
  const auto N = static_cast<std::size_t>(npar);
  std::array<std::array<double, 10>, 10> H{};
  auto reset = [&] {
    for (std::size_t i = 0; i < 10; ++i)
      for (std::size_t j = 0; j < 10; ++j) H[i][j] = i == j ? 1.0 : 0.0;
  };
  reset();
  bool fresh = true;  // H is the identity
  double F0 = Fit_Residual_Sum(rc, P);
  Fit_Params G0 = Fit_Gradient(rc, P);
  for (int it = 0; it < iterations; ++it) {
    Fit_Params d{};
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j) d[i] -= H[i][j] * G0[j];
    double g0 = dot(d, G0, npar);
    // The negated comparison also catches a NaN slope, which g0 >= 0.0 would let through.
    if (!(g0 < 0.0)) {  // not a descent direction: start again from the gradient
      reset();
      fresh = true;
      for (std::size_t i = 0; i < N; ++i) d[i] = -G0[i];
      g0 = dot(d, G0, npar);
      if (!(g0 < 0.0)) return;  // at a stationary point
    }
    // With F0 = 3 and g0 = -12 the trial step is 0.5; the cap of 1 is the full quasi-Newton step.
    const double lambda = std::min(1.0, std::abs(2.0 * F0 / g0));
    auto at = [&](double t) {
      Fit_Params q = P;
      for (std::size_t i = 0; i < N; ++i) q[i] += t * d[i];
      return q;
    };
    const Fit_Params P1 = at(lambda);
    const double F1 = Fit_Residual_Sum(rc, P1);
    const double g1 = dot(d, Fit_Gradient(rc, P1), npar);
    // Davidon's cubic interpolation along d.
    const double z = 3.0 * std::abs(F0 - F1) / lambda + g0 + g1;
    const double disc = z * z - g0 * g1;
    double t = lambda;
    if (disc >= 0.0) {
      const double w = std::sqrt(disc);
      const double den = g1 - g0 + 2.0 * w;
      if (den != 0.0) t = lambda * (1.0 - (g1 + w - z) / den);
    }
    // The interpolated step may be zero, negative or not finite; the trial step lambda then takes
    // its place.
    if (!(t > 0.0) || !std::isfinite(t)) t = lambda;
    Fit_Params Pn = at(t);
    double Fn = Fit_Residual_Sum(rc, Pn);
    // The step must lower F: shorten it until it does.
    for (int h = 0; h < 60 && !(Fn < F0); ++h) {
      t *= 0.5;
      Pn = at(t);
      Fn = Fit_Residual_Sum(rc, Pn);
    }
    if (!(Fn < F0)) {
      // No lower point along d: once more along the gradient, then stop.
      if (fresh) return;
      // The direction came from an updated H, so the next pass retries from the unchanged P along
      // the plain gradient. This uses up one of the iterations.
      reset();
      fresh = true;
      continue;
    }
    fresh = false;
    const Fit_Params Gn = Fit_Gradient(rc, Pn);
    Fit_Params p{}, q{}, Hq{};
    for (std::size_t i = 0; i < N; ++i) {
      p[i] = Pn[i] - P[i];
      q[i] = Gn[i] - G0[i];
    }
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j) Hq[i] += H[i][j] * q[j];
    const double pq = dot(p, q, npar), qHq = dot(q, Hq, npar);
    // The update divides by both products, and H stays positive definite only for positive
    // curvature p.q. Otherwise H goes back to the identity.
    if (pq > 0.0 && qHq > 0.0) {
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < N; ++j) H[i][j] += p[i] * p[j] / pq - Hq[i] * Hq[j] / qHq;
    } else {
      reset();
      fresh = true;
    }
    // P and G0 move on only now because p and q above need their old values.
    P = Pn;
    F0 = Fn;
    G0 = Gn;
  }
}

void Fit_Species_Coefficients(run::Run_Context& rc, int sp, int ipat, std::span<const double> s,
                              std::span<const double> f) {
  Fit_Load_Points(rc, s, f);
  const Fit_Work& w = work(rc);
  Fit_Params P{};
  for (int k = 0; k < w.n; ++k) P[static_cast<std::size_t>(k)] = k + 1;
  Fit_Minimise(rc, P, 3, 10);
  if (std::abs(P[2]) <= 1.0e-10) P[2] = -1.0e-6;
  // The range is tested after the fit, so a species number outside it leaves the record alone but
  // the work data loaded.
  if (sp < 1 || sp > model::N_SPE) return;
  model::Species_Record& r = rc.Model.pattern(ipat).Species[static_cast<std::size_t>(sp - 1)];
  for (std::size_t i = 0; i < 9; ++i) r.Coef[i] = static_cast<float>(P[i]);
  // At x = 0 each exponential is 1, so f(0) is the sum of the amplitudes and the constant,
  // including a replaced P[2].
  r.Coef[9] = static_cast<float>(P[0] + P[2] + P[4] + P[6] + P[8]);
}

}  // namespace engine::structure_factors
