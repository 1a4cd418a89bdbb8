#include "engine/job/calculators.h"

#include <algorithm>

#include "engine/intensities/fit_listing.h"
#include "engine/intensities/ratios.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/laue.h"
#include "engine/intensities/laue_reader.h"
#include "engine/intensities/regrouping.h"
#include "engine/intensities/simulation.h"
#include "engine/outputs/outputs.h"
#include "engine/search/annealing.h"
#include "engine/search/monte_carlo.h"

namespace engine::job {

void Install_Calculators(run::Run_Services& services) {
  // Single-crystal and integrated powder intensities: one calculator, which
  // applies each phase's extinction model and twin domains itself.
  services.Calc_Integrated_LSQ = intensities::Calc_Integrated_LSQ;
  services.Calc_Integrated_LSQ_Ext = intensities::Calc_Integrated_LSQ;
  services.Simulate_SX_Intensities = intensities::Simulate_SX_Intensities;
  services.Simulate_Flipping_Ratios = intensities::Simulate_Flipping_Ratios;
  services.Write_Integrated_Fit_Listing = intensities::Write_Integrated_Fit_Listing;
  // The filter of the Fourier-filtered background (Nba -2): its capacity is
  // the smaller of the caller's stated span and its array's length.
  services.Fourier_Filter = [](run::Run_Context& rc, std::span<float> y, int n, float window,
                               int span, int capacity) {
    outputs::Fourier_Filter(rc, y, n, window, std::min(span, capacity));
  };
  services.Write_Overlap_Groups = intensities::Write_Overlap_Groups;
  // Laue and monochromatic single-crystal patterns (Uni 10): the reader,
  // the matching of the observations, one calculator with the phase's
  // extinction, and the fit listing (the general one, which follows the
  // Laue rules for such a pattern).
  services.Read_Laue_Data = intensities::Read_Laue_Data;
  services.Setup_Laue_Spectrum = intensities::Setup_Laue_Spectrum;
  services.Calc_Laue_Intensities_LSQ = intensities::Calc_Laue_Intensities_LSQ;
  services.Calc_Intensities_Ext_LSQ = intensities::Calc_Laue_Intensities_LSQ;
  services.Write_Laue_Fit_Listing = intensities::Write_Integrated_Fit_Listing;
  // The global searches.
  services.Simulated_Annealing_Run = search::Simulated_Annealing_Run;
  services.MonteCarlo_Search = search::MonteCarlo_Search;
  services.Write_Viewer_File = outputs::Write_Viewer_File;
}

}  // namespace engine::job
