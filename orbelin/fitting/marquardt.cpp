/*
 * Fits model parameters to observations by the Marquardt method, for models that take packed free
 * values and for models that take a whole parameter record. The two cycle functions wrap their
 * model in callbacks and share Run_Cycle, which builds the normal equations and searches for a
 * step that does not raise chi-square. The two fit functions wrap a cycle in hooks and share
 * Run_Driver, which repeats cycles, tests convergence and ends with a report. Matrices, names, new
 * values and shifts pass between these layers through LSQ_Work, and error texts through LSQ_Error,
 * so a report must follow its own fit before another one overwrites that state.
 */
#include "orbelin/fitting/marquardt.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "orbelin/fitting/lsq_reports.h"
#include "orbelin/math/linear_algebra.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::fitting {

using text::Trim_Right;
using text::Write_F;
using text::Write_I;

namespace {

// How one cycle reaches the model: a derivative sweep at the current values,
// the start of a trial (gives the values the step starts from), a trial sweep
// at the trial values, and what follows a rejected trial.
struct Cycle_Model {
  // Fills the calculated value and the derivatives by free-parameter index; d arrives zeroed.
  std::function<void(int i, float& yc, std::span<float> d)> derive;
  // May overwrite v, which is the origin of the step in the coming trial.
  std::function<void(std::span<float> v)> begin_trial;
  // Called with i rising from 0 within a sweep, which lets a callback load the trial values once
  // at i = 0.
  std::function<void(int i, float& yc, std::span<const float> t)> evaluate;
  // Runs after a trial that raised chi2, provided that another trial follows.
  std::function<void()> rejected;
};

// Outcome of one Run_Cycle call. After a singular matrix completed stays false, chi2 is still 0
// and sigmas is empty, so callers test completed before they copy results.
struct Cycle_Result {
  float chi2 = 0.0f;
  int fail_code = cycle_ok;
  // Set on entry to a trial, so it also counts one that ends in a singular matrix, unlike trials.
  int trials_begun = 0;
  int trials = 0;  // the trial at which the loop ended
  bool accepted = false;
  bool completed = false;  // the loop ran to its end (no singular matrix)
  std::vector<float> t;    // last trial values
  std::vector<float> sigmas;
};

// Takes a zero-based index and reports it one-based: j = 0 is printed as parameter 1. An index
// without a stored name leaves the name blank.
void Set_Singular(int j) {
  const std::size_t jj = static_cast<std::size_t>(j);
  const std::string name = jj < LSQ_Work.Free_Parameter_Names.size()
                               ? std::string(Trim_Right(LSQ_Work.Free_Parameter_Names[jj]))
                               : std::string();
  LSQ_Error.set(" => Singular matrix!!, problem with parameter no.:" + Write_I(j + 1, 5) +
                " -> " + name);
}

// Checks sizes and degrees of freedom before a cycle or a fit.
std::string Check_Cycle_Input(int n, int n_obs, std::size_t x, std::size_t y, std::size_t w,
                              std::size_t yc) {
  // The range of n is settled first, because callers convert n to an unsigned size once this
  // function returns an empty text.
  if (n < 0 || n > max_parameters)
    return " => Number of free parameters out of range (0..3000): " + std::to_string(n);
  if (n_obs < 0 || static_cast<std::size_t>(n_obs) > std::min({x, y, w, yc}))
    return " => The observation arrays hold fewer than n_obs = " + std::to_string(n_obs) +
           " values";
  // Chi2 is divided by n_obs - n, so at least one degree of freedom is required: 10 observations
  // for 10 parameters are refused, 11 are accepted.
  if (n_obs <= n)
    return " => Too few observations: n_obs = " + std::to_string(n_obs) +
           " is not above the number of free parameters (" + std::to_string(n) + ")";
  return {};
}

// Performs one Marquardt cycle. A derivative sweep at the start values gives the normal matrix,
// the gradient vector and the reference chi2; the trial loop then solves the damped equations,
// raising lambda tenfold after a rejection. The caller passes at least n start values and n_obs >
// n. The arrays w and yc are written in place, so they change even when no step is accepted; after
// a trial sweep yc holds the values of the last trial.
Cycle_Result Run_Cycle(int n, int n_obs, std::span<const float> y, std::span<float> w,
                       std::span<float> yc, int weight_mode, std::span<const float> v0,
                       float& lambda, const Cycle_Model& model) {
  Cycle_Result r;
  const auto nn = static_cast<std::size_t>(n);
  // Starting from 0.001, the 20th trial would use a lambda near 1e16, so for large data sets this
  // limit ends the search; with 40 trials the bound on lambda is met first.
  const int trial_limit = n_obs <= 2000 ? 40 : 20;
  Matrix<float>& a = LSQ_Work.Curvature_Matrix;
  Matrix<float>& c = LSQ_Work.Correlation_Matrix;
  a = Matrix<float>(nn, nn);
  c = Matrix<float>(nn, nn);

  // Normal equations, lower triangle accumulated in double precision.
  std::vector<double> beta(nn, 0.0), lower(nn * (nn + 1) / 2, 0.0);
  std::vector<float> d(nn);
  double chi2_sum = 0.0;
  for (int i = 0; i < n_obs; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    // The model may leave out derivatives that are zero; without the reset, those of the previous
    // observation would remain.
    std::fill(d.begin(), d.end(), 0.0f);
    model.derive(i, yc[ii], d);
    // Weights follow the calculated values in this sweep alone. The trials reuse them, so their
    // chi2 and the reference chi2 are measured with the same weights. A calculated value of zero
    // or less keeps the weight already present.
    if (weight_mode == 1 && yc[ii] > 0.0f) w[ii] = 1.0f / yc[ii];
    const double wi = w[ii];
    const double diff = static_cast<double>(y[ii]) - yc[ii];
    chi2_sum += diff * diff * wi;
    for (std::size_t j = 0; j < nn; ++j) {
      beta[j] += diff * wi * d[j];
      const double wd = wi * d[j];
      // Row j of the packed triangle starts after the 1 + 2 + ... + j elements of earlier rows:
      // row 2 starts at element 3.
      double* row = lower.data() + j * (j + 1) / 2;
      for (std::size_t k = 0; k <= j; ++k) row[k] += wd * d[k];
    }
  }
  for (std::size_t j = 0; j < nn; ++j)
    for (std::size_t k = 0; k <= j; ++k)
      a(j, k) = a(k, j) = static_cast<float>(lower[j * (j + 1) / 2 + k]);
  // A diagonal this small means that the parameter has practically no effect on the calculated
  // values. It has to be caught before the scaling, which divides by its square root.
  for (std::size_t j = 0; j < nn; ++j) {
    if (a(j, j) < 1.0e-30f) {
      Set_Singular(static_cast<int>(j));
      r.fail_code = cycle_singular;
      return r;
    }
  }
  const float dof = static_cast<float>(n_obs - n);
  const float chi2_0 = static_cast<float>(chi2_sum / dof);

  // Dividing element (j,k) by scale[j] * scale[k] gives a unit diagonal, so parameters of very
  // different size can be inverted together. Diagonals 4 and 9 with 3 off the diagonal become 1, 1
  // and 0.5.
  std::vector<double> scale(nn);
  for (std::size_t j = 0; j < nn; ++j) scale[j] = std::sqrt(static_cast<double>(a(j, j)));
  std::vector<float> v(v0.begin(), v0.begin() + static_cast<std::ptrdiff_t>(nn));
  // With lambda at zero no step is computed, and the result then carries these start values.
  r.t = v;
  int trial = 1;
  for (;;) {
    r.trials_begun = trial;
    model.begin_trial(v);
    // The scaled matrix is rebuilt from a for every trial, because the inversion below overwrites
    // c.
    for (std::size_t j = 0; j < nn; ++j) {
      for (std::size_t k = 0; k < nn; ++k)
        c(j, k) = static_cast<float>(a(j, k) / (scale[j] * scale[k]));
      // Damping enters through the diagonal alone. A large lambda makes the matrix nearly
      // diagonal, so the step shrinks and turns towards the scaled gradient.
      c(j, j) = 1.0f + lambda;
    }
    bool singular = false;
    math::Invert_Matrix_R(c, c, singular);
    if (singular) {
      // The first pivot that vanished; else the smallest in magnitude.
      std::size_t bad = nn;
      for (std::size_t j = 0; j < nn && bad == nn; ++j)
        if (c(j, j) < 1.0e-20f) bad = j;
      if (bad == nn) {
        bad = 0;
        for (std::size_t j = 1; j < nn; ++j)
          if (std::fabs(c(j, j)) < std::fabs(c(bad, bad))) bad = j;
      }
      Set_Singular(static_cast<int>(bad));
      r.fail_code = cycle_singular;
      return r;
    }
    // Lambda of zero asks for a pass without a step: c now holds the undamped inverse, and chi2 is
    // that of the start values. The inversion has to come first, since sigmas and correlations are
    // taken from c.
    if (lambda < 1.0e-20f) {
      r.chi2 = chi2_0;
      break;
    }
    for (std::size_t j = 0; j < nn; ++j) {
      double step = 0.0;
      // Dividing by both scales converts the solution back to parameter units. The step is added
      // to v, not to the previous trial, so a rejected step leaves no trace in the next one.
      for (std::size_t k = 0; k < nn; ++k) step += c(j, k) * beta[k] / (scale[j] * scale[k]);
      r.t[j] = static_cast<float>(v[j] + step);
    }
    double sum = 0.0;
    for (int i = 0; i < n_obs; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      model.evaluate(i, yc[ii], r.t);
      const double diff = static_cast<double>(y[ii]) - yc[ii];
      sum += diff * diff * w[ii];
    }
    // Rounded to float like chi2_0, so both sides of the comparison have the same precision. A NaN
    // fails the test below and counts as a rejected trial.
    const float chi2_new = static_cast<float>(sum / dof);
    r.chi2 = chi2_new;
    // A trial that lowers chi2 is kept, also when it is the last one allowed.
    if (chi2_new <= chi2_0) {
      r.accepted = true;
      break;
    }
    // This exit comes before the rejected callback and before lambda is raised, so r.t and yc
    // still describe the last trial.
    if (trial >= trial_limit || lambda > 1.0e20f) {
      r.fail_code = cycle_no_step;
      break;
    }
    model.rejected();
    lambda *= 10.0f;
    ++trial;
  }
  r.trials = trial;
  r.completed = true;
  r.sigmas.resize(nn);
  // The variance is the scaled inverse diagonal over the curvature diagonal: 1.5 over 6 gives 0.25
  // and a sigma of 0.5. The inverse is that of the last trial, so it includes that trial's lambda.
  for (std::size_t j = 0; j < nn; ++j)
    r.sigmas[j] = static_cast<float>(std::sqrt(std::fabs(c(j, j) / static_cast<double>(a(j, j)))));
  // A cycle accepted at its first trial hands a smaller lambda to the next one, 0.001 becoming
  // 0.0001. One rejection before acceptance leaves it where it began: 0.001, 0.01, then 0.001
  // again. A singular matrix returns earlier and skips this.
  lambda /= 10.0f;
  return r;
}

// Positions of the free parameters (non-zero codes) in record order.
std::vector<std::size_t> Free_Positions(const Fit_Parameters& p) {
  std::vector<std::size_t> pos;
  // The clamp bounds n_par by the code list and turns a negative count into an empty result.
  // Element k of the result maps free parameter k to its record position: codes 0, 5, 7 give 1, 2.
  const auto np = static_cast<std::size_t>(std::clamp(p.n_par, 0, static_cast<int>(p.code.size())));
  for (std::size_t i = 0; i < np; ++i)
    if (p.code[i] != 0) pos.push_back(i);
  return pos;
}

// Progress messages: appended to the caller's list, or written to standard
// output without their trailing blanks.
void Emit(std::vector<std::string>* messages, const std::string& line, bool to_stdout = true) {
  // A caller's list takes the line whatever to_stdout says; the flag silences the line just when
  // there is no list.
  if (messages != nullptr)
    messages->push_back(line);
  else if (to_stdout)
    std::cout << Trim_Right(line) << "\n";
}

void Write_Banner(std::ostream& out, const Fit_Conditions& c, int n_obs) {
  out << "\n -------------------------------------------------\n"
      << " => Marquardt Least Squares Fitting for " << Write_I(c.n_cycles, 3) << " cycles\n"
      << " -------------------------------------------------\n\n"
      << " => Number of observations   : " << Write_I(n_obs, 6) << "\n";
}

// Diagonal of the normal matrix, written after a failed search.
void Write_Diagonal(std::ostream& out, int n) {
  out << "\n =>  Diagonal elements of LSQ-matrix before inversion\n\n";
  // The matrix may be smaller than n when a cycle was refused before it was built.
  const auto nn = std::min(static_cast<std::size_t>(std::max(n, 0)),
                           LSQ_Work.Curvature_Matrix.rows());
  for (std::size_t j = 0; j < nn; ++j) {
    std::string name = j < LSQ_Work.Free_Parameter_Names.size() ? LSQ_Work.Free_Parameter_Names[j]
                                                                 : std::string();
    // The resize also cuts longer names, which keeps the columns fixed.
    name.resize(name_length, ' ');
    out << "    " << name << "  (" << Write_I(static_cast<long long>(j + 1), 3) << ","
        << Write_I(static_cast<long long>(j + 1), 3) << ")"
        << Write_F(LSQ_Work.Curvature_Matrix(j, j), 16, 6) << "\n";
  }
}

void Write_Advice(std::ostream& out, int n) {
  out << "    If Chi2 is reasonably low, you may have reached the minimum\n"
      << "    within the precision of the machine.                       \n"
      << "    Otherwise, look at the output file to search for the reason \n"
      << "    of anomalous behaviour and try to start from new parameters\n\n";
  Write_Diagonal(out, n);
}

}  // namespace

// One cycle for a model that receives the free values as a vector. On refusal or a singular matrix
// values, sigmas and chi2 keep their contents; lambda may already have been raised in the singular
// case. If the search merely found no step, chi2 and sigmas are those of the last trial while
// values stay as they were.
void Marquardt_Cycle(const Marquardt_Model& model, std::span<const float> x,
                     std::span<const float> y_obs, std::span<float> weight,
                     const Fit_Data& data, const Fit_Conditions& conditions,
                     std::span<float> values, std::span<float> sigmas, float& lambda,
                     std::span<float> y_calc, float& chi2, int& fail_code, int& n_trials) {
  fail_code = cycle_ok;
  n_trials = 0;
  const int n = conditions.n_free;
  std::string why = Check_Cycle_Input(n, data.n_obs, x.size(), y_obs.size(), weight.size(),
                                      y_calc.size());
  // The conversion of n relies on the empty text from the check above, which has ruled out a
  // negative n.
  if (why.empty() && (values.size() < static_cast<std::size_t>(n) ||
                      sigmas.size() < static_cast<std::size_t>(n)))
    why = " => The value and sigma vectors hold fewer than n_free values";
  if (!why.empty()) {
    LSQ_Error.set(why);
    fail_code = cycle_refused;
    return;
  }
  // Existing names are kept; the list is extended so that each free parameter has an entry.
  if (LSQ_Work.Free_Parameter_Names.size() < static_cast<std::size_t>(n))
    LSQ_Work.Free_Parameter_Names.resize(static_cast<std::size_t>(n));
  Cycle_Model m;
  m.derive = [&](int i, float& yc, std::span<float> d) {
    // The span values is not written until Run_Cycle has returned, so the whole derivative sweep
    // sees the start values.
    model(i, x[static_cast<std::size_t>(i)], yc, values, d);
  };
  m.begin_trial = [](std::span<float>) {};
  m.evaluate = [&](int i, float& yc, std::span<const float> t) {
    // The empty span tells the model that no derivatives are wanted.
    model(i, x[static_cast<std::size_t>(i)], yc, t, {});
  };
  m.rejected = [] {};
  Cycle_Result r = Run_Cycle(n, data.n_obs, y_obs, weight, y_calc, conditions.weight_mode,
                             values, lambda, m);
  fail_code = r.fail_code;
  if (!r.completed) return;
  n_trials = r.trials;
  chi2 = r.chi2;
  std::copy(r.sigmas.begin(), r.sigmas.end(), sigmas.begin());
  // A rejected trial also sits in r.t, hence the test on accepted.
  if (r.accepted) std::copy(r.t.begin(), r.t.end(), values.begin());
}

// One cycle for a model that works on a whole parameter record. The model runs on a copy, so
// whatever it alters there does not touch the caller's record; results go to Fit_New_Values and
// Fit_Shifts, and the caller's values are left for the driver to update. n_free has to match the
// number of non-zero codes, because Run_Cycle sizes its vectors by the one and the callbacks fill
// them by the other.
void Marquardt_Cycle_Record(const Marquardt_Record_Model& model, Fit_Data& data,
                            const Fit_Conditions& conditions, Fit_Parameters& parameters,
                            float& lambda, float& chi2, int& fail_code, int& n_trials) {
  fail_code = cycle_ok;
  n_trials = 0;
  const int n = conditions.n_free;
  std::string why = Check_Cycle_Input(n, data.n_obs, data.x.size(), data.y_obs.size(),
                                      data.weight.size(), data.y_calc.size());
  const std::vector<std::size_t> pos = Free_Positions(parameters);
  if (why.empty()) why = Check_Fit_Parameters(parameters, n, true, true);
  if (why.empty() && parameters.deriv.size() < static_cast<std::size_t>(parameters.n_par))
    why = " => The derivative list holds fewer than n_par entries";
  if (!why.empty()) {
    LSQ_Error.set(why);
    fail_code = cycle_refused;
    return;
  }
  if (LSQ_Work.Free_Parameter_Names.size() < pos.size())
    LSQ_Work.Free_Parameter_Names.resize(pos.size());
  Fit_Parameters copy = parameters;
  Cycle_Model m;
  m.derive = [&](int i, float& yc, std::span<float> d) {
    model(i, data.x[static_cast<std::size_t>(i)], yc, copy, true);
    // The record holds derivatives by position; here they are gathered into free-parameter order.
    // With codes 0, 5, 7, d[0] comes from deriv[1].
    for (std::size_t k = 0; k < pos.size(); ++k) d[k] = copy.deriv[pos[k]];
  };
  m.begin_trial = [&](std::span<float> v) {
    // The start is read from the copy, so values that the model adjusted during the derivative
    // sweep are what the step is added to.
    for (std::size_t k = 0; k < pos.size(); ++k) v[k] = copy.value[pos[k]];
  };
  m.evaluate = [&](int i, float& yc, std::span<const float> t) {
    // The trial values are loaded once per sweep. This depends on Run_Cycle visiting observation 0
    // first.
    if (i == 0)
      for (std::size_t k = 0; k < pos.size(); ++k) copy.value[pos[k]] = t[k];
    model(i, data.x[static_cast<std::size_t>(i)], yc, copy, false);
  };
  // The copy still holds the rejected trial values, and begin_trial would take them as the next
  // origin without this reset.
  m.rejected = [&] { copy = parameters; };
  std::vector<float> v0(pos.size());
  for (std::size_t k = 0; k < pos.size(); ++k) v0[k] = parameters.value[pos[k]];
  Cycle_Result r = Run_Cycle(n, data.n_obs, data.y_obs, data.weight, data.y_calc,
                             conditions.weight_mode, v0, lambda, m);
  fail_code = r.fail_code;
  // Set before the completion test, so a singular matrix also reports the trial in which it
  // occurred; it is 0 if the derivative sweep already failed.
  n_trials = r.trials_begun;
  if (!r.completed) return;
  chi2 = r.chi2;
  const auto np = static_cast<std::size_t>(parameters.n_par);
  if (LSQ_Work.Fit_New_Values.size() < np) LSQ_Work.Fit_New_Values.resize(np);
  if (LSQ_Work.Fit_Shifts.size() < np) LSQ_Work.Fit_Shifts.resize(np);
  for (std::size_t i = 0; i < np; ++i) {
    // Fixed parameters are taken from the copy too, so a value the model changed there reaches the
    // driver. Their shifts remain zero.
    LSQ_Work.Fit_New_Values[i] = copy.value[i];
    LSQ_Work.Fit_Shifts[i] = 0.0f;
  }
  for (std::size_t k = 0; k < pos.size(); ++k) {
    LSQ_Work.Fit_New_Values[pos[k]] = r.t[k];
    // The shift is measured from the caller's record, which still has the values from before the
    // cycle.
    LSQ_Work.Fit_Shifts[pos[k]] = r.t[k] - parameters.value[pos[k]];
  }
  if (r.accepted) {
    // The sigmas of an accepted step go to the caller's record.
    auto& out_sigma = parameters.sigma;
    // Clearing first gives fixed parameters a zero sigma.
    for (std::size_t i = 0; i < np; ++i) out_sigma[i] = 0.0f;
    for (std::size_t k = 0; k < pos.size(); ++k) out_sigma[pos[k]] = r.sigmas[k];
  }
}

// Must run before the new values are copied into the record, since parameters.value is printed as
// the old value beside the shift and the new value.
void Write_Cycle_Report(int cycle, std::ostream& out, float chi2, const Fit_Parameters& parameters) {
  out << "\n\n => Cycle No.:" << Write_I(cycle, 5) << "  Chi2 =" << Write_F(chi2, 14, 6) << "\n"
      << "\n\n    Name-Par                 No.      Old-Value          Change        New-Value"
         "         Sigma        Change/Sigma\n\n";
  const std::vector<std::size_t> pos = Free_Positions(parameters);
  for (std::size_t k = 0; k < pos.size(); ++k) {
    const std::size_t i = pos[k];
    // Names are looked up by free index k, shifts and new values by record position i.
    std::string name = k < LSQ_Work.Free_Parameter_Names.size() ? LSQ_Work.Free_Parameter_Names[k]
                                                                 : std::string();
    name.resize(name_length, ' ');
    const float shift = i < LSQ_Work.Fit_Shifts.size() ? LSQ_Work.Fit_Shifts[i] : 0.0f;
    const float next = i < LSQ_Work.Fit_New_Values.size() ? LSQ_Work.Fit_New_Values[i] : 0.0f;
    const float sigma = parameters.sigma[i];
    // A sigma of practically zero prints a ratio of 0 instead of dividing by it.
    out << " " << name << Write_I(static_cast<long long>(i + 1), 6) << " "
        << Write_F(parameters.value[i], 16, 6) << Write_F(shift, 16, 6) << Write_F(next, 16, 6)
        << Write_F(sigma, 16, 6) << Write_F(sigma > 1.0e-36f ? shift / sigma : 0.0f, 16, 6)
        << "\n";
  }
}

// Prints the agreement factors and the last lambda, then the model report, and writes the observed
// and calculated values to a file if a path is given. The correlations come from LSQ_Work, so this
// belongs directly after the last cycle.
void Marquardt_Final_Report(float chi2, float lambda, const Fit_Data& data,
                            std::span<const float> x, std::span<const float> y_obs,
                            std::span<const float> y_calc, std::span<const float> weight,
                            std::ostream& out, const Fit_Conditions& conditions,
                            const Fit_Parameters& parameters,
                            const std::filesystem::path* xy_file) {
  // The sums and the file stop at the shortest array, even if n_obs is larger.
  const std::size_t n_obs = std::min({static_cast<std::size_t>(std::max(data.n_obs, 0)),
                                      x.size(), y_obs.size(), y_calc.size(), weight.size()});
  double s_y = 0.0, s_w = 0.0, s_a = 0.0, s_wyy = 0.0;
  for (std::size_t i = 0; i < n_obs; ++i) {
    const double d = static_cast<double>(y_obs[i]) - y_calc[i];
    s_y += y_obs[i];
    s_w += weight[i] * d * d;
    s_a += std::fabs(d);
    s_wyy += static_cast<double>(weight[i]) * y_obs[i] * y_obs[i];
  }
  // The weighted factors are normalised by the weighted sum of squares of
  // the observations, which holds for any weighting scheme.
  const double rfact = 100.0 * s_a / s_y;
  const double rwfact = 100.0 * std::sqrt(s_w / s_wyy);
  // This is the weighted factor that a chi2 of exactly 1 would give, because the weighted squared
  // differences then add up to the degrees of freedom. Rwfact and rex can therefore be compared
  // directly.
  const double rex = 100.0 * std::sqrt(static_cast<double>(data.n_obs - conditions.n_free) / s_wyy);
  out << "\n  Rfact= " << Write_F(rfact, 8, 3) << "   Rwfact= " << Write_F(rwfact, 8, 3)
      << "   Rex= " << Write_F(rex, 8, 3) << "\n"
      << "\n  Final value of Marquardt F-Lambda = " << Write_F(lambda, 16, 3) << "\n";
  Write_Model_Report(chi2, out, conditions, parameters);
  if (xy_file == nullptr) return;
  std::ofstream file(*xy_file);
  if (!file) {
    LSQ_Error.set(" => Cannot write the file of observed and calculated values: " +
                  xy_file->string());
    return;
  }
  file << "!        X             Y-obs          Y-calc           Sigma\n";
  for (std::size_t i = 0; i < n_obs; ++i) {
    // Turns a weight back into a standard deviation: 0.04 gives 5. A weight of zero or less is
    // written as 0.
    const float sigma = weight[i] > 0.0f ? std::sqrt(1.0f / weight[i]) : 0.0f;
    file << Write_F(x[i], 16, 4) << Write_F(y_obs[i], 16, 4) << Write_F(y_calc[i], 16, 4)
         << Write_F(sigma, 16, 4) << "\n";
  }
  if (!file) LSQ_Error.set(" => Error writing the file " + xy_file->string());
}

namespace {

// What the two drivers share around their cycles.
struct Driver_Hooks {
  // Runs one cycle; returns fail_code, fills chi2 and n_trials.
  std::function<int(float& lambda, float& chi2, int& n_trials)> cycle;
  // After a successful, non-converged cycle: fill Fit_New_Values, Fit_Shifts
  // and sigma (the vector kind; the record cycle did it already).
  std::function<void()> unpack;
  // The local-divergence rule on the new values; returns whether one moved.
  std::function<bool()> restore;
  // The closing pass without a step.
  std::function<void(float& chi2)> closing;
  // The final report.
  std::function<void(float chi2, float lambda)> report;
  // The record driver's own message for a fit that ended without
  // convergence; empty for the vector driver.
  std::function<std::string(int cycle, float lambda, int n_trials)> not_reached;
};

// Drives a fit from its checks to its report. Each cycle leaves through one of three ways: a
// failure ends the loop, with or without convergence; a negligible change of chi2 ends it as
// converged; otherwise the new values are unpacked, checked for divergence, reported and copied
// into the record. The report is written in all three cases and also when the cycles run out, but
// not after a refused fit.
void Run_Driver(const Driver_Hooks& h, int n_obs, float x_first, float x_last,
                Fit_Conditions& conditions, Fit_Parameters& parameters, std::ostream& out,
                float& chi2, std::vector<std::string>* messages) {
  float lambda = 0.001f;
  // Reset before the checks, so a refused fit does not keep the flag of an earlier one.
  conditions.converged = false;
  LSQ_Error.clear();
  Write_Banner(out, conditions, n_obs);
  const std::vector<std::size_t> pos = Free_Positions(parameters);
  const int n = static_cast<int>(pos.size());
  std::string why = Check_Fit_Parameters(parameters, max_parameters, false, true);
  if (why.empty() && n > max_parameters) why = "More than 3000 free parameters";
  if (why.empty() && n_obs <= n)
    why = "Too few observations: n_obs = " + std::to_string(n_obs) +
          " is not above the number of free parameters (" + std::to_string(n) + ")";
  if (!why.empty()) {
    LSQ_Error.set(" => " + why);
    out << " => Fit refused: " << why << "\n";
    Emit(messages, " => Fit refused: " + why);
    return;
  }
  // The count comes from the codes and replaces whatever the caller had set; the cycles read it
  // through conditions.
  conditions.n_free = n;
  Prepare_Fit_Work(n, parameters.n_par);
  // Names are copied in free-parameter order, which is how the reports and the error text look
  // them up.
  for (int k = 0; k < n; ++k)
    LSQ_Work.Free_Parameter_Names[static_cast<std::size_t>(k)] =
        Parameter_Name(parameters.name[pos[static_cast<std::size_t>(k)]]);
  out << " => Number of free parameters: " << Write_I(n, 6) << "\n"
      << " => Range of variable X      : (" << Write_F(x_first, 12, 4) << ","
      << Write_F(x_last, 12, 4) << ")\n";
  // Cleared after the checks, so a refusal is appended to the caller's list, while a fit that
  // starts begins with an empty one.
  if (messages != nullptr) messages->clear();

  // Far above any ordinary chi2, so the first cycle does not pass for converged.
  float chi2_old = 1.0e30f;
  for (int cycle = 1; cycle <= conditions.n_cycles; ++cycle) {
    int n_trials = 0;
    const int fail = h.cycle(lambda, chi2, n_trials);
    if (fail != cycle_ok) {
      const std::string line =
          " => IFAIL /= 0 : " + Write_I(fail, 3) + " " + std::string(Trim_Right(LSQ_Error.message));
      // A search without a step may still turn out to be convergence, so its line is kept off
      // standard output.
      Emit(messages, line, fail != cycle_no_step);
      // No better step and a chi2 within 0.001 per cent of the previous cycle is taken as the
      // minimum. The tolerance is ten times wider than in the test after a successful cycle.
      if (fail == cycle_no_step && std::fabs(chi2 - chi2_old) * 100.0f / chi2 <= 0.001f) {
        conditions.converged = true;
        const std::string msg =
            " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)";
        Emit(messages, msg);
        out << "\n" << msg << "\n\n";
      } else {
        // The vector driver leaves this hook empty and gets the fixed text. The record driver's
        // hook also recalculates chi2, which the report below then prints.
        if (h.not_reached) {
          const std::string msg = h.not_reached(cycle, lambda, n_trials);
          Emit(messages, msg);
          out << "\n" << msg << "\n";
        } else {
          Emit(messages,
               " => Marquardt convergence not reached (F-lambda increased too much, see output "
               "file).");
          out << "\n => Marquardt convergence not reached (F-lambda increased too much).\n";
        }
        Write_Advice(out, n);
      }
      break;
    }
    // The change is in per cent, so the bound is one part in a million. A drop from 2.000001 to 2
    // is about 0.00005 per cent and ends the fit; the step just accepted has not been copied to
    // the record yet, which is left to the closing hook.
    if (std::fabs(chi2 - chi2_old) * 100.0f / chi2 < 1.0e-4f) {
      conditions.converged = true;
      const std::string msg =
          " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)";
      Emit(messages, msg);
      out << "\n" << msg << "\n\n";
      break;
    }
    chi2_old = chi2;
    h.unpack();
    // The divergence check reads the shifts and new values, so it has to follow unpack. It
    // compares them with parameters.value, so it has to precede the copy at the end of the loop.
    if (conditions.restore_diverging && h.restore()) {
      out << "\n => Some parameters have been restored to their initial value \n"
          << "    because of local divergence (change > "
          << Write_I(std::llround(conditions.diverge_percent), 2) << "%)\n"
          << "    Look at the above list for parameters having a '*'\n\n";
    }
    Emit(messages, " => Cycle No.:" + Write_I(cycle, 5) + "  Chi2 =" + Write_F(chi2, 14, 6) +
                       "  Marquardt-Lambda: " + Write_F(lambda, 14, 6) +
                       "  Ntrials: " + Write_I(n_trials, 3));
    // The table is left out of the whole fit when more than 50 cycles are requested.
    if (conditions.n_cycles <= 50) Write_Cycle_Report(cycle, out, chi2, parameters);
    // Done last in the cycle, since the restore step and the report both need the old values. The
    // next cycle starts from here.
    for (std::size_t i = 0; i < static_cast<std::size_t>(parameters.n_par); ++i)
      parameters.value[i] = LSQ_Work.Fit_New_Values[i];
  }
  // The closing pass with lambda 0 replaces the damped inverse in LSQ_Work, so the reported
  // correlations are those of the normal matrix itself. Without convergence the report uses the
  // matrices of the last cycle.
  if (conditions.converged) {
    lambda = 0.0f;
    h.closing(chi2);
  }
  h.report(chi2, lambda);
}

}  // namespace

// Complete fit for a model that takes packed free values. Between cycles the record holds the
// current values; v and s are working vectors, packed before a cycle and unpacked after it.
void Marquardt_Fit(const Marquardt_Model& model, std::span<const float> x,
                   std::span<const float> y_obs, std::span<float> weight,
                   std::span<float> y_calc, const Fit_Data& data, Fit_Conditions& conditions,
                   Fit_Parameters& parameters, std::ostream& out, float& chi2,
                   std::vector<std::string>* messages) {
  const int n_obs = data.n_obs;
  // Checked ahead of the driver because x[0] and x[n_obs - 1] are read below. A count of zero or
  // less passes here and is refused in Run_Driver.
  if (n_obs > 0 && static_cast<std::size_t>(n_obs) > std::min({x.size(), y_obs.size(),
                                                               weight.size(), y_calc.size()})) {
    LSQ_Error.set(" => The observation arrays hold fewer than n_obs values");
    out << LSQ_Error.message << "\n";
    conditions.converged = false;
    return;
  }
  std::vector<std::size_t> pos;
  // Shared by the hooks through reference capture, so the closing pass can use what the last cycle
  // left in v.
  std::vector<float> v, s;
  Driver_Hooks h;
  auto pack = [&] {
    pos = Free_Positions(parameters);
    v.assign(pos.size(), 0.0f);
    s.assign(pos.size(), 0.0f);
    for (std::size_t k = 0; k < pos.size(); ++k) v[k] = parameters.value[pos[k]];
  };
  h.cycle = [&](float& lambda, float& c2, int& trials) {
    // Packing anew for each cycle picks up values that the divergence rule has put back.
    pack();
    int fail = 0;
    Marquardt_Cycle(model, x, y_obs, weight, data, conditions, v, s, lambda, y_calc, c2, fail,
                    trials);
    return fail;
  };
  auto unpack_all = [&](bool reset_names) {
    const auto np = static_cast<std::size_t>(parameters.n_par);
    for (std::size_t i = 0; i < np; ++i) {
      // The loop treats all parameters as fixed: value kept, shift and sigma zero. The second loop
      // then overwrites the free ones.
      LSQ_Work.Fit_New_Values[i] = parameters.value[i];
      LSQ_Work.Fit_Shifts[i] = 0.0f;
      parameters.sigma[i] = 0.0f;
    }
    for (std::size_t k = 0; k < pos.size(); ++k) {
      const std::size_t i = pos[k];
      LSQ_Work.Fit_New_Values[i] = v[k];
      parameters.sigma[i] = s[k];
      // Needs the record's old value, so it has to run before v is copied into the record.
      LSQ_Work.Fit_Shifts[i] = v[k] - parameters.value[i];
      // The closing pass uses this to replace names marked by the divergence rule with plain ones.
      if (reset_names) LSQ_Work.Free_Parameter_Names[k] = Parameter_Name(parameters.name[i]);
    }
  };
  h.unpack = [&] { unpack_all(false); };
  h.restore = [&] {
    std::vector<float> dx(v.size());
    for (std::size_t k = 0; k < pos.size(); ++k) dx[k] = LSQ_Work.Fit_Shifts[pos[k]];
    // Besides v, the call corrects Fit_New_Values and Fit_Shifts, from which the driver goes on.
    return Box_Limit_Check(v, dx, conditions, parameters);
  };
  h.closing = [&](float& c2) {
    float lambda = 0.0f;
    int fail = 0, trials = 0;
    // There is no call to pack here: v already holds the step accepted in the converging cycle,
    // and the record does not. At lambda 0 the pass refreshes y_calc, chi2 and the sigmas at those
    // values and leaves v unchanged.
    Marquardt_Cycle(model, x, y_obs, weight, data, conditions, v, s, lambda, y_calc, c2, fail,
                    trials);
    // The shifts are taken against the old record values, so unpacking comes before the copy on
    // the next line.
    unpack_all(true);
    for (std::size_t k = 0; k < pos.size(); ++k) parameters.value[pos[k]] = v[k];
  };
  h.report = [&](float c2, float lambda) {
    Marquardt_Final_Report(c2, lambda, data, x, y_obs, y_calc, weight, out, conditions,
                           parameters);
  };
  const float x_first = n_obs > 0 ? x[0] : 0.0f;
  const float x_last = n_obs > 0 ? x[static_cast<std::size_t>(n_obs - 1)] : 0.0f;
  Run_Driver(h, n_obs, x_first, x_last, conditions, parameters, out, chi2, messages);
}

// Complete fit for a model that takes a parameter record. The cycle itself stores new values,
// shifts and sigmas, so there is less to carry over between cycles than in Marquardt_Fit.
void Marquardt_Fit_Record(const Marquardt_Record_Model& model, Fit_Data& data,
                          Fit_Conditions& conditions, Fit_Parameters& parameters,
                          std::ostream& out, float& chi2, std::vector<std::string>* messages) {
  const int n_obs = data.n_obs;
  if (n_obs > 0 && static_cast<std::size_t>(n_obs) >
                       std::min({data.x.size(), data.y_obs.size(), data.weight.size(),
                                 data.y_calc.size()})) {
    LSQ_Error.set(" => The observation arrays hold fewer than n_obs values");
    out << LSQ_Error.message << "\n";
    conditions.converged = false;
    return;
  }
  Driver_Hooks h;
  h.cycle = [&](float& lambda, float& c2, int& trials) {
    int fail = 0;
    Marquardt_Cycle_Record(model, data, conditions, parameters, lambda, c2, fail, trials);
    return fail;
  };
  h.not_reached = [&](int cycle, float lambda, int n_trials) {
    // Chi2 at the values the failed cycle started from.
    Fit_Parameters copy = parameters;
    double sum = 0.0;
    for (int i = 0; i < n_obs; ++i) {
      const auto ii = static_cast<std::size_t>(i);
      // The failed search left y_calc at a rejected trial; this sweep refills it at the record's
      // values, so the agreement factors match the reported parameters.
      model(i, data.x[ii], data.y_calc[ii], copy, false);
      const double d = static_cast<double>(data.y_obs[ii]) - data.y_calc[ii];
      sum += d * d * data.weight[ii];
    }
    // Assigns the fit's own chi2 argument, the same variable that Run_Driver hands to the report
    // after this hook.
    chi2 = static_cast<float>(sum / std::max(1, n_obs - conditions.n_free));
    return " => Marquardt convergence not reached! Cycle No.:" + Write_I(cycle, 5) +
           "  Last Chi2 =" + Write_F(chi2, 14, 6) + "  Marquardt-Lambda: " +
           Write_F(lambda, 14, 6) + "  Ntrials: " + Write_I(n_trials, 3);
  };
  h.unpack = [] {};
  h.restore = [&] {
    const std::vector<std::size_t> pos = Free_Positions(parameters);
    std::vector<float> v(pos.size()), dx(pos.size());
    for (std::size_t k = 0; k < pos.size(); ++k) {
      v[k] = LSQ_Work.Fit_New_Values[pos[k]];
      dx[k] = LSQ_Work.Fit_Shifts[pos[k]];
    }
    // The vectors v and dx are scratch and vanish here; the corrections that count are those made
    // in LSQ_Work.
    return Box_Limit_Check(v, dx, conditions, parameters);
  };
  h.closing = [&](float& c2) {
    // The step accepted in the converging cycle is part of the result.
    for (std::size_t i = 0; i < static_cast<std::size_t>(parameters.n_par); ++i)
      parameters.value[i] = LSQ_Work.Fit_New_Values[i];
    float lambda = 0.0f;
    int fail = 0, trials = 0;
    // With lambda 0 no step is taken. The pass recalculates y_calc and chi2 at the final values
    // and leaves the undamped inverse for the correlation listing.
    Marquardt_Cycle_Record(model, data, conditions, parameters, lambda, c2, fail, trials);
  };
  h.report = [&](float c2, float lambda) {
    Marquardt_Final_Report(c2, lambda, data, data.x, data.y_obs, data.y_calc, data.weight, out,
                           conditions, parameters);
  };
  // An empty data set gives a range of 0 to 0, printed at most in passing, since the driver
  // refuses a fit with n_obs not above the number of free parameters.
  const float x_first = n_obs > 0 ? data.x[0] : 0.0f;
  const float x_last = n_obs > 0 ? data.x[static_cast<std::size_t>(n_obs - 1)] : 0.0f;
  Run_Driver(h, n_obs, x_first, x_last, conditions, parameters, out, chi2, messages);
}

}  // namespace orbelin::fitting
