#pragma once
// The cost of a trial configuration of one phase against the data of the
// pattern: an R factor in percent or a reduced chi-square, from integrated
// intensities or from profile points whose peak contributions were
// precomputed (the .spr points of the control model).
#include <functional>
#include <string>
#include <vector>

#include "engine/run/run_context.h"
#include "engine/search/trial_sums.h"

namespace engine::search {

// What a search keeps between cost evaluations of a run.
struct Cost_State {
  std::string Label = "<R-factor(F2)> ";  // 15 characters, shown beside every cost
  bool Chi2 = false;                      // the control file's Accept was negative
  Trial_Sums Sums;
  long long Evaluations = 0;
  std::vector<double> Point_Sums;  // the profile cost's scratch, one per point
  // The contributions of the profile points in one run, made from the
  // points at Points_Source (Npoi of them) on first use after Reset (the
  // points read with the control file stay as they are for the whole
  // search; a caller that changes them calls Reset): groups of four
  // consecutive points, group g's rows at Group_Start[g] ..
  // Group_Start[g + 1] - 1, row e holding the e-th weight and reflection
  // slot of each of the four (weight 0 past a point's own contributions),
  // so that four independent sums run together.
  const void* Points_Source = nullptr;
  int Points_Count = 0;
  std::vector<std::size_t> Group_Start, Lane_Slot;  // Lane_Slot[4 * row + lane]
  std::vector<float> Lane_Weight;
  // Forget the kept sums and the points' layout (a new phase or block).
  void Reset() {
    Sums.Reset();
    Points_Source = nullptr;
  }
  // Called after each temperature step of an annealing run with the phase
  // and the step's number (none by default); true ends the phase's search
  // there, as its stop tests do.  The benchmarks time a search to its first
  // solution with it.
  std::function<bool(run::Run_Context&, int phase, int step)> After_Temperature;
};
Cost_State& Search_Cost(run::Run_Context& rc);

// The cost label of the run (profile points or intensities) and of phase p
// (flipping ratios; the chi-square), as the reports show it.
void Set_Cost_Label(run::Run_Context& rc, int phase);

// How an observation of an integrated-intensity block takes part in its
// group: a member whose calculated intensity goes on to the observation
// that closes the group below it, or one that closes and is compared with
// its group.  The annealing cost makes members of the negative observations
// of powder data only (a negative single-crystal intensity is a
// measurement, compared with its own reflection) and closes every other;
// the Monte Carlo score (monte_carlo) makes a member of every observation
// below Rmub sigma.
enum class Observation_Role { Member, Closes };
Observation_Role Role_Of(float fobs, float sigma, float rmub, bool powder, bool monte_carlo);

// The observed sum of the slots upper .. lower: the observations at or
// above Rmub sigma and above 0.
float Observed_Sum(const run::Run_Context& rc, int pattern, int phase, int upper, int lower);

// The cost of phase p over reflection slots upper .. lower of the block
// cached by Precompute_Atom_FF (upper the cached upper), D the observed sum;
// FF of the slots and, for profile data, ycal of the points are set; with
// Nscalef the scale is renormalised (and kept).  plot fills the live plot's
// arrays.
float Anneal_Cost(run::Run_Context& rc, int pattern, int phase, int offset, int upper, int lower,
                  float D, bool plot = false);

// The integrated R factor of the Monte Carlo search (in per cent, or the
// reduced chi-square when the run asks for it) of the FF already calculated
// for slots upper .. lower, scaled by the phase's scales times k (no
// renormalisation).
float Integrated_R(run::Run_Context& rc, int pattern, int phase, int upper, int lower, float D, float k);

// F^2 of the slots upper .. lower of the cached block by the phase's
// structure model: the atom sums for free atoms (Jbt 0) and symmetry
// modes (Jbt 6), the phase's kernel without derivatives for the other
// models that have one.
void Calculate_Trial_F2(run::Run_Context& rc, int phase, int lower);

// Whether the search evaluates phases of structure model jbt.
bool Has_Search_Model(int jbt);

}  // namespace engine::search
