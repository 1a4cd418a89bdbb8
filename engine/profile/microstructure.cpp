/*
 * Writes the text of a phase's .mic file: a heading, one line per reflection and closing averages.
 * For each reflection, Size_Strain_Per_Reflection takes the instrumental widths off the observed
 * ones and gives up early if nothing is left; otherwise it computes size and strain from the
 * model's parameters, not from the observed widths. The observed widths feed the breadth columns
 * printed beside them. The caller owns Micro_Sums, which gathers values across calls, and turns
 * the two flags into the counts that Write_Mic_Averages divides by.
 */
#include "engine/profile/microstructure.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/data/reflection_setup.h"
#include "engine/physics/broadening.h"
#include "engine/physics/metric.h"
#include "engine/physics/widths.h"
#include "engine/profile/peak_functions.h"
#include "engine/profile/profile_state.h"
#include "engine/model/flag_codes.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::profile {

namespace {

using orbelin::text::Write_F;
using orbelin::text::Write_I;

constexpr float kSqrtPiOverLn2 = 2.1289341f;  // sqrt(pi / ln 2)
constexpr float kPi = 3.1415927f;

// The header lines after the pattern, code and date lines.
constexpr const char* kHeaderTail[] = {
    "!  Micro-structural analysis based in the parameters used in the input control file PCR",
    "!  The values are given for each individual reflection in order to take into account"
    " eventual anisotropic broadening",
    "!  In some cases the comment \"<- Resolution limited\" appears, this means that the "
    "reflection is not broadened",
    "!  In such a case the items are: s, HGo, HGi, HLo, HLi, HG^2, HL, h, k, l, ivk",
    "!  If negative values for HG^2 or HL are calculated, the resolution may be wrong",
    "!   ",
    "!  A summary of Micro-structural model is given at the end of the file.",
    "!  FWHM (HG, HL, ...) are given in the same unit as that of the scattering variable",
    "!  Integral breadths (Beta) are given in reciprocal lattice units (1/angstroms) x 1000",
    "!  Apparent sizes are given in the same units as lambda (angstroms) (Scherrer Formula)",
    "!  Strains are given in %% (x 10000) (Strain= e = 1/2 * beta * d)",
    "!  The strain here correspond to 1/4 of the apparent strain defined by Stokes and Wilson",
    "!  It is the so-called Maximum (upper limit) strain, related by a constant factor to the ",
    "!  root-mean-square-strain (RMSS). In case of Gaussian distribution; e(RMS)=SQRT(2/pi) e ",
    "!",
    "!  An apparent size equal to 99999 means no size broadening",
    "!  The following items are output:",
    "!     s=1/d : reciprocal distance,   HGo, HGi: observed and instrumental Gaussian FWHM    ",
    "!                                    HLo, HLi: observed and instrumental Lorentzian FWHM    ",
    "!     betaG, betaL, beta: Gaussian, Lorentzian and total Sample Integral Breadth   ",
    "!      ",
    "!     \"beta\" is calculated using the De Keijser formula (J.Appl.Cryst. 1982, 15, 308-31)  ",
    "!     For internal calculations we use beta_TCH  (see below)  ",
    "!      ",
    "!     betaVo, HpVo,  eta: Integral Breadth, FWHM and eta values of the total observed"
    " pseudo-Voigt profile ",
    "!      ",
    "!     The apparent sizes/strains are calculated for each reflection using the formula:  ",
    "!      ",
    "!      App-size (Angstroms) =  1/(Beta-size)",
    "!      Max-strain (%%) =  1/2 (Beta-strain) * d(hkl) = 1/4 eta(app-strain Stokes-Wilson)",
    "!      ",
    "!      (Beta-size) is obtained from the size parameters contributing to the FWHM:",
    "!              FWHM^2 (G-size) = Hgz^2 = IG/cos^2(theta)",
    "!              FWHM   (L-size) = Hlz   = ( Y + F(Sz))/cos(theta) ",
    "!     (Beta-strain) is obtained from the strain parameters contributing to the FWHM: ",
    "!              FWHM^2 (G-strain) = Hgs^2 =   = (U+[(1-z)DST]^2) tan^2(theta) ",
    "!              FWHM   (L-strain) = Hls   = (X+ z DST) tan(theta) ",
    "!      ",
    "!       In both cases (H,eta) are calculated from TCH formula and then Beta-pV is calculated",
    "!                beta-pV= 0.5*H/( eta/pi+(1.0-eta)/sqrt(pi/Ln2))",
    "!      ",
    "!      The standard deviations appearing in the global average apparent size and strain is",
    "!      calculated using the different reciprocal lattice directions. ",
    "!      It is a measure of the degree of anisotropy, not of the estimated error!",
    "!      ",
    "!    s=1/d     HGo       HGi       HLo       HLi       betaG     betaL      beta    betaVo"
    "  App-size Max-strain    h     k     l     twtet/TOF       HpVo     eta     Icalc     Iobs"
    "   Beta_TCH",
};

// The integral breadth of a pseudo-Voigt of FWHM h and mixing eta, in the
// FWHM's unit.
float pv_breadth(float h, float eta) { return 0.5f * h / (eta / kPi + (1.0f - eta) / kSqrtPiOverLn2); }

// (H, eta) of the widths, both 0 when the widths vanish.
void combine(float hg, float hl, float& h, float& eta) {
  // The zero case bypasses TCH_FWHM_Eta, which divides by h. The caller recognises it by a width
  // of exactly 0.
  h = eta = 0.0f;
  if (std::abs(hg) + std::abs(hl) >= 1.0e-6f) physics::TCH_FWHM_Eta(hg, hl, h, eta);
}

}  // namespace

// The kind of pattern decides the output: a 2theta pattern gets the full heading, time of flight a
// single remark, and other kinds nothing.
void Write_Mic_Header(run::Run_Context& rc, int phase, int p, std::ostream& out) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  if (pat.Uni == model::uni::Time_Of_Flight) {
    out << "!   Microstructural analysis not available at present for T.O.F.\n";
    return;
  }
  if (pat.Uni != model::uni::Two_Theta) return;
  // Field_Text pads or cuts the name, code and date to fixed lengths, so these lines keep the same
  // length whatever the texts hold.
  out << "!  MICRO-STRUCTURAL ANALYSIS FROM QUORVANE (still under development!)\n"
      << "!  ==================================================================\n"
      << "!  Pattern No:" << Write_I(p, 3) << " Phase No: " << Write_I(phase, 3) << ' '
      << detail::Field_Text(rc.Model.phase(phase).Name, 30) << '\n'
      << "!  Code of PCR-file: " << detail::Field_Text(rc.Code, 512) << '\n'
      << "!  Date and Time   : " << detail::Field_Text(rc.Stamp_Line, 70) << '\n';
  // The lines are streamed as plain text, not used as a format, so a doubled percent sign appears
  // doubled in the file.
  for (const char* line : kHeaderTail) out << line << '\n';
}

// Adds to sums without clearing them, so one Micro_Sums must serve the reflections of one phase
// only. A size or strain is added exactly where its flag stays 0 on a full line, which keeps the
// sums in step with the caller's counts.
void Size_Strain_Per_Reflection(run::Run_Context& rc, int p, int r, float icalc, float iobs,
                                Micro_Sums& sums, int& no_size, int& no_strain, std::ostream& out) {
  no_size = no_strain = 0;
  auto& w = rc.Arrays;
  const auto R = static_cast<std::size_t>(r), P = static_cast<std::size_t>(p);
  const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(R, P));
  const int phase = code.phase;
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const model::Phase_Record& ph = rc.Model.phase(phase);
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, p);
  const orbelin::Mat3F Q = physics::Quadratic_Metric(pp);
  const float d = w.REFS(R, model::Refs_Column::Spacing, P);
  const float s = d != 0.0f ? 1.0f / d : 0.0f;
  const float s2 = s * s;

  // Observed and instrumental widths.
  float HGo = w.HALFG(R, P), HGi = 0.0f, HLo = w.HALFL(R, P), HLi = 0.0f;
  // For a 2theta pattern HALFG is already a FWHM, while GGI is a squared one and needs the root.
  // For time of flight HALFG is a variance: a value of 4 means a standard deviation of 2 and a
  // FWHM of 4.71. The instrumental variance there is a polynomial in d squared, and a pattern
  // without a resolution entry uses default values. Other kinds of pattern keep instrumental
  // widths of 0.
  if (pat.Uni == model::uni::Two_Theta) {
    HGi = std::sqrt(std::max(0.0f, w.GGI(R, P)));
    HLi = w.CCI(R, P);
  } else if (pat.Uni == model::uni::Time_Of_Flight) {
    const run::Resolution_File_Values res =
        P <= rc.Resolution.size() ? rc.Resolution[P - 1] : run::Resolution_File_Values{};
    HGo = 2.35482f * std::sqrt(std::max(0.0f, w.HALFG(R, P)));
    HGi = 2.35482f * std::sqrt(std::max(0.0f, (res.sig2 * d * d + res.sig1) * d * d + res.sig0));
    HLi = res.gam0 + res.gam1 * d + res.gam2 * d * d;
  }
  // Sample widths and breadths.
  const float HL = HLo - HLi, HG2 = HGo * HGo - HGi * HGi, HG = std::sqrt(std::abs(HG2));
  float H = 0.0f, eta = 0.0f;
  physics::TCH_FWHM_Eta(HG, HL, H, eta);
  const float beta_tch = pv_breadth(H, eta);
  const float HpVo = w.REFS(R, model::Refs_Column::Width, P), eta_o = w.GAM(R, P);
  const float beta_vo = pv_breadth(HpVo, eta_o);

  // The indices written: a satellite's real indices when the phase has
  // propagation vectors.
  const int iv = w.IHKL(R, P);
  orbelin::Vec3F h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
  // iv counts the propagation vectors from 1 and its sign says whether the vector is added or
  // subtracted; 0 or a number beyond the list leaves the integer indices. With K = (0.5, 0, 0.25)
  // and iv = 1, reflection (1 0 0) becomes (1.5, 0, 0.25). The shifted indices also go into the
  // strain and size models below.
  const bool satellite = ph.Nvk != 0 && iv != 0 && std::abs(iv) <= static_cast<int>(ph.Vectors.size());
  if (satellite) {
    const orbelin::Vec3F& k = ph.Vectors[static_cast<std::size_t>(std::abs(iv) - 1)].K;
    const float sign = iv < 0 ? -1.0f : 1.0f;
    for (std::size_t c = 0; c < 3; ++c) h[c] += sign * k[c];
  }

  // Gaussian widths were subtracted as squares and Lorentzian widths directly, so either can come
  // out negative. Observed 0.04 against instrumental 0.06 gives HL = -0.02, and the reflection
  // ends here with the signed differences printed. Both flags are set and the sums stay untouched,
  // so it does not enter the averages.
  if (HG2 < 0.0f || HL < 0.0f) {
    for (const float v : {s, HGo, HGi, HLo, HLi, HG2, HL}) out << Write_F(v, 8, 4);
    out << Write_I(code.h, 6) << Write_I(code.k, 6) << Write_I(code.l, 6) << Write_I(iv, 6)
        << " <- Resolution limited\n";
    no_size = no_strain = 1;
    return;
  }

  // The model's terms.
  const float DST2 = physics::STRAIN(rc, p, r, h, phase, s2, Q);
  const float Fsz = physics::Size_Broadening(rc, p, r, 1, h, phase, s2, Q);
  float dHG2 = 0.0f, dHL = 0.0f;
  // The low bit of SPEC_REF marks a reflection with width terms of its own, found through ICOD. An
  // index outside the table leaves both terms at 0.
  if ((w.SPEC_REF(R, P) & 1) != 0) {
    const int k0 = w.ICOD(R, P);
    if (k0 >= 1 && k0 + 1 <= model::MPAR) {
      dHG2 = pp.special(k0, model::Special_Term::D_HG2).value;
      dHL = pp.special(k0, model::Special_Term::D_HL).value;
    }
  }
  // What follows needs a Bragg angle and a wavelength, so other kinds of pattern write no full
  // line.
  if (pat.Uni != model::uni::Two_Theta) return;

  const float theta = 0.5f * w.REFS(R, model::Refs_Column::Position, P);
  const float cost = orbelin::math::Cos_Deg(theta), tant = orbelin::math::Tan_Deg(theta);
  // Because s = 2 sin(theta) / lambda, a small step in 2theta (radians) times cos(theta) / lambda
  // is the step in s. This factor takes a breadth from the 2theta scale to reciprocal length.
  const float c = cost / pat.Lambda1;
  const float U = pp.value(model::Phase_Slot::U), X = pp.value(model::Phase_Slot::X), Y = pp.value(model::Phase_Slot::Y), IG = pp.value(model::Phase_Slot::GauSiz), Xi = pp.value(model::Phase_Slot::LorStr);
  // Strain widths grow with tan(theta) and size widths with 1 / cos(theta). Xi shares the
  // anisotropic strain out: its root enters the Lorentzian width with weight Xi, and its square
  // enters the Gaussian one with weight (1 - Xi)^2. Gaussian terms add as squares, Lorentzian
  // terms directly.
  const float HLs = (X + Xi * std::sqrt(std::abs(DST2))) * tant;
  const float HGs = tant * std::sqrt(std::abs(dHG2 + (1.0f - Xi) * (1.0f - Xi) * DST2 + U));
  const float HLz = (dHL + Fsz + Y) / cost;
  const float HGz = std::sqrt(std::abs(IG)) / cost;
  float Hs, eta_s, Hz, eta_z;
  combine(HGs, HLs, Hs, eta_s);
  combine(HGz, HLz, Hz, eta_z);
  // The factor joins two steps: pv_breadth at eta = 1 gives pi/2 times the FWHM, and 0.017453292
  // turns degrees into radians; their product is 0.027415568. The Gaussian factor below is built
  // the same way from half of kSqrtPiOverLn2.
  float betaL = HL * 0.027415568f * c;
  float betaVo = beta_vo * 0.017453292f * c;
  const float g_o = HGo * 0.018578455f, g_i = HGi * 0.018578455f;
  float betaG = std::sqrt(std::abs(g_o * g_o - g_i * g_i)) * c;
  // The integral breadth of the Voigt of the two breadths (de Keijser et al.).
  float beta = betaL;
  // A vanishing Gaussian part would make k divide by 0, so the total then stays the Lorentzian
  // breadth. At the other end betaL = 0 gives k = 0, the divisor becomes 0.5 * sqrt(4) = 1 and
  // beta equals betaG.
  if (betaG > 1.0e-8f) {
    const float k = std::abs(betaL / (1.7724539f * betaG));
    beta = betaG / ((-0.88622695f - 0.234f * std::exp(-2.176f * k)) * k +
                    0.5f * std::sqrt(kPi * k * k + 4.0f));
  }
  const float beta_strain = Hs != 0.0f ? pv_breadth(Hs, eta_s) * 0.017453292f * c : 0.0f;
  const float beta_size = Hz != 0.0f ? pv_breadth(Hz, eta_z) * 0.017453292f * c : 0.0f;
  float beta_TCH = beta_tch * 0.017453292f * c;
  float size = 99999.0f, strain = 0.0f;
  // The angle cancels in the size. With only Y = 0.1 degrees and a wavelength of 1.5406, the
  // breadth is 0.1 * 0.027415568 / 1.5406 = 0.00178 and the size about 562 at every reflection.
  // Below the limit 99999 is printed as a marker and not summed.
  if (beta_size >= 1.0e-5f) {
    size = 1.0f / beta_size;
    sums.size += size;
    sums.size_sq += size * size;
  } else {
    no_size = 1;
  }
  if (beta_strain >= 1.0e-5f) {
    // The angle cancels here too, since d = lambda / (2 sin(theta)). U = 0.01 alone gives a strain
    // of about 4.64 in the printed units of 1e-4.
    strain = 0.5f * beta_strain * d * 10000.0f;
    sums.strain += strain;
    sums.strain_sq += strain * strain;
  } else {
    no_strain = 1;
  }
  // Scaled only for printing, after size and strain have been taken from the unscaled breadths.
  betaG *= 1000.0f;
  betaL *= 1000.0f;
  beta *= 1000.0f;
  betaVo *= 1000.0f;
  beta_TCH *= 1000.0f;

  for (const float v : {s, HGo, HGi, HLo, HLi, betaG, betaL, beta, betaVo}) out << Write_F(v, 10, 4);
  out << Write_F(size, 10, 2) << Write_F(strain, 10, 4);
  // Both forms fill 18 characters, so the columns after the indices stay in place under the
  // heading.
  if (satellite) {
    for (const float v : h) out << Write_F(v, 6, 2);
  } else {
    out << Write_I(code.h, 6) << Write_I(code.k, 6) << Write_I(code.l, 6);
  }
  out << "  " << Write_F(w.REFS(R, model::Refs_Column::Position, P), 8, 4) << Write_F(HpVo, 8, 4) << Write_F(eta_o, 8, 4)
      << Write_F(icalc, 10, 2) << Write_F(iobs, 10, 2) << Write_F(beta_TCH, 10, 4) << '\n';
}

void Write_Mic_Averages(const Micro_Sums& sums, int n_size, int n_strain, std::ostream& out) {
  // The spread is the root of the mean square minus the squared mean. Sizes 100 and 300 give a
  // mean of 200 and sqrt(50000 - 40000) = 100. For equal values rounding can make the difference
  // slightly negative, which abs keeps out of the root. n must be at least 1, as both callers
  // check first.
  auto average = [](float sum, float sum_sq, int n, float& mean, float& spread) {
    mean = sum / static_cast<float>(n);
    spread = std::sqrt(std::abs(sum_sq / static_cast<float>(n) - mean * mean));
  };
  float mean, spread;
  if (n_size < 1) {
    out << "\n  Average apparent size cannot be calculated (no size broadening)! \n"
        << "  Possible reasons: (1) The broadening of reflections is resolution limited\n"
        << "                    (2) No size parameter has been refined\n"
        << "                    (3) The resolution function is not properly given\n";
  } else {
    average(sums.size, sums.size_sq, n_size, mean, spread);
    out << "\n  Average apparent size   and standard deviation (anisotropy): " << Write_F(mean, 9, 2)
        << " (" << Write_F(spread, 9, 2) << ")\n";
  }
  // Size and strain are judged separately, because a phase can have one kind of broadening without
  // the other.
  if (n_strain < 1) {
    out << "\n  Average apparent strain cannot be calculated! \n"
        << "  Possible reasons: (1) The broadening of reflections is resolution limited\n"
        << "                    (2) No strain parameter has been refined\n"
        << "                    (3) The resolution function is not properly given\n";
  } else {
    average(sums.strain, sums.strain_sq, n_strain, mean, spread);
    out << "  Average maximum strain and standard deviation (anisotropy): " << Write_F(mean, 9, 4)
        << " (" << Write_F(spread, 9, 4) << ")\n";
  }
}

}  // namespace engine::profile
