/*
 * Computes the calculated intensity of integrated reflections row by row, sums overlapping ones
 * into groups, and adds one weighted equation per accepted observation to the normal equations.
 * Integrated_Phases lays out which rows of the shared work arrays belong to which phase, and the
 * walks go down those rows from the top, since a group is closed by the observation below its
 * members. Derivatives travel through the shared DERIV array: it is cleared for a reflection,
 * filled by the structure factor call, scaled here and summed over the group. Two set-up steps,
 * one sharing scales and one giving extinction start values, change the model's parameter slots
 * and use the same row frames and scale codes as the walk.
 */
#include "engine/intensities/integrated_lsq.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/intensities/extinction.h"
#include "engine/intensities/flipping.h"
#include "engine/intensities/reflection_f2.h"
#include "engine/refine/cycle_state.h"
#include "engine/refine/normal_equations.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::intensities {

namespace {

using model::Phase_Slot;

// Indexed by the code of a reflection; the slot numbers have gaps, so they cannot be computed from
// the code: code 5 is slot 5, code 6 is slot 12, code 21 is slot 34 and code 22 is slot 36. Entry
// 0 repeats entry 1, so code 0 falls on the first scale.
constexpr int scale_positions[25] = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                     26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// The scale of a reflection and the derivatives of its scaled intensity by
// the refined scale places: plain (one place per code) or twin domains
// (Scale1 times a fraction, the last fraction 1 less the others).
struct Scales {
  // Not owned: the record must outlive this object, and set() has to run before scale() or
  // derivatives(), which dereference it. The domain fractions are copied by set(), while Scale1 is
  // read from the record at the time of use.
  const model::Phase_Pattern_Record* pp = nullptr;
  int domains = 0;
  std::array<float, 24> T{};      // fractions of domains 0..23 (T[0] = 1)
  std::array<int, 24> number{};   // their parameter numbers
  std::array<float, 24> mult{};   // and multipliers

  void set(const model::Phase_Pattern_Record& p, int nd) {
    pp = &p;
    domains = nd;
    if (nd <= 0) return;
    T.fill(0.0f);
    number.fill(0);
    T[0] = 1.0f;
    for (int d = 1; d <= 23; ++d) {
      // Domain d takes its fraction from the place of scale d + 1, because the first scale place
      // holds the overall scale: domain 1 reads Scale2, domain 2 reads Scale3.
      const model::Param_Slot& s = p.slot(Scale_Place(d + 1));
      T[static_cast<std::size_t>(d)] = s.value;
      number[static_cast<std::size_t>(d)] = s.number;
      mult[static_cast<std::size_t>(d)] = s.code;
    }
    float sum = 0.0f;
    // The last fraction replaces whatever its place held, so the fractions of the domains sum to
    // 1. With 3 domains, Scale2 = 0.5 and Scale3 = 0.2, domain 3 gets 0.3. Its parameter number is
    // cleared because it follows from the others and is not a parameter of its own.
    for (int d = 1; d < nd; ++d) sum += T[static_cast<std::size_t>(d)];
    T[static_cast<std::size_t>(nd)] = 1.0f - sum;
    number[static_cast<std::size_t>(nd)] = 0;
  }

  // In the plain case each code reads its own scale slot; with domains the result is the product
  // of Scale1 and the fraction. With Scale1 = 2 and a fraction of 0.3 the scale is 0.6.
  float scale(int d) const {
    if (domains <= 0) return pp->slot(Scale_Place(d)).value;
    return pp->value(Phase_Slot::Scale) * T[static_cast<std::size_t>(d)];
  }

  // Adds the scale derivatives of F2 (unscaled, before the correction) of a
  // reflection of code d to deriv (parameter j at deriv[j - 1]).
  void derivatives(int d, float F2, std::span<float> deriv) const {
    // Number 0 marks a parameter that is not refined, and numbers beyond the span are ignored, so
    // an empty span takes no derivative. Adding rather than assigning lets several places with the
    // same parameter number sum their contributions.
    const auto add = [&](int num, float m, float v) {
      if (num >= 1 && num <= static_cast<int>(deriv.size())) deriv[static_cast<std::size_t>(num - 1)] += m * v;
    };
    if (domains <= 0) {
      const model::Param_Slot& s = pp->slot(Scale_Place(d));
      if (s.number >= 1 && s.number <= static_cast<int>(deriv.size()))
        deriv[static_cast<std::size_t>(s.number - 1)] = s.code * F2;
      return;
    }
    const model::Param_Slot& s1 = pp->slot(Phase_Slot::Scale);
    add(s1.number, s1.code, T[static_cast<std::size_t>(d)] * F2);
    const float scale1 = s1.value;
    // The last fraction is 1 less the others, so raising any other fraction lowers it by as much:
    // every free fraction gets a derivative of the opposite sign. With Scale1 = 2 and F2 = 10,
    // each of them receives -20 times its multiplier.
    if (d == domains) {
      for (int j = 1; j < domains; ++j)
        add(number[static_cast<std::size_t>(j)], mult[static_cast<std::size_t>(j)], -scale1 * F2);
    } else if (d >= 1) {
      add(number[static_cast<std::size_t>(d)], mult[static_cast<std::size_t>(d)], scale1 * F2);
    }
  }
};

}  // namespace

model::Phase_Slot Scale_Place(int d) {
  // Codes outside the table are treated as code 1, which keeps the lookup within bounds.
  if (d < 0 || d > 24) d = 1;
  return model::Place_Number<model::Phase_Slot>(scale_positions[d]);
}

// Rows are handed out from MaxREFLX downwards. With MaxREFLX 1000 and phases of 300 and 200
// reflections, phase 1 has rows 701 to 1000 and phase 2 rows 501 to 700. A phase without
// reflections gets no frame.
std::vector<Phase_Frame> Integrated_Phases(const run::Run_Context& rc, int n, int& total) {
  const model::PCR_Model& m = rc.Model;
  total = 0;
  for (int p = 1; p <= m.Nph; ++p) total += m.phase_pattern(p, n).Nrefl_Int;
  std::vector<Phase_Frame> frames;
  int top = rc.Dims.MaxREFLX, companions = 0;
  const run::Work_Arrays& A = rc.Arrays;
  for (int p = 1; p <= m.Nph; ++p) {
    const model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
    const int nref = pp.Nrefl_Int;
    Phase_Frame f;
    f.phase = p;
    f.last = top;
    f.first = std::max(1, top - nref + 1);
    f.companion_base = companions;
    top -= nref;
    // Counted before the phase may be skipped below: top and the companion count must advance for
    // skipped phases too, or the rows and companion numbers of later phases would shift. The row
    // test guards against an IWW array shorter than the reflection rows.
    for (int i = f.last; i >= f.first; --i)
      if (static_cast<std::size_t>(i) <= A.IWW.rows && A.IWW(static_cast<std::size_t>(i), static_cast<std::size_t>(n)) != 0)
        ++companions;
    if (nref <= 0 || !(std::abs(pp.Irf) == model::irf::Integrated || m.Cry == model::cry::Single_Crystal_Calculation)) continue;
    // A wavelength given with the intensities takes precedence; otherwise the pattern's own
    // wavelength is used.
    f.lambda = pp.Int_Lambda > 0.0f ? pp.Int_Lambda : m.pattern(n).slot(model::Pattern_Slot::Lambda).value;
    const model::Param_Slot& h2 = pp.slot(Phase_Slot::Asy2);
    // A contribution that is being refined counts even at value 0, because its derivative is still
    // needed to move it away from there.
    f.half_lambda = h2.number != 0 || h2.value > 1.0e-4f;
    // The six cell slots are read by consecutive slot numbers from Cell_A on, in the order that
    // s2() expects: three square terms, then the kl, hl and hk terms.
    for (int j = 0; j < 6; ++j) f.metric[static_cast<std::size_t>(j)] = pp.slot_at(model::Slot_Number(Phase_Slot::Cell_A) + j).value;
    frames.push_back(f);
  }
  return frames;
}

// The total is set as a side effect of building the frames, so it is valid even when the result is
// false; the frame is left untouched in that case.
bool Frame_Of_Phase(const run::Run_Context& rc, int n, int p, Phase_Frame& frame, int& total) {
  for (const Phase_Frame& x : Integrated_Phases(rc, n, total))
    if (x.phase == p) {
      frame = x;
      return true;
    }
  return false;
}

void Share_Scale_Of_Unscaled_Codes(run::Run_Context& rc, int n, int p) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  if (ph.N_Domains != 0 || pp.Itypdata == 2 || std::abs(pp.iPow) > 1) return;
  int total = 0;
  Phase_Frame frame;
  if (!Frame_Of_Phase(rc, n, p, frame, total)) return;
  const Phase_Frame* f = &frame;
  // Rows per code, so that a scale is shared where reflections really use it and the message can
  // state how many are affected.
  std::array<int, 25> rows{};
  for (int i = f->first; i <= f->last; ++i) {
    const int d = std::abs(rc.Arrays.ICOD(static_cast<std::size_t>(i), static_cast<std::size_t>(n)));
    if (d >= 1 && d <= 24) ++rows[static_cast<std::size_t>(d)];
  }
  const model::Param_Slot sc1 = pp.slot(Scale_Place(1));
  std::string codes, scales;
  int shared = 0, reflections = 0;
  for (int d = 2; d <= 24; ++d) {
    model::Param_Slot& s = pp.slot(Scale_Place(d));
    // A scale of exactly 0 with a parameter number is left alone: it is refined and can leave 0 by
    // itself. A nonzero scale without a number is a fixed value and is kept as well.
    if (rows[static_cast<std::size_t>(d)] == 0 || s.value != 0.0f || s.number != 0) continue;
    // The whole slot is copied, parameter number and multiplier included, so that in the
    // refinement the derivatives of these reflections go to the parameter of the first scale and
    // the scales move together.
    s = sc1;
    const std::string comma = shared++ == 0 ? "" : ", ";
    codes += comma + std::to_string(d);
    scales += comma + "Sc" + std::to_string(d);
    reflections += rows[static_cast<std::size_t>(d)];
  }
  if (shared == 0) return;
  const bool many = shared > 1;
  const std::string line = " => Warning: " + std::to_string(reflections) + " reflections of pattern " +
                           std::to_string(n) + ", phase " + std::to_string(p) + " carry the code" +
                           (many ? "s " : " ") + codes + ", whose scale" + (many ? "s " : " ") + scales +
                           " the control file leaves at 0: they take Sc1, its value and codeword; give a code its own scale and "
                           "codeword to refine a scale per code";
  run::Write_Msg(rc, line);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

void Start_Mosaic_Extinction(run::Run_Context& rc, int n, int p) {
  model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  if ((ph.Ext_Model != 2 && ph.Ext_Model != 3) || std::abs(pp.iPow) > 1) return;
  const int first = model::Slot_Number(model::Phase_Slot::Ext1);
  model::Param_Slot &e1 = pp.slot_at(first), &e2 = pp.slot_at(first + 1);
  // Ext1 is started when both parameters are refined and it is not positive; Ext2 when it is
  // refined and exactly 0. Both flags are taken before any value changes, because the steps below
  // modify the same slots.
  const bool start1 = e1.number != 0 && e2.number != 0 && e1.value <= 0.0f, start2 = e2.number != 0 && e2.value == 0.0f;
  // A negative Ext1 is no mosaic size: the calculation takes 0 in its
  // place (Extinction_Factor), which the control file written then holds.
  // Said here, where the value given is still there (a start value below
  // names it too).
  if (e1.value < 0.0f && !start1) {
    const std::string line = " => Extinction model " + std::to_string(ph.Ext_Model) + " of phase " +
                             std::to_string(p) + ", pattern " + std::to_string(n) + ": Ext1 " +
                             std::string(orbelin::text::Trim(orbelin::text::Write_F(e1.value, 12, 4))) +
                             " is no mosaic size (it is not negative): the run takes Ext1 0";
    e1.value = 0.0f;
    run::Write_Msg(rc, line);
    if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
  }
  if (!start1 && !start2) return;
  int total = 0;
  Phase_Frame frame;
  if (!Frame_Of_Phase(rc, n, p, frame, total)) return;
  const Phase_Frame* f = &frame;
  // Per observed reflection x / E1 = 1.5 / Q and X / E1 with phi = 1.
  Scales scales;
  scales.set(pp, ph.N_Domains);
  run::Work_Arrays& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  std::vector<float> k;
  float strongest = 0.0f;
  for (int i = f->first; i <= f->last; ++i) {
    const auto I = static_cast<std::size_t>(i);
    const int d = std::abs(A.ICOD(I, N));
    const float scale = d >= 1 && d <= 24 ? scales.scale(d) : 0.0f;
    const float s = A.REFS(I, model::Refs_Column::Spacing, N), Io = A.FOBS(I, N);
    // Rows without a positive scale, spacing term or observation cannot give an estimate of F^2
    // and are left out, which also keeps the divisions below defined.
    if (scale <= 0.0f || s <= 0.0f || Io <= 0.0f) continue;
    const float lambda = pp.Jtyp == -1 ? A.REFS(I, model::Refs_Column::Alpha, N) : f->lambda;
    float Q = 1.0f / (s * s);
    if (pp.Jtyp != -1) {
      // This is sin(theta), so values of 1 or more have no Bragg angle and are skipped. Q then
      // equals lambda / sin(2 theta): with s = 0.4 and lambda = 1.5, sin(theta) is 0.6, cos(theta)
      // 0.8, sin(2 theta) 0.96 and Q 1.5625.
      const float sth = s * lambda;
      if (!(sth < 1.0f)) continue;
      Q = lambda / (2.0f * sth * std::sqrt(1.0f - sth * sth));
    }
    k.push_back(1.5f / Q);
    strongest = std::max(strongest, k.back() * A.REFS_at(I, 1, N) * (Io / scale) / 1.5f);
  }
  // Without a usable reflection both values stay as they are at this point and nothing is
  // reported.
  if (k.empty() || !(strongest > 0.0f)) return;
  const float given1 = e1.value, given2 = e2.value;
  // The largest correction term per unit of Ext1 is scaled to 0.2: if strongest is 40, Ext1 starts
  // at 0.005. This must come before the Ext2 step, which multiplies by the Ext1 in force.
  if (start1) e1.value = 0.2f / strongest;
  if (start2 && e1.value > 0.0f) {
    // Partial sorting is enough to place the median. It reorders k, which no longer matters
    // because the strongest term has already been taken.
    std::nth_element(k.begin(), k.begin() + static_cast<long>(k.size() / 2), k.end());
    e2.value = e1.value * k[k.size() / 2] / 5.0f;
  }
  using orbelin::text::Write_G;
  auto text = [](float v) { return std::string(orbelin::text::Trim(Write_G(v, 12, 4))); };
  const std::string line = " => Extinction model " + std::to_string(ph.Ext_Model) + " of phase " + std::to_string(p) +
                           ", pattern " + std::to_string(n) + ": Ext1 " + text(given1) + " and Ext2 " + text(given2) +
                           " give the refined mosaic parameters no derivative; the fit starts at Ext1 " +
                           text(e1.value) + " and Ext2 " + text(e2.value);
  run::Write_Msg(rc, line);
  if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
}

int Companion_Row(run::Run_Context& rc, int n, int total, int c) {
  // Companions lie below the rows of all phases of the pattern: with MaxREFLX 1000 and 300
  // reflections, companion 1 is in row 699 and companion 2 in row 698. The total must therefore
  // cover phases that are not calculated too.
  const int row = rc.Dims.MaxREFLX - total - c;
  if (row < 1) {
    const std::string msg = " Too many reflections with half-wavelength contributions in pattern " +
                            std::to_string(n) + ": their companions need " +
                            std::to_string(total + c) + " rows, MaxREFLX is " +
                            std::to_string(rc.Dims.MaxREFLX);
    run::Write_Msg(rc, msg);
    run::Stop_Warning_Box(rc, msg, 1);
  }
  return row;
}

Reflection_Geometry Reflection_Of(const run::Run_Context& rc, const Phase_Frame& f, int n, int i) {
  const run::Work_Arrays& A = rc.Arrays;
  const auto I = static_cast<std::size_t>(i), N = static_cast<std::size_t>(n);
  const run::Reflection_Code code = run::Reflection_Code::Decode(A.IREFS(I, N));
  Reflection_Geometry g;
  g.hkl = {code.h, code.k, code.l};
  g.v = A.IHKL(I, N);
  g.h = {static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  const model::Phase_Record& ph = rc.Model.phase(f.phase);
  // Vector numbers are 1-based, and 0 or a number beyond the phase's list leaves the indices
  // integral. For hkl 1 0 0 and a vector (0.5, 0, 0), h becomes (1.5, 0, 0), and s2 is computed
  // from these shifted indices.
  if (g.v > 0 && g.v <= static_cast<int>(ph.Vectors.size()))
    for (std::size_t j = 0; j < 3; ++j) g.h[j] += ph.Vectors[static_cast<std::size_t>(g.v - 1)].K[j];
  g.s2 = f.s2(g.h);
  return g;
}

Group_Step Group_Rule(const model::Phase_Pattern_Record& pp, float Iobs, float sigma, bool calculated,
                      bool laue) {
  // Must be tested before the sigma cut, which would otherwise drop a negative group mark along
  // with its group. With Rmub = 3 and sigma = 2, an observation of 5 is dropped and one of 6
  // closes the group.
  if (Iobs < 0.0f && (laue || std::abs(pp.iPow) >= 1)) return Group_Step::Member;
  if (Iobs < pp.Rmub * sigma || !calculated) return Group_Step::Dropped;
  return Group_Step::Closed;
}

double Chi2_Variance_Factor(const model::Phase_Pattern_Record& pp) {
  // The lower limit keeps a chi-square that is still 0, or very small, from shrinking the
  // variances and inflating the weights. With Rmuc = 1 and a chi-square of 4, variances are four
  // times larger and weights a quarter.
  return pp.Rmuc > 0.9f && pp.Chi2_Intens > 0.1f ? pp.Chi2_Intens : 1.0;
}

Variance Observation_Variance(const run::Run_Context& rc, int n, int p, float Iobs, float sigma,
                              float Icalc, float s, double iwg2) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
  Variance r;
  const double sig2 = static_cast<double>(sigma) * sigma;
  switch (m.pattern(n).Iwg) {
    case model::iwg::Maximum_Likelihood:
      r.v = pp.Int_Stats.MeanVariance;
      break;
    case model::iwg::Unit: {
      // The calculated value counts twice as much as the observed one. For Iobs = 90, Icalc = 105,
      // sigma = 5 and a factor of 0.01, P is 100 and the variance 25 + 100 = 125.
      const double P = (Iobs + 2.0 * Icalc) / 3.0;
      r.v = sig2 + iwg2 * P * P;
      break;
    }
    case model::iwg::Weight_File: {
      const float* w = rc.Arrays.WGHT(n).Values;
      const double a = w[0], b = w[1], c = w[2], d = w[3], e = w[4], f = w[5];
      const double t2 = static_cast<double>(s) * s;
      // A positive c raises the weight with angle, a negative one lowers it at small angles, and a
      // c within 1.0e-4 of 0 leaves q at 1. At s = 0.5, c = 2 gives exp(0.5) = 1.65 and c = -2
      // gives 1 - exp(-0.5) = 0.39.
      if (c > 1.0e-4)
        r.q = std::exp(c * t2);
      else if (c < -1.0e-4)
        r.q = 1.0 - std::exp(c * t2);
      const double P = f * Iobs + (1.0 - f) * Icalc;
      r.v = sig2 + (a * P) * (a * P) + b * P + d + e * s;
      break;
    }
    default:
      r.v = sig2;
  }
  return r;
}

namespace {

// The reflections of phase p in pattern n whose extinction correction was
// set to 1 in a calculation (failed of corrected): said on the screen and
// in the listing at the first cycle, kept for the end of the run.
void say_uncorrected(run::Run_Context& rc, int n, const Phase_Frame& f, int failed, int corrected) {
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(f.phase, n);
  auto text = [](float v) { return std::string(orbelin::text::Trim(orbelin::text::Write_F(v, 10, 4))); };
  const std::string why =
      pp.Jtyp == -1
          ? "at their own wavelengths (after the code) sin(theta) = lambda/(2d) exceeds 1: check the wavelengths, "
            "the 2theta and the cell"
          : "their d lies below lambda/2 = " + text(f.lambda / 2.0f) + " A at the wavelength " + text(f.lambda) +
                " A of the intensity file's header, where they have no Bragg angle";
  const std::string line = " => Warning: " + std::to_string(failed) + " of the " + std::to_string(corrected) +
                           " reflections of pattern " + std::to_string(n) + ", phase " + std::to_string(f.phase) +
                           " get no extinction correction (y = 1): " + why;
  refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  // The empty-text test has to precede the assignment below. It also lets the message through when
  // the first failure appears in a later cycle; after that the text is just replaced, so the last
  // stored count is from the latest calculation with failures.
  if (warn.Ext_Count_Text.empty() || rc.State<refine::Cycle_State>().Cycle <= 1) {
    run::Write_Msg(rc, line);
    if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line << '\n';
  }
  warn.Ext_Count_Text = line;
}

// The walk of every intensity phase of pattern n over its rows, adding each
// closed group to the normal equations.  laue: a pattern of Laue or
// monochromatic single-crystal data (Uni 10) refined against its observed
// rows with twin domains: every negative observation is a group member, no
// half-wavelength companion and no flipping ratio.
void integrated_walk(run::Run_Context& rc, int n, int nparam, bool laue) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  refine::Normal_Accumulator& eq = refine::Normal_Equations(rc);
  const auto N = static_cast<std::size_t>(n);
  const int P = std::max(0, nparam);
  // Sums the derivatives of the open group, while deriv holds those of a single reflection. deriv
  // is a view of the shared DERIV array, which is how the structure factor calls hand back their
  // derivatives without an argument for them.
  std::vector<float> acc(static_cast<std::size_t>(P));
  std::span<float> deriv(A.DERIV.data.data(), static_cast<std::size_t>(P));
  int total = 0;
  refine::Run_Warnings& warn = rc.State<refine::Run_Warnings>();
  for (const Phase_Frame& f : Integrated_Phases(rc, n, total)) {
    const int p = f.phase;
    model::Phase_Record& ph = m.phase(p);
    model::Phase_Pattern_Record& pp = m.phase_pattern(p, n);
    int failed = 0, corrected = 0;
    Scales scales;
    scales.set(pp, ph.N_Domains);
    const bool flipping = !laue && std::abs(ph.Jbt) == model::jbt::Nuclear_Magnetic && pp.Itypdata == 2;
    const bool half_lambda = f.half_lambda && !laue;
    const float rmua = pp.Intensity_Weight_Factor();
    const double chi_factor = Chi2_Variance_Factor(pp);
    const model::Param_Slot& frac = pp.slot(Phase_Slot::Asy2);
    // Cleared for every phase, so a group cannot run across two phases; members at the end of a
    // phase with no closing observation below them do not enter the equations.
    std::fill(acc.begin(), acc.end(), 0.0f);
    double S_calc = 0.0;
    int c = f.companion_base;
    float lambda_i = f.lambda;
    for (int i = f.last; i >= f.first; --i) {
      const auto I = static_cast<std::size_t>(i);
      const Reflection_Geometry g = Reflection_Of(rc, f, n, i);
      std::fill(deriv.begin(), deriv.end(), 0.0f);
      const int icod = A.ICOD(I, N);
      int d = std::abs(icod);
      float s = 0.0f;
      bool calculated = false;
      // A row of code 0 has no intensity of its own, but its half-wavelength companion may still
      // contribute, scaled by the code that IWW holds for it.
      if (icod == 0) {
        A.FF(I, N) = 0.0f;
        A.CORR(I, N) = 1.0f;
        if (half_lambda) {
          d = std::abs(A.IWW(I, N));
          s = scales.scale(d);
        }
      } else if (flipping) {
        // A flipping ratio: no scale, extinction or scale derivative here.
        A.FF(I, N) = Calc_Reflection_F2(rc, n, i, p, g.hkl, g.v, g.h, g.s2, P > 0);
        A.CORR(I, N) = 1.0f;
        s = 1.0f;
        for (int j = 0; j < P; ++j) acc[static_cast<std::size_t>(j)] += deriv[static_cast<std::size_t>(j)];
        calculated = true;
      } else {
        const float F2 = laue ? Squared_Structure_Factor(rc, n, i, p, g.hkl, g.v, g.h, g.s2, P > 0)
                              : Calc_Reflection_F2(rc, n, i, p, g.hkl, g.v, g.h, g.s2, P > 0);
        A.FF(I, N) = F2;
        s = scales.scale(d);
        lambda_i = pp.Jtyp == -1 ? A.REFS(I, model::Refs_Column::Alpha, N) : f.lambda;
        // The warning counter is compared before and after the call, which tells whether the
        // correction of this very reflection failed.
        const int failures = warn.Ext_Failures;
        Extinction_Factor(rc, n, i, p, g.h, g.s2, lambda_i);
        ++corrected;
        if (warn.Ext_Failures != failures) ++failed;
        // The structure derivatives are scaled before the scale derivatives join them. In the
        // other order the scale derivatives, which already belong to the scaled intensity, would
        // be multiplied by the scale as well.
        for (float& x : deriv) x *= s;
        scales.derivatives(d, F2, deriv);
        const float corr = A.CORR(I, N);
        for (int j = 0; j < P; ++j) acc[static_cast<std::size_t>(j)] += deriv[static_cast<std::size_t>(j)] * corr;
        calculated = true;
      }
      double Th = 0.0;
      if (half_lambda && !flipping && A.IWW(I, N) != 0 && (calculated || icod == 0)) {
        ++c;
        const int i2 = Companion_Row(rc, n, total, c);
        const auto I2 = static_cast<std::size_t>(i2);
        // The companion has doubled indices and half the wavelength, so its sin(theta)/lambda is
        // doubled and its Bragg angle is the same as that of the main reflection.
        std::array<float, 3> h2{2 * g.h[0], 2 * g.h[1], 2 * g.h[2]};
        const float s22 = f.s2(h2);
        // The main reflection's derivatives are already in acc, so the shared array can be cleared
        // and reused for the companion.
        std::fill(deriv.begin(), deriv.end(), 0.0f);
        const float F2h = Calc_Reflection_F2(rc, n, i2, p, {2 * g.hkl[0], 2 * g.hkl[1], 2 * g.hkl[2]}, g.v, h2,
                                             s22, P > 0);
        A.FF(I2, N) = F2h;
        Extinction_Factor(rc, n, i2, p, h2, s22, lambda_i / 2.0f);
        for (float& x : deriv) x *= s;
        scales.derivatives(d, F2h, deriv);
        const float corr2 = A.CORR(I2, N), x = frac.value;
        for (int j = 0; j < P; ++j) acc[static_cast<std::size_t>(j)] += deriv[static_cast<std::size_t>(j)] * corr2 * x;
        // The intensity is linear in the contribution fraction, so its derivative is the scaled
        // and corrected companion intensity without the factor x. This is nonzero even when the
        // fraction is 0.
        if (frac.number >= 1 && frac.number <= P)
          acc[static_cast<std::size_t>(frac.number - 1)] += frac.code * F2h * s * corr2;
        Th = static_cast<double>(x) * F2h * corr2;
      }
      // Th carries no scale because the scale is applied here to both terms. In powder data,
      // observations -1, -1 and 120 with scaled intensities 30, 40 and 45 give a sum of 115 and a
      // residual of 5 at the third row.
      S_calc += s * (static_cast<double>(A.FF(I, N)) * A.CORR(I, N) + Th);
      const float Iobs = A.FOBS(I, N), sigma = A.SIGM(I, N);
      // The observation of a reflection of code 0 still closes (or drops)
      // the group above it: the sum of its members is observed there.
      const Group_Step step = Group_Rule(pp, Iobs, sigma, !laue || icod != 0, laue);
      // Leaves the sums open so that the next row adds to them.
      if (step == Group_Step::Member) continue;
      // A flipping ratio whose I- is 0 has weight 0.
      if (step == Group_Step::Closed && !(calculated && flipping && Flipping_Ratio_Undefined(rc, n, i))) {
        const Variance var = Observation_Variance(rc, n, p, Iobs, sigma, static_cast<float>(S_calc),
                                                  A.REFS(I, model::Refs_Column::Spacing, N));
        // The variance terms read from the weight line can add up to 0 or less; the floor keeps
        // the weight finite and positive in the variance.
        const double V = std::max(var.v * chi_factor, 1.0e-10);
        const double w = var.q * rmua * m.pattern(n).W_PAT / V;
        eq.Add_Row(std::span<const float>(acc.data(), acc.size()), w, Iobs - S_calc);
      }
      // Reached by closed and dropped groups alike, so rejected intensity does not leak into the
      // next observation.
      std::fill(acc.begin(), acc.end(), 0.0f);
      S_calc = 0.0;
    }
    if (failed > 0) say_uncorrected(rc, n, f, failed, corrected);
  }
  if (warn.Ext_Warning_Pending) run::Write_Msg(rc, warn.Ext_Warning_Text);
}

}  // namespace

void Calc_Integrated_LSQ(run::Run_Context& rc, int n, int nparam) { integrated_walk(rc, n, nparam, false); }

void Calc_Domain_Intensities_LSQ(run::Run_Context& rc, int n, int nparam) { integrated_walk(rc, n, nparam, true); }

void Estimate_Phase_Scale_Ratios(run::Run_Context& rc, int n, std::vector<float>& ratio) {
  model::PCR_Model& m = rc.Model;
  run::Work_Arrays& A = rc.Arrays;
  const auto N = static_cast<std::size_t>(n);
  // Grows the vector but does not shrink it; entries of phases that have no frame keep the value
  // they came in with.
  if (static_cast<int>(ratio.size()) < m.Nph) ratio.resize(static_cast<std::size_t>(m.Nph), 0.0f);
  int total = 0;
  for (const Phase_Frame& f : Integrated_Phases(rc, n, total)) {
    model::Phase_Pattern_Record& pp = m.phase_pattern(f.phase, n);
    double sum_obs = 0.0, sum_calc = 0.0, u = 0.0;
    for (int i = f.last; i >= f.first; --i) {
      const auto I = static_cast<std::size_t>(i);
      const int icod = A.ICOD(I, N);
      if (icod == 0) {
        A.FF(I, N) = 0.0f;
        A.CORR(I, N) = 1.0f;
      } else {
        const Reflection_Geometry g = Reflection_Of(rc, f, n, i);
        // Overwrites the stored F^2 and correction of the row as the least-squares walk does, but
        // asks for no derivatives.
        A.FF(I, N) = Squared_Structure_Factor(rc, n, i, f.phase, g.hkl, g.v, g.h, g.s2, false);
        Extinction_Factor(rc, n, i, f.phase, g.h, g.s2, A.REFS(I, model::Refs_Column::Alpha, N));
        // u is the running sum of the open group, using the scale slot of the code directly and
        // not a domain fraction. A row of code 0 adds nothing to it.
        u += static_cast<double>(pp.slot(Scale_Place(std::abs(icod))).value) * A.FF(I, N) * A.CORR(I, N);
      }
      // Observed and calculated sums grow together and just when a group closes, so both cover the
      // same accepted observations. A dropped group is removed from both.
      switch (Group_Rule(pp, A.FOBS(I, N), A.SIGM(I, N), true, true)) {
        case Group_Step::Member:
          break;
        case Group_Step::Dropped:
          u = 0.0;
          break;
        case Group_Step::Closed:
          sum_obs += A.FOBS(I, N);
          sum_calc += u;
          u = 0.0;
          break;
      }
    }
    // Group sums of 500 observed and 250 calculated give a ratio of 2. The test avoids a division
    // by 0 when no group was accepted or the calculated sum is not positive.
    ratio[static_cast<std::size_t>(f.phase - 1)] = sum_calc > 0.0 ? static_cast<float>(sum_obs / sum_calc) : 0.0f;
  }
}

bool Run_Has_Twin_Domains(const model::PCR_Model& m) {
  for (int p = 1; p <= m.Nph; ++p)
    if (m.phase(p).N_Domains != 0) return true;
  return false;
}

}  // namespace engine::intensities
