/*
 * Writes, for one pattern, the points that lie on reflections of the profile-matching phases, with
 * the contributions that the reflections of one target phase make at each point. Reflections are
 * first numbered within their phase and turned into point indices, then the caller's profile
 * function is evaluated at those points, and the text is formatted last because its heading needs
 * the final count of points. Reflection codes, positions, factors and the range of slots reaching
 * each point are read from the run's shared arrays, which must be filled before the call.
 */
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/outputs/outputs.h"
#include "engine/profile/pattern_pass.h"
#include "engine/profile/profile_state.h"
#include "engine/refine/background.h"
#include "engine/results/end_of_run.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"

namespace engine::outputs {

using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Slot;
using model::Phase_Slot;
using model::Refs_Column;

namespace {

constexpr float kDegRad = 3.14159265358979f / 180.0f;

// The position of reflection r of phase k in pattern n, where the profile
// calculation puts its peak.
float peak_position(Run_Context& rc, int n, int k, int r) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(n);
  const model::Phase_Pattern_Record& pp = m.phase_pattern(k, n);
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), N = static_cast<std::size_t>(n);
  const float t = w.REFS(R, Refs_Column::Position, N);
  const float zero = pat.value(Pattern_Slot::Zero);
  // The phase's own zero and shifts join the pattern's only when Ph_Shift is non-zero. With zero
  // 0.1, SyCos 0.2, SySin 0, the kind flag off and t = 60, the result is 60 + 0.1 + 0.2 cos 30 =
  // 60.273.
  if (pat.Uni == model::uni::Two_Theta) {
    const bool own = pp.Ph_Shift != 0;
    const float z = zero + (own ? pp.value(Phase_Slot::Zero_ph) : 0.0f);
    const float syc = pat.value(Pattern_Slot::SyCos) + (own ? pp.value(Phase_Slot::SyCos_ph) : 0.0f);
    const float sys = pat.value(Pattern_Slot::SySin) + (own ? pp.value(Phase_Slot::SySin_ph) : 0.0f);
    const float c = pat.Pattern_Kind_Flag ? std::cos(t * kDegRad) : std::cos(0.5f * t * kDegRad);
    return z + t + syc * c + sys * std::sin(t * kDegRad);
  }
  if (pat.Uni == model::uni::Time_Of_Flight) {
    // For this profile the stored position is returned unchanged; adding the zero or the Dtt2 term
    // here would shift it.
    if (pp.Npr == model::npr::TOF_Epithermal_Thermal) return t;
    const float d = w.REFS(R, Refs_Column::Spacing, N);
    return zero + t + pat.value(Pattern_Slot::Dtt2) * d * d;
  }
  return zero + t;
}

// Both limits belong to the region, so a reflection exactly on one of them is excluded.
bool in_excluded_region(const model::Pattern_Record& pat, float v) {
  for (const auto& e : pat.Excluded)
    if (e[0] <= v && v <= e[1]) return true;
  return false;
}

// One written point: its place in the pattern, its reflections and their
// contributions.
struct Listed_Point {
  int i = 0;
  int nref1 = 0;
  int first = 0, last = 0;  // slots of the first and last contribution
  double phase_intensity = 0.0;
  std::vector<float> contributions;
};

}  // namespace

bool Write_SPR_File(Run_Context& rc, int n, int n_points, const profile::Reflection_Profile& profile) {
  model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(n);
  auto& w = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  const std::string name = run::Points_File_Name(rc, n);
  // Point indices accepted below stay within NPTS and below the row count of TXV, whatever count
  // the caller passes.
  n_points = std::min({n_points, pat.NPTS, static_cast<int>(w.TXV.rows) - 1});
  const int nslots = std::min(results::Pattern_Reflection_Count(rc, n), static_cast<int>(w.IREFS.rows));
  // The target phase: the last one refined by profile matching.
  int target = 0;
  // The last match wins. With no match target stays 0, and the listing loop, which tests the same
  // Jbt value, finds no points either.
  for (int k = 1; k <= m.Nph; ++k)
    if (m.phase(k).Jbt == model::jbt::Profile_Matching) target = k;
  // The points on the reflections of every profile-matching phase, each
  // reflection numbered within its phase (first wavelength only).
  std::vector<int> sequence(static_cast<std::size_t>(std::max(nslots, 0)) + 1, 0);
  std::vector<int> listed;
  for (int k = 1; k <= m.Nph; ++k) {
    if (m.phase(k).Jbt != model::jbt::Profile_Matching) continue;
    int count = 0;
    for (int h = 1; h <= nslots; ++h) {
      const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(static_cast<std::size_t>(h), N));
      if (code.phase != k || code.wavelength != 1) continue;
      // Numbered before the range tests, so a reflection that lists no point still uses up its
      // number and the later ones do not shift.
      sequence[static_cast<std::size_t>(h)] = ++count;
      const float v = peak_position(rc, n, k, h);
      if (v > pat.Thmax || in_excluded_region(pat, v)) continue;
      const int i = run::Point_Index(rc, n, v);
      if (i < 1 || i > n_points) continue;
      bool seen = false;
      for (auto it = listed.rbegin(); it != listed.rend() && *it >= i; ++it)
        if (*it == i) seen = true;
      if (!seen) listed.push_back(i);
    }
  }
  // The contributions of the target phase at each listed point.
  const float scale = target > 0 ? m.phase_pattern(target, n).value(Phase_Slot::Scale) : 0.0f;
  std::vector<Listed_Point> points;
  int neff = 0;
  const profile::Scratch_Memo memo(rc);
  for (const int i : listed) {
    const auto I = static_cast<std::size_t>(i);
    const run::Point_Reflections& kr = w.KR(I, N);
    Listed_Point lp;
    lp.i = i;
    // Clipping to 1..nslots keeps the slot reads in range; an empty range leaves no contributions
    // and the point is dropped below.
    for (int g = std::max(kr.First, 1); g <= std::min(kr.Last, nslots); ++g) {
      const auto G = static_cast<std::size_t>(g);
      const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(G, N));
      if (code.phase != target || (pat.Uni == model::uni::Two_Theta && code.wavelength != 1)) continue;
      const float c = profile(rc, n, g, w.TXV(I, N)) * w.REFS(G, Refs_Column::Factor, N) * w.CORR(G, N);
      if (lp.contributions.empty()) {
        lp.nref1 = sequence[G];
        lp.first = g;
      }
      lp.last = g;
      lp.contributions.push_back(c);
      // With a profile value of 0.4, factor 2 and correction 1 the contribution is 0.8; at scale
      // 10 and FF 5 it adds 40 to the phase intensity. The listed contributions themselves carry
      // neither scale nor FF.
      lp.phase_intensity += static_cast<double>(c) * scale * w.FF(G, N);
    }
    // A point that no reflection of the target phase reaches has no
    // reflection numbers to describe it.
    if (lp.contributions.empty() || lp.nref1 < 1) continue;
    // Overwritten by each kept point: the heading shows KR.Last of the last one, not a sum.
    neff = kr.Last;
    points.push_back(std::move(lp));
  }
  // A file an earlier run wrote opens with the heading of its counts and
  // the counts in their columns.
  constexpr const char* head = "! Npoi  Neff x-unit";
  run::Output_File output(rc, name,
                          run::Output_Form{}
                              .said(" => Error opening the points file " + name)
                              .told_by(orbelin::text::Line_By_Line_Test(
                                  {{head}, {orbelin::text::Number_Fields(3, 6)}})));
  if (!output.is_open()) return false;
  std::ostream& out = *output;
  const int c = static_cast<int>(points.size());
  out << head << '\n' << Write_I(c, 6) << Write_I(c > 0 ? neff : 0, 6) << Write_I(pat.Uni, 6) << '\n';
  if (pat.Uni == model::uni::Two_Theta || pat.Uni == model::uni::Time_Of_Flight) {
    out << "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      "
        << (pat.Uni == model::uni::Two_Theta ? "2theta     2theta1     2theta2" : "   TOF        TOF1        TOF2") << '\n'
        << "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions\n";
    int one_phase = 0;
    for (int k = 1; k <= m.Nph; ++k)
      if (m.phase_pattern(k, n).Contribution != 0) ++one_phase;
    for (int place = 1; place <= c; ++place) {
      const Listed_Point& lp = points[static_cast<std::size_t>(place - 1)];
      const auto I = static_cast<std::size_t>(lp.i);
      const float bg = refine::Background_At_Point(rc, lp.i, n);
      // Net counts are cut at zero: 95 observed over a background of 100 gives 0, not -5.
      const float net = std::max(w.Y(I, N) - bg, 0.0f);
      float a = static_cast<float>(lp.phase_intensity), b = net;
      // Here the two value columns change meaning: net observed and YC replace phase intensity and
      // net observed.
      if (pat.Uni == model::uni::Time_Of_Flight && one_phase == 1) {
        a = net;
        b = w.YC(I, N);
      }
      const int count = static_cast<int>(lp.contributions.size());
      // NRef2 follows from the count, as the contributions are taken to be numbered consecutively:
      // first number 3 with 9 contributions ends at 11.
      out << Write_I(place, 6) << Write_I(lp.i, 6) << Write_I(lp.nref1, 6) << Write_I(lp.nref1 + count - 1, 6)
          << Write_F(a, 12, 3) << Write_F(w.VAR(I, N), 12, 3) << Write_F(b, 12, 3) << Write_F(bg, 12, 3)
          << Write_F(w.TXV(I, N), 12, 3)
          << Write_F(w.REFS(static_cast<std::size_t>(lp.first), Refs_Column::Position, N), 12, 3)
          << Write_F(w.REFS(static_cast<std::size_t>(lp.last), Refs_Column::Position, N), 12, 3) << '\n';
      for (int first = 0; first < count; first += 8) {
        // The 24 blanks span the four integer columns of six above.
        out << std::string(24, ' ');
        for (int k = first; k < std::min(first + 8, count); ++k)
          out << Write_F(lp.contributions[static_cast<std::size_t>(k)], 12, 4);
        out << '\n';
      }
    }
  }
  return output.close();
}

}  // namespace engine::outputs
