/*
 * Checks the index sorts, the text sort with its partition step and the exchanges on small worked
 * inputs and pseudo-random keys. Where equal keys allow more than one valid order, a shared helper
 * tests for a sorted permutation instead of a fixed answer. Several outputs are preloaded with
 * marker values, so that slots a call must leave alone can be told from those it fills.
 */
#include "orbelin/math/sorting.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

#include "orbelin/math/tolerance.h"

namespace orbelin::math {
namespace {

// Sorts a copy of indx and compares it with 0..n-1, which proves that each position occurs once
// and is in range before the second loop uses the entries as subscripts. A failing ASSERT leaves
// only this helper; the calling test goes on.
template <class T>
void expect_sorted_permutation(const std::vector<T>& arr, const std::vector<int>& indx) {
  std::vector<int> sorted = indx;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < static_cast<int>(sorted.size()); ++i) ASSERT_EQ(sorted[i], i);
  for (std::size_t i = 1; i < indx.size(); ++i) ASSERT_LE(arr[indx[i - 1]], arr[indx[i]]) << i;
}

TEST(IndexSort, SmallCases) {
  // Plants a stale error, so the flag check below passes only if the sort clears it on entry.
  Math_Error.set("left over from an earlier call");
  std::vector<float> r{3.0f, 1.0f, 2.0f};
  std::vector<int> indx(3, -1);
  Sort_Index_R(r, 3, indx);
  EXPECT_EQ(indx, (std::vector<int>{1, 2, 0}));
  EXPECT_FALSE(Math_Error.flag);
  EXPECT_EQ(r, (std::vector<float>{3.0f, 1.0f, 2.0f}));

  std::vector<int> one{42}, i1{-1};
  Sort_Index_I(one, 1, i1);
  EXPECT_EQ(i1, std::vector<int>{0});
  std::vector<int> untouched{7, 7};
  Sort_Index_I(one, 0, untouched);
  EXPECT_EQ(untouched, (std::vector<int>{7, 7}));
}

TEST(IndexSort, EqualAndDescendingKeys) {
  std::vector<float> equal(10, 2.5f);
  std::vector<int> indx(10);
  Sort_Index_R(equal, 10, indx);
  expect_sorted_permutation(equal, indx);
  EXPECT_FALSE(Math_Error.flag);

  std::vector<int> desc(1000);
  // Filling through reverse iterators gives 999, 998, ..., 0, so the i-th smallest key, counted
  // from 0, lies at position 999 - i.
  std::iota(desc.rbegin(), desc.rend(), 0);
  std::vector<int> di(1000);
  Sort_Index_I(desc, 1000, di);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(di[i], 999 - i);
}

TEST(IndexSort, RandomKeysOfManySizes) {
  std::mt19937 gen(7);
  for (int n : {2, 6, 7, 8, 9, 50, 1001, 20000}) {
    std::vector<float> r(n);
    std::vector<int> k(n);
    for (int i = 0; i < n; ++i) {
      r[i] = std::uniform_real_distribution<float>(-1e3f, 1e3f)(gen);
      k[i] = std::uniform_int_distribution<int>(-5, 5)(gen);  // many ties
    }
    std::vector<int> ir(n), ik(n);
    Sort_Index_R(r, n, ir);
    Sort_Index_I(k, n, ik);
    expect_sorted_permutation(r, ir);
    expect_sorted_permutation(k, ik);
    EXPECT_FALSE(Math_Error.flag) << n;
  }
  // Only the first n keys take part.
  std::vector<int> keys{5, 4, 3, 2, 1}, part(5, -1);
  // The keys 5, 4, 3 give 2, 1, 0; the last two slots must keep their -1.
  Sort_Index_I(keys, 3, part);
  EXPECT_EQ(part, (std::vector<int>{2, 1, 0, -1, -1}));
}

TEST(TextSort, CharacterCodesWithBlankPadding) {
  std::vector<std::string> a{"bb", "a", "ab"};
  Sort_Text_Array(a);
  EXPECT_EQ(a, (std::vector<std::string>{"a", "ab", "bb"}));
  // Capitals have lower codes than small letters, so "Zz" precedes "a"; the empty text counts as
  // blanks and comes first.
  std::vector<std::string> b{"b", "B", "a", "A", "a", "Zz", ""};
  Sort_Text_Array(b);
  EXPECT_EQ(b, (std::vector<std::string>{"", "A", "B", "Zz", "a", "a", "b"}));
  // A trailing blank does not make a text larger.
  std::vector<std::string> c{"ab ", "ab", "a b"};
  // "ab " and "ab" compare equal and may end in either order, so only the first place is checked:
  // a blank sorts before 'b'.
  Sort_Text_Array(c);
  EXPECT_EQ(c[0], "a b");
  std::vector<std::string> empty;
  Sort_Text_Array(empty);
}

TEST(TextSort, PartitionStep) {
  int marker = -1;
  std::vector<std::string> in_order{"a", "b"};
  Partition_Text_Array(in_order, marker);
  EXPECT_EQ(marker, 1);
  EXPECT_EQ(in_order, (std::vector<std::string>{"a", "b"}));
  std::vector<std::string> reversed{"b", "a"};
  Partition_Text_Array(reversed, marker);
  EXPECT_EQ(marker, 1);
  EXPECT_EQ(reversed, (std::vector<std::string>{"a", "b"}));

  std::vector<std::string> v{"m", "z", "c", "q", "a", "m", "k"};
  Partition_Text_Array(v, marker);
  // Both parts must be non-empty, and the bounds keep the pair loops inside v. The pivot "m"
  // occurs twice; <= lets its twin fall on either side.
  ASSERT_GT(marker, 0);
  ASSERT_LT(marker, 7);
  for (int i = 0; i < marker; ++i)
    for (int j = marker; j < 7; ++j) EXPECT_LE(v[i], v[j]);
}

TEST(Exchanges, ScalarsVectorsAndMatrices) {
  int i = 1, j = 2;
  Swap_Int(i, j);
  EXPECT_EQ(i, 2);
  float x = 1.5f, y = -1.0f;
  Swap_Real(x, y);
  EXPECT_EQ(x, -1.0f);
  std::complex<float> c1{1, 2}, c2{3, 4};
  Swap_Complex(c1, c2);
  EXPECT_EQ(c1, std::complex<float>(3, 4));

  std::vector<float> a{1, 2, 3}, b{4, 5, 6};
  Swap_Real_Vector(a, b);
  EXPECT_EQ(a, (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(b, (std::vector<float>{1, 2, 3}));
  std::vector<int> ia{1}, ib{2};
  Swap_Int_Vector(ia, ib);
  EXPECT_EQ(ia[0], 2);
  std::vector<std::complex<float>> ca{{1, 1}}, cb{{2, 2}};
  Swap_Complex_Vector(ca, cb);
  EXPECT_EQ(cb[0], std::complex<float>(1, 1));

  Matrix<int> m1 = Matrix<int>::identity(2), m2(2, 2, 5);
  Swap_Int_Matrix(m1, m2);
  EXPECT_EQ(m1, Matrix<int>(2, 2, 5));
  EXPECT_EQ(m2, Matrix<int>::identity(2));
  Matrix<float> f1(1, 2, 1.0f), f2(1, 2, 2.0f);
  Swap_Real_Matrix(f1, f2);
  EXPECT_EQ(f1(0, 1), 2.0f);
  Matrix<std::complex<float>> z1(1, 1, {1, 0}), z2(1, 1, {0, 1});
  Swap_Complex_Matrix(z1, z2);
  EXPECT_EQ(z1(0, 0), std::complex<float>(0, 1));
}

TEST(Exchanges, Masked) {
  float x = 1, y = 2;
  Masked_Swap_Real(x, y, false);
  EXPECT_EQ(x, 1);
  Masked_Swap_Real(x, y, true);
  EXPECT_EQ(x, 2);
  std::vector<float> a{1, 2}, b{3, 4};
  // A plain array, because std::vector<bool> packs its flags and cannot supply a span of bool.
  const bool mask[] = {true, false};
  Masked_Swap_Real_Vector(a, b, mask);
  EXPECT_EQ(a, (std::vector<float>{3, 2}));
  EXPECT_EQ(b, (std::vector<float>{1, 4}));
  Matrix<float> ma(2, 2, 0.0f), mb(2, 2, 9.0f);
  // By rows the flags belong to (0,0), (0,1), (1,0), (1,1), so only the off-diagonal elements
  // change places.
  const bool mm[] = {false, true, true, false};
  Masked_Swap_Real_Matrix(ma, mb, mm);
  EXPECT_EQ(ma(0, 1), 9.0f);
  EXPECT_EQ(ma(1, 0), 9.0f);
  EXPECT_EQ(ma(0, 0), 0.0f);
  EXPECT_EQ(mb(1, 1), 9.0f);
  EXPECT_EQ(mb(0, 1), 0.0f);
}

}  // namespace
}  // namespace orbelin::math
