/*
 * Sorts numbers through an index array, sorts texts in place, and exchanges scalars, vectors and
 * matrices, optionally under a mask. Both index sorts run one template that leaves the data
 * untouched and permutes only the positions, reporting through Math_Error. The text sort recurses
 * on the two parts that the partition step leaves, comparing texts as if padded with blanks.
 * Vector and matrix exchanges share one buffered copy, which takes its lengths from the caller
 * unchecked.
 */
#include "orbelin/math/sorting.h"

#include <algorithm>
#include <array>
#include <vector>

#include "orbelin/math/tolerance.h"

namespace orbelin::math {

namespace {

constexpr int stack_size = 50;
constexpr int insertion_limit = 7;

// Work stacks of the two index sorts, cleared on every entry.
std::array<int, stack_size> stack_int{};
// Shared by every call of its sort, so two calls of the same sort must not overlap.
std::array<int, stack_size> stack_real{};

// Median-of-three quicksort on an explicit stack, short ranges finished by
// straight insertion.  Positions l, r, i, j are 1-based; indx holds 0-based
// positions of arr.
template <class T>
void index_sort(std::span<const T> arr, int n, std::span<int> indx,
                std::array<int, stack_size>& stack) {
  Math_Error.clear();
  if (n <= 0) return;
  stack.fill(0);
  auto at = [&](int k) -> int& { return indx[k - 1]; };
  auto key = [&](int k) { return arr[at(k)]; };
  for (int j = 1; j <= n; ++j) at(j) = j - 1;
  int top = 0, l = 1, r = n;
  for (;;) {
    // Ranges of up to 7 positions end here; an empty one (r < l) passes straight through.
    if (r - l < insertion_limit) {
      for (int j = l + 1; j <= r; ++j) {
        int t = at(j);
        T a = arr[t];
        int i = j - 1;
        for (; i >= 1; --i) {
          // Stopping on equality keeps equal keys in order here, and entries left of l, none
          // greater than a, end the scan before position 1.
          if (key(i) <= a) break;
          at(i + 1) = at(i);
        }
        at(i + 1) = t;
      }
      if (top == 0) return;
      r = stack[top - 1];
      l = stack[top - 2];
      top -= 2;
      continue;
    }
    int k = (l + r) / 2;
    std::swap(at(k), at(l + 1));
    if (key(l + 1) > key(r)) std::swap(at(l + 1), at(r));
    if (key(l) > key(r)) std::swap(at(l), at(r));
    // Now key(l + 1) <= key(l) <= key(r): the pivot sits at l, and its neighbours stop the two
    // scans below without bounds checks.
    if (key(l + 1) > key(l)) std::swap(at(l + 1), at(l));
    int i = l + 1, j = r;
    int t = at(l);
    T a = arr[t];
    for (;;) {
      do ++i;
      while (key(i) < a);
      do --j;
      while (key(j) > a);
      if (j < i) break;
      std::swap(at(i), at(j));
    }
    at(l) = at(j);
    at(j) = t;
    top += 2;
    // Tested before the push so nothing is written past the stack; indx is then still a
    // permutation, but not fully sorted.
    if (top > stack_size) {
      Math_Error.set(" NSTACK too small in SORT");
      return;
    }
    // The larger part waits on the stack, which keeps it shallow. With l = 1, r = 20, i = 9, j =
    // 8, positions 9..20 (12) are pushed and 1..7 come next.
    if (r - i + 1 >= j - l) {
      stack[top - 1] = r;
      stack[top - 2] = i;
      r = j - 1;
    } else {
      stack[top - 1] = j - 1;
      stack[top - 2] = l;
      l = i;
    }
  }
}

// Character comparison of blank-padded texts: <0, 0 or >0.
int compare_text(const std::string& a, const std::string& b) {
  // "ab" equals "ab  ", and bytes above 127 sort after ASCII because they compare unsigned.
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t k = 0; k < n; ++k) {
    unsigned char ca = k < a.size() ? static_cast<unsigned char>(a[k]) : ' ';
    unsigned char cb = k < b.size() ? static_cast<unsigned char>(b[k]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// Both spans must have the same length.
template <class T>
void swap_elements(std::span<T> a, std::span<T> b) {
  std::vector<T> temp(a.begin(), a.end());
  std::copy(b.begin(), b.end(), a.begin());
  std::copy(temp.begin(), temp.end(), b.begin());
}

// Exchanges the stored elements only, counted from a, so b must match its size.
template <class T>
void swap_matrices(Matrix<T>& a, Matrix<T>& b) {
  std::size_t n = a.rows() * a.cols();
  swap_elements(std::span<T>(a.data(), n), std::span<T>(b.data(), n));
}

}  // namespace

// For {30, 10, 20}, indx becomes {1, 2, 0}.
void Sort_Index_I(std::span<const int> arr, int n, std::span<int> indx) {
  index_sort(arr, n, indx, stack_int);
}
void Sort_Index_R(std::span<const float> arr, int n, std::span<int> indx) {
  index_sort(arr, n, indx, stack_real);
}

// Needs a non-empty span. The pivot is copied because a[0] may be swapped away. {"b", "a", "c"}
// becomes {"a", "b", "c"} with marker 1, the length of the left part.
void Partition_Text_Array(std::span<std::string> a, int& marker) {
  const std::string x = a[0];
  int i = 0, j = static_cast<int>(a.size()) + 1;
  for (;;) {
    do --j;
    while (compare_text(a[j - 1], x) > 0);
    do ++i;
    while (compare_text(a[i - 1], x) < 0);
    if (i < j) {
      std::swap(a[i - 1], a[j - 1]);
    } else {
      // 1-based marker i + 1 (i = j) or i (i > j), as a 0-based position.
      marker = i == j ? i : i - 1;
      return;
    }
  }
}

// For two or more texts q lies between 1 and size - 1, so both parts are shorter and the recursion
// ends.
void Sort_Text_Array(std::span<std::string> a) {
  if (a.size() < 2) return;
  int q = 0;
  Partition_Text_Array(a, q);
  Sort_Text_Array(a.first(q));
  Sort_Text_Array(a.subspan(q));
}

void Swap_Int(int& a, int& b) { std::swap(a, b); }
void Swap_Real(float& a, float& b) { std::swap(a, b); }
void Swap_Complex(std::complex<float>& a, std::complex<float>& b) { std::swap(a, b); }
void Swap_Int_Vector(std::span<int> a, std::span<int> b) { swap_elements(a, b); }
void Swap_Real_Vector(std::span<float> a, std::span<float> b) { swap_elements(a, b); }
void Swap_Complex_Vector(std::span<std::complex<float>> a, std::span<std::complex<float>> b) {
  swap_elements(a, b);
}
void Swap_Int_Matrix(Matrix<int>& a, Matrix<int>& b) { swap_matrices(a, b); }
void Swap_Real_Matrix(Matrix<float>& a, Matrix<float>& b) { swap_matrices(a, b); }
void Swap_Complex_Matrix(Matrix<std::complex<float>>& a, Matrix<std::complex<float>>& b) {
  swap_matrices(a, b);
}

void Masked_Swap_Real(float& a, float& b, bool mask) {
  if (mask) std::swap(a, b);
}
void Masked_Swap_Real_Vector(std::span<float> a, std::span<float> b, std::span<const bool> mask) {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (mask[i]) std::swap(a[i], b[i]);
}
// The mask follows the storage order of data(), one entry per element.
void Masked_Swap_Real_Matrix(Matrix<float>& a, Matrix<float>& b, std::span<const bool> mask) {
  std::size_t n = a.rows() * a.cols();
  for (std::size_t k = 0; k < n; ++k)
    if (mask[k]) std::swap(a.data()[k], b.data()[k]);
}

}  // namespace orbelin::math
