#pragma once
// The two-fold rotation axes of a lattice, the crystal system and centring of
// the conventional cell they imply, and the crystal family named from the six
// cell parameters alone.
#include <array>
#include <string>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"

namespace orbelin::crystal {

struct Twofold_Axes_List {
  static constexpr int capacity = 12;
  int Count = 0;
  float Tolerance = 3.0f;                        // degrees
  std::array<Vec3F, capacity> Cartesian_Axes{};  // Angstrom
  std::array<Vec3I, capacity> Direct_Indices{};  // [u v w]
  std::array<Vec3I, capacity> Reciprocal_Indices{};  // (h k l) parallel to the axis
  std::array<int, capacity> Index_Product{};     // |h u + k v + l w|, 1 or 2
  std::array<float, capacity> Deviation{};       // degrees between [u v w] and (h k l)
  std::array<float, capacity> Axis_Length{};     // Angstrom
  Vec3F Basis_A{}, Basis_B{}, Basis_C{};         // Cartesian a, b, c
};

// The lattice's two-fold axes within tol degrees, shortest first (at most 12).
void Twofold_Axes_Search(const Cell_Type& cell, float tol, Twofold_Axes_List& axes);

// The conventional cell of the axes found, with P (rows: the new basis on the
// old one) and a text naming the lattice type.  ok false, and the cell not
// built, when the axes fit no system; the text then says why, where a message
// applies.
void Lattice_Type_From_Axes(const Twofold_Axes_List& axes, Cell_Type& cell, Mat3I& p,
                            std::string& text, bool& ok, float length_tol = 0.2f);

// Crystal family, its letter and the crystal system of the cell parameters;
// an unrecognised combination sets Crystal_Metrics_Error and leaves the three
// texts empty.
void Crystal_Family_Of_Cell(const Cell_Type& cell, std::string& family, std::string& symbol,
                            std::string& system);

}  // namespace orbelin::crystal
