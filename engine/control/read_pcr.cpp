#include "engine/control/read_pcr.h"

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/control/model.h"
#include "engine/control/reader_internal.h"
#include "engine/control/write_pcr.h"
#include "engine/data/data_messages.h"
#include "engine/data/resolution.h"
#include "engine/model/flag_codes.h"
#include "engine/run/allocation.h"
#include "engine/run/dimension_file.h"
#include "engine/run/free_form.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/tables/element_table.h"
#include "orbelin/tables/settings_table.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::control {

using namespace engine::run;
using namespace engine::model;
using detail::Contains;
using detail::I_Text;
using detail::Left;
using detail::Layout;
using detail::Reader;
using detail::Values;
using orbelin::text::FreeFormat_Error;
using orbelin::text::Trim_Right;

namespace {

// The library states the reader works through start every reading as in a
// fresh process.
void reset_library_states() {
  orbelin::text::Init_Free_Format_Reader(0);
  FreeFormat_Error.error_code = 0;
  orbelin::text::Init_Err_Edit();
  orbelin::text::Init_Err_String();
  orbelin::symmetry::Init_Err_Symm();
  orbelin::symmetry::Current_Lattice = orbelin::symmetry::Lattice_State{};
  orbelin::symmetry::Current_Hexagonal = false;
  orbelin::math::Set_Default_Tolerance();
  orbelin::math::Init_Err_Math();
  orbelin::crystal::Init_Err_Crystal_Metrics();
}

// Name and extension of a data-file line: the extension is the text from the
// last "." after the last folder separator (6 characters at most).
void split_name(std::string_view text, std::string& name, std::string& ext) {
  const std::size_t sep = text.find_last_of("/\\");
  const std::size_t dot = text.rfind('.');
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) {
    name.assign(text);
    ext.clear();
    return;
  }
  name.assign(text.substr(0, dot));
  ext.assign(text.substr(dot, 6));
}

// A direct read that skips records beginning with "!" or "#"; the record
// left-adjusted and trimmed.  False at the end of the file.
bool next_name_line(Reader& r, std::string& line, std::size_t length = 512) {
  std::string rec;
  while (r.raw(rec, length)) {
    if (!rec.empty() && (rec[0] == '!' || rec[0] == '#')) continue;
    // A tab before or after the name is a blank.
    line = std::string(orbelin::text::Trim_Blanks_Tabs(rec));
    return true;
  }
  return false;
}

std::string pattern_no(int n) { return I_Text(n, 3); }

// Prf selects a layout of the profile files (1, 2, 3 and -3, 4 to 7) or none
// (0); any other value would leave an empty profile file in place of the one
// an earlier run wrote, so the reading stops on it.
bool known_prf(Reader& r, int prf, int n) {
  if (prf == -3 || (prf >= 0 && prf <= 7)) return true;
  r.fail(100, {" The value " + std::to_string(prf) + " of Prf of pattern" + pattern_no(n) +
                   " is not one of -3, 0 to 7 -> line " + std::to_string(r.line())});
  orbelin::text::FreeFormat_Error.line_number = r.line();
  return false;
}

// The WGHT group of one pattern: every WGHT line (comments skipped) sets the
// pattern's weighting record, up to the first other line, which is read
// again.  With patterns still waiting for a WGHT line, the group ends after
// its first WGHT line.
void read_wght_group(Reader& r, int n, bool last) {
  std::string rec;
  bool taken = false;
  while (r.raw(rec)) {
    if (Trim_Right(rec).empty() || rec[0] == '!' || rec[0] == '#') continue;
    const std::string head = rec.substr(0, 4);
    if (head != "WGHT" && head != "Wght" && head != "wght") {
      r.step_back();
      return;
    }
    if (taken && !last) {
      r.step_back();
      return;
    }
    taken = true;
    Weighting_Record& w = r.rc.Arrays.WGHT(n);
    const auto items = Free_Form_Items(std::string_view(rec).substr(4));
    float v[6] = {0, 0, 0, 0, 0, 0};
    // The values read as numbers from the first on (after the six, the word
    // that may follow them is no value).
    std::size_t numbers = 0;
    for (float x = 0.0f; numbers < items.size() && Read_Free_Form(items[numbers], x); ++numbers)
      if (numbers < 6) v[numbers] = x;
    const Layout layout{"the WGHT line", "w1 w2 w3 w4 w5 w6"};
    if (numbers < 6) {
      w = Weighting_Record{};
      w.Values[0] = r.single_form ? 0.1f : 0.2f;
      w.Refined = false;
      r.count_warning(layout, static_cast<int>(numbers),
                      std::string("; the six take their defaults ") + (r.single_form ? "0.1" : "0.2") +
                          " 0 0 0 0 0.3333333");
      continue;
    }
    r.count_warning(layout, static_cast<int>(numbers));
    for (int i = 0; i < 6; ++i) w.Values[i] = v[i];
    w.Refined = items.size() > 6 && items[6] == "refine";
  }
}


// The run flags: one line of the single form, or the run line and one
// line per pattern.
bool read_run_flags(Reader& r) {
  PCR_Model& m = r.m;
  Values v;
  if (r.single_form) {
    if (!r.read_line(control_lines::Run_Flags_Single, {&m, &m.pattern(1)}, v)) return false;
  } else {
    if (!r.read_line(control_lines::Run_Flags, {&m}, v)) return false;
    for (int n = 1; n <= m.NPATT; ++n)
      if (!r.read_line(control_lines::Pattern_Flags, {&m, &m.pattern(n)}, v)) return false;
  }
  for (int n = 1; n <= m.NPATT; ++n) {
    Pattern_Record& p = m.pattern(n);
    if (p.Debye_Scherrer_Geometry()) p.Pattern_Kind_Flag = true;
  }
  if (r.single_form && m.pattern(1).Uni == model::uni::Laue && m.Cry == model::cry::Refinement)
    m.Cry = 1;
  return true;
}

// The run mode and the weighting lines.
void run_mode_and_weights(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  if (m.Cry >= 1) m.pattern(1).Int = true;
  if (m.Cry == model::cry::Annealing) Allocate_SimAnneal_Arrays(rc);
  // Weighting lines.
  int last_wght = 0;
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Iwg == model::iwg::Weight_File) last_wght = n;
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Iwg == model::iwg::Weight_File) read_wght_group(r, n, n == last_wght);
}

// The data-file names of the multi-pattern form.
bool read_data_file_names(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  if (!r.single_form) {
    for (int n = 1; n <= m.NPATT; ++n) {
      std::string line;
      if (!next_name_line(r, line)) {
        r.fail(100, {" Error reading the name of the data file of pattern " + pattern_no(n)});
        return false;
      }
      std::string& name = rc.Data_File[static_cast<std::size_t>(n - 1)];
      std::string& ext = rc.Data_Ext[static_cast<std::size_t>(n - 1)];
      if (rc.Sequential_Mode == 1 && !rc.Multi_Pattern) {
        name = rc.Data_File[0];
        ext = rc.Data_Ext[0];
      } else {
        split_name(line, name, ext);
        if (ext.empty()) {
          ext = ".dat";
          if (!detail::File_Exists(rc, name + ".dat")) ext = ".int";
        }
      }
      if (!detail::File_Exists(rc, name + ext)) {
        const std::string what = run::Not_A_File_Kind(rc, name + ext);
        r.fail(100, {" The data file: " + name + ext +
                     (what.empty() ? " does not exist!" : " is " + what + ", not a file!") +
                     " -> Pattern#" + pattern_no(n)});
        return false;
      }
    }
  }
  return true;
}

// The tables the run classes size: one pattern for the single-crystal
// modes, at least one phase.
void size_the_run(Reader& r) {
  PCR_Model& m = r.m;
  for (Pattern_Record& p : m.Patterns) p.Scatt_Count = std::abs(p.Nsc);
  orbelin::tables::Build_Settings_Table();
  if (m.Cry != model::cry::Refinement) {
    m.NPATT = 1;
    m.Dum = 0;
    for (Pattern_Record& p : m.Patterns) p.Npr = p.Nba = p.Nex = p.Res = p.Ste = 0;
  }
  if (m.Dum == 3)
    for (Pattern_Record& p : m.Patterns) p.Dum3_Factor = 1.0f;
  if (m.Nph == 0) m.Nph = 1;
  model::Size_Phase_Tables(m, m.Nph);
}

// The resolution-file names of the patterns that have one.
bool read_resolution_file_names(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  for (int n = 1; n <= m.NPATT; ++n) {
    Pattern_Record& p = m.pattern(n);
    if (p.Res == model::res::None) continue;
    std::string line;
    if (!next_name_line(r, line)) {
      r.fail(100, {" Error reading the name of resolution file of pattern " + pattern_no(n)});
      return false;
    }
    p.Resolution_File = line;
    if (!detail::File_Exists(rc, line)) {
      r.fail(100, {" The IRF file: " + line + " does not exist! -> Pattern#" + pattern_no(n)});
      return false;
    }
  }
  return true;
}

// The background counts and excluded regions in range, and the resolution
// files read.
bool check_counts_and_read_resolution(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  for (int n = 1; n <= m.NPATT; ++n) {
    Pattern_Record& p = m.pattern(n);
    const int given = p.Nba;
    p.Nba_Sign = given < 0 ? -1 : 1;
    p.Nba = std::abs(given);
    p.Bkg_No_Points = given == 1 || given == -2 || given == -3;
    if (p.Nba > IBACP) {
      r.fail(100, {"         Number of backg. points/pattern:" + I_Text(p.Nba, 4),
                   " Maximum Number of backg. points/pattern:" + I_Text(IBACP, 4),
                   " Too many background points "});
      return false;
    }
    if (p.Nex > IEXCL) {
      r.fail(100, {"          Number of excl. regions/pattern: " + I_Text(p.Nex, 4),
                   "  Maximum number of excl. regions/pattern: " + I_Text(IEXCL, 4),
                   " Too many excluded regions "});
      return false;
    }
    if (p.Res != model::res::None) {
      Read_Resolution(rc, n);
      if (rc.Engine_Error.flag) return false;
    }
  }
  return true;
}

// The output flags: one line of the single form, or the run line and one
// line per pattern; the run modes then override some.
bool read_output_flags(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  Values v;
  auto spr_name = [&](int n) {
    Pattern_Record& p = m.pattern(n);
    if (p.Ipr == -2) {
      std::string line;
      if (!next_name_line(r, line)) {
        r.fail(100, {" Error reading the name of *.spr file of pattern " + pattern_no(n)});
        return false;
      }
      p.SPR_File = line;
    } else if (p.Ipr == -1) {
      p.SPR_File.assign(Trim_Right(rc.Code));
    }
    return true;
  };
  if (r.single_form) {
    if (!r.read_line(control_lines::Output_Flags_Single, {&m, &m.pattern(1)}, v)) return false;
    if (!known_prf(r, m.pattern(1).Prf, 1)) return false;
    if (!spr_name(1)) return false;
  } else {
    if (!r.read_line(control_lines::Output_Flags, {&m}, v)) return false;
    for (int n = 1; n <= m.NPATT; ++n) {
      if (!r.read_line(control_lines::Pattern_Output_Flags, {&m, &m.pattern(n)}, v)) return false;
      if (!known_prf(r, m.pattern(n).Prf, n)) return false;
      if (!spr_name(n)) return false;
    }
  }
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Res != model::res::None && m.pattern(n).Ioc == 0) m.pattern(n).Ioc = 1;
  if (r.option) {
    bool any4 = false;
    // -4 (the plot and the stop-file poll) is a live plot already.
    for (int n = 1; n <= m.NPATT; ++n) any4 = any4 || std::abs(m.pattern(n).Ls2) == 4;
    if (!any4 && *r.option == 1) m.pattern(1).Ls2 = 4;
  }
  // A search or a calculation of single-crystal data writes none of these
  // outputs; the editor keeps them as the file gives them.
  if (std::abs(m.Cry) >= 2 && !r.for_edit) {
    for (Pattern_Record& p : m.Patterns) {
      p.Ppl = p.Ls1 = p.Ls3 = p.Hkl = p.Ana = 0;
      p.Ioc = 1;
    }
    m.Mat = m.Sho = 0;
  }
  if (m.Cry == model::cry::Single_Crystal_Calculation) {
    m.Nph = 1;
    model::Size_Phase_Tables(m, 1);
    int& job = m.pattern(1).Job;
    if (job == 0)
      job = 2;
    else if (job == 1)
      job = 3;
    else if (job == 4)
      job = -4;
  }
  if (rc.Sequential_Mode == 1) {
    if (m.Rpa == -1 || m.Rpa == 0) m.Rpa = -2;
    m.Sym = m.Mat = 0;
    m.Pcr = m.Sho = 1;
    for (Pattern_Record& p : m.Patterns) {
      p.Ipr = p.Ppl = p.Ls1 = p.Ls3 = p.Hkl = p.Fou = p.Ana = 0;
      p.Ioc = 1;
    }
  }
  return true;
}

// A value with at least `decimals` decimals and as many more as it needs to
// be read back as it is held (a range given to five decimals keeps them).
std::string shown_whole(float v, int decimals) {
  orbelin::text::Write_Options o;
  o.exact_reals = true;
  const std::string format = "(F24." + std::to_string(decimals) + ")";
  const orbelin::text::Edit_Value value[] = {v};
  return std::string(orbelin::text::Trim(orbelin::text::Write_Formatted(format, value, o)));
}

// The values of pattern n's resolution file that stand in for those of the
// control file's wavelength line (the wavelengths and ratio, Cthm,
// Rpolarz): each one that differs is said on the screen and in the
// listing, with both values and both lines, since the file's are used and
// written back into the control file.
void say_resolution_values(Reader& r, int n, float lambda1, float lambda2, float ratio, float cthm, float rpolarz) {
  const data::Resolution_Data& R = data::Pattern_Resolution(r.rc, n);
  const std::string control = "line " + std::to_string(r.line()) + " of " + r.file_name();
  const std::string head = " => Pattern " + std::to_string(n) + ": ";
  const std::string used = "; the file's are used and written back to the control file";
  if (R.Given.Wavelengths && (R.Wave[0] != lambda1 || R.Wave[1] != lambda2 || R.Wave[2] != ratio))
    data::Warning_Line(r.rc, head + "the wavelengths " + detail::Shown_Number(R.Wave[0], 6) + " " + detail::Shown_Number(R.Wave[1], 6) +
                                 " and ratio " + detail::Shown_Number(R.Wave[2], 4) + " of " +
                                 data::Resolution_Line_Text(r.rc, n, R.Wave_Line) +
                                 " (WAVE) replace the control file's " + detail::Shown_Number(lambda1, 6) + " " + detail::Shown_Number(lambda2, 6) +
                                 " and " + detail::Shown_Number(ratio, 4) + " (" + control + ")" + used);
  if (R.Given.Cthm && R.Cthm != cthm)
    data::Warning_Line(r.rc, head + "Cthm " + detail::Shown_Number(R.Cthm, 4) + " of " +
                                 data::Resolution_Line_Text(r.rc, n, R.Cthm_Line) + " (CTHM) replaces the control file's " +
                                 detail::Shown_Number(cthm, 4) + " (" + control + ")" + used);
  if (R.Given.Polarization && R.Rpolarz != rpolarz)
    data::Warning_Line(r.rc, head + "Rpolarz " + detail::Shown_Number(R.Rpolarz, 4) + " of " +
                                 data::Resolution_Line_Text(r.rc, n, R.Rpolarz_Line) +
                                 " replaces the control file's " + detail::Shown_Number(rpolarz, 4) + " (" + control + ")" + used);
}

// The wavelength, Bkpos and single-crystal lines.
bool read_instrument_lines(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  Values v;
  if (m.Cry != model::cry::Refinement && m.pattern(1).Uni != model::uni::Laue) {
    for (Pattern_Record& p : m.Patterns) {
      p.Intensity1 = 1.0f;
      p.Ratio = 0.0f;
    }
  } else {
    for (int n = 1; n <= m.NPATT; ++n) {
      Pattern_Record& p = m.pattern(n);
      if (p.Int) {
        if (p.Uni == model::uni::Laue) Read_SXtal_Laue_Block(r, n);
        if (!r.ok()) return false;
        continue;
      }
      if (p.Uni == model::uni::Time_Of_Flight || p.Uni == model::uni::Energy) {
        if (!r.read_line(control_lines::Bkpos_Line, {&m, &p}, v)) return false;
        Read_Vary_Fix_Lines(r, n);
        p.Set_Wavelengths(1.0f, 1.0f, 1.0f);
        if (p.Uni == model::uni::Time_Of_Flight) {
          if (std::abs(p.Job) == model::job::Neutron_Calculation || p.Prf == 1) p.Prf = 3;
          if (p.Npr != model::npr::TCH_Pseudo_Voigt && p.Npr != model::npr::TOF_Back_To_Back &&
              p.Npr != model::npr::TOF_Epithermal_Thermal && p.Npr != model::npr::TOF_Moderator)
            p.Npr = 9;
        }
      } else if (p.Uni == model::uni::Laue) {
        Read_SXtal_Laue_Block(r, n);
        if (!r.ok()) return false;
      } else {
        const Control_Line& line = control_lines::Wavelength_Line;
        if (!r.read_line(line, {&m, &p}, v)) return false;
        auto value = [&](std::string_view word) { return v[Field_Index(line, word)].f; };
        const Resolution_File_Values& res = rc.Resolution[static_cast<std::size_t>(n - 1)];
        const bool with_res = p.Res != model::res::None;
        if (!with_res || !res.Gives_Wavelengths) p.Set_Wavelengths(value("Lambda1"), value("Lambda2"), value("Ratio"));
        if (!with_res || !res.Gives_Cthm) p.Cthm = value("Cthm");
        p.AsyLim_Line = r.line();
        if (!with_res || !res.Gives_Rpolarz) p.Rpolarz = value("Rpolarz");
        if (with_res)
          say_resolution_values(r, n, value("Lambda1"), value("Lambda2"), value("Ratio"), value("Cthm"),
                                value("Rpolarz"));
        if (p.muR < 0.0f) {
          p.Iabscor = 4;
          p.muR = std::fabs(p.muR);
        } else if (p.muR > 1.0e-4f) {
          p.Iabscor = p.Ilo == model::ilo::Transmission ? 1 : 2;
        }
        p.Ratio_Negative = p.Ratio < 0.0f;
        p.Ratio = std::fabs(p.Ratio);
        p.Intensity1 = 1.0f;
        if (p.Ratio > 0.0f && p.Ratio < 1.0f && p.muR2 < 1.0e-9f) p.muR2 = p.muR;
        if (p.Wdt < 3.0f) p.Wdt = 3.0f;
        Read_Vary_Fix_Lines(r, n);
        if (p.Vary_Given && Contains(p.Vary_Line, "ratio")) {
          p.slot(model::Pattern_Slot::Lambda_rat).value = p.Ratio;
          p.slot(model::Pattern_Slot::Lambda_rat).code = 1.0f;
        }
      }
      if (!r.ok()) return false;
    }
  }
  return true;
}

// The range of pattern n with a resolution file: each of Thmin, Step and
// Thmax is the larger of the file's range and the control file's range line
// (`control`).  The values taken from the file are marked for the messages
// about the range, and said when they differ from the range line's.
void say_resolution_range(Reader& r, int n, const std::array<float, 3>& control) {
  data::Resolution_Data& R = data::Pattern_Resolution(r.rc, n);
  R.Range_Taken = {};
  if (!R.Given.Range) return;
  bool any = false;
  for (std::size_t i = 0; i < 3; ++i) {
    R.Range_Taken[i] = R.Range[i] > control[i];
    any = any || R.Range_Taken[i];
  }
  if (!any) return;
  const Pattern_Record& p = r.m.pattern(n);
  auto three = [](float a, float b, float c) {
    return shown_whole(a, 4) + " " + shown_whole(b, 4) + " " + shown_whole(c, 4);
  };
  data::Warning_Line(r.rc, " => Pattern " + std::to_string(n) + ": the range Thmin " + shown_whole(p.Thmin, 4) +
                               ", Step " + shown_whole(p.Step, 4) + ", Thmax " + shown_whole(p.Thmax, 4) +
                               " is the larger value of each of " +
                               data::Resolution_Line_Text(r.rc, n, R.Range_Line) +
                               (p.Uni == model::uni::Time_Of_Flight ? " (TOFRG: " : " (THRG: ") +
                               three(R.Range[0], R.Range[1], R.Range[2]) + ") and the range line (line " +
                               std::to_string(r.line()) + " of " + r.file_name() + ": " +
                               three(control[0], control[1], control[2]) + ")");
}

// The cycle and range lines, as read.
bool read_cycle_and_range(Reader& r) {
  PCR_Model& m = r.m;
  Values v;
  // The range as read, or narrowed to the range of the resolution file when
  // it gives one (THRG, TOFRG): the fields from `first` on.  Without one the
  // range line holds as it is.
  auto take_range = [&](const Control_Line& line, std::size_t first, int n) {
    Pattern_Record& p = m.pattern(n);
    p.Range_Line = r.line();
    const std::array<float, 3> control{v[first].f, v[first + 1].f, v[first + 2].f};
    const bool res = p.Res != model::res::None;
    const bool file_range = res && data::Pattern_Resolution(r.rc, n).Given.Range;
    for (std::size_t k = first; k < line.fields.size(); ++k) {
      const Member_Ref target = Member_Of(line.fields[k], Line_Records{&m, &p});
      const bool larger = k < first + 3 ? file_range : res;
      *target.f = larger ? std::max(v[k].f, *target.f) : v[k].f;
    }
    if (p.Res != model::res::None) say_resolution_range(r, n, control);
    // The points the range line stands for: what MaxPOINT needs as far as
    // the control file tells it.
    const double points = p.Step > 0.0f ? std::floor((p.Thmax - p.Thmin) / p.Step + 1.5) : 0.0;
    if (points > 0.0 && points < 1.0e9)
      run::Note_Limit_Need(r.rc, "MaxPOINT", static_cast<long long>(points), false);
  };
  // Each abscissa's range line is counted by its own fields: the ranges of
  // time of flight and energy may end with the range or with PSD and Sent0
  // after it (not used there); the single crystal's cycle line holds no
  // range.
  const auto range_line = [](const Pattern_Record& p) -> const Control_Line& {
    return p.Uni == model::uni::Time_Of_Flight ? control_lines::Range_Line_TOF
           : p.Uni == model::uni::Energy       ? control_lines::Range_Line_Energy
                                               : control_lines::Range_Line;
  };
  if (r.single_form) {
    const Pattern_Record& p = m.pattern(1);
    const Control_Line& line = p.Uni == model::uni::Time_Of_Flight ? control_lines::Cycle_Line_Single_TOF
                               : p.Uni == model::uni::Energy       ? control_lines::Cycle_Line_Single_Energy
                               : p.Uni == model::uni::Laue         ? control_lines::Cycle_Line
                                                                   : control_lines::Cycle_Line_Single;
    if (!r.read_line(line, {&m}, v)) return false;
    if (p.Uni != model::uni::Laue) take_range(line, control_lines::Cycle_Line.fields.size(), 1);
  } else {
    if (!r.read_line(control_lines::Cycle_Line, {&m}, v)) return false;
    for (int n = 1; n <= m.NPATT; ++n) {
      if (m.pattern(n).Int) continue;
      const Control_Line& line = range_line(m.pattern(n));
      if (!r.read_line(line, {&m}, v)) return false;
      take_range(line, 0, n);
    }
  }
  if (m.Eps < 0.001f) m.Eps = 0.01f;
  if (m.NCY < 1) m.NCY = 1;
  return true;
}

// The cycle and range lines.
bool read_cycle_lines(Reader& r) {
  if (read_cycle_and_range(r)) return true;
  detail::Say_Intensity_Layout(r);
  return false;
}

// The background points and excluded regions.
bool read_background_points(Reader& r) {
  PCR_Model& m = r.m;
  Values v;
  if (m.Cry == model::cry::Refinement) {
    for (int n = 1; n <= m.NPATT; ++n) {
      Pattern_Record& p = m.pattern(n);
      if (p.Bkpos <= 0.0f) p.Bkpos = (p.Thmax - p.Thmin) / 2.0f;
      if (p.Int) continue;
      const bool points = (p.Nba_Sign > 0 && p.Nba >= 2) || (p.Nba_Sign < 0 && p.Nba >= 6);
      if (points) {
        p.Bkg_Positions.assign(static_cast<std::size_t>(p.Nba), 0.0f);
        // The points of a negative Nba are written without their codes: a
        // code there is read, one left out is not named.
        Control_Line point = pattern_lines::Background_Point;
        if (p.Nba_Sign < 0) point.required = 2;
        for (int j = 1; j <= p.Nba; ++j) {
          if (!r.read_line(point, {&m, &p, nullptr, nullptr, static_cast<std::size_t>(j - 1)}, v)) return false;
          if (std::fabs(p.background(j).code) > 0.5f) p.Bkg_Refined = true;
        }
      }
      p.Excluded.clear();
      for (int j = 1; j <= p.Nex; ++j) {
        p.Excluded.emplace_back();
        if (!r.read_line(pattern_lines::Excluded_Region, {&m, &p, nullptr, nullptr, p.Excluded.size() - 1}, v)) {
          p.Excluded.pop_back();
          return false;
        }
      }
      if (points) {
        if (p.Vary_Given && Contains(p.Vary_Line, "backgd")) {
          for (int j = 1; j <= p.Nba; ++j) {
            const bool excluded = p.Excluded_Region_Of(p.Bkg_Positions[static_cast<std::size_t>(j - 1)]) >= 0;
            if (!excluded && std::fabs(p.background(j).code) < 0.05f) p.background(j).code = 1.0f;
          }
          p.Bkg_Refined = true;
        }
        if (p.Fix_Given && Contains(p.Fix_Line, "backgd")) {
          for (int j = 1; j <= p.Nba; ++j) p.background(j).code = 0.0f;
          p.Bkg_Refined = false;
        }
      }
    }
  }
  return true;
}

// The additional scattering factors.
bool read_scattering_factors(Reader& r) {
  PCR_Model& m = r.m;
  Values v;
  for (int n = 1; n <= m.NPATT; ++n) {
    Pattern_Record& p = m.pattern(n);
    if (p.Nsc == 0) continue;
    p.Scatt.assign(static_cast<std::size_t>(std::abs(p.Nsc)), Scattering_Factor_Entry{});
    for (Scattering_Factor_Entry& e : p.Scatt) {
      if (!r.data("4ffi", v, Layout{"the scattering-factor line", "name value1 value2 type"})) return false;
      e.Name = v[0].s;
      e.Value1 = v[1].f;
      e.Value2 = v[2].f;
      e.Kind = v[3].i;
      if (e.Kind == 0) {
        if (std::abs(p.Job) == model::job::Neutron ||
            std::abs(p.Job) == model::job::Neutron_Calculation)
          continue;
        e.Name = detail::Lower(e.Name);
      }
      if (e.Kind == 2) continue;
      if (p.Nsc < 0) {
        for (int j = 0; j < N_FORM - 1; ++j) {
          if (!r.data("ff", v)) return false;
          // The table ends at an x of -100, alone on its line.
          if (std::fabs(v[0].f + 100.0f) < 1.0e-4f) break;
          r.check_count(Layout{"the scattering-factor table", "x f"});
          e.Table.push_back({v[0].f, v[1].f});
        }
      } else {
        for (;;) {
          if (!r.data("fffffffff", v)) return false;
          // A third value of 0 makes the line an (x, f) pair of the pattern
          // (the zeros after f, if written, are passed over).
          const bool pair = std::fabs(v[2].f) < 1.0e-6f;
          const auto& st = FreeFormat_Error;
          if (!pair)
            r.check_count(Layout{"the scattering-factor coefficients",
                                 "Coeff1 Coeff2 Coeff3 Coeff4 Coeff5 Coeff6 Coeff7 Coeff8 Coeff9"});
          else if (st.fields_found + st.values_left < 2)
            r.check_count(Layout{"the (x, f) pair", "x f"});
          if (pair) {
            if (static_cast<int>(p.Scatt_Pairs.size()) >= N_FORM - 1) {
              r.fail(100, {" Too many scattering factor entries "});
              return false;
            }
            p.Scatt_Pairs.push_back({v[0].f, v[1].f});
            continue;
          }
          for (int i = 0; i < 9; ++i) e.Coeff[static_cast<std::size_t>(i)] = v[static_cast<std::size_t>(i)].f;
          break;
        }
      }
    }
  }
  return true;
}

// The lines from the run flags to the scattering factors, after the model reset.
void read_head(Reader& r) {
  if (!read_run_flags(r)) return;
  run_mode_and_weights(r);
  if (!read_data_file_names(r)) return;
  size_the_run(r);
  if (!read_resolution_file_names(r)) return;
  if (!check_counts_and_read_resolution(r)) return;
  if (!read_output_flags(r)) return;
  if (!read_instrument_lines(r)) return;
  if (!read_cycle_lines(r)) return;
  if (!read_background_points(r)) return;
  if (!read_scattering_factors(r)) return;
}

void read_tail(Reader& r) {
  PCR_Model& m = r.m;
  m.Pattern_To_Plot = 1;
  m.pattern(1).Plot_2Th1 = m.pattern(1).Thmin;
  m.pattern(1).Plot_2Th2 = m.pattern(1).Thmax;
  std::string rec;
  while (r.raw(rec)) {
    if (!Contains(rec, "Pattern to plot")) continue;
    std::string next;
    if (r.raw(next)) {
      float th[2] = {0, 0};
      int n = 0;
      const auto items = Free_Form_Items(next);
      if (items.size() >= 3 && Read_Free_Form(items[0], th[0]) &&
          Read_Free_Form(items[1], th[1]) && Read_Free_Form(items[2], n)) {
        // A pattern outside the file's patterns is pattern 1.
        if (n < 1 || n > m.NPATT) n = 1;
        m.Pattern_To_Plot = n;
        m.pattern(n).Plot_2Th1 = th[0];
        m.pattern(n).Plot_2Th2 = th[1];
      }
    }
    break;
  }
  if (m.Pattern_To_Plot == 0) m.Pattern_To_Plot = 1;
  if (r.for_edit) return;
  if (r.single_form && m.Cry == model::cry::Refinement) {
    for (int k = 1; k <= m.Nph; ++k)
      if (m.phase_pattern(k, 1).Irf == model::irf::Integrated) m.pattern(1).Ls2 = 0;
  }
  if (m.pattern(m.Pattern_To_Plot).Ls2 == 0) m.pattern(m.Pattern_To_Plot).Ls2 = 4;
}

// The line after the NPATT line is the W_PAT line whatever it holds; one
// that does not begin with W_PAT, or whose weights cannot be read (all 1
// then), is named.
void warn_weights(Reader& r, const std::string& wline, int npatt, bool read) {
  const std::vector<std::string> items = Free_Form_Items(wline);
  const std::string head = items.empty() ? std::string() : items[0];
  data::Warning_Line(r.rc, " => Warning: file " + r.file_name() + ", line " + std::to_string(r.line()) +
                               " is read as the W_PAT line (W_PAT and the weights of the " +
                               std::to_string(npatt) + " patterns) but " +
                               (read ? "begins with \"" + head + "\"; its weights are used"
                                     : std::string("its weights cannot be read; every weight is taken as 1")));
}

void read_file(Reader& r) {
  Run_Context& rc = r.rc;
  PCR_Model& m = r.m;
  // Before the reset: the layout, NPATT, the flags and weights.
  m.NPATT = 1;
  m.Single_Pattern_Form = true;
  m.Current_Global_Chi2 = r.for_edit ? 0.0f : 1.0e8f;
  m.Patterns.assign(NPATT_Max, Pattern_Record{});
  for (Pattern_Record& p : m.Patterns) p.Flag = 1;
  m.pattern(1).W_PAT = 1.0f;
  std::string title;
  if (!r.raw(title, 150)) {
    r.fail(-2, {"  Error reading the *.PCR at the first line"});
    return;
  }
  if (Contains(detail::Lower(title), "print_pcr")) {
    r.echo = true;
    r.echoed.emplace_back(Trim_Right(title));
  }
  m.Title.assign(Trim_Right(title));
  std::string line;
  bool have_line = false;
  while (r.raw(line)) {
    line = Left(line);
    if (!line.empty() && line[0] == '!') {
      const std::string key = "! Current global Chi2 (Bragg contrib.) = ";
      if (Contains(line, key) && line.size() > 41) {
        float chi2 = 0.0f;
        if (Read_Free_Form(std::string_view(line).substr(41), chi2)) {
          m.Current_Global_Chi2 = chi2;
          m.Chi2_Line = r.line();
        }
      }
      continue;
    }
    have_line = true;
    break;
  }
  if (have_line && (line.compare(0, 5, "NPATT") == 0 || line.compare(0, 5, "npatt") == 0)) {
    r.single_form = false;
    m.Single_Pattern_Form = false;
    int npatt = 0;
    if (!Read_Free_Form(std::string_view(line).substr(5, 10), npatt)) {
      r.fail(100, {" Error reading NPATT -> line " + std::to_string(r.line())});
      return;
    }
    if (r.out_of("NPATT", npatt, 1, NPATT_Max)) return;
    m.NPATT = npatt;
    std::vector<int> flags(static_cast<std::size_t>(npatt), 1);
    if (line.size() <= 14 || !Read_Free_Form(std::string_view(line).substr(14), std::span<int>(flags)))
      flags.assign(static_cast<std::size_t>(npatt), 1);
    for (int n = 1; n <= npatt; ++n) m.pattern(n).Flag = flags[static_cast<std::size_t>(n - 1)];
    std::string wline;
    std::vector<float> w(static_cast<std::size_t>(npatt), 1.0f);
    if (!r.raw(wline) || wline.size() <= 5 ||
        !Read_Free_Form(std::string_view(wline).substr(5), std::span<float>(w))) {
      w.assign(static_cast<std::size_t>(npatt), 1.0f);
      warn_weights(r, wline, npatt, false);
    } else if (detail::Upper(wline.substr(0, 5)) != "W_PAT") {
      warn_weights(r, wline, npatt, true);
    }
    for (int n = 1; n <= npatt; ++n) m.pattern(n).W_PAT = w[static_cast<std::size_t>(n - 1)];
  } else {
    if (have_line) r.step_back();
    // The line is read as the run flags: a word there may be the keyword
    // of the multi-pattern form misspelt.
    r.keywords = "NPATT";
    if (Trim_Right(rc.Data_File[0]).empty()) {
      const std::string code(Trim_Right(rc.Code));
      Write_Msg(rc, "==> Give the name of data file (yy for yy.dat)  ");
      Write_Msg(rc, "                           (yy.uxd, or yy.acq)  ");
      Write_Msg(rc, "                 (<cr> =" + code + "): ");
      const std::string answer = Left(Read_Console_Line(rc));
      if (answer.empty()) {
        rc.Data_File[0] = code;
        rc.Data_Ext[0].clear();
      } else {
        split_name(answer, rc.Data_File[0], rc.Data_Ext[0]);
      }
    }
  }
  // Arrays and model.
  Deallocate_Refinement_Arrays(rc);
  Allocate_Work_Arrays(rc);
  Reset_PCR_Model(rc);
  // Pattern weights: excluded patterns are divided too; with no flagged
  // pattern the weights stay as read.
  float sum = 0.0f;
  for (int n = 1; n <= m.NPATT; ++n)
    if (m.pattern(n).Flag != 0) sum += m.pattern(n).W_PAT;
  m.W_PAT_Sum = sum != 0.0f ? sum : 1.0f;
  if (sum != 0.0f)
    for (int n = 1; n <= m.NPATT; ++n) m.pattern(n).W_PAT /= sum;
  orbelin::text::Init_Free_Format_Reader(r.line());
  read_head(r);
  if (!r.ok() || rc.Engine_Error.flag) return;
  detail::Read_Pattern_And_Phases(r);
  if (!r.ok()) return;
  read_tail(r);
  if (r.ok()) Place_Mode_Amplitudes(m);
}

}  // namespace

void Place_Mode_Amplitudes(PCR_Model& m) {
  for (int k = 1; k <= m.Nph; ++k) {
    Phase_Record& ph = m.phase(k);
    if (std::abs(ph.Jbt) != model::jbt::Symmetry_Modes) continue;
    const int home = m.further_home(k);
    ph.Further.assign(ph.Amplitudes.size(), Further_Parameter{});
    for (std::size_t j = 0; j < ph.Amplitudes.size(); ++j) {
      ph.Further[j].Name = ph.Amplitudes[j].Name;
      Param_Slot& s = m.phase_pattern(k, home).slot(Phase_Slot::Further + static_cast<int>(j));
      s.value = ph.Amplitudes[j].Amplitude.value;
      s.code = ph.Amplitudes[j].Amplitude.code;
    }
  }
}

void Read_PCR_Lines(Run_Context& rc, std::vector<std::string> lines, std::optional<int> option,
                    Read_For use) {
  reset_library_states();
  // A tab is a blank wherever it stands: between the fields of a line, after
  // them, in a symbol or a title.
  for (std::string& l : lines) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    orbelin::text::Tabs_As_Blanks(l);
  }
  // The title begins after a byte-order mark.
  if (!lines.empty()) lines.front() = std::string(orbelin::text::Without_Byte_Order_Mark(lines.front()));
  Reader r(rc, std::move(lines), option, use == Read_For::Edit);
  read_file(r);
  // The end of the run writes back what the run leaves as the file gave it.
  if (use == Read_For::Run && r.ok() && !rc.Engine_Error.flag) Keep_Values_As_Read(rc);
  // The echo file is written whatever the outcome.
  if (r.echo) {
    // An earlier run's echo opens with the title that asked for it: its
    // whole first line.
    run::Output_File echo(rc, "debug_PCR.lst",
                          run::Output_Form{}.told_by(orbelin::text::Whole_Lines_Test({r.echoed.empty() ? "" : r.echoed.front()}, 1)));
    for (const std::string& l : r.echoed) echo.stream() << l << '\n';
  }
}

void Read_PCR_Text(Run_Context& rc, std::string_view text, std::optional<int> option,
                   Read_For use) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  Read_PCR_Lines(rc, std::move(lines), option, use);
}

std::string Read_Failure_Place(const std::string& file) {
  const int line = orbelin::text::FreeFormat_Error.line_number;
  return " => File: " + file + (line > 0 ? ", line " + std::to_string(line) : std::string());
}

void Allocate_Work_Arrays(Run_Context& rc) {
  Read_Dim_File(rc);
  Allocate_Refinement_Arrays(rc);
}

void Read_Resolution(Run_Context& rc, int n) { data::Read_Resolution_File(rc, n); }

void Read_PCR_File(Run_Context& rc, std::optional<int> option, Read_For use) {
  std::vector<std::string> lines;
  if (std::fstream* in = Channel_Stream(rc, Control_Channel)) {
    in->clear();
    in->seekg(0);
    std::string l;
    while (std::getline(*in, l)) lines.push_back(l);
    in->clear();
  }
  Read_PCR_Lines(rc, std::move(lines), option, use);
}

}  // namespace engine::control
