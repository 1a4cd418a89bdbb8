#include "orbelin/geometry/neighbour_search.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "orbelin/geometry/vector3.h"

namespace orbelin::geometry {

namespace {

// Positions beyond this size (and non-finite ones) have no neighbours worth
// searching; leaving them out keeps the cell arithmetic in range and the
// rounding of a reduced position far below the slack of the first look.
constexpr float max_coordinate = 1.0e4f;
// The first look at an image takes its reduced position plus the shift of
// the grid cell, and lets through everything within these slacks of the box
// (in fractions) and of dmax (in angstrom); the images it lets through are
// then tested exactly.
constexpr float box_slack = 1.0e-3f;
constexpr float distance_slack = 1.0e-2f;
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
  return vector3::Norm(vector3::Times(orth, vector3::Minus(p, x0)));
}

Image_Search::Image_Search(float dmax, const crystal::Cell_Type& cell,
                           std::span<const symmetry::Sym_Operator> ops,
                           std::span<const Vec3F> centring, std::span<const Vec3F> positions)
    : dmax_(dmax), orth_(cell.Cr_Orth_cel) {
  centring_.assign(centring.begin(), centring.end());
  if (centring_.empty()) centring_.push_back(Vec3F{});
  const Vec3F& rec = cell.Rec_Lengths;
  for (int m = 0; m < 3; ++m) reach_[m] = static_cast<double>(dmax) * rec[m];
  // Nothing can be kept below 0.001 angstrom, or in a cell that is not built.
  if (!(dmax >= 0.001f) || !std::isfinite(dmax)) return;
  for (int m = 0; m < 3; ++m) {
    if (!(rec[m] > 0.0f) || !std::isfinite(rec[m])) return;
    spacing_[m] = 1.0f / rec[m];
  }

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
        im.c = centring_[l];
        for (int m = 0; m < 3; ++m) {
          const float u = y[m] + im.c[m];
          im.base[m] = std::floor(u);
          im.reduced[m] = u - im.base[m];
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
  const double target = std::max<double>(8.0, 4.0 * static_cast<double>(images_.size()));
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
  rx_.reserve(images_.size());
  ry_.reserve(images_.size());
  rz_.reserve(images_.size());
  for (const Image& im : images_) {
    rx_.push_back(im.reduced[0]);
    ry_.push_back(im.reduced[1]);
    rz_.push_back(im.reduced[2]);
  }
  for (int m = 0; m < 3; ++m) loose_[m] = static_cast<float>(reach_[m]) + box_slack;
  loose_dmax2_ = (dmax + distance_slack) * (dmax + distance_slack);
}

void Image_Search::Find(const Vec3F& x0, std::vector<Found_Image>& found) const {
  found.clear();
  if (images_.empty()) return;
  for (float v : x0)
    if (!(std::fabs(v) <= max_coordinate)) return;

  // The cells visited along each axis: their index in the grid and the
  // whole-cell shift of the periodic copy they stand for.
  std::array<std::vector<std::pair<int, float>>, 3> cells;
  for (int m = 0; m < 3; ++m) {
    const auto lo = static_cast<long long>(std::floor((x0[m] - reach_[m] - margin) * bins_[m]));
    const auto hi = static_cast<long long>(std::floor((x0[m] + reach_[m] + margin) * bins_[m]));
    for (long long b = lo; b <= hi; ++b) {
      const long long w = floor_div(b, bins_[m]);
      cells[m].push_back({static_cast<int>(b - w * bins_[m]), static_cast<float>(w)});
    }
  }
  for (const auto& [i3, w3] : cells[2]) {
    for (const auto& [i2, w2] : cells[1]) {
      for (const auto& [i1, w1] : cells[0]) {
        const std::size_t bin = (static_cast<std::size_t>(i3) * static_cast<std::size_t>(bins_[1]) +
                                 static_cast<std::size_t>(i2)) *
                                    static_cast<std::size_t>(bins_[0]) +
                                static_cast<std::size_t>(i1);
        const Vec3F w{w1, w2, w3};
        const Vec3F d0{w1 - x0[0], w2 - x0[1], w3 - x0[2]};
        for (int n = start_[bin]; n < start_[bin + 1]; ++n) {
          const auto sn = static_cast<std::size_t>(n);
          const float dx = rx_[sn] + d0[0];
          if (std::fabs(dx) > loose_[0]) continue;
          const float dy = ry_[sn] + d0[1];
          if (std::fabs(dy) > loose_[1]) continue;
          const float dz = rz_[sn] + d0[2];
          if (std::fabs(dz) > loose_[2]) continue;
          const Vec3F c = vector3::Times(orth_, {dx, dy, dz});
          if (vector3::Dot(c, c) > loose_dmax2_) continue;
          const Image& im = images_[sn];
          Found_Image f;
          bool inside = true;
          for (int m = 0; m < 3 && inside; ++m) {
            f.Shift[m] = w[m] - im.base[m];
            f.Trans[m] = f.Shift[m] + im.c[m];
            f.Pos[m] = im.y[m] + f.Trans[m];
            inside = std::fabs(f.Pos[m] - x0[m]) * spacing_[m] <= dmax_;
          }
          if (!inside) continue;
          f.Dist = Image_Distance(orth_, x0, f.Pos);
          if (!(f.Dist >= 0.001f && f.Dist <= dmax_)) continue;
          f.Atom = im.atom;
          f.Op = im.op;
          f.Centring = im.centring;
          found.push_back(f);
        }
      }
    }
  }

  // The order of the plain loops, then the filter of images met before.
  const auto key = [](const Found_Image& f) {
    return std::make_tuple(f.Atom, f.Op, f.Shift[0], f.Shift[1], f.Shift[2], f.Centring);
  };
  std::vector<Found_Image>& candidates = found;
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
