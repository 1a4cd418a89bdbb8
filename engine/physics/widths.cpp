/*
 * Combines a Gaussian and a Lorentzian width into one pseudo-Voigt and differentiates that
 * mapping. TCH_Widths_Mode does one step per call, and its references h and q are outputs in mode
 * 0 but inputs afterwards: mode 1 reads h and mode 2 reads q. TCH_FWHM_Eta_Derivs runs modes 1 and
 * 2 and joins them by the chain rule.
 */
#include "engine/physics/widths.h"

#include <algorithm>
#include <cmath>

namespace engine::physics {

void TCH_FWHM_Eta(float hg, float hl, float& h, float& eta) {
  const float g2 = hg * hg, l2 = hl * hl;
  const float s = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                  4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
  h = std::pow(s, 0.2f);
  const float q = hl / h;
  // A pure Lorentzian has h = hl and q = 1, so the cubic gives 1.36603 - 0.47719 + 0.11116 = 1.
  eta = std::max(1.0e-6f, q * (1.36603f + q * (-0.47719f + q * 0.11116f)));
}

void TCH_Widths_Mode(int mode, float hg, float hl, float& h, float& q, float* eta, float* dh_dhg,
                     float* dh_dhl, float* deta_dq) {
  const float g2 = hg * hg, l2 = hl * hl;
  switch (mode) {
    case 0: {
      const float s = g2 * g2 * hg + 2.69269f * g2 * g2 * hl + 2.42843f * g2 * hg * l2 +
                      4.47163f * g2 * l2 * hl + 0.07842f * hg * l2 * l2 + l2 * l2 * hl;
      h = std::pow(std::abs(s), 0.2f);
      q = hl / h;
      if (eta != nullptr) *eta = std::max(1.0e-6f, q * (1.36603f + q * (-0.47719f + q * 0.11116f)));
      return;
    }
    case 1: {
      if (dh_dhg == nullptr || dh_dhl == nullptr) return;
      // Since h is the fifth root of s, dh/ds = 1 / (5 h^4); h must not be 0 here.
      const float h4 = 5.0f * h * h * h * h;
      *dh_dhg = (5.0f * g2 * g2 + 4.0f * 2.69269f * g2 * hg * hl + 3.0f * 2.42843f * g2 * l2 +
                 2.0f * 4.47163f * hg * l2 * hl + 0.07842f * l2 * l2) /
                h4;
      *dh_dhl = (2.69269f * g2 * g2 + 2.0f * 2.42843f * g2 * hg * hl + 3.0f * 4.47163f * g2 * l2 +
                 4.0f * 0.07842f * hg * l2 * hl + 5.0f * l2 * l2) /
                h4;
      return;
    }
    case 2:
      if (deta_dq != nullptr) *deta_dq = 1.36603f + q * (2.0f * -0.47719f + q * 3.0f * 0.11116f);
      return;
    default:
      return;
  }
}

void TCH_FWHM_Eta_Derivs(float hg, float hl, float h, float& dh_dhg, float& dh_dhl,
                         float& deta_dhg, float& deta_dhl) {
  float hh = h, q = hl / h, deta_dq = 0.0f;
  TCH_Widths_Mode(1, hg, hl, hh, q, nullptr, &dh_dhg, &dh_dhl);
  TCH_Widths_Mode(2, hg, hl, hh, q, nullptr, nullptr, nullptr, &deta_dq);
  // hg reaches eta only through h in q = hl/h, while hl also enters directly, hence the extra 1
  // below.
  deta_dhg = -deta_dq * q * dh_dhg / h;
  deta_dhl = deta_dq * (1.0f - q * dh_dhl) / h;
}

}  // namespace engine::physics
