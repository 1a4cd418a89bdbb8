#pragma once
// Run_Context: the whole state of one engine job (one control file read and
// run), passed by reference to every engine routine.  Nothing static carries
// over from one job to the next; Next_Job_Context builds the context of the
// next job from the shell's fields of the previous one.  See
// engine/README.md for the conventions.
#include <array>
#include <chrono>
#include <functional>
#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/run/dimensions.h"
#include "engine/run/pcr_model.h"
#include "engine/run/work_arrays.h"

namespace engine::run {

// The engine's error state: set by the run-file opener and the resolution
// reader, cleared with the control model.
struct Engine_Error_State {
  static constexpr std::size_t message_length = 512;
  bool flag = false;
  std::string message;  // without trailing blanks
  void clear() {
    flag = false;
    message.clear();
  }
  void set(std::string_view text);
};

// What the resolution-file reader leaves for the control-file reader, per
// pattern (0 where the file does not give a value).
struct Resolution_File_Values {
  float TwoThetaBank = 0.0f, Dtt1_i = 0.0f, Dtt2_i = 0.0f, Dtt1t_i = 0.0f, Dtt2t_i = 0.0f;
  float alpha0 = 0.0f, beta0 = 0.0f, alpha1 = 0.0f, beta1 = 0.0f;
  float alpha0t = 0.0f, beta0t = 0.0f, alpha1t = 0.0f, beta1t = 0.0f;
  float sig2 = 0.0f, sig1 = 0.0f, sig0 = 0.0f, gam2 = 0.0f, gam1 = 0.0f, gam0 = 0.0f;
  bool AlphaBeta_List = false, SigmaGamma_List = false;
  // Marks: the file gave the wavelengths (and ratio), Cthm, Rpolarz.
  bool Gives_Wavelengths = false, Gives_Cthm = false, Gives_Rpolarz = false;
};

// The current cell handed to the cell constraints: a, b, c, alpha, beta,
// gamma on entry and the constrained cell on return; Metric receives the
// reciprocal-metric coefficients A, B, C, D, E, F.
struct Current_Cell {
  std::array<float, 6> Cell{};
  std::array<float, 6> Metric{};
};

struct Run_Context;

// Steps of later groups that earlier ones call.  An empty slot is not called.
struct Run_Services {
  // engine/data: reads the resolution file of the pattern (1..NPATT); sets
  // Engine_Error on failure; fills rc.Resolution[pattern - 1].
  std::function<void(Run_Context&, int pattern)> Read_Resolution_File;
  // engine/refine: the site-symmetry constraints and phase commands, called
  // once after all phases are read.
  std::function<void(Run_Context&)> Set_Phase_Symmetry_Constraints;
  // engine/refine: the crystal-system constraints on the cell of a phase in
  // a pattern; keeps the phase's cell in the model on its first call.
  std::function<void(Run_Context&, int phase, int pattern, Current_Cell&)>
      Cell_Constraints_By_System;
  // engine/profile: the reflection-dependent terms that the reflection
  // set-up of engine/data takes from the profile calculation, for slot
  // `slot` of the pattern, reflection vector h (indices shifted by the
  // propagation vector), 1/d^2 `q2` and the reciprocal metric in
  // quadratic-form layout.  An empty slot stands for a zero term.
  //   STRAIN: the anisotropic strain term of the Gaussian width;
  //   Reflection_Conditions: the anisotropic size term of the Lorentzian
  //   width for wavelength w;
  //   Size_Broadening: the hkl-dependent shift of the position, given
  //   `variable` (tan(theta), d or 1/d by the pattern's kind);
  //   TCH_FWHM_Eta: the full width h and the mixing eta of the pseudo-Voigt
  //   that stands for the Gaussian and Lorentzian widths hg and hl;
  //   Voigt_Widths_From_PV: the Gaussian and Lorentzian widths hg and hl of
  //   the pseudo-Voigt of full width h and mixing eta.
  std::function<float(Run_Context&, int pattern, int slot, const Vec3F& h, int phase, float q2,
                      const Mat3F& metric)>
      STRAIN;
  std::function<float(Run_Context&, int pattern, int slot, int w, const Vec3F& h, int phase,
                      float q2, const Mat3F& metric)>
      Reflection_Conditions;
  std::function<float(Run_Context&, int pattern, int slot, int w, const Vec3F& h, int phase,
                      float variable, float q2, const Mat3F& metric)>
      Size_Broadening;
  std::function<void(float hg, float hl, float& h, float& eta)> TCH_FWHM_Eta;
  std::function<void(float h, float eta, float& hg, float& hl)> Voigt_Widths_From_PV;
  // engine/structure_factors: the squared structure factor of the reflection
  // (h real, `hkl` its integer indices and propagation-vector number) of
  // the phase in the pattern at (sin(theta)/lambda)^2 = s2, times the
  // phase's factor.  An empty slot gives 0.
  std::function<float(Run_Context&, int pattern, int slot, int phase, const Vec3F& h,
                      const std::array<int, 4>& hkl, float s2)>
      StrFac_Jbt0;
  // The run set-up's calls into the groups that read the data and build
  // the reflection lists (engine/data), that load the scattering tables
  // (engine/structure_factors) and that set up integrated intensities: the
  // measured points of a pattern; the reflections of a phase in a pattern
  // generated by Laue class, read from its reflection file, read as
  // integrated intensities or Laue data, or generated for the single-crystal
  // calculation (UB null when the phase has no matrix); the resolution
  // report; the scattering coefficients of a phase (pattern, phase, atoms,
  // |Nsc|, anomalous-dispersion column 1..5, |Jtyp|); the coefficients of an
  // additional scattering entry of type 2 (entry, pattern); the incident
  // spectrum of Laue patterns.
  std::function<void(Run_Context&, int pattern)> Read_Pattern_Data, Write_Resolution_Report;
  std::function<void(Run_Context&, int pattern, int capacity, int phase)>
      Generate_Reflections_Laue, Generate_Reflections;
  std::function<void(Run_Context&, int pattern, int phase)> Read_Intensity_File, Read_Laue_Data;
  std::function<void(Run_Context&, int capacity, int phase, const Mat3F* UB)>
      Generate_Reflections_Int;
  std::function<void(Run_Context&, int pattern, int phase, int atoms, int nsc, int column,
                     int jtyp)>
      Set_Scattering_Coefficients;
  std::function<void(Run_Context&, int entry, int pattern)> Check_Scattering_Coefficients;
  std::function<void(Run_Context&)> Setup_Laue_Spectrum;
  // The starting-scale estimate of a single pattern of integrated
  // intensities: one calculation with the starting model, and per phase the
  // ratio of its summed observed to its summed calculated intensities (0
  // when the calculated sum is not positive).
  std::function<void(Run_Context&, int pattern, std::array<float, NPHT>& ratio)>
      Simulate_Scale_Ratios;
  // Places of the later groups (set-up, the calculators of one cycle, the
  // end of run, the window's plot and stop-file poll: none in the console).
  std::function<void(Run_Context&)> Setup_Run_Conditions;
  std::function<void(Run_Context&)> Final_Output;
  std::function<void(Run_Context&, int cycle)> Plot_Refresh;
  std::function<void(Run_Context&, int& cycle)> Check_Stop_Request;
  // engine/profile, called by the cycle for each profile pattern: the
  // reflections that reach each point (fills KR), then the pass over the
  // points, which adds every point's weighted derivative row to the
  // accumulator of engine/refine/normal_equations.h and raises the flags on
  // a negative squared Gaussian or Lorentzian width.
  std::function<void(Run_Context&, int pattern, int points)> Order_Reflections;
  std::function<void(Run_Context&, int pattern, bool& negative_gaussian,
                     bool& negative_lorentzian)>
      Pattern_Pass;
  // engine/profile: the profile value (shape times asymmetry) of reflection
  // slot r of the pattern at abscissa x, 0 beyond its Wdt widths.
  std::function<float(Run_Context&, int pattern, int slot, float x)> Reflection_Profile_At;
  // engine/profile, the micro-structure output of the end of run on the
  // open .mic channel (29): the header of a phase in a pattern (phase,
  // pattern), the line of one reflection (pattern, reflection, Icalc, Iobs;
  // the running sums of sizes, strains and their squares; the two flags, 1
  // when the reflection gave no size or no strain), the averages (sums,
  // sizes and strains counted); then the size and strain direction files
  // of a phase (phase, pattern), false when one could not be written
  // (Engine_Error holds the message).
  std::function<void(Run_Context&, int phase, int pattern)> Write_Mic_Header;
  std::function<void(Run_Context&, int pattern, int reflection, float icalc, float iobs,
                     std::array<float, 4>& sums, int& no_size, int& no_strain)>
      Size_Strain_Per_Reflection;
  std::function<void(Run_Context&, const std::array<float, 4>& sums, int n_size, int n_strain)>
      Write_Mic_Averages;
  std::function<bool(Run_Context&, int phase, int pattern)> Write_Size_File, Write_Strain_File;
  // Integrated intensities: the calculators (pattern, refined parameters),
  // the simulations, and the fit listings, which return the phase's
  // chi-square on the pattern.
  std::function<void(Run_Context&, int pattern, int nparam)> Calc_Laue_Intensities_LSQ,
      Calc_Intensities_Ext_LSQ, Calc_Integrated_LSQ, Calc_Integrated_LSQ_Ext;
  std::function<void(Run_Context&, int pattern)> Simulate_Flipping_Ratios,
      Simulate_SX_Intensities;
  std::function<float(Run_Context&, int pattern, int phase, int cycle)>
      Write_Intensity_Fit_Listing, Write_Flipping_Fit_Listing;
  // Results: the shifts applied and the cycle's listing (cycle, statistics
  // option), the structure-viewer file of a phase (phase, atom offset,
  // stream, kind), the low-pass filter of a curve (y, n, window, span,
  // capacity).
  std::function<void(Run_Context&, int cycle, int option)> Write_Cycle_Results;
  std::function<void(Run_Context&, int phase, int atom_offset, std::ostream& out, int kind)>
      Write_Viewer_File;
  // Writers of the end of run (engine/outputs), called by Final_Output:
  // the profile file of a pattern in its older layout (pattern, number of
  // propagation vectors, number of reflections, zero, largest intensity) and
  // in its current layout (pattern, reflections, vectors, smallest
  // background, largest intensity) into the open channel 17; the
  // observed-calculated table in the listing (pattern); the calculated
  // pattern of a sequential run (pattern, largest intensity); the
  // structure-report CIF (file name, number of phases, pattern).
  std::function<void(Run_Context&, int pattern, int nk, int nref, float zero, float ymax)>
      Write_Cell_Header_File;
  std::function<void(Run_Context&, int pattern, int nref, int nk, float bkmin, float ymax)>
      Write_Obs_Calc_Listing;
  std::function<void(Run_Context&, int pattern)> Write_Obs_Calc_Short;
  std::function<void(Run_Context&, int pattern, float ymax)> Write_Calc_File;
  std::function<void(Run_Context&, const std::string& file, int nph, int pattern)>
      Write_Structure_CIF;
  // engine/structure_factors: the kernel of a phase of independent atoms
  // (Jbt 0, and the nuclear part of Jbt 10) in the kernel contract: pattern,
  // reflection slot, phase, the phase's Nsym, its Nat, the atoms of the
  // phases before it, its Cen (1: acentric), the reflection h and
  // (sin(theta)/lambda)^2.  Returns F^2 times the phase's F^2 factor, stores
  // ASFA, BSFA (and FHASEN when asked) of the slot and, in derivative mode,
  // adds the derivatives of F^2 to DERIV.
  std::function<float(Run_Context&, int pattern, int slot, int phase, int nsym, int natm,
                      int iat0, int icent, const Vec3F& h, float s2)>
      Nuclear_Structure_Factor;
  std::function<void(Run_Context&, std::span<float> y, int n, float window, int span,
                     int capacity)>
      Fourier_Filter;
  // Global optimisation: simulated annealing (Nre) and the Monte Carlo search.
  std::function<void(Run_Context&, int nre)> Simulated_Annealing_Run;
  std::function<void(Run_Context&)> MonteCarlo_Search;
};

// Thrown by the stop hooks that tests install; the engine never catches it.
struct Program_Stop {
  int status = 1;
};

struct Run_Context {
  Run_Context();
  Run_Context(const Run_Context&) = delete;
  Run_Context& operator=(const Run_Context&) = delete;
  Run_Context(Run_Context&&) = default;
  Run_Context& operator=(Run_Context&&) = default;

  // The shell's job fields.
  int Message_Channel = 6;  // 6 standard output, any other an open channel
  std::string Sequential_Command;
  std::array<std::string, NPATT_Max> Data_File{};  // pattern n at n - 1
  std::array<std::string, NPATT_Max> Data_Ext{};   // with the dot; blank: not settled
  std::string OS_Kind = "UNIX";
  std::string OS_Name = "LIN";
  char Path_Sep = '/';
  std::string Suite_Folder;  // ends with Path_Sep when not blank
  std::string Work_Folder;   // ends with Path_Sep when not blank
  std::string Code;          // control-file name without ".pcr"
  int Sequential_Mode = 0;
  bool Multi_Pattern = false;
  int Processed_Count = 0;
  bool Sequential_Save_Calc = false;  // a sequential run writes its calculated pattern

  // Console streams and open channels.
  std::ostream* Console_Out = nullptr;  // channel 6; standard output when null
  std::istream* Console_In = nullptr;   // standard input when null
  std::map<int, std::shared_ptr<std::fstream>> Channels;

  Engine_Error_State Engine_Error;

  // Clock and random state.
  std::chrono::steady_clock::time_point Clock_Start{};
  std::array<int, 8> Clock_Values{};
  std::string Stamp_Line;
  std::mt19937 Random{5489u};

  // Run-file state.
  std::string Pattern_Suffix;
  bool Multi_Pattern_Naming = false;
  std::string Run_File_Name;
  int Run_File_Channel = 0;
  int Hkl_Fallback = 0;

  // Dimensions, memory count and work arrays.
  Engine_Dimensions Dims;
  long long Memory_Total = 0;
  long long Memory_Limit = 0;  // bytes the work arrays may take; 0: the machine's memory
  Work_Arrays Arrays;

  // The control model and what the resolution reader leaves for it.
  PCR_Model Model;
  std::vector<Resolution_File_Values> Resolution;  // per pattern

  // The stop hook: ends the program with a non-zero status.  The default
  // flushes the open channels and exits the process.
  std::function<void(int status)> Stop;
  Run_Services Services;

  // Per-group state of later groups, made on first use.
  template <class T>
  T& State() {
    auto& p = group_state_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> group_state_;
};

// A new context for the next job: the shell's fields (of the data files only
// pattern 1's, which the shell settles), the console streams, the message
// channel with its stream, the stop hook and the services are carried over;
// everything else starts as in a fresh process.
Run_Context Next_Job_Context(const Run_Context& previous);

// Ends the program through the stop hook with the status (non-zero).
[[noreturn]] void Stop_Program(Run_Context& rc, int status = 1);

// The name opened for a file of the run: relative names are taken in
// Work_Folder (the current folder when it is blank).
std::string Run_Path(const Run_Context& rc, std::string_view name);

// The stream of an open channel, or null.
std::fstream* Channel_Stream(Run_Context& rc, int channel);
void Close_Channel(Run_Context& rc, int channel);

// Standard output or the test's stream, and standard input likewise.
std::ostream& Console_Output(Run_Context& rc);
std::istream& Console_Input(Run_Context& rc);

}  // namespace engine::run
