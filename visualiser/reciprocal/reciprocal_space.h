#pragma once
// The data of the reciprocal-space visualiser that its computations read and
// fill: the crystal cells, the resolution limit, the observed reflections,
// the electron-diffraction planes and the measured angles that the window
// share reads from a job, and the tables the computations build from them
// for drawing — the generated reflections of a plane with their Cartesian
// positions, the measured spots of the 3-D display, the index limits of the
// observed reflections and the Cartesian axes of the displayed cells.
//
// Frames: reciprocal space has a* along x and b* in the xy-plane (the frame
// of two reflections h1, h2 in general: h1* along x, h2* in the xy-plane on
// the side of positive y, z = x cross y); the laboratory frame of the
// diffractometer angles has the incident beam along +y.  Reciprocal lengths
// are in reciprocal Angstrom, spacings in Angstrom, angles in degrees.  Reals
// are single precision, as the library's cells are.
#include <array>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/arrays.h"
#include "orbelin/reflections/reflection_records.h"

namespace visualiser::reciprocal {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::Vec3I;
using orbelin::crystal::Cell_Type;
using orbelin::reflections::Refl_Set;

inline constexpr int Max_Ed_Planes = 40;
inline constexpr int Max_Display_Cells = 3;

// One reciprocal plane measured in an electron-diffraction pattern: the
// lengths of its two basis vectors and their angle, the tilt of the pattern
// about the first basis vector (the common rotation axis), its centring
// letter and whether it is shown.  The cell search adds the indices of the
// two basis vectors; the spot builder the numbers (from 1) of the spots of
// the lattice points (1, 0) and (0, 1), 0 when those points were not made.
struct Ed_Plane {
  float u1_module = 0.0f;
  float u2_module = 0.0f;
  float angle_u1u2 = 0.0f;
  float ref_angle = 0.0f;
  Vec3I u1_hkl{};
  Vec3I u2_hkl{};
  char cent_type = 'P';
  bool active = false;
  int spot_u1 = 0;
  int spot_u2 = 0;
};

// One reflection measured by diffractometer angles (degrees) and, with an
// area detector, by its position on the flat detector (in the unit of the
// detector distance); the reciprocal vector is computed from them.
struct Angle_Record {
  float gamma = 0.0f, nu = 0.0f, omega = 0.0f, chi = 0.0f, phi = 0.0f;
  float det_x = 0.0f, det_z = 0.0f;
  Vec3F recip_vec{};
};

// The measured spots of the 3-D display.  Per spot: x, y, z (Cartesian,
// reciprocal Angstrom), a display value and d (Angstrom); whether it lies
// inside the shown region; its indices (0 0 0 until a cell indexes it).
struct Spot_Table {
  std::vector<std::array<float, 5>> Values;
  std::vector<bool> Inside;
  std::vector<Vec3I> Hkl;
  int N_Spots = 0;

  // Makes room for n spots, every value, flag and index cleared.
  void Reallocate(int n);
  int Capacity() const { return static_cast<int>(Values.size()); }
};

struct Reciprocal_Space {
  // ----- read from the job and the dialogs by the window share
  float D_Min = 1.0f;
  // The crystal cell first; the count bounds the cells of the 3-D display.
  std::array<Cell_Type, Max_Display_Cells> Display_Cells{};
  int N_Display_Cells = 0;
  // The observed reflections: the sin(theta)/lambda field holds the
  // reflection's sin(theta)/lambda, Fo and Fc the observed and calculated
  // intensities, Aux1 observed minus calculated.
  Refl_Set Obs_Reflections;
  // The number of measured data the last producer made: the observed
  // reflections, or the spots made from planes or angles.  Positive means
  // measured data are present; it is never a count of Obs_Reflections'
  // records once a producer has set it.
  int Measured_Count = 0;
  std::array<Ed_Plane, Max_Ed_Planes> Ed_Planes{};
  int N_Ed_Planes = 0;
  bool Ed_Mode = false;
  bool Angle_Mode = false;
  std::vector<Angle_Record> Angle_Records;
  int Diff_Geometry = -1;
  float Wavelength = 1.54056f;
  float Det_Distance = 0.0f;
  // Xyz_Limits[axis] = {lowest, highest} coordinate shown, axis 0 x.
  std::array<std::array<float, 2>, 3> Xyz_Limits{};
  // 0 observed, 1 calculated, 2 observed minus calculated.
  int Intensity_Mode = 0;
  bool Error_Flag = false;

  // ----- built here
  // The generated reflections of the last list built and their Cartesian
  // positions: of the displayed plane (the sin(theta)/lambda field holds
  // their d-spacing) or of the whole lattice within 1/D_Min (it holds 1/d).
  Refl_Set Gen_Reflections;
  std::vector<Vec3F> Gen_Cartesian;
  Spot_Table Spots;
  // Index limits of the observed reflections: Layer_Range[d] = {lowest,
  // highest} of index d (h, k, l; the fourth, the zone-axis view, stays 0),
  // Layer[d] = max(lowest, 0).
  std::array<std::array<int, 2>, 4> Layer_Range{};
  std::array<int, 4> Layer{};
  // For each display cell its origin and Cartesian a*, b*, c*; the view copy
  // is what the 3-D view turns and zooms.
  std::array<std::array<Vec3F, 4>, Max_Display_Cells> Cell_Vectors{};
  std::array<std::array<Vec3F, 4>, Max_Display_Cells> Cell_Vectors_View{};
  // Cartesian point to indices of the first display cell.
  Mat3F Cart_To_Hkl{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // 0.7 |h1*| of the last frame built: the base size of spots and circles.
  float Spot_Radius = 0.0f;
  // The zone axis of each plane found by the cell search.
  std::array<Vec3I, Max_Ed_Planes> Zone_Axes{};
  // The kind of the cell the last successful search installed ("Orthorhombic,
  // primitive cell" ...) and its indexing R factor.
  std::string Found_Cell_Type;
  float Found_R = 0.0f;
};

}  // namespace visualiser::reciprocal
