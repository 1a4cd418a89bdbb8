// The sections of the profile results after the overall block: the
// phase-dependent and hkl-dependent peak shifts, the multi-axial preferred
// orientation (with its repairs), the additional strain, the size models,
// the S_HKL, generalized and spherical-harmonics strain, the Lorentzian
// strain mixing and the special reflections.  The listing gets value, shift
// and deviation of each slot, the summary value and deviation, the .rpa file
// the records of the generalized strain and size.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/refine/param_names.h"
#include "engine/results/bounded_shifts.h"
#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Edit_Value;
using orbelin::text::Write_Formatted;
using run::Run_Context;

namespace {

// A null stream means that output was not asked for, so callers may pass `out`, `sum` or `rpa`
// unchecked. The text is still formatted before the test. Code that writes with `*out` or `*sum`
// directly must check the pointer itself.
void put(std::fstream* f, const std::string& text) {
  if (f) *f << text << '\n';
}

// The context of one report for one phase in one pattern, built on the stack by
// Write_Profile_Sections. It holds references into the run context and the model, so it must not
// outlive them, and a value changed through `pp` is seen at once by value(). Apart from
// multi_axial, the methods only read and print.
struct Sections {
  Run_Context& rc;
  const int pattern, phase;
  model::PCR_Model& m;
  const model::Pattern_Record& pat;
  const model::Phase_Record& ph;
  model::Phase_Pattern_Record& pp;
  Cycle_Results_State& st;
  std::fstream* out;
  std::fstream* sum;
  std::fstream* rpa;

  // The members are initialised in the order they are declared: `m` must stay ahead of `pat`,
  // `ph`, `pp` and `rpa`, whose initialisers use it. The .rpa stream is opened only with the
  // summary and a positive m.Rpa, so a listing alone leaves no records there.
  Sections(Run_Context& rc_, int pattern_, int phase_, bool listing, bool summary)
      : rc(rc_), pattern(pattern_), phase(phase_), m(rc_.Model), pat(m.pattern(pattern_)), ph(m.phase(phase_)),
        pp(m.phase_pattern(phase_, pattern_)), st(Cycle_Results(rc_)),
        out(listing ? run::Channel_Stream(rc_, run::Listing_Channel) : nullptr), sum(summary ? run::Channel_Stream(rc_, run::Summary_Channel) : nullptr),
        rpa(summary && m.Rpa > 0 ? run::Channel_Stream(rc_, run::Rpa_Channel) : nullptr) {}

  // `k` is the absolute slot number within the phase-pattern record, the same number that indexes
  // Slot_Shift and Slot_Sigma in the cycle results.
  float value(int k) const { return pp.slot_at(k).value; }
  // The shift table may be shorter than the slot numbers asked for; a slot beyond its end counts
  // as not shifted and prints 0. sigma() follows the same rule.
  float shift(int k) const {
    return static_cast<std::size_t>(k) < st.Slot_Shift.size() ? st.Slot_Shift[static_cast<std::size_t>(k)] : 0.0f;
  }
  float sigma(int k) const {
    return static_cast<std::size_t>(k) < st.Slot_Sigma.size() ? st.Slot_Sigma[static_cast<std::size_t>(k)] : 0.0f;
  }
  // Value, shift, deviation (listing) or value, deviation of slots from..to.
  std::vector<Edit_Value> triples(int from, int to, std::vector<Edit_Value> v = {}) const {
    // Both ends are included, so 38..40 gives nine numbers. `v` may arrive with leading labels or
    // indices, which stay in front; this lets one format print a heading and its numbers together.
    for (int k = from; k <= to; ++k) {
      v.emplace_back(value(k));
      v.emplace_back(shift(k));
      v.emplace_back(sigma(k));
    }
    return v;
  }
  std::vector<Edit_Value> pairs(int from, int to, std::vector<Edit_Value> v = {}) const {
    for (int k = from; k <= to; ++k) {
      v.emplace_back(value(k));
      v.emplace_back(sigma(k));
    }
    return v;
  }
  // The values of slots from..to, then their deviations.
  std::vector<Edit_Value> values_then_sigmas(int from, int to) const {
    // This order suits formats such as (5F10.5,/,5F10.5), where the slash starts the line of
    // deviations. The count before the slash must equal the number of slots, or values and
    // deviations run into each other's line.
    std::vector<Edit_Value> v;
    for (int k = from; k <= to; ++k) v.emplace_back(value(k));
    for (int k = from; k <= to; ++k) v.emplace_back(sigma(k));
    return v;
  }
  // One blank, then value, shift and deviation of each slot in the edit
  // descriptor `f` and one blank.
  std::string slots_line(int from, int to, const std::string& f) const {
    // Slots 18..22 with F8.2 give the format (5(1X,3F8.2)): five groups of 25 characters, fifteen
    // numbers in all. `f` must be a bare descriptor without a repeat count, because the 3 is put
    // directly in front of it.
    return Write_Formatted("(" + std::to_string(to - from + 1) + "(1X,3" + f + "))", triples(from, to));
  }

  void phase_shifts();
  void multi_axial(const std::vector<float>& before);
  void hkl_shifts();
  void additional_strain();
  void size_models();
  void quadratic_size();
  void strain_models();
  void shkl_strain();
  void lorentzian_mixing();
  void generalized_size();
  void special_reflections();
};

void Sections::phase_shifts() {
  if (pp.Ph_Shift == 0) return;
  static const char* const labels[] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  put(out, Write_Formatted("(/,/,A)", {std::string_view(" =>  Phase-dependent shift parameters ")}));
  // The labels match slots 95, 96 and 97 by position, so their order must follow that of the
  // slots.
  for (int i = 0; i < 3; ++i) put(out, Write_Formatted("(A,3F14.6)", triples(95 + i, 95 + i, {std::string_view(labels[i])})));
  put(sum, Write_Formatted("(/,/,A)", {std::string_view(" =>  Phase-dependent shift parameters ")}));
  for (int i = 0; i < 3; ++i) put(sum, Write_Formatted("(A,2F14.6)", pairs(95 + i, 95 + i, {std::string_view(labels[i])})));
}

// The multi-axial March-Dollase model: a diverged ratio (out of 0..3) or
// fraction (out of 0..1) goes half-way from its value before this cycle to
// the bound it passed, its multiplier kept (the bounds of Profile_Bounds,
// bounded_shifts.h), the last fraction is one less the others as the cycle
// left them (a diverged one with its diverged value), and fractions that no
// longer add up are all reset to 1/n.  The table shows the values as the
// cycle left them.
void Sections::multi_axial(const std::vector<float>& before) {
  // The limit of five keeps the axes within slots 85..94; the phase-dependent shifts start at 95.
  const int n = std::clamp(pp.naxes, 0, 5);
  if (n == 0) return;
  struct Copy {
    float r, sr, f, sf;
  };
  // The copy is taken before any repair, because the table and the sum of the fractions below both
  // need the values as the cycle left them, while the slots themselves are changed.
  std::vector<Copy> c(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    // Ratio and fraction alternate: axis 1 has slots 85 and 86, axis 5 has 93 and 94.
    const int kr = 83 + 2 * i, kf = 84 + 2 * i;
    c[static_cast<std::size_t>(i - 1)] = {value(kr), sigma(kr), value(kf), sigma(kf)};
  }
  // Slots already repaired in this call. A slot can have more than one entry in the bounds list,
  // and without this record a second entry could move it again and report it twice.
  std::vector<int> met;
  for (const Place_Bound& b : Profile_Bounds(rc, pattern, phase)) {
    const int k = b.slot;
    // Profile_Bounds can also return bounds with other checks; only those marked Multi_Axial are
    // handled here.
    if (b.when != Bound_Check::Multi_Axial || std::find(met.begin(), met.end(), k) != met.end()) continue;
    model::Param_Slot& s = pp.slot_at(k);
    if (!Past_Bound(s.value, b)) continue;
    met.push_back(k);
    // If `before` does not reach this slot, the old value is rebuilt from the present value less
    // the shift: a value of 3.4 after a shift of 1.4 gives 2.0.
    const float old = static_cast<std::size_t>(k) < before.size() ? before[static_cast<std::size_t>(k)] : s.value - shift(k);
    const float asked = s.value;
    // A ratio that went from 2.0 to 3.4 passed the bound 3 and is set to 2.5, half-way from 2.0 to
    // 3. The shift stored next becomes 0.5 in place of 1.4, so value and shift still agree.
    s.value = Toward_Bound(old, b);
    // A slot whose number is 0 keeps its stored shift. The size test mirrors the one in shift(),
    // since the table may end before this slot.
    if (s.number != 0 && static_cast<std::size_t>(k) < st.Slot_Shift.size()) st.Slot_Shift[static_cast<std::size_t>(k)] = s.value - old;
    Record_Again(rc, s, s.value - old);
    const std::string said = Bound_Line(refine::Phase_Param_Name(rc.Model, phase, k, pattern), b, asked, old, s.value);
    run::Write_Msg(rc, said);
    // The listing channel is fetched here instead of using `out`, so a repair is reported even in
    // a call that asked for no listing.
    if (std::fstream* o = run::Channel_Stream(rc, run::Listing_Channel)) *o << said << '\n';
  }
  // The sum runs over the first n-1 axes of the copy, so the repairs made above do not enter it.
  // With one axis it is 0 and the only fraction becomes 1.
  float others = 0.0f;
  for (int i = 1; i < n; ++i) others += c[static_cast<std::size_t>(i - 1)].f;
  const float last = 1.0f - others;
  // The copy is updated too, so the table shows the derived fraction. The deviation beside it is
  // still the one stored for that slot.
  c[static_cast<std::size_t>(n - 1)].f = last;
  // This overwrites whatever the bounds loop left in the last fraction, so it has to come after
  // that loop.
  pp.slot(model::Phase_Slot::PO_Axes + (2 * n - 1)).value = last;
  // A negative rest means the other fractions add up to more than 1. With three axes and fractions
  // 0.7 and 0.6 the rest is -0.3, and all three slots are set to 1/3; with 0.5 and 0.3 it is 0.2
  // and nothing is reset.
  if (last < 0.0f) {
    const char* text = " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes";
    run::Write_Msg(rc, text);
    if (std::fstream* o = run::Channel_Stream(rc, run::Listing_Channel)) *o << text << '\n';
    for (int i = 1; i <= n; ++i) pp.slot(model::Phase_Slot::PO_Axes + (2 * i - 1)).value = 1.0f / static_cast<float>(n);
  }
  // The same table goes to both outputs. It streams to `*f` directly, hence its own null check.
  auto table = [&](std::fstream* f) {
    if (!f) return;
    *f << "\n\n =>  March-Dollase multi-axial model for preferred orientation \n";
    put(f, Write_Formatted("(A,I5)", {std::string_view("     Number of Preferred Orientation Directions: "), n}));
    if (pat.Nor == model::nor::March_Dollase_Numeric)
      put(f, Write_Formatted("(A,I5)", {std::string_view("     Number of Steps for Integration of cones around (hkl): "),
                                        pp.N_Int_steps}));
    *f << "     Pref-hkl         March-Dollase(r)          Fraction  \n";
    for (int i = 1; i <= n; ++i) {
      const auto I = static_cast<std::size_t>(i - 1);
      // An axis without a stored direction prints 0 0 0 instead of reading past the end of
      // PO_Axes.
      const std::array<float, 4> hkl = I < pp.PO_Axes.size() ? pp.PO_Axes[I].Hkl_Q : std::array<float, 4>{};
      put(f, Write_Formatted("(3F6.2,F12.4,F9.4,F12.4,F9.4)",
                             {hkl[0], hkl[1], hkl[2], c[I].r, c[I].sr, c[I].f, c[I].sf}));
    }
  };
  table(out);
  table(sum);
}

void Sections::hkl_shifts() {
  if (ph.Sol == 0) return;
  const int mods = ph.ModS;
  put(out, Write_Formatted("(/,/,A,/)", {std::string_view(" => Additional Shift Parameters")}));
  put(sum, Write_Formatted("(/,A,/)", {std::string_view(" => Additional Shift Parameters")}));
  // In this range the negated ModS is the number of conditions: -3 prints three lines with slots
  // 64, 65 and 66. The value -102 lies outside it and is handled by the switch further down.
  if (mods >= -10 && mods <= -2) {
    // The count is also held to the stored conditions, so a short list prints fewer lines instead
    // of being read past its end.
    const int n = std::min(-mods, static_cast<int>(ph.Shift_Conditions.size()));
    for (int i = 1; i <= n; ++i) {
      const auto& c = ph.Shift_Conditions[static_cast<std::size_t>(i - 1)].N;
      // The ten items must keep alternating number and text, because the format reads them as
      // 5(I3,A) before the slot's own numbers.
      const std::vector<Edit_Value> head{c[0], std::string_view("H + "), c[1], std::string_view("K + "),
                                         c[2], std::string_view("L = "), c[3], std::string_view("n +/- "),
                                         c[4], std::string_view("   Shift-param:")};
      put(out, Write_Formatted("(3X,5(I3,A),3F12.5)", triples(63 + i, 63 + i, head)));
      put(sum, Write_Formatted("(3X,5(I3,A),2F12.5)", pairs(63 + i, 63 + i, head)));
    }
  } else if (mods == 1 || mods == 2) {
    if (out) *out << "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma \n";
    put(out, Write_Formatted("(1X,5(3F8.4,1X))", triples(38, 40)));
    put(sum, Write_Formatted("(22X,A)", {std::string_view(" Shift1    Shift2    Shift3")}));
    // Only the listing gets these tables; for such a ModS the summary has just the title written
    // above.
    put(sum, Write_Formatted("(22X,3F10.5,/,22X,3F10.5)", values_then_sigmas(38, 40)));
  } else if (out) {
    // The quadratic (D2) and quartic (D4) forms by Laue class: each header
    // with the slots of its line.
    struct Line {
      // `count` must equal the number of names in `header`, since the columns printed under it
      // come from `count` alone.
      const char* header;
      int from, count;
      const char* f;
    };
    static const char* const d4_five =
        " =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ";
    std::vector<Line> lines;
    // The D2 terms always start at slot 64 and the D4 terms at 70, even when a class has fewer
    // than six D2 terms. Case 102 uses 64..67, then 70..74 and 75..78; slots 68 and 69 are
    // skipped. An unlisted ModS leaves `lines` empty, so only the title is printed.
    switch (mods) {
      case 101:
        // With F7.3 each of the six groups takes 22 characters, 132 in all; F8.4 would need 150.
        // Case 101 is the fullest: its D4 terms fill slots 70..84, right up to the first
        // multi-axial slot, 85.
        lines = {{" =>        D2_200              D2_020              D2_002              D2_011              D2_101              D2_110", 64, 6, "F7.3"},
                 {d4_five, 70, 5, "F8.4"},
                 {" =>        D4_022                   D4_211                   D4_121                   D4_112                     D4_310 ", 75, 5, "F8.4"},
                 {" =>        D4_301                   D4_130                   D4_103                   D4_013                     D4_031", 80, 5, "F8.4"}};
        break;
      case 102:
        lines = {{" =>        D2_200              D2_020              D2_002              D2_101", 64, 4, "F8.4"},
                 {d4_five, 70, 5, "F8.4"},
                 {" =>        D4_022                   D4_121                   D4_301                   D4_103", 75, 4, "F8.4"}};
        break;
      case -102:
        lines = {{" =>        D2_200              D2_020              D2_002              D2_110", 64, 4, "F8.4"},
                 {d4_five, 70, 5, "F8.4"},
                 {" =>        D4_022                   D4_112                   D4_310                   D4_130", 75, 4, "F8.4"}};
        break;
      case 103:
        lines = {{" =>        D2_200              D2_020              D2_002", 64, 3, "F8.4"},
                 {d4_five, 70, 5, "F8.4"},
                 {" =>        D4_022                 ", 75, 1, "F8.4"}};
        break;
      case 104:
      case 105:
        lines = {{" =>        D2_200              D2_002", 64, 2, "F8.4"},
                 {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", 70, 4, "F8.4"}};
        break;
      case 106:
      case 107:
        lines = {{" =>        D2_200              D2_002", 64, 2, "F8.4"},
                 {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", 70, 4, "F8.4"}};
        break;
      case 108:
      case 109:
      case 110:
      case 111:
      case 112:
        lines = {{" =>        D2_200              D2_002", 64, 2, "F8.4"},
                 {" =>        D4_400                   D4_004                   D4_112", 70, 3, "F8.4"}};
        break;
      case 113:
      case 114:
        lines = {{" =>        D2_200", 64, 1, "F8.4"}, {" =>        D4_400                   D4_220", 70, 2, "F8.4"}};
        break;
      default:
        break;
    }
    for (const Line& l : lines) {
      *out << l.header << '\n';
      // slots_line includes its last slot, hence the -1: from 70 with count 5 prints 70..74.
      put(out, slots_line(l.from, l.from + l.count - 1, l.f));
    }
  }
  put(out, Write_Formatted("(/,/)", {}));
}

void Sections::additional_strain() {
  // The test on Str matters because slots 21..25 also lie within the range strain_models() prints
  // as generalized, harmonic or S_HKL coefficients for other values of Str.
  if (ph.Strain_Model <= 8 || ph.Str != model::str::Models) return;
  put(out, Write_Formatted("(/,/,A,/,/)", {std::string_view(" => Additional strain parameters:")}));
  put(out, slots_line(21, 25, "F8.2"));
  put(out, Write_Formatted("(/,/)", {}));
  put(sum, Write_Formatted("(/,A,/)", {std::string_view(" => Additional strain parameters ==>")}));
  put(sum, Write_Formatted("(5F10.5,/,5F10.5)", values_then_sigmas(21, 25)));
}

void Sections::size_models() {
  const int s = ph.Size_Model;
  if (s >= -9 && s <= -2) {
    const char* header = " => Size-broadening parameters + hkl-conditions:";
    put(out, Write_Formatted("(/,A)", {std::string_view(header)}));
    put(sum, Write_Formatted("(/,A)", {std::string_view(header)}));
    // As with the shift conditions, the negated model number is the count: -4 prints slots 51..54,
    // and the largest case, -9, ends at slot 59.
    const int n = std::min(-s, static_cast<int>(ph.Size_Conditions.size()));
    for (int i = 1; i <= n; ++i) {
      const auto& r = ph.Size_Conditions[static_cast<std::size_t>(i - 1)].R;
      // These condition coefficients are printed as reals with F6.2, unlike the integer ones of
      // the shifts, so the two heads need different formats.
      const std::vector<Edit_Value> head{r[0], std::string_view(" H + "),  r[1], std::string_view(" K + "),
                                         r[2], std::string_view(" L = "),  r[3], std::string_view(" n +/- "),
                                         r[4], std::string_view("   Size-param:")};
      put(out, Write_Formatted("(3X,5(F6.2,A),3F12.5)", triples(50 + i, 50 + i, head)));
      put(sum, Write_Formatted("(3X,5(F6.2,A),2F12.5)", pairs(50 + i, 50 + i, head)));
    }
  } else if (s == 30) {
    quadratic_size();
  } else if (s >= 15) {
    const char* header = " => Spherical Harmonics coeff.(size):";
    put(out, Write_Formatted("(/,A)", {std::string_view(header)}));
    // Nine slots give 27 numbers, set out as three rows of three groups.
    put(out, Write_Formatted("(3(/,3(1X,3F14.6)))", triples(51, 59)));
    put(sum, Write_Formatted("(/,A)", {std::string_view(header)}));
    put(sum, Write_Formatted("(3(/,3(1X,2F11.5)))", pairs(51, 59)));
  }
}

void Sections::quadratic_size() {
  const char* header = " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl";
  if (out) {
    *out << '\n' << header << "\n\n";
    for (int from : {51, 54, 57}) put(out, Write_Formatted("(3(1X,3F14.6))", triples(from, from + 2)));
  }
  if (sum) {
    *sum << '\n' << header << "\n\n";
    for (int from : {51, 54, 57}) put(sum, Write_Formatted("(3(1X,2F11.5))", pairs(from, from + 2)));
  }
}

// Three layouts share the slots from 18 on, and Str with Strain_Model picks one: harmonics, the
// generalized form when Strain_Model is 0, or S_HKL when it is not. The return after the first two
// keeps the same slots from being printed again under other names.
void Sections::strain_models() {
  const bool harmonics = ph.Str == model::str::Spherical_Harmonics, general = (ph.Str == model::str::General_Strain || ph.Str == model::str::General_Size_Strain) && ph.Strain_Model == 0;
  if (harmonics || general) {
    const char* name = harmonics ? "Spherical harmonics" : "Generalized";
    const std::string f = harmonics ? "F12.6" : "F8.2";
    if (out) {
      *out << "\n\n => " << name << " strain parameters:\n\n\n";
      *out << slots_line(18, 22, f) << "\n\n\n\n" << slots_line(23, 27, f) << '\n';
    }
    // The summary format has one line of values and one of deviations, so the ten slots are
    // written in two halves, 18..22 and 23..27.
    const std::string g = harmonics ? "(5F12.6,/,5F12.6)" : "(5F10.5,/,5F10.5)";
    if (sum) {
      *sum << "\n => " << name << " strain parameters ==>\n\n";
      put(sum, Write_Formatted(g, values_then_sigmas(18, 22)));
      put(sum, Write_Formatted(g, values_then_sigmas(23, 27)));
      *sum << " \n";
    }
    // Harmonics leave no .rpa record. The generalized form leaves two GSTR and SIGM pairs, one for
    // each half of the slots.
    if (rpa && general)
      for (int from : {18, 23}) put(rpa, Write_Formatted("('GSTR ',5F10.5,/,'SIGM ',5F10.5)", values_then_sigmas(from, from + 4)));
    return;
  }
  // Strain_Model is not 0 here, because the 0 case returned above.
  if (ph.Str == model::str::General_Strain || ph.Str == model::str::General_Size_Strain) shkl_strain();
}

// The S_HKL strain of the Laue class given by the strain model: the names
// lines of the listing and the summary, and the size of each group.
void Sections::shkl_strain() {
  // Both name lines and `count` describe the same slots in the same order. Changing one count also
  // moves every later group, since the slots are taken one after another.
  struct Group {
    const char* listing;
    const char* summary;
    int count;
  };
  static const char* const l5 =
      " =>           S_400                      S_040                      S_004                      S_220                        S_202 ";
  static const char* const s5 = " =>    S_400       S_040       S_004       S_220       S_202 ";
  std::vector<Group> groups;
  // The groups of a class add up to its number of terms, from 2 for classes 13 and 14 to 15 for
  // class 1. Those 15 fill slots 18..32, just below slot 33, which holds the mixing parameter.
  switch (ph.Strain_Model) {
    case 13:
    case 14:
      groups = {{" =>             S_400                        S_220", " =>    S_400       S_220", 2}};
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      groups = {{" =>             S_400                        S_004                        S_112",
                 " =>    S_400       S_004       S_112", 3}};
      break;
    case 6:
    case 7:
      groups = {{" =>             S_400                        S_004                        S_112                        S_211",
                 " =>    S_400       S_004       S_112       S_211", 4}};
      break;
    case 4:
    case 5:
      groups = {{" =>             S_400                        S_004                        S_220                        S_202",
                 " =>    S_400       S_004       S_220       S_202", 4}};
      break;
    case 3:
      groups = {{" =>            S_400                       S_040                       S_004                       S_220                         "
                 "S_202                       S_022",
                 " =>    S_400       S_040       S_004       S_220       S_202       S_022", 6}};
      break;
    case 2:
      groups = {{" =>           S_400                      S_040                      S_004                      S_220                      S_202 ",
                 s5, 5},
                {" =>           S_022                      S_121                      S_301                      S_103",
                 " =>    S_022       S_121       S_301       S_103", 4}};
      break;
    case -2:
      groups = {{l5, s5, 5},
                {" =>           S_022                      S_112                      S_310                      S_130",
                 " =>    S_022       S_112       S_310       S_130", 4}};
      break;
    case 1:
      groups = {{l5, s5, 5},
                {" =>           S_022                      S_211                      S_121                      S_112                        S_310",
                 " =>    S_022       S_211       S_121       S_112       S_310", 5},
                {" =>           S_301                      S_130                      S_103                      S_013                        S_031",
                 " =>    S_301       S_130       S_103       S_013       S_031", 5}};
      break;
    // An unlisted class leaves no groups: the titles are printed but no values, and nothing goes
    // to the .rpa file.
    default:
      break;
  }
  if (out) *out << "\n => Generalized S_HKL strain parameters:\n\n";
  if (sum) *sum << "\n => Generalized S_HKL strain parameters ==>\n\n";
  // Groups follow each other without gaps: class 2 prints 18..22, then 23..26.
  int first = 18;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const int last = first + groups[g].count - 1, n = groups[g].count;
    if (out) *out << groups[g].listing << '\n' << slots_line(first, last, "F12.6") << '\n';
    // Class 1 writes the deviations of its first group and the values of
    // its second with one decimal less.
    const std::string values = std::to_string(n) + (ph.Strain_Model == 1 && g == 1 ? "F12.5" : "F12.6");
    const std::string sigmas = std::to_string(n) + (ph.Strain_Model == 1 && g == 0 ? "F12.5" : "F12.6");
    const std::vector<Edit_Value> v = values_then_sigmas(first, last);
    // For class 1 the first group is written with (5F12.6,/,5F12.5) and the second with
    // (5F12.5,/,5F12.6); the other groups use six decimals on both lines.
    if (sum) *sum << groups[g].summary << '\n' << Write_Formatted("(" + values + ",/," + sigmas + ")", v) << '\n';
    // The .rpa records keep six decimals in every group, whatever the summary line above used.
    put(rpa, Write_Formatted("('GSTR '," + std::to_string(n) + "F12.6,/,'SIGM '," + std::to_string(n) + "F12.6)", v));
    first = last + 1;
  }
}

void Sections::lorentzian_mixing() {
  // The comparison is by order, so Npr codes from TCH_Pseudo_Voigt upwards print the parameter and
  // lower ones do not. Without a strain model there is nothing to mix.
  if (ph.Strain_Model == 0 || pp.Npr < model::npr::TCH_Pseudo_Voigt) return;
  const char* header = " =>   Lorentzian-Anisotropic-Strain Mixing Parameter";
  put(out, Write_Formatted("(/,A)", {std::string_view(header)}));
  put(out, Write_Formatted("(5X,3F12.6)", triples(33, 33)));
  put(sum, Write_Formatted("(/,A)", {std::string_view(header)}));
  put(sum, Write_Formatted("(5X,2F12.6)", pairs(33, 33)));
}

void Sections::generalized_size() {
  // General_Size_Strain passes both this test and the one in strain_models(), so such a phase gets
  // a strain and a size section. Slots 51..56 are also read by size_models(), but that choice
  // rests on Size_Model and not on Str.
  if (ph.Str != model::str::General_Size && ph.Str != model::str::General_Size_Strain) return;
  if (out) {
    *out << "\n\n => Generalized size parameters ==>\n\n\n";
    put(out, Write_Formatted("(2X,9F12.4)", triples(51, 53)));
    put(out, Write_Formatted("(2X,9F12.4)", triples(54, 56)));
  }
  const std::vector<Edit_Value> v = values_then_sigmas(51, 56);
  if (sum) *sum << "\n => Generalized size parameters ==>\n\n" << Write_Formatted("(6F12.6,/,6F12.6)", v) << "\n \n";
  // Unlike the strain records, these two lines carry no GSTR or SIGM word. They follow the strain
  // records because of the call order in Write_Profile_Sections.
  put(rpa, Write_Formatted("(6F12.6,/,6F12.6)", v));
}

// The special reflections, in the listing only: h, k, l, the vector number
// and the five corrections of each, from the slots where the engine keeps
// them (after the phase's further parameters).
void Sections::special_reflections() {
  // Nsp_Ref may be larger than the list that is held, so the smaller count limits the loop.
  const int n = std::min(pp.Nsp_Ref, static_cast<int>(pp.Special.size()));
  if (pp.Nsp_Ref == 0 || !out) return;
  *out << "\n\n => Parameters of special reflections selected by the user:\n"
       << "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma"
       << "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma\n";
  // Both formats take four integers and ten reals. For time of flight the first pair, D-HG^2 and
  // its deviation, has three decimals; the other eight numbers keep five.
  const char* f = pat.Uni == model::uni::Time_Of_Flight ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
  for (int j = 1; j <= n; ++j) {
    const model::Special_Reflection& r = pp.Special[static_cast<std::size_t>(j - 1)];
    // The corrections of one reflection lie in consecutive slots from `b`. Special_Term_Count
    // terms give twice as many reals, which must match the ten in the format and the header.
    const int b = m.special_first(phase, pattern, j);
    put(out, Write_Formatted(f, pairs(b, b + model::Special_Term_Count - 1, {r.H, r.K, r.L, r.Nvk})));
  }
}

}  // namespace

// `before` holds the slot values from before this cycle, indexed by slot number; only the
// multi-axial repair uses it. With both `listing` and `summary` false the call prints no tables
// but can still change slots, shifts and messages through that repair.
void Write_Profile_Sections(Run_Context& rc, int pattern, int phase, bool listing, bool summary,
                            const std::vector<float>& before) {
  Sections s(rc, pattern, phase, listing, summary);
  // The test covers both signs of Irf. It returns before the multi-axial repair as well, so for
  // such a phase the fractions and ratios stay as the cycle left them.
  if (std::abs(s.pp.Irf) == model::irf::Integrated) return;
  s.phase_shifts();
  // This step changes model values, so it is limited to the two Nor codes that use the axes; for
  // any other code the slots 85..94 are left untouched.
  if (s.pat.Nor == model::nor::March_Dollase_Multiaxial || s.pat.Nor == model::nor::March_Dollase_Numeric) s.multi_axial(before);
  s.hkl_shifts();
  s.additional_strain();
  s.size_models();
  s.strain_models();
  s.lorentzian_mixing();
  s.generalized_size();
  s.special_reflections();
}

}  // namespace engine::results
