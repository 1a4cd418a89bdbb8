#include "orbelin/fitting/minpack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "orbelin/fitting/lm_problems_test.h"

namespace {

using namespace orbelin::fitting;
using lm_test::Case;
using lm_test::Data;

struct Reference {
  Data data;
  std::vector<Case> cases;
  bool ok = false;
};

const Reference& Ref() {
  static Reference r = [] {
    Reference ref;
    ref.ok = lm_test::Read_Reference(std::string(QUORVANE_TESTDATA) + "/lm_reference.txt",
                                     ref.data, ref.cases);
    return ref;
  }();
  return r;
}

std::string Label(const Case& c) { return c.name + " x" + std::to_string(c.scale); }

TEST(LmReference, StartResidualsMatchTheGenerator) {
  ASSERT_TRUE(Ref().ok);
  ASSERT_GE(Ref().cases.size(), 40u);
  for (const Case& c : Ref().cases) {
    std::vector<double> f;
    ASSERT_TRUE((lm_test::Residuals<double, double>(c.name, Ref().data, c.x0, f))) << c.name;
    ASSERT_EQ(f.size(), static_cast<std::size_t>(c.m)) << Label(c);
    for (std::size_t i = 0; i < f.size(); ++i)
      EXPECT_NEAR(f[i], c.f0[i], 1e-12 * std::max(1.0, std::fabs(c.f0[i]))) << Label(c) << " f" << i;
  }
}

// Runs whose path hangs on the last bit of a rounding: one that wanders to
// the evaluation limit, and one whose sum-of-squares test sits on the
// boundary of ftol at the solution (codes 2 and 3 both hold within a bit).
bool Rounding_Sensitive(const Case& c, bool& check_x) {
  check_x = !(c.name == "chebyquad7" && c.scale == 10);
  return !check_x || (c.name == "linear_full_rank" && c.scale == 100);
}

// The double instance follows the reference run call for call.
TEST(LmDerCore, DoubleMatchesMinpackRunsOfScipy) {
  for (const Case& c : Ref().cases) {
    std::vector<double> x = c.x0, fvec(static_cast<std::size_t>(c.m)),
                        fjac(static_cast<std::size_t>(c.m * c.n));
    std::vector<int> ipvt(static_cast<std::size_t>(c.n));
    int info = 0, nfev = 0, njev = 0;
    LM_Der_Core<double>(lm_test::Der_Model<double>(c.name, Ref().data), c.m, c.n, x, fvec, fjac,
                        c.ftol, c.xtol, 0.0, c.maxfev, 1, 100.0, 0, info, nfev, njev, ipvt);
    bool check_x = true;
    if (Rounding_Sensitive(c, check_x)) {
      EXPECT_TRUE(info == c.info || (info == 3 && c.info == 2)) << Label(c) << " " << info;
      if (!check_x) continue;
    } else {
      EXPECT_EQ(info, c.info) << Label(c);
      EXPECT_EQ(nfev, c.nfev) << Label(c);
      EXPECT_EQ(njev, c.njev) << Label(c);
    }
    for (std::size_t j = 0; j < x.size(); ++j)
      EXPECT_NEAR(x[j], c.x[j], 1e-8 * std::max(1.0, std::fabs(c.x[j]))) << Label(c) << " x" << j;
    EXPECT_NEAR(Euclidean_Norm<double>(c.m, fvec), c.fnorm, 1e-8 * std::max(1.0, c.fnorm)) << Label(c);
  }
}

}  // namespace

namespace {

// How the float run is compared: x itself where single precision resolves
// it; the residual norm where the minimum is flat along some direction (x
// is then set only to about sqrt(epsmch) relative, or not at all for the
// rank-deficient problem); only convergence where the float path ends in
// another of the problem's minima.
enum class Float_Check { x, fnorm, converged };

Float_Check Float_Check_Of(const Case& c) {
  struct Row {
    const char* name;
    int scale;  // 0: every scale
    Float_Check check;
  };
  static const Row rows[] = {
      {"freudenstein_roth", 0, Float_Check::fnorm}, {"kowalik_osborne", 1, Float_Check::fnorm},
      {"watson6", 0, Float_Check::fnorm},           {"watson9", 0, Float_Check::fnorm},
      {"jennrich_sampson", 0, Float_Check::fnorm},  {"brown_dennis", 0, Float_Check::fnorm},
      {"linear_rank1", 0, Float_Check::fnorm},      {"bard", 10, Float_Check::converged},
      {"bard", 100, Float_Check::converged},        {"kowalik_osborne", 10, Float_Check::converged},
      {"brown_almost_linear", 10, Float_Check::converged},
  };
  for (const Row& r : rows)
    if (c.name == r.name && (r.scale == 0 || r.scale == c.scale)) return r.check;
  return Float_Check::x;
}

TEST(LmDerCore, FloatReachesTheReferenceMinimum) {
  for (const Case& c : Ref().cases) {
    if (c.info < 1 || c.info > 4) continue;
    std::vector<float> x(c.x0.begin(), c.x0.end()), fvec(static_cast<std::size_t>(c.m)),
        fjac(static_cast<std::size_t>(c.m * c.n));
    std::vector<int> ipvt(static_cast<std::size_t>(c.n));
    int info = 0, nfev = 0, njev = 0;
    LM_Der_Core<float>(lm_test::Der_Model<float>(c.name, Ref().data), c.m, c.n, x, fvec, fjac,
                       1e-5f, 1e-5f, 0.0f, 100 * (c.n + 1), 1, 100.0f, 0, info, nfev, njev, ipvt);
    EXPECT_GE(info, 1) << Label(c);
    EXPECT_LE(info, 4) << Label(c);
    switch (Float_Check_Of(c)) {
      case Float_Check::x:
        for (std::size_t j = 0; j < x.size(); ++j)
          EXPECT_NEAR(x[j], c.x[j], 1e-4 * std::max(1.0, std::fabs(c.x[j]))) << Label(c) << " x" << j;
        break;
      case Float_Check::fnorm:
        EXPECT_NEAR(Euclidean_Norm<float>(c.m, fvec), c.fnorm, 1e-3 * std::max(1e-3, c.fnorm)) << Label(c);
        break;
      case Float_Check::converged:
        break;
    }
  }
}

}  // namespace

namespace {

// Without a Jacobian the double instance follows scipy's lmdif runs.
TEST(LmDifCore, DoubleMatchesMinpackRunsOfScipy) {
  int matched = 0;
  for (const Case& c : Ref().cases) {
    std::vector<double> x = c.x0, fvec(static_cast<std::size_t>(c.m)),
                        fjac(static_cast<std::size_t>(c.m * c.n));
    std::vector<int> ipvt(static_cast<std::size_t>(c.n));
    int info = 0, nfev = 0;
    LM_Dif_Core<double>(lm_test::Dif_Model<double>(c.name, Ref().data), c.m, c.n, x, fvec,
                        c.ftol, c.xtol, 0.0, 200 * (c.n + 1), 0.0, 1, 100.0, 0, info, nfev, fjac,
                        ipvt);
    matched += info == c.dif_info && nfev == c.dif_nfev;
    // A difference quotient turns a last-bit difference of the residuals
    // into a relative 1e-8 of the Jacobian, so the paths part on the hard
    // problems: every converged run must end in the reference's minimum,
    // and most of them after the same number of evaluations.
    if (c.dif_info >= 1 && c.dif_info <= 4 && c.name != "linear_rank1" && c.name != "chebyquad7") {
      EXPECT_NEAR(Euclidean_Norm<double>(c.m, fvec), c.dif_fnorm, 1e-6 * std::max(1.0, c.dif_fnorm))
          << Label(c);
    }
  }
  EXPECT_GE(3 * matched, 2 * static_cast<int>(Ref().cases.size()));
}

// A small linear model for the termination and input cases.
struct Line_Model {
  int calls1 = 0, calls2 = 0, calls0 = 0;
  int stop_on_call = 0;  // stop (iflag -1) at this iflag-1 call
  bool zero_column = false;
  bool exact = false;
  LM_Der_Model<double> model() {
    return [this](int m, int, std::span<const double> x, std::span<double> f, std::span<double> j,
                  int& iflag) {
      if (iflag == 0) {
        ++calls0;
        return;
      }
      if (iflag == 1) {
        ++calls1;
        if (calls1 == stop_on_call) {
          iflag = -1;
          return;
        }
        for (int i = 0; i < m; ++i) {
          const double t = i;
          const double y = exact ? 1.0 + 2.0 * t : 1.0 + 2.0 * t + (i % 2 ? 0.1 : -0.1);
          f[static_cast<std::size_t>(i)] = x[0] + (zero_column ? 0.0 : x[1]) * t - y;
        }
        return;
      }
      ++calls2;
      for (int i = 0; i < m; ++i) {
        j[static_cast<std::size_t>(i)] = 1.0;
        j[static_cast<std::size_t>(i + m)] = zero_column ? 0.0 : i;
      }
    };
  }
};

struct Line_Run {
  int info = 0, nfev = 0, njev = 0;
  std::vector<double> x{0.5, 0.5};
};

Line_Run Run_Line(Line_Model& lm, int m, int n, int maxfev, int nprint, double ftol = 1e-10,
             double factor = 100.0) {
  Line_Run r;
  std::vector<double> fvec(static_cast<std::size_t>(std::max(m, 0))),
      fjac(static_cast<std::size_t>(std::max(m * 2, 0)));
  std::vector<int> ipvt(2);
  LM_Der_Core<double>(lm.model(), m, n, r.x, fvec, fjac, ftol, 1e-10, 0.0, maxfev, 1, factor,
                      nprint, r.info, r.nfev, r.njev, ipvt);
  return r;
}

TEST(LmDerCore, RefusesImproperInputWithoutEvaluating) {
  struct Row {
    int m, n, maxfev;
    double ftol, factor;
  };
  for (const Row& row : {Row{1, 2, 100, 1e-10, 100.0}, Row{5, 0, 100, 1e-10, 100.0},
                         Row{5, 2, 0, 1e-10, 100.0}, Row{5, 2, 100, -1.0, 100.0},
                         Row{5, 2, 100, 1e-10, 0.0}}) {
    Line_Model lm;
    const Line_Run r = Run_Line(lm, row.m, row.n, row.maxfev, 1, row.ftol, row.factor);
    EXPECT_EQ(r.info, 0);
    EXPECT_EQ(r.nfev, 0);
    EXPECT_EQ(lm.calls1 + lm.calls2, 0);
    EXPECT_EQ(lm.calls0, 1);  // the closing monitoring call
    EXPECT_EQ(r.x, (std::vector<double>{0.5, 0.5}));
  }
}

TEST(LmDerCore, TerminationCases) {
  {  // A stop on the very first evaluation.
    Line_Model lm;
    lm.stop_on_call = 1;
    const Line_Run r = Run_Line(lm, 6, 2, 100, 2);
    EXPECT_EQ(r.info, -1);
    EXPECT_EQ(r.nfev, 1);
    EXPECT_EQ(r.njev, 0);
    EXPECT_EQ(lm.calls0, 1);
  }
  {  // One evaluation allowed: one trial, then the limit.
    Line_Model lm;
    const Line_Run r = Run_Line(lm, 6, 2, 1, 0);
    EXPECT_EQ(r.nfev, 2);
    EXPECT_EQ(r.info, 5);
  }
  {  // An exact fit at the start: zero gradient, code 4 after one factorisation.
    Line_Model lm;
    lm.exact = true;
    Line_Run r;
    r.x = {1.0, 2.0};
    std::vector<double> fvec(6), fjac(12);
    std::vector<int> ipvt(2);
    LM_Der_Core<double>(lm.model(), 6, 2, r.x, fvec, fjac, 1e-10, 1e-10, 0.0, 100, 1, 100.0, 0,
                        r.info, r.nfev, r.njev, ipvt);
    EXPECT_EQ(r.info, 4);
    EXPECT_EQ(r.njev, 1);
  }
  {  // A zero column: its parameter never moves.
    Line_Model lm;
    lm.zero_column = true;
    const Line_Run r = Run_Line(lm, 6, 2, 100, 0);
    EXPECT_GE(r.info, 1);
    EXPECT_EQ(r.x[1], 0.5);
    EXPECT_NEAR(r.x[0], 6.0, 1e-8);  // the mean of the observations
  }
  {  // Monitoring every second iteration and once at the end.
    Line_Model lm;
    const Line_Run r = Run_Line(lm, 6, 2, 100, 2);
    EXPECT_EQ(lm.calls0, (r.njev + 1) / 2 + 1);
  }
}

TEST(LmDifCore, StopDuringTheDifferencesKeepsTheDisplacedComponent) {
  int calls = 0;
  std::vector<double> x{1.0, 2.0, 3.0}, fvec(4), fjac(12);
  std::vector<int> ipvt(3);
  int monitor = 0;
  LM_Dif_Model<double> model = [&](int, int, std::span<const double> xs, std::span<double> f,
                                   int& iflag) {
    if (iflag == 0) {
      ++monitor;
      return;
    }
    ++calls;
    if (calls == 3) {  // the difference of column 2 (0-based 1)
      iflag = -3;
      return;
    }
    for (std::size_t i = 0; i < 4; ++i) f[i] = xs[0] + xs[1] * double(i) + xs[2] * double(i * i) - 1.0;
  };
  int info = 0, nfev = 0;
  LM_Dif_Core<double>(model, 4, 3, x, fvec, 1e-10, 1e-10, 0.0, 100, 0.0, 1, 100.0, 1, info, nfev,
                      fjac, ipvt);
  EXPECT_EQ(info, -3);
  EXPECT_EQ(nfev, 1 + 3);
  EXPECT_DOUBLE_EQ(x[1], 2.0 + std::sqrt(std::numeric_limits<double>::epsilon()) * 2.0);
  EXPECT_EQ(monitor, 1);
}

TEST(LmSimpleEntries, LimitsAndCodes) {
  // 200 (n + 1) difference evaluations for n = 2.
  int calls = 0;
  LM_Dif_Model<float> wild = [&](int m, int, std::span<const float> x, std::span<float> f, int& iflag) {
    if (iflag == 0) return;
    ++calls;
    for (int i = 0; i < m; ++i) f[static_cast<std::size_t>(i)] = std::sin(float(i) * x[0] * 37.0f) + x[1] * x[1] + float(i);
  };
  std::vector<float> x{1.0f, 1.0f}, fvec(5);
  std::vector<int> ipvt(2);
  int info = -9;
  LM_Dif_Simple<float>(wild, 5, 2, x, fvec, 0.0f, 0, info, ipvt);
  EXPECT_LE(calls, 600 + 2);
  // A negative tolerance: no call at all, not even for monitoring.
  calls = 0;
  LM_Dif_Simple<float>(wild, 5, 2, x, fvec, -1.0f, 3, info, ipvt);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(calls, 0);
  Line_Model lm;
  std::vector<double> xd{0.5, 0.5}, fd(6), jd(12);
  LM_Der_Simple<double>(lm.model(), 6, 2, xd, fd, jd, -1.0, 3, info, ipvt);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(lm.calls0 + lm.calls1 + lm.calls2, 0);
  LM_Der_Simple<double>(lm.model(), 6, 2, xd, fd, jd, 1e-8, 0, info, ipvt);
  EXPECT_GE(info, 1);
  EXPECT_LE(info, 4);
}

// QR_Solve against numpy's least squares on [A; D] x = [b; 0].
TEST(QrSolve, MatchesLeastSquaresOfTheAugmentedSystem) {
  std::ifstream file(std::string(QUORVANE_TESTDATA) + "/qr_solve_reference.txt");
  ASSERT_TRUE(file);
  std::map<std::string, std::vector<double>> v;
  std::string line, name;
  int m = 0, n = 0, systems = 0;
  auto check = [&] {
    const auto nn = static_cast<std::size_t>(n);
    for (int pass = 0; pass < 2; ++pass) {  // double, then float
      std::vector<int> ipvt(v["ipvt"].begin(), v["ipvt"].end());
      if (pass == 0) {
        std::vector<double> r = v["r"], x(nn), sdiag(nn);
        QR_Solve<double>(n, r, ipvt, v["d"], v["qtb"], x, sdiag);
        for (std::size_t j = 0; j < nn; ++j) {
          EXPECT_NEAR(x[j], v["x"][j], 1e-10) << name << " x" << j;
          EXPECT_NEAR(std::fabs(sdiag[j]), v["sdiag"][j], 1e-10) << name << " sdiag" << j;
          for (std::size_t i = 0; i <= j; ++i)  // upper triangle unchanged
            EXPECT_EQ(r[i + j * nn], v["r"][i + j * nn]) << name;
        }
      } else {
        std::vector<float> r(v["r"].begin(), v["r"].end()), d(v["d"].begin(), v["d"].end()),
            q(v["qtb"].begin(), v["qtb"].end()), x(nn), sdiag(nn);
        QR_Solve<float>(n, r, ipvt, d, q, x, sdiag);
        for (std::size_t j = 0; j < nn; ++j) EXPECT_NEAR(x[j], v["x"][j], 1e-4) << name << " float x" << j;
      }
    }
    ++systems;
  };
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "qr") {
      if (!name.empty()) check();
      in >> name >> m >> n;
      v.clear();
    } else {
      v[key] = lm_test::Numbers(in);
    }
  }
  check();
  EXPECT_EQ(systems, 5);
  // The smallest case of all: n = 1, R = 2, D = 0, Q^T b = 4.
  std::vector<double> r{2.0}, x(1), s(1);
  std::vector<int> p{0};
  QR_Solve<double>(1, r, p, std::vector<double>{0.0}, std::vector<double>{4.0}, x, s);
  EXPECT_EQ(x[0], 2.0);
  EXPECT_EQ(s[0], 2.0);
}

// The factor R of the returned Jacobian reproduces J^T J through the pivots.
TEST(QrFactor, PivotedFactorReproducesTheNormalMatrix) {
  const int m = 6, n = 3;
  std::vector<double> a{1, 2, 3, 4, 5, 6, 0.5, -1, 2, 0, 1, 3, 9, 8, 7, 6, 5, 4.5};
  std::vector<double> work = a, rdiag(3), acnorm(3);
  std::vector<int> ipvt(3);
  QR_Factor<double>(m, n, work, true, ipvt, rdiag, acnorm);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double rtr = 0.0, jtj = 0.0;
      auto R = [&](int r, int c) { return r == c ? rdiag[std::size_t(c)] : (r < c ? work[std::size_t(r + c * m)] : 0.0); };
      for (int k = 0; k < n; ++k) rtr += R(k, i) * R(k, j);
      for (int k = 0; k < m; ++k) jtj += a[std::size_t(k + ipvt[std::size_t(i)] * m)] * a[std::size_t(k + ipvt[std::size_t(j)] * m)];
      EXPECT_NEAR(rtr, jtj, 1e-10);
    }
  for (int j = 1; j < n; ++j) EXPECT_GE(std::fabs(rdiag[std::size_t(j - 1)]), std::fabs(rdiag[std::size_t(j)]));
}

}  // namespace
