#pragma once
// Peak shapes of neutron time-of-flight patterns: a moderator pulse convolved
// with a pseudo-Voigt of FWHM H and Lorentzian fraction eta, at the time
// difference delta = t - t0.
//
//   Prof_TOF_Btb        back-to-back exponentials (rise alpha, decay beta);
//   Prof_TOF_Moderator  the Ikeda-Carpenter pulse (fast decay alpha, slow
//                       decay beta, switch R = exp(-81.799/(kappa·lambda²))).
//
// The arithmetic is double precision; values and derivatives are stored in
// single precision.  sigma² = H²/(8 ln 2) is the Gaussian variance of H.
// When TOF_Lorentzian is false only the Gaussian part is computed.
// The caller keeps alpha + beta, H, kappa and lambda positive and beta away
// from alpha, 0.95·alpha and 1.05·alpha: they are divisors.
#include <array>

#include "orbelin/math/peak_shapes.h"

namespace orbelin::math {

// The state of the time-of-flight shape module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct TOF_Shapes_Module_State {
  // Whether the shapes compute their Lorentzian part; false at start.  The
  // engine sets it per reflection (true when its Lorentzian FWHM exceeds 0.001).
  bool TOF_Lorentzian = false;
};
inline TOF_Shapes_Module_State TOF_Shapes_Module;
inline bool& TOF_Lorentzian = TOF_Shapes_Module.TOF_Lorentzian;

// deriv, when given: by alpha, beta, delta, sigma², H, eta.
void Prof_TOF_Btb(float delta, float alpha, float beta, float H, float eta, float& value,
                  std::array<float, 6>* deriv = nullptr);

// The wavelength is lambda1·lambda2.  deriv, when given: by alpha, beta,
// delta, sigma², H, eta, kappa.
void Prof_TOF_Moderator(float delta, float lambda1, float alpha, float beta, float H, float eta,
                        float kappa, float lambda2, float& value,
                        std::array<float, 7>* deriv = nullptr);

namespace detail {

// The two shapes in double precision throughout, with the Lorentzian switch
// given explicitly; deriv as above.
double Tof_Btb_Dp(double delta, double alpha, double beta, double H, double eta,
                  bool lorentzian, std::array<double, 6>* deriv);

// The back-to-back shape of one reflection: what it takes whatever the point,
// formed once per reflection by Tof_Btb_Setup; Tof_Btb_At then gives at each
// delta the same numbers as Tof_Btb_Dp with the same arguments.
struct Btb_Reflection {
  Btb_Gauss_Constants g;
  double H = 0, eta = 0;
  double half_H = 0, half_alpha_H = 0, half_beta_H = 0;  // H/2, alpha H/2, beta H/2
  double alpha2 = 0, beta2 = 0;                          // alpha², beta²
  double two_over_alpha2 = 0, two_over_beta2 = 0, two_over_w3 = 0;  // 2/alpha², 2/beta², 2/w³
  double var_H = 0;   // sigma²/H = H/(8 ln 2)
  double inv_dvar_dH = 0;  // 1 / (dsigma²/dH)
};
Btb_Reflection Tof_Btb_Setup(double alpha, double beta, double H, double eta);
double Tof_Btb_At(const Btb_Reflection& c, double delta, bool lorentzian, std::array<double, 6>* deriv);
// Two evaluations at once (two reflections at a point): the same numbers as
// two calls of Tof_Btb_At, the Lorentzian parts' four E1 series run side by
// side.
void Tof_Btb_At_Two(const Btb_Reflection& c1, double delta1, bool lorentzian1, std::array<double, 6>* deriv1,
                    const Btb_Reflection& c2, double delta2, bool lorentzian2, std::array<double, 6>* deriv2,
                    double (&value)[2]);
double Tof_Moderator_Dp(double delta, double lambda, double alpha, double beta, double H,
                        double eta, double kappa, bool lorentzian, std::array<double, 7>* deriv);

}  // namespace detail
}  // namespace orbelin::math
