#include "orbelin/symmetry/positions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>

#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/lattice.h"

namespace orbelin::symmetry {

namespace {

Vec3F Image(const Sym_Operator& op, const Vec3F& x) {
  Vec3F y{};
  for (int i = 0; i < 3; ++i) {
    float s = op.Tr[i];
    for (int j = 0; j < 3; ++j) s += static_cast<float>(op.Rot[i][j]) * x[j];
    y[i] = s;
  }
  return y;
}

Vec3F Into_Cell(Vec3F v) {
  for (float& c : v) {
    const float u = c + 10.0f;
    c = u - std::trunc(u);
  }
  return v;
}

Vec3F Difference(const Vec3F& a, const Vec3F& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

std::string Letter_Of(const Spg_Record& spg) {
  return spg.Lattice_Letter.empty() ? std::string("P") : spg.Lattice_Letter;
}

// A lattice translation of the group's lattice `letter`.  A
// non-conventional lattice ("Z") is the group's own list of centring
// vectors, not the lattice some other group set last: a group built from
// operators that hold its (anti-)centring translations would otherwise count
// each site once per centring vector twice over.
bool Group_Lattice_Translation(const Vec3F& d, const Spg_Record& spg, const std::string& letter) {
  if (letter != "Z" || spg.Centring_Vectors.size() < 2) return Is_Lattice_Translation(d, letter);
  if (math::Integral_Vector(std::span<const float>(d))) return true;
  for (std::size_t k = 1; k < spg.Centring_Vectors.size(); ++k)
    if (math::Integral_Vector(std::span<const float>(Difference(spg.Centring_Vectors[k], d)))) return true;
  return false;
}

// The distinct positions of x modulo the lattice of `letter` (and of
// `second` when given).
void Distinct_Positions(const Vec3F& x, const Spg_Record& spg, const std::string& letter,
                        const std::string* second, std::vector<Vec3F>& xx, std::vector<int>* ptr) {
  xx.assign(1, x);
  if (ptr) ptr->assign(1, 1);
  for (int j = 1; j < spg.Multiplicity && j < static_cast<int>(spg.Sym_Op.size()); ++j) {
    const Vec3F y = Into_Cell(Image(spg.Sym_Op[j], x));
    bool repeat = false;
    for (const Vec3F& kept : xx) {
      const Vec3F d = Difference(kept, y);
      if (Group_Lattice_Translation(d, spg, letter) && (!second || Group_Lattice_Translation(d, spg, *second))) {
        repeat = true;
        break;
      }
    }
    if (repeat) continue;
    xx.push_back(y);
    if (ptr) ptr->push_back(j + 1);
  }
}

// How the distance of an image from a position is measured: the largest
// of the three components of their difference, or their sum.
enum class Distance_Kind { Largest_Component, Component_Sum };

// The lattice translation nearest to d (an integer vector plus one of the
// centring vectors, the null vector first) and how far d lies from it.
struct Nearest_Translation {
  Vec3F shift{};
  float distance = 0.0f;
};

Nearest_Translation Nearest_Lattice_Translation(const Vec3F& d, std::span<const Vec3F> centring, Distance_Kind kind) {
  const Vec3F null{0.0f, 0.0f, 0.0f};
  const std::size_t n = centring.empty() ? 1 : centring.size();
  Nearest_Translation best;
  for (std::size_t k = 0; k < n; ++k) {
    const Vec3F& c = centring.empty() ? null : centring[k];
    Nearest_Translation t;
    for (int i = 0; i < 3; ++i) {
      const float w = d[i] - c[i];
      const float r = std::round(w);
      t.shift[i] = r + c[i];
      const float e = std::fabs(w - r);
      t.distance = kind == Distance_Kind::Largest_Component ? std::max(t.distance, e) : t.distance + e;
    }
    if (k == 0 || t.distance < best.distance) best = t;
  }
  return best;
}

// Images closer than this to their position are the position: far above
// the rounding of single reals, far below the precision of any file.
constexpr float Fixed_Image_Distance = 2.0e-5f;

// The multiplicity of the site that x stands for when images of x within
// `tolerance` of it are taken as x itself.  Such images need not form a
// stabiliser (near a 3-fold axis one rotation's image may lie within the
// tolerance and the other's not), and counting images one by one would
// then give a number that no site has.  The operators within a distance
// of x, the largest distance first, are taken as the stabiliser of the point
// they would fix, the mean of their images: when that point is fixed by
// them all, the count is the group's order over the operators that fix it
// (a subgroup).  The least distance, 0, takes the identity alone, and x is
// what it is.
int Near_Site_Multiplicity(const Vec3F& x, const Spg_Record& spg, float tolerance, Distance_Kind kind) {
  if (spg.Multiplicity < 2) return std::max(1, spg.Num_Lattice);
  const int n = std::min(spg.Multiplicity, static_cast<int>(spg.Sym_Op.size()));
  const std::span<const Vec3F> centring(spg.Centring_Vectors);
  // Each image moved next to x by a lattice translation, and its distance.
  std::vector<Vec3F> image(static_cast<std::size_t>(n));
  std::vector<float> distance(static_cast<std::size_t>(n));
  std::vector<float> levels;
  for (int j = 0; j < n; ++j) {
    const Vec3F y = Image(spg.Sym_Op[j], x);
    const Nearest_Translation t = Nearest_Lattice_Translation(Difference(y, x), centring, kind);
    image[j] = Difference(y, t.shift);
    distance[j] = t.distance;
    if (t.distance <= tolerance) levels.push_back(t.distance);
  }
  std::sort(levels.begin(), levels.end(), std::greater<float>());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  const long long order = static_cast<long long>(n) * std::max(spg.Num_Lattice, 1);
  for (const float level : levels) {
    Vec3F p{0.0f, 0.0f, 0.0f};
    int m = 0;
    for (int j = 0; j < n; ++j)
      if (distance[j] <= level) {
        for (int i = 0; i < 3; ++i) p[i] += image[j][i];
        ++m;
      }
    for (float& c : p) c /= static_cast<float>(m);
    bool holds = true;
    long long fixing = 0;
    for (int j = 0; j < n && holds; ++j) {
      const bool fixes = Nearest_Lattice_Translation(Difference(Image(spg.Sym_Op[j], p), p), centring,
                                                     Distance_Kind::Largest_Component)
                             .distance <= Fixed_Image_Distance;
      if (fixes) ++fixing;
      if (distance[j] <= level && !fixes) holds = false;
    }
    if (holds && fixing > 0 && order % fixing == 0) return static_cast<int>(order / fixing);
  }
  return spg.Multiplicity;
}

}  // namespace

bool Near_Lattice_Translation(const Vec3F& d, std::span<const Vec3F> centring, float tolerance) {
  const Vec3F null{0.0f, 0.0f, 0.0f};
  const std::size_t n = centring.empty() ? 1 : centring.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vec3F& c = centring.empty() ? null : centring[k];
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float w = d[i] - c[i];
      sum += std::fabs(w - std::round(w));
    }
    if (sum <= tolerance) return true;
  }
  return false;
}

int Site_Multiplicity(const Vec3F& x, const Spg_Record& spg, float tolerance) {
  if (spg.Multiplicity < 2) return std::max(1, spg.Num_Lattice);
  std::vector<Vec3F> xx;
  if (tolerance <= 0.0f) {
    Distinct_Positions(x, spg, Letter_Of(spg), nullptr, xx, nullptr);
    return static_cast<int>(xx.size()) * spg.Num_Lattice;
  }
  return Near_Site_Multiplicity(x, spg, tolerance, Distance_Kind::Component_Sum);
}

int Written_Site_Multiplicity(const Vec3F& x, const Spg_Record& spg) {
  return Near_Site_Multiplicity(x, spg, Written_Site_Tolerance, Distance_Kind::Largest_Component);
}

float Site_Occupancy_Ratio(const Vec3F& x, const Spg_Record& spg) {
  if (spg.Multiplicity < 1) return 1.0f;
  return static_cast<float>(Site_Multiplicity(x, spg)) / static_cast<float>(spg.Multiplicity);
}

void Equivalent_Positions(const Vec3F& x, const Spg_Record& spg, int& n, std::vector<Vec3F>& xx,
                          std::vector<int>* ptr, bool lat, bool centred) {
  const std::string second = lat ? Letter_Of(spg) : std::string("P");
  Distinct_Positions(x, spg, Letter_Of(spg), &second, xx, ptr);
  n = static_cast<int>(xx.size());
  if (centred)
    for (Vec3F& p : xx)
      for (float& c : p)
        if (c >= 0.5f) c -= 1.0f;
}

void Site_Symmetry_Ops(const Vec3F& x, const Spg_Record& spg, int& n, std::vector<int>& idx,
                       std::vector<Vec3F>& tr) {
  idx.assign(1, 1);
  tr.assign(1, Vec3F{0.0f, 0.0f, 0.0f});
  n = 1;
  if (spg.Multiplicity <= 1) return;
  // Each operator needs one lattice shift s to map x onto itself, the whole
  // numbers nearest to x - (R x + t), however far x lies outside the cell;
  // they are listed by shift (s1 slowest, s3 fastest), then by operator.
  struct Found {
    Vec3I s;
    int op;
  };
  std::vector<Found> found;
  for (int j = 1; j < spg.Multiplicity && j < static_cast<int>(spg.Sym_Op.size()); ++j) {
    const Vec3F y = Image(spg.Sym_Op[static_cast<std::size_t>(j)], x);
    Vec3I s{};
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
      const float d = x[i] - y[i];
      if (!(std::fabs(d) < 1.0e6f)) {
        sum = 1.0f;
        break;
      }
      s[i] = static_cast<int>(std::nearbyint(d));
      sum += std::fabs(y[i] + static_cast<float>(s[i]) - x[i]);
    }
    if (sum > 4.0e-4f) continue;
    found.push_back({s, j + 1});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.s < b.s; });
  for (const Found& f : found) {
    idx.push_back(f.op);
    tr.push_back(
        {static_cast<float>(f.s[0]), static_cast<float>(f.s[1]), static_cast<float>(f.s[2])});
    ++n;
  }
}

void Equivalent_Positions_Ops(const Vec3F& x, const Spg_Record& spg, std::span<const int> ops,
                              int& n, std::vector<Vec3F>& xx, std::vector<int>& orb, bool p_only) {
  const std::string letter = p_only ? std::string("P") : Letter_Of(spg);
  Distinct_Positions(x, spg, letter, nullptr, xx, nullptr);
  n = static_cast<int>(xx.size());
  orb.assign(xx.size(), 0);
  int label = 1;
  for (int k = 0; k < n; ++k) {
    if (orb[k] != 0) continue;
    for (std::size_t f = 0; f < ops.size() && static_cast<int>(f) < spg.Multiplicity; ++f) {
      const int number = ops[f];
      if (number == 0) break;
      if (number < 1 || number > static_cast<int>(spg.Sym_Op.size())) continue;
      const Vec3F y = Into_Cell(Image(spg.Sym_Op[number - 1], xx[k]));
      for (int m = 0; m < n; ++m) {
        if (orb[m] != 0) continue;
        if (Is_Lattice_Translation(Difference(xx[m], y), letter)) {
          orb[m] = label;
          break;
        }
      }
    }
    ++label;
  }
}

}  // namespace orbelin::symmetry
