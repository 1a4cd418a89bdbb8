/*
 * Turns a fixed-column density file into the run's map over the cell. Read_MEM_Density checks the
 * header records, works out the size of the full map from the file's limits, stores the values and
 * then copies them to symmetry-related points the file did not supply. A byte per map point
 * records which ones hold a value and ties the last two stages together. The job's grid, steps,
 * limits and statistics are set only after all values have been read, and density_done comes last.
 */
#include "fourier/ombrix/mem_density.h"

#include <cmath>
#include <fstream>
#include <new>

#include "fourier/ombrix/text_records.h"
#include "orbelin/symmetry/positions.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/text_files.h"

namespace fourier::ombrix {

namespace {

// Nearest integer, halves away from zero.
int Nint(double x) { return static_cast<int>(std::lround(x)); }

}  // namespace

// Needs mem_file and the space group in the job beforehand. A failure among the values leaves a
// partly filled map in run.rho, so density_done and not the map tells whether the step was
// completed.
void Read_MEM_Density(Ombrix_Run& run) {
  Fourier_Job& job = run.job;
  const std::string& name = job.mem_file;
  orbelin::text::Text_Input in(name);
  run.error = false;
  auto fail = [&](int record, const std::string& what) {
    Fail(run, "Maximum Entropy Density File " + name + ", record " + std::to_string(record) + ": " + what);
  };
  if (!in.is_open()) {
    Fail(run, "Opening the Maximum Entropy Density File: " + name);
    return;
  }
  std::string record;
  int number = 0;
  // Counts before reading, so `number` is the 1-based record at hand even when it turns out to be
  // missing.
  auto next = [&] {
    ++number;
    return Read_Record(in, record);
  };
  if (!next()) return fail(number, "missing");
  if (!next()) return fail(number, "missing");
  std::array<int, 3> n{};
  for (std::size_t a = 0; a < 3; ++a) {
    long long v = 0;
    // The size test is needed because substr throws when it starts beyond the end of a short
    // record.
    const std::string field = record.size() > 4 * a ? record.substr(4 * a, 4) : std::string();
    if (!orbelin::text::Read_I(field, v)) return fail(number, "the grid points are not integers");
    // Checked as long long, before the narrowing to int could change the value.
    if (v < 1 || v > Max_Grid_Axis) return fail(number, "the grid points must be from 1 to " + std::to_string(Max_Grid_Axis));
    n[a] = static_cast<int>(v);
  }
  std::array<float, 3> lower{}, upper{};
  for (std::size_t a = 0; a < 3; ++a) {
    if (!next()) return fail(number, "missing");
    double lo = 0, hi = 0;
    if (!orbelin::text::Read_F(record.substr(0, std::min<std::size_t>(6, record.size())), 3, lo) ||
        !orbelin::text::Read_F(record.size() > 6 ? record.substr(6, 6) : std::string(), 3, hi))
      return fail(number, "the limits are not numbers");
    // Written as a negation so that a NaN is refused too. The division by the extent further down
    // relies on this.
    if (!(hi > lo)) return fail(number, "the upper limit must be above the lower one");
    lower[a] = static_cast<float>(lo);
    upper[a] = static_cast<float>(hi);
  }
  if (!next()) return fail(number, "missing");

  // The multipliers and the map over the whole cell.
  bool complete = false;
  std::array<int, 3> m{1, 1, 1}, full{};
  // `complete` means that the map has to be completed: one axis shorter than the cell is enough.
  for (std::size_t a = 0; a < 3; ++a)
    if (upper[a] - lower[a] < 1.0f) complete = true;
  for (std::size_t a = 0; a < 3; ++a) {
    // An extent of 0.5 gives 2, so 32 points in the file become 64 in the map. For an extent above
    // 2 the rounding would give 0, hence the lower bound of 1.
    if (complete) m[a] = std::max(1, Nint(1.0 / static_cast<double>(upper[a] - lower[a])));
    full[a] = m[a] * n[a];
    if (full[a] > Max_Grid_Axis) return fail(5, "the map over the cell would exceed " + std::to_string(Max_Grid_Axis) + " points along an axis");
  }
  // The cast widens the whole product, which could overflow an int even though each factor is
  // within its limit.
  if (static_cast<long long>(full[0]) * full[1] * full[2] > Max_Grid_Points)
    return fail(2, "the map over the cell would exceed " + std::to_string(Max_Grid_Points) + " points");
  const std::array<float, 3> step{1.0f / static_cast<float>(full[0]), 1.0f / static_cast<float>(full[1]),
                                  1.0f / static_cast<float>(full[2])};
  // The file's first point sits at its lower limits.
  std::array<int, 3> origin{};
  // The remainder of a negative number is negative in C++, hence the added full[a]: a lower limit
  // of -0.25 on 64 points gives -16, then 48.
  for (std::size_t a = 0; a < 3; ++a)
    origin[a] = ((Nint(static_cast<double>(lower[a]) / step[a]) % full[a]) + full[a]) % full[a];

  std::vector<unsigned char> filled;
  // Lets go of the previous map first, so that the two need not fit in memory together.
  run.rho = orbelin::contour::Rho_Map{};
  try {
    run.rho = orbelin::contour::Rho_Map(full[0], full[1], full[2], 0.0f);
    filled.assign(run.rho.v.size(), 0);
  } catch (const std::bad_alloc&) {
    // The map may already have been built when the allocation of `filled` failed, so it is emptied
    // here.
    run.rho = orbelin::contour::Rho_Map{};
    Fail(run, "Allocating memory for RHO array");
    return;
  }
  // Wraps round the cell: with origin 48 on 64 points, file point 20 lands on 4.
  auto target = [&](std::size_t a, int i) { return (origin[a] + i) % full[a]; };

  // The density values, x fastest.
  const long long total = static_cast<long long>(n[0]) * n[1] * n[2];
  long long read = 0;
  while (read < total) {
    if (!next()) return fail(number, "missing (" + std::to_string(total - read) + " density values not read)");
    // The last record may be short: 20 values take records of 8, 8 and 4.
    for (int f = 0; f < 8 && read < total; ++f, ++read) {
      const std::size_t at = static_cast<std::size_t>(10 * f);
      double v = 0;
      if (!orbelin::text::Read_F(record.size() > at ? record.substr(at, 10) : std::string(), 3, v))
        return fail(number, "field " + std::to_string(f + 1) + " is not a number");
      // Splits the running count into indices: for a 4 x 3 x 2 file, value 17 is i = 1, j = 1, k =
      // 1 (1 + 4 + 12).
      const int i = static_cast<int>(read % n[0]);
      const int j = static_cast<int>((read / n[0]) % n[1]);
      const int k = static_cast<int>(read / (static_cast<long long>(n[0]) * n[1]));
      const std::size_t p = run.rho.index(target(0, i), target(1, j), target(2, k));
      run.rho.v[p] = static_cast<float>(v);
      filled[p] = 1;
    }
  }

  if (complete) {
    std::vector<Vec3F> images;
    int count = 0;
    for (int i = 0; i < n[0]; ++i)
      for (int j = 0; j < n[1]; ++j)
        for (int k = 0; k < n[2]; ++k) {
          const int ti = target(0, i), tj = target(1, j), tk = target(2, k);
          const Vec3F p{static_cast<float>(ti) * step[0], static_cast<float>(tj) * step[1],
                        static_cast<float>(tk) * step[2]};
          orbelin::symmetry::Equivalent_Positions(p, job.spg, count, images);
          const float value = run.rho(ti, tj, tk);
          for (int e = 1; e < count; ++e) {
            const Vec3F& q = images[static_cast<std::size_t>(e)];
            // An image within half a step below 1 is the point at 0.
            const int ix = Nint(q[0] / step[0]) % full[0], iy = Nint(q[1] / step[1]) % full[1],
                      iz = Nint(q[2] / step[2]) % full[2];
            // The remainder keeps the sign, so an image below 0 would index outside the map; it is
            // skipped.
            if (ix < 0 || iy < 0 || iz < 0) continue;
            const std::size_t t = run.rho.index(ix, iy, iz);
            // The file's own values are never overwritten, and among images the first to arrive
            // stays. Points that no image reaches keep the initial 0.
            if (filled[t]) continue;
            run.rho.v[t] = value;
            filled[t] = 1;
          }
        }
  }
  job.grid = full;
  job.steps = step;
  // A file that does not start at 0 has been wrapped into the cell, so its own limits no longer
  // describe the map and 0 to 1 is used.
  const bool shifted = origin != std::array<int, 3>{0, 0, 0};
  for (std::size_t a = 0; a < 3; ++a) {
    job.limits[2 * a] = complete || shifted ? 0.0f : lower[a];
    job.limits[2 * a + 1] = complete || shifted ? 1.0f : upper[a];
  }
  // Taken after the filling, so that the copied points count as well.
  orbelin::contour::Rho_Statistics(run.rho, job.rho_max, job.rho_min, job.rho_mean, job.rho_sigma);
  run.density_done = true;
}

}  // namespace fourier::ombrix
