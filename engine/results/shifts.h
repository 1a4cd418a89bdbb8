#pragma once
// Application of the solved shifts to the refined places of the control
// model, with the box limits of the refined parameters, and the per-cycle
// record of value, standard deviation and applied shift of every parameter.
//
// Multiplier convention (one for the whole engine).  A refined place x with
// parameter number k and codeword multiplier m moves as x = x0 + m p_k: the
// calculators add m dY/dx to the derivative of parameter k (the profile and
// the structure-factor kernels alike multiply by the value of m, not by its
// sign), so the normal equations are those of p_k, and this code applies
// the shift R m VX(k) (R the relaxation factor of the place's group) with
// the standard deviation |m| sqrt(|RJAC(k, k)|).  A change of m would
// therefore rescale the parameter of that place; the guards of the bounds
// keep it (bounded_shifts.h).
//
// Box limits.  The first place of a limited parameter met in a cycle decides
// the parameter's shift: its value is clamped into [VLIM1, VLIM2] and SHF(k)
// keeps the change of the parameter itself (the applied change of that place
// divided by its multiplier); every later place of k in the cycle moves by
// SHF(k) times its own multiplier, so tied places stay tied.
//
// Recording.  VALX(k), SVALX(k) and the applied shift of k are taken from the
// first place of k with a positive multiplier met in a cycle (groups in the
// order of Write_Cycle_Results); the shift is the change actually applied to
// that place, and a guard that puts the place back afterwards records it
// again.  The shift is kept here, per parameter number, and not in DVX,
// which holds the steps of the limit lines by line: a parameter number and a
// line number are different places, so recording shifts there overwrote the
// steps that the control file gets back.
#include <array>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::results {

// What one call of Write_Cycle_Results keeps while it runs, read by the
// report writers and, afterwards, by the end of run: rc.State<Cycle_Results_State>().
struct Cycle_Results_State {
  // Per parameter number (1..MaxPARAM at k): recorded in this call, and the
  // place whose value was recorded (for the guards' second record).
  std::vector<char> Param_Recorded;
  std::vector<const float*> Recorder;
  // Per parameter number: the shift recorded with VALX in this call, and
  // the multiplier of the place that recorded it.
  std::vector<float> Applied_Shift;
  std::vector<float> Applied_Multiplier;
  // Applied shift and deviation of each slot (1..300 at s) of the item group
  // being written: one atom or one pattern.
  std::array<float, 301> Cycle_Shift{}, Cycle_Sigma{};
  // The same for the profile slots 1..1800 of the phase in the pattern being
  // written, and for the components of its propagation vectors.
  std::vector<float> Slot_Shift, Slot_Sigma;
  std::array<std::array<float, 3>, 24> Kvec_Shift{}, Kvec_Sigma{};
  // The derived cell of the phase in the pattern being written: a, b, c,
  // alpha, beta, gamma and their standard deviations.
  std::array<float, 6> Cell{}, Cell_Sigma{};
  // The parameters fixed at a limit in this call, +k at the upper limit, -k
  // at the lower one, in the order fixed (Out_Of_Limit_Count entries).
  std::vector<int> LIMOUT;
  int Out_Of_Limit_Count = 0;
  // The switches of the call: results to the summary (last cycle or the call
  // after convergence), results to the listing (that or short output off).
  bool Summary = false, Listing = false;
  int Cycle = 0, Status = 0;
  // Per pattern the fit label ("L.S." or "M.L.") handed to the R factors.
  std::array<std::string, 80> Fit_Label{};
  // Factors of x, y, z of the phase being written (a layer axis shows a length).
  std::array<float, 3> Layer_Factor{1.0f, 1.0f, 1.0f};
};

Cycle_Results_State& Cycle_Results(run::Run_Context& rc);

// Clears the per-call tables for the run's arrays (MaxPARAM parameters) and,
// when Nre is not 0 and parameters are refined, IANA.
void Reset_Cycle_Tables(run::Run_Context& rc);

// Moves value by shift under the box limits of parameter k (1..NPARAM):
// unlimited parameters (NUMPAR 0) take the shift; the first place of a
// limited parameter in the cycle is clamped into [VLIM1, VLIM2] (strict
// tests, the lower first; a clamp adds -k or +k to LIMOUT and counts it) and
// sets SHF(k) to the change of the parameter (the place's change divided by
// its multiplier); later places move by SHF(k) times their multiplier.
// Returns the change made to value.
float Apply_Shift_Limits(run::Run_Context& rc, float& value, float shift, float multiplier, int k,
                         int& count);

// The list of the parameters fixed at a limit in this call, to the listing
// and, with the summary switch, to the summary.
void Write_Out_Of_Limits(run::Run_Context& rc, bool summary, int count, int nparam);

// One refined place with the relaxation factor R: the shift R m VX(k) (for
// pattern places multiplied in the order R VX(k) m), applied through the
// limits when Nre is set and k is at most NPARAM, and recorded when it is
// the first place of k with a positive multiplier.  shift receives the
// change applied, sigma the standard deviation |m| sqrt(|RJAC(k, k)|); both
// are 0 for a fixed place, which keeps its value.
void Apply_Place(run::Run_Context& rc, model::Param_Slot& place, float R, float& shift,
                 float& sigma, bool pattern_order = false);

// Records parameter k from value, sigma and applied change when it is not
// recorded yet and the multiplier is positive (the place is the value's
// address).  Every refined place's deviation is kept by its address for the
// control file written at the end (run::Value_Origins).
void Record_Parameter(run::Run_Context& rc, int k, float multiplier, const float& value,
                      float sigma, float applied);

// After a guard changed a place (value put back or reset): when that place
// recorded its parameter in this call, VALX and the applied shift follow it (the
// change left over this cycle) and SVALX becomes sigma when given.
void Record_Again(run::Run_Context& rc, const model::Param_Slot& place, float applied,
                  const float* sigma = nullptr);

}  // namespace engine::results
