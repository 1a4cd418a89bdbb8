#include "fourier/ombrix/run_sequence.h"

#include <ctime>

#include "fourier/ombrix/binary_map.h"
#include "fourier/ombrix/command_line.h"
#include "fourier/ombrix/density.h"
#include "fourier/ombrix/input_file.h"
#include "fourier/ombrix/listing.h"
#include "fourier/ombrix/mem_density.h"
#include "fourier/ombrix/peaks.h"
#include "fourier/ombrix/reflection_file.h"
#include "orbelin/geometry/exports.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

namespace {

double Processor_Time(const Ombrix_Run& run) {
  if (run.processor_time) return run.processor_time();
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

void Write_Exports(const Ombrix_Run& run) {
  const Fourier_Job& job = run.job;
  if (orbelin::text::Trim(job.stem).empty()) return;
  const orbelin::geometry::Grid_View grid{run.rho.v, run.rho.nx, run.rho.ny, run.rho.nz};
  const auto& l = job.limits;
  orbelin::geometry::Write_Vtk_Grid(grid, job.cell, l[0], l[1], l[2], l[3], l[4], l[5], job.stem);
  orbelin::geometry::Write_Pdb_File(job.cell, job.spg, job.atoms, job.stem);
  orbelin::geometry::Write_Binary_Grid(grid, job.cell, job.title, job.stem, 'P');
}

void Release_Map_Storage(Ombrix_Run& run) {
  run.rho = orbelin::contour::Rho_Map{};
  run.peaks.clear();
  run.peaks.shrink_to_fit();
}

void Close_Run_Files(Ombrix_Run& run) {
  for (std::ifstream* f : {&run.input, &run.reflections_in, &run.atoms_in})
    if (f->is_open()) f->close();
  if (run.listing.is_open()) run.listing.close();
}

int Ombrix_Main(Ombrix_Run& run, std::span<const std::string> args) {
  Init_Fourier_Job(run);
  Get_Command_Line(run, args);
  run.cpu_start = Processor_Time(run);
  Fourier_Job& job = run.job;
  if (!run.error) Open_Run_Files(run);
  if (!run.error) Read_Input_Control_File(run);
  if (!run.error) Read_Reflections_And_Atoms(run);
  if (!run.error) {
    if (job.use_mem)
      Read_MEM_Density(run);
    else
      Density_By_FFT(run);
  }
  if (!run.error && job.search_peaks) Search_Map_Peaks(run);
  if (!run.error && run.listing.is_open()) Write_Listing(run, run.listing);
  if (!run.error && job.write_binary) Write_Binary_Map(run);
  // Only a map that was made is exported: a failed run leaves the files of
  // an earlier run as they were.
  if (run.density_done) Write_Exports(run);
  Release_Map_Storage(run);
  run.cpu_end = Processor_Time(run);
  if (run.listing.is_open()) Write_End_Of_Run(run, run.listing);
  Close_Run_Files(run);
  return run.error ? 1 : 0;
}

}  // namespace fourier::ombrix
