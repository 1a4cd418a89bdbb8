/*
 * Evaluates the time-of-flight peak model at one x, with derivatives by the free parameters when
 * asked, and names the parameters. set_up merges the fit's free values with the record's fixed
 * ones and caches each peak's variance; the call operator then adds up the background and the
 * peaks within reach. The cache is refreshed at point 0, so a pass with new values has to start
 * there.
 */
#include "plotter/calc/tof_model.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "orbelin/math/tof_shapes.h"

namespace plotter::calc {

using orbelin::fitting::Fit_Parameters;

void Set_TOF_Parameter_Names(Fit_Parameters& record, int nb, int np) {
  const auto n = static_cast<std::size_t>(std::max(TOF_Parameter_Count(nb, np), record.n_par));
  if (record.name.size() < n) record.name.resize(n);
  // Clearing first leaves the entries past the last peak's names empty when the record is longer.
  for (std::string& s : record.name) s.clear();
  static const char* const globals[] = {"Global-alpha", "Global-beta", "Global-Sig-2",
                                        "Global-Sig-1", "Global-Sig-0", "Global-eta"};
  static const char* const peak[] = {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"};
  std::size_t k = 0;
  for (const char* g : globals) record.name[k++] = g;
  for (int i = 1; i <= nb; ++i) record.name[k++] = "background_" + std::to_string(i);
  for (int j = 1; j <= np; ++j)
    for (const char* p : peak) record.name[k++] = p + std::to_string(j);
}

// The record is held by reference and must outlive the model; the background positions are the
// model's own.
TOF_Peaks_Model::TOF_Peaks_Model(const Fit_Parameters& record, std::vector<float> background_x, float dtt)
    : record_(record), bx_(std::move(background_x)), dtt_(dtt) {}

void TOF_Peaks_Model::set_up(std::span<const float> a) {
  const auto n = static_cast<std::size_t>(record_.n_par);
  lorentz_ = std::fabs(record_.value[5]) > 1e-5f || record_.code[5] == 1;
  P_.assign(n, 0.0f);
  std::size_t next = 0;
  // Nonzero codes take the next value of a, the others the record's: codes 1, 0, 1 read a[0],
  // value[1], a[1]. dyda is packed in the same order.
  for (std::size_t k = 0; k < n; ++k) P_[k] = record_.code[k] != 0 && next < a.size() ? a[next++] : record_.value[k];
  D_.assign(n, 0.0f);
  const std::size_t nb = bx_.size();
  const int np = std::max(0, (static_cast<int>(n) - static_cast<int>(nb) - 6) / 6);
  peaks_.assign(static_cast<std::size_t>(np), {});
  for (std::size_t j = 0; j < peaks_.size(); ++j) {
    const std::size_t b = nb + 6 + 6 * j;
    Peak& p = peaks_[j];
    p.intensity = P_[b + 1];
    if (std::fabs(P_[b + 5]) > 1e-5f || record_.code[b + 5] == 1) lorentz_ = true;
    // A coefficient of 0 gives d = 0: the variance is then Sig-0 alone.
    const float d = dtt_ != 0 ? P_[b] / dtt_ : 0.0f;
    const float d2 = d * d;
    // With d = 2 and Sig-2, Sig-1, Sig-0 of 1, 10, 200 this is (1 * 4 + 10) * 4 + 200 = 256; the
    // peak's own shift is added at evaluation.
    p.s2 = (P_[2] * d2 + P_[3]) * d2 + P_[4];
    p.factors = p.s2 > 1e-4f ? std::array<float, 3>{d2 * d2, d2, 1.0f} : std::array<float, 3>{};
  }
}

void TOF_Peaks_Model::operator()(int i, float x, float& y, std::span<const float> a, std::span<float> dyda) {
  if (i == 0 || P_.size() != static_cast<std::size_t>(record_.n_par)) set_up(a);
  // The switch is a library global, so every call sets it again for its own model.
  orbelin::math::TOF_Lorentzian = lorentz_;
  std::fill(D_.begin(), D_.end(), 0.0f);
  const std::size_t nb = bx_.size();
  float background = 0;
  if (nb == 1) {
    background = P_[6];
    D_[6] = 1;
  } else if (nb >= 2) {
    std::size_t k = nb;  // no interval yet
    for (std::size_t s = 0; s + 1 < nb; ++s)
      if (bx_[s] <= x && x <= bx_[s + 1]) {
        k = s;
        break;
      }
    std::size_t lo = k, hi = k + 1;
    float x0 = 0, x1 = 0;
    if (k == nb) {
      // Outside every interval: the line from the first to the last point.
      lo = 0;
      hi = 1;
      x0 = bx_.front();
      x1 = bx_.back();
    } else {
      x0 = bx_[k];
      x1 = bx_[k + 1];
    }
    // Points at 9500 and 11000 with heights 50 and 40 give u = 1/3 and a background of 46.67 at x
    // = 10000. Coinciding points give u = 0 instead of a division by zero.
    const float u = x1 != x0 ? (x - x0) / (x1 - x0) : 0.0f;
    background = P_[6 + lo] + (P_[6 + hi] - P_[6 + lo]) * u;
    D_[6 + lo] = 1 - u;
    D_[6 + hi] = u;
  }
  float sum = 0;
  std::array<float, 6> d{};
  for (std::size_t j = 0; j < peaks_.size(); ++j) {
    const std::size_t b = nb + 6 + 6 * j;
    const Peak& p = peaks_[j];
    const float dt = x - P_[b];
    const float A = P_[0] + P_[b + 3], B = P_[1] + P_[b + 4], E = P_[5] + P_[b + 5];
    const float H = 2.35482f * std::sqrt(std::fabs(p.s2 + P_[b + 2]));
    // Alpha counts up to the peak position, beta after it. With A = 0.11 and H = 37.68 the reach
    // is about 754; beyond it the peak adds nothing to y or the derivatives.
    const float reach = 15.0f * (1.3862944f / (dt <= 0 ? A : B) + H);
    if (std::fabs(dt) > reach) continue;
    float omega = 0;
    orbelin::math::Prof_TOF_Btb(dt, A, B, H, E, omega, dyda.empty() ? nullptr : &d);
    const float I = P_[b + 1];
    sum += I * omega;
    if (dyda.empty()) continue;
    // Global values and peak shifts enter as sums, so both collect the same entry of d, the
    // globals over all peaks in reach.
    D_[0] += I * d[0];
    D_[1] += I * d[1];
    D_[2] += p.factors[0] * I * d[3];
    D_[3] += p.factors[1] * I * d[3];
    D_[4] += p.factors[2] * I * d[3];
    D_[5] += I * d[5];
    // Minus because dt falls as the position grows.
    D_[b] -= I * d[2];
    D_[b + 1] += omega;
    D_[b + 2] += I * d[3];
    D_[b + 3] += I * d[0];
    D_[b + 4] += I * d[1];
    D_[b + 5] += I * d[5];
  }
  y = background + sum;
  if (dyda.empty()) return;
  std::size_t next = 0;
  for (std::size_t k = 0; k < D_.size() && next < dyda.size(); ++k)
    if (record_.code[k] != 0) dyda[next++] = D_[k];
}

}  // namespace plotter::calc
