#pragma once
// The crystal structure of one phase of an engine control file (.pcr), read
// without the engine's control-file reader.  It relies only on these marks
// of the file (lines are taken without leading blanks; "!" opens a comment):
// - the file is a multi-pattern file when a line that is not a comment holds
//   "NPATT ";
// - the number of phases: in a multi-pattern file the first number of the
//   line after "!Nph"; otherwise the third number of the first line from
//   line 2 on with more than three numbers (the run-flag line);
// - each phase begins on the first line that is not a comment after a line
//   holding "Data for PHASE", and runs to the next phase's first line;
// - in a phase: the cell on the first data line after the comment holding
//   "alpha" and "gamma"; the space-group symbol before "<--Space"; Nat on the
//   data line after "!Nat" (its first five characters; Jbt is the 7th number
//   of that line, or the 4th in a multi-pattern file); the atoms after the
//   heading holding "!Atom" and "Typ".
// Atom lines of a nuclear phase (Jbt 0, +-2, +-6): label, type, x, y, z,
// Biso, Occ, In, Fin, N_t, Spc (text from "#" on is a comment), then the
// codes line; N_t 2 adds a line of six betas and its codes; |N_t| 4 or 5 add
// two pairs of form-factor lines, and N_t 5 then the betas pair.
#include <optional>
#include <span>
#include <string>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats {

// Reads phase `phase` (1-based, 1 when absent).  Clears Format_Error, then
// reports the first failure, with what was read before it kept: no number of
// phases, fewer phases than announced, a phase number beyond them, a cell
// line without six numbers or a cell that cannot be built, a blank
// space-group symbol or one the group module rejects, an atom line with
// fewer than five numbers, atoms of a phase kind whose lines are not nuclear
// atom lines, or fewer atom lines than Nat.  The list holds the atoms read;
// they are completed (site multiplicity) only when the cell and the group
// were set.
void Read_PCR_Phase(std::span<const std::string> lines, crystal::Cell_Type& cell,
                    symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                    std::optional<char> frame = std::nullopt,
                    std::optional<int> phase = std::nullopt);

// The number of phases of a control file and the 0-based first line of each
// (the lines a phase runs to end before the next one, or at the last line).
// False with Format_Error set (" No Phase information was found in this PCR
// file. Please, check it! " or " Locating Phases failed in this PCR. Please,
// check it!") when they cannot be found; `first_lines` then holds the phases
// found.
bool PCR_Phase_Starts(std::span<const std::string> lines, int& nph, std::vector<int>& first_lines);

}  // namespace orbelin::formats
