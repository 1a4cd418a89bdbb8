#pragma once
// Per-reflection intensity corrections: the mosaic extinction factor with its
// derivatives, the cylinder-absorption coefficients of a time-of-flight bank
// and the intensity-correction curve of a pattern.
#include <array>

namespace engine::run {
struct Run_Context;
}

namespace engine::data {

using run::Run_Context;

// The extinction coefficients of a reflection: R0 scales the extinction
// argument, R1 divides the size term, R2 and R3 are the coefficients of the
// quadratic term of the formula and of its denominator.
struct Extinction_Coefs {
  double R0 = 0.0, R1 = 1.0, R2 = 0.0, R3 = 0.0;
};

// The extinction factor E of a reflection with intensity term A, size
// parameter B and mosaic parameter C, for the Gaussian (model 1) or the
// Lorentzian (model 2) mosaic distribution; any other model gives 1.  With
// dEdB or dEdC given, the exact partial derivatives by B and C.  A mosaic
// parameter C <= 0 counts as no mosaic term.
double Extinction_Mosaic(double A, const Extinction_Coefs& R, double B, double C, int model,
                         double* dEdB = nullptr, double* dEdC = nullptr);

// The ten coefficients of the absorption correction of a cylindrical sample
// for a time-of-flight bank: A = exp(-(a0 h + a1 h^2)) (model 2); for model
// 4 A = exp(-h (c0 + h (c1 + h (c2 + h c3)))) below h = 3 and
// Ainf + (P - Ainf) / (1 + q (h - 3))^e above.
struct Cylinder_Coefs {
  float a0 = 0.0f, a1 = 0.0f, c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
  float P = 0.0f, q = 0.0f, e = 0.0f, Ainf = 0.0f;
};

// The coefficients for s = sin(theta) of the bank (every coefficient is a
// function of sin^2(theta)).
Cylinder_Coefs Cylinder_Absorption_Coefs(float s);

// Computes and keeps the coefficients of time-of-flight pattern n (one set
// per pattern, reset with the job).
void Cylinder_Absorption_Coefs(Run_Context& rc, int n, float s);
// The coefficients kept for pattern n (zeros when none were computed).
const Cylinder_Coefs& Pattern_Cylinder_Coefs(Run_Context& rc, int n);

// The intensity-correction curve of pattern n at abscissa x: the table (Cor
// 1) by linear interpolation, the value of the last row at or beyond the
// last abscissa, or the polynomial (the Y column) when the curve is one;
// otherwise (Correction_Curve) the polynomial.
float Correction_Curve(const Run_Context& rc, int n, float x);
// 0.5 a^4 G9(n) times the curve at x (table or polynomial), or 0.5 a^4 G9(n)
// alone when the pattern has neither.
float Correction_Curve_Scaled(const Run_Context& rc, int n, float a, float x);

// The curve of the pattern at x when it has one (table or polynomial), else 1.
float Spectrum_Factor(const Run_Context& rc, int n, float x);

}  // namespace engine::data
