#pragma once
// What the pattern-pass benchmarks share: the thread's processor time (the
// machine is shared, so wall time would measure the other jobs as well), the
// floors they are measured against (timed in the same run), the context of a one-pattern,
// one-phase benchmark and the numbering of its refined places.
#include <cmath>
#include <ctime>
#include <memory>
#include <span>
#include <vector>

#include "engine/control/model.h"
#include "engine/run/allocation.h"
#include "engine/model/pcr_model.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"

namespace bench_support {

inline double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Seconds of n evaluations of exp(-x) / (1 + x).
inline double exp_div_floor_seconds(long long n) {
  volatile float sink = 0.0f;
  const double a = cpu_seconds();
  float x = 0.001f, acc = 0.0f;
  for (long long i = 0; i < n; ++i) {
    acc += std::exp(-x) / (1.0f + x);
    x += 1.0e-7f;
  }
  sink = acc;
  (void)sink;
  return cpu_seconds() - a;
}

// Seconds of n scalar pseudo-Voigt values, one per point-reflection pair: the
// Gaussian's exp() and the Lorentzian's division at a moving abscissa, mixed
// by eta, in single precision as the constant-wavelength pass forms them.
// The floor a constant-wavelength pass is measured against.
inline double pseudo_voigt_floor_seconds(long long n) {
  volatile float sink = 0.0f;
  const double a = cpu_seconds();
  const float H = 0.1f, eta = 0.4f, cg = 0.9394373f / H, bg = 2.7725887f / (H * H);
  const float cl = 0.6366198f / H, bl = 4.0f / (H * H);
  float x = -0.3f, acc = 0.0f;
  for (long long i = 0; i < n; ++i) {
    const float x2 = x * x;
    acc += eta * cl / (1.0f + bl * x2) + (1.0f - eta) * cg * std::exp(-bg * x2);
    x += 1.0e-7f;
  }
  sink = acc;
  (void)sink;
  return cpu_seconds() - a;
}

// Seconds of n pairs of one exp() and one erfc() in double precision, at
// moving arguments: the least work a time-of-flight or energy-dispersive
// pass must do per point-reflection pair in the precision it forms its
// shapes in (the back-to-back exponentials convolved with a Gaussian are a
// sum of exp(u) erfc(y) terms; a pass that forms even one of them per pair
// does at least this).  The floor of those passes.
inline double exp_erfc_floor_seconds(long long n) {
  volatile double sink = 0.0;
  const double a = cpu_seconds();
  double x = -40.0, acc = 0.0;
  for (long long i = 0; i < n; ++i) {
    acc += std::exp(0.04 * x - 1.0) * std::erfc(0.1 * x);
    x += 1.0e-5;
  }
  sink = acc;
  (void)sink;
  return cpu_seconds() - a;
}

// The exponent b of the least-squares fit t = a n^b (on the logarithms):
// how a cost grows with the size of the problem.
inline double power_law_exponent(std::span<const double> n, std::span<const double> t) {
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  const double m = static_cast<double>(n.size());
  for (std::size_t i = 0; i < n.size(); ++i) {
    const double x = std::log(n[i]), y = std::log(t[i]);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  return (m * sxy - sx * sy) / (m * sxx - sx * sx);
}

// The processor seconds a point-reflection pair takes in the symmetric
// constant-wavelength pass of profile_bench.cpp (the value alone, or with
// `nparam` refined parameters), timed when called: the cost the
// time-of-flight and energy-dispersive passes are compared with in the same run.
double cw_seconds_per_contribution(int nparam);

// A run of one observed pattern and one phase with its work arrays for the
// given points and reflections and MaxOVERL overlapping reflections.
inline std::unique_ptr<engine::run::Run_Context> one_pattern_context(int points, int reflections,
                                                                     int max_overl) {
  using namespace engine;
  auto rc = std::make_unique<run::Run_Context>();
  rc->Stop = [](int status) { throw run::Program_Stop{status}; };
  rc->Dims.MaxPARAM = 40;
  rc->Dims.MaxPOINT = points + 10;
  rc->Dims.MaxREFLX = reflections + 10;
  rc->Dims.MaxOVERL = max_overl;
  rc->Model.NPATT = 1;
  rc->Model.Patterns.resize(1);
  run::Allocate_Refinement_Arrays(*rc);
  control::Reset_PCR_Model(*rc);
  model::Size_Phase_Tables(rc->Model, 1);
  rc->Model.Nph = 1;
  model::Pattern_Record& p = rc->Model.pattern(1);
  p.Flag = 1;
  p.W_PAT = 1.0f;
  p.Job = 0;
  return rc;
}

// Numbers 1..nparam given to the phase's places in the order listed, then
// to the pattern's zero, its two displacement places and its first seven
// background coefficients.
inline void number_refined(engine::model::Phase_Pattern_Record& q, engine::model::Pattern_Record& p,
                           std::span<const engine::model::Phase_Slot> phase_slots, int nparam) {
  using engine::model::Pattern_Slot;
  int j = 0;
  for (const engine::model::Phase_Slot s : phase_slots) {
    if (j >= nparam) break;
    q.slot(s).number = ++j;
    q.slot(s).code = 1.0f;
  }
  std::vector<engine::model::Param_Slot*> pattern{&p.slot(Pattern_Slot::Zero), &p.slot(Pattern_Slot::SyCos),
                                                &p.slot(Pattern_Slot::SySin)};
  for (int k = 1; k <= 7; ++k) pattern.push_back(&p.background(k));
  for (engine::model::Param_Slot* s : pattern) {
    if (j >= nparam) break;
    s->number = ++j;
    s->code = 1.0f;
  }
}

}  // namespace bench_support
