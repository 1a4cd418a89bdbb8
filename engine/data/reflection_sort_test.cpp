/*
 * Checks the slot sort against an independent, slower sort written here. Each test stamps the
 * per-reflection arrays of pattern 1 with values derived from the slot number, so that after
 * Sort_Reflections the contents of a slot tell which slot they came from. The first test sorts a
 * middle phase's block and compares it with the reference order; the second sorts the slots of two
 * phases as one block against a hand-written order.
 */
#include "engine/data/reflection_sort.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/data/data_fixture_test.h"

namespace engine::data {
namespace {

// The odd-even transposition sort of the index array by key, as the
// reference order: pairs (1,2), (3,4), ... then (2,3), (4,5), ..., exchanged
// when key(second) - key(first) < 0, until a pass exchanges nothing.
std::vector<int> odd_even_order(const std::vector<float>& key) {
  const int n = static_cast<int>(key.size());
  std::vector<int> idx(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) idx[static_cast<std::size_t>(i)] = i;
  bool exchanged = true;
  // A pass does both pairings, so one without an exchange proves that all neighbours are in order
  // and ends the loop; the bound n + 2 is more than the n half-passes this sort can need.
  for (int pass = 0; pass < n + 2 && exchanged; ++pass) {
    exchanged = false;
    for (int start : {0, 1})
      for (int i = start; i + 1 < n; i += 2) {
        auto& a = idx[static_cast<std::size_t>(i)];
        auto& b = idx[static_cast<std::size_t>(i + 1)];
        // The strict test leaves equal keys where they are, and since only neighbours are
        // exchanged, equal keys keep their original order, as in the stable sort under test.
        if (key[static_cast<std::size_t>(b)] - key[static_cast<std::size_t>(a)] < 0.0f) {
          std::swap(a, b);
          exchanged = true;
        }
      }
  }
  return idx;
}

// Fills slots first..first+n-1 with a distinct value in every array, the
// positions from `key`.
void fill(run::Work_Arrays& A, int first, const std::vector<float>& key) {
  for (std::size_t i = 0; i < key.size(); ++i) {
    const std::size_t r = static_cast<std::size_t>(first) + i;
    const float v = static_cast<float>(r);
    A.IREFS(r, 1) = static_cast<int>(r) + 1000;
    // Column 2 takes the position because the sort reads its key there; the other columns encode
    // slot and column, so slot 7, column 3 holds 7 + 0.3.
    for (std::size_t c = 1; c <= 6; ++c) A.REFS_at(r, c, 1) = c == 2 ? key[i] : v + 0.1f * c;
    A.MLT(r, 1) = static_cast<int>(r) + 2000;
    A.IHKL(r, 1) = static_cast<int>(r) + 3000;
    A.ICOD(r, 1) = static_cast<int>(r) + 4000;
    A.SPEC_REF(r, 1) = static_cast<int>(r) + 5000;
    int k = 0;
    for (auto* t : {&A.GAM, &A.HALFL, &A.HALFG, &A.CCI, &A.GGI, &A.SL_I, &A.DL_I, &A.ALFI, &A.BETI,
                    &A.FF, &A.CORR, &A.ASFA, &A.BSFA, &A.FHASEN, &A.HKL_COEF}) {
      ++k;
      if (t->rows >= r) (*t)(r, 1) = v + 0.01f * static_cast<float>(k);  // HKL_COEF when sized
    }
  }
}

TEST(SortReflections, EqualsTheOddEvenSortAndMovesEveryArray) {
  std::mt19937 gen(17);
  std::uniform_int_distribution<int> coarse(0, 40);  // many equal positions
  const int n = 300;
  std::vector<std::vector<float>> blocks(3);
  // Three inputs: many ties, already increasing (Sort_Reflections returns before moving anything)
  // and strictly decreasing, where the first and last slots trade places.
  for (int i = 0; i < n; ++i) {
    blocks[0].push_back(static_cast<float>(coarse(gen)) * 0.5f);
    blocks[1].push_back(static_cast<float>(i) * 0.1f);
    blocks[2].push_back(static_cast<float>(n - i) * 0.1f);
  }
  for (const auto& key : blocks) {
    testing::Data_Job job(1, 3);
    auto& A = job.rc.Arrays;
    // coeff(hkl) of the shift model, sized like FHASEN as the set-up makes it.
    A.HKL_COEF.rows = A.FHASEN.rows;
    A.HKL_COEF.cols = A.FHASEN.cols;
    A.HKL_COEF.data.assign(A.FHASEN.data.size(), 0.0f);
    // The sort passes over a table that is not allocated or has no rows, so without this sizing
    // HKL_COEF would not be moved and its check below would fail.
    A.HKL_COEF.allocated = true;
    // Phase 2's block between those of phases 1 and 3.
    job.m.phase_pattern(1, 1).Reflection_Count = 5;
    // With counts 5, 300 and 4, phase 1 has slots 1..5, phase 2 slots 6..305 and phase 3 slots
    // 306..309.
    job.m.phase_pattern(2, 1).Reflection_Count = n;
    job.m.phase_pattern(3, 1).Reflection_Count = 4;
    const std::vector<float> outside(9, 99.0f);
    fill(A, 1, std::vector<float>(5, 7.0f));
    fill(A, 6, key);
    // Position -3 is below every key of phase 2, so a block reaching too far would pull these
    // slots to its front.
    fill(A, 6 + n, std::vector<float>(4, -3.0f));
    const std::vector<int> order = odd_even_order(key);
    Sort_Reflections(job.rc, 1, job.rc.Dims.MaxREFLX, 2);
    for (int k = 0; k < n; ++k) {
      const std::size_t slot = static_cast<std::size_t>(6 + k);
      // The reference order counts from 0 within the block, so 6 is added to get the slot of
      // origin.
      const std::size_t from = static_cast<std::size_t>(6 + order[static_cast<std::size_t>(k)]);
      const float v = static_cast<float>(from);
      ASSERT_EQ(A.IREFS(slot, 1), static_cast<int>(from) + 1000) << k;
      EXPECT_EQ(A.REFS(slot, model::Refs_Column::Position, 1), key[from - 6]);
      for (std::size_t c : {1u, 3u, 4u, 5u, 6u}) EXPECT_EQ(A.REFS_at(slot, c, 1), v + 0.1f * c);
      EXPECT_EQ(A.MLT(slot, 1), static_cast<int>(from) + 2000);
      EXPECT_EQ(A.IHKL(slot, 1), static_cast<int>(from) + 3000);
      EXPECT_EQ(A.ICOD(slot, 1), static_cast<int>(from) + 4000);
      EXPECT_EQ(A.SPEC_REF(slot, 1), static_cast<int>(from) + 5000);
      int j = 0;
      // The tables must stand in the same order as in fill, because the running number j has to
      // match the k stamped there.
      for (auto* t : {&A.GAM, &A.HALFL, &A.HALFG, &A.CCI, &A.GGI, &A.SL_I, &A.DL_I, &A.ALFI,
                      &A.BETI, &A.FF, &A.CORR, &A.ASFA, &A.BSFA, &A.FHASEN, &A.HKL_COEF})
        EXPECT_EQ((*t)(slot, 1), v + 0.01f * static_cast<float>(++j)) << j;
    }
    // The blocks of phases 1 and 3 are untouched.
    for (std::size_t r : {1u, 5u, 306u, 309u}) EXPECT_EQ(A.IREFS(r, 1), static_cast<int>(r) + 1000);
  }
}

TEST(SortReflections, AllPhasesTogetherKeepEqualPositionsInOrder) {
  testing::Data_Job job(1, 2);
  auto& A = job.rc.Arrays;
  job.m.phase_pattern(1, 1).Reflection_Count = 3;
  job.m.phase_pattern(2, 1).Reflection_Count = 3;
  // The equal positions lie across the phase boundary: 1.0 in slots 2 and 5, 3.0 in slots 3 and 4.
  fill(A, 1, {5.0f, 1.0f, 3.0f, 3.0f, 1.0f, 0.5f});
  Sort_Reflections(job.rc, 1, job.rc.Dims.MaxREFLX, Sort_All_Phases);
  const int want[6] = {6, 2, 5, 3, 4, 1};  // slots of origin, stable for the equal pairs
  for (int k = 0; k < 6; ++k)
    EXPECT_EQ(A.IREFS(static_cast<std::size_t>(k + 1), 1), want[k] + 1000);
}

}  // namespace
}  // namespace engine::data
