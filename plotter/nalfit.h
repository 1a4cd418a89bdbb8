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
#include <string>
#include <string_view>

#include <ostream>
#include <vector>

#include "orbelin/fitting/fit_records.h"
#include "orbelin/fitting/marquardt.h"
#include "plotter/irf_file.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int Nalfit_Dialog_Id = 170;
// Area of a pseudo-Voigt peak over its height times its FWHM, as the dialog
// and the run convert heights and intensities.
inline constexpr float Nalfit_Area_Factor = 1.6064467f;

// What a peak fit's dialog hands to its run.
struct Peak_Fit_Setup {
  orbelin::fitting::Fit_Parameters record{orbelin::fitting::max_parameters};
  orbelin::fitting::Fit_Conditions conditions{};
  int nb = 2;                // background points
  float lambda_ratio = 1;    // lambda2 / lambda1 (X-ray fit)
  bool write_resolution_file = false;
};

void Define_Nalfit_Dialog();

// The dialog; true when it was cancelled or refused (its error box shown),
// false when every group was read and the record holds the whole vector.
bool Nalfit_Dialog(Plotter_State& st, Peak_Fit_Setup& setup);

// The fit of profile 1 between the two background points; file_name names
// the report (<stem>_pf.out in the current folder).  1 when the work arrays
// cannot be had or the report cannot be written, 0 otherwise.
int Run_Nalfit(Plotter_State& st, Peak_Fit_Setup& setup, std::string_view file_name);

// Shared by the two peak fits.
// The points strictly inside (from, to) with weights 1/variance (1 where
// the variance is not positive); false when they cannot be had.
struct Fit_Observations {
  std::vector<float> x, y, w, yc;
};
bool Collect_Fit_Points(const Diffraction_Pattern& p, float from, float to, Fit_Observations& obs);
// Marquardt_Fit on the points, asking to go on while it has not converged.
void Run_Peak_Fit(const orbelin::fitting::Marquardt_Model& model, Fit_Observations& obs, Peak_Fit_Setup& s,
                  std::ostream& out);
// Profile 1's calculated profile (the fitted values inside the range, the
// observed ones outside), its reflection list (the fitted positions, one
// phase) and the drawing of the range as a profile file.
void Show_Fitted_Profile(Plotter_State& st, const Fit_Observations& obs, float from, float to,
                         const std::vector<float>& positions);
// The chooser of a resolution file for a fit dialog: the name into
// name_field, the file read into irf; false when cancelled, blank or
// unreadable (the reader shows its error).
bool Choose_IRF_File(int dialog, int name_field, std::string_view title, IRF_Record& irf);

// The report's stem: the name before its last "." (a "." in the first
// character does not count), the trimmed name when there is none.
std::string Nalfit_Code(std::string_view file_name);


}  // namespace plotter
