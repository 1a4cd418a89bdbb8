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

// The arrays of one decomposition with their 1-based access, and the values
// the steps hand on to one another.
template <class T>
struct Svd_Work {
  Matrix<T>& amat;
  std::span<T> wv;
  Matrix<T>& vmat;
  int m, n;
  T tiny = std::numeric_limits<T>::min();
  std::vector<T> rv1_store, tempn_store, tempm_store;
  T g = 0, scale = 0, anorm = 0;
  int l = 1;

  Svd_Work(Matrix<T>& a_, std::span<T> w_, Matrix<T>& v_)
      : amat(a_),
        wv(w_),
        vmat(v_),
        m(static_cast<int>(a_.rows())),
        n(static_cast<int>(a_.cols())),
        rv1_store(static_cast<std::size_t>(n)),
        tempn_store(static_cast<std::size_t>(n)),
        tempm_store(static_cast<std::size_t>(std::max(m, 1))) {}
  T& a(int i, int j) { return amat(i - 1, j - 1); }
  T& v(int i, int j) { return vmat(i - 1, j - 1); }
  T& w(int i) { return wv[i - 1]; }
  T& rv1(int i) { return rv1_store[i - 1]; }
  T& tempn(int i) { return tempn_store[i - 1]; }
  T& tempm(int i) { return tempm_store[i - 1]; }
};

// The Householder reflection that clears column i below the diagonal.
template <class T>
void reflect_column(Svd_Work<T>& s, int i) {
  const int m = s.m, n = s.n, l = s.l;
  for (int k = i; k <= m; ++k) s.scale += std::fabs(s.a(k, i));
  if (!(s.scale > s.tiny)) return;
  T sum2 = 0;
  for (int k = i; k <= m; ++k) {
    s.a(k, i) /= s.scale;
    sum2 += s.a(k, i) * s.a(k, i);
  }
  const T f = s.a(i, i);
  s.g = -sign_of(std::sqrt(sum2), f);
  const T h = f * s.g - sum2;
  s.a(i, i) = f - s.g;
  for (int j = l; j <= n; ++j) {
    T sum = 0;
    for (int k = i; k <= m; ++k) sum += s.a(k, i) * s.a(k, j);
    s.tempn(j) = sum / h;
  }
  for (int k = i; k <= m; ++k) {
    const T aki = s.a(k, i);
    for (int j = l; j <= n; ++j) s.a(k, j) += aki * s.tempn(j);
  }
  for (int k = i; k <= m; ++k) s.a(k, i) *= s.scale;
}

// The Householder reflection that clears row i right of the superdiagonal.
template <class T>
void reflect_row(Svd_Work<T>& s, int i) {
  const int m = s.m, n = s.n, l = s.l;
  for (int k = l; k <= n; ++k) s.scale += std::fabs(s.a(i, k));
  if (!(s.scale > s.tiny)) return;
  T sum2 = 0;
  for (int k = l; k <= n; ++k) {
    s.a(i, k) /= s.scale;
    sum2 += s.a(i, k) * s.a(i, k);
  }
  const T f = s.a(i, l);
  s.g = -sign_of(std::sqrt(sum2), f);
  const T h = f * s.g - sum2;
  s.a(i, l) = f - s.g;
  for (int k = l; k <= n; ++k) s.rv1(k) = s.a(i, k) / h;
  for (int j = l; j <= m; ++j) {
    T sum = 0;
    for (int k = l; k <= n; ++k) sum += s.a(j, k) * s.a(i, k);
    s.tempm(j) = sum;
  }
  for (int j = l; j <= m; ++j) {
    const T tj = s.tempm(j);
    for (int k = l; k <= n; ++k) s.a(j, k) += tj * s.rv1(k);
  }
  for (int k = l; k <= n; ++k) s.a(i, k) *= s.scale;
}

// Householder reduction to upper bidiagonal form: the diagonal into w, the
// superdiagonal into rv1, and the norm of the bidiagonal matrix.
template <class T>
void bidiagonalise(Svd_Work<T>& s) {
  const int m = s.m, n = s.n;
  for (int i = 1; i <= n; ++i) {
    s.l = i + 1;
    s.rv1(i) = s.scale * s.g;
    s.g = 0;
    s.scale = 0;
    if (i <= m) reflect_column(s, i);
    s.w(i) = s.scale * s.g;
    s.g = 0;
    s.scale = 0;
    if (i <= m && i != n) reflect_row(s, i);
  }
  s.anorm = 0;
  for (int i = 1; i <= n; ++i) s.anorm = std::max(s.anorm, std::fabs(s.w(i)) + std::fabs(s.rv1(i)));
}

// Accumulation of the right-hand transformations into v.
template <class T>
void accumulate_right(Svd_Work<T>& s) {
  const int n = s.n;
  for (int i = n; i >= 1; --i) {
    const int l = s.l;
    if (i < n) {
      if (std::fabs(s.g) > s.tiny) {
        for (int j = l; j <= n; ++j) s.v(j, i) = (s.a(i, j) / s.a(i, l)) / s.g;
        for (int j = l; j <= n; ++j) {
          T sum = 0;
          for (int k = l; k <= n; ++k) sum += s.a(i, k) * s.v(k, j);
          s.tempn(j) = sum;
        }
        for (int k = l; k <= n; ++k) {
          const T vki = s.v(k, i);
          for (int j = l; j <= n; ++j) s.v(k, j) += vki * s.tempn(j);
        }
      }
      for (int j = l; j <= n; ++j) {
        s.v(i, j) = 0;
        s.v(j, i) = 0;
      }
    }
    s.v(i, i) = 1;
    s.g = s.rv1(i);
    s.l = i;
  }
}

// Accumulation of the left-hand transformations into a.
template <class T>
void accumulate_left(Svd_Work<T>& s) {
  const int m = s.m, n = s.n;
  for (int i = std::min(m, n); i >= 1; --i) {
    const int l = i + 1;
    s.l = l;
    T g = s.w(i);
    for (int j = l; j <= n; ++j) s.a(i, j) = 0;
    if (std::fabs(g) > s.tiny) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T sum = 0;
        for (int k = l; k <= m; ++k) sum += s.a(k, i) * s.a(k, j);
        s.tempn(j) = (sum / s.a(i, i)) * g;
      }
      for (int k = i; k <= m; ++k) {
        const T aki = s.a(k, i);
        for (int j = l; j <= n; ++j) s.a(k, j) += aki * s.tempn(j);
      }
      for (int k = i; k <= m; ++k) s.a(k, i) *= g;
    } else {
      for (int k = i; k <= m; ++k) s.a(k, i) = 0;
    }
    s.a(i, i) += 1;
    s.g = g;
  }
}

// Plane rotation of columns p and q of a matrix with rows 1..rows:
// new p = c p + s q, new q = c q - s p.
template <class T, class At>
void rotate(At at, int rows, int p, int q, T c, T s) {
  for (int r = 1; r <= rows; ++r) {
    const T y = at(r, p);
    const T z = at(r, q);
    at(r, p) = y * c + z * s;
    at(r, q) = z * c - y * s;
  }
}

// The first row l <= k from which the bidiagonal block k splits off: its
// superdiagonal element negligible, or (cancel) the diagonal element before
// it negligible.
template <class T>
int split_row(Svd_Work<T>& s, int k, bool& cancel) {
  cancel = false;
  int l = k;
  for (; l >= 1; --l) {
    // rv1(1) is zero, so the search stops at l = 1 at the latest.
    if (l == 1 || std::fabs(s.rv1(l)) + s.anorm == s.anorm) break;
    if (std::fabs(s.w(l - 1)) + s.anorm == s.anorm) {
      cancel = true;
      break;
    }
  }
  return l;
}

// Cancellation of rv1(l) when w(l - 1) is negligible.
template <class T>
void cancel_superdiagonal(Svd_Work<T>& s, int l, int k) {
  const int nm = l - 1;
  T c = 0, sn = 1;
  for (int i = l; i <= k; ++i) {
    const T f = sn * s.rv1(i);
    s.rv1(i) = c * s.rv1(i);
    if (std::fabs(f) + s.anorm == s.anorm) break;
    const T g = s.w(i);
    T h = safe_hypot(f, g);
    s.w(i) = h;
    h = T(1) / h;
    c = g * h;
    sn = -f * h;
    rotate([&s](int r, int col) -> T& { return s.a(r, col); }, s.m, nm, i, c, sn);
  }
}

// One implicit-shift QR sweep over rows l..k, the shift from the trailing
// 2 x 2 block.
template <class T>
void qr_sweep(Svd_Work<T>& s, int l, int k) {
  auto a = [&s](int r, int col) -> T& { return s.a(r, col); };
  auto v = [&s](int r, int col) -> T& { return s.v(r, col); };
  T z = s.w(k);
  T x = s.w(l);
  const int nm = k - 1;
  T y = s.w(nm);
  T g = s.rv1(nm);
  T h = s.rv1(k);
  T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
  g = safe_hypot(f, T(1));
  f = ((x - z) * (x + z) + h * ((y / (f + sign_of(g, f))) - h)) / x;
  T c = 1, sn = 1;
  for (int j = l; j <= nm; ++j) {
    const int i = j + 1;
    g = s.rv1(i);
    y = s.w(i);
    h = sn * g;
    g = c * g;
    z = safe_hypot(f, h);
    s.rv1(j) = z;
    c = f / z;
    sn = h / z;
    f = x * c + g * sn;
    g = g * c - x * sn;
    h = y * sn;
    y *= c;
    rotate(v, s.n, j, i, c, sn);
    z = safe_hypot(f, h);
    s.w(j) = z;
    if (std::fabs(z) > s.tiny) {
      c = f / z;
      sn = h / z;
    }
    f = c * g + sn * y;
    x = c * y - sn * g;
    rotate(a, s.m, j, i, c, sn);
  }
  s.rv1(l) = 0;
  s.rv1(k) = f;
  s.w(k) = x;
}

// Diagonalisation of the bidiagonal form, singular values made
// non-negative; false when a value does not converge in 500 sweeps.
template <class T>
bool diagonalise(Svd_Work<T>& s, const char* name) {
  for (int k = s.n; k >= 1; --k) {
    for (int its = 1; its <= 500; ++its) {
      bool cancel = false;
      const int l = split_row(s, k, cancel);
      if (cancel) cancel_superdiagonal(s, l, k);
      const T z = s.w(k);
      if (l == k) {
        if (z < 0) {
          s.w(k) = -z;
          for (int j = 1; j <= s.n; ++j) s.v(j, k) = -s.v(j, k);
        }
        break;
      }
      if (its == 500) {
        Math_Error.set(std::string(" => ") + name + ": convergence not reached ! ");
        return false;
      }
      qr_sweep(s, l, k);
    }
  }
  return true;
}

// Householder reduction to upper bidiagonal form, accumulation of the left and
// right transformations, then implicit-shift QR on the bidiagonal form.  The
// outer-product updates are applied in place.  Indices inside are 1-based.
template <class T>
void svd(Matrix<T>& amat, std::span<T> wv, Matrix<T>& vmat, const char* name) {
  const int n = static_cast<int>(amat.cols());
  if (vmat.rows() != static_cast<std::size_t>(n) || vmat.cols() != static_cast<std::size_t>(n) ||
      wv.size() != static_cast<std::size_t>(n)) {
    Math_Error.set(std::string(" => Physical dimensions of arguments in ") + name +
                   " are not compatible ");
    return;
  }
  if (n == 0) return;
  Svd_Work<T> s(amat, wv, vmat);
  bidiagonalise(s);
  accumulate_right(s);
  accumulate_left(s);
  diagonalise(s, name);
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
