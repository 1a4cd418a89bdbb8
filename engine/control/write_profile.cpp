// The profile blocks of the control-file writer: per pattern the scale and
// width lines (or the scale, domain and extinction block of integrated
// data), the cell, preferred orientation and asymmetry, the second
// wavelength, shape and shift lines, the shift, size and strain tables, the
// Lorentzian strain, the TLS parameters and the special reflections.  Every
// line the profile reader takes is written, in its order.
#include <algorithm>
#include <cmath>

#include "engine/control/writer_internal.h"
#include "engine/model/control_lines.h"
#include "engine/model/flag_codes.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

namespace lines = model::profile_lines;

using orbelin::text::Trim_Right;

namespace {

struct Block {
  Writer& w;
  int phase, pattern;
  const Phase_Record& ph;
  const Phase_Pattern_Record& pp;
  const Pattern_Record& p;
  const Resolution_File_Values& res;

  std::string what(const std::string& line) const {
    return line + " of phase " + std::to_string(phase) + " in pattern " + std::to_string(pattern);
  }
  Out_Value v(Phase_Slot s) const { return Out_Value(pp.slot(s).value); }
  Out_Value c(Phase_Slot s) const { return w.code(pp.slot(s)); }
  // The reader sets Strain-Model and Size-Model to 0 before it reads the
  // lines of a block of integrated data, so such a block is written for
  // models 0, whatever another pattern of the phase gave them.
  bool integrated() const {
    return std::abs(pp.Irf) == model::irf::Integrated ||
           w.m.Cry == model::cry::Single_Crystal_Calculation;
  }
  int strain_model() const { return integrated() ? 0 : ph.Strain_Model; }
  int size_model() const { return integrated() ? 0 : ph.Size_Model; }
  // The profile code whose lines the block holds: a phase's 0 takes the
  // pattern's code when the file is read, so its block is written with the
  // lines of that code (the phase header still says 0).
  int npr() const { return pp.Npr == model::npr::Gaussian ? p.Npr : pp.Npr; }

  // The values of a line of places and of the model integers after them.
  std::vector<Out_Value> values(const Control_Line& line) const { return Line_Values(line, {&w.m, &p, &ph, &pp}); }
  // A line of places under its header: its values line and its codes line
  // (or its values each followed by its code).
  void put(const Control_Line& line) const {
    w.line(Line_Header(line));
    put_values(line, values(line));
  }
  // The same lines of the values given, without the header.
  void put_values(const Control_Line& line, std::vector<Out_Value> vals) const {
    w.put_line(line, what(std::string(line.name)), std::move(vals));
  }
  // The same for `count` consecutive slots from `first`, with the field of
  // the layout repeated.
  void run(std::string_view comment, std::string_view value_field, std::string_view code_field,
           Phase_Slot first, int count, const std::string& line) const {
    if (!comment.empty()) w.line(comment);
    std::vector<Out_Value> vals, codes;
    for (int k = 0; k < count; ++k) {
      vals.push_back(v(first + k));
      codes.push_back(c(first + k));
    }
    const std::string n = std::to_string(count);
    w.put("(" + n + std::string(value_field) + ")", what(line), "", vals);
    w.put("(" + n + std::string(code_field) + ")", what("the codes of " + line), "", codes);
  }
};

// The fractions f1..f23 of the domain model (the places of Sc2..Sc24) and
// the scale factors Sc1..Sc24.
Phase_Slot fraction_slot(int d) { return lines::Scale_Place(static_cast<std::size_t>(d)); }
Phase_Slot scale_slot(int i) { return lines::Scale_Place(static_cast<std::size_t>(i - 1)); }

std::string domain_labels(int from, int to, bool first_line) {
  std::string s = first_line ? "!    Scale   " : "!";
  for (int d = from; d <= to; ++d)
    s += first_line ? "        Dom" + std::to_string(d)
                    : "       Dom" + orbelin::text::Write_I(d, 2);
  return std::string(Trim_Right(s));
}

void integrated_block(const Block& b) {
  Writer& w = b.w;
  const Phase_Record& ph = b.ph;
  w.put("(A,I3)", "", "",
        {"!-------> Scale, Extinction and  Cell Parameters for Pattern #", b.pattern});
  const int nd = ph.N_Domains;
  if (nd > 0) {
    w.line("!  Scale Factor + Domain Fractions ");
    const int n = std::min(nd, 24);
    // f1..f(N-1) as held, fN the rest of 1.
    std::vector<float> f(static_cast<std::size_t>(n), 0.0f);
    float sum = 0.0f;
    for (int d = 1; d < n; ++d) {
      f[static_cast<std::size_t>(d - 1)] = b.pp.value(fraction_slot(d));
      sum += f[static_cast<std::size_t>(d - 1)];
    }
    f[static_cast<std::size_t>(n - 1)] = 1.0f - sum;
    auto fraction = [&](int d) {
      return d < n ? Out_Value(b.pp.slot(fraction_slot(d)).value)
                   : calc(f[static_cast<std::size_t>(n - 1)]);
    };
    auto fraction_code = [&](int d) { return b.c(fraction_slot(d)); };
    const std::string line = b.what("the domain fractions");
    if (n <= 6) {
      w.line(domain_labels(1, n, true));
      std::vector<Out_Value> vals{b.v(Phase_Slot::Scale)}, codes{b.c(Phase_Slot::Scale)};
      for (int d = 1; d <= n; ++d) vals.push_back(fraction(d));
      for (int d = 1; d < n; ++d) codes.push_back(fraction_code(d));
      w.put("(1X,G12.4,6F12.6)", line, "", vals);
      w.put("(1X,6F12.2)", line, "", codes);
    } else {
      w.line(domain_labels(1, 5, true));
      std::vector<Out_Value> vals{b.v(Phase_Slot::Scale)};
      for (int d = 1; d <= 5; ++d) vals.push_back(fraction(d));
      vals.push_back(b.c(Phase_Slot::Scale));
      for (int d = 1; d <= 5; ++d) vals.push_back(fraction_code(d));
      w.put("(1X,G12.4,5F12.6/1X,6F12.2)", line, "", vals);
      // Groups of six while more than seven fractions remain, then the last
      // one to seven: the lines the reader takes for N domains.
      int d = 6;
      while (n - d + 1 > 7) {
        w.line(domain_labels(d, d + 5, false));
        std::vector<Out_Value> g;
        for (int e = d; e < d + 6; ++e) g.push_back(fraction(e));
        for (int e = d; e < d + 6; ++e) g.push_back(fraction_code(e));
        w.put("(1X,6F12.6/1X,6F12.2)", line, "", g);
        d += 6;
      }
      w.line(domain_labels(d, n, false));
      std::vector<Out_Value> last, codes;
      for (int e = d; e <= n; ++e) last.push_back(fraction(e));
      for (int e = d; e < n; ++e) codes.push_back(fraction_code(e));
      w.put("(1X,7F12.6)", line, "", last);
      w.put("(1X,6F12.2)", line, "", codes);
    }
  } else {
    w.line("!  Scale Factors ");
    const int nsf = b.pp.Num_ScaleFact;
    auto group = [&](int first, const std::string& comment, bool with_count) {
      w.line(comment);
      std::vector<Out_Value> vals;
      for (int i = first; i < first + 6; ++i) vals.push_back(b.v(scale_slot(i)));
      if (with_count) vals.emplace_back(nsf);
      for (int i = first; i < first + 6; ++i) vals.push_back(b.c(scale_slot(i)));
      w.put(with_count ? "(6G12.4,I6/6F12.2)" : "(6G12.4/6F12.2)", b.what("the scale factors"), "",
            vals);
    };
    // A negative domain count reads the six factors without their count.
    const std::string first = Line_Header(lines::Scales);
    if (nsf == 0 || nd < 0) {
      group(1, first, false);
    } else {
      group(1, first + "   Num_ScaleFact", true);
      if (nsf > 6)
        group(7, "!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ", false);
      if (nsf > 12)
        group(13, "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ", false);
      if (nsf > 18)
        group(19, Line_Header(lines::Scales_Last), false);
    }
  }
  w.line("!  Extinction Parameters ");
  b.put(lines::Extinction);
}

// The layout of a line of places with a text after its values (before the
// codes line): the values' edit descriptors, the text's, then the codes'.
std::string layout_with_text(const Control_Line& line, std::string_view text_format) {
  const std::string layout = Line_Format(line);
  const std::size_t codes = layout.find('/');
  return layout.substr(0, codes) + "," + std::string(text_format) + layout.substr(codes);
}

// The cell as the phase holds it (its places hold the metric once read),
// the cell's comment after it.
void cell_lines(const Block& b) {
  b.w.line(Line_Header(lines::Cell));
  std::vector<Out_Value> v = b.values(lines::Cell);
  for (std::size_t i = 0; i < 6; ++i) v[i] = Out_Value(b.pp.Phase_Cell[i]);
  v.insert(v.begin() + 6, Out_Value(std::string(Trim_Right(b.ph.Cell_Info))));
  b.w.put(layout_with_text(lines::Cell, "3X,A"), b.what(std::string(lines::Cell.name)), Line_Words(lines::Cell), v);
}

// The place k of a line of places written as 0, value and code.
void zero_place(std::vector<Out_Value>& v, const Control_Line& line, std::size_t k) {
  v[Value_Index(line, k)] = Out_Value(0.0);
  v[line.fields.size() + k] = Out_Value(0.0);
}

// The values, the Size-Model and the codes of a width line: LorSiz (its
// last place) only where the size model leaves it.
std::vector<Out_Value> width_values(const Block& b, const Control_Line& line, bool lorsiz) {
  std::vector<Out_Value> v = b.values(line);
  if (!lorsiz) zero_place(v, line, Place_Count(line) - 1);
  return v;
}

// The values, the Strain-Model and the codes of a scale line: the strain
// places only where the strain model leaves them.
std::vector<Out_Value> scale_values(const Block& b, const Control_Line& line, bool strain_values) {
  std::vector<Out_Value> v = b.values(line);
  if (!strain_values)
    for (std::size_t k = 3; k < Place_Count(line); ++k) zero_place(v, line, k);
  return v;
}

// The instrumental value plus the refined shift, for the comment lines.
Out_Value plus(const Block& b, float instrumental, Phase_Slot s) {
  return calc(instrumental + b.pp.value(s));
}

void constant_wavelength_head(const Block& b) {
  const Phase_Record& ph = b.ph;
  const int str = ph.Str;
  const bool strain_values = str == 0 || str == 3 || (str == 1 && ph.Strain_Model == 0);
  const int sm = ph.Size_Model;
  const bool lorsiz = (sm >= -1 && sm < 15) || sm <= -10;
  b.w.line(Line_Header(lines::Scale_CW));
  b.put_values(lines::Scale_CW, scale_values(b, lines::Scale_CW, strain_values));
  // The split pseudo-Voigt heads its left-side widths.
  const int npr = b.npr();
  b.w.line(Line_Header(npr == model::npr::Split_Pseudo_Voigt ? lines::Width_Split : lines::Width_CW));
  b.put_values(lines::Width_CW, width_values(b, lines::Width_CW, lorsiz));
  if (npr == model::npr::Split_Pseudo_Voigt) b.put(lines::Right_Widths);
}

void time_of_flight_head(const Block& b) {
  const Phase_Record& ph = b.ph;
  const int str = ph.Str;
  const bool strain_values = str == 0 || str == 3 || (str == 1 && ph.Strain_Model == 0);
  const int sm = ph.Size_Model;
  const bool lorsiz = (sm >= -1 && sm < 15) || sm <= -10;
  b.w.line(Line_Header(lines::Scale_TOF));
  b.put_values(lines::Scale_TOF, scale_values(b, lines::Scale_TOF, strain_values));
  b.w.line(Line_Header(lines::Sigma_TOF));
  if (b.p.Res != model::res::None) {
    if (b.res.SigmaGamma_List)
      b.w.line(
          "!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is "
          "refined)");
    else
      b.w.put("(A,F10.3,2F11.3,A)", "", "",
              {"!", plus(b, b.res.sig2, Phase_Slot::Sig2), plus(b, b.res.sig1, Phase_Slot::Sig1), plus(b, b.res.sig0, Phase_Slot::Sig0),
               " <- Instr. par. + shifts. Only shifts are refined"});
  }
  b.put_values(lines::Sigma_TOF, width_values(b, lines::Sigma_TOF, lorsiz));
  b.w.line(Line_Header(lines::Gamma_TOF));
  if (b.p.Res != model::res::None) {
    if (b.res.SigmaGamma_List)
      b.w.line(
          "!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is "
          "refined)");
    else
      b.w.put("(A,F9.3,2F10.3,A)", "", "",
              {"!", plus(b, b.res.gam2, Phase_Slot::Gam2), plus(b, b.res.gam1, Phase_Slot::Gam1), plus(b, b.res.gam0, Phase_Slot::Gam0),
               " <- Instr. par. + shifts. Only shifts are refined"});
  }
  b.put_values(lines::Gamma_TOF, b.values(lines::Gamma_TOF));
}

void orientation_and_asymmetry(const Block& b) {
  const int npr = b.npr();
  if (b.p.Uni == model::uni::Time_Of_Flight) {
    // The moderator pulse heads its kappa.
    b.w.line(Line_Header(npr == model::npr::TOF_Moderator ? lines::Orientation_Shape_Moderator
                                                           : lines::Orientation_Shape_TOF));
    if (b.p.Res != model::res::None) {
      if (b.res.AlphaBeta_List)
        b.w.line(
            "!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be "
            "refined)");
      else
        b.w.put(
            "(A,4F12.6,A)", "", "",
            {"!  Instr. par. + shifts:", plus(b, b.res.alpha0, Phase_Slot::Alph0), plus(b, b.res.beta0, Phase_Slot::Beta0),
             plus(b, b.res.alpha1, Phase_Slot::Alph1), plus(b, b.res.beta1, Phase_Slot::Beta1), " <- Only shifts are refined"});
    }
    b.put_values(lines::Orientation_Shape_TOF, b.values(lines::Orientation_Shape_TOF));
    if (npr == 10) {
      b.w.line(Line_Header(lines::Thermal_Shape_TOF));
      if (b.p.Res != model::res::None) {
        if (b.res.AlphaBeta_List)
          b.w.line(
              "!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be "
              "refined)");
        else
          b.w.put("(A,4F12.6,A)", "", "",
                  {"!  Instr. par. + shifts:", plus(b, b.res.alpha0t, Phase_Slot::Alph0t),
                   plus(b, b.res.beta0t, Phase_Slot::Beta0t), plus(b, b.res.alpha1t, Phase_Slot::Alph1t), plus(b, b.res.beta1t, Phase_Slot::Beta1t),
                   " <- Only shifts are refined"});
      }
      b.put_values(lines::Thermal_Shape_TOF, b.values(lines::Thermal_Shape_TOF));
    }
  } else {
    b.put(npr == model::npr::TCH_Pseudo_Voigt ? lines::Orientation_Asymmetry_Axial : lines::Orientation_Asymmetry);
  }
}

// The groups of a set of coefficients, each a values line and a codes line.
void coefficient_sets(const Block& b, const std::vector<Coefficient_Set>& sets) {
  for (const Coefficient_Set& set : sets) {
    Phase_Slot slot = set.first;
    for (const Coefficient_Group& g : set.groups) {
      b.run(g.header, g.value_format, g.code_format, slot, g.count, std::string(set.name));
      slot = slot + g.count;
    }
  }
}

void shift_table(const Block& b) { coefficient_sets(b, Shift_Coefficients(b.ph.ModS)); }

void size_table(const Block& b) { coefficient_sets(b, Size_Coefficients(b.size_model())); }

void quadratic_size(const Block& b, const char* heading) {
  b.w.line(heading);
  b.w.line("!      h2           k2           l2          2hk          2hl          2kl");
  std::vector<Out_Value> v;
  for (int k = 0; k < 6; ++k) v.push_back(b.v(Phase_Slot::Size + k));
  for (int k = 0; k < 6; ++k) v.push_back(b.c(Phase_Slot::Size + k));
  b.w.put("(6G13.5/6F13.2)", b.what("the quadratic-form size parameters"), "", v);
}

void twelve_strain(const Block& b, const char* heading) {
  b.w.line(heading);
  for (const Phase_Slot first : {Phase_Slot::Strain + 3, Phase_Slot::Strain + 9}) {
    std::vector<Out_Value> v;
    for (int k = 0; k < 6; ++k) v.push_back(b.v(first + k));
    for (int k = 0; k < 6; ++k) v.push_back(b.c(first + k));
    b.w.put("(6G13.5/6F13.2)", b.what("the strain parameters"), "", v);
  }
}

void strain_table(const Block& b) {
  const int model = b.strain_model();
  if (model == 0) {
    twelve_strain(b, "! 12 General strain parameters:");
    return;
  }
  if (!((model >= 1 && model <= 14) || model == -2)) return;
  coefficient_sets(b, Strain_Coefficients(model, b.ph.Str == model::str::Spherical_Harmonics));
}

void size_and_strain(const Block& b) {
  const Phase_Record& ph = b.ph;
  const int str = ph.Str;
  const int sm = b.size_model();
  if (str <= 1 || str == 4) {
    if (std::abs(sm) == 1) {
      b.w.put(
          "(3F8.4,12X,A)", b.what("the platelet-needle vector"), "h k l",
          {ph.Size_Axis[0], ph.Size_Axis[1], ph.Size_Axis[2], " Platelet-Needle vector (Size)"});
    } else if (sm <= -2 && sm >= -9) {
      b.w.line("! Selective Size-Broadening:");
      const Control_Line& line = model::phase_lines::Size_Condition_Line;
      b.w.line(Line_Header(line));
      for (std::size_t i = 0; i < ph.Size_Conditions.size() && static_cast<int>(i) < -sm; ++i)
        b.w.put(Line_Format(line), b.what("a size condition"), "", Line_Values(line, {&b.w.m, &b.p, &ph, &b.pp, i}));
    } else if (std::abs(sm) >= 15 && sm != 30 && sm != -30) {
      size_table(b);
    }
  }
  if (str == 0) {
    if (b.strain_model() == 7)
      b.w.put("(3F8.4,12X,A)", b.what("the axial strain vector"), "h k l",
              {ph.Strain_Axis[0], ph.Strain_Axis[1], ph.Strain_Axis[2],
               " Axial vector for microstrains"});
    if (b.strain_model() > 8) {
      b.w.line("! 5 additional strain parameters (IstrainModel>8)");
      std::vector<Out_Value> v;
      for (int k = 3; k < 8; ++k) v.push_back(b.v(Phase_Slot::Strain + k));
      for (int k = 3; k < 8; ++k) v.push_back(b.c(Phase_Slot::Strain + k));
      b.w.put("(5F14.5/5F14.2)", b.what("the additional strain parameters"), "", v);
    }
  }
  if (str == 2 || sm == 30) quadratic_size(b, "! Generalised size parameters (quadratic form): ");
  if (std::abs(str) == 1 || str == 4) {
    if (str == -1) quadratic_size(b, "! Generalised size parameters (quadratic form):");
    strain_table(b);
  }
  if (str == 3) {
    quadratic_size(b, "! Generalised size parameters (quadratic form):");
    twelve_strain(b, "! 12 Additional strain parameters:");
  }
}

void pattern_block(const Block& b) {
  const PCR_Model& m = b.w.m;
  const Phase_Record& ph = b.ph;
  const Phase_Pattern_Record& pp = b.pp;
  const bool integrated =
      std::abs(pp.Irf) == model::irf::Integrated || m.Cry == model::cry::Single_Crystal_Calculation;
  if (integrated) {
    integrated_block(b);
  } else {
    b.w.put("(A,I3)", "", "", {"!-------> Profile Parameters for Pattern #", b.pattern});
    if (b.p.Uni == model::uni::Time_Of_Flight)
      time_of_flight_head(b);
    else
      constant_wavelength_head(b);
  }
  cell_lines(b);
  if (integrated) {
    b.put(lines::X_Lambda2);
  } else {
    orientation_and_asymmetry(b);
    if (pp.Ph_Shift != 0) b.put(lines::Phase_Shifts);
    const int nor = b.p.Nor;
    if (nor == 2 || nor == 3) {
      if (nor == 2) {
        b.w.line(
            "!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, "
            "N_Int_steps)");
      } else {
        b.w.line("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      }
      b.w.put("(2I6)", b.what("the preferred-orientation axes count"), "naxes N_Int_steps",
              {pp.naxes, pp.N_Int_steps});
      b.w.line("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
      for (int i = 1; i <= std::min(pp.naxes, static_cast<int>(pp.PO_Axes.size())); ++i) {
        const PO_Axis& a = pp.PO_Axes[static_cast<std::size_t>(i - 1)];
        b.w.put("(3F6.2,2(F12.4,F9.3))", b.what("preferred-orientation axis " + std::to_string(i)),
                "h k l MD-r code Fraction code",
                {a.Hkl_Q[0], a.Hkl_Q[1], a.Hkl_Q[2], b.v(Phase_Slot::PO_Axes + 2 * (i - 1)),
                 b.c(Phase_Slot::PO_Axes + 2 * (i - 1)), b.v(Phase_Slot::PO_Axes + (2 * (i - 1) + 1)),
                 b.c(Phase_Slot::PO_Axes + (2 * (i - 1) + 1))});
      }
    }
  }
  if (b.p.Ratio_Negative) {
    const Control_Line& line = lines::Lambda2_Widths;
    b.w.line(Line_Header(line));
    std::vector<Out_Value> v = b.values(line);
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(line.fields.size()), Out_Value("   <--  U2,V2,W2 for lambda(2) "));
    b.w.put(layout_with_text(line, "A"), b.what(std::string(line.name)), Line_Words(line), v);
  }
  const int npr = b.npr();
  if (npr == 4 || npr > 7) {
    // Headed as the absorption of time of flight, the axial divergence of
    // code 12 or the additional shape.
    const bool tof = b.p.Job == model::job::Neutron_TOF;
    b.w.line(Line_Header(tof                                      ? lines::Shape_TOF
                         : npr == model::npr::Axial_Pseudo_Voigt ? lines::Shape_Axial
                                                                  : lines::Shape));
    b.w.put_line(lines::Shape, b.what(std::string(lines::Shape.name)), b.values(lines::Shape), "A",
                 {tof ? "            ABS: ABSCOR1  ABSCOR2" : "            Shape: Shp1 CShp1 & Shp2 CShp2"});
  }
  if (ph.Sol == 1) {
    b.put(lines::Shift);
    const int mods = ph.ModS;
    if (std::abs(mods) == 1) {
      b.w.put("(3F8.4,12X,A)", b.what("the shift axis"), "h k l",
              {ph.Shift_Axis[0], ph.Shift_Axis[1], ph.Shift_Axis[2],
               " Shift-cos(1) or Shift-sin(-1) axis"});
    } else if (mods == -102 || (mods >= 101 && mods <= 114)) {
      shift_table(b);
    } else if (mods <= -2 && mods >= -10) {
      const Control_Line& line = model::phase_lines::Shift_Condition_Line;
      b.w.line(Line_Header(line));
      // The writer's messages name no fields of a condition.
      for (std::size_t i = 0; i < ph.Shift_Conditions.size() && static_cast<int>(i) < -mods; ++i)
        b.w.put(Line_Format(line), b.what("a shift condition"), "", Line_Values(line, {&m, &b.p, &ph, &pp, i}));
    }
  }
  size_and_strain(b);
  if (b.strain_model() != 0 && npr >= 7) {
    b.put(lines::Lorentzian_Strain);
  }
  if (ph.Furth > 0 && std::abs(ph.Jbt) == model::jbt::Rigid_Body) {
    const Control_Line& line = model::phase_lines::Further_Parameter_Line;
    b.w.line(Line_Header(line));
    for (std::size_t i = 0; i < static_cast<std::size_t>(ph.Furth); ++i) {
      // The name is written in 14 characters (blank without a row).
      std::vector<Out_Value> vals = Line_Values(line, {&m, &b.p, &ph, &pp, i});
      Set_Value(vals, line, "name", Pad(i < ph.Further.size() ? ph.Further[i].Name : "", 14));
      b.w.put_line(line, b.what("TLS parameter " + std::to_string(i + 1)), std::move(vals));
    }
  }
  if (pp.Nsp_Ref > 0) {
    b.w.line("! Special reflections: ");
    const Control_Line& line = b.p.Uni == model::uni::Time_Of_Flight ? model::phase_lines::Special_Reflection_Tof
                                                                      : model::phase_lines::Special_Reflection_Line;
    b.w.line(Line_Header(line));
    for (int k = 1; k <= std::min(pp.Nsp_Ref, static_cast<int>(pp.Special.size())); ++k) {
      Line_Const_Records records{&m, &b.p, &ph, &pp, static_cast<std::size_t>(k - 1)};
      records.special_first = m.special_first(b.phase, b.pattern, k);
      std::vector<Out_Value> v = Line_Values(line, records);
      // The line ends before its first place past the last.
      const int held = std::clamp(MPAR - records.special_first + 1, 0, model::Special_Term_Count);
      v.erase(v.begin() + 4 + 2 * held, v.end());
      b.w.put_line(line, b.what("special reflection " + std::to_string(k)), std::move(v));
    }
  }
}

}  // namespace

void Write_Profile_Blocks(Writer& w, int k) {
  const PCR_Model& m = w.m;
  const Phase_Record& ph = m.phase(k);
  for (int n = 1; n <= m.NPATT; ++n) {
    const Phase_Pattern_Record& pp = m.phase_pattern(k, n);
    if (pp.Contribution == 0) continue;
    const Resolution_File_Values none{};
    const Resolution_File_Values& res = w.rc.Resolution.size() >= static_cast<std::size_t>(n)
                                            ? w.rc.Resolution[static_cast<std::size_t>(n - 1)]
                                            : none;
    pattern_block(Block{w, k, n, ph, pp, m.pattern(n), res});
  }
}

}  // namespace engine::control::detail
