#pragma once
// Area-detector geometry: the module's detector description, the
// conversions between a pixel and the detector angles gamma (horizontal) and
// nu (elevation) for three detector shapes, the phi-axis vector of a pixel of
// a single-crystal scan frame, and a time-of-flight area detector.
//
// Pixel coordinates are reals with the centre at ((Nx - 1)/2, (Nz - 1)/2);
// the in-plane position of pixel (px, pz) is x = (xc - px) * horizontal size
// and z = (zc - pz) * vertical size (shapes 1 and 3) or (pz - zc) * vertical
// size (shape 2).  Shapes: 1 columns bent into arcs of radius D about the
// horizontal axis through the sample; 2 flat at distance D; 3 a cylinder of
// radius D about the vertical axis (x an arc length).  Angles in degrees.
#include "orbelin/instrument/numor_records.h"
#include "orbelin/math/arrays.h"

namespace orbelin::instrument {

struct Detector_Params_Type {
  float x_offset = 0, z_offset = 0;
  float distance = 0;                   // sample-detector distance D
  float y_offset = 0;                   // along the beam, added to D
  float horiz_size = 0, vert_size = 0;  // pixel sizes
  int nx = 0, nz = 0;                   // pixels along x and z
  int shape = 0;                        // 1, 2 or 3
};

struct Tof_Detector_Params_Type {
  float l1 = 0;        // primary flight path
  float distance = 0;  // D
  float width = 0, height = 0;
  float x_offset = 0, y_offset = 0, z_offset = 0;
  float t0 = 0;  // time offset
  float k = 0;   // velocity constant
  int nx = 0, nz = 0;
};
// The state of the area-detector module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Area_Detector_Module_State {
  Detector_Params_Type Detector_Params;
  Tof_Detector_Params_Type Tof_Detector_Params;
};
inline Area_Detector_Module_State Area_Detector_Module;
inline Detector_Params_Type& Detector_Params = Area_Detector_Module.Detector_Params;
inline Tof_Detector_Params_Type& Tof_Detector_Params = Area_Detector_Module.Tof_Detector_Params;

// Both back to zero.
void Reset_Detector_Params();

// With all six values: the detector, offsets 0.  Otherwise every field from
// the current instrument (distance, cathode and anode gaps as pixel sizes,
// pixel counts, shape and offsets).
void Set_Diffractometer_Params();
void Set_Diffractometer_Params(float distance, float horiz_size, float vert_size, int nx, int nz,
                               int shape);
// The time-of-flight detector.
void Set_Tof_Detector_Params(const Tof_Detector_Params_Type& params);

// Codes of the conversions: 0 success; -1 a pixel outside the detector (the
// test is strict: the edge pixels 0 and N - 1 count as outside); -2 a
// detector not set (zero distance or pixel size, or a shape other than 1,
// 2, 3), every output then unchanged.

// direction >= 0: pixel (px, pz) to x, z, gamma, nu (gamma0 the detector's
// own gamma); direction < 0: (gamma, nu) to x, z, px, pz.
void Pixel_Angle_Convert(int direction, float gamma0, float& gamma, float& nu, float& x, float& z,
                         float& px, float& pz, int& code);

// The shape-1 conversion whatever the shape code; gamma enters as the
// detector's gamma and, for direction >= 0, returns the pixel's.  For
// direction < 0 the reflection is taken in the column where X = 0.
void Curved_Detector_Convert(int direction, float& gamma, float& nu, float& px, float& pz,
                             int& code);

// The phi-axis vector of pixel (horizontal index, vertical index) of frame
// `frame` (from 1) of a scan: "omega" and "phi" scans take that angle from
// row 4 of the frame's values, "q-scan" gamma, omega, chi, phi from rows 4 to
// 7; other scans the record's angles.  Code -2 for an unset detector, -3 for
// a frame the record lacks or a row it lacks; z1 is then 0.
void Get_Scan_Angles(int vertical, int horizontal, int frame, const SXtal_Numor_Type& numor,
                     Vec3F& z1, int& code);

// direction >= 0: pixel (px, pz, relative to the centre) and flight time t
// to gamma, nu, lambda, x, z; direction < 0: gamma, nu, lambda to x, z, px,
// pz, t.  Code -1 outside the detector (or |gamma - gamma0| >= 90), -2 for
// an unset detector.
void Tof_Detector_Convert(int direction, float gamma0, float& wave, float& nu, float& gamma,
                          float& x, float& z, float& px, float& t, float& pz, int& code);

}  // namespace orbelin::instrument
