#pragma once
// Set-up of the scattering data of an atom list: the species of the atoms in
// the X-ray scattering-factor table, the anomalous-dispersion terms at a
// wavelength and the neutron Fermi lengths.  Set_Form_Factors prepares the
// single-reflection route; the list route (list_tables.h) uses the same
// identification and look-ups.
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/structurefactors/module_state.h"
#include "orbelin/structurefactors/species_set.h"

namespace orbelin::structurefactors {

using crystal::Atom_List;
using crystal::Atom_Record;

// Per-atom and per-species data for a radiation (code rule of
// Radiation_Code; absent is X-rays) and, for X-rays, a wavelength in
// Angstrom (without one f' and f'' stay 0).  With a unit the scattering
// report of the radiation is written on it.  The caller tests
// StrFactor_Error afterwards:
//   "Error on memory for AFP" / "Error on memory for AFPP"
//   "The Species <symbol> was not found"  (X-rays, electrons)
//   "The Fermi Length of Species <symbol> was not found"  (neutrons)
//   an unknown radiation code.
// On success SF_Tables_Ready is set.  AFP and AFPP are replaced, so the list
// tables must be built again before a list sum (Init_StrFactors does so).
void Set_Form_Factors(const Atom_List& atoms, std::optional<std::string_view> radiation = {},
                      std::optional<float> wavelength = {}, std::ostream* unit = nullptr);

// The two set-up steps of Set_Form_Factors; each clears StrFactor_Error.
//   Set_Species_Tables: species, per-species coefficients and (X-rays with a
//   wavelength) f' and f'' into AFP and AFPP, which must hold one value per
//   atom; electron form when electrons is true.
//   Set_Fermi_Lengths_Table: the Fermi length of each atom into AFP.
void Set_Species_Tables(const Atom_List& atoms, std::optional<float> wavelength, bool electrons,
                        std::ostream* unit = nullptr);
void Set_Fermi_Lengths_Table(const Atom_List& atoms, std::ostream* unit = nullptr);

namespace detail {

// min(Count, records held), at least 0.
int Atom_Count(const Atom_List& atoms);

// The atoms' species in the X-ray scattering-factor table (which must be
// available), as species_set.h describes them.
Species_Set Identify_Species(const Atom_List& atoms);
void Report_Missing_Species(const Species_Set& species);

// f' and f'' of every atom at the anomalous column nearest the wavelength,
// by chemical symbol, into AFP and AFPP (sized for the atoms); an element
// without terms keeps its values.
void Set_Anomalous_Terms(const Atom_List& atoms, float wavelength);

// Makes the X-ray scattering-factor table available for its lifetime and
// releases it afterwards only when it built it.
class Xray_Table_Use {
 public:
  Xray_Table_Use();
  ~Xray_Table_Use();
  Xray_Table_Use(const Xray_Table_Use&) = delete;
  Xray_Table_Use& operator=(const Xray_Table_Use&) = delete;

 private:
  bool built_ = false;
};

}  // namespace detail

}  // namespace orbelin::structurefactors
