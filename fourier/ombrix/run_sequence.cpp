/*
 * Carries one Ombrix_Run from the arguments to the exit code. Each step reads and changes that
 * shared object, and run.error both skips the later computing steps and decides the fate of the
 * result files. Write_Exports obtains its files through Result_File, and Put_Results_In_Place then
 * replaces or discards whatever run.results holds, so the writers must come before it. The listing
 * stays open past that point, because a failed replacement still has to be reported in it.
 */
#include "fourier/ombrix/run_sequence.h"

#include <ctime>
#include <iostream>
#include <vector>

#include "fourier/ombrix/binary_map.h"
#include "fourier/ombrix/command_line.h"
#include "fourier/ombrix/density.h"
#include "fourier/ombrix/input_file.h"
#include "fourier/ombrix/listing.h"
#include "fourier/ombrix/mem_density.h"
#include "fourier/ombrix/peaks.h"
#include "fourier/ombrix/reflection_file.h"
#include "orbelin/geometry/exports.h"
#include "orbelin/text/console_messages.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

namespace {

double Processor_Time(const Ombrix_Run& run) {
  if (run.processor_time) return run.processor_time();
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace

void Write_Exports(Ombrix_Run& run) {
  const Fourier_Job& job = run.job;
  const std::string stem(orbelin::text::Trim_Right(job.stem));
  if (orbelin::text::Trim(stem).empty()) return;
  const orbelin::geometry::Grid_View grid{run.rho.v, run.rho.nx, run.rho.ny, run.rho.nz};
  const auto& l = job.limits;
  namespace geometry = orbelin::geometry;
  // A null pointer from Result_File skips this export, and the next ones are still tried.
  if (auto* vts = Result_File(run, stem + ".vts", "VTK Grid File"))
    if (!geometry::Write_Vtk_Grid(grid, job.cell, l[0], l[1], l[2], l[3], l[4], l[5], *vts))
      Fail(run, geometry::Export_Error.message);
  if (auto* pdb = Result_File(run, stem + ".pdb", "PDB File"))
    geometry::Write_Pdb_File(job.cell, job.spg, job.atoms, *pdb);
  if (auto* pgrid = Result_File(run, stem + ".pgrid", "Grid File"))
    if (!geometry::Write_Binary_Grid(grid, job.cell, job.title, 'P', *pgrid))
      Fail(run, geometry::Export_Error.message);
}

void Put_Results_In_Place(Ombrix_Run& run) {
  std::vector<orbelin::text::Replacing_File*> files;
  // These pointers are borrowed from run.results, which owns the files, so the clear has to wait
  // until they are closed or discarded.
  for (auto& f : run.results) files.push_back(f.get());
  if (run.error) {
    for (auto* f : files) f->discard();
  } else {
    std::string failed, reason;
    if (orbelin::text::Close_Together(files, failed, reason) != orbelin::text::Replace_Outcome::Done)
      Fail(run, "Writing the file: " + failed + ": " + reason);
  }
  run.results.clear();
}

void Release_Map_Storage(Ombrix_Run& run) {
  run.rho = orbelin::contour::Rho_Map{};
  run.peaks.clear();
  // clear alone keeps the vector's capacity; shrink_to_fit asks for the memory back.
  run.peaks.shrink_to_fit();
}

void Close_Run_Files(Ombrix_Run& run) {
  for (orbelin::text::Text_Input* f : {&run.input, &run.reflections_in, &run.atoms_in})
    if (f->is_open()) f->close();
  if (run.listing.is_open() &&
      run.listing.close() != orbelin::text::Replace_Outcome::Done) {
    // The listing cannot carry the news of its own failure, so the message goes to the screen, or
    // to std::cout when the run has none.
    orbelin::text::Console_Error_Message(run.screen ? *run.screen : std::cout,
                                         "Writing the Output File: " + run.job.output_file + ": " +
                                             run.listing.reason());
    run.error = true;
  }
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
  // Only a map that was made is exported, and the results replace the files
  // of an earlier run only together and after a run without error: a
  // failed run leaves them as they were.
  if (run.density_done) Write_Exports(run);
  // Called after an error too: when the peak search fails, the map has already been exported, and
  // those files must be dropped here.
  Put_Results_In_Place(run);
  Release_Map_Storage(run);
  run.cpu_end = Processor_Time(run);
  // Tests the listing and not run.error, so a failed run also gets its closing block.
  if (run.listing.is_open()) Write_End_Of_Run(run, run.listing);
  Close_Run_Files(run);
  // Read after Close_Run_Files, which can still set the error.
  return run.error ? 1 : 0;
}

}  // namespace fourier::ombrix
