#pragma once
// The report writers of a cycle's results, called by Write_Cycle_Results and
// Write_Profile_Results at their places in the order of one call.  Each
// reads the switches and the shifts and deviations of Cycle_Results(rc).
#include <initializer_list>
#include <vector>

#include "engine/run/listing_fields.h"
#include "engine/run/run_context.h"

namespace engine::results {

using run::Field_F;
using run::Field_G;
using run::Field_I;
using run::Listing_Formatted;

// The cycle header of the listing and the summary header.
void Write_Cycle_Header(run::Run_Context& rc, int cycle);
void Write_Summary_Header(run::Run_Context& rc);
// The phase header with the reflection counts.
void Write_Phase_Header(run::Run_Context& rc, int phase);
// The lines of one atom after its basic group was applied.
void Write_Atom_Lines(run::Run_Context& rc, int phase, int atom);
// The displacement waves of a modulated phase's atoms: the headers once per
// phase, then per atom its waves after their groups were applied (an atom
// without waves shows the first wave's slots).
void Write_Wave_Header(run::Run_Context& rc, int phase);
void Write_Wave_Lines(run::Run_Context& rc, int phase, int atom);
// The further atom parameters of a phase after their group was applied:
// the headers once per phase, then per atom the anisotropic betas B11..B23
// or, in a rigid-body phase, the internal coordinates, origin and Chi.
void Write_Anisotropic_Header(run::Run_Context& rc, int phase);
void Write_Anisotropic_Lines(run::Run_Context& rc, int phase, int atom);
// The form-factor parameters of a phase of form-factor atoms: the headers
// once per phase, then per atom (N_t 4 or more) its coefficients, the MULT
// coefficients, the betas of N_t 5 and the magnetic moment its type gives.
void Write_Form_Factor_Header(run::Run_Context& rc, int phase);
void Write_Form_Factor_Lines(run::Run_Context& rc, int phase, int atom);
// The standard deviation of a sum of slot values of one atom, with the
// covariances of their parameters (the inverted normal matrix RJAC).
double Sum_Sigma(run::Run_Context& rc, const model::Atom_Record& a, std::initializer_list<int> slots);
// The first part of the pattern block (header, zero, wavelength, ratio);
// the microabsorption lines; the background and shift-constant lines.
void Write_Pattern_Head(run::Run_Context& rc, int pattern);
void Write_Microabsorption(run::Run_Context& rc, int pattern);
void Write_Pattern_Tail(run::Run_Context& rc, int pattern);
// The chi-square lines after the last pattern.
void Write_Chi2_Lines(run::Run_Context& rc, float chi2);

// The profile results of a phase in a pattern: the section header, then the
// overall block, the propagation vectors and the cell.
void Write_Profile_Header(run::Run_Context& rc, int pattern, int phase, bool listing, bool summary);
void Write_Profile_Report(run::Run_Context& rc, int pattern, int phase, bool listing, bool summary);
// The sections after it: peak shifts, multi-axial preferred orientation
// (repaired against `before`, the slot values before the cycle's shifts),
// strain and size models, special reflections.
void Write_Profile_Sections(run::Run_Context& rc, int pattern, int phase, bool listing, bool summary,
                            const std::vector<float>& before);

}  // namespace engine::results
