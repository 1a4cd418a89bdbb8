#pragma once
// The Lorentz, polarisation, absorption and spectrum factor of a reflection:
// the geometry of the pattern carried into the intensity of the reflection.
namespace engine::run {
struct Run_Context;
}

namespace engine::data {

// The factor R of a reflection of phase j in pattern p for wavelength w (1
// or 2).  r is sin^2(theta) for constant wavelength and d otherwise; sin
// and cos theta are used only by the constant-wavelength rules; x is the
// position of the reflection (2theta in degrees without the zero and
// displacement shifts, the time of flight, the energy).  Single precision,
// a pure function of its arguments and of the control model.  Patterns in Q
// or 1/d (Uni 3, 4), which have no angle, get the spectrum factor alone.
float Lorentz_Absorption_Factor(const run::Run_Context& rc, int j, int p, float r, float sin_theta,
                                float cos_theta, float x, int w);

}  // namespace engine::data
