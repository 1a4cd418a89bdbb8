#pragma once
// The chemical species of every pattern of a run: the listed species of the
// control file (its "Additional scattering factors" lines) completed from
// the X-ray table, and, phase by phase, the species that the atoms take
// from the reference tables (element table for neutron lengths, X-ray
// scattering-factor table with the anomalous terms, magnetic form-factor
// tables), with the section of the listing that names them.  Every atom of
// every phase then knows, per pattern, its scattering and magnetic species
// (Pattern_Record::Atom_Species).  A species found in no table, or a
// seventeenth species, stops the run.
//
// The reference tables (element, anomalous, X-ray and magnetic form
// factors) must be built before these operations run.
#include <string>

#include "engine/run/run_context.h"

namespace engine::structure_factors {

// The object codes that the column Typ of an atom may hold instead of a
// chemical type: 1..8 finite objects, 9..15 magnetic objects.
inline constexpr const char* Object_Codes[15] = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                 "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                 "QUAD", "HXAP", "OCTU", "DISP", "MULT"};
// 1..15 for an object code (the four characters compared exactly), 0 otherwise.
int Object_Code_Number(const std::string& typ);

// Copies the pattern's listed species (the control file's lines, as the
// reader keeps them in Pattern_Record::Scatt) into species 1..|Nsc|: name,
// flag, Dfp, Dfpp and the coefficient line (Nsc > 0) or the table (Nsc < 0).
void Load_Listed_Species(run::Run_Context& rc, int pattern);

// Completes listed species sp (1..16) of the pattern from the X-ray table:
// its name lower-cased, entries 1..9 the coefficients, 10 f(0) and 11 Z; the
// dispersion terms stay as listed.  A name in no row stops the run.
void Check_Scattering_Coefficients(run::Run_Context& rc, int sp, int pattern);

// Gives every atom of the phase its species in the pattern, appending new
// species after the listed ones (nsc = |Nsc|), with the listing section
// "Scattering coefficients from internal table".  column is the anomalous
// table's column (1..5), radiation |Jtyp| (1 or 3 neutrons, 4 electrons,
// any other value X-rays).  For X-rays the listing then says where the form
// factors and anomalous terms of the phase's species come from: the
// control file's scattering-factor lines, or the table at the anode line of
// the column, which is the line taken for the wavelength `lambda` (said
// when it is far from it).
void Set_Scattering_Coefficients(run::Run_Context& rc, int pattern, int phase, int natm, int nsc,
                                 int column, int radiation, float lambda = 0.0f);

}  // namespace engine::structure_factors
