#include "tools/praxet/detector_image.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <limits>

#include "orbelin/math/tolerance.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/binary_records.h"
#include "orbelin/text/edit_descriptors.h"

namespace tools::praxet {

namespace instrument = orbelin::instrument;
namespace patterns = orbelin::patterns;
using orbelin::math::Nint;

namespace {

constexpr int Cells_Per_Frame = Image_Detectors * Image_Cells;
constexpr float Detector_Spacing = 1.25f;

void fail(const std::string& message) { instrument::Instrm_Error.set(message); }

std::string numor_text(const instrument::Powder_Numor_Type& r) {
  return orbelin::text::Write_I(r.numor, 6, 6);
}

// The sums of the image over the 128 cells of a detector (every cell active);
// the arrays do not overlap.
void Add_Cells(float* __restrict col, const float* __restrict now) {
  for (int c = 0; c < Image_Cells; ++c) col[c] += now[c];
}
void Add_Interpolated(float* __restrict col, const float* __restrict prev,
                      const float* __restrict now, float w) {
  for (int c = 0; c < Image_Cells; ++c) col[c] += prev[c] + w * (now[c] - prev[c]);
}
void Scale_Cells(float* __restrict out, const float* __restrict counts, float q) {
  for (int c = 0; c < Image_Cells; ++c) out[c] = counts[c] * q;
}
void Scale_Cells_Reversed(float* __restrict out, const float* __restrict counts, float q) {
  for (int c = 0; c < Image_Cells; ++c) out[c] = counts[Image_Cells - 1 - c] * q;
}

}  // namespace

bool Write_Calibration_Image(const instrument::Detector_Calibration& cal, const std::string& file,
                             std::string* reason) {
  orbelin::text::Replacing_File out(file);
  orbelin::text::binary::Put_Int32(out, Image_Cells);
  orbelin::text::binary::Put_Int32(out, Image_Detectors);
  for (int t = 0; t < Image_Detectors; ++t)
    for (int c = 0; c < Image_Cells; ++c) {
      const bool inside = c < cal.active.rows() && t < cal.active.cols();
      const bool on = inside && cal.active(c, t);
      orbelin::text::binary::Put_Int32(out, on ? Nint(1000.0f * cal.efficiencies(c, t)) : 0);
    }
  const bool done = out.close() == orbelin::text::Replace_Outcome::Done;
  if (!done && reason) *reason = out.reason();
  return done;
}

namespace {

// The active numors of the first n of the list, in list order, each a numor
// of this detector; false with Instrm_Error set when there is none or one
// is of another detector.
bool Select_Numors(std::span<const instrument::Powder_Numor_Type> numors, int n,
                   const std::vector<bool>& active, std::vector<int>& used) {
  n = std::min(n, static_cast<int>(numors.size()));
  if (n < 1) {
    fail(" Number of Numors in the List is zero!");
    return false;
  }
  for (int i = 0; i < n && i < static_cast<int>(active.size()); ++i)
    if (active[static_cast<std::size_t>(i)]) used.push_back(i);
  if (used.empty()) {
    fail(" Number of active Numors in the List was zero!");
    return false;
  }
  for (int i : used) {
    const auto& r = numors[static_cast<std::size_t>(i)];
    if (r.n_frames < 1 || r.counts.rows() != Cells_Per_Frame || r.counts.cols() < r.n_frames ||
        r.frame_values.rows() < 4 || r.frame_values.cols() < r.n_frames) {
      fail(" Numor " + numor_text(r) +
           " is not a numor of the two-dimensional detector (16384 cells a frame)");
      return false;
    }
  }
  return true;
}

// Efficiencies and active cells, index t * 128 + c: those of the
// calibration, or 1 and all active (nothing stays from an earlier call).
struct Cell_Corrections {
  std::vector<float> efficiency = std::vector<float>(Cells_Per_Frame, 1.0f);
  std::vector<char> on = std::vector<char>(Cells_Per_Frame, 1);
};

bool Read_Cell_Corrections(const instrument::Detector_Calibration* calibration,
                           Cell_Corrections& cells) {
  if (calibration == nullptr) return true;
  const auto& cal = *calibration;
  if (cal.efficiencies.rows() != Image_Cells || cal.efficiencies.cols() != Image_Detectors ||
      cal.active.rows() != Image_Cells || cal.active.cols() != Image_Detectors ||
      static_cast<int>(cal.positions.size()) < Image_Detectors) {
    fail(" The calibration does not describe 128 detectors of 128 cells");
    return false;
  }
  for (int t = 0; t < Image_Detectors; ++t)
    for (int c = 0; c < Image_Cells; ++c) {
      const int k = t * Image_Cells + c;
      cells.efficiency[static_cast<std::size_t>(k)] = cal.efficiencies(c, t);
      cells.on[static_cast<std::size_t>(k)] = cal.active(c, t) ? 1 : 0;
      if (cells.on[static_cast<std::size_t>(k)] &&
          !(cells.efficiency[static_cast<std::size_t>(k)] != 0.0f)) {
        fail(" Zero efficiency of cell " + std::to_string(c + 1) + " of detector " +
             std::to_string(t + 1) + " in the calibration: the cell cannot be corrected");
        return false;
      }
    }
  return true;
}

// The frames of the used numors: the bank moves by at most one detector
// spacing over a numor and no monitor is zero.  `maxf` receives the most
// frames of a numor.
bool Check_Frames(std::span<const instrument::Powder_Numor_Type> numors,
                  const std::vector<int>& used, int& maxf) {
  maxf = 0;
  for (int i : used) {
    const auto& r = numors[static_cast<std::size_t>(i)];
    float s = 0;
    for (int j = 0; j + 1 < r.n_frames; ++j) s += std::fabs(r.frame_values(3, j + 1) - r.frame_values(3, j));
    if (s > Detector_Spacing) {
      fail(" The number of frames and step for each frame are incompatible with this routine!");
      return false;
    }
    for (int f = 0; f < r.n_frames; ++f)
      if (!(r.frame_values(1, f) != 0.0f)) {
        fail(" Zero monitor in frame " + std::to_string(f + 1) + " of numor " + numor_text(r) +
             ": the frame cannot be normalised");
        return false;
      }
    maxf = std::max(maxf, r.n_frames);
  }
  return true;
}

// Detector angles of every frame of the used numors: B[m][f * 128 + t];
// `xmax` receives the largest.
std::vector<std::vector<float>> Detector_Angles(
    std::span<const instrument::Powder_Numor_Type> numors, const std::vector<int>& used,
    const instrument::Detector_Calibration* calibration, float& xmax) {
  std::vector<std::vector<float>> B(used.size());
  xmax = -std::numeric_limits<float>::max();
  for (std::size_t m = 0; m < used.size(); ++m) {
    const auto& r = numors[static_cast<std::size_t>(used[m])];
    B[m].resize(static_cast<std::size_t>(r.n_frames) * Image_Detectors);
    for (int f = 0; f < r.n_frames; ++f) {
      float* b = &B[m][static_cast<std::size_t>(f) * Image_Detectors];
      const float angle = r.frame_values(3, f);
      if (calibration == nullptr) {
        b[Image_Detectors - 1] = angle;
        for (int t = Image_Detectors - 2; t >= 0; --t) b[t] = b[t + 1] - Detector_Spacing;
      } else {
        for (int t = 0; t < Image_Detectors; ++t)
          b[t] = angle + calibration->positions[static_cast<std::size_t>(t)];
      }
      for (int t = 0; t < Image_Detectors; ++t) xmax = std::max(xmax, b[t]);
    }
  }
  return B;
}

// The common 2theta grid: npts angles X(i) = 0.05 + i step, the step a
// whole number of thousandths of a degree.
struct Angle_Grid {
  int npts = 0;
  float step = 0.0f;
  std::vector<float> X;

  // The grid point of an angle b: 0 when b <= X(0), npts - 1 when b >=
  // X(npts - 1), else the i with X(i) < b <= X(i + 1) (the bisection of
  // Locate_Sorted_All, started from the point the equal steps give).
  int locate(float b) const {
    if (b <= X.front()) return 0;
    if (b >= X.back()) return npts - 1;
    const float guess = (b - X.front()) / step;
    int i = guess < 0.0f ? 0 : (guess > static_cast<float>(npts - 2) ? npts - 2 : static_cast<int>(guess));
    while (i + 1 < npts - 1 && X[static_cast<std::size_t>(i) + 1] < b) ++i;
    while (i > 0 && X[static_cast<std::size_t>(i)] >= b) --i;
    return i;
  }
};

// The grid of npts points up to xmax; false with Instrm_Error set when the
// angles give no step.
bool Make_Angle_Grid(int npts, float xmax, Angle_Grid& grid) {
  const int istep = npts > 1 ? Nint(1000.0f * xmax / static_cast<float>(npts - 1)) : 0;
  if (istep <= 0) {
    fail(" The detector angles give no 2theta grid (largest angle " +
         orbelin::text::Write_F(xmax, 10, 3) + " degrees)");
    return false;
  }
  grid.npts = npts;
  grid.step = static_cast<float>(istep) * 0.001f;
  grid.X.resize(static_cast<std::size_t>(npts));
  for (int i = 0; i < npts; ++i) grid.X[static_cast<std::size_t>(i)] = static_cast<float>(50 + i * istep) * 0.001f;
  return true;
}

// The normalised intensities of the cells of detector t in frame f of a
// numor, in cell order (the efficiency is 1 without a calibration).  Within
// a frame, cell c of detector t is raw cell 128 t + c for even t and
// 128 t + 127 - c for odd t (the two detectors of a pair are read out in
// opposite directions); t and c from 0.
void Frame_Cells(const instrument::Powder_Numor_Type& r, int t, int f, float M, bool calibrated,
                 const float* eff, const char* cell_on, std::vector<float>& a) {
  const float q = M / r.frame_values(1, f);
  const float* counts = instrument::Column(r.counts, f).data() + Image_Cells * t;
  float* out = a.data();
  if (t % 2 == 0) {
    if (!calibrated)
      Scale_Cells(out, counts, q);
    else
      for (int c = 0; c < Image_Cells; ++c) out[c] = cell_on[c] ? counts[c] * q / eff[c] : 0.0f;
  } else {
    if (!calibrated)
      Scale_Cells_Reversed(out, counts, q);
    else
      for (int c = 0; c < Image_Cells; ++c)
        out[c] = cell_on[c] ? counts[Image_Cells - 1 - c] * q / eff[c] : 0.0f;
  }
}

// The image C (cell fastest) and the contributions N of each grid angle.
struct Image_Sums {
  std::vector<float> C;
  std::vector<int> N;
};

// Adds the frames of detector t of one numor (angles b, 128 a frame) to the
// image: each frame at the grid angle of its detector angle, interpolated
// from the previous frame when the detector moved by more than 0.1 degree.
void Add_Detector(const instrument::Powder_Numor_Type& r, int t, const std::vector<float>& b_frames,
                  const Cell_Corrections& cells, bool calibrated, float M, const Angle_Grid& grid,
                  Image_Sums& image, std::vector<float>& a_now, std::vector<float>& a_prev) {
  const float* eff = &cells.efficiency[static_cast<std::size_t>(t) * Image_Cells];
  const char* cell_on = &cells.on[static_cast<std::size_t>(t) * Image_Cells];
  int n_on = 0;
  for (int c = 0; c < Image_Cells; ++c) n_on += cell_on[c];
  if (n_on == 0) return;
  for (int f = 0; f < r.n_frames; ++f) {
    // The previous frame's intensities are the ones just formed.
    if (f > 0) a_prev.swap(a_now);
    Frame_Cells(r, t, f, M, calibrated, eff, cell_on, a_now);
    const int g = std::max(f - 1, 0);
    const float b = b_frames[static_cast<std::size_t>(f) * Image_Detectors + static_cast<std::size_t>(t)];
    const float bg = b_frames[static_cast<std::size_t>(g) * Image_Detectors + static_cast<std::size_t>(t)];
    const int i = grid.locate(b);
    const float d = b - bg;
    float* col = &image.C[static_cast<std::size_t>(i) * Image_Cells];
    const float* now = a_now.data();
    const float* prev = a_prev.data();
    if (std::fabs(d) > 0.1f) {
      const float w = (grid.X[static_cast<std::size_t>(i)] - bg) / d;
      if (n_on == Image_Cells)
        Add_Interpolated(col, prev, now, w);
      else
        for (int c = 0; c < Image_Cells; ++c)
          if (cell_on[c]) col[c] += prev[c] + w * (now[c] - prev[c]);
    } else if (n_on == Image_Cells) {
      Add_Cells(col, now);
    } else {
      for (int c = 0; c < Image_Cells; ++c)
        if (cell_on[c]) col[c] += now[c];
    }
    image.N[static_cast<std::size_t>(i)] += n_on;
  }
}

// Normalisation to the number of active cells: C(c, i) w(i); the
// variances take C(c, i) w(i) again (D of the image, kept as w).
std::vector<float> Normalise_Image(const Cell_Corrections& cells, int npts, Image_Sums& image) {
  int a = 0;
  for (char v : cells.on) a += v;
  std::vector<float> w(static_cast<std::size_t>(npts));
  for (int i = 0; i < npts; ++i) {
    w[static_cast<std::size_t>(i)] =
        static_cast<float>(a) / static_cast<float>(std::max(image.N[static_cast<std::size_t>(i)], 1));
    float* col = &image.C[static_cast<std::size_t>(i) * Image_Cells];
    for (int c = 0; c < Image_Cells; ++c) col[c] *= w[static_cast<std::size_t>(i)];
  }
  return w;
}

// The image file: 128, npts, then NINT of every cell, cell fastest; it
// replaces an earlier one only once whole.
bool Write_Image(const std::string& image_file, const std::vector<float>& C, int npts) {
  orbelin::text::Replacing_File img(image_file);
  std::vector<int> values(C.size());
  for (std::size_t k = 0; k < C.size(); ++k) values[k] = Nint(C[k]);
  orbelin::text::binary::Put_Int32(img, Image_Cells);
  orbelin::text::binary::Put_Int32(img, npts);
  orbelin::text::binary::Put_Int32s(img, values);
  if (img.close() != orbelin::text::Replace_Outcome::Done) {
    fail(" Error writing the image file " + image_file + ": " + img.reason());
    return false;
  }
  return true;
}

// The pattern's points and the data of its head, from the first numor of
// the list.
void Start_Pattern(const instrument::Powder_Numor_Type& first, const Angle_Grid& grid, float xmax,
                   patterns::Diffraction_Pattern& pattern) {
  patterns::Allocate_Diffraction_Pattern(pattern, grid.npts - 1);
  pattern.kind = "neutron";
  pattern.scat_var = "2theta";
  pattern.instrument = "Nx03";
  patterns::Set_Text(pattern.title, first.title, patterns::Diffraction_Pattern::title_length);
  pattern.x_min = 0.05f;
  pattern.x_max = xmax;
  pattern.step = grid.step;
  pattern.constant_step = true;
  pattern.monitor = first.frame_values.empty() ? 0.0f : first.frame_values(1, 0);
  pattern.t_sample = first.temp_sample;
  pattern.t_setting = first.temp_setpoint;
  pattern.conversion[0] = first.wavelength;
  pattern.y_present = pattern.sigma_present = true;
  for (int i = 0; i < grid.npts - 1; ++i) pattern.x[static_cast<std::size_t>(i)] = grid.X[static_cast<std::size_t>(i)];
}

// The pattern of the central band of cells (`percentage` of the 128), each
// cell's 2theta corrected for its elevation, averaged over the
// contributions of every point.
void Integrate_Band(const Image_Sums& image, const std::vector<float>& w, const Angle_Grid& grid,
                    std::optional<float> percentage, patterns::Diffraction_Pattern& pattern,
                    std::ostream& console) {
  const int npts = grid.npts;
  const float step = grid.step;
  // The vertical band and the cosines of the cells' elevations.
  const int ncell = std::clamp(Nint((percentage ? *percentage : 100.0f) * 0.64f), 1, 64);
  const int c_lo = 65 - ncell, c_hi = 64 + ncell;  // cell numbers from 1
  float vcos[Image_Cells];
  for (int c = 0; c < Image_Cells; ++c) {
    const float z = static_cast<float>(c) * 2.3622048f - 150.0f;
    vcos[c] = std::cos(std::atan2(z, 1500.0f));
  }
  console << " => Vertical Integration between cells: " << orbelin::text::Write_I(c_lo, 4)
          << orbelin::text::Write_I(c_hi, 4) << '\n';
  for (int i = 0; i < npts - 1; ++i) {
    const float k = orbelin::math::Cos_Deg(grid.X[static_cast<std::size_t>(i)]);
    for (int c = c_lo - 1; c < c_hi; ++c) {
      const float u = orbelin::math::Acos_Deg(vcos[c] * k);
      const int j = Nint((u - 0.05f) / step);  // 0-based point
      if (j < 0 || j > npts - 2) continue;
      const std::size_t at = static_cast<std::size_t>(i) * Image_Cells + static_cast<std::size_t>(c);
      pattern.y[static_cast<std::size_t>(j)] += image.C[at];
      pattern.sigma[static_cast<std::size_t>(j)] += image.C[at] * w[static_cast<std::size_t>(i)];
      pattern.n_contrib[static_cast<std::size_t>(j)] += 1;
    }
  }
  for (int j = 0; j < npts - 1; ++j) {
    const float r = static_cast<float>(std::max(pattern.n_contrib[static_cast<std::size_t>(j)], 1));
    pattern.y[static_cast<std::size_t>(j)] /= r;
    pattern.sigma[static_cast<std::size_t>(j)] /= r * r;
  }
}

}  // namespace

void Detector_Image_Integration(std::span<const instrument::Powder_Numor_Type> numors, int n,
                                const std::vector<bool>& active,
                                const std::array<bool, Image_Detectors>& excluded,
                                patterns::Diffraction_Pattern& pattern,
                                std::optional<float> monitor_norm,
                                std::optional<float> percentage,
                                const instrument::Detector_Calibration* calibration,
                                const std::string& image_file, std::ostream& console) {
  pattern = patterns::Diffraction_Pattern{};
  const std::clock_t start = std::clock();
  instrument::Init_Err_Instrm();
  std::vector<int> used;  // the active numors, in list order
  if (!Select_Numors(numors, n, active, used)) return;
  Cell_Corrections cells;
  if (!Read_Cell_Corrections(calibration, cells)) return;

  const auto& first_active = numors[static_cast<std::size_t>(used[0])];
  const float M = monitor_norm ? *monitor_norm : first_active.frame_values(1, 0);
  int maxf = 0;
  if (!Check_Frames(numors, used, maxf)) return;
  const int npts = Image_Cells * maxf;

  float xmax = 0.0f;
  const std::vector<std::vector<float>> B = Detector_Angles(numors, used, calibration, xmax);
  Angle_Grid grid;
  if (!Make_Angle_Grid(npts, xmax, grid)) return;

  Image_Sums image;
  image.C.assign(static_cast<std::size_t>(npts) * Image_Cells, 0.0f);
  image.N.assign(static_cast<std::size_t>(npts), 0);
  std::vector<float> a_now(Image_Cells), a_prev(Image_Cells);
  for (std::size_t m = 0; m < used.size(); ++m) {
    const auto& r = numors[static_cast<std::size_t>(used[m])];
    for (int t = 0; t < Image_Detectors; ++t)
      if (!excluded[static_cast<std::size_t>(t)])
        Add_Detector(r, t, B[m], cells, calibration != nullptr, M, grid, image, a_now, a_prev);
  }
  const std::vector<float> w = Normalise_Image(cells, npts, image);
  if (!Write_Image(image_file, image.C, npts)) return;

  Start_Pattern(numors[0], grid, xmax, pattern);
  Integrate_Band(image, w, grid, percentage, pattern, console);
  console << " => CPU-time for calculating and writing image and diff-pat: "
          << orbelin::text::Write_F(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 8, 2)
          << " seconds\n";
}

}  // namespace tools::praxet
