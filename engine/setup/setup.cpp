// The driver of the run set-up: the reference tables, the first decoding of
// the codewords, the refusal of what this version cannot set up, and the
// steps in their order.
#include "engine/setup/setup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/data/resolution.h"
#include "engine/profile/pattern_pass.h"
#include "engine/refine/codewords.h"
#include "engine/refine/param_names.h"
#include "engine/model/places.h"
#include "engine/model/flag_codes.h"
#include "engine/run/run_files.h"
#include "engine/search/annealing.h"
#include "engine/setup/setup_internal.h"
#include "engine/structure_factors/objects.h"
#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/xray_ff_table.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::setup {

using run::Run_Context;

Setup_State& Setup_Data(Run_Context& rc) {
  Setup_State& st = rc.State<Setup_State>();
  const auto npatt = static_cast<std::size_t>(std::max(rc.Model.NPATT, 0));
  const auto nph = static_cast<std::size_t>(std::max(rc.Model.Nph, 0));
  if (st.Patterns.size() < std::max<std::size_t>(npatt, rc.Model.Patterns.size()))
    st.Patterns.resize(std::max<std::size_t>(npatt, rc.Model.Patterns.size()));
  if (st.Phases.size() < nph) st.Phases.resize(nph);
  if (st.Atom_Mult.size() < rc.Model.Atoms.size()) {
    st.Atom_Mult.resize(rc.Model.Atoms.size(), 0);
    st.Covalent_Radius.resize(rc.Model.Atoms.size(), 0.0f);
  }
  return st;
}

float Written_Occupancy_Scale(Run_Context& rc, int k) {
  Setup_State& st = Setup_Data(rc);
  const float s = k >= 1 && static_cast<std::size_t>(k) <= st.Phases.size() ? st.phase(k).Written_Occupancy_Scale : 0.0f;
  return s != 0.0f && std::isfinite(s) ? s : 1.0f;
}

int Anode_Column(float lambda) {
  constexpr float T[4] = {2.28962f, 1.93597f, 1.54051f, 0.70926f};
  for (int k = 0; k < 4; ++k)
    if (T[k] < lambda + 0.1f) return k + 1;
  return 5;
}

namespace detail {

std::string Title_Text(const model::PCR_Model& m) {
  const std::string& t = m.Title;
  std::string s = t.rfind("COMM", 0) == 0 ? t.substr(4) : t;
  if (s.size() > 150) s.resize(150);
  return std::string(orbelin::text::Trim_Right(s));
}

std::string Data_Name(const Run_Context& rc, int n) {
  const auto i = static_cast<std::size_t>(n - 1);
  std::string s(orbelin::text::Trim_Right(rc.Data_File[i]));
  s += std::string(orbelin::text::Trim_Right(rc.Data_Ext[i]));
  return s;
}

List_File::List_File(std::istream& in, std::string name) : name_(std::move(name)) {
  std::string l;
  while (orbelin::text::Read_Text_Line(in, l)) {
    lines_.push_back(l);
  }
}

bool List_File::next_line(std::string& line) {
  if (pos_ > 0) {
    ++line_;
    pos_ = 0;
  }
  if (line_ >= lines_.size()) return false;
  item_line_ = line_;
  line = lines_[line_++];
  return true;
}

void List_File::skip_records(int n) {
  for (int i = 0; i < n && line_ < lines_.size(); ++i) {
    ++line_;
    pos_ = 0;
  }
}

void List_File::end_record() {
  if (pos_ > 0) {
    ++line_;
    pos_ = 0;
  }
}

bool List_File::next_item(std::string_view& item) {
  while (line_ < lines_.size()) {
    const std::string_view l = lines_[line_];
    if (orbelin::text::Next_List_Item(l, pos_, item)) {
      item_line_ = line_;
      item_ = std::string(item);
      if (pos_ >= l.size()) {
        // The record ends with this item.
        ++line_;
        pos_ = 0;
      }
      return true;
    }
    ++line_;
    pos_ = 0;
  }
  item_line_ = lines_.empty() ? 0 : lines_.size() - 1;
  item_.clear();
  return false;
}

bool List_File::next(float& v) {
  std::string_view item;
  if (!next_item(item)) return false;
  if (!orbelin::text::Parse_Real(item, v)) {
    bad_ = true;
    return false;
  }
  return true;
}

bool List_File::next(int& v) {
  std::string_view item;
  if (!next_item(item)) return false;
  if (!orbelin::text::Parse_Integer(item, v)) {
    bad_ = true;
    return false;
  }
  return true;
}

// What this version of the set-up does not build yet: a control file that
// needs it is refused here, before anything is written, naming the item.
void Refuse_Unsupported(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  auto refuse = [&](const std::string& item) {
    run::Write_Msg(rc, " => This version cannot set up: " + item);
    stop(rc, " Not available: " + item);
  };
  for (int k = 1; k <= m.Nph; ++k) {
    const model::Phase_Record& ph = m.phase(k);
    const int jbt = std::abs(ph.Jbt);
    if (jbt != model::jbt::Nuclear && jbt != model::jbt::Magnetic && jbt != model::jbt::Profile_Matching && jbt != model::jbt::Profile_Matching_Scaled && jbt != model::jbt::Rigid_Body && jbt != model::jbt::Cone && jbt != model::jbt::Symmetry_Modes && jbt != model::jbt::Nuclear_Magnetic && jbt != model::jbt::Modulated)
      refuse("phase " + std::to_string(k) + " with Jbt = " + std::to_string(ph.Jbt));
    // The Laue calculations have no value for modulated phases.
    if (jbt == model::jbt::Modulated)
      for (int n = 1; n <= m.NPATT; ++n)
        if (m.phase_pattern(k, n).Contribution != 0 && m.pattern(n).Int && m.pattern(n).Uni == model::uni::Laue)
          refuse("phase " + std::to_string(k) + " with Jbt = " + std::to_string(ph.Jbt) + " in the Laue pattern " +
                 std::to_string(n) + " (modulated phases)");
    if (jbt == model::jbt::Symmetry_Modes) {
      const std::string limit = detail::Mode_File_Limit_Fault(m, k);
      if (!limit.empty()) refuse(limit);
    }
    if (jbt == model::jbt::Profile_Matching && ph.Nat == 0) continue;
    if (jbt == model::jbt::Profile_Matching_Scaled) continue;
    const int first = m.atoms_before(k) + 1;
    for (int a = first; a < first + ph.Nat && a <= static_cast<int>(m.Atoms.size()); ++a) {
      const model::Atom_Record& at = m.atom(a);
      const std::string typ = orbelin::text::Upper_Case(at.Typ);
      // Object atoms (N_t 4 or 5 with an object type) have their form
      // factors.  A magnetisation-density model enters only the
      // flipping-ratio structure factor of a combined phase: such atoms are
      // accepted in phases of |Jbt| 10 whose patterns are all
      // integrated-intensity data.
      const bool object = structure_factors::Is_Object_Type(at.Typ);
      const std::string key = typ.substr(0, std::min<std::size_t>(4, typ.size()));
      const bool density = key == "MULT" || key == "DIPO" || key == "QUAD" || key == "HXAP" ||
                           key == "DISP" || key == "MPOL";
      if (density && jbt == model::jbt::Nuclear_Magnetic) {
        bool powder = false;
        for (int n = 1; n <= m.NPATT; ++n)
          if (m.phase_pattern(k, n).Contribution != 0 && !m.pattern(n).Int) powder = true;
        if (powder)
          refuse("atom " + at.Label + " of phase " + std::to_string(k) +
                 " with a density model in a powder pattern (density models enter flipping ratios only)");
        continue;
      }
      if (((at.N_t == 4 || at.N_t == 5) && !object) || density)
        refuse("atom " + at.Label + " of phase " + std::to_string(k) +
               " with a form-factor or density model (N_t = " + std::to_string(at.N_t) + ")");
      // A harmonic shell needs its harmonic description.  Harmonics of odd
      // degree make it differ from its inverted image, which the kernel of
      // a phase with a centre left out of its operators takes to be equal.
      if ((at.N_t == 4 || at.N_t == 5) && typ == "SASH") {
        const model::Form_Factor_Table_Record* t = structure_factors::Harmonic_Description(m, at);
        if (t == nullptr)
          refuse("atom " + at.Label + " of phase " + std::to_string(k) +
                 " of type SASH without its table of harmonics (Spc = " + std::to_string(at.Spc) + ")");
        else if (ph.Cen != 1)
          for (int c = 0; c < std::clamp(t->N, 0, 12); ++c)
            if (t->Index[static_cast<std::size_t>(c)][0] % 2 != 0) {
              refuse("atom " + at.Label + " of type SASH with harmonics of odd degree in the centrosymmetric phase " +
                     std::to_string(k));
              break;
            }
      }
    }
  }
  // What the pattern calculation cannot calculate.
  const std::string fault = profile::Profile_Setup_Fault(rc);
  if (!fault.empty()) {
    run::Write_Msg(rc, fault);
    stop(rc, " Not available: the pattern calculation of this run ");
  }
}

// Values no calculation can start from are refused before anything is
// calculated, naming the place: a value that is not finite, an atom value
// (coordinate, displacement, occupancy, moment) of magnitude 1e6 or more;
// then a constant-wavelength pattern whose wavelength (or refined
// wavelength) is not positive.
void Refuse_Bad_Values(Run_Context& rc) {
  model::PCR_Model& m = rc.Model;
  auto refuse = [&](const std::string& item, float v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
    run::Write_Msg(rc, " => Value out of range: " + item + " = " + text);
    stop(rc, " Value out of range: " + item + " ");
  };
  model::For_All_Places_Name_Order(m, [&](const model::Place& p) {
    const float v = *p.value;
    if (!std::isfinite(v)) refuse(refine::Place_Name(m, p), v);
    if (p.family == model::Family::Atom && std::fabs(v) >= 1.0e6f)
      refuse(refine::Place_Name(m, p), v);
    return true;
  });
}

// After the data are read (a data file may give the wavelength): the
// wavelength of a constant-wavelength pattern and the Dtt1 of a
// time-of-flight or energy-dispersive one must be above 0.
void Refuse_Bad_Wavelengths(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  auto refuse = [&](const std::string& item, float v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
    run::Write_Msg(rc, " => Value out of range: " + item + " = " + text);
    stop(rc, " Value out of range: " + item + " ");
  };
  for (int n = 1; n <= m.NPATT; ++n) {
    const model::Pattern_Record& p = m.pattern(n);
    if (p.Flag == 0 || p.Int) continue;
    const std::string pattern = " of pattern " + std::to_string(n);
    // Time of flight and energy: Dtt1 (with its instrumental part) turns d
    // into the abscissa, as the wavelength does at constant wavelength.
    if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) {
      // The value refused is the control file's and the resolution file's
      // together: the message says which gave what.
      if (!(p.Eff_Dtt1 > 0.0f))
        refuse(p.Uni == model::uni::Time_Of_Flight
                   ? "the time-of-flight constant Dtt1" + pattern + data::Dtt1_Source_Text(rc, n)
                   : "the energy constant Dtt1" + pattern + data::Resolution_Source_Text(rc, n),
               p.Eff_Dtt1);
      continue;
    }
    if (p.Uni != model::uni::Two_Theta) continue;
    if (!(p.Lambda1 > 0.0f)) refuse("the wavelength Lambda1" + pattern, p.Lambda1);
    const model::Param_Slot& refined = p.slot(model::Pattern_Slot::Lambda);
    if (refined.code != 0.0f && !(refined.value > 0.0f))
      refuse("the refined wavelength" + pattern, refined.value);
  }
  // Time of flight, profile code 9: the rise and decay constants of the
  // exponentials, alpha = Alpha0 + Alpha1/d and beta = Beta0 + Beta1/d^4 (with
  // the resolution file's parts; a file's table of them by d is not
  // checked), are divisors of the shape; one not above 0 at the ends of the
  // pattern's d range would make the matrix singular without a word.
  for (int n = 1; n <= m.NPATT; ++n) {
    const model::Pattern_Record& p = m.pattern(n);
    if (p.Flag == 0 || p.Uni != model::uni::Time_Of_Flight || p.Int || !(p.Eff_Dtt1 > 0.0f)) continue;
    const data::Resolution_Data& res = data::Pattern_Resolution(rc, n);
    if (res.Given.AlfBet_List) continue;
    const float zero = p.slot(model::Pattern_Slot::Zero).value + res.Zero_i;
    for (int k = 1; k <= m.Nph; ++k) {
      const model::Phase_Pattern_Record& pp = m.phase_pattern(k, n);
      if (pp.Contribution == 0 || pp.Npr != model::npr::TOF_Back_To_Back) continue;
      const float a0 = pp.value(model::Phase_Slot::Alph0) + res.Alpha0_i, a1 = pp.value(model::Phase_Slot::Alph1) + res.Alpha1_i;
      const float b0 = pp.value(model::Phase_Slot::Beta0) + res.Beta0_i, b1 = pp.value(model::Phase_Slot::Beta1) + res.Beta1_i;
      const std::string where =
          " of phase " + std::to_string(k) + " in pattern " + std::to_string(n) + data::Resolution_Source_Text(rc, n);
      for (const float t : {p.Thmin, p.Thmax}) {
        const float d = (t - zero) / p.Eff_Dtt1;
        if (!(d > 0.0f)) continue;
        char at[40];
        std::snprintf(at, sizeof at, " at d = %.4g", static_cast<double>(d));
        const float alpha = a0 + a1 / d, beta = b0 + b1 / (d * d * d * d);
        if (!(alpha > 0.0f)) refuse("the rise constant alpha = Alpha0 + Alpha1/d" + where + at, alpha);
        if (!(beta > 0.0f)) refuse("the decay constant beta = Beta0 + Beta1/d^4" + where + at, beta);
      }
    }
  }
}

// Time of flight, profile code 10: alpha and beta are the inverses of the
// pulse widths mixed by the reflection's cross-over weight n,
// alpha = 1/(n (alph0 + alph1 d) + (1 - n) (alph0t - alph1t/d)) and beta
// alike (with the resolution file's parts).  The shape divides by them and
// its exponentials must decay: a reflection whose alpha or beta is not above
// 0 and finite (a width of 0, as thermal terms of 0 give where n vanishes,
// or below 0) would make the calculated pattern infinite or not a number.
// Each reflection is checked as generated, and the first fault refused
// naming the control file's lines of the terms.
void Refuse_Bad_Pulse_Constants(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  auto& w = rc.Arrays;
  if (w.REFS_data.empty() || w.refs_rows == 0) return;
  for (int n = 1; n <= m.NPATT; ++n) {
    const model::Pattern_Record& p = m.pattern(n);
    if (p.Flag == 0 || p.Uni != model::uni::Time_Of_Flight || p.Int || p.Npr != model::npr::TOF_Epithermal_Thermal) continue;
    int total = 0;
    for (int k = 1; k <= m.Nph; ++k) total += m.phase_pattern(k, n).Reflection_Count;
    total = std::min(total, static_cast<int>(w.refs_rows));
    for (int r = 1; r <= total; ++r) {
      const auto R = static_cast<std::size_t>(r), N = static_cast<std::size_t>(n);
      const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(R, N));
      if (code.phase < 1 || code.phase > m.Nph) continue;
      const model::Phase_Pattern_Record& pp = m.phase_pattern(code.phase, n);
      if (pp.Contribution == 0 || pp.Npr != model::npr::TOF_Epithermal_Thermal) continue;
      const float alpha = w.REFS(R, model::Refs_Column::Alpha, N), beta = w.REFS(R, model::Refs_Column::Beta, N);
      const bool rise = !(alpha > 0.0f && std::isfinite(alpha));
      if (!rise && beta > 0.0f && std::isfinite(beta)) continue;
      const char* terms = rise ? "alph0 alph1" : "beta0 beta1";
      const char* thermal = rise ? "alph0t alph1t" : "beta0t beta1t";
      char at[96];
      std::snprintf(at, sizeof at, " at the reflection %d %d %d, d = %.5g", code.h, code.k, code.l,
                    static_cast<double>(w.REFS(R, model::Refs_Column::Spacing, N)));
      const std::string item =
          std::string(rise ? "the rise constant alpha = 1/(n (alph0 + alph1 d) + (1 - n) (alph0t - alph1t/d))"
                           : "the decay constant beta = 1/(n (beta0 + beta1 d) + (1 - n) (beta0t - beta1t/d))") +
          " of phase " + std::to_string(code.phase) + " in pattern " + std::to_string(n) + at + " (" + terms +
          ": " + rc.Control_File + " line " + std::to_string(pp.Shape_Line) + ", " + thermal + ": " +
          rc.Control_File + " line " + std::to_string(pp.Thermal_Shape_Line) + ")" +
          data::Resolution_Source_Text(rc, n);
      char text[40];
      std::snprintf(text, sizeof text, "%.7g", static_cast<double>(rise ? alpha : beta));
      run::Write_Msg(rc, " => Value out of range: " + item + " = " + text);
      run::Write_Msg(rc, " => The pulse widths 1/alpha and 1/beta must stay above 0 at every reflection:"
                         " give terms that keep them so");
      stop(rc, " Value out of range: " + item + " ");
    }
  }
}

// A global search whose parameters it cannot search is refused before
// anything is calculated, naming the first fault (after the run-mode
// counts, whose own stops come first).
void Refuse_Unusable_Search(Run_Context& rc) {
  const int cry = std::abs(rc.Model.Cry);
  if (cry != model::cry::Monte_Carlo && cry != model::cry::Annealing) return;
  const std::string fault = search::Check_Search_Setup(rc, cry == model::cry::Annealing);
  if (fault.empty()) return;
  run::Write_Msg(rc, " => This version cannot set up: " + fault);
  stop(rc, " Not available: " + fault);
}

// The profile-points file that a refinement writes (Ipr -1) replaces what
// its name names: a name that is the run's control file or a data file, or
// that leaves the working folder, is refused before anything is written.
void Refuse_Unsafe_Output_Names(Run_Context& rc) {
  const model::PCR_Model& m = rc.Model;
  if (m.Cry != model::cry::Refinement) return;
  for (int n = 1; n <= m.NPATT; ++n) {
    if (m.pattern(n).Ipr != -1 || m.pattern(n).Flag != 1) continue;
    const std::string fault = run::Points_File_Name_Fault(rc, n);
    if (fault.empty()) continue;
    run::Write_Msg(rc, " => This run cannot write its points file: " + fault);
    stop(rc, " => Refused: " + fault);
  }
}

}  // namespace detail

void Setup_Run_Conditions(Run_Context& rc) {
  using namespace detail;
  Setup_State& st = Setup_Data(rc);
  st.Complete = false;
  Refuse_Unsupported(rc);
  Refuse_Bad_Values(rc);
  // Reference tables (each built once).
  orbelin::tables::Build_Element_Table();
  orbelin::tables::Build_Anomalous_Table();
  orbelin::tables::Build_Xray_FF_Table();
  orbelin::tables::Build_Magnetic_FF_Table();
  // Codewords.
  refine::Decode_Codewords(rc);
  refine::Encode_Codewords(rc);
  // Data files, title, conditions of every pattern.
  Pattern_Conditions(rc);
  Refuse_Unsafe_Output_Names(rc);
  // Run-mode counts and global linear restraints.
  Run_Mode_Counts(rc, false);
  Linear_Restraints(rc);
  Run_Mode_Counts(rc, true);
  Refuse_Unusable_Search(rc);
  // Output files and options.
  Input_Output_Options(rc);
  // Cycles, background points, excluded regions, scattering data.
  Cycles_And_Scattering(rc);
  // Every pattern's points and background.
  Pattern_Points(rc);
  Refuse_Bad_Wavelengths(rc);
  // The phases.
  Phase_Loop(rc);
  Refuse_Bad_Pulse_Constants(rc);
  // End of the phase loop: the second decoding.
  if (!End_Of_Phase_Loop(rc)) return;
  // Final sequence.
  Final_Sequence(rc);
}

}  // namespace engine::setup
