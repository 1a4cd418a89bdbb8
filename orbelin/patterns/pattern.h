#pragma once
// The diffraction-pattern record: one measured or calculated one-dimensional
// pattern (a powder profile) with its descriptive texts, counting conditions,
// x range and step and up to seven per-point arrays.  Every pattern reader of
// this group fills one, every writer writes one; the plotter keeps a table
// of them and the instrument-data group turns numors into one.
//
// Error reporting: every routine of the group reports through the one error
// state Pattern_Error (flag and message, messages exact as the suite has
// always written them, leading blanks included) and, when the fault sits in
// a file, the companion record Pattern_Error_Where (file, 1-based line,
// field, offending text).  Init_Err_Pattern clears both.
//
// Conventions of the record:
// - Texts are held without trailing blanks and cut at the length of their
//   field (the *_length constants); leading blanks belong to the text.
// - Reals are single precision, as the formats and the plotter use them.
// - The arrays are 0-based and hold exactly n_points elements once a routine
//   of this group has filled the record; `sigma` holds variances (squares of
//   standard deviations), writers print their square roots.
// - The *_allocated and *_present flags follow the arrays: a routine that
//   allocates or releases an array sets its flags with it.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/error_state.h"

namespace orbelin::patterns {

struct Diffraction_Pattern {
  static constexpr std::size_t title_length = 180;
  static constexpr std::size_t kind_length = 20;
  static constexpr std::size_t scat_var_length = 20;
  static constexpr std::size_t legend_length = 30;
  static constexpr std::size_t instrument_length = 20;
  static constexpr std::size_t file_name_length = 512;

  std::string title;
  // "neutrons_cw", "xrays_cw", "neutrons_tof", "constant_wavelength" or
  // "unknown" from the readers.
  std::string kind;
  // "2theta" or "TOF" from the readers; the plotter also uses "d-space",
  // "q-space" and "s-space".
  std::string scat_var;
  std::string x_legend;
  std::string y_legend;
  std::string instrument;  // begins with the layout code, e.g. " 12  - GSAS"
  std::string file_name;   // without its folder
  std::string file_path;   // folder with its final separator; ".\" for none

  float x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  float reserved = 0;  // read by nothing; the readers set 0, calculated patterns 1
  float monitor = 0, norm_monitor = 0, count_time = 0;
  float step = 0;  // the mean step when the steps are not equal
  float t_sample = 0, t_setting = 0;
  int n_points = 0;
  // x[i] = x_min + i * step for every point, so a point index follows from x.
  bool constant_step = false;
  // The file stated that its intensities had been multiplied by the bin
  // widths (counts per bin on a grid whose bins grow with x), and the reader
  // divided y and the standard deviations by the width of each point's bin:
  // y is per unit of x (GSAS and multi-bank time-of-flight readers).
  bool divided_by_bin_width = false;

  bool y_present = false, ycalc_present = false, background_present = false, sigma_present = false;
  bool x_allocated = false, y_allocated = false, ycalc_allocated = false,
       background_allocated = false, sigma_allocated = false, status_allocated = false;

  // [0] first wavelength, [1] second wavelength, [2] intensity ratio of the
  // second to the first, [3] a further (K-beta) wavelength, [4] free.
  std::array<float, 5> conversion{};

  std::vector<float> x;      // increasing for the locating and interpolating routines
  std::vector<float> y;      // observed intensity
  std::vector<float> sigma;  // variance of y
  std::vector<int> status;   // 1 for every point after allocation
  std::vector<float> ycalc;
  std::vector<float> background;
  std::vector<int> n_contrib;  // patterns or measurements merged into the point
};

// Where the last failure of a reader sat.  `line` is 1-based (0 when the
// fault is not on a line, such as a missing file); `field` names what was
// being read ("intensity 1203", "NCHAN of the BANK line", ...); `text` is the
// offending text (the field, or the line), at most 132 characters.
struct Pattern_Error_Location {
  std::string file;
  int line = 0;
  std::string field;
  std::string text;
};
// The state of the pattern module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Pattern_Module_State {
  // The group's error state.
  Error_State Pattern_Error;
  Pattern_Error_Location Pattern_Error_Where;
};
inline Pattern_Module_State Pattern_Module;
inline Error_State& Pattern_Error = Pattern_Module.Pattern_Error;
inline Pattern_Error_Location& Pattern_Error_Where = Pattern_Module.Pattern_Error_Where;

// Clears Pattern_Error and Pattern_Error_Where.
void Init_Err_Pattern();

// Largest number of points a record is given; a larger request fails with
// " Attempt to allocate Diffraction_Pattern with too many points".
inline constexpr int Max_Pattern_Points = 20'000'000;

// The memory the seven arrays of n points take (five of floats, two of ints).
inline constexpr long long Diffraction_Pattern_Bytes(long long n) { return 28 * n; }

// Gives the record all seven arrays with n points (n_points := n), status 1
// and every other element 0, and sets every allocation flag.  n <= 0 fails
// with " Attempt to allocate Diffraction_Pattern with 0-dimension ",
// leaving the arrays as they were (n_points is still set); memory refused
// fails with " Error allocating the arrays of a Diffraction_Pattern of n
// points (b bytes)".
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, int n);
// The same with the record's own n_points.
void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern);

// Releases the arrays a use does not need.  The mode is compared in upper
// case with trailing blanks ignored: "DATA" keeps x, y, n_contrib; "DATAS"
// keeps sigma as well; "RIETV" releases status only; "GRAPH" releases ycalc
// and background.  Any other text changes nothing and is no error.
void Set_Pattern_Mode(Diffraction_Pattern& pattern, std::string_view mode);

// Sets text to value cut at length characters, each tab a blank (a title
// or legend shows no tab) and trailing blanks removed.
void Set_Text(std::string& text, std::string_view value, std::size_t length);

// y_min and y_max over points 0..n_points-1; the largest real and its
// negative when there are none.
void Set_Y_Limits(Diffraction_Pattern& pattern);

// Cuts every array that is longer than n_points to n_points elements.
void Trim_Arrays(Diffraction_Pattern& pattern);

// A variance that is not above 1e-5 (or not a number) becomes 1: a zero or
// negative variance would give an infinite or negative weight.
float Variance_Floor(float v);
// The variance of a count taken from the count itself: Variance_Floor(|y|).
float Count_Variance(float y);
// A variance the file states (a standard deviation squared).  With the
// engine's rules one at most 1e-6 is kept as 0: the point has no
// measurement, and the engine gives it an intensity of 1 and a variance of
// 1e6; otherwise, and with the library's rules, Variance_Floor.
float Stated_Variance(float v, bool engine);
// The largest variance the engine reads as no measurement.
inline constexpr float Unmeasured_Variance = 1.0e-6f;

}  // namespace orbelin::patterns
