/*
 * Sums the scattering of one object atom over symmetry operators, asking for a new complex form
 * factor at each rotated index. A pass turns h, forms the phase and the anisotropic factor, and
 * weights the factor and its derivatives into the caller's sums. For an object in a rigid body,
 * Object_Frame takes the body's rotation into the form factor and brings gradients back; they are
 * stored as tensors, which Turn_Derivative contracts with a change of rotation.
 */
#include "engine/structure_factors/object_sums.h"

#include <cmath>

#include "engine/structure_factors/objects.h"
#include "orbelin/structurefactors/phase_sums.h"

namespace engine::structure_factors {

namespace sf = orbelin::structurefactors;

namespace {
constexpr double two_pi = 6.283185307179586;
}  // namespace

void Object_Operator_Sums(run::Run_Context& rc, int ipat, int iph, int sp, int iat,
                          std::span<const orbelin::symmetry::Sym_Operator> ops, int first, int last,
                          const orbelin::Vec3& x, const std::array<double, 6>& beta, const orbelin::Vec3& h,
                          float ss, bool sine, bool deriv, const orbelin::Mat3* body, Object_Atom_Sums& o) {
  static constexpr int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  o = Object_Atom_Sums{};
  const int nops = static_cast<int>(ops.size());
  // The sums are already zeroed, so an empty operator list or range returns zeros.
  if (nops < 1 || last < first) return;
  bool aniso = false;
  for (double b : beta) aniso = aniso || b != 0.0;
  Object_Frame frame;
  // F is the transpose of the body's rotation, hence its inverse: it takes Cartesian components
  // into the body's frame.
  if (body != nullptr)
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) frame.F[i][j] = (*body)[j][i];
  Object_Frame* fp = body != nullptr ? &frame : nullptr;
  const bool sash = rc.Model.atom(iat).Typ.rfind("SASH", 0) == 0;
  // Shared by the passes; the form factor functions clear both at the start of a call.
  std::array<double, 64> dfr{}, dfi{};
  auto pass = [&](int k) {
    const auto r = sf::Rotate_Index<double>(h, ops[static_cast<std::size_t>(k - 1)]);
    const double hr[3] = {r.H1, r.H2, r.H3};
    const double phi = two_pi * (hr[0] * x[0] + hr[1] * x[1] + hr[2] * x[2] + r.Ht);
    double q2 = 0.0;
    if (aniso)
      for (std::size_t n = 0; n < 6; ++n) q2 += (n < 3 ? 1.0 : 2.0) * beta[n] * hr[ij[n][0]] * hr[ij[n][1]];
    const double T = std::exp(-q2);
    double fr = 1.0, fi = 0.0;
    if (sash)
      Object_Form_Factor_RB(rc, ipat, iph, sp, iat, ss, {hr[0], hr[1], hr[2]}, fr, fi, deriv ? &dfr : nullptr,
                            deriv ? &dfi : nullptr, fp);
    else
      Object_Form_Factor(rc, ipat, iph, sp, iat, ss, {hr[0], hr[1], hr[2]}, fr, fi, deriv ? &dfr : nullptr,
                         deriv ? &dfi : nullptr, fp);
    // Without the sine sums (a centre the operators leave out) the cosine
    // sums still change with the position: their derivatives take the sine
    // of the phase.
    const double c = std::cos(phi), sn = sine || deriv ? std::sin(phi) : 0.0, s = sine ? sn : 0.0;
    o.CR += T * fr * c;
    o.CI += T * fi * c;
    o.SR += T * fr * s;
    o.SI += T * fi * s;
    if (!deriv) return;
    const double cs = sine ? c : 0.0;
    // The factor -2 pi of the position derivative is left out, as are the sign and the 2 of the
    // mixed pairs in the beta sums.
    for (std::size_t e = 0; e < 3; ++e) {
      o.dCR[e] += hr[e] * T * fr * sn;
      o.dCI[e] += hr[e] * T * fi * sn;
      o.dSR[e] += hr[e] * T * fr * cs;
      o.dSI[e] += hr[e] * T * fi * cs;
    }
    for (std::size_t n = 0; n < 6; ++n) {
      const double hh = hr[ij[n][0]] * hr[ij[n][1]] * T;
      o.dCR[3 + n] += hh * fr * c;
      o.dCI[3 + n] += hh * fi * c;
      o.dSR[3 + n] += hh * fr * s;
      o.dSI[3 + n] += hh * fi * s;
    }
    for (std::size_t p = 0; p < Object_Columns; ++p) {
      o.dFF[0][p] += T * c * dfr[18 + p];
      o.dFF[1][p] += T * s * dfr[18 + p];
      o.dFF[2][p] += T * c * dfi[18 + p];
      o.dFF[3][p] += T * s * dfi[18 + p];
    }
    if (fp == nullptr) return;
    // Same order as dFF, so q < 2 pairs with the gradient of FR and the rest with that of FI.
    const double wt[4] = {T * c, T * s, T * c, T * s};
    for (std::size_t q = 0; q < 4; ++q) {
      const orbelin::Vec3& g = q < 2 ? frame.dfr_dw : frame.dfi_dw;
      for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) o.turn[q][i][j] += wt[q] * g[i] * frame.v[j];
    }
  };
  // Operator 1 is counted whatever the range; first = 4 and last = 6 then add operators 5 and 6.
  pass(1);
  for (int k = first + 1; k <= std::min(last, nops); ++k) pass(k);
}

double Turn_Derivative(const Object_Atom_Sums& s, int p, const orbelin::Mat3& dRot) {
  const orbelin::Mat3& t = s.turn[static_cast<std::size_t>(p)];
  double d = 0.0;
  // With w = Rot' v, dw_i is the sum over j of dRot[j][i] v_j, hence the swapped indices.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) d += t[i][j] * dRot[j][i];
  return d;
}

}  // namespace engine::structure_factors
