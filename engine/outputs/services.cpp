/*
 * Fills the run's service table with lambdas that forward to this module's writers, so that the
 * run can call them through run::Run_Services. The lambdas capture nothing: the run context and
 * all other arguments arrive with each call.
 */
#include <fstream>

#include "engine/outputs/outputs.h"

namespace engine::outputs {

void Install_Output_Services(run::Run_Services& services) {
  services.Write_Cell_Header_File = [](Run_Context& rc, int p, int nk, int nref, float zero,
                                       float ymax) {
    // Without a stream on the channel nothing is written and the caller gets no sign of it.
    if (std::fstream* out = run::Channel_Stream(rc, 17))
      Write_Cell_Header_File(rc, *out, p, nk, nref, zero, ymax);
  };
  services.Write_Obs_Calc_Listing = [](Run_Context& rc, int p, int nref, int nk, float bkmin,
                                       float ymax) {
    if (std::fstream* out = run::Channel_Stream(rc, 17))
      Write_Obs_Calc_Listing(rc, *out, p, nref, nk, bkmin, ymax);
  };
  services.Write_Obs_Calc_Short = [](Run_Context& rc, int p) {
    if (std::fstream* out = run::Channel_Stream(rc, 7)) Write_Obs_Calc_Short(rc, *out, p);
  };
  // Here the caller supplies the stream, so no channel is looked up.
  services.Write_Viewer_File = [](Run_Context& rc, int n, int atom_offset, std::ostream& out,
                                  int mode) { Write_Viewer_File(rc, n, atom_offset, out, mode); };
  services.Write_Structure_CIF = [](Run_Context& rc, const std::string& file, int nph, int p) {
    Write_Structure_CIF(rc, file, nph, p);
  };
  services.Write_Calc_File = [](Run_Context& rc, int p, float ymax) { Write_Calc_File(rc, p, ymax); };
}

}  // namespace engine::outputs
