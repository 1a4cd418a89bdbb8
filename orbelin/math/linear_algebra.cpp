#include "orbelin/math/linear_algebra.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "orbelin/math/lu_gauss_jordan.h"
#include "orbelin/math/tolerance.h"

namespace orbelin::math {

namespace {

constexpr float zero_pivot = 1.0e-20f;       // row scale and pivot floor of the factorisation
constexpr float det_floor = 1.0e-36f;        // inversion treats |det| <= this as singular
constexpr float reduction_floor = 1.0e-12f;  // tridiagonal reductions and QL iteration
constexpr int max_iterations = 40;           // QL iterations allowed for one eigenvalue

// Leading n x n block of a, as a new matrix.
template <class T>
Matrix<T> leading_block(const Matrix<T>& a, std::size_t n) {
  Matrix<T> w(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) w(i, j) = a(i, j);
  return w;
}

// Real symmetric embedding of the leading n x n block of a complex matrix:
// blocks (R, -I) over (I, R).
Matrix<float> real_embedding(const Matrix<Complex>& a, std::size_t n) {
  Matrix<float> w(2 * n, 2 * n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const float re = a(i, j).real();
      const float im = a(i, j).imag();
      w(i, j) = re;
      w(n + i, j) = im;
      w(i, n + j) = -im;
      w(n + i, n + j) = re;
    }
  return w;
}

// Determinant of a square work matrix, destroyed by its factorisation.  The
// product of the pivots is formed through their logarithms.
float determinant_of(Matrix<float>& w) {
  float d = 1.0f;
  bool singular = false;
  LU_Factorize(w, d, singular);
  if (singular) return 0.0f;
  float sign = d;
  float log_sum = 0.0f;
  for (std::size_t i = 0; i < w.rows(); ++i) {
    const float u = w(i, i);
    if (u < 0.0f) sign = -sign;
    log_sum += std::log(std::fabs(u));
  }
  return sign * std::exp(log_sum);
}

// Decreasing order of d[0..n-1]; at each position the last of equal maxima is
// taken.  With v the columns are swapped alike.
void order_decreasing(std::span<float> d, Matrix<float>* v, int n) {
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    for (int j = i + 1; j < n; ++j)
      if (d[j] >= d[k]) k = j;
    if (k == i) continue;
    std::swap(d[i], d[k]);
    if (v != nullptr)
      for (std::size_t r = 0; r < std::min(v->rows(), static_cast<std::size_t>(n)); ++r)
        std::swap((*v)(r, i), (*v)(r, k));
  }
}

// Householder reduction shared by both forms; with_vectors keeps what the
// vectors form needs to build Q afterwards.  Indices inside are 1-based, as
// in the usual statement of the algorithm.
void tridiagonalize(Matrix<float>& mat, int n, std::span<float> dv, std::span<float> ev,
                    bool with_vectors) {
  auto a = [&mat](int i, int j) -> float& { return mat(i - 1, j - 1); };
  auto d = [&dv](int i) -> float& { return dv[i - 1]; };
  auto e = [&ev](int i) -> float& { return ev[i - 1]; };
  if (n <= 0) return;

  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f;
    if (l > 1) {
      float scale = 0.0f;
      for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
      if (std::fabs(scale) <= reduction_floor) {
        e(i) = a(i, l);
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) /= scale;
          h += a(i, k) * a(i, k);
        }
        float f = a(i, l);
        float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        e(i) = scale * g;
        h -= f * g;
        a(i, l) = f - g;
        f = 0.0f;
        for (int j = 1; j <= l; ++j) {
          if (with_vectors) a(j, i) = a(i, j) / h;
          g = 0.0f;
          for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
          for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
          e(j) = g / h;
          f += e(j) * a(i, j);
        }
        const float hh = f / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = a(i, j);
          g = e(j) - hh * f;
          e(j) = g;
          for (int k = 1; k <= j; ++k) a(j, k) -= (f * e(k) + g * a(i, k));
        }
      }
    } else {
      e(i) = a(i, l);
    }
    d(i) = h;
  }
  e(1) = 0.0f;

  if (!with_vectors) {
    for (int i = 1; i <= n; ++i) d(i) = a(i, i);
    return;
  }
  d(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (std::fabs(d(i)) > reduction_floor) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
      }
    }
    d(i) = a(i, i);
    a(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) {
      a(j, i) = 0.0f;
      a(i, j) = 0.0f;
    }
  }
}

// QL iteration with implicit shifts; z (when given) collects the rotations.
void tqli(std::span<float> dv, std::span<float> ev, int n, Matrix<float>* zm, const char* name) {
  if (n <= 0) return;
  auto d = [&dv](int i) -> float& { return dv[i - 1]; };
  auto e = [&ev](int i) -> float& { return ev[i - 1]; };

  for (int i = 1; i <= n - 1; ++i) e(i) = e(i + 1);
  e(n) = 0.0f;

  for (int l = 1; l <= n; ++l) {
    int iterations = 0;
    while (true) {
      int m = l;
      for (; m <= n - 1; ++m) {
        const float dd = std::fabs(d(m)) + std::fabs(d(m + 1));
        if (std::fabs((std::fabs(e(m)) + dd) - dd) <= reduction_floor) break;
      }
      if (m == l) break;
      if (iterations == max_iterations) {
        Math_Error.set(std::string(" Too many iterations in ") + name);
        break;
      }
      ++iterations;
      float g = (d(l + 1) - d(l)) / (2.0f * e(l));
      float r = std::fabs(std::sqrt(g * g + 1.0f));
      g = d(m) - d(l) + e(l) / (g >= 0.0f ? g + r : g - r);
      float s = 1.0f;
      float c = 1.0f;
      float p = 0.0f;
      bool restart = false;
      for (int i = m - 1; i >= l; --i) {
        const float f = s * e(i);
        const float b = c * e(i);
        r = std::sqrt(g * g + f * f);
        e(i + 1) = r;
        if (std::fabs(r) <= reduction_floor) {
          d(i + 1) -= p;
          e(m) = 0.0f;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0f * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        if (zm != nullptr) {
          Matrix<float>& z = *zm;
          for (int row = 0; row < n; ++row) {
            const float zi = z(row, i - 1);
            const float zi1 = z(row, i);
            z(row, i) = s * zi + c * zi1;
            z(row, i - 1) = c * zi - s * zi1;
          }
        }
      }
      if (restart) continue;
      d(l) -= p;
      e(l) = g;
      e(m) = 0.0f;
    }
  }
}

// Checks and prepares the output of a diagonalisation; false when a is too small.
template <class T>
bool diagonalize_prologue(const Matrix<T>& a, int n, std::vector<float>& e, const char* name) {
  if (n > 0 && e.size() < static_cast<std::size_t>(n)) e.resize(n);
  std::fill(e.begin(), e.end(), 0.0f);
  if (a.rows() < static_cast<std::size_t>(n) || a.cols() < static_cast<std::size_t>(n)) {
    Math_Error.set(std::string(" ") + name +
                   ": Error in dimension of input matrix: A(m,m) with m < n ");
    return false;
  }
  return true;
}

// Eigenvalues (decreasing) of a symmetric work matrix of order n into e, and
// with vectors its eigenvectors left in the columns of w.
void diagonalize_work(Matrix<float>& w, int n, std::span<float> e, bool vectors) {
  std::vector<float> off(static_cast<std::size_t>(n));
  if (vectors) {
    Tridiagonalize_Vectors(w, n, e, off);
    TQLI2(e, off, n, w);
    order_decreasing(e, &w, n);
  } else {
    Tridiagonalize_Values(w, n, e, off);
    TQLI1(e, off, n);
    order_decreasing(e, nullptr, n);
  }
}

// Complex eigenvectors from the ordered eigenvectors (columns of w) of the
// real embedding of order 2n.  A column (x; y) stands for z = x + iy, and its
// partner of the same eigenvalue for i z, so the odd-numbered columns give one
// vector per eigenvalue.  Within a repeated eigenvalue those columns may stand
// for the same complex vector: there the columns of that eigenvalue are tried
// in order, each made orthogonal to the vectors already taken for it, and the
// first that keeps at least half of the largest remainder is taken.  For an
// eigenvalue that is not repeated this is column 2i itself.
void hermitian_vectors(const Matrix<float>& w, std::span<const float> e2, std::size_t n,
                       Matrix<Complex>& v) {
  float scale = 0.0f;
  for (float x : e2) scale = std::max(scale, std::fabs(x));
  const float same = 1.0e-4f * scale;  // eigenvalues this close count as one
  std::vector<bool> used(2 * n, false);
  std::vector<std::vector<ComplexDp>> taken(n);  // unit vectors chosen so far
  auto column = [&](std::size_t c) {
    std::vector<ComplexDp> z(n);
    for (std::size_t j = 0; j < n; ++j) z[j] = ComplexDp(w(j, c), w(n + j, c));
    return z;
  };
  for (std::size_t i = 0; i < n; ++i) {
    const float lambda = e2[2 * i];
    std::vector<std::size_t> earlier;  // vectors already taken for this eigenvalue
    for (std::size_t k = 0; k < i; ++k)
      if (std::fabs(e2[2 * k] - lambda) <= same) earlier.push_back(k);
    std::size_t pick = 2 * i;
    if (!earlier.empty()) {
      std::vector<std::pair<std::size_t, std::vector<ComplexDp>>> candidates;
      std::vector<double> remainder;
      double largest = 0.0;
      for (std::size_t c = 0; c < 2 * n; ++c) {
        if (used[c] || std::fabs(e2[c] - lambda) > same) continue;
        std::vector<ComplexDp> r = column(c);
        for (std::size_t k : earlier) {
          ComplexDp dot = 0.0;
          for (std::size_t j = 0; j < n; ++j) dot += std::conj(taken[k][j]) * r[j];
          for (std::size_t j = 0; j < n; ++j) r[j] -= dot * taken[k][j];
        }
        double norm2 = 0.0;
        for (const ComplexDp& x : r) norm2 += std::norm(x);
        candidates.emplace_back(c, std::move(r));
        remainder.push_back(norm2);
        largest = std::max(largest, norm2);
      }
      for (std::size_t q = 0; q < candidates.size() && largest > 0.0; ++q)
        if (remainder[q] >= 0.5 * largest) {
          pick = candidates[q].first;
          const double norm = std::sqrt(remainder[q]);
          taken[i] = std::move(candidates[q].second);
          for (ComplexDp& x : taken[i]) x /= norm;
          break;
        }
    }
    if (taken[i].empty()) {
      taken[i] = column(pick);
      double norm2 = 0.0;
      for (const ComplexDp& x : taken[i]) norm2 += std::norm(x);
      for (ComplexDp& x : taken[i]) x /= std::sqrt(norm2);
      for (std::size_t j = 0; j < n; ++j) v(j, i) = Complex(w(j, pick), w(n + j, pick));
    } else {
      for (std::size_t j = 0; j < n; ++j)
        v(j, i) = Complex(static_cast<float>(taken[i][j].real()),
                          static_cast<float>(taken[i][j].imag()));
    }
    used[pick] = true;
  }
}

}  // namespace

void LU_Factorize(Matrix<float>& a, float& d, bool& singular, std::vector<int>* indx) {
  const std::size_t n = a.rows();
  singular = false;
  d = 1.0f;
  if (indx != nullptr) {
    indx->resize(n);
    for (std::size_t j = 0; j < n; ++j) (*indx)[j] = static_cast<int>(j);
  }
  std::vector<float> s(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    float big = 0.0f;
    for (std::size_t j = 0; j < n; ++j) big = std::max(big, std::fabs(a(i, j)));
    s[i] = big;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (s[i] <= zero_pivot) {
      singular = true;
      return;
    }
  for (std::size_t i = 0; i < n; ++i) s[i] = 1.0f / s[i];

  for (std::size_t j = 0; j < n; ++j) {
    std::size_t p = j;
    float big = s[j] * std::fabs(a(j, j));
    for (std::size_t i = j + 1; i < n; ++i) {
      const float t = s[i] * std::fabs(a(i, j));
      if (t > big) {
        big = t;
        p = i;
      }
    }
    if (p != j) {
      for (std::size_t k = 0; k < n; ++k) std::swap(a(p, k), a(j, k));
      d = -d;
      s[p] = s[j];
    }
    if (indx != nullptr) (*indx)[j] = static_cast<int>(p);
    if (std::fabs(a(j, j)) <= zero_pivot) {
      a(j, j) = zero_pivot;
      singular = true;
      return;
    }
    const float pivot = a(j, j);
    for (std::size_t i = j + 1; i < n; ++i) {
      a(i, j) /= pivot;
      const float lij = a(i, j);
      for (std::size_t k = j + 1; k < n; ++k) a(i, k) -= lij * a(j, k);
    }
  }
}

float Determinant_R(const Matrix<float>& a, int n) {
  Matrix<float> w = leading_block(a, static_cast<std::size_t>(std::max(n, 0)));
  return determinant_of(w);
}

Matrix<float> Real_Embedding(const Matrix<Complex>& a, int n) {
  return real_embedding(a, static_cast<std::size_t>(std::max(n, 0)));
}

float Determinant_C(const Matrix<Complex>& a, int n) {
  Matrix<float> w = real_embedding(a, static_cast<std::size_t>(std::max(n, 0)));
  return determinant_of(w);
}

void Invert_Matrix_R(const Matrix<float>& a, Matrix<float>& b, bool& singular,
                     std::vector<int>* perm) {
  const std::size_t n = a.rows();
  Matrix<float> lu = leading_block(a, n);
  float d = 1.0f;
  std::vector<int> indx;
  LU_Factorize(lu, d, singular, &indx);
  if (perm != nullptr) *perm = indx;
  if (!singular) {
    float sign = d;
    float log_sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      if (lu(i, i) < 0.0f) sign = -sign;
      log_sum += std::log(std::fabs(lu(i, i)));
    }
    if (std::fabs(sign * std::exp(log_sum)) <= det_floor) singular = true;
  }
  if (b.rows() < n || b.cols() < n) b = Matrix<float>(n, n);
  if (singular) {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) b(i, j) = lu(i, j);
    return;
  }
  b = Matrix<float>(b.rows(), b.cols());
  std::vector<float> column(n);
  for (std::size_t j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0f);
    column[j] = 1.0f;
    LU_Back_Substitute(lu, indx, column);
    for (std::size_t i = 0; i < n; ++i) b(i, j) = column[i];
  }
}

void Tridiagonalize_Values(Matrix<float>& a, int n, std::span<float> d, std::span<float> e) {
  tridiagonalize(a, n, d, e, false);
}

void Tridiagonalize_Vectors(Matrix<float>& a, int n, std::span<float> d, std::span<float> e) {
  tridiagonalize(a, n, d, e, true);
}

void TQLI1(std::span<float> d, std::span<float> e, int n) {
  Init_Err_Math();
  tqli(d, e, n, nullptr, "TQLI1");
}

void TQLI2(std::span<float> d, std::span<float> e, int n, Matrix<float>& z) {
  Init_Err_Math();
  tqli(d, e, n, &z, "TQLI2");
}

void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e, Matrix<float>* v) {
  Init_Err_Math();
  if (!diagonalize_prologue(a, n, e, "Diagonalize_SYMM") || n <= 0) return;
  const std::size_t un = static_cast<std::size_t>(n);
  Matrix<float> w = leading_block(a, un);
  diagonalize_work(w, n, std::span<float>(e.data(), un), v != nullptr);
  if (v == nullptr) return;
  if (v->rows() < un || v->cols() < un) *v = Matrix<float>(un, un);
  for (std::size_t i = 0; i < un; ++i)
    for (std::size_t j = 0; j < un; ++j) (*v)(i, j) = w(i, j);
}

void Diagonalize_HERM(const Matrix<Complex>& a, int n, std::vector<float>& e, Matrix<Complex>* v) {
  Init_Err_Math();
  if (!diagonalize_prologue(a, n, e, "Diagonalize_HERM") || n <= 0) return;
  const std::size_t un = static_cast<std::size_t>(n);
  Matrix<float> w = real_embedding(a, un);
  // Every eigenvalue of the Hermitian matrix occurs twice in the embedding;
  // the odd-numbered ordered ones (0, 2, 4, ... here) are taken.
  std::vector<float> e2(2 * un);
  diagonalize_work(w, 2 * n, e2, v != nullptr);
  for (std::size_t i = 0; i < un; ++i) e[i] = e2[2 * i];
  if (v == nullptr) return;
  if (v->rows() < un || v->cols() < un) *v = Matrix<Complex>(un, un);
  hermitian_vectors(w, e2, un, *v);
}

void Eigen_Sort(std::span<float> d, Matrix<float>& v, int n, int mode) {
  order_decreasing(d, mode == 1 ? &v : nullptr, n);
}

void Counting_Sort_Index(std::span<const int> keys, int n, std::span<const int> idx_in,
                         std::span<int> idx_out) {
  if (keys.empty() || n <= 0) return;
  const auto [lo, hi] = std::minmax_element(keys.begin(), keys.end());
  const long long kmin = *lo;
  const std::size_t range = static_cast<std::size_t>(static_cast<long long>(*hi) - kmin + 1);
  std::vector<int> count(range, 0);
  auto slot = [&](int i) { return static_cast<std::size_t>(keys[idx_in[i]] - kmin); };
  for (int i = 0; i < n; ++i) ++count[slot(i)];
  int running = 0;
  for (auto& c : count) {
    const int here = c;
    c = running;
    running += here;
  }
  for (int i = 0; i < n; ++i) {
    const int q = count[slot(i)]++;
    idx_out[q] = idx_in[i];
  }
}

}  // namespace orbelin::math
