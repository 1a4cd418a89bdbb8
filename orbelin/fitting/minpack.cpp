#include "orbelin/fitting/minpack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "orbelin/math/integer_vector.h"

namespace orbelin::fitting {

namespace {

template <class T>
constexpr T epsmch = std::numeric_limits<T>::epsilon();
template <class T>
constexpr T dwarf = std::numeric_limits<T>::min();

template <class T>
std::span<const T> cview(const std::vector<T>& v) {
  return {v.data(), v.size()};
}

// sum of a[i] b[i] over i < n.  The double instance adds in order, as the
// published routines do, so that it follows reference runs bit for bit; the
// float instance keeps four partial sums in double, which is both faster
// (the adds no longer wait on one another) and more accurate.
// y[i] -= t x[i] for i < n.  Eight elements are loaded before any is
// stored, so the compiler may pack them into vector operations although x
// and y are parts of one matrix; each element is rounded as in the plain
// loop.
template <class T>
void Subtract_Scaled(T* y, const T* x, T t, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const T x0 = x[i], x1 = x[i + 1], x2 = x[i + 2], x3 = x[i + 3], x4 = x[i + 4], x5 = x[i + 5],
            x6 = x[i + 6], x7 = x[i + 7];
    const T y0 = y[i], y1 = y[i + 1], y2 = y[i + 2], y3 = y[i + 3], y4 = y[i + 4], y5 = y[i + 5],
            y6 = y[i + 6], y7 = y[i + 7];
    y[i] = y0 - t * x0;
    y[i + 1] = y1 - t * x1;
    y[i + 2] = y2 - t * x2;
    y[i + 3] = y3 - t * x3;
    y[i + 4] = y4 - t * x4;
    y[i + 5] = y5 - t * x5;
    y[i + 6] = y6 - t * x6;
    y[i + 7] = y7 - t * x7;
  }
  for (; i < n; ++i) y[i] -= t * x[i];
}

template <class T>
T Dot(const T* a, const T* b, std::size_t n) {
  if constexpr (std::is_same_v<T, float>) {
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      s0 += static_cast<double>(a[i]) * b[i];
      s1 += static_cast<double>(a[i + 1]) * b[i + 1];
      s2 += static_cast<double>(a[i + 2]) * b[i + 2];
      s3 += static_cast<double>(a[i + 3]) * b[i + 3];
    }
    for (; i < n; ++i) s0 += static_cast<double>(a[i]) * b[i];
    return static_cast<T>((s0 + s1) + (s2 + s3));
  } else {
    T sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
  }
}

// Sizes of the caller's arrays: too short counts as improper input.
bool Sizes_Fit(int m, int n, std::size_t x, std::size_t fvec, std::size_t fjac, std::size_t ipvt) {
  const auto mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
  return x >= nn && fvec >= mm && fjac >= mm * nn && ipvt >= nn;
}

}  // namespace

template <class T>
T Euclidean_Norm(int n, std::span<const T> x) {
  if constexpr (std::is_same_v<T, float>) {
    return math::Norm_Safe(n, x);
  } else {
    if (n <= 0) return T(0);
    const T rdwarf = T(3.834e-20), rgiant = T(1.304e19);
    const T agiant = rgiant / static_cast<T>(n);
    T s1 = 0, s2 = 0, s3 = 0, x1max = 0, x3max = 0;
    for (int i = 0; i < n; ++i) {
      const T a = std::fabs(x[static_cast<std::size_t>(i)]);
      if (a > rdwarf && a < agiant) {
        s2 += a * a;
      } else if (a > rdwarf) {
        if (a > x1max) {
          const T r = x1max / a;
          s1 = T(1) + s1 * r * r;
          x1max = a;
        } else {
          const T r = a / x1max;
          s1 += r * r;
        }
      } else if (a > x3max) {
        const T r = x3max / a;
        s3 = T(1) + s3 * r * r;
        x3max = a;
      } else if (a != T(0)) {
        const T r = a / x3max;
        s3 += r * r;
      }
    }
    if (s1 != T(0)) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
    if (s2 != T(0)) {
      if (s2 >= x3max) return std::sqrt(s2 * (T(1) + (x3max / s2) * (x3max * s3)));
      return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
    }
    return x3max * std::sqrt(s3);
  }
}

template <class T>
void QR_Factor(int m, int n, std::span<T> a, bool pivot, std::span<int> ipvt, std::span<T> rdiag,
               std::span<T> acnorm) {
  const auto mm = static_cast<std::size_t>(m);
  auto col = [&](int j) { return a.subspan(static_cast<std::size_t>(j) * mm, mm); };
  std::vector<T> wa(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    acnorm[jj] = Euclidean_Norm<T>(m, col(j));
    rdiag[jj] = acnorm[jj];
    wa[jj] = rdiag[jj];
    if (pivot) ipvt[jj] = j;
  }
  const int minmn = std::min(m, n);
  for (int j = 0; j < minmn; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    if (pivot) {
      int kmax = j;
      for (int k = j; k < n; ++k)
        if (rdiag[static_cast<std::size_t>(k)] > rdiag[static_cast<std::size_t>(kmax)]) kmax = k;
      if (kmax != j) {
        auto cj = col(j), ck = col(kmax);
        for (std::size_t i = 0; i < mm; ++i) std::swap(cj[i], ck[i]);
        const auto kk = static_cast<std::size_t>(kmax);
        rdiag[kk] = rdiag[jj];
        wa[kk] = wa[jj];
        std::swap(ipvt[jj], ipvt[kk]);
      }
    }
    // Householder transformation that zeroes column j below the diagonal.
    auto cj = col(j);
    T ajnorm = Euclidean_Norm<T>(m - j, cj.subspan(jj));
    if (ajnorm != T(0)) {
      if (cj[jj] < T(0)) ajnorm = -ajnorm;
      for (std::size_t i = jj; i < mm; ++i) cj[i] /= ajnorm;
      cj[jj] += T(1);
      for (int k = j + 1; k < n; ++k) {
        auto ck = col(k);
        const auto kk = static_cast<std::size_t>(k);
        const T sum = Dot<T>(cj.data() + jj, ck.data() + jj, mm - jj);
        const T temp = sum / cj[jj];
        Subtract_Scaled<T>(ck.data() + jj, cj.data() + jj, temp, mm - jj);
        if (pivot && rdiag[kk] != T(0)) {
          const T t = ck[jj] / rdiag[kk];
          rdiag[kk] *= std::sqrt(std::max(T(0), T(1) - t * t));
          const T ratio = rdiag[kk] / wa[kk];
          if (T(0.05) * ratio * ratio <= epsmch<T>) {
            rdiag[kk] = Euclidean_Norm<T>(m - j - 1, ck.subspan(jj + 1));
            wa[kk] = rdiag[kk];
          }
        }
      }
    }
    rdiag[jj] = -ajnorm;
  }
}

template <class T>
void QR_Solve(int n, std::span<T> r, std::span<const int> ipvt, std::span<const T> diag,
              std::span<const T> qtb, std::span<T> x, std::span<T> sdiag) {
  const auto nn = static_cast<std::size_t>(n);
  auto R = [&](std::size_t i, std::size_t j) -> T& { return r[i + j * nn]; };
  std::vector<T> wa(nn);
  // Copy R into the lower triangle (R^T), keep its diagonal in x.
  for (std::size_t j = 0; j < nn; ++j) {
    for (std::size_t i = j; i < nn; ++i) R(i, j) = R(j, i);
    x[j] = R(j, j);
    wa[j] = qtb[j];
  }
  // Eliminate the diagonal matrix D by Givens rotations.
  for (std::size_t j = 0; j < nn; ++j) {
    const auto l = static_cast<std::size_t>(ipvt[j]);
    if (diag[l] != T(0)) {
      for (std::size_t k = j; k < nn; ++k) sdiag[k] = T(0);
      sdiag[j] = diag[l];
      T qtbpj = 0;
      for (std::size_t k = j; k < nn; ++k) {
        if (sdiag[k] == T(0)) continue;
        T sin, cos;
        if (std::fabs(R(k, k)) < std::fabs(sdiag[k])) {
          const T cotan = R(k, k) / sdiag[k];
          sin = T(0.5) / std::sqrt(T(0.25) + T(0.25) * cotan * cotan);
          cos = sin * cotan;
        } else {
          const T tan = sdiag[k] / R(k, k);
          cos = T(0.5) / std::sqrt(T(0.25) + T(0.25) * tan * tan);
          sin = cos * tan;
        }
        R(k, k) = cos * R(k, k) + sin * sdiag[k];
        const T temp = cos * wa[k] + sin * qtbpj;
        qtbpj = -sin * wa[k] + cos * qtbpj;
        wa[k] = temp;
        for (std::size_t i = k + 1; i < nn; ++i) {
          const T t = cos * R(i, k) + sin * sdiag[i];
          sdiag[i] = -sin * R(i, k) + cos * sdiag[i];
          R(i, k) = t;
        }
      }
    }
    sdiag[j] = R(j, j);
    R(j, j) = x[j];
  }
  // Singular S: the trailing components are zero.
  std::size_t nsing = nn;
  for (std::size_t j = 0; j < nn; ++j) {
    if (sdiag[j] == T(0) && nsing == nn) nsing = j;
    if (nsing < nn) wa[j] = T(0);
  }
  for (std::size_t k = 0; k < nsing; ++k) {
    const std::size_t j = nsing - 1 - k;
    T sum = 0;
    for (std::size_t i = j + 1; i < nsing; ++i) sum += R(i, j) * wa[i];
    wa[j] = (wa[j] - sum) / sdiag[j];
  }
  for (std::size_t j = 0; j < nn; ++j) x[static_cast<std::size_t>(ipvt[j])] = wa[j];
}

template <class T>
void LM_Parameter(int n, std::span<T> r, std::span<const int> ipvt, std::span<const T> diag,
                  std::span<const T> qtb, T delta, T& par, std::span<T> x, std::span<T> sdiag) {
  const auto nn = static_cast<std::size_t>(n);
  auto R = [&](std::size_t i, std::size_t j) -> T& { return r[i + j * nn]; };
  std::vector<T> wa1(nn), wa2(nn);
  // Gauss-Newton direction; a rank-deficient R gives a least-squares one.
  std::size_t nsing = nn;
  for (std::size_t j = 0; j < nn; ++j) {
    wa1[j] = qtb[j];
    if (R(j, j) == T(0) && nsing == nn) nsing = j;
    if (nsing < nn) wa1[j] = T(0);
  }
  for (std::size_t k = 0; k < nsing; ++k) {
    const std::size_t j = nsing - 1 - k;
    wa1[j] /= R(j, j);
    const T temp = wa1[j];
    for (std::size_t i = 0; i < j; ++i) wa1[i] -= R(i, j) * temp;
  }
  for (std::size_t j = 0; j < nn; ++j) x[static_cast<std::size_t>(ipvt[j])] = wa1[j];

  int iter = 0;
  for (std::size_t j = 0; j < nn; ++j) wa2[j] = diag[j] * x[j];
  T dxnorm = Euclidean_Norm<T>(n, cview(wa2));
  T fp = dxnorm - delta;
  if (fp <= T(0.1) * delta) {
    par = T(0);
    return;
  }
  // Lower bound parl from the Newton step (only when R has full rank).
  T parl = 0;
  if (nsing >= nn) {
    for (std::size_t j = 0; j < nn; ++j) {
      const auto l = static_cast<std::size_t>(ipvt[j]);
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (std::size_t j = 0; j < nn; ++j) {
      T sum = 0;
      for (std::size_t i = 0; i < j; ++i) sum += R(i, j) * wa1[i];
      wa1[j] = (wa1[j] - sum) / R(j, j);
    }
    const T temp = Euclidean_Norm<T>(n, cview(wa1));
    parl = ((fp / delta) / temp) / temp;
  }
  // Upper bound paru from the gradient.
  for (std::size_t j = 0; j < nn; ++j) {
    T sum = 0;
    for (std::size_t i = 0; i <= j; ++i) sum += R(i, j) * qtb[i];
    wa1[j] = sum / diag[static_cast<std::size_t>(ipvt[j])];
  }
  const T gnorm = Euclidean_Norm<T>(n, cview(wa1));
  T paru = gnorm / delta;
  if (paru == T(0)) paru = dwarf<T> / std::min(delta, T(0.1));
  par = std::max(par, parl);
  par = std::min(par, paru);
  if (par == T(0)) par = gnorm / dxnorm;
  for (;;) {
    ++iter;
    if (par == T(0)) par = std::max(dwarf<T>, T(0.001) * paru);
    const T sp = std::sqrt(par);
    for (std::size_t j = 0; j < nn; ++j) wa1[j] = sp * diag[j];
    QR_Solve<T>(n, r, ipvt, cview(wa1), qtb, x, sdiag);
    for (std::size_t j = 0; j < nn; ++j) wa2[j] = diag[j] * x[j];
    dxnorm = Euclidean_Norm<T>(n, cview(wa2));
    const T temp = fp;
    fp = dxnorm - delta;
    if (std::fabs(fp) <= T(0.1) * delta || (parl == T(0) && fp <= temp && temp < T(0)) ||
        iter == 10)
      break;
    // Newton correction.
    for (std::size_t j = 0; j < nn; ++j) {
      const auto l = static_cast<std::size_t>(ipvt[j]);
      wa1[j] = diag[l] * (wa2[l] / dxnorm);
    }
    for (std::size_t j = 0; j < nn; ++j) {
      wa1[j] /= sdiag[j];
      const T t = wa1[j];
      for (std::size_t i = j + 1; i < nn; ++i) wa1[i] -= R(i, j) * t;
    }
    const T wn = Euclidean_Norm<T>(n, cview(wa1));
    const T parc = ((fp / delta) / wn) / wn;
    if (fp > T(0)) parl = std::max(parl, par);
    if (fp < T(0)) paru = std::min(paru, par);
    par = std::max(parl, par + parc);
  }
}

template <class T>
void Forward_Diff_Jacobian(const LM_Dif_Model<T>& model, int m, int n, std::span<T> x,
                           std::span<const T> fvec, std::span<T> fjac, int& iflag, T epsfcn) {
  const auto mm = static_cast<std::size_t>(m);
  const T eps = std::sqrt(std::max(epsfcn, epsmch<T>));
  std::vector<T> wa(mm);
  for (int j = 0; j < n; ++j) {
    const auto jj = static_cast<std::size_t>(j);
    const T temp = x[jj];
    // Relative to |x(j)|, but never below eps itself: a step relative to a
    // parameter near 0 would move the residuals by less than their last bit
    // (b1 = 1e-30 in b1 exp(b2 / (t + b3))) and give a zero column where the
    // model does depend on the parameter.  The quotient divides by the step
    // the displaced value really took.
    const T h = eps * std::max(std::fabs(temp), T(1));
    x[jj] = temp + h;
    const T step = x[jj] - temp;
    model(m, n, std::span<const T>(x.data(), x.size()), std::span<T>(wa), iflag);
    if (iflag < 0) return;
    x[jj] = temp;
    for (std::size_t i = 0; i < mm; ++i) fjac[i + jj * mm] = (wa[i] - fvec[i]) / step;
  }
}

namespace {

// The arrays and the values one run carries from iteration to iteration.
template <class T>
struct LM_State {
  int m, n;
  std::size_t mm, nn;
  std::span<T> x, fvec, fjac;
  std::span<int> ipvt;
  std::vector<T> diag, qtf, wa1, wa2, wa3, wa4, r;
  T fnorm = 0, par = 0, delta = 0, xnorm = 0;
  int iter = 1;

  LM_State(int m_, int n_, std::span<T> x_, std::span<T> fvec_, std::span<T> fjac_,
           std::span<int> ipvt_)
      : m(m_),
        n(n_),
        mm(static_cast<std::size_t>(m_)),
        nn(static_cast<std::size_t>(n_)),
        x(x_),
        fvec(fvec_),
        fjac(fjac_),
        ipvt(ipvt_),
        diag(nn),
        qtf(nn),
        wa1(nn),
        wa2(nn),
        wa3(nn),
        wa4(mm),
        r(nn * nn) {}
  T& J(std::size_t i, std::size_t j) { return fjac[i + j * mm]; }
};

// The tolerances and limits of a run.
template <class T>
struct LM_Controls {
  T ftol, xtol, gtol;
  int maxfev;
  T factor;
  int nprint;
};

// The scaling of the first iteration: the column norms of the Jacobian (1
// for a zero column), and the initial step bound.
template <class T>
void LM_Initial_Scaling(LM_State<T>& s, T factor) {
  for (std::size_t j = 0; j < s.nn; ++j) {
    s.diag[j] = s.wa2[j];
    if (s.wa2[j] == T(0)) s.diag[j] = T(1);
  }
  for (std::size_t j = 0; j < s.nn; ++j) s.wa3[j] = s.diag[j] * s.x[j];
  s.xnorm = Euclidean_Norm<T>(s.n, cview(s.wa3));
  s.delta = factor * s.xnorm;
  if (s.delta == T(0)) s.delta = factor;
}

// Q^T fvec into qtf; R's diagonal back in place.
template <class T>
void LM_Transform_Residuals(LM_State<T>& s) {
  std::copy(s.fvec.begin(), s.fvec.begin() + static_cast<std::ptrdiff_t>(s.mm), s.wa4.begin());
  for (std::size_t j = 0; j < s.nn; ++j) {
    if (s.J(j, j) != T(0)) {
      const T sum = Dot<T>(&s.J(j, j), s.wa4.data() + j, s.mm - j);
      const T temp = -sum / s.J(j, j);
      for (std::size_t i = j; i < s.mm; ++i) s.wa4[i] += s.J(i, j) * temp;
    }
    s.J(j, j) = s.wa1[j];
    s.qtf[j] = s.wa4[j];
  }
}

// The norm of the scaled gradient.
template <class T>
T LM_Gradient_Norm(LM_State<T>& s) {
  T gnorm = 0;
  if (s.fnorm != T(0)) {
    for (std::size_t j = 0; j < s.nn; ++j) {
      const auto l = static_cast<std::size_t>(s.ipvt[j]);
      if (s.wa2[l] == T(0)) continue;
      T sum = 0;
      for (std::size_t i = 0; i <= j; ++i) sum += s.J(i, j) * (s.qtf[i] / s.fnorm);
      gnorm = std::max(gnorm, std::fabs(sum / s.wa2[l]));
    }
  }
  return gnorm;
}

// The actual and predicted reductions of a trial step and the directional
// derivative.
template <class T>
struct LM_Reductions {
  T actred, prered, dirder;
};

template <class T>
LM_Reductions<T> LM_Step_Reductions(LM_State<T>& s, T fnorm1, T pnorm) {
  LM_Reductions<T> red{};
  red.actred = -1;
  if (T(0.1) * fnorm1 < s.fnorm) {
    const T q = fnorm1 / s.fnorm;
    red.actred = T(1) - q * q;
  }
  for (std::size_t j = 0; j < s.nn; ++j) {
    s.wa3[j] = T(0);
    const T temp = s.wa1[static_cast<std::size_t>(s.ipvt[j])];
    for (std::size_t i = 0; i <= j; ++i) s.wa3[i] += s.J(i, j) * temp;
  }
  const T temp1 = Euclidean_Norm<T>(s.n, cview(s.wa3)) / s.fnorm;
  const T temp2 = (std::sqrt(s.par) * pnorm) / s.fnorm;
  red.prered = temp1 * temp1 + temp2 * temp2 / T(0.5);
  red.dirder = -(temp1 * temp1 + temp2 * temp2);
  return red;
}

// The new step bound and Levenberg-Marquardt parameter after a trial step.
template <class T>
void LM_Update_Bound(LM_State<T>& s, const LM_Reductions<T>& red, T ratio, T fnorm1, T pnorm) {
  if (ratio <= T(0.25)) {
    T temp = red.actred >= T(0) ? T(0.5) : T(0.5) * red.dirder / (red.dirder + T(0.5) * red.actred);
    if (T(0.1) * fnorm1 >= s.fnorm || temp < T(0.1)) temp = T(0.1);
    s.delta = temp * std::min(s.delta, pnorm / T(0.1));
    s.par /= temp;
  } else if (s.par == T(0) || ratio >= T(0.75)) {
    s.delta = pnorm / T(0.5);
    s.par *= T(0.5);
  }
}

// The convergence tests first, then the limits: the info code that ends the
// run, 0 to go on.
template <class T, class Zero_Column>
int LM_Stop_Code(const LM_State<T>& s, const LM_Reductions<T>& red, T ratio, T gnorm, int nfev,
                 const LM_Controls<T>& ctl, const Zero_Column& zero_column) {
  int info = 0;
  const bool fconv =
      std::fabs(red.actred) <= ctl.ftol && red.prered <= ctl.ftol && T(0.5) * ratio <= T(1);
  if (fconv) info = 1;
  if (s.delta <= ctl.xtol * s.xnorm) info = 2;
  if (fconv && info == 2) info = 3;
  if (info != 0) return info;
  if (nfev >= ctl.maxfev) info = 5;
  if (std::fabs(red.actred) <= epsmch<T> && red.prered <= epsmch<T> && T(0.5) * ratio <= T(1))
    info = 6;
  if (s.delta <= epsmch<T> * s.xnorm) info = 7;
  if (gnorm <= epsmch<T>) info = s.fnorm > T(0) && zero_column() ? 9 : 8;
  return info;
}

// One trial step from the current R: the step, the residuals there, the
// bound update and, when the step reduces the sum enough, its acceptance.
// False when the run ends (the model stopped, or info says why).
template <class T, class Residuals, class Zero_Column>
bool LM_Trial_Step(LM_State<T>& s, const Residuals& residuals, const Zero_Column& zero_column,
                   const LM_Controls<T>& ctl, T gnorm, T& ratio, int& iflag, int& info, int& nfev) {
  const std::size_t nn = s.nn;
  LM_Parameter<T>(s.n, std::span<T>(s.r), std::span<const int>(s.ipvt.data(), nn), cview(s.diag),
                  cview(s.qtf), s.delta, s.par, s.wa1, s.wa2);
  for (std::size_t j = 0; j < nn; ++j) {
    s.wa1[j] = -s.wa1[j];
    s.wa2[j] = s.x[j] + s.wa1[j];
    s.wa3[j] = s.diag[j] * s.wa1[j];
  }
  const T pnorm = Euclidean_Norm<T>(s.n, cview(s.wa3));
  if (s.iter == 1) s.delta = std::min(s.delta, pnorm);
  iflag = 1;
  residuals(cview(s.wa2), std::span<T>(s.wa4), iflag);
  ++nfev;
  if (iflag < 0) return false;
  const T fnorm1 = Euclidean_Norm<T>(s.m, cview(s.wa4));
  const LM_Reductions<T> red = LM_Step_Reductions(s, fnorm1, pnorm);
  ratio = 0;
  if (red.prered != T(0)) ratio = red.actred / red.prered;
  LM_Update_Bound(s, red, ratio, fnorm1, pnorm);
  if (ratio >= T(1.0e-4)) {
    for (std::size_t j = 0; j < nn; ++j) {
      s.x[j] = s.wa2[j];
      s.wa2[j] = s.diag[j] * s.x[j];
    }
    std::copy(s.wa4.begin(), s.wa4.end(), s.fvec.begin());
    s.xnorm = Euclidean_Norm<T>(s.n, cview(s.wa2));
    s.fnorm = fnorm1;
    ++s.iter;
  }
  info = LM_Stop_Code(s, red, ratio, gnorm, nfev, ctl, zero_column);
  return info == 0;
}

// The iterations of a run whose arguments passed the checks; returns when
// the run ends, info and iflag saying why.
template <class T, class Residuals, class Jacobian, class Monitor, class Zero_Column>
void LM_Run(const Residuals& residuals, const Jacobian& jacobian, const Monitor& monitor,
            const Zero_Column& zero_column, LM_State<T>& s, const LM_Controls<T>& ctl, int& iflag,
            int& info, int& nfev) {
  iflag = 1;
  residuals(std::span<const T>(s.x.data(), s.nn), s.fvec, iflag);
  nfev = 1;
  if (iflag < 0) return;
  s.fnorm = Euclidean_Norm<T>(s.m, s.fvec);
  for (;;) {
    // Jacobian, monitoring call, factorisation.
    iflag = 2;
    if (!jacobian(iflag)) return;
    if (ctl.nprint > 0) {
      iflag = 0;
      if ((s.iter - 1) % ctl.nprint == 0) monitor(iflag);
      if (iflag < 0) return;
    }
    QR_Factor<T>(s.m, s.n, s.fjac, true, s.ipvt, s.wa1, s.wa2);
    if (s.iter == 1) LM_Initial_Scaling(s, ctl.factor);
    LM_Transform_Residuals(s);
    const T gnorm = LM_Gradient_Norm(s);
    // Residuals orthogonal to a Jacobian with a zero column are no
    // convergence: the model did not change with that parameter.
    if (gnorm <= ctl.gtol) info = s.fnorm > T(0) && zero_column() ? 9 : 4;
    if (info != 0) return;
    for (std::size_t j = 0; j < s.nn; ++j) s.diag[j] = std::max(s.diag[j], s.wa2[j]);
    // R as an n x n matrix for the step search (its strict lower triangle
    // is the search's scratch; the upper triangle stays R).
    for (std::size_t j = 0; j < s.nn; ++j)
      for (std::size_t i = 0; i < s.nn; ++i) s.r[i + j * s.nn] = s.J(i, j);
    T ratio = 0;
    do {
      if (!LM_Trial_Step(s, residuals, zero_column, ctl, gnorm, ratio, iflag, info, nfev)) return;
    } while (ratio < T(1.0e-4));
  }
}

// The iteration shared by the two cores; `jacobian` forms the Jacobian at x
// into fjac (and counts its calls), returning false when the model stopped.
// Only the column-norm scaling is offered: `mode` is not looked at.
template <class T, class Residuals, class Jacobian, class Monitor, class Zero_Column>
void LM_Iterate(const Residuals& residuals, const Jacobian& jacobian, const Monitor& monitor,
                const Zero_Column& zero_column, int m, int n, std::span<T> x, std::span<T> fvec,
                std::span<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor,
                int nprint, int& info, int& nfev, std::span<int> ipvt) {
  (void)mode;
  int iflag = 0;
  info = 0;
  nfev = 0;
  if (!(n < 1 || m < n || ftol < T(0) || xtol < T(0) || gtol < T(0) || maxfev < 1 ||
        factor <= T(0) || !Sizes_Fit(m, n, x.size(), fvec.size(), fjac.size(), ipvt.size()))) {
    LM_State<T> s(m, n, x, fvec, fjac, ipvt);
    const LM_Controls<T> ctl{ftol, xtol, gtol, maxfev, factor, nprint};
    LM_Run<T>(residuals, jacobian, monitor, zero_column, s, ctl, iflag, info, nfev);
  }
  if (iflag < 0) info = iflag;
  iflag = 0;
  if (nprint > 0) monitor(iflag);
}

}  // namespace

template <class T>
void LM_Der_Core(const LM_Der_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                 std::span<T> fjac, T ftol, T xtol, T gtol, int maxfev, int mode, T factor,
                 int nprint, int& info, int& nfev, int& njev, std::span<int> ipvt) {
  njev = 0;
  auto residuals = [&](std::span<const T> at, std::span<T> f, int& iflag) {
    model(m, n, at, f, fjac, iflag);
  };
  auto jacobian = [&](int& iflag) {
    model(m, n, std::span<const T>(x.data(), x.size()), fvec, fjac, iflag);
    ++njev;
    return iflag >= 0;
  };
  auto monitor = [&](int& iflag) {
    model(m, n, std::span<const T>(x.data(), x.size()), fvec, fjac, iflag);
  };
  LM_Iterate<T>(residuals, jacobian, monitor, [] { return false; }, m, n, x, fvec, fjac, ftol,
                xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt);
}

template <class T>
void LM_Dif_Core(const LM_Dif_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                 T ftol, T xtol, T gtol, int maxfev, T epsfcn, int mode, T factor, int nprint,
                 int& info, int& nfev, std::span<T> fjac, std::span<int> ipvt) {
  int* count = &nfev;
  auto residuals = [&](std::span<const T> at, std::span<T> f, int& iflag) {
    model(m, n, at, f, iflag);
  };
  // Whether the last difference Jacobian has a column of zeros (looked at
  // before the factorisation overwrites it).
  bool zero = false;
  auto jacobian = [&](int& iflag) {
    Forward_Diff_Jacobian<T>(model, m, n, x, std::span<const T>(fvec.data(), fvec.size()), fjac,
                             iflag, epsfcn);
    *count += n;
    const auto mm = static_cast<std::size_t>(m);
    zero = false;
    for (std::size_t j = 0; j < static_cast<std::size_t>(n) && !zero; ++j)
      zero = std::all_of(fjac.begin() + static_cast<std::ptrdiff_t>(j * mm),
                         fjac.begin() + static_cast<std::ptrdiff_t>((j + 1) * mm),
                         [](T v) { return v == T(0); });
    return iflag >= 0;
  };
  auto monitor = [&](int& iflag) {
    model(m, n, std::span<const T>(x.data(), x.size()), fvec, iflag);
  };
  LM_Iterate<T>(residuals, jacobian, monitor, [&] { return zero; }, m, n, x, fvec, fjac, ftol,
                xtol, gtol, maxfev, mode, factor, nprint, info, nfev, ipvt);
}

template <class T>
void LM_Der_Simple(const LM_Der_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                   std::span<T> fjac, T tol, int nprint, int& info, std::span<int> ipvt) {
  info = 0;
  if (n < 1 || m < n || tol < T(0)) return;
  int nfev = 0, njev = 0;
  LM_Der_Core<T>(model, m, n, x, fvec, fjac, tol, tol, T(0), 100 * (n + 1), 1, T(100), nprint,
                 info, nfev, njev, ipvt);
  if (info == 8) info = 4;
}

template <class T>
void LM_Dif_Simple(const LM_Dif_Model<T>& model, int m, int n, std::span<T> x, std::span<T> fvec,
                   T tol, int nprint, int& info, std::span<int> ipvt) {
  info = 0;
  if (n < 1 || m < n || tol < T(0)) return;
  std::vector<T> fjac(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
  int nfev = 0;
  LM_Dif_Core<T>(model, m, n, x, fvec, tol, tol, T(0), 200 * (n + 1), T(0), 1, T(100), nprint,
                 info, nfev, std::span<T>(fjac), ipvt);
  if (info == 8) info = 4;
}

#define ORBELIN_MINPACK_INSTANCES(T)                                                            \
  template T Euclidean_Norm<T>(int, std::span<const T>);                                        \
  template void QR_Factor<T>(int, int, std::span<T>, bool, std::span<int>, std::span<T>,        \
                             std::span<T>);                                                     \
  template void QR_Solve<T>(int, std::span<T>, std::span<const int>, std::span<const T>,        \
                            std::span<const T>, std::span<T>, std::span<T>);                    \
  template void LM_Parameter<T>(int, std::span<T>, std::span<const int>, std::span<const T>,    \
                                std::span<const T>, T, T&, std::span<T>, std::span<T>);         \
  template void Forward_Diff_Jacobian<T>(const LM_Dif_Model<T>&, int, int, std::span<T>,        \
                                         std::span<const T>, std::span<T>, int&, T);            \
  template void LM_Der_Core<T>(const LM_Der_Model<T>&, int, int, std::span<T>, std::span<T>,    \
                               std::span<T>, T, T, T, int, int, T, int, int&, int&, int&,       \
                               std::span<int>);                                                 \
  template void LM_Dif_Core<T>(const LM_Dif_Model<T>&, int, int, std::span<T>, std::span<T>, T, \
                               T, T, int, T, int, T, int, int&, int&, std::span<T>,             \
                               std::span<int>);                                                 \
  template void LM_Der_Simple<T>(const LM_Der_Model<T>&, int, int, std::span<T>, std::span<T>,  \
                                 std::span<T>, T, int, int&, std::span<int>);                   \
  template void LM_Dif_Simple<T>(const LM_Dif_Model<T>&, int, int, std::span<T>, std::span<T>,  \
                                 T, int, int&, std::span<int>);

ORBELIN_MINPACK_INSTANCES(float)
ORBELIN_MINPACK_INSTANCES(double)

#undef ORBELIN_MINPACK_INSTANCES

}  // namespace orbelin::fitting
