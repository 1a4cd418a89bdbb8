#pragma once
// The state of one Praxet run: the settings of the current command, the
// console streams, the folder the outputs are written to, the list file and
// the clocks.  Every routine of the program takes the run by reference;
// nothing static carries over from one run to the next.
#include <array>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/math/arrays.h"
#include "orbelin/text/file_replace.h"

namespace tools::praxet {

inline constexpr int Max_Numor_Ranges = 5;
inline constexpr int Max_Detectors = 128;
inline constexpr int Max_Cells = 6400;
inline constexpr int Max_Numor = 999999;

struct Numor_Range {
  int first = 0;
  int last = 0;
};

// The settings of one command.  The fields marked "kept" keep their values
// from one command of an instruction file to the next; the others are reset
// by every parse.
struct Retrieval_Settings {
  std::string instrument;  // as typed, 4 characters at most
  bool powder = true;
  bool information_mode = false;
  std::vector<Numor_Range> ranges;  // at most Max_Numor_Ranges
  int step = 1;
  bool skip = false;
  int skip_value = 0;
  std::string data_folder;  // ends with a folder separator when set
  std::string code;         // 40 characters at most
  bool add_mode = false;
  float temperature_width = 0;  // dT of -add T dT
  int block_size = 0;           // N of -add N n (kept)
  std::string calibration_file;
  float zero_shift = 0;              // kept
  bool angular_positions = false;    // kept
  bool permutation = false;          // kept
  bool format_given = false;
  int format_code = 1;
  int year = 0, cycle = 0;
  bool year_cycle_valid = false;
  std::array<bool, Max_Detectors> excluded_detectors{};  // kept; detector n at n - 1
  std::array<bool, Max_Cells> excluded_cells{};                     // kept; cell n at n - 1
  float normalisation = -1.0f;
  float signed_normalisation = 0;  // kept
  float percentage = 100.0f;       // kept
  bool temperature_label = false;
  int detector = 0;
  std::string ub_file;          // kept
  orbelin::Mat3F ub{};          // kept, ub[i][j] row i
  float ub_wavelength = 0;      // kept
  bool ub_read = false;         // kept
  bool ub_wavelength_read = false;  // kept
  bool verbose = false;
};

// Thrown by Finish_Run; the program's entry returns its status.
struct Run_End {
  int status = 0;
};

struct Praxet_Run {
  std::ostream* out = &std::cout;
  std::istream* in = &std::cin;
  // Folder of every file the run writes (its name ends with a separator);
  // blank for the current folder.
  std::string work_folder;
  Retrieval_Settings settings;
  // The list file of output names, open from the first command with six or
  // more groups to the end of the run; it replaces an earlier one when it is
  // closed.
  std::string list_file_name;
  std::unique_ptr<orbelin::text::Replacing_File> list_file;
  // Whether an information file was already prepared for this run.
  bool information_file_made = false;
  std::clock_t run_start = 0;
  std::clock_t command_start = 0;
  // Some step failed (a numor, a conversion, a file): the run ends with a
  // non-zero status.
  bool failed = false;

  std::ostream& console() { return *out; }
  std::string output_path(std::string_view name) const { return work_folder + std::string(name); }
};

// Puts the list file in place and drops it; a failed write is reported with
// the system's reason and fails the run.
void Close_List_File(Praxet_Run& run);

// Seconds of processor time since `start`.
double Seconds_Since(std::clock_t start);

// " => Message Error: <message>" on the console.
void Error_Message(Praxet_Run& run, std::string_view message);

// The end of every run: an empty line, " => Press <enter> to finish ", one
// line read from the console (the end of input also ends the wait), then the
// run ends with the status (through Run_End).
[[noreturn]] void Finish_Run(Praxet_Run& run, int status);

}  // namespace tools::praxet
