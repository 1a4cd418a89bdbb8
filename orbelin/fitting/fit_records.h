#pragma once
// The records of a least-squares fit and the work arrays the fitting routines
// share.
//
// A fit takes its settings in Fit_Conditions, its observations in Fit_Data
// and its parameters in Fit_Parameters; all three belong to the caller and
// are updated in place.  The routines leave the normal matrix of the last
// cycle, its scaled inverse, the names of the free parameters and the values
// and shifts of the last cycle in LSQ_Work, sized for the fit that wrote them
// and valid until the next fit starts.  Every fit clears LSQ_Error when it
// starts and sets it when it fails.
//
// Reals are single precision, as the callers (the plotter's peak fits) hold
// them.  Positions in the vectors are 0-based; the numbers printed in the
// listings (parameter numbers, cycle numbers) start at 1.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::fitting {

// Largest number of parameters of a record and of free parameters of a fit.
inline constexpr int max_parameters = 3000;
// Length of a parameter name.
inline constexpr std::size_t name_length = 40;

struct Fit_Conditions {
  bool restore_diverging = false;  // apply the local-divergence rule every cycle
  bool converged = false;          // set by every fit
  int corr_limit = 50;             // correlations above this (per cent) are listed
  int n_cycles = 0;                // cycles (Marquardt) or model evaluations (LM)
  int n_free = 0;                  // free parameters
  int weight_mode = 0;             // 1: weights 1/y_calc in every Marquardt cycle
  int report_interval = 0;         // LM monitoring interval, in iterations
  float tolerance = 0.0f;          // LM convergence tolerance
  float diverge_percent = 0.0f;    // threshold of the divergence rule, per cent
};

struct Fit_Data {
  int n_obs = 0;
  std::vector<float> x;
  std::vector<float> y_obs;
  std::vector<float> weight;  // 1 / sigma^2
  std::vector<float> y_calc;  // written by the model
};

struct Fit_Parameters {
  int n_par = 0;
  // false: code holds on/off flags; true: code k > 0 makes the parameter
  // follow free parameter k (numbered from 1) through its multiplier.
  bool numbered_codes = false;
  std::vector<float> mul;
  std::vector<float> value;
  std::vector<float> sigma;
  std::vector<float> deriv;
  std::vector<std::int16_t> code;  // 0 fixed
  std::vector<std::string> name;   // at most 40 characters, no trailing blanks

  Fit_Parameters() = default;
  // A record of n parameters: multipliers 1, everything else zero or empty.
  explicit Fit_Parameters(int n);
};

// The work arrays of the fit that ran last.
struct Fit_Work_Arrays {
  std::vector<std::string> Free_Parameter_Names;  // n_free entries
  Matrix<float> Curvature_Matrix;    // n_free x n_free normal matrix
  Matrix<float> Correlation_Matrix;  // n_free x n_free scaled matrix, inverted
  std::vector<float> Fit_New_Values;  // by parameter position (n_par)
  std::vector<float> Fit_Shifts;      // by parameter position (n_par)
};

// The state of the fitting module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Fitting_Module_State {
  Fit_Work_Arrays LSQ_Work;
  Error_State LSQ_Error;
};
inline Fitting_Module_State Fitting_Module;
inline Fit_Work_Arrays& LSQ_Work = Fitting_Module.LSQ_Work;
inline Error_State& LSQ_Error = Fitting_Module.LSQ_Error;

// Clears LSQ_Error.
void Init_Err_LSQ();

// Sizes the work arrays for a fit of n_free free parameters over a record of
// n_par parameters and clears them; the names are emptied.
void Prepare_Fit_Work(int n_free, int n_par);

// The name cut to 40 characters and without trailing blanks.
std::string Parameter_Name(std::string_view name);
// The name with its trailing blanks removed and "-*" appended, cut to 40.
std::string Mark_Restored(std::string_view name);

// Checks a record before a fit: n_par within 0..3000 and within the length
// of every list, and the codes against n_free.  With flags the number of
// non-zero codes must equal n_free when check_free_count is true; with
// numbered codes every code must lie in 0..n_free and every free parameter
// 1..n_free must be carried by some parameter.  Returns an empty text when
// the record is sound, otherwise the reason, naming the parameter.
// With codes_as_flags the codes are read as flags whatever numbered_codes
// says (the Marquardt routines read them so).
std::string Check_Fit_Parameters(const Fit_Parameters& p, int n_free, bool check_free_count,
                                 bool codes_as_flags = false);

// Number of parameters with a non-zero code (the first n_par).
int Count_Free_Parameters(const Fit_Parameters& p);

}  // namespace orbelin::fitting
