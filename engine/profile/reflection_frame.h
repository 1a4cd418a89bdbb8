#pragma once
// What every per-reflection calculator of a dispersive pattern forms first
// and last: the reflection's phase, its real indices (shifted by the
// propagation vector of a satellite), 1/d^2 and the reciprocal quadratic
// form; its special-reflection terms and the phase's axis term; its squared
// structure factor by the phase's Jbt; the derivative of 1/d^2 by the
// vector's components; and the intensity entries gathered in DERIV.
#include <array>
#include <cmath>

#include "engine/profile/profile_state.h"
#include "engine/run/run_context.h"

namespace engine::profile {

// The terms of a special reflection: the first place k0 of its terms
// (ICOD) and, when it is special and its terms lie within the parameters
// (`given`), D-HG^2, D-HL, the shift, Del_U and Del_Y; zeros otherwise.
struct Special_Terms {
  int k0 = 0;
  bool given = false;
  float dHG2 = 0.0f, dHL = 0.0f, dShift = 0.0f, dU = 0.0f, dY = 0.0f;
};

struct Reflection_Frame {
  run::Reflection_Code code;
  int pattern = 0;
  int phase = 0;
  model::Phase_Pattern_Record* pp = nullptr;
  const model::Phase_Record* ph = nullptr;
  int vector = 0;          // IHKL: the propagation vector of a satellite (0: none)
  bool satellite = false;  // a vector the phase has
  float sigma_v = 1.0f;    // the vector's sign
  orbelin::Vec3F h{};          // real indices
  float Q = 0.0f;          // 1/d^2
  orbelin::Mat3F Qm{};         // diagonal A, B, C; above it F, E, D

  // Clears DERIV(1..n) and forms the frame of reflection r of pattern p;
  // false when the reflection has nothing to calculate (a phase out of
  // range, a phase that does not contribute, 1/d^2 not positive).
  bool begin(run::Run_Context& rc, int r, int p, int n);

  // The terms of reflection r when it is a special reflection.
  Special_Terms special_terms(run::Run_Context& rc, int r) const;

  // The phase's axis term a at spacing d: a coefficient times the index
  // along the chosen axis (1 a, 2 b, 3 c) times d, for a reflection with
  // an index off that axis; 0 for the others and without an axis term.
  float axis_term(float d) const {
    const int t = ph->Axis_Term_Code;
    auto nz = [](float x) { return std::lround(x) != 0; };
    const orbelin::Vec3F& cf = ph->Axis_Term_Coef;
    const float hh = h[0], kk = h[1], ll = h[2];
    float a = 0.0f;
    if (t == 1 && (nz(kk) || nz(ll))) a = hh * cf[0] * cf[0] * d;
    if (t == 2 && (nz(ll) || nz(hh))) a = kk * cf[1] * cf[1] * d;
    if (t == 3 && (nz(kk) || nz(hh))) a = ll * cf[2] * cf[2] * d;
    return a;
  }

  // The reflection's ring-buffer slot in st (the run's Profile), emptied
  // for its new entries.
  Reflection_Slot& open_slot(Profile_State& st, int r) const;

  // F^2 by the phase's kernel (profile matching keeps FF), stored in FF;
  // s2 is (sin(theta)/lambda)^2.
  float structure_factor(run::Run_Context& rc, int r, int p, float s2, int n) const;

  // d(1/d^2)/dk of each component of a satellite's vector, with the slot
  // of its refinement code; f(slot, derivative) for each refined one.
  template <typename F>
  void vector_components(int n, F&& f) const {
    if (!satellite) return;
    const model::Propagation_Vector& v = ph->Vectors[static_cast<std::size_t>(std::abs(vector) - 1)];
    const float A = Qm[0][0], B = Qm[1][1], C = Qm[2][2], D = Qm[1][2], E = Qm[0][2], Fc = Qm[0][1];
    const float g[3] = {2.0f * A * h[0] + Fc * h[1] + E * h[2], Fc * h[0] + 2.0f * B * h[1] + D * h[2],
                        E * h[0] + D * h[1] + 2.0f * C * h[2]};
    for (std::size_t c = 0; c < 3; ++c) {
      const int num = static_cast<int>(v.Number[c]);
      if (num < 1 || num > n) continue;
      model::Param_Slot s;
      s.number = num;
      s.code = v.Code[c];
      f(s, sigma_v * g[c]);
    }
  }
};

// Files I dQ/dp of the refined parameter of a slot (times its multiplier):
// intensity derivatives into DERIV, the others as entries of the
// reflection's ring-buffer slot; fixed parameters and zeros are skipped.
struct Entry_Sink {
  run::Run_Context& rc;
  Reflection_Slot& slot;
  int n;
  void operator()(const model::Param_Slot& s, Chain_Class kind, float value) const {
    if (s.number < 1 || s.number > n || value == 0.0f) return;
    if (kind == Chain_Class::intensity)
      rc.Arrays.DERIV(s.number) += s.code * value;
    else
      slot.entries.push_back({s.number - 1, kind, s.code * value});
  }
};

// Appends the non-zero entries of DERIV(1..n) (the intensity derivatives:
// scale, structure, corrections) to the slot's entries.
void Gather_Intensity_Entries(run::Run_Context& rc, Reflection_Slot& slot, int n);

// Reorders the slot's entries so that those of one parameter stand apart:
// the first entry of every parameter, then the second of those that have
// two or more, and so on; each parameter's entries keep their order.  A sum
// that adds the entries to the row one after the other reaches the same
// numbers (each place of the row gets its terms in the same order), and the
// sum of one entry no longer waits on the store of the entry just before.
void Spread_Entries_By_Parameter(Reflection_Slot& slot);

}  // namespace engine::profile
