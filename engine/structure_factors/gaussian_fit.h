#pragma once
// A fit of tabulated points (s, f) of a scattering factor by a sum of at
// most five Gaussian terms, M(x) = sum over k = 1..m of P(2k-1)
// exp(-P(2k) x) with x = s^2, by a variable-metric (Davidon-Fletcher-Powell)
// minimisation of F(P) = sum of (f - M(s^2))^2 with its exact gradient.
// With N points, n = min(N, 9) parameters are free and m = (n + 1) / 2
// terms are used (for n odd the last term's exponent stays 0: a constant).
// The result goes into a species record in the X-ray layout: a1, b1, ...,
// a4, b4, c and f(0).  No calculation of a run calls it.
#include <array>
#include <span>

#include "engine/run/run_context.h"

namespace engine::structure_factors {

using Fit_Params = std::array<double, 10>;

// Loads the points into the fit's work data (the run's), fits from the
// start P(k) = k (k <= n) with three iterations and writes Species_Coef
// entries 1..10 of species sp (1..16) of pattern ipat; an a2 of magnitude
// at most 1e-10 is stored as -1e-6.
void Fit_Species_Coefficients(run::Run_Context& rc, int sp, int ipat, std::span<const double> s,
                              std::span<const double> f);

// Loads the points without fitting (the work data of the three operations
// below).
void Fit_Load_Points(run::Run_Context& rc, std::span<const double> s, std::span<const double> f);

// The objective at P.
double Fit_Residual_Sum(run::Run_Context& rc, const Fit_Params& P);
// Its gradient dF/dP at P (0 for the parameters beyond n).
Fit_Params Fit_Gradient(run::Run_Context& rc, const Fit_Params& P);
// Iterations of the minimisation over the first npar parameters from P.
void Fit_Minimise(run::Run_Context& rc, Fit_Params& P, int iterations, int npar = 10);

}  // namespace engine::structure_factors
