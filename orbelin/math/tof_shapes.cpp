#include "orbelin/math/tof_shapes.h"

#include <cmath>
#include <cstdint>
#include <complex>

#include "orbelin/math/peak_shapes.h"

namespace orbelin::math {

namespace {

constexpr double kVarPerH2 = 0.18033688011112042;  // sigma² = H²/(8 ln 2)
constexpr double kDVarDH = 0.36067376022224085;    // dsigma²/dH = kDVarDH·H
constexpr double kTwoOverSqrtPi = 1.128379167096;
constexpr double kMinusTwoOverPi = -0.6366197723675814;
constexpr double kEnergyConstant = 81.799;  // neutron E·lambda², meV·A²

// exp(v)·erfc(z) of a decaying exponential of coefficient k convolved with
// the Gaussian, its slope S = -(2/sqrt(pi))·exp(v - z²) and the derivatives
// of D by k, delta and sigma².  v - z² = -delta²/(2 sigma²) whatever k is:
// formed so, the slope neither underflows nor cancels, and from
// z = kScaledErfcFrom on D is exp(v - z²)·erfcx(z), which also keeps the
// derivatives' near-cancelling terms z·D and S/2 accurate.
struct Decay {
  double D, S, dk, ddelta, dvar;
};

Decay decay_term(double k, double delta, double var, double w) {
  Decay t{};
  const double v = 0.5 * k * (k * var - 2.0 * delta);
  const double z = (k * var - delta) / w;
  const double gauss = -delta * delta / (2.0 * var);
  t.D = detail::Exp_Erfc_Product(v, z, gauss);
  t.S = -kTwoOverSqrtPi * std::exp(gauss);
  t.dk = w * (z * t.D + 0.5 * t.S);
  t.ddelta = -k * t.D - t.S / w;
  t.dvar = 0.5 * k * k * t.D + t.S * (k * var + delta) / (w * w * w);
  return t;
}

// Lorentzian term of a decaying exponential k: -(2/pi)·Im W(p) with
// p = -k·delta + i·k·H/2, and its derivatives by k, delta and H from
// dW/dp = W(p) - 1/p.
struct Lorentz {
  double L, dk, ddelta, dH;
};

std::complex<double> lorentz_argument(double k, double delta, double H) { return {-k * delta, 0.5 * k * H}; }

// W = exp(p)·E1(p) at p = lorentz_argument(k, delta, H).
Lorentz lorentz_term(double k, double delta, double H, std::complex<double> W) {
  const std::complex<double> p = lorentz_argument(k, delta, H);
  const std::complex<double> dP = kMinusTwoOverPi * (W - 1.0 / p);
  Lorentz t{};
  t.L = kMinusTwoOverPi * W.imag();
  t.dk = -delta * dP.imag() + 0.5 * H * dP.real();
  t.ddelta = -k * dP.imag();
  t.dH = 0.5 * k * dP.real();
  return t;
}

}  // namespace

void Prof_TOF_Btb(float delta, float alpha, float beta, float H, float eta, float& value,
                  std::array<float, 6>* deriv) {
  if (deriv == nullptr) {
    value =
        static_cast<float>(detail::Tof_Btb_Dp(delta, alpha, beta, H, eta, TOF_Lorentzian, nullptr));
    return;
  }
  std::array<double, 6> d{};
  value = static_cast<float>(detail::Tof_Btb_Dp(delta, alpha, beta, H, eta, TOF_Lorentzian, &d));
  for (std::size_t i = 0; i < d.size(); ++i) (*deriv)[i] = static_cast<float>(d[i]);
}

void Prof_TOF_Moderator(float delta, float lambda1, float alpha, float beta, float H, float eta,
                        float kappa, float lambda2, float& value, std::array<float, 7>* deriv) {
  const double lambda = static_cast<double>(lambda1) * lambda2;
  if (deriv == nullptr) {
    value = static_cast<float>(detail::Tof_Moderator_Dp(delta, lambda, alpha, beta, H, eta, kappa,
                                                        TOF_Lorentzian, nullptr));
    return;
  }
  std::array<double, 7> d{};
  value = static_cast<float>(
      detail::Tof_Moderator_Dp(delta, lambda, alpha, beta, H, eta, kappa, TOF_Lorentzian, &d));
  for (std::size_t i = 0; i < d.size(); ++i) (*deriv)[i] = static_cast<float>(d[i]);
}

namespace detail {

Btb_Reflection Tof_Btb_Setup(double alpha, double beta, double H, double eta) {
  Btb_Reflection c;
  c.g = Btb_Gauss_Setup(alpha, beta, H * H * kVarPerH2);
  c.H = H;
  c.eta = eta;
  c.half_H = 0.5 * H;
  c.half_alpha_H = 0.5 * alpha * H;
  c.half_beta_H = 0.5 * beta * H;
  c.alpha2 = alpha * alpha;
  c.beta2 = beta * beta;
  c.two_over_alpha2 = 2.0 / c.alpha2;
  c.two_over_beta2 = 2.0 / c.beta2;
  c.two_over_w3 = 2.0 / (c.g.w * c.g.w * c.g.w);
  c.var_H = kVarPerH2 * H;
  c.inv_dvar_dH = 1.0 / (kDVarDH * H);
  return c;
}

namespace {

// The back-to-back shape at delta from its Gaussian part g and, with the
// Lorentzian part, W = {exp(p) E1(p), exp(q) E1(q)} in parts.
double btb_finish(const Btb_Reflection& c, double delta, const Btb_Gauss_Terms& g, bool lorentzian,
                  const double (&W)[4], std::array<double, 6>* deriv) {
  const double alpha = c.g.alpha, beta = c.g.beta, eta = c.eta;
  const double N = g.N;
  const double G = g.G;

  std::complex<double> Pp, Pq;
  double L = 0.0;
  double value = G;
  if (lorentzian) {
    Pp = kMinusTwoOverPi * std::complex<double>(W[0], W[1]);
    Pq = kMinusTwoOverPi * std::complex<double>(W[2], W[3]);
    L = N * (Pp.imag() + Pq.imag());
    value = (1.0 - eta) * G + eta * L;
  }
  if (deriv == nullptr) return value;

  double gA = 0, gB = 0, gD = 0, gH = 0;
  if (G > static_cast<double>(1.0e-30f)) {
    // The two slopes are one number (R = S), so the slope term of the
    // derivative by delta, (R - S)/w, is 0.
    gA = N * ((g.y * g.E + 0.5 * g.R) * g.w + G * c.two_over_alpha2);
    gB = N * ((g.z * g.M + 0.5 * g.S) * g.w + G * c.two_over_beta2);
    gD = N * (alpha * g.E - beta * g.M);
    gH = c.var_H * N *
         (c.alpha2 * g.E + c.beta2 * g.M +
          ((c.g.alpha_sigma2 - delta) * g.R + (delta + c.g.beta_sigma2) * g.S) * c.two_over_w3);
  }
  std::array<double, 6>& d = *deriv;
  if (lorentzian) {
    // The 1/p parts of dW/dp vanish for alpha and beta and cancel between
    // p and q for delta and H.
    const double lA = N * (delta * Pp.imag() + c.half_H * Pp.real() + L * c.two_over_alpha2);
    const double lB = N * (-delta * Pq.imag() + c.half_H * Pq.real() + L * c.two_over_beta2);
    const double lD = N * (alpha * Pp.imag() - beta * Pq.imag());
    const double lH = 0.5 * N * (alpha * Pp.real() + beta * Pq.real());
    d[0] = (1.0 - eta) * gA + eta * lA;
    d[1] = (1.0 - eta) * gB + eta * lB;
    d[2] = (1.0 - eta) * gD + eta * lD;
    d[4] = (1.0 - eta) * gH + eta * lH;
    d[5] = L - G;
  } else {
    d[0] = gA;
    d[1] = gB;
    d[2] = gD;
    d[4] = gH;
    d[5] = 0.0;
  }
  d[3] = d[4] * c.inv_dvar_dH;
  return value;
}

// btb_finish of two points with their derivatives and the same Lorentzian
// switch, one in each lane of a 128-bit register: the same operations lane
// by lane (no fused multiply-add), so the same numbers.
typedef double Two_Lanes __attribute__((vector_size(16)));
typedef std::int64_t Two_Mask __attribute__((vector_size(16)));

void btb_finish_two(const Btb_Reflection& c1, double delta1, const Btb_Gauss_Terms& g1, const double (&W1)[4],
                    std::array<double, 6>& d1, const Btb_Reflection& c2, double delta2, const Btb_Gauss_Terms& g2,
                    const double (&W2)[4], std::array<double, 6>& d2, bool lorentzian, double (&value)[2]) {
  const auto two = [](double a, double b) { return Two_Lanes{a, b}; };
  const Two_Lanes alpha = two(c1.g.alpha, c2.g.alpha), beta = two(c1.g.beta, c2.g.beta), eta = two(c1.eta, c2.eta);
  const Two_Lanes delta = two(delta1, delta2);
  const Two_Lanes N = two(g1.N, g2.N), G = two(g1.G, g2.G);
  const Two_Lanes one_eta = 1.0 - eta;
  // The Gaussian part's derivatives where G exceeds 1e-30, else 0.
  const Two_Mask big = G > static_cast<double>(1.0e-30f);
  const Two_Lanes zero = {0.0, 0.0};
  const auto keep = [&](Two_Lanes v) { return big ? v : zero; };
  const Two_Lanes E = two(g1.E, g2.E), M = two(g1.M, g2.M), R = two(g1.R, g2.R), S = two(g1.S, g2.S);
  const Two_Lanes w = two(g1.w, g2.w);
  const Two_Lanes gA = keep(N * ((two(g1.y, g2.y) * E + 0.5 * R) * w + G * two(c1.two_over_alpha2, c2.two_over_alpha2)));
  const Two_Lanes gB = keep(N * ((two(g1.z, g2.z) * M + 0.5 * S) * w + G * two(c1.two_over_beta2, c2.two_over_beta2)));
  const Two_Lanes gD = keep(N * (alpha * E - beta * M));
  const Two_Lanes gH =
      keep(two(c1.var_H, c2.var_H) * N *
           (two(c1.alpha2, c2.alpha2) * E + two(c1.beta2, c2.beta2) * M +
            ((two(c1.g.alpha_sigma2, c2.g.alpha_sigma2) - delta) * R + (delta + two(c1.g.beta_sigma2, c2.g.beta_sigma2)) * S) *
                two(c1.two_over_w3, c2.two_over_w3)));
  Two_Lanes v, dA, dB, dD, dH, dE;
  if (lorentzian) {
    const Two_Lanes Ppr = kMinusTwoOverPi * two(W1[0], W2[0]), Ppi = kMinusTwoOverPi * two(W1[1], W2[1]);
    const Two_Lanes Pqr = kMinusTwoOverPi * two(W1[2], W2[2]), Pqi = kMinusTwoOverPi * two(W1[3], W2[3]);
    const Two_Lanes L = N * (Ppi + Pqi);
    v = one_eta * G + eta * L;
    const Two_Lanes half_H = two(c1.half_H, c2.half_H);
    const Two_Lanes lA = N * (delta * Ppi + half_H * Ppr + L * two(c1.two_over_alpha2, c2.two_over_alpha2));
    const Two_Lanes lB = N * (-delta * Pqi + half_H * Pqr + L * two(c1.two_over_beta2, c2.two_over_beta2));
    const Two_Lanes lD = N * (alpha * Ppi - beta * Pqi);
    const Two_Lanes lH = 0.5 * N * (alpha * Ppr + beta * Pqr);
    dA = one_eta * gA + eta * lA;
    dB = one_eta * gB + eta * lB;
    dD = one_eta * gD + eta * lD;
    dH = one_eta * gH + eta * lH;
    dE = L - G;
  } else {
    v = G;
    dA = gA;
    dB = gB;
    dD = gD;
    dH = gH;
    dE = zero;
  }
  const Two_Lanes dS = dH * two(c1.inv_dvar_dH, c2.inv_dvar_dH);
  value[0] = v[0];
  value[1] = v[1];
  d1 = {dA[0], dB[0], dD[0], dS[0], dH[0], dE[0]};
  d2 = {dA[1], dB[1], dD[1], dS[1], dH[1], dE[1]};
}

}  // namespace

double Tof_Btb_At(const Btb_Reflection& c, double delta, bool lorentzian, std::array<double, 6>* deriv) {
  const Btb_Gauss_Terms g = Btb_Gauss_Part(c.g, delta, deriv != nullptr);
  double W[4] = {0.0, 0.0, 0.0, 0.0};
  if (lorentzian) Exp_E1_Pair_Parts(c.g.alpha * delta, c.half_alpha_H, -c.g.beta * delta, c.half_beta_H, W);
  return btb_finish(c, delta, g, lorentzian, W, deriv);
}

void Tof_Btb_At_Two(const Btb_Reflection& c1, double delta1, bool lorentzian1, std::array<double, 6>* deriv1,
                    const Btb_Reflection& c2, double delta2, bool lorentzian2, std::array<double, 6>* deriv2,
                    double (&value)[2]) {
  // The Lorentzian parts first: their chain of dependent operations is the
  // longer, and the Gaussian parts' work can fill its waits.
  double W1[4] = {0.0, 0.0, 0.0, 0.0}, W2[4] = {0.0, 0.0, 0.0, 0.0};
  if (lorentzian1 && lorentzian2) {
    Exp_E1_Quad_Parts({c1.g.alpha * delta1, c1.half_alpha_H, -c1.g.beta * delta1, c1.half_beta_H,
                       c2.g.alpha * delta2, c2.half_alpha_H, -c2.g.beta * delta2, c2.half_beta_H},
                      W1, W2);
  } else {
    if (lorentzian1) Exp_E1_Pair_Parts(c1.g.alpha * delta1, c1.half_alpha_H, -c1.g.beta * delta1, c1.half_beta_H, W1);
    if (lorentzian2) Exp_E1_Pair_Parts(c2.g.alpha * delta2, c2.half_alpha_H, -c2.g.beta * delta2, c2.half_beta_H, W2);
  }
  Btb_Gauss_Terms g1, g2;
  Btb_Gauss_Part_Two(c1.g, delta1, deriv1 != nullptr, g1, c2.g, delta2, deriv2 != nullptr, g2);
  if (deriv1 != nullptr && deriv2 != nullptr && lorentzian1 == lorentzian2) {
    btb_finish_two(c1, delta1, g1, W1, *deriv1, c2, delta2, g2, W2, *deriv2, lorentzian1, value);
    return;
  }
  value[0] = btb_finish(c1, delta1, g1, lorentzian1, W1, deriv1);
  value[1] = btb_finish(c2, delta2, g2, lorentzian2, W2, deriv2);
}

double Tof_Btb_Dp(double delta, double alpha, double beta, double H, double eta, bool lorentzian,
                  std::array<double, 6>* deriv) {
  return Tof_Btb_At(Tof_Btb_Setup(alpha, beta, H, eta), delta, lorentzian, deriv);
}

double Tof_Moderator_Dp(double delta, double lambda, double alpha, double beta, double H,
                        double eta, double kappa, bool lorentzian, std::array<double, 7>* deriv) {
  const double var = H * H * kVarPerH2;
  const double w = std::sqrt(2.0 * var);
  const double R = std::exp(-kEnergyConstant / (kappa * lambda * lambda));

  // t²·exp(-alpha·t) as the second difference in alpha with a step of 5 %.
  const std::array<double, 4> k = {0.95 * alpha, 1.05 * alpha, alpha, beta};
  const double dm = k[0] - beta, dp = k[1] - beta, d0 = alpha - beta;
  const double cB0 = 0.005 * alpha * alpha * beta / (dm * d0 * dp);  // cB / R
  const std::array<double, 4> c = {1.0 - R * k[0] / dm, 1.0 - R * k[1] / dp,
                                   -2.0 * (1.0 - R * alpha / d0), R * cB0};

  std::array<Decay, 4> D{};
  double Gm = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    D[i] = decay_term(k[i], delta, var, w);
    Gm += c[i] * D[i].D;
  }
  std::array<Lorentz, 4> Lt{};
  double Lm = 0.0;
  if (lorentzian) {
    std::array<std::complex<double>, 4> W;
    for (std::size_t i = 0; i < 4; i += 2)
      Exp_E1_Complex_Pair(lorentz_argument(k[i], delta, H), lorentz_argument(k[i + 1], delta, H), W[i], W[i + 1]);
    for (std::size_t i = 0; i < 4; ++i) {
      Lt[i] = lorentz_term(k[i], delta, H, W[i]);
      Lm += c[i] * Lt[i].L;
    }
  }
  const double K = 99.75 * alpha;  // unit area of the pulse
  const double value = lorentzian ? K * ((1.0 - eta) * Gm + eta * Lm) : K * Gm;
  if (deriv == nullptr) return value;

  // Derivatives of the coefficients by alpha, beta and R.
  const std::array<double, 4> c_a = {0.95 * R * beta / (dm * dm), 1.05 * R * beta / (dp * dp),
                                     -2.0 * R * beta / (d0 * d0),
                                     c[3] * (2.0 / alpha - 0.95 / dm - 1.0 / d0 - 1.05 / dp)};
  const std::array<double, 4> c_b = {-R * k[0] / (dm * dm), -R * k[1] / (dp * dp),
                                     2.0 * R * alpha / (d0 * d0),
                                     c[3] * (1.0 / beta + 1.0 / dm + 1.0 / d0 + 1.0 / dp)};
  const std::array<double, 4> c_r = {-k[0] / dm, -k[1] / dp, 2.0 * alpha / d0, cB0};
  // dk/dalpha of the four exponentials (beta's is by beta).
  const std::array<double, 4> k_a = {0.95, 1.05, 1.0, 0.0};

  // Sums of one part: by alpha, beta, delta, H, R.
  struct Part {
    double a = 0, b = 0, delta = 0, H = 0, r = 0;
  };
  Part g, l;
  if (Gm > 1.0e-35) {
    for (std::size_t i = 0; i < 4; ++i) {
      g.a += c_a[i] * D[i].D + c[i] * k_a[i] * D[i].dk;
      g.b += c_b[i] * D[i].D;
      g.delta += c[i] * D[i].ddelta;
      g.H += c[i] * D[i].dvar;
      g.r += c_r[i] * D[i].D;
    }
    g.b += c[3] * D[3].dk;
    g.H *= kDVarDH * H;
  }
  if (lorentzian) {
    for (std::size_t i = 0; i < 4; ++i) {
      l.a += c_a[i] * Lt[i].L + c[i] * k_a[i] * Lt[i].dk;
      l.b += c_b[i] * Lt[i].L;
      l.delta += c[i] * Lt[i].ddelta;
      l.H += c[i] * Lt[i].dH;
      l.r += c_r[i] * Lt[i].L;
    }
    l.b += c[3] * Lt[3].dk;
  }
  const double fg = lorentzian ? 1.0 - eta : 1.0;
  const double fl = lorentzian ? eta : 0.0;
  auto mix = [&](double gv, double lv) { return K * (fg * gv + fl * lv); };
  const double dR_dkappa = R * kEnergyConstant / (kappa * kappa * lambda * lambda);

  std::array<double, 7>& d = *deriv;
  d[0] = value / alpha + mix(g.a, l.a);
  d[1] = mix(g.b, l.b);
  d[2] = mix(g.delta, l.delta);
  d[4] = mix(g.H, l.H);
  d[3] = d[4] / (kDVarDH * H);
  d[5] = lorentzian ? K * (Lm - Gm) : 0.0;
  d[6] = mix(g.r, l.r) * dR_dkappa;
  return value;
}

}  // namespace detail
}  // namespace orbelin::math
