#pragma once
// Marquardt least squares with analytic derivatives: one damped cycle of the
// weighted normal equations, the drivers that run a whole fit with its
// convergence tests, divergence rule and listing, and the final report.
//
// Two kinds of model function: the vector kind receives the packed values of
// the free parameters, the record kind a whole Fit_Parameters record.  Both
// are called for the observations 0, 1, ..., n_obs - 1 in order in every
// sweep, with derivatives only in the first sweep of a cycle.
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/fitting/fit_records.h"

namespace orbelin::fitting {

// Vector kind: y_calc = model value at x for the free-parameter values; when
// derivs is not empty, derivs[k] = d y_calc / d value[k] (k < n_free).
using Marquardt_Model = std::function<void(int i, float x, float& y_calc,
                                           std::span<const float> values,
                                           std::span<float> derivs)>;
// Record kind: y_calc from p.value; with derivatives requested, p.deriv[k]
// for every parameter k.
using Marquardt_Record_Model =
    std::function<void(int i, float x, float& y_calc, Fit_Parameters& p, bool derivatives)>;

// Failure codes of a cycle.
inline constexpr int cycle_ok = 0;
inline constexpr int cycle_no_step = 1;   // no acceptable step within the trials
inline constexpr int cycle_singular = 2;  // singular normal matrix
inline constexpr int cycle_refused = 3;   // too few observations or bad sizes

// One cycle of the vector kind.  values (n_free) is replaced by the accepted
// trial; sigmas (n_free) receives sqrt(|(C^-1)(j,j) / A(j,j)|) after every
// completed cycle; lambda is the damping factor (in/out).  Observations with
// n_obs <= n_free are refused (cycle_refused, LSQ_Error set).
void Marquardt_Cycle(const Marquardt_Model& model, std::span<const float> x,
                     std::span<const float> y_obs, std::span<float> weight,
                     const Fit_Data& data, const Fit_Conditions& conditions,
                     std::span<float> values, std::span<float> sigmas, float& lambda,
                     std::span<float> y_calc, float& chi2, int& fail_code, int& n_trials);

// One cycle of the record kind on the record's own observation arrays.  The
// model works on a copy of the caller's record; LSQ_Work's Fit_New_Values and
// Fit_Shifts receive the last trial, the caller's sigma the standard
// deviations of an accepted step.
void Marquardt_Cycle_Record(const Marquardt_Record_Model& model, Fit_Data& data,
                            const Fit_Conditions& conditions, Fit_Parameters& parameters,
                            float& lambda, float& chi2, int& fail_code, int& n_trials);

// A whole fit of at most n_cycles cycles.  The listing goes to `out`; the
// progress messages are appended to `messages` when it is given and written
// to standard output otherwise.
void Marquardt_Fit(const Marquardt_Model& model, std::span<const float> x,
                   std::span<const float> y_obs, std::span<float> weight,
                   std::span<float> y_calc, const Fit_Data& data, Fit_Conditions& conditions,
                   Fit_Parameters& parameters, std::ostream& out, float& chi2,
                   std::vector<std::string>* messages = nullptr);
void Marquardt_Fit_Record(const Marquardt_Record_Model& model, Fit_Data& data,
                          Fit_Conditions& conditions, Fit_Parameters& parameters,
                          std::ostream& out, float& chi2,
                          std::vector<std::string>* messages = nullptr);

// The per-cycle table of the free parameters (cycle numbered from 1).
void Write_Cycle_Report(int cycle, std::ostream& out, float chi2, const Fit_Parameters& parameters);

// Agreement factors, final lambda, correlation listing, final list and chi2.
// With xy_file given, the observed and calculated values are also written to
// that file (the header line, then x, y_obs, y_calc, sigma in 4F16.4); a file
// that cannot be written sets LSQ_Error naming it.
void Marquardt_Final_Report(float chi2, float lambda, const Fit_Data& data,
                            std::span<const float> x, std::span<const float> y_obs,
                            std::span<const float> y_calc, std::span<const float> weight,
                            std::ostream& out, const Fit_Conditions& conditions,
                            const Fit_Parameters& parameters,
                            const std::filesystem::path* xy_file = nullptr);

}  // namespace orbelin::fitting
