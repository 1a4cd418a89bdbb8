/*
 * Turns the state that a fit leaves in LSQ_Work into text reports, and holds two numeric helpers:
 * a weighted chi-square and a check on diverging parameters. Both report functions take the same
 * path: correlation listing, heading, one row per refined parameter, final chi-square. They differ
 * in whether names and values come from a parameter record or from plain vectors. The curvature
 * matrix and its inverse must still belong to the fit being reported when the listing is written.
 */
#include "orbelin/fitting/lsq_reports.h"

#include <algorithm>
#include <cmath>

#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::fitting {

using text::Write_F;
using text::Write_G;
using text::Write_I;

namespace {

// Cuts as well as pads, so the result has exactly width characters and the columns after it stay
// aligned.
std::string Pad_Right(std::string_view s, std::size_t width) {
  std::string r(s.substr(0, std::min(s.size(), width)));
  r.resize(width, ' ');
  return r;
}

// Trailing blanks of the padded name moved to its front.
std::string Pad_Left(std::string_view s, std::size_t width) {
  std::string_view t = text::Trim_Right(s.substr(0, std::min(s.size(), width)));
  return std::string(width - t.size(), ' ') + std::string(t);
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
long long Round_Half_Away(double v) { return static_cast<long long>(std::llround(v)); }

void Write_Final_Heading(std::ostream& out, std::string_view column_heading) {
  out << "\n\n      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS\n"
      << "      --------------------------------------------------------\n\n\n"
      << column_heading << "\n\n";
}

void Write_Final_Chi2(std::ostream& out, float chi2) {
  out << "\n => Final value of Chi2: " << Write_G(chi2, 13, 5) << "\n";
}

}  // namespace

Matrix<float> Correlation_Percent(int n) {
  const auto nn = static_cast<std::size_t>(std::max(n, 0));
  Matrix<float> c(nn, nn);
  const Matrix<float>& a = LSQ_Work.Curvature_Matrix;
  const Matrix<float>& inv = LSQ_Work.Correlation_Matrix;
  // With smaller work matrices the loops below would read past their ends, so c is returned as
  // constructed.
  if (a.rows() < nn || inv.rows() < nn) return c;
  // Covariance, then correlation; in double so that a near-singular matrix
  // still gives correlations within rounding of +-100.
  std::vector<double> v(nn * nn);
  // The stored inverse belongs to the normal matrix scaled to a unit diagonal, and this division
  // undoes the scaling. Curvatures 4 and 9 with an inverse of 4/3 on the diagonal and -2/3 off it
  // give variances 1/3 and 4/27 and covariance -1/9.
  for (std::size_t i = 0; i < nn; ++i)
    for (std::size_t j = 0; j < nn; ++j)
      v[i * nn + j] = inv(i, j) / std::sqrt(static_cast<double>(a(i, i)) * a(j, j));
  // With the same numbers the result is -1/9 divided by 2/9, stored as -50. The diagonal of v is
  // needed throughout, so the quotients go to c and not back into v.
  for (std::size_t i = 0; i < nn; ++i)
    for (std::size_t j = 0; j < nn; ++j)
      c(i, j) = static_cast<float>(100.0 * v[i * nn + j] /
                                   std::sqrt(v[i * nn + i] * v[j * nn + j]));
  return c;
}

void Write_Correlation_Listing(std::ostream& out, const Fit_Conditions& conditions,
                               std::span<const std::string> names, std::size_t width) {
  const int n = std::min(conditions.n_free, static_cast<int>(names.size()));
  out << "\n => Correlation Matrix: \n\n";
  const Matrix<float> c = Correlation_Percent(n);
  int count = 0;
  // Starting j at i + 1 visits a pair once and skips the diagonal: three parameters give (0,1),
  // (0,2) and (1,2).
  for (int i = 0; i + 1 < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      // The test below is strict and negated, so a pair exactly at the limit is left out, and so
      // is a NaN.
      const float cij = c(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
      // The magnitude decides: a strong negative correlation is listed too.
      if (!(std::fabs(cij) > static_cast<float>(conditions.corr_limit))) continue;
      ++count;
      // Rounding may carry a value slightly past 100; after the clamp the widest text is -100,
      // which fills the four columns.
      const double shown = std::clamp(static_cast<double>(cij), -100.0, 100.0);
      out << "    Correlation:" << Write_I(Round_Half_Away(shown), 4) << " > "
          << Write_I(conditions.corr_limit, 2) << "% for parameters:   "
          << Pad_Left(names[static_cast<std::size_t>(i)], width) << " & "
          << Pad_Right(names[static_cast<std::size_t>(j)], width) << "\n";
    }
  }
  if (count > 0)
    out << "\n => There are " << Write_I(count, 3) << " values of Correlation > "
        << Write_I(conditions.corr_limit, 2) << "%\n";
  else
    out << "\n => There is no correlations greater than " << Write_I(conditions.corr_limit, 2)
        << "% \n";
}

void Write_Model_Report(float chi2, std::ostream& out, const Fit_Conditions& conditions,
                        const Fit_Parameters& parameters) {
  Write_Correlation_Listing(out, conditions, LSQ_Work.Free_Parameter_Names, name_length);
  Write_Final_Heading(out,
                      "    #   Parameter name                       No.(Model)         "
                      "Final-Value   Standard Deviation");
  const int np = std::min<int>(parameters.n_par, static_cast<int>(parameters.code.size()));
  int line = 0;
  for (int k = 0; k < np; ++k) {
    const auto kk = static_cast<std::size_t>(k);
    // Two numbers run here: line counts the printed rows and k + 1 is the record position. Codes
    // 0, 21, 0, 31 give rows 1 and 2 with positions 2 and 4.
    if (parameters.code[kk] == 0) continue;
    ++line;
    out << Write_I(line, 5) << "    " << Pad_Right(parameters.name[kk], name_length)
        << Write_I(k + 1, 6) << Write_F(parameters.value[kk], 20, 5)
        << Write_F(parameters.sigma[kk], 20, 5) << "\n";
  }
  Write_Final_Chi2(out, chi2);
}

void Write_LSQ_Report(float chi2, std::ostream& out, const Fit_Conditions& conditions,
                      std::span<const float> values, std::span<const float> sigmas,
                      std::span<const std::string> names) {
  // The longest name sets the column, so Pad_Right cuts none of them.
  std::size_t width = 0;
  for (const std::string& s : names) width = std::max(width, s.size());
  Write_Correlation_Listing(out, conditions, names, width);
  Write_Final_Heading(out, "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(conditions.n_free, 0)),
                                  values.size(), sigmas.size(), names.size()});
  for (std::size_t l = 0; l < n; ++l)
    out << "    " << Pad_Right(names[l], width) << Write_I(static_cast<long long>(l + 1), 6)
        << Write_F(values[l], 20, 5) << Write_F(sigmas[l], 20, 5) << "\n";
  Write_Final_Chi2(out, chi2);
}

float Weighted_Chi2(int dof, int n, std::span<const float> a, std::span<const float> w,
                    std::span<const float> b) {
  if (n <= 0) return 0.0f;
  const auto nn = std::min({static_cast<std::size_t>(n), a.size(), w.size(), b.size()});
  double sum = 0.0;
  for (std::size_t i = 0; i < nn; ++i) {
    const double d = static_cast<double>(a[i]) - b[i];
    sum += static_cast<double>(w[i]) * d * d;
  }
  return static_cast<float>(sum / std::max(1, dof));
}

bool Box_Limit_Check(std::span<float> x, std::span<float> dx, const Fit_Conditions& conditions,
                     const Fit_Parameters& parameters) {
  const float limit = 0.01f * conditions.diverge_percent;
  bool changed = false;
  const int np = std::min<int>(parameters.n_par, static_cast<int>(parameters.code.size()));
  std::size_t j = 0;
  for (int i = 0; i < np; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    if (parameters.code[ii] == 0) continue;
    // The index advances for a non-zero code before the other tests, so it stays in step with the
    // packed vectors when a parameter is skipped.
    const std::size_t jj = j++;
    if (jj >= x.size() || jj >= dx.size()) break;
    const float u = parameters.value[ii];
    // A start value near zero has no usable relative change and is passed over. With
    // diverge_percent 20 and u = 2, a new value 2.5 (change 0.25) is put back while 2.3 (change
    // 0.15) stays.
    if (!(std::fabs(u) > 1.0e-7f) || !(std::fabs(x[jj] - u) / std::fabs(u) > limit)) continue;
    changed = true;
    x[jj] = u;
    dx[jj] = 0.0f;
    if (jj < LSQ_Work.Free_Parameter_Names.size())
      LSQ_Work.Free_Parameter_Names[jj] = Mark_Restored(LSQ_Work.Free_Parameter_Names[jj]);
    // These two arrays are indexed by record position, whereas x, dx and the names use the
    // free-parameter index.
    if (ii < LSQ_Work.Fit_Shifts.size()) LSQ_Work.Fit_Shifts[ii] = 0.0f;
    if (ii < LSQ_Work.Fit_New_Values.size()) LSQ_Work.Fit_New_Values[ii] = u;
  }
  return changed;
}

}  // namespace orbelin::fitting
