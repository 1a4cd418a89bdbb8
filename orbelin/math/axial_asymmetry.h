#pragma once
// Pseudo-Voigt peak of a constant-wavelength pattern with the low-angle
// asymmetry of axial divergence (Finger, Cox and Jephcoat): the symmetric
// pseudo-Voigt averaged over the apparent positions 2phi between 2phi_min and
// the true position 2theta0, weighted by the axial-divergence weight, by
// Gauss-Legendre quadrature.  The asymmetry depends on S_L (source width over
// detector distance) and D_L (detector width over detector distance).  Angles
// are in degrees; the arithmetic is single precision.
//
// The geometry of the last asymmetric evaluation is kept in Axial_Asym_Cache,
// so the points of one reflection pay for it once; the routine is therefore
// not reentrant.
#include <array>

namespace orbelin::math {

// Gauss-Legendre rules on [-1, 1] with 6, 10, 20, 40, 60, 80, 100, 150, 200,
// 300, 400, 600, 800 and 1000 points.  Of each rule only the n/2 positive
// abscissae are stored, ascending, with their weights; rule i occupies the
// n_i/2 entries from Gauss_Legendre_Start[i] on.
struct Gauss_Legendre_Table {
  std::array<float, 1883> abscissae;
  std::array<float, 1883> weights;
};
extern const std::array<int, 14> Gauss_Legendre_Points;
extern const std::array<int, 14> Gauss_Legendre_Start;
// Holds the rules from the start of the program, before any set-up call.
extern Gauss_Legendre_Table Gauss_Legendre_Tables;
// Set by Set_Gauss_Legendre_Tables.
inline bool Gauss_Legendre_Set = false;

// Rewrites the tables from their constants and sets Gauss_Legendre_Set.
void Set_Gauss_Legendre_Tables();

// Geometry of the last asymmetric evaluation.  It is recomputed when
// 2theta0, S_L or D_L moves by more than 1e-6, or when the
// sum-and-difference flag changes.
struct Axial_Asym_Geometry {
  bool filled = false;
  bool sum_and_difference = false;
  float tth0 = 0, s_l = 0, d_l = 0;  // key inputs of the last evaluation
  float a = 0, b = 0, a_plus_b = 0;  // ratios used (A, B) and their sum
  float cos_tth0 = 0;
  float tth_min = 0, tth_infl = 0;  // 2phi_min and 2phi_infl, degrees
  float cos_infl = 0;
  float h = 0;            // normalisation
  float c_s = 0, c_d = 0;  // derivative coefficients
  int points = 0, half = 0, start = 0;  // chosen rule
};
inline Axial_Asym_Geometry Axial_Asym_Cache;

// Closed-form terms of the normalisation integral; x, y in radians.
float Axial_Asin_Term(float x, float y);
float Axial_Log_Term(float x);

// The profile value at 2theta of a peak at 2theta0 with FWHM H and mixing
// eta, with its derivatives.  use_asymmetry false gives the symmetric
// pseudo-Voigt and zero ratio derivatives without touching the cache.  With
// sum_and_difference (or D_L < 1e-6) the ratios used are (S_L - D_L)/2 and
// (S_L + D_L)/2.  The caller keeps the second of them positive.
void Prof_Axial_Asym(float eta, float H, float S_L, float D_L, float tth, float tth0,
                     float& d_tth0, float& d_H, float& d_eta, float& d_S_L, float& d_D_L,
                     float& value, bool use_asymmetry, bool sum_and_difference);

}  // namespace orbelin::math
