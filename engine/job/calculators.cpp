#include "engine/job/calculators.h"

#include <algorithm>

#include "engine/intensities/agreement.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/simulation.h"
#include "engine/outputs/outputs.h"

namespace engine::job {

void Install_Calculators(run::Run_Services& services) {
  // Single-crystal and integrated powder intensities: one calculator, which
  // applies each phase's extinction model and twin domains itself.
  services.Calc_Integrated_LSQ = intensities::Calc_Integrated_LSQ;
  services.Calc_Integrated_LSQ_Ext = intensities::Calc_Integrated_LSQ;
  services.Simulate_SX_Intensities = intensities::Simulate_SX_Intensities;
  services.Write_Integrated_Fit_Listing = intensities::Write_Integrated_Fit_Listing;
  // The filter of the Fourier-filtered background (Nba -2): its capacity is
  // the smaller of the caller's stated span and its array's length.
  services.Fourier_Filter = [](run::Run_Context& rc, std::span<float> y, int n, float window,
                               int span, int capacity) {
    outputs::Fourier_Filter(rc, y, n, window, std::min(span, capacity));
  };
}

}  // namespace engine::job
