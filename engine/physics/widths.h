#pragma once
// The combination of Gaussian and Lorentzian widths into the pseudo-Voigt
// that stands for their Voigt (full width H and mixing eta), its
// derivatives, and the way back from a pseudo-Voigt to the two widths.
// Widths are full widths at half maximum in the unit of the abscissa.
namespace engine::physics {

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

// The Gaussian and Lorentzian FWHM of a pseudo-Voigt of FWHM h and mixing eta.
void Voigt_Widths_From_PV(float h, float eta, float& hg, float& hl);

}  // namespace engine::physics
