/*
 * Accumulates residual sums between observed and calculated powder patterns, turns them into
 * agreement factors and writes them to the run's channels. For each pattern the sums are kept
 * twice, over the non-excluded points and over those with Bragg contributions, in shared state.
 * Scor_Correction must run first because it resets that state; Pattern_Fit_Indicators then adds
 * the values that depend on degrees of freedom, and Write_Reliability_Factors completes the
 * background-corrected ones while printing. The functions at the end compare the last Chi2 with
 * the lowest recorded in the cycle state.
 */
#include "engine/refine/agreement.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/refine/background.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/param_names.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::refine {

using orbelin::text::Write_F;
using orbelin::text::Write_G;
using orbelin::text::Write_I;
using run::Run_Context;

namespace {

// A zero denominator yields 0 instead of infinity or NaN, so an empty set of points prints as
// zeros.
float ratio(double a, double b) { return b != 0.0 ? static_cast<float>(a / b) : 0.0f; }
// Also gives 0 for a negative numerator, which keeps the square root real.
float root_ratio(double a, double b) { return b > 0.0 && a >= 0.0 ? static_cast<float>(std::sqrt(a / b)) : 0.0f; }

// Needs only the accumulated sums, not the parameter count. With SumYdif 50 and SumYobs 1000, Rp
// is 5 percent; the c-prefixed values divide by the background-subtracted sums instead, so they
// grow as the background share rises.
void first_values(Agreement_Set& s, double dw) {
  s.Rp = 100.0f * ratio(s.SumYdif, s.SumYobs);
  s.Rwp = 100.0f * root_ratio(s.S, s.SumwYobsSQ);
  s.cRp = 100.0f * ratio(s.SumYdif, s.SumYnet);
  s.cRwp = 100.0f * root_ratio(s.S, s.SumwYnetSQ);
  s.DW = ratio(dw, s.S);
  s.GoF = root_ratio(s.S, s.N);
}

// Relies on Rwp from first_values. The absolute value keeps nu usable under the square roots when
// parameters outnumber points. Since Rwp and Rexp share a denominator, Chi2 reduces to S / nu: S =
// 2000 with nu = 1000 gives 2, and N_sigma is then sqrt(500), about 22.4.
void fit_indicators(Agreement_Set& s, int p_prime) {
  s.nu = static_cast<float>(std::abs(s.N - p_prime));
  s.Rexp = 100.0f * root_ratio(s.nu, s.SumwYobsSQ);
  s.Chi2 = s.Rexp != 0.0f ? (s.Rwp / s.Rexp) * (s.Rwp / s.Rexp) : 0.0f;
  s.N_sigma = (s.Chi2 - 1.0f) * std::sqrt(s.nu / 2.0f);
  s.Dev = ratio(s.G, s.H + s.nu);
  // For N = 98 and nu = 90 this is 2 * (97/90 - 3.0902/10), about 1.54.
  s.DW_exp = s.nu != 0.0f && s.N > 0
                 ? 2.0f * (static_cast<float>(s.N - 1) / s.nu - 3.0902f / std::sqrt(static_cast<float>(s.N + 2)))
                 : 0.0f;
}

// Reads nu and cRwp, so fit_indicators and first_values must both have run on the set.
void conventional(Agreement_Set& s) {
  s.cRexp = 100.0f * root_ratio(s.nu, s.SumwYnetSQ);
  s.cChi2 = s.cRexp != 0.0f ? (s.cRwp / s.cRexp) * (s.cRwp / s.cRexp) : 0.0f;
}

// When the channel has no stream the line is silently dropped, so callers need not check which
// outputs are open.
void put(Run_Context& rc, int channel, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, channel)) *s << line << '\n';
}

std::string r8(float v) { return Write_F(v, 8, 2); }
std::string g12(double v) { return Write_G(v, 12, 4); }

}  // namespace

void Scor_Correction(Run_Context& rc, int n, int cycle, int option) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& p = m.pattern(n);
  const auto& w = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  Pattern_Agreement& a = rc.State<Agreement_State>().of(n);
  // Sums are added to below, so leftovers from an earlier cycle have to be cleared here; this also
  // discards the earlier indicators.
  a = Pattern_Agreement{};
  // Integer division gives each pattern an equal share of the parameters: 25 over 2 patterns
  // counts as 12.
  a.P_prime = m.NPATT > 0 ? m.NPARAM / m.NPATT : 0;
  // This vector is indexed from 0 while points are numbered from 1, hence the i - 1 in both loops.
  const std::vector<char> excluded = run::Excluded_Points(rc, n);
  bool have_previous = false;
  double previous_d = 0.0;
  auto bragg = [&](int i) {
    const auto& kr = w.KR(static_cast<std::size_t>(i), N);
    return !kr.Excluded && kr.First != 0 && kr.Last != 0;
  };
  for (int i = 1; i <= p.NPTS; ++i) {
    if (excluded[static_cast<std::size_t>(i - 1)] != 0) continue;
    const auto I = static_cast<std::size_t>(i);
    const double yo = w.Y(I, N);
    // A variance that is not positive is replaced by 1, so the divisions by v stay finite and the
    // point gets unit weight.
    const double v = w.VAR(I, N) > 0.0f ? w.VAR(I, N) : 1.0f;
    const double yb = Background_At_Point(rc, i, n);
    const double yc = yb + w.YC(I, N);
    const double D = yo - yc;
    const double d = D / std::sqrt(v);
    // Sums squared steps between successive normalised residuals, beginning at the second retained
    // point. Slowly varying residuals make the sum small relative to S, which lowers DW.
    if (have_previous) a.DW_numerator += (d - previous_d) * (d - previous_d);
    have_previous = true;
    previous_d = d;
    // One pass feeds both sets; the null entry stands for a point without a Bragg contribution.
    for (Agreement_Set* s : {&a.all, bragg(i) ? &a.bragg : nullptr}) {
      if (s == nullptr) continue;
      ++s->N;
      s->SumYdif += std::abs(D);
      s->S += D * D / v;
      s->SumYobs += yo;
      s->SumYcal += yc;
      s->SumwYobsSQ += yo * yo / v;
      s->SumYnet += yo - yb;
      s->SumwYnetSQ += (yo - yb) * (yo - yb) / v;
      // Keeps the logarithm and the division by yc away from zero. Such points still count in N
      // and the other sums, only G and H miss them.
      if (std::abs(yc) > 1e-10 && std::abs(yo) > 1e-10) {
        // For yo = 110 and yc = 100 the term is 2 * (110 ln 1.1 - 10), about 0.97, close to the
        // 1.0 of D * D / yc.
        s->G += 2.0 * (yo * std::log(std::abs(yo / yc)) - D);
        s->H += 1.0 / yc / 6.0;
      }
    }
  }
  first_values(a.all, a.DW_numerator);
  first_values(a.bragg, a.DW_numerator);
  // The basic factors are ready for any cycle; the costlier factor below is computed only at the
  // cycle numbered NCY or when option is 123.
  if (cycle != m.NCY && option != 123) return;
  // The correlated-residual factor over the points with Bragg
  // contributions, from the second point on.
  double A = 0.0, B = 0.0, Dp = 0.0, vp = 1.0;
  // A collects finished squares, while B holds the linear sum of the current run of same-sign
  // residuals, squared only when that run closes. Dp and vp are the previous counted point's
  // residual and variance; Dp starts at 0, so the first counted point takes the sign-change branch
  // with nothing to add.
  bool run_flag = false;
  int count = 0;
  for (int i = 2; i <= p.NPTS; ++i) {
    if (excluded[static_cast<std::size_t>(i - 1)] != 0 || !bragg(i)) continue;
    ++count;
    const auto I = static_cast<std::size_t>(i);
    const double D = w.Y(I, N) - Background_At_Point(rc, i, n) - w.YC(I, N);
    const double v = w.VAR(I, N) > 0.0f ? w.VAR(I, N) : 1.0f;
    if (Dp * D <= 0.0) {
      A += B * B;
      // The previous residual is held alone until the next point shows whether a same-sign run
      // begins.
      B = std::abs(Dp) / std::sqrt(vp);
      run_flag = false;
    } else {
      if (!run_flag) {
        run_flag = true;
        A += B * B;
        B = 0.0;
      }
      const double c = Dp * Dp / vp;
      // u lies between 0 and 1 and sets how much of the previous residual adds linearly (through
      // B) rather than as a square (through A). If D * D / v + c is 2, the root is about 3.545 and
      // u about 0.64, so some 0.59 of c goes straight into A.
      double u = std::sqrt((D * D / v + c) * 2.0 * 3.14159265358979);
      u = u / (u + 2.0);
      B += std::sqrt(c) * u;
      A += c * (1.0 - u * u);
    }
    Dp = D;
    vp = v;
  }
  // B * B closes the run still open at the end of the loop. Fewer than two counted points give 0.
  a.Scor = count >= 2 ? root_ratio(A + B * B, a.bragg.S) : 0.0f;
  put(rc, run::Summary_Channel, " => Scor:" + Write_F(a.Scor, 10, 4));
  put(rc, run::Listing_Channel, "   Standard deviations have to be multiplied by:" + Write_F(a.Scor, 10, 4));
  put(rc, run::Listing_Channel, "   (correlated residuals) See references:");
  put(rc, run::Listing_Channel, "  - J. Appl. Cryst. 24, 1-5 (1991)");
  put(rc, run::Listing_Channel, "  - Accuracy in Powder Diffraction II, NIST Special Publication 846, 63 (1992)");
}

// Takes P_prime from the state filled by Scor_Correction, and must precede the report, which
// prints Chi2, Rexp and nu-based values.
void Pattern_Fit_Indicators(Run_Context& rc, int n) {
  Pattern_Agreement& a = rc.State<Agreement_State>().of(n);
  fit_indicators(a.all, a.P_prime);
  fit_indicators(a.bragg, a.P_prime);
}

// The flags govern the listing and summary channels only; the run messages are sent regardless. It
// also changes state, since cRexp and cChi2 are set here.
void Write_Reliability_Factors(Run_Context& rc, int n, bool listing, bool summary, int cycle,
                               const std::string& label) {
  const model::PCR_Model& m = rc.Model;
  Pattern_Agreement& a = rc.State<Agreement_State>().of(n);
  const bool rfile = summary && m.Rpa > 0;
  for (int set = 0; set < 2; ++set) {
    Agreement_Set& s = set == 0 ? a.all : a.bragg;
    const std::string title = set == 0 ? " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:"
                                       : " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
    const std::string rfac = " => R-Factors: " + r8(s.Rp) + r8(s.Rwp) + " Chi2:" + g12(s.Chi2) +
                             " DW-Stat.:" + Write_F(s.DW, 8, 4) + "   Patt#:" + Write_I(n, 3);
    const std::string expected = " => Expected :          " + r8(s.Rexp) + Write_F(s.DW_exp, 16, 4);
    if (listing) {
      put(rc, run::Listing_Channel, title + Write_I(n, 3));
      put(rc, run::Listing_Channel, rfac);
      put(rc, run::Listing_Channel, expected);
      put(rc, run::Listing_Channel, " => Deviance :" + g12(s.G) + "     Dev*: " + g12(s.Dev));
      put(rc, run::Listing_Channel, " => GoF-index:" + g12(s.GoF) + "     Sqrt(Residual/N)");
    }
    run::Write_Msg(rc, rfac);
    run::Write_Msg(rc, expected);
    if (summary)
      put(rc, run::Summary_Channel, title + Write_I(n, 3) + "  => Cycle:" + Write_I(cycle, 4) + " => MaxCycle:" + Write_I(m.NCY, 4));
    // Signed, unlike nu: 5 points with a P_prime of 8 print -3 here, while nu is 3.
    const std::string npc = " => N-P+C: " + Write_I(s.N - a.P_prime, 8);
    if (listing) put(rc, run::Listing_Channel, npc);
    if (summary) put(rc, run::Summary_Channel, npc);
    if (listing) {
      put(rc, run::Listing_Channel, " =>    SumYdif       SumYobs      SumYcal      SumwYobsSQ     Residual    Condition");
      const float condition = rc.State<Cycle_State>().Condition;
      put(rc, run::Listing_Channel, "   " + g12(s.SumYdif) + " " + g12(s.SumYobs) + " " + g12(s.SumYcal) + " " +
                     g12(s.SumwYobsSQ) + " " + g12(s.S) + " " + g12(condition));
    }
    // Runs whatever the flags are, because the messages and the summary and Rpa lines below use
    // its results too.
    conventional(s);
    if (listing) {
      put(rc, run::Listing_Channel, " => Conventional Rietveld Rp,Rwp,Re and Chi2: " + r8(s.cRp) + r8(s.cRwp) + r8(s.cRexp) + g12(s.cChi2));
      put(rc, run::Listing_Channel, " => (Values obtained using Ynet, but true sigma(y))");
      put(rc, run::Listing_Channel, " =>  SumYnet, Sum(w Ynet**2): " + g12(s.SumYnet) + g12(s.SumwYnetSQ));
    }
    run::Write_Msg_Num(rc, " Conventional Rietveld R-factors for Pattern:", n, 0.0f, 1);
    run::Write_Msg(rc, " => Rp:" + r8(s.cRp) + " Rwp:" + r8(s.cRwp) + " Rexp:" + r8(s.cRexp) +
                           "                        Chi2:" + g12(s.cChi2));
    if (summary) {
      put(rc, run::Summary_Channel, " =>  R-factors (not corrected for background) for Pattern:" + Write_I(n, 3));
      put(rc, run::Summary_Channel, " => Rp:" + r8(s.Rp) + " Rwp:" + r8(s.Rwp) + " Rexp:" + r8(s.Rexp) + " Chi2:" + g12(s.Chi2) + "  " + label);
      put(rc, run::Summary_Channel, " => Conventional Rietveld R-factors for Pattern:" + Write_I(n, 3));
      put(rc, run::Summary_Channel, " => Rp:" + r8(s.cRp) + " Rwp:" + r8(s.cRwp) + " Rexp:" + r8(s.cRexp) + " Chi2:" + g12(s.cChi2));
      put(rc, run::Summary_Channel, " => Deviance: " + g12(s.G) + "Dev*  : " + g12(s.Dev));
      put(rc, run::Summary_Channel, " => DW-Stat.: " + Write_F(s.DW, 8, 4) + "     DW-exp: " + Write_F(s.DW_exp, 8, 4));
    }
    if (rfile) {
      const std::string k = set == 0 ? "A" : "B";
      put(rc, run::Rpa_Channel, "RF" + k + "R " + r8(s.Rp) + r8(s.Rwp) + r8(s.Rexp) + g12(s.Chi2));
      put(rc, run::Rpa_Channel, "RF" + k + "C " + r8(s.cRp) + r8(s.cRwp) + r8(s.cRexp) + g12(s.cChi2));
      put(rc, run::Rpa_Channel, "DEV" + k + " " + g12(s.G) + g12(s.Dev) + Write_F(s.DW, 8, 4) + Write_F(s.DW_exp, 8, 4));
    }
    const std::string ns = " => N-sigma of the GoF: " + Write_F(s.N_sigma, 12, 3);
    if (listing) put(rc, run::Listing_Channel, ns);
    if (summary) put(rc, run::Summary_Channel, ns);
  }
}

// Returns an empty string when there is nothing to report, including when no cycle state exists.
// The negated comparisons also reject NaN. A final Chi2 of 12.5 against a lowest of 2.5 gives a
// factor of 5, reported only if that reaches Far_Above_Lowest_Ratio.
std::string Far_Above_Lowest(const Run_Context& rc) {
  const Cycle_State* st = rc.Find_State<Cycle_State>();
  if (st == nullptr || st->Lowest_Cycle < 1 || !(st->Chi2_Lowest > 0.0f) ||
      !(st->Chi2 >= Far_Above_Lowest_Ratio * st->Chi2_Lowest))
    return "";
  auto text = [](double v, int digits) { return std::string(orbelin::text::Trim(orbelin::text::Write_G(v, 14, digits))); };
  return "the final Chi2 (" + text(st->Chi2, 5) + ") is " + text(static_cast<double>(st->Chi2) / st->Chi2_Lowest, 3) +
         " times the lowest of the run, " + text(st->Chi2_Lowest, 5) + " at cycle " + std::to_string(st->Lowest_Cycle);
}

void Say_End_Above_Lowest(Run_Context& rc, bool completed) {
  Say_End_Above_Lowest(rc, completed, rc.State<Cycle_State>().Chi2);
}

void Say_End_Above_Lowest(Run_Context& rc, bool completed, float end) {
  const Cycle_State& st = rc.State<Cycle_State>();
  const float low = st.Chi2_Lowest;
  // Stays silent if the lowest came before cycle 2, or if the end is within 0.1 percent of it, so
  // rounding-sized differences cause no message.
  if (st.Lowest_Cycle < 2 || !(low > 0.0f) || !(end > 1.001f * low)) return;
  auto text = [](float v) { return std::string(orbelin::text::Trim(orbelin::text::Write_G(v, 14, 5))); };
  const double above = 100.0 * (static_cast<double>(end) / low - 1.0);
  char share[32];
  // Small excesses keep two significant digits, larger ones are rounded to whole percents: 2.53
  // against 2.50 shows 1.2, and 5.0 against 2.5 shows 100.
  std::snprintf(share, sizeof share, above < 10.0 ? "%.2g" : "%.0f", above);
  std::string line = std::string(completed ? " => The final Chi2 (" : " => The last Chi2 (") + text(end) + ") is " +
                     share + " % above the lowest of the run, " + text(low) + " at cycle " +
                     std::to_string(st.Lowest_Cycle);
  if (completed && rc.Model.Pcr != 0) line += ": the values written are the last cycle's";
  if (const std::string kinds = Refined_Parameter_Kinds(rc); !kinds.empty()) line += "; refined: " + kinds;
  run::Write_Msg(rc, line);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

}  // namespace engine::refine
