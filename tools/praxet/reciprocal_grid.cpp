/*
 * Turns the counts of a series of numors into a grid of mean counts over h, k and l and writes it
 * to disk. Reciprocal_Grid_Of_Numors drives the rest: it finds the range of the data, asks for a
 * box and its divisions, completes one Hkl_Grid, lets Bin_Numors fill its cells and passes it to
 * Write_Hkl_Grid. Pixel positions reach the binning through a callback, so it also runs with
 * another mapping than Scan_Pixel_Hkl. The UB matrix and the detector sizes come from shared
 * instrument state, which has to be set before the dialogue starts.
 */
#include "tools/praxet/reciprocal_grid.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "orbelin/instrument/area_detector.h"
#include "orbelin/instrument/current_instrument.h"
#include "orbelin/instrument/orientation_matrices.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/binary_records.h"
#include "orbelin/text/console_messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"

namespace tools::praxet {

namespace instrument = orbelin::instrument;
using orbelin::Vec3F;

namespace {

// Row i of ub_inv times z gives component i. With 10 on the diagonal and zeros elsewhere, z =
// (0.1, 0, 0) becomes (1, 0, 0).
Vec3F hkl_of(const Vec3F& z) {
  const auto& m = instrument::Current_UB.ub_inv;
  Vec3F h{};
  for (std::size_t i = 0; i < 3; ++i) h[i] = m[i][0] * z[0] + m[i][1] * z[1] + m[i][2] * z[2];
  return h;
}

// The fields are joined without a separator, so a value that fills its width touches the one
// before: width 8 with 3 decimals gives "-100.000-100.000".
std::string three(const std::array<float, 3>& v, int w, int d) {
  std::string s;
  for (float x : v) s += orbelin::text::Write_F(x, w, d);
  return s;
}

std::string free_list(const std::array<float, 3>& v) {
  std::ostringstream s;
  for (float x : v) s << "  " << x;
  return s.str();
}

}  // namespace

Vec3F Scan_Pixel_Hkl(int pv, int ph, int frame, const instrument::SXtal_Numor_Type& numor) {
  Vec3F z{};
  int code = 0;
  instrument::Get_Scan_Angles(pv, ph, frame, numor, z, code);
  return hkl_of(z);
}

// Needs lo, step and divisions set beforehand, with no step zero; hi is not read. Earlier values
// are replaced.
void Bin_Numors(std::span<const instrument::SXtal_Numor_Type> numors, int nh, int nv,
                const Pixel_Hkl& pixel_hkl, Hkl_Grid& g) {
  const int n1 = g.divisions[0], n2 = g.divisions[1], n3 = g.divisions[2];
  // Returns with g.values untouched; it also keeps a negative division from becoming a huge size
  // in the casts below.
  if (n1 < 1 || n2 < 1 || n3 < 1) return;
  const std::size_t cells = static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2) *
                            static_cast<std::size_t>(n3);
  g.values.assign(cells, 0.0f);
  std::vector<float> weight(cells, 0.0f);
  // For 10 x 10 x 10 cells, (1, 2, 3) lies at (3 * 10 + 2) * 10 + 1 = 321.
  const auto at = [&](int i1, int i2, int i3) {
    return (static_cast<std::size_t>(i3) * static_cast<std::size_t>(n2) + static_cast<std::size_t>(i2)) *
               static_cast<std::size_t>(n1) +
           static_cast<std::size_t>(i1);
  };
  for (const auto& r : numors) {
    for (int f = 0; f < r.n_frames && f < r.counts.cols(); ++f) {
      const auto counts = instrument::Column(r.counts, f);
      for (int ph = 0; ph < nh; ++ph)
        for (int pv = 0; pv < nv; ++pv) {
          const std::size_t k = static_cast<std::size_t>(ph) * static_cast<std::size_t>(nv) +
                                static_cast<std::size_t>(pv);
          // A frame may hold fewer counts than nh * nv; pixels without a count are left out of the
          // mean.
          if (k >= counts.size()) continue;
          const float count = std::trunc(counts[k]);
          const Vec3F h = pixel_hkl(pv, ph, f + 1, r);
          int idx[3];
          bool inside = true;
          for (int i = 0; i < 3; ++i) {
            // The floor puts values just under the box at -1, where a plain cast would give 0:
            // with lo 0.2 and step 0.09, h = 0.15 gives -0.56 and so -1. The limits are tested on
            // the float because converting an out-of-range float to int is undefined; a NaN fails
            // the test too.
            const float u = std::floor((h[static_cast<std::size_t>(i)] - g.lo[static_cast<std::size_t>(i)]) /
                                       g.step[static_cast<std::size_t>(i)]);
            inside = inside && u >= 0.0f && u < static_cast<float>(g.divisions[static_cast<std::size_t>(i)]);
            idx[i] = inside ? static_cast<int>(u) : 0;
          }
          if (!inside) continue;
          const std::size_t c = at(idx[0], idx[1], idx[2]);
          // A pixel with count 0 still weighs 1, so the result is a mean per pixel and not per
          // counted event.
          weight[c] += 1.0f;
          g.values[c] += count;
        }
    }
  }
  for (std::size_t c = 0; c < cells; ++c)
    if (weight[c] != 0.0f) g.values[c] /= weight[c];
  // Reading from a copy keeps a cell filled a moment ago from feeding its neighbour, so the result
  // does not depend on the loop order.
  weight = g.values;  // the copy the filling reads
  // The outer layer is skipped because its cells lack some of the six neighbours; with fewer than
  // three divisions on an axis nothing is filled. The test looks at the mean, so a cell whose
  // pixels all counted 0 is filled as well. The sum is divided by six even if neighbours are
  // empty: one neighbour of 12 gives 2.
  for (int i3 = 1; i3 + 1 < n3; ++i3)
    for (int i2 = 1; i2 + 1 < n2; ++i2)
      for (int i1 = 1; i1 + 1 < n1; ++i1)
        if (weight[at(i1, i2, i3)] < 0.001f)
          g.values[at(i1, i2, i3)] =
              (weight[at(i1 - 1, i2, i3)] + weight[at(i1 + 1, i2, i3)] + weight[at(i1, i2 - 1, i3)] +
               weight[at(i1, i2 + 1, i3)] + weight[at(i1, i2, i3 - 1)] + weight[at(i1, i2, i3 + 1)]) /
              6.0f;
}

bool Write_Hkl_Grid(const std::string& file, const std::array<float, 6>& rec, const Hkl_Grid& g,
                    std::string* reason) {
  orbelin::text::Replacing_File out(file);
  orbelin::text::binary::Put_Text(out, "Z_HKL Binary File", 80);
  for (int i = 0; i < 3; ++i) orbelin::text::binary::Put_Real32(out, 100.0f * rec[static_cast<std::size_t>(i)]);
  orbelin::text::binary::Put_Real32(out, rec[3]);
  orbelin::text::binary::Put_Real32(out, rec[4]);
  for (int d : g.divisions) orbelin::text::binary::Put_Int32(out, d);
  orbelin::text::binary::Put_Real32s(out, g.values);
  // The outcome is known once close returns, so the reason is fetched after it. On success *reason
  // is left alone.
  const bool done = out.close() == orbelin::text::Replace_Outcome::Done;
  if (!done && reason) *reason = out.reason();
  return done;
}

bool Reciprocal_Grid_Of_Numors(std::span<const instrument::SXtal_Numor_Type> numors, int n,
                               int& status, std::istream& in, std::ostream& out,
                               const std::string& folder) {
  // The limit keeps first() inside the span. With nothing to read the function returns before the
  // first question and leaves status unchanged.
  n = std::min(n, static_cast<int>(numors.size()));
  if (n < 1) return false;
  numors = numors.first(static_cast<std::size_t>(n));
  std::array<float, 6> direct{}, reciprocal{};
  instrument::Cell_from_UB(instrument::Current_UB.ub, nullptr, &direct, &reciprocal);
  out << " => Cell parameters: ";
  for (int i = 0; i < 3; ++i) out << orbelin::text::Write_F(direct[static_cast<std::size_t>(i)], 10, 4);
  for (int i = 3; i < 6; ++i) out << orbelin::text::Write_F(direct[static_cast<std::size_t>(i)], 8, 2);
  out << '\n';

  // The range of the data: the corners of every numor's frames.
  std::array<float, 3> hmin = numors[0].hkl_min, hmax = numors[0].hkl_max;
  const int nh = instrument::Detector_Params.nx, nv = instrument::Detector_Params.nz;
  // Takes the four detector corners at the first and last frame of each numor. The range starts
  // from the limits stored in the first numor and can only widen here.
  for (const auto& r : numors)
    for (int pv : {0, nv - 1})
      for (int ph : {0, nh - 1})
        for (int f : {1, r.n_frames}) {
          const Vec3F h = Scan_Pixel_Hkl(pv, ph, f, r);
          for (std::size_t i = 0; i < 3; ++i) {
            hmin[i] = std::min(hmin[i], h[i]);
            hmax[i] = std::max(hmax[i], h[i]);
          }
        }

  Hkl_Grid g;
  for (;;) {
    out << "\n => HKL range, hmin=(" << three(hmin, 8, 3) << ")   hmax=(" << three(hmax, 8, 3)
        << ")\n";
    int count = 0;
    out << " => Enter (h,k,l)min: " << std::flush;
    bool ok = orbelin::text::Read_List_Records(in, g.lo, count);
    if (!ok && in.eof()) break;
    status = ok ? 0 : 1;
    out << " => Enter (h,k,l)max: " << std::flush;
    ok = orbelin::text::Read_List_Records(in, g.hi, count);
    if (!ok && in.eof()) break;
    status = ok ? 0 : 1;
    bool outside = false, crossed = false;
    for (std::size_t i = 0; i < 3; ++i) {
      outside = outside || g.lo[i] < hmin[i] || g.lo[i] > hmax[i] || g.hi[i] < hmin[i] ||
                g.hi[i] > hmax[i];
      // Equal limits are refused too, since they would give a zero step and a division by zero in
      // the binning.
      crossed = crossed || g.lo[i] >= g.hi[i];
    }
    if (outside) {
      out << " => Warning! given hmin,hmax out of range!\n";
      continue;
    }
    if (crossed) {
      out << " => Warning! All hmin components have to be lower than hmax components!\n";
      continue;
    }
    for (;;) {
      out << " => Enter the number of divisions for h,k and l: " << std::flush;
      float v[3];
      if (!orbelin::text::Read_List_Records(in, v, count)) {
        out << (in.eof() ? " => End of input: no grid written\n"
                         : " => The number of divisions must be three integers: no grid written\n");
        return false;
      }
      bool integral = true;
      for (int i = 0; i < 3; ++i) {
        // The answers are read as reals so that 10.5 can be told from 10. The 2.0e9 limit keeps
        // the cast within int, and after one bad value the remaining divisions become 0.
        integral = integral && v[i] == std::floor(v[i]) && std::fabs(v[i]) < 2.0e9f;
        g.divisions[static_cast<std::size_t>(i)] = integral ? static_cast<int>(v[i]) : 0;
      }
      if (!integral) {
        out << " => The number of divisions must be three integers: no grid written\n";
        return false;
      }
      // Four bytes a cell, in long long because 4 * 1000 * 1000 * 1000 does not fit an int. 500 x
      // 500 x 500 gives exactly 500000000 and passes.
      const long long bytes = 4LL * g.divisions[0] * g.divisions[1] * g.divisions[2];
      if (bytes > 500000000LL) {
        out << " => Warning! More than 0.5 GigaBytes!, reduce the number of divisions ...\n";
        continue;
      }
      break;
    }
    std::array<float, 3> s{}, sa{};
    for (std::size_t i = 0; i < 3; ++i) {
      s[i] = (g.hi[i] - g.lo[i]) / static_cast<float>(g.divisions[i]);
      sa[i] = s[i] * reciprocal[i];
    }
    g.step = s;
    out << "    Number of divisions : " << g.divisions[0] << "  " << g.divisions[1] << "  "
        << g.divisions[2] << '\n';
    out << "        h-steps(r.l.u.) : " << free_list(s) << '\n';
    out << "      h-steps(1/angstr) : " << free_list(sa) << '\n';
    Bin_Numors(numors, nh, nv, Scan_Pixel_Hkl, g);
    // The span was cut to n above, so back() is the last numor binned. The folder is put in front
    // as it stands and must bring its own separator.
    const std::string name = "Z_hkl_" + orbelin::text::Write_I(numors.front().numor, 6, 6) + "_" +
                             orbelin::text::Write_I(numors.back().numor, 6, 6) + ".bin";
    if (std::string reason; !Write_Hkl_Grid(folder + name, reciprocal, g, &reason)) {
      orbelin::text::Console_Error_Message(out, "Cannot write the grid file " + name + ": " + reason);
      return false;
    }
    return true;
  }
  out << "\n => End of input: no grid written\n";
  return false;
}

}  // namespace tools::praxet
