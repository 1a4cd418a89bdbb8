#include "fourier/ombrix/peaks.h"


#include "orbelin/contour/peak_search.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/edit_descriptors.h"

namespace fourier::ombrix {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

void Search_Map_Peaks(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  run.peaks.clear();
  if (job.peaks_wanted == 0) {
    Fail(run, "Number of peaks to found is zero");
    return;
  }
  if (job.peaks_wanted < 0) {
    Fail(run, "Number of peaks to found is negative: " + std::to_string(job.peaks_wanted));
    return;
  }
  // A maximum rises above the points around it, so no map holds more than a
  // quarter of its points as maxima: no more room is taken than that.
  const long long room = std::max<long long>(1, static_cast<long long>(run.rho.v.size()) / 4);
  int n = static_cast<int>(std::min<long long>(job.peaks_wanted, room));
  orbelin::Matrix<float> found(4, static_cast<std::size_t>(n));
  // Peaks of either sign in every map: a neutron map shows the atoms of
  // negative scattering length (H, Ti, Mn) as minima, and a difference map
  // its misplaced atoms as holes.
  orbelin::contour::Search_Peaks_Rho(run.rho, job.spg, job.cell, n, found, true);
  job.peaks_wanted = n;
  run.peaks.resize(static_cast<std::size_t>(n));
  for (std::size_t p = 0; p < run.peaks.size(); ++p) {
    Peak_Record& k = run.peaks[p];
    k.x = found(0, p), k.y = found(1, p), k.z = found(2, p);
    k.density = found(3, p);
    k.occupancy = orbelin::symmetry::Site_Occupancy_Ratio({k.x, k.y, k.z}, job.spg);
  }
  if (orbelin::text::Replacing_File* file = Result_File(run, job.peaks_file, "Peaks Information File"))
    Write_Peak_Table(run, *file);
}

void Write_Peak_Table(const Ombrix_Run& run, std::ostream& out) {
  out << "       Number of Peaks = " << Write_I(static_cast<long long>(run.peaks.size()), 5) << '\n';
  out << " \n";
  out << "       Peak    x/a       y/b       z/c      Occ      Density\n";
  out << " \n";
  for (std::size_t p = 0; p < run.peaks.size(); ++p) {
    const Peak_Record& k = run.peaks[p];
    const std::string label = "Pk_" + std::to_string(p + 1);
    out << std::string(label.size() < 11 ? 11 - label.size() : 0, ' ') << label << Write_F(k.x, 10, 4)
        << Write_F(k.y, 10, 4) << Write_F(k.z, 10, 4) << Write_F(k.occupancy, 10, 4) << Write_F(k.density, 10, 4)
        << '\n';
  }
}

}  // namespace fourier::ombrix
