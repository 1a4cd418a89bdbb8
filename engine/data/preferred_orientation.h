#pragma once
// Preferred-orientation and intensity corrections of a reflection: the
// correction CORR of a reflection slot for constant-wavelength (PO_CW),
// time-of-flight (PO_TOF) and energy-dispersive (PO_Energy) patterns, with
// the derivatives by its refinable parameters.
//
// The correction is the product of the overall temperature factor, the
// preferred-orientation factor of the pattern's model (Nor: 0 exponential,
// 1 March-Dollase, 2 multi-axial March-Dollase, 3 multi-axial
// March-Dollase-Wright) and, by the kind of pattern, the microabsorption
// factor and the wavelength weight (constant wavelength) or the absorption
// and extinction factors of the sample (time of flight).
//
// The formulas are evaluated in double precision by Evaluate_Correction from
// a plain record of inputs; the three operations gather those inputs from
// the control model, store CORR, scale the factor and add the derivatives.
#include <array>

#include "engine/data/corrections.h"
#include "orbelin/math/arrays.h"

namespace engine::data {

using orbelin::Mat3F;
using orbelin::Vec3F;

enum class Correction_Kind { constant_wavelength, time_of_flight, energy };

// The largest number of symmetry equivalents averaged (48 point operations)
// and of preferred-orientation axes.
inline constexpr int Max_Equivalents = 48;
inline constexpr int Max_PO_Axes = 5;

struct Correction_Inputs {
  Correction_Kind kind = Correction_Kind::constant_wavelength;
  int Nor = 0;
  double G1 = 0.0, G2 = 0.0;
  bool G1_refined = false, G2_refined = false;
  double Bov = 0.0;
  double s2 = 0.0;  // (sin(theta)/lambda)^2
  // Squared cosines of the angle between the reflection's vectors and the
  // direction: c_H for H alone (exponential model, and March-Dollase of an
  // energy pattern), c_eq over the n_eq symmetry equivalents, and per axis
  // of the multi-axial models.
  double c_H = 0.0;
  int n_eq = 0;
  std::array<double, Max_Equivalents> c_eq{};
  int naxes = 0;
  std::array<double, Max_PO_Axes> r{}, f{};  // MD-r and Fraction of each axis
  std::array<std::array<double, Max_Equivalents>, Max_PO_Axes> c_axis{};
  int NOrstp = 0;
  double sin2_theta = 0.0;  // sin^2(theta) of the reflection (Wright model)
  // Constant wavelength: microabsorption and the wavelength weight.
  bool microabsorption = false;
  double P0 = 0.0, Cp = 0.0, Tau = 0.0, sin_theta = 1.0;
  int w = 1;
  double Ratio = 1.0;
  // Time of flight: absorption and extinction.
  int Iabscor = 0;
  double ABSCOR1 = 0.0, ABSCOR2 = 0.0, lambda = 0.0;
  Cylinder_Coefs cylinder;
  double Extinc = 0.0, FF = 0.0, V = 1.0, s2b = 0.0;
};

// Why a correction could not be formed: the model that the operation does not
// support (" Illegal value of NORI  ", " Illegal value of NORI for TOF ",
// " P.Orient. Model not available "), or a Wright model without azimuth
// steps.
enum class Correction_Fault {
  none,
  illegal_nori,
  illegal_nori_tof,
  model_not_available,
  no_integration_steps
};

// The correction and its relative derivatives (1/CORR) dCORR/dq.
struct Correction_Result {
  double corr = 1.0;
  double PO = 1.0;
  double dG1 = 0.0, dG2 = 0.0, dBov = 0.0, dRatio = 0.0;
  std::array<double, Max_PO_Axes> dr{}, df{};
  double dP0 = 0.0, dCp = 0.0, dTau = 0.0;
  double dABSCOR1 = 0.0, dABSCOR2 = 0.0, dExtinc = 0.0;
  bool po_evaluated = false;  // a model was evaluated (not the no-correction case)
  Correction_Fault fault = Correction_Fault::none;
};

// Evaluates the correction; with derivatives false only corr and PO are
// formed.  A fault leaves corr at 1.
Correction_Result Evaluate_Correction(const Correction_Inputs& in, bool derivatives);

// The squared cosine of the angle between the vectors K and P of the
// reciprocal lattice with the metric in quadratic-form layout (diagonal
// G11, G22, G33, upper triangle 2 G12, 2 G13, 2 G23), given 1/d^2 of K.
double Direction_Cos2(const Vec3F& K, const Vec3F& P, const Mat3F& G, double q2);

// The three operations.  p the pattern, w the wavelength (1 or 2), n the
// reflection slot, j the phase, q2 = 1/d^2, s2 = (sin(theta)/lambda)^2, H
// the reflection vector, G the reciprocal metric in quadratic-form layout,
// sin_theta that of the reflection.  CORR(n, p) receives the correction and
// `factor` is multiplied by it; with derivatives non-zero and refined
// parameters, every DERIV entry is multiplied by CORR and the derivatives
// of the correction's parameters are added.  A model the operation does not
// support stops the run with its message.
void PO_CW(Run_Context& rc, int p, int w, int n, int j, float q2, float s2, const Vec3F& H,
           const Mat3F& G, float sin_theta, float& factor, int derivatives);
void PO_TOF(Run_Context& rc, int p, int n, int j, float q2, float s2, const Vec3F& H,
            const Mat3F& G, float& factor, int derivatives);
void PO_Energy(Run_Context& rc, int p, int n, int j, float q2, float s2, const Vec3F& H,
               const Mat3F& G, float& factor, int derivatives);

}  // namespace engine::data
