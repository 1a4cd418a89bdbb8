#pragma once
// The combination of Gaussian and Lorentzian widths into the pseudo-Voigt
// that stands for their Voigt (full width H and mixing eta), its
// derivatives, and the way back from a pseudo-Voigt to the two widths.
// Widths are full widths at half maximum in the unit of the abscissa.
namespace engine::physics {

// The squared Gaussian FWHM of a constant-wavelength peak at Bragg angle
// theta (Caglioti, with the Gaussian size term IG):
// H^2 = U tan^2(theta) + V tan(theta) + W + IG / cos^2(theta),
// from tan(theta) and cos^2(theta).
inline float Caglioti_H2(float U, float V, float W, float IG, float tan_t, float cos2_t) {
  return (U * tan_t + V) * tan_t + W + IG / cos2_t;
}
// Its derivative by theta (radians).
inline float Caglioti_H2_By_Theta(float U, float V, float IG, float tan_t, float cos2_t) {
  const float sec2 = 1.0f / cos2_t;
  return 2.0f * IG * tan_t * sec2 + (V + 2.0f * U * tan_t) * sec2;
}

// The full width h and the mixing eta of the pseudo-Voigt that stands for
// the Gaussian width hg and the Lorentzian width hl (eta at least 1e-6).
void TCH_FWHM_Eta(float hg, float hl, float& h, float& eta);

// Mode 0: h, q = hl/h and eta (when given); mode 1: dH/dHG and dH/dHL (when
// both are given); mode 2: d eta/dq from q.  Other modes do nothing.
void TCH_Widths_Mode(int mode, float hg, float hl, float& h, float& q, float* eta = nullptr,
                     float* dh_dhg = nullptr, float* dh_dhl = nullptr, float* deta_dq = nullptr);

// The derivatives of h and eta by hg and hl at the combination (hg, hl, h).
void TCH_FWHM_Eta_Derivs(float hg, float hl, float h, float& dh_dhg, float& dh_dhl,
                         float& deta_dhg, float& deta_dhl);

}  // namespace engine::physics
