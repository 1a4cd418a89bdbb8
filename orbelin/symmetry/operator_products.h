#pragma once
// Products and comparisons of symmetry operators and of operator lists, the
// hexagonal-axes test of a list of rotations and the integer vector list.
#include <array>
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::symmetry {

// a.b: apply b, then a.  Translation not reduced.
Sym_Operator Sym_Op_Product(const Sym_Operator& a, const Sym_Operator& b);
// The same with every translation component reduced into [0, 1) unless
// reduce is false.
Sym_Operator Sym_Op_Product_Reduced(const Sym_Operator& a, const Sym_Operator& b,
                                    bool reduce = true);

// False when op equals (Sym_Op_Equal) one of the first n operators of list.
bool Is_New_Operator(const Sym_Operator& op, int n, std::span<const Sym_Operator> list);

// The first pair {i, j} (1-based) of the list whose product, i after j, is
// none of the list's operators modulo the lattice of the centring vectors
// (the null vector first; integer translations alone when empty), their
// translations compared within a summed tolerance of 0.003 (operators
// written to three or four decimals); {0, 0} when the list is closed under
// products, a group modulo the lattice.
std::array<int, 2> Product_Outside_List(std::span<const Sym_Operator> ops, std::span<const Vec3F> centring);

// True when both groups have the same non-zero multiplicity and every
// operator text of g1 occurs among those of g2.
bool Same_Operator_Set(const Spg_Record& g1, const Spg_Record& g2);

// True when a rotation 2..n has a first or second column whose absolute
// entries add up to more than 1.
bool Is_Hexagonal_Axes(int n, std::span<const Mat3I> rot);

// A list of integer vectors of 3 (or 4) components.
struct Vector_List {
  int Count = 0;
  int Second_Count = 0;
  std::vector<std::vector<int>> Vectors;  // Count vectors of 3 or 4 components
};

// Resets the list and allocates n zero vectors of 3 (or, with four, 4)
// components; none for n < 0.
void Init_Vector_List(Vector_List& list, int n, bool four = false);

}  // namespace orbelin::symmetry
