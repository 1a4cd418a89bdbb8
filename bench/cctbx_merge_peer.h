/*
 * Compiled to nothing unless QUORVANE_HAVE_CCTBX is defined, so a caller needs the same guard. The
 * function turns parallel lists into cctbx arrays, then maps, sorts and merges them in one timed
 * stretch where each step feeds the next.
 */
#pragma once
// cctbx's gaussian merging of observations (Debian libcctbx-dev), the C++
// work of miller.array.merge_equivalents(algorithm="gaussian"): map_to_asu,
// the stable sort by packed index, merge_equivalents_obs.  Returns the
// seconds of that work (the inputs are copied before the clock starts).
#ifdef QUORVANE_HAVE_CCTBX
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

#include <cctbx/miller/asu.h>
#include <cctbx/miller/index_span.h>
#include <cctbx/miller/merge_equivalents.h>
#include <cctbx/sgtbx/space_group_type.h>
#include <scitbx/array_family/selections.h>
#include <scitbx/array_family/shared.h>
#include <scitbx/array_family/sort.h>

namespace quorvane_bench {

// obs and sigma are read up to the length of hkl, with no check, so both must be at least that
// long.
inline double Cctbx_Merge_Seconds(const char* hall, const std::vector<std::array<int, 3>>& hkl,
                                  const std::vector<double>& obs, const std::vector<double>& sigma,
                                  bool anomalous = false) {
  scitbx::af::shared<cctbx::miller::index<>> indices;
  scitbx::af::shared<double> data, sigmas;
  for (std::size_t k = 0; k < hkl.size(); ++k) {
    indices.push_back(cctbx::miller::index<>(hkl[k][0], hkl[k][1], hkl[k][2]));
    data.push_back(obs[k]);
    sigmas.push_back(sigma[k]);
  }
  const cctbx::sgtbx::space_group_type type{cctbx::sgtbx::space_group(hall)};
  const auto t0 = std::chrono::steady_clock::now();
  // Built from iterators, this is a separate array: copying the shared object would share its
  // storage, and map_to_asu overwrites the indices in place.
  scitbx::af::shared<cctbx::miller::index<>> asu(indices.begin(), indices.end());
  cctbx::miller::map_to_asu(type, anomalous, asu.ref());
  const cctbx::miller::index_span span(asu.const_ref());
  // Equal indices pack to equal keys, so the sort makes equivalents adjacent, as the merging
  // needs.
  const scitbx::af::shared<std::size_t> perm = scitbx::af::sort_permutation(span.pack(asu.const_ref()).const_ref());
  const auto i = scitbx::af::select(asu.const_ref(), perm.const_ref());
  const auto d = scitbx::af::select(data.const_ref(), perm.const_ref());
  const auto s = scitbx::af::select(sigmas.const_ref(), perm.const_ref());
  cctbx::miller::merge_equivalents_obs<double> merged(i.const_ref(), d.const_ref(), s.const_ref());
  // Using the result before the clock is read keeps the merging from being optimised away.
  benchmark::DoNotOptimize(merged.r_int());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace quorvane_bench
#endif
