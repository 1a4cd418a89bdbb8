#pragma once
// The numbers of the end of a run and their sections of the listing: the
// plot range of every pattern, the weight fractions of the phases and their
// agreement, the correlations of the refined parameters and their final
// values.  The end of the run itself, which writes these sections and every
// file in their order, is engine/outputs/final_output.h.
#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::results {

using run::Run_Context;

// What the end of run finds per pattern and phase once the phase's
// reflections have been listed: the Bragg R factor in per cent, the
// weighted sum Sw, the sum of the observed intensities SIo and the R factor
// of the structure-factor moduli in per cent.  A phase that is not processed
// for a pattern keeps zeros.
struct Phase_Analysis {
  float Bragg_R = 0.0f, Sw = 0.0f, SIo = 0.0f, RF_Factor = 0.0f;
};

// The end of run's tables, cleared or set at every call of Final_Output:
// rc.State<End_Of_Run_State>().
struct End_Of_Run_State {
  std::vector<float> Plot_Max, Plot_Min;  // per pattern (n at n - 1)
  std::array<bool, model::NPATT_Max> TOF_Irf_Flag{};
  std::vector<float> Phase_Frac, Phase_Frac_Sigma;  // per phase (k at k - 1), per cent
  std::array<std::array<Phase_Analysis, model::NPHT>, model::NPATT_Max> Analysis{};
  bool Exports_Done = false;
  int Anomalous_Reference = 0;  // the pattern of Anm -1 (0 none)
  // The reflection slots of the overlap-group list of the last
  // profile-matching phase listed (|Jvi| 11 or 12), in list order.
  std::vector<int> Overlap_Group;
  Phase_Analysis& analysis(int pattern, int phase) {
    return Analysis[static_cast<std::size_t>(pattern - 1)][static_cast<std::size_t>(phase - 1)];
  }
};

End_Of_Run_State& End_Of_Run(Run_Context& rc);

// The strong correlations of the refined parameters (and with Mat 3 the
// inverted matrix with the last shifts) from RJAC, VX and NAMPAR; nothing
// when fewer than two parameters are refined or Mat is 0.
void Write_Correlation_Listing(Run_Context& rc, std::ostream& out);

// The weight fraction of every phase in pattern u from the refined scale
// factors, cell volumes, ATZ and Brindley coefficients, with its standard
// deviation, into Phase_Frac and Phase_Frac_Sigma.
void Phase_Weight_Fractions(Run_Context& rc, int u);

// The per-pattern summary of the Bragg R factors, volumes and fractions to
// the listing and the summary, and the "BRAG" lines of the .rpa file.
void Write_Agreement_Summary(Run_Context& rc, int u);

// The list of the final values and deviations of the refined parameters.
void Write_Final_Parameter_List(Run_Context& rc, std::ostream& out);

// The atoms that end the run with a negative isotropic displacement Biso
// (a B that no motion gives: a sign of what the model misses, such as a
// wavelength, an absorption or an extinction), named with their values and
// phases on the screen and in the listing; nothing when there is none.
void Say_Negative_Displacements(Run_Context& rc);

// The reflections of pattern u summed over the phases that are not inactive.
int Pattern_Reflection_Count(const Run_Context& rc, int u);

}  // namespace engine::results
