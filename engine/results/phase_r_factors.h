#pragma once
// The agreement of every phase with every active pattern after a cycle: the
// observed profile of each point is shared among the reflections that reach
// it in proportion to their calculated contributions, which gives each
// reflection an observed integrated intensity; from these the Bragg R factor
// of the intensities and the RF factor of the moduli.  The same pass scales
// the intensities of profile-matching phases (|Jbt| 2) to their observed
// share, for the next cycle.
#include <array>
#include <vector>

#include "engine/profile/pattern_pass.h"
#include "engine/run/run_context.h"

namespace engine::results {

// The last factors of each phase in each pattern (per cent):
// [pattern - 1][phase - 1].  Bragg_R is also kept as the phase's
// Current_RBragg in the control model.
struct Phase_Agreement_State {
  std::vector<std::array<float, model::NPHT>> Bragg_R, RF_Factor;
  // Per pattern and phase of profile matching: after the last update, the
  // reflections updated and how many of them stand at the intensity floor.
  struct Floor_Count {
    int updated = 0, at_floor = 0;
  };
  std::vector<std::array<Floor_Count, model::NPHT>> Floors;
  // Per pattern, by reflection (r at r): the FF of each reflection of a
  // profile-matching phase before the last update, the FF the last pass
  // calculated with (-1 for one not updated).
  std::vector<std::vector<float>> Pass_FF;
  float& bragg(int pattern, int phase);
  float& rf(int pattern, int phase);
  Floor_Count& floor(int pattern, int phase);
};
Phase_Agreement_State& Phase_Agreement(run::Run_Context& rc);

// The factors of every phase in every active pattern; lines to the listing
// under `listing`, message lines always.  Phases of integrated intensities
// (|Irf| 4) and every phase of a single-crystal run (Cry 4) are handed to
// intensities::Write_Integrated_Fit_Listing.  The profile of a reflection at
// a point is `profile`'s (the profile calculation's in a run), at the points
// that the reflection reaches (KR); with the profile calculation's own, the
// numbers that the cycle's pass kept (profile::Kept_Pass_Profile) when it
// kept them, so that no profile is evaluated twice in a cycle.
void Write_Phase_R_Factors(run::Run_Context& rc, bool listing, int cycle,
                           const profile::Reflection_Profile& profile = profile::Reflection_Profile_At);

// The FF that the last pass calculated reflection r of pattern p with: for
// a reflection of a profile-matching phase, its FF before the cycle's
// update scaled it to its observed share; otherwise, and before any update,
// its FF.
float Pass_FF(run::Run_Context& rc, int p, int r);

// The least intensity a reflection of a profile-matching phase keeps: a
// peak of Intensity_Floor_Share of the pattern's largest count (its height
// taken as its area over its width H).  An intensity let fall to 0 would
// take no share of the counts under it in any later cycle, and the
// profile-matching file would carry the 0 into the next run; from the floor
// it grows again wherever the counts stand above the background and its
// neighbours' peaks.
inline constexpr float Intensity_Floor_Share = 1.0e-4f;
// The floor of FF of reflection r of pattern p, with the phase's scale; 0
// when the reflection's factors give it none.
double Intensity_Floor(run::Run_Context& rc, int p, int r, float scale);

// Whether a profile-matching phase of an active pattern has intensities
// the run read from a file (the profile-matching file of an earlier run).
bool Reads_Matching_Intensities(run::Run_Context& rc);
// After a pass of the first cycle over intensities read from a file: each
// reflection of such a phase at its floor whose peak stands in the data
// (counts above the background by more than three deviations at its peak)
// starts again from the mean of its nearest neighbours of the phase above
// the floor, at most the intensity whose calculated peak holds the counts
// left there above the background and the pass's calculated sum.  The cycle
// passes over the pattern again with them before its least-squares
// solution.  The number restarted.
int Restart_Intensities_At_Floor(run::Run_Context& rc);

// After the last reflections of a profile-matching phase in a pattern are
// written: the line that says how many of them end at the intensity floor
// (none when none do), to the screen and the listing.
void Say_Intensity_Floor(run::Run_Context& rc, int pattern, int phase);

}  // namespace engine::results
