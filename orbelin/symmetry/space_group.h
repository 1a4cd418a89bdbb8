#pragma once
// The symmetry operator, the space-group record and the module-wide state of
// the space-group module: its error state, the lattice set last and the
// hexagonal-axes flag of the group built last.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::symmetry {

// A crystallographic symmetry operator on fractional coordinates: the image
// of x is Rot x + Tr.  Row i of Rot holds the coefficients of x, y and z in
// the i-th component of the operator text "x,y,z".
struct Sym_Operator {
  Mat3I Rot{};
  Vec3F Tr{};
  friend bool operator==(const Sym_Operator&, const Sym_Operator&) = default;
};

// One special Wyckoff position of a group.
struct Wyckoff_Position {
  static constexpr int max_orbit = 48;
  int Multiplicity = 0;  // Num_Lattice times Num_Orbit
  int Num_Orbit = 0;     // number of texts in Orbit_Text
  std::string Orig_Text;  // not filled by construction
  std::array<std::string, max_orbit> Orbit_Text{};  // representative first
};

// One space group, as filled by Set_SpaceGroup.  A default-constructed record
// is the cleared record: numbers 0, texts empty, no operators, asymmetric
// unit 0..1 on every axis.
struct Spg_Record {
  static constexpr int max_wyckoff = 26;

  int Number = 0;
  std::string HM_Symbol;       // 20
  std::string Hall_Symbol;     // 16
  std::string Gen_Symbol;      // 90
  std::string Crystal_System;  // 12
  std::string Laue_Class;      // 5
  std::string Point_Group;     // 5
  std::string Setting_Choice;  // 5
  std::string Setting_Type;    // 90
  bool Hexagonal_Axes = false;
  std::string Lattice_Letter;  // 1: P A B C I R F or Z
  std::string Lattice_Symbol;  // 2: family letter and centring letter
  int Num_Lattice = 0;
  std::vector<Vec3F> Centring_Vectors;  // Num_Lattice vectors, null vector first
  std::string Centring_Info;   // 51, one of Lattice_Description_Texts
  std::string Centrosymmetry;  // 80
  int Centre_Code = 0;  // 0 centric off the origin, 1 acentric, 2 centric at origin
  Vec3F Centre_Coord{};
  int Num_Ops = 0;       // reduced operators: no inversion, no centring
  int Multiplicity = 0;  // number of operators in Sym_Op
  int Num_Gen = 0;
  std::vector<Sym_Operator> Sym_Op;
  std::vector<std::string> Sym_Op_Text;
  int Num_Wyckoff = 0;
  // The Wyckoff table has the setting: without it, Num_Wyckoff 0 says
  // nothing about special positions.
  bool Wyckoff_Tabulated = false;
  std::array<Wyckoff_Position, max_wyckoff> Wyckoff{};
  // Asym_Unit[i] = {lower, upper} limit of coordinate i.
  std::array<std::array<float, 2>, 3> Asym_Unit{{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
  // The symbol, given without a mode, is no number and no Hermann-Mauguin
  // symbol of the table: it was read as a Hall symbol.
  bool Read_As_Hall = false;
};

// The lattice set last by Lattice_Centring_Vectors.
struct Lattice_State {
  static constexpr int capacity = 192;
  std::string Letter;  // 1 character; empty before any lattice is set
  int Kind = 0;        // 1..8: P A B C I R F Z
  int Count = 0;       // lattice translations, the null vector included
  std::array<Vec3F, capacity> Vectors{};  // Vectors[0] is the null vector
};

// The state of the space-group module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Space_Group_Module_State {
  // Error state of the whole space-group module.
  Error_State Symm_Error;
  // Lattice of the group built last (and of every lattice set since).
  Lattice_State Current_Lattice;
  // Hexagonal axes of the group built last.
  bool Current_Hexagonal = false;
};
inline Space_Group_Module_State Space_Group_Module;
inline Error_State& Symm_Error = Space_Group_Module.Symm_Error;
inline Lattice_State& Current_Lattice = Space_Group_Module.Current_Lattice;
inline bool& Current_Hexagonal = Space_Group_Module.Current_Hexagonal;

// The descriptions of the centring kinds 1..8 (index 0..7), 51 characters each.
inline constexpr std::array<std::string_view, 8> Lattice_Description_Texts = {
    "  P: { 000 }                                       ",
    "  A: { 000;  0  1/2 1/2 }+                         ",
    "  B: { 000; 1/2  0  1/2 }+                         ",
    "  C: { 000; 1/2 1/2  0  }+                         ",
    "  I: { 000; 1/2 1/2 1/2 }+                         ",
    "  R: { 000; 2/3 1/3 1/3; 1/3 2/3 2/3   }+          ",
    "  F: { 000;  0  1/2 1/2; 1/2  0  1/2; 1/2 1/2  0 }+",
    "  Z: { 000;  Unconventional Z-centering vectors  }+"};

// Crystal-system names of the kinds 1..7 (index 0..6).
inline constexpr std::array<std::string_view, 7> Crystal_System_Names = {
    "Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"};

// Clears Symm_Error.
void Init_Err_Symm();

// Rot x + Tr, not reduced into the cell.
Vec3F Apply_Sym_Op(const Sym_Operator& op, const Vec3F& x);
// Equal rotations and translations within 2e-4 per component (not modulo 1).
bool Sym_Op_Equal(const Sym_Operator& a, const Sym_Operator& b);

// Number (1..14) of a Laue-class symbol, 0 when unknown.
int Laue_Symbol_Index(std::string_view symbol);
// The symbol of Laue class 1..14 ("-1" .. "m-3m"), empty for any other number.
std::string_view Laue_Symbol(int index);
// Number (1..39) of a point-group symbol, 0 when unknown.
int Point_Group_Index(std::string_view symbol);

}  // namespace orbelin::symmetry
