/*
 * Projects unit vectors on the first atom of a site into basis functions of each irrep, keeps an
 * independent set, rescales it and hands it to the report writer. Site_Basis_Functions takes each
 * irrep present through Project_Basis, Scale_Basis and Write_Irrep_Output in that order, because
 * the report needs the scaled functions and their constants. The steps share the run: run.Gk and
 * run.Site must already describe the group of k and the site in question.
 */
#include "tools/somneth/basis_functions.h"

#include <cmath>
#include <ostream>

#include "orbelin/math/svd.h"
#include "orbelin/math/tolerance.h"
#include "tools/somneth/basis_report.h"
#include "tools/somneth/layout.h"

namespace tools::somneth {

namespace {

namespace m = orbelin::math;
using Cf = std::complex<float>;
using Cd = std::complex<double>;

constexpr double two_pi = 2.0 * 3.14159265358979323846;

}  // namespace

// Tries the 3 d^2 projections in the order a, b, alpha, 12 of them for d = 2. A candidate is
// tested against the functions kept so far, so the earlier one of a dependent pair survives and
// the order of the loops decides which functions are reported.
Irrep_Basis Project_Basis(Somneth_Run& run, int nu) {
  const Gk_Irreps& gk = run.Gk;
  const Site_Analysis& sa = run.Site;
  const int na = sa.N_Atoms, n3 = 3 * na;
  const int d = gk.Irrep_Dims[static_cast<std::size_t>(nu)];
  const std::vector<Irrep_Matrix>& mats = gk.Matrix[static_cast<std::size_t>(nu)];
  Irrep_Basis basis;
  basis.N_Atoms = na;
  m::Init_Err_Math();
  // When the irrep occurs 3 d times (a general position), its 3 d^2
  // projections span a space of that dimension and are independent: every
  // non-null one is kept without the test.
  const bool all_independent =
      !run.Model.Full_Group_Irreps && run.Site.N_Mag[static_cast<std::size_t>(nu)] * d == 3 * d * d;
  std::vector<Cd> candidate(static_cast<std::size_t>(n3));
  for (int a = 0; a < d; ++a)
    for (int b = 0; b < d; ++b)
      for (int alpha = 0; alpha < 3; ++alpha) {
        // The buffer is shared by all projections and summed into, so it has to start from zero
        // each time.
        std::fill(candidate.begin(), candidate.end(), Cd(0.0));
        for (int g = 0; g < gk.N_Gk_Ops; ++g) {
          const Irrep_Matrix& mat = mats[static_cast<std::size_t>(g)];
          const int j = sa.Image_Atom[sa.at(g, 0)];
          const float phase = sa.Return_Phase[sa.at(g, 0)] + mat.phase(a, b);
          // Phases are in turns. The minus sign conjugates the matrix element along with the
          // return phase: 0.25 turn gives the factor -i.
          const double ang = -two_pi * static_cast<double>(phase);
          const Cd e(static_cast<float>(std::cos(ang)), static_cast<float>(std::sin(ang)));
          const Mat3I& vm = sa.Vector_Matrix[static_cast<std::size_t>(g)];
          // Adds column alpha of the vector matrix to the three components of atom j; j = 2 and
          // beta = 1 address component 7. Several operators may take the first atom to the same j,
          // so the terms accumulate.
          for (int beta = 0; beta < 3; ++beta) {
            const float f = mat.mod(a, b) * static_cast<float>(vm[beta][alpha]);
            candidate[static_cast<std::size_t>(3 * j + beta)] += static_cast<double>(f) * e;
          }
        }
        // Components that are rounding noise of cancelling terms are zero
        // (with a positive sign, so that no "-0.0000" is written).
        for (Cd& z : candidate)
          z = Cd(std::fabs(z.real()) < 1.0e-6 ? 0.0 : z.real(), std::fabs(z.imag()) < 1.0e-6 ? 0.0 : z.imag());
        double s1 = 0.0, s2 = 0.0;
        for (const Cd& z : candidate) {
          s1 += std::abs(z);
          s2 += std::fabs(z.imag());
        }
        // The sums run over all 3N components. A projection whose total modulus is at most 0.002
        // is null.
        if (!(s1 > 0.002 || s2 > 0.002)) continue;
        const bool imaginary = s2 > 0.002;
        std::vector<Cf> single(static_cast<std::size_t>(n3));
        for (std::size_t i = 0; i < single.size(); ++i)
          single[i] = Cf(static_cast<float>(candidate[i].real()), static_cast<float>(candidate[i].imag()));
        // The first function has nothing to depend on and is kept untested.
        if (!basis.Functions.empty() && !all_independent) {
          // The stored functions as the columns of the matrix tested against
          // (3N rows): the decomposition then works on as many columns as
          // there are functions.  With 3N functions the space is full and the
          // reading of the matrix by rows gives the same answer.
          const int nb = basis.size();
          orbelin::Matrix<Cf> table(static_cast<std::size_t>(n3), static_cast<std::size_t>(nb));
          for (int r = 0; r < nb; ++r)
            for (int i = 0; i < n3; ++i)
              table(static_cast<std::size_t>(i), static_cast<std::size_t>(r)) =
                  basis.Functions[static_cast<std::size_t>(r)][static_cast<std::size_t>(i)];
          const bool dependent = m::Linear_DependentC(single, n3, table, n3, nb);
          // The error is printed and cleared, so that it is not reported again for the next
          // candidate.
          if (m::Math_Error) {
            run.console() << Pad(m::Math_Error.message, 150) << "\n";
            m::Init_Err_Math();
          }
          if (dependent) continue;
        }
        // Tested before the push: the 36th function is still accepted, a 37th stops the run.
        if (basis.size() >= Max_Basis_Functions)
          Capacity_Stop(run, "basis functions of one irrep", Max_Basis_Functions);
        // Functions and Is_Complex grow together; one index serves both.
        basis.Functions.push_back(std::move(single));
        basis.Is_Complex.push_back(imaginary);
      }
  return basis;
}

// The constants are gathered over all functions of the irrep, so one name can serve several of
// them. Functions that follow the one-sixth rule add none.
void Scale_Basis(Somneth_Run& run, Irrep_Basis& basis) {
  basis.Constants.clear();
  for (std::size_t r = 0; r < basis.Functions.size(); ++r) {
    std::vector<Cf>& f = basis.Functions[r];
    // Holds when six times every real and imaginary part is integral, as for 1/3 and 1/2, which
    // give 2 and 3.
    bool sixths = true;
    for (const Cf& z : f)
      if (!m::Integral_Value(6.0f * z.real()) || !m::Integral_Value(6.0f * z.imag())) sixths = false;
    if (sixths) {
      // Zero means none found yet. For (1/3, 1/2, 0) the divisor is 1/3 and the result (1, 1.5,
      // 0).
      float smallest = 0.0f;
      for (const Cf& z : f)
        for (float v : {std::fabs(z.real()), std::fabs(z.imag())})
          if (v > 0.02f && (smallest == 0.0f || v < smallest)) smallest = v;
      if (smallest > 0.0f)
        for (Cf& z : f) z = Cf(z.real() / smallest, z.imag() / smallest);
      continue;
    }
    // Starting from 1 leaves a function without a larger integral component unscaled.
    float big = 1.0f;
    for (const Cf& z : f) {
      if (m::Integral_Value(z.real())) big = std::max(big, std::fabs(z.real()));
      if (m::Integral_Value(z.imag())) big = std::max(big, std::fabs(z.imag()));
    }
    if (big > 1.0f)
      for (Cf& z : f) z = Cf(z.real() / big, z.imag() / big);
    // Signs are dropped and values closer than 0.001 share one constant: after 0.5, 0.5005 adds
    // nothing but 0.502 does.
    auto collect = [&](float v) {
      if (m::Integral_Value(v)) return;
      v = std::fabs(v);
      for (float c : basis.Constants)
        if (std::fabs(v - c) < 0.001f) return;
      if (static_cast<int>(basis.Constants.size()) >= Max_Real_Constants)
        Capacity_Stop(run, "real constants in the basis functions of one irrep", Max_Real_Constants);
      basis.Constants.push_back(v);
    };
    // All real parts go before the imaginary ones; this order fixes the index, and so the name, of
    // each constant.
    for (const Cf& z : f) collect(z.real());
    for (const Cf& z : f) collect(z.imag());
  }
}

void Site_Basis_Functions(Somneth_Run& run, int s) {
  // Has to live until the end of the function, as its destructor brings back the former tolerance.
  Tolerance_Scope tolerance(0.002f);
  Write_Site_Header(run, s);
  for (int nu = 0; nu < run.Gk.N_Irreps; ++nu) {
    if (run.Site.N_Mag[static_cast<std::size_t>(nu)] == 0) continue;
    Irrep_Basis basis = Project_Basis(run, nu);
    Scale_Basis(run, basis);
    Write_Irrep_Output(run, s, nu, basis);
  }
  Write_Site_Closing(run);
}

}  // namespace tools::somneth
