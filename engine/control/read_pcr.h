#pragma once
// The control-file reader: turns one control file (.pcr) into the control
// model.  On return the model is filled, or FreeFormat_Error holds a non-zero
// code with its message lines (its line number the line of the file where the
// reading stopped), or Engine_Error is set.  Nothing is thrown and the program
// never ends here (except through an allocation failure of the work arrays).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::control {

// Who reads the file.  A run of the engine fills in its own choices where
// the file leaves them open: Ls2 0 of the pattern to plot becomes 4 (the
// live plot; with integrated intensities of a single powder pattern Ls2
// becomes 0 first), a file without an agreement line starts from the
// chi-square 1e8, a search (|Cry| 2 or more) takes Ioc 1 and none of the
// other listings and plots, and a phase of integrated intensities (Irf 4)
// takes Rmua 1 for 0.  The control-file editor reads what the file says, so
// that it writes back only what the user changed: Ls2, Ioc, Rmua and those
// outputs as written, no chi-square (0) without the line, and the R_Bragg of
// each phase's header comment as the last run wrote it (a run computes its
// own).
enum class Read_For { Run, Edit };

// Reads the control file open on channel 1 (from its first line).  The
// option is the window-run option of the run driver (1 lets the reader switch
// the live-plot option Ls2 of pattern 1 to 4); the sequential run omits it.
void Read_PCR_File(run::Run_Context& rc, std::optional<int> option = std::nullopt,
                   Read_For use = Read_For::Run);

// Reads the dimension file (run::Read_Dim_File) and allocates the work
// arrays by its limits, as the reader does before it reads a file; for a
// model that is built without a file.  Ends through Engine_Stop_Request when
// the memory runs out.
void Allocate_Work_Arrays(run::Run_Context& rc);

// Reads the resolution file of pattern n, as the reader does for a pattern
// with Res given (data::Read_Resolution_File).
void Read_Resolution(run::Run_Context& rc, int n);

// The amplitudes of every symmetry-mode phase (|Jbt| 6) as further
// parameters: names, values and codes into the further slots of the
// phase's home pattern (PCR_Model::further_home), where the codewords, the
// shifts and the reports take them.  The reader calls it at the end.
void Place_Mode_Amplitudes(model::PCR_Model& m);

// The same for a control file held in memory.
void Read_PCR_Text(run::Run_Context& rc, std::string_view text,
                   std::optional<int> option = std::nullopt, Read_For use = Read_For::Run);
void Read_PCR_Lines(run::Run_Context& rc, std::vector<std::string> lines,
                    std::optional<int> option = std::nullopt, Read_For use = Read_For::Run);

// Where a failed reading stopped, for its messages: " => File: " and the
// file's name, with ", line " and the line of FreeFormat_Error when it has
// one (at the end of the file, the file's last line).
std::string Read_Failure_Place(const std::string& file);

}  // namespace engine::control
