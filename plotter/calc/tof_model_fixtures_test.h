#pragma once
// The two-peak record of the time-of-flight model's tests and of the fit's
// run tests, its free values and one evaluation of the model.
#include <vector>

#include "plotter/calc/tof_model.h"

namespace plotter::calc::testing {

using orbelin::fitting::Fit_Parameters;

inline constexpr float Dtt = 5000;  // d = 2 A at 10000 us

// Two peaks at 10000 and 10400 us; variance 16 + 40 + 200 at d = 2.
inline Fit_Parameters Two_Peaks(float eta = 0.3f) {
  Fit_Parameters p(TOF_Parameter_Count(2, 2));
  const float v[] = {0.1f,    0.03f, 1.0f, 10.0f, 200.0f, eta,  50,   40,   10000.0f, 1000, 5.0f, 0.01f, 0.002f, 0.05f,
                     10400.0f, 600,  -3.0f, 0.0f,  0.0f,   0.0f};
  for (int k = 0; k < p.n_par; ++k) {
    p.value[static_cast<std::size_t>(k)] = v[k];
    p.code[static_cast<std::size_t>(k)] = 1;
  }
  return p;
}

inline std::vector<float> Free_Values(const Fit_Parameters& p) {
  std::vector<float> a;
  for (int k = 0; k < p.n_par; ++k)
    if (p.code[static_cast<std::size_t>(k)] != 0) a.push_back(p.value[static_cast<std::size_t>(k)]);
  return a;
}

inline float Eval(const Fit_Parameters& p, const std::vector<float>& a, float x) {
  TOF_Peaks_Model m(p, {9500.0f, 11000.0f}, Dtt);
  float y = 0;
  m(0, x, y, a, {});
  return y;
}

}  // namespace plotter::calc::testing
