// The profile file of a pattern for the plotter: the older fixed-column
// layout and the current tab-separated layout (form 3: points, then one line
// per reflection; form -3: reflection i beside point i).
#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/data/reflection_setup.h"
#include "engine/data/resolution.h"
#include "engine/outputs/outputs.h"
#include "engine/outputs/write_support.h"
#include "engine/refine/background.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Record;
using model::PCR_Model;

namespace {

// The title of the anomalous-difference profile (the job's title follows)
// and the line that follows every title of the older layout (the zero in
// F9.4 ends it).
constexpr const char* Anomalous_Title = "Anomalous-Difference patterns for : ";
// Anomalous_Profile_Test builds its second template from this same text, so a change here alters
// both what is written and what is recognised.
constexpr const char* Older_Layout_Code = "3111   1.0000";

}  // namespace

namespace {

constexpr char TAB = '\t';

// The reflection counts of phases [first, last] of pattern p.
std::vector<int> counts(const PCR_Model& m, int p, int first, int last) {
  // An empty range (first > last, as with no phases) leaves the vector empty, and the count fields
  // are then left out.
  std::vector<int> v;
  for (int k = first; k <= last; ++k) v.push_back(m.phase_pattern(k, p).Reflection_Count);
  return v;
}
std::vector<int> vector_counts(const PCR_Model& m, int first, int last) {
  // The number of vectors is the size of each phase's list; Nvk is not consulted, so the list must
  // be sized to match what propagation_vectors will print.
  std::vector<int> v;
  for (int k = first; k <= last; ++k) v.push_back(static_cast<int>(m.phase(k).Vectors.size()));
  return v;
}

// The five reals of the head: the wavelengths, then zero and the two
// geometric terms (2theta) or zero with the bank's zero and the two
// conversion constants (time of flight, energy).
std::vector<double> head_reals(Run_Context& rc, int p) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  if (pat.Uni == model::uni::Two_Theta)
    return {pat.Lambda1, pat.Lambda2, pat.slot(model::Pattern_Slot::Zero).value, pat.slot(model::Pattern_Slot::SyCos).value, pat.slot(model::Pattern_Slot::SySin).value};
  // Outside 2theta the bank's own zero is folded into the third real, so the head still carries
  // five values and both layouts can print it with one loop.
  const float zero_i = data::Pattern_Resolution(rc, p).Zero_i;
  return {pat.Lambda1, pat.Lambda2, pat.slot(model::Pattern_Slot::Zero).value + zero_i, pat.Eff_Dtt1, pat.Eff_Dtt2};
}

// Vectors follow phase order without a phase number; only the vector counts in the head tell a
// reader which phase each line belongs to.
void propagation_vectors(const PCR_Model& m, std::ostream& out) {
  for (int k = 1; k <= m.Nph; ++k)
    for (const auto& v : m.phase(k).Vectors)
      out << Write_F(v.K[0], 10, 5) << Write_F(v.K[1], 10, 5) << Write_F(v.K[2], 10, 5) << '\n';
}

// The reflection columns of reflection j: the corrected position, the tick
// height of its phase, the indices, its propagation vector and wavelength.
std::string reflection_columns(Run_Context& rc, int p, int j, int tick_step,
                               bool with_position_blanks) {
  const int code = rc.Arrays.IREFS(static_cast<std::size_t>(j), static_cast<std::size_t>(p));
  const run::Reflection_Code r = run::Reflection_Code::Decode(code);
  std::string s = Write_F(Reflection_Tick_Position(rc, p, j), 12, 4);
  s += TAB;
  // In form 3 a reflection line starts with its position under the x column, so four blank fields
  // stand in for Yobs, Ycal, difference and background. The tick height then falls under Posr, as
  // the column header says.
  if (with_position_blanks)
    for (int b = 0; b < 4; ++b) s += std::string(8, ' ') + TAB;
  // Phase 1 has its ticks at 0 and each later phase sits one step lower: with a step of 62, phase
  // 3 is at -124.
  s += Write_I(-static_cast<long long>(r.phase - 1) * tick_step, 8);
  s += TAB;
  s += '(';
  s += Write_I(r.h, 3) + Write_I(r.k, 3) + Write_I(r.l, 3);
  s += ')';
  s += TAB;
  // The vector index and the wavelength number share the one column headed K.
  s += Write_I(rc.Arrays.IHKL(static_cast<std::size_t>(j), static_cast<std::size_t>(p)), 3) +
       Write_I(r.wavelength, 3);
  return s;
}

// x, then Yobs, Ycal, the shifted difference and the shifted background.
std::string point_columns(const Run_Context& rc, int p, int i, const std::vector<char>& excluded,
                          const Profile_Scale& sc, float bkmin) {
  const auto I = static_cast<std::size_t>(i), P = static_cast<std::size_t>(p);
  const float x = rc.Arrays.TXV(I, P);
  const double yo = rc.Arrays.Y(I, P), yc = rc.Arrays.YC(I, P);
  // An excluded point gets a zero difference, so its difference curve runs flat at the shifted
  // base line whatever its intensities are.
  const double D = excluded[I - 1] != 0 ? 0.0 : yo - yc;
  const double bk = refine::Background_At_Point(rc, i, p);
  const int d = sc.decimals;
  std::string s = Write_F(x, 12, 4);
  // The difference is lowered by a quarter of the scaled maximum, the background by a quarter of
  // its scaled minimum. With A = 900 and b = 1, a difference of 10 is written as -215.
  for (double v : {yo * sc.b, yc * sc.b, D * sc.b - sc.A / 4.0, bk * sc.b - sc.b * bkmin / 4.0}) {
    s += TAB;
    s += Write_F(v, 8, d);
  }
  return s;
}

// Writes the whole current layout for both forms. The caller supplies the extremes bkmin and ymax;
// nk only switches the propagation vectors on.
void write_current(Run_Context& rc, std::ostream& out, int p, int nref, int nk, float bkmin,
                   float ymax, int form) {
  PCR_Model& m = rc.Model;
  Pattern_Record& pat = m.pattern(p);
  const int npts = std::max(pat.NPTS, 0);
  // Form -3 puts reflection i beside point i, so it needs at least as many points as reflections.
  // With 5 reflections on 4 points the form becomes 3, and Prf is changed in the model too, so
  // later readers of Prf see the form really written; 4 on 4 stays -3.
  if (form == -3) {
    int total = 0;
    for (int k = 1; k <= std::min(m.Nph, model::NPHT); ++k) total += m.phase_pattern(k, p).Reflection_Count;
    if (total > npts) {
      pat.Prf = 3;
      form = 3;
    }
  }
  // The count fields are one column wider in form 3 than in form -3.
  const int w = form == 3 ? 6 : 5;
  const int nph = std::min(m.Nph, model::NPHT);
  const int nex = static_cast<int>(pat.Excluded.size());
  out << Profile_Title_Line(rc) << '\n';
  out << Write_I(m.Nph, 3) << Write_I(pat.NPTS, 7);
  for (double v : head_reals(rc, p)) out << Write_F(v, 12, 5);
  out << Write_I(pat.Uni, 5) << '\n';
  // Up to eight phases fit one count record; more are split after the eighth. The number of
  // excluded regions ends the last record in either case.
  if (nph <= 8) {
    out << Int_Fields(counts(m, p, 1, nph), w) << Int_Fields(vector_counts(m, 1, nph), w)
        << Write_I(nex, w) << '\n';
  } else {
    out << Int_Fields(counts(m, p, 1, 8), w) << Int_Fields(vector_counts(m, 1, 8), w) << '\n';
    out << Int_Fields(counts(m, p, 9, nph), w) << Int_Fields(vector_counts(m, 9, nph), w)
        << Write_I(nex, w) << '\n';
  }
  if (nk != 0) propagation_vectors(m, out);
  for (const auto& r : pat.Excluded) out << Write_F(r[0], 14, 5) << Write_F(r[1], 14, 5) << '\n';
  static constexpr const char* x_labels[] = {" 2Theta", " T.O.F.", " Energy"};
  // This guards the index into x_labels. A pattern with any other unit gets no column header line,
  // and its points follow directly.
  if (pat.Uni >= 0 && pat.Uni <= model::uni::Energy) {
    out << x_labels[pat.Uni];
    for (const char* h : {"Yobs", "Ycal", "Yobs-Ycal", "Backg"}) out << TAB << h;
    if (form == -3) out << TAB << "Bragg";
    for (const char* h : {"Posr", "(hkl)", "K"}) out << TAB << h;
    out << '\n';
  }
  const Profile_Scale sc = Current_Layout_Scale(ymax);
  const std::vector<char> excluded = run::Excluded_Points(rc, p);
  // Truncation matters for weak patterns: A = 880 gives a step of 55, but A = 10 gives 0 and the
  // ticks of all phases then share one height.
  const int tick = static_cast<int>(std::trunc(sc.A / 16.0));
  nref = std::max(nref, 0);
  if (form == 3) {
    for (int i = 1; i <= npts; ++i) out << point_columns(rc, p, i, excluded, sc, bkmin) << '\n';
    for (int j = 1; j <= nref; ++j) out << reflection_columns(rc, p, j, tick, true) << '\n';
  } else {
    // The first rows pair point i with reflection i and the rest hold the point alone: with 12
    // points and 3 reflections, rows 4 to 12 end after the background.
    const int both = std::min(nref, npts);
    for (int i = 1; i <= both; ++i)
      out << point_columns(rc, p, i, excluded, sc, bkmin) << TAB << reflection_columns(rc, p, i, tick, false)
          << '\n';
    for (int i = both + 1; i <= npts; ++i) out << point_columns(rc, p, i, excluded, sc, bkmin) << '\n';
  }
}

// The older layout of pattern p with its title line, head reals and two
// profile blocks (npts values each, F7.d).
void write_older(Run_Context& rc, std::ostream& out, int p, int nk, int nref, const std::string& title,
                 float zero, const std::vector<double>& reals, const std::vector<float>& first,
                 const std::vector<float>& second, int d) {
  // The two profiles come in as plain vectors, so measured and anomalous-difference data share
  // this code. nref must already be zero or more; both callers clamp it.
  const PCR_Model& m = rc.Model;
  const Pattern_Record& pat = m.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const int npts = std::max(pat.NPTS, 0);
  const int nph = std::min(m.Nph, model::NPHT);
  out << title << '\n';
  out << Older_Layout_Code << Write_F(zero, 9, 4) << '\n';
  out << Write_F(pat.Thmax, 8, 3) << Write_F(pat.Thmin, 8, 3) << Write_F(pat.Step, 8, 5)
      << Write_I(8, 8) << Write_I(pat.Uni, 8) << '\n';
  out << Write_I(m.Nph, 3) << Write_I(npts, 7);
  for (double v : reals) out << Write_F(v, 10, 5);
  out << '\n';
  if (nph <= 8) {
    out << Int_Fields(counts(m, p, 1, nph), 5) << Int_Fields(vector_counts(m, 1, nph), 5) << '\n';
  } else {
    out << Int_Fields(counts(m, p, 1, 8), 5) << Int_Fields(vector_counts(m, 1, 8), 5) << '\n';
    out << Int_Fields(counts(m, p, 9, nph), 5) << Int_Fields(vector_counts(m, 9, nph), 5) << '\n';
  }
  auto profile = [&](const std::vector<float>& y) {
    // A vector shorter than npts is filled up with zeros, so the number of values always agrees
    // with the count in the head. The blank after each F7 field makes a value eight characters
    // wide.
    Write_Rows(out, npts, 8, [&](int i) {
      const auto k = static_cast<std::size_t>(i - 1);
      return Write_F(k < y.size() ? y[k] : 0.0f, 7, d) + " ";
    });
  };
  profile(first);
  profile(second);
  // Codes go out undecoded in ten columns, which is why Write_Cell_Header_File tests their width
  // before it comes here.
  Write_Rows(out, nref, 8, [&](int j) {
    return Write_I(rc.Arrays.IREFS(static_cast<std::size_t>(j), P), 10);
  });
  // These are the stored positions, without the zero and geometric shifts that
  // Reflection_Tick_Position adds for the current layout.
  Write_Rows(out, nref, 10, [&](int j) {
    return Write_F(Refs(rc.Arrays, static_cast<std::size_t>(j), 2, P), 8, 3);
  });
  out << Write_I(static_cast<long long>(pat.Excluded.size()), 8) << '\n';
  for (const auto& r : pat.Excluded) out << Write_F(r[0], 8, 2) << Write_F(r[1], 8, 2) << '\n';
  if (nk != 0) {
    propagation_vectors(m, out);
    Write_Rows(out, nref, 24, [&](int j) {
      return Write_I(rc.Arrays.IHKL(static_cast<std::size_t>(j), P), 3);
    });
  }
}

}  // namespace

// Turns the stored position of reflection j into the place where its tick is drawn, by adding the
// shifts that belong to the pattern's unit. Column 2 of the reflection table gives the position,
// column 4 the d used in the conversion terms.
float Reflection_Tick_Position(Run_Context& rc, int p, int j) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  const auto J = static_cast<std::size_t>(j), P = static_cast<std::size_t>(p);
  const run::Reflection_Code r = run::Reflection_Code::Decode(rc.Arrays.IREFS(J, P));
  // The clamp keeps the phase a valid index even if the decoded number is out of range, and gives
  // 1 when the model has no phases.
  const int f = std::clamp(r.phase, 1, std::max(rc.Model.Nph, 1));
  const float t = Refs(rc.Arrays, J, 2, P);
  const float d = Refs(rc.Arrays, J, 4, P);
  switch (pat.Uni) {
    case model::uni::Two_Theta: {
      const auto& pp = rc.Model.phase_pattern(f, p);
      // The phase's own three shifts count only when Ph_Shift is set; they are added to the
      // pattern's shifts, not put in their place.
      const bool own = pp.Ph_Shift != 0;
      const float zero = pat.slot(model::Pattern_Slot::Zero).value + (own ? pp.slot(model::Phase_Slot::Zero_ph).value : 0.0f);
      const float syc = pat.slot(model::Pattern_Slot::SyCos).value + (own ? pp.slot(model::Phase_Slot::SyCos_ph).value : 0.0f);
      const float sys = pat.slot(model::Pattern_Slot::SySin).value + (own ? pp.slot(model::Phase_Slot::SySin_ph).value : 0.0f);
      const double rad = t * 0.017453292519943295;
      // The cosine takes the full or the half angle by the pattern's kind, while the sine below
      // takes the full one. With the half angle, no phase shifts, t = 21, zero 0.012, SyCos 0.001
      // and SySin -0.002, the result is about 21.0123.
      const double c = pat.Pattern_Kind_Flag ? std::cos(rad) : std::cos(0.5 * rad);
      return static_cast<float>(t + zero + syc * c + sys * std::sin(rad));
    }
    case model::uni::Time_Of_Flight:
      // For this profile function the stored position is returned as it is, with neither zeros nor
      // the quadratic term.
      if (pat.Npr == model::npr::TOF_Epithermal_Thermal) return t;
      return t + pat.slot(model::Pattern_Slot::Zero).value + data::Pattern_Resolution(rc, p).Zero_i +
             pat.Eff_Dtt2 * d * d;
    case model::uni::Energy:
      // A reflection with d = 0 keeps only the zero shift, which avoids dividing by zero.
      return t + pat.slot(model::Pattern_Slot::Zero).value + (d != 0.0f ? pat.Eff_Dtt2 / (d * d) : 0.0f);
    default:
      return t;
  }
}


std::string Profile_Title_Line(const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  std::string t(Trim_Right(m.Title));
  if (t.rfind("COMM", 0) == 0) t = std::string(Trim_Right(t.substr(4)));
  // Without phases or patterns the cell stays at six zeros and the symbol empty, so the title line
  // keeps its shape.
  std::array<float, 6> cell{};
  std::string symbol;
  if (m.Nph >= 1 && !m.Patterns.empty()) {
    cell = m.phase_pattern(1, 1).Phase_Cell;
    symbol = m.phase(1).Symbol;
  }
  std::string s = "  CELL: ";
  for (int i = 0; i < 3; ++i) s += Write_F(cell[static_cast<std::size_t>(i)], 10, 5);
  for (int i = 3; i < 6; ++i) s += Write_F(cell[static_cast<std::size_t>(i)], 10, 4);
  s += "   SPGR: ";
  s += Trim_Right(symbol.substr(0, std::min<std::size_t>(symbol.size(), 20)));
  return t + "  " + s;
}

Profile_Scale Current_Layout_Scale(float ymax) {
  Profile_Scale s;
  // An infinite or NaN maximum counts as 0, which gives b = 1, A = 0 and four decimals.
  const double y = std::isfinite(ymax) ? ymax : 0.0;
  int m = 0;
  // ymax b < 10^6; beyond 10^44 a float intensity cannot reach.
  while (y * std::pow(10.0, -m) >= 1.0e6 && m < 45) ++m;
  // A maximum of 2.5e6 needs one step: b = 0.1 and A = 250000.
  s.b = std::pow(10.0, -m);
  s.A = y * s.b;
  // The decimals shrink as A grows so that A takes at most seven characters (999.999, 9999.99),
  // leaving one column of the eight for a minus sign.
  s.decimals = s.A < 100.0 ? 4 : s.A < 1000.0 ? 3 : s.A < 1.0e4 ? 2 : s.A < 1.0e5 ? 1 : 0;
  return s;
}

// Uses the same steps as the current layout, but on the raw maximum, since the older layout does
// not scale its intensities.
int Older_Layout_Decimals(float ymax) {
  return ymax < 100.0f ? 4 : ymax < 1000.0f ? 3 : ymax < 1.0e4f ? 2 : ymax < 1.0e5f ? 1 : 0;
}

void Write_Cell_Header_File(Run_Context& rc, std::ostream& out, int p, int nk, int nref,
                            float zero, float ymax) {
  const PCR_Model& m = rc.Model;
  const Pattern_Record& pat = m.pattern(p);
  const auto P = static_cast<std::size_t>(p);
  const int npts = std::max(pat.NPTS, 0);
  nref = std::max(nref, 0);
  // Codes of phase 16 need 11 columns: the older layout would write them as
  // asterisks, so the pattern goes into the current layout, which decodes them.
  for (int j = 1; j <= nref; ++j) {
    // A trial write in the real field width finds codes that do not fit, as an overflowing field
    // is filled with asterisks. One such code sends the whole pattern to the other layout.
    if (Write_I(rc.Arrays.IREFS(static_cast<std::size_t>(j), P), 10)[0] == '*') {
      float bkmin = 0.0f;
      // The older layout has no background column, so the minimum is worked out only on this path.
      // The first point sets it, and without points it stays 0.
      for (int i = 1; i <= npts; ++i) {
        const float b = refine::Background_At_Point(rc, i, p);
        bkmin = i == 1 ? b : std::min(bkmin, b);
      }
      run::Write_Msg(rc, " => Profile file of pattern" + Write_I(p, 3) +
                             " written in the current layout: the reflection codes of phase 16"
                             " do not fit the older one");
      // Form 3 is passed directly, so Prf keeps its value even though the file has another layout
      // than the one asked for.
      write_current(rc, out, p, nref, nk, bkmin, ymax, 3);
      return;
    }
  }
  const int d = Older_Layout_Decimals(ymax);
  auto fields = [&](const run::Table2<float>& y) {
    std::vector<float> v(static_cast<std::size_t>(npts));
    for (int i = 1; i <= npts; ++i) v[static_cast<std::size_t>(i - 1)] = y(static_cast<std::size_t>(i), P);
    return v;
  };
  write_older(rc, out, p, nk, nref, Profile_Title_Line(rc), zero, head_reals(rc, p), fields(rc.Arrays.Y),
              fields(rc.Arrays.YC), d);
}

// The two templates correspond to the first two lines write_older puts out for
// Write_Anomalous_Profile: title, then layout code with the zero.
orbelin::text::Own_Output_Test Anomalous_Profile_Test() {
  return orbelin::text::Line_By_Line_Test(
      {{std::string(Anomalous_Title) + "{*}"}, {std::string(Older_Layout_Code) + "{#9}"}});
}

void Write_Anomalous_Profile(Run_Context& rc, std::ostream& out, int p, int nk, int nref,
                             const std::vector<float>& observed, const std::vector<float>& calculated) {
  const Pattern_Record& pat = rc.Model.pattern(p);
  std::string t(Trim_Right(rc.Model.Title));
  // The same COMM rule as in Profile_Title_Line, but cell and space group are not added here.
  if (t.rfind("COMM", 0) == 0) t = std::string(Trim_Right(t.substr(4)));
  const float zero = pat.slot(model::Pattern_Slot::Zero).value;
  write_older(rc, out, p, nk, std::max(nref, 0), Anomalous_Title + t, zero,
              {pat.Lambda1, pat.Lambda2, zero, pat.slot(model::Pattern_Slot::SyCos).value,
               pat.slot(model::Pattern_Slot::SySin).value},
              observed, calculated, 3);
}

// Does nothing unless the pattern's Prf is 3 or -3. Prf is read before writing, because
// write_current may change it.
void Write_Obs_Calc_Listing(Run_Context& rc, std::ostream& out, int p, int nref, int nk,
                            float bkmin, float ymax) {
  const int prf = rc.Model.pattern(p).Prf;
  if (prf != 3 && prf != -3) return;
  write_current(rc, out, p, nref, nk, bkmin, ymax, prf);
}

}  // namespace engine::outputs
