#pragma once
// Conventions the structure readers share when they complete their atoms.
#include <string_view>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"

namespace orbelin::formats {

// The anisotropic parameters of an atom, and their uncertainties, as beta_ij
// from kind "u_ij" (U_To_Beta) or "b_ij" (B_To_Beta); the kind becomes "beta"
// whatever it was.
void Aniso_To_Beta(crystal::Atom_Record& atom, const crystal::Cell_Type& cell);

// The charge written in a species or type symbol (first five characters): a
// "+" or "-" with a digit beside it, Fe3+ 3, Fe+3 3, O2- -2; K+ and Nb10+
// give 0, as does a symbol without sign.
float Charge_From_Species(std::string_view species);

}  // namespace orbelin::formats
