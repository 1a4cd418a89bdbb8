/*
 * Checks the damped least-squares cycle, the two whole-fit drivers and the final report against
 * stored reference numbers, a stored listing and one-parameter models whose steps can be worked
 * out by hand. The tests of a single cycle set n_free themselves and call Prepare_Fit_Work first,
 * because they bypass the drivers. Results come back through the arguments and also through the
 * global LSQ_Work and LSQ_Error, which outlive a test, so each cycle or report test prepares the
 * workspace anew. The fits start from a fresh Gauss_Fixture, since a driver overwrites the
 * parameters and conditions it is given.
 */
#include "orbelin/fitting/marquardt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "orbelin/fitting/lsq_reports.h"
#include "orbelin/math/scratch_folder_test.h"
#include "orbelin/text/edit_descriptors.h"

namespace {

using namespace orbelin::fitting;

// The Gaussian peak on a sloping background of marquardt_reference.txt.
struct Gauss_Fixture {
  // Number lists keyed by the first word of their line; the tests read x, y, w, start, popt and
  // perr. A key that occurs twice keeps its last list.
  std::map<std::string, std::vector<double>> v;
  // Damping factor and the five parameter shifts expected from the first trial at that factor.
  // This is a list rather than a map entry because the key "step" repeats.
  std::vector<std::pair<double, std::vector<double>>> steps;
  Fit_Data data;
  Fit_Parameters p{5};

  Gauss_Fixture() {
    std::ifstream file(std::string(QUORVANE_TESTDATA) + "/marquardt_reference.txt");
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string key;
      in >> key;
      std::vector<double> nums;
      double t;
      if (key == "step") {
        // The first number after "step" is the damping factor, so it must be taken off before the
        // loop collects the shifts.
        double lambda;
        in >> lambda;
        while (in >> t) nums.push_back(t);
        steps.emplace_back(lambda, nums);
        continue;
      }
      while (in >> t) nums.push_back(t);
      v[key] = nums;
    }
    // The count comes from the x list, so the y and w lists must be as long. The values are read
    // as double and narrowed to float here.
    data.n_obs = static_cast<int>(v["x"].size());
    data.x.assign(v["x"].begin(), v["x"].end());
    data.y_obs.assign(v["y"].begin(), v["y"].end());
    data.weight.assign(v["w"].begin(), v["w"].end());
    // The cycle receives y_calc as a span, which cannot grow, so it needs its full length
    // beforehand.
    data.y_calc.assign(v["x"].size(), 0.0f);
    const char* names[] = {"Intensity", "Centre", "Sigma", "Background_0", "Background_1"};
    for (std::size_t k = 0; k < 5; ++k) {
      p.value[k] = static_cast<float>(v["start"][k]);
      // Code 1 makes the parameter free; with all five free, free index and parameter index
      // coincide, and both model kinds can share Gauss.
      p.code[k] = 1;
      p.name[k] = names[k];
    }
  }
};

// Peak height a[0], centre a[1] and width a[2] on the line a[3] + a[4] x; a[2] must not be zero.
// An empty d asks for the value alone, as in trial sweeps. At x = a[1], u is 0 and g is 1, so y =
// a[0] + a[3] + a[4] x and the centre and width derivatives vanish.
void Gauss(float x, std::span<const float> a, float& y, std::span<float> d) {
  const float u = (x - a[1]) / a[2];
  const float g = std::exp(-0.5f * u * u);
  y = a[0] * g + a[3] + a[4] * x;
  if (d.empty()) return;
  d[0] = g;
  d[1] = a[0] * g * u / a[2];
  d[2] = a[0] * g * u * u / a[2];
  d[3] = 1.0f;
  d[4] = x;
}

Marquardt_Model Gauss_Model() {
  return [](int, float x, float& y, std::span<const float> a, std::span<float> d) {
    Gauss(x, a, y, d);
  };
}

// Turns the record kind's flag into the convention of Gauss: p.deriv is handed over when
// derivatives are wanted, an empty span otherwise.
Marquardt_Record_Model Gauss_Record_Model() {
  return [](int, float x, float& y, Fit_Parameters& p, bool derivatives) {
    Gauss(x, p.value, y, derivatives ? std::span<float>(p.deriv) : std::span<float>());
  };
}

// Difference relative to b, the reference value. The floor of 1e-30 avoids a division by zero, but
// a zero reference then accepts practically nothing except an exact match.
float Rel(double a, double b) { return static_cast<float>(std::fabs(a - b) / std::max(std::fabs(b), 1e-30)); }

// Each trial solves (A + lambda diag A) delta = beta.
TEST(MarquardtCycle, TrialStepSolvesTheDampedNormalEquations) {
  Gauss_Fixture f;
  ASSERT_EQ(f.steps.size(), 4u);
  Fit_Conditions c;
  c.n_free = 5;
  Prepare_Fit_Work(5, 5);
  for (const auto& [lambda_in, delta] : f.steps) {
    std::vector<float> first_trial;
    // Records the values of the first trial. The opening sweep has a non-empty d and is passed
    // over; the next call with i = 0 carries start + delta. Once first_trial is filled, later
    // trials with larger damping cannot replace it.
    Marquardt_Model spy = [&](int i, float x, float& y, std::span<const float> a, std::span<float> d) {
      if (i == 0 && d.empty() && first_trial.empty()) first_trial.assign(a.begin(), a.end());
      Gauss(x, a, y, d);
    };
    // Copied anew for every lambda, because the cycle replaces values with the accepted trial and
    // the shifts are measured from the same start.
    std::vector<float> values(f.p.value.begin(), f.p.value.end()), sigmas(5);
    float lambda = static_cast<float>(lambda_in), chi2 = 0;
    int fail = -1, trials = -1;
    Marquardt_Cycle(spy, f.data.x, f.data.y_obs, f.data.weight, f.data, c, values, sigmas, lambda,
                    f.data.y_calc, chi2, fail, trials);
    ASSERT_EQ(first_trial.size(), 5u);
    // The tolerance is relative for large shifts and fixed for small ones: a shift of 0.5 may be
    // off by 1e-4, whereas shifts below 0.01 in size may all be off by 2e-6.
    for (std::size_t k = 0; k < 5; ++k)
      EXPECT_NEAR(first_trial[k] - f.v["start"][k], delta[k],
                  2e-4 * std::max(std::fabs(delta[k]), 1e-2))
          << "lambda " << lambda_in << " k " << k;
  }
}

TEST(MarquardtFit, MatchesCurveFitWithAbsoluteSigma) {
  Gauss_Fixture f;
  Fit_Conditions c;
  c.n_cycles = 40;
  std::ostringstream out;
  float chi2 = 0;
  std::vector<std::string> messages;
  Marquardt_Fit(Gauss_Model(), f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data, c,
                f.p, out, chi2, &messages);
  ASSERT_TRUE(c.converged) << out.str();
  // The test leaves n_free alone; 5 is the number of parameters the fixture marks with code 1.
  EXPECT_EQ(c.n_free, 5);
  for (std::size_t k = 0; k < 5; ++k) {
    // The standard deviations on the next line get ten times this tolerance.
    EXPECT_LT(Rel(f.p.value[k], f.v["popt"][k]), 2e-4) << k;
    EXPECT_LT(Rel(f.p.sigma[k], f.v["perr"][k]), 2e-3) << k;
  }
  // Cycle lines, then the convergence message as the last entry.
  ASSERT_GE(messages.size(), 2u);
  // rfind with start position 0 can match only at the beginning, so a result of 0 means the
  // message starts with this text.
  EXPECT_EQ(messages.back().rfind(" => Convergence reached! :", 0), 0u);
  EXPECT_EQ(messages.front().rfind(" => Cycle No.:    1", 0), 0u);
  EXPECT_FALSE(LSQ_Error.flag);

  // The record-kind driver keeps the step of its converging cycle and ends
  // where the vector driver does.
  Gauss_Fixture g;
  Fit_Conditions cr;
  cr.n_cycles = 40;
  std::ostringstream out_r;
  float chi2_r = 0;
  std::vector<std::string> msg_r;
  Marquardt_Fit_Record(Gauss_Record_Model(), g.data, cr, g.p, out_r, chi2_r, &msg_r);
  ASSERT_TRUE(cr.converged);
  // The two drivers are compared with each other, so the limit is ten times tighter than the one
  // against the reference values.
  for (std::size_t k = 0; k < 5; ++k) EXPECT_LT(Rel(g.p.value[k], f.p.value[k]), 2e-5) << k;
  EXPECT_NEAR(chi2_r, chi2, 1e-4 * chi2);
}

// The listing of the Gaussian fit, line for line.
TEST(MarquardtFit, GoldenListing) {
  Gauss_Fixture f;
  Fit_Conditions c;
  c.n_cycles = 40;
  std::ostringstream out;
  float chi2 = 0;
  std::vector<std::string> messages;
  Marquardt_Fit(Gauss_Model(), f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data, c,
                f.p, out, chi2, &messages);
  const std::string golden_path = std::string(QUORVANE_TESTDATA) + "/marquardt_gauss_listing.txt";
  // With this variable set, the listing just produced becomes the reference, so the comparison
  // below checks it against itself. The temporary stream is closed at the end of the statement,
  // which puts the text on disk before it is read back.
  if (std::getenv("QUORVANE_WRITE_GOLDEN") != nullptr) std::ofstream(golden_path) << out.str();
  std::ifstream golden(golden_path);
  ASSERT_TRUE(golden);
  std::stringstream expected;
  expected << golden.rdbuf();
  std::istringstream got(out.str()), want(expected.str());
  std::string a, b;
  int line = 0;
  // The reference drives the loop. A differing line is reported and the comparison goes on, but a
  // listing that is too short stops the test; surplus lines are caught after the loop.
  while (std::getline(want, b)) {
    ++line;
    ASSERT_TRUE(std::getline(got, a)) << "listing ends early at line " << line;
    EXPECT_EQ(a, b) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, a)) << "extra line " << a;
}

// A one-parameter model for the cycle's cases: y = g(p) at every point,
// observations 0, derivative reported as `slope`.
struct Scalar_Model {
  std::function<float(float)> g;
  float slope = 1.0f;
  bool uphill = false;  // every trial sweep worse than the one before
  int trial_sweeps = 0;
  // The returned function holds a pointer to this object, so the object must outlive it; in
  // exchange the test can read trial_sweeps after the cycle.
  Marquardt_Model model() {
    return [this](int i, float, float& y, std::span<const float> a, std::span<float> d) {
      // The counter rises after observation 0 has been computed, so in the first trial that point
      // is raised by 1 and the others by 2, in the second by 2 and 3. Chi2 therefore grows from
      // trial to trial.
      y = g(a[0]) + (uphill && d.empty() ? static_cast<float>(trial_sweeps + 1) : 0.0f);
      if (!d.empty()) d[0] = slope;
      if (d.empty() && i == 0) ++trial_sweeps;
    };
  }
};

struct Cycle_Run {
  // -1 is neither a failure code nor a possible trial count, so a result the cycle did not write
  // shows up.
  int fail = -1, trials = -1;
  float lambda = 0, chi2 = 0, value = 0, sigma = 0;
  std::vector<float> weight;
};

Cycle_Run Run_Scalar(Scalar_Model& s, int n_obs, float lambda, float start, int weight_mode = 0) {
  Fit_Data data;
  data.n_obs = n_obs;
  data.x.assign(static_cast<std::size_t>(n_obs), 0.0f);
  data.y_obs = data.x;
  data.weight.assign(static_cast<std::size_t>(n_obs), 1.0f);
  data.y_calc = data.x;
  Fit_Conditions c;
  c.n_free = 1;
  c.weight_mode = weight_mode;
  Prepare_Fit_Work(1, 1);
  LSQ_Work.Free_Parameter_Names[0] = "Scale";
  // A computed sigma is a square root and cannot be negative, so -1 still standing afterwards
  // proves that the cycle left it alone.
  std::vector<float> v{start}, sg{-1.0f};
  Cycle_Run r;
  r.lambda = lambda;
  Marquardt_Cycle(s.model(), data.x, data.y_obs, data.weight, data, c, v, sg, r.lambda, data.y_calc,
                  r.chi2, r.fail, r.trials);
  r.value = v[0];
  r.sigma = sg[0];
  r.weight = data.weight;
  return r;
}

TEST(MarquardtCycle, DampingTrialsAndFailures) {
  {  // Downhill at once: one trial, lambda divided by ten.
    Scalar_Model s{[](float p) { return p - 1.0f; }};
    // At p = 0 the residual gives delta = 1 / (1 + 0.001) = 0.999001, close to the root at 1, so
    // the first trial lowers chi2.
    const Cycle_Run r = Run_Scalar(s, 10, 0.001f, 0.0f);
    EXPECT_EQ(r.fail, cycle_ok);
    EXPECT_EQ(r.trials, 1);
    EXPECT_FLOAT_EQ(r.lambda, 0.0001f);
    EXPECT_NEAR(r.value, 1.0f / 1.001f, 1e-6);
  }
  {  // Always uphill: the lambda bound ends the search before the 40 trials.
    Scalar_Model s{[](float p) { return 1.0f + 0.0f * p; }, -1.0f, true};
    const Cycle_Run r = Run_Scalar(s, 2000, 0.001f, 0.0f);
    EXPECT_EQ(r.fail, cycle_no_step);
    EXPECT_EQ(r.trials, 25);  // 0.001 x 10^24 > 1e20
    EXPECT_EQ(r.value, 0.0f);
    EXPECT_GT(r.chi2, 2000.0f / 1999.0f);  // the chi2 of the last rejected trial
  }
  // Starting at 3e-20 keeps lambda under its bound for the whole search, so the trial limit ends
  // it. The two sizes lie on either side of the change from 40 trials to 20.
  for (const auto& [n_obs, limit] : {std::pair{2000, 40}, std::pair{2001, 20}}) {
    Scalar_Model s{[](float p) { return 1.0f + 0.0f * p; }, -1.0f, true};
    const Cycle_Run r = Run_Scalar(s, n_obs, 3e-20f, 0.0f);  // 3e19 at trial 40
    EXPECT_EQ(r.fail, cycle_no_step);
    EXPECT_EQ(r.trials, limit) << n_obs;
  }
  {  // The trial at the limit is kept when it lowers chi2: g(p) = 1 - p + 100 p^2
     // goes down only for steps below 0.01, reached at lambda 100 = trial 20.
    Scalar_Model s{[](float p) { return 1.0f - p + 100.0f * p * p; }, -1.0f};
    // The step is 1 / (1 + lambda). At trial 19 lambda is 10 and the step 1/11 gives g = 1.74,
    // worse than the starting 1; at trial 20 the step 1/101 gives g = 0.9999, which is accepted.
    const Cycle_Run r = Run_Scalar(s, 2001, 1.0e-17f, 0.0f);
    EXPECT_EQ(r.fail, cycle_ok);
    EXPECT_EQ(r.trials, 20);
    EXPECT_GT(r.value, 0.0f);
  }
  {  // A parameter without any derivative: singular before the first trial.
    // A slope of 0 makes the single element of the normal matrix 0.
    Scalar_Model s{[](float) { return 1.0f; }, 0.0f};
    const Cycle_Run r = Run_Scalar(s, 10, 0.001f, 3.0f);
    EXPECT_EQ(r.fail, cycle_singular);
    EXPECT_EQ(r.trials, 0);
    EXPECT_EQ(r.sigma, -1.0f);  // untouched
    EXPECT_FLOAT_EQ(r.lambda, 0.001f);
    EXPECT_EQ(LSQ_Error.message, " => Singular matrix!!, problem with parameter no.:    1 -> Scale");
    EXPECT_EQ(s.trial_sweeps, 0);
  }
  {  // lambda 0: no step, chi2 at the start, sigma sqrt(1/A), lambda stays 0.
    Scalar_Model s{[](float p) { return p - 1.0f; }, 2.0f};
    const Cycle_Run r = Run_Scalar(s, 10, 0.0f, 0.0f);
    EXPECT_EQ(r.fail, cycle_ok);
    EXPECT_EQ(r.value, 0.0f);
    // Ten residuals of -1 sum to 10, divided by 10 - 1 degrees of freedom.
    EXPECT_FLOAT_EQ(r.chi2, 10.0f / 9.0f);
    // A = 10 x 2^2 = 40. Chi2, here 10/9, does not scale the result.
    EXPECT_FLOAT_EQ(r.sigma, std::sqrt(1.0f / 40.0f));
    EXPECT_EQ(r.lambda, 0.0f);
    EXPECT_EQ(s.trial_sweeps, 0);
  }
  {  // As many observations as free parameters: refused before any sweep.
    Scalar_Model s{[](float p) { return p; }};
    const Cycle_Run r = Run_Scalar(s, 1, 0.001f, 0.0f);
    EXPECT_EQ(r.fail, cycle_refused);
    EXPECT_TRUE(LSQ_Error.flag);
  }
}

TEST(MarquardtCycle, WeightModeOneKeepsTheWeightOfNonPositiveValues) {
  for (const auto& [yc, weight] : {std::pair{4.0f, 0.25f}, std::pair{0.0f, 1.0f},
                                   std::pair{-2.0f, 1.0f}}) {
    // g ignores p, so y_calc is the same in every sweep and the final weight does not depend on
    // which trial came last. A value of 4 gives 1/4; for 0 and -2 the initial weight 1 remains.
    Scalar_Model s{[yc](float p) { return yc + 0.0f * p; }, 1.0f};
    const Cycle_Run r = Run_Scalar(s, 5, 0.001f, 0.0f, 1);
    for (float w : r.weight) EXPECT_EQ(w, weight) << yc;
  }
}

TEST(BoxLimitCheck, RestoresByTheMagnitudeOfTheStartValue) {
  struct Row {
    float start, moved, percent;
    bool restored;
  };
  // The allowed change is percent of |start|: from 2.0 at 10% it is 0.2, so 2.3 is put back and
  // 2.1 stays. The negative starts show that the sign does not matter. The last row has a start so
  // close to zero that the move to 9 is left standing.
  const Row rows[] = {{2.0f, 2.3f, 10.0f, true},   {2.0f, 2.1f, 10.0f, false},
                      {-2.0f, -3.0f, 10.0f, true}, {-2.0f, -3.5f, 50.0f, true},
                      {2.0f, 3.5f, 50.0f, true},   {5.0e-8f, 9.0f, 10.0f, false}};
  for (const Row& row : rows) {
    // The first parameter is fixed, so the free one has index 1 in the record and in
    // Fit_New_Values and Fit_Shifts, but index 0 in x, dx and the free names. Mixing up the two
    // numberings would fail here.
    Fit_Parameters p(2);
    p.code = {0, 1};
    p.value = {7.0f, row.start};
    p.name = {"Fixed", "Free"};
    Prepare_Fit_Work(1, 2);
    LSQ_Work.Free_Parameter_Names[0] = "Free";
    LSQ_Work.Fit_New_Values = {7.0f, row.moved};
    LSQ_Work.Fit_Shifts = {0.0f, row.moved - row.start};
    Fit_Conditions c;
    c.diverge_percent = row.percent;
    std::vector<float> x{row.moved}, dx{row.moved - row.start};
    EXPECT_EQ(Box_Limit_Check(x, dx, c, p), row.restored) << row.start << " " << row.moved;
    EXPECT_EQ(x[0], row.restored ? row.start : row.moved);
    EXPECT_EQ(LSQ_Work.Free_Parameter_Names[0], row.restored ? "Free-*" : "Free");
    EXPECT_EQ(LSQ_Work.Fit_Shifts[1], row.restored ? 0.0f : row.moved - row.start);
  }
  // A 39-character name keeps one character of the mark.
  EXPECT_EQ(Mark_Restored(std::string(39, 'n')), std::string(39, 'n') + "-");
  // Marks accumulate: a name that already carries one gets another.
  EXPECT_EQ(Mark_Restored("Ab-*"), "Ab-*-*");
}

TEST(WeightedChi2, DividesByAtLeastOne) {
  // The weighted squares are 1 x 1 + 2 x 4 + 1 x 9 = 18. The first argument of the calls is the
  // divisor, raised to 1 when it is 0 or negative; the second is the number of points, and none
  // gives 0.
  const std::vector<float> a{1, 2, 3}, w{1, 2, 1}, b{0, 0, 0};
  EXPECT_FLOAT_EQ(Weighted_Chi2(2, 3, a, w, b), 18.0f / 2.0f);
  EXPECT_FLOAT_EQ(Weighted_Chi2(0, 3, a, w, b), 18.0f);
  EXPECT_FLOAT_EQ(Weighted_Chi2(-4, 3, a, w, b), 18.0f);
  EXPECT_EQ(Weighted_Chi2(2, 0, a, w, b), 0.0f);
}

TEST(MarquardtFit, DriverCases) {
  {  // No cycle: banner and the report of the starting state.
    Gauss_Fixture f;
    Fit_Conditions c;
    c.n_cycles = 0;
    std::ostringstream out;
    // An arbitrary value that must come back unchanged, since without a cycle nothing computes a
    // new chi2.
    float chi2 = 7.5f;
    Marquardt_Fit(Gauss_Model(), f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data, c,
                  f.p, out, chi2, nullptr);
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(chi2, 7.5f);
    EXPECT_NE(out.str().find(" => Marquardt Least Squares Fitting for   0 cycles"), std::string::npos);
    EXPECT_NE(out.str().find(" => Final value of Chi2:"), std::string::npos);
    EXPECT_EQ(out.str().find(" => Cycle No.:"), std::string::npos);
  }
  {  // Cycle reports up to 50 cycles, none above.
    for (const auto& [cycles, reported] : {std::pair{50, true}, std::pair{51, false}}) {
      Gauss_Fixture f;
      Fit_Conditions c;
      c.n_cycles = cycles;
      std::ostringstream out;
      float chi2 = 0;
      std::vector<std::string> m;
      Marquardt_Fit(Gauss_Model(), f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data,
                    c, f.p, out, chi2, &m);
      EXPECT_EQ(out.str().find("    Name-Par") != std::string::npos, reported) << cycles;
    }
  }
  {  // Too few observations: refused before the first cycle, nothing changed.
    Gauss_Fixture f;
    // Equal to the number of free parameters, the largest count that is still refused; the arrays
    // keep their full length.
    f.data.n_obs = 5;
    Fit_Conditions c;
    c.n_cycles = 10;
    std::ostringstream out;
    float chi2 = 0;
    std::vector<std::string> m;
    const std::vector<float> before = f.p.value;
    Marquardt_Fit(Gauss_Model(), f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data, c,
                  f.p, out, chi2, &m);
    EXPECT_FALSE(c.converged);
    EXPECT_TRUE(LSQ_Error.flag);
    EXPECT_EQ(f.p.value, before);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find("Too few observations"), std::string::npos);
  }
  {  // A stale error of an earlier fit is cleared; a singular fit says so.
    Gauss_Fixture f;
    f.p.code[4] = 1;
    Fit_Conditions c;
    c.n_cycles = 5;
    std::ostringstream out;
    float chi2 = 0;
    std::vector<std::string> m;
    Marquardt_Model flat = [](int, float x, float& y, std::span<const float> a, std::span<float> d) {
      Gauss(x, a, y, d);
      // Row and column 5 of the normal matrix become zero, which is why the message names
      // parameter 5.
      if (!d.empty()) d[4] = 0.0f;  // slope parameter without derivative
    };
    Marquardt_Fit(flat, f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data, c, f.p, out,
                  chi2, &m);
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], " => IFAIL /= 0 :   2  => Singular matrix!!, problem with parameter no.:    5 -> Background_1");
    EXPECT_TRUE(LSQ_Error.flag);
    Gauss_Fixture g;
    Fit_Conditions c2;
    c2.n_cycles = 40;
    // LSQ_Error is still set from the singular fit when this one starts, so the cleared flag below
    // is the work of the driver. Its messages are appended to the same vector.
    Marquardt_Fit(Gauss_Model(), g.data.x, g.data.y_obs, g.data.weight, g.data.y_calc, g.data, c2,
                  g.p, out, chi2, &m);
    EXPECT_TRUE(c2.converged);
    EXPECT_FALSE(LSQ_Error.flag);
  }
}

// The divergence rule inside a fit: a parameter that moves by more than the
// limit in a cycle is put back, marked, and the listing says so.
TEST(MarquardtFit, RestoresDivergingParameters) {
  Gauss_Fixture f;
  f.p.value[0] = 5.0f;  // far below the fitted 43: the first step is large
  Fit_Conditions c;
  c.n_cycles = 3;
  c.restore_diverging = true;
  // Half of the starting 5.0 is 2.5, so a first step that changes the intensity by more than that
  // is undone.
  c.diverge_percent = 50.0f;
  std::ostringstream out;
  float chi2 = 0;
  std::vector<std::string> m;
  Marquardt_Fit(Gauss_Model(), f.data.x, f.data.y_obs, f.data.weight, f.data.y_calc, f.data, c,
                f.p, out, chi2, &m);
  const std::string s = out.str();
  EXPECT_NE(s.find(" => Some parameters have been restored to their initial value \n"
                   "    because of local divergence (change > 50%)\n"), std::string::npos) << s;
  EXPECT_NE(s.find(" Intensity-*"), std::string::npos);
}

// Agreement factors with weights other than 1/y, and the observation file
// at a path of the caller's.
TEST(MarquardtFinalReport, WeightedFactorsAndTheObservationFile) {
  Fit_Data d;
  d.n_obs = 3;
  d.x = {1, 2, 3};
  d.y_obs = {10, 20, 30};
  d.y_calc = {11, 19, 30};
  d.weight = {4, 1, 0.25f};
  Fit_Parameters p(1);
  p.code = {1};
  p.name = {"A"};
  Fit_Conditions c;
  c.n_free = 1;
  Prepare_Fit_Work(1, 1);
  // No cycle has run, so the matrices the report draws on are filled by hand, after the workspace
  // has been prepared for one parameter.
  LSQ_Work.Curvature_Matrix(0, 0) = 2.0f;
  LSQ_Work.Correlation_Matrix(0, 0) = 0.5f;
  const orbelin::math::testing::Scratch_Folder scratch;
  const std::filesystem::path dir = scratch.path();
  const auto file = dir / "fit.xy";
  std::ostringstream out;
  Marquardt_Final_Report(1.5f, 0.0f, d, d.x, d.y_obs, d.y_calc, d.weight, out, c, p, &file);
  // Swyy = 400 + 400 + 225 = 1025, and the weighted squared residuals are 4 + 1 + 0 = 5. Rfact is
  // 100 x 2/60 = 3.333, from the absolute residuals without weights. The 2 in the Rex term is 3
  // observations less 1 free parameter.
  const double swyy = 4 * 100 + 400 + 0.25 * 900, sw = 4 * 1 + 1 * 1;
  const std::string expected = "  Rfact=    3.333   Rwfact= " +
                               orbelin::text::Write_F(100 * std::sqrt(sw / swyy), 8, 3) +
                               "   Rex= " + orbelin::text::Write_F(100 * std::sqrt(2 / swyy), 8, 3);
  EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("  Final value of Marquardt F-Lambda =            0.000"), std::string::npos);
  std::ifstream in(file);
  std::string header, first;
  std::getline(in, header);
  std::getline(in, first);
  EXPECT_EQ(header, "!        X             Y-obs          Y-calc           Sigma");
  // The last column is 1 / sqrt(weight), 0.5 for the weight 4.
  EXPECT_EQ(first, "          1.0000         10.0000         11.0000          0.5000");
  // Removed so that the existence check below would notice a file written by the call without a
  // path.
  std::filesystem::remove(file);
  // Without a path no file is written.
  std::ostringstream quiet;
  Marquardt_Final_Report(1.5f, 0.0f, d, d.x, d.y_obs, d.y_calc, d.weight, quiet, c, p);
  EXPECT_FALSE(std::filesystem::exists(file));
  // A folder that does not exist: the error names the file.
  const auto bad = dir / "missing" / "fit.xy";
  // The subfolder "missing" is not created by the test, so the file cannot be opened.
  Marquardt_Final_Report(1.5f, 0.0f, d, d.x, d.y_obs, d.y_calc, d.weight, quiet, c, p, &bad);
  EXPECT_TRUE(LSQ_Error.flag);
  EXPECT_NE(LSQ_Error.message.find("fit.xy"), std::string::npos);
}

}  // namespace
