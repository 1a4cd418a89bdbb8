/*
 * Solves from LU factors by a forward and a backward pass over b, and inverts a block in place by
 * Gauss-Jordan elimination, pivoting on the largest remaining element. The solver applies the
 * recorded row exchanges as it goes and touches no shared state. The inversion keeps a copy of the
 * block until the end, and each failure path puts it back before setting Math_Error.
 */
#include "orbelin/math/lu_gauss_jordan.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "orbelin/math/tolerance.h"

namespace orbelin::math {

void LU_Back_Substitute(const Matrix<float>& a, std::span<const int> indx, std::span<float> b) {
  const int n = static_cast<int>(a.rows());
  int first = -1;  // first row with a non-zero right-hand side, -1 while none
  for (int i = 0; i < n; ++i) {
    const int p = indx[i];
    // Entry p is read before b[i] overwrites it, which applies exchange i; the exchanges must run
    // in the order in which the factorisation made them.
    float sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      float dot = 0.0f;
      for (int j = first; j < i; ++j) dot += a(i, j) * b[j];
      sum -= dot;
    } else if (!(sum == 0.0f)) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    float dot = 0.0f;
    for (int j = i + 1; j < n; ++j) dot += a(i, j) * b[j];
    b[i] = (b[i] - dot) / a(i, i);
  }
}

void Gauss_Jordan_Invert(Matrix<float>& mat, int n) {
  Init_Err_Math();
  if (n <= 0) return;
  // 1-based indices, as in the usual statement of the elimination.
  auto a = [&mat](int i, int j) -> float& { return mat(i - 1, j - 1); };
  std::vector<int> ik(n + 1, 0);
  std::vector<int> jk(n + 1, 0);
  // The block as given, restored when a zero pivot shows it to be singular.
  std::vector<float> saved;
  saved.reserve(static_cast<std::size_t>(n) * n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) saved.push_back(a(i, j));
  const bool finite_input =
      std::all_of(saved.begin(), saved.end(), [](float x) { return std::isfinite(x); });
  auto fail = [&]() {
    std::size_t pos = 0;
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) a(i, j) = saved[pos++];
    Math_Error.set(" Gauss_Jordan_Invert: singular matrix");
  };

  for (int k = 1; k <= n; ++k) {
    // Ties are taken too, so the last largest element wins and ik[k], jk[k] are set even in a
    // block of zeros.
    float amax = 0.0f;
    for (int i = k; i <= n; ++i)
      for (int j = k; j <= n; ++j)
        if (!(std::fabs(amax) > std::fabs(a(i, j)))) {
          amax = a(i, j);
          ik[k] = i;
          jk[k] = j;
        }
    if (amax == 0.0f) {
      fail();
      return;
    }
    if (ik[k] != k) {
      const int i = ik[k];
      for (int j = 1; j <= n; ++j) {
        const float t = a(k, j);
        a(k, j) = a(i, j);
        a(i, j) = -t;
      }
    }
    if (jk[k] != k) {
      const int j = jk[k];
      for (int i = 1; i <= n; ++i) {
        const float t = a(i, k);
        a(i, k) = a(i, j);
        a(i, j) = -t;
      }
    }
    // Column k is scaled before the update that uses it, row k only after, so the pivot divides
    // each product once.
    for (int i = 1; i <= n; ++i)
      if (i != k) a(i, k) /= -amax;
    for (int i = 1; i <= n; ++i) {
      if (i == k) continue;
      for (int j = 1; j <= n; ++j)
        if (j != k) a(i, j) += a(i, k) * a(k, j);
    }
    for (int j = 1; j <= n; ++j)
      if (j != k) a(k, j) /= amax;
    a(k, k) = 1.0f / amax;
  }

  // The inverse takes the exchanges in reverse and with roles switched: ik now moves columns and
  // jk rows, with the minus sign on the other element to cancel the first.
  for (int k = n; k >= 1; --k) {
    if (ik[k] > k) {
      const int j = ik[k];
      for (int i = 1; i <= n; ++i) {
        const float t = a(i, k);
        a(i, k) = -a(i, j);
        a(i, j) = t;
      }
    }
    if (jk[k] > k) {
      const int i = jk[k];
      for (int j = 1; j <= n; ++j) {
        const float t = a(k, j);
        a(k, j) = -a(i, j);
        a(i, j) = t;
      }
    }
  }
  // A pivot so small that its reciprocal overflows is as good as zero.
  if (finite_input)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if (!std::isfinite(a(i, j))) {
          fail();
          return;
        }
}

}  // namespace orbelin::math
