#pragma once
// Angular functions of the harmonics module: the associated Legendre
// function (with the Condon-Shortley phase), the real spherical harmonics of
// a direction given as a vector or as polar angles, the density-normalised
// harmonics of the multipole model, and the module's error state.
//
// Orders m outside 0..l give 0.  A parity p >= 1 selects the cosine part
// cos(m phi), p <= 0 the sine part sin(m phi).  Angles are in degrees, theta
// from +z and phi from +x towards +y.
//
// The recurrences run in double precision and the values are rounded to
// single precision at the end.  The real harmonics use the recurrence of the
// normalised functions, which forms no factorial: every degree l is
// supported (checked against mpmath up to l = 80).  Assoc_Legendre itself is
// unnormalised: its double-precision recurrence holds up to l = 150, and its
// single-precision value is infinite where |P_l^m| passes the single range
// (from l = m = 30 at x = 0).
#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::reflections {

// The state of the harmonics module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Harmonics_Module_State {
  Error_State Harmonics_Error;
};
inline Harmonics_Module_State Harmonics_Module;
inline Error_State& Harmonics_Error = Harmonics_Module.Harmonics_Error;
void Init_Err_Harmonics();

// P_l^m(x) with the Condon-Shortley phase; 0 when |x| > 1.
float Assoc_Legendre(int l, int m, float x);

// Y(l, m, p) of the direction of v (any length; the zero vector, squared
// length at most 1e-5, gives 0 except for l = m = 0).  sin(theta) and phi
// come from the vector's components however near a pole it is; on the pole
// itself phi is 0.
float Real_Ylm(int l, int m, int p, const Vec3F& v);
float Real_Ylm_Angles(int l, int m, int p, float theta, float phi);

// L(l, m, part) Real_Ylm, normalised so that the integral of |d| over the
// sphere is 1 for l = 0 and 2 above; 0 for l > 10.
float Density_Ylm(int l, int m, int p, const Vec3F& v);

}  // namespace orbelin::reflections
