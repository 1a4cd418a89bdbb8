#pragma once
// The set-up of a run: turns the control model just read into a run that is
// ready to calculate.  It reads the measured patterns, builds the abscissae
// of calculated patterns and the background of every point, has the
// reflection lists of every phase in every pattern made, loads the
// scattering coefficients, corrects a few input values, decodes the
// codewords a second time, names the refined parameters and checks that the
// run fits its arrays, writing the report of the conditions of the run to
// the listing (channel 7) and the summary (channel 8), and the .rpa and
// .sym files when asked.
//
// The steps that other groups own (the data readers, the reflection
// generators, the scattering tables of a phase) are called through the
// run's service slots; an empty slot is not called.  What the set-up leaves
// for the calculation beyond the control model and the work arrays is kept
// in rc.State<Setup_State>().
#include <array>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::setup {

// What the set-up leaves for each pattern.
struct Pattern_Setup {
  int Xray_Pattern = 0;         // 1 for X-ray patterns (Job 0 or 2)
  bool Bac_Background = false;  // the background is read from the .bac file
  int Anode_Index = 0;          // anomalous-dispersion column 1 Cr .. 5 Ag, 0 none
  int Calc_Mode = 0;            // calculation mode (0 general; 1, 5, 10, 11, 15)
  // The length of the Fourier-filtered background's transform when it is
  // above MaxPOINT (0 otherwise): the check of the point arrays stops on it
  // once the reflections are counted.
  long long Fourier_Points = 0;
};

// What the set-up leaves for each phase.
struct Phase_Setup {
  float First_Site_Factor = 0.0f;
  // The divisor of the occupancies of the structure CIF once they are
  // fractions of their sites: 1 when the given ones are fractions already
  // (a first site within the rounding of full keeps its factor), else
  // First_Site_Factor.
  float Cif_Occupancy_Scale = 0.0f;
  std::vector<int> Kvec_Magnetic;  // per propagation vector, 1 when a magnetic atom uses it
  // Per vector of the reported list (the given ones, then their opposites
  // when the control file asks for them): equivalent to its opposite, and
  // used (an opposite equivalent to its vector is not).
  std::vector<int> K_Equiv_MinusK;
  std::vector<bool> K_Used;
  orbelin::Mat3F Cr_Orth{}, Orth_Cr{}, Orth_Cr_T{};
  bool Frames_Done = false;
  int Refined_Atom_Params = 0;
  int Calc_Mode = 0;
};

// The numerical peak profile (.shp): n points, m profiles.
struct Numerical_Profile {
  bool Read = false;
  int n = 0, m = 0;
  std::vector<float> Values;                         // m values
  std::vector<float> X;                              // n abscissae
  std::vector<std::vector<std::array<float, 2>>> Y;  // [point][profile]
};

struct Setup_State {
  std::vector<Pattern_Setup> Patterns;  // pattern n at n - 1
  std::vector<Phase_Setup> Phases;      // phase k at k - 1
  std::vector<int> Atom_Mult;           // site multiplicity of every atom
  std::vector<float> Covalent_Radius;   // of every atom
  std::vector<float> Occupancy_Ratio;   // of the atoms of the phase being reported
  Numerical_Profile Profile;
  std::vector<bool> Limit_Converted;  // per limits line: annealing limits in radians
  // The sample temperature from an external file (the sequential driver's
  // "-temp" option).
  bool Temperature_From_File = false;
  std::string Temperature_File;
  // What kept a pattern from its temperature in that file, a line for each
  // such pattern (the series says them: the listing that also holds them
  // is removed after each run).
  std::vector<std::string> Temperature_Faults;
  // How the set-up ended: complete, or early (codeword error, or a pattern
  // with |Job| above 1).
  bool Complete = false;
  Pattern_Setup& pattern(int n) { return Patterns[static_cast<std::size_t>(n - 1)]; }
  Phase_Setup& phase(int k) { return Phases[static_cast<std::size_t>(k - 1)]; }
};

Setup_State& Setup_Data(run::Run_Context& rc);

// The temperature file of a series, as the runs read it: its lines (each cut
// to its first 132 characters, the carriage return of a Windows line end
// dropped).
std::vector<std::string> Read_Temperature_Lines(std::istream& in);
// The line that gives a data file its temperature: the one that holds `key`
// (the data file's name with its extension, as a whole name: a folder may
// stand before it, no other letter) and the keyword "TSAMP", the
// temperature read after the keyword: one number, at least 0.  Read false,
// with the reason in Fault, when it cannot be taken (a decimal comma, a word
// that is no number, a negative value) or when a second line holds the key
// and the keyword (Line is then that line's).  Line is 1-based, 0 when no
// line holds both.
struct Temperature_Line {
  int Line = 0;
  bool Read = false;
  float Value = 0.0f;
  std::string Fault;
};
Temperature_Line Find_Temperature_Line(const std::vector<std::string>& lines, std::string_view key);

// The whole set-up, in its fixed order of steps.  Returns normally when the
// set-up is complete, or early after the second decoding of the codewords
// when it fails (FreeFormat_Error left set) or after " => End of preliminary
// calculations !" when a pattern has |Job| above 1; every other failure ends
// the program through the stop box.
void Setup_Run_Conditions(run::Run_Context& rc);

// Steps that the tests and other groups call on their own.

// Column of the anomalous-dispersion table for a wavelength: the first k
// with T(k) < lambda + 0.1 for the K-alpha1 lines of Cr, Fe, Cu, Mo, else 5.
int Anode_Column(float lambda);

// Reads the pattern's intensity-correction file (.cor): point pairs (Cor 1)
// or the coefficients of a correction function (Cor 2).
void Read_Correction_File(run::Run_Context& rc, int n);

// The intensity correction of a .cor file of the second form, applied to
// pattern n's points (Cor_Function 1 polynomial, 2 exponential form).
void Apply_Intensity_Correction(run::Run_Context& rc, int n);

// The background of every point of pattern n from its model.
void Pattern_Background(run::Run_Context& rc, int n);

// The additional background profiles of pattern n (MORE 2 or 3).
void Read_Background_Profiles(run::Run_Context& rc, int n);

// Box limits of cell parameters turned into limits of the reciprocal-metric
// coefficients; true when some limits line refers to a cell parameter.
bool Convert_Cell_Limits(run::Run_Context& rc);

// The calculation modes of the patterns and their report.
void Set_Calculation_Modes(run::Run_Context& rc);

// The symmetry of a phase, written to the stream (listing or .sym file).
void Write_Phase_Symmetry(run::Run_Context& rc, int phase, std::ostream& out);

}  // namespace engine::setup
