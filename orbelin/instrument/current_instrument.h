#pragma once
// The current instrument (a diffractometer: geometry, detector, wavelength
// range, motor limits, detector efficiencies), the current orientation (the
// wavelength and UB matrix with its inverse and the setting matrix), the
// instrument definition file that fills them, its writer, the in-place update
// of its orientation, and the two built-in default diffractometers.
//
// The instrument file is a keyword text file, read line by line: a line is
// taken without its leading blanks; an empty line or one beginning with "!"
// or "#" is a comment; otherwise its first word is the keyword (any case)
// and the rest of the line its value part.  Keywords: INFO, NAME, GEOM (code
// and name), BLFR, DIST_UNITS, ANGL_UNITS, DET_TYPE (text, "ipsd <n>" in it
// sets the detector shape), DIST_DET, WAVE, WAVE_LIMITS, DIM_XY (two sizes,
// two pixel counts), GAPS_DET, SETTING (e1, e2, e3), NUM_ANG, NUM_DISP, DET_OFF
// on the keyword line; UBMAT (three rows), ANG_LIMITS and DISP_LIMITS (one
// line a motor: name, minimum, maximum, offset) and DET_ALPHAS (a row of
// horizontal values for each vertical pixel) on the lines after it.  Values
// are free format (blanks or commas).
//
// Failures go to Instrm_Error.  Matrices are m[row][col].
#include <array>
#include <iostream>
#include <optional>
#include <string>

#include "orbelin/instrument/numor_records.h"
#include "orbelin/math/arrays.h"

namespace orbelin::instrument {

inline constexpr int Max_Angular_Motors = 15;
inline constexpr int Max_Displacement_Motors = 10;

struct Current_Instrm_Type {
  std::string info;        // 80 characters
  std::string name;        // 12
  std::string geom;        // 15; a geometry is a Laue one when "Laue" occurs in it
  std::string bl_frame;    // 6
  std::string dist_units;  // 4
  std::string angl_units;  // 4
  std::string det_type;    // 30
  float dist_det = 0;      // sample-detector distance
  float wave_min = 0, wave_max = 0;
  float vert_size = 0, horiz_size = 0;
  float anode_gap = 0, cathode_gap = 0;
  int vert_pixels = 0, horiz_pixels = 0;
  int igeom = 0;    // geometry code
  int ipsd = 0;     // detector shape code
  Mat3F setting{};  // columns e1, e2, e3
  int num_ang = 0;
  std::array<std::string, Max_Angular_Motors> ang_names;
  std::array<std::array<float, 2>, Max_Angular_Motors> ang_limits{};  // minimum, maximum
  std::array<float, Max_Angular_Motors> ang_offsets{};
  int num_disp = 0;
  std::array<std::string, Max_Displacement_Motors> disp_names;
  std::array<std::array<float, 2>, Max_Displacement_Motors> disp_limits{};
  std::array<float, Max_Displacement_Motors> disp_offsets{};
  Vec3F det_offsets{};
  Column_Array<float> det_alphas;  // horiz_pixels x vert_pixels efficiencies
};

struct Current_UB_Type {
  bool ub_set = false;
  float wave = 0;
  Mat3F ub{};  // the setting matrix applied
  Mat3F ub_inv{};
  Mat3F setting{};  // the setting last given (identity when none)
};

// The state of the current-instrument module: one instance for the program,
// reached through the names below; orbelin::Owned_State (math/module_state.h)
// gives a run or a test its own.
struct Current_Instrument_Module_State {
  Current_Instrm_Type Current_Instrm;
  Current_UB_Type Current_UB;
  // True once an instrument file was read or a default diffractometer set.
  bool Instrm_Set = false;
};
inline Current_Instrument_Module_State Current_Instrument_Module;
inline Current_Instrm_Type& Current_Instrm = Current_Instrument_Module.Current_Instrm;
inline Current_UB_Type& Current_UB = Current_Instrument_Module.Current_UB;
inline bool& Instrm_Set = Current_Instrument_Module.Instrm_Set;

// The three back to their state at program start.
void Reset_Current_Instrm();

// Reads the instrument file into Current_Instrm (every field first reset:
// nothing stays from an earlier file), sets the orientation when the file
// has UBMAT (which needs a WAVE line), and sets Instrm_Set.  A read failure
// ends the read with "Error in file: <f>, <what>", the orientation not set
// and Instrm_Set unchanged.  Instrm_Error is not cleared on entry.
void Read_Current_Instrm(const std::string& file);

// Current_UB from the wavelength and setting x UB (UB alone without a
// setting); |det| < 1e-5: "Singular UB or Setting Matrix" and only the
// setting changes.
void Set_Current_Instrm_UB(float wave, const Mat3F& ub, const Mat3F* setting = nullptr);

// The built-in Laue diffractometer (wave limits as given, else 0.7 and 5.5)
// or four-circle diffractometer, with the built-in UB matrix.
void Set_Default_Diffractometer(bool laue = false,
                                std::optional<std::array<float, 2>> wave_limits = std::nullopt);

// Writes the current instrument as an instrument file (keyword form) or as a
// report.
void Write_Current_Instrm(std::ostream& out = std::cout, bool keyword_form = false);

// Replaces the value of the WAVE line and the three rows after the UBMAT
// line of the instrument file by the new wavelength and UB matrix, every
// other byte kept; the old file is kept byte for byte as "<file>.bak"; the
// new one replaces it through a temporary file.  Then the orientation is set
// (with the instrument's setting).  Clears Instrm_Error first; without an
// instrument, a WAVE or UBMAT line, three rows after UBMAT, or with a
// singular matrix the file is left untouched.
void Update_Current_Instrm_UB(const std::string& file, const Mat3F& ub, float wave);

}  // namespace orbelin::instrument
