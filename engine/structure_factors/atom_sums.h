#pragma once
// A stand-alone structure-factor kernel: the squared structure factor of one
// reflection of one phase from its atoms, for X-rays, neutrons or electrons,
// with anomalous dispersion, anisotropic displacement parameters, tabulated
// form factors and form-factor objects, and the derivatives of |F|^2 by the
// atoms' refined parameters.  The cosine and sine sums of ordinary atoms
// come from the library's phase-sum kernel, so the values agree term for
// term with the structure-factor module.  It works on its own inputs, not on
// the control model: no calculation of a run calls it yet (the pattern
// calculation takes its kernels from kernels.h).
#include <array>
#include <functional>
#include <span>

#include "orbelin/math/arrays.h"
#include "orbelin/symmetry/space_group.h"

namespace engine::structure_factors {

// One atom, in the layout of the 64 atom slots: 1..3 x, y, z, 4 B, 5 the
// occupancy, 13..18 the betas, 19..64 form-factor parameters.
struct Kernel_Atom {
  orbelin::Vec3F X{};
  float B = 0.0f, Occ = 0.0f;
  std::array<float, 6> Beta{};  // beta11, beta22, beta33, beta12, beta13, beta23
  bool Aniso = false;
  int FF = 0;  // 1-based entry of the form-factor table; 0 none; negative a form-factor object
  std::array<int, 64> Number{};        // parameter number of each slot (0: fixed)
  std::array<float, 64> Multiplier{};  // its codeword multiplier
  int Op_First = 0, Op_Last = 0;       // the identity and operators Op_First + 1 .. Op_Last; 0: all
};

// X-ray form factor a1 exp(-b1 s^2) + ... + a4 exp(-b4 s^2) + c, the atomic
// number and the anomalous terms.
struct Form_Factor_Coeffs {
  std::array<float, 4> a{}, b{};
  float c = 0.0f, Z = 0.0f, fp = 0.0f, fpp = 0.0f;
};

struct Kernel_Input {
  std::span<const Kernel_Atom> Atoms;
  std::span<const Form_Factor_Coeffs> Form_Factors;
  std::span<const orbelin::symmetry::Sym_Operator> Ops;  // the phase's operators, identity first
  orbelin::Vec3F H{};   // the reflection vector
  float S2 = 0.0f;      // (sin(theta) / lambda)^2
  bool Acentric = true;  // form the sine sums
  bool Electrons = false;
  // The user's tabulated form factors (a pattern's Nsc negative): the value
  // at 2000 sqrt(s^2) for a form-factor index, when the table has it.
  std::function<bool(float argument, int index, float& value)> User_Form_Factor;
  // A form-factor object: its complex factor (fr, fi) for the rotated
  // reflection vector, and the derivatives of fr and fi by the 46
  // form-factor parameters (d[2 j], d[2 j + 1] for slot 19 + j).
  std::function<void(int index, int atom, float s2, const orbelin::Vec3F& h_rotated, float& fr,
                     float& fi, std::span<float, 92> d)>
      Object_Form_Factor;
  bool Derivatives = false;
};

struct Kernel_Result {
  float F2 = 0.0f;     // |F|^2
  float Phase = 0.0f;  // the phase of F, 0 to 2 pi
};

// |F|^2 of the reflection; with Derivatives, the derivative of |F|^2 by
// every refined atom parameter (times its multiplier) is added to
// deriv[number - 1].
Kernel_Result StrFac_Atom_Sums(const Kernel_Input& in, std::span<float> deriv);

}  // namespace engine::structure_factors
