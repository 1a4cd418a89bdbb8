#pragma once
// The time-of-flight peak fit of the plotter: a window of profile 1 between
// two background points fitted with a straight background and peaks of
// back-to-back exponentials convolved with a pseudo-Voigt, the Gaussian
// variance following each peak's d-spacing; its dialog, run and report.
//
// The parameter vector (positions 1-based): 1 alpha, 2 beta, 3..5 Sig-2,
// Sig-1, Sig-0 (variance = Sig-2 d^4 + Sig-1 d^2 + Sig-0), 6 eta, 6 + i the
// background height at point i, then six per peak j from Nb + 7 + 6(j - 1):
// position, intensity and the shifts of variance, alpha, beta and eta.
//
// Of each Fit_Peaks entry this fit uses: position, height (the intensity),
// half_x, half_y, fwhm and further (the shifts of variance, alpha, beta and
// eta); refine[0] selects it, refine[1..3] refine position, intensity and
// the variance shift, further_values[0..2] the alpha, beta and eta shifts.
// The settings' six profile values and flags hold alpha, beta, Sig-2,
// Sig-1, Sig-0 and eta.
#include <array>
#include <span>
#include <vector>

#include "orbelin/fitting/fit_records.h"
#include "plotter/calc/tof_model.h"
#include "plotter/nalfit.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int TOF_Fit_Dialog_Id = 178;

void Define_TOF_Fit_Dialog();
// 0 when the vector is ready, -1 when there is nothing to fit or the user
// cancelled.
int TOF_Fit_Dialog(Plotter_State& st, Peak_Fit_Setup& setup);
// 1 when the work arrays cannot be had or the report cannot be written.
int Run_TOF_Fit(Plotter_State& st, Peak_Fit_Setup& setup, std::string_view file_name);

// The menu command "Start Refinement": the X-ray fit on a "2theta"
// profile 1, the time-of-flight fit on a "tof" one, an error box otherwise.
void Start_Peak_Fit(Plotter_State& st);

}  // namespace plotter
