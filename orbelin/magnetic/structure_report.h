#pragma once
// Reports of a magnetic structure: its magnetic symmetry, the asymmetric
// unit with its Fourier coefficients (or basis-function coefficients, or the
// local susceptibilities of a field-induced structure), every atom of the
// primitive cell with its transformed coefficients or induced moment, and
// the magnetic domains; and the moments induced by an applied field.
#include <ostream>

#include "orbelin/crystal/cell.h"
#include "orbelin/magnetic/magnetic_records.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::magnetic {

// Writes the report on out; the structure part only for a list with atoms,
// the domains only when given.  The induced moments of a field-induced
// structure need the cell.
void Report_Magnetic_Structure(std::ostream& out, const Magnetic_K_Symmetry& symmetry,
                               const Magnetic_Atom_List& atoms,
                               const Magnetic_Domain_Set* domains = nullptr,
                               const crystal::Cell_Type* cell = nullptr);

// Constrains the local susceptibility of every atom by its site symmetry in
// the group (each atom from the codes 1..6 and multipliers 1) and stores
// the moment it takes in the field H = field_strength x the unit vector of
// field_direction (crystal components) as the atom's first Fourier
// coefficient (imaginary part zero).  The values, constraints and moments
// are written on out when given.
void Report_Applied_Field(const crystal::Cell_Type& cell, const symmetry::Spg_Record& group,
                          float field_strength, const Vec3F& field_direction,
                          Magnetic_Atom_List& atoms, std::ostream* out = nullptr);

}  // namespace orbelin::magnetic
