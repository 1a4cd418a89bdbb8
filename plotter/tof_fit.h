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
#include "plotter/nalfit.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int TOF_Fit_Dialog_Id = 178;

constexpr int TOF_Parameter_Count(int nb, int np) { return nb + 6 * np + 6; }

// Every name cleared, then "Global-alpha" ... "Global-eta", "background_<i>"
// and the six names of each peak.
void Set_TOF_Parameter_Names(orbelin::fitting::Fit_Parameters& record, int nb, int np);

// The model function; the record is read for the fixed parameters and the
// codes, dtt is the d-to-TOF coefficient.
class TOF_Peaks_Model {
 public:
  TOF_Peaks_Model(const orbelin::fitting::Fit_Parameters& record, std::vector<float> background_x, float dtt);
  void operator()(int i, float x, float& y, std::span<const float> a, std::span<float> dyda);
  // Whether the last set-up asked for the Lorentzian part.
  bool Lorentzian() const { return lorentz_; }

 private:
  struct Peak {
    float s2 = 0, intensity = 0;
    std::array<float, 3> factors{};  // d^4, d^2, 1 (or 0 for a tiny variance)
  };
  void set_up(std::span<const float> a);

  const orbelin::fitting::Fit_Parameters& record_;
  std::vector<float> bx_;
  float dtt_;
  bool lorentz_ = false;
  std::vector<float> P_, D_;
  std::vector<Peak> peaks_;
};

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
