#pragma once
// Small vector routines of the structure exports, in single precision with
// angles in degrees: a vector in spherical form (length L, azimuth phi,
// polar angle theta) as components along cell axes, a symmetry operator
// applied to a position, and a change of setting.  The components of a
// spherical moment on two cell axes and their normal are the magnetic
// frames' Cell_Metric_A (magnetic_frames.h).
#include "orbelin/math/arrays.h"

namespace engine::search {

// The vector (L, phi, theta) of Cartesian components u = L (sin theta cos
// phi, sin theta sin phi, cos theta) as s_i (M u)_i: with M the cell's
// Cartesian-to-crystal matrix and s its lengths, the components along the
// unit vectors of the cell axes.
orbelin::Vec3F Cell_Metric_B(float L, float phi, float theta, const orbelin::Mat3F& M, const orbelin::Vec3F& s);

// M v + n t: a symmetry operator (rotation M, translation t) on a position
// (n = 1) or a direction (n = 0).
orbelin::Vec3F Frac_To_Cart(const orbelin::Mat3F& M, const orbelin::Vec3F& v, const orbelin::Vec3F& t, int n);

// v := M^T (v - o): the position in the setting of the transposed matrix
// after the origin shift o.
void Setting_Change_Vector(const orbelin::Mat3F& M, const orbelin::Vec3F& o, orbelin::Vec3F& v);

}  // namespace engine::search
