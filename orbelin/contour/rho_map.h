#pragma once
// The density map on its periodic grid, the contour module's error state,
// map statistics, interpolation, resampling over a box or a plane section
// and the classification of a grid cell for iso-surface work.
//
// Grid point (i, j, k), 0-based, lies at the fractions (i/nx, j/ny, k/nz);
// the grid is periodic, so index n is index 0 again and index -1 is n - 1.
// Values are single precision; sums over a map are taken in double.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/math/error_state.h"

namespace orbelin::contour {

// A three-dimensional grid with the x index running fastest.
template <class T>
struct Grid3 {
  int nx = 0, ny = 0, nz = 0;
  std::vector<T> v;

  Grid3() = default;
  Grid3(int nx_, int ny_, int nz_, T value = T{})
      : nx(nx_), ny(ny_), nz(nz_),
        v(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) *
              static_cast<std::size_t>(nz_),
          value) {}
  std::size_t index(int i, int j, int k) const {
    return static_cast<std::size_t>(i) +
           static_cast<std::size_t>(nx) *
               (static_cast<std::size_t>(j) + static_cast<std::size_t>(ny) * static_cast<std::size_t>(k));
  }
  T& operator()(int i, int j, int k) { return v[index(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return v[index(i, j, k)]; }
  // The value at indices reduced periodically into the grid.
  const T& wrapped(int i, int j, int k) const { return v[index(Wrap(i, nx), Wrap(j, ny), Wrap(k, nz))]; }

  static int Wrap(int i, int n) {
    const int r = i % n;
    return r < 0 ? r + n : r;
  }
};

using Rho_Map = Grid3<float>;

// The state of the contour module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Contour_Module_State {
  Error_State Contour_Error;
};
inline Contour_Module_State Contour_Module;
inline Error_State& Contour_Error = Contour_Module.Contour_Error;
void Init_Err_Contour();

// A fraction reduced into [0, 1) by adding 10 and dropping the integer part.
float Reduce_Fraction(float x);

// Maximum, minimum, mean and r.m.s. deviation (0 when the variance is 1e-4
// or less), in double precision with two passes.  A map with a zero extent
// sets Contour_Error and leaves the outputs as they were.
void Rho_Statistics(const Rho_Map& rho, float& maximum, float& minimum, float& mean, float& rms);

float Linear_Interpolation(float t, float a, float b);
// Value at (t, u) of a cell whose corner (a, b) holds f_ab.
float Bilinear_Interpolation(float t, float u, float f00, float f01, float f10, float f11);
// Value at (t, u, v) of a cell whose corner (a, b, c) holds f_abc.
float Trilinear_Interpolation(float t, float u, float v, float f000, float f001, float f010,
                              float f011, float f100, float f101, float f110, float f111);

// The map resampled over the box (xmin, xmax, ymin, ymax, zmin, zmax): a grid
// of (nx + 1) x (ny + 1) x (nz + 1) points, both faces of the box included.
Rho_Map Rho_Sub_Grid(const Rho_Map& rho, const std::array<float, 6>& box);

// The map resampled on the plane `plane` (1: u = x, v = y, layer along z;
// 2: u = y, v = z, layer along x; 3: u = z, v = x, layer along y) at the
// layer index (0-based, periodic) over the rectangle (u_min, v_min, u_max,
// v_max) with n_u x n_v points: section(i, j).  Refuses (Contour_Error set,
// false) plane codes other than 1..3 and point counts below 2.
bool Rho_Section(const Rho_Map& rho, int plane, int layer, const std::array<float, 4>& rectangle,
                 int n_u, int n_v, Matrix<float>& section);

// Configuration index of eight corner flags (corner k sets bit k), folded
// into 128..255 (fold true) or 0..127 (fold false) by complement.
int Cube_Case_Index(const std::array<int, 8>& flags, bool fold);
// The eight flags of an index.
std::array<int, 8> Cube_Case_Corners(int index);
// The point (in cell units) where the level crosses edge 1..12 of the cube
// cell, the corner values given in corner order; t is measured from the
// edge's coordinate-0 end: (level - v0) / (v1 - v0), 0.5 when the two values
// differ by 1e-5 or less.  Any other edge gives (0, 0, 0).
Vec3F Edge_Point_Interpolated(int edge, float level, const std::array<float, 8>& values);

}  // namespace orbelin::contour
