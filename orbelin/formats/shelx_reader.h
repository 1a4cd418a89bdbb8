#pragma once
// The SHELX instruction file (.ins, .res) as the library reads it: four-letter
// instructions, one per line, and the atom list.  A line that ends in " ="
// continues on the next.  Instructions are recognised by the first word of a
// line only (a title that holds the word CELL is a title).
//
// Read: TITL, CELL (wavelength and the six parameters), ZERR (Z and the six
// uncertainties), LATT, SYMM, SFAC (the element words of every SFAC line),
// UNIT, FVAR (every free variable, over as many lines as given).  Every other
// instruction is passed over; reading ends at HKLF or END (the residual
// peaks of a .res file follow END).  A line that is no instruction is an atom
// when it has the shape
//   label sfac x y z [occ [U | U11 U22 U33 U23 U13 U12]] [peak height]
// with every word after the label a number.
//
// Atom parameters are decoded as SHELX codes them: a value v with |v| > 5 is
// 10 m + p (|p| <= 5): m = +-1 fixes p, m >= 2 gives p fv(m), m <= -2 gives
// p (fv(-m) - 1) (so 21 is fv(2) and -21 is 1 - fv(2)).  A negative Uiso from
// -0.5 to -5 rides on the last atom before it that is not a hydrogen: Uiso =
// -U times that atom's Ueq.
//
// Line indices are 0-based and ranges inclusive; each line reader takes a
// start line (moved to the line found) and an end line.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::formats {

// The text after TITL; blank without a TITL line.
void Read_Shx_Title(std::span<const std::string> lines, int& start, int end, std::string& title);

// CELL (exactly 7 numbers: wavelength, a, b, c, alpha, beta, gamma) and ZERR
// (exactly 7: Z and the six uncertainties); zeros otherwise.
void Read_Shx_Cell(std::span<const std::string> lines, int& start, int end,
                   std::array<float, 6>& cell, std::array<float, 6>* sigma = nullptr,
                   float* wavelength = nullptr, int* z = nullptr);

// The LATT code (1 when absent or not one number).
void Read_Shx_Latt(std::span<const std::string> lines, int& start, int end, int& latt);

// The operator texts of every SYMM line of the range; start ends one past the
// last SYMM line (unchanged when there is none).
void Read_Shx_Symm(std::span<const std::string> lines, int& start, int end,
                   std::vector<std::string>& ops);

// The element symbols of the SFAC lines (the words that are not numbers) and,
// when asked, the numbers of the UNIT line.
void Read_Shx_Content(std::span<const std::string> lines, int& start, int end,
                      std::vector<std::string>& types, std::vector<float>* units = nullptr);

// The free variables of the FVAR lines; 1.0 alone without any.
void Read_Shx_Fvar(std::span<const std::string> lines, int& start, int end,
                   std::vector<float>& fvar);

// The atoms of lines start..end up to HKLF or END, decoded, with Ueq set
// (Isotropic_From_Aniso for anisotropic atoms, the riding rule for negative
// Uiso) and Biso = 78.95683 Ueq; kind "u_ij".  Clears Format_Error; an SFAC
// number outside the list, or a free variable that FVAR does not give, is
// reported there (the first one) and the atom kept (blank symbol, value as
// written).
void Read_Shx_Atoms(std::span<const std::string> lines, int start, int end,
                    std::span<const float> fvar, std::span<const std::string> types,
                    const crystal::Cell_Type& cell, crystal::Atom_List& atoms);

// The whole structure: cell (frame "A" when none is given), group (SYMM
// operators, the inversion for a positive LATT, the centring translations of
// |LATT|, built as generators) and atoms, completed (site multiplicity,
// anisotropic parameters as beta).  Clears Format_Error, then reports the
// first failure: a cell that cannot be built, a group that cannot be set
// (the atoms are then left uncompleted), or a fault of Read_Shx_Atoms.
void Read_Shx_Structure(std::span<const std::string> lines, crystal::Cell_Type& cell,
                        symmetry::Spg_Record& spg, crystal::Atom_List& atoms,
                        std::optional<char> frame = std::nullopt);

// The texts appended for a LATT code: "-X,-Y,-Z" when it is positive, then the
// centring translations of its magnitude (2 I, 3 R, 4 F, 5 A, 6 B, 7 C).
std::vector<std::string> Shx_Lattice_Texts(int latt);

}  // namespace orbelin::formats
