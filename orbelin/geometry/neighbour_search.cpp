#include "orbelin/geometry/neighbour_search.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "orbelin/math/algebra3d.h"

namespace orbelin::geometry {

namespace {

// Positions beyond this size (and non-finite ones) have no neighbours worth
// searching; leaving them out keeps the cell arithmetic in range.
constexpr float max_coordinate = 1.0e6f;
// Slack of the grid cells visited around the box, in fractions of the cell:
// far above the rounding of reduced coordinates.
constexpr double margin = 1.0e-4;

long long floor_div(long long a, long long n) {
  long long q = a / n;
  if (a % n != 0 && a < 0) --q;
  return q;
}

}  // namespace

float Image_Distance(const Mat3F& orth, const Vec3F& x0, const Vec3F& p) {
  const Vec3F c = math::Matrix_Vector_R(orth, {p[0] - x0[0], p[1] - x0[1], p[2] - x0[2]});
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

Image_Search::Image_Search(float dmax, const crystal::Cell_Type& cell,
                           std::span<const symmetry::Sym_Operator> ops,
                           std::span<const Vec3F> centring, std::span<const Vec3F> positions)
    : dmax_(dmax), orth_(cell.Cr_Orth_cel), rec_(cell.Rec_Lengths) {
  centring_.assign(centring.begin(), centring.end());
  if (centring_.empty()) centring_.push_back(Vec3F{});
  for (int m = 0; m < 3; ++m) reach_[m] = static_cast<double>(dmax) * rec_[m];
  // Nothing can be kept below 0.001 angstrom, or in a cell that is not built.
  if (!(dmax >= 0.001f) || !std::isfinite(dmax)) return;
  for (int m = 0; m < 3; ++m)
    if (!(rec_[m] > 0.0f) || !std::isfinite(rec_[m])) return;

  images_.reserve(positions.size() * ops.size() * centring_.size());
  for (std::size_t k = 0; k < positions.size(); ++k) {
    for (std::size_t j = 0; j < ops.size(); ++j) {
      const Vec3F y = symmetry::Apply_Sym_Op(ops[j], positions[k]);
      bool usable = true;
      for (float v : y) usable = usable && std::fabs(v) <= max_coordinate;
      if (!usable) continue;
      for (std::size_t l = 0; l < centring_.size(); ++l) {
        Image im{};
        im.y = y;
        for (int m = 0; m < 3; ++m) {
          const float u = y[m] + centring_[l][m];
          im.base[m] = static_cast<int>(std::floor(u));
          im.reduced[m] = u - static_cast<float>(im.base[m]);
        }
        im.atom = static_cast<int>(k);
        im.op = static_cast<int>(j) + 1;
        im.centring = static_cast<int>(l);
        images_.push_back(im);
      }
    }
  }

  // Grid cells about as thick as the search reach, so that a search visits
  // about three of them along each axis; never many more cells than images.
  const double target = std::max<double>(8.0, 2.0 * static_cast<double>(images_.size()));
  for (int m = 0; m < 3; ++m)
    bins_[m] = static_cast<int>(std::clamp(std::floor(1.0 / reach_[m]), 1.0, 1024.0));
  while (static_cast<double>(bins_[0]) * bins_[1] * bins_[2] > target) {
    const int m = static_cast<int>(std::max_element(bins_.begin(), bins_.end()) - bins_.begin());
    bins_[m] = std::max(1, bins_[m] * 4 / 5);
  }

  const auto bin_of = [&](const Image& im) {
    int b = 0;
    for (int m = 2; m >= 0; --m) {
      const int i = std::clamp(static_cast<int>(im.reduced[m] * static_cast<float>(bins_[m])), 0,
                               bins_[m] - 1);
      b = b * bins_[m] + i;
    }
    return b;
  };
  const int nbins = bins_[0] * bins_[1] * bins_[2];
  start_.assign(static_cast<std::size_t>(nbins) + 1, 0);
  for (const Image& im : images_) ++start_[static_cast<std::size_t>(bin_of(im)) + 1];
  for (int b = 0; b < nbins; ++b) start_[b + 1] += start_[b];
  std::vector<Image> sorted(images_.size());
  std::vector<int> fill(start_.begin(), start_.end() - 1);
  for (const Image& im : images_) sorted[static_cast<std::size_t>(fill[bin_of(im)]++)] = im;
  images_ = std::move(sorted);
}

void Image_Search::Find(const Vec3F& x0, std::vector<Found_Image>& found) const {
  found.clear();
  if (images_.empty()) return;
  for (float v : x0)
    if (!(std::fabs(v) <= max_coordinate)) return;

  std::array<long long, 3> lo{}, hi{};
  for (int m = 0; m < 3; ++m) {
    lo[m] = static_cast<long long>(std::floor((x0[m] - reach_[m] - margin) * bins_[m]));
    hi[m] = static_cast<long long>(std::floor((x0[m] + reach_[m] + margin) * bins_[m]));
  }
  std::vector<Found_Image>& candidates = found;
  for (long long b3 = lo[2]; b3 <= hi[2]; ++b3) {
    const long long w3 = floor_div(b3, bins_[2]);
    const long long i3 = b3 - w3 * bins_[2];
    for (long long b2 = lo[1]; b2 <= hi[1]; ++b2) {
      const long long w2 = floor_div(b2, bins_[1]);
      const long long i2 = b2 - w2 * bins_[1];
      for (long long b1 = lo[0]; b1 <= hi[0]; ++b1) {
        const long long w1 = floor_div(b1, bins_[0]);
        const long long i1 = b1 - w1 * bins_[0];
        const long long bin = (i3 * bins_[1] + i2) * bins_[0] + i1;
        const std::array<long long, 3> w{w1, w2, w3};
        for (int n = start_[bin]; n < start_[bin + 1]; ++n) {
          const Image& im = images_[static_cast<std::size_t>(n)];
          Found_Image f;
          bool inside = true;
          for (int m = 0; m < 3 && inside; ++m) {
            f.Shift[m] = static_cast<float>(w[m] - im.base[m]);
            f.Trans[m] = f.Shift[m] + centring_[static_cast<std::size_t>(im.centring)][m];
            f.Pos[m] = im.y[m] + f.Trans[m];
            inside = std::fabs(f.Pos[m] - x0[m]) / rec_[m] <= dmax_;
          }
          if (!inside) continue;
          f.Dist = Image_Distance(orth_, x0, f.Pos);
          if (!(f.Dist >= 0.001f && f.Dist <= dmax_)) continue;
          f.Atom = im.atom;
          f.Op = im.op;
          f.Centring = im.centring;
          candidates.push_back(f);
        }
      }
    }
  }

  // The order of the plain loops, then the filter of images met before.
  const auto key = [](const Found_Image& f) {
    return std::make_tuple(f.Atom, f.Op, f.Shift[0], f.Shift[1], f.Shift[2], f.Centring);
  };
  std::sort(candidates.begin(), candidates.end(),
            [&](const Found_Image& a, const Found_Image& b) { return key(a) < key(b); });
  std::size_t kept = 0, first_of_atom = 0;
  for (std::size_t n = 0; n < candidates.size(); ++n) {
    const Found_Image f = candidates[n];
    if (kept == 0 || candidates[kept - 1].Atom != f.Atom) first_of_atom = kept;
    const auto near = [&](const Vec3F& q) {
      return std::fabs(q[0] - f.Pos[0]) + std::fabs(q[1] - f.Pos[1]) + std::fabs(q[2] - f.Pos[2]) <=
             0.001f;
    };
    bool repeat = near(x0);
    for (std::size_t q = first_of_atom; q < kept && !repeat; ++q) repeat = near(candidates[q].Pos);
    if (!repeat) candidates[kept++] = f;
  }
  candidates.resize(kept);
}

std::vector<Found_Image> Neighbour_Search(const Vec3F& x0, float dmax,
                                          const crystal::Cell_Type& cell,
                                          const symmetry::Spg_Record& group,
                                          std::span<const Vec3F> positions, int operator_count) {
  const std::size_t n =
      std::min(group.Sym_Op.size(), static_cast<std::size_t>(std::max(operator_count, 0)));
  const Image_Search search(dmax, cell, std::span(group.Sym_Op).first(n), group.Centring_Vectors,
                            positions);
  std::vector<Found_Image> found;
  search.Find(x0, found);
  return found;
}

}  // namespace orbelin::geometry
