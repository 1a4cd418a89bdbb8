#pragma once
// The texts of the structure-factor module: the reflection listing, which a
// caller writes after a list calculation, and the scattering-table reports
// that the set-ups write when given an output stream.
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/structurefactors/species_set.h"

namespace orbelin::structurefactors {

using crystal::Atom_List;
using reflections::Refl_Record;
using reflections::Refl_Set;

// "LIST OF REFLECTIONS AND STRUCTURE FACTORS" with the title of the
// radiation (code rule of Radiation_Code; absent: the X-ray title without
// the two empty lines before it), the column header and one line per
// reflection: h, k, l, multiplicity, sin(theta)/lambda, d = 0.5/s (asterisks
// when s is 0), |Fc|, phase, A, B, |Fc|^2 and the reflection number.  An
// unknown radiation code writes nothing and sets StrFactor_Error.
void Write_StrFactors_List(std::ostream& unit, const Refl_Set& reflections,
                           std::optional<std::string_view> radiation = {});

namespace detail {

void Write_Xray_Report_Title(std::ostream& unit);
void Write_Missing_Wavelength_Notes(std::ostream& unit);
// The coefficient part of the X-ray report: the species of the set with the
// coefficients of their table rows and f', f'' of their first atoms.
void Write_Xray_Coefficients(std::ostream& unit, const Species_Set& species, const Atom_List& atoms,
                             std::span<const float> fp, std::span<const float> fpp);
void Write_Electron_Report_Title(std::ostream& unit);
void Write_Electron_Coefficients(std::ostream& unit, const Species_Set& species,
                                 const Atom_List& atoms);
// The whole neutron report: the distinct symbols (four characters, upper
// case) with their Fermi lengths.
void Write_Neutron_Report(std::ostream& unit, std::span<const std::string> symbols,
                          std::span<const float> lengths);
// "   Number of chemically different species: " and the count (I3).
void Write_Species_Count(std::ostream& unit, int count);

}  // namespace detail

}  // namespace orbelin::structurefactors
