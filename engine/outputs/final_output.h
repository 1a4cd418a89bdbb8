#pragma once
// The end of a run of one control file: Final_Output decides what becomes of
// the new parameter values (control file rewritten in place, written to
// Code.new, or not written) and writes, in a fixed order and under the
// control model's flags, the end-of-run listings and files: the correlation
// listing, the phase fractions and agreement summary, the reflection tables
// and final R factors, the structure-viewer and profile files, the final
// parameter list, the CIF files, the sequential summary and the phase
// contributions.  The numbers it lists are engine/results'.
#include <array>
#include <memory>
#include <ostream>
#include <string>

#include "engine/run/run_context.h"
#include "engine/run/run_files.h"

namespace engine::outputs {

// The last step of a run (after the cycles, unless they diverged): the steps
// in their order.  n_phase_max sizes the phase fractions.
void Final_Output(run::Run_Context& rc, int n_phase_max = model::NPHT);

// The files that Final_Output writes, callable on their own.

// The structure-viewer files of phase p (code<p>.jqz, or appended to the
// open file of its nuclear partner), kept open in `open` until the phase
// loop of the pattern closes them.
void Write_Phase_Viewer_File(run::Run_Context& rc, int p, std::array<run::Output_File, model::NPHT>& open);

// The profile files of pattern u by its Prf.
void Write_Profile_Files(run::Run_Context& rc, int u);

// The time-of-flight resolution file, "TOF_irf_file.irf" in the working
// folder (one file for the run, a bank for each pattern): its two heading
// lines, and the bank of pattern u (the widths and exponential coefficients
// of the reflections the listing shows, as the last profile calculation left
// them, under the count of its rows, closed by "END"), which the
// resolution-file reader takes back with Res 5.  A file of the user's under
// the name (one without the two heading lines) is kept first.
std::string TOF_Resolution_File_Name(const run::Run_Context& rc);
orbelin::text::Own_Output_Test TOF_Resolution_File_Test();
void Write_TOF_Resolution_Head(std::ostream& out);
void Write_TOF_Resolution_Bank(run::Run_Context& rc, std::ostream& out, int u);

// Rpa -1: the structure CIF files (and profile CIFs where their writer
// exists); Rpa below -1: the sequential summary file code.seq.
void Write_CIF_Files(run::Run_Context& rc);
void Write_Sequential_Summary(run::Run_Context& rc);

}  // namespace engine::outputs
