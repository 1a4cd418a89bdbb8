/*
 * Evaluates the named test problems and reads their reference results. Read_Reference fills a map
 * of data tables and a list of cases; Der_Model and Dif_Model then wrap Residuals for one problem
 * in the call forms of the cores. For the Jacobian, Der_Model runs the same residual code on dual
 * numbers whose gradients start as unit vectors. Both models refer to the data map without copying
 * it, so the map must outlive them.
 */
#pragma once
// The test problems of lm_reference.txt (written by tools/gen/lm_fixtures.py)
// as C++ residual code, templated on the scalar so that one text gives the
// residuals and, through forward-mode dual numbers, the Jacobian.
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/fitting/minpack.h"

namespace lm_test {

// Dual number with a gradient over the n parameters.
template <class T>
struct Dual {
  T v{};
  // g[i] is the derivative of v by parameter i. The two-operand operators walk over the length of
  // one operand, so both must carry gradients of the same length.
  std::vector<T> g;
};
// Turns a constant into a dual: its gradient is zero and as long as that of the operand it will
// meet.
template <class T> Dual<T> make(T v, const std::vector<T>& like) { return {v, std::vector<T>(like.size(), T(0))}; }
template <class T> Dual<T> operator+(Dual<T> a, const Dual<T>& b) { a.v += b.v; for (std::size_t i = 0; i < a.g.size(); ++i) a.g[i] += b.g[i]; return a; }
template <class T> Dual<T> operator-(Dual<T> a, const Dual<T>& b) { a.v -= b.v; for (std::size_t i = 0; i < a.g.size(); ++i) a.g[i] -= b.g[i]; return a; }
// Product rule: for a = 3 with gradient 1 and b = 2 with gradient 0 the result is 6 with gradient
// 1 x 2 + 0 x 3 = 2.
template <class T> Dual<T> operator*(const Dual<T>& a, const Dual<T>& b) { Dual<T> r{a.v * b.v, a.g}; for (std::size_t i = 0; i < r.g.size(); ++i) r.g[i] = a.g[i] * b.v + b.g[i] * a.v; return r; }
// Quotient rule; r.g starts as a copy of a.g merely to get its length, and each entry is then
// overwritten.
template <class T> Dual<T> operator/(const Dual<T>& a, const Dual<T>& b) { Dual<T> r{a.v / b.v, a.g}; for (std::size_t i = 0; i < r.g.size(); ++i) r.g[i] = (a.g[i] * b.v - b.g[i] * a.v) / (b.v * b.v); return r; }
template <class T> Dual<T> operator+(Dual<T> a, T b) { a.v += b; return a; }
template <class T> Dual<T> operator+(T b, Dual<T> a) { a.v += b; return a; }
template <class T> Dual<T> operator-(Dual<T> a, T b) { a.v -= b; return a; }
// Subtracting from a constant reverses the sign of the gradient as well as of the value.
template <class T> Dual<T> operator-(T b, Dual<T> a) { a.v = b - a.v; for (auto& g : a.g) g = -g; return a; }
template <class T> Dual<T> operator-(Dual<T> a) { a.v = -a.v; for (auto& g : a.g) g = -g; return a; }
template <class T> Dual<T> operator*(Dual<T> a, T b) { a.v *= b; for (auto& g : a.g) g *= b; return a; }
template <class T> Dual<T> operator*(T b, Dual<T> a) { return a * b; }
template <class T> Dual<T> operator/(Dual<T> a, T b) { a.v /= b; for (auto& g : a.g) g /= b; return a; }
template <class T> Dual<T> operator/(T b, const Dual<T>& a) { return make(b, a.g) / a; }
template <class T> Dual<T> exp(Dual<T> a) { const T e = std::exp(a.v); a.v = e; for (auto& g : a.g) g *= e; return a; }
// The derivative of the root is 0.5 / s, so the gradient is finite only for a value above 0.
template <class T> Dual<T> sqrt(Dual<T> a) { const T s = std::sqrt(a.v); a.v = s; for (auto& g : a.g) g *= T(0.5) / s; return a; }
// The factor 1 / (1 + v v) needs the old value, so it is taken before a.v is replaced.
template <class T> Dual<T> atan(Dual<T> a) { const T d = T(1) / (T(1) + a.v * a.v); a.v = std::atan(a.v); for (auto& g : a.g) g *= d; return a; }
// Strips the gradient, so that a branch can compare plain numbers whichever scalar is in use.
template <class T> T value(const Dual<T>& a) { return a.v; }
inline double value(double a) { return a; }
inline float value(float a) { return a; }
using std::atan;
using std::exp;
using std::sqrt;

template <class S> S sq(const S& a) { return a * a; }

using Data = std::map<std::string, std::vector<double>>;

// Residuals of problem `name` at x into f (m values), with T the plain real
// type of the run and S the scalar (T or Dual<T>).
template <class T, class S>
bool Residuals(const std::string& name, const Data& d, const std::vector<S>& x, std::vector<S>& f) {
  const std::size_t n = x.size();
  // Constants are converted to T before they meet an S: the mixed operators deduce one T from both
  // operands, and a float run then rounds its constants to float.
  auto c = [&](double v) { return static_cast<T>(v); };
  auto y = [&](const char* key, std::size_t i) { return c(d.at(key)[i]); };
  // A zero taken from x[0] has a gradient of n entries when S is a dual. A default-made one would
  // have an empty gradient, and sums that start from it would lose their derivatives.
  const S zero = x[0] * c(0.0);
  f.clear();
  if (name == "rosenbrock") {
    f = {c(10) * (x[1] - sq(x[0])), c(1) - x[0]};
  } else if (name == "helical") {
    const T pi = c(3.14159265358979323846);
    S th = atan(x[1] / x[0]) / (c(2) * pi);
    // atan covers only half a turn, so half a turn is added on the side of negative x[0]. At x =
    // (-1, 0, 0) th becomes 0.5 and the first residual 10 (0 - 5) = -50.
    if (value(x[0]) < 0) th = th + c(0.5);
    f = {c(10) * (x[2] - c(10) * th), c(10) * (sqrt(sq(x[0]) + sq(x[1])) - c(1)), x[2] + c(0)};
  } else if (name == "powell_singular") {
    f = {x[0] + c(10) * x[1], c(std::sqrt(5.0)) * (x[2] - x[3]), sq(x[1] - c(2) * x[2]),
         c(std::sqrt(10.0)) * sq(x[0] - x[3])};
  } else if (name == "freudenstein_roth") {
    f = {c(-13) + x[0] + ((c(5) - x[1]) * x[1] - c(2)) * x[1],
         c(-29) + x[0] + ((x[1] + c(1)) * x[1] - c(14)) * x[1]};
  } else if (name == "bard") {
    for (int i = 1; i <= 15; ++i) {
      // w rises to 8 and falls again: i = 1 gives (1, 15, 1), i = 8 gives (8, 8, 8) and i = 15
      // gives (15, 1, 1).
      const int u = i, v = 16 - i, w = std::min(u, v);
      f.push_back(y("bard_y", i - 1) - (x[0] + c(u) / (c(v) * x[1] + c(w) * x[2])));
    }
  } else if (name == "kowalik_osborne") {
    for (std::size_t i = 0; i < 11; ++i) {
      const T u = y("kowalik_u", i);
      f.push_back(y("kowalik_y", i) - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]));
    }
  } else if (name == "meyer") {
    for (std::size_t i = 0; i < 16; ++i)
      f.push_back(x[0] * exp(x[1] / (c(45.0 + 5.0 * static_cast<double>(i + 1)) + x[2])) - y("meyer_y", i));
  } else if (name == "gaussian_mgh") {
    for (std::size_t i = 0; i < 15; ++i)
      f.push_back(x[0] * exp(-x[1] * sq(c((8.0 - static_cast<double>(i + 1)) / 2.0) - x[2]) / c(2)) -
                  y("gaussian_y", i));
  } else if (name == "watson6" || name == "watson9") {
    for (int i = 1; i <= 29; ++i) {
      // s2 is the polynomial with coefficients x at t, and s1 is its derivative, which is why its
      // sum starts at j = 2. The degree follows from the length of x, so six and nine parameters
      // share the branch. The two residuals after the loop make 31.
      const double t = i / 29.0;
      S s1 = zero, s2 = zero;
      for (std::size_t j = 2; j <= n; ++j) s1 = s1 + c(double(j - 1) * std::pow(t, double(j) - 2)) * x[j - 1];
      for (std::size_t j = 1; j <= n; ++j) s2 = s2 + x[j - 1] * c(std::pow(t, double(j) - 1));
      f.push_back(s1 - sq(s2) - c(1));
    }
    f.push_back(x[0] + c(0));
    f.push_back(x[1] - sq(x[0]) - c(1));
  } else if (name == "box3d") {
    for (int i = 1; i <= 10; ++i) {
      const double t = 0.1 * i;
      f.push_back(exp(c(-t) * x[0]) - exp(c(-t) * x[1]) - x[2] * c(std::exp(-t) - std::exp(-10 * t)));
    }
  } else if (name == "jennrich_sampson") {
    for (int i = 1; i <= 10; ++i) f.push_back(c(2 + 2 * i) - (exp(c(i) * x[0]) + exp(c(i) * x[1])));
  } else if (name == "brown_dennis") {
    for (int i = 1; i <= 20; ++i) {
      const double t = i / 5.0;
      f.push_back(sq(x[0] + c(t) * x[1] - c(std::exp(t))) +
                  sq(x[2] + x[3] * c(std::sin(t)) - c(std::cos(t))));
    }
  } else if (name == "chebyquad7") {
    for (std::size_t i = 1; i <= n; ++i) {
      S s = zero;
      for (std::size_t j = 0; j < n; ++j) {
        // Maps x[j] from 0..1 to -1..1, the range of the Chebyshev polynomials.
        const S z = c(2) * x[j] - c(1);
        S t0 = zero + c(1), t1 = z;
        // Recurrence T(k+1) = 2 z T(k) - T(k-1), run i - 1 times: for i = 1 the loop is skipped
        // and t1 = z, for i = 2 it gives 2 z z - 1.
        for (std::size_t k = 0; k + 1 < i; ++k) {
          S t2 = c(2) * z * t1 - t0;
          t0 = t1;
          t1 = t2;
        }
        s = s + t1;
      }
      // The mean of the shifted polynomial over 0..1: zero for odd i, and -1/3 for i = 2.
      const double yi = i % 2 ? 0.0 : -1.0 / (double(i * i) - 1.0);
      f.push_back(s / c(double(n)) - c(yi));
    }
  } else if (name == "brown_almost_linear") {
    S s = zero, p = zero + c(1);
    // The product starts from a one with a full gradient, for the same reason as the zero above.
    for (const S& v : x) { s = s + v; p = p * v; }
    for (std::size_t i = 0; i + 1 < n; ++i) f.push_back(x[i] + s - c(double(n + 1)));
    f.push_back(p - c(1));
  } else if (name == "osborne1") {
    for (std::size_t i = 0; i < 33; ++i) {
      const T t = c(10.0 * double(i));
      f.push_back(y("osborne1_y", i) - (x[0] + x[1] * exp(-t * x[3]) + x[2] * exp(-t * x[4])));
    }
  } else if (name == "osborne2") {
    for (std::size_t i = 0; i < 65; ++i) {
      const T t = c(double(i) / 10.0);
      f.push_back(y("osborne2_y", i) -
                  (x[0] * exp(-t * x[4]) + x[1] * exp(-sq(t - x[8]) * x[5]) +
                   x[2] * exp(-sq(t - x[9]) * x[6]) + x[3] * exp(-sq(t - x[10]) * x[7])));
    }
  } else if (name == "linear_full_rank") {
    S s = zero;
    for (const S& v : x) s = s + v;
    // Ten residuals are formed whatever n is. Rows from n on have no parameter of their own and
    // take the zero; the factor 2 / 10 is 2 over the number of residuals.
    for (std::size_t i = 0; i < 10; ++i)
      f.push_back((i < n ? x[i] : zero) - c(2.0 / 10.0) * s - c(1));
  } else if (name == "linear_rank1") {
    S s = zero;
    for (std::size_t j = 0; j < n; ++j) s = s + c(double(j + 1)) * x[j];
    // The rows differ only by a factor on the same sum, so the Jacobian has rank one.
    for (std::size_t i = 0; i < 10; ++i) f.push_back(c(double(i + 1)) * s - c(1));
  } else if (name == "gauss_sum") {
    const auto& t = d.at("gauss_t");
    for (std::size_t i = 0; i < t.size(); ++i) {
      // Three peaks take three parameters each (height, centre, width) and x[9] is the constant
      // background.
      S s = x[9] + c(0);
      for (std::size_t k = 0; k < 3; ++k)
        s = s + x[3 * k] * exp(-sq(c(t[i]) - x[3 * k + 1]) / (c(2) * sq(x[3 * k + 2])));
      f.push_back(s - y("gauss_y", i));
    }
  } else if (name == "pv_sum") {
    const auto& t = d.at("pv_t");
    const T ln2 = c(std::log(2.0));
    for (std::size_t i = 0; i < t.size(); ++i) {
      S s = x[12] + c(0);
      for (std::size_t k = 0; k < 3; ++k) {
        const S z = sq(c(t[i]) - x[4 * k + 1]) / sq(x[4 * k + 2]);
        const S eta = x[4 * k + 3];
        // eta mixes a Lorentzian with a Gaussian of the same full width at half height: at z = 1/4
        // the first is 1 / (1 + 1) and the second exp(-ln 2), both one half.
        s = s + x[4 * k] * (eta / (c(1) + c(4) * z) + (c(1) - eta) * exp(c(-4) * ln2 * z));
      }
      f.push_back(s - y("pv_y", i));
    }
  } else if (name == "exp3") {
    const auto& t = d.at("exp3_t");
    for (std::size_t i = 0; i < t.size(); ++i)
      f.push_back(x[0] * exp(c(-t[i]) / x[1]) + x[2] * exp(c(-t[i]) / x[3]) +
                  x[4] * exp(c(-t[i]) / x[5]) - y("exp3_y", i));
  } else {
    // For an unknown name f is left empty.
    return false;
  }
  return true;
}

// The LM_Der model of a problem for the real type T.
template <class T>
orbelin::fitting::LM_Der_Model<T> Der_Model(const std::string& name, const Data& d) {
  // The name is copied into the lambda and the data held by reference. m must match the number of
  // residuals the problem forms, because that many are copied out.
  return [name, &d](int m, int n, std::span<const T> x, std::span<T> fvec, std::span<T> fjac,
                    int& iflag) {
    const auto mm = static_cast<std::size_t>(m), nn = static_cast<std::size_t>(n);
    if (iflag == 1) {
      std::vector<T> xs(x.begin(), x.begin() + n), f;
      Residuals<T, T>(name, d, xs, f);
      for (std::size_t i = 0; i < mm; ++i) fvec[i] = f[i];
    } else if (iflag == 2) {
      std::vector<Dual<T>> xs(nn), f;
      for (std::size_t j = 0; j < nn; ++j) {
        xs[j].v = x[j];
        xs[j].g.assign(nn, T(0));
        // Parameter j has derivative 1 by itself and 0 by the others, so each residual's g ends up
        // as its row of the Jacobian.
        xs[j].g[j] = T(1);
      }
      Residuals<T, Dual<T>>(name, d, xs, f);
      // The gradients are rows, whereas the core expects columns, so element (i, j) goes to i + j
      // m.
      for (std::size_t i = 0; i < mm; ++i)
        for (std::size_t j = 0; j < nn; ++j) fjac[i + j * mm] = f[i].g[j];
    }
  };
}

// The residual model of a problem for LM_Dif_Core.
template <class T>
orbelin::fitting::LM_Dif_Model<T> Dif_Model(const std::string& name, const Data& d) {
  return [name, &d](int m, int n, std::span<const T> x, std::span<T> fvec, int& iflag) {
    if (iflag == 0) return;
    std::vector<T> xs(x.begin(), x.begin() + n), f;
    Residuals<T, T>(name, d, xs, f);
    for (std::size_t i = 0; i < static_cast<std::size_t>(m); ++i) fvec[i] = f[i];
  };
}

// One reference run: the settings and start, then the results expected from the derivative core;
// the fields beginning with dif and xdif hold those for the difference core.
struct Case {
  std::string name;
  int scale = 1, m = 0, n = 0, maxfev = 0;
  double ftol = 0, xtol = 0;
  std::vector<double> x0, f0, x;
  int info = 0, nfev = 0, njev = 0;
  double fnorm = 0;
  int dif_info = 0, dif_nfev = 0;
  double dif_fnorm = 0;
  std::vector<double> xdif;
};

// Reads from the current position to the end of the line or the first item that is not a number,
// so the caller takes the key off first.
inline std::vector<double> Numbers(std::istringstream& in) {
  std::vector<double> v;
  double t;
  while (in >> t) v.push_back(t);
  return v;
}

// Returns false if the file does not open, and otherwise adds to data and cases without clearing
// them.
inline bool Read_Reference(const std::string& path, Data& data, std::vector<Case>& cases) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "data") {
      std::string name;
      in >> name;
      data[name] = Numbers(in);
    } else if (key == "case") {
      Case c;
      in >> c.name >> c.scale >> c.m >> c.n >> c.ftol >> c.xtol >> c.maxfev;
      // The lines that follow fill the last case in the list, so a case line has to come before
      // its x0, f0, result, x, dif and xdif lines.
      cases.push_back(c);
    } else if (key == "x0") {
      cases.back().x0 = Numbers(in);
    } else if (key == "f0") {
      cases.back().f0 = Numbers(in);
    } else if (key == "result") {
      in >> cases.back().info >> cases.back().nfev >> cases.back().njev >> cases.back().fnorm;
    } else if (key == "x") {
      cases.back().x = Numbers(in);
    } else if (key == "dif") {
      in >> cases.back().dif_info >> cases.back().dif_nfev >> cases.back().dif_fnorm;
    } else if (key == "xdif") {
      cases.back().xdif = Numbers(in);
    }
  }
  return true;
}

}  // namespace lm_test
