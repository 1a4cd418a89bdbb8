#include "orbelin/fitting/minpack.h"

#include <gtest/gtest.h>

#include <cmath>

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
