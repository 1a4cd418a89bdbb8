// The cell builder and the reflection generators on cells and limits read
// from a line "a b c alpha beta gamma smin smax group": NaN, infinite and
// zero parameters, limits beyond any box, and the groups of a short list.
// Links: orbelin_reflections
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/crystal/cell.h"
#include "orbelin/reflections/reflection_generation.h"
#include "orbelin/symmetry/construction.h"

using namespace orbelin;

namespace {

const symmetry::Spg_Record& group(unsigned k) {
  static const std::vector<symmetry::Spg_Record> groups = [] {
    std::vector<symmetry::Spg_Record> g(4);
    const char* symbols[] = {"P 1", "F d -3 m", "P 63/m m c", "I a -3"};
    for (int i = 0; i < 4; ++i) symmetry::Set_SpaceGroup(symbols[i], g[i]);
    return g;
  }();
  return groups[k % groups.size()];
}

// Reads a number as strtof does, "nan" and "inf" included; 0 when none.
float number(std::istringstream& in) {
  std::string word;
  if (!(in >> word)) return 0.0f;
  return std::strtof(word.c_str(), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Vec3F lengths{}, angles{};
  for (float& v : lengths) v = number(in);
  for (float& v : angles) v = number(in);
  const float smin = number(in), smax = number(in);
  const float k = number(in);
  const unsigned which =
      std::isfinite(k) ? static_cast<unsigned>(std::fmod(std::fabs(k), 4.0f)) % 4u : 0u;

  crystal::Cell_Type cell;
  crystal::Build_Crystal_Cell(lengths, angles, cell);
  const bool finite = std::isfinite(lengths[0]) && std::isfinite(lengths[1]) &&
                      std::isfinite(lengths[2]) && std::isfinite(angles[0]) &&
                      std::isfinite(angles[1]) && std::isfinite(angles[2]);
  if (!finite && !crystal::Crystal_Metrics_Error.flag) std::abort();

  // The box the generators search up to the outer limit, counted as they
  // count it (0 when an axis has no index).  Small boxes are generated;
  // boxes beyond what a set can count must be refused at once; the ones
  // between are skipped, for the fuzzer is after refusals and overflows,
  // not after long loops over boxes the library accepts.
  auto box_of = [&cell](float outer) {
    double box = 1.0;
    for (int i = 0; i < 3; ++i) {
      const double m = std::round(2.0 * static_cast<double>(cell.Lengths[i]) * outer + 1.0);
      box *= m < 0.0 ? 0.0 : 2.0 * m + 1.0;
    }
    return box;
  };
  const bool valid =
      !crystal::Crystal_Metrics_Error.flag && std::isfinite(smin) && std::isfinite(smax);
  const double unique_box = box_of(std::max(smin, smax));  // limits taken in either order
  const double full_box = box_of(smax);
  const symmetry::Spg_Record& g = group(which);
  reflections::Init_Err_Reflections();
  reflections::Refl_Set set;
  int n = -1;
  if (!valid || unique_box <= 3.0e4) {
    std::vector<reflections::Hkl_Record> list(64);
    reflections::Generate_Hkl_List(cell, g, true, smin, smax, n, list);
    if (n < 0 || n > 64 || (!valid && n != 0)) std::abort();
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(list[static_cast<std::size_t>(i)].S)) std::abort();
  }
  if (!valid || full_box <= 3.0e4) {
    reflections::Generate_Refl_Set(cell, g, smin, smax, n, set);
    if (n < 0 || n != set.NRef || (!valid && n != 0)) std::abort();
    for (const auto& r : set.Ref)
      if (!std::isfinite(r.S)) std::abort();
  } else if (full_box > 2147483647.0) {
    reflections::Init_Err_Reflections();
    reflections::Generate_Refl_Set(cell, g, smin, smax, n, set);
    if (n != 0 || set.NRef != 0 || !reflections::Reflections_Error.flag) std::abort();
  }
  return 0;
}
