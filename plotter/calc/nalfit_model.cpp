/*
 * The model computes the fit's profile value and its derivatives at one abscissa. set_up merges
 * the refined values with the fixed ones into P_ and derives both lines of each doublet; the call
 * operator then adds background and lines, gathers the derivatives for all parameters in D_ and
 * copies out those of the refined ones. A sweep has to start at point 0, since the later points
 * reuse P_ and lines_. The order of the nonzero codes links the vectors a and dyda to the
 * positions in the record.
 */
#include "plotter/calc/nalfit_model.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace plotter::calc {

using orbelin::fitting::Fit_Parameters;

void Set_Nalfit_Parameter_Names(Fit_Parameters& record, int nb, int np) {
  // The larger of the two counts is used, so names past the layout are blanked too: with nb = 2
  // and np = 1 the layout ends at index 14 and "old" names from 15 on disappear.
  const auto n = static_cast<std::size_t>(std::max(Nalfit_Parameter_Count(nb, np), record.n_par));
  if (record.name.size() < n) record.name.resize(n);
  for (std::string& s : record.name) s.clear();
  static const char* const globals[] = {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti",
                                        "V-Caglioti",    "W-Caglioti",  "Z-parameter", "Eta0-PV",
                                        "X-PV"};
  std::size_t k = 0;
  for (const char* g : globals) record.name[k++] = g;
  for (int i = 1; i <= nb; ++i) record.name[k++] = "background_" + std::to_string(i);
  for (int j = 1; j <= np; ++j) {
    const std::string s = std::to_string(j);
    record.name[k++] = "Bragg_Pos_" + s;
    record.name[k++] = "Intensity_" + s;
    record.name[k++] = "Shf_Gamma_" + s;
    record.name[k++] = "Shf_EtaPV_" + s;
  }
}

// The record has to outlive the model; changes to its values or codes take effect at the next
// set-up.
Nalfit_Model::Nalfit_Model(const Fit_Parameters& record, std::vector<float> background_x, float lambda_ratio,
                           bool asymmetry, bool zero_DL)
    : record_(record), bx_(std::move(background_x)), lambda_ratio_(lambda_ratio), asymmetry_(asymmetry),
      zero_DL_(zero_DL) {}

namespace {

// Width, mixing and width derivatives of a line at theta (radians) and
// 2theta tth; b the peak's base position in P (0-based).
void line_shape(const std::vector<float>& P, std::size_t b, float theta, float tth, Nalfit_Line& L) {
  const float t = std::tan(theta);
  const float c = std::cos(theta);
  const float U = P[3], V = P[4], W = P[5], Z = P[6];
  // A negative Caglioti polynomial counts as zero width, which keeps the root real.
  const float G = std::sqrt(std::max(0.0f, (U * t + V) * t + W));
  L.fwhm = Z / c + G + P[b + 2];
  L.eta = P[7] + P[8] * tth + P[b + 3];
  // The derivative of the root is 1 / (2G) and grows without bound as G goes to zero, so tiny
  // widths get zero derivatives.
  if (G > 1e-4f) {
    L.dU = t * t * 0.5f / G;
    L.dV = t * 0.5f / G;
    L.dW = 0.5f / G;
  } else {
    L.dU = L.dV = L.dW = 0;
  }
  L.dZ = Z > 1e-6f ? 1.0f / c : 0.0f;
}

}  // namespace

void Nalfit_Model::set_up(std::span<const float> a) {
  const int n = record_.n_par;
  P_.assign(static_cast<std::size_t>(n), 0.0f);
  std::size_t next = 0;
  // Each nonzero code takes the next value of a; if a runs out, the record's value serves.
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
    P_[k] = record_.code[k] != 0 && next < a.size() ? a[next++] : record_.value[k];
  D_.assign(P_.size(), 0.0f);
  const std::size_t nb = bx_.size();
  // The peak count follows from the length: 19 parameters with 2 background points give (19 - 2 -
  // 9) / 4 = 2 peaks.
  const int np = std::max(0, (n - static_cast<int>(nb) - 9) / 4);
  lines_.resize(static_cast<std::size_t>(np));
  const float R = P_[0];
  // Shares the intensity between the lines: 300 with R = 0.5 becomes 200 for the first and 100 for
  // the second.
  const float f1 = 1.0f / (1.0f + R);
  for (std::size_t j = 0; j < lines_.size(); ++j) {
    const std::size_t b = nb + 9 + 4 * j;
    Nalfit_Line& L1 = lines_[j][0];
    Nalfit_Line& L2 = lines_[j][1];
    L1.position = P_[b];
    const float theta = (L1.position * 0.5f) / 57.29578f;
    line_shape(P_, b, theta, L1.position, L1);
    L1.intensity = P_[b + 1] * f1;
    L1.dpos = 1;
    // The Kα2 line: sin(theta2) = sin(theta) lambda2 / lambda1.
    const float s2 = std::clamp(std::sin(theta) * lambda_ratio_, -1.0f, 1.0f);
    // The clamp on s2 keeps asin defined at high angles. The factor below is twice the degrees per
    // radian, so it gives 2theta directly.
    const float theta2 = std::asin(s2);
    L2.position = theta2 * 114.59156f;
    const float c2 = std::sqrt(std::max(1e-12f, 1.0f - s2 * s2));
    // The differentiated sine law: how far the second line moves when the first one's 2theta
    // changes. The floor in c2 keeps the quotient finite at s2 = 1.
    L2.dpos = lambda_ratio_ * std::cos(theta) / c2;
    L2.intensity = L1.intensity * R;
    line_shape(P_, b, theta2, L2.position, L2);
  }
}

void Nalfit_Model::operator()(int i, float x, float& y, std::span<const float> a, std::span<float> dyda) {
  if (i == 0 || P_.size() != static_cast<std::size_t>(record_.n_par)) set_up(a);
  std::fill(D_.begin(), D_.end(), 0.0f);
  const std::size_t nb = bx_.size();
  // The background: the first interval of the abscissae holding x, the last
  // one's line beyond the span.
  float background = 0;
  if (nb == 1) {
    background = P_[9];
    D_[9] = 1;
  } else if (nb >= 2) {
    std::size_t s = 0;
    while (s + 2 < nb && !(x >= bx_[s] && x <= bx_[s + 1])) ++s;
    // Below the first abscissa the search has run on to the last interval; this takes the first
    // one's line instead.
    if (x < bx_[0]) s = 0;
    const float width = bx_[s + 1] - bx_[s];
    const float u = width != 0 ? (x - bx_[s]) / width : 0.0f;
    // With heights 100 and 80 at 29 and 32, x = 30.5 gives u = 0.5, a background of 90 and a
    // derivative of 0.5 for each height.
    background = P_[9 + s] + (P_[10 + s] - P_[9 + s]) * u;
    D_[9 + s] = 1 - u;
    D_[10 + s] = u;
  }
  const float R = P_.empty() ? 0.0f : P_[0];
  const float S_L = P_[1], D_L = P_[2];
  float peaks = 0, ratio_sum = 0;
  for (std::size_t j = 0; j < lines_.size(); ++j) {
    const std::size_t b = nb + 9 + 4 * j;
    float v[2] = {0, 0};
    for (int w = 0; w < 2; ++w) {
      Nalfit_Line& L = lines_[j][static_cast<std::size_t>(w)];
      if (!(std::fabs(2 * (x - L.position) / L.fwhm) < 80)) continue;
      // The Kα1 line's mixing is kept above zero; the Kα2 line's is used
      // as computed.
      const float eta = w == 0 ? std::max(L.eta, 1e-6f) : L.eta;
      float dT, dG, dE, dS, dD, value;
      orbelin::math::Prof_Axial_Asym(L.geometry, eta, L.fwhm, S_L, D_L, x, L.position, dT, dG, dE, dS, dD,
                                     value, asymmetry_, zero_DL_);
      v[w] = value;
      const float I = L.intensity;
      peaks += value * I;
      // The peak's position moves both lines, the second one by its dpos; the global parameters
      // below add up over every line in reach.
      D_[b] += dT * I * L.dpos;
      D_[b + 1] += value * (w == 0 ? 1.0f : R) / (1.0f + R);
      D_[b + 2] += dG * I;
      D_[b + 3] += dE * I;
      D_[1] += dS * I;
      D_[2] += dD * I;
      D_[7] += dE * I;
      D_[8] += L.position * dE * I;
      D_[3] += L.dU * dG * I;
      D_[4] += L.dV * dG * I;
      D_[5] += L.dW * dG * I;
      D_[6] += L.dZ * dG * I;
    }
    ratio_sum += (v[1] - v[0]) * P_[b + 1];
  }
  // Each peak contributes I (v0 + R v1) / (1 + R), whose derivative by R is I (v1 - v0) / (1 +
  // R)^2.
  D_[0] = ratio_sum / ((1 + R) * (1 + R));
  y = background + peaks;
  if (dyda.empty()) return;
  std::size_t next = 0;
  for (std::size_t k = 0; k < D_.size() && next < dyda.size(); ++k)
    if (record_.code[k] != 0) dyda[next++] = D_[k];
}

}  // namespace plotter::calc
