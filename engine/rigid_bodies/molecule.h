#pragma once
// The engine's own molecule record: one rigid molecule, where it sits in the
// crystal, how it is turned, its thermal description and per atom a label,
// a type, three coordinates, B, occupancy and three Z-matrix reference
// atoms.  The Z-matrix groups of a rigid-body phase keep one record per
// group; the conversions below place its atoms.
//
// Atom numbers (and the references in Atom_Conn) count from 1.  The six
// per-atom arrays are allocated together with N_Atoms entries, or none is.
// Copying a record copies its arrays.
#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"

namespace engine::rigid_bodies {

struct Engine_Molecule {
  std::string Mol_Name;  // kept without its trailing blanks
  int N_Atoms = 0;
  bool In_Crystal = false;
  bool Conn_Set = false;
  // C/c Cartesian (molecule frame, A), F/f fractional, S/s spherical,
  // Z/z Z-matrix (distance, bond angle, torsion, degrees); else unknown.
  char Coord_Type = ' ';
  std::string Tensor_Flags = "   ";  // "T", "L", "S" in positions 1-3 mark the tensors in use
  orbelin::Vec3F Centre{};           // fractional
  orbelin::Vec3F Orient_Angles{};    // PHI, THE, CHI, degrees
  std::array<float, 6> T_Tensor{};   // T11 T22 T33 T12 T13 T23
  std::array<float, 6> L_Tensor{};   // L11 L22 L33 L12 L13 L23
  orbelin::Mat3F S_Tensor{};         // S(i, j), i the row
  orbelin::Mat3F Euler_Matrix{};     // column j: axis j of the molecule frame, Cartesian
  std::vector<std::string> Atom_Label;        // 6 characters
  std::vector<std::string> Atom_Type;         // 4 characters
  std::vector<orbelin::Vec3F> Atom_Coord;
  std::vector<float> Atom_Biso;
  std::vector<float> Atom_Occ;
  std::vector<std::array<int, 3>> Atom_Conn;  // N1, N2, N3 (0: none)

  bool allocated() const { return !Atom_Coord.empty(); }
};

// Every field to its initial value, then the arrays for n atoms.
void Init_Engine_Molecule(Engine_Molecule& mol, int n);
// Releases the arrays; for n > 0 sets N_Atoms = n and gives blank labels and
// types and zero numbers.  Nothing else changes.
void Allocate_Engine_Molecule(Engine_Molecule& mol, int n);

// Z-matrix to Cartesian coordinates in the molecule's frame, in place: atom 1
// at the origin, atom 2 on +x, atom 3 in the xy plane, every further atom
// from its references (an atom with a zero reference keeps its values).  The
// torsion's sign, not that of its sine, gives the side of the plane, so 270
// places an atom as 90 does.  A reference outside 1..N_Atoms leaves the atom
// as it is, like a zero one.  Coord_Type becomes "C".
void Engine_Zmatrix_to_Cartesian(Engine_Molecule& mol);
// The same placement in double precision on (distance, bond angle, torsion)
// rows in degrees and their references; smooth_torsion takes the
// out-of-plane part as d sin(theta) sin(tau), the placement's own form for
// torsions inside (-180, 180), so that it can be differentiated at +-180.
std::vector<orbelin::Vec3> Zmatrix_Positions(std::vector<orbelin::Vec3> z, std::vector<std::array<int, 3>> conn,
                                             bool smooth_torsion = false);
// Turns every atom by Euler_Matrix, converts it to fractional coordinates
// with the cell and adds Centre.  Coord_Type becomes "F", In_Crystal true.
void Engine_Cartesian_to_Fractional(Engine_Molecule& mol, const orbelin::crystal::Cell_Type& cell);

// The fixed-layout report of one molecule.
void Write_Engine_Molecule(const Engine_Molecule& mol, std::ostream& out);

}  // namespace engine::rigid_bodies
