// The profile section of a phase in the conditions report: for every
// pattern the phase's profile parameters (constant wavelength, time of
// flight or integrated intensities), the codewords as the control file
// gives them, the size, strain and hkl-dependent shift models with their
// descriptions; on the way the cell volume of the phase in the pattern and
// the cylinder-absorption coefficients of a time-of-flight bank.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/data/corrections.h"
#include "engine/model/flag_codes.h"
#include "engine/setup/setup_internal.h"
#include "orbelin/math/tolerance.h"

namespace engine::setup::detail {

using orbelin::text::Write_Formatted;
using model::Phase_Pattern_Record;
using model::Phase_Record;
using model::Phase_Slot;

namespace {

constexpr double pi = 3.14159265358979323846;

// " => The " n "th model for ... is used": n in two places, or as many as
// it needs (-17, 101), so no model number is lost to asterisks.
std::string model_line(int n, std::string_view what) {
  // to_string counts the minus sign, so -17 has three characters and gets I3, while 5 has one and
  // still gets I2 and prints as " 5". The explicit size_t on max is needed because the literal 2
  // and digits.size() have different types.
  const std::string digits = std::to_string(n);
  const std::string width = std::to_string(std::max<std::size_t>(2, digits.size()));
  return Write_Formatted("(A,I" + width + ",A)",
                         {" => The ", n, "th model for " + std::string(what) + " is used"});
}

void line(Run_Context& rc, std::string_view text) { put(rc, listing, text); }
// Serves calls whose number of values is known where they are written. The format has to take
// labels and numbers in exactly the order of the list.
void fline(Run_Context& rc, std::string_view format, std::initializer_list<Edit_Value> values) {
  putf(rc, listing, format, values);
}
// Counterpart of fline for value lists put together at run time, such as a row of six coefficients
// or a cut-off line of domain fractions. An initializer_list cannot grow, so these callers fill a
// vector.
void vline(Run_Context& rc, std::string_view format, const std::vector<Edit_Value>& values) {
  put(rc, listing, run::Listing_Formatted(format, values));
}

// Slots are addressed here by plain number, and the meaning of a number depends on the kind of
// data. Slot 17 is listed as eta or M for constant wavelength, as the extinction parameter for
// time of flight and as one of seven extinction parameters for integrated intensities. Check all
// three listings before giving a slot another use.
float value(const Phase_Pattern_Record& pp, int slot) { return pp.slot_at(slot).value; }
float code(const Phase_Pattern_Record& pp, int slot) { return pp.slot_at(slot).code; }
// Turns a named slot into its number so that a run of neighbouring slots can be reached by adding
// an offset, as the strain, size and cell groups do.
int N(Phase_Slot s) { return model::Slot_Number(s); }

// The values (or codes) of the listed slots.
std::vector<Edit_Value> values_of(const Phase_Pattern_Record& pp, std::initializer_list<int> slots,
                                  bool codes = false) {
  // The order of the slot list is the print order and need not be ascending or contiguous: the
  // asymmetry line, for example, takes 14, 35, 36, 37.
  std::vector<Edit_Value> v;
  for (int s : slots) v.emplace_back(codes ? code(pp, s) : value(pp, s));
  return v;
}
// Label then values.
std::vector<Edit_Value> labelled(std::string_view label, std::vector<Edit_Value> v) {
  // The formats used with this helper start with an A edit, so the label has to be the first item.
  // The vector is taken by value, and the insertion does not touch the caller's list.
  v.insert(v.begin(), Edit_Value(label));
  return v;
}

// Takes the cell from Phase_Cell and not from the parameter slots. The codewords of the cell are
// different: they are read from the six slots starting at Cell_A.
std::vector<Edit_Value> cell_values(const Phase_Pattern_Record& pp, std::string_view label) {
  std::vector<Edit_Value> v{Edit_Value(label)};
  for (float c : pp.Phase_Cell) v.emplace_back(c);
  return v;
}

// The slot of scale factor i (1-based) of an integrated-intensity phase;
// domain fraction k sits in the slot of scale factor k + 1.
int scale_slot(int i) { return model::Integrated_Scale_Numbers[static_cast<std::size_t>(i - 1)]; }

// Domain fractions 1 .. n-1 of a phase of n domains, six to a line (codes
// or values in F8.3); the first line is preceded by an empty line.
void domain_fraction_lines(Run_Context& rc, const Phase_Pattern_Record& pp, int n, bool codes) {
  // With n outside 1 to 24 nothing is printed, not even the empty line. The upper limit matches
  // the labels, which end at 24, and the highest slot asked for is then that of scale factor 24,
  // for fraction 23.
  if (n < 1 || n > 24) return;
  const int count = n - 1;
  // Collects fractions from..to but stops at count, so the last line may be short. For n = 9 there
  // are 8 fractions, and take(7, 12) returns only 7 and 8. With n = 1 it returns an empty list and
  // only the label is printed.
  auto take = [&](int from, int to) {
    std::vector<Edit_Value> v;
    for (int k = from; k <= std::min(to, count); ++k) {
      // The shift by one leaves scale factor 1 for the overall scale, which the callers print on
      // its own line.
      const int s = scale_slot(k + 1);
      v.emplace_back(codes ? code(pp, s) : value(pp, s));
    }
    return v;
  };
  line(rc, "");
  // Up to six domains means at most five fractions, so one line labelled 1: 5 is enough and no
  // continuation is looked at.
  if (n <= 6) {
    vline(rc, "(A,6F8.3)", labelled(" => Domain Fractions ( 1: 5): ", take(1, 5)));
    return;
  }
  vline(rc, "(A,6F8.3)", labelled(" => Domain Fractions ( 1: 6): ", take(1, 6)));
  static constexpr const char* more[3] = {"                     ( 7:12): ",
                                          "                     (13:18): ",
                                          "                     (19:24): "};
  // A continuation line appears only if its first fraction exists. For n = 7 the count is 6, and 7
  // <= 6 fails, so the first line stands alone; for n = 14 the count is 13 and the lines starting
  // at 7 and 13 both appear, the latter with a single value.
  for (int b = 0; b < 3 && 7 + 6 * b <= count; ++b)
    vline(rc, "(A,6F8.3)", labelled(more[b], take(7 + 6 * b, 12 + 6 * b)));
}

// Scale factors by six: the first line always, the next while the count
// goes past 6, 12 and 18.
void scale_factor_lines(Run_Context& rc, const Phase_Pattern_Record& pp, bool codes,
                        const char* const labels[4], std::string_view format) {
  for (int b = 0; b < 4; ++b) {
    // Lines are printed whole, whatever the count within them. With 7 scale factors the second
    // line is reached because 7 > 6 and shows slots 7 to 12, and the third is dropped because 7 <=
    // 12. The slot table must therefore hold 24 entries.
    if (b > 0 && pp.Num_ScaleFact <= 6 * b) break;
    std::vector<Edit_Value> v{Edit_Value(labels[b])};
    for (int i = 6 * b + 1; i <= 6 * b + 6; ++i) {
      const int s = scale_slot(i);
      v.emplace_back(codes ? code(pp, s) : value(pp, s));
    }
    // Only the listing of values puts an empty line before each row; the rows of codes follow each
    // other directly.
    if (!codes) line(rc, "");
    vline(rc, format, v);
  }
}

// Decides between the two layouts for both the values and the codewords, so the two parts of the
// report stay in step. The sign of Irf is ignored, and a single-crystal calculation makes every
// phase count as integrated whatever its Irf.
bool integrated(const Run_Context& rc, const Phase_Pattern_Record& pp) {
  return std::abs(pp.Irf) == model::irf::Integrated || rc.Model.Cry == model::cry::Single_Crystal_Calculation;
}

// The scale factors, domain fractions, extinction, cell and Lambda/2 of an
// integrated-intensity phase.
void Integrated_Listing(Run_Context& rc, int k, const Phase_Pattern_Record& pp) {
  const Phase_Record& ph = rc.Model.phase(k);
  // Without domains the slots hold independent scale factors. With domains the same slots hold one
  // overall scale followed by the fractions, so the two branches read the same storage under
  // different labels.
  if (ph.N_Domains == 0) {
    static constexpr const char* labels[4] = {
        " => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :",
        " => Scale factors (13:18) :", " => Scale factors (19:24) :"};
    scale_factor_lines(rc, pp, false, labels, "(A,6G14.6)");
  } else {
    line(rc, "");
    line(rc, " ==> Scale and Domain Fractions:");
    line(rc, "");
    fline(rc, "(A,F8.3)", {" => Scale factor : ", value(pp, 1)});
    domain_fraction_lines(rc, pp, ph.N_Domains, false);
  }
  line(rc, "");
  vline(rc, "(A,7F14.4)", labelled(" => Extinction  parameters: ",
                                   values_of(pp, {13, 14, 15, 16, 17, 18, 19})));
  vline(rc, "(A,6F14.4)", cell_values(pp, " => Direct cell parameters: "));
  // Slot 35 is the Lambda/2 parameter only in this kind of data; the profile listings print the
  // same slot as the second asymmetry or peak shape parameter.
  fline(rc, "(A,F14.4)", {" => Lambda/2    parameters: ", value(pp, 35)});
  line(rc, "");
}

void Constant_Wavelength_Listing(Run_Context& rc, const Phase_Pattern_Record& pp) {
  const auto& c = pp.Phase_Cell;
  // One format drives the whole block: each slash starts a new line and each A takes the next
  // label. The ten labels and 25 numbers must follow the edit descriptors exactly, so a parameter
  // added or moved in the list needs the same change in the format, or all later values fall under
  // wrong labels or edits.
  fline(rc, "(/,A,G14.6,/,A,F8.4,/,A,F12.5,/,A,3F12.5,/,A,2F12.4,/,A,6F9.4,/,A,2F8.4,/,A,4F12.5,/,"
            "A,3F12.5,/,A,2F12.5)",
        {" => Overall scale factor: ", value(pp, 1),
         " => ETA (p-Voigt) OR M (Pearson VII): ", value(pp, 17),
         " => Overall temperature factor: ", value(pp, 2),
         " => Halfwidth U,V,W: ", value(pp, 3), value(pp, 4), value(pp, 5),
         " => X and Y parameters: ", value(pp, 15), value(pp, 16),
         " => Direct cell parameters: ", c[0], c[1], c[2], c[3], c[4], c[5],
         " => Preferred orientation parameters: ", value(pp, 12), value(pp, 13),
         " => Asymmetry parameters     : ", value(pp, 14), value(pp, 35), value(pp, 36), value(pp, 37),
         " => Strain parameters        : ", value(pp, 18), value(pp, 19), value(pp, 20),
         " => Size   parameters        : ", value(pp, 34), value(pp, 51)});
}

constexpr const char* thermal_label =
    " => T.O.F. thermal-neutron shape parameters alpha0t,beta0t,alpha1t,beta1t (epithermal and "
    "thermal two-exponential pulse): ";

void Time_Of_Flight_Listing(Run_Context& rc, const Phase_Pattern_Record& pp) {
  const auto& c = pp.Phase_Cell;
  // Same scheme as the constant-wavelength block, here with 12 labels and 30 numbers. Several
  // slots change their meaning: 14, 35, 36 and 37 are alpha0, beta0, alpha1 and beta1 or kappa
  // instead of asymmetry, and 46 to 50 carry the Lorentzian widths, strain and size.
  fline(rc, "(/,A,G14.6,/,A,F8.4,/,A,F12.5,/,A,3F12.5,/,A,2F12.4,/,A,2F12.5,/,A,3F12.5,/,A,2F12.5,/,"
            "A,6F9.4,/,A,2F8.4,/,A,4F12.5,/,A,3F12.5,/)",
        {" => Overall scale factor: ", value(pp, 1),
         " => T.O.F. Extinction parameter: ", value(pp, 17),
         " => Overall temperature factor: ", value(pp, 2),
         " => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", value(pp, 3), value(pp, 4), value(pp, 5),
         " => T.O.F. <Unused> Xt,Yt parameters: ", value(pp, 15), value(pp, 16),
         " => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ", value(pp, 34), value(pp, 51),
         " => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", value(pp, 46), value(pp, 47), value(pp, 48),
         " => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ", value(pp, 49), value(pp, 50),
         " => Direct cell parameters: ", c[0], c[1], c[2], c[3], c[4], c[5],
         " => Preferred orientation parameters: ", value(pp, 12), value(pp, 13),
         " => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ", value(pp, 14),
         value(pp, 35), value(pp, 36), value(pp, 37),
         " => Strain parameters s2,s1,s0: ", value(pp, 18), value(pp, 19), value(pp, 20)});
  // Slots 60 to 63 are listed only for the shape with epithermal and thermal pulses, so they stay
  // out of the fixed block above.
  if (pp.Npr == model::npr::TOF_Epithermal_Thermal)
    vline(rc, "(A,4F10.4)", labelled(thermal_label, values_of(pp, {60, 61, 62, 63})));
}

// The lines of the shapes with additional parameters.
void Shape_Lines(Run_Context& rc, const Phase_Pattern_Record& pp, int uni) {
  // Slots 46 to 50 belong here to the right side of the split peak: Ur, Vr, Wr, EtaR0 and Xr. The
  // time-of-flight listing shows the same slots as Lorentzian parameters, so the label depends on
  // the shape as well as on the kind of data.
  if (pp.Npr == model::npr::Split_Pseudo_Voigt) {
    vline(rc, "(A,3F10.5)", labelled(" => Split pV right halfwidth parameters Ur,Vr,Wr: ",
                                     values_of(pp, {46, 47, 48})));
    vline(rc, "(A,2F10.5)",
          labelled(" => Split pV right EtaR0 and Xr parameters: ", values_of(pp, {49, 50})));
    vline(rc, "(A,2F10.5)",
          labelled(" => Left and right Par (FWHM ~ Par/tanT):", values_of(pp, {41, 42})));
  } else if (pp.Npr == model::npr::Tripled_Pseudo_Voigt) {
    vline(rc, "(A,2F10.5)", labelled(" => Further shape parameters :", values_of(pp, {41, 42})));
  } else if (pp.Npr == model::npr::Axial_Pseudo_Voigt || (pp.Npr == model::npr::TCH_Pseudo_Voigt && uni == model::uni::Two_Theta)) {
    vline(rc, "(A,2F10.5)",
          labelled(" => Further shape parameters (S_L and D_L):", values_of(pp, {41, 42})));
    line(rc, "    S_L is source width/detector distance");
    line(rc, "    D_L is detector width/detector distance");
  }
}

void Multi_Axial_List(Run_Context& rc, const Phase_Pattern_Record& pp) {
  line(rc, " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
  fline(rc, "(2I6)", {pp.naxes, pp.N_Int_steps});
  line(rc, "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
  // Each axis owns two neighbouring slots, the March-Dollase parameter at 83 + 2i and the fraction
  // at 84 + 2i: axis 1 uses 85 and 86, axis 2 uses 87 and 88. Each value is followed by its code.
  for (int i = 1; i <= pp.naxes; ++i) {
    // naxes may exceed the number of stored axes; such a row gets the direction 0 0 0 and still
    // shows its slots. Since one branch is a temporary, the conditional yields a temporary in both
    // cases, and the const reference keeps it alive for the loop body.
    const auto& a = i <= static_cast<int>(pp.PO_Axes.size())
                        ? pp.PO_Axes[static_cast<std::size_t>(i - 1)].Hkl_Q
                        : std::array<float, 4>{};
    fline(rc, "(3F6.2,2(F12.4,F9.3))",
          {a[0], a[1], a[2], value(pp, 83 + 2 * i), code(pp, 83 + 2 * i), value(pp, 84 + 2 * i),
           code(pp, 84 + 2 * i)});
  }
}

// The value fixes of the set-up: a profile-matching phase with a fixed
// scale, a March-Dollase parameter of exactly 1, negative X and Y of the
// Thompson-Cox-Hastings function.
void Fixed_Scale(Run_Context& rc, int k, Phase_Pattern_Record& pp) {
  // A code below 1.0e-7 in size already counts as fixed, so neither the message nor the change is
  // repeated for it. The sign of Jbt does not matter. The code is zeroed before any listing is
  // written, so the codeword section shows the scale as fixed.
  if (std::abs(rc.Model.phase(k).Jbt) == model::jbt::Profile_Matching && std::abs(pp.slot(Phase_Slot::Scale).code) >= 1.0e-7f) {
    run::Write_Msg_Num(rc, " Scale factor fixed for phase:", k, 0.0f, 1);
    pp.slot(Phase_Slot::Scale).code = 0.0f;
  }
}
// Acts only on a parameter that carries a code of at least 0.2 in size, in a pattern that is not
// integrated; a fixed 1 stays as it is. The tolerance is 1.0e-5: 1.000005 becomes 0.999, while
// 1.0001 is kept. It has to run before the profile listing for the report to show the changed
// value.
void March_Dollase_Fix(const model::Pattern_Record& pat, Phase_Pattern_Record& pp) {
  if (pat.Nor == model::nor::Modified_March && !pat.Int && std::abs(pp.slot(Phase_Slot::Pref1).code) >= 0.2f &&
      std::abs(pp.slot(Phase_Slot::Pref1).value - 1.0f) < 1.0e-5f)
    pp.slot(Phase_Slot::Pref1).value = 0.999f;
}
void Negative_XY_Fix(Run_Context& rc, Phase_Pattern_Record& pp) {
  // One negative value is enough for the message, but each parameter is corrected on its own: X =
  // -0.2 with Y = 0.5 gives X = 0.001 and leaves Y at 0.5. Zero is accepted. Codes are not
  // changed.
  if (pp.Npr == model::npr::TCH_Pseudo_Voigt && (pp.slot(Phase_Slot::X).value < 0.0f || pp.slot(Phase_Slot::Y).value < 0.0f)) {
    run::Write_Msg(rc, " Input X and/or Y parameters negative!");
    run::Write_Msg(rc, "                (value fixed at 0.001)");
    for (const Phase_Slot s : {Phase_Slot::X, Phase_Slot::Y})
      if (pp.slot(s).value < 0.0f) pp.slot(s).value = 0.001f;
  }
}

void Shift_Model_Lines(Run_Context& rc, int k, const Phase_Pattern_Record& pp) {
  const Phase_Record& ph = rc.Model.phase(k);
  const int mods = ph.ModS;
  line(rc, "");
  line(rc, model_line(mods, "hkl-dependent Shift"));
  line(rc, "");
  // Stays empty for a model number that has no description, which is how the unavailable case is
  // recognised below.
  std::vector<const char*> text;
  if (mods == 2) {
    text = {" =>  Shift of Bragg reflections of the form (Ishif= 2): ",
            "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
            "     Where coeff(hkl) is a user-given coefficient for each",
            "     reflection read in CODFILn.hkl"};
  } else if (mods == 1 || mods == -1) {
    text = {" => Uniaxial shifts along a direction [S1,S2,S3] ",
            "     Shift of Bragg reflections of the form: ",
            "             Shv = Shift1 * cos(Phi)    (Ishif= 1)",
            "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
            "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"};
  } else if (mods <= -2 && mods >= -10) {
    text = {" =>  Shifts of Bragg reflections according to the expressions: ",
            "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
            "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
            "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
            "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
            "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
            "     The presence of this type of shifts is typical of stacking and twin faults "};
  } else if (mods == -102 || (mods >= 101 && mods <= 114)) {
    text = {" =>  Shifts of Bragg reflections according to the expressions: ",
            "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
            "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
            "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
            "     Shift is calculated according to a general expression of the form:",
            "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
            "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
            "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "};
  }
  // An unknown model, for instance 3 or -11, gets the apology in place of a description, and the
  // report goes on: the three shift parameters and codes are printed in either case.
  if (text.empty()) {
    fline(rc, "(A,I3)", {" ==> Sorry, no shift model available! ", mods});
  } else {
    for (const char* t : text) line(rc, t);
    line(rc, "");
  }
  line(rc, "");
  vline(rc, "(A,3F10.5)", labelled(" => Shift parameters: ", values_of(pp, {38, 39, 40})));
  vline(rc, "(A,3F10.5)", labelled("              Codes : ", values_of(pp, {38, 39, 40}, true)));
  line(rc, "");
  // Only the uniaxial models have a direction: 1 uses the cosine and -1 the sine of the angle to
  // this axis.
  if (std::abs(mods) == 1) {
    fline(rc, "(A,3F8.4)", {" => Shift-cos(1) or Shift-sin(-1) axis: ", ph.Shift_Axis[0],
                            ph.Shift_Axis[1], ph.Shift_Axis[2]});
    line(rc, "");
  }
  if (mods <= -2) {
    line(rc, " => Shift conditions and shift parameters");
    // The magnitude of a negative model is the number of conditions, held down to those actually
    // stored so that the index stays inside the list. Model -4 with four stored conditions prints
    // four rows, with the parameters and codes of slots 64 to 67.
    const int n = std::min(-mods, static_cast<int>(ph.Shift_Conditions.size()));
    for (int i = 1; i <= n; ++i) {
      const auto& c = ph.Shift_Conditions[static_cast<std::size_t>(i - 1)].N;
      fline(rc, "(3X,5(I3,A),A,F12.5,A,F10.3)",
            {c[0], "H + ", c[1], "K + ", c[2], "L = ", c[3], "n +/- ", c[4], " ; ", "   Shift-param:",
             value(pp, 63 + i), "  Code: ", code(pp, 63 + i)});
    }
  }
}

// The generalized strain group of the codeword listing.
void Strain_Group(Run_Context& rc, const Phase_Record& ph, const Phase_Pattern_Record& pp) {
  const int first = N(Phase_Slot::Strain);
  // Prints count neighbouring slots as one row of values and one row of codes below it. The count
  // becomes the repeat factor of the format, so 5 with E14.6 gives (5E14.6), and the columns of
  // both rows line up when the two edits have equal width.
  auto values_and_codes = [&](int from, int count, std::string_view vf, std::string_view cf) {
    std::vector<Edit_Value> v, c;
    for (int i = 0; i < count; ++i) {
      v.emplace_back(value(pp, from + i));
      c.emplace_back(code(pp, from + i));
    }
    const std::string n = std::to_string(count);
    vline(rc, "(" + n + std::string(vf) + ")", v);
    vline(rc, "(" + n + std::string(cf) + ")", c);
  };
  if (ph.Strain_Model == 0) {
    line(rc, "\n\n => Generalized Strain parameters and codes\n\n");
    values_and_codes(first + 3, 5, "E14.6", "F14.6");
    values_and_codes(first + 8, 5, "E14.6", "F14.6");
    return;
  }
  static constexpr const char* laue[14] = {" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                           " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};
  // Model 2 and model -2 are both Laue class 2/m, so the class name is looked up by magnitude. The
  // zero case has returned above, so a - 1 cannot be negative, and a class beyond 14 gets no name.
  const int a = std::abs(ph.Strain_Model);
  line(rc, "");
  line(rc, std::string("\n => Generalized S_HKL Strain parameters and codes for Laue Class ") +
               (a <= 14 ? laue[a - 1] : ""));
  struct Row {
    const char* heading;
    int count;
  };
  std::vector<Row> rows;
  // The sign matters here, unlike in the name lookup: 2 and -2 have nine coefficients each but
  // different ones. Classes that share a row have the same independent terms. A number without a
  // case leaves rows empty, and only the class heading is printed.
  switch (ph.Strain_Model) {
    case 1:
      rows = {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"    S_022         S_211         S_121         S_112         S_301", 5},
              {"    S_301         S_130         S_103         S_013         S_031", 5}};
      break;
    case 2:
      rows = {{"    S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_121         S_301         S_103", 4}};
      break;
    case -2:
      rows = {{"        S_400         S_040         S_004         S_220         S_202", 5},
              {"        S_022         S_112         S_310         S_130", 4}};
      break;
    case 3:
      rows = {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6}};
      break;
    case 4:
    case 5:
      rows = {{"        S_400         S_004         S_220         S_202", 4}};
      break;
    case 6:
    case 7:
      rows = {{"        S_400         S_004         S_112         S_211", 4}};
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      rows = {{"        S_400         S_004         S_112", 3}};
      break;
    case 13:
    case 14:
      rows = {{"        S_400         S_220", 2}};
      break;
    default:
      break;
  }
  int at = first;
  // The orthorhombic class has six columns on one line; at width 13 they take 78 characters
  // instead of 84.
  const std::string_view f = ph.Strain_Model == 3 ? "F13.6" : "F14.6";
  for (const Row& r : rows) {
    line(rc, r.heading);
    values_and_codes(at, r.count, f, f);
    // The rows of a class continue through the slots without gaps, starting at the first strain
    // slot. For class 2 the first row covers offsets 0 to 4 and the second 5 to 8, so the order of
    // the names in the headings must be the order of storage.
    at += r.count;
  }
}

void Size_Group(Run_Context& rc, const Phase_Pattern_Record& pp) {
  line(rc, "\n\n => Generalized Size parameters and codes\n\n");
  std::vector<Edit_Value> v, c;
  for (int i = 0; i < 6; ++i) {
    v.emplace_back(value(pp, N(Phase_Slot::Size) + i));
    c.emplace_back(code(pp, N(Phase_Slot::Size) + i));
  }
  vline(rc, "(6E14.6)", v);
  vline(rc, "(6F14.6)", c);
}

}  // namespace

// Writes only the description; the axis, conditions or coefficients that belong to a model are
// added by Size_Model_Report. A number without a text, such as -10, prints nothing here.
void Write_Size_Model(Run_Context& rc, int model) {
  static constexpr const char* citation =
      "    (spherical-harmonics size broadening as published in Mater. Sci. Forum 443-444 (2004) "
      "123)";
  std::vector<const char*> text;
  switch (model) {
    case 1:
      text = {" => Platelet-like size effect: Lorentzian FWHM",
              "    modeled as HL*cos(theta)=Y + e cos(Phi), Y is the isotropic part",
              "    e is the anisotropic component and Phi=[hkl]^[uvw]"};
      break;
    case -1:
      text = {" => Needle-like size effect: Lorentzian FWHM",
              "    modeled as HL*cos(theta)=Y + e sin(Phi), Y is the isotropic part",
              "    e is the anisotropic component AND phi=[hkl]^[uvw]"};
      break;
    case 2: text = {" => Only 00L reflections are broadened by size"}; break;
    case 3: text = {" => Only 0K0 reflections are broadened by size"}; break;
    case 4: text = {" => Only H00 reflections are broadened by size"}; break;
    case 5: text = {" => Only HK0 reflections are broadened by size"}; break;
    case 6: text = {" => Only H0L reflections are broadened by size"}; break;
    case 7: text = {" => Only 0KL reflections are broadened by size"}; break;
    case 8: text = {" => Only satellites are broadened by size effects"}; break;
    case 9: text = {" => Only h=2n+1,k=2m+1 are broadened by size effects"}; break;
    case 10: text = {" => Only (H0L) wiht H+L=2n are broadened by size effects"}; break;
    case 11: text = {" => Only (HKL) with H<>K are broadened by size effects"}; break;
    case 12: text = {" => Only (HKL) with h=2n+1 are broadened by size effects"}; break;
    case 13: text = {" => Only (HKL) with h=2n, k=2n+1 are broadened by size effects"}; break;
    case 14:
      text = {" => Only (HKL) with h=2n+1 or k=2m+1 and l=2n+1 are broadened by size effects"};
      break;
    // The antiphase model lies outside the range -2 to -9 of the condition-based models and has a
    // fixed reflection rule of its own, so it needs a separate case and no list of conditions.
    case -14:
      text = {" => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase "
              "Domains) "};
      break;
    case 15:
      text = {" => Lorentzian broadening for Monoclinic with b-axis up to",
              "    4th-order (Laue class: 2/m, only lorentzian comp.)",
              "    Ylm's: Y00,Y22+,Y22-,Y20,Y44+,Y44-,Y42+,Y42-,Y40", citation};
      break;
    case 16:
      text = {" => Trigonal Anisotropic Broadening using Spherical Harmonics up",
              "    to 6-th order (Laue class: -3 m, hexagonal setting, only lorentzian comp.) ",
              "    Ylm's up to 6th order:  Y00,Y20,Y40,Y43-,Y60,Y63-,Y66+ ", citation};
      break;
    case 17:
      text = {" => Cubic Anisotropic Broadening using Cubic Harmonics up",
              "    to 8-th order (only lorentzian comp.) ",
              "    Klm's up to 8th order:  K00, K41, K61, K62, K81 ",
              "    K62 =0 for Laue class m -3 m (SPG:207-230)      ",
              "    No restrictions for Laue class m -3  (SPG:195-206)", citation};
      break;
    case 18:
      text = {" => Orthorhombic Anisotropic Broadening using Spherical Harmonics up",
              "    to 4-th order (Laue class: mmm, SPG:16-74, only lorentzian comp.)",
              "    Ylm's up to 4th order: Y00,Y20,Y22+,Y40,Y42+,Y44+ ", citation};
      break;
    case 19:
      text = {" => Hexagonal Anisotropic Broadening using Spherical Harmonics up",
              "    to 6-th order (only lorentzian comp.) ",
              "    Ylm's up to 6th order:  Y00, Y20, Y40, Y60, Y66+, Y66- ",
              "    Y66- =0 for Laue class 6/mmm (SPG:177-194)      ",
              "    No restrictions for Laue class 6/m  (SPG:168-176)", citation};
      break;
    case 20:
      text = {" => Trigonal Anisotropic Broadening using Spherical Harmonics up to 4-th order",
              "    (Laue class -3, SPG: 143-148, hexagonal setting, only lorentzian comp.) ",
              "    Ylm's up to 4th order:  Y00, Y20, Y40, Y43-, Y43+  ", citation};
      break;
    case 21:
      text = {" => Tetragonal Anisotropic Broadening using Spherical Harmonics up",
              "    to 6-th order (only lorentzian comp.) ",
              "    Ylm's up to 6th order:  Y00, Y20, Y40, Y44+, Y44-, Y60, Y64+, Y64-",
              "    Y44-=0 & Y64=0 for Laue class 4/mmm (SPG:89-142)      ",
              "    No restrictions for Laue class 4/m  (SPG:75-88)", citation};
      break;
    case 22:
      text = {" => Triclinic Anisotropic Broadening using Spherical Harmonics up",
              "    to 2-th order (only lorentzian comp.) ",
              "    Ylm s up to 2th order:  Y00, Y20, Y21+, Y21-, Y22+, Y22- ", citation};
      break;
    default:
      // These eight models differ only in how many hkl conditions they have, so they share one
      // text. Its last entry is an empty string, which leaves a blank line before the conditions
      // that follow.
      if (model <= -2 && model >= -9)
        text = {" =>  Broadening of Bragg reflections according to the expressions: ",
                "     HL(size) =  SZ * (0.360/pi^2)*Lambda/CosTheta   (TwoTheta space)",
                "     HL(size) =  SZ * (2.0/pi) d^5* Dtt1 *1.E-03     (T.O.F.   space)",
                "     HL(size) =  SZ * 0.5* Dtt1/d        *1.E-03     (Energy   space)",
                "     SZ is the refined parameter for reflections with hkl satisfying the ",
                "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
                "     The presence of this type of broadening is typical of antiphase domains ",
                ""};
      break;
  }
  for (const char* t : text) line(rc, t);
}

void Write_Strain_Model(Run_Context& rc, int model) {
  // The factor sqrt(8 Ln2), about 2.3548, turns a standard deviation into a full width at half
  // maximum, and 180/pi turns radians into degrees. With the 1.E-03 the constant part of P is
  // about 0.1349, to be multiplied by tan(theta).
  static constexpr const char* P = "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)";
  static constexpr const char* FW =
      " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}";
  std::vector<const char*> text;
  switch (model) {
    case 1:
      text = {" => Orth. strain in a tetragonal lattice ",
              "    Gaussian FWHM=2.0*P*e*ABS(H*H-K*K)/(a*a)/SQ",
              "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"};
      break;
    case 2:
      text = {" => Strain along a-axis ", "    Gaussian FWHM=2.0*P*e*H*H/(a*a)/SQ",
              "         P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"};
      break;
    case 3:
      text = {" => Strain along [110] in a monoclinic P112/m lattice ",
              "    Gaussian FWHM=P*e*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
              "               P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"};
      break;
    case 4:
      text = {" => Strain along [1,1,0] and [1,-1,0] in a P112/m lattice ",
              "    Gaussian FWHM^2= D1^2 + D2^2,  where:",
              "      D1=P*e1*{(H+K)/(a*cos(gam/2))}^2/(2.SQ)",
              "      D2=P*e2*{(H-K)/(b*sin(gam/2))}^2/(2.SQ)",
              "      P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)"};
      break;
    case 5:
      text = {" => Strain along a and/or b in an orthorrombic lattice ",
              "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
              "       +2.corr(ab).sx.sy.(h/a)**2.(k/b)**2}/SQ.SQ ,  where:",
              "    the refined parameters are: sx,sy and corr(ab)", P};
      break;
    case 6:
      text = {" => Strain along a, b and c in an orthorrombic lattice ",
              "    with corr(a,b) = corr(a,c) = -1 and corr(b,c)=0",
              "    Gaussian FWHM^2= 4.P^2.{sx**2.(h/a)**4 + sy**2.(k/b)**4 +",
              "       +sz**2.(l/c)**4}/SQ.SQ ,  where:",
              "    the refined parameters are: sx,sy and sz", P};
      break;
    case 7:
      text = {" => Uniaxial strain along a direction [S1,S2,S3] ", "    Gaussian FWHM= P.E.cos(Phi)",
              "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]", P};
      break;
    case 8:
      text = {" => Strain adapted for hexagonal lattices   ",
              "    3 strain parameters corresponding to: ",
              "    Saa=Sigma(A), Scc=Sigma(C) and Cac=Correl(A,C)",
              "  ->    SQ = A (h^2+k^2+hk) + C l^2 = A m^2 + C l^2",
              "  -> Var(SQ)= Saa^2 m^4 + Scc^2 l^4 + 2 Saa Scc Cac m^2 l^2 ", FW};
      break;
    case 9:
      text = {" => Strain adapted for compounds LaNi5-like. Formula by:  ",
              "    (the published anisotropic-strain formula for LaNi5-type hydrides)",
              "    Four param.: Gaussian FWHM=Sqrt(Sumj[S(j)]) tan(theta)",
              "    -> S(1) =                                   x   Par(1)",
              "    -> S(2) =  l^4             /(h^2+k^2+l^2)   x   Par(2)",
              "    -> S(3) = (h^2 k^2+k^2 l^2)/(h^2+k^2+l^2)   x   Par(3)",
              "    -> S(4) =  h^2 k^2         /(h^2+k^2+l^2)   x   Par(4)"};
      break;
    case 10:
      text = {" => Strain adapted for Orthogonal lattices   ",
              "    6 strain parameters corresponding to :",
              "    Saa=Sigma(A), Sbb, Scc, Cab, Cac and Cbc=Correl(B,C) ",
              "  ->     SQ = A h^2+ B k^2 + C l^2 ",
              "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + ",
              "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
              "              2 Sbb Scc Cbc k^2 l^2 ", FW};
      break;
    case 11:
      text = {" => Strain in Monoclinic lattices (001-> 2-fold axis)",
              "    8 strain parameters corresponding to :",
              "    Saa=Sigma(A), Sbb, Scc, Sdd, Cab, Cac, Cbc, Ccd=Corr(C,D)",
              "  ->     SQ = A h^2+ B k^2 + C l^2  + D hk ",
              "  -> Var(SQ)= Saa^2 h^4 + Sbb^2 k^4 + Scc^2 l^4 + (Sdd hk)^2+",
              "              2 Saa Sbb Cab h^2 k^2 +", "              2 Saa Scc Cac h^2 l^2 +",
              "              2 Sbb Scc Cbc k^2 l^2 ", "              2 Scc Sdd Ccd h k l^2 ", FW};
      break;
    default:
      // Leaving here also skips the closing empty line, so a model without a description adds
      // nothing to the report.
      return;
  }
  for (const char* t : text) line(rc, t);
  line(rc, "");
}

void Size_Model_Report(Run_Context& rc, int k, int p) {
  const Phase_Record& ph = rc.Model.phase(k);
  // Phases with a Str above General_Strain do not get this report; for Str values that select
  // generalized sizes, the codeword section lists the size slots through Size_Group instead.
  if (ph.Str > model::str::General_Strain) return;
  const Phase_Pattern_Record& pp = rc.Model.phase_pattern(k, p);
  const int sm = ph.Size_Model;
  if (sm != 0) {
    line(rc, model_line(sm, "size"));
    line(rc, "");
    Write_Size_Model(rc, sm);
  }
  // The three kinds of size model exclude each other: an axis here, hkl conditions next, harmonics
  // last. Each of the first two returns when it is done, so the harmonics part needs no check
  // against them.
  if (sm == 1 || sm == -1) {
    fline(rc, "(A,3F8.4)", {" => Platelet(1) or Needle(-1) axis: ", ph.Size_Axis[0], ph.Size_Axis[1],
                            ph.Size_Axis[2]});
    line(rc, "");
    return;
  }
  if (sm <= -2 && sm >= -9) {
    line(rc, " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
    // As with the shift conditions, the magnitude of the model gives the number of rows, limited
    // to the conditions stored. Model -3 with three conditions prints the parameters and codes of
    // slots 51, 52 and 53.
    const int n = std::min(-sm, static_cast<int>(ph.Size_Conditions.size()));
    for (int i = 1; i <= n; ++i) {
      const model::Size_Condition& c = ph.Size_Conditions[static_cast<std::size_t>(i - 1)];
      fline(rc, "(3X,5(F6.2,A),A,F12.5,A,F10.3,A,3I3)",
            {c.R[0], " H + ", c.R[1], " K + ", c.R[2], " L = ", c.R[3], " n +/- ", c.R[4], " ; ",
             "   Size-param:", value(pp, 50 + i), "  Code: ", code(pp, 50 + i),
             "  Additional condition:", c.I[0], c.I[1], c.I[2]});
    }
    return;
  }
  const int a = std::abs(sm);
  // Only the models 15 to 22 in magnitude have a table of harmonics. This test also makes the
  // default case of the switch below stand for 15 alone.
  if (a < 15 || a > 22) return;
  static constexpr const char* spherical =
      " => Coefficients of Spherical Harmonics for anisotropic size ";
  struct Block {
    const char* names;
    int count;
  };
  const char* first = spherical;
  const char* second = "";
  std::vector<Block> blocks;
  // Each block is one printed line of names with its number of coefficients. The names must stand
  // in the order of the slots, since the values below them are taken purely by position.
  switch (a) {
    case 22:
      second = "    broadening for a triclinic lattice ";
      blocks = {{"    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6}};
      break;
    case 21:
      second = "    broadening for a tetragonal lattice ";
      blocks = {{"    Y00        Y20         Y40        Y44+        Y44-      Y60", 6},
                {"    Y64+       Y64-", 2}};
      break;
    case 20:
      second = "    broadening for a trigonal lattice (hexagonal setting)";
      blocks = {{"    Y00        Y20         Y40        Y43+        Y43- ", 5}};
      break;
    case 19:
      second = "    broadening for a hexagonal lattice ";
      blocks = {{"    Y00        Y20         Y40        Y60         Y66+      Y66-", 6}};
      break;
    case 18:
      second = "    broadening for an orthorhombic lattice ";
      blocks = {{"    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6}};
      break;
    case 17:
      first = " => Coefficients of Cubic Harmonics for anisotropic size ";
      second = "    broadening for a cubic lattice";
      blocks = {{"    K00        K41         K61        K62         K81 ", 5}};
      break;
    case 16:
      second = "    broadening for a trigonal lattice (hexagonal setting)";
      blocks = {{"    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", 7}};
      break;
    default:  // 15
      second = "    broadening for a monoclinic lattice (b-unique)";
      blocks = {{"    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6},
                {"    Y42+       Y42-        Y40", 3}};
      break;
  }
  line(rc, first);
  line(rc, second);
  // The slot runs on from block to block. The tetragonal model prints six coefficients and then
  // two, at offsets 0 to 5 and 6 and 7 from the first size slot; the monoclinic one uses nine
  // slots as six and three.
  int slot = N(Phase_Slot::Size);
  for (const Block& b : blocks) {
    line(rc, b.names);
    std::vector<Edit_Value> v, c;
    for (int i = 0; i < b.count; ++i) {
      v.emplace_back(value(pp, slot + i));
      c.emplace_back(code(pp, slot + i));
    }
    const std::string n = std::to_string(b.count);
    vline(rc, "(" + n + "F11.6)", v);
    vline(rc, "(" + n + "F11.4)", c);
    slot += b.count;
  }
}

// Repeats the layout of the value listing with the codes in place of the values, then adds the
// groups that show values and codes together. It is more than a listing: the limits on symmetry
// mode amplitudes are applied here, so leaving out the call would change the model as well as the
// report.
void Write_Profile_Codewords(Run_Context& rc, int k, int p) {
  model::PCR_Model& m = rc.Model;
  // A phase that does not contribute to the pattern gets no codewords, and its amplitudes are not
  // limited either.
  if (!contributes(m, k, p)) return;
  Phase_Record& ph = m.phase(k);
  Phase_Pattern_Record& pp = m.phase_pattern(k, p);
  const model::Pattern_Record& pat = m.pattern(p);
  auto codes = [&](std::initializer_list<int> slots) { return values_of(pp, slots, true); };
  std::vector<Edit_Value> cell_codes;
  // The codes of the cell come from the six consecutive slots from Cell_A on, while the listed
  // cell values come from Phase_Cell, which holds no codes.
  for (int s = 0; s < 6; ++s) cell_codes.emplace_back(code(pp, N(Phase_Slot::Cell_A) + s));
  if (integrated(rc, pp)) {
    if (ph.N_Domains == 0) {
      line(rc, "");
      fline(rc, "(A,I2)", {" ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern ", p});
      line(rc, "");
      static constexpr const char* labels[4] = {
          " => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
          " => Scale factors (13:18): ", " => Scale factors (19:24): "};
      scale_factor_lines(rc, pp, true, labels, "(A,6F8.3)");
    } else {
      line(rc, "");
      line(rc, " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
      line(rc, "");
      fline(rc, "(A,F8.3)", {" => Scale factor : ", code(pp, 1)});
      domain_fraction_lines(rc, pp, ph.N_Domains, true);
    }
    line(rc, "");
    vline(rc, "(A,7F8.3)",
          labelled(" => Extinction parameters: ", codes({13, 14, 15, 16, 17, 18, 19})));
    line(rc, "");
  } else {
    line(rc, "");
    fline(rc, "(A,I3)", {" ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#", p});
    line(rc, "");
    if (pat.Uni == model::uni::Time_Of_Flight) {
      vline(rc, "(A,E13.6)", labelled(" => Codeword - Overall scale factor: ", codes({1})));
      vline(rc, "(A,F8.4)", labelled(" => Codeword  - T.O.F. Extinction parameter: ", codes({17})));
      vline(rc, "(A,F12.5)", labelled(" => Codeword  - Overall temperature factor: ", codes({2})));
      vline(rc, "(A,3F12.5)",
            labelled(" => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: ", codes({3, 4, 5})));
      vline(rc, "(A,2F12.4)", labelled(" => Codewords - T.O.F. <Unused> Xt,Yt parameters: ", codes({15, 16})));
      vline(rc, "(A,2F12.5)",
            labelled(" => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : ",
                     codes({34, 51})));
      vline(rc, "(A,3F12.5)",
            labelled(" => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: ", codes({46, 47, 48})));
      vline(rc, "(A,2F12.5)",
            labelled(" => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): ",
                     codes({49, 50})));
      vline(rc, "(A,6F9.4)", labelled(" => Codewords - Direct cell parameters: ", cell_codes));
      vline(rc, "(A,2F8.4)", labelled(" => Codewords - Preferred orientation parameters: ", codes({12, 13})));
      vline(rc, "(A,4F12.5)",
            labelled(" => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: ",
                     codes({14, 35, 36, 37})));
      vline(rc, "(A,3F12.5)", labelled(" => Codewords - Strain parameters s2,s1,s0: ", codes({18, 19, 20})));
      if (pp.Npr == model::npr::TOF_Epithermal_Thermal)
        vline(rc, "(A,4F10.4)",
              labelled(" => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal and thermal "
                       "two-exponential pulse): ",
                       codes({60, 61, 62, 63})));
      line(rc, "");
    } else {
      vline(rc, "(A,F8.3)", labelled(" => Overall scale factor: ", codes({1})));
      vline(rc, "(A,F8.3)", labelled(" => ETA (p-Voigt) OR M (Pearson VII): ", codes({17})));
      vline(rc, "(A,F8.3)", labelled(" => Overall temperature factor: ", codes({2})));
      vline(rc, "(A,3F8.3)", labelled(" => Halfwidth U,V,W: ", codes({3, 4, 5})));
      vline(rc, "(A,2F8.3)", labelled(" => X and Y parameters: ", codes({15, 16})));
      vline(rc, "(A,6F8.3)", labelled(" => Direct cell parameters: ", cell_codes));
      vline(rc, "(A,2F8.3)", labelled(" => Preferred orientation parameters: ", codes({12, 13})));
      vline(rc, "(A,4F8.3)", labelled(" => Asymmetry parameters     : ", codes({14, 35, 36, 37})));
      // The codes of slots 18 to 20 are shown only when the phase uses the numbered strain models;
      // otherwise three zeros fill the line. The zeros are spelled out as a vector because both
      // branches of the conditional must have one type.
      vline(rc, "(A,3F8.3)",
            labelled(" => Strain parameters        : ",
                     ph.Str == model::str::Models ? codes({18, 19, 20})
                                 : std::vector<Edit_Value>{0.0f, 0.0f, 0.0f}));
      vline(rc, "(A,2F8.3)", labelled(" => Size   parameters        : ", codes({34, 51})));
    }
    // The second wavelength has its own halfwidth parameters in this case. Their codes are listed
    // here for both time-of-flight and other patterns, as the values are in
    // Profile_Parameter_Report.
    if (pat.Ratio_Negative)
      vline(rc, "(A,3F8.3)", labelled(" => CU2,CV2,CW2 for lambda(2) :", codes({43, 44, 45})));
    if (pp.Npr == model::npr::Split_Pseudo_Voigt) {
      vline(rc, "(A,3F8.3)",
            labelled(" => Split pV right halfwidth parameters CUr,CVr,CWr: ", codes({46, 47, 48})));
      vline(rc, "(A,2F8.3)", labelled(" => Split pV right CEtaR0 and CXr parameters: ", codes({49, 50})));
      vline(rc, "(A,2F8.3)", labelled(" => Left and right CPar (FWHM~Par/TanT):", codes({41, 42})));
    } else if (pp.Npr == model::npr::Tripled_Pseudo_Voigt) {
      vline(rc, "(A,2F8.3)", labelled(" => Further shape parameters :", codes({41, 42})));
    }
  }
  // The tail common to every kind of data.
  if (ph.Strain_Model > 8) {
    line(rc, " => Additional strain parameters and codes: ");
    const int s = N(Phase_Slot::Strain) + 3;
    vline(rc, "(5E14.5)", values_of(pp, {s, s + 1, s + 2, s + 3, s + 4}));
    vline(rc, "(5E14.5)", values_of(pp, {s, s + 1, s + 2, s + 3, s + 4}, true));
  }
  if (ph.Furth != 0) {
    const int jbt = std::abs(ph.Jbt);
    const int first = N(Phase_Slot::Further);
    if (jbt == model::jbt::Rigid_Body) {
      line(rc, "\n\n => TLS parameters : \n\n");
      // Parameter i sits at offset i - 1 from the first further slot. The count comes from Furth
      // and may be larger than the list of names, in which case the row has a blank name but still
      // shows its value and code.
      for (int i = 1; i <= ph.Furth; ++i) {
        std::string name = i <= static_cast<int>(ph.Further.size())
                               ? ph.Further[static_cast<std::size_t>(i - 1)].Name
                               : std::string();
        // Cuts or pads the name to exactly 14 characters, because the A edit has no width and the
        // numbers would otherwise not line up.
        name.resize(14, ' ');
        fline(rc, "(2X,A,2F12.4)", {name, value(pp, first + i - 1), code(pp, first + i - 1)});
      }
    } else if (jbt == model::jbt::Symmetry_Modes) {
      if (ph.Max_Amplitude_Given) {
        const float amax = ph.Max_Amplitude;
        fline(rc, "(A,2F8.4,A)",
              {" => Amplitudes of symmetry modes limited to interval: (", -amax, amax, " )"});
        // Changes the stored values, not just the printout: with a limit of 2, an amplitude of 3.5
        // becomes 2 and -2.7 becomes -2. Only the slots of this phase in this pattern are touched,
        // and the codes stay. The limit must not be negative, since clamp needs its lower bound
        // not to exceed the upper one.
        for (int i = 1; i <= ph.Furth; ++i) {
          float& v = pp.slot_at(first + i - 1).value;
          v = std::clamp(v, -amax, amax);
        }
      } else {
        line(rc, " => Amplitudes of symmetry modes not constrained ");
      }
    }
  }
  // General_Size prints the size group alone, and Models prints neither group. Any other value
  // prints the strain group, with the size group added from General_Size_Strain upwards, so this
  // relies on the numerical order of the str constants.
  if (ph.Str == model::str::General_Size) {
    Size_Group(rc, pp);
  } else if (ph.Str != model::str::Models) {
    Strain_Group(rc, ph, pp);
    if (ph.Str >= model::str::General_Size_Strain) Size_Group(rc, pp);
  }
  // The Lorentzian strain coefficient is listed for phases with a strain model and a shape
  // numbered TCH_Pseudo_Voigt or higher. This too depends on the order of the npr constants.
  if (ph.Strain_Model != 0 && pp.Npr >= model::npr::TCH_Pseudo_Voigt) {
    line(rc, " =>  Lorentzian strain coeff.+ code ");
    fline(rc, "(2F14.6)", {value(pp, N(Phase_Slot::LorStr)), code(pp, N(Phase_Slot::LorStr))});
  }
}

// The steps are ordered around the changes they make. The volume, the scale code and the
// March-Dollase parameter are settled before the values are printed, the X and Y correction
// follows the profile listing, which therefore shows them as they were given, and the codewords
// come after all of these. The descriptions of the size, strain and shift models close the report.
void Profile_Parameter_Report(Run_Context& rc, int k, int p) {
  model::PCR_Model& m = rc.Model;
  Phase_Record& ph = m.phase(k);
  Phase_Pattern_Record& pp = m.phase_pattern(k, p);
  const model::Pattern_Record& pat = m.pattern(p);
  const bool ii = integrated(rc, pp);
  line(rc, "");
  if (pp.Irf == model::irf::Integrated || m.Cry == model::cry::Single_Crystal_Calculation)
    fline(rc, "(A,I3)", {" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:", p});
  else
    fline(rc, "(A,I3)", {" =>-------> PROFILE PARAMETERS FOR PATTERN:", p});
  // The cell volume of the phase in the pattern.
  const auto& c = pp.Phase_Cell;
  const double r = pi / 180.0;
  const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
  // The general triclinic formula, V = a b c sqrt(q), with the angles converted from degrees. With
  // right angles q is 1 and V is a b c; for a = b = 4, c = 5, gamma = 120 q is 0.75 and V is 80 *
  // 0.8660 = 69.28.
  const double q = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  // Angles that cannot form a cell, or rounding, can make q negative; the maximum with zero then
  // gives a volume of 0 instead of a NaN. The first factor is cast so that the product is formed
  // in double and rounded to float only once.
  pp.Cell_Volume = static_cast<float>(static_cast<double>(c[0]) * c[1] * c[2] * std::sqrt(std::max(q, 0.0)));
  // A time-of-flight bank of a cylindrical sample: its absorption
  // coefficients at half the bank angle.
  if ((pp.Npr == model::npr::Tripled_Pseudo_Voigt || pp.Npr > model::npr::TCH_Pseudo_Voigt) && pat.Uni == model::uni::Time_Of_Flight && (pat.Iabscor == 2 || pat.Iabscor == 4))
    data::Cylinder_Absorption_Coefs(rc, p, static_cast<float>(std::sin(0.5 * pat.Bank_Angle * r)));
  Fixed_Scale(rc, k, pp);
  // Integrated phases skip the whole profile part, including the March-Dollase and X, Y
  // corrections, since their slots 13, 15 and 16 hold extinction parameters.
  if (ii) {
    Integrated_Listing(rc, k, pp);
  } else {
    March_Dollase_Fix(pat, pp);
    if (pat.Uni == model::uni::Time_Of_Flight)
      Time_Of_Flight_Listing(rc, pp);
    else
      Constant_Wavelength_Listing(rc, pp);
    if (pat.Ratio_Negative)
      vline(rc, "(A,3F10.5)", labelled(" => U2,V2,W2 for lambda(2) :", values_of(pp, {43, 44, 45})));
    Shape_Lines(rc, pp, pat.Uni);
    Negative_XY_Fix(rc, pp);
    if (pat.Nor == model::nor::March_Dollase_Multiaxial || pat.Nor == model::nor::March_Dollase_Numeric) Multi_Axial_List(rc, pp);
  }
  Write_Profile_Codewords(rc, k, p);
  Size_Model_Report(rc, k, p);
  // Strain_Model is read in two ways. With Str equal to Models it is the number of a strain
  // formula, described here; with a generalized strain it selects the Laue class in Strain_Group,
  // so a description printed from it would be the wrong text.
  if (ph.Str == model::str::Models && ph.Strain_Model != 0) {
    line(rc, model_line(ph.Strain_Model, "strain"));
    line(rc, "");
    Write_Strain_Model(rc, ph.Strain_Model);
    // Model 7 is the uniaxial strain, the only one whose formula refers to a direction, so the
    // axis is added just for it.
    if (ph.Strain_Model == 7) {
      fline(rc, "(A,3F8.4)", {" => Microstrain axis: ", ph.Strain_Axis[0], ph.Strain_Axis[1],
                              ph.Strain_Axis[2]});
      line(rc, "");
    }
  }
  if (ph.ModS != 0) Shift_Model_Lines(rc, k, pp);
}

}  // namespace engine::setup::detail
