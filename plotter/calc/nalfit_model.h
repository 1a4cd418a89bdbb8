#pragma once
// The X-ray peak fit of the plotter (Nalfit): a window of profile 1 between
// two background points is fitted with a straight background and a sum of
// Kα1/Kα2 doublets of one pseudo-Voigt shape with axial-divergence
// asymmetry.
//
// The parameter vector (positions 1-based as the user sees them):
//   1 "Ka2/Ka1-ratio", 2 "Asym-1(S_L)", 3 "Asym-2(D_L)", 4..6 U, V, W of the
//   Caglioti width, 7 Z (the 1/cos term), 8 Eta0, 9 X (eta = Eta0 + X 2theta),
//   9 + i the background height at background point i (i = 1..Nb), then four
//   per peak j: position, integrated intensity (both lines), FWHM shift and
//   eta shift, at Nb + 10 + 4(j - 1) onwards.
#include <array>
#include <span>
#include <vector>

#include "orbelin/fitting/fit_records.h"
#include "orbelin/math/axial_asymmetry.h"

namespace plotter::calc {

// The peak fits' settings beyond the peak count, the cycles and the two
// background points (which the plotter state holds as Fit_Peak_Count,
// Fit_Cycles and Fit_Range): the refinement flags and the global values.
// The time-of-flight fit keeps its six global values and flags in `profile`
// and `profile_flags`.
struct Peak_Fit_Globals {
  int ratio_flag = 0;
  std::array<int, 2> background_flags{};
  std::array<int, 2> asymmetry_flags{};  // S_L, D_L
  std::array<int, 6> profile_flags{};    // U, V, W, Z, Eta0, X
  float dtt = 0;                         // d to TOF coefficient (time-of-flight fit)
  float S_L = 0, D_L = 0;
  float lambda1 = 0, lambda2 = 0, ratio = 0;
  std::array<float, 6> profile{};  // U, V, W, Z, Eta0, X
};

// Names the parameters of a Nalfit vector with nb background points and np
// peaks: every name of the record cleared, then the nine globals,
// "background_<i>" and the four names of each peak ("Bragg_Pos_<j>",
// "Intensity_<j>", "Shf_Gamma_<j>", "Shf_EtaPV_<j>").
void Set_Nalfit_Parameter_Names(orbelin::fitting::Fit_Parameters& record, int nb, int np);

// Number of parameters of a vector with nb background points and np peaks.
constexpr int Nalfit_Parameter_Count(int nb, int np) { return nb + 4 * np + 9; }

// One line of a doublet as the last set-up computed it.
struct Nalfit_Line {
  float position = 0, fwhm = 0, eta = 0, intensity = 0;
  float dU = 0, dV = 0, dW = 0, dZ = 0;  // FWHM derivatives
  float dpos = 1;                          // d(position) / d(2theta1)
  orbelin::math::Axial_Asym_Geometry geometry{};
};

// The model function of the fit.  It reads the fixed parameters from the
// record (kept by reference) and the refined ones from the least-squares
// vector; the per-peak set-up is done at point 0 of every sweep and kept
// for the other points.
class Nalfit_Model {
 public:
  Nalfit_Model(const orbelin::fitting::Fit_Parameters& record, std::vector<float> background_x,
               float lambda_ratio, bool asymmetry, bool zero_DL);

  // y at x (point i, 0-based); derivatives with respect to the refined
  // parameters in increasing position when dyda is not empty.
  void operator()(int i, float x, float& y, std::span<const float> a, std::span<float> dyda);

  int Peak_Count() const { return static_cast<int>(lines_.size()); }
  // Line 0 (Kα1) or 1 (Kα2) of peak j (0-based); eta before its floor.
  const Nalfit_Line& Line(int j, int which) const {
    return lines_[static_cast<std::size_t>(j)][static_cast<std::size_t>(which)];
  }

 private:
  void set_up(std::span<const float> a);

  const orbelin::fitting::Fit_Parameters& record_;
  std::vector<float> bx_;
  float lambda_ratio_;
  bool asymmetry_, zero_DL_;
  std::vector<float> P_, D_;
  std::vector<std::array<Nalfit_Line, 2>> lines_;
};

}  // namespace plotter::calc

// The plotter names them without the prefix.
namespace plotter {
using calc::Peak_Fit_Globals;
using calc::Set_Nalfit_Parameter_Names;
using calc::Nalfit_Parameter_Count;
using calc::Nalfit_Line;
using calc::Nalfit_Model;
}  // namespace plotter
