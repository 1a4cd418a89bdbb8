#pragma once
// Setting angles of a reflection on a four-circle (2theta, omega, chi, phi),
// a normal-beam (detector gamma and nu, crystal rotation omega) and a Laue
// diffractometer, and the conversions between the four-circle and the
// normal-beam angles.  Frames, units and codes as in diffractometer_frames.h.
//
// Geometry codes of a four-circle setting: 1 bisecting (omega = theta);
// 2 bisecting on the other chi branch (phi + 180, 180 - chi); 3 chi fixed at
// -90; 4 chi fixed at +90; any other code gives 2theta and omega = theta only.
//
// The common Bragg step: |z| <= 1e-4 gives code 1, lambda |z| / 2 beyond 1
// code 2, and the angles the operation names are then 0.
#include <array>
#include <optional>

#include "orbelin/math/arrays.h"

namespace orbelin::instrument {

void Bisecting_Angles_From_Z1(float wave, const Vec3F& z1, float& two_theta, float& omega,
                              float& chi, float& phi, int& code);

// The setting of h.  Without all three of wave, ub and geometry, the current
// orientation's wavelength and UB are used with the current instrument's
// limits (2theta between the limits of its first motor, chi below the upper
// limit of its third) and its geometry code unless one is given; with all
// three, 2theta between 0 and 180 and chi up to 200 (code 2) or 170.  Beyond
// the sphere: code 1 and nothing written; a 2theta outside its limits: code 1
// with the angles written.  With a chi limit above 180, a chi below
// (limit - 360) is given as chi + 360.
void Setting_Angles_From_Hkl(const Vec3F& h, float& two_theta, float& omega, float& chi, float& phi,
                             int& code, std::optional<float> wave = std::nullopt,
                             const Mat3F* ub = nullptr, std::optional<int> geometry = std::nullopt);

// The setting that brings z1 onto a detector at elevation nu:
// Omega(omega) X(chi) Phi(phi) z1 = z4(gamma, nu).  Code -2 when no gamma
// reaches it; code -1 when cos nu is 0 and theta is not 45.
void Angles_For_Fixed_Nu(float wave, const Vec3F& z1, float nu, float& chi, float& phi,
                         float& gamma, float& omega, int& code);

// Normal-beam angles of the omega-axis vector z: code -1 for a vector along
// the vertical axis, -2 when the Ewald sphere cannot be reached by turning
// about it.  Of the two crystal rotations, the one whose rotated vector
// points towards +x.
void Nb_Angles_From_Vector(float wave, const Vec3F& z, float& gamma, float& omega, float& nu,
                           int& code);
// The same for the phi-axis vector z1 at (chi, phi).
void Nb_Angles_From_Z1(float wave, const Vec3F& z1, float chi, float phi, float& gamma,
                       float& omega, float& nu, int& code);

// Normal-beam angles (gamma, omega, nu, theta) of h on the detector side n
// (+1 or -1; 0 is taken as 1 and returned so), with the optional offsets
// added to the first three and the optional vertical sense (default 1).
// Codes: 4 a zero vector, 1 beyond the sphere, 2 out of reach vertically or
// too close to the vertical axis, 3 out of reach horizontally; the angles are
// then 0.
void Nb_Angles_From_Hkl(float wave, const Mat3F& ub, const Vec3F& h, int& side,
                        std::array<float, 4>& angles, int& code, const Vec3F* offsets = nullptr,
                        std::optional<int> vertical_sense = std::nullopt);

// The wavelength and detector angles at which the laboratory vector z4
// diffracts in a white beam; code 1 (all 0 or gamma = nu = 0) when it cannot.
void Laue_Angles_From_Vector(const Vec3F& z4, float& wave, float& gamma, float& nu, int& code);

// (2theta, omega, chi, phi) to (gamma, omega, nu); omega of the four-circle
// setting is not used.  Codes 1 to 3 when a step leaves [-1, 1]; the three
// outputs are then 0.
void Four_Circle_To_Normal_Beam(const std::array<float, 4>& four_circle,
                                std::array<float, 3>& normal_beam, int& code);
// (gamma, omega, nu) to (2theta, omega = theta, chi, phi).  Code 1, with
// zero angles, when theta is 0 or 4 sin^2 theta <= sin^2 nu.
void Normal_Beam_To_Four_Circle(const std::array<float, 3>& normal_beam,
                                std::array<float, 4>& four_circle, int& code);

}  // namespace orbelin::instrument
