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
  n = std::min(n, static_cast<int>(numors.size()));
  if (n < 1) return fail(" Number of Numors in the List is zero!");
  std::vector<int> used;  // the active numors, in list order
  for (int i = 0; i < n && i < static_cast<int>(active.size()); ++i)
    if (active[static_cast<std::size_t>(i)]) used.push_back(i);
  if (used.empty()) return fail(" Number of active Numors in the List was zero!");
  for (int i : used) {
    const auto& r = numors[static_cast<std::size_t>(i)];
    if (r.n_frames < 1 || r.counts.rows() != Cells_Per_Frame || r.counts.cols() < r.n_frames ||
        r.frame_values.rows() < 4 || r.frame_values.cols() < r.n_frames)
      return fail(" Numor " + numor_text(r) +
                  " is not a numor of the two-dimensional detector (16384 cells a frame)");
  }

  // Efficiencies and active cells: those of the calibration, or 1 and all
  // active (nothing stays from an earlier call).
  std::vector<float> efficiency(Cells_Per_Frame, 1.0f);  // index t * 128 + c
  std::vector<char> on(Cells_Per_Frame, 1);
  if (calibration != nullptr) {
    const auto& cal = *calibration;
    if (cal.efficiencies.rows() != Image_Cells || cal.efficiencies.cols() != Image_Detectors ||
        cal.active.rows() != Image_Cells || cal.active.cols() != Image_Detectors ||
        static_cast<int>(cal.positions.size()) < Image_Detectors)
      return fail(" The calibration does not describe 128 detectors of 128 cells");
    for (int t = 0; t < Image_Detectors; ++t)
      for (int c = 0; c < Image_Cells; ++c) {
        const int k = t * Image_Cells + c;
        efficiency[static_cast<std::size_t>(k)] = cal.efficiencies(c, t);
        on[static_cast<std::size_t>(k)] = cal.active(c, t) ? 1 : 0;
        if (on[static_cast<std::size_t>(k)] && !(efficiency[static_cast<std::size_t>(k)] != 0.0f))
          return fail(" Zero efficiency of cell " + std::to_string(c + 1) + " of detector " +
                      std::to_string(t + 1) + " in the calibration: the cell cannot be corrected");
      }
  }

  // Within a frame, cell c of detector t is raw cell 128 t + c for even t
  // and 128 t + 127 - c for odd t (the two detectors of a pair are read out
  // in opposite directions); t and c from 0.
  const auto& first_active = numors[static_cast<std::size_t>(used[0])];
  const float M = monitor_norm ? *monitor_norm : first_active.frame_values(1, 0);
  int maxf = 0;
  for (int i : used) {
    const auto& r = numors[static_cast<std::size_t>(i)];
    float s = 0;
    for (int j = 0; j + 1 < r.n_frames; ++j) s += std::fabs(r.frame_values(3, j + 1) - r.frame_values(3, j));
    if (s > Detector_Spacing)
      return fail(
          " The number of frames and step for each frame are incompatible with this routine!");
    for (int f = 0; f < r.n_frames; ++f)
      if (!(r.frame_values(1, f) != 0.0f))
        return fail(" Zero monitor in frame " + std::to_string(f + 1) + " of numor " +
                    numor_text(r) + ": the frame cannot be normalised");
    maxf = std::max(maxf, r.n_frames);
  }
  const int npts = Image_Cells * maxf;

  // Detector angles of every frame: B[m][f * 128 + t].
  std::vector<std::vector<float>> B(used.size());
  float xmax = -std::numeric_limits<float>::max();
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
  const int istep = npts > 1 ? Nint(1000.0f * xmax / static_cast<float>(npts - 1)) : 0;
  if (istep <= 0)
    return fail(" The detector angles give no 2theta grid (largest angle " +
                orbelin::text::Write_F(xmax, 10, 3) + " degrees)");
  const float step = static_cast<float>(istep) * 0.001f;
  std::vector<float> X(static_cast<std::size_t>(npts));
  for (int i = 0; i < npts; ++i) X[static_cast<std::size_t>(i)] = static_cast<float>(50 + i * istep) * 0.001f;

  // The grid point of an angle b: 0 when b <= X(0), npts - 1 when b >=
  // X(npts - 1), else the i with X(i) < b <= X(i + 1) (the bisection of
  // Locate_Sorted_All, started from the point the equal steps give).
  const auto locate = [&](float b) {
    if (b <= X.front()) return 0;
    if (b >= X.back()) return npts - 1;
    const float guess = (b - X.front()) / step;
    int i = guess < 0.0f ? 0 : (guess > static_cast<float>(npts - 2) ? npts - 2 : static_cast<int>(guess));
    while (i + 1 < npts - 1 && X[static_cast<std::size_t>(i) + 1] < b) ++i;
    while (i > 0 && X[static_cast<std::size_t>(i)] >= b) --i;
    return i;
  };
  // The image C (cell fastest) and the contributions N of each grid angle.
  std::vector<float> C(static_cast<std::size_t>(npts) * Image_Cells, 0.0f);
  std::vector<int> N(static_cast<std::size_t>(npts), 0);
  std::vector<float> a_now(Image_Cells), a_prev(Image_Cells);
  for (std::size_t m = 0; m < used.size(); ++m) {
    const auto& r = numors[static_cast<std::size_t>(used[m])];
    for (int t = 0; t < Image_Detectors; ++t) {
      if (excluded[static_cast<std::size_t>(t)]) continue;
      const float* eff = &efficiency[static_cast<std::size_t>(t) * Image_Cells];
      const char* cell_on = &on[static_cast<std::size_t>(t) * Image_Cells];
      int n_on = 0;
      for (int c = 0; c < Image_Cells; ++c) n_on += cell_on[c];
      if (n_on == 0) continue;
      // The normalised intensities of the detector's cells in frame f (the
      // efficiency is 1 without a calibration).
      const auto frame_cells = [&](int f, std::vector<float>& a) {
        const float q = M / r.frame_values(1, f);
        const float* counts = instrument::Column(r.counts, f).data() + Image_Cells * t;
        float* out = a.data();
        if (t % 2 == 0) {
          if (calibration == nullptr)
            Scale_Cells(out, counts, q);
          else
            for (int c = 0; c < Image_Cells; ++c) out[c] = cell_on[c] ? counts[c] * q / eff[c] : 0.0f;
        } else {
          if (calibration == nullptr)
            Scale_Cells_Reversed(out, counts, q);
          else
            for (int c = 0; c < Image_Cells; ++c)
              out[c] = cell_on[c] ? counts[Image_Cells - 1 - c] * q / eff[c] : 0.0f;
        }
      };
      for (int f = 0; f < r.n_frames; ++f) {
        // The previous frame's intensities are the ones just formed.
        if (f > 0) a_prev.swap(a_now);
        frame_cells(f, a_now);
        const int g = std::max(f - 1, 0);
        const float b = B[m][static_cast<std::size_t>(f) * Image_Detectors + static_cast<std::size_t>(t)];
        const float bg = B[m][static_cast<std::size_t>(g) * Image_Detectors + static_cast<std::size_t>(t)];
        const int i = locate(b);
        const float d = b - bg;
        float* col = &C[static_cast<std::size_t>(i) * Image_Cells];
        const float* now = a_now.data();
        const float* prev = a_prev.data();
        if (std::fabs(d) > 0.1f) {
          const float w = (X[static_cast<std::size_t>(i)] - bg) / d;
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
        N[static_cast<std::size_t>(i)] += n_on;
      }
    }
  }

  // Normalisation to the number of active cells: C(c, i) w(i); the
  // variances take C(c, i) w(i) again (D of the image, kept as w).
  int a = 0;
  for (char v : on) a += v;
  std::vector<float> w(static_cast<std::size_t>(npts));
  for (int i = 0; i < npts; ++i) {
    w[static_cast<std::size_t>(i)] =
        static_cast<float>(a) / static_cast<float>(std::max(N[static_cast<std::size_t>(i)], 1));
    float* col = &C[static_cast<std::size_t>(i) * Image_Cells];
    for (int c = 0; c < Image_Cells; ++c) col[c] *= w[static_cast<std::size_t>(i)];
  }

  {
    // The image replaces an earlier one only once whole.
    orbelin::text::Replacing_File img(image_file);
    std::vector<int> values(C.size());
    for (std::size_t k = 0; k < C.size(); ++k) values[k] = Nint(C[k]);
    orbelin::text::binary::Put_Int32(img, Image_Cells);
    orbelin::text::binary::Put_Int32(img, npts);
    orbelin::text::binary::Put_Int32s(img, values);
    if (img.close() != orbelin::text::Replace_Outcome::Done)
      return fail(" Error writing the image file " + image_file + ": " + img.reason());
  }

  const auto& first = numors[0];
  patterns::Allocate_Diffraction_Pattern(pattern, npts - 1);
  pattern.kind = "neutron";
  pattern.scat_var = "2theta";
  pattern.instrument = "Nx03";
  patterns::Set_Text(pattern.title, first.title, patterns::Diffraction_Pattern::title_length);
  pattern.x_min = 0.05f;
  pattern.x_max = xmax;
  pattern.step = step;
  pattern.constant_step = true;
  pattern.monitor = first.frame_values.empty() ? 0.0f : first.frame_values(1, 0);
  pattern.t_sample = first.temp_sample;
  pattern.t_setting = first.temp_setpoint;
  pattern.conversion[0] = first.wavelength;
  pattern.y_present = pattern.sigma_present = true;
  for (int i = 0; i < npts - 1; ++i) pattern.x[static_cast<std::size_t>(i)] = X[static_cast<std::size_t>(i)];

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
    const float k = orbelin::math::Cos_Deg(X[static_cast<std::size_t>(i)]);
    for (int c = c_lo - 1; c < c_hi; ++c) {
      const float u = orbelin::math::Acos_Deg(vcos[c] * k);
      const int j = Nint((u - 0.05f) / step);  // 0-based point
      if (j < 0 || j > npts - 2) continue;
      const std::size_t at = static_cast<std::size_t>(i) * Image_Cells + static_cast<std::size_t>(c);
      pattern.y[static_cast<std::size_t>(j)] += C[at];
      pattern.sigma[static_cast<std::size_t>(j)] += C[at] * w[static_cast<std::size_t>(i)];
      pattern.n_contrib[static_cast<std::size_t>(j)] += 1;
    }
  }
  for (int j = 0; j < npts - 1; ++j) {
    const float r = static_cast<float>(std::max(pattern.n_contrib[static_cast<std::size_t>(j)], 1));
    pattern.y[static_cast<std::size_t>(j)] /= r;
    pattern.sigma[static_cast<std::size_t>(j)] /= r * r;
  }
  console << " => CPU-time for calculating and writing image and diff-pat: "
          << orbelin::text::Write_F(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 8, 2)
          << " seconds\n";
}

}  // namespace tools::praxet
