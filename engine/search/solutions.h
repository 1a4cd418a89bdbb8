#pragma once
// The kept-solution table of the searches: the agreement value of each kept
// configuration (ascending, solution 1 the best) and the values of its
// parameters (SOLUC of the work arrays, parameter n of solution k), with the
// operations on one phase's searched parameters.
#include <array>
#include <vector>

#include "engine/model/dimensions.h"
#include "engine/search/links.h"

namespace engine::search {

// The value of a solution never filled.
inline constexpr float Unfilled_Solution = 9.9999e34f;

struct Solution_Table {
  std::array<float, model::NSOL> Best_RF2_List{};
  int Insertions = 0;  // trials inserted in the current phase
  // The real/imaginary indicators of the basis-function coefficients of
  // phase Flags_Phase at each solution, which the real/imaginary switches
  // of a search change with the parameters.
  int Flags_Phase = 0;
  std::array<std::vector<int>, model::NSOL> Imag_Flags;
  void Clear() {
    Best_RF2_List.fill(Unfilled_Solution);
    Insertions = 0;
    Flags_Phase = 0;
    for (auto& f : Imag_Flags) f.clear();
  }
};

// The table of the run.
Solution_Table& Solutions(run::Run_Context& rc);

// The kept count: Nsolu limited to the table's capacity.
int Kept_Solutions(const run::Run_Context& rc);

// Stores the phase's current configuration as the solution at position
// (1..kept) with the value, the later solutions moving one place down (the
// last one dropped).  A position outside 1..kept changes nothing.
void Insert_Solution(run::Run_Context& rc, const Phase_Frame& f, int position, float value);

// Puts solution 1 into the phase's searched parameters (and its
// real/imaginary indicators).
void Apply_Best_Solution(run::Run_Context& rc, const Phase_Frame& f);

// Sets the phase's searched parameters (atoms and phase parameters) to
// uniform values inside their boxes, one deviate per leading slot.
void Random_Configuration(run::Run_Context& rc, const Phase_Frame& f);

// Puts the real/imaginary indicators of solution k (1-based) into their
// phase, when the table holds them.
void Apply_Solution_Flags(run::Run_Context& rc, int k);

// A uniform deviate in [0, 1) and one in (0, 1) from the run's generator.
float Uniform_01(run::Run_Context& rc);
float Uniform_Open(run::Run_Context& rc);

}  // namespace engine::search
