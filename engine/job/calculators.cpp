#include "engine/job/calculators.h"

#include "engine/intensities/agreement.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/laue_reader.h"
#include "engine/intensities/regrouping.h"
#include "engine/intensities/simulation.h"

namespace engine::job {

void Install_Calculators(run::Run_Services& services) {
  // Single-crystal and integrated powder intensities: one calculator, which
  // applies each phase's extinction model and twin domains itself.
  services.Calc_Integrated_LSQ = intensities::Calc_Integrated_LSQ;
  services.Calc_Integrated_LSQ_Ext = intensities::Calc_Integrated_LSQ;
  services.Simulate_SX_Intensities = intensities::Simulate_SX_Intensities;
  services.Write_Integrated_Fit_Listing = intensities::Write_Integrated_Fit_Listing;
  services.Write_Overlap_Groups = intensities::Write_Overlap_Groups;
  // Laue and monochromatic single-crystal files (the calculation of Laue
  // patterns is not built: the set-up still refuses Uni 10).
  services.Read_Laue_Data = intensities::Read_Laue_Data;
}

}  // namespace engine::job
