#include "orbelin/math/svd.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "orbelin/math/tolerance.h"

namespace orbelin::math {

namespace {

constexpr double rank_tolerance = 1.0e-6;

// |p| with the sign of q, positive when q is zero.
template <class T>
T sign_of(T p, T q) {
  return q >= T(0) ? std::fabs(p) : -std::fabs(p);
}

template <class T>
T safe_hypot(T x, T y) {
  const T tiny = std::numeric_limits<T>::min();
  const T p = std::fabs(x);
  const T q = std::fabs(y);
  if (p > q) return p * std::sqrt(T(1) + (q / p) * (q / p));
  if (q < tiny) return T(0);
  return q * std::sqrt(T(1) + (p / q) * (p / q));
}

template <class T>
Matrix<T> outer_product(std::span<const T> x, std::span<const T> y) {
  Matrix<T> r(x.size(), y.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    for (std::size_t j = 0; j < y.size(); ++j) r(i, j) = x[i] * y[j];
  return r;
}

// Householder reduction to upper bidiagonal form, accumulation of the left and
// right transformations, then implicit-shift QR on the bidiagonal form.  The
// outer-product updates are applied in place.  Indices inside are 1-based.
template <class T>
void svd(Matrix<T>& amat, std::span<T> wv, Matrix<T>& vmat, const char* name) {
  const int m = static_cast<int>(amat.rows());
  const int n = static_cast<int>(amat.cols());
  if (vmat.rows() != static_cast<std::size_t>(n) || vmat.cols() != static_cast<std::size_t>(n) ||
      wv.size() != static_cast<std::size_t>(n)) {
    Math_Error.set(std::string(" => Physical dimensions of arguments in ") + name +
                   " are not compatible ");
    return;
  }
  if (n == 0) return;
  const T tiny = std::numeric_limits<T>::min();
  auto a = [&amat](int i, int j) -> T& { return amat(i - 1, j - 1); };
  auto v = [&vmat](int i, int j) -> T& { return vmat(i - 1, j - 1); };
  auto w = [&wv](int i) -> T& { return wv[i - 1]; };
  std::vector<T> rv1_store(n), tempn_store(n), tempm_store(std::max(m, 1));
  auto rv1 = [&rv1_store](int i) -> T& { return rv1_store[i - 1]; };
  auto tempn = [&tempn_store](int i) -> T& { return tempn_store[i - 1]; };
  auto tempm = [&tempm_store](int i) -> T& { return tempm_store[i - 1]; };

  T g = 0, scale = 0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    rv1(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
      if (scale > tiny) {
        T s = 0;
        for (int k = i; k <= m; ++k) {
          a(k, i) /= scale;
          s += a(k, i) * a(k, i);
        }
        const T f = a(i, i);
        g = -sign_of(std::sqrt(s), f);
        const T h = f * g - s;
        a(i, i) = f - g;
        for (int j = l; j <= n; ++j) {
          T sum = 0;
          for (int k = i; k <= m; ++k) sum += a(k, i) * a(k, j);
          tempn(j) = sum / h;
        }
        for (int k = i; k <= m; ++k) {
          const T aki = a(k, i);
          for (int j = l; j <= n; ++j) a(k, j) += aki * tempn(j);
        }
        for (int k = i; k <= m; ++k) a(k, i) *= scale;
      }
    }
    w(i) = scale * g;
    g = 0;
    scale = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a(i, k));
      if (scale > tiny) {
        T s = 0;
        for (int k = l; k <= n; ++k) {
          a(i, k) /= scale;
          s += a(i, k) * a(i, k);
        }
        const T f = a(i, l);
        g = -sign_of(std::sqrt(s), f);
        const T h = f * g - s;
        a(i, l) = f - g;
        for (int k = l; k <= n; ++k) rv1(k) = a(i, k) / h;
        for (int j = l; j <= m; ++j) {
          T sum = 0;
          for (int k = l; k <= n; ++k) sum += a(j, k) * a(i, k);
          tempm(j) = sum;
        }
        for (int j = l; j <= m; ++j) {
          const T tj = tempm(j);
          for (int k = l; k <= n; ++k) a(j, k) += tj * rv1(k);
        }
        for (int k = l; k <= n; ++k) a(i, k) *= scale;
      }
    }
  }

  T anorm = 0;
  for (int i = 1; i <= n; ++i) anorm = std::max(anorm, std::fabs(w(i)) + std::fabs(rv1(i)));

  // Accumulation of the right-hand transformations.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (std::fabs(g) > tiny) {
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        for (int j = l; j <= n; ++j) {
          T sum = 0;
          for (int k = l; k <= n; ++k) sum += a(i, k) * v(k, j);
          tempn(j) = sum;
        }
        for (int k = l; k <= n; ++k) {
          const T vki = v(k, i);
          for (int j = l; j <= n; ++j) v(k, j) += vki * tempn(j);
        }
      }
      for (int j = l; j <= n; ++j) {
        v(i, j) = 0;
        v(j, i) = 0;
      }
    }
    v(i, i) = 1;
    g = rv1(i);
    l = i;
  }

  // Accumulation of the left-hand transformations.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = w(i);
    for (int j = l; j <= n; ++j) a(i, j) = 0;
    if (std::fabs(g) > tiny) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T sum = 0;
        for (int k = l; k <= m; ++k) sum += a(k, i) * a(k, j);
        tempn(j) = (sum / a(i, i)) * g;
      }
      for (int k = i; k <= m; ++k) {
        const T aki = a(k, i);
        for (int j = l; j <= n; ++j) a(k, j) += aki * tempn(j);
      }
      for (int k = i; k <= m; ++k) a(k, i) *= g;
    } else {
      for (int k = i; k <= m; ++k) a(k, i) = 0;
    }
    a(i, i) += 1;
  }

  // Plane rotation of columns p and q of a matrix with rows 1..rows:
  // new p = c p + s q, new q = c q - s p.
  auto rotate = [](auto& at, int rows, int p, int q, T c, T s) {
    for (int r = 1; r <= rows; ++r) {
      const T y = at(r, p);
      const T z = at(r, q);
      at(r, p) = y * c + z * s;
      at(r, q) = z * c - y * s;
    }
  };

  // Diagonalisation of the bidiagonal form.
  for (int k = n; k >= 1; --k) {
    for (int its = 1; its <= 500; ++its) {
      bool cancel = false;
      int nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // rv1(1) is zero, so the search stops at l = 1 at the latest.
        if (l == 1 || std::fabs(rv1(l)) + anorm == anorm) break;
        if (std::fabs(w(nm)) + anorm == anorm) {
          cancel = true;
          break;
        }
      }
      if (cancel) {
        T c = 0, s = 1;
        for (int i = l; i <= k; ++i) {
          const T f = s * rv1(i);
          rv1(i) = c * rv1(i);
          if (std::fabs(f) + anorm == anorm) break;
          g = w(i);
          T h = safe_hypot(f, g);
          w(i) = h;
          h = T(1) / h;
          c = g * h;
          s = -f * h;
          rotate(a, m, nm, i, c, s);
        }
      }
      T z = w(k);
      if (l == k) {
        if (z < 0) {
          w(k) = -z;
          for (int j = 1; j <= n; ++j) v(j, k) = -v(j, k);
        }
        break;
      }
      if (its == 500) {
        Math_Error.set(std::string(" => ") + name + ": convergence not reached ! ");
        return;
      }
      T x = w(l);
      nm = k - 1;
      T y = w(nm);
      g = rv1(nm);
      T h = rv1(k);
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
      g = safe_hypot(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
      T c = 1, s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1(i);
        y = w(i);
        h = s * g;
        g = c * g;
        z = safe_hypot(f, h);
        rv1(j) = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        rotate(v, n, j, i, c, s);
        z = safe_hypot(f, h);
        w(j) = z;
        if (std::fabs(z) > tiny) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        rotate(a, m, j, i, c, s);
      }
      rv1(l) = 0;
      rv1(k) = f;
      w(k) = x;
    }
  }
}

template <class T>
int matrix_rank(const Matrix<T>& a, T tol,
                void (*decompose)(Matrix<T>&, std::span<T>, Matrix<T>&)) {
  const std::size_t n = a.cols();
  Matrix<T> work = a;
  std::vector<T> w(n);
  Matrix<T> v(n, n);
  decompose(work, w, v);
  if (Math_Error.flag || n < 1) return 0;
  return static_cast<int>(std::count_if(w.begin(), w.end(), [tol](T x) { return x > tol; }));
}

// Shared checks of the dependence tests.  Returns 1 for the rows case, 2 for
// the columns case, 0 when the answer (true) is already known.
int dependence_case(std::size_t len_a, int na, std::size_t rows_b, std::size_t cols_b, int nb,
                    int mb, const char* name) {
  if (na < 0 || nb < 0 || mb < 0 || static_cast<std::size_t>(nb) > rows_b ||
      static_cast<std::size_t>(mb) > cols_b || static_cast<std::size_t>(na) > len_a) {
    Math_Error.set(std::string(" ") + name + ": Error in dimension of input matrix or vector");
    return 0;
  }
  if (na == mb) return nb >= mb ? 0 : 1;
  if (na == nb) return mb >= nb ? 0 : 2;
  Math_Error.set(std::string(" ") + name + ": input dimension of vector incompatible with matrix");
  return 0;
}

// Real forms: the vector is widened to double through get_a(k), the matrix
// through get_b(i, j).
template <class GetA, class GetB>
bool dependent_real(int which, int c, int d, GetA get_a, GetB get_b) {
  if (which == 1) {  // the rows of the block, then a
    Matrix<double> s(static_cast<std::size_t>(c) + 1, static_cast<std::size_t>(d));
    for (int k = 0; k < c; ++k)
      for (int j = 0; j < d; ++j) s(k, j) = get_b(k, j);
    for (int j = 0; j < d; ++j) s(c, j) = get_a(j);
    return Matrix_Rank_dp(s, rank_tolerance) != std::min(d, c + 1);
  }
  Matrix<double> s(static_cast<std::size_t>(c), static_cast<std::size_t>(d) + 1);
  for (int i = 0; i < c; ++i) {
    for (int k = 0; k < d; ++k) s(i, k) = get_b(i, k);
    s(i, d) = get_a(i);
  }
  return Matrix_Rank_dp(s, rank_tolerance) != std::min(c, d + 1);
}

}  // namespace

void SVDcmp_dp(Matrix<double>& a, std::span<double> w, Matrix<double>& v) {
  Init_Err_Math();
  svd(a, w, v, "SVDcmp_dp");
}

void SVDcmp_sp(Matrix<float>& a, std::span<float> w, Matrix<float>& v) {
  Init_Err_Math();
  svd(a, w, v, "SVDcmp_sp");
}

int Matrix_Rank_dp(const Matrix<double>& a, double tol) { return matrix_rank(a, tol, SVDcmp_dp); }

int Matrix_Rank_sp(const Matrix<float>& a, float tol) { return matrix_rank(a, tol, SVDcmp_sp); }

bool Linear_DependentI(std::span<const int> a, int na, const Matrix<int>& b, int nb, int mb) {
  Init_Err_Math();
  const int which = dependence_case(a.size(), na, b.rows(), b.cols(), nb, mb, "Linear_DependentI");
  if (which == 0) return true;
  // Integers enter through single precision, exact up to 2^24.
  auto widen = [](int x) { return static_cast<double>(static_cast<float>(x)); };
  return dependent_real(
      which, nb, mb, [&](int k) { return widen(a[k]); },
      [&](int i, int j) { return widen(b(i, j)); });
}

bool Linear_DependentR(std::span<const float> a, int na, const Matrix<float>& b, int nb, int mb) {
  Init_Err_Math();
  const int which = dependence_case(a.size(), na, b.rows(), b.cols(), nb, mb, "Linear_DependentR");
  if (which == 0) return true;
  return dependent_real(
      which, nb, mb, [&](int k) { return static_cast<double>(a[k]); },
      [&](int i, int j) { return static_cast<double>(b(i, j)); });
}

bool Linear_DependentC(std::span<const Complex> a, int na, const Matrix<Complex>& b, int nb,
                       int mb) {
  Init_Err_Math();
  const int which = dependence_case(a.size(), na, b.rows(), b.cols(), nb, mb, "Linear_DependentC");
  if (which == 0) return true;
  const std::size_t c = static_cast<std::size_t>(nb);
  const std::size_t d = static_cast<std::size_t>(mb);
  // Each complex vector r = x + iy stands for the real vectors of r and of
  // i r: (x, y) and (-y, x).
  auto re = [](Complex z) { return static_cast<double>(z.real()); };
  auto im = [](Complex z) { return static_cast<double>(z.imag()); };
  if (which == 1) {
    Matrix<double> s(2 * c + 2, 2 * d);
    for (std::size_t k = 0; k < c; ++k)
      for (std::size_t j = 0; j < d; ++j) {
        s(k, j) = re(b(k, j));
        s(k, d + j) = im(b(k, j));
        s(c + k, j) = -im(b(k, j));
        s(c + k, d + j) = re(b(k, j));
      }
    for (std::size_t j = 0; j < d; ++j) {
      s(2 * c, j) = re(a[j]);
      s(2 * c, d + j) = im(a[j]);
      s(2 * c + 1, j) = -im(a[j]);
      s(2 * c + 1, d + j) = re(a[j]);
    }
    return Matrix_Rank_dp(s, rank_tolerance) != static_cast<int>(std::min(2 * d, 2 * c + 2));
  }
  Matrix<double> s(2 * c, 2 * d + 2);
  for (std::size_t i = 0; i < c; ++i) {
    for (std::size_t k = 0; k < d; ++k) {
      s(i, k) = re(b(i, k));
      s(c + i, k) = im(b(i, k));
      s(i, d + k) = -im(b(i, k));
      s(c + i, d + k) = re(b(i, k));
    }
    s(i, 2 * d) = re(a[i]);
    s(c + i, 2 * d) = im(a[i]);
    s(i, 2 * d + 1) = -im(a[i]);
    s(c + i, 2 * d + 1) = re(a[i]);
  }
  return Matrix_Rank_dp(s, rank_tolerance) != static_cast<int>(std::min(2 * c, 2 * d + 2));
}

double Safe_Hypot_dp(double x, double y) { return safe_hypot(x, y); }
float Safe_Hypot_sp(float x, float y) { return safe_hypot(x, y); }

Matrix<double> Outer_Product_dp(std::span<const double> x, std::span<const double> y) {
  return outer_product(x, y);
}
Matrix<float> Outer_Product_sp(std::span<const float> x, std::span<const float> y) {
  return outer_product(x, y);
}

}  // namespace orbelin::math
