#pragma once
// Integrated-intensity lists: the reader of a phase's intensity file (F^2,
// F converted to F^2, flipping ratios, peak clusters of powders, with or
// without propagation vectors) and the generation of the list of a phase in
// the single-crystal calculation mode.  Both fill the rows of pattern's
// reflection arrays from the top: the c-th reflection of the pattern's list
// sits in row MaxREFLX - c + 1.
#include <optional>

#include "orbelin/math/arrays.h"

namespace engine::run {
struct Run_Context;
}

namespace engine::data {

// The extinction coefficients of the two mosaic-distribution models at the
// cosine c of 2theta.
float Extinction_Coef_A_Gauss(float c);
float Extinction_Coef_B_Gauss(float c);
float Extinction_Coef_A_Lor(float c);
float Extinction_Coef_B_Lor(float c);

// The intensity factor of a powder peak cluster: cylinder absorption muR,
// Lorentz factor and, for X-rays (jtyp 0 or 2), the polarisation with the
// monochromator m (cos^2 2theta_m) or the constant e (when above 0).
// sin2 = sin^2(theta) (at most 1).
float Cluster_Intensity_Factor(int jtyp, float m, float e, float muR, float sin2, float cos_theta);

// The extinction-model label of a phase (models 0 to 4).
const char* Extinction_Model_Label(int model);

// Reads the intensity file of the phase in the pattern.  A file that cannot
// be opened, a missing format line, an unreadable header, vector or data
// line, a reflection beyond the rows of the pattern, a cluster with
// sin^2(theta) > 1, indices outside -128..127, a flipping-ratio code above
// 6 and a list without any reflection stop the run.
void Read_Intensity_File(run::Run_Context& rc, int pattern, int phase);

// Generates the list of the phase on pattern 1 in the single-crystal
// calculation mode, with the orientation matrix UB (rows) when one is given.
void Generate_Reflections_Int(run::Run_Context& rc, int capacity, int phase,
                              const std::optional<orbelin::Mat3F>& UB = std::nullopt);

}  // namespace engine::data
