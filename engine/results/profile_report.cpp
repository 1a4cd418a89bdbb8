// The report of the profile parameters of a phase in a pattern after a
// cycle: the section header, the overall block (scale, shape, temperature
// factor, widths, cell, preferred orientation, asymmetry, X and Y, strain,
// size, split pseudo-Voigt and time-of-flight lines, further shape
// parameters), the propagation vectors and the cell with their deviations,
// in the listing (value, shift, deviation), the summary (value, deviation)
// and the .rpa file (keyword records).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "engine/structure_factors/magnetic_kernel.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;
using orbelin::text::Write_I;
using run::Run_Context;

namespace {

// The pieces of the overall block: scale and shape, temperature factor,
// widths, cell, orientation, asymmetry, X and Y, strain, size.
const char* const listing_cw[] = {
    "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/",
    "' => Overall tem. factor: ',3f10.6/",
    "' => Halfwidth parameters: ',/,3(5X,3F10.6,/),",
    "' => Cell parameters: ',/,6(4x,3F11.6,/),",
    "' => Preferred orientation: ',/,2(5X,3F10.6,/),",
    "' => Asymmetry parameters: ',/,4(5X,3F10.6,/),",
    "' => X and Y parameters: ',/,2(5X,3F10.6,/),",
    "' => Strain parameters: ',/,3(5x,3F10.6,/),",
    "' => Size   parameters (G,L): ',2(/5x,3F10.6) )"};
// Serves the same value list as listing_cw, so each piece must hold the same number of fields in
// the same order: 6, 3, 9, 18, 6, 12, 6, 9 and 6, which is 75 in all. Only the labels and the
// widths of the fields may differ between the two tables.
const char* const listing_tof[] = {
    "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F10.6/",
    "' => Overall tem. factor: ',3f10.6/",
    "' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F14.6,/),",
    "' => Cell parameters: ',/,6(4x,3F11.6,/),",
    "' => Preferred orientation: ',/,2(5X,3F10.6,/),",
    "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F10.6,/),",
    "' => Xtof and Ytof parameters: ',/,2(5X,3F10.6,/),",
    "' => Strain parameters s2,s1,s0: ',/,3(5X,3F10.6,/),",
    "' => Size   parameters z1,z0: ',2(/5X,3F10.6) )"};
// Two numbers per parameter here, value and deviation, so the pieces hold 38 fields. The fourth
// piece is empty because summary_cell_and_vectors writes the cell itself; it keeps its place so
// that the strain piece has the same index in all four tables.
const char* const summary_cw[] = {
    "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,",
    "' => Overall tem. factor  : ',2F10.5/,",
    "' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),",
    "",
    "' => Preferred orientation: ',2F10.5/27X,2F10.5/,",
    "' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),",
    "' => X and y parameters   : ',2F10.5/27X,2F10.5/,",
    "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),",
    "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)"};
// Field counts follow summary_cw piece by piece, since summary_overall fills either table from one
// list. The width lines use F14.5 instead of F10.5.
const char* const summary_tof[] = {
    "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,",
    "' => Overall tem. factor  : ',2F10.5/,",
    "' => T.O.F. FWHM sig-2,1,0: ',2F14.5/2(27X,2F14.5,/),",
    "",
    "' => Preferred orientation: ',2F10.5/27X,2F10.5/,",
    "' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),",
    "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,",
    "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),",
    "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)"};
// Index, from 0, of the strain piece in each of the four tables. A piece added or removed before
// it must move this number too, or format_of would drop the wrong lines.
constexpr std::size_t strain_piece = 7;

// One format for both kinds of wavelength scale. The records up to XYPA take 2 + 2 + 2 + 6 + 4 + 8
// + 4 = 28 numbers, then STRA takes 6 and SIZE 4, which makes 38 with strain.
const char* const rpa_block =
    "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
    "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)";

// The format without the strain piece.
std::string format_of(const char* const (&pieces)[9], bool strain) {
  // The first piece opens the parenthesis of the format and the last one closes it, so those two
  // must stay. The strain piece ends in a comma like its neighbours, so leaving it out still gives
  // a well-formed list.
  std::string f;
  for (std::size_t i = 0; i < 9; ++i)
    if (strain || i != strain_piece) f += pieces[i];
  return f;
}

// Collects numbers for the format tables: current values from the model record, shifts and
// deviations from the cycle's results. It holds references only and must not outlive the run
// context.
struct Report {
  Run_Context& rc;
  const model::Phase_Pattern_Record& pp;
  const Cycle_Results_State& st;

  float value(model::Phase_Slot k) const { return pp.value(k); }
  // Slot numbers start at 1 and index the array directly, entry 0 being unused. Profile_Shifts
  // sizes the arrays to MPAR + 1 and its slots() fills them, so it has to run for the phase before
  // a report reads them.
  float shift(model::Phase_Slot k) const { return st.Slot_Shift[static_cast<std::size_t>(model::Slot_Number(k))]; }
  float sigma(model::Phase_Slot k) const { return st.Slot_Sigma[static_cast<std::size_t>(model::Slot_Number(k))]; }
  // Appends value, shift and deviation for each slot in the order given. The formats know nothing
  // of names, so the order of the slots in the call is what puts a number beside its label.
  void triples(std::vector<Edit_Value>& v, std::initializer_list<model::Phase_Slot> slots) const {
    for (const model::Phase_Slot k : slots) {
      v.emplace_back(value(k));
      v.emplace_back(shift(k));
      v.emplace_back(sigma(k));
    }
  }
  // The counterpart of triples for the summary and .rpa formats, which have no column for the
  // shift.
  void pairs(std::vector<Edit_Value>& v, std::initializer_list<model::Phase_Slot> slots) const {
    for (const model::Phase_Slot k : slots) {
      v.emplace_back(value(k));
      v.emplace_back(sigma(k));
    }
  }
  // The cell comes from st.Cell and st.Cell_Sigma, not from its slots, because the slots hold the
  // refined metric and Profile_Shifts::cell derives the lengths and angles from it. The shifts can
  // be read from Slot_Shift since cell() has by then overwritten those six entries with
  // differences of the cell itself.
  void cell_triples(std::vector<Edit_Value>& v) const {
    for (std::size_t i = 0; i < 6; ++i) {
      v.emplace_back(st.Cell[i]);
      v.emplace_back(shift(model::Phase_Slot::Cell_A + static_cast<int>(i)));
      v.emplace_back(st.Cell_Sigma[i]);
    }
  }
};

// A label in its 50-character field (blanks after it).
std::string field50(const std::string& text) {
  // Longer text is cut at 50 characters and shorter text padded: " -> K equivalent to -K " has 23,
  // so 27 blanks follow. An empty label gives 50 blanks.
  std::string s = text.substr(0, 50);
  s.resize(50, ' ');
  return s;
}

void put(std::fstream* f, const std::string& text) {
  // A null stream means that the output was not asked for or is not open, and the text is dropped.
  // The line end is added here, so callers pass text without a final one.
  if (f) *f << text << '\n';
}

// Integrated intensities: the slots of the scale factors 1..24 (the domain
// fractions 1..23 are the same slots after the first).
constexpr int scale_slots[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

// Reads the same sources as Report, but by plain slot number, for the slots taken from scale_slots
// or from a run of numbers such as 13 to 19.
struct Slot_Values {
  const model::Phase_Pattern_Record& pp;
  const Cycle_Results_State& st;
  float value(int k) const { return pp.slot_at(k).value; }
  float shift(int k) const { return st.Slot_Shift[static_cast<std::size_t>(k)]; }
  float sigma(int k) const { return st.Slot_Sigma[static_cast<std::size_t>(k)]; }
  // "     " and value, shift, deviation (listing) or value, deviation.
  std::string line(int k, bool with_shift, int w = 16, int d = 6, int indent = 5) const {
    // The defaults give the listing's layout of five blanks and F16.6. The summary passes 10, 5
    // and an indent of 27 to line up with the 27X of its format tables.
    return std::string(static_cast<std::size_t>(indent), ' ') + Field_F(value(k), w, d) +
           (with_shift ? Field_F(shift(k), w, d) : std::string()) + Field_F(sigma(k), w, d) + '\n';
  }
};

// The scale factors, domain fractions, extinction and Lambda/2 parameters of
// an integrated-intensity phase, in the listing (value, shift, deviation) or
// the summary (value, deviation).
std::string integrated_block(const Slot_Values& v, int domains, int nscale, bool laue, bool listing) {
  std::string r;
  if (!listing) r += "\n ==> OVERALL PARAMETERS:\n\n\n";
  static const char* const scale_heads[] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                            " => Scale factors (13:18): ", " => Scale factors (19:24): "};
  // Without domains each slot is a scale factor of its own, and with them slot 1 is the one scale
  // and the following slots are fractions.
  if (domains <= 0) {
    for (int g = 0; g < 4; ++g) {
      // The first group is written whatever nscale is, and a later one only when nscale reaches
      // into it. With nscale = 6 the loop stops after 1:6; with 7 it also writes 7:12, all six
      // lines of it, including those beyond the seventh factor.
      if (g > 0 && nscale <= 6 * g) break;
      r += std::string("\n") + scale_heads[g] + '\n';
      for (int i = 6 * g; i < 6 * g + 6; ++i) r += v.line(scale_slots[i], listing);
      r += '\n';
    }
  } else {
    // d_N = 1 - the others, with the deviations added in quadrature.
    const int N = std::min(domains, 24);
    // Entries 0 to N - 2 are the fractions that have slots, and entry N - 1 is the derived one.
    // With a single domain the loop below does nothing, and the fraction comes out as 1 with
    // deviation 0.
    std::vector<float> d(static_cast<std::size_t>(N)), s(static_cast<std::size_t>(N));
    float sum = 0.0f, var = 0.0f;
    for (int i = 1; i < N; ++i) {
      d[static_cast<std::size_t>(i - 1)] = v.value(scale_slots[i]);
      s[static_cast<std::size_t>(i - 1)] = v.sigma(scale_slots[i]);
      sum += d[static_cast<std::size_t>(i - 1)];
      var += s[static_cast<std::size_t>(i - 1)] * s[static_cast<std::size_t>(i - 1)];
    }
    // For N = 3 with fractions 0.2 and 0.3 and deviations 0.03 and 0.04, the last fraction is 0.5
    // and its deviation sqrt(0.0009 + 0.0016) = 0.05. The sum takes the deviations as
    // uncorrelated, and a fraction that is not refined adds 0 to it.
    d[static_cast<std::size_t>(N - 1)] = 1.0f - sum;
    s[static_cast<std::size_t>(N - 1)] = std::sqrt(var);
    if (listing) {
      r += "\n => Scale factor : " + Field_F(v.value(1), 16, 6) + Field_F(v.shift(1), 16, 6) +
           Field_F(v.sigma(1), 16, 6) + "\n\n";
      static const char* const heads[] = {" => Domain Fractions ( 1: 5): ", " => Domain Fractions ( 6:11): ",
                                          " => Domain Fractions (12:17): ", " => Domain Fractions (18:23): "};
      // Groups of fractions with slots, of which there are N - 1, so a group is needed only when N
      // is greater than its entry in above. N = 6 has five such fractions and stops after 1:5; N =
      // 7 has six and goes on to 6:11. The last index, 23, is the end of scale_slots.
      static const int from[] = {1, 6, 12, 18}, to[] = {5, 11, 17, 23}, above[] = {0, 6, 12, 18};
      for (int g = 0; g < 4; ++g) {
        if (N <= above[g]) break;
        r += std::string("\n") + heads[g] + '\n';
        for (int i = from[g]; i <= to[g]; ++i) r += v.line(scale_slots[i], true);
        r += '\n';
      }
      // The derived fraction has no slot and therefore no shift, so even the listing shows only
      // its value and deviation.
      r += " => Domain Fraction  ( " + orbelin::text::Write_I(N, 2) + "): " +
           Field_F(d[static_cast<std::size_t>(N - 1)], 16, 6) + Field_F(s[static_cast<std::size_t>(N - 1)], 16, 6) +
           "\n\n";
    } else {
      r += "\n => Scale factor           : " + Field_F(v.value(1), 16, 6) + Field_F(v.sigma(1), 16, 6) + "\n\n";
      // The summary writes exactly N lines from d and s, the derived fraction last, where the
      // listing writes whole groups of slots.
      for (int i = 1; i <= N; ++i)
        r += " => Domain fraction ( " + orbelin::text::Write_I(i, 2) + "):  " +
             Field_F(d[static_cast<std::size_t>(i - 1)], 16, 6) + Field_F(s[static_cast<std::size_t>(i - 1)], 16, 6) +
             '\n';
    }
  }
  r += std::string("\n") + (listing ? " => Extinction Parameters: " : " => Extinction parameters: ") + '\n';
  // Slots 13 to 19 are the extinction parameters in both branches above; scale_slots passes over
  // them, and over slot 35, which is written below.
  for (int k = 13; k <= 19; ++k) r += v.line(k, listing);
  r += '\n';
  if (listing && !laue)
    r += "\n => Lambda/2 param: \n" + std::string(6, ' ') + Field_F(v.value(35), 16, 6) + Field_F(v.shift(35), 16, 6) +
         Field_F(v.sigma(35), 16, 6) + '\n';
  return r;
}

// The report of one phase in one pattern: the listing (7), the summary (8)
// and the .rpa file (2), each when it is asked for and open.
struct Report_Writer {
  using S = model::Phase_Slot;
  // Members are initialised in the order declared here, whatever the order of the constructor's
  // list. The four references must stay ahead of r, sv, the flags and nvk, which are built from
  // them.
  const model::Pattern_Record& pat;
  const model::Phase_Record& ph;
  const model::Phase_Pattern_Record& pp;
  const Cycle_Results_State& st;
  const Report r;
  const Slot_Values sv;
  const bool tof, scales, strain;
  std::fstream* const out;
  std::fstream* const sum;
  std::fstream* const rpa;
  const int nvk;
  const bool blank_label;

  // The flags decide which streams are fetched, and a null pointer then stands for an output that
  // is not wanted. The .rpa stream is fetched only together with the summary and when Rpa is above
  // 0. The limit on nvk is the one that Profile_Shifts::propagation_vectors uses, so each vector
  // reported has had its shift and deviation set.
  Report_Writer(Run_Context& rc, int pattern, int phase, bool listing, bool summary)
      : pat(rc.Model.pattern(pattern)), ph(rc.Model.phase(phase)), pp(rc.Model.phase_pattern(phase, pattern)),
        st(Cycle_Results(rc)), r{rc, pp, st}, sv{pp, st}, tof(pat.Uni == model::uni::Time_Of_Flight), scales(std::abs(pp.Irf) == model::irf::Integrated),
        strain(ph.Str == model::str::Models), out(listing ? run::Channel_Stream(rc, run::Listing_Channel) : nullptr),
        sum(summary ? run::Channel_Stream(rc, run::Summary_Channel) : nullptr),
        rpa(summary && rc.Model.Rpa > 0 ? run::Channel_Stream(rc, run::Rpa_Channel) : nullptr),
        nvk(std::min<int>(ph.Nvk, static_cast<int>(std::min<std::size_t>(ph.Vectors.size(), 24)))),
        blank_label(std::abs(ph.Jbt) == model::jbt::Cone) {}

  // Listing: the overall block (value, shift, deviation), the widths of
  // Lambda(2), the further shape or absorption parameters, or the block of
  // an integrated-intensity phase.
  void listing_overall() const {
    // Writes through out without testing it, so it may be called only when the listing is open.
    // The profile block is left out only for an integrated phase with strain models; one without
    // them gets this block and the integrated one after it.
    if (!(strain && scales)) {
      std::vector<Edit_Value> v;
      // The order has to follow the pieces of the format: 18 numbers up to the widths, 18 for the
      // cell, 24 from preferred orientation to X and Y, 9 for strain when its piece is kept, and 6
      // for size. That is 75 with strain and 66 without.
      r.triples(v, {S::Scale, S::Shape1, S::Bov, S::U, S::V, S::W});
      r.cell_triples(v);
      r.triples(v, {S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::X, S::Y});
      if (strain) r.triples(v, {S::Str1, S::Str2, S::Str3});
      r.triples(v, {S::GauSiz, S::LorSiz});
      put(out, Listing_Formatted(format_of(tof ? listing_tof : listing_cw, strain), v));
      if (strain) {
        if (pp.Npr == model::npr::Split_Pseudo_Voigt) {
          std::vector<Edit_Value> e;
          r.triples(e, {S::Ur, S::Vr, S::Wr, S::Etar0, S::Xr});
          put(out, Listing_Formatted("(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F10.6))", e));
        }
        if (tof) {
          std::vector<Edit_Value> f;
          r.triples(f, {S::Gam2, S::Gam1, S::Gam0, S::LStr});
          put(out, Listing_Formatted("(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F14.6,/),"
                                   "' => STRAIN PARAMETER  LSTR : ',/,(5X,3F10.6,/) )",
                                   f));
        }
      }
    }
    if (!scales && pat.Ratio_Negative) {
      *out << " => U,V,W for Lambda(2): \n";
      for (int k = 43; k <= 45; ++k) *out << sv.line(k, true, 8, 5);
    }
    // The same profile functions lead to two different lines: S_L and D_L as shape parameters, or,
    // in a time-of-flight pattern, slots 41 and 42 as absorption parameters.
    if (!scales && (pp.Npr == model::npr::Tripled_Pseudo_Voigt || pp.Npr >= model::npr::TCH_Pseudo_Voigt) && !tof) {
      std::vector<Edit_Value> v{std::string_view(pp.Npr == model::npr::TCH_Pseudo_Voigt ? " => Further shape parameters (S_L and D_L): "
                                                             : " => Further shape parameters : ")};
      r.triples(v, {S::S_L, S::D_L});
      put(out, Listing_Formatted("(A,2(/,5X,3F10.6))", v));
    } else if (!scales && (pp.Npr == model::npr::Tripled_Pseudo_Voigt || pp.Npr >= model::npr::TCH_Pseudo_Voigt) && tof) {
      *out << " => Absorption parameters: \n" << sv.line(41, true, 10, 6) << sv.line(42, true, 10, 6);
    }
    if (scales) *out << integrated_block(sv, ph.N_Domains, pp.Num_ScaleFact, pat.Uni == model::uni::Laue, true);
  }

  // Listing: the propagation vectors with their shifts and deviations (of
  // a pair k, -k equivalent only the first half).
  void listing_vectors() const {
    // The column heads wait for the first vector that is really written, so that they never stand
    // over an empty table.
    bool header = false;
    for (int j = 1; j <= nvk; ++j) {
      const bool equivalent = structure_factors::K_Equiv_MinusK(ph, j);
      // With four vectors, numbers 3 and 4 are passed over when equivalent to their negatives,
      // while a non-equivalent one is written whatever its number.
      if (j > nvk / 2 && equivalent) continue;
      if (!header) {
        put(out, Listing_Formatted("(/,35X,A)", {std::string_view("Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz")}));
        header = true;
      }
      const std::string label = field50(blank_label  ? ""
                                        : equivalent ? " -> K equivalent to -K "
                                                     : " -> K non-equivalent to -K (1/2 * Fourier_C)");
      const auto J = static_cast<std::size_t>(j - 1);
      std::vector<Edit_Value> v{std::string_view(" => Propagation Vector"), j, std::string_view(" [K]=")};
      // Each component gives value, shift and deviation side by side, to match the heads Kx, dKx,
      // sKx; the nine numbers fill the 3(3F8.4,1X) of the format.
      for (std::size_t c = 0; c < 3; ++c) {
        v.emplace_back(ph.Vectors[J].K[c]);
        v.emplace_back(st.Kvec_Shift[J][c]);
        v.emplace_back(st.Kvec_Sigma[J][c]);
      }
      // A view into the local string label, which must therefore live until Listing_Formatted has
      // returned.
      v.emplace_back(std::string_view(label));
      put(out, Listing_Formatted("(A,I3,A,3(3F8.4,1X),A)", v));
    }
  }

  // Summary and .rpa: the cell and the propagation vectors.
  void summary_cell_and_vectors() const {
    std::string cell = "\n => Cell parameters      :\n";
    for (std::size_t i = 0; i < 6; ++i)
      cell += std::string(27, ' ') + Field_F(st.Cell[i], 10, 5) +
              Field_F(st.Cell_Sigma[i], 10, 5) + '\n';
    *sum << cell << " \n";
    // Two records with the six numbers in the same order, first the cell and then its deviations,
    // followed by the number of propagation vectors. NNVK is written before the return below, so a
    // phase without vectors still has its record, with 0.
    if (rpa) {
      std::vector<Edit_Value> c{std::string_view("CELL ")}, s{std::string_view("SIGM ")};
      for (std::size_t i = 0; i < 6; ++i) {
        c.emplace_back(st.Cell[i]);
        s.emplace_back(st.Cell_Sigma[i]);
      }
      put(rpa, Write_Formatted("(A,6F10.5)", c));
      put(rpa, Write_Formatted("(A,6F10.5)", s));
      put(rpa, Write_Formatted("(A,I5)", {std::string_view("NNVK "), ph.Nvk}));
    }
    if (ph.Nvk == 0) return;
    *sum << "\n => Propagation vectors [K]:\n\n";
    // Unlike listing_vectors, this goes through all nvk vectors, the equivalent ones of the second
    // half included.
    for (int j = 1; j <= nvk; ++j) {
      const auto J = static_cast<std::size_t>(j - 1);
      const std::string label = field50(blank_label                             ? ""
                                        : structure_factors::K_Equiv_MinusK(ph, j) ? " K equivalent to -K "
                                                                                   : "K non-equivalent to -K (1/2 * Fourier_C)");
      const auto& K = ph.Vectors[J].K;
      const auto& Ks = st.Kvec_Sigma[J];
      // The label stands between the values and the deviations because the format puts it at the
      // end of the first line and the deviations on the next.
      put(sum, Listing_Formatted("(I5,3F10.5,' ->',A,/,5X,3F10.5)",
                               {j, K[0], K[1], K[2], std::string_view(label), Ks[0], Ks[1], Ks[2]}));
      if (rpa)
        put(rpa, Write_Formatted("(A,I2,3F10.5,/,A,3F10.5)",
                                 {std::string_view("VECK"), j, K[0], K[1], K[2], std::string_view("SIGM "),
                                  Ks[0], Ks[1], Ks[2]}));
    }
    *sum << " \n";
  }

  // Summary and .rpa: the overall block (value, deviation), the widths of
  // Lambda(2) and the further shape or absorption parameters.
  void summary_overall() const {
    std::vector<Edit_Value> v;
    // Fourteen pairs without the cell, to match the empty piece of the summary tables. With 6
    // numbers for strain and 4 for size the list has 38 entries, and 32 when the strain piece is
    // left out.
    r.pairs(v, {S::Scale, S::Shape1, S::Bov, S::U, S::V, S::W, S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::X, S::Y});
    if (strain) r.pairs(v, {S::Str1, S::Str2, S::Str3});
    r.pairs(v, {S::GauSiz, S::LorSiz});
    put(sum, Listing_Formatted(format_of(tof ? summary_tof : summary_cw, strain), v));
    if (strain) {
      if (pp.Npr == model::npr::Split_Pseudo_Voigt) {
        std::vector<Edit_Value> e;
        r.pairs(e, {S::Ur, S::Vr, S::Wr, S::Etar0, S::Xr});
        put(sum, Listing_Formatted("(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", e));
      }
      if (tof) {
        std::vector<Edit_Value> f;
        r.pairs(f, {S::Gam2, S::Gam1, S::Gam0, S::LStr});
        put(sum, Listing_Formatted("(/' => T.O.F. FWHM gam-2,1,0: ',2F14.5/2(27X,2F14.5/),"
                                 "' => Strain parameter LSTR: ',2F10.5 )",
                                 f));
      }
    }
    if (rpa) {
      std::vector<Edit_Value> p;
      // Up to XYPA without strain: the format then stops at its STRA text.
      r.pairs(p, {S::Scale, S::Shape1, S::Bov, S::U, S::V, S::W, S::Pref1, S::Pref2, S::Asy1, S::Asy2, S::Asy3, S::Asy4, S::X, S::Y});
      // Sizes go in only along with the strain values. Fields are filled by position and this
      // format cannot drop a piece, so sizes given alone would appear under STRA.
      if (strain) r.pairs(p, {S::Str1, S::Str2, S::Str3, S::GauSiz, S::LorSiz});
      put(rpa, Write_Formatted(rpa_block, p));
    }
    // No test for integrated intensities is needed here or below, as there is in listing_overall:
    // Write_Profile_Report returns before this method for such a phase.
    if (pat.Ratio_Negative) {
      *sum << " => U,V,W for Lambda(2)  : \n";
      for (int k = 43; k <= 45; ++k) *sum << sv.line(k, false, 10, 5, 27);
      *sum << "\n\n";
    }
    if ((pp.Npr == model::npr::Tripled_Pseudo_Voigt || pp.Npr >= model::npr::TCH_Pseudo_Voigt) && !tof) {
      std::vector<Edit_Value> a{std::string_view(" => Add. shape parameters: ")};
      r.pairs(a, {S::S_L, S::D_L});
      put(sum, Listing_Formatted("(/,A,/,2(27X,2F10.5,/),/)", a));
    } else if ((pp.Npr == model::npr::Tripled_Pseudo_Voigt || pp.Npr >= model::npr::TCH_Pseudo_Voigt) && tof) {
      *sum << "\n => Absorption parameters: \n" << sv.line(41, false, 10, 5, 27) << sv.line(42, false, 10, 5, 27)
           << "\n\n";
    }
  }
};

}  // namespace

// Kept apart from the report so that other lines can come between the two: Write_Profile_Results
// calls it before the range checks and the report only after the cell is worked out. Each stream
// is looked up here again, and one that is not open is passed over.
void Write_Profile_Header(Run_Context& rc, int pattern, int phase, bool listing, bool summary) {
  const model::Phase_Pattern_Record& pp = rc.Model.phase_pattern(phase, pattern);
  const std::string line = std::string("\n") +
                           (pp.Irf == model::irf::Integrated ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#"
                                        : " ==> PROFILE PARAMETERS FOR PATTERN#") +
                           Write_I(pattern, 3) + '\n';
  if (listing)
    if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) *out << line;
  if (summary)
    if (std::fstream* sum = run::Channel_Stream(rc, run::Summary_Channel)) *sum << line;
}

// Only reads the model and the cycle's results, so the slots, propagation vectors and cell must
// already carry this cycle's shifts when it is called; otherwise the values and the shifts beside
// them would belong to different cycles.
void Write_Profile_Report(Run_Context& rc, int pattern, int phase, bool listing, bool summary) {
  const Report_Writer w(rc, pattern, phase, listing, summary);
  if (w.out) {
    w.listing_overall();
    w.listing_vectors();
  }
  // The .rpa records are written by the summary methods, so without an open summary none are
  // written either.
  if (!w.sum) return;
  // An integrated phase ends with its own block: its cell and vectors are not in the summary, and
  // it adds nothing to the .rpa file.
  if (w.scales) {
    *w.sum << integrated_block(w.sv, w.ph.N_Domains, w.pp.Num_ScaleFact, w.pat.Uni == model::uni::Laue, false);
    return;
  }
  // This order also sets that of the .rpa file, where CELL, SIGM, NNVK and the vectors come before
  // the records from SCAL on.
  w.summary_cell_and_vectors();
  w.summary_overall();
}

}  // namespace engine::results
