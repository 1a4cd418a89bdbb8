/*
 * Runs Levenberg-Marquardt fits on parameter records, with analytic or difference derivatives, and
 * on plain arrays with analytic derivatives. A record fit packs its free parameters into a vector
 * x; Run_Fit then calls the core, computes chi2, turns the factored Jacobian into standard
 * deviations and picks the closing text, and Write_Back spreads x over the record. The array fit
 * works directly on the caller's vectors. The matrices go to the shared LSQ_Work, so a later fit
 * replaces those of an earlier one.
 */
#include "orbelin/fitting/lm_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "orbelin/math/linear_algebra.h"
#include "orbelin/text/edit_descriptors.h"

namespace orbelin::fitting {

using text::Write_E;
using text::Write_F;
using text::Write_G;
using text::Write_I;

// Sum of squares per degree of freedom, added up in double to limit rounding. The divisor never
// falls below 1: residuals 1, 2, 2 give 9 / 2 = 4.5 with n = 1 and 9 / 1 = 9 with n = 3.
float LM_Chi2(std::span<const float> fvec, int n) {
  double sum = 0.0;
  for (float f : fvec) sum += static_cast<double>(f) * f;
  const int dof = std::max(1, static_cast<int>(fvec.size()) - n);
  return static_cast<float>(sum / dof);
}

// Turns the core's info number into the closing text and sets converged. A number without a text,
// such as 0, gives an empty string and converged = false, which lets Run_Fit keep a message it has
// already written.
std::string LM_Termination_Text(int info, float initial_chi2, float tolerance, int n_cycles,
                                bool difference_fit, bool& converged) {
  const std::string start = "Initial Chi2:" + Write_F(initial_chi2, 12, 5);
  const std::string tol = Write_E(tolerance, 12, 5);
  // The width of the gap depends on the kind of fit for info 3, 4 and 8; the texts for 1 and 2
  // have five blanks either way.
  const std::string gap = difference_fit ? "    " : "     ";
  converged = info >= 1 && info <= 4 ? true : info == 8;
  switch (info) {
    case 1:
      return start + "     Convergence reached: The relative error in the sum of squares is at most " + tol;
    case 2:
      return start + "     Convergence reached: The relative error between x and the solution is at most " + tol;
    case 3:
      return start + gap +
             "Convergence reached: The relative error in the sum of squares and the difference "
             "between x and the solution are both at most " + tol;
    case 4:
    case 8:
      return start + gap +
             "Convergence reached: Residuals vector is orthogonal to the columns of the "
             "Jacobian to machine precision";
    case 5:
      // The number shown is the limit the fit ran with, after any raise by the fit, and not a
      // count of the calls made.
      return "Convergence NOT reached: Number of calls to model function with iflag=1 has reached " +
             Write_I(n_cycles, 6);
    case 6:
      return "Convergence NOT reached: Provided tolerance " + tol +
             " is too small! No further reduction in the sum of squares is possible";
    case 7:
      return "Convergence NOT reached: Provided tolerance " + tol +
             " is too small! No further improvement in the approximate solution x is possible";
    case 9:
      return "Convergence NOT reached: The difference Jacobian has a zero column: the model "
             "does not change with a free parameter at the difference step";
    default:
      converged = false;
      return {};
  }
}

namespace {

// Run_Fit treats the two kinds with analytic derivatives alike; record_dif has its own matrix
// diagonal, its own handling of a singular matrix and its own text spacing.
enum class Fit_Kind { record_der, arrays_der, record_dif };

std::string Improper_Text(int n, int m, float tol) {
  return "Improper input parameters in LM-optimization (n,m,tol):" + Write_I(n, 5) +
         Write_I(m, 5) + Write_F(tol, 10, 7);
}

// J^T J = P R^T R P^T from the factored Jacobian, into LSQ_Work; then the
// normalised matrix with the given diagonal, inverted in place.  Returns the
// scale d(i) and whether the inversion found the matrix singular.
struct Curvature_Result {
  std::vector<float> d;
  bool singular = false;
};

Curvature_Result Curvature_And_Inverse(int m, int n, std::span<const float> fjac,
                                       std::span<const int> ipvt, float diagonal,
                                       std::ostream* listing) {
  const auto mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
  Matrix<float>& a = LSQ_Work.Curvature_Matrix;
  Matrix<float>& b = LSQ_Work.Correlation_Matrix;
  // Both matrices are sized here because LM_Der_Fit_Arrays does not call Prepare_Fit_Work.
  a = Matrix<float>(nn, nn);
  b = Matrix<float>(nn, nn);
  for (std::size_t i = 0; i < nn; ++i)
    for (std::size_t j = 0; j < nn; ++j) {
      double sum = 0.0;
      // fjac is stored by columns, element (k, i) at k + i * m, and its upper triangle holds R.
      // The sum stops at min(i, j) because R is zero below its diagonal, while the storage there
      // is not part of R.
      for (std::size_t k = 0; k <= std::min(i, j); ++k)
        sum += static_cast<double>(fjac[k + i * mm]) * fjac[k + j * mm];
      // Column i of R belongs to free parameter ipvt[i], counted from 0; storing through ipvt
      // returns the matrix to the caller's parameter order.
      a(static_cast<std::size_t>(ipvt[i]), static_cast<std::size_t>(ipvt[j])) =
          static_cast<float>(sum);
    }
  Curvature_Result r;
  r.d.resize(nn);
  // A parameter without curvature gets scale 1, so that the division below stays defined.
  for (std::size_t i = 0; i < nn; ++i) r.d[i] = a(i, i) > 0.0f ? a(i, i) : 1.0f;
  // With a(0,0) = 4, a(1,1) = 9 and a(0,1) = 3 the scaled element is 3 / 6 = 0.5. The product is
  // formed in double, where two large or two small float scales do not overflow or vanish.
  for (std::size_t i = 0; i < nn; ++i)
    for (std::size_t j = 0; j < nn; ++j)
      b(i, j) = static_cast<float>(a(i, j) / std::sqrt(static_cast<double>(r.d[i]) * r.d[j]));
  // A diagonal slightly above 1 keeps two fully correlated parameters invertible: with 1.0001 and
  // off-diagonal elements of 1 the determinant is about 0.0002 instead of 0.
  for (std::size_t i = 0; i < nn; ++i) b(i, i) = diagonal;
  // Writes one row of numbers, ending the line after 100 values and after the last one.
  auto row = [&](auto value_of, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
      *listing << Write_G(value_of(j), 10, 3);
      if ((j + 1) % 100 == 0 || j + 1 == count) *listing << "\n";
    }
  };
  if (listing != nullptr) {
    *listing << "  Output pseudo-Jacobian for " << Write_I(n, 5) << " free parameters\n\n";
    for (std::size_t i = 0; i < nn; ++i) row([&](std::size_t j) { return fjac[i + j * mm]; }, nn);
    *listing << "\n  Diagonal of the calculated Curvature matrix for " << Write_I(n, 5)
             << " free parameters\n\n";
    row([&](std::size_t j) { return a(j, j); }, nn);
    // The extremes include the raised diagonal and must be taken before the inversion overwrites
    // b.
    float big = b(0, 0), small = b(0, 0);
    for (std::size_t i = 0; i < nn; ++i)
      for (std::size_t j = 0; j < nn; ++j) {
        big = std::max(big, b(i, j));
        small = std::min(small, b(i, j));
      }
    *listing << "  Maxvalue of Correl before inversion: " << Write_G(big, 14, 4) << "\n"
             << "  Minvalue of Correl before inversion: " << Write_G(small, 14, 4) << "\n";
  }
  // From here on Correlation_Matrix holds the inverse, while Curvature_Matrix keeps the unscaled
  // normal matrix.
  math::Invert_Matrix_R(b, b, r.singular);
  if (listing != nullptr) {
    *listing << "\n  Diagonal of the Inverse Correlation matrix for " << Write_I(n, 5)
             << " free parameters\n\n";
    row([&](std::size_t j) { return b(j, j); }, nn);
    *listing << "\n  Variances for " << Write_I(n, 5) << " free parameters\n\n";
    row([&](std::size_t j) { return b(j, j) / a(j, j); }, nn);
  }
  return r;
}

// Free parameter k of the record: its first position (numbered codes) or
// the k-th non-zero code (flags).
std::vector<std::size_t> Pack_Positions(const Fit_Parameters& p, int n) {
  // The record check has made sure that n free parameters are present, so each entry gets
  // replaced. Numbered codes 2, 1, 2 give positions 1, 0; flags 1, 0, 1 give positions 0, 2.
  std::vector<std::size_t> pos(static_cast<std::size_t>(n), 0);
  const auto np = static_cast<std::size_t>(p.n_par);
  if (p.numbered_codes) {
    std::vector<bool> seen(pos.size(), false);
    for (std::size_t i = 0; i < np; ++i) {
      const int c = p.code[i];
      // Further carriers of a code are passed over: the start value of a free parameter comes from
      // its first carrier.
      if (c < 1 || c > n || seen[static_cast<std::size_t>(c - 1)]) continue;
      seen[static_cast<std::size_t>(c - 1)] = true;
      pos[static_cast<std::size_t>(c - 1)] = i;
    }
  } else {
    std::size_t k = 0;
    for (std::size_t i = 0; i < np && k < pos.size(); ++i)
      if (p.code[i] != 0) pos[k++] = i;
  }
  return pos;
}

// The steps every fit shares once the packed start vector x is known.
template <class Run_Core>
void Run_Fit(Fit_Kind kind, const Run_Core& run_core, int m, int n, Fit_Conditions& conditions,
             std::span<float> sd, float& chi2, std::string& text,
             std::span<float> residuals, std::ostream* listing) {
  const auto mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
  std::vector<float> fvec(mm), fjac(mm * nn);
  // The -1 marks that no pivoting has been stored yet; a first entry still negative after the run
  // means there is no factored Jacobian to use.
  std::vector<int> ipvt(nn, -1);
  int info = 0;
  // run_core returns the chi2 of the start values, and leaves the final residuals in fvec for the
  // chi2 below.
  const float initial = run_core(fvec, fjac, ipvt, info);
  chi2 = LM_Chi2(fvec, n);
  // The deviations stay zero when the Jacobian was not factored.
  std::fill(sd.begin(), sd.end(), 0.0f);
  const bool factored = !ipvt.empty() && ipvt[0] >= 0;
  if (factored) {
    const float diagonal = kind == Fit_Kind::record_dif ? 1.0001f : 1.00001f;
    Curvature_Result c = Curvature_And_Inverse(m, n, fjac, ipvt, diagonal, listing);
    const Matrix<float>& binv = LSQ_Work.Correlation_Matrix;
    const Matrix<float>& a = LSQ_Work.Curvature_Matrix;
    if (!c.singular) {
      // Dividing by the scale turns the scaled inverse back into a variance. For a single
      // parameter with curvature 4 the result is close to sqrt(1 / 4) = 0.5. chi2 does not enter.
      for (std::size_t i = 0; i < nn; ++i) sd[i] = std::sqrt(std::fabs(binv(i, i)) / c.d[i]);
    } else if (kind == Fit_Kind::record_dif) {
      // A difference fit still reports deviations from a singular matrix, with 99999.9 for a
      // parameter without curvature. The error is set, but converged and the text still follow
      // info.
      for (std::size_t i = 0; i < nn; ++i)
        sd[i] = a(i, i) > 0.0f ? std::sqrt(std::fabs(binv(i, i) / a(i, i))) : 99999.9f;
      LSQ_Error.set(" => Singular Matrix at the end of LM_Der for calculating std deviations ... "
                    "provided sigmas are dubious!");
    } else {
      for (std::size_t i = 0; i < nn; ++i) {
        if (binv(i, i) <= 0.0f) {
          text = "Final Singular Matrix!, problem with parameter #" + Write_I(static_cast<long long>(i + 1), 3);
          // With info at 0 the termination text comes back empty, so the message naming the
          // parameter survives and the fit counts as not converged.
          info = 0;
          break;
        }
      }
      LSQ_Error.set(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
    }
  }
  bool converged = false;
  const std::string t = LM_Termination_Text(info, initial, conditions.tolerance,
                                            conditions.n_cycles, kind == Fit_Kind::record_dif,
                                            converged);
  if (!t.empty()) text = t;
  conditions.converged = converged;
  // The residual vector is optional and may be shorter than m; the copy stops at the shorter
  // length.
  if (!residuals.empty())
    std::copy(fvec.begin(), fvec.begin() + static_cast<std::ptrdiff_t>(std::min(mm, residuals.size())),
              residuals.begin());
}

// Input checks shared by the record fits; true when the fit may go on.
bool Accept_Record_Input(int m, const Fit_Conditions& c, const Fit_Parameters& p,
                         std::string& text) {
  const int n = c.n_free;
  // With fewer observations than free parameters the n rows of R would not fit into the m rows of
  // the Jacobian.
  if (n < 1 || m < n || c.tolerance < 0.0f) {
    text = Improper_Text(n, m, c.tolerance);
    return false;
  }
  // Passing this check is what allows Pack_Positions and Write_Back to index the lists by code
  // without checks of their own.
  const std::string why = Check_Fit_Parameters(p, n, true);
  if (!why.empty()) {
    text = why;
    LSQ_Error.set(why);
    return false;
  }
  return true;
}

void Write_Back(Fit_Parameters& p, int n, std::span<const float> x, std::span<const float> x0,
                std::span<const float> start, std::span<const float> sd) {
  const auto np = static_cast<std::size_t>(p.n_par);
  if (p.numbered_codes) {
    for (std::size_t i = 0; i < np; ++i) {
      const int k = p.code[i];
      if (k == 0) {
        p.sigma[i] = 0.0f;
        continue;
      }
      const auto kk = static_cast<std::size_t>(k - 1);
      // A carrier moves by its multiplier times the shift of the free parameter, from its own
      // start value: start 2.0, multiplier 0.5 and a shift from 1.0 to 1.2 give 2.1.
      p.value[i] = start[i] + p.mul[i] * (x[kk] - x0[kk]);
      p.sigma[i] = sd[kk] * p.mul[i];
    }
  } else {
    std::size_t j = 0;
    for (std::size_t i = 0; i < np; ++i) {
      if (p.code[i] == 0 || j >= static_cast<std::size_t>(n)) {
        p.sigma[i] = 0.0f;
        continue;
      }
      // With flags a parameter takes the fitted value itself and multipliers play no part; j
      // advances in the same order in which Pack_Positions filled x.
      p.value[i] = x[j];
      p.sigma[i] = sd[j];
      ++j;
    }
  }
}

}  // namespace

void LM_Der_Fit(const LM_Der_Model<float>& model, int m, Fit_Conditions& conditions,
                Fit_Parameters& parameters, float& chi2, std::string& text,
                std::span<float> residuals) {
  // These results are set before the input check, so a refused fit returns with chi2 at 1.0e35 and
  // converged false.
  chi2 = 1.0e35f;
  text.clear();
  conditions.converged = false;
  LSQ_Error.clear();
  if (!Accept_Record_Input(m, conditions, parameters, text)) return;
  const int n = conditions.n_free;
  const auto nn = static_cast<std::size_t>(n);
  // Comes after the input check, so a refused record leaves the work arrays of the previous fit in
  // place.
  Prepare_Fit_Work(n, parameters.n_par);
  const std::vector<std::size_t> pos = Pack_Positions(parameters, n);
  std::vector<float> x(nn), sd(nn);
  for (std::size_t k = 0; k < nn; ++k) {
    x[k] = parameters.value[pos[k]];
    LSQ_Work.Free_Parameter_Names[k] = Parameter_Name(parameters.name[pos[k]]);
  }
  // The core changes x, and Write_Back needs the entry values to form the shifts, so both copies
  // are taken before the run.
  const std::vector<float> x0 = x, start(parameters.value.begin(),
                                         parameters.value.begin() + parameters.n_par);
  auto run_core = [&](std::vector<float>& fvec, std::vector<float>& fjac, std::vector<int>& ipvt,
                      int& info) {
    // One extra model call gives the residuals at the start values, needed for the initial chi2 in
    // the closing text.
    int iflag = 1;
    model(m, n, x, fvec, fjac, iflag);
    const float initial = LM_Chi2(fvec, n);
    int nfev = 0, njev = 0;
    // The one tolerance serves both tests, on the sum of squares and on the solution; the third is
    // 0.
    LM_Der_Core<float>(model, m, n, x, fvec, fjac, conditions.tolerance, conditions.tolerance,
                       0.0f, conditions.n_cycles, 1, 100.0f, conditions.report_interval, info,
                       nfev, njev, ipvt);
    return initial;
  };
  Run_Fit(Fit_Kind::record_der, run_core, m, n, conditions, sd, chi2, text, residuals, nullptr);
  Write_Back(parameters, n, x, x0, start, sd);
}

void LM_Der_Fit_Arrays(const LM_Der_Model<float>& model, int m, Fit_Conditions& conditions,
                       std::span<float> x, std::span<float> sx, float& chi2, std::string& text,
                       std::span<float> residuals) {
  chi2 = 1.0e35f;
  text.clear();
  conditions.converged = false;
  LSQ_Error.clear();
  const int n = conditions.n_free;
  if (n < 1 || m < n || conditions.tolerance < 0.0f) {
    text = Improper_Text(n, m, conditions.tolerance);
    return;
  }
  const auto nn = static_cast<std::size_t>(n);
  // The array fit has no record to check, so the upper limit and the vector lengths are tested
  // here, before first(nn) relies on them.
  if (n > max_parameters || x.size() < nn || sx.size() < nn) {
    text = n > max_parameters ? "More than 3000 free parameters: " + std::to_string(n)
                              : "The value or sigma vector holds fewer than n_free = " +
                                    std::to_string(n) + " values";
    LSQ_Error.set(text);
    return;
  }
  // A limit below 5 calls per free parameter is replaced, and the caller sees the new value: with
  // n = 3 a limit of 10 becomes 400.
  if (conditions.n_cycles < 5 * n) conditions.n_cycles = 100 * (n + 1);
  // Clears the whole vector, including entries beyond n that Run_Fit does not touch.
  std::fill(sx.begin(), sx.end(), 0.0f);
  auto run_core = [&](std::vector<float>& fvec, std::vector<float>& fjac, std::vector<int>& ipvt,
                      int& info) {
    int iflag = 1;
    // The core works on the first n entries of the caller's x, so the solution is in place when it
    // returns and no Write_Back follows.
    model(m, n, x.first(nn), fvec, fjac, iflag);
    const float initial = LM_Chi2(fvec, n);
    int nfev = 0, njev = 0;
    LM_Der_Core<float>(model, m, n, x.first(nn), fvec, fjac, conditions.tolerance,
                       conditions.tolerance, 0.0f, conditions.n_cycles, 1, 100.0f,
                       conditions.report_interval, info, nfev, njev, ipvt);
    return initial;
  };
  Run_Fit(Fit_Kind::arrays_der, run_core, m, n, conditions, sx.first(nn), chi2, text,
          residuals, nullptr);
}

void LM_Dif_Fit(const LM_Dif_Model<float>& model, int m, Fit_Conditions& conditions,
                Fit_Parameters& parameters, float& chi2, std::string& text,
                std::span<float> residuals, std::ostream* listing) {
  chi2 = 1.0e35f;
  text.clear();
  conditions.converged = false;
  LSQ_Error.clear();
  if (!Accept_Record_Input(m, conditions, parameters, text)) return;
  const int n = conditions.n_free;
  const auto nn = static_cast<std::size_t>(n);
  Prepare_Fit_Work(n, parameters.n_par);
  const std::vector<std::size_t> pos = Pack_Positions(parameters, n);
  std::vector<float> x(nn), sd(nn);
  for (std::size_t k = 0; k < nn; ++k) {
    x[k] = parameters.value[pos[k]];
    LSQ_Work.Free_Parameter_Names[k] = Parameter_Name(parameters.name[pos[k]]);
  }
  const std::vector<float> x0 = x, start(parameters.value.begin(),
                                         parameters.value.begin() + parameters.n_par);
  // The replacement is larger than for analytic derivatives, since a difference Jacobian costs
  // model calls of its own: with n = 3 a limit of 10 becomes 800.
  if (conditions.n_cycles < 5 * n) conditions.n_cycles = 200 * (n + 1);
  auto run_core = [&](std::vector<float>& fvec, std::vector<float>& fjac, std::vector<int>& ipvt,
                      int& info) {
    int iflag = 1;
    model(m, n, x, fvec, iflag);
    const float initial = LM_Chi2(fvec, n);
    int nfev = 0;
    // The core builds the Jacobian from model values and returns it factored in fjac, in the
    // layout Run_Fit also gets from the analytic core.
    LM_Dif_Core<float>(model, m, n, x, fvec, conditions.tolerance, conditions.tolerance, 0.0f,
                       conditions.n_cycles, 0.0f, 1, 100.0f, conditions.report_interval, info,
                       nfev, fjac, ipvt);
    return initial;
  };
  Run_Fit(Fit_Kind::record_dif, run_core, m, n, conditions, sd, chi2, text, residuals, listing);
  // Also runs after a fit that did not converge, so the record then holds the last x and not its
  // entry values.
  Write_Back(parameters, n, x, x0, start, sd);
}

}  // namespace orbelin::fitting
