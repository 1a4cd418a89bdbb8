#pragma once
// The calculation mode of single-crystal data: calculated intensities
// without derivatives, and the file of calculated intensities.
#include <ostream>

#include "engine/run/run_context.h"

namespace engine::intensities {

// FF (F^2 of the structure model, no scale) and CORR (extinction) of every
// reflection of every intensity phase of pattern n (|Irf| 4, or all phases
// in the calculation mode).
void Simulate_SX_Intensities(run::Run_Context& rc, int n);

// The data description of an integrated-intensity file after its title and
// format lines: wavelength, Itypdata, iPow (with an orientation matrix the
// polarisations, 1 and the three rows of UB), then with propagation vectors
// their number and one line per vector.
struct Int_Header {
  float lambda = 0.0f;
  int itypdata = 0, ipow = 0;
  bool ub = false;
  orbelin::Mat3F UB{};
};
// The comment line that opens the data description, with or without the
// orientation matrix.
const char* Int_Header_Comment(bool ub);
void Write_Int_Header(const model::Phase_Record& ph, std::ostream& out, const Int_Header& h, float polarp,
                      float polarm, bool with_k);

// Writes the calculated intensities (FOBS of the calculation mode) of phase
// p in pattern n to the run's code + "_calc.int", in the layout the
// intensity reader reads: title, format, the parameter line (with the
// orientation matrix when the phase has one), the propagation vectors, then
// h k l [nvk] Gcalc (F when the data type is 1, else F^2 or the flipping
// ratio), pseudo-sigma 0.1, code 1, y and q = sin^2(gamma).  Every
// reflection is written, except for flipping ratios, whose reflections are
// kept only when 0 < q < 1.  The file is replaced; a later phase or pattern
// replaces it again.
void Write_Calculated_Int_File(run::Run_Context& rc, int n, int p);

}  // namespace engine::intensities
