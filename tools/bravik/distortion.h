#pragma once
// The shape of the coordination polyhedron of every atom of a structure:
// the neighbours of the other charge sign within the sum of the two ionic
// radii (widened by the bond-valence tolerance), the volume of their
// polyhedron, its centroid (centre of the sphere fitted to the vertices)
// and barycentre, and the distortion indices against an ideal polyhedron.
// Single precision throughout.
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/geometry/neighbour_table.h"
#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace tools::bravik {

using orbelin::Vec3F;

// Volume of the ideal polyhedron of n vertices inscribed in the unit sphere,
// n = 4 to 12; 0 outside that range.
float Ideal_Volume_Factor(int n);

// The values of one polyhedron (Cartesian, angstrom).
struct Polyhedron_Shape {
  int vertices = 0;
  float volume = 0.0f;
  // Empty when the centroid was found; otherwise its message, and the
  // values below are not set.
  std::string centroid_error;
  Vec3F centroid{}, barycentre{};
  float mean_distance = 0.0f;   // D, from the centroid to the vertices
  float sigma = 0.0f;           // spread of those distances (n - 1 in the divisor)
  float centre_offset = 0.0f;   // dc, from the centroid to the central atom
  float ideal_volume = 0.0f;    // factor x D^3; the volume itself outside 4 to 12 vertices
  // 100 (Vi - V) / Vi; absent when Vi is 0 (three vertices give no volume).
  std::optional<float> discrepancy;
  float linear_eccentricity = 0.0f;  // dc / D
  float linear_asphericity = 0.0f;   // sigma / D
  float linear_sphericity = 0.0f;    // 1 - sigma / D
  float volume_eccentricity = 0.0f;  // 1 - ((D - dc) / D)^3
  float volume_asphericity = 0.0f;   // 3 sigma / D
  float volume_sphericity = 0.0f;    // 1 - 3 sigma / D
};

// The shape of the polyhedron of the vertices around the centre.
Polyhedron_Shape Shape_Of_Polyhedron(std::span<const Vec3F> vertices, const Vec3F& centre);

// The report of every atom with three or more neighbours in the table.
// Needs the species of the list (Species_on_List).  Messages of a centroid
// that cannot be found go to `screen` as well when it is given.
void Polyhedra_Distortion(const orbelin::bondvalence::BV_Atoms_List& list,
                          const orbelin::symmetry::Spg_Record& spg,
                          const orbelin::crystal::Cell_Type& cell,
                          const orbelin::geometry::Neighbour_Table& table, std::ostream& out,
                          std::ostream* screen = nullptr);

}  // namespace tools::bravik
