#pragma once
// Names of refinable parameters (X_Fe1_ph1, Scale_ph1_pat2, Bck_3_pat1) and
// the way back from a name to its place.  A name is built from the place of
// the parameter in the control model; numbers are written in the narrowest
// field.  Names are returned without trailing blanks; a name that does not
// fit its length (20 for NAMPAR, 30 for the full list) keeps its first
// length - 4 characters followed by the failure mark " ..?".
#include <array>
#include <string>
#include <vector>

#include "engine/model/places.h"
#include "engine/run/run_context.h"

namespace engine::refine {

inline constexpr int Name_Length = 20;

// Atom slot 1..64 of an atom (numbered through all phases) of the phase:
// the slot's base, the label and "_ph" with the phase number; the slots from
// 19 on are FF1.. (FF3_Fe1_ph1), the displacement waves of a modulated
// phase's atom among them (wave q's Dz is FF<7(q-1)+3>).
std::string Atom_Param_Name(const model::PCR_Model& m, int atom, int slot, int phase,
                            int length = Name_Length);
// Component 1..3 of a propagation vector of the phase.
std::string Kvec_Param_Name(int phase, int vector, int component, int length = Name_Length);
// Kind 1 (population) or 2 (chirality population) of a magnetic domain.
std::string MagDomain_Param_Name(int phase, int kind, int domain, int length = Name_Length);
// Phase slot 1..1800 of the phase in the pattern.
std::string Phase_Param_Name(const model::PCR_Model& m, int phase, int slot, int pattern,
                             int length = Name_Length);
// Pattern slot 1..300 of the pattern.
std::string Pattern_Param_Name(const model::PCR_Model& m, int slot, int pattern,
                               int length = Name_Length);
// The name of any place.
std::string Place_Name(const model::PCR_Model& m, const model::Place& p, int length = Name_Length);

// The layout that writes a text, the integer n, a text and the integer m in
// the narrowest fields ("(a,i2,a,i1)"); empty for n below 1 (the caller
// keeps the layout it held).
std::string Int_Pair_Format(int n, int m);

// Fills NAMPAR(1..nparam): each parameter number takes the name of the first
// place that carries it, phase by phase its atoms, vectors and domains, then
// pattern by pattern the phase slots of every phase and the pattern slots.
// Numbers come from the places when the model is decoded, else from their
// codewords; a place of multiplier 0 names none.  Entries that no place
// refers to are left as they were.
void Build_Param_Names(run::Run_Context& rc, int nparam);

// The refined parameters 1..NPARAM by what they are, in the order of their
// first number, each kind with its count when above 1: the pattern's and
// the phase's places by their names without the pattern and phase
// ("Zero", "U-Cagl", "Cell_A"), the background coefficients and points
// together, the atoms' coordinates, Biso, occupancies and betas together
// and their other places by their stems, each column as the model of its
// phase names it ("Zero, the background (6), Cell_A, the atoms'
// coordinates (15)", "the atoms' Z_RGB").  Empty when none is refined.
std::string Refined_Parameter_Kinds(const run::Run_Context& rc);

// The names of every place that the model could refine (30 characters at
// most), in the order and counts of the full parameter list.
std::vector<std::string> List_All_Param_Names(model::PCR_Model& m);

// The place a name stands for.
struct Parsed_Name {
  int kind = 0;  // 1 pattern, 2 atom, 3 phase in pattern, 4 vector component; 0 rejected
  int slot = 0;
  int atom = 0;
  int vector = 0;
  int phase = 0;
  int pattern = 0;
};

// Reads a name back into its place.  error: 0 on success; 1 when the name is
// rejected (every field 0); otherwise the status of the number that could
// not be read (the fields read before it stay set).
Parsed_Name Parse_Param_Name(const model::PCR_Model& m, std::string_view name, int& error);

}  // namespace engine::refine
