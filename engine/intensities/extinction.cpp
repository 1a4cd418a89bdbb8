/*
 * Corrects one calculated reflection for extinction and keeps the derivatives in step with the
 * corrected intensity. Extinction_Factor collects the reflection's F^2, REFS columns and parameter
 * slots from the run and hands them to Extinction_Model_Factor, which touches no run state and
 * returns y with its logarithmic derivatives. The first then stores CORR and changes DERIV in
 * place. FF and the structural derivatives must therefore be filled before the call, and a second
 * call on the same DERIV would scale them twice.
 */
#include "engine/intensities/extinction.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/refine/cycle_state.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::intensities {

namespace {

// sin(2 theta) of sin(theta), or a negative value when |sin(theta)| > 1.
float sin_2theta(float sth) {
  // -1 marks an impossible angle. For sth >= 0 a real result is never negative, so the callers
  // test for < 0. With s2 = 0.09 and lambda = 1.2, sth is 0.36 and the result about 0.672.
  if (std::fabs(sth) > 1.0f) return -1.0f;
  return 2.0f * sth * std::sqrt(std::max(0.0f, 1.0f - sth * sth));
}

}  // namespace

Extinction_Result Extinction_Model_Factor(const Extinction_Input& in) {
  Extinction_Result r;
  const float sth = std::sqrt(std::max(0.0f, in.s2)) * in.lambda;
  const float F2 = in.F2;
  switch (in.model) {
    case 1: {
      const float s2t = sin_2theta(sth);
      if (s2t < 0.0f) {
        r.angle_failed = true;
        return r;
      }
      const float e1 = in.ext[0] < 0.0f ? 1.0e-5f : in.ext[0];
      const float p1 = 0.001f * in.lambda * in.lambda * in.lambda * F2 / s2t;
      r.y = 1.0f / std::sqrt(1.0f + e1 * p1);
      // From ln y = -1/2 ln(1 + E1 p1), with y^2 = 1 / (1 + E1 p1). For E1 p1 = 3, y is 0.5 and
      // dlny_dlnF2 is -0.5 * 3 * 0.25 = -0.375.
      r.dlny[0] = -0.5f * p1 * r.y * r.y;
      r.dlny_dlnF2 = e1 * r.dlny[0];
      return r;
    }
    case 2:
    case 3: {
      float Q = 0.0f;
      if (in.per_reflection_lambda) {
        Q = (in.lambda / sth) * (in.lambda / sth);
      } else {
        const float s2t = sin_2theta(sth);
        if (s2t < 0.0f) {
          r.angle_failed = true;
          return r;
        }
        Q = in.lambda / s2t;
      }
      // A mosaic spread of 0 (not given) leaves its term out: phi = 1, the
      // limit of a large E2, in which E1 alone acts; a negative E2 is its
      // size.  The derivatives by E1 are taken through x / E1, finite at
      // E1 = 0, so that the model starts from E1 = 0.
      const float e1 = in.ext[0], e2 = std::fabs(in.ext[1]), sign2 = in.ext[1] < 0.0f ? -1.0f : 1.0f;
      const float x_per_e1 = 1.5f / Q, x = x_per_e1 * e1;
      // phi and x phi psi = -(E2 / phi) dphi / dE2 of the model.
      float phi = 1.0f, xphipsi = 0.0f;
      if (e2 > 0.0f && in.model == 2) {
        // 1 - xphipsi is d ln X / d ln x, which damps the E1 derivative as phi falls. For x^2 = 2
        // E2^2, phi is 0.707 and xphipsi 0.5.
        phi = 1.0f / std::sqrt(1.0f + x * x / (2.0f * e2 * e2));
        xphipsi = 1.0f - phi * phi;
      } else if (e2 > 0.0f) {
        const float t = x / (1.5f * e2);
        phi = 1.0f / (1.0f + t);
        xphipsi = t * phi;
      }
      const float c = in.refs1 * F2 / 1.5f;
      const float X = x * c * phi;
      const float D = 1.0f + in.B * X;
      r.y = 1.0f / std::sqrt(1.0f + 2.0f * X + in.A * X * X / D);
      // (dy/dX) / y; then dX/dE1 = (x / E1) c phi (1 - x phi psi) and
      // dX/dE2 = X x phi psi / E2.
      const float g = -(1.0f + (in.A * X / D) * (1.0f - 0.5f * in.B * X / D)) * r.y * r.y;
      // At E1 = 0, X and xphipsi are 0, y is 1 and g is -1, which leaves the slope -x_per_e1 c. It
      // is not zero for a reflection with intensity, so a refinement can move away from that
      // point.
      r.dlny[0] = g * (1.0f - xphipsi) * x_per_e1 * c * phi;
      if (e2 > 0.0f) r.dlny[1] = sign2 * g * xphipsi * X / e2;
      r.dlny_dlnF2 = g * X;
      return r;
    }
    case 4: {
      const float s2t = sin_2theta(sth);
      // p4 divides by s2 as well as by sin(2 theta), so an s2 of 0 is reported as a failed angle
      // too.
      if (s2t < 0.0f || in.s2 <= 0.0f) {
        r.angle_failed = true;
        return r;
      }
      const float kj = in.xray ? 1.0e-6f : 1.0e-3f;
      const float p4 = 0.25f * kj * in.lambda * in.lambda * in.lambda * F2 / (s2t * in.s2);
      const auto& h = in.h;
      const std::array<float, 6> t{h[0] * h[0], h[1] * h[1], h[2] * h[2],
                                   h[0] * h[1], h[0] * h[2], h[1] * h[2]};
      float S = 0.0f;
      for (int j = 0; j < 6; ++j) S += in.ext[static_cast<std::size_t>(j)] * t[static_cast<std::size_t>(j)];
      r.y = 1.0f / std::sqrt(1.0f + p4 * S);
      r.dlny_dlnF2 = -0.5f * p4 * S * r.y * r.y;
      for (int j = 0; j < 6; ++j)
        r.dlny[static_cast<std::size_t>(j)] = -0.5f * p4 * t[static_cast<std::size_t>(j)] * r.y * r.y;
      return r;
    }
    default:
      return r;
  }
}

void Extinction_Factor(run::Run_Context& rc, int n, int i, int p, const std::array<float, 3>& h,
                       float s2, float lambda) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  model::Phase_Record& ph = m.phase(p);
  model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  float c0 = 1.0f;
  if (ph.Minus_K == 'Y' && ph.Eff_Moment && A.IHKL(I, N) != 0)
    c0 = static_cast<float>(ph.Vectors.size());
  if (pp.Jtyp == -1 && A.REFS_at(I, 6, N) > 0.0f) c0 *= A.REFS_at(I, 6, N);
  float& corr = A.CORR(I, N);
  if (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) <= 1.0e-5f) {
    corr = c0;
    return;
  }
  // REFS column 1 is taken as the whole correction here: c0 is dropped and DERIV stays as it came.
  if (std::abs(pp.iPow) > 1) {
    corr = A.REFS_at(I, 1, N);
    return;
  }
  Extinction_Input in;
  in.model = ph.Ext_Model;
  if (in.model < 1 || in.model > 4) {
    corr = c0;
    return;
  }
  in.F2 = A.FF(I, N);
  in.s2 = s2;
  in.lambda = lambda;
  in.refs1 = A.REFS_at(I, 1, N);
  in.A = A.REFS_at(I, 2, N);
  in.B = A.REFS_at(I, 3, N);
  in.per_reflection_lambda = pp.Jtyp == -1;
  in.xray = pp.Jtyp == 0 || pp.Jtyp == 2;
  in.h = h;
  const int first = model::Slot_Number(model::Phase_Slot::Ext1);
  for (int j = 0; j < 6; ++j) in.ext[static_cast<std::size_t>(j)] = pp.slot_at(first + j).value;
  // For model 1 the slot alone is changed, since Extinction_Model_Factor puts in the same 1.0e-5
  // for a negative E1.
  if (in.model == 1 && in.ext[0] < 0.0f) pp.slot_at(first).value = 1.0e-5f;
  // A negative size of the mosaic models is none: 0, from which E1 refines.
  if ((in.model == 2 || in.model == 3) && in.ext[0] < 0.0f) pp.slot_at(first).value = in.ext[0] = 0.0f;
  const Extinction_Result r = Extinction_Model_Factor(in);
  // DERIV is left untouched on this path: y counts as 1, so the structural derivatives need no
  // factor.
  if (r.angle_failed) {
    corr = c0;
    auto& w = rc.State<refine::Run_Warnings>();
    using orbelin::text::Write_F;
    w.Ext_Warning_Text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " +
                         Write_F(h[0], 8, 2) + Write_F(h[1], 8, 2) + Write_F(h[2], 8, 2) +
                         "  Check cell parameters !!!";
    w.Ext_Warning_Pending = true;
    ++w.Ext_Failures;
    return;
  }
  corr = c0 * r.y;
  // This scaling has to come before the loop below, or the extinction derivatives, complete as
  // assigned there, would be scaled as well.
  if (r.dlny_dlnF2 != 0.0f)
    for (float& d : A.DERIV.data) d *= 1.0f + r.dlny_dlnF2;
  const int used = in.model == 1 ? 1 : in.model == 4 ? 6 : 2;
  for (int j = 0; j < used; ++j) {
    const model::Param_Slot& s = pp.slot_at(first + j);
    // A number below 1 gives no derivative, though the slot's value has still taken part in y.
    if (s.number < 1 || s.number > static_cast<int>(A.DERIV.data.size())) continue;
    A.DERIV(s.number) = in.F2 * r.dlny[static_cast<std::size_t>(j)] * s.code;
  }
}

}  // namespace engine::intensities
