#pragma once
// Run_Context: the whole state of one engine job (one control file read and
// run), passed by reference to every engine routine.  Nothing static carries
// over from one job to the next; Next_Job_Context builds the context of the
// next job from the shell's fields of the previous one.  See
// engine/README.md for the conventions.
#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <fstream>
#include <iosfwd>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/dimensions.h"
#include "engine/model/pcr_model.h"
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

struct Run_Context;

// The slots of a run: the places where the front end (the console or the
// window) joins the engine.  Every call between the engine's groups is
// direct (engine/README.md).
struct Run_Services {
  // The front end: what the console and the windowed engine do differently.
  // Both must be installed before a job runs (the job stops with a message
  // naming an empty one); the console installs steps that do nothing.
  //   Plot_Refresh: the live plot of the pattern after a cycle;
  //   Check_Stop_Request: the poll of the stop file between cycles, which
  //   may lower the last cycle to the current one.
  std::function<void(Run_Context&, int cycle)> Plot_Refresh;
  std::function<void(Run_Context&, int& cycle)> Check_Stop_Request;
  // The message window of the windowed engine; both empty in the console.
  //   Pane_Line: a line for the window's text pane (channel 6), already in
  //   the window's form; once it is set every message line takes the
  //   window's form (" =>" without a blank, the 12-column real of
  //   Write_Msg_Num), on the pane or on a file channel alike;
  //   Show_Box: a box with the OK button only (stop_icon: the stop icon,
  //   else the exclamation icon) that returns when the user closes it.
  std::function<void(std::string_view line)> Pane_Line;
  std::function<void(std::string_view text, std::string_view title, bool stop_icon)> Show_Box;
};

// Thrown by the stop hooks that tests install; the engine never catches it.
struct Program_Stop {
  int status = 1;
};

// The channels of the run's files, by what each holds (Open_Run_File opens
// them, Channel_Stream finds them).  A phase's viewer file takes the channel
// Viewer_Channel_Base + its phase number.
enum Channel : int {
  Control_Channel = 1,       // the control file (.pcr, or .new in its place)
  Rpa_Channel = 2,           // the agreement factors appended run by run (.rpa)
  Symmetry_Channel = 3,      // the symmetry operators (.sym)
  Data_Channel = 4,          // a pattern's data file
  Console_Channel = 6,       // standard output (or the test's stream)
  Listing_Channel = 7,       // the listing (.out)
  Summary_Channel = 8,       // the summary (.sum)
  Fourier_Channel = 9,       // the Fourier reflection list (.fou)
  Hkl_Out_Channel = 10,      // the reflection list written (.hkl)
  Save_Channel = 11,         // the parameters saved cycle by cycle (.sav)
  Background_Channel = 12,   // the background points (.bac)
  Resolution_Channel = 13,   // the instrumental resolution file
  Simulation_Channel = 14,   // the simulated pattern (.sim)
  Reflection_Channel = 15,   // a phase's reflection or integrated-intensity file read
  Phase_Hkl_Channel = 16,    // a phase's reflection list written (.hkl)
  Profile_Channel = 17,      // the observed and calculated profile (.prf)
  Polyhedra_Channel = 18,    // a phase's polyhedra (.sch)
  Ins_Channel = 21,          // the structure for the solution programs (.ins, .inp)
  Atom_Channel = 22,         // a phase's atom coordinates (.atm)
  Sub_Channel = 23,          // a phase's pattern-wise file (.sub)
  Shape_Channel = 24,        // the numerical peak shape (.shp, global.shp)
  Correction_Channel = 25,   // the intensity corrections (.cor)
  Cluster_Channel = 26,      // a phase's clustered intensities (_cltr.int)
  Mic_Channel = 29,          // a phase's microstructure file (.mic)
  Spf_Channel = 31,          // the .spf file
  Edma_Channel = 32,         // edma.input
  Log_Channel = 34,          // the log of a series or of a job run from the command line
  Domain_Hkl_Channel = 35,   // the magnetic domains' reflections (_mdom.hkl)
  Viewer_Channel_Base = 130, // + the phase number: the phase's viewer file (.jqz)
};

struct Run_Context {
  Run_Context();
  Run_Context(const Run_Context&) = delete;
  Run_Context& operator=(const Run_Context&) = delete;
  Run_Context(Run_Context&&) = default;
  Run_Context& operator=(Run_Context&&) = default;

  // The shell's job fields.
  int Message_Channel = Console_Channel;  // standard output, any other an open channel
  std::string Sequential_Command;
  std::array<std::string, model::NPATT_Max> Data_File{};  // pattern n at n - 1
  std::array<std::string, model::NPATT_Max> Data_Ext{};   // with the dot; blank: not settled
  std::string OS_Kind = "UNIX";
  std::string OS_Name = "LIN";
  char Path_Sep = '/';
  std::string Suite_Folder;  // ends with Path_Sep when not blank
  std::string Work_Folder;   // ends with Path_Sep when not blank
  std::string Code;          // control-file name without ".pcr"
  std::string Control_File;  // the control file read: Code with ".pcr" or ".new"
  int Sequential_Mode = 0;
  bool Multi_Pattern = false;
  int Processed_Count = 0;
  bool Sequential_Save_Calc = false;  // a sequential run writes its calculated pattern
  // The last run of a series: a multi-pattern series leaves its control file
  // naming the data files that run read.
  bool Sequential_Last_Run = false;

  // Console streams and open channels.
  std::ostream* Console_Out = nullptr;  // channel 6; standard output when null
  std::istream* Console_In = nullptr;   // standard input when null
  std::map<int, std::shared_ptr<std::fstream>> Channels;
  // The names of the open channels that the run writes, for the reports of
  // their write failures.
  std::map<int, std::string> Written_Channels;
  // Every file the job opened for writing (as Run_Path names it), so that a
  // series keeps under a data file's name only what that file's run wrote.
  std::set<std::string> Files_Written;

  // The job's exit status: 0 while the job goes as it should; non-zero once
  // it ends without completing its cycles (a singular matrix, a divergence)
  // or once a file it wrote lost output.  The console returns it.
  int Job_Status = 0;

  Engine_Error_State Engine_Error;

  // Clock and random state.
  std::clock_t Clock_Start = 0;  // the processor time at the run's start (CPU_Time_Report 1)
  std::array<int, 8> Clock_Values{};
  std::string Stamp_Line;
  std::mt19937 Random{5489u};

  // Run-file state.
  std::string Pattern_Suffix;
  bool Multi_Pattern_Naming = false;
  std::string Run_File_Name;
  int Run_File_Channel = 0;
  // The control file could be opened only for reading (the reason kept):
  // the run writes its new parameters to the .new file instead.
  std::string Control_Read_Only;
  int Hkl_Fallback = 0;

  // Dimensions, memory count and work arrays.
  model::Engine_Dimensions Dims;
  long long Memory_Total = 0;
  long long Memory_Limit = 0;  // bytes the work arrays may take; 0: the machine's memory
  Work_Arrays Arrays;

  // The control model and what the resolution reader leaves for it.
  model::PCR_Model Model;
  std::vector<Resolution_File_Values> Resolution;  // per pattern

  // The stop hook: ends the program with a non-zero status.  The default
  // flushes the open channels and exits the process.
  std::function<void(int status)> Stop;
  Run_Services Services;

  // Per-group state of later groups, made on first use.  Each state type
  // has a fixed place in the table, numbered once for the program, so the
  // lookup (made at every point of the pattern passes) is one index.
  template <class T>
  T& State() {
    const std::size_t slot = State_Slot<T>();
    if (slot < group_state_.size())
      if (void* p = group_state_[slot].get()) return *static_cast<T*>(p);
    return Make_State<T>(slot);
  }
  // The state when this context has made it, else nullptr.
  template <class T>
  const T* Find_State() const {
    const std::size_t slot = State_Slot<T>();
    return slot < group_state_.size() ? static_cast<const T*>(group_state_[slot].get()) : nullptr;
  }

 private:
  // The first use of a state type in this context (kept out of the lookup).
  template <class T>
  [[gnu::noinline]] T& Make_State(std::size_t slot) {
    if (slot >= group_state_.size()) group_state_.resize(slot + 1);
    auto& p = group_state_[slot];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }
  // The place of a state type: the next free number at its first use.  The
  // numbering is the same for every context of the process; what a place
  // holds belongs to the context.
  static std::size_t Next_State_Slot();
  template <class T>
  static std::size_t State_Slot() {
    static const std::size_t slot = Next_State_Slot();
    return slot;
  }
  std::vector<std::shared_ptr<void>> group_state_;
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
// Closes a channel.  A channel the run wrote is flushed and closed with a
// check: a write that failed (a full disk, a file-size limit, an I/O error)
// is reported by Report_Write_Failure.
void Close_Channel(Run_Context& rc, int channel);
// Closes every open channel but the message channel, as Close_Channel.
void Close_All_Channels(Run_Context& rc);

// " => Error writing file: <name>: <the system's reason>" on the message
// channel (and standard output when that is another), and a non-zero
// Job_Status.
void Report_Write_Failure(Run_Context& rc, std::string_view name, int error);
// The same with the reason as a text.
void Report_Write_Failure(Run_Context& rc, std::string_view name, std::string_view reason);
// Flushes and closes a file the run wrote; false, after Report_Write_Failure,
// when some output did not reach the file.
bool Close_Written_File(Run_Context& rc, std::ofstream& out, std::string_view name);
bool Close_Written_File(Run_Context& rc, std::fstream& out, std::string_view name);

// Standard output or the test's stream, and standard input likewise.
std::ostream& Console_Output(Run_Context& rc);
std::istream& Console_Input(Run_Context& rc);

}  // namespace engine::run
