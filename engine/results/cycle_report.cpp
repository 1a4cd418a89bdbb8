// The sections of a cycle's results that are not tied to a phase's profile:
// the cycle and summary headers, the phase headers and atom lines, the
// global parameters of every pattern and the chi-square lines.  The listing
// (channel 7) gives value, shift and deviation, the summary (channel 8)
// value and deviation.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <utility>

#include "engine/results/report_internal.h"
#include "engine/results/shifts.h"
#include "engine/results/u_eigen_analysis.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::results {

using orbelin::text::Write_A;
using orbelin::text::Write_G;
using orbelin::text::Write_I;
using run::Run_Context;


namespace {

// Gives null when the cycle's Listing flag is off, so each writer tests the pointer and leaves its
// text out; the flag is asked again at every call, not remembered.
std::fstream* listing(Run_Context& rc) {
  return Cycle_Results(rc).Listing ? run::Channel_Stream(rc, run::Listing_Channel) : nullptr;
}
// Works as listing() does, but from its own flag: a cycle can write to one channel and not the
// other, so the writers test the two pointers separately.
std::fstream* summary(Run_Context& rc) {
  return Cycle_Results(rc).Summary ? run::Channel_Stream(rc, run::Summary_Channel) : nullptr;
}

// The sign of Jbt is dropped, so -2 and 2 count alike. Phases with 2 or 3 get no atom column heads
// from Write_Phase_Header and no atom lines in the summary from Write_Atom_Lines; the two must
// agree, or lines would stand without heads.
bool profile_matching(const model::Phase_Record& ph) {
  const int j = std::abs(ph.Jbt);
  return j == 2 || j == 3;
}

// A text padded on the right to n characters (a label of its field width).
std::string padded(const std::string& s, std::size_t n) {
  // A longer text is cut to n, so a long label cannot push the number columns after it to the
  // right: with n = 6, "Fe1" gains three blanks and "Oxygen12" becomes "Oxygen".
  return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}

// Value, shift and deviation of pattern slot s, or value and deviation.
std::string triple(Run_Context& rc, int n, model::Pattern_Slot s, int w, int d, bool general = false) {
  // The value comes from pattern n of the model, but shift and deviation come from arrays indexed
  // by slot number alone. Those arrays are shared by the patterns and the atoms, so they must hold
  // the results of pattern n when this is called; otherwise the line would pair a value with
  // another record's shift.
  const Cycle_Results_State& st = Cycle_Results(rc);
  const float v = rc.Model.pattern(n).value(s);
  const auto i = static_cast<std::size_t>(model::Slot_Number(s));
  auto f = [&](float x) { return general ? Field_G(x, w, d) : Field_F(x, w, d); };
  return f(v) + f(st.Cycle_Shift[i]) + f(st.Cycle_Sigma[i]);
}
// Has the same need as triple(): Cycle_Sigma must hold the deviations of pattern n at the time of
// the call.
std::string pair(Run_Context& rc, int n, model::Pattern_Slot s, int w, int d, bool general = false) {
  const Cycle_Results_State& st = Cycle_Results(rc);
  const float v = rc.Model.pattern(n).value(s);
  auto f = [&](float x) { return general ? Field_G(x, w, d) : Field_F(x, w, d); };
  return f(v) + f(st.Cycle_Sigma[static_cast<std::size_t>(model::Slot_Number(s))]);
}

// The deviation field of the summary: the deviation times 10^k truncated,
// in w columns, between "(" and ") ".
std::string deviation_field(float sigma, double factor, int w) {
  // The factor must match the decimals of the value printed before the field, so that the integer
  // counts units of its last digit. With five decimals the factor is 1e5: a deviation of 0.000578
  // gives 57.8, cut to 57, and the field reads "(  57) ".
  return "(" + Field_I(static_cast<long long>(sigma * factor), w) + ") ";
}

// Six values, shifts or deviations of pattern slots s..s+5 after a label.
std::string six(Run_Context& rc, int n, model::Pattern_Slot s, const char* label, int what) {
  // The choice is made by what: 0 takes the values, 1 the shifts, and another number the
  // deviations. The slots are walked by number, so the six places must be consecutive in the
  // pattern's slot table.
  const Cycle_Results_State& st = Cycle_Results(rc);
  std::string line = label;
  for (int i = model::Slot_Number(s); i < model::Slot_Number(s) + 6; ++i) {
    const float v = what == 0   ? rc.Model.pattern(n).slot_at(i).value
                    : what == 1 ? st.Cycle_Shift[static_cast<std::size_t>(i)]
                                : st.Cycle_Sigma[static_cast<std::size_t>(i)];
    line += Field_F(v, 12, 5);
  }
  return line;
}

// Three lines for the same six slots, one under the other, so that a coefficient's value, shift
// and deviation share a column.
void six_block(Run_Context& rc, std::fstream& out, int n, model::Pattern_Slot s) {
  out << six(rc, n, s, " Values: ", 0) << '\n'
      << six(rc, n, s, " Shifts: ", 1) << '\n'
      << six(rc, n, s, " Sigmas: ", 2) << '\n';
}

// The incident spectrum goes to both channels, the absorption and detector coefficients to the
// listing alone. Inc_Spect picks the spectrum's form: 1 is the Chebychev series, 0 and 2 write
// nothing here, and another value is taken as a number of histogram points.
void laue_sections(Run_Context& rc, int n) {
  const model::Pattern_Record& p = rc.Model.pattern(n);
  std::fstream* out = listing(rc);
  std::fstream* sum = summary(rc);
  if (p.Inc_Spect == 1) {
    if (out) *out << " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) \n";
    if (sum) *sum << " => Chebychev coefficients for modelling the incident spectrum (up to 60 values) \n";
    // The 60 places are written whether or not they are refined, so unused coefficients show up
    // with the value they hold.
    for (int k = 0; k < 60; ++k) {
      if (out) *out << ' ' << triple(rc, n, model::Pattern_Slot::Laue_Flux + k, 12, 5) << "\n\n";
      if (sum) *sum << ' ' << pair(rc, n, model::Pattern_Slot::Laue_Flux + k, 12, 5) << "\n\n";
    }
  } else if (p.Inc_Spect != 0 && p.Inc_Spect != 2) {
    // A histogram of refinable points: wavelength i in the position list,
    // its flux in the i-th background place, where the reader put it.
    const char* header = " =>  Histogram coefficients for interpolating the incident spectrum \n";
    if (out) *out << header << "    Wavelength       Flux          Shift          Sigma \n";
    if (sum) *sum << header;
    // Inc_Spect serves as the point count, but the wavelengths are read from Bkg_Positions, so the
    // smaller of the two sizes keeps the index inside the vector: 40 points asked with 35
    // positions stored writes 35. A negative Inc_Spect leaves just the heading, as the loop does
    // not run.
    const int count = std::min<int>(p.Inc_Spect, static_cast<int>(p.Bkg_Positions.size()));
    for (int i = 1; i <= count; ++i) {
      const std::string lambda = Field_F(p.Bkg_Positions[static_cast<std::size_t>(i - 1)], 15, 5);
      // Points count from 1 and slot offsets from 0: point 1 has its flux in Bck itself, and its
      // wavelength in element 0 of the positions.
      const model::Pattern_Slot s = model::Pattern_Slot::Bck + (i - 1);
      if (out) *out << lambda << triple(rc, n, s, 15, 5) << '\n';
      if (sum) *sum << lambda << pair(rc, n, s, 15, 5) << "\n\n";
    }
  }
  // What follows is written through out without further tests, so a cycle with no listing has to
  // leave here.
  if (!out) return;
  // Both absorption models keep their coefficients from Laue_Abs onwards. Model 1 takes 28 places:
  // offsets 0 to 3 for the exponential, 4 to 15 for the horizontal variable and 16 to 27 for the
  // vertical one. Model 2 takes the first six.
  if (p.Abs_Model == 1) {
    *out << " => Coefficients for modelling the absorption correction\n"
         << " ->  A, B, C, D coefficients (exponential) \n";
    // These four are listed by value alone; their shifts and deviations are not written in this
    // section.
    for (int k = 0; k < 4; ++k) *out << Field_F(p.value(model::Pattern_Slot::Laue_Abs + k), 12, 5);
    *out << "\n -> Absorption Chebychev coefficients for horizontal variable \n";
    // Two blocks of six cover the twelve horizontal coefficients, offsets 4 to 9 and 10 to 15;
    // six_block takes the first slot of its group, so the starts must lie six apart.
    for (const model::Pattern_Slot s : {model::Pattern_Slot::Laue_Abs + 4, model::Pattern_Slot::Laue_Abs + 10}) {
      *out << '\n';
      six_block(rc, *out, n, s);
    }
    *out << " -> Absorption Chebychev coefficients for vertical variable \n";
    for (const model::Pattern_Slot s : {model::Pattern_Slot::Laue_Abs + 16, model::Pattern_Slot::Laue_Abs + 22}) {
      *out << '\n';
      six_block(rc, *out, n, s);
    }
    *out << " \n";
  } else if (p.Abs_Model == 2) {
    *out << " \n -> Absorption Coefficients for pseudo-spherical correction \n";
    six_block(rc, *out, n, model::Pattern_Slot::Laue_Abs);
  }
  if (p.Det_Eff == 1) {
    *out << " \n -> Detector Efficiency correction coefficients \n";
    // The first detector coefficient is announced as the polarisation for the two X-ray jobs; for
    // other jobs the same slots are written without this note.
    if (p.Job == model::job::X_Ray || p.Job == model::job::X_Ray_Calculation) *out << "    The First coefficient is the synchrotron polarisation: rho \n";
    for (const model::Pattern_Slot s : {model::Pattern_Slot::Laue_DEff, model::Pattern_Slot::Laue_DEff + 6}) {
      *out << '\n';
      six_block(rc, *out, n, s);
    }
  }
}

}  // namespace

void Write_Cycle_Header(Run_Context& rc, int cycle) {
  if (std::fstream* out = listing(rc))
    *out << ' ' << std::string(120, '+') << "\n\n => CYCLE No.: " << Write_I(cycle, 4) << '\n';
}

void Write_Summary_Header(Run_Context& rc) {
  if (std::fstream* out = summary(rc))
    *out << "\n ==> RESULTS OF REFINEMENT:\n\n\n => No. of fitted parameters: "
         << Write_I(rc.Model.NPARAM, 4) << "\n\n";
}

// Opens a phase in both channels. The column heads chosen here are those of Write_Atom_Lines,
// which tests the same rigid-body and profile-matching conditions, so a change of columns or field
// widths has to be made in both.
void Write_Phase_Header(Run_Context& rc, int o) {
  const model::PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(o);
  const bool pm = profile_matching(ph), rigid = std::abs(ph.Jbt) == model::jbt::Rigid_Body;
  if (std::fstream* out = listing(rc)) {
    const std::string dashes = ' ' + std::string(87, '-') + '\n';
    *out << dashes << " => Phase " << Write_I(o, 2) << " Name: " << Write_A(ph.Name, 70) << '\n' << dashes;
    // With profile matching the listing keeps the phase title but not these heads, and in the
    // summary the reflection counts still appear.
    if (!pm) {
      *out << " => New parameters, shifts, and standard deviations\n\n";
      if (rigid)
        *out << " Atom        x1     dx1     sx1       y2     dy2     sy2       "
                "z3     dz3     sz3       b4     db4     sb4     o5     do5     so5\n"
                "          Thet7     dP7     sT7     Phi8     dP8     sP8\n";
      else
        *out << " Atom        x       dx      sx       y       dy      sy       "
                "z       dz      sz       B       dB      sB      occ.    docc.   socc.\n\n";
    }
  }
  if (std::fstream* sum = summary(rc)) {
    const std::string dashes = std::string(78, '-') + '\n';
    *sum << '\n' << dashes << " => Phase No. " << Write_I(o, 2) << ' ' << Write_A(ph.Name, 40)
         << Write_A(ph.Symbol, 20) << '\n' << dashes << '\n';
    for (int p = 1; p <= m.NPATT; ++p) {
      const model::Pattern_Record& pat = m.pattern(p);
      const model::Phase_Pattern_Record& pp = m.phase_pattern(o, p);
      // A pattern that is switched off by its Flag, or to which this phase does not contribute,
      // gets no reflection count.
      if (pat.Flag == 0 || pp.Contribution != 1) continue;
      // Phases with integrated intensities keep their number of reflections in a field of their
      // own; the sign of Irf plays no part in the choice.
      const int count = std::abs(pp.Irf) == model::irf::Integrated ? pp.Nrefl_Int : pp.Reflection_Count;
      // The "/2" is text put after the count, not a division: two wavelengths of 1.5406 and 1.5444
      // print the stored count followed by "/2". Differences up to 1e-6 count as a single
      // wavelength, and two blanks then hold the width.
      const char* suffix = std::abs(pat.Lambda1 - pat.Lambda2) > 1.0e-6f ? "/2" : "  ";
      *sum << " =>  No. of reflections for pattern#: " << Write_I(p, 3) << ':' << Write_I(count, 6)
           << suffix << "\n\n";
    }
    if (!pm) {
      if (rigid)
        *sum << "\n   ==> ATOM PARAMETERS (Rigid Body description) :\n\n"
                "  Name      x1      sx1     y2    sy2      z3    sz3     b4  sb4    o5   so5   Mult\n"
                "            Thet7   sT7    Phi8   sP8\n";
      else
        *sum << "\n ==> ATOM PARAMETERS:\n\n"
                "  Name      x     sx       y     sy       z      sz      B   sB   occ. socc.  Mult\n";
    }
  }
}

// Has to be called for the same phase as the Write_Anisotropic_Lines that follow, since both
// choose between the rigid-body and the beta layout by Jbt. The betas appear as stored in the
// listing but times 10^4 in the summary, which is why just the summary's title names the factor.
void Write_Anisotropic_Header(Run_Context& rc, int o) {
  const bool rigid = std::abs(rc.Model.phase(o).Jbt) == model::jbt::Rigid_Body;
  if (std::fstream* out = listing(rc)) {
    if (rigid)
      *out << "\n Atom        r9       dr9       sr9     the10      dt10      st10     phi11      dP11      sP11\n"
              "           Xo12      dX12      sX12      Yo13      dY13      sY13      Zo14      dZ14      sZ14\n"
              "          Chi15      dC15      sC15\n\n";
    else
      *out << "\n Atom         B11      DB11      SB11       B22      DB22      SB22       B33      DB33      SB33\n"
              "              B12      DB12      SB12       B13      DB13      SB13       B23      DB23      SB23\n";
  }
  if (std::fstream* sum = summary(rc)) {
    if (rigid)
      *sum << "\n =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):\n\n"
              " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15\n"
              "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15\n\n";
    else
      *sum << "\n =>   Anisotropic Betas*1E04\n\n"
              " Name        B11     B22     B33     B12     B13     B23  \n"
              "            sB11    sB22    sB33    sB12    sB13    sB23  \n\n";
  }
}

// The heads are the same for each phase, hence the unnamed phase argument. The two channels are
// laid out differently: pairs of value, shift and deviation in the listing, rows of seven values
// over their seven deviations in the summary.
void Write_Form_Factor_Header(Run_Context& rc, int) {
  if (std::fstream* out = listing(rc))
    *out << "\n =>\n\n\n Form-Factor Parameters and ADPs:\n\n\n"
            " Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4..     sf2,4..\n\n"
            " Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23      sbeta23\n\n";
  if (std::fstream* sum = summary(rc))
    *sum << "\n =>Form-Factor Parameters and ADPs:\n\n"
            " Atom        f1        f2        f3        f4        f5        f6        f7\n"
            "           sf1       sf2       sf3       sf4       sf5       sf6       sf7\n"
            "            f8        f9       f10       f11       f12       f13       f14\n"
            "           sf8       sf9      sf10      sf11      sf12      sf13      sf14\n"
            "         bet11     bet22     bet33     bet12     bet13     bet23\n"
            "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23\n";
}

// Deviation of the sum of several atom slots. Each slot moves by its code times the shift of its
// parameter, so the variance is the double sum of code times code times the element of RJAC for
// the two parameters. RJAC must hold the inverted normal matrix at the time of the call.
double Sum_Sigma(Run_Context& rc, const model::Atom_Record& a, std::initializer_list<int> slots) {
  const Cycle_Results_State& st = Cycle_Results(rc);
  const auto& R = rc.Arrays.RJAC;
  double var = 0.0;
  for (int s : slots)
    for (int t : slots) {
      // The pairs are taken in both orders, so a covariance enters twice, as the variance of a sum
      // requires. Variances 0.04 and 0.09 with covariance -0.03 and codes of 1 give 0.04 + 0.09 -
      // 0.06 = 0.07, a deviation of about 0.265; without the covariance it would be 0.361.
      const model::Param_Slot& p = a.slot_at(s);
      const model::Param_Slot& q = a.slot_at(t);
      // A slot not refined, or whose shift was refused this cycle, adds nothing.
      if (p.number <= 0 || q.number <= 0 || st.Cycle_Sigma[static_cast<std::size_t>(s)] == 0.0f ||
          st.Cycle_Sigma[static_cast<std::size_t>(t)] == 0.0f)
        continue;
      const auto i = static_cast<std::size_t>(p.number), j = static_cast<std::size_t>(q.number);
      // Parameter numbers count from 1, as do the indices of R, so a number equal to R.rows is
      // still inside. A pair beyond the matrix is passed over instead of read.
      if (i > R.rows || j > R.rows) continue;
      // Two slots tied to one parameter fall on the same diagonal element: codes 1 and 1 give four
      // times its variance, hence twice the deviation, while codes 1 and -1 cancel to zero.
      var += static_cast<double>(p.code) * q.code * R(i, j);
    }
  // Terms that nearly cancel can leave a tiny negative sum by rounding; raised to zero, it gives a
  // deviation of 0 instead of NaN.
  return std::sqrt(std::max(var, 0.0));
}

// Writes the block of slots 13 to 32 first, then what the atom's Typ and N_t add to it, and the
// moment line last. Cycle_Shift and Cycle_Sigma are indexed by slot alone, so they must hold the
// results of this atom.
void Write_Form_Factor_Lines(Run_Context& rc, int, int atom) {
  const model::Atom_Record& a = rc.Model.atom(atom);
  const Cycle_Results_State& st = Cycle_Results(rc);
  const std::string label = padded(a.Label, 6);
  auto value = [&](int s) { return static_cast<double>(a.P_at(s)); };
  auto shift = [&](int s) { return static_cast<double>(st.Cycle_Shift[static_cast<std::size_t>(s)]); };
  auto sigma = [&](int s) { return static_cast<double>(st.Cycle_Sigma[static_cast<std::size_t>(s)]); };
  // Hides the triple() of pattern slots above: inside this method the name reads slots of the
  // atom, in fields of 12 with six decimals.
  auto triple = [&](int s) { return Field_F(value(s), 12, 6) + Field_F(shift(s), 12, 6) + Field_F(sigma(s), 12, 6); };
  // Slots first..last, two a line, the first line after the label.
  auto pairs = [&](std::ostream& out, int first, int last, bool with_label) {
    for (int s = first; s <= last; s += 2) {
      out << (with_label && s == first ? " " + label : std::string(7, ' ')) << triple(s);
      // The test matters for a range with an odd number of slots, whose last line then holds one
      // triple instead of reading past last.
      if (s + 1 <= last) out << triple(s + 1);
      out << '\n';
    }
  };
  auto row = [&](std::ostream& out, const std::string& lead, int first, int last, bool sigmas) {
    out << lead;
    for (int s = first; s <= last; ++s) out << ' ' << Field_F(sigmas ? sigma(s) : value(s), 9, 5);
    out << '\n';
  };
  std::fstream* out = listing(rc);
  std::fstream* sum = summary(rc);
  if (out) {
    // Slots 13 to 26 make seven lines of two triples, and 27 to 32 three more after a blank line.
    pairs(*out, 13, 26, true);
    *out << '\n';
    pairs(*out, 27, 32, false);
    *out << '\n';
  }
  if (sum) {
    // The summary starts at slot 19, in two groups of seven, each a row of values over a row of
    // deviations. Slots 13 to 18 reach it in the N_t == 5 section below.
    row(*sum, " " + label, 19, 25, false);
    row(*sum, std::string(7, ' '), 19, 25, true);
    row(*sum, std::string(7, ' '), 26, 32, false);
    row(*sum, std::string(7, ' '), 26, 32, true);
    *sum << '\n';
  }
  // Cut or filled to four characters, so the comparisons below look at the first four letters of
  // the type, and a shorter type cannot match.
  const std::string typ = padded(a.Typ, 4);
  bool moment = false;
  double mu = 0.0, smu = 0.0;
  // For these four types the moment is the coefficient of slot 19 itself, so its own deviation
  // serves.
  if (typ == "DIPO" || typ == "DISP" || typ == "HXAP" || typ == "QUAD") {
    moment = true;
    mu = value(19);
    smu = sigma(19);
  } else if (typ == "MULT") {
    moment = true;
    // Here the moment is a sum of two coefficients, which are often correlated by the fit, so
    // adding their separate deviations would misstate the error; Sum_Sigma takes both from the
    // matrix.
    mu = value(19) + value(21);
    smu = Sum_Sigma(rc, a, {19, 21});  // with the covariance of the two coefficients
    if (out) {
      int n = 0;
      // 18 slots with three numbers each make 54 fields, six to a line, so a line holds two slots
      // and the ninth line ends exactly full. The newline after the loops is therefore a blank
      // line, not the end of a partial one.
      for (int s = 33; s <= 50; ++s)
        for (int k = 0; k < 3; ++k) {
          if (n % 6 == 0) *out << std::string(5, ' ');
          *out << Field_F(k == 0 ? value(s) : k == 1 ? shift(s) : sigma(s), 12, 6);
          if (++n % 6 == 0) *out << '\n';
        }
      *out << '\n';
    }
    if (sum) {
      // The same 18 slots in rows of 7, 7 and 4, each followed by its deviations.
      for (auto [first, last] : {std::pair{33, 39}, {40, 46}, {47, 50}}) {
        row(*sum, std::string(5, ' '), first, last, false);
        row(*sum, std::string(5, ' '), first, last, true);
      }
      *sum << '\n';
    }
  }
  if (a.N_t == 5) {
    if (out) {
      pairs(*out, 13, 18, true);
      *out << '\n';
    }
    if (sum) {
      row(*sum, " " + label, 13, 18, false);
      row(*sum, std::string(5, ' '), 13, 18, true);
      *sum << '\n';
    }
  }
  // Written after the coefficient rows of both channels, so the moment closes the atom's block;
  // for types not tested above there is no such line.
  if (moment) {
    const std::string line = std::string(8, ' ') + "Magnetic Moment: " + Field_F(mu, 10, 4) + " (+/- " +
                             Field_F(smu, 10, 4) + ") Bohr magnetons\n\n";
    if (out) *out << line;
    if (sum) *sum << line;
  }
}

// Has three layouts: betas for a phase that is not a rigid body, then rigid-body coordinates as
// stored when DEG is below 1, or with their angles turned into degrees otherwise. The first two
// return early, so the code at the end serves the third alone.
void Write_Anisotropic_Lines(Run_Context& rc, int o, int atom) {
  const model::Phase_Record& ph = rc.Model.phase(o);
  model::Atom_Record& a = rc.Model.atom(atom);
  const Cycle_Results_State& st = Cycle_Results(rc);
  const bool rigid = std::abs(ph.Jbt) == model::jbt::Rigid_Body;
  const std::string label = padded(a.Label, 6);
  auto value = [&](int s) { return static_cast<double>(a.P_at(s)); };
  auto shift = [&](int s) { return static_cast<double>(st.Cycle_Shift[static_cast<std::size_t>(s)]); };
  auto sigma = [&](int s) { return static_cast<double>(st.Cycle_Sigma[static_cast<std::size_t>(s)]); };
  // Value, shift and deviation of slot s times k in fields Fw.d.
  auto triple = [&](int s, double k, int w, int d) {
    return Field_F(value(s) * k, w, d) + Field_F(shift(s) * k, w, d) + Field_F(sigma(s) * k, w, d);
  };
  if (!rigid) {
    if (std::fstream* out = listing(rc)) {
      *out << ' ' << label;
      // The slots run in the order 11, 22, 33 on the first line and 12, 13, 23 on the second,
      // matching the heads of Write_Anisotropic_Header.
      for (int s = 13; s <= 15; ++s) *out << triple(s, 1.0, 10, 6);
      *out << '\n' << std::string(7, ' ');
      for (int s = 16; s <= 18; ++s) *out << triple(s, 1.0, 10, 6);
      *out << '\n';
    }
    if (std::fstream* sum = summary(rc)) {
      *sum << ' ' << label << ' ';
      // The scale lets one decimal carry small betas: 0.00123 is printed as 12.3. The deviations
      // below take the same factor, so the two rows can be compared directly.
      for (int s = 13; s <= 18; ++s) *sum << Field_F(value(s) * 1.0e4, 8, 1);
      *sum << '\n' << std::string(8, ' ');
      for (int s = 13; s <= 18; ++s) *sum << Field_F(sigma(s) * 1.0e4, 8, 1);
      *sum << '\n';
      // The final cycle: the principal axes of the atom's tensor in the listing.
      std::array<float, 6> betas{};
      // The tensor is handed over with the summary's factor of 10^4, in the order 11, 22, 33, 12,
      // 13, 23. Being inside the summary's branch, the analysis is not called in a cycle that
      // writes no summary.
      for (int s = 13; s <= 18; ++s) betas[static_cast<std::size_t>(s - 13)] = static_cast<float>(value(s) * 1.0e4);
      Write_U_Eigen_Analysis(rc, o, betas);
    }
    return;
  }
  constexpr double deg = 57.29577951308232;
  const auto& layer = st.Layer_Factor;
  // Valid for slots 12 to 14, which map to the three elements of Layer_Factor that
  // Write_Atom_Lines applies to x, y and z. Another slot would index outside them, so callers test
  // the slot first.
  auto origin_factor = [&](int s) { return static_cast<double>(layer[static_cast<std::size_t>(s - 12)]); };
  if (a.DEG() < 1) {
    if (std::fstream* out = listing(rc)) {
      *out << ' ' << label;
      int n = 0;
      for (int s = 9; s <= 15; ++s)
        for (double v : {value(s), shift(s), sigma(s)}) {
          // Seven slots with three numbers each give 21 fields, broken into lines of 9, 9 and 3; n
          // > 0 keeps the break from coming before the first field, which follows the label.
          if (n > 0 && n % 9 == 0) *out << '\n' << std::string(7, ' ');
          *out << Field_F(v, 10, 6);
          ++n;
        }
      *out << '\n';
    }
    if (std::fstream* sum = summary(rc)) {
      *sum << ' ' << label;
      // Values of slots 9 to 14 fill the first line; slot 15 starts the second and the seven
      // deviations follow it there.
      for (int s = 9; s <= 14; ++s) *sum << ' ' << Field_F(value(s) * (s >= 12 ? origin_factor(s) : 1.0), 9, 5);
      *sum << '\n' << std::string(7, ' ') << ' ' << Field_F(value(15), 9, 5);
      for (int s = 9; s <= 15; ++s)
        *sum << ' ' << Field_F(sigma(s) * (s >= 12 && s <= 14 ? origin_factor(s) : 1.0), 9, 5);
      *sum << '\n';
    }
    return;
  }
  const int kind = a.KIND();
  auto internal_factor = [&](int s) {
    // Whether slots 10 and 11 are angles depends on the kind of coordinates: both for kinds 0 and
    // 3, slot 10 alone for kind 2, neither for the others. With kind 2, 1.5708 in slot 10 prints
    // as 90.000, while slot 11 prints as stored.
    const bool angle = (kind == 0 || kind == 3) ? (s == 10 || s == 11) : kind == 2 ? s == 10 : false;
    return angle ? deg : 1.0;
  };
  if (std::fstream* out = listing(rc)) {
    *out << ' ' << label << triple(9, 1.0, 10, 6) << triple(10, internal_factor(10), 10, 3)
         << triple(11, internal_factor(11), 10, 3) << '\n'
         << std::string(7, ' ');
    // Value, shift and deviation of the origin take one common factor, so the deviation stays in
    // the units of the coordinate beside it. Slot 15 is turned into degrees whatever the kind.
    for (int s = 12; s <= 14; ++s) *out << triple(s, origin_factor(s), 10, 6);
    *out << '\n' << std::string(7, ' ') << triple(15, deg, 10, 3) << '\n';
  }
  if (std::fstream* sum = summary(rc)) {
    *sum << ' ' << label << ' ' << Field_F(value(9), 9, 5) << ' ' << Field_F(sigma(9), 9, 5);
    for (int s = 10; s <= 11; ++s)
      *sum << ' ' << Field_F(value(s) * internal_factor(s), 9, 3) << ' ' << Field_F(sigma(s) * internal_factor(s), 9, 3);
    *sum << '\n' << std::string(7, ' ');
    for (int s = 12; s <= 14; ++s)
      *sum << ' ' << Field_F(value(s) * origin_factor(s), 9, 5) << ' ' << Field_F(sigma(s) * origin_factor(s), 9, 5);
    *sum << ' ' << Field_F(value(15) * deg, 9, 3) << ' ' << Field_F(sigma(15) * deg, 9, 3) << '\n';
  }
}

// Both channels scale x, y and z by Layer_Factor on the way out; the model's values are left as
// they are. The shift and deviation arrays carry no atom number, so they must hold this atom's
// results when the method is called.
void Write_Atom_Lines(Run_Context& rc, int o, int atom) {
  const model::Phase_Record& ph = rc.Model.phase(o);
  const model::Atom_Record& a = rc.Model.atom(atom);
  const Cycle_Results_State& st = Cycle_Results(rc);
  const bool rigid = std::abs(ph.Jbt) == model::jbt::Rigid_Body;
  const bool degrees = rigid && a.Vek >= 1;  // DEG of a rigid-body atom
  // Columns X..Occ, and the orientation ThRGB, PhRGB of a rigid body.
  const int first = model::Slot_Number(model::Atom_Column::X), last = model::Slot_Number(model::Atom_Column::Occ);
  const int z = model::Slot_Number(model::Atom_Column::Z), biso = model::Slot_Number(model::Atom_Column::Biso);
  const int th = model::Slot_Number(model::Atom_Column::ThRGB), ph_rgb = model::Slot_Number(model::Atom_Column::PhRGB);
  // Columns beyond z get 1, and the test on s also guards the index: s - first runs from 0 to 2
  // for x, y, z. With a factor of 0.5 for z, a stored 0.5 prints as 0.25, and its shift and
  // deviation are halved too.
  auto factor = [&](int s) { return s <= z ? st.Layer_Factor[static_cast<std::size_t>(s - first)] : 1.0f; };
  if (std::fstream* out = listing(rc)) {
    *out << ' ' << padded(a.Label, 6) << "  ";
    for (int s = first; s <= last; ++s) {
      const float f = factor(s);
      *out << Field_F(a.P_at(s) * f, 8, 5) << Field_F(st.Cycle_Shift[static_cast<std::size_t>(s)] * f, 8, 5)
           << Field_F(st.Cycle_Sigma[static_cast<std::size_t>(s)] * f, 8, 5) << ' ';
    }
    *out << '\n';
    if (rigid) {
      const double k = degrees ? 57.29577951308232 : 1.0;
      // Degrees need more places before the point, so they give up two decimals inside the same
      // field of 8.
      const int d = degrees ? 3 : 5;
      *out << ' ' << std::string(8, ' ');
      for (int s = th; s <= ph_rgb; ++s)
        *out << Field_F(a.P_at(s) * k, 8, d) << Field_F(st.Cycle_Shift[static_cast<std::size_t>(s)] * k, 8, d)
             << Field_F(st.Cycle_Sigma[static_cast<std::size_t>(s)] * k, 8, d) << ' ';
      *out << '\n';
    }
  }
  // The summary has no atom table for such a phase, as Write_Phase_Header left out its heads; the
  // listing line above is still written.
  if (profile_matching(ph)) return;
  if (std::fstream* sum = summary(rc)) {
    *sum << ' ' << padded(a.Label, 6) << ' ';
    for (int s = first; s <= z; ++s) {
      const float f = factor(s);
      *sum << Field_F(a.P_at(s) * f, 8, 5) << deviation_field(st.Cycle_Sigma[static_cast<std::size_t>(s)] * f, 1.0e5, 4);
    }
    // B and occupation have three decimals, so their deviations count thousandths: 0.482 with a
    // deviation of 0.0127 prints as " 0.482( 12) ".
    for (int s = biso; s <= last; ++s)
      *sum << Field_F(a.P_at(s), 6, 3) << deviation_field(st.Cycle_Sigma[static_cast<std::size_t>(s)], 1.0e3, 3);
    *sum << Write_I(a.Site_Mult, 4) << '\n';
    if (rigid) {
      *sum << std::string(8, ' ');
      for (int s = th; s <= ph_rgb; ++s) {
        const float sig = st.Cycle_Sigma[static_cast<std::size_t>(s)];
        // The factor for degrees is 57.29578 times 10^3, because the angle has three decimals: a
        // deviation of 0.0005 radians is 0.0286 degrees and prints as 28. Changing the decimals of
        // either branch means changing its factor too.
        if (degrees)
          *sum << Field_F(a.P_at(s) * 57.29577951308232, 8, 3) << deviation_field(sig, 57295.77951308232, 4);
        else
          *sum << Field_F(a.P_at(s), 8, 5) << deviation_field(sig, 1.0e5, 4);
      }
      *sum << '\n';
    }
  }
}

void Write_Wave_Header(Run_Context& rc, int) {
  if (std::fstream* out = listing(rc))
    *out << "\n\n => Atomic Displacement parameters, shifts, and standard deviations\n\n"
         << " Atom      Dx     dDx    sDx     Dy     dDy    sDy     Dz     dDz    sDz         DPhas  dDPhas sDPhas\n";
  if (std::fstream* sum = summary(rc))
    *sum << "\n ==> Atomic Displacement parameters:\n\n"
         << "  Name     Dx    sDx    Dy    sDy    Dz    sDz    sD     DPhas   sDPhas\n\n";
}

void Write_Wave_Lines(Run_Context& rc, int, int atom) {
  const model::Atom_Record& a = rc.Model.atom(atom);
  const Cycle_Results_State& st = Cycle_Results(rc);
  const std::string label = padded(a.Label, 6);
  // Value, shift and deviation of slots first..last (3F8.5 and a blank
  // each), or value and deviation field.
  auto listed = [&](int first, int last) {
    // Used with three slots for the first line of a wave and four for the second, so that the
    // phase ends the line of the second three components.
    std::string l;
    for (int s = first; s <= last; ++s)
      l += Field_F(a.P_at(s), 8, 5) + Field_F(st.Cycle_Shift[static_cast<std::size_t>(s)], 8, 5) +
           Field_F(st.Cycle_Sigma[static_cast<std::size_t>(s)], 8, 5) + ' ';
    return l;
  };
  auto summed = [&](int first, int last) {
    std::string l;
    for (int s = first; s <= last; ++s)
      l += Field_F(a.P_at(s), 8, 5) + deviation_field(st.Cycle_Sigma[static_cast<std::size_t>(s)], 1.0e5, 4);
    return l;
  };
  // At least one wave is written even when Nki is zero or negative, and at most six: Nki = 9 gives
  // 6.
  const int waves = std::max(1, std::clamp(a.Nki, 0, 6));
  for (int i = 1; i <= waves; ++i) {
    // A wave takes seven slots, three components, three more and a phase: wave 1 has 19 to 25,
    // wave 2 has 26 to 32 and wave 6 ends at 60.
    const int first = 7 * i + 12;
    if (std::fstream* out = listing(rc)) {
      // In the listing the label stands on the first wave alone and later waves are indented in
      // its place; the summary repeats the label for each wave.
      if (i == 1)
        *out << ' ' << label << "  " << listed(first, first + 2) << '\n'
             << ' ' << std::string(4, ' ') << "  " << listed(first + 3, first + 6);
      else
        *out << std::string(9, ' ') << listed(first, first + 2) << '\n'
             << std::string(9, ' ') << listed(first + 3, first + 6);
      *out << "  <-- imaginary component+phase\n";
    }
    if (std::fstream* sum = summary(rc))
      *sum << ' ' << label << "  " << summed(first, first + 2) << '\n'
           << ' ' << std::string(i == 1 ? 6 : 4, ' ') << "  " << summed(first + 3, first + 6)
           << " <-- imaginary components\n";
  }
}

// A Laue pattern leaves through laue_sections and gets none of the zero-point or wavelength lines,
// which belong to the other kinds of pattern.
void Write_Pattern_Head(Run_Context& rc, int n) {
  const model::Pattern_Record& p = rc.Model.pattern(n);
  std::fstream* out = listing(rc);
  std::fstream* sum = summary(rc);
  const std::string head = "\n ==> GLOBAL PARAMETERS FOR PATTERN#" + Write_I(n, 3) + "\n\n";
  if (out) *out << head;
  if (sum) *sum << head;
  if (p.Uni == model::uni::Laue) {
    // With the three corrections off, the call to laue_sections below finds nothing to write, so
    // this one line stands for the whole section.
    if (p.Inc_Spect == 0 && p.Abs_Model == 0 && p.Det_Eff == 0) {
      const char* none = " => Information about Monochromatic multiphasic single crystals: NO GLOBAL PARAMETERS\n";
      if (out) *out << none;
      if (sum) *sum << none;
    } else if (out) {
      *out << " => Global parameters of Laue pattern\n\n";
      if (std::fstream* s8 = run::Channel_Stream(rc, run::Summary_Channel)) *s8 << " => Global parameters of Laue pattern\n\n";
    }
    laue_sections(rc, n);
    return;
  }
  if (out) {
    *out << "\n => Zero-point: " << triple(rc, n, model::Pattern_Slot::Zero, 10, 4) << '\n';
    // The zero-point is written in each case, but the wavelength and the ratio appear when they
    // have a parameter number, that is when they are refined.
    if (p.slot(model::Pattern_Slot::Lambda).number != 0) *out << " => Refined wavelength: " << triple(rc, n, model::Pattern_Slot::Lambda, 10, 6) << '\n';
    if (p.slot(model::Pattern_Slot::Lambda_rat).number != 0) *out << " => Refined ratio(Lamba2/Lambda1): " << triple(rc, n, model::Pattern_Slot::Lambda_rat, 10, 6) << '\n';
  }
  if (sum) {
    *sum << "\n => Zero-point: " << pair(rc, n, model::Pattern_Slot::Zero, 10, 4) << '\n';
    if (p.slot(model::Pattern_Slot::Lambda).number != 0) *sum << " => Refined wavelength: " << pair(rc, n, model::Pattern_Slot::Lambda, 10, 6) << '\n';
    if (p.slot(model::Pattern_Slot::Lambda_rat).number != 0) *sum << " => Refined ratio(Lamba2/Lambda1): " << pair(rc, n, model::Pattern_Slot::Lambda_rat, 10, 6) << '\n';
  }
}

void Write_Microabsorption(Run_Context& rc, int n) {
  const model::Pattern_Record& p = rc.Model.pattern(n);
  // MORE works as a pair of choices: 1 gives microabsorption, 2 the additional background of
  // Write_Pattern_Tail, and 3 both.
  if (p.Uni == model::uni::Laue || !(p.MORE == 1 || p.MORE == 3)) return;
  if (std::fstream* out = listing(rc)) {
    *out << "\n => Microabsorption parameters ==> \n";
    for (int k = 0; k < 3; ++k) *out << ' ' << triple(rc, n, model::Pattern_Slot::P0_mabs + k, 12, 5) << '\n';
    *out << '\n';
  }
  if (std::fstream* sum = summary(rc)) {
    *sum << "\n => Microabsorption parameters ==> \n";
    for (int k = 0; k < 3; ++k) *sum << std::string(29, ' ') << pair(rc, n, model::Pattern_Slot::P0_mabs + k, 12, 5) << '\n';
    *sum << '\n';
  }
}

// Writes the background in the form the pattern uses, then the constants that shift the peaks. The
// background sections are separate tests, not a chain, because one form can need two of them:
// Debye_Polynomial passes through the polynomial section and then its own.
void Write_Pattern_Tail(Run_Context& rc, int n) {
  const model::Pattern_Record& p = rc.Model.pattern(n);
  std::fstream* out = listing(rc);
  std::fstream* sum = summary(rc);
  // The selector is worked out from Nba together with its separate sign, and the sections below
  // compare this value, not Nba itself; the interpolation loop goes back to Nba for its number of
  // points.
  const int nba = model::nba::File_Value(p.Nba, p.Nba_Sign);
  const bool interp = nba >= 2;
  // Background.
  if (interp) {
    const char* h = " => Background Parameters (linear interpolation)  ==>\n";
    if (out) *out << h;
    if (sum) *sum << h;
    // The second condition stops at slot NGL, the end of the slots, so a pattern with more points
    // than there are places lists those that fit.
    for (int j = 0; j < p.Nba && j + model::Slot_Number(model::Pattern_Slot::Bck) <= model::NGL; ++j) {
      if (out) *out << "     " << triple(rc, n, model::Pattern_Slot::Bck + j, 15, 6, true) << '\n';
      if (sum) *sum << std::string(29, ' ') << pair(rc, n, model::Pattern_Slot::Bck + j, 15, 6, true) << '\n';
    }
  }
  if (nba == model::nba::Polynomial || nba == model::nba::Debye_Polynomial || nba == model::nba::Polynomial_12) {
    const char* h = " => Background Polynomial Parameters ==>\n";
    if (out) *out << h;
    if (sum) *sum << h;
    // The twelve-term form fills 12 places; the other two use the first 6, and the Debye terms
    // start at offset 12.
    const int count = nba == model::nba::Polynomial_12 ? 12 : 6;
    for (int j = 0; j < count; ++j) {
      if (out) *out << "     " << triple(rc, n, model::Pattern_Slot::Bck + j, 12, 5, true) << '\n';
      if (sum) *sum << std::string(29, ' ') << pair(rc, n, model::Pattern_Slot::Bck + j, 12, 5, true) << '\n';
    }
    if (sum) *sum << " \n";
  }
  if (nba == model::nba::Debye_Polynomial) {
    if (out) {
      *out << "\n => Background Debye-Parameters ==>\n\n     Bc       DBc       SBc           d       Dd        Sd\n\n";
      // Each line pairs an amplitude from offsets 12 to 17 with its distance six places further
      // on: the first line has offsets 12 and 18, the last 17 and 23.
      for (int i = 0; i < 6; ++i) *out << triple(rc, n, model::Pattern_Slot::Bck + (12 + i), 10, 4) << "  " << triple(rc, n, model::Pattern_Slot::Bck + (18 + i), 10, 4) << '\n';
    }
    if (sum) {
      *sum << "\n => Background Debye-Parameters ==>\n\n      Bc        SBc            d       Sd\n\n";
      for (int i = 0; i < 6; ++i) *sum << pair(rc, n, model::Pattern_Slot::Bck + (12 + i), 10, 4) << "  " << pair(rc, n, model::Pattern_Slot::Bck + (18 + i), 10, 4) << '\n';
      *sum << " \n";
    }
  }
  if (nba == model::nba::Fourier_Cosine || nba == model::nba::Chebyshev) {
    // Both series start at Bck and differ in length, 18 cosine terms against 24 Chebychev ones.
    const int count = nba == model::nba::Fourier_Cosine ? 18 : 24;
    if (out)
      *out << (nba == model::nba::Fourier_Cosine ? " =>  Cosine Fourier Background Parameters ==>\n"
                         : " =>  Chebychev Polynomials Background Parameters ==>\n");
    if (sum)
      *sum << (nba == model::nba::Fourier_Cosine ? " => Cosine Fourier Background Parameters ==>\n"
                         : " => Chebychev Polynomials Background Parameters ==>\n");
    for (int j = 0; j < count; ++j) {
      if (out) *out << "     " << triple(rc, n, model::Pattern_Slot::Bck + j, 12, 5, true) << '\n';
      if (sum) *sum << std::string(29, ' ') << pair(rc, n, model::Pattern_Slot::Bck + j, 12, 5, true) << '\n';
    }
    if (sum) *sum << " \n";
  }
  if (p.MORE == 2 || p.MORE == 3) {
    const char* h = " => Additional background coefficients (linear combination of user-given profiles)\n";
    if (out) *out << h;
    if (sum) *sum << h;
    // Bounded like the interpolation points: the count given by the user cannot carry the slot
    // number past NGL.
    for (int k = 0; k < p.Add_Bkg_Count && k + model::Slot_Number(model::Pattern_Slot::Add_Bkg) <= model::NGL; ++k) {
      if (out) *out << "     " << triple(rc, n, model::Pattern_Slot::Add_Bkg + k, 15, 6) << '\n';
      if (sum) *sum << std::string(29, ' ') << pair(rc, n, model::Pattern_Slot::Add_Bkg + k, 15, 6) << '\n';
    }
  }
  if (nba == model::nba::Background_File) {
    if (out) {
      *out << "\n => Background transforming coefficients ==>\n";
      for (int j = 0; j < 4; ++j) *out << std::string(10, ' ') << triple(rc, n, model::Pattern_Slot::Bck + j, 16, 6) << '\n';
    }
    if (sum) {
      const Cycle_Results_State& st = Cycle_Results(rc);
      *sum << "\n => Background transforming coefficients  ==>\n\n"
              "         a/Sa          b/Sb          c/Sc          d/Sd \n\n";
      // The summary sets the four coefficients side by side with their deviations beneath, unlike
      // the listing's one line for each. background() counts from 1, while the offsets from Bck in
      // the next loop count from 0.
      for (int j = 1; j <= 4; ++j) *sum << Field_F(p.background(j).value, 14, 5);
      *sum << '\n';
      for (int j = 0; j < 4; ++j)
        *sum << Field_F(st.Cycle_Sigma[static_cast<std::size_t>(model::Slot_Number(model::Pattern_Slot::Bck + j))], 14, 5);
      *sum << "\n \n";
    }
  }
  // Shift constants.
  if (p.Uni == model::uni::Time_Of_Flight) {
    // Text k belongs to slot Dtt1 + k, so the order of these texts must follow the order of the
    // slots; swapping two would label one constant with the other's name.
    const char* texts[7] = {" => T.O.F.- dtt1 (    TOFo=dtt1*dsp    ):", " => T.O.F.- dtt2 (TOF=TOFo+dtt2*dsp*dsp):",
                            " => T.O.F.- Zero-Thermal component      :", " => T.O.F.- dtt1t(    TOFo=dtt1t*dsp   ):",
                            " => T.O.F.- dtt2t(TOF= TOFo - dtt2t/dsp):", " => T.O.F.- X-cross-over (in 1/dsp)     :",
                            " => T.O.F.- Width of cross-over in  dsp :"};
    // Without the epithermal and thermal profile just dtt1 and dtt2 are written, the first two
    // texts.
    const int count = p.Npr == model::npr::TOF_Epithermal_Thermal ? 7 : 2;
    if (out) *out << '\n';
    if (sum) *sum << '\n';
    for (int k = 0; k < count; ++k) {
      // The first two constants get two decimals and the rest four, within the same field of 10.
      const int d = k < 2 ? 2 : 4;
      if (out) *out << texts[k] << triple(rc, n, model::Pattern_Slot::Dtt1 + k, 10, d) << '\n';
      if (sum) *sum << texts[k] << pair(rc, n, model::Pattern_Slot::Dtt1 + k, 10, d) << '\n';
    }
  } else if (p.Uni == model::uni::Energy) {
    if (out)
      *out << "\n => Energy-StE1 (       Eo=StE1*s       ):" << triple(rc, n, model::Pattern_Slot::Dtt1, 12, 5)
           << "\n => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):" << triple(rc, n, model::Pattern_Slot::Dtt2, 12, 5) << '\n';
    if (sum)
      *sum << "\n => Energy-StE1 (       Eo=StE1*s       ):" << pair(rc, n, model::Pattern_Slot::Dtt1, 12, 5)
           << "\n => Energy-StE2 (E(Kev)=Eo(Kev)+StE2*s^2):" << pair(rc, n, model::Pattern_Slot::Dtt2, 12, 5) << '\n';
  } else {
    // Pattern_Kind_Flag changes the angle named in the text; the number comes from the same slot,
    // SyCos, in both cases.
    const char* cos_text = p.Pattern_Kind_Flag ? " => Cos(2theta)-shift parameter : " : " => Cos( theta)-shift parameter : ";
    if (out)
      *out << '\n' << cos_text << triple(rc, n, model::Pattern_Slot::SyCos, 8, 4) << "\n => Sin(2theta)-shift parameter : "
           << triple(rc, n, model::Pattern_Slot::SySin, 8, 4) << '\n';
    if (sum)
      *sum << cos_text << pair(rc, n, model::Pattern_Slot::SyCos, 8, 4) << "\n => Sin(2theta)-shift parameter : " << pair(rc, n, model::Pattern_Slot::SySin, 8, 4)
           << '\n';
  }
}

// The line is built once and sent to whichever channels are open, so listing and summary show the
// same rounded figure.
void Write_Chi2_Lines(Run_Context& rc, float chi2) {
  const std::string line = "\n => Global user-weigthed Chi2 (Bragg contrib.): " + Write_G(chi2, 10, 3) + '\n';
  if (std::fstream* out = listing(rc)) *out << line;
  if (std::fstream* out = summary(rc)) *out << line;
}

}  // namespace engine::results
