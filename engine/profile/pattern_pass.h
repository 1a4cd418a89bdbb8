#pragma once
// The calculation of a constant-wavelength profile pattern in a cycle: the
// reflections that reach each point (Order_Reflections), the quantities of
// each reflection, formed once per cycle (Calc_Reflections_CW), the sum at
// each point with its derivatives and its row of the normal equations
// (Profile_Sum_CW), and the pass over the points that calls them in order
// (Pattern_Pass), which the least-squares cycle calls for every profile
// pattern.
#include <functional>
#include <string>

#include "engine/profile/profile_state.h"
#include "engine/run/run_context.h"

namespace engine::profile {

using run::Run_Context;

struct Peak_Shape_State;  // engine/profile/peak_functions.h

// Fills KR(1..n_points, p) with the first and last reflection whose window
// of Wdt widths covers each point, marks the points of the excluded regions,
// and stops the run on an excessive overlap, on a pattern that no reflection
// reaches and on the two invalid refinement set-ups.
void Order_Reflections(Run_Context& rc, int p, int n_points);

// The point of pattern p reached by the most reflections and their count
// (0 and 0 for none), as Order_Reflections will find them from the
// reflections as they are now (their positions and widths, taken in the
// order of their positions), nothing changed: what the first cycle needs of
// MaxOVERL.
struct Overlap_Count {
  int point = 0, count = 0;
};
Overlap_Count Count_Overlap(Run_Context& rc, int p);
// The listing's lines on point i of pattern p, reached by `count`
// reflections, more than MaxOVERL: where, and what to do.
void List_Excessive_Overlap(Run_Context& rc, int p, int i, int count);

// The listings of Order_Reflections: the reflections 1..n of pattern p with
// their indices and the six REFS values (its Ls1 set), and every point with
// its counts, background, variance and reflection range (its Ls2 = 1).
void List_Reflections(Run_Context& rc, int p, int n);
void List_Points(Run_Context& rc, int p, int n_points);

// The quantities of reflection r of pattern p (positions, widths, F^2 and
// correction, and the ring-buffer slot with the derivative entries).  g and
// l are raised when a squared Gaussian or a Lorentzian width had to be fixed.
void Calc_Reflections_CW(Run_Context& rc, int r, int p, bool& g, bool& l);

// The calculated Bragg intensity YC(i, p) of point i at abscissa x from the
// reflections first..last, with the point's derivatives and its row of the
// normal equations (Normal_Equations(rc)) when |Job| < 2.
void Profile_Sum_CW(Run_Context& rc, int i, int p, float x, int first, int last);

// The reduced pairs of the calculation modes that the run set-up gives
// routine patterns (Calc_Mode 1 and 5: phases of codes 5, 7, 12 without
// strain or size models; 10 and above: every phase of code 7).  They give
// the general pair's results on the patterns they are given: a mode never
// changes the fit.  The simple sum stops the run on a profile code other
// than 5, 7 and 12; the pseudo-Voigt pair takes every reflection as code 7.
void Calc_Reflections_CW_B(Run_Context& rc, int r, int p, bool& g, bool& l);
void Profile_Sum_CW_B(Run_Context& rc, int i, int p, float x, int first, int last);
void Calc_Reflections_CW_C(Run_Context& rc, int r, int p, bool& g, bool& l);
void Profile_Sum_CW_C(Run_Context& rc, int i, int p, float x, int first, int last);

// The pair that calculates a constant-wavelength pattern of calculation
// mode `mode`: modes 1 and 5 the simple pair, other modes below 10 the
// general pair, 10 and above the pseudo-Voigt pair.
struct CW_Calculators {
  void (*calc)(Run_Context&, int r, int p, bool& g, bool& l);
  void (*sum)(Run_Context&, int i, int p, float x, int first, int last);
  // A pass without derivatives (|Job| >= 2), reflection by reflection:
  // adds the pair's intensity of reflection r at the points i of lo..hi
  // (abscissa x[i - 1]) that it belongs to (first[i] <= r <= last[i]) to
  // y[i], the terms that
  // sum adds there, each point's in the order of its reflections when the
  // reflections come in order; none for the time-of-flight and energy
  // pairs.  The states are the run's Profile(rc) and Peak_Shapes(rc).
  void (*values)(Run_Context&, Profile_State&, Peak_Shape_State&, int p, int r, const float* x, const int* first,
                 const int* last, int lo, int hi, double* y) = nullptr;
};

// The reflection values of the three constant-wavelength pairs.
void Reflection_Values_CW(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                          const int* first, const int* last, int lo, int hi, double* y);
void Reflection_Values_CW_B(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                            const int* first, const int* last, int lo, int hi, double* y);
void Reflection_Values_CW_C(Run_Context& rc, Profile_State& st, Peak_Shape_State& ps, int p, int r, const float* x,
                            const int* first, const int* last, int lo, int hi, double* y);
CW_Calculators CW_Calculators_For(int mode);

// The pass over the points of pattern p in order: each reflection is
// calculated once, before the first point that it reaches, then the sum of
// the point.  Counts the points used and the points with reflections in the
// cycle's pattern record.  A pass with derivatives of a constant-wavelength
// pattern keeps the profile values it evaluates (Kept_Pass_Profile).
void Pattern_Pass(Run_Context& rc, int p, bool& g, bool& l);

// The profile value (shape times asymmetry factor) of reflection r of
// pattern p at abscissa x from its stored quantities; 0 beyond Wdt widths.
float Reflection_Profile_At(Run_Context& rc, int p, int r, float x);
// The same at the abscissae x[0 .. n-1] into value[0 .. n-1]: the numbers
// of n calls, with what does not depend on the point taken once.
void Reflection_Profile_Row(Run_Context& rc, int p, int r, const float* x, float* value, int n);

// The profile that the last pass with derivatives of pattern p kept
// (Kept_Profile); nullptr when it kept none (a pass without derivatives, a
// time-of-flight or energy pattern, rows for which the memory could not be
// had, said once a run) or the reflections were ordered again since.
const Kept_Profile* Kept_Pass_Profile(Run_Context& rc, int p);

// A profile of reflections in the form of Reflection_Profile_At: the input
// of the writers that share a pattern's intensity among its reflections.
using Reflection_Profile = std::function<float(Run_Context&, int p, int r, float x)>;

// The set-up refusal of the pattern calculation: a phase whose structure
// model has no kernel, a broadening condition that cannot be used, a
// profile code that the constant-wavelength calculation does not have.
// Empty when the run can be calculated, else the message naming the phase.
std::string Profile_Setup_Fault(Run_Context& rc);

}  // namespace engine::profile
