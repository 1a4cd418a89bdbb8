/*
 * Turns a finished run into its binary map file. The job's settings, the grid size and any peaks
 * are first gathered into one record, which then goes to the map-file writer with the density
 * taken directly from run.rho. The map limits, steps and statistics are copied from the job, so
 * the density and any wanted peak search must be done before the file is written.
 */
#include "fourier/ombrix/binary_map.h"


#include "orbelin/crystal/peaks_to_atoms.h"

namespace fourier::ombrix {

orbelin::geometry::Map_File_Record Map_Record(const Ombrix_Run& run) {
  const Fourier_Job& job = run.job;
  orbelin::geometry::Map_File_Record m;
  m.title = job.title;
  // Keeps the last five characters of Version_Text, which must be at least that long: a shorter
  // text would wrap the unsigned start position and make substr throw.
  m.version = std::string(Version_Text.substr(Version_Text.size() - 5));
  m.cell = job.cell;
  m.spg = job.spg;
  m.atoms = job.atoms;
  m.input_file = job.input_file;
  m.binary_file = job.binary_file;
  m.reflections_file = job.reflections_file;
  m.atoms_file = job.atoms_file;
  m.column_map = job.column_map;
  m.list_code = job.list_code;
  m.dist_min = job.dist_min, m.dist_max = job.dist_max, m.dist_angle = job.dist_angle;
  m.f000 = job.f000, m.scale = job.scale;
  m.synthesis_type = job.synthesis_type;
  m.s_min = job.s_min, m.s_max = job.s_max, m.sigma_cut = job.sigma_cut;
  // The number asked for, not the number found; the merge below counts run.peaks itself.
  m.n_peaks = job.search_peaks ? job.peaks_wanted : 0;
  m.grid = {run.rho.nx, run.rho.ny, run.rho.nz};
  m.rho_min = job.rho_min, m.rho_max = job.rho_max;
  m.limits = job.limits;
  m.steps = job.steps;
  m.rho_mean = job.rho_mean, m.rho_sigma = job.rho_sigma;
  if (m.n_peaks > 0) {
    std::vector<std::array<float, 4>> peaks;
    for (const Peak_Record& k : run.peaks) peaks.push_back({k.x, k.y, k.z, k.occupancy});
    orbelin::crystal::Peaks_To_Atoms(job.cell, job.atoms, static_cast<int>(peaks.size()), peaks, job.spg,
                                     m.peak_atoms);
  }
  return m;
}

void Write_Binary_Map(Ombrix_Run& run) {
  // With a null stream the condition below stops at once, so no record is built.
  orbelin::text::Replacing_File* out = Result_File(run, run.job.binary_file, "Binary File");
  // A failed write of the file itself is reported, with its reason, when
  // the results are put in place.
  if (out && !orbelin::geometry::Write_Map_File(Map_Record(run), run.rho.v, *out) && out->good())
    Fail(run, "Writing the Binary File: " + run.job.binary_file);
}

}  // namespace fourier::ombrix
