/*
 * Turns lists of powder numors into one diffraction pattern in one of two ways. Nx02 and Nx13
 * numors are added cell by cell into a single numor, which then gives one point per cell; Nx01 and
 * Nx05 numors become one spline per cell or bank, averaged on a regular 2theta grid.
 * Powder_Numors_to_Pattern picks the way from the first active numor. Errors go to the shared
 * Instrm_Error, which the sum and the merges clear on entry but Summed_Numor_to_Pattern does not.
 * Throughout, a pattern's sigma holds variances, not standard deviations.
 */
#include "orbelin/instrument/powder_patterns.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "orbelin/instrument/numor_support.h"
#include "orbelin/math/integer_vector.h"
#include "orbelin/math/splines.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::instrument {

using patterns::Diffraction_Pattern;
using support::Fail;

namespace {

// The active list positions among 0..n-1, or false with the list messages.
bool active_positions(std::span<const Powder_Numor_Type> numors, int n,
                      const std::vector<bool>& active, std::vector<int>& positions) {
  positions.clear();
  if (n < 1) return Fail(" Number of Numors in the List was zero!");
  // The count, the list and the flags may differ in length, and the shortest governs: with n = 5,
  // four numors and three flags, only positions 0 to 2 are looked at.
  const int m = std::min<int>(n, static_cast<int>(numors.size()));
  for (int i = 0; i < m && i < static_cast<int>(active.size()); ++i)
    if (active[static_cast<std::size_t>(i)]) positions.push_back(i);
  if (positions.empty()) return Fail(" Number of active Numors in the List was zero!");
  return true;
}

std::string numor_title(const Powder_Numor_Type& numor) {
  return std::string(text::Trim_Right(numor.title)) +
         ", Instr: " + std::string(text::Trim_Right(numor.instrument)) +
         ", Header:" + std::string(text::Trim_Right(numor.header));
}

std::string numor_name(const Powder_Numor_Type& numor) {
  return "numor " + support::Numor6(numor.numor);
}

// The efficiency e(1, c) and active flag a(1, c) of a one-row calibration.
struct Cell_Calibration {
  // Borrowed, not owned: the calibration must outlive this object.
  const Detector_Calibration* cal = nullptr;
  bool covers(int rows, int cols) const {
    return cal->efficiencies.rows() >= rows && cal->efficiencies.cols() >= cols &&
           cal->active.rows() >= rows && cal->active.cols() >= cols;
  }
};

// A caller that uses no positions passes 0 for n_positions, and that part of the test then holds
// for a calibration without them.
bool calibration_covers(const Detector_Calibration& cal, int rows, int cols, int n_positions,
                        const Powder_Numor_Type& numor) {
  if (Cell_Calibration{&cal}.covers(rows, cols) &&
      static_cast<int>(cal.positions.size()) >= n_positions)
    return true;
  return Fail(" The calibration does not cover the cells of " + numor_name(numor) + " (" +
              std::to_string(rows) + " x " + std::to_string(cols) + " cells needed)");
}

// The cell index counts from 0 inside the code and from 1 in the message.
bool zero_efficiency(int cell, const Powder_Numor_Type& numor) {
  return Fail(" Zero efficiency of cell " + std::to_string(cell + 1) +
              " in the calibration: " + numor_name(numor) + " cannot be corrected");
}

// The fields of a merged pattern taken from the first active numor.
void merged_fields(const Powder_Numor_Type& first, const char* instrument, float x_min, float x_max,
                   float step, float norm, float time, Diffraction_Pattern& p) {
  patterns::Set_Text(p.title, numor_title(first), Diffraction_Pattern::title_length);
  p.kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.instrument = instrument;
  p.x_min = x_min;
  p.x_max = x_max;
  p.step = step;
  p.monitor = norm;
  // The time is the sum over the active numors, whereas the temperatures and the wavelength below
  // are those of the first one alone.
  p.count_time = time;
  p.t_sample = first.temp_sample;
  p.t_setting = first.temp_setpoint;
  p.conversion[0] = first.wavelength;
}

// One spline over a range of 2theta, with the weight of its values.
struct Cell_Spline {
  // y2 holds the second derivatives that Spline_Value needs beside x and y. The weight is the
  // factor that turns an interpolated value into its variance.
  std::vector<float> x, y, y2;
  float weight = 1;
};

// The grid pass: every spline adds its value at the grid points inside its
// range, in the order of the list (numor, then cell or bank), so each point
// sums its contributions in that order.  `located` (Nx05) decides for a
// spline and a point whether the bank's cell at that point is usable and
// gives the weight there.
template <class Located>
void grid_pass(Diffraction_Pattern& p, const std::vector<Cell_Spline>& splines, Located located) {
  // The pass adds to p.y and p.sigma, so it must run once, on a freshly allocated pattern whose
  // x_min and step are already set.
  const auto n = static_cast<std::size_t>(p.n_points);
  // Each point is worked out from its index; adding the step again and again would pile up
  // rounding error over a long pattern.
  for (std::size_t i = 0; i < n; ++i) p.x[i] = p.x_min + static_cast<float>(i) * p.step;
  std::vector<int> count(n, 0);
  for (std::size_t s = 0; s < splines.size(); ++s) {
    const Cell_Spline& c = splines[s];
    if (c.x.empty()) continue;
    const float lo = c.x.front(), hi = c.x.back();
    // The two searches give the half-open range of grid points with lo <= x <= hi, so no spline is
    // extrapolated. On the grid 10.0, 10.5, 11.0, 11.5 a spline from 10.4 to 11.0 gets a = 1 and b
    // = 3, the points 10.5 and 11.0.
    const auto a =
        static_cast<std::size_t>(std::lower_bound(p.x.begin(), p.x.end(), lo) - p.x.begin());
    const auto b =
        static_cast<std::size_t>(std::upper_bound(p.x.begin(), p.x.end(), hi) - p.x.begin());
    for (std::size_t i = a; i < b; ++i) {
      float w = c.weight;
      // The callback may also change w, which is why w is a fresh copy for each point.
      if (!located(s, p.x[i], w)) continue;
      const float v = math::Spline_Value(c.x, c.y, c.y2, static_cast<int>(c.x.size()), p.x[i]);
      p.y[i] += v;
      p.sigma[i] += w * v;
      ++count[i];
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (count[i] > 0) {
      const auto c = static_cast<float>(count[i]);
      p.y[i] /= c;
      // The variance of a mean is the sum of the variances over the square of their number: values
      // 100 and 120 of weight 1 give y = 110 and 220 / 4 = 55. A spline can swing below zero
      // between its points, hence the absolute value.
      p.sigma[i] = std::fabs(p.sigma[i]) / (c * c);
    } else {
      // A point that no spline reaches is told from a measured zero by its n_contrib of 0.
      p.y[i] = 0;
      p.sigma[i] = 1;
    }
    p.n_contrib[i] = count[i];
  }
  patterns::Set_Y_Limits(p);
}

// Allocates P = NINT((x_max - x_min) / step) + 1 points (P = 0 without any
// used cell); false when the pattern module refuses.
bool allocate_grid(Diffraction_Pattern& p, bool any, float x_min, float x_max, float step) {
  int points = 0;
  if (any) {
    // The span is compared as a real before it is rounded, since a huge or NaN span has no int
    // value; such a span asks for one point more than the maximum. A range from 10 to 20 in steps
    // of 0.125 gives 80 + 1 = 81 points.
    const float span = (x_max - x_min) / step;
    points = span < static_cast<float>(patterns::Max_Pattern_Points)
                 ? math::Nint(span) + 1
                 : patterns::Max_Pattern_Points + 1;
  }
  patterns::Allocate_Diffraction_Pattern(p, points);
  // The outcome is read from the pattern itself, so a grid of no points also gives false and the
  // caller stops.
  return p.n_points > 0 && p.x.size() == static_cast<std::size_t>(p.n_points);
}

// Equal neighbours fail as well, because a spline divides by the distance between them, and a NaN
// fails through the negated comparison.
bool increasing(const std::vector<float>& x) {
  for (std::size_t i = 1; i < x.size(); ++i)
    if (!(x[i] > x[i - 1])) return false;
  return true;
}

Cell_Spline make_spline(std::vector<float> x, std::vector<float> y, float weight) {
  Cell_Spline s;
  s.x = std::move(x);
  s.y = std::move(y);
  s.y2.assign(s.x.size(), 0.0f);
  s.weight = weight;
  // A cell or bank without points keeps an empty spline, which grid_pass passes over.
  if (!s.x.empty()) math::Spline_Setup_Secant(s.x, s.y, static_cast<int>(s.x.size()), s.y2);
  return s;
}

}  // namespace

void Sum_Numors_Nx02_Nx13(std::span<const Powder_Numor_Type> numors, int n,
                          const std::vector<bool>& active, Powder_Numor_Type& summed,
                          const Detector_Calibration* calibration, std::vector<float>* variance) {
  Init_Powder_Numor(summed);
  Init_Err_Instrm();
  if (variance) variance->clear();
  if (n < 1) {
    Fail(" Number of Numors in the List was zero!");
    return;
  }
  std::vector<int> list;
  const int m = std::min<int>(n, static_cast<int>(numors.size()));
  for (int i = 0; i < m && i < static_cast<int>(active.size()); ++i)
    if (active[static_cast<std::size_t>(i)]) list.push_back(i);
  // Here summed stays in its default state and no error is set. Powder_Numors_to_Pattern refuses
  // an empty selection before it calls this function.
  if (list.empty()) return;
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(list.front())];
  for (int k : list)
    if (std::fabs(numors[static_cast<std::size_t>(k)].wavelength - first.wavelength) > 0.1f) {
      Fail("Impossible to add the numors selected. Not all Numors have the same Wavelength!");
      return;
    }
  // Counts are added by cell index, so numors that start at different angles would mix counts of
  // different 2theta. Each numor is compared with the first active one, not with its neighbour.
  for (int k : list)
    if (std::fabs(numors[static_cast<std::size_t>(k)].scan[0] - first.scan[0]) > 0.1f) {
      Fail("Impossible to add the numors selected. Not all Numors have the same initial Angle!");
      return;
    }
  // The first active numor sets the number of cells; the others may hold more, but not fewer.
  const int cells = first.n_pixels;
  for (int k : list) {
    const Powder_Numor_Type& numor = numors[static_cast<std::size_t>(k)];
    if (numor.counts.rows() < cells || numor.counts.cols() < 1) {
      Fail(" The counts of " + numor_name(numor) + " do not cover the " + std::to_string(cells) +
           " cells of the first active numor");
      return;
    }
  }
  if (calibration && !calibration_covers(*calibration, 1, cells, 0, first)) return;
  // The sum grows in a local copy and is moved out at the end, so a zero efficiency found halfway
  // leaves summed in its default state. The copy also brings the header values of the first numor.
  Powder_Numor_Type sum = first;
  sum.monitor = sum.time = 0;
  // Resizing fills the counts with zeros, without which the first numor would be counted twice.
  // Only column 0 is summed.
  sum.counts.resize(first.counts.rows(), first.counts.cols());
  std::vector<float> var(static_cast<std::size_t>(cells > 0 ? cells : 0), 0.0f);
  for (int k : list) {
    const Powder_Numor_Type& numor = numors[static_cast<std::size_t>(k)];
    sum.monitor += numor.monitor;
    sum.time += numor.time;
    for (int c = 0; c < cells; ++c) {
      float counts = numor.counts(c, 0);
      if (calibration) {
        // A cell marked inactive keeps zero counts and zero variance in the sum.
        if (!calibration->active(0, c)) continue;
        const float e = calibration->efficiencies(0, c);
        if (e == 0.0f) {
          zero_efficiency(c, numor);
          return;
        }
        // Raw counts have a variance equal to themselves, and dividing by e divides it by e
        // squared: 400 counts at e = 0.8 become 500 with variance 625. This must precede the
        // division of counts in the next statement.
        var[static_cast<std::size_t>(c)] += counts / (e * e);
        counts /= e;
      } else {
        var[static_cast<std::size_t>(c)] += counts;
      }
      sum.counts(c, 0) += counts;
    }
  }
  summed = std::move(sum);
  if (variance) *variance = std::move(var);
}

void Summed_Numor_to_Pattern(const Powder_Numor_Type& summed, Diffraction_Pattern& pattern,
                             std::optional<float> norm_value,
                             const Detector_Calibration* calibration, bool calib_positions,
                             bool calib_order, const std::vector<float>* variance) {
  // The reset comes first, so a refusal further down leaves an empty pattern and not that of an
  // earlier call.
  pattern = Diffraction_Pattern{};
  const int n = summed.n_pixels;
  if (n > 0 && summed.counts.rows() < n) {
    Fail(" The counts of " + numor_name(summed) + " do not cover its " + std::to_string(n) +
         " cells");
    return;
  }
  if (calibration) {
    const bool need_positions = calib_positions;
    // The positions are asked for only when they give the angles; for the cell order alone the
    // calibration may lack them.
    if (!calibration_covers(*calibration, 1, n, need_positions ? n : 0, summed)) return;
    if (calib_positions || calib_order) {
      // The entries are used below as 0-based indices into counts, positions and variances, so the
      // first n of them must lie between 0 and n - 1.
      const auto& order = Cell_Order;
      bool ok = static_cast<int>(order.size()) >= n;
      for (int i = 0; ok && i < n; ++i)
        ok = order[static_cast<std::size_t>(i)] >= 0 && order[static_cast<std::size_t>(i)] < n;
      if (!ok) {
        Fail(" The sorted cell order of the calibration does not cover the " + std::to_string(n) +
             " cells of " + numor_name(summed));
        return;
      }
    }
  }
  if (variance && static_cast<int>(variance->size()) < n) {
    Fail(" The variances do not cover the cells of " + numor_name(summed));
    return;
  }
  patterns::Allocate_Diffraction_Pattern(pattern, n);
  if (n <= 0 || pattern.x.size() != static_cast<std::size_t>(n)) return;
  const float start = summed.scan[0], step = summed.scan[1];
  const bool use_order = calibration && (calib_positions || calib_order);
  for (int i = 0; i < n; ++i) {
    const auto u = static_cast<std::size_t>(i);
    // Point i takes angle, counts and variance from the same cell. With calib_order alone the
    // sorted cells are laid on the regular grid instead: start 5, step 0.05 and i = 10 give 5.5.
    const int cell = use_order ? Cell_Order[u] : i;
    if (calibration && calib_positions)
      pattern.x[u] = calibration->positions[static_cast<std::size_t>(cell)] + start;
    else
      pattern.x[u] = start + static_cast<float>(i) * step;
    pattern.y[u] = summed.counts(cell, 0);
    // Without variances from the sum the counts serve as their own variance, which holds for raw
    // counts but not for counts corrected by efficiencies.
    pattern.sigma[u] = variance ? (*variance)[static_cast<std::size_t>(cell)] : pattern.y[u];
    pattern.n_contrib[u] = 1;
  }
  patterns::Set_Text(pattern.title, numor_title(summed), Diffraction_Pattern::title_length);
  pattern.kind = "neutrons_cw";
  pattern.scat_var = "2theta";
  patterns::Set_Text(pattern.instrument, summed.instrument, Diffraction_Pattern::instrument_length);
  pattern.x_min = start;
  pattern.x_max = pattern.x[static_cast<std::size_t>(n - 1)];
  pattern.step = step;
  pattern.monitor = summed.monitor;
  pattern.count_time = summed.time;
  pattern.t_sample = summed.temp_sample;
  pattern.t_setting = summed.temp_setpoint;
  pattern.conversion[0] = summed.wavelength;
  // Without a norm value the counts stay as they are and the numor's own monitor is recorded.
  if (!norm_value) {
    pattern.norm_monitor = summed.monitor;
  } else {
    float factor;
    const float v = *norm_value;
    // The sign chooses the reference: zero or positive is a monitor count, negative a counting
    // time. With monitor 50000 a norm of 100000 gives the factor 2; with a time of 120 s a norm of
    // -60 gives 0.5.
    if (v >= 0) {
      if (summed.monitor == 0.0f) {
        Fail(" The monitor of " + numor_name(summed) + " is zero: no normalisation");
        // The pattern stays filled but unscaled, so its limits are still set before the return;
        // the error state tells the caller.
        patterns::Set_Y_Limits(pattern);
        return;
      }
      factor = v / summed.monitor;
      pattern.norm_monitor = v;
    } else {
      if (summed.time == 0.0f) {
        Fail(" The counting time of " + numor_name(summed) + " is zero: no normalisation");
        patterns::Set_Y_Limits(pattern);
        return;
      }
      factor = std::fabs(v) / summed.time;
      pattern.norm_monitor = summed.monitor * factor;
    }
    for (int i = 0; i < n; ++i) {
      pattern.y[static_cast<std::size_t>(i)] *= factor;
      // A variance scales with the square of the factor: doubling the values makes it four times
      // as large.
      pattern.sigma[static_cast<std::size_t>(i)] *= factor * factor;
    }
  }
  patterns::Set_Y_Limits(pattern);
}

void Merge_Numors_Nx01(std::span<const Powder_Numor_Type> numors, int n,
                       const std::vector<bool>& active, Diffraction_Pattern& pattern,
                       std::optional<float> norm_value, const Detector_Calibration* calibration) {
  pattern = Diffraction_Pattern{};
  Init_Err_Instrm();
  std::vector<int> list;
  if (!active_positions(numors, n, active, list)) return;
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(list.front())];
  const int cells = numors[0].n_pixels;
  for (int k : list) {
    const Powder_Numor_Type& numor = numors[static_cast<std::size_t>(k)];
    // Row 1 supplies the frame's monitor and row 2 its angle, so three rows are needed besides a
    // column for each frame.
    if (numor.counts.rows() < cells || numor.counts.cols() < numor.n_frames ||
        numor.frame_values.rows() < 3 || numor.frame_values.cols() < numor.n_frames) {
      Fail(" The counts and frame values of " + numor_name(numor) + " do not cover " +
           std::to_string(cells) + " cells in " + std::to_string(numor.n_frames) + " frames");
      return;
    }
  }
  if (first.n_frames < 2) {
    Fail(" The first active " + numor_name(first) + " has fewer than two frames: no step");
    return;
  }
  // The grid takes its step from the first two frames of the first active numor: angles of 20.00
  // and 20.05 give 0.05. The absolute value allows either direction here, but falling angles are
  // refused later.
  const float step = std::fabs(first.frame_values(2, 0) - first.frame_values(2, 1));
  if (step == 0.0f) {
    Fail(" The first two frames of " + numor_name(first) + " have the same angle: no step");
    return;
  }
  if (calibration && !calibration_covers(*calibration, 1, cells, cells, first)) return;
  // By default the monitor of the first frame of the first active numor is the reference.
  const float norm = norm_value ? *norm_value : first.frame_values(1, 0);
  std::vector<Cell_Spline> splines;
  // The limits start reversed, so that the first angle used replaces both.
  float x_min = std::numeric_limits<float>::max(), x_max = -std::numeric_limits<float>::max();
  float time = 0;
  bool any = false;
  for (int k : list) {
    const Powder_Numor_Type& numor = numors[static_cast<std::size_t>(k)];
    time += numor.time;
    const int frames = numor.n_frames;
    for (int c = 0; c < cells; ++c) {
      float w = 1;
      // Without a calibration each cell lies 6 degrees below the one before it: cell 3 is shifted
      // by -18.
      float offset = -6.0f * static_cast<float>(c);
      if (calibration) {
        if (!calibration->active(0, c)) continue;
        const float e = calibration->efficiencies(0, c);
        if (e == 0.0f) {
          zero_efficiency(c, numor);
          return;
        }
        w = 1.0f / std::fabs(e);
        // Position 0 shifts all cells, and the later positions are taken relative to it: 1.0 and
        // -6.0 put cell 1 at -5.0, while cell 0 gets 1.0 once.
        offset = calibration->positions[0] +
                 (c > 0 ? calibration->positions[static_cast<std::size_t>(c)] : 0.0f);
      }
      std::vector<float> x(static_cast<std::size_t>(frames)), y(static_cast<std::size_t>(frames));
      for (int f = 0; f < frames; ++f) {
        const auto u = static_cast<std::size_t>(f);
        x[u] = numor.frame_values(2, f) + offset;
        y[u] = numor.counts(c, f);
        if (calibration) {
          // Each frame is scaled by its own monitor, so frames counted for different lengths
          // become comparable. Without a calibration the raw counts are kept.
          const float monitor = numor.frame_values(1, f);
          if (monitor == 0.0f) {
            Fail(" The monitor of frame " + std::to_string(f + 1) + " of " + numor_name(numor) +
                 " is zero: no normalisation");
            return;
          }
          // With 200 counts, e = 0.8, a frame monitor of 50000 and a norm of 100000 this gives
          // 500.
          y[u] = norm * numor.counts(c, f) / (calibration->efficiencies(0, c) * monitor);
        }
        x_min = std::min(x_min, x[u]);
        x_max = std::max(x_max, x[u]);
        any = true;
      }
      if (!increasing(x)) {
        Fail(" The frame angles of " + numor_name(numor) + " do not increase");
        return;
      }
      splines.push_back(make_spline(std::move(x), std::move(y), w));
    }
  }
  if (!allocate_grid(pattern, any, x_min, x_max, step)) return;
  // The fields must be set before grid_pass, which builds its angles from p.x_min and p.step.
  merged_fields(first, "Nx01", x_min, x_max, step, norm, time, pattern);
  grid_pass(pattern, splines, [](std::size_t, float, float&) { return true; });
}

void Merge_Numors_Nx05(std::span<const Powder_Numor_Type> numors, int n,
                       const std::vector<bool>& active, Diffraction_Pattern& pattern,
                       std::optional<float> norm_value, std::optional<int> bank,
                       const Detector_Calibration* calibration) {
  pattern = Diffraction_Pattern{};
  Init_Err_Instrm();
  std::vector<int> list;
  if (!active_positions(numors, n, active, list)) return;
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(list.front())];
  for (int k : list) {
    const Powder_Numor_Type& numor = numors[static_cast<std::size_t>(k)];
    // The counts hold cells in rows and banks in columns, and the scattering angle is read from
    // row 2 of the first frame.
    if (numor.counts.rows() < 64 || numor.counts.cols() < 9 || numor.frame_values.rows() < 3 ||
        numor.frame_values.cols() < 1) {
      Fail(" The counts of " + numor_name(numor) + " do not hold nine banks of 64 cells");
      return;
    }
    // Tested for the whole selection beforehand, because the scale of each numor divides by its
    // monitor.
    if (numor.monitor == 0.0f) {
      Fail(" The monitor of " + numor_name(numor) + " is zero: no normalisation");
      return;
    }
  }
  if (calibration && !calibration_covers(*calibration, 64, 9, 9, first)) return;
  const float norm = norm_value ? *norm_value : first.monitor;
  // Per numor and bank: the 64 cell angles, and the spline of the used cells.
  std::vector<Cell_Spline> splines;
  // These two lists run parallel to splines, so one index finds the spline, the cell angles and
  // the bank.
  std::vector<std::array<float, 64>> angles;
  std::vector<int> spline_bank;
  float x_min = std::numeric_limits<float>::max(), x_max = -std::numeric_limits<float>::max();
  float time = 0;
  bool any = false;
  for (int k : list) {
    const Powder_Numor_Type& numor = numors[static_cast<std::size_t>(k)];
    time += numor.time;
    const float theta = numor.frame_values(2, 0);
    const float scale = norm / numor.monitor;
    for (int b = 0; b < 9; ++b) {
      std::array<float, 64> angle{};
      std::vector<float> x, y;
      for (int m = 0; m < 64; ++m) {
        // Banks start 15 degrees apart and cells follow every 0.125: theta 10, bank 2 and cell 8
        // give 10 + 30 + 1 = 41. The angle is stored before an inactive cell is skipped, because
        // the later search needs all 64. A bank spans 7.875 degrees, so numors at other theta
        // values are needed to fill the gaps between banks.
        angle[static_cast<std::size_t>(m)] =
            theta + 15.0f * static_cast<float>(b) + 0.125f * static_cast<float>(m);
        if (calibration)
          angle[static_cast<std::size_t>(m)] += calibration->positions[static_cast<std::size_t>(b)];
        float value = scale * numor.counts(m, b);
        if (calibration) {
          if (!calibration->active(m, b)) continue;
          const float e = calibration->efficiencies(m, b);
          if (e == 0.0f) {
            zero_efficiency(m, numor);
            return;
          }
          value /= std::fabs(e);
        }
        x.push_back(angle[static_cast<std::size_t>(m)]);
        y.push_back(value);
        x_min = std::min(x_min, x.back());
        x_max = std::max(x_max, x.back());
        any = true;
      }
      // Scaled counts s N have the variance s s N, that is s times the value, so the scale itself
      // is the weight: 100 counts at scale 2 give 200 with variance 400. The entry is added even
      // for a bank without active cells, which keeps the three lists in step.
      splines.push_back(make_spline(std::move(x), std::move(y), scale));
      angles.push_back(angle);
      spline_bank.push_back(b);
    }
  }
  if (!allocate_grid(pattern, any, x_min, x_max, 0.125f)) return;
  merged_fields(first, "Nx05", x_min, x_max, 0.125f, norm, time, pattern);
  // Banks count from 1 for the caller. Choosing one leaves out the others' contributions, but the
  // grid still spans the range of all banks, and points outside the chosen one get no
  // contribution.
  grid_pass(pattern, splines, [&](std::size_t s, float x, float& w) {
    const int b = spline_bank[s];
    if (bank && *bank != b + 1) return false;
    if (!calibration) return true;
    const int j = math::Locate_Sorted(angles[s], 64, x);
    // The spline also runs across the gaps left by inactive cells; this test drops the points that
    // fall there. It must precede the division, since zero efficiencies were refused for active
    // cells only.
    if (!calibration->active(j, b)) return false;
    // The efficiency joins the scale in the weight: scale 2 and e = 0.8 give 2.5, so 100 counts
    // become 250 with variance 625.
    w = splines[s].weight / std::fabs(calibration->efficiencies(j, b));
    return true;
  });
}

void Powder_Numors_to_Pattern(std::span<const Powder_Numor_Type> numors, int n,
                              const std::vector<bool>& active, Diffraction_Pattern& pattern,
                              std::optional<float> norm_value, std::optional<int> bank,
                              const Detector_Calibration* calibration, bool calib_positions,
                              bool calib_order) {
  pattern = Diffraction_Pattern{};
  Init_Err_Instrm();
  std::vector<int> list;
  if (!active_positions(numors, n, active, list)) return;
  const Powder_Numor_Type& first = numors[static_cast<std::size_t>(list.front())];
  const Powder_Numor_Type& last = numors[static_cast<std::size_t>(list.back())];
  // The code is upper case and at most four characters long, so "nx13b" is treated as NX13. The
  // other active numors are not compared with it.
  const std::string name = support::Instrument_Code(first.instrument);
  if (name.empty()) {
    Fail(" The Instrument name for the first active numor was empty!");
    return;
  }
  if (name == "NX02" || name == "NX13") {
    Powder_Numor_Type summed;
    std::vector<float> variance;
    // The sum clears the error state and selects the active numors afresh, so its flag afterwards
    // speaks for the sum alone. Where both calibration options are set, the positions win and the
    // order option is passed as false.
    Sum_Numors_Nx02_Nx13(numors, n, active, summed, calibration, &variance);
    if (!Instrm_Error.flag)
      Summed_Numor_to_Pattern(summed, pattern, norm_value, calibration,
                              calibration && calib_positions,
                              calibration && calib_order && !calib_positions, &variance);
  } else if (name == "NX01") {
    Merge_Numors_Nx01(numors, n, active, pattern, norm_value, calibration);
  } else if (name == "NX05") {
    Merge_Numors_Nx05(numors, n, active, pattern, norm_value, bank, calibration);
  } else {
    Fail(" Not Implemented for the Powder Instrument name: " +
         std::string(text::Trim_Right(text::Adjust_Left(first.instrument))));
  }
  // The numors named are the first and last active ones in list order, not the smallest and
  // largest numbers. This part also runs after a failed sum or merge, so a title is no sign of
  // success; Instrm_Error is.
  const std::string closing =
      " Numors added from " + text::Write_I(first.numor, 7) + " to " + text::Write_I(last.numor, 7);
  // The text is cut at the field length, so a long title can lose part of this closing.
  patterns::Set_Text(pattern.title, std::string(text::Trim_Right(pattern.title)) + " " + closing,
                     Diffraction_Pattern::title_length);
}

}  // namespace orbelin::instrument
