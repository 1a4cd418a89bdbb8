#pragma once
// The real-space magnetisation densities of the density-model atoms (p, d,
// f orbitals, sp hybrids, multipoles) on a grid over the unit cell, and the
// magnetisation-density map of a phase: the atoms' densities spread by the
// space group, written as a binary density map (<code>_dens_<phase>.bin) and
// a VTK structured grid (.vts).
//
// The densities are those whose form factors Density_Form_Factor gives: the
// radial functions are normalised in Angstrom (hydrogen-like ones too), and
// the multipoles use the density-normalised harmonics and exponents Zed in
// 1/bohr, so that a density integrates to what the form factor gives at
// Q = 0 (Occ for an orbital, A(00+) + B(00+) for the multipoles).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/run/run_context.h"
#include "engine/structure_factors/density_atoms.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::structure_factors {

// Values at the points (i, j, k), 0-based, with fractional coordinates
// (i / (nx - 1), j / (ny - 1), k / (nz - 1)); i fastest.
struct Density_Grid {
  int nx = 0, ny = 0, nz = 0;
  std::vector<float> values;
  Density_Grid() = default;
  Density_Grid(int x, int y, int z)
      : nx(x), ny(y), nz(z), values(static_cast<std::size_t>(x) * static_cast<std::size_t>(y) * static_cast<std::size_t>(z), 0.0f) {}
  float& at(int i, int j, int k) { return values[index(i, j, k)]; }
  float at(int i, int j, int k) const { return values[index(i, j, k)]; }
  std::size_t index(int i, int j, int k) const {
    return static_cast<std::size_t>(i) + static_cast<std::size_t>(nx) * (static_cast<std::size_t>(j) + static_cast<std::size_t>(ny) * static_cast<std::size_t>(k));
  }
};

// Adds the density of atom (global number) of the phase to the points
// i < nx - 1, j < ny - 1, k < nz - 1 of the grid (the last plane of each axis
// is the periodic copy of the first), from the nearest image of the atom.
// Messages (an orbital without occupation, a radial part from the tables)
// go to the listing.
void Add_Model_Density(run::Run_Context& rc, int phase, int atom, Density_Grid& raw);

// Points per axis: 5 per Angstrom of the edge, at least 32 and at most 61,
// with N - 1 a multiple of the denominators of the group's translations
// along that axis (so that every operator maps grid points onto grid points).
std::array<int, 3> Density_Map_Divisions(const orbelin::Vec3F& edges, const orbelin::symmetry::Spg_Record& spg);

// The map: every point of raw spread by every operator of the group, then
// the last plane of each axis copied from the first.
Density_Grid Symmetrise_Density(const Density_Grid& raw, const orbelin::symmetry::Spg_Record& spg);

// The map of the phase, written to <code>_dens_<phase>.bin and .vts; a file
// that cannot be created is reported in the listing and on the console.
// Returns false then.
bool Write_Density_Map(run::Run_Context& rc, int phase,
                       std::optional<std::array<int, 3>> divisions = std::nullopt);

}  // namespace engine::structure_factors
