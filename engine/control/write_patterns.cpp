// The pattern blocks of the control-file writer: instrument blocks, cycle and
// range lines, background points and excluded regions, additional scattering
// factors, and the zero-point, microabsorption, background-profile,
// Fourier-filter and background-coefficient lines.
#include <algorithm>
#include <cmath>

#include "engine/control/writer_internal.h"
#include "engine/model/codeword.h"
#include "engine/model/flag_codes.h"
#include "engine/refine/codewords.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

using orbelin::text::Trim_Right;

namespace {

// The leading space lets callers append the result straight to a noun phrase, as in "the cycle
// line of pattern 2".
std::string of_pattern(int n) { return " of pattern " + std::to_string(n); }

// The codeword written for background point k (0-based) of pattern n, which
// the run fixed in an excluded region: the control file's own under Aut 0;
// under Aut 1, whose numbering left the point out, its multiplier numbered
// after the refined parameters (points that shared a number share the new
// one, counted over the patterns and points in order), so that it can
// clash with no number of the refined ones.
float fixed_point_codeword(const PCR_Model& m, int n, std::size_t k) {
  // Indexing is unchecked, so the caller must first test that k is below the size of
  // Bkg_Fixed_Codes. It must also pass only points whose code is not 0, because the loop below
  // skips zeros and would leave index at an earlier point's place.
  const float given = m.pattern(n).Bkg_Fixed_Codes[k];
  if (!m.Aut) return given;
  std::vector<int> numbers;  // the given numbers, in order of first use
  int index = 0;
  // The scan starts at pattern 1 on each call and stops at point k of pattern n, so the result
  // depends on the model alone and not on which points were written before. The last code it
  // visits is the point's own, so index ends as that point's place in the list. With NPARAM = 20
  // and given numbers 7, 9, 7, the points get 21, 22 and 21.
  for (int i = 1; i <= n; ++i) {
    const std::vector<float>& codes = m.pattern(i).Bkg_Fixed_Codes;
    for (std::size_t j = 0; j < codes.size() && (i < n || j <= k); ++j) {
      if (codes[j] == 0.0f) continue;
      const int number = refine::Split_Codeword(codes[j]).number;
      const auto at = std::find(numbers.begin(), numbers.end(), number);
      // The place is taken before the push: for a number not seen yet, the distance to end() is
      // the old size, which is where push_back then puts it. Reading the iterator after the push
      // would be invalid if the vector had to grow.
      index = static_cast<int>(at - numbers.begin());
      if (at == numbers.end()) numbers.push_back(number);
    }
  }
  // The index counts from 0, hence the + 1: the first fixed number becomes NPARAM + 1, just past
  // the refined ones. The multiplier comes from the given codeword and is not renumbered with it.
  return Encode_Codeword(m.NPARAM + index + 1, refine::Split_Codeword(given).multiplier, true);
}

// Writes back the VARY and FIX lines held in the pattern record, each only if it was given. They
// are copied as text, with just the trailing blanks cut. The separator "!" goes before a VARY
// line; close_after_fix asks for one after a FIX line, which only the single-crystal block does.
void vary_fix_lines(Writer& w, const Pattern_Record& p, bool close_after_fix) {
  if (p.Vary_Given) {
    w.line("!");
    w.line(Trim_Right(p.Vary_Line));
  }
  if (p.Fix_Given) {
    w.line(Trim_Right(p.Fix_Line));
    if (close_after_fix) w.line("!");
  }
}

void constant_wavelength_block(Writer& w, int n) {
  const Pattern_Record& p = w.m.pattern(n);
  const Control_Line& line = control_lines::Wavelength_Line;
  // The values are first gathered from the model in the order of the line's fields. Those whose
  // written form differs from the stored one are then replaced by field name, which must happen
  // before the vector is moved into put_line.
  std::vector<Out_Value> v = Line_Values(line, {&w.m, &p});
  // The sign of the ratio is kept apart in a flag, so it has to be put back here: a stored Ratio
  // of 0.5 with the flag set is written as -0.5.
  if (p.Ratio_Negative) Set_Value(v, line, "Ratio", calc(-p.Ratio));
  // Under Iabscor 4 the sign of muR is turned on output, so a stored 0.8 is written as -0.8; under
  // other values of Iabscor it goes out as stored.
  if (p.Iabscor == 4) Set_Value(v, line, "muR", calc(-p.muR));
  w.put("(A,I2)", "", "", {Line_Header(line), n});
  w.put_line(line, "the wavelength line" + of_pattern(n), std::move(v));
  vary_fix_lines(w, p, false);
  w.line("!");
}

// Also serves the energy-dispersive patterns. Unlike the constant-wavelength block, it replaces no
// value and writes no closing "!".
void time_of_flight_block(Writer& w, int n) {
  const Pattern_Record& p = w.m.pattern(n);
  const Control_Line& line = control_lines::Bkpos_Line;
  w.put("(A,I3)", "", "", {Line_Header(line), n});
  w.put_line(line, "the Bkpos line" + of_pattern(n), Line_Values(line, {&w.m, &p}));
  vary_fix_lines(w, p, false);
}

// A line of a pattern's table (its places with their codes), or a row of
// a repeated line.
void place_line(Writer& w, const Pattern_Record& p, const Control_Line& line, const std::string& what,
                std::size_t row = 0) {
  w.put_line(line, what, Line_Values(line, {&w.m, &p, nullptr, nullptr, row}));
}

// Writes the block of a single-crystal pattern: the data-set line, the intensity files, any VARY
// and FIX lines, then the incident spectrum, absorption and detector efficiency in that order.
// Each of these last three parts depends on its own flag and may be left out.
void single_crystal_block(Writer& w, int n) {
  const Pattern_Record& p = w.m.pattern(n);
  namespace lines = model::pattern_lines;
  const std::string what = of_pattern(n);
  // All three flags must be 0 for the monochromatic form. One nonzero flag is enough to select the
  // Laue heading and data-set line, so a monochromatic block never goes on to the correction lines
  // further down.
  const bool monochromatic = p.Inc_Spect == 0 && p.Abs_Model == 0 && p.Det_Eff == 0;
  w.line(monochromatic ? "!   Information about Monochromatic multiphasic single crystals"
                       : "!   Information about Laue patterns");
  const Control_Line& sets = monochromatic ? lines::SXtal_Sets_Line : lines::Laue_Sets_Line;
  w.line(Line_Header(sets));
  place_line(w, p, sets, "the data-set line" + what);
  w.line("!   List of Intensity files:");
  for (const std::string& name : p.Intensity_Files) w.line("     " + std::string(Trim_Right(name)));
  vary_fix_lines(w, p, true);
  // Inc_Spect is both a choice and a count: 1 means Chebychev coefficients, 2 a histogram file,
  // and another nonzero value the number of histogram points written in the block. The tests for 1
  // and 2 must therefore come before the general one.
  if (p.Inc_Spect == 1) {
    w.line("!");
    w.line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    w.line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    w.line(Line_Header(lines::Spectrum_Range));
    place_line(w, p, lines::Spectrum_Range, "the spectrum range" + what);
    w.line("!");
    for (const Control_Line& line : lines::Spectrum_Coefficients) place_line(w, p, line, std::string(line.name) + what);
  } else if (p.Inc_Spect == 2) {
    w.line("! The incident spectrum is fixed and stored in the file below");
    w.line("W_HISTOGRAM  " + std::string(Trim_Right(p.Histogram_File)));
    w.line("!");
  } else if (p.Inc_Spect != 0) {
    w.line("!");
    w.line("! Histogram coefficients for interpolating the incident spectrum ");
    const Control_Line& point = lines::Histogram_Point;
    w.line(Line_Header(point));
    // With Inc_Spect = 12, up to 12 points are written, fewer if the record holds fewer positions.
    // The max() turns a negative count into 0 before the cast, which would otherwise make it a
    // huge unsigned number. The rows come from the storage of the background points, hence the
    // bound on Bkg_Positions.
    for (std::size_t j = 0; j < static_cast<std::size_t>(std::max(p.Inc_Spect, 0)) && j < p.Bkg_Positions.size(); ++j)
      place_line(w, p, point, "histogram point " + std::to_string(j + 1) + what, j);
  }
  if (p.Abs_Model == 1) {
    w.line("!");
    w.line("! Coefficients for modelling the absorption correction");
    w.line(Line_Header(lines::Absorption_Exponential));
    place_line(w, p, lines::Absorption_Exponential, "the absorption coefficients" + what);
    w.line("! Absorption Chebychev coefficients for horizontal variable ");
    w.line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    for (int line = 0; line < 4; ++line) {
      if (line == 2) w.line("! Absorption Chebychev coefficients for vertical variable ");
      const Control_Line& values = lines::Absorption_Chebychev[line];
      place_line(w, p, values, std::string(values.name) + what);
    }
    w.line("!");
  } else if (p.Abs_Model == 2) {
    w.line("!");
    w.line(Line_Header(lines::Absorption_Spherical));
    place_line(w, p, lines::Absorption_Spherical, "the absorption coefficients" + what);
  }
  if (p.Det_Eff == 1) {
    w.line("!");
    w.line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    // Only the explanatory line depends on the radiation; the coefficient lines that follow are
    // the same for other jobs.
    if (p.Job == model::job::X_Ray || p.Job == model::job::X_Ray_Calculation)
      w.line("! The First coefficient is the synchrotron polarisation: rho ");
    for (const Control_Line& line : lines::Detector_Efficiency) place_line(w, p, line, std::string(line.name) + what);
  }
}

}  // namespace

// Writes one block per pattern that has instrument lines, choosing its form from Uni. The tests
// run from the whole file down to the single pattern: an early return, then the skips, then the
// choice of block.
void Write_Instrument_Blocks(Writer& w) {
  const PCR_Model& m = w.m;
  // The reader takes no instrument lines at all in a run mode other than 0
  // unless pattern 1 holds single-crystal data.
  if (m.Cry != model::cry::Refinement && m.pattern(1).Uni != model::uni::Laue) return;
  for (int n = 1; n <= m.NPATT; ++n) {
    const Pattern_Record& p = m.pattern(n);
    // Integrated data have no instrument lines unless they are single-crystal data, so past this
    // line a nonzero Int implies the Laue setting.
    if (p.Int && p.Uni != model::uni::Laue) continue;
    // In run modes other than refinement only the single-crystal patterns are written. With
    // pattern 1 Laue and pattern 2 time-of-flight, the function passes the early return, writes
    // the block of pattern 1 and skips pattern 2 here.
    if (m.Cry != model::cry::Refinement || p.Int) {
      if (p.Uni == model::uni::Laue) single_crystal_block(w, n);
      continue;
    }
    if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy)
      time_of_flight_block(w, n);
    else if (p.Uni == model::uni::Laue)
      single_crystal_block(w, n);
    else
      constant_wavelength_block(w, n);
  }
}

// Writes the cycle line and the ranges in one of two layouts. The compact one merges the range of
// pattern 1 into the cycle line; the other writes a cycle line for the whole run and then a range
// line per pattern that is not integrated.
void Write_Cycle_Lines(Writer& w) {
  namespace lines = control_lines;
  const PCR_Model& m = w.m;
  auto put = [&](const Control_Line& line, const Pattern_Record* p, std::string_view what) {
    w.put_line(line, what, Line_Values(line, {&m, p}));
  };
  if (Compact_Layout(w)) {
    const Pattern_Record& p = m.pattern(1);
    // Every abscissa but the single crystal's reads its range on the cycle line.
    const Control_Line& line =
        p.Uni == model::uni::Laue             ? lines::Cycle_Line
        : p.Uni == model::uni::Time_Of_Flight ? lines::Cycle_Line_Single_TOF
        : p.Uni == model::uni::Energy         ? lines::Cycle_Line_Single_Energy
                                              : lines::Cycle_Line_Single;
    w.line(Line_Header(line));
    put(line, &p, "the cycle line");
  } else {
    w.line(Line_Header(lines::Cycle_Line));
    // No pattern is passed, because here the cycle line holds run-wide values only; the ranges
    // follow on lines of their own.
    put(lines::Cycle_Line, nullptr, "the cycle line");
    for (int n = 1; n <= m.NPATT; ++n) {
      const Pattern_Record& p = m.pattern(n);
      if (p.Int) continue;
      // Every other abscissa has a range line to read.
      const Control_Line& line = p.Uni == model::uni::Time_Of_Flight ? lines::Range_Line_TOF
                                 : p.Uni == model::uni::Energy ? lines::Range_Line_Energy
                                                               : lines::Range_Line;
      w.put("(A,I2)", "", "", {Line_Header(line), n});
      put(line, &p, "the range line" + of_pattern(n));
    }
  }
  w.line("!");
}

namespace {

// Whether the points of a spline background (negative Nba) carry a
// codeword, refined or kept for a point an excluded region fixed: then they
// are written with their codewords, which the count of refined parameters
// needs back; without one, without codes.
bool spline_points_coded(const Pattern_Record& p, std::size_t count) {
  // One coded point settles it for the whole background, since the points share one line layout.
  // The loop keeps to the points that will really be written, so a code beyond the count or the
  // stored positions has no effect.
  for (std::size_t k = 0; k < count && k < p.Bkg_Positions.size(); ++k) {
    // background() numbers its points from 1, while the position and fixed-code vectors count from
    // 0.
    if (p.background(static_cast<int>(k) + 1).code != 0.0f) return true;
    if (k < p.Bkg_Fixed_Codes.size() && p.Bkg_Fixed_Codes[k] != 0.0f) return true;
  }
  return false;
}

}  // namespace

void Write_Background_Points(Writer& w) {
  const PCR_Model& m = w.m;
  for (int n = 1; n <= m.NPATT; ++n) {
    const Pattern_Record& p = m.pattern(n);
    if (p.Int) continue;  // the reader takes no points for integrated data
    // Write_Zero_And_Background takes its background type from the same function, so both places
    // agree on whether a pattern has points or coefficients.
    const int nba = Written_Nba(p);
    const std::string what = of_pattern(n);
    // Values from 2 up give that many points, and values below -5 give a spline with as many
    // points as their size: -12 means 12. From -5 to 1 no points are written here; those types are
    // handled in Write_Zero_And_Background.
    if (nba < -5 || nba >= 2) {
      const std::size_t count = static_cast<std::size_t>(std::abs(nba));
      // Points of a positive count always carry a code column. Spline points get one only if at
      // least one of them needs it, and then all of them do.
      const bool coded = nba > 0 || spline_points_coded(p, count);
      const Control_Line& point = coded ? pattern_lines::Background_Point : pattern_lines::Background_Point_No_Code;
      w.put("(A,I3)", "", "", {Line_Header(point), n});
      for (std::size_t k = 0; k < count && k < p.Bkg_Positions.size(); ++k) {
        std::vector<Out_Value> v = Line_Values(point, {&m, &p, nullptr, nullptr, k});
        // The codeword is the last value of a coded point line, so back() replaces just that. This
        // restores the code of a point the run had fixed; other points keep what Line_Values gave.
        if (coded && k < p.Bkg_Fixed_Codes.size() && p.Bkg_Fixed_Codes[k] != 0.0f)
          v.back() = calc(fixed_point_codeword(m, n, k));
        w.put_line(point, "background point " + std::to_string(k + 1) + what, std::move(v));
      }
      w.line("! ");
    }
    // Nex decides whether the section appears; the rows themselves are taken from the list of
    // regions.
    if (p.Nex >= 1) {
      const Control_Line& region = pattern_lines::Excluded_Region;
      w.put("(A,I3)", "", "", {Line_Header(region), n});
      for (std::size_t k = 0; k < p.Excluded.size(); ++k)
        w.put_line(region, "an excluded region" + what, Line_Values(region, {&m, &p, nullptr, nullptr, k}));
      w.line("! ");
    }
  }
}

// Writes the user's own scattering factors. The sign of Nsc selects the form for the whole
// pattern: positive for coefficients, negative for tables of x and f, while 0 leaves the section
// out.
void Write_Scattering_Factors(Writer& w) {
  const PCR_Model& m = w.m;
  for (int n = 1; n <= m.NPATT; ++n) {
    const Pattern_Record& p = m.pattern(n);
    if (p.Nsc == 0) continue;
    w.put("(A,I3)", "", "", {"! Additional scattering factors for Pattern#", n});
    // Only the size of Job matters for the neutron test below, so its sign is dropped.
    const int job = std::abs(p.Job);
    // Reset for each pattern, since the (x, f) pairs belong to the pattern and not to one entry.
    // They go out once, after the name line of the first entry that has coefficients; if no entry
    // gets that far, they are not written.
    bool pairs_written = false;
    for (const Scattering_Factor_Entry& e : p.Scatt) {
      const std::string what = "scattering factor " + e.Name + of_pattern(n);
      w.put("(A,1X,F10.5,1X,F10.5,I4)", what, "name value1 value2 type",
            {Pad(e.Name, 4), e.Value1, e.Value2, e.Kind});
      // The reader takes no more lines for type 2, nor for type 0 in
      // neutron patterns.
      if (e.Kind == 2 || (e.Kind == 0 && (job == 1 || job == 3))) continue;
      if (p.Nsc > 0) {
        // The pattern's (x, f) pairs are read among the lines before a
        // coefficient line (a third value of 0 marks them).
        if (!pairs_written) {
          for (const auto& pair : p.Scatt_Pairs)
            w.put("(8(F12.5,1X),F12.5)", "an (x, f) pair" + of_pattern(n), "x f",
                  {pair[0], pair[1], 0.0});
          pairs_written = true;
        }
        // The format holds nine values to a line: eight followed by a blank and a last one
        // without.
        std::vector<Out_Value> c;
        for (const float& x : e.Coeff) c.emplace_back(x);
        w.put("(8(F12.5,1X),F12.5)", "the coefficients of " + what, "", c);
      } else {
        for (const auto& point : e.Table)
          w.put("(F8.3,1X,F12.5)", "the table of " + what, "x f", {point[0], point[1]});
        // A full table ends without the terminator.
        if (static_cast<int>(e.Table.size()) < N_FORM - 1) w.line("  -100.0");
      }
    }
  }
}

namespace {

// Gives the text that ends the heading of the coefficient block. The caller asks for 0, -1, -3, -4
// and -5 only, so the default stands for -5. The leading blanks survive, because the caller trims
// the right end alone.
const char* background_text(int nba) {
  switch (nba) {
    case 0:
      return "  (Polynomial of 6th degree)";
    case -1:
      return "  (Debye-like + Polynomial of 6th degree)";
    case -3:
      return "  (Polynomial of 9th degree + terms 1/T, 1/T^2, and 1/T^3)";
    case -4:
      return "  (Fourier cosine series, up to 18 coefficients)";
    default:
      return "  (Chebychev polynomials, up to 24 coefficients)";
  }
}

// The background coefficients 6 k + 1 to 6 k + 6.
void six_pair(Writer& w, const Pattern_Record& p, int k, const std::string& what) {
  place_line(w, p, model::pattern_lines::Background_Lines[k], what);
}

// The bank angle as the zero-point line gives it: degrees, or 2 sin(theta)
// for a bank below 2 degrees, which the reader would take as such.
Out_Value bank_value(const Pattern_Record& p) {
  // A value of 2 sin(theta) cannot exceed 2, so a number above 2 can only be an angle. A bank at
  // 90 degrees is written as 90; one at exactly 2 degrees or below takes the value kept in the
  // slot.
  return p.Bank_Angle > 2.0f ? Out_Value(p.Bank_Angle) : Out_Value(p.slot(Pattern_Slot::TOF_2Theta).value);
}

}  // namespace

// For each pattern that is not integrated, writes the zero-point line, then the thermal zero line,
// microabsorption, background profiles, Fourier window and background coefficients, where the
// pattern has them. The background points are written apart, by Write_Background_Points.
void Write_Zero_And_Background(Writer& w) {
  const PCR_Model& m = w.m;
  for (int n = 1; n <= m.NPATT; ++n) {
    const Pattern_Record& p = m.pattern(n);
    if (p.Int) continue;
    // Patterns count from 1 and the resolution entries from 0. A pattern past the end of the list
    // gets a default entry. One branch is a temporary, so the conditional yields a temporary in
    // both cases, and the reference keeps it alive to the end of the loop pass.
    const Resolution_File_Values& res = w.rc.Resolution.size() >= static_cast<std::size_t>(n)
                                            ? w.rc.Resolution[static_cast<std::size_t>(n - 1)]
                                            : Resolution_File_Values{};
    const std::string what = of_pattern(n);
    w.line("!");
    if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) {
      const bool tof = p.Uni == model::uni::Time_Of_Flight;
      if (tof && p.Res == model::res::TOF_Analytic) {
        w.line(
            "!    Zero_i+SHF    Dtt1_i+SHF    Dtt2_i+SHF    TwoThetaBank (Only shifts are "
            "refined)");
      } else if (tof && p.Res == model::res::TOF_Epithermal_Thermal) {
        w.line("! Zero_i+SHF      Dtt1_i+SHF     TwoThetaBank (Only shifts are refined)");
      } else if (!tof && p.Res != model::res::None) {
        w.line(
            "!    Zero_i+SHF    StE1_i+SHF    StE2_i+SHF    TwoThetaBank (Only shifts are "
            "refined)");
      }
      // These rows begin with "!", so they are only information for the user: a Dtt1_i of 5000
      // with a shift of 1.25 shows as 5001.25, while the zero-point line below carries the shift
      // by itself. The conditions repeat those of the headings above, so that the columns match:
      // the epithermal and thermal form has no Dtt2 and prints three numbers instead of four.
      if (tof && p.Res == model::res::TOF_Epithermal_Thermal)
        w.put("(A,3F14.5)", "", "",
              {"!", calc(p.slot(Pattern_Slot::Zero).value), calc(p.slot(Pattern_Slot::Dtt1).value + res.Dtt1_i), res.TwoThetaBank});
      else if (tof ? p.Res == model::res::TOF_Analytic : p.Res != model::res::None)
        w.put("(A,4F14.5)", "", "",
              {"!", calc(p.slot(Pattern_Slot::Zero).value), calc(p.slot(Pattern_Slot::Dtt1).value + res.Dtt1_i),
               calc(p.slot(Pattern_Slot::Dtt2).value + res.Dtt2_i), res.TwoThetaBank});
      // The bank angle is followed by its code, as the pattern reader takes it.
      const Control_Line& line = tof ? model::pattern_lines::Zero_Line_TOF : model::pattern_lines::Zero_Line_Energy;
      std::vector<Out_Value> v = Line_Values(line, {&m, &p});
      Set_Value(v, line, "2ThetaBank", bank_value(p));
      w.put("(A,I2)", "", "", {Line_Header(line), n});
      w.put_line(line, "the zero-point line" + what, std::move(v));
    } else {
      const Control_Line& line = model::pattern_lines::Zero_Line;
      w.put("(A,I2)", "", "", {Line_Header(line), n});
      place_line(w, p, line, "the zero-point line" + what);
    }
    // The thermal zero line depends on the profile function Npr. The comment rows with the summed
    // values also need the matching resolution type Res, so the line can appear without them.
    if ((p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) &&
        p.Npr == model::npr::TOF_Epithermal_Thermal) {
      if (p.Res == model::res::TOF_Epithermal_Thermal) {
        w.line("! Zerot_i+SHF    Dtt1t_i+SHF    Dtt2t_i+SHF   xcross_i+SHF   wcross_i+SHF");
        w.put("(A,5F14.5)", "", "",
              {"!", calc(p.slot(Pattern_Slot::Ztherm).value), calc(p.slot(Pattern_Slot::Dtt1t).value + res.Dtt1t_i),
               calc(p.slot(Pattern_Slot::Dtt2t).value + res.Dtt2t_i), calc(p.slot(Pattern_Slot::Xcross).value), calc(p.slot(Pattern_Slot::Wcross).value)});
      }
      const Control_Line& line = model::pattern_lines::Thermal_Zero_Line;
      w.line(Line_Header(line));
      place_line(w, p, line, "the thermal-neutron zero line" + what);
    }
    // MORE works as a pair of switches: 1 asks for microabsorption, 2 for background profiles and
    // 3 for both, in this order.
    if (p.MORE == 1 || p.MORE == 3) {
      w.line("!");
      w.put("(A,I3)", "", "", {"! Microabsorption coefficients for Pattern#", n});
      const Control_Line& line = model::pattern_lines::Microabsorption_Line;
      w.line(Line_Header(line));
      place_line(w, p, line, "the microabsorption line" + what);
    }
    if (p.MORE == 2 || p.MORE == 3) {
      w.line("!");
      w.put("(A,I3)", "", "",
            {"! Number and coefficients of profiles contributing to background of Pattern#", n});
      const Control_Line& all = model::pattern_lines::Background_Profiles;
      // The full line has room for the largest number of profiles; the cut copy keeps the leading
      // count and the fields of the profiles in use. That is why the count below is the number of
      // fields less one.
      const Control_Line profiles = Held_Line(all, p.Add_Bkg_Count);
      place_line(w, p, profiles, "the background profiles" + what);
      // The reader always takes a codes line; without profiles it holds a 0
      // where the first code would stand.
      const int count = static_cast<int>(profiles.fields.size()) - 1;
      // The format comes from the full line, because with no profiles the cut line has no field
      // after the count.
      if (count == 0)
        w.put("(" + std::string(all.fields[1].code_format) + ")", "the codes of the background profiles" + what, "",
              {0.0});
      // The first name alone decides whether the file names are written.
      if (!p.Add_Bkg_Names[0].empty()) {
        w.line("! Codes of files containing additional background profiles");
        std::vector<Out_Value> names;
        // All texts are built before values are made from them, so no later push_back can move a
        // string that a value might refer to, and the vector lives until the put is done.
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i)
          texts.push_back("  " +
                          std::string(Trim_Right(p.Add_Bkg_Names[static_cast<std::size_t>(i)])));
        for (const std::string& t : texts) names.emplace_back(t);
        w.put("(4X,10A)", "the background-profile files" + what, "", names);
      }
    }
    const int nba = Written_Nba(p);
    // Type -2 has no coefficients: the window line is all it writes, and the switch below passes
    // it by.
    if (nba == -2) {
      w.line("!");
      const Control_Line& line = model::pattern_lines::Fourier_Window;
      w.put_line(line, "the Fourier-filter window" + what, Line_Values(line, {&m, &p}), "A,I3",
                 {"    Window for Fourier filtering for Pattern#", n});
    }
    const std::string coefficients = "the background coefficients" + what;
    // Coefficients are written in groups of six. Type 0 uses 1 to 6, type -3 uses 1 to 12, type -4
    // uses 1 to 18 and type -5 uses 1 to 24.
    switch (nba) {
      case 0:
      case -1:
      case -3:
        w.put("(A,I3,A)", "", "",
              {"!   Background coefficients/codes  for Pattern#", n,
               std::string(Trim_Right(background_text(nba)))});
        six_pair(w, p, 0, coefficients);
        if (nba == -3) six_pair(w, p, 1, coefficients);
        // Type -1 skips the group 7 to 12: after its polynomial, 1 to 6, come groups 2 and 3,
        // which are coefficients 13 to 24, under a heading of their own.
        if (nba == -1) {
          w.put("(A,I3)", "", "", {"!  Additional background coefficients/codes for Pattern#", n});
          six_pair(w, p, 2, coefficients);
          six_pair(w, p, 3, coefficients);
        }
        break;
      case -4:
      case -5:
        w.line("!");
        w.put("(A,I3,A)", "", "",
              {"!   Background coefficients/codes  for Pattern#", n,
               std::string(Trim_Right(background_text(nba)))});
        six_pair(w, p, 0, coefficients);
        six_pair(w, p, 1, coefficients);
        six_pair(w, p, 2, coefficients);
        if (nba == -5) six_pair(w, p, 3, coefficients);
        break;
      case 1: {
        w.put("(A,I3)", "", "", {"!   Background Tranf_coefficients/codes for Pattern#", n});
        place_line(w, p, model::pattern_lines::Background_Transform, "the background transformation" + what);
        break;
      }
      // Reached by -2, whose window is already written, and by the types given as points, which
      // have no coefficients.
      default:
        break;
    }
  }
}

}  // namespace engine::control::detail
