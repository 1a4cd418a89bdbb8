#pragma once
// Diffraction geometry of the reduction: the setting angles of a reciprocal
// vector in bisecting four-circle geometry, the scattering vector of a
// normal-beam measurement, and the cross product of complex vectors.
// Angles in degrees, single precision.
#include <array>
#include <complex>
#include <ostream>

#include "orbelin/math/arrays.h"

namespace tools::nubrex {

struct Bisecting_Setting {
  float two_theta = 0, omega = 0, chi = 0, phi = 0;
};

// z = UB h: omega = theta, phi the azimuth of z, chi its elevation; the
// geometry code 2 gives the other setting (chi 180 - chi, phi + 180); phi is
// folded into (-180, 180] and chi into [-160, 200).  A vector shorter than
// 1e-5 gives zeros; one outside the resolution sphere (wavelength |z| / 2
// above 1) writes " => Message Error:  => Reciprocal vector outside
// resolution sphere!" to `console` and gives zeros.
Bisecting_Setting Bisecting_Angles(const orbelin::Mat3F& ub, const orbelin::Vec3F& h,
                                   float wavelength, int geometry, std::ostream& console);

// The scattering vector of a normal-beam measurement at the angles p, q, r:
// (sin p cos r, cos p cos r - 1, sin r) / wavelength, turned about the
// vertical axis by q.
orbelin::Vec3F Normal_Beam_Scattering_Vector(float wavelength, float p, float q, float r);

// u x v of complex vectors, without conjugation.
std::array<std::complex<double>, 3> Complex_Cross_Product(
    const std::array<std::complex<double>, 3>& u, const std::array<std::complex<double>, 3>& v);

}  // namespace tools::nubrex
