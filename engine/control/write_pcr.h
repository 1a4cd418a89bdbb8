#pragma once
// The control-file writer: writes the control model back as a control file
// that the reader reads to the same model.  The model and the context are
// only read: what the writer puts in a line in place of a stored value
// (restored signs, encoded codewords, Irf of profile-matching phases, the
// last magnetic-domain code, rigid-body angles in degrees, cell limits, the
// next names of a sequential multi-pattern job, ...) is computed for the
// line.  The user's file is replaced only when the whole new file is on disk.
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/text/file_replace.h"
#include "engine/control/write_trace.h"
#include "engine/run/run_context.h"

namespace engine::control {

// The file the end of a run writes: Code.pcr when Pcr is 1, Code.new
// otherwise (a name taken relative to Work_Folder).
std::string PCR_Destination(const run::Run_Context& rc);

// Who writes the file.  The control-file editor writes every value of the
// model with the digits it needs to read back as it is held (a scale given
// with more digits than G12.5 keeps in full after one blank), so that it
// writes back what it read.  The end of a run writes each value in its
// field's layout unless the layout would lose what the value holds: a
// value the run left as read comes back as the file gave it, a refined
// value keeps the decimals that round it to at most a twentieth of its
// deviation (so that the next run starts at the chi-square this one ended
// with), a small value a run computed the significant digits of its field
// (engine/control/writer_internal.h).  It fills in the agreement line and
// each phase's R_Bragg comment in the columns of their layouts; the editor
// writes them back as it read them.
enum class Write_For { Run, Edit };

// Keeps the value of every real of the model that the control file gives,
// as just read, in rc.State<run::Value_Origins>() (and forgets the
// deviations of an earlier run), so that the end of the run writes back
// what it left as given.  The reader calls it when it read a file for a run.
void Keep_Values_As_Read(run::Run_Context& rc);

// A real as the end of a run writes it in a field of the control file
// when the run left it as read (`format` an edit descriptor such as
// "F11.6"): within the field with the digits it needs to read back, or in
// full after one blank when they do not fit.  The reader takes it to
// refuse a value that would not read back.
std::string Written_Real(float value, std::string_view format);

// The control file as text, every line ending in "\n".  `warnings` receives
// a line for every value too wide for its field (written in full after one
// blank instead of as asterisks).
std::string Write_PCR_Text(const run::Run_Context& rc, std::vector<std::string>* warnings = nullptr,
                           Write_Trace* trace = nullptr, Write_For use = Write_For::Run);

// The phase sections of the control file alone (every phase, in order), as
// Write_PCR_Text writes them: pasted in place of a control file's phase
// sections they read back into the same phases.
std::string Write_Phase_Blocks_Text(const run::Run_Context& rc, std::vector<std::string>* warnings = nullptr);
// A file of those sections an earlier run wrote (the search's solution
// files): the rule that opens the first phase, then its R_Bragg line (or,
// for a phase in no pattern, the closing rule).
orbelin::text::Own_Output_Test Phase_Blocks_Test();

// Writes the control file to `destination` (relative to Work_Folder, or
// absolute): the whole text goes to a temporary file in the destination's
// folder, every write is checked, the file is flushed and synced and then
// renamed over the destination, which keeps its permissions (a destination
// reached through symbolic links is replaced at its target).  On failure
// the destination is untouched, the temporary file removed, and
// FreeFormat_Error holds code 100 with "Error opening file: " or "Error
// writing file: " and the name, then the system's reason; the result is
// false.
bool Write_PCR_File(const run::Run_Context& rc, std::string_view destination,
                    std::vector<std::string>* warnings = nullptr,
                    const orbelin::text::Replace_Calls& calls = orbelin::text::System_Replace_Calls(),
                    Write_For use = Write_For::Run);
// The same for a control file's text made otherwise (the editor's, which
// keeps what the user did not edit as the file had it).
bool Write_Control_Text(const run::Run_Context& rc, std::string_view destination, const std::string& text,
                        const orbelin::text::Replace_Calls& calls = orbelin::text::System_Replace_Calls());

// The end of a run: writes PCR_Destination(rc) and reports the warnings as
// message lines.  The model is not changed.  A destination other than the
// control file the run read (Code.new) is an output like every other: a
// file of the user's there is kept first (Keep_Users_Control_Copy).
bool Write_PCR_File(run::Run_Context& rc);

// A control file an earlier run wrote: its lines after the title hold the
// agreement line or the pattern flags' line in the layout the writer gives
// them.
orbelin::text::Own_Output_Test Written_Control_File_Test();

// Before the end of a run writes its parameters to `destination` (a name of
// the run): unless it is the control file the run read, which is replaced
// whole, a file there that no earlier run wrote is kept as NAME.bak and the
// screen and the listing say so (run::Keep_User_File).  False when it could
// not be kept: then nothing is to be written there, and FreeFormat_Error
// holds code 100 and the line that says so.
bool Keep_Users_Control_Copy(run::Run_Context& rc, std::string_view destination);

// The end of a normal run.  With Pcr 0 nothing is written.  When the run
// was a least-squares one (|Cry| below 2) on profiles (every pattern flagged
// on the NPATT line has |Job| at most 1 or Job 4), Pcr is not already 2, the
// job is not sequential and the final chi-square is not below 1.2 times the
// initial one, the user's file is kept: Pcr becomes 2 in the model, three
// warning lines say so and the file goes to Code.new.  Then the file is
// written as Write_PCR_File(rc) does; false when writing failed.  After
// the warning lines, two more say both chi-squares with `reference` (where
// the initial one came from) and what Pcr 2 in the .new file means.
bool Write_Control_File_At_End(run::Run_Context& rc, float initial_chi2, float final_chi2,
                               std::string_view reference = {});

// Puts the control file's own limits back on the cell parameters: for every
// pattern flagged on the NPATT line, every phase whose set-up kept its cell
// limits and every limit entry, a parameter number that is the number of
// one of the phase's six cell parameters in that pattern gets that
// parameter's saved pair.  A parameter number 0 matches nothing.
void Restore_Cell_Limits(run::Run_Context& rc);

// The limits of parameter `number` as the writer writes them: the saved cell
// limits where Restore_Cell_Limits would put them, else VLIM1 and VLIM2.
std::pair<float, float> Written_Limits(const run::Run_Context& rc, int number);

}  // namespace engine::control
