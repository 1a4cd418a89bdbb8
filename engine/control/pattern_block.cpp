// The pattern and phase reader: the count line, the pattern lines of every
// pattern, the phases, and the tail (limits, run-mode lines, restraints).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/control/reader_internal.h"
#include "engine/data/data_messages.h"
#include "engine/data/resolution.h"
#include "engine/model/flag_codes.h"
#include "engine/run/dimension_file.h"
#include "orbelin/math/trig_bessel.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::control::detail {

namespace {

void vary_slot(Pattern_Record& p, Pattern_Slot s, bool condition) {
  if (condition && std::fabs(p.slot(s).code) < 0.001f) p.slot(s).code = 1.0f;
}

bool vary_has(const Pattern_Record& p, std::string_view word) {
  return p.Vary_Given && Contains(p.Vary_Line, word);
}
bool fix_has(const Pattern_Record& p, std::string_view word) {
  return p.Fix_Given && Contains(p.Fix_Line, word);
}

namespace lines = model::pattern_lines;

// A line of the pattern's places read by its table.
bool place_line(Reader& r, Pattern_Record& p, const Control_Line& line) {
  Values v;
  return r.read_line(line, {&r.m, &p}, v);
}

// The background coefficients 6 k + 1 to 6 k + 6, values and codes.
bool six_pair(Reader& r, Pattern_Record& p, int k) { return place_line(r, p, lines::Background_Lines[k]); }

// An optional pair of coefficient lines: absent when the next record begins
// with "!" (the record stays consumed).
bool optional_pair(Reader& r, Pattern_Record& p, int k) {
  std::string rec;
  if (!r.raw(rec)) return true;
  if (!rec.empty() && rec[0] == '!') return true;
  r.step_back();
  return six_pair(r, p, k);
}

// Where the bank angle of a pattern comes from, for the messages about it.
std::string bank_angle_place(const Reader& r, const Pattern_Record& p, bool from_file) {
  if (from_file) return "TWOTH of the resolution file " + std::string(orbelin::text::Trim_Right(p.Resolution_File));
  return "2ThetaBank of the zero-point line, file " + r.file_name() + ", line " + std::to_string(r.line());
}

// A negative bank angle: an instrument file gives the 2theta of a bank on
// the other side of the beam as negative, and diffraction sees its
// magnitude alone (degrees above 2, 2 sin(theta) up to 2).
void magnitude_of_bank_angle(Reader& r, int n, float& bank, bool from_file) {
  const Pattern_Record& p = r.m.pattern(n);
  bank = -bank;
  if (r.for_edit) return;
  const bool degrees = bank > 2.0f;
  const std::string value = Shown_Number(bank, degrees ? 3 : 5);
  const std::string where = bank_angle_place(r, p, from_file);
  data::Warning_Line(r.rc, " => The bank angle of pattern " + std::to_string(n) + " is negative, -" + value + " (" +
                               where + "): taken as its magnitude, " + value +
                               (degrees ? " degrees" : " as 2 sin(theta)") +
                               ", as a bank on the other side of the beam gives it");
}

void read_pattern_lines(Reader& r, int n) {
  Pattern_Record& p = r.m.pattern(n);
  const Resolution_File_Values& res = r.rc.Resolution[static_cast<std::size_t>(n - 1)];
  Values v;
  // Zero shift and instrument line.
  if (!place_line(r, p,
                  p.Uni == model::uni::Time_Of_Flight ? lines::Zero_Line_TOF
                  : p.Uni == model::uni::Energy       ? lines::Zero_Line_Energy
                                                      : lines::Zero_Line))
    return;
  vary_slot(p, Pattern_Slot::Zero, vary_has(p, "zero"));
  vary_slot(p, Pattern_Slot::SyCos, vary_has(p, "sycos") || vary_has(p, "dtt1"));
  vary_slot(p, Pattern_Slot::SySin, vary_has(p, "sysin") || vary_has(p, "dtt2"));
  if (fix_has(p, "zero")) p.slot(Pattern_Slot::Zero).code = 0.0f;
  if (fix_has(p, "sycos") || fix_has(p, "dtt1")) p.slot(Pattern_Slot::SyCos).code = 0.0f;
  if (fix_has(p, "sysin") || fix_has(p, "dtt2")) p.slot(Pattern_Slot::SySin).code = 0.0f;
  // Time of flight and energy.
  if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) {
    p.Refresh_Effective_Dtt(res.Dtt1_i, res.Dtt2_i, res.Dtt1t_i, res.Dtt2t_i);
    // The editor opens a file whose resolution file lacks them, to mend it.
    if (p.Res != model::res::None && !r.for_edit) data::Require_TOF_Resolution_Lines(r.rc, n);
    const bool from_file = p.Res == model::res::Tan_Cos || p.Res == model::res::TOF_Analytic ||
                           p.Res == model::res::TOF_Epithermal_Thermal;
    if (from_file) p.slot(Pattern_Slot::TOF_2Theta).value = res.TwoThetaBank;
    float& bank = p.slot(Pattern_Slot::TOF_2Theta).value;
    if (bank < 0.0f) magnitude_of_bank_angle(r, n, bank, from_file);
    // A bank at 2theta 0 scatters nothing: every intensity of a
    // time-of-flight powder pattern would be 0.
    if (bank == 0.0f && p.Uni == model::uni::Time_Of_Flight && !p.Int && !r.for_edit) {
      r.fail(100, {" The bank angle of pattern " + std::to_string(n) + " is 0 (" +
                   (from_file ? bank_angle_place(r, p, true) : std::string("2ThetaBank")) +
                   "): give its 2theta in degrees, or 2 sin(theta)"});
      return;
    }
    if (bank > 2.0f) {
      p.Bank_Angle = bank;
      bank = 2.0f * orbelin::math::Sin_Deg(bank / 2.0f);
    } else {
      p.Bank_Angle = 2.0f * orbelin::math::Asin_Deg(bank / 2.0f);
    }
    p.slot(Pattern_Slot::TOF_2Theta).code = 0.0f;
    if (p.Uni == model::uni::Energy && p.Res == model::res::None && p.Eff_Dtt1 <= 1.0e-6f &&
        bank >= 0.001f) {
      p.slot(Pattern_Slot::Dtt1).value = 12.398419f / bank;
      p.Refresh_Effective_Dtt(res.Dtt1_i, res.Dtt2_i, res.Dtt1t_i, res.Dtt2t_i);
    }
    if (p.Npr == model::npr::TOF_Epithermal_Thermal) {
      if (!place_line(r, p, lines::Thermal_Zero_Line)) return;
      const char* words[5] = {"Zt", "dtt1t", "dtt2t", "xcross", "width"};
      for (int i = 0; i < 5; ++i) {
        vary_slot(p, Pattern_Slot::Ztherm + i, vary_has(p, words[i]));
        if (fix_has(p, words[i])) p.slot(Pattern_Slot::Ztherm + i).code = 0.0f;
      }
      p.Refresh_Effective_Dtt(res.Dtt1_i, res.Dtt2_i, res.Dtt1t_i, res.Dtt2t_i);
    }
  }
  // Micro-absorption.
  if (p.MORE == 1 || p.MORE == 3) {
    if (!place_line(r, p, lines::Microabsorption_Line)) return;
    const char* words[3] = {"P0", "Cp", "Tau"};
    for (int i = 0; i < 3; ++i) vary_slot(p, Pattern_Slot::P0_mabs + i, vary_has(p, words[i]));
    if (fix_has(p, "Microabs"))
      for (int i = 0; i < 3; ++i) p.slot(Pattern_Slot::P0_mabs + i).code = 0.0f;
    for (int i = 0; i < 3; ++i)
      if (fix_has(p, words[i])) p.slot(Pattern_Slot::P0_mabs + i).code = 0.0f;
  }
  p.Add_Bkg_Names.fill(std::string());
  // Additional background profiles.
  if (p.MORE == 2 || p.MORE == 3) {
    // Their number (above 10 refused), their scales and codes.
    if (!place_line(r, p, lines::Background_Profiles)) return;
    const int count = p.Add_Bkg_Count;
    for (int i = 0; i < count; ++i) {
      vary_slot(p, Pattern_Slot::Add_Bkg + i, vary_has(p, "add_back"));
      if (fix_has(p, "add_back")) p.slot(Pattern_Slot::Add_Bkg + i).code = 0.0f;
    }
    std::string rec;
    if (r.raw(rec)) {
      if (Contains(rec, "Codes")) {
        if (!r.data("9999999999", v)) return;
        for (int i = 0; i < std::max(count, 0); ++i)
          p.Add_Bkg_Names[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)].s;
      } else {
        r.step_back();
      }
    }
  }
  // Background coefficients, by Nba as written in the file.
  const int nba = p.Nba * p.Nba_Sign;
  bool coefficients = true;
  switch (nba) {
    case 0:
      if (!six_pair(r, p, 0)) return;
      break;
    case -1:
      if (!six_pair(r, p, 0) || !six_pair(r, p, 2) || !six_pair(r, p, 3)) return;
      for (int j = 19; j <= 24; ++j)
        if (p.slot(Pattern_Slot::Bck + (j - 1)).value < 1.0e-5f) p.slot(Pattern_Slot::Bck + (j - 1)).value = 1.0f;
      break;
    case -2:
      if (!place_line(r, p, lines::Fourier_Window)) return;
      coefficients = false;
      break;
    case -3:
    case -4:
    case -5:
      if (!six_pair(r, p, 0) || !six_pair(r, p, 1)) return;
      if (nba <= -4 && !optional_pair(r, p, 2)) return;
      if (nba == -5 && !optional_pair(r, p, 3)) return;
      break;
    case 1:
      for (int j = 0; j < 4; ++j) p.slot(Pattern_Slot::Bck + j) = {1.0f, 0.0f, 0};
      if (!place_line(r, p, lines::Background_Transform)) return;
      if (p.slot(Pattern_Slot::Bck).value < 1.0e-10f) p.slot(Pattern_Slot::Bck).value = 1.0f;
      coefficients = false;
      break;
    default:
      coefficients = false;
      break;
  }
  // "back_" N refines or fixes coefficients 1..N of the 24.
  if (coefficients) {
    if (p.Vary_Given)
      if (auto count = Keyword_Number(p.Vary_Line, "back_"); count && *count > 0)
        for (int j = 0; j < std::min(*count, 24); ++j) vary_slot(p, Pattern_Slot::Bck + j, true);
    if (p.Fix_Given)
      if (auto count = Keyword_Number(p.Fix_Line, "back_"); count && *count > 0)
        for (int j = 0; j < std::min(*count, 24); ++j) p.slot(Pattern_Slot::Bck + j).code = 0.0f;
  }
}

// Whether the first field of a line is a number: a profile line begins with
// one, an atom line with its label.
bool begins_with_number(std::string_view text) {
  const std::size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return false;
  const std::string field(text.substr(from, text.find_first_of(" \t", from) - from));
  char* end = nullptr;
  std::strtod(field.c_str(), &end);
  return end == field.c_str() + field.size();
}

// A phase's atom lines or its profile block failed on line `at`: when that
// line is the first of an atom and reads as a profile line, or the first of
// the profile block and reads as an atom line, the atom count is the likely
// cause, and the report says so after the reader's own lines.
void hint_atom_count(Reader& r, int phase, int first_line, bool atoms) {
  const int at = orbelin::text::FreeFormat_Error.line_number;
  if (at == 0 || at != first_line || begins_with_number(r.text_of(at)) != atoms) return;
  r.add_message(" => The atom count of phase " + std::to_string(phase) + " (Nat = " +
                std::to_string(r.m.phase(phase).Nat) + ") may not match its atom lines: line " +
                std::to_string(at) + (atoms ? " reads as a profile line" : " reads as an atom line"));
}

}  // namespace

void Say_Intensity_Layout(Reader& r) {
  const PCR_Model& m = r.m;
  if (m.Cry == model::cry::Refinement || m.pattern(1).Uni == model::uni::Laue) return;
  // A powder pattern's wavelength and range lines begin with a real, where
  // the cycle line and the count of refined parameters hold an integer.
  const int at = orbelin::text::FreeFormat_Error.line_number;
  const std::string first = Left(r.text_of(at)).substr(0, Left(r.text_of(at)).find_first_of(" ,"));
  if (first.find_first_of(".eEdD") == std::string::npos) return;
  const std::string cry = "Cry " + std::to_string(m.Cry);
  const std::string what = std::abs(m.Cry) == model::cry::Annealing ? " (simulated annealing)"
                           : std::abs(m.Cry) == model::cry::Monte_Carlo ? " (Monte Carlo search)"
                                                                        : "";
  // In place of the free-format reader's pointer and line number (the
  // place is named after the message), three lines of what such a file
  // holds.
  auto& st = orbelin::text::FreeFormat_Error;
  st.report_count = std::min(st.report_count, 2);
  r.add_message(" => " + cry + what + " reads pattern 1 as integrated intensities: its file holds no wavelength, 2theta range,");
  r.add_message("    background or zero line (line " + std::to_string(at) +
                " looks like one), has Int 1 on the pattern line and a file of intensities as data file");
  r.add_message("    (Jvi 11 in a profile matching writes one), Irf 4 and scale, extinction and cell lines in its phases. Cry 0: a powder pattern");
}

void Read_Pattern_And_Phases(Reader& r) {
  PCR_Model& m = r.m;
  Values v;
  if (!r.read_line(model::pattern_lines::Refined_Count, {&m}, v)) {
    Say_Intensity_Layout(r);
    return;
  }
  m.Refined_Count_Line = r.line();
  run::Note_Limit_Need(r.rc, "MaxPARAM", m.NPARAM);
  if (r.parameter_out_of("number of refined parameters", m.NPARAM, 0)) return;
  for (int n = 1; n <= m.NPATT; ++n) {
    const int job = std::abs(m.pattern(n).Job);
    if (job > 1 && job != 4) m.NPARAM = 0;
  }
  if (m.Cry == model::cry::Single_Crystal_Calculation) m.NPARAM = m.Nre = 0;
  if (m.Cry == model::cry::Refinement) {
    for (int n = 1; n <= m.NPATT; ++n) {
      if (m.pattern(n).Int) continue;
      read_pattern_lines(r, n);
      if (!r.ok()) return;
    }
  }
  // Phases.
  m.Soft_Constraints_Present = false;
  m.Integrated_Present = false;
  for (int k = 1; k <= m.Nph; ++k)
    for (int n = 1; n <= static_cast<int>(m.Patterns.size()); ++n)
      m.phase_pattern(k, n).Reflection_Count = 0;
  for (int k = 1; k <= m.Nph; ++k) {
    m.phase(k).Setup_Counter = 0;
    Read_Phase_Header(r, k);
    if (!r.ok()) return;
    const Phase_Record& ph = m.phase(k);
    const int jbt = std::abs(ph.Jbt);
    if (!(jbt == 3 || (jbt == 2 && ph.Nat == 0))) {
      r.atom_first_line = 0;
      Read_Atom_Lines(r, k);
      if (!r.ok()) {
        hint_atom_count(r, k, r.atom_first_line, true);
        return;
      }
    }
    const int profile_first = r.next_data_line(r.line());
    Read_Phase_Profile_Block(r, k);
    if (!r.ok()) {
      if (ph.Nat > 0) hint_atom_count(r, k, profile_first, false);
      return;
    }
    Read_Soft_Constraints(r, k);
    if (!r.ok()) return;
  }
  Read_Tail_Lines(r);
}

}  // namespace engine::control::detail
