#pragma once
// Levenberg-Marquardt fits of a parameter record or of a plain parameter
// vector through the MINPACK-form cores: packing of the free parameters,
// the final chi-square, J^T J and the inverse of its normalised form in
// LSQ_Work (for the reports), the standard deviations and a one-line text
// telling how the minimisation ended.
//
// Chi-square of a residual vector f of m values and n free parameters:
// |f|^2 / max(1, m - n), computed in double precision.
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "orbelin/fitting/fit_records.h"
#include "orbelin/fitting/minpack.h"

namespace orbelin::fitting {

// Chi-square of the residuals by the rule above.
float LM_Chi2(std::span<const float> fvec, int n);

// The termination text of a core code for the record fits (codes 3, 4 and 8
// start with five blanks, four for the difference fit) and whether it means
// convergence.
std::string LM_Termination_Text(int info, float initial_chi2, float tolerance, int n_cycles,
                                bool difference_fit, bool& converged);

// Fits the free parameters of the record (n_free of them, by codes or by
// numbered codes with multipliers).  chi2 is 1e35 and text says why when the
// input is refused; residuals, when not empty (m values), receive the final
// residuals.
void LM_Der_Fit(const LM_Der_Model<float>& model, int m, Fit_Conditions& conditions,
                Fit_Parameters& parameters, float& chi2, std::string& text,
                std::span<float> residuals = {});

// The same on a plain vector x of n_free values; sx receives the standard
// deviations (zero over its whole length first).  n_cycles below 5 n_free is
// replaced by 100 (n_free + 1) in the record.
void LM_Der_Fit_Arrays(const LM_Der_Model<float>& model, int m, Fit_Conditions& conditions,
                       std::span<float> x, std::span<float> sx, float& chi2, std::string& text,
                       std::span<float> residuals = {});

// The record fit with a forward-difference Jacobian; n_cycles below 5 n_free
// is replaced by 200 (n_free + 1).  With `listing` the diagnostic listing of
// the matrices is written to it.
void LM_Dif_Fit(const LM_Dif_Model<float>& model, int m, Fit_Conditions& conditions,
                Fit_Parameters& parameters, float& chi2, std::string& text,
                std::span<float> residuals = {}, std::ostream* listing = nullptr);

}  // namespace orbelin::fitting
