/*
 * Computes a multiplicative intensity correction for one reflection, with its derivatives, and
 * folds both into the running factor and the derivative array. PO_CW, PO_TOF and PO_Energy each
 * set the kind, collect parameters from the model, turn directions into squared cosines, and hand
 * the filled inputs to Evaluate_Correction, which works on those numbers alone. A fault it reports
 * stops the program; otherwise apply stores the result. The derivatives passed between these steps
 * are relative, (1/corr) dcorr/dparameter, so each factor of the product can be differentiated
 * without knowing the others.
 */
#include "engine/data/preferred_orientation.h"

#include <cmath>

#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/run_context.h"

namespace engine::data {

using model::Param_Slot;
using model::Pattern_Record;
using model::Phase_Pattern_Record;
using model::Phase_Record;

namespace {

constexpr double half_pi_squared = 2.4674013;  // (pi/2)^2

// T^(-3/2) from one reciprocal square root.
inline double inv_pow15(double T) {
  const double x = 1.0 / std::sqrt(T);
  return x * x * x;
}

// The March-Dollase term M = T^(-3/2) with T = r^2 c + |1 - c|/r, and dM/dr.
inline double md_term(double r, double c, double& dM) {
  // c is a squared cosine, so s is the squared sine; the absolute value absorbs a c that rounding
  // has pushed slightly above 1. At r = 1, T = c + (1 - c) = 1 and the term is 1 for every
  // direction, meaning no texture. r has to be positive, because both T and its derivative divide
  // by it.
  const double s = std::fabs(1.0 - c);
  const double T = r * r * c + s / r;
  const double m = inv_pow15(T);
  dM = -1.5 * m / T * (2.0 * r * c - s / (r * r));
  return m;
}

// Mean of the March-Dollase terms over the vectors, with the mean of dM/dr.
double md_mean(double r, const double* c, int n, double& dmean) {
  double m = 0.0, d = 0.0;
  for (int k = 0; k < n; ++k) {
    double dk;
    m += md_term(r, c[k], dk);
    d += dk;
  }
  dmean = d / n;
  return m / n;
}

// The same with every term averaged over the azimuth steps of the Wright
// model.
double mdw_mean(double r, const double* c, int n, double s2, int steps, double& dmean) {
  double m = 0.0, d = 0.0;
  const double two_pi = 6.283185307179586;
  for (int k = 0; k < n; ++k) {
    // The squared cosine at azimuth phi is a + b sin^2(phi). When s2 is 1, b vanishes and the mean
    // reduces to that of md_mean.
    const double a = c[k] * s2;
    const double b = std::fabs(1.0 - c[k]) * std::fabs(1.0 - s2);
    double mk = 0.0, dk = 0.0;
    // Steps run from 1 to steps, so the full turn is counted once and angle 0 is not repeated;
    // with 4 steps sin^2 takes the values 1, 0, 1, 0. The division by steps below needs at least
    // one step, which Evaluate_Correction checks beforehand.
    for (int step = 1; step <= steps; ++step) {
      const double sp = std::sin(step * two_pi / steps);
      double dt;
      mk += md_term(r, b * sp * sp + a, dt);
      dk += dt;
    }
    m += mk / steps;
    d += dk / steps;
  }
  dmean = d / n;
  return m / n;
}

// The exponential model on the squared cosine c.
double exponential_po(double G1, double G2, double c, double tiny, double& dG1, double& dG2) {
  double t;
  // As c goes to 0 the quotient (1 - c)/c diverges while the angle tends to pi/2, so the limit is
  // used directly.
  if (std::fabs(c) < tiny) {
    t = half_pi_squared;
  } else {
    // (1 - c)/c is the squared tangent of the angle to the direction, so t is that angle squared.
    // For c = 0.5 the tangent is 1, the angle pi/4 and t about 0.617.
    const double a = std::atan(std::sqrt(std::fabs((1.0 - c) / c)));
    t = a * a;
  }
  const double e = std::exp(G1 * t);
  const double po = G2 + (1.0 - G2) * e;
  // Both derivatives are divided by po to make them relative. At G1 = 0, e is 1 and po is 1
  // whatever G2 is, so dG2 is 0 there while dG1 can still be non-zero.
  dG1 = (1.0 - G2) * t * e / po;
  dG2 = (1.0 - e) / po;
  return po;
}

// Preferred-orientation factor by the model; false with the fault set when
// the operation does not support it.
bool po_factor(const Correction_Inputs& in, Correction_Result& r) {
  const bool energy = in.kind == Correction_Kind::energy;
  const bool tof = in.kind == Correction_Kind::time_of_flight;
  switch (in.Nor) {
    case model::nor::Rietveld_Toraya:
      r.PO = exponential_po(in.G1, in.G2, in.c_H, energy ? 1.0e-7 : 1.0e-8, r.dG1, r.dG2);
      return true;
    case model::nor::Modified_March: {
      double dmean;
      // For the energy kind fill_directions sets only c_H, so the mean is taken over that single
      // value; the other kinds average over the symmetry equivalents.
      const double mbar = energy ? md_mean(in.G1, &in.c_H, 1, dmean)
                                 : md_mean(in.G1, in.c_eq.data(), in.n_eq, dmean);
      r.PO = in.G2 + (1.0 - in.G2) * mbar;
      r.dG1 = (1.0 - in.G2) * dmean / r.PO;
      r.dG2 = (1.0 - mbar) / r.PO;
      return true;
    }
    case model::nor::March_Dollase_Multiaxial:
    case model::nor::March_Dollase_Numeric: {
      if (energy) {
        r.fault =
            in.Nor == model::nor::March_Dollase_Multiaxial ? Correction_Fault::model_not_available : Correction_Fault::illegal_nori;
        return false;
      }
      if (in.Nor == model::nor::March_Dollase_Numeric && tof) {
        r.fault = Correction_Fault::illegal_nori_tof;
        return false;
      }
      const int na = in.naxes;
      std::array<double, Max_PO_Axes> mbar{}, dmean{};
      double f_last = 1.0;
      // Only the first na - 1 fractions are independent; the last is what remains to make the sum
      // 1. With two axes and f[0] = 0.3, the second axis gets 0.7, and the value held in f[1] is
      // not used.
      for (int i = 0; i + 1 < na; ++i) f_last -= in.f[static_cast<std::size_t>(i)];
      double po = 0.0;
      for (int i = 0; i < na; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        mbar[ui] = in.Nor == model::nor::March_Dollase_Multiaxial ? md_mean(in.r[ui], in.c_axis[ui].data(), in.n_eq, dmean[ui])
                               : mdw_mean(in.r[ui], in.c_axis[ui].data(), in.n_eq, in.sin2_theta,
                                          in.NOrstp, dmean[ui]);
        const double fi = i + 1 < na ? in.f[ui] : f_last;
        po += fi * mbar[ui];
      }
      r.PO = po;
      for (int i = 0; i < na; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const double fi = i + 1 < na ? in.f[ui] : f_last;
        r.dr[ui] = fi * dmean[ui] / po;
        // Raising one fraction lowers the last one by the same amount, so the derivative is the
        // difference of the two axis means. The last axis has no fraction derivative of its own.
        if (i + 1 < na) r.df[ui] = (mbar[ui] - mbar[static_cast<std::size_t>(na - 1)]) / po;
      }
      return true;
    }
    default:
      r.fault = Correction_Fault::illegal_nori;
      return false;
  }
}

// Absorption of a time-of-flight reflection and its relative derivatives.
double tof_absorption(const Correction_Inputs& in, double& d1, double& d2) {
  // Clearing both first matters because only case 1 uses ABSCOR2, and the default case leaves
  // absorption at 1 with no derivatives.
  d1 = d2 = 0.0;
  const Cylinder_Coefs& k = in.cylinder;
  const double lambda = in.lambda;
  switch (in.Iabscor) {
    case 1: {
      const double x = in.ABSCOR1 * lambda + in.ABSCOR2;
      double A, rel;
      // Near x = 0 the closed form is a ratio of two vanishing numbers, so small x, along with
      // zero and negative x, takes the series instead. At x = 0 it gives A = 1 and rel = -1.
      if (x > 0.001) {
        A = (1.0 - std::exp(-2.0 * x)) / (2.0 * x);
        rel = (std::exp(-2.0 * x) / A - 1.0) / x;
      } else {
        A = 1.0 - x + 2.0 * x * x / 3.0;
        rel = (4.0 * x / 3.0 - 1.0) / A;
      }
      // x is linear in both parameters, with dx/dABSCOR1 = lambda and dx/dABSCOR2 = 1, so one
      // relative slope serves both.
      d1 = lambda * rel;
      d2 = rel;
      return A;
    }
    case 2: {
      const double x = in.ABSCOR1 * lambda;
      d1 = -lambda * (k.a0 + 2.0 * k.a1 * x);
      return std::exp(-(k.a0 * x + k.a1 * x * x));
    }
    case 3:
      d1 = -lambda;
      return std::exp(-in.ABSCOR1 * lambda);
    case 4: {
      const double x = in.ABSCOR1 * lambda;
      // A quartic exponent covers x below 3 and a power law the rest. At x = 3, u is 1 and A
      // equals P, so P is the value at the join; as u grows, a positive exponent e brings A
      // towards Ainf.
      if (x < 3.0) {
        d1 = -lambda * (k.c0 + x * (2.0 * k.c1 + x * (3.0 * k.c2 + x * 4.0 * k.c3)));
        return std::exp(-x * (k.c0 + x * (k.c1 + x * (k.c2 + x * k.c3))));
      }
      const double u = 1.0 + (x - 3.0) * k.q;
      const double A = k.Ainf + (k.P - k.Ainf) / std::pow(u, k.e);
      d1 = -lambda * k.q * k.e * (k.P - k.Ainf) / (std::pow(u, k.e + 1.0) * A);
      return A;
    }
    default:
      return 1.0;
  }
}

// Extinction of a time-of-flight reflection and (1/E) dE/dExtinc; at
// Extinc 0 the factor is 1 and its derivative -x/(2 Extinc), which lets a
// parameter started at 0 move.
double tof_extinction(const Correction_Inputs& in, double& dE) {
  dE = 0.0;
  // A negative Extinc switches extinction off, and PO_TOF relies on this by leaving FF, V and s2b
  // unfilled in that case. Writing the volume test as a negation also rejects a NaN.
  if (in.Extinc < 0.0 || !(in.V > 0.0)) return 1.0;
  const double lv = in.lambda / in.V;
  const double dx = in.FF * lv * lv;  // dx/dExtinc
  const double x = in.Extinc * dx;
  const double Eb = 1.0 / std::sqrt(1.0 + x);
  const double dEb = -0.5 * Eb / (1.0 + x);
  double El, dEl;
  // El uses a power series below x = 1 and an expansion in 1/x from there on, since each is useful
  // only on its own side. For x = 0.5 the series gives 1 - 0.25 + 0.0625 - 0.013 = 0.7995. dEl is
  // the term-by-term derivative of the branch taken, so a change to a coefficient must be made in
  // both.
  if (x < 1.0) {
    El = 1.0 - x / 2.0 + x * x / 4.0 - 5.0 / 48.0 * x * x * x;
    dEl = -0.5 + x / 2.0 - 0.3125 * x * x;
  } else {
    constexpr double a = 1.0 / 8.0, b = 3.0 / 128.0, c = 15.0 / 1024.0;
    const double k = std::sqrt(2.0 / 3.141592653589793);
    const double rx = 1.0 / std::sqrt(x);
    const double poly = 1.0 - a / x - b / (x * x) - c / (x * x * x);
    const double dpoly = a / (x * x) + 2.0 * b / (x * x * x) + 3.0 * c / (x * x * x * x);
    El = k * rx * poly;
    dEl = k * (-0.5 * rx / x * poly + rx * dpoly);
  }
  // s2b weights the two forms: 1 leaves only Eb, 0 only El. Multiplying by dx converts the slope
  // in x to one in Extinc, and dividing by E makes it relative.
  const double E = Eb * in.s2b + El * (1.0 - in.s2b);
  dE = (dEb * in.s2b + dEl * (1.0 - in.s2b)) * dx / E;
  return E;
}

}  // namespace

// Multiplies the factors that apply to the kind. On a fault it returns early, before corr is
// computed, so the caller has to test fault before using anything else.
Correction_Result Evaluate_Correction(const Correction_Inputs& in, bool derivatives) {
  Correction_Result r;
  const bool energy = in.kind == Correction_Kind::energy;
  // Orientation is skipped only when both parameters are zero and neither is refined. A refined
  // parameter sitting at zero must still go through the model, or its derivative would be missing
  // and it could not move. Outside the energy kind the multiaxial models are evaluated regardless,
  // because their parameters are held per axis and not in G1 and G2.
  const bool no_po = std::fabs(in.G1) < 1.0e-7 && !in.G1_refined && std::fabs(in.G2) < 1.0e-7 &&
                     !in.G2_refined && (energy || in.Nor < model::nor::March_Dollase_Multiaxial);
  if (!no_po) {
    r.po_evaluated = true;
    // Energy and time-of-flight are left out of this test because po_factor refuses this model for
    // them with a fault of their own.
    if (in.Nor == model::nor::March_Dollase_Numeric && !energy && in.kind != Correction_Kind::time_of_flight && in.NOrstp < 1) {
      r.fault = Correction_Fault::no_integration_steps;
      return r;
    }
    if (!po_factor(in, r)) return r;
  }
  if (derivatives) {
    // When orientation is skipped, po_factor has not looked at Nor, so an unsupported model is
    // caught here, but only if derivatives are wanted.
    const bool known = energy ? (in.Nor == model::nor::Rietveld_Toraya || in.Nor == model::nor::Modified_March) : (in.Nor >= 0 && in.Nor <= model::nor::March_Dollase_Numeric);
    if (!known) {
      r.fault = Correction_Fault::model_not_available;
      return r;
    }
  }
  // The logarithm of this exponential is linear in Bov, which makes its relative derivative simply
  // -2 s2.
  const double OT = std::exp(-2.0 * in.Bov * in.s2);
  r.dBov = -2.0 * in.s2;
  switch (in.kind) {
    case Correction_Kind::constant_wavelength: {
      double SR = 1.0;
      if (in.microabsorption) {
        // sin_theta must be positive here, since x divides by its square root.
        const double rs = std::sqrt(in.sin_theta);
        const double x = in.Tau / rs;
        SR = 1.0 - in.P0 - in.Cp * x * (1.0 - x);
        r.dP0 = -1.0 / SR;
        r.dCp = -x * (1.0 - x) / SR;
        r.dTau = -in.Cp * (1.0 - 2.0 * x) / rs / SR;
      }
      double K = 1.0;
      // Only the second wavelength is scaled by the intensity ratio; for any other w, K stays 1
      // and no ratio derivative is set.
      if (in.w == 2) {
        K = in.Ratio;
        r.dRatio = 1.0 / in.Ratio;
      }
      r.corr = OT * r.PO * SR * K;
      break;
    }
    case Correction_Kind::time_of_flight: {
      const double A = tof_absorption(in, r.dABSCOR1, r.dABSCOR2);
      const double E = tof_extinction(in, r.dExtinc);
      r.corr = A * r.PO * OT * E;
      break;
    }
    case Correction_Kind::energy:
      r.corr = OT * r.PO;
      break;
  }
  return r;
}

// Squared cosine between K and P, as (K.G.P)^2 / (q2 P.G.P), where q2 is the squared length of K
// in the same metric. With a unit metric, K = (1,1,0), P = (1,0,0) and q2 = 2, it is 1/2. A zero
// direction or zero q2 gives 0 instead of a division by zero.
double Direction_Cos2(const Vec3F& K, const Vec3F& P, const Mat3F& G, double q2) {
  double kgp = 0.0, pgp = 0.0;
  for (int i = 0; i < 3; ++i) {
    // Only the upper triangle is read. Its off-diagonal elements hold the doubled cross terms of
    // the quadratic form, so the mixed product is halved, while for i == j the half cancels
    // against two equal products.
    for (int j = i; j < 3; ++j) {
      const double m = G[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      const double ki = K[static_cast<std::size_t>(i)], kj = K[static_cast<std::size_t>(j)];
      const double pi = P[static_cast<std::size_t>(i)], pj = P[static_cast<std::size_t>(j)];
      kgp += m * (ki * pj + kj * pi) / 2.0;
      pgp += m * (i == j ? pi * pi : pi * pj);
    }
  }
  const double den = q2 * pgp;
  return den > 0.0 ? kgp * kgp / den : 0.0;
}

namespace {

// G P of the direction (full symmetric metric) and P^T G P.
struct Direction {
  double gp[3];
  double pgp;
};

// Halving the off-diagonal elements restores the symmetric matrix from the quadratic-form layout.
// Forming G P once lets cos2 be called for many equivalents at the cost of one dot product each.
Direction direction(const Vec3F& P, const Mat3F& G) {
  const double g11 = G[0][0], g22 = G[1][1], g33 = G[2][2];
  const double g12 = G[0][1] / 2.0, g13 = G[0][2] / 2.0, g23 = G[1][2] / 2.0;
  Direction d;
  d.gp[0] = g11 * P[0] + g12 * P[1] + g13 * P[2];
  d.gp[1] = g12 * P[0] + g22 * P[1] + g23 * P[2];
  d.gp[2] = g13 * P[0] + g23 * P[1] + g33 * P[2];
  d.pgp = P[0] * d.gp[0] + P[1] * d.gp[1] + P[2] * d.gp[2];
  return d;
}

// Same result as Direction_Cos2, for a direction already multiplied by the metric. All equivalents
// of a reflection can share one q2, because symmetry operations preserve length.
inline double cos2(const double k[3], const Direction& d, double q2) {
  const double kgp = k[0] * d.gp[0] + k[1] * d.gp[1] + k[2] * d.gp[2];
  const double den = q2 * d.pgp;
  return den > 0.0 ? kgp * kgp / den : 0.0;
}

// The vectors R^T H of the first N operators of the phase's group (N the
// reduced count times the centrosymmetry code, twice the reduced count
// when that is 0), at most Max_Equivalents.
int equivalents(const Phase_Record& ph, const Vec3F& H,
                std::array<std::array<double, 3>, Max_Equivalents>& K) {
  const auto& spg = ph.Spg;
  int n = spg.Num_Ops * spg.Centre_Code;
  // A group of 4 reduced operators gives 8 vectors for centre code 2 or 0, and 4 for code 1.
  if (n == 0) n = 2 * spg.Num_Ops;
  n = std::min({n, static_cast<int>(spg.Sym_Op.size()), Max_Equivalents});
  // With no operators the reflection stands for itself, which keeps the count at least 1 for the
  // means that divide by it.
  if (n <= 0) {
    K[0] = {H[0], H[1], H[2]};
    return 1;
  }
  for (int k = 0; k < n; ++k) {
    const auto& R = spg.Sym_Op[static_cast<std::size_t>(k)].Rot;
    auto& v = K[static_cast<std::size_t>(k)];
    for (int c = 0; c < 3; ++c)
      v[static_cast<std::size_t>(c)] =
          static_cast<double>(H[0]) * R[0][static_cast<std::size_t>(c)] +
          static_cast<double>(H[1]) * R[1][static_cast<std::size_t>(c)] +
          static_cast<double>(H[2]) * R[2][static_cast<std::size_t>(c)];
  }
  return n;
}

bool refined(const Param_Slot& s) { return s.number != 0; }

// The squared cosines the pattern's model needs.
void fill_directions(Run_Context& rc, int p, int j, float q2, const Vec3F& H, const Mat3F& G,
                     Correction_Inputs& in) {
  const Phase_Pattern_Record& pp = rc.Model.phase_pattern(j, p);
  const Vec3F P{pp.Pr1, pp.Pr2, pp.Pr3};
  const bool energy = in.kind == Correction_Kind::energy;
  // These cases need one angle only, so the equivalents are not generated. in.kind and in.Nor
  // decide the path and must be set before the call.
  if (in.Nor == model::nor::Rietveld_Toraya || energy) {
    const Direction d = direction(P, G);
    const double h[3] = {H[0], H[1], H[2]};
    in.c_H = cos2(h, d, q2);
    return;
  }
  std::array<std::array<double, 3>, Max_Equivalents> K;
  in.n_eq = equivalents(rc.Model.phase(j), H, K);
  if (in.Nor == model::nor::Modified_March) {
    const Direction d = direction(P, G);
    for (int k = 0; k < in.n_eq; ++k)
      in.c_eq[static_cast<std::size_t>(k)] = cos2(K[static_cast<std::size_t>(k)].data(), d, q2);
    return;
  }
  // The count is limited by both the stored axes and the fixed arrays of the inputs, so the loops
  // over naxes here, in po_factor and in apply stay in bounds.
  in.naxes = std::min(pp.naxes, std::min(static_cast<int>(pp.PO_Axes.size()), Max_PO_Axes));
  in.NOrstp = pp.N_Int_steps;
  for (int i = 0; i < in.naxes; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    const auto& ax = pp.PO_Axes[ui].Hkl_Q;
    const Direction d = direction(Vec3F{ax[0], ax[1], ax[2]}, G);
    // Each axis owns two consecutive slots, r then fraction; apply uses the same numbering when it
    // adds derivatives.
    in.r[ui] = pp.value(model::Phase_Slot::PO_Axes + 2 * i);
    in.f[ui] = pp.value(model::Phase_Slot::PO_Axes + (2 * i + 1));
    for (int k = 0; k < in.n_eq; ++k)
      in.c_axis[ui][static_cast<std::size_t>(k)] =
          cos2(K[static_cast<std::size_t>(k)].data(), d, q2);
  }
}

// Has to run before fill_directions, which reads the Nor set here.
void gather_common(Run_Context& rc, int p, int j, float s2, Correction_Inputs& in) {
  const Phase_Pattern_Record& pp = rc.Model.phase_pattern(j, p);
  in.Nor = rc.Model.pattern(p).Nor;
  in.G1 = pp.slot(model::Phase_Slot::Pref1).value;
  in.G2 = pp.slot(model::Phase_Slot::Pref2).value;
  in.G1_refined = refined(pp.slot(model::Phase_Slot::Pref1));
  in.G2_refined = refined(pp.slot(model::Phase_Slot::Pref2));
  in.Bov = pp.slot(model::Phase_Slot::Bov).value;
  in.s2 = s2;
}

// Shows the message for the fault, then ends the program. Callers carry on to apply right after
// their fault test, so they depend on this not returning.
[[noreturn]] void stop_for(Run_Context& rc, Correction_Fault f) {
  switch (f) {
    case Correction_Fault::illegal_nori_tof:
      run::Stop_Warning_Box(rc, " Illegal value of NORI for TOF ", 1);
      break;
    case Correction_Fault::model_not_available:
      run::Stop_Warning_Box(rc, " P.Orient. Model not available ", 1);
      break;
    case Correction_Fault::no_integration_steps:
      run::Stop_Warning_Box(
          rc, " The March-Dollase-Wright model needs at least one integration step (NOrstp) ", 1);
      break;
    default:
      run::Stop_Warning_Box(rc, " Illegal value of NORI  ", 1);
      break;
  }
  run::Stop_Program(rc);
}

// Stores CORR, scales the factor and adds the derivatives of the refined
// parameters that enter the correction.
void apply(Run_Context& rc, int p, int n, int j, const Correction_Inputs& in,
           const Correction_Result& r, float& factor, int derivatives) {
  auto& A = rc.Arrays;
  // Rounded once, so that the stored CORR, the factor and the derivatives all use the identical
  // value.
  const float corr = static_cast<float>(r.corr);
  A.CORR(static_cast<std::size_t>(n), static_cast<std::size_t>(p)) = corr;
  factor *= corr;
  const int npar = rc.Model.NPARAM;
  if (derivatives == 0 || npar < 1) return;
  const int last = std::min(npar, static_cast<int>(A.DERIV.data.size()));
  // Product rule, first half: existing derivatives belong to the factor before correction and are
  // scaled by corr. This must precede the additions below, which already use the corrected factor.
  // With factor 10, corr 0.8, a derivative of 2 and d = -0.5, the result is 1.6 + 8 * (-0.5) =
  // -2.4.
  for (int i = 1; i <= last; ++i) A.DERIV(i) *= corr;
  const double F = factor;
  const bool decoded = rc.Model.Codewords_Decoded;
  auto add = [&](const Param_Slot& s, double d) {
    // Numbers below 1 mark slots that are not refined, and numbers past last have no place in
    // DERIV. Slots sharing a number accumulate, each weighted by its code once the codewords are
    // decoded.
    if (s.number < 1 || s.number > last || d == 0.0) return;
    const double mult = decoded ? s.code : 1.0;
    A.DERIV(s.number) += static_cast<float>(F * d * mult);
  };
  const Pattern_Record& pat = rc.Model.pattern(p);
  const Phase_Pattern_Record& pp = rc.Model.phase_pattern(j, p);
  add(pp.slot(model::Phase_Slot::Bov), r.dBov);
  if (r.po_evaluated) {
    if (in.Nor <= model::nor::Modified_March) {
      add(pp.slot(model::Phase_Slot::Pref1), r.dG1);
      add(pp.slot(model::Phase_Slot::Pref2), r.dG2);
    } else {
      for (int i = 0; i < in.naxes; ++i) {
        add(pp.slot(model::Phase_Slot::PO_Axes + 2 * i), r.dr[static_cast<std::size_t>(i)]);
        if (i + 1 < in.naxes) add(pp.slot(model::Phase_Slot::PO_Axes + (2 * i + 1)), r.df[static_cast<std::size_t>(i)]);
      }
    }
  }
  switch (in.kind) {
    case Correction_Kind::constant_wavelength:
      add(pat.slot(model::Pattern_Slot::Lambda_rat), r.dRatio);
      if (in.microabsorption) {
        add(pat.slot(model::Pattern_Slot::P0_mabs), r.dP0);
        add(pat.slot(model::Pattern_Slot::Cp_mabs), r.dCp);
        add(pat.slot(model::Pattern_Slot::Tau_mabs), r.dTau);
      }
      break;
    case Correction_Kind::time_of_flight:
      // For time-of-flight these slots carry the absorption and extinction parameters, matching
      // what PO_TOF reads from them.
      add(pp.slot(model::Phase_Slot::S_L), r.dABSCOR1);
      add(pp.slot(model::Phase_Slot::D_L), r.dABSCOR2);
      add(pp.slot(model::Phase_Slot::Shape1), r.dExtinc);
      break;
    case Correction_Kind::energy:
      break;
  }
}

// The cell volume from the reciprocal metric in quadratic-form layout.
double volume_from_metric(const Mat3F& G) {
  const double g11 = G[0][0], g22 = G[1][1], g33 = G[2][2];
  const double g12 = G[0][1] / 2.0, g13 = G[0][2] / 2.0, g23 = G[1][2] / 2.0;
  const double det =
      g11 * (g22 * g33 - g23 * g23) - g12 * (g12 * g33 - g23 * g13) + g13 * (g12 * g23 - g22 * g13);
  // The determinant of the reciprocal metric is 1/V^2. An orthogonal cell with edges of 10 has
  // diagonal elements 0.01, a determinant of 1e-6 and so V = 1000. A determinant that is not
  // positive yields 1.
  return det > 0.0 ? 1.0 / std::sqrt(det) : 1.0;
}

}  // namespace

// Constant-wavelength entry: beyond orientation and the Bov term it supplies microabsorption and
// the wavelength ratio. factor is updated in place, so a second call for the same reflection would
// apply the correction twice.
void PO_CW(Run_Context& rc, int p, int w, int n, int j, float q2, float s2, const Vec3F& H,
           const Mat3F& G, float sin_theta, float& factor, int derivatives) {
  Correction_Inputs in;
  in.kind = Correction_Kind::constant_wavelength;
  gather_common(rc, p, j, s2, in);
  const Pattern_Record& pat = rc.Model.pattern(p);
  fill_directions(rc, p, j, q2, H, G, in);
  in.sin2_theta = static_cast<double>(sin_theta) * sin_theta;
  // Microabsorption needs three things together: a MORE code of 1 or 3, one of the listed
  // geometries, and an X-ray job. Otherwise its parameters are still copied but have no effect.
  in.microabsorption = (pat.MORE == 1 || pat.MORE == 3) &&
                       (pat.Ilo == model::ilo::Bragg_Brentano || pat.Ilo == model::ilo::Synchrotron || pat.Ilo == model::ilo::No_Lorentz_Polarisation || pat.Ilo == model::ilo::Debye_Scherrer) &&
                       (pat.Job == model::job::X_Ray || pat.Job == model::job::X_Ray_Calculation);
  in.P0 = pat.slot(model::Pattern_Slot::P0_mabs).value;
  in.Cp = pat.slot(model::Pattern_Slot::Cp_mabs).value;
  in.Tau = pat.slot(model::Pattern_Slot::Tau_mabs).value;
  in.sin_theta = sin_theta;
  in.w = w;
  in.Ratio = pat.Ratio;
  const Correction_Result r = Evaluate_Correction(in, derivatives != 0);
  if (r.fault != Correction_Fault::none) stop_for(rc, r.fault);
  apply(rc, p, n, j, in, r, factor, derivatives);
}

void PO_TOF(Run_Context& rc, int p, int n, int j, float q2, float s2, const Vec3F& H,
            const Mat3F& G, float& factor, int derivatives) {
  Correction_Inputs in;
  in.kind = Correction_Kind::time_of_flight;
  gather_common(rc, p, j, s2, in);
  const Pattern_Record& pat = rc.Model.pattern(p);
  const Phase_Pattern_Record& pp = rc.Model.phase_pattern(j, p);
  fill_directions(rc, p, j, q2, H, G, in);
  const double B = pat.slot(model::Pattern_Slot::TOF_2Theta).value;
  const auto un = static_cast<std::size_t>(n), upat = static_cast<std::size_t>(p);
  // Bragg's law, lambda = 2 d sin(theta), with B in the place of 2 sin(theta). It follows that
  // B^2/4 below is sin^2(theta): B = 2 gives s2b = 1, where only the Eb form of extinction counts.
  in.lambda = B * rc.Arrays.REFS(un, model::Refs_Column::Spacing, upat);
  in.Iabscor = pat.Iabscor;
  in.ABSCOR1 = pp.slot(model::Phase_Slot::S_L).value;
  in.ABSCOR2 = pp.slot(model::Phase_Slot::D_L).value;
  // Only absorption models 2 and 4 read the cylinder coefficients, so they are fetched for those
  // alone.
  if (in.Iabscor == 2 || in.Iabscor == 4) in.cylinder = Pattern_Cylinder_Coefs(rc, p);
  in.Extinc = pp.slot(model::Phase_Slot::Shape1).value;
  if (in.Extinc >= 0.0) {
    in.FF = rc.Arrays.FF(un, upat);
    in.V = volume_from_metric(G);
    in.s2b = B * B / 4.0;
  }
  const Correction_Result r = Evaluate_Correction(in, derivatives != 0);
  if (r.fault != Correction_Fault::none) stop_for(rc, r.fault);
  apply(rc, p, n, j, in, r, factor, derivatives);
}

// Energy-dispersive entry: only orientation and the Bov term apply, and orientation is judged from
// the reflection's own indices without its equivalents.
void PO_Energy(Run_Context& rc, int p, int n, int j, float q2, float s2, const Vec3F& H,
               const Mat3F& G, float& factor, int derivatives) {
  Correction_Inputs in;
  in.kind = Correction_Kind::energy;
  gather_common(rc, p, j, s2, in);
  fill_directions(rc, p, j, q2, H, G, in);
  const Correction_Result r = Evaluate_Correction(in, derivatives != 0);
  if (r.fault != Correction_Fault::none) stop_for(rc, r.fault);
  apply(rc, p, n, j, in, r, factor, derivatives);
}

}  // namespace engine::data
