#include "engine/data/reflection_sort.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::data {

using run::Table2;

namespace {

// Moves slots first..first+n-1 of column p of the table by the index
// (slot first+k takes the one that stood at first+index[k]).
template <class T>
void reorder(Table2<T>& t, int p, int first, const std::vector<int>& index,
             std::vector<T>& buffer) {
  if (!t.allocated || t.rows == 0 || static_cast<std::size_t>(p) > t.cols ||
      static_cast<std::size_t>(first - 1) + index.size() > t.rows)
    return;
  T* column = t.data.data() + static_cast<std::size_t>(p - 1) * t.rows + (first - 1);
  const std::size_t n = index.size();
  buffer.assign(column, column + n);
  for (std::size_t k = 0; k < n; ++k) column[k] = buffer[static_cast<std::size_t>(index[k])];
}

void reorder_refs(run::Work_Arrays& A, int p, int first, const std::vector<int>& index,
                  std::vector<float>& buffer) {
  if (!A.REFS_allocated || A.refs_rows == 0) return;
  const std::size_t n = index.size();
  for (int c = 1; c <= 6; ++c) {
    float* column = &A.REFS_at(static_cast<std::size_t>(first), static_cast<std::size_t>(c),
                            static_cast<std::size_t>(p));
    buffer.assign(column, column + n);
    for (std::size_t k = 0; k < n; ++k) column[k] = buffer[static_cast<std::size_t>(index[k])];
  }
}

// The block of slots of the phase (or of all phases) of pattern p within
// the capacity: its first slot and its length.
std::pair<int, int> block_of(const run::Run_Context& rc, int p, int capacity, int phase) {
  const model::PCR_Model& m = rc.Model;
  int first = 1, n = 0;
  if (phase == Sort_All_Phases) {
    for (int k = 1; k <= m.Nph; ++k) n += m.phase_pattern(k, p).Reflection_Count;
  } else {
    for (int k = 1; k < phase; ++k) first += m.phase_pattern(k, p).Reflection_Count;
    n = m.phase_pattern(phase, p).Reflection_Count;
  }
  const int rows = static_cast<int>(rc.Arrays.refs_rows);
  return {first, std::min({n, capacity - first + 1, rows - first + 1})};
}

// The order of the n slots from `first`: a stable sort by position (the
// order the repeated odd-even exchange passes reach), not-a-number
// positions last; entry k the offset of the slot that comes k-th.
std::vector<int> position_order(const run::Run_Context& rc, int p, int first, int n) {
  std::vector<int> index(static_cast<std::size_t>(std::max(n, 0)));
  std::iota(index.begin(), index.end(), 0);
  if (n <= 1) return index;
  const float* key = &rc.Arrays.REFS(static_cast<std::size_t>(first), model::Refs_Column::Position, static_cast<std::size_t>(p));
  std::stable_sort(index.begin(), index.end(), [key](int a, int b) {
    const float ka = key[a], kb = key[b];
    if (std::isnan(kb)) return !std::isnan(ka);
    return ka < kb;
  });
  return index;
}

}  // namespace

std::vector<int> Sorted_Slots(const run::Run_Context& rc, int p) {
  const auto [first, n] = block_of(rc, p, rc.Dims.MaxREFLX, Sort_All_Phases);
  std::vector<int> order = position_order(rc, p, first, n);
  for (int& k : order) k += first;
  return order;
}

void Sort_Reflections(run::Run_Context& rc, int p, int capacity, int phase) {
  const auto [first, n] = block_of(rc, p, capacity, phase);
  if (n <= 1) return;
  run::Work_Arrays& A = rc.Arrays;
  const std::vector<int> index = position_order(rc, p, first, n);
  bool moved = false;
  for (int k = 0; k < n && !moved; ++k) moved = index[static_cast<std::size_t>(k)] != k;
  if (!moved) return;

  std::vector<int> ibuf;
  std::vector<float> fbuf;
  reorder(A.IREFS, p, first, index, ibuf);
  reorder_refs(A, p, first, index, fbuf);
  reorder(A.MLT, p, first, index, ibuf);
  reorder(A.IHKL, p, first, index, ibuf);
  reorder(A.ICOD, p, first, index, ibuf);
  reorder(A.SPEC_REF, p, first, index, ibuf);
  for (Table2<float>* t : {&A.GAM, &A.HALFL, &A.HALFG, &A.CCI, &A.GGI, &A.SL_I, &A.DL_I, &A.ALFI,
                           &A.BETI, &A.FF, &A.CORR, &A.ASFA, &A.BSFA, &A.FHASEN, &A.HKL_COEF, &A.MAG_F2})
    reorder(*t, p, first, index, fbuf);
}

}  // namespace engine::data
