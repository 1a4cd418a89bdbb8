#pragma once
// The model slots behind the searched parameters of one phase: the visit of
// its slots in the fixed order (its atoms, each with its 64 columns; its
// phase parameters of the pattern; the populations of its magnetic-domain
// record, domain by domain, each population before its chiral one), the
// links of each searched parameter, and the moves, reads and sets made
// through them.
//
// Shift propagation: when a parameter number n is set, the first slot of the
// visit that carries n (its leading slot) takes the value and the others
// move by their multiplier times the leading slot's shift.
#include <functional>
#include <iosfwd>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::search {

// One phase of a pattern as the search sees it.
struct Phase_Frame {
  int pattern = 1, phase = 1;
  int first = 0;  // atoms of the phases before it
  int n_at = 0;
};

// A slot of the visit: its value, parameter number (0 fixed) and
// multiplier.
struct Slot_Ref {
  float* value = nullptr;
  int number = 0;
  float multiplier = 0.0f;
};

// Calls visit for every slot of the phase in the fixed order; with_domains
// false leaves the domain populations out.
void Visit_Phase_Slots(run::Run_Context& rc, const Phase_Frame& f, bool with_domains,
                       const std::function<void(const Slot_Ref&)>& visit);

// Whether some slot of the phase carries parameter number n.
bool Phase_Carries(run::Run_Context& rc, const Phase_Frame& f, int n);

// The slots linked to one searched parameter: atom slots when any carries
// it, else phase slots, else domain entries (of which a step uses the first,
// the last domain's compensating population taking the opposite change).
struct Param_Links {
  enum class Kind { None, Atoms, Phase, Domain } kind = Kind::None;
  std::vector<Slot_Ref> slots;
  float* compensating = nullptr;  // the domain link's compensating population
};

// The links of every searched parameter number in numbers, in order.
std::vector<Param_Links> Build_Param_Links(run::Run_Context& rc, const Phase_Frame& f,
                                           const std::vector<int>& numbers);

// Moves the linked slots by their multipliers times step.  A domain step
// that would take the compensating population outside 0..1 is halved until
// it fits (at most 60 times, then no step); the step used is returned in
// step and the result tells whether it was reduced.
bool Apply_Param_Step(const Param_Links& links, float& step);

// The current value of every parameter number carried by the phase (the
// leading slot's): values[n] for n in 1..size - 1, untouched elsewhere.
void Collect_Param_Values(run::Run_Context& rc, const Phase_Frame& f, std::vector<float>& values);

// Sets parameter n to x by the propagation rule.
void Set_Param_Value(run::Run_Context& rc, const Phase_Frame& f, int n, float x);

// One frame of the configuration: a line of three blanks, then every
// distinct position (reduced into the cell) of every atom of the phase
// under its space group, x, y, z as 3F14.8, 10 blanks and a 16-character
// name field: the atom's type (4 characters), two blanks and its label (6)
// with `labels`, blanks without.
void Write_Equivalent_Positions(const run::Run_Context& rc, const Phase_Frame& f, std::ostream& out,
                                bool labels);

}  // namespace engine::search
