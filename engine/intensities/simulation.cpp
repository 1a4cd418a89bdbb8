/*
 * Computes structure-model F^2 and extinction for the reflections of a pattern's intensity phases,
 * and writes one phase's calculated intensities to a text file. The two parts meet in the work
 * arrays: the simulation stores F^2 in FF and calls the extinction routine for each reflection,
 * while the writer reads FOBS, CORR and GAM, which must be filled before it is called. Both walk
 * the reflection list from high positions down.
 */
#include "engine/intensities/simulation.h"

#include <cmath>
#include <fstream>

#include "engine/intensities/extinction.h"
#include "engine/intensities/integrated_lsq.h"
#include "engine/intensities/reflection_f2.h"
#include "engine/refine/cycle_state.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::intensities {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

void Simulate_SX_Intensities(run::Run_Context& rc, int n) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  int total = 0;
  for (const Phase_Frame& f : Integrated_Phases(rc, n, total)) {
    const model::Phase_Record& ph = m.phase(f.phase);
    const model::Phase_Pattern_Record& pp = m.phase_pattern(f.phase, n);
    for (int i = f.last; i >= f.first; --i) {
      const auto I = static_cast<std::size_t>(i);
      const run::Reflection_Code code = run::Reflection_Code::Decode(A.IREFS(I, N));
      const int v = A.IHKL(I, N);
      std::array<float, 3> h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
      // IHKL numbers the propagation vectors from 1; with 0 or a number past the phase's list the
      // indices stay whole. Indices 1 0 0 with a vector 0.5 0 0 become 1.5 0 0, and s2 below must
      // be taken from these shifted values.
      if (v > 0 && v <= static_cast<int>(ph.Vectors.size()))
        for (std::size_t j = 0; j < 3; ++j) h[j] += ph.Vectors[static_cast<std::size_t>(v - 1)].K[j];
      const float s2 = f.s2(h);
      A.FF(I, N) = Calc_Reflection_F2(rc, n, i, f.phase, {code.h, code.k, code.l}, v, h, s2, false);
      // With Jtyp -1 each reflection carries its own wavelength; otherwise the phase's frame gives
      // one for all.
      const float lambda = pp.Jtyp == -1 ? A.REFS(I, model::Refs_Column::Alpha, N) : f.lambda;
      Extinction_Factor(rc, n, i, f.phase, h, s2, lambda);
    }
  }
  // Said after the loops, so that one call gives the warning at most once.
  const refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  if (warn.Ext_Warning_Pending) run::Write_Msg(rc, warn.Ext_Warning_Text);
}

const char* Int_Header_Comment(bool ub) {
  return ub ? "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat " : "!  Lambda  Itypdata  iPow ";
}

void Write_Int_Header(const model::Phase_Record& ph, std::ostream& out, const Int_Header& h, float polarp,
                      float polarm, bool with_k) {
  if (h.ub) {
    out << Int_Header_Comment(true) << '\n'
        << Write_F(h.lambda, 8, 4) << Write_I(h.itypdata, 8) << Write_I(h.ipow, 8) << Write_F(polarp, 10, 5)
        << Write_F(polarm, 10, 5) << Write_I(1, 5) << '\n';
    for (const auto& row : h.UB) out << Write_F(row[0], 9, 4) << Write_F(row[1], 9, 4) << Write_F(row[2], 9, 4) << '\n';
  } else {
    out << Int_Header_Comment(false) << '\n' << Write_F(h.lambda, 8, 4) << Write_I(h.itypdata, 8) << Write_I(h.ipow, 8) << '\n';
  }
  // The count line goes with the vectors, so with_k must match the row layout the caller writes
  // next.
  if (!with_k) return;
  out << Write_I(static_cast<long long>(ph.Vectors.size()), 5) << '\n';
  for (std::size_t i = 0; i < ph.Vectors.size(); ++i) {
    const auto& K = ph.Vectors[i].K;
    out << Write_I(static_cast<long long>(i + 1), 5) << Write_F(K[0], 10, 5) << Write_F(K[1], 10, 5)
        << Write_F(K[2], 10, 5) << '\n';
  }
}

void Write_Calculated_Int_File(run::Run_Context& rc, int n, int p) {
  const model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const model::Phase_Record& ph = m.phase(p);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  const auto N = static_cast<std::size_t>(n);
  // This one choice sets the format line, the heading, the vector block and the row layout, which
  // have to agree.
  const bool with_k = !ph.Vectors.empty() && ph.Nvk != 0;
  const char* const format = with_k ? "(4i4,2f13.4,i3,4f8.4)" : "(3i4,2f13.4,i3,4f8.4)";
  const char* const heading = with_k ? "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)"
                                     : "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)";
  // An earlier run's file holds the format line and the heading of the
  // calculated intensities before its reflections (title, format, at most
  // five lines of data description, the vectors and the heading); a file of
  // the user's whose title begins with the job's is no such file.
  const int head_lines = 9 + static_cast<int>(ph.Vectors.size());
  // The 9 counts title and format (2), the data description with a matrix (5), the vector count
  // (1) and the heading (1); two vectors make 11.
  run::Output_File file(rc, rc.Code + "_calc.int",
                        run::Output_Form{}.said(" => The calculated-intensity file cannot be written: " + rc.Code + "_calc.int").told_by(orbelin::text::Whole_Lines_Test({format, heading}, head_lines)));
  if (!file.is_open()) return;
  std::ostream& out = *file;
  out << m.Title.substr(0, 150) << '\n' << format << '\n';
  // The data description: the calculation line of the control file in the
  // calculation mode, else the phase's intensity file.
  const model::Pattern_Record& pat = m.pattern(n);
  const bool calc = m.Cry == model::cry::Single_Crystal_Calculation;
  // A positive Int_Lambda of the phase goes before the pattern's wavelength, and in the
  // calculation mode a positive SX_Lambda replaces either.
  float lambda = pp.Int_Lambda > 0.0f ? pp.Int_Lambda : pat.slot(model::Pattern_Slot::Lambda).value;
  if (calc && m.SX_Lambda > 0.0f) lambda = m.SX_Lambda;
  const int itypdata = calc ? pat.itypd : pp.Itypdata, ipow = calc ? pat.ipow : pp.iPow;
  // The phase's own matrix goes before the pattern's, which counts only in the calculation mode.
  // Without either, UB still refers to the pattern's matrix, but the header writer does not use
  // it.
  const bool ub_given = ph.UB_Given_Flag || (calc && pat.UB_Given);
  const orbelin::Mat3F& UB = ph.UB_Given_Flag ? ph.Phase_UB : pat.UB;
  Write_Int_Header(ph, out, {lambda, itypdata, ipow, ub_given, UB}, m.Polarp, m.Polarm, with_k);
  out << heading << '\n';
  // The phase's rows, from the top of the pattern's list.
  int top = rc.Dims.MaxREFLX;
  // Phases are stacked downwards from MaxREFLX in phase order. With MaxREFLX 200 and 50
  // reflections in phase 1, phase 2 starts at 150; if it has 30, its rows are 150 down to 121.
  for (int q = 1; q < p; ++q) top -= m.phase_pattern(q, n).Nrefl_Int;
  const int count = pp.Nrefl_Int;
  const bool flipping = itypdata == 2;
  // The value as the file declares it: F for Itypdata 1, else F^2 or the
  // flipping ratio.
  const auto G = [&](std::size_t I) {
    // A negative value is written as F = 0, since its square root would not be a number; 4 is
    // written as 2.
    const float v = A.FOBS(I, N);
    return itypdata == 1 ? std::sqrt(std::max(0.0f, v)) : v;
  };
  for (int i = top; i > top - count && i >= 1; --i) {
    const auto I = static_cast<std::size_t>(i);
    const run::Reflection_Code c = run::Reflection_Code::Decode(A.IREFS(I, N));
    const float q = A.GAM(I, N);
    if (with_k) {
      const int v = A.IHKL(I, N);
      out << Write_I(c.h, 4) << Write_I(c.k, 4) << Write_I(c.l, 4) << Write_I(v, 4) << Write_F(G(I), 13, 4)
          << Write_F(0.1, 13, 4) << Write_I(1, 3) << Write_F(A.CORR(I, N), 8, 4) << Write_F(q, 8, 4);
      if (v > 0 && v <= static_cast<int>(ph.Vectors.size())) {
        const auto& K = ph.Vectors[static_cast<std::size_t>(v - 1)].K;
        out << Write_F(c.h + K[0], 9, 4) << Write_F(c.k + K[1], 9, 4) << Write_F(c.l + K[2], 9, 4);
      }
      out << '\n';
      continue;
    }
    // The negated test also drops a q that is not a number, besides those at exactly 0 or 1.
    if (flipping && !(q > 0.0f && q < 1.0f)) continue;
    out << Write_I(c.h, 4) << Write_I(c.k, 4) << Write_I(c.l, 4) << Write_F(G(I), 13, 4)
        << Write_F(0.1, 13, 4) << Write_I(1, 3) << Write_F(A.CORR(I, N), 8, 4) << Write_F(q, 8, 4) << '\n';
  }
}

}  // namespace engine::intensities
