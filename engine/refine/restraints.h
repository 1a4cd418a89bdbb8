#pragma once
// Restraints added to the normal equations of a cycle: linear restraints
// between refined parameters, and per phase the distance, angle and
// moment-magnitude restraints.  Each restraint has the weight chi2 / sigma^2
// and the residual target - calculated; w r g(p) goes to VX(p) and
// w g(p) g(q) to RJAC(p, q) with p not above q, g(p) the derivative of the
// calculated value by parameter p (its coordinate derivative times the
// codeword multiplier).  The model is decoded while the cycles run.
#include <array>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::refine {

// Per phase, for distances, angles and moments: the number applied in the
// cycle, the mean of w r^2 and the root-mean-square of r over them (0 when
// none was applied).
struct Restraint_Statistics {
  int Count = 0;
  float Mean_wr2 = 0.0f, Rms = 0.0f;
};
struct Phase_Restraint_Statistics {
  Restraint_Statistics Distances, Angles, Moments;
};
struct Restraint_State {
  std::vector<Phase_Restraint_Statistics> Phases;  // phase k at k - 1
  double Linear_wr2 = 0.0;                         // sum of w r^2 of the linear restraints
};

void Apply_Linear_Restraints(run::Run_Context& rc, float chi2);
void Apply_Geometric_Restraints(run::Run_Context& rc, float chi2);

// The distance of restraint k of the phase between two positions, with its
// derivatives by the three coordinates of each (the second transformed by
// the restraint's symmetry code and translation).
float Distance_With_Derivatives(const run::Run_Context& rc, int phase, int restraint,
                                const orbelin::Vec3F& x1, const orbelin::Vec3F& x2,
                                orbelin::Vec3F& d1, orbelin::Vec3F& d2);
// The angle (degrees) of restraint l of the phase at the second atom, with
// its derivatives (degrees per unit of fractional coordinate).
float Angle_With_Derivatives(const run::Run_Context& rc, int phase, int restraint,
                             const orbelin::Vec3F& xa, const orbelin::Vec3F& xb,
                             const orbelin::Vec3F& xc, std::array<orbelin::Vec3F, 3>& d);

}  // namespace engine::refine
