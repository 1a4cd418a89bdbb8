#pragma once
// The CIF structure reader: the cell, the space group and the atoms of one
// phase (data block) of a CIF held in memory, converted to the library's
// conventions.  Callers that read a CIF file by name go through
// Read_Structure_File (structure_file.h) with the format code "CIF".
//
// What is read:
// - phases: the data blocks ("data_" lines) other than data_global, in file
//   order; a text without any "data_" line is one phase;
// - the cell: _cell_length_a .. _cell_angle_gamma with their uncertainties
//   (1, 1, 1, 90, 90, 90 when absent);
// - the group: the file's operator list taken as generators when it has
//   one (a Hermann-Mauguin or Hall symbol that names another group or
//   setting is reported in Format_Warnings; when both give the same
//   operators the record is the symbol's, with its names); else the
//   Hermann-Mauguin symbol, else the Hall symbol (cif_items.h names the
//   items read).  A Hermann-Mauguin symbol written without blanks ("P21/c",
//   "Pbca", "Fm3m", "Fd-3m:1") is the setting of the table whose symbol
//   reads the same without blanks, and is refused when there is none;
// - the atom-site loop (_atom_site_label, _atom_site_type_symbol,
//   _atom_site_fract_x/y/z, _atom_site_occupancy,
//   _atom_site_U_iso_or_equiv, else _atom_site_B_iso_or_equiv) and the
//   anisotropic loop (_atom_site_aniso_label, _atom_site_aniso_U_11 ..
//   _U_23); any other item of these loops is passed over.  An ionic type
//   symbol scatters as the table's ion ("O2-" as "O-2", "Pb2+" as "Pb+2"),
//   or as its neutral atom with a warning when the table has no such ion.
//
// Conventions of the atoms after a read: the site multiplicity from the group
// (images within 0.001 summed over the axes are one site); the occupancy
// times multiplicity / general multiplicity (the multiplicity / general
// multiplicity itself when that is below 1e-5), its uncertainty scaled
// alike; Biso = 8 pi^2 Uiso (78.95683), and for anisotropic atoms the beta_ij
// of the U_ij (kind "beta"), Biso 0.
#include <optional>
#include <span>
#include <string>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats {

// Reads phase `phase` (1-based, 1 when absent) into the three records; the
// Cartesian frame of the cell is "A" when none is given.  Clears
// Format_Error and Format_Warnings, then reports there the first failure of
// the read: a phase number beyond the file, an atom loop without its
// coordinates or a site whose coordinate is not a number ("?", ".")
// (" Error reading atoms"), no symmetry at all (" => No Space Group/No
// Symmetry information in this file "), a cell that cannot be built or a
// group that cannot be set.  Whatever was read stays in the records; after a
// cell or group failure the atoms are left as read, not completed.
void Read_Cif_Structure(std::span<const std::string> lines, crystal::Cell_Type& cell,
                        symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                        std::optional<char> frame = std::nullopt,
                        std::optional<int> phase = std::nullopt);

// The atoms of the atom-site and anisotropic loops of lines start..end
// (0-based, inclusive), as read: x, y, z, occupancy (1 when the column is
// absent), Uiso with Biso = 78.95683 Uiso (or Biso as given, Uiso =
// Biso / 78.95683), U_ij (kind "u_ij", thermal type
// "aniso", Biso 0) matched by whole labels; nothing completed.  `count` is the
// number of atoms and the list holds exactly them.  A loop without its
// fract_x, fract_y or fract_z column (or no loop), and a site whose
// coordinate is not a number (named with its line and item), set
// Format_Error with " Error reading atoms" and leave no atom.  Ions the
// scattering table lacks add to Format_Warnings.  `start` becomes the line
// of the atom-site loop.
void Read_Cif_Atoms(std::span<const std::string> lines, int& start, int end, int& count,
                    crystal::Atom_List& atoms);

}  // namespace orbelin::formats
