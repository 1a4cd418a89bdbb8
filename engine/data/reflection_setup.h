#pragma once
// The set-up of one reflection slot: every reflection that a powder list
// accepts becomes one slot per wavelength of the pattern, with its packed
// code, multiplicity, position, window test, special-reflection mark,
// instrumental terms, strain, size and layer terms, peak widths, intensity
// factor and, for profile-matching phases read from a file, the starting
// intensity.  The reflection-file reader and the generator by Laue class
// both use it.
#include <array>

#include "orbelin/math/arrays.h"

namespace engine::run {
struct Run_Context;
}  // namespace engine::run
namespace engine::model {
struct PCR_Model;
struct Phase_Pattern_Record;
}  // namespace engine::model

namespace engine::data {

using orbelin::Mat3F;
using orbelin::Vec3F;
using orbelin::Vec3I;
using run::Run_Context;

// One reflection and wavelength to be set up.
struct Reflection_Request {
  int p = 1, j = 1;
  Vec3F H{};    // reflection vector (indices shifted by the propagation vector)
  Vec3I hkl{};  // the integer indices of the code
  int ivk = 0;  // propagation-vector number
  int mult = 1;
  float s = 0.0f;                  // sin(theta)/lambda
  int w = 1;                       // wavelength
  float xmin = 0.0f, xmax = 0.0f;  // window of the position
  float D0 = 0.0f;                 // density constant
  // Generator differences: the window test, the four integers of the
  // special-reflection match, the weight of REFS column 3, and whether the
  // starting intensities of a reflection file are set (with F, A, B, x).
  bool window = true;
  std::array<int, 4> special{};
  float weight = 1.0f;
  bool file_values = true;
  float F = 0.0f, A = 0.0f, B = 0.0f, x = 0.0f;
};

// What the set-up made of one wavelength.
struct Slot_Made {
  int slot = 0;       // 0: no slot (skipped wavelength or outside the window)
  float R = 0.0f;     // intensity factor (Lorentz, absorption, spectrum)
  float pos = 0.0f;   // position stored in REFS column 2
  float x = 0.0f;     // window position (zero and shifts included)
  float dens = 0.0f;  // density factor of the widths
  float sin_theta = 0.0f, cos_theta = 1.0f, d = 0.0f;
};

// Steps of the set-up for one wavelength: the slot counter grows by one
// when a slot is made.  Indices outside -128..127 stop the run with a
// message naming the reflection.
Slot_Made Setup_Reflection_Quantities(Run_Context& rc, const Reflection_Request& req, int& counter);

// Whether that set-up would make a slot for the request (the wavelength
// gives a position, inside the window when the request has one), with
// nothing written: the count of the reflections there is no room for.
bool Reflection_Takes_Slot(Run_Context& rc, const Reflection_Request& req, int counter);

// A pattern whose reflections need `slots` rows, more than MaxREFLX: the
// limit raised to them for the rest of the set-up (run::
// Raise_Limit_For_Input), whose last check stops the run naming every limit
// the input needs.  Only in a refinement whose reflection arrays hold no list
// from their top rows yet (integrated intensities, Laue data), whose places
// move with the limit; false when the limit is not raised.
bool Raise_Reflection_Room(Run_Context& rc, long long slots);

// Whether the reflection arrays of pattern p hold a list from their top
// rows down: integrated intensities (a phase whose Irf is 4 or -4), Laue
// data and the single-crystal calculation.  Such a list is not moved: past
// MaxREFLX its reader counts the rows it would take, keeps none of them,
// and the set-up's last check stops the run naming what the input needs.
bool List_From_Top_Rows(const model::PCR_Model& m, int p);

// What the reader of the phase's list in pattern p could not keep: the
// rows (none erases the entry) and the rows of the half-wavelength
// companions of all its reflections, kept or not (Data_Input_State).
void Note_Rows_Not_Kept(Run_Context& rc, int p, int phase, long long rows, long long companions = 0);

// The rows that hold a list of `slots` rows whose last reflection takes
// `last_rows` (1, or 2 with two wavelengths): a reflection is set up while
// two rows are left, so the last one needs the rows before it and two more
// (a list of two wavelengths fills its rows exactly, one of one wavelength
// needs one row more).
long long Rows_To_Hold(long long slots, int last_rows);
// The rows the last reflection of the phase's generated or read list in
// pattern p took, or would have taken past MaxREFLX (Data_Input_State).
void Note_Last_Reflection_Rows(Run_Context& rc, int p, int phase, int rows);

// The point of the pattern at position x (run::Point_Index) within 1..NPTS;
// 0 for a pattern without points.
int Point_At(const Run_Context& rc, int p, float x);

}  // namespace engine::data
