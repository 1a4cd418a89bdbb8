#pragma once
// A space group re-expressed in any cell and origin: supercells, centred cells
// of primitive groups, cells with rational axes.  The rotations of such a
// setting need not be integral, so its record keeps them as reals, and its
// centring may have no conventional letter.
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// An operator with a real rotation: the image of x is Rot x + Tr.
struct Sym_Operator_R {
  Mat3F Rot{};
  Vec3F Tr{};
};

// The record of a group in a non-conventional setting.  A default-constructed
// record is the reset one: numbers 0, texts empty, no arrays.
struct SpgN_Record {
  int Number = 0;
  std::string HM_Symbol;       // 20
  std::string Hall_Symbol;     // 16
  std::string Gen_Symbol;      // 90
  std::string Crystal_System;  // 12
  std::string Laue_Class;      // 5
  std::string Point_Group;     // 5
  std::string Setting_Choice;  // 5
  std::string Setting_Type;    // 90
  std::string Lattice_Letter;  // 1
  std::string Lattice_Symbol;  // 2
  int Num_Lattice = 0;
  std::vector<Vec3F> Centring_Vectors;
  std::string Centring_Info;   // 51
  std::string Centrosymmetry;  // 80
  int Centre_Code = 0;
  Vec3F Centre_Coord{};
  int Num_Ops = 0;
  int Multiplicity = 0;
  int Num_Gen = 0;
  std::vector<Sym_Operator_R> Sym_Op;
  std::vector<std::string> Sym_Op_Text;
};

// Re-expresses `in` in the cell given by m and the origin shift (the new
// origin in old coordinates) into `out`.  By default row i of m holds new
// axis i in terms of a, b, c and the change matrix P is its transpose; with a
// convention beginning with "IT" or "it", m is P itself.  Coordinates become
// P^-1 (x - p), rotations P^-1 R P and translations P^-1 (t + (R - I) p).
// A singular matrix, a new cell whose edges are not lattice translations of
// the group, or more centring translations than a lattice holds set
// Symm_Error and leave `out` reset.
void Setting_Change_NonConv(const Mat3F& m, const Vec3F& origin, const Spg_Record& in,
                            SpgN_Record& out, std::string_view convention = {});

}  // namespace orbelin::symmetry
