#pragma once
// The instrumental resolution file of a pattern: its reading while the
// control file is read (three dialects, chosen by the pattern's Res and Uni),
// the per-reflection instrumental terms looked up from it, and the report of
// what it gave.
//
// The data of every pattern live in the job's Resolution_State
// (rc.State<Resolution_State>()); what the control-file reader needs of them
// (the marks of the values the file gave, the time-of-flight constants) is
// also left in rc.Resolution.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::run {
struct Run_Context;
}

namespace engine::data {

using run::Run_Context;

// Columns of a row of the resolution table.
enum Resolution_Column { col_x = 0, col_G, col_L, col_SL, col_DL, col_alpha, col_beta, col_shift };
inline constexpr int Resolution_Table_Rows = 400;

struct Resolution_Given {
  bool Wavelengths = false, Polarization = false, Range = false, Cthm = false, Asym = false;
  bool SigGam_List = false, AlfBet_List = false, Shift_List = false;
  // Time of flight: the 2theta of the bank (TWOTH) and the conversion
  // constants (D2TOF or ZD2TOF, as the pattern's Res reads them).
  bool Bank_Angle = false, Dtt = false;
};

struct Resolution_Data {
  std::string Title;  // first line of the file
  // U, V, W, X, Y, Z of the first and the second wavelength.
  std::array<std::array<float, 6>, 2> UVWXYZ{};
  // Rows of the table: abscissa (2theta, energy or d), G (sigma^2), L
  // (gamma), S_L, D_L, alpha, beta, shift.
  std::vector<std::array<float, 8>> Table;
  // Time of flight (energy dispersive: Zero-inst, StE1-inst, StE2-inst in
  // the first three).
  float Zero_i = 0, Dtt1_i = 0, Dtt2_i = 0, TwoThetaBank = 0;
  float Zerot_i = 0, Dtt1t_i = 0, Dtt2t_i = 0, xcross_i = 0, wcross_i = 0;
  float Sig2_i = 0, Sig1_i = 0, Sig0_i = 0, Gamma2_i = 0, Gamma1_i = 0, Gamma0_i = 0;
  float Alpha0_i = 0, Beta0_i = 0, Alpha1_i = 0, Beta1_i = 0;
  float Alpha0t_i = 0, Beta0t_i = 0, Alpha1t_i = 0, Beta1t_i = 0;
  std::array<float, 2> TOF_Range{};
  Resolution_Given Given;
  // Where the pattern's block was read: the file, the block's rank among
  // the blocks the file gave consecutive patterns (its bank), its first and
  // last lines, and whether the file serves more than this pattern.
  std::string File;
  int Bank = 0, First_Line = 0, Last_Line = 0;
  bool Shared = false;
  // Time of flight: the line of the block's D2TOF or ZD2TOF line, read or
  // not (only Res 5 and 6 take Dtt1 from it); 0 without one.
  int Dtt_Line = 0;
  // The values of the constant-wavelength keywords that stand in for the
  // control file's, with the lines that gave them: WAVE (lambda1, lambda2,
  // ratio), THRG or ENRG (min, step, max), CTHM, RKK or the value after
  // GEOM sync.  Range_Taken marks which of the range's min, step and max the
  // control-file reader took from the file (the larger of the two).
  std::array<float, 3> Wave{}, Range{};
  float Cthm = 0, Rpolarz = 0;
  int Wave_Line = 0, Range_Line = 0, Cthm_Line = 0, Rpolarz_Line = 0;
  std::array<bool, 3> Range_Taken{};
};

// The resolution files of one job: the data of every pattern and the file
// kept open for the next pattern that names it.
struct Resolution_State {
  std::vector<Resolution_Data> patterns;
  bool File_Open = false;  // the previous pattern's file stays open
  struct Source;
  std::shared_ptr<Source> source;
  std::map<std::string, int> last_reader;  // the last pattern that read each file
};

// The resolution data of pattern n (made on first use).
Resolution_Data& Pattern_Resolution(Run_Context& rc, int n);

// Reads the resolution file of pattern n (1..80) while the control file is
// read.  A failure sets Engine_Error (the caller tests the flag and returns);
// the faults that are fatal (an unreadable lookup list, a count
// beyond the table, a missing parameter line or table row, abscissae that
// do not increase) stop the run with a line naming the file, the line and
// the field.  Fills Pattern_Resolution(rc, n), the control model's fields
// that the file may set, and rc.Resolution[n - 1].
void Read_Resolution_File(Run_Context& rc, int n);

// What a time-of-flight pattern n (Res 1, 5 or 6) needs of its resolution
// file once the control file's instrument line is read: the TWOTH line,
// whose 2theta of the bank takes the place of the control file's, and, for
// Res 5 and 6 when the control file's Dtt1 is 0, the D2TOF (or ZD2TOF) line
// that gives Dtt1.  A file without them stops the run, naming the file, the
// kind it was read as and the lines it lacks (a bank angle or a Dtt1 of 0
// would stop it later on a singular matrix that blames another parameter).
void Require_TOF_Resolution_Lines(Run_Context& rc, int n);

// The per-reflection instrumental terms of slot r of pattern n.
// Constant wavelength: w the wavelength, x the position (degrees 2theta),
// t2 = tan^2(theta), t = tan(theta), c = cos(theta); energy dispersive: x =
// t = the energy, t2 its square, c = 1.  Writes GGI and CCI (and SL_I,
// DL_I where the Res code says so).
void Resolution_Widths_CW(Run_Context& rc, int n, int w, int r, float x, float t2, float t,
                          float c);
// Time of flight: from the d-spacing lists of the file, GGI and CCI
// (sigma^2 and gamma), ALFI and BETI, SL_I (the shift).
void Resolution_Widths_TOF(Run_Context& rc, int n, int r, float d);

// Where the resolution data of pattern n came from, for messages about
// them: " (resolution file NAME, bank K, lines A to B)" for a pattern with a
// resolution file (the bank only when the file serves several patterns),
// empty without one.
std::string Resolution_Source_Text(Run_Context& rc, int n);

// Where the time-of-flight Dtt1 of pattern n came from, for messages
// about it: the control file's with the resolution file's added (its file
// and line), or the control file's alone, with why its resolution file
// gave nothing (none named, a D2TOF line that its Res does not read, or
// none in its block); in parentheses, after a blank.
std::string Dtt1_Source_Text(Run_Context& rc, int n);

// The place of a line of pattern n's resolution file for messages: "line L
// of FILE" (with its bank when the file serves several patterns).
std::string Resolution_Line_Text(Run_Context& rc, int n, int line);

// Number of items of a text separated by one separator character (a blank
// when none is given): 0 for a blank text.
int Count_Separated_Items(std::string_view text, char separator = ' ');

// The resolution report of pattern n written to the listing (channel 7);
// for time-of-flight patterns with Res 5 it zeroes the analytic
// coefficients that the d-spacing lists replace.
void Write_Resolution_Report(Run_Context& rc, int n);

}  // namespace engine::data
