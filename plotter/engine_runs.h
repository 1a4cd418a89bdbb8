#pragma once
// Running the suite's programs from the plotter: a sequential job of the
// refinement engine (its arguments collected in a dialog), a single engine
// run on a chosen control file and a run of the pair-distribution program
// on a QRL file; after a single run the profile file the program wrote is
// loaded.  Programs are started with an argument vector and waited for;
// their exit codes are not examined, only the profile file they leave.
#include <string>
#include <string_view>
#include <vector>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Sequential_Job_Dialog = 151;

// Declares the dialog of the sequential job once.
void Define_Engine_Run_Dialogs();

// Collects the arguments of a sequential job: 0 with args "cyc code data
// first last" (the numbers as I6) followed by the five flags " Y"/" N" and
// " -temp file" when a temperature file is named, message blank; -1 with
// message "Cancelled" and args unchanged after Cancel.
int Sequential_Run_Dialog(Plotter_State& st, std::string& args, std::string& message);

// Asks for a control file (.pcr or .new), works out the data file to pass,
// runs the engine on it in the control file's folder and loads the profile
// file it wrote (code.prf, else code_1.prf) into a new slot: 0 when loaded,
// Run_Cancelled when a file dialog was cancelled (nothing started, nothing
// said), -1 otherwise (the engine not started, or no readable profile
// file: Run_Failure says which, for the caller's one box, as "The run wrote
// no profile: FILE was not found").  Run_Profile names the profile file it
// was to load.
int Run_Engine_On_Pcr(Plotter_State& st);

// The error of a run whose profile could not be loaded: Run_Failure when
// the run said why, else "Error loading PRF file ..." and the file, when the
// run named one (Run_Profile).
std::string Run_Load_Error(const Plotter_State& st);

// Runs the pair-distribution program on the QRL file and loads the profile
// file named like it with the extension .prf: status as Run_Engine_On_Pcr.
int Run_PDF_Program(Plotter_State& st, std::string_view file);


// The pair-distribution run of the main menu (a blank file asks for a QRL
// file), with the profile list emptied first and the new profile shown in
// the single-plot mode.
void Command_Run_PDF(Plotter_State& st, std::string_view file = {});

}  // namespace plotter
