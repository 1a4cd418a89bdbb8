#pragma once
// The model function of the plotter's time-of-flight peak fit: a straight
// background through the chosen points and peaks of back-to-back
// exponentials convolved with a pseudo-Voigt, the Gaussian variance
// following each peak's d-spacing.
//
// The parameter vector (positions 1-based): 1 alpha, 2 beta, 3..5 Sig-2,
// Sig-1, Sig-0 (variance = Sig-2 d^4 + Sig-1 d^2 + Sig-0), 6 eta, 6 + i the
// background height at point i, then six per peak j from Nb + 7 + 6(j - 1):
// position, intensity and the shifts of variance, alpha, beta and eta.
#include <array>
#include <span>
#include <vector>

#include "orbelin/fitting/fit_records.h"

namespace plotter::calc {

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

}  // namespace plotter::calc

// The plotter names them without the prefix.
namespace plotter {
using calc::Set_TOF_Parameter_Names;
using calc::TOF_Parameter_Count;
using calc::TOF_Peaks_Model;
}  // namespace plotter
