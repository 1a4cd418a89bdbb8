/*
 * Looks after the storage of a pattern record and the small rules the readers share for texts,
 * limits and variances. Allocation sizes all seven arrays from n_points and sets their flags;
 * Set_Pattern_Mode later frees those a use does not need and clears the matching flags, so the
 * flags can be relied on only while arrays change through these routines. Failures here set
 * Pattern_Error alone and leave Pattern_Error_Where as it was, so a caller that wants a clean
 * state calls Init_Err_Pattern first.
 */
#include "orbelin/patterns/pattern.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace orbelin::patterns {

void Init_Err_Pattern() {
  Pattern_Error.clear();
  Pattern_Error_Where = {};
}

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern, int n) {
  pattern.n_points = n;
  Allocate_Diffraction_Pattern(pattern);
}

void Allocate_Diffraction_Pattern(Diffraction_Pattern& pattern) {
  const int n = pattern.n_points;
  // Tested before the cast to size_t, where a negative count would turn into a huge size.
  if (n <= 0) {
    Pattern_Error.set(" Attempt to allocate Diffraction_Pattern with 0-dimension ");
    return;
  }
  // At the limit of 20,000,000 points the arrays take 560,000,000 bytes.
  if (n > Max_Pattern_Points) {
    Pattern_Error.set(" Attempt to allocate Diffraction_Pattern with too many points");
    return;
  }
  const auto size = static_cast<std::size_t>(n);
  try {
    // New arrays first, so that a failure leaves the old ones in place.
    std::vector<float> x(size, 0.0f), y(size, 0.0f), sigma(size, 0.0f), ycalc(size, 0.0f),
        background(size, 0.0f);
    std::vector<int> status(size, 1), n_contrib(size, 0);
    // Swapping cannot fail, so the record never mixes old and new arrays; the old ones are freed
    // when the locals go out of scope.
    pattern.x.swap(x);
    pattern.y.swap(y);
    pattern.sigma.swap(sigma);
    pattern.ycalc.swap(ycalc);
    pattern.background.swap(background);
    pattern.status.swap(status);
    pattern.n_contrib.swap(n_contrib);
  } catch (const std::bad_alloc&) {
    Pattern_Error.set(" Error allocating the arrays of a Diffraction_Pattern of " + std::to_string(n) + " points (" +
                      std::to_string(Diffraction_Pattern_Bytes(n)) + " bytes)");
    return;
  }
  pattern.y_present = pattern.y_allocated = true;
  pattern.ycalc_present = pattern.ycalc_allocated = true;
  pattern.background_present = pattern.background_allocated = true;
  pattern.x_allocated = true;
  pattern.sigma_present = pattern.sigma_allocated = true;
  pattern.status_allocated = true;
}

namespace {

template <class T>
void release(std::vector<T>& v) {
  // clear() would keep the capacity; swapping with an empty temporary gives the memory back.
  std::vector<T>().swap(v);
}

void release_ycalc_background(Diffraction_Pattern& p) {
  release(p.ycalc);
  release(p.background);
  p.ycalc_present = p.ycalc_allocated = false;
  p.background_present = p.background_allocated = false;
}

void release_status(Diffraction_Pattern& p) {
  release(p.status);
  p.status_allocated = false;
}

}  // namespace

void Set_Pattern_Mode(Diffraction_Pattern& pattern, std::string_view mode) {
  const std::string m(text::Trim_Right(text::Upper_Case(mode)));
  if (m == "DATA") {
    release_ycalc_background(pattern);
    release_status(pattern);
    release(pattern.sigma);
    pattern.sigma_present = pattern.sigma_allocated = false;
  } else if (m == "DATAS") {
    release_ycalc_background(pattern);
    release_status(pattern);
  } else if (m == "RIETV") {
    release_status(pattern);
  } else if (m == "GRAPH") {
    release_ycalc_background(pattern);
  }
}

void Set_Text(std::string& text, std::string_view value, std::size_t length) {
  // Cut first and trimmed last, so a blank left at the cut goes too: "ab cd" at length 3 becomes
  // "ab".
  std::string taken(value.substr(0, std::min(length, value.size())));
  text::Tabs_As_Blanks(taken);
  text.assign(text::Trim_Right(taken));
}

void Set_Y_Limits(Diffraction_Pattern& pattern) {
  float lo = std::numeric_limits<float>::max();
  // The negated maximum, because min() of a float is the smallest positive value, not the lowest.
  float hi = -std::numeric_limits<float>::max();
  // Bounded by y's size as well, since n_points may be set while y is empty.
  const int n = std::min<int>(pattern.n_points, static_cast<int>(pattern.y.size()));
  for (int i = 0; i < n; ++i) {
    lo = std::min(lo, pattern.y[i]);
    hi = std::max(hi, pattern.y[i]);
  }
  pattern.y_min = lo;
  pattern.y_max = hi;
}

void Trim_Arrays(Diffraction_Pattern& pattern) {
  const auto n = static_cast<std::size_t>(std::max(pattern.n_points, 0));
  // Only shortens: a released array stays empty, and flags are not touched.
  auto cut = [n](auto& v) {
    if (v.size() > n) v.resize(n);
  };
  cut(pattern.x);
  cut(pattern.y);
  cut(pattern.sigma);
  cut(pattern.status);
  cut(pattern.ycalc);
  cut(pattern.background);
  cut(pattern.n_contrib);
}

float Variance_Floor(float v) { return v > 1.0e-5f ? v : 1.0f; }

float Count_Variance(float y) { return Variance_Floor(std::fabs(y)); }

// With the engine's rules 1e-6 gives 0, but 5e-6 passes that test and is raised to 1 by the floor.
float Stated_Variance(float v, bool engine) { return engine && v <= Unmeasured_Variance ? 0.0f : Variance_Floor(v); }

}  // namespace orbelin::patterns
