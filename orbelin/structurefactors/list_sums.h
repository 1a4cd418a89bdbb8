#pragma once
// The structure factors of a reflection list from the module's work tables:
// the fills of the rotated indices, thermal weights and phase sums, the sums
// that turn them into A, B, |Fc| and the phase of every reflection, and the
// update of the atoms that changed (Update_StrFactors of list_tables.h).
//
// The structure factor of reflection h (s = sin(theta)/lambda), summed over
// the operators of Summed_Operators, with the kernel of phase_sums.h giving
// C_j and S_j (S_j = 0 with the inversion at the origin):
//   w_j = occupancy_j exp(-Biso_j s^2)  (no site-multiplicity correction);
//   P_j = m p_j, Q_j = m q_j with m = c x Lattice_Sum(h), where p, q are
//     X-rays     f0_j(s) + f'_j and f''_j,
//     electrons  0.023934 (Z_j - f0_j(s)) / s^2 and 0,
//     neutrons   the Fermi length b_j and 0;
//   A = sum_j w_j (P_j C_j - Q_j S_j),  B = sum_j w_j (P_j S_j + Q_j C_j),
//   |Fc| = sqrt(A^2 + B^2), phase = atan2(B, A) in degrees within [0, 360);
//   neutrons with the inversion at the origin: |Fc| = |A|, B = 0 and the
//   phase 0 for A >= 0, 180 otherwise.
// All arithmetic is single precision.
//
// The fills and sums loop over the reflections, atoms and operators of both
// the lists given and the tables (the smaller counts), so a mismatch never
// reaches outside an array; Init_StrFactors and Update_StrFactors make the
// tables match the lists before they call them.
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "orbelin/reflections/reflection_records.h"
#include "orbelin/structurefactors/phase_sums.h"
#include "orbelin/structurefactors/scattering_setup.h"

namespace orbelin::structurefactors {

using reflections::Refl_Record;
using reflections::Refl_Set;

// f0(s) = a1 exp(-b1 s^2) + ... + a4 exp(-b4 s^2) + c.
float Gauss4_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b,
                         float c);

// HR and HTR of every reflection and summed operator, and Lattice_Sum.
void Fill_Hkl_Rotations(const Refl_Set& reflections, const Spg_Record& spg);
// TH of every reflection and atom.
void Fill_Thermal_Table(const Refl_Set& reflections, const Atom_List& atoms);
// Aj and Bj (only Aj with the inversion at the origin; Bj is cleared) of
// every reflection and atom from HR, HTR and the atoms' coordinates and
// anisotropic coefficients.
void Fill_Phase_Sums(const Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg);

// A, B, |Fc| and the phase into every reflection record: from AF0, AFPP, TH,
// Aj and Bj (X-rays and electrons), or from AFP, TH, Aj and Bj (neutrons).
void Sum_StrFactors_Xray(Refl_Set& reflections, const Atom_List& atoms, int centre_code);
void Sum_StrFactors_Neutron(Refl_Set& reflections, const Atom_List& atoms, int centre_code);

namespace detail {

// The incremental part of Update_StrFactors (list_tables.h), on tables that
// match the lists: for the atoms at the positions `changed` (0-based), mode
// "CO" recomputes their phase sums, "TH" their thermal weights, any other
// mode nothing; then the sum of the radiation code runs.
void Update_Changed_Atoms(Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                          std::span<const int> changed, std::string_view mode,
                          std::string_view code);

// True when the thermal-type text selects the anisotropic factor: exactly
// "aniso".  Inline: it runs for every atom of every call.
inline bool Is_Aniso(const Atom_Record& atom) {
  const std::string& t = atom.Thermal_Kind;
  return t.size() == 5 && std::memcmp(t.data(), "aniso", 5) == 0;
}

// False while Bj holds zeros only (as allocated, and after sums with the
// inversion at the origin, which leave it zero), so those need not clear it.
inline bool& Bj_May_Hold_Sums = Structure_Factor_Module.Bj_May_Hold_Sums;

// Atoms in columns for the kernel, the isotropic and the anisotropic apart
// (each with the positions, 0-based, of its atoms in the list).
struct Atom_Columns {
  // The first Count entries of each column hold the group's atoms (the
  // columns keep their room from call to call).
  struct Group {
    int Count = 0;
    bool Aniso = false;
    bool Identity = false;  // the group holds the whole list in its order
    std::vector<int> Index;
    std::vector<float> X, Y, Z;
    std::array<std::vector<float>, 6> Beta;  // anisotropic group only
  };
  Group Iso, Aniso;
  // Occupancy and Biso of the atoms filled, in the order of the fill (the
  // first entries; the vectors may be longer).
  std::vector<float> Occ, Biso;
  // All atoms of the list.
  void Fill(const Atom_List& atoms);
  // The atoms at the positions of `subset` (0-based, in its order).
  void Fill(const Atom_List& atoms, std::span<const int> subset);
};

// Where the sums of the atoms go, indexed by their positions in the list;
// S null: no sine sums and no H; G null: no derivative sums.
struct Sum_Targets {
  float* C = nullptr;
  float* S = nullptr;
  std::array<float*, 9> G{}, H{};
};

// The kernel on both groups of the columns at one reflection.
void Phase_Sums_Into(const Atom_Columns& columns, std::span<const Rotated_Index<float>> ops,
                     const Sum_Targets& to);

// A and B of reflection i from the rows of the tables (the factor of the
// lattice sum not yet applied).
void Sum_Row_Xray(int i, int natoms, int centre_code, float& a, float& b);
void Sum_Row_Neutron(int i, int natoms, int centre_code, float& a, float& b);

// TH, Aj and Bj of every reflection and A, B, |Fc| and the phase, one
// reflection after another (the tables must match the lists).
void Fill_And_Sum(Refl_Set& reflections, const Atom_List& atoms, const Spg_Record& spg,
                  bool neutrons);

// out[j] = occupancy[j] exp(-biso[j] s2) for the n atoms.
void Thermal_Weights(const float* occupancy, const float* biso, int n, float s2, float* out);

// The factor of reflection i from its lattice sum: 1 when the centring
// allows it, 0 when it forbids it (1 without a lattice-sum table).
float Lattice_Factor(int i);
// The lattice points of the group the lattice sums were filled for.
inline int& Lattice_Sum_Points = Structure_Factor_Module.Lattice_Sum_Points;

// atan2(B, A) in degrees, 360 added when negative: within [0, 360).
float Phase_Degrees(float b, float a);

}  // namespace detail

}  // namespace orbelin::structurefactors
