/*
 * Brings a run from its start values to an open input file and a listing headed by the banner. The
 * three public functions work in the order reset, names, opening, since each relies on what the
 * one before left in run.job. Trouble is not returned but left in run.error, which the caller has
 * to look at between the steps.
 */
#include "fourier/ombrix/command_line.h"

#include <filesystem>
#include <iostream>

#include "fourier/ombrix/listing.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

namespace {

using orbelin::text::Trim;

// A null screen stands for std::cout, as a null keyboard does for std::cin in Ask, so a run can be
// driven from string streams.
std::ostream& Screen(Ombrix_Run& run) { return run.screen ? *run.screen : std::cout; }

// One name typed at the console, left-adjusted; empty at the end of input.
std::string Ask(Ombrix_Run& run, std::string_view prompt) {
  Screen(run) << prompt << std::flush;
  std::string line;
  if (!std::getline(run.keyboard ? *run.keyboard : std::cin, line)) return {};
  // getline leaves the carriage return of a CRLF line in place, and it must not get into a file
  // name.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return std::string(Trim(line));
}

}  // namespace

// The screen and keyboard streams are left as they are, so they may be set before this call.
void Init_Fourier_Job(Ombrix_Run& run) {
  run.job = Fourier_Job{};
  run.refl = Fourier_Reflections{};
  run.rho = orbelin::contour::Rho_Map{};
  run.peaks.clear();
  run.error = false;
  run.density_done = false;
}

void Get_Command_Line(Ombrix_Run& run, std::span<const std::string> args) {
  Fourier_Job& job = run.job;
  if (args.size() >= 3) {
    Fail(run, "Wrong arguments in command line", true);
    return;
  }
  std::string input, output;
  if (args.empty()) {
    Write_Banner(run, Screen(run));
    input = Ask(run, " Input Data File (.inp): ");
    if (input.empty()) {
      run.error = true;
      return;
    }
    output = Ask(run, " Output Data File (.out): ");
    if (output.empty()) {
      run.error = true;
      return;
    }
  } else {
    input = std::string(Trim(args[0]));
    // A blank name sets the flag without a message, unlike a wrong number of arguments.
    if (args.size() == 2) {
      output = std::string(Trim(args[1]));
      if (output.empty()) {
        run.error = true;
        return;
      }
    }
    if (input.empty()) {
      run.error = true;
      return;
    }
  }
  // An output still empty here means one argument; its name is made from the input's below.
  if (!output.empty() && Extension_Dot(output) == std::string::npos) output += ".fout";
  if (Extension_Dot(input) == std::string::npos) input += ".inp";
  const std::size_t dot = Extension_Dot(input);
  // Keeps the dot, so endings are added without one: "a.b.inp" gives base "a.", stem "a" and
  // listing "a.fout".
  const std::string base = input.substr(0, dot + 1);
  job.input_file = input;
  job.stem = input.substr(0, dot);
  job.output_file = output.empty() ? base + "fout" : output;
  job.peaks_file = base + "pks";
  job.binary_file = base + "bin";
  job.reflections_file = base + "fou";
}

void Open_Run_Files(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  std::error_code ec;
  // Checked before the listing is opened, so a missing input leaves no listing behind. With the
  // error code argument a failed file query gives false instead of throwing.
  if (!std::filesystem::is_regular_file(job.input_file, ec)) {
    Fail(run, "Input Control File does not exist", true);
    return;
  }
  run.input.open(job.input_file);
  if (!run.input.is_open()) {
    Fail(run, "Opening the Input Control File: " + std::string(Trim(job.input_file)), true);
    return;
  }
  if (!run.listing.open(job.output_file)) {
    Fail(run, "Opening the Output File: " + job.output_file + ": " + run.listing.reason(), true);
    return;
  }
  Write_Banner(run, run.listing);
}

}  // namespace fourier::ombrix
