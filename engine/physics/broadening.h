#pragma once
// The micro-structure terms of one reflection of a phase in a pattern: the
// anisotropic strain term of the squared width (STRAIN), the anisotropic
// size term of the Lorentzian width (Size_Broadening) and the
// hkl-dependent shift of the position (Peak_Shift_HKL), each with its
// derivatives by the parameters of the active model.
//
// Q is the reciprocal quadratic form of the phase: Q[i][i] = G*ii and, for
// i < j, Q[i][j] = 2 G*ij, so that 1/d^2 = sum over i <= j of Q[i][j] h_i h_j.
#include <array>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::physics {

using orbelin::Mat3F;
using run::Run_Context;
using orbelin::Vec3F;

using Broadening_Derivs = std::array<float, 21>;

// The strain term of reflection slot n of pattern p (h real indices, sq =
// 1/d^2).  D, when given, is cleared and receives d(term)/d(Strain + j - 1) in
// slot j - 1.  A slot above MaxREFLX stops the run.
float STRAIN(Run_Context& rc, int p, int n, const Vec3F& h, int phase, float sq, const Mat3F& Q,
             Broadening_Derivs* D = nullptr);

// F(Sz) of slot n of pattern p for wavelength w (1 or 2), in the unit of the
// pattern's abscissa before the angular factor; D receives d/d(Size + j - 1).
float Size_Broadening(Run_Context& rc, int p, int n, int w, const Vec3F& h, int phase, float sq,
                      const Mat3F& Q, Broadening_Derivs* D = nullptr);

// The shift Shv of the position; t is tan(theta) (constant wavelength), d
// (time of flight) or 1/d (energy).  D receives the derivatives in the
// model's compact order; Shift_Derivative_Slots names the place of each.
float Peak_Shift_HKL(Run_Context& rc, int p, int n, int w, const Vec3F& h, int phase, float t,
                     float sq, const Mat3F& Q, Broadening_Derivs* D = nullptr);

// The places of the derivatives of Peak_Shift_HKL for the phase's shift
// model, in order.
std::vector<model::Phase_Slot> Shift_Derivative_Slots(const model::Phase_Record& ph);

// The number of size (Zs) and shift (Zh) conditions whose n1, n2 and n3 are
// all 0.
int General_Shift_Count(const model::Phase_Record& ph);

// The set-up refusals of the broadening models: a size or shift condition
// whose n4 (to the nearest integer) is 0.  Empty when the phase is sound,
// else the message naming the phase and the condition.
std::string Broadening_Setup_Fault(const model::Phase_Record& ph, int phase);

// The Cartesian unit vector of the reciprocal vector h in the phase's cell
// frame (the harmonics' direction); sq = 1/d^2.
Vec3F Reciprocal_Unit_Vector(Run_Context& rc, int phase, int p, const Vec3F& h, float sq);

}  // namespace engine::physics
