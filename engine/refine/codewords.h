#pragma once
// Codewords and refinable-parameter numbering.  A codeword c packs a
// parameter number n and a multiplier m: c = s (10 n + |m|), s the sign of m,
// 0 <= |m| < 10; n = 0 with |m| above 0.001 asks for a number from the
// automatic numbering; m = 0 fixes the place.
//
// The model is either encoded (codeword fields hold codewords, as the
// control file is read and written) or decoded (codeword fields hold the
// multipliers and the places their numbers); the decoded flag of the model
// says which.  Atoms of profile-matching phases (|Jbt| 2 or 3) carry no
// codewords in either state and are left alone.
#include <string>

#include "engine/model/codeword.h"
#include "engine/run/run_context.h"

namespace engine::refine {

struct Codeword_Parts {
  int number = 0;
  float multiplier = 0.0f;
};
// n = integer part of |c| / 10 (single precision), m = s (|c| - 10 n).  A
// codeword that is not finite or whose number does not fit an int gives the
// largest int as its number (and no multiplier), which every check of the
// numbers refuses.
Codeword_Parts Split_Codeword(float code);
// The encoding back, s (10 n + |m|), is Encode_Codeword (codeword.h), shared with
// the control-file writer.

// A codeword as the control file gives it, for the messages that name one:
// two decimals, or the digits it needs (300.001 is no 300.00, which refines
// nothing).
std::string Codeword_Text(float code);

// Decodes every family, sets the starting values in VALX, numbers
// automatically when Aut asks for it (or when a pattern is left out) and
// sets NPARAM, Maximum_Lcode, the decoded flag, Phase_Inactive and
// Phase_Atom_Level.  A number above MaxPARAM (read, or given by the
// automatic numbering) sets FreeFormat_Error to code 100 with the lines
// "Error in a code:" and "The maximum number of parameters is:" and the name
// of the place, and ends the decoding.
void Decode_Codewords(run::Run_Context& rc);

// The helix conditions of a phase with Hel 1 on one atom (cosines: those of
// the cell's alpha, beta, gamma): with Jbt 1 and Rz refined, Iz makes the
// imaginary part orthogonal to the real one in the cell's metric; with
// Jbt -1 and Rphi refined, Iphi (and Itheta) follow from Rphi, Rtheta and
// Itheta, the arccosine argument clamped into [-1, 1].  The constrained
// component is fixed.  A zero denominator or an undefined phase leaves the
// atom as it is, with a warning.
void Apply_Helix_Conditions(run::Run_Context& rc, const model::Phase_Record& ph, model::Atom_Record& at,
                            const float cosines[3]);

// Rebuilds every codeword from number and multiplier; clears the decoded flag.
void Encode_Codewords(run::Run_Context& rc);

// Sets No_Atom_Refinement of every phase whose atoms (and, for |Jbt| 4 or 6,
// mode amplitudes) carry no parameter number; leaves the others.
void Check_Phase_Refined_Flags(run::Run_Context& rc);

// The highest parameter number in the codewords of all five families
// without decoding them (all atoms included).
int Highest_Param_Number(model::PCR_Model& m);

// Refuses a codeword that is not finite or whose number lies above
// Engine_Dimensions::Ceiling_MaxPARAM, the most parameters a run can have:
// false, with FreeFormat_Error set to code 100 and the lines "Error in a
// code:", the limit and the name of the place.
bool Check_Codeword_Range(run::Run_Context& rc);

}  // namespace engine::refine
