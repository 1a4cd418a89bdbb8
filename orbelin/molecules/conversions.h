#pragma once
// Conversions of a molecule between its four coordinate descriptions
// (Coor_Type 'C' Cartesian, 'F' fractional, 'S' spherical, 'Z' Z-matrix).
//
// Every conversion follows one frame:
//   - the optional output molecule, when given (and not the input itself),
//     is emptied first, whatever follows;
//   - the input must hold the source letter exactly (upper case) and at
//     least one atom;
//   - the conversion runs on a working copy; on success the result (the
//     copy with its new coordinates and the target letter) goes to the
//     output, or replaces the input when no output is given;
//   - a failure returns false with Molecule_Error set and leaves the input
//     as it was and a given output empty.
// A conversion never clears Molecule_Error: its return value is its
// outcome.  Every field but Coor and Coor_Type passes unchanged unless told
// otherwise below.
//
// Frames: a molecule placed in a crystal (In_Crystal) has Cartesian
// coordinates about its centre in the frame of its orientation matrix (E,
// the stored Orient_Matrix when Matrix_Set, else Get_Orient_Matrix of
// Rot_Code and Orient, which is then stored and Matrix_Set raised); the
// fractional coordinates are Centre + Orth_Cr_cel E x.  A molecule not
// placed has Cartesian coordinates in the standard orientation of its first
// three atoms (Fix_Orient_Cartesian).  Spherical triples are (r, theta from
// +z, phi from +x towards +y) about the Cartesian origin.  A Z-matrix puts
// atom 1 at the origin, atom 2 on +x and atom 3 in the xy plane.
#include <optional>

#include "orbelin/crystal/cell.h"
#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

using crystal::Cell_Type;

bool Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output = nullptr);
bool Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type* output = nullptr);
bool Fractional_to_Cartesian(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output = nullptr);
// Needs In_Crystal.
bool Cartesian_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output = nullptr);
// Every atom from the fourth on needs three references N1, N2, N3 in 1 to
// its own number minus 1, atom 3 an N1 of 1 or 2; the references of atoms 1
// to 3 are rewritten (0 0 0), (1 0 0), (1 2 0) or (2 1 0).
bool Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type* output = nullptr);

// At least three atoms.  Without Conn_Set the references come from
// Connectivity (with dmin, dmax) on the working copy, whose atom order the
// result keeps.  Every atom from the fourth on needs three distinct
// references before it.  For a placed molecule the result's frame is that
// of its first three atoms: Orient_Matrix becomes R F (R the input's
// orientation, F the frame), Orient its angles in the code of Rot_Code and
// Centre moves to the first atom (which needs the cell unless that atom
// lies at the origin).
bool Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type* output = nullptr,
                          const Cell_Type* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);

// Chained conversions through Cartesian coordinates.
bool Spherical_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output = nullptr);
bool Zmatrix_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell,
                           Molecule_Type* output = nullptr);
bool Fractional_to_Spherical(Molecule_Type& molecule, const Cell_Type& cell,
                             Molecule_Type* output = nullptr);
bool Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type* output = nullptr);
bool Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type* output = nullptr,
                          const Cell_Type* cell = nullptr);
bool Fractional_to_Zmatrix(Molecule_Type& molecule, const Cell_Type& cell,
                           Molecule_Type* output = nullptr);

}  // namespace orbelin::molecules
