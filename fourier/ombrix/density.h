#pragma once
// The density map by fast Fourier transform: the Fourier coefficients of the
// job's synthesis, spread over the symmetry equivalents of every selected
// reflection (with their Friedel mates, so that the map is the whole Fourier
// series), transformed and scaled into the map over the whole cell:
//
//   rho(x) = Scale (F000 / V + (1/V) sum over all h of C(h) exp(-2 pi i h.x))
//
// For Fourier syntheses C(h R) = F(h) exp(-2 pi i h.t) for each operator
// (R, t); Patterson coefficients |F|^2 are spread over the rotations alone.
#include <complex>
#include <span>

#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// The remainder of an index by a dimension, in 0 .. n - 1.
int Wrap_Index(int index, int n);

// coef_a and coef_b of every reflection by the synthesis type: Fo, Fc or
// Fo - Fc times (cos phi, sin phi); Fo^2 or Fc^2 and 0 (Patterson); a and b.
void Set_Fourier_Coefficients(Ombrix_Run& run);

// The coefficients of the selected reflections (refl_used counts them)
// spread over a zeroed work grid of the job's grid, first index fastest,
// scaled by 1/V; returns the constant term F000 / V (0 when no reflection is
// used).
float Spread_Coefficients(Ombrix_Run& run, std::span<std::complex<float>> work);

void Density_By_FFT(Ombrix_Run& run);

}  // namespace fourier::ombrix
