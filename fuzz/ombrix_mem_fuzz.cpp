// The maximum-entropy density reader of the Fourier-map program on arbitrary
// files: the first byte chooses the space group, the rest is the density
// file.  A reading either ends with its message or leaves a map over the
// grid it reports.
// Links: fourier_ombrix
#include "fuzz/ombrix_fuzz.h"

#include "fourier/ombrix/mem_density.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/edit_descriptors.h"

namespace {

// The map the file's head asks for, in points (0 when the head cannot be
// read): large maps are left out, their allocation is not what is searched.
double Points_Asked(const std::string& file) {
  std::istringstream in(file);
  std::string line[5];
  for (auto& l : line)
    if (!std::getline(in, l)) return 0;
  double points = 1;
  for (std::size_t a = 0; a < 3; ++a) {
    long long n = 0;
    double lo = 0, hi = 0;
    const std::string& l = line[2 + a];
    if (!orbelin::text::Read_I(line[1].size() > 4 * a ? line[1].substr(4 * a, 4) : "", n) ||
        !orbelin::text::Read_F(l.substr(0, std::min<std::size_t>(6, l.size())), 3, lo) ||
        !orbelin::text::Read_F(l.size() > 6 ? l.substr(6, 6) : "", 3, hi) || !(hi > lo))
      return 0;
    points *= static_cast<double>(n) * std::max(1.0, 1.0 / (hi - lo) + 0.5);
  }
  return points;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8000) return 0;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (Points_Asked(file) > 1 << 21) return 0;
  ombrix_fuzz::write("map.mem", file.data(), file.size());
  using namespace fourier::ombrix;
  ombrix_fuzz::Run r;
  Fourier_Job& job = r.run.job;
  static const char* const groups[] = {"P 1", "P -1", "P 21/c", "F m -3 m", "P 63/m m c", "I a -3 d"};
  orbelin::crystal::Build_Crystal_Cell({4.0f, 4.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, job.cell);
  orbelin::symmetry::Set_SpaceGroup(groups[data[0] % 6], job.spg);
  job.mem_file = ombrix_fuzz::scratch_folder() + "map.mem";
  Read_MEM_Density(r.run);
  if (r.run.error) return 0;
  const auto& g = job.grid;
  ombrix_fuzz::check(g[0] >= 1 && g[1] >= 1 && g[2] >= 1, "grid");
  ombrix_fuzz::check(r.run.rho.v.size() == static_cast<std::size_t>(g[0]) * g[1] * g[2], "map over the grid");
  return 0;
}
