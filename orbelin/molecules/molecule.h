#pragma once
// The molecule record: one rigid molecule with its name, the description its
// atom coordinates are given in, its optional placement in a crystal (centre,
// orientation angles and matrix, T, L and S tensors, each with refinement
// codes) and its atoms.  Molecule_Error is the one error state of the
// molecules module: its readers, conversions and expansions report through
// it, and Init_Err_Molecule clears it.
//
// A record is a value: copying it copies every per-atom array.  The
// seventeen per-atom vectors always hold Natoms entries each (Init_Molecule
// and every routine of the module keep them so); atom i of the record is
// entry i - 1.  Texts are kept without trailing blanks, cut to their widths
// (name 80, label 20, type 4); Therm_Type is always three characters.
//
// Coordinate descriptions (Coor_Type, one upper-case letter): 'C' Cartesian,
// 'F' fractional, 'S' spherical (distance, polar angle from +z, azimuth from
// +x), 'Z' Z-matrix (distance, bond angle, torsion to the atoms N1, N2, N3 of
// Conn); blank when not set.  Angles are degrees everywhere.
#include <array>
#include <string>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::molecules {

using Tensor6F = std::array<float, 6>;
using Tensor6I = std::array<int, 6>;
using Slots10 = std::array<int, 10>;

inline constexpr std::size_t Molecule_Name_Length = 80;
inline constexpr std::size_t Atom_Label_Length = 20;
inline constexpr std::size_t Atom_Type_Length = 4;

struct Molecule_Type {
  std::string Name;
  int Natoms = 0;
  // Placed in a crystal: Centre, Orient, Orient_Matrix and the tensors mean
  // something.
  bool In_Crystal = false;
  // Orient_Matrix holds the matrix of Orient and Rot_Code.
  bool Matrix_Set = false;
  // Conn is complete and every atom refers only to atoms before it.
  bool Conn_Set = false;
  // 'E' Euler angles (alp, bet, gam); any other letter polar angles (PHI,
  // THE, CHI); blank when not set.
  char Rot_Code = ' ';
  char Coor_Type = ' ';
  // 'T', 'L', 'S' in positions 0, 1, 2 for the tensors given, blank otherwise.
  std::string Therm_Type = "   ";

  Vec3F Centre{};  // fractional coordinates of the centre in the crystal
  Vec3F Centre_Vary{};
  Vec3I Centre_Icode{};
  Vec3F Orient{};  // degrees
  Vec3F Orient_Vary{};
  Vec3I Orient_Icode{};
  Tensor6F T_Tensor{};  // T11, T22, T33, T12, T13, T23
  Tensor6F T_Vary{};
  Tensor6I T_Icode{};
  Tensor6F L_Tensor{};  // L11, L22, L33, L12, L13, L23
  Tensor6F L_Vary{};
  Tensor6I L_Icode{};
  Mat3F S_Tensor{};  // S[i][j], i the row
  Mat3F S_Vary{};
  Mat3I S_Icode{};
  // Carries vectors of the molecule's own Cartesian frame into the crystal's
  // Cartesian frame: column j is the molecule's j-th axis.
  Mat3F Orient_Matrix{};

  // Per-atom arrays, Natoms entries each.
  std::vector<std::string> Atom_Label;
  std::vector<std::string> Atom_Type;
  std::vector<int> Atom_Tag;
  std::vector<std::array<int, 2>> Atom_Tag_Pair;
  std::vector<Vec3F> Coor;
  std::vector<Vec3F> Coor_Vary;
  std::vector<Vec3I> Coor_Icode;
  std::vector<float> Biso;
  std::vector<float> Biso_Vary;
  std::vector<int> Biso_Icode;
  std::vector<float> Occ;
  std::vector<float> Occ_Vary;
  std::vector<int> Occ_Icode;
  std::vector<int> Atom_Mark;
  std::vector<Slots10> Atom_Slots_A;
  std::vector<Slots10> Atom_Slots_B;
  // N1, N2, N3: atom numbers (from 1) of the distance, bond-angle and torsion
  // references of the Z-matrix description; 0 for none.
  std::vector<Vec3I> Conn;

  friend bool operator==(const Molecule_Type&, const Molecule_Type&) = default;
};

// The state of the molecule module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Molecule_Module_State {
  // The module's error state.
  Error_State Molecule_Error;
};
inline Molecule_Module_State Molecule_Module;
inline Error_State& Molecule_Error = Molecule_Module.Molecule_Error;
void Init_Err_Molecule();

// Resets every field (blank texts and codes, zero numbers, false flags) and,
// for n > 0, sizes the per-atom arrays for n atoms with blank labels and
// types and zero values; n <= 0 leaves the record empty.
void Init_Molecule(Molecule_Type& molecule, int n = 0);

namespace detail {
// f(array) for each of the seventeen per-atom arrays.
template <class M, class F>
void For_Each_Atom_Array(M& m, F&& f) {
  f(m.Atom_Label);
  f(m.Atom_Type);
  f(m.Atom_Tag);
  f(m.Atom_Tag_Pair);
  f(m.Coor);
  f(m.Coor_Vary);
  f(m.Coor_Icode);
  f(m.Biso);
  f(m.Biso_Vary);
  f(m.Biso_Icode);
  f(m.Occ);
  f(m.Occ_Vary);
  f(m.Occ_Icode);
  f(m.Atom_Mark);
  f(m.Atom_Slots_A);
  f(m.Atom_Slots_B);
  f(m.Conn);
}
// Every per-atom array holds Natoms entries.
bool Atom_Arrays_Consistent(const Molecule_Type& molecule);
// Every per-atom value of atom `from` of source into atom `to` of target
// (0-based positions).
void Copy_Atom(const Molecule_Type& source, int from, Molecule_Type& target, int to);
// The atom at position `from` to position `to` (0-based), the atoms between
// them moving one place towards `from`, in every per-atom array.
void Move_Atom(Molecule_Type& molecule, int from, int to);
// Grows or shrinks the per-atom arrays to n atoms, keeping the first ones;
// new atoms are blank and zero.  Natoms becomes n.
void Resize_Atoms(Molecule_Type& molecule, int n);
}  // namespace detail

}  // namespace orbelin::molecules
