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
#include <optional>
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
// rows in degrees and their references.
std::vector<orbelin::Vec3> Zmatrix_Positions(std::vector<orbelin::Vec3> z, std::vector<std::array<int, 3>> conn);
// The exact derivatives of that placement: d[k][q][c] is the derivative of
// atom k's position by value c of row q (distance in A, angles per
// radian).  Where the placement has a kink (a torsion or bond angle of 0
// or +-180) the derivative is the one from inside (-180, 180) or (0, 180).
std::vector<std::vector<std::array<orbelin::Vec3, 3>>> Zmatrix_Position_Derivatives(
    const std::vector<orbelin::Vec3>& z, const std::vector<std::array<int, 3>>& conn);
// The same derivatives one placement step at a time: per atom k the
// derivatives of its position by its own three values (distance in A,
// angles per radian) and by the position of each distinct atom it is built
// on (Reference[r], 0-based, -1 for none, and d x_k[i] / d x_q[j] at
// By_Reference[r][i][j]).  Chained from the last atom back, they give the
// derivatives of a sum over the atoms by every value in one pass.
struct Zmatrix_Step {
  std::array<orbelin::Vec3, 3> By_Value{};
  std::array<int, 3> Reference{-1, -1, -1};
  std::array<orbelin::Mat3, 3> By_Reference{};
};
std::vector<Zmatrix_Step> Zmatrix_Step_Derivatives(const std::vector<orbelin::Vec3>& z,
                                                   const std::vector<std::array<int, 3>>& conn);
// Turns every atom by Euler_Matrix, converts it to fractional coordinates
// with the cell and adds Centre.  Coord_Type becomes "F", In_Crystal true.
void Engine_Cartesian_to_Fractional(Engine_Molecule& mol, const orbelin::crystal::Cell_Type& cell);

// The error state of the molecule routines below: set on failure, never
// cleared by them (a flag left set makes a later Cartesian_to_Zmatrix that
// needs a connectivity fail too).
struct Engine_Molecule_Error {
  bool flag = false;
  std::string message;
  void set(std::string text) {
    flag = true;
    message = std::move(text);
    if (message.size() > 132) message.resize(132);
  }
};

// A Z-matrix connectivity from Cartesian coordinates: atoms whose distance
// lies in [dmin, dmax] (0.6 and 3 A by default) are bonded unless both are
// labelled "H"; atom i refers to the nearest bonded earlier atom (N1, atom
// 1 without one), then to an atom bonded to N1 or to i (N2), then to one
// bonded to N2, N1 or i (N3), each the lowest-numbered, else the lowest
// other earlier atom.  Every atom is stored; a zero reference that atom 2,
// 3 or a later one needs sets the error.
void Connectivity(Engine_Molecule& mol, Engine_Molecule_Error& error, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

// Cartesian coordinates in the molecule's frame to a Z-matrix, in place,
// re-anchored: the new frame has atom 1 at its origin, atom 2 on its x axis
// and atom 3 in its xy plane; Euler_Matrix, Orient_Angles (degrees) and
// Centre follow, so that every atom stays where it was in the crystal.  The
// connectivity is worked out first when Conn_Set is false.  False, with the
// error set and the coordinates, centre and orientation unchanged, for a
// wrong connectivity, fewer than three atoms or atoms 1, 2, 3 on one line.
bool Cartesian_to_Zmatrix(Engine_Molecule& mol, const orbelin::crystal::Cell_Type& cell, Engine_Molecule_Error& error,
                          std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);

// One atom's distance to a, bond angle x-a-b and torsion x-a-b-c (degrees;
// the torsion is positive on the side of (b - a) x (c - b), 0 on the side of
// c, and -180 is given as 180), and the position back from them.
orbelin::Vec3F Atom_Cartesian_to_Zmatrix(const orbelin::Vec3F& x, const orbelin::Vec3F& a, const orbelin::Vec3F& b,
                                         const orbelin::Vec3F& c);
orbelin::Vec3F Atom_Zmatrix_to_Cartesian(const orbelin::Vec3F& zmat, const orbelin::Vec3F& a,
                                         const orbelin::Vec3F& b, const orbelin::Vec3F& c);

// The fixed-layout report of one molecule.
void Write_Engine_Molecule(const Engine_Molecule& mol, std::ostream& out);

}  // namespace engine::rigid_bodies
