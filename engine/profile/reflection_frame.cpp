/*
 * Sets up one reflection of a pattern and its derivative entries for the sums that run later over
 * the points. A successful begin comes first, since the other frame methods read the phase
 * pointers, pattern and indices it stores. Intensity derivatives collect in the shared DERIV
 * array, which begin clears and Gather_Intensity_Entries then copies into the slot emptied by
 * open_slot. The spreading step works on the finished entry list, so it belongs after the
 * gathering.
 */
#include "engine/profile/reflection_frame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/metric.h"
#include "engine/rigid_bodies/rigid_kernel.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/kernels.h"

namespace engine::profile {

// DERIV is cleared before the first early return, so a rejected reflection leaves no derivatives
// of the one before. On false, later fields may still hold an earlier reflection's values.
bool Reflection_Frame::begin(run::Run_Context& rc, int r, int p, int n) {
  auto& w = rc.Arrays;
  model::PCR_Model& m = rc.Model;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  for (int j = 1; j <= n; ++j) w.DERIV(j) = 0.0f;
  pattern = p;
  code = run::Reflection_Code::Decode(w.IREFS(R, P));
  phase = code.phase;
  if (phase < 1 || phase > m.Nph) return false;
  pp = &m.phase_pattern(phase, p);
  if (pp->Contribution == 0) return false;
  ph = &m.phase(phase);
  vector = w.IHKL(R, P);
  h = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  // The size of vector is a 1-based place in Vectors and its sign the direction: -2 with K = (0,
  // 0, 0.5) in Vectors[1] turns (1, 0, 0) into (1, 0, -0.5). A number past the list leaves the
  // indices whole.
  satellite = vector != 0 && std::abs(vector) <= static_cast<int>(ph->Vectors.size());
  sigma_v = 1.0f;
  if (satellite) {
    const model::Propagation_Vector& v = ph->Vectors[static_cast<std::size_t>(std::abs(vector) - 1)];
    sigma_v = vector < 0 ? -1.0f : 1.0f;
    for (std::size_t c = 0; c < 3; ++c) h[c] += sigma_v * v.K[c];
  }
  const float A = pp->value(model::Phase_Slot::Cell_A), B = pp->value(model::Phase_Slot::Cell_B),
              C = pp->value(model::Phase_Slot::Cell_C);
  const float D = pp->value(model::Phase_Slot::Cell_D), E = pp->value(model::Phase_Slot::Cell_E),
              F = pp->value(model::Phase_Slot::Cell_F);
  Q = physics::Inverse_D2(A, B, C, D, E, F, h[0], h[1], h[2]);
  Qm = physics::Metric_Triangle(A, B, C, D, E, F);
  // The comparison is also false for a NaN.
  return Q > 0.0f;
}

Special_Terms Reflection_Frame::special_terms(run::Run_Context& rc, int r) const {
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(pattern);
  Special_Terms sp;
  const bool special = (w.SPEC_REF(R, P) & 1) != 0;
  sp.k0 = special ? w.ICOD(R, P) : 0;
  // The whole block of terms must fit: the last k0 accepted is MPAR - Special_Term_Count + 1.
  sp.given = special && sp.k0 >= 1 && sp.k0 + model::Special_Term_Count - 1 <= model::MPAR;
  if (sp.given) {
    sp.dHG2 = pp->special(sp.k0, model::Special_Term::D_HG2).value;
    sp.dHL = pp->special(sp.k0, model::Special_Term::D_HL).value;
    sp.dShift = pp->special(sp.k0, model::Special_Term::Shift).value;
    sp.dU = pp->special(sp.k0, model::Special_Term::Del_U).value;
    sp.dY = pp->special(sp.k0, model::Special_Term::Del_Y).value;
  }
  return sp;
}

Reflection_Slot& Reflection_Frame::open_slot(Profile_State& st, int r) const {
  Reflection_Slot& slot = st.slot(r);
  slot.reflection = r;
  slot.pattern = pattern;
  slot.code = pp->Npr;
  slot.tan_t = slot.tan_2t = slot.hss = 0.0f;
  slot.asym = false;
  slot.entries.clear();
  // Makes the point sums run prepare again instead of using widths and positions kept from before.
  slot.cache.ready = false;
  st.value_terms(r).key = 0;
  return slot;
}

float Reflection_Frame::structure_factor(run::Run_Context& rc, int r, int p, float s2, int n) const {
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  float F2 = w.FF(R, P);
  const int jbt = ph->Jbt;
  if (jbt == model::jbt::Profile_Matching || jbt == model::jbt::Profile_Matching_Scaled || jbt == model::jbt::Profile_Matching_F2 || jbt == model::jbt::Profile_Matching_Scaled_F2) return F2;  // profile matching
  const std::array<int, 4> hkl{code.h, code.k, code.l, vector};
  // Without a kernel for this Jbt, the stored FF is kept.
  if (const structure_factors::Kernel k = rigid_bodies::Kernel_For(jbt))
    F2 = k(rc, p, r, phase, h, hkl, s2, n > 0);
  w.FF(R, P) = F2;
  return F2;
}

void Gather_Intensity_Entries(run::Run_Context& rc, Reflection_Slot& slot, int n) {
  for (int j = 1; j <= n; ++j) {
    const float v = rc.Arrays.DERIV(j);
    // DERIV counts from 1, the row from 0: DERIV(3) becomes j = 2.
    if (v != 0.0f) slot.entries.push_back({j - 1, Chain_Class::intensity, v});
  }
}

void Spread_Entries_By_Parameter(Reflection_Slot& slot) {
  std::vector<Chain_Entry>& e = slot.entries;
  if (e.size() < 2) return;
  int top = 0;
  for (const Chain_Entry& x : e) top = std::max(top, x.j);
  // rank[k]: how many entries of the same parameter come before entry k.
  std::vector<int> seen(static_cast<std::size_t>(top) + 1, 0), rank(e.size());
  // Parameters 4, 4, 7, 4, 7 get ranks 0, 1, 0, 2, 1 and end up as 4, 7, 4, 7, 4.
  for (std::size_t k = 0; k < e.size(); ++k) rank[k] = seen[static_cast<std::size_t>(e[k].j)]++;
  std::vector<std::size_t> order(e.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[a] < rank[b]; });
  std::vector<Chain_Entry> spread(e.size());
  for (std::size_t k = 0; k < order.size(); ++k) spread[k] = e[order[k]];
  e.swap(spread);
}

}  // namespace engine::profile
