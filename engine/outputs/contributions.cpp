/*
 * Sums, at each point of a pattern, the reflections of one phase and writes the result to that
 * phase's file. The reflection range stored for a point covers all phases, so the phase is told
 * from each reflection's code. The sums are finished before the background is added and before any
 * point is printed, in one of two layouts chosen by the pattern's step flag. The file is opened
 * first and reached through the run's channel until it is closed at the end.
 */
#include "engine/outputs/contributions.h"

#include <cmath>
#include <fstream>
#include <vector>

#include "engine/profile/profile_state.h"
#include "engine/refine/background.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::outputs {

using orbelin::text::Write_F;
using orbelin::text::Write_I;
using run::Run_Context;

// Patterns, phases, points and reflections count from 1 here; share and c are zero-based, hence
// the i - 1.
void Write_Phase_Contributions(Run_Context& rc, int n, int k,
                               const profile::Reflection_Profile& profile) {
  model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& p = m.pattern(n);
  auto& w = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  run::Open_Run_File(rc, 19, n, k);
  if (rc.Engine_Error.flag) run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
  // Without a stream nothing is computed, and the function returns before the progress message.
  std::fstream* out = run::Channel_Stream(rc, rc.Run_File_Channel);
  if (out == nullptr) return;
  const float zero = p.slot(model::Pattern_Slot::Zero).value, sycos = p.slot(model::Pattern_Slot::SyCos).value, sysin = p.slot(model::Pattern_Slot::SySin).value;
  const std::string& name = m.phase(k).Name;
  if (p.Const_Step == 1) {
    *out << Write_F(p.Thmin - zero, 10, 4) << Write_F(p.Step, 10, 6) << Write_F(p.Thmax - zero, 10, 4)
         << "   ! Phase No: " << Write_I(k, 3) << " " << name << '\n';
  } else {
    *out << "! Phase No: " << Write_I(k, 3) << " " << name << '\n';
  }
  run::Write_Msg_Num(rc, " Contribution to Yi for phase: ", k, 0.0f, 1);
  const int npts = p.NPTS;
  // A negative point count would turn into a huge unsigned size, so it is taken as zero.
  std::vector<float> share(static_cast<std::size_t>(std::max(npts, 0)), 0.0f);
  const float scale = m.phase_pattern(k, n).slot(model::Phase_Slot::Scale).value;
  const profile::Scratch_Memo memo(rc);
  for (int i = 1; i <= npts; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const auto& kr = w.KR(I, N);
    // A skipped point keeps a share of zero but is still printed, so the output has one value for
    // each of the npts points.
    if (kr.Excluded || kr.First == 0 || kr.Last == 0 || kr.Last < kr.First) continue;
    const float x = w.TXV(I, N);
    // Summed in double and rounded to float once, after the last reflection.
    double sum = 0.0;
    for (int r = kr.First; r <= kr.Last; ++r) {
      const auto R = static_cast<std::size_t>(r);
      if (run::Reflection_Code::Decode(w.IREFS(R, N)).phase != k) continue;
      const float omega = profile(rc, n, r, x);
      if (omega == 0.0f) continue;
      // With scale 2, factor 20, FF 1.5, CORR 1 and a profile value of 0.25 a reflection adds 15.
      sum += static_cast<double>(scale) * w.REFS(R, model::Refs_Column::Factor, N) * w.FF(R, N) * w.CORR(R, N) * omega;
    }
    share[I - 1] = static_cast<float>(sum);
  }
  std::vector<float> c(share);
  // The background goes to excluded points and points without reflections too.
  if (p.Ipr != 2)
    for (int i = 1; i <= npts; ++i) c[static_cast<std::size_t>(i - 1)] += refine::Background_At_Point(rc, i, n);
  if (p.Const_Step == 1) {
    for (int i = 0; i < npts; ++i) {
      *out << Write_I(std::lround(c[static_cast<std::size_t>(i)]), 8);
      // Twelve points give a line of ten and a line of two; the second condition ends a last line
      // that is not full.
      if ((i + 1) % 10 == 0 || i + 1 == npts) *out << '\n';
    }
  } else {
    // Every abscissa the pattern calculation takes (2 theta, time of flight,
    // energy): the abscissa less the zero, at constant wavelength also less
    // the sample-position correction, whose cos(2 theta) form Debye-Scherrer
    // patterns take.
    const bool cos2 = p.Pattern_Kind_Flag;
    const float deg = 3.14159265358979f / 180.0f;
    for (int i = 1; i <= npts; ++i) {
      const float x = w.TXV(static_cast<std::size_t>(i), N);
      float xc = x - zero;
      if (p.Uni == model::uni::Two_Theta) {
        const float theta = 0.5f * x * deg;
        // With x = 60, zero 0.1, sysin 0.04 and sycos 0.02, theta is 30 degrees: the cos(theta)
        // form takes off 0.1373 and gives 59.8627, the cos(2 theta) form takes off 0.13 and gives
        // 59.87.
        xc = x - (zero + sysin * std::sin(theta) + sycos * (cos2 ? std::cos(2.0f * theta) : std::cos(theta)));
      }
      *out << Write_F(xc, 14, 6) << Write_F(c[static_cast<std::size_t>(i - 1)], 14, 4) << '\n';
    }
  }
  out->flush();
  run::Close_Channel(rc, rc.Run_File_Channel);
}

}  // namespace engine::outputs
