#pragma once
// The atom record and the counted atom list, their binary form (part of the
// binary map files), the equivalent isotropic U of a list, the cell-atom set
// (the atoms of a whole cell in parallel arrays with room for neighbours and
// distinct distances), its conversions to and from an atom list, and the
// label-pair keys of the neighbour listing.
//
// Texts are kept without trailing blanks; the binary form pads or cuts them
// to their declared widths (label 20, chemical symbol 2, scattering symbol 4,
// tensor kind 4, thermal kind 5, info 40).
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::crystal {

struct Atom_Record {
  std::string Label;
  std::string Chem_Symbol;
  std::string Sfac_Symbol;
  char Wyckoff_Letter = '.';  // not part of the binary form
  bool Active = true;
  int Int_Tag = 0;
  int Mult = 1;
  Vec3F X{};  // fractional coordinates
  Vec3F X_Sigma{};
  Vec3F X_Mult{};
  Vec3I X_Code{};
  float Occ = 0.0f;
  float Occ_Sigma = 0.0f;
  float Occ_Mult = 0.0f;
  int Occ_Code = 0;
  float Biso = 0.0f;  // square Angstrom
  float Biso_Sigma = 0.0f;
  float Biso_Mult = 0.0f;
  int Biso_Code = 0;
  std::string Tensor_Kind = "none";    // "beta", "u_ij" or "b_ij"
  std::string Thermal_Kind = "isotr";  // "isotr" or "aniso"
  Tensor6 Aniso{};                     // 11, 22, 33, 12, 13, 23
  Tensor6 Aniso_Sigma{};
  float U_Equiv = 0.0f;
  Tensor6 Aniso_Mult{};
  std::array<int, 6> Aniso_Code{};
  float Charge = 0.0f;
  float Moment = 0.0f;
  std::array<int, 5> Int_Vars{};
  int Aux_Int = 0;
  std::array<float, 10> Free_Vars{};
  std::string Info = "None";

  friend bool operator==(const Atom_Record&, const Atom_Record&) = default;
};

// Count is always the number of records held.
struct Atom_List {
  int Count = 0;
  std::vector<Atom_Record> Atoms;  // Atoms[i] is atom i + 1
};

// The state of the atom module: one instance for the program, reached through
// the names below; orbelin::Owned_State (math/module_state.h) gives a run or a
// test its own.
struct Atoms_Module_State {
  // Error state of the atoms module; set by the conversions that find a target
  // too small.
  Error_State Atoms_Error;
};
inline Atoms_Module_State Atoms_Module;
inline Error_State& Atoms_Error = Atoms_Module.Atoms_Error;
void Init_Err_Atoms();

void Clear_Atom_Record(Atom_Record& atom);
// n cleared records (none for n <= 0).  A failed allocation leaves the list
// empty and sets *failed.
void Allocate_Atom_List(int n, Atom_List& list, bool* failed = nullptr);
// Frees the records; the list is then empty.
void Release_Atom_List(Atom_List& list);
void Copy_Atom_List(const Atom_List& source, Atom_List& destination);
// U_Equiv of every atom from its Aniso tensor, whatever its kinds.
void Set_U_Equiv_Of_List(const Cell_Type& cell, Atom_List& list);

// A 4-byte count, then 339 bytes per atom.
inline constexpr int Atom_Record_Bytes = 339;
void Write_Atom_List_Bin(const Atom_List& list, std::ostream& out);
// ok false when the count cannot be read (the list is then unchanged), when
// it is negative or larger than the rest of the stream can hold, or when a
// record cannot be read (the list is then empty).  A count of 0 gives an
// empty list.
void Read_Atom_List_Bin(Atom_List& list, std::istream& in, bool& ok);

struct Cell_Atom_Set {
  int Count = 0;
  int Max_Neighbours = 0;  // lmax, fixed at allocation
  std::vector<std::string> Labels;
  std::vector<Vec3F> Coords;
  std::vector<float> Charges;
  std::vector<float> Moments;
  std::vector<std::array<float, 10>> Free_Vars;
  std::vector<int> Neighbour_Count;
  // Neighbour l (0-based) of atom i at [l + Max_Neighbours * i].
  std::vector<int> Neighbour_Index;
  std::vector<float> Neighbour_Dist;
  std::vector<Vec3F> Neighbour_Trans;
  int Dist_Count = 0;
  std::vector<float> Dist_List;         // Max_Neighbours x capacity entries
  std::vector<std::string> Dist_Keys;

  int Capacity() const { return static_cast<int>(Labels.size()); }
};

// Sizes a set for n k atoms with room for max(nint(0.74048 (dmax/1.1)^3), n k)
// neighbours each, and clears it; Count = n k.  Dist_Count is not touched.
void Allocate_Cell_Atom_Set(int n, int k, float dmax, Cell_Atom_Set& set);
// Frees every array; Count and Dist_Count become 0.
void Release_Cell_Atom_Set(Cell_Atom_Set& set);
// Labels, coordinates, charges, moments and free reals of the set into the
// first records of the list (chemical symbol from the label, Occ 1, Biso 0,
// Mult 1, Int_Tag 0; other fields kept); the list is cut to the set's Count.
// False, with Atoms_Error set and nothing changed, when the list holds fewer
// records than the set.
bool Cell_Atom_Set_To_Atom_List(const Cell_Atom_Set& set, Atom_List& list);
// Labels, coordinates and free reals of the list into the set.  False, with
// Atoms_Error set and nothing changed, when the set has no room for them.
bool Atom_List_To_Cell_Atom_Set(const Atom_List& list, Cell_Atom_Set& set);

// Eight characters: the roots (part before the first "_", at most 4
// characters; the first 4 characters without "_") of the two labels.
std::string Label_Pair_Key(std::string_view label1, std::string_view label2);
// True when both labels carry "_" and their roots open the two halves of the
// key, in either order.
bool Same_Label_Pair(std::string_view label1, std::string_view label2, std::string_view key);

}  // namespace orbelin::crystal
