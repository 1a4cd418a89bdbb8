#pragma once
// Smoothing of profiles: a five-point quadratic filter of the inner points
// and a Fourier filter (a zero-padded transform with a parabolic window),
// applied to the first profile, to a new copy of it or to every profile,
// and the raw-to-smoothed efficiency file.
#include <span>
#include <vector>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Smoothing_Dialog = 118;

void Define_Smoothing_Dialog();

// The menu commands "Polynomial filtering" and "Fourier filtering".
void Smooth_Polynomial(Plotter_State& st);
void Smooth_Fourier(Plotter_State& st);

// The five-point filter (-3, 12, 17, 12, -3) / 35 over the inner points of
// v, every stride-th element from the first; ends and short vectors kept.
void Smooth_Five_Points(std::span<float> v, std::size_t stride = 1);
// The Fourier filter of the first n values with a window of pts points
// (its transforms are orbelin::math::Real_FFT's).
void FFT_Smooth(std::span<float> y, int n, float pts);

}  // namespace plotter
