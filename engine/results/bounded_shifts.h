#pragma once
// The places of the phases and patterns that a shift keeps on one side of a
// bound (one table: the widths, scales, extinction, absorption and
// orientation of a phase in a pattern, the ratios and fractions of its
// multi-axial orientation, the microabsorption terms of a pattern), the step
// the axial-divergence ratios take, and the cycle's other shifts re-solved
// for the steps those bounds cut.
//
// A shift that would take a bounded place past its bound takes it half-way
// from its value before the cycle to the bound; a place already at (or
// past) its bound before the cycle takes the reset value of its rule.  The
// multiplier is kept: halved at every such cycle, as the older rule did, it
// shrank the steps of the place so far that it stayed trapped near the
// bound when the fit wanted it back, and the halved codeword went into the
// written control file.
//
// The cycle's other shifts were solved together with the full step of a cut
// place, so they go where that full step would have taken the fit: before
// any shift is applied, the shifts of the other parameters are re-solved
// with the cut steps held (the least-squares step with those components
// given, from the inverted normal matrix: dx_f + C_fc C_cc^-1 (t_c - dx_c)).
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/refine/cycle_state.h"
#include "engine/run/run_context.h"

namespace engine::results {

// Where a bound is checked as the shifts are applied.
enum class Bound_Check {
  In_Loop,      // a place of the phase in the pattern, as the slots are shifted
  After_Loop,   // a place of the phase in the pattern, after the slot loop
  Multi_Axial,  // a ratio or fraction of the multi-axial orientation, in its section
  Pattern,      // a place of the pattern, after the pattern's shifts
};

struct Place_Bound {
  int slot = 0;          // the place of the phase in the pattern (1..1800), or of the pattern (1..300)
  float bound = 0.0f;
  bool upper = false;    // the value stays at or below the bound (else at or above)
  float reset = 0.0f;    // taken when the value before the cycle is not inside the bound (NaN: that value)
  Bound_Check when = Bound_Check::In_Loop;
};

// The bounded places of the phase in the pattern, in the order they are
// checked: those of the slot loop, those after it, then the multi-axial
// orientation's.  The one table of these bounds: the shifts and the
// re-solution of the other shifts both read it.
std::vector<Place_Bound> Profile_Bounds(const run::Run_Context& rc, int pattern, int phase);
// The bounded places of the pattern (the microabsorption terms), in order.
std::vector<Place_Bound> Pattern_Bounds(const run::Run_Context& rc, int pattern);

inline bool Past_Bound(float value, const Place_Bound& b) { return b.upper ? value > b.bound : value < b.bound; }

// The value a place past its bound takes, from its value before the cycle.
inline float Toward_Bound(float before, const Place_Bound& b) {
  const bool inside = b.upper ? before < b.bound : before > b.bound;
  if (inside) return 0.5f * (before + b.bound);
  return std::isnan(b.reset) ? before : b.reset;
}

// The one line that says what a bound did to a place (name: the parameter's
// name; asked: the value the shift asked for; before: the value before the
// cycle; value: the value taken).
std::string Bound_Line(const std::string& name, const Place_Bound& b, float asked, float before, float value);

// The step of the axial-divergence ratios S_L and D_L of a phase in a
// constant-wavelength pattern, from their values before the step and those
// the solution gives (see profile_results.cpp).
struct Axial_Step {
  std::array<float, 2> values{};
  // The same profile without the exchange of the two: the step the other
  // shifts are re-solved for.
  std::array<float, 2> profile{};
  std::array<bool, 2> halved{};  // taken half-way to 0 instead of below it
  std::array<float, 2> asked{};   // the values the step asked for
  bool held_apart = false;        // the split held at its floor
  bool returned = false;          // back to its floor after a step from it raised the chi-square
  refine::Cycle_State::Axial_Split split;
};
// The least split |S_L - D_L| of ratios refined as two parameters that the
// step leaves them, as a share of their sum.
inline constexpr float Axial_Split_Floor = 0.02f;
// chi2: the chi-square of the cycle (of the values before the step); NaN
// for a step that is not the cycles' own (the converged run's last call).
Axial_Step Axial_Ratio_Step(const std::array<float, 2>& before, const std::array<float, 2>& solved, bool apart,
                            bool exchange, refine::Cycle_State::Axial_Split split, float chi2);
// The chi-square that the step of the ratios reads in the current cycle.
float Axial_Step_Chi2(run::Run_Context& rc);

// A step of ratios refined as two parameters whose split the rule set (held
// or kept at its floor): the sum takes the least-squares step with that
// split given (from the inverted normal matrix in RJAC and the solved steps
// in VX), so that it and the other shifts re-solved for the pair are the
// best ones for the split taken; the sum's bound and the exchange kept.
void Sum_For_Split_Taken(const run::Run_Context& rc, const model::Param_Slot& sl, const model::Param_Slot& dl,
                         const std::array<float, 2>& before, Axial_Step& a);

// Whether the ratios of the phase in the pattern take Axial_Ratio_Step, and
// whether the exchanged pair is the same profile there.
bool Axial_Ratios_Stepped(const run::Run_Context& rc, int pattern, int phase);
bool Axial_Exchange_Allowed(run::Run_Context& rc, int pattern);

// The split state of the phase in the pattern, as the cycles left it.
refine::Cycle_State::Axial_Split& Axial_Split_State(run::Run_Context& rc, int pattern, int phase);

// A parameter whose step a bound or the ratios' step rule cuts: the step
// of the solution it keeps until its places are shifted, and the step taken.
struct Held_Shift {
  int number = 0;
  float solved = 0.0f, taken = 0.0f;
};

// Before the shifts of a cycle are applied: finds the parameters whose
// steps the bounds and the ratios' rule will cut and re-solves the others'
// shifts in VX for those cut steps (the steps another rule has already
// given, Cycle_State::Steps_Given, kept).  Returns the cut parameters; after the
// shifts are applied, Taken_Shifts puts their VX to the steps taken, which
// the convergence test then reads.
std::vector<Held_Shift> Hold_Bounded_Shifts(run::Run_Context& rc, int nparam);
void Taken_Shifts(run::Run_Context& rc, const std::vector<Held_Shift>& held);

}  // namespace engine::results
