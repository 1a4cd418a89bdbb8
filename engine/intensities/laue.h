#pragma once
// Laue patterns (Uni 10): the reflections of every Laue phase generated
// between the patterns' sin(theta)/lambda limits, each observation matched
// to a generated reflection (within Delta(SinT/Lamb) and equivalent under
// the phase's group, Friedel pairs included), the correction of an
// observation and the least-squares calculation, in which F^2 and its
// derivatives are calculated once per matched generated reflection and
// shared by every observation of it.
//
// Correction: Corr = G Ext Flux Eff, G = 1/sin^2(theta) (1 for a
// monochromatic crystal without spectrum, absorption and efficiency
// models); Ext of the phase's model 1 (y = 1/sqrt(1 + p E), E = 0.001 F^2
// lambda^3 / sin 2theta) or 4 (anisotropic, E Q with Q the Ext1..Ext6 form
// in h, k, l); Flux of the spectrum model (Chebyshev exponential, fixed or
// refined histogram); Eff 1/cos(beta) or 1 + (e . d)/cos(beta).  The
// derivatives are those of ln Corr, the extinction's dependence on F^2
// included.
#include <array>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::intensities {

// One observation's factors for the correction file.
struct Laue_Listing_Entry {
  float Lambda = 0.0f, Flux = 1.0f, Absorption = 1.0f, Efficiency = 1.0f, Extinction = 1.0f;
  std::array<int, 3> hkl{};
};

// The tables of one job: rc.State<Laue_Tables>().
struct Laue_Tables {
  struct Phase_List {
    std::vector<std::array<int, 3>> hkl;
    std::vector<float> s, F2;
    std::vector<char> matched;
  };
  std::vector<Phase_List> phases;  // phase k at k - 1
  // Per pattern (n at n - 1): the generated row (1-based, 0 none) matched
  // to the observation of every reflection row, and the listing entries.
  std::vector<std::vector<int>> match;
  std::vector<std::vector<Laue_Listing_Entry>> listing;
  std::vector<int> listed;  // the entries of the last calculation
  std::array<int, 100> histogram{};  // the last pattern's wavelength counts
};

// Builds the tables and assigns the observations of every pattern; writes
// the report lines and "exp_wavelength_histogram.dat".
void Setup_Laue_Spectrum(run::Run_Context& rc);
void Assign_Laue_Reflections(run::Run_Context& rc, int n);

// The correction of the observation in row `row` of pattern n (phase p):
// CORR(row) and the derivatives of ln Corr at the parameters' places of
// deriv (parameter j at j - 1); dlnF2 receives d ln Corr / d ln F^2.
// entry, when not null, receives the factors.
void Laue_Reflection_Corrections(run::Run_Context& rc, int n, int row, int p, const std::array<float, 3>& h,
                                 float s, float lambda, float F2, std::span<float> deriv, float& dlnF2,
                                 Laue_Listing_Entry* entry);

// The least-squares calculation of Laue pattern n with nparam parameters.
void Calc_Laue_Intensities_LSQ(run::Run_Context& rc, int n, int nparam);

}  // namespace engine::intensities
