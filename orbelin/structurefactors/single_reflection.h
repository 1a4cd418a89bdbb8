#pragma once
// The structure factor of one reflection, its squared modulus for single
// crystals or powders and, on request, the derivatives of that squared
// modulus with respect to every refined atom parameter, added into a
// least-squares derivative vector.
//
// Calc_StrFactors works from the atom list and the per-species set-up of
// Set_Form_Factors for any reflection; Calc_StrFactors_Tabled from the list
// tables (list_tables.h) for reflection n of the tabulated list.  Both give
// the structure factor of list_sums.h:
//   F_j = P_j w_j and E_j = Q_j w_j, with the sums C_j, S_j of the kernel,
//   U1 = sum F_j C_j, U2 = sum F_j S_j, V1 = sum E_j C_j, V2 = sum E_j S_j,
//   A = U1 - V2, B = U2 + V1 (fc receives (A, B) in both modes);
//   single-crystal mode sf2 = A^2 + B^2 = |F(h)|^2;
//   powder mode sf2 = U1^2 + U2^2 + V1^2 + V2^2 = (|F(h)|^2 + |F(-h)|^2) / 2.
//
// Arguments:
//   mode       its first character, in upper case, "P" selects powder mode,
//              anything else single-crystal mode;
//   radiation  leading blanks removed and upper case, its first letter
//              selects neutrons "N", X-rays "X" or electrons "E" (so "n",
//              "NUC" and " xra" are accepted);
//   s2         (sin(theta)/lambda)^2 of the reflection;
//   deriv      empty: no derivatives; otherwise deriv[r - 1] receives, added,
//              the derivative for refinement code r (codes from 1), with the
//              sign of the parameter's multiplier (a zero multiplier counts
//              as positive).  Parameters are visited per atom as x, y, z,
//              Biso, occupancy, b11, b22, b33, b12, b13, b23; several
//              parameters may share a code.  The occupancy derivative is
//              formed from the atom's terms without its occupancy, so an
//              atom of zero occupancy has its finite derivative; the beta
//              derivatives are those of the exponent (the off-diagonal ones
//              with its factor 2) and are taken only for "aniso" atoms.
//   fc         optional: (A, B).
//
// Errors, in StrFactor_Error (which each call clears first):
//   a radiation letter other than N, X and E, or a set-up that does not
//   match the call (Set_Form_Factors run for another atom list or
//   radiation, or the list tables built since; tables of another atom count
//   or radiation for the tabled form): sf2 = 0, fc = 0, deriv untouched;
//   a refinement code outside 0 .. deriv.size(), or a tabled n outside the
//   table: nothing is written;
//   electrons at s2 = 0 (no amplitude is defined there): the amplitudes are
//   0, and the error says so.
#include <span>
#include <string_view>

#include "orbelin/structurefactors/scattering_setup.h"

namespace orbelin::structurefactors {

void Calc_StrFactors(std::string_view mode, std::string_view radiation, const Vec3I& h, float s2,
                     const Atom_List& atoms, const Spg_Record& spg, float& sf2,
                     std::span<float> deriv = {}, Complex* fc = nullptr);

void Calc_StrFactors_Tabled(std::string_view mode, std::string_view radiation, int n, float s2,
                            const Atom_List& atoms, const Spg_Record& spg, float& sf2,
                            std::span<float> deriv = {}, Complex* fc = nullptr);

}  // namespace orbelin::structurefactors
