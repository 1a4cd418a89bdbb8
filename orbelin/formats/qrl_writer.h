#pragma once
// The QRL writer: a structure held in memory (cell, space group and atoms,
// or a molecular crystal) as the text of a QRL keyword structure file
// (qrl_reader.h gives the grammar), which the QRL readers read back.  Values
// carry their standard uncertainties in the compact form v(s).
//
// Header block: "TITLE" (when a title is given), a banner comment, the cell
// ("Cell" and six values) and the space group ("Spgr" and the symbol; a
// group outside the settings table, number 0, has no usable symbol and is
// written as its "Symm" operators instead).
// Atom table: one "Atom" line per atom (label, species, x, y, z, Biso, Occ,
// moment, charge, "#" and the information text); an anisotropic atom is
// followed by its "Beta", "U_ij" or "B_ij" line and, as a comment, the same
// tensor in the other convention.  The species is the scattering-factor
// symbol (Fe3+), the chemical symbol when that is blank.  A value wider than
// its field takes the columns it needs and keeps a blank after it.
#include <iosfwd>
#include <optional>
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/molecules/molecular_crystal.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats {

// Molecule block, one per molecule, read back by the molecule-block reader:
// "MOLEX" with the placement line (centre, angles, rotation code "P" for a
// blank or polar code, thermal code with "-" for its blanks), the placement
// codes and the announced T, L and S tensors with their codes, for a
// molecule placed in the crystal; "MOLE" alone for one that is not.  A name
// with blanks is written in double quotes.  An atom with refinement codes
// ends in "VARY" and is followed by its five codes.
//
// Header block, then the atom table.  Without a stream, standard output.
void Write_QRL(std::ostream* out, const crystal::Cell_Type& cell, const symmetry::Spg_Record& spg,
               const crystal::Atom_List& atoms,
               std::optional<std::string_view> title = std::nullopt);

// The atom table alone ("!  No atoms ..." for an empty list); the cell serves
// the conversions of the comment lines.
void Write_QRL_Atoms(const crystal::Atom_List& atoms, std::ostream* out,
                     const crystal::Cell_Type& cell);

// Header block of the crystal's cell and group, then what
// Write_QRL_Atoms_Molecules writes.
void Write_QRL_Molecular(std::ostream* out, const molecules::Molecular_Crystal& crystal,
                         std::optional<std::string_view> title = std::nullopt);

// The atom table of the free atoms (nothing at all when there are none), then
// one molecule block per molecule.
void Write_QRL_Atoms_Molecules(const molecules::Molecular_Crystal& crystal,
                               std::ostream* out = nullptr);

// The atom table of the free atoms, converted with the crystal's cell.
void Write_QRL_Free_Atoms(const molecules::Molecular_Crystal& crystal, std::ostream* out = nullptr);

}  // namespace orbelin::formats
