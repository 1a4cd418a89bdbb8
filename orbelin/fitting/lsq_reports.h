#pragma once
// Reports of a finished fit (the correlations above a limit, the final list
// of refined parameters, the final chi-square), the weighted chi-square and
// the local-divergence rule.
//
// The reports read the normal matrix and its scaled inverse that the fit left
// in LSQ_Work.  They convert a copy into per-cent correlations, so a report
// may be written again after the same fit with the same result.
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/fitting/fit_records.h"

namespace orbelin::fitting {

// Correlation matrix in per cent (n x n, diagonal 100) of the matrices left
// in LSQ_Work by the last fit: the covariance V(i,j) = Correlation(i,j) /
// sqrt(Curvature(i,i) Curvature(j,j)), then V(i,j) / sqrt(V(i,i) V(j,j)).
Matrix<float> Correlation_Percent(int n);

// " => Correlation Matrix: ", one line per pair whose correlation exceeds
// corr_limit in magnitude (the signed value is printed), and the summary.
// names[i] is the name of free parameter i, padded to `width` characters.
void Write_Correlation_Listing(std::ostream& out, const Fit_Conditions& conditions,
                               std::span<const std::string> names, std::size_t width);

// Correlation listing, final list numbered by record position, final chi2.
void Write_Model_Report(float chi2, std::ostream& out, const Fit_Conditions& conditions,
                        const Fit_Parameters& parameters);
// The same for free parameters held in plain vectors, numbered in order.
void Write_LSQ_Report(float chi2, std::ostream& out, const Fit_Conditions& conditions,
                      std::span<const float> values, std::span<const float> sigmas,
                      std::span<const std::string> names);

// Sum of w (a - b)^2 over the first n elements divided by max(1, dof); 0 for
// n <= 0.  Accumulated in double precision.
float Weighted_Chi2(int dof, int n, std::span<const float> a, std::span<const float> w,
                    std::span<const float> b);

// Local-divergence rule: every free parameter (the j-th non-zero code is
// free parameter j) whose start value u = parameters.value has |u| > 1e-7 and
// |x(j) - u| / |u| > diverge_percent / 100 is put back: x(j) = u, dx(j) = 0,
// its name in LSQ_Work marked "-*", its Fit_Shifts 0 and Fit_New_Values u.
// Returns whether any parameter was put back.  Free parameters beyond the
// length of x or dx are left alone.
bool Box_Limit_Check(std::span<float> x, std::span<float> dx, const Fit_Conditions& conditions,
                     const Fit_Parameters& parameters);

}  // namespace orbelin::fitting
