#pragma once
// Azimuthal (psi) settings of a four-circle diffractometer: the setting that
// turns a reflection by psi about its own scattering vector, the psi of a
// setting, a table of settings over a psi range checked against angle
// limits, and the setting of a flat-cone geometry.  Busing & Levy's
// construction with orthonormal triads; frames and units as in
// diffractometer_frames.h.
//
// The azimuth of h (phi-axis vector z1) is measured from the setting in
// which the crystal reference w = UB c* (UB b* when h is parallel to c*) lies
// in the vertical plane through z4, its part perpendicular to z1 pointing
// upwards: R(psi) = T_L Psi(psi) T_c^T with T_c the triad of (z1, w) and T_L
// that of (z4, z).
#include <array>
#include <iosfwd>
#include <span>

#include "orbelin/math/arrays.h"

namespace orbelin::instrument {

// w = UB e and the laboratory reference (0, 0, 1); code -1 when h is zero
// (1-norm below 1e-4).
void Psi_Reference_Vectors(const Vec3F& h, const Mat3F& ub, Vec3F& w, Vec3F& z, int& code);

// (omega, chi, phi): in the reference setting, out the setting at azimuth
// psi (chi in [0, 180]).  Code -1, angles unchanged, when a triad fails.
void Psi_Setting_Angles(const Vec3F& h, const Vec3F& z1, float psi, const Mat3F& ub, float& omega,
                        float& chi, float& phi, int& code);

// The azimuth of the setting; not written when a triad fails (code -1).
void Psi_From_Setting(const Vec3F& h, const Vec3F& z1, float omega, float chi, float phi,
                      const Mat3F& ub, float& psi, int& code);

// One row of a psi scan.
struct Psi_Scan_Entry {
  float psi = 0, omega = 0, chi = 0, phi = 0;
  bool in_limits = false;
};

// The settings of z (rotated onto u = (0, sin a, cos a)) turned about u by
// psi from psi_first to psi_last in n steps (one entry at psi_first when n is
// 1, none when n < 1).  An entry whose setting and the equivalent
// (omega + 180, -chi, phi + 180) both leave the limits (rows lower, upper of
// omega, chi, phi) holds the first with in_limits false and psi 0.  A
// rotation whose angles cannot be taken writes one line to `console` (the
// standard output when none is given) and leaves its entry cleared; every
// entry is judged on its own.
void Psi_Scan_Table(const Vec3F& z, float a, float psi_first, float psi_last, int n,
                    const std::array<std::array<float, 3>, 2>& limits,
                    std::span<Psi_Scan_Entry> entries, Mat3F* frame = nullptr,
                    std::ostream* console = nullptr);

// The setting of a flat-cone geometry: the axis [uvw] (reversed, also for
// the caller, when it points away from z1) tilted so that the layer of z1
// diffracts on a flat cone.  Codes -1 (no axis, tilt out of reach), -2, 1,
// 2; every failure sets the six angles to 0.
void Flat_Cone_Setting(float wave, const Vec3F& z1, const Mat3F& ub, Vec3F& uvw, float& psi,
                       float& chi, float& phi, float& gamma, float& omega, float& nu, int& code);

}  // namespace orbelin::instrument
