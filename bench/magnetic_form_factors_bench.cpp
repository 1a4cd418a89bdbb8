// The magnetic form factors of density models (p, d, f orbitals with
// Slater-type radial functions, the sp hybrid, the multipoles), one call per
// scattering vector as the flipping-ratio structure factor makes them (once
// per atom, operator and reflection), with and without the derivatives of
// every parameter, on 4096 random directions and lengths (sin theta/lambda
// up to 1).  Each reports tab_ratio = t(model) / t(tabulated ion) per call:
// the time against the form factor of an ordinary magnetic ion from its
// tabulated <j0> and <j2> on the same vectors, timed back to back in the
// same run (the median of seven rounds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "engine/structure_factors/magnetic_form_factors.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace sf = engine::structure_factors;

struct Vectors {
  std::vector<orbelin::Vec3F> v;
  std::vector<float> s2;
  std::vector<float> coef = std::vector<float>(28, 0.0f);
};

const Vectors& Sample() {
  static const Vectors s = [] {
    Vectors t;
    std::mt19937 g(35102);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int i = 0; i < 4096; ++i) {
      t.v.push_back({n(g), n(g), n(g)});
      const float s = u(g);
      t.s2.push_back(s * s);
    }
    const float c[14] = {0.4f, 14.0f, 0.6f, 4.0f, 0.05f, 1.0f, -0.01f, 1.2f, 12.0f, 0.9f, 4.5f, 0.02f, 1.0f, 0.01f};
    std::copy(c, c + 14, t.coef.begin());
    return t;
  }();
  return s;
}

struct Model {
  std::string typ;
  std::vector<float> pars;
  std::array<int, 6> exponents;
};

engine::model::Atom_Record Atom(const Model& m) {
  engine::model::Atom_Record a;
  a.Typ = m.typ;
  for (std::size_t k = 0; k < m.pars.size(); ++k) {
    a.P_at(19 + static_cast<int>(k)) = m.pars[k];
    a.C_at(19 + static_cast<int>(k)) = 1.0f;
  }
  return a;
}

const Model& Of(int which) {
  static const Model models[5] = {
      {"DIPO", {1.0f, 0.3f, -0.5f, 40.0f, 0.8f, -70.0f, 3.0f}, {0, -2, 0, 0, 0, 0}},
      {"QUAD", {1.0f, 0.2f, 0.4f, 10.0f, -0.3f, 20.0f, 0.5f, 30.0f, 0.6f, 40.0f, 3.2f}, {0, -3, 0, 0, 0, 0}},
      {"HXAP", {1.0f, 0.1f, 0.2f, 5, 0.3f, 6, 0.4f, 7, 0.5f, 8, 0.6f, 9, 0.7f, 10, 3.6f}, {0, -4, 0, 0, 0, 0}},
      {"DISP", {1.2f, 0.3f, 0.4f, 30.0f, 0.5f, 60.0f, 0.6f, 90.0f, 3.0f, 2.4f}, {2, 1, -1, 0, 0, 0}},
      {"MULT", {0.7f, 2.4f, 0.3f, 1.8f, 0.2f, 0.1f, -0.1f, 2.0f, 0.1f, 0.1f, 0.2f, 0.1f, 0.1f, 2.0f,
                0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 2.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f,
                0.1f, 0.1f, 0.1f, 3.0f},
       {2, 3, 2, 2, 3, 4}}};
  return models[which];
}

double Pass(int which, bool deriv) {
  const Vectors& s = Sample();
  double sum = 0.0;
  if (which < 0) {
    float j[2], dj[2];
    for (std::size_t i = 0; i < s.v.size(); ++i) {
      sf::Tabulated_Radial_Integrals(s.coef, s.s2[i], j, dj);
      sum += j[0] + j[1];
    }
    return sum;
  }
  const Model& m = Of(which);
  engine::model::Atom_Record a = Atom(m);
  sf::Density_Model_Inputs in;
  in.Exponents = m.exponents;
  std::vector<float> dre(64), dim(64);
  for (std::size_t i = 0; i < s.v.size(); ++i) {
    float fr, fi;
    if (deriv)
      sf::Density_Form_Factor(a, in, s.s2[i], s.v[i], fr, fi, dre, dim);
    else
      sf::Density_Form_Factor(a, in, s.s2[i], s.v[i], fr, fi, {}, {});
    sum += fr + fi + dre[18];
  }
  return sum;
}

double Seconds(int which, bool deriv) {
  const auto t0 = Clock::now();
  benchmark::DoNotOptimize(Pass(which, deriv));
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_Density_Form_Factor(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const bool deriv = state.range(1) != 0;
  state.SetLabel(Of(which).typ + (deriv ? " with derivatives" : ""));
  for (auto _ : state) benchmark::DoNotOptimize(Pass(which, deriv));
  std::vector<double> ratios;
  for (int i = 0; i < 7; ++i) {
    const double t = Seconds(which, deriv);
    ratios.push_back(t / Seconds(-1, false));
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["tab_ratio"] = ratios[3];
  state.counters["calls_per_s"] = benchmark::Counter(static_cast<double>(Sample().v.size()),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Density_Form_Factor)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
