#pragma once
// The state of the structure-factor module (one set for the whole program):
// its error state, the ready flag, the per-species scattering data of the
// single-reflection route, the work arrays of the list route, and the rules
// shared by every operation: the radiation code, the operators the sums run
// over and the multiplicity factor.
//
// Two routes use the state:
//   single reflections  Set_Form_Factors (scattering_setup.h) for an atom
//                       list and radiation, then Calc_StrFactors
//                       (single_reflection.h) per reflection;
//   a reflection list   Allocate_SF_Work_Arrays (list_tables.h), then
//                       Init_StrFactors; Update_StrFactors after a few atoms
//                       change; Write_StrFactors_List (reports.h).
// The list route remembers what its tables were built for (reflections,
// atoms, group, radiation, wavelength); Init_StrFactors and
// Update_StrFactors rebuild them when any of these differs, so a stale or
// mis-sized table is never summed.
//
// Table layout: AF0, TH, Aj and Bj hold one row per reflection with one
// column per atom, so AF0(i, j) is atom j at reflection i (0-based); HR and
// HTR hold one row per reflection with one column per summed operator.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::structurefactors {

using symmetry::Spg_Record;
using symmetry::Sym_Operator;

namespace detail {

// What the list tables were built for.
struct List_Key {
  bool Valid = false;
  std::string Radiation;
  std::optional<float> Wavelength;
  std::vector<Vec3I> Hkl;
  std::vector<float> S;
  std::vector<std::string> Symbols;  // scattering-factor and chemical symbol of each atom
  std::vector<Sym_Operator> Ops;
  int Centre_Code = 0;
  std::vector<Vec3F> Centring;
};

// What the per-species data were set up for (Set_Form_Factors).
struct Species_Key {
  bool Valid = false;
  std::string Radiation;
  int Atoms = 0;
};

}  // namespace detail

// The state of the structure-factor module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Structure_Factor_Module_State {
  Error_State StrFactor_Error;

  // Set by the first set-up of either route that succeeds; never cleared.
  bool SF_Tables_Ready = false;

  // Per-species data of the last atom list given to Set_Form_Factors (X-rays
  // and electrons).  Species are numbered from 1 in the order in which their
  // first atom appears; Atom_Species[j] is the species of atom j.
  int Num_Species = 0;
  std::vector<int> Atom_Species;
  std::vector<std::array<float, 4>> Species_A;  // a1..a4 of each species
  std::vector<std::array<float, 4>> Species_B;  // b1..b4
  std::vector<float> Species_C;
  std::vector<float> Species_Z;  // atomic number

  // Per atom.  After Set_Form_Factors: X-rays f' and f'', neutrons the Fermi
  // length b (1e-12 cm) in AFP, electrons zeros.  After the list set-up: X-rays
  // AFP = f' and AFPP = m f''; neutrons AFP = m b; electrons zeros.
  std::vector<float> AFP;
  std::vector<float> AFPP;

  // List route, reflection rows (see above).
  Matrix<float> AF0;  // amplitude with the factor m: X-rays m (f0 + f'), electrons m fe
  Matrix<Vec3I> HR;   // h R of each summed operator
  Matrix<float> HTR;  // h . t of each summed operator
  Matrix<float> TH;   // occupancy exp(-Biso s^2)
  Matrix<float> Aj;   // cosine sums
  Matrix<float> Bj;   // sine sums (zero with the inversion at the origin)
  // Per reflection: the lattice sum over the centring vectors t_L,
  // sum cos(2 pi h . t_L), which is the number of lattice points L for a
  // reflection the centring allows and 0 for one it forbids.  The sums scale
  // each reflection by Lattice_Sum / L, so m = c x Lattice_Sum.
  std::vector<float> Lattice_Sum;

  // What the list tables and the per-species data were built for.
  detail::List_Key List_Tables_Key;
  detail::Species_Key Species_Setup_Key;
  // Test seam: an allocation whose array name equals this text fails as if
  // the memory were exhausted.
  std::string Failing_Allocation;
  // The list sums: false while Bj holds zeros only (as allocated, and after
  // sums with the inversion at the origin, which leave it zero), so those
  // need not clear it; the lattice points of the group the lattice sums were
  // filled for.
  bool Bj_May_Hold_Sums = false;
  int Lattice_Sum_Points = 1;
};
inline Structure_Factor_Module_State Structure_Factor_Module;
inline Error_State& StrFactor_Error = Structure_Factor_Module.StrFactor_Error;
inline bool& SF_Tables_Ready = Structure_Factor_Module.SF_Tables_Ready;
inline int& Num_Species = Structure_Factor_Module.Num_Species;
inline std::vector<int>& Atom_Species = Structure_Factor_Module.Atom_Species;
inline std::vector<std::array<float, 4>>& Species_A = Structure_Factor_Module.Species_A;
inline std::vector<std::array<float, 4>>& Species_B = Structure_Factor_Module.Species_B;
inline std::vector<float>& Species_C = Structure_Factor_Module.Species_C;
inline std::vector<float>& Species_Z = Structure_Factor_Module.Species_Z;
inline std::vector<float>& AFP = Structure_Factor_Module.AFP;
inline std::vector<float>& AFPP = Structure_Factor_Module.AFPP;
inline Matrix<float>& AF0 = Structure_Factor_Module.AF0;
inline Matrix<Vec3I>& HR = Structure_Factor_Module.HR;
inline Matrix<float>& HTR = Structure_Factor_Module.HTR;
inline Matrix<float>& TH = Structure_Factor_Module.TH;
inline Matrix<float>& Aj = Structure_Factor_Module.Aj;
inline Matrix<float>& Bj = Structure_Factor_Module.Bj;
inline std::vector<float>& Lattice_Sum = Structure_Factor_Module.Lattice_Sum;

void Init_Err_StrFactors();

// The radiation code of a set-up text: "XRA" when absent; otherwise leading
// blanks removed, cut or blank-padded to three characters, upper case
// ("xrays" and " Xray" give "XRA", "nuc" gives "NUC", "neutrons" gives
// "NEU").
std::string Radiation_Code(std::optional<std::string_view> radiation);
// "XRA", "ELE" or "NUC".
bool Known_Radiation(std::string_view code);
// The code of a radiation text when it is one of the three; otherwise
// nothing, with StrFactor_Error naming the text.
std::optional<std::string> Checked_Radiation_Code(std::optional<std::string_view> radiation);

// The operators every sum runs over, in list order: the first Num_Ops of the
// group, and for a group whose centre of symmetry lies off the origin
// (Centre_Code 0) also their inversion partners, which follow them in the
// list (a sum over the reduced operators alone would lose them).
std::span<const Sym_Operator> Summed_Operators(const Spg_Record& spg);
// c: 2 with the inversion at the origin (Centre_Code 2), which the sums then
// leave out, 1 otherwise.
int Centric_Factor(const Spg_Record& spg);
// L: the number of lattice points, 1 for a primitive cell.
int Lattice_Points(const Spg_Record& spg);
// sum over the centring vectors of cos(2 pi h . t_L), rounded to the whole
// number it is for integer indices: L or 0.
float Lattice_Sum_Of(const Vec3I& h, const Spg_Record& spg);

namespace detail {



inline std::string& Failing_Allocation = Structure_Factor_Module.Failing_Allocation;
inline List_Key& List_Tables_Key = Structure_Factor_Module.List_Tables_Key;
inline Species_Key& Species_Setup_Key = Structure_Factor_Module.Species_Setup_Key;
// Resizes a table, reporting std::bad_alloc (or an impossible size) as the
// message; false then.
bool Allocate_Table(Matrix<float>& table, int rows, int cols, std::string_view name,
                    std::string_view message);
bool Allocate_Table(Matrix<Vec3I>& table, int rows, int cols, std::string_view name,
                    std::string_view message);
bool Allocate_Vector(std::vector<float>& v, int n, std::string_view name, std::string_view message);

}  // namespace detail

}  // namespace orbelin::structurefactors
