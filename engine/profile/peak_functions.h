#pragma once
// The engine's peak shapes: the normalised profile Omega of every profile
// code with its logarithmic derivative, the pseudo-Voigt, width-combination,
// asymmetry and Pearson VII routines, and the chain-rule factors that turn a
// reflection's stored derivative entries into derivatives of a point.
//
// The module state (Profile_Context, the per-pattern and per-phase shape
// values, the numerical shape tables) lives in the job's
// rc.State<Peak_Shape_State>().  The axial-divergence shapes of codes 7 and
// 12 use the caller's geometry (Profile_Context::Geometry), never the
// library's global cache.
#include <array>
#include <vector>

#include "engine/run/run_context.h"
#include "orbelin/math/axial_asymmetry.h"

namespace engine::profile {

using run::Run_Context;

// The fields the profile sums fill before a call and read after it.
struct Profile_Context {
  int Cur_Phase = 1;
  bool Asym_Flag = false;       // the asymmetry applies to the reflection
  bool Asym_Mode_Flag = false;  // S/L and D/L taken as one combined value
  float Delta = 0.0f;           // abscissa of the point minus the position
  float Fwhm = 0.0f;            // H (the left width of the split pseudo-Voigt)
  float Fwhm_Right = 0.0f;
  float Dlog_Dx = 0.0f;         // -dln(Omega)/dx, x = (Delta/H)^2
  float Trip_X = 0.0f, Trip_Y = 0.0f, Trip_D = 0.0f;
  float Axial_SL = 0.0f, Axial_DL = 0.0f;
  float Tth_Point = 0.0f, Tth_Peak = 0.0f;
  // d Omega by the position, H, eta, S/L and D/L (codes 7 and 12).
  std::array<float, 5> Axial_Derivs{};
  // Time of flight: alpha, beta, width, eta, kappa and the d-spacing.
  std::array<float, 6> TOF{};
  // The axial-divergence geometry of the reflection being evaluated; null:
  // the context's own.
  orbelin::math::Axial_Asym_Geometry* Geometry = nullptr;
  orbelin::math::Axial_Asym_Geometry Own_Geometry;
};

// Numerical profiles of code 8: n_u ascending reduced abscissae u = Delta/H,
// n_t ascending angles and the values V(i, j) at abscissa i of angle j.
struct Numerical_Shape_Tables {
  std::vector<float> U, T;
  std::vector<float> V;  // i + n_u j
  float value(int i, int j) const {  // 1-based
    return V[static_cast<std::size_t>(i - 1) + U.size() * static_cast<std::size_t>(j - 1)];
  }
};

// The seven values of a Pearson VII exponent m: w = sqrt(2^(1/m) - 1),
// a = ln2 2^(1/m) / (2 w^2), b = 4 ln2 2^(1/m) / m, 4 m w^2,
// dlnC/dm = R'/R - a/m^2, 4 w^2 and C = 2 R w / sqrt(pi).
using PVII_Values = std::array<float, 7>;

struct Peak_Shape_State {
  Profile_Context Context;
  // Per pattern (1..80) and phase (1..16), [pattern - 1][phase - 1].
  std::vector<std::array<float, model::NPHT>> Shape_Eta, Shape_Eta_Right;
  std::vector<std::array<PVII_Values, model::NPHT>> PVII_Aux;
  Numerical_Shape_Tables Shapes;
  float& eta(int p, int phase);
  float& eta_right(int p, int phase);
  PVII_Values& pvii(int p, int phase);
};

Peak_Shape_State& Peak_Shapes(Run_Context& rc);

// R(m) = Gamma(m)/Gamma(m - 1/2) and dR/dm at m_j = 0.60 + 0.02 (j - 1).
extern const std::array<float, 52> Gamma_Ratio_Table;
extern const std::array<float, 52> Gamma_Ratio_Deriv_Table;


// Pseudo-Voigt of unit FWHM at x = (Delta/H)^2 (times H: the shape before
// the division by H).
float PV_Value(float eta, float x);
float PV_Slope(float eta, float x);  // -d PV_Value/dx
float PV_Eta_Deriv(float x);
float PV_Height1(float eta, float x);
float PV_Height1_Eta_Deriv(float x);


// Fa = 2 z exp(-z^2), Fb = (4 z^2 - 3) Fa, and their z derivatives.
void Asymmetry_Fa_Fb(float z, float& fa, float& fb);
void Asymmetry_Fa_Fb_Derivs(float z, float& dfa, float& dfb);

// The seven Pearson VII values of m (at least 0.6: the caller checks).
// R and R'/R from lgamma and digamma for every m; the table holds the same
// R at its nodes.
PVII_Values Pearson_VII_Values(float m);
// From Shape_Eta(p, Cur_Phase) into PVII_Aux(p, Cur_Phase); m below 0.6
// writes its line to the listing and stops the run.
void PearsonVII_M(Run_Context& rc, int p);

// The normalised profile of a code at x = (Delta/H)^2, t the position (code
// 8); writes Dlog_Dx and for codes 7 and 12 Axial_Derivs.  A code outside
// 0..13 stops the run.
float Profile_Function(Run_Context& rc, int p, int code, float x, float t);

// Derivative of the tripled pseudo-Voigt (code 4) by eta (1), X (2), Y (3)
// or D (4); any other which leaves out unchanged.
void Tripled_PV_Derivs(Run_Context& rc, int p, int which, float& out);

// The derivative of ln(A) of the asymmetry factor A = 1 - d(z), z = Delta/H,
// by the position and by H (both 0 with the correction off or A floored).
struct Asymmetry_Terms {
  float fa = 0.0f, fb = 0.0f;  // at z
  float A = 1.0f;
  float d = 0.0f;               // the asymmetry sum
  float dlnA_dP = 0.0f, dlnA_dH = 0.0f;
};
// asy: Asy1..Asy4; tan_t, tan_2t of the reflection.
Asymmetry_Terms Asymmetry_Factor(bool on, float delta, float H, const std::array<float, 4>& asy,
                                 float tan_t, float tan_2t);

}  // namespace engine::profile
