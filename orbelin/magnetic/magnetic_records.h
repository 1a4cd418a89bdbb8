#pragma once
// The records of the magnetic-structure module: the magnetic operator, the
// k-vector magnetic symmetry (lattice, crystallographic operators, magnetic
// operators or basis functions of irreducible representations, propagation
// vectors), the magnetic S-domains, the Shubnikov group, and the module's
// error state.
//
// The magnetic atom list is the one record of the crystal module
// (orbelin/crystal/magnetic_atoms.h), used here under its own field names:
// label Label, chem_symbol Chem_Symbol, sfac_symbol Sfac_Symbol (the magnetic
// form-factor key), wyckoff Wyckoff_Letter, site_mult Mult, x X, x_std
// X_Sigma, occ Occ, biso Biso, u_type Tensor_Kind, ueq U_Equiv, moment Moment
// (0.01 or more marks a magnetic atom), ind Int_Vars (Int_Vars[0] the row of
// the ion in the form-factor table), info Info, coef_count Coef_Count, imat
// Coef_Kvec (the magnetic-operator set or irrep of each coefficient set),
// skr / ski Coef_Real / Coef_Imag with their _Sigma and _Sph forms, mphas
// Coef_Phase, cbas Basis_Coef, chi_type Chi_Kind, chi Chi.
//
// Texts are kept without trailing blanks; a field's width in the comment is
// the most it holds.  Arrays are 0-based: entry i is number i + 1.
#include <array>
#include <string>
#include <vector>

#include "orbelin/crystal/magnetic_atoms.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::magnetic {

using Magnetic_Atom_Record = crystal::Magnetic_Atom_Record;
using Magnetic_Atom_List = crystal::Magnetic_Atom_List;
using Vec3C = std::array<Complex, 3>;

// A magnetic operator: the rotation acting on the moment components u, v, w
// and a phase (a fraction of 2 pi; in a magnetic space group the time
// reversal, +1 or -1).
struct Magnetic_Operator {
  Mat3I rotation{};
  float phase = 0.0f;
  friend bool operator==(const Magnetic_Operator&, const Magnetic_Operator&) = default;
};

// The k-vector description of a magnetic structure.  A default-constructed
// record is the zero record; Init_Magnetic_K_Symmetry gives it its defaults.
struct Magnetic_K_Symmetry {
  static constexpr int max_irreps = 4;
  static constexpr int max_kvectors = 12;
  static constexpr int max_lattice = 4;
  static constexpr int max_basis = 12;
  static constexpr int max_basis_ops = 48;
  static constexpr int max_msym = 8;

  std::string model_name;         // 31
  std::string coefficient_frame;  // 15: "Crystal_Frame" or "Spherical_Frame"
  std::string bns_number, og_number;  // 15
  std::string bns_symbol, og_symbol;  // 34
  int mag_type = 0;
  int parent_number = 0;
  std::string parent_symbol;   // 20
  std::string lattice_symbol;  // 1: P A B C I R F
  int irrep_count = 0;  // 0: the structure is described by magnetic operators
  std::array<int, max_irreps> irrep_dim{}, small_irrep_dim{}, irrep_modes{};
  std::array<std::string, max_irreps> irrep_id{};  // 15
  std::array<std::string, max_irreps> irrep_direction{}, irrep_action{};  // 20
  int msym_count = 0;         // magnetic operators per crystallographic operator
  int centring_type = 0;      // 1 acentric, 2 centric with -1 at the origin
  int magnetic_centring = 0;  // 1 anti-centric (or acentric), 2 centric
  int kvector_count = 0;
  std::array<Vec3F, max_kvectors> kvectors{};
  int lattice_count = 0;  // centring translations, the null one included
  std::array<Vec3F, max_lattice> lattice_translations{};
  int op_count = 0;  // crystallographic operators read (the reduced set)
  int multiplicity = 0;
  // Basis functions per irrep, negative when they are complex.
  std::array<int, max_irreps> basis_count{};
  // imag_indicator[m][b]: 1 when the coefficient of basis function b of
  // irrep m is purely imaginary.
  std::array<std::array<int, max_basis>, max_irreps> imag_indicator{};
  // basis_functions[m][op][b]: basis function b of irrep m for operator op.
  std::array<std::array<std::array<Vec3C, max_basis>, max_basis_ops>, max_irreps> basis_functions{};
  std::vector<std::string> op_texts;                 // 40 each: "x,y,z", "-x+1/2,y,-z"
  std::vector<symmetry::Sym_Operator> ops;
  std::vector<std::vector<std::string>> mop_texts;  // [op][j], 40 each: "u,-v,w,0.5"
  std::vector<std::vector<Magnetic_Operator>> mops;  // [op][j]
};

// The magnetic S-domains of a structure.
struct Magnetic_Domain_Set {
  static constexpr int max_domains = 24;
  int domain_count = 0;
  bool chiral = false;        // domains in chirality pairs with two populations
  bool magdomt_form = false;  // given on "magdomt" lines
  bool twin = false;          // a domain line carried the word "twin"
  std::array<Mat3I, max_domains> matrices{};
  std::array<Vec3F, max_domains> translations{};
  std::array<std::array<float, 2>, max_domains> populations{};
  std::array<std::array<std::string, 2>, max_domains> labels;  // 10: magdom01, ...
};

// A Shubnikov group: the symbol with its primes, the space group of the
// symbol without primes and the time reversal of each of its operators.
struct Shubnikov_Group {
  static constexpr int max_ops = 192;
  std::string symbol;  // 30: "P 4' 2 2'"
  symmetry::Spg_Record group;
  std::array<int, max_ops> time_inversion{};  // +1, or -1 with time reversal
};

// The state of the magnetic-structure module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Magnetic_Module_State {
  // Error state of the magnetic-structure module.
  Error_State Magnetic_Error;
};
inline Magnetic_Module_State Magnetic_Module;
inline Error_State& Magnetic_Error = Magnetic_Module.Magnetic_Error;
void Init_Err_Magnetic();

// The defaults of every field but the four operator lists.
void Init_Magnetic_K_Symmetry(Magnetic_K_Symmetry& symmetry);

// The defaults of a domain set before a block is read: one domain, the
// identity with population 1.
void Reset_Magnetic_Domain_Set(Magnetic_Domain_Set& domains);

}  // namespace orbelin::magnetic
