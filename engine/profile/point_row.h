#pragma once
// What the profile sums of every kind of pattern share: the background
// derivatives of a point, the point's weight and its row of the normal
// equations, and the sums of time-of-flight and energy-dispersive patterns.
#include <vector>

#include "engine/run/run_context.h"

namespace engine::profile {

using run::Run_Context;

// Adds the derivatives of the background of point i (abscissa x) by its
// refined coefficients to row, following the refreshed background model.
void Background_Derivatives(Run_Context& rc, int i, int p, float x, std::vector<double>& row);

// Weights point i of pattern p (its calculated Bragg intensity ycal) by the
// pattern's scheme and adds its row of derivatives to the normal equations.
void Accumulate_Point(Run_Context& rc, int i, int p, double ycal, const std::vector<double>& row);

// The effective instrument constants of a time-of-flight or energy pattern
// (Dtt1, Dtt2, Dtt1t, Dtt2t with their instrumental parts) from the current
// values of the refined ones; the pass forms them before its reflections.
void Refresh_Instrument_Constants(Run_Context& rc, int p);

// Time of flight: the quantities of reflection r (position, variance and
// Lorentzian width, rise and decay, F^2 and its correction, the derivative
// entries of its ring-buffer slot), and the sum at point i of abscissa x
// over the reflections first..last.
void Calc_Reflections_TOF(Run_Context& rc, int r, int p, bool& g, bool& l);
void Profile_Sum_TOF(Run_Context& rc, int i, int p, float x, int first, int last);

// Energy-dispersive patterns: the same for an abscissa in keV.
void Calc_Reflections_EDS(Run_Context& rc, int r, int p, bool& g, bool& l);
void Profile_Sum_EDS(Run_Context& rc, int i, int p, float x, int first, int last);

// The profile value of reflection r of a time-of-flight or energy pattern
// at abscissa x (unit area; 0 beyond Wdt widths of an energy peak).
float Reflection_Profile_TOF_EDS(Run_Context& rc, int p, int r, float x);

}  // namespace engine::profile
