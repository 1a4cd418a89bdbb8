/*
 * Runs the record, array and difference fits on small models and compares what they return with
 * reference numbers, fixed texts and refused inputs. Reference tables are read from text files
 * into maps, and lambdas built on them serve as models that answer according to iflag. A test
 * passes such a model with its conditions and start values to a fit, then inspects the fitted
 * values, the conditions and the text. The fits also leave results in the shared LSQ_Work and
 * LSQ_Error, so these are checked right after the fit they belong to, and a report needs LSQ_Work
 * filled before it prints.
 */
#include "orbelin/fitting/lm_fit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "orbelin/fitting/lsq_reports.h"

namespace {

using namespace orbelin::fitting;

// Keeps the reference numbers under their keys and hands out the model that is evaluated on them,
// so the data points and the expected results come from one file.
struct Gauss_Data {
  std::map<std::string, std::vector<double>> v;
  Gauss_Data() {
    std::ifstream file(std::string(QUORVANE_TESTDATA) + "/marquardt_reference.txt");
    std::string line;
    // A kept line is a key followed by numbers. The numbers are appended, so a key that stands on
    // several lines gathers its values in file order.
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string key;
      in >> key;
      double t;
      // Lines keyed "step" are dropped here and leave no entry in v.
      if (key == "step") continue;
      while (in >> t) v[key].push_back(t);
    }
  }
  // Weighted residuals (y - model) sqrt(w) of the Gaussian on a slope, for
  // the free parameters (A, centre, sigma, b0, b1).
  LM_Der_Model<float> model() const {
    // The lambda holds the object's address, not a copy of the tables, so the Gauss_Data must
    // outlive the model. The span a carries the free parameters packed together, which is why its
    // indices run from 0 to 4 although the record has six entries.
    return [this](int m, int, std::span<const float> a, std::span<float> f, std::span<float> j,
                  int& iflag) {
      const auto mm = static_cast<std::size_t>(m);
      for (std::size_t i = 0; i < mm; ++i) {
        const float x = static_cast<float>(v.at("x")[i]);
        const float sw = std::sqrt(static_cast<float>(v.at("w")[i]));
        const float u = (x - a[1]) / a[2], g = std::exp(-0.5f * u * u);
        // iflag selects the work: 1 fills the residuals and 2 the Jacobian, and the other array is
        // left as it was. Both carry the factor sqrt(w), so that the squared residual is weighted
        // by w.
        if (iflag == 1) f[i] = (static_cast<float>(v.at("y")[i]) - (a[0] * g + a[3] + a[4] * x)) * sw;
        if (iflag == 2) {
          // The Jacobian is stored by columns: the derivative of residual i by parameter k goes to
          // j[i + k m]. The signs are negative because the residual is y minus the model. With u =
          // (x - a1) / a2, the model's derivative by the centre is a0 g u / a2 and by the width a0
          // g u u / a2.
          j[i] = -g * sw;
          j[i + mm] = -a[0] * g * u / a[2] * sw;
          j[i + 2 * mm] = -a[0] * g * u * u / a[2] * sw;
          j[i + 3 * mm] = -sw;
          j[i + 4 * mm] = -x * sw;
        }
      }
    };
  }
  int m() const { return static_cast<int>(v.at("x").size()); }
};

// Builds a six-entry record around the five start values by putting a fixed entry at index 1. This
// forces the fit to pack and unpack: free parameter 1 sits at record index 2, free parameter 4 at
// index 5.
Fit_Parameters Gauss_Record(const Gauss_Data& g) {
  Fit_Parameters p(6);
  const char* names[] = {"Intensity", "Fixed", "Centre", "Sigma", "Background_0", "Background_1"};
  const double start[] = {g.v.at("start")[0], 99.0, g.v.at("start")[1], g.v.at("start")[2],
                          g.v.at("start")[3], g.v.at("start")[4]};
  for (std::size_t k = 0; k < 6; ++k) {
    p.name[k] = names[k];
    p.value[k] = static_cast<float>(start[k]);
    // Code 0 holds the entry fixed and 1 frees it, so five entries are free and n_free has to be
    // 5.
    p.code[k] = k == 1 ? 0 : 1;
  }
  return p;
}

// Curvature, standard deviations and correlations against numpy's inverse of
// J^T J with the 1e-5 ridge.
TEST(LmDerFit, StandardDeviationsAndCorrelationsOfTheRidgeInverse) {
  Gauss_Data g;
  Fit_Parameters p = Gauss_Record(g);
  Fit_Conditions c;
  c.n_free = 5;
  c.tolerance = 1e-6f;
  c.n_cycles = 600;
  float chi2 = 0;
  std::string text;
  LM_Der_Fit(g.model(), g.m(), c, p, chi2, text);
  EXPECT_TRUE(c.converged) << text;
  // rfind with position 0 can match at the start alone, so a result of 0 means that the text
  // begins with these words.
  EXPECT_EQ(text.rfind("Initial Chi2:", 0), 0u) << text;
  // Maps the packed order of the reference vectors to record positions; index 1 is missing because
  // that entry is fixed.
  const std::size_t free_pos[] = {0, 2, 3, 4, 5};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_NEAR(p.value[free_pos[k]], g.v["popt"][k], 2e-4 * std::fabs(g.v["popt"][k])) << k;
    EXPECT_NEAR(p.sigma[free_pos[k]], g.v["ridge_sigma"][k], 1e-3 * g.v["ridge_sigma"][k]) << k;
  }
  // The fixed entry keeps its value to the last bit and gets a zero deviation, hence the exact
  // comparisons.
  EXPECT_EQ(p.value[1], 99.0f);
  EXPECT_EQ(p.sigma[1], 0.0f);
  // The names in LSQ_Work are packed like the free parameters: index 1 is "Centre", although the
  // record has "Fixed" there.
  EXPECT_EQ(LSQ_Work.Free_Parameter_Names[1], "Centre");
  // The matrix is built from what the fit left in LSQ_Work, so no other fit may run in between.
  // Its entries are in per cent, and the tolerance of 0.05 is therefore a twentieth of a per cent.
  const auto corr = Correlation_Percent(5);
  for (std::size_t i = 0; i < 5; ++i)
    for (std::size_t j = 0; j < 5; ++j)
      EXPECT_NEAR(corr(i, j), g.v["ridge_corr"][i * 5 + j], 0.05) << i << " " << j;
  // The report lists the strong negative correlation and reads the same twice.
  std::ostringstream first, second;
  // Writing the report twice from the same state shows that printing does not change the shared
  // matrices it reads.
  Write_Model_Report(chi2, first, c, p);
  Write_Model_Report(chi2, second, c, p);
  EXPECT_EQ(first.str(), second.str());
  EXPECT_NE(first.str().find("    Correlation: -54 > 50% for parameters:"), std::string::npos)
      << first.str();
  EXPECT_NE(first.str().find("    2    Centre                                       3"),
            std::string::npos);
}

TEST(LmDerFit, NumberedCodesFollowTheirFreeParameter) {
  // y = a t + b with parameters (a, a/2 follower, b): codes 1, 1, 2.
  Fit_Parameters p(3);
  p.numbered_codes = true;
  // Entries 0 and 1 share free parameter 1 and entry 2 follows free parameter 2, so three record
  // entries stand for two fitted values. An entry moves by its multiplier times the shift of its
  // free parameter.
  p.code = {1, 1, 2};
  p.mul = {1.0f, 0.5f, -2.0f};
  p.value = {1.0f, 10.0f, 0.0f};
  p.name = {"Slope", "Half", "Offset"};
  LM_Der_Model<float> line = [](int m, int, std::span<const float> x, std::span<float> f,
                                std::span<float> j, int& iflag) {
    for (int i = 0; i < m; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      // The alternating 0.05 keeps the residuals from vanishing, so chi-square and the deviations
      // stay above zero. Least squares over t = 0..9 then gives a slope of about 3.003 and an
      // offset of about 0.986, inside the tolerances below.
      const float t = static_cast<float>(i), y = 3.0f * t + 1.0f + (i % 2 ? 0.05f : -0.05f);
      if (iflag == 1) f[ii] = x[0] * t + x[1] - y;
      if (iflag == 2) {
        j[ii] = t;
        j[ii + static_cast<std::size_t>(m)] = 1.0f;
      }
    }
  };
  Fit_Conditions c;
  c.n_free = 2;
  c.tolerance = 1e-6f;
  c.n_cycles = 100;
  float chi2 = 0;
  std::string text;
  LM_Der_Fit(line, 10, c, p, chi2, text);
  ASSERT_TRUE(c.converged) << text;
  // The follower is checked against the shift actually reached, not against the ideal one: a slope
  // going from 1 to 3.003 has da = 2.003, and the follower goes from 10 to about 11.0015.
  const float da = p.value[0] - 1.0f;
  EXPECT_NEAR(p.value[0], 3.0f, 0.02f);
  EXPECT_FLOAT_EQ(p.value[1], 10.0f + 0.5f * da);
  // A deviation is scaled by the multiplier with its sign, so the follower has half the deviation
  // of the slope.
  EXPECT_FLOAT_EQ(p.sigma[1], 0.5f * p.sigma[0]);
  EXPECT_NEAR(p.value[2], -2.0f * 1.0f, 0.05f);  // offset moved by -2 x x(2)
  EXPECT_LT(p.sigma[2], 0.0f);                    // negative multiplier
}

// Each row spoils one condition of an otherwise valid record: the tolerance, the number of free
// parameters, or a code that is too large, left out or negative. The refusal has to show in the
// text, in chi2 and in the converged flag, while the record keeps its contents.
TEST(LmDerFit, RefusedRecordsStayUntouched) {
  Gauss_Data g;
  struct Row {
    const char* what;
    bool numbered;
    std::vector<std::int16_t> codes;
    int n_free;
    float tol;
    const char* text_start;
  };
  // In the first row the expected text prints n = 5, m = 121 and the tolerance. The second row has
  // five nonzero codes against an n_free of 4. In the fourth, code 1 is used twice and code 2 by
  // no entry.
  const Row rows[] = {
      {"tolerance", false, {1, 0, 1, 1, 1, 1}, 5, -1.0f,
       "Improper input parameters in LM-optimization (n,m,tol):    5  121-1.0000000"},
      {"count", false, {1, 0, 1, 1, 1, 1}, 4, 1e-5f, "The record has 5 parameters"},
      {"code range", true, {1, 0, 2, 3, 4, 7}, 5, 1e-5f,
       "Code 7 of parameter #6 (Background_1) lies outside 1..5"},
      {"uncarried", true, {1, 0, 1, 3, 4, 5}, 5, 1e-5f,
       "No parameter carries the code of free parameter 2"},
      {"negative", true, {1, 0, -2, 3, 4, 5}, 5, 1e-5f, "Code -2 of parameter #3 (Centre)"},
  };
  for (const Row& row : rows) {
    Fit_Parameters p = Gauss_Record(g);
    p.numbered_codes = row.numbered;
    p.code = row.codes;
    // A full copy taken after the codes are set, so that the comparison below covers just what the
    // fit itself does.
    const Fit_Parameters before = p;
    Fit_Conditions c;
    c.n_free = row.n_free;
    c.tolerance = row.tol;
    c.n_cycles = 100;
    float chi2 = 0;
    std::string text;
    LM_Der_Fit(g.model(), g.m(), c, p, chi2, text);
    EXPECT_EQ(text.rfind(row.text_start, 0), 0u) << row.what << ": " << text;
    EXPECT_EQ(chi2, 1.0e35f);
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(p.value, before.value) << row.what;
    EXPECT_EQ(p.sigma, before.sigma) << row.what;
  }
  // One free code agrees with n_free = 1, which leaves the 3001 entries as the reason for the
  // refusal.
  Fit_Parameters big(3001);
  Fit_Conditions c;
  c.n_free = 1;
  big.code[0] = 1;
  float chi2 = 0;
  std::string text;
  LM_Der_Fit(g.model(), g.m(), c, big, chi2, text);
  EXPECT_EQ(text.rfind("Number of parameters out of range", 0), 0u) << text;
}

// Nine parameters that enter only through their sum: even with the 1e-5
// ridge the normalised matrix has a determinant near 9e-40, below the
// inversion's singularity bound (eleven with the difference fit's 1e-4
// ridge, and a twelfth parameter there without any influence).
Fit_Parameters Sum_Record(int n) {
  // The starts are 0.1, 0.2 and so on: nine of them add up to 4.5, so the fit has to raise the sum
  // to 10.
  Fit_Parameters p(n);
  for (int k = 0; k < n; ++k) {
    p.code[static_cast<std::size_t>(k)] = 1;
    p.value[static_cast<std::size_t>(k)] = 0.1f * static_cast<float>(k + 1);
    p.name[static_cast<std::size_t>(k)] = "P" + std::to_string(k + 1);
  }
  return p;
}

// The residual depends on the parameters through their sum alone. At the minimum the sum is 10 and
// residuals of 0.1 with alternating sign remain. A summed value below the parameter count leaves
// the last parameters without influence; the vector a must hold at least summed values.
void Sum_Residuals(int m, std::span<const float> a, std::span<float> f, int summed = 9) {
  float s = 0.0f;
  for (int k = 0; k < summed; ++k) s += a[static_cast<std::size_t>(k)];
  for (int i = 0; i < m; ++i) f[static_cast<std::size_t>(i)] = s - 10.0f - (i % 2 ? 0.1f : -0.1f);
}

TEST(LmDerFit, SingularFitThenCleanFit) {
  LM_Der_Model<float> sum = [](int m, int n, std::span<const float> a, std::span<float> f,
                               std::span<float> j, int& iflag) {
    if (iflag == 1) Sum_Residuals(m, a, f);
    // Each residual has derivative 1 by each of the nine parameters, so the columns are identical
    // and J^T J has rank one. The fill stops at m n entries, the part of j that belongs to this
    // problem.
    if (iflag == 2) std::fill(j.begin(), j.begin() + m * n, 1.0f);
  };
  Fit_Parameters p = Sum_Record(9);
  Fit_Conditions c;
  c.n_free = 9;
  c.tolerance = 1e-5f;
  c.n_cycles = 600;
  float chi2 = 0;
  std::string text;
  LM_Der_Fit(sum, 20, c, p, chi2, text);
  // The singular inversion is reported through LSQ_Error, and the deviations are zero rather than
  // left from earlier work.
  EXPECT_TRUE(LSQ_Error.flag);
  EXPECT_EQ(LSQ_Error.message, " Singular Matrix at the end of LM_Der for calculating std deviations ...");
  for (float s : p.sigma) EXPECT_EQ(s, 0.0f);
  // A regular fit follows in the same test because LSQ_Error is shared: its flag must be cleared
  // again, and real deviations must come out.
  Gauss_Data g;
  Fit_Parameters q = Gauss_Record(g);
  Fit_Conditions c2;
  c2.n_free = 5;
  c2.tolerance = 1e-5f;
  c2.n_cycles = 600;
  LM_Der_Fit(g.model(), g.m(), c2, q, chi2, text);
  EXPECT_FALSE(LSQ_Error.flag);
  EXPECT_GT(q.sigma[0], 0.0f);
}

// The chi-square is the squared norm over m - n at every size: a norm of
// 100000 gives 5e9, not the norm itself, so that a larger misfit never
// reports a smaller chi-square (99999 gives 4.99990e9).
TEST(LmChi2, SquaredAndDividedAtAnySize) {
  for (float fnorm : {99999.0f, 100000.0f, 3.0e6f}) {
    std::vector<float> f{fnorm, 0.0f, 0.0f, 0.0f};
    // Four residuals and n = 2 give the divisor 2. The expected value is formed in double and
    // rounded to float once, at the end.
    EXPECT_FLOAT_EQ(LM_Chi2(f, 2), static_cast<float>(double(fnorm) * fnorm / 2.0)) << fnorm;
  }
  std::vector<float> one{3.0f};
  EXPECT_EQ(LM_Chi2(one, 1), 9.0f);  // m = n: divisor 1
}

// The rows cover both blank counts of the opening, the codes that mean convergence (1 to 4 and 8)
// and those that do not. Codes without a text of their own, here 0 and -2, give an empty string.
TEST(LmTerminationText, CodesAndTexts) {
  struct Row {
    int info;
    bool dif, converged;
    const char* text;
  };
  const Row rows[] = {
      {1, false, true, "Initial Chi2:     2.50000     Convergence reached: The relative error in the sum of squares is at most  0.10000E-04"},
      {2, false, true, "Initial Chi2:     2.50000     Convergence reached: The relative error between x and the solution is at most  0.10000E-04"},
      {3, false, true, "Initial Chi2:     2.50000     Convergence reached: The relative error in the sum of squares and the difference between x and the solution are both at most  0.10000E-04"},
      {3, true, true, "Initial Chi2:     2.50000    Convergence reached: The relative error in the sum of squares and the difference between x and the solution are both at most  0.10000E-04"},
      {4, false, true, "Initial Chi2:     2.50000     Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to machine precision"},
      {8, true, true, "Initial Chi2:     2.50000    Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to machine precision"},
      {5, false, false, "Convergence NOT reached: Number of calls to model function with iflag=1 has reached    400"},
      {6, false, false, "Convergence NOT reached: Provided tolerance  0.10000E-04 is too small! No further reduction in the sum of squares is possible"},
      {7, false, false, "Convergence NOT reached: Provided tolerance  0.10000E-04 is too small! No further improvement in the approximate solution x is possible"},
      {0, false, false, ""},
      {-2, false, false, ""},
  };
  for (const Row& r : rows) {
    // The flag starts as the opposite of the expected value, so the check fails if the function
    // leaves it unwritten.
    bool converged = !r.converged;
    EXPECT_EQ(LM_Termination_Text(r.info, 2.5f, 1e-5f, 400, r.dif, converged), r.text) << r.info;
    EXPECT_EQ(converged, r.converged) << r.info;
  }
}

TEST(LmDerFitArrays, EvaluationLimitDefaultAndSigmaVector) {
  Gauss_Data g;
  // With five free parameters the bound is 5 x 5 = 25: 14 and 0 lie below it and become 100 x 6 =
  // 600, while 25 is on the bound and stays.
  for (const auto& [given, used] : {std::pair{14, 600}, std::pair{0, 600}, std::pair{25, 25}}) {
    Fit_Conditions c;
    c.n_free = 5;
    c.tolerance = 1e-5f;
    c.n_cycles = given;
    // sx is three longer than the parameter vector and starts at -1, so the zeros expected in the
    // tail prove that its whole length is cleared.
    std::vector<float> x(g.v["start"].begin(), g.v["start"].end()), sx(8, -1.0f);
    float chi2 = 0;
    std::string text;
    LM_Der_Fit_Arrays(g.model(), g.m(), c, x, sx, chi2, text);
    EXPECT_EQ(c.n_cycles, used) << given;
    for (std::size_t k = 5; k < 8; ++k) EXPECT_EQ(sx[k], 0.0f);
    // A run limited to 25 evaluations may stop before convergence, so the deviation is compared
    // only if the fit says it converged.
    if (c.converged) {
      EXPECT_NEAR(sx[0], g.v["ridge_sigma"][0], 2e-3 * g.v["ridge_sigma"][0]);
    }
  }
  Fit_Conditions c;
  c.n_free = 5;
  // A negative tolerance is refused before anything is changed: n_cycles stays at 3 although it is
  // below 25, and sx keeps its sevens.
  c.tolerance = -1.0f;
  c.n_cycles = 3;
  std::vector<float> x(5, 1.0f), sx(5, 7.0f);
  float chi2 = 0;
  std::string text;
  LM_Der_Fit_Arrays(g.model(), g.m(), c, x, sx, chi2, text);
  EXPECT_EQ(c.n_cycles, 3);
  EXPECT_EQ(sx[0], 7.0f);
  EXPECT_EQ(chi2, 1.0e35f);
}

TEST(LmDifFit, DifferenceFitWithItsListing) {
  Gauss_Data g;
  LM_Dif_Model<float> residuals = [&](int m, int n, std::span<const float> a, std::span<float> f,
                                      int& iflag) {
    // A call with iflag 0 asks for no residuals, so f is left alone.
    if (iflag == 0) return;
    std::vector<float> j(static_cast<std::size_t>(m * n));
    // The derivative model takes iflag by reference, so a local 1 selects its residual branch; the
    // scratch array j is only there to fill the argument.
    int one = 1;
    g.model()(m, n, a, f, j, one);
  };
  Fit_Parameters p = Gauss_Record(g);
  Fit_Conditions c;
  c.n_free = 5;
  c.tolerance = 1e-6f;
  // 9 is below 25, so the record must end up with 200 x 6 = 1200.
  c.n_cycles = 9;
  float chi2 = 0;
  std::string text;
  std::ostringstream listing;
  LM_Dif_Fit(residuals, g.m(), c, p, chi2, text, {}, &listing);
  EXPECT_EQ(c.n_cycles, 1200);
  EXPECT_TRUE(c.converged) << text;
  // These tolerances are wider than in the derivative fit, since the Jacobian comes from forward
  // differences.
  EXPECT_NEAR(p.value[0], g.v["popt"][0], 1e-3 * g.v["popt"][0]);
  EXPECT_NEAR(p.sigma[0], g.v["ridge_sigma"][0], 1e-2 * g.v["ridge_sigma"][0]);
  const std::string l = listing.str();
  EXPECT_EQ(l.rfind("  Output pseudo-Jacobian for     5 free parameters\n\n", 0), 0u) << l;
  for (const char* head : {"  Diagonal of the calculated Curvature matrix for     5 free parameters",
                           "  Maxvalue of Correl before inversion: ",
                           "  Diagonal of the Inverse Correlation matrix for     5 free parameters",
                           "  Variances for     5 free parameters"})
    EXPECT_NE(l.find(head), std::string::npos) << head;
  // A singular final matrix: a parameter without influence gets 99999.9,
  // and the text is the core's.
  Fit_Parameters q = Sum_Record(12);
  // Eleven of the twelve parameters enter the sum, so the last column of the difference Jacobian
  // is zero while the residuals are not.
  LM_Dif_Model<float> sum = [](int m, int, std::span<const float> a, std::span<float> f, int&) {
    Sum_Residuals(m, a, f, 11);
  };
  Fit_Conditions c10;
  c10.n_free = 12;
  c10.tolerance = 1e-5f;
  c10.n_cycles = 2000;
  LM_Dif_Fit(sum, 20, c10, q, chi2, text);
  EXPECT_FLOAT_EQ(q.sigma[11], 99999.9f);
  EXPECT_TRUE(LSQ_Error.flag);
  EXPECT_NE(LSQ_Error.message.find("provided sigmas are dubious!"), std::string::npos);
  EXPECT_EQ(text.rfind("Initial Chi2:", 0), 0u) << text;
}

// Fills LSQ_Work by hand instead of running a fit, so the layout of the reports can be tested with
// round numbers.
TEST(LsqReports, ListingCases) {
  // Two free parameters with a given covariance: V = [[1, -0.95], [-0.95, 1]].
  auto set = [](double rho) {
    // The work arrays are prepared for two parameters before elements are written to them.
    Prepare_Fit_Work(2, 2);
    LSQ_Work.Curvature_Matrix(0, 0) = 1.0f;
    LSQ_Work.Curvature_Matrix(1, 1) = 1.0f;
    LSQ_Work.Correlation_Matrix(0, 0) = 1.0f;
    LSQ_Work.Correlation_Matrix(1, 1) = 1.0f;
    LSQ_Work.Correlation_Matrix(0, 1) = LSQ_Work.Correlation_Matrix(1, 0) = static_cast<float>(rho);
    LSQ_Work.Free_Parameter_Names = {"Ab", "Cd"};
  };
  Fit_Conditions c;
  c.n_free = 2;
  std::ostringstream out;
  set(-0.95);
  Write_LSQ_Report(1.0f, out, c, std::vector<float>{1, 2}, std::vector<float>{0.1f, 0.2f},
                   std::vector<std::string>{"Ab", "Cd"});
  // A correlation of -0.95 appears as -95 and still counts as above 50, so the limit applies to
  // the magnitude.
  EXPECT_NE(out.str().find("    Correlation: -95 > 50% for parameters:   Ab & Cd\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("    Ab     1             1.00000             0.10000\n"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(" => There are   1 values of Correlation > 50%"), std::string::npos);
  std::ostringstream padded;
  Fit_Parameters p(2);
  p.code = {1, 1};
  p.name = {"Ab", "Cd"};
  Write_Model_Report(1.0f, padded, c, p);
  // The model report sets the first name in a wider field than the plain one: 38 blanks and the
  // two letters of "Ab" make 40 characters.
  EXPECT_NE(padded.str().find("% for parameters:   " + std::string(38, ' ') + "Ab & Cd"), std::string::npos);
  std::ostringstream limit;
  // A limit of 100 needs three digits in a field of two, which prints as two asterisks; the
  // correlation of 95 stays below the limit and is not listed.
  c.corr_limit = 100;
  set(-0.95);
  Write_Model_Report(1.0f, limit, c, p);
  EXPECT_NE(limit.str().find(" => There is no correlations greater than **% "), std::string::npos) << limit.str();
  std::ostringstream single;
  // With one free parameter there is no pair to list, although the work matrix still holds the
  // -0.95 set above.
  c.n_free = 1;
  c.corr_limit = 50;
  Write_Model_Report(2.5f, single, c, p);
  EXPECT_NE(single.str().find(" => There is no correlations greater than 50% "), std::string::npos);
  EXPECT_NE(single.str().find(" => Final value of Chi2:    2.5000    "), std::string::npos) << single.str();
}

}  // namespace

namespace {

// NIST StRD MGH10 (testdata/nist_mgh10.txt): data, starts and certified
// values.
struct Nist_Problem {
  std::vector<double> x, y;
  std::map<std::string, std::vector<double>> v;
};
// Reads lines of a key and numbers. The data lines add one point each, with y before x; another
// key stores its whole vector, and a repeated one replaces the earlier vector. A file that does
// not open yields an empty problem.
Nist_Problem Read_Nist(const std::string& name) {
  std::ifstream file(std::string(QUORVANE_TESTDATA) + "/" + name);
  Nist_Problem p;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key;
    s >> key;
    std::vector<double> values;
    for (double d; s >> d;) values.push_back(d);
    if (key == "data") {
      p.y.push_back(values.at(0));
      p.x.push_back(values.at(1));
    } else {
      p.v[key] = values;
    }
  }
  return p;
}

// Log relative error: the number of digits that agree.
double Lre(double got, double want) {
  // got = 1.001 against want = 1 gives 3. Equal values give an infinite logarithm, which the cap
  // turns into 11. want must not be 0.
  return std::min(11.0, -std::log10(std::fabs(got - want) / std::fabs(want)));
}

template <class T>
LM_Dif_Model<T> Mgh10_Model(const Nist_Problem& p) {
  // The model keeps a reference to the problem, so p must outlive it. Constants are converted to T
  // first, so that the float run computes in float throughout.
  return [&p](int m, int, std::span<const T> b, std::span<T> f, int& iflag) {
    if (iflag == 0) return;
    for (int i = 0; i < m; ++i) {
      const auto k = static_cast<std::size_t>(i);
      f[k] = static_cast<T>(p.y[k]) - b[0] * std::exp(b[1] / (static_cast<T>(p.x[k]) + b[2]));
    }
  };
}

// A float fit of MGH10 from a record: the certified sum of squares when it
// says it converged (single precision ends within a few per cent of it on
// this ill-conditioned problem), else a text that says it did not.
struct Mgh10_Float_Run {
  bool converged = false;
  std::string text;
  double rss = 0;
  std::array<float, 3> b{};
};
Mgh10_Float_Run Fit_Mgh10_Float(const Nist_Problem& p, std::array<float, 3> start) {
  Fit_Parameters q(3);
  for (std::size_t k = 0; k < 3; ++k) {
    q.name[k] = "b" + std::to_string(k + 1);
    q.value[k] = start[k];
    q.code[k] = 1;
  }
  Fit_Conditions c;
  c.n_free = 3;
  c.tolerance = 1e-6f;
  c.n_cycles = 3000;
  float chi2 = 0;
  Mgh10_Float_Run r;
  std::vector<float> residuals(p.y.size());
  LM_Dif_Fit(Mgh10_Model<float>(p), static_cast<int>(p.y.size()), c, q, chi2, r.text, residuals);
  r.converged = c.converged;
  // The sum of squares is formed in double from the returned residuals; chi2 would not do, being
  // divided by m - n = 13.
  for (float f : residuals) r.rss += double(f) * double(f);
  for (std::size_t k = 0; k < 3; ++k) r.b[k] = q.value[k];
  return r;
}

// MGH10 from both NIST starts: the double-precision difference core reaches
// the certified values, the single-precision record fit the certified sum
// of squares within its precision or a failure.
TEST(LmDifFit, NistMgh10BothPrecisions) {
  const Nist_Problem p = Read_Nist("nist_mgh10.txt");
  ASSERT_EQ(p.y.size(), 16u);
  const int m = 16;
  const double rss = p.v.at("rss")[0];
  for (const char* start : {"start1", "start2"}) {
    SCOPED_TRACE(start);
    // The core works on the caller's arrays: 16 residuals and a Jacobian of 16 x 3 = 48 values.
    std::vector<double> x = p.v.at(start), fvec(16), fjac(48);
    std::vector<int> ipvt(3);
    int info = 0, nfev = 0;
    LM_Dif_Core<double>(Mgh10_Model<double>(p), m, 3, x, fvec, 1e-15, 1e-15, 0.0, 20000, 0.0, 1,
                        100.0, 0, info, nfev, fjac, ipvt);
    // Codes 1 to 4 are the ones that mean convergence for the core.
    EXPECT_GE(info, 1);
    EXPECT_LE(info, 4);
    EXPECT_GE(Lre(std::pow(Euclidean_Norm<double>(m, fvec), 2), rss), 6.0);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_GE(Lre(x[k], p.v.at("b")[k]), 5.0) << k;

    const auto& s = p.v.at(start);
    const Mgh10_Float_Run r =
        Fit_Mgh10_Float(p, {static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2])});
    // Either outcome is accepted in single precision, but a claimed convergence has to come with a
    // sum of squares within 5 per cent of the certified one.
    if (r.converged)
      EXPECT_LT(r.rss, 1.05 * rss) << r.text;
    else
      EXPECT_EQ(r.text.rfind("Convergence NOT reached", 0), 0u) << r.text;
  }
}

// Where the model hardly depends on a parameter near 0 (b1 = 1e-30: the
// model is 1e-23 against observations of 1e4) a step relative to b1 alone
// leaves the residuals unchanged to their last bit; the step of at least
// sqrt(eps) finds the slope and the fit goes on to the minimum.  A model
// that does not change at all (exp underflows to 0) gives a zero Jacobian:
// no convergence, with its own text.
TEST(LmDifFit, ZeroDifferenceJacobianIsNoConvergence) {
  const Nist_Problem p = Read_Nist("nist_mgh10.txt");
  const double rss = p.v.at("rss")[0];
  const Mgh10_Float_Run near_zero = Fit_Mgh10_Float(p, {1e-30f, 6181.35f, 345.22f});
  EXPECT_TRUE(near_zero.converged) << near_zero.text;
  EXPECT_LT(near_zero.rss, 1.05 * rss) << near_zero.text;

  // For x small beside 25000 the exponent is near -4e6 / 25000 = -160, and exp(-160) is about
  // 3e-70, below the smallest float. The model is then 0 at the start and at the difference steps.
  const Mgh10_Float_Run flat = Fit_Mgh10_Float(p, {2.0f, -4.0e6f, 25000.0f});
  EXPECT_FALSE(flat.converged);
  EXPECT_EQ(flat.text, "Convergence NOT reached: The difference Jacobian has a zero column: the "
                       "model does not change with a free parameter at the difference step");
  EXPECT_EQ(flat.b[1], -4.0e6f);  // nothing moved

  // The same in the double core: code 9, not the orthogonality code 4.
  std::vector<double> x{2.0, -4.0e7, 25000.0}, fvec(16), fjac(48);
  std::vector<int> ipvt(3);
  int info = 0, nfev = 0;
  LM_Dif_Core<double>(Mgh10_Model<double>(p), 16, 3, x, fvec, 1e-10, 1e-10, 0.0, 800, 0.0, 1,
                      100.0, 0, info, nfev, fjac, ipvt);
  EXPECT_EQ(info, 9);
  // An exact fit (zero residuals) with an idle parameter is still code 4.
  LM_Dif_Model<double> exact = [](int m, int, std::span<const double> a, std::span<double> f,
                                  int& iflag) {
    if (iflag == 0) return;
    for (int i = 0; i < m; ++i) f[static_cast<std::size_t>(i)] = (a[0] - 1.0) * double(i + 1);
  };
  // The first value already solves the problem and the second is not used by the model, so a zero
  // column meets zero residuals.
  std::vector<double> y{1.0, 5.0}, g(4), gj(8);
  LM_Dif_Core<double>(exact, 4, 2, y, g, 1e-10, 1e-10, 0.0, 100, 0.0, 1, 100.0, 0, info, nfev,
                      gj, ipvt);
  EXPECT_EQ(info, 4);
}

}  // namespace
