#pragma once
// The X-ray peak fit of the plotter (Nalfit): the dialog of its starting
// values and flags, the run with its report <code>_pf.out and the optional
// resolution-function list <code>_pf.IRF, and the root finder that turns
// each fitted peak's FWHM and eta into Gaussian and Lorentzian widths.
//
// The peaks to fit are the plotter's Fit_Peaks entries 0 .. Fit_Peak_Count-1;
// of each entry: position, height (the integrated intensity between the
// dialog's OK and the end of the run), fwhm (the FWHM shift), further (the
// eta shift); refine[0] selects the peak, refine[1..3] refine position,
// intensity and FWHM shift, further_values[0] the eta shift, and
// further_values[1..2] are the time-of-flight fit's further flags.
#include <functional>
#include <string>
#include <string_view>

#include "orbelin/fitting/fit_records.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int Nalfit_Dialog_Id = 170;
// Area of a pseudo-Voigt peak over its height times its FWHM, as the dialog
// and the run convert heights and intensities.
inline constexpr float Nalfit_Area_Factor = 1.6064467f;

// What the dialog hands to the run.
struct Nalfit_Setup {
  orbelin::fitting::Fit_Parameters record{orbelin::fitting::max_parameters};
  orbelin::fitting::Fit_Conditions conditions{};
  int nb = 2;                // background points
  float lambda_ratio = 1;    // lambda2 / lambda1
  bool write_resolution_file = false;
};

void Define_Nalfit_Dialog();

// The dialog; true when it was cancelled or refused (its error box shown),
// false when every group was read and the record holds the whole vector.
bool Nalfit_Dialog(Plotter_State& st, Nalfit_Setup& setup);

// The fit of profile 1 between the two background points; file_name names
// the report (<stem>_pf.out in the current folder).  1 when the work arrays
// cannot be had or the report cannot be written, 0 otherwise.
int Run_Nalfit(Plotter_State& st, Nalfit_Setup& setup, std::string_view file_name);

// The report's stem: the name before its last "." (a "." in the first
// character does not count), the trimmed name when there is none.
std::string Nalfit_Code(std::string_view file_name);

// Brent's root finder on [x1, x2] to tol; bracketed is false when f has
// the same sign at both ends (the search runs anyway).
float Brent_Root(const std::function<float(float)>& f, float x1, float x2, float tol, bool& bracketed);

// Gaussian and Lorentzian FWHM of a pseudo-Voigt of FWHM H and mixing eta;
// false (widths untouched) when H < 1e-6 or eta outside [1e-6, 1].
bool Pseudo_Voigt_Widths(float H, float eta, float& HG, float& HL);

}  // namespace plotter
