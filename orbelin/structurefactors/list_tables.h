#pragma once
// The list route: the work arrays of one reflection list, atom list, space
// group and radiation, the tables that stay fixed while only the atoms'
// parameters change (HR, HTR, Lattice_Sum and the amplitudes AF0, AFP, AFPP
// with the factor m folded in), the calculation of the whole list and its
// update after a few atoms change.
//
// Amplitude tables after the set-up, m = c x L (L the number of lattice
// points; each reflection is then scaled by Lattice_Sum / L):
//   X-rays     AF0(i, j) = m (f0_j(s_i) + f'_j),  AFPP(j) = m f''_j,  AFP(j) = f'_j
//   electrons  AF0(i, j) = m 0.023934 (Z_j - f0_j(s_i)) / s_i^2,  AFP = AFPP = 0
//   neutrons   AFP(j) = m b_j,  AF0 = AFPP = 0
#include <iosfwd>
#include <optional>
#include <span>
#include <string_view>

#include "orbelin/reflections/reflection_records.h"
#include "orbelin/structurefactors/scattering_setup.h"

namespace orbelin::structurefactors {

using reflections::Refl_Set;

// Allocates AF0, AFP, AFPP, HR, HTR, TH, Aj, Bj and Lattice_Sum for the
// lists (each zero-filled), builds the fixed tables and, without an error,
// sets SF_Tables_Ready.  With a unit the report of the radiation is written.
// Errors in StrFactor_Error: "Error on memory for AF0" (AFP, AFPP, HR, HTR,
// TH), "Error in Memory for Aj(h)", "Error in Memory for Bj(h)", "Error on
// memory for Lattice_Sum" (nothing is built after a failed allocation); a
// species or Fermi length not found (the tables exist, with zero amplitudes
// for the missing ones, but no list sum runs on them); an unknown radiation
// (nothing is changed); an electron amplitude at s = 0 (that reflection's
// amplitudes are 0, the others are built and summed).
void Allocate_SF_Work_Arrays(const Refl_Set& reflections, const Atom_List& atoms,
                             const Spg_Record& spg, std::optional<std::string_view> radiation = {},
                             std::optional<float> wavelength = {}, std::ostream* unit = nullptr);

// The structure factor of every reflection into its record (A, B, |Fc| and
// the phase).  The tables are built first (without a report) unless they
// were built for these reflections, atoms, group and radiation and, when a
// wavelength is given, that wavelength; then TH, Aj and Bj are filled and
// the sum of the radiation runs.  An unknown radiation or a failed build
// sets StrFactor_Error and leaves the records as they were.
void Init_StrFactors(const Atom_List& atoms, const Spg_Record& spg, Refl_Set& reflections,
                     std::optional<std::string_view> radiation = {},
                     std::optional<float> wavelength = {});

// Allocate_SF_Work_Arrays, then TH, for callers that fill the phase sums and
// sum themselves.
void Allocate_SF_Arrays_And_TH(const Refl_Set& reflections, const Atom_List& atoms,
                               const Spg_Record& spg,
                               std::optional<std::string_view> radiation = {},
                               std::optional<float> wavelength = {}, std::ostream* unit = nullptr);

// The steps of the set-up, each clearing StrFactor_Error when it starts:
// HR, HTR and Lattice_Sum, then the amplitudes of the radiation with the
// factors c and L; the X-ray and electron amplitudes into AF0.
void Build_Fixed_Tables(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                        std::optional<std::string_view> radiation = {},
                        std::optional<float> wavelength = {}, std::ostream* unit = nullptr);
void Build_AF0_Xrays(const Refl_Set& reflections, const Atom_List& atoms,
                     std::optional<float> wavelength = {}, std::ostream* unit = nullptr);
void Build_AF0_Electrons(const Refl_Set& reflections, const Atom_List& atoms,
                         std::ostream* unit = nullptr);

// After the atoms named in atom_numbers[0 .. count-1] (numbers from 1)
// changed: mode "CO" (default; two characters, any case) recomputes their
// phase sums, "TH" their thermal weights, any other mode nothing; then the
// sum of the radiation runs (code rule of Radiation_Code, absent X-rays).
// A count outside 0 .. atom_numbers.size() or an atom number outside
// 1 .. the atom count changes nothing and sets StrFactor_Error, as does an
// unknown radiation.  When the tables were not built for these lists, group
// and radiation, they are built and filled afresh before the sum.
void Update_StrFactors(Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                       std::span<const int> atom_numbers, int count,
                       std::optional<std::string_view> mode = {},
                       std::optional<std::string_view> radiation = {});

namespace detail {

// The tables were built, without a fatal error, for these lists, group,
// radiation code and (when given) wavelength.
bool List_Tables_Match(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                       std::string_view code, std::optional<float> wavelength);

}  // namespace detail

}  // namespace orbelin::structurefactors
