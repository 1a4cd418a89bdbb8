#include "orbelin/reflections/reflection_generation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "orbelin/math/algebra3d.h"
#include "orbelin/math/sorting.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reciprocal_asu.h"
#include "orbelin/reflections/reflection_conditions.h"

namespace orbelin::reflections {

namespace {

struct Box {
  Vec3I lo{}, hi{};
};

// The largest index of the search box along each axis.  Kept far inside the
// integer range so that the loops over the box cannot overflow.
constexpr float kMaxBoxIndex = 1.0e8f;
Vec3I Box_Max(const Cell_Type& cell, float smax) {
  Vec3I m{};
  for (int i = 0; i < 3; ++i)
    m[i] = math::Nint(std::min(2.0f * cell.Lengths[i] * smax + 1.0f, kMaxBoxIndex));
  return m;
}

// Why a list cannot be generated, or empty: a cell that is not a cell (a
// parameter that is not finite, a length or volume of zero, a matrix the cell
// builder could not invert and so reported: the values every S of the list
// would be formed from), limits that are not finite, or a box too large to
// search.
std::string Refusal(const Cell_Type& cell, float smin, float smax) {
  bool usable = std::isfinite(cell.Volume) && cell.Volume > 0.0f &&
                std::fabs(math::Det3_R(cell.Cr_Orth_cel)) >= 1.0e-20f &&
                (cell.Cartesian_Frame == 'C' || std::fabs(math::Det3_R(cell.BL_M)) >= 1.0e-20f);
  for (int i = 0; i < 3; ++i) {
    usable = usable && std::isfinite(cell.Lengths[i]) && cell.Lengths[i] > 0.0f &&
             std::isfinite(cell.Angles[i]) && std::isfinite(cell.Rec_Lengths[i]) &&
             cell.Rec_Lengths[i] > 0.0f;
  }
  if (!usable) return " Reflections not generated: bad cell parameters";
  if (!std::isfinite(smin) || !std::isfinite(smax))
    return " Reflections not generated: the limits are not finite numbers";
  for (int i = 0; i < 3; ++i)
    if (!(2.0f * cell.Lengths[i] * smax + 1.0f < kMaxBoxIndex))
      return " Reflections not generated: the box of indices is too large";
  return {};
}

// Limits as given, before they are ordered (min and max of a NaN pick the
// other number); a NaN refused in Reflections_Error.
bool Finite_Limits(float a, float b) {
  if (std::isfinite(a) && std::isfinite(b)) return true;
  Reflections_Error.set(" Reflections not generated: the limits are not finite numbers");
  return false;
}

// Refusal, reported in Reflections_Error; true when the list can be made.
bool Can_Generate(const Cell_Type& cell, float smin, float smax) {
  const std::string why = Refusal(cell, smin, smax);
  if (why.empty()) return true;
  Reflections_Error.set(why);
  return false;
}

// Lower bounds of the search of the unique generators, by group number.
Vec3I Unique_Lower_Bounds(const Spg_Record& spg, const Vec3I& m) {
  const int n = spg.Number;
  // A group without a standard number gets its asymmetric-unit test from its
  // Laue class, and the representatives of some classes (-31m, the classes
  // on rhombohedral axes, a two-fold off the cell axes) have l < 0: the
  // whole range of l is searched.  The test keeps one member of each set of
  // equivalents wherever the search runs.
  if (n < 1 || n > 230) return {-m[0], -m[1], -m[2]};
  if (n <= 2) return {-m[0], -m[1], 0};
  if (n <= 15) {
    if (Monoclinic_Unique_Axis(spg) == 'a') return {0, -m[1], 0};
    return {-m[0], 0, 0};
  }
  // On rhombohedral axes the representatives have h >= 0 only.
  if (n >= 143 && n <= 167 && Rhombohedral_Axes(spg)) return {0, -m[1], -m[2]};
  if (n >= 143 && n <= 148) return {0, -m[1], 0};
  if (Trigonal_31m_Group(n)) return {0, 0, -m[2]};
  return {0, 0, 0};
}

// The unique list in search order, at most capacity records, each handed to
// keep (which stores it where the caller wants it).
template <class Keep>
void Unique_Search(const Cell_Type& cell, const Spg_Record& spg, bool friedel, float smin,
                   float smax, std::size_t capacity, Keep keep) {
  if (capacity == 0 || !Can_Generate(cell, smin, smax)) return;
  const Vec3I m = Box_Max(cell, smax);
  const Vec3I lo = Unique_Lower_Bounds(spg, m);
  const Asym_Unit_Rule rule = Asym_Unit_Rule_Of(spg);
  const Absence_Test absent(spg);
  std::size_t kept = 0;
  // (2 s)^2 of h from the reciprocal metric, to pass over the points far
  // outside the shell before sin(theta)/lambda itself is formed; the margin
  // keeps every point whose s the exact test below decides.
  const Mat3F& g = cell.GR;
  const double qmax = 4.0 * static_cast<double>(smax) * smax * (1.0 + 1.0e-5) + 1.0e-12;
  const double qmin = 4.0 * static_cast<double>(smin) * smin * (1.0 - 1.0e-5);
  for (int h = lo[0]; h <= m[0]; ++h)
    for (int k = lo[1]; k <= m[1]; ++k)
      for (int l = lo[2]; l <= m[2]; ++l) {
        const Vec3I hkl{h, k, l};
        if (h == 0 && k == 0 && l == 0) continue;
        const double x = h, y = k, z = l;
        const double q = x * x * g[0][0] + y * y * g[1][1] + z * z * g[2][2] +
                         2.0 * (x * y * g[0][1] + x * z * g[0][2] + y * z * g[1][2]);
        if (q > qmax || q < qmin) continue;
        const float s = Hkl_Sin_Theta_Lambda_Int(hkl, cell);
        if (!(s >= smin && s <= smax)) continue;
        // The cheap test of the asymmetric unit first: most points fail it,
        // and the absence test runs over every operator.
        if (!Equal3(Asym_Unit_Test(hkl, rule, spg), hkl)) continue;
        if (absent(hkl)) continue;
        keep(Hkl_Record{hkl, Hkl_Mult(hkl, spg, friedel), s});
        if (++kept == capacity) return;
      }
}

// sin(theta)/lambda limits of the sorted generators; false when d-spacing
// limits are not both positive.
bool S_Limits(float limit1, float limit2, std::string_view code, float& smin, float& smax) {
  const float lo = std::min(limit1, limit2);
  const float hi = std::max(limit1, limit2);
  if (!code.empty() && (code[0] == 'r' || code[0] == 'R')) {
    if (!(lo > 0.0f)) return false;
    smin = 1.0f / (2.0f * hi);
    smax = 1.0f / (2.0f * lo);
  } else {
    smin = lo;
    smax = hi;
  }
  return true;
}

std::vector<Hkl_Record> Sorted_Unique(const Cell_Type& cell, const Spg_Record& spg, bool friedel,
                                      float limit1, float limit2, std::string_view code,
                                      std::size_t capacity, bool no_sort) {
  float smin = 0.0f, smax = 0.0f;
  if (!Finite_Limits(limit1, limit2) || !S_Limits(limit1, limit2, code, smin, smax)) return {};
  std::vector<Hkl_Record> found;
  Unique_Search(cell, spg, friedel, smin, smax, capacity,
                [&found](const Hkl_Record& r) { found.push_back(r); });
  if (no_sort || found.size() < 2) return found;
  const int count = static_cast<int>(found.size());
  std::vector<float> keys(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) keys[i] = found[i].S;
  std::vector<int> index(found.size());
  math::Sort_Index_R(keys, count, index);
  std::vector<Hkl_Record> sorted;
  sorted.reserve(found.size());
  for (int i : index) sorted.push_back(found[static_cast<std::size_t>(i)]);
  return sorted;
}

bool Is_Permutation(const Vec3I& order) {
  Vec3I sorted = order;
  std::sort(sorted.begin(), sorted.end());
  return sorted == Vec3I{1, 2, 3};
}

// The full list in search order, at most capacity records.
std::vector<Hkl_Record> Full_Search(const Cell_Type& cell, const Spg_Record& spg, float smin,
                                    float smax, std::size_t capacity,
                                    const std::optional<Vec3I>& order,
                                    const std::optional<std::array<int, 6>>& limits) {
  std::vector<Hkl_Record> out;
  if (capacity == 0 || !Can_Generate(cell, smin, smax)) return out;
  const Vec3I m = Box_Max(cell, smax);
  Box box{{-m[0], -m[1], -m[2]}, m};
  if (limits) {
    box.lo = {(*limits)[0], (*limits)[1], (*limits)[2]};
    box.hi = {(*limits)[3], (*limits)[4], (*limits)[5]};
  }
  // A text that is not a permutation of 1 2 3 cannot name the loops; the
  // default order is used then.
  const Vec3I ord = (order && Is_Permutation(*order)) ? *order : Vec3I{3, 2, 1};
  const int inner = ord[0] - 1, middle = ord[1] - 1, outer = ord[2] - 1;
  const Absence_Test absent(spg);
  Vec3I hkl{};
  for (int a = box.lo[outer]; a <= box.hi[outer]; ++a) {
    hkl[outer] = a;
    for (int b = box.lo[middle]; b <= box.hi[middle]; ++b) {
      hkl[middle] = b;
      for (int c = box.lo[inner]; c <= box.hi[inner]; ++c) {
        hkl[inner] = c;
        if (hkl == Vec3I{0, 0, 0}) continue;
        const float s = Hkl_Sin_Theta_Lambda_Int(hkl, cell);
        if (!(s >= smin && s <= smax)) continue;
        if (absent(hkl)) continue;
        out.push_back({hkl, Hkl_Mult(hkl, spg, false), s});
        if (out.size() == capacity) return out;
      }
    }
  }
  return out;
}

void Fill_Set(Refl_Set& set, const std::vector<Hkl_Record>& found) {
  Allocate_Refl_Set(set, static_cast<int>(found.size()));
  for (std::size_t i = 0; i < found.size(); ++i) {
    set.Ref[i].H = found[i].H;
    set.Ref[i].Mult = found[i].Mult;
    set.Ref[i].S = found[i].S;
  }
}

}  // namespace

int Estimate_Reflection_Count(float smax, float v, std::optional<float> smin,
                              std::optional<int> mult) {
  float t = ((8.0f * smax) * smax) * smax * 1.05f;
  if (smin) t -= 8.0f * *smin * *smin * *smin;
  // A count beyond the integer range is given as the largest integer.
  const double count =
      std::trunc(static_cast<double>(t) * 4.0 * std::numbers::pi * static_cast<double>(v) / 3.0);
  const double limit = static_cast<double>(std::numeric_limits<int>::max());
  double n = std::isnan(count) ? 0.0 : std::clamp(count, -limit, limit);
  if (mult) n = std::trunc(2.0 * n / static_cast<double>(std::max(*mult, 1)));
  return static_cast<int>(std::clamp(n, -limit, limit));
}

void Generate_Hkl_List(const Cell_Type& cell, const Spg_Record& spg, bool friedel, float s1,
                       float s2, int& n, std::span<Hkl_Record> list) {
  n = 0;
  if (!Finite_Limits(s1, s2)) return;
  // Written straight into the caller's list.
  Unique_Search(cell, spg, friedel, std::min(s1, s2), std::max(s1, s2), list.size(),
                [&](const Hkl_Record& r) { list[static_cast<std::size_t>(n++)] = r; });
}

void Generate_Hkl_Sorted(const Cell_Type& cell, const Spg_Record& spg, bool friedel, float limit1,
                         float limit2, std::string_view code, int& n, std::span<Hkl_Record> list,
                         bool no_sort) {
  const std::vector<Hkl_Record> found =
      Sorted_Unique(cell, spg, friedel, limit1, limit2, code, list.size(), no_sort);
  std::copy(found.begin(), found.end(), list.begin());
  n = static_cast<int>(found.size());
}

void Generate_Refl_Array_Sorted(const Cell_Type& cell, const Spg_Record& spg, bool friedel,
                                float limit1, float limit2, std::string_view code, int& n,
                                std::span<Refl_Record> list, bool no_sort) {
  const std::vector<Hkl_Record> found =
      Sorted_Unique(cell, spg, friedel, limit1, limit2, code, list.size(), no_sort);
  for (std::size_t i = 0; i < found.size(); ++i) {
    list[i].H = found[i].H;
    list[i].Mult = found[i].Mult;
    list[i].S = found[i].S;
  }
  n = static_cast<int>(found.size());
}

void Generate_Refl_Set_Sorted(const Cell_Type& cell, const Spg_Record& spg, bool friedel,
                              float limit1, float limit2, std::string_view code, int& n,
                              Refl_Set& set, bool no_sort) {
  const std::size_t capacity = n < 1 ? 0 : static_cast<std::size_t>(n);
  Allocate_Refl_Set(set);
  const std::vector<Hkl_Record> found =
      Sorted_Unique(cell, spg, friedel, limit1, limit2, code, capacity, no_sort);
  Fill_Set(set, found);
  n = set.NRef;
}

void Generate_Hkl_All(const Cell_Type& cell, const Spg_Record& spg, float smin, float smax, int& n,
                      std::span<Hkl_Record> list, std::optional<Vec3I> order,
                      std::optional<std::array<int, 6>> limits) {
  const std::vector<Hkl_Record> found =
      Full_Search(cell, spg, smin, smax, list.size(), order, limits);
  std::copy(found.begin(), found.end(), list.begin());
  n = static_cast<int>(found.size());
}

void Generate_Refl_Set(const Cell_Type& cell, const Spg_Record& spg, float smin, float smax, int& n,
                       Refl_Set& set, std::optional<Vec3I> order,
                       std::optional<std::array<int, 6>> limits) {
  Allocate_Refl_Set(set);
  n = 0;
  if (!Can_Generate(cell, smin, smax)) return;
  // The box holds at most (2m + 1)³ reflections, counted in 64 bits; a set
  // counts them in an int.
  const Vec3I m = Box_Max(cell, smax);
  // Each factor is below 2e8 + 2: checked after every product, the count
  // cannot overflow either.
  long long box = 1;
  for (int i = 0; i < 3 && box <= std::numeric_limits<int>::max(); ++i)
    box *= std::max(2LL * m[i] + 1, 0LL);
  if (box > std::numeric_limits<int>::max()) {
    Reflections_Error.set(" Reflections not generated: the box of indices holds more than " +
                          std::to_string(std::numeric_limits<int>::max()) + " points");
    return;
  }
  const std::size_t capacity = box > 0 ? static_cast<std::size_t>(box) : 0;
  Fill_Set(set, Full_Search(cell, spg, smin, smax, capacity, order, limits));
  n = set.NRef;
}

}  // namespace orbelin::reflections
