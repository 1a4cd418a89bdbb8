// The time-of-flight resolution file of the end of run: for every
// time-of-flight pattern refined without a resolution file, one bank of the
// widths and exponential coefficients the refinement left per reflection, in
// the layout the resolution-file reader takes back (Res 5, a numerical
// look-up table).
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/outputs/final_output.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using run::Run_Context;

namespace {

struct Table_Row {
  float d, sigma2, gamma, alpha, beta, shift;
};

// The rows of pattern u: the reflections the listing shows (phases in
// ascending order, reflections in list order, none when Ioc is 0, none
// beyond Thmax), each whose d exceeds the last d written by more than 0.001.
std::vector<Table_Row> bank_rows(Run_Context& rc, int u) {
  const model::PCR_Model& m = rc.Model;
  run::Work_Arrays& w = rc.Arrays;
  const model::Pattern_Record& pat = m.pattern(u);
  std::vector<Table_Row> rows;
  if (pat.Ioc == 0) return rows;
  const auto U = static_cast<std::size_t>(u);
  int slots = 0;
  for (int p = 1; p <= m.Nph; ++p) slots += m.phase_pattern(p, u).Reflection_Count;
  slots = std::min(slots, static_cast<int>(w.IREFS.rows));
  const float zero_i = data::Pattern_Resolution(rc, u).Zero_i;
  float last_d = 0.0f;
  for (int p = 1; p <= m.Nph; ++p) {
    const model::Phase_Pattern_Record& pp = m.phase_pattern(p, u);
    if (m.phase(p).Phase_Inactive || pp.Contribution == 0) continue;
    for (int j = 1; j <= slots; ++j) {
      const auto J = static_cast<std::size_t>(j);
      const run::Reflection_Code code = run::Reflection_Code::Decode(w.IREFS(J, U));
      if (code.phase != p || code.wavelength != 1) continue;
      const float d = w.REFS(J, model::Refs_Column::Spacing, U);
      const float stored = w.REFS(J, model::Refs_Column::Position, U);
      // Code 10 stores the whole time of flight; the others without Zero
      // and the Dtt2 term.
      const float x = pp.Npr == model::npr::TOF_Epithermal_Thermal ? stored
                                   : stored + pat.slot(model::Pattern_Slot::Zero).value + zero_i +
                                         pat.Eff_Dtt2 * d * d;
      if (x > pat.Thmax) continue;
      if (!(d > last_d + 0.001f)) continue;
      float shift = pp.Npr == model::npr::TOF_Epithermal_Thermal ? x - pat.Eff_Dtt1 * d : 0.0f;
      const int k0 = w.ICOD(J, U);
      if ((w.SPEC_REF(J, U) & 1) != 0 && k0 >= 1 && k0 + model::Special_Term_Count - 1 <= model::MPAR)
        shift += pp.special(k0, model::Special_Term::Shift).value;
      rows.push_back({d, w.HALFG(J, U), w.HALFL(J, U), w.REFS(J, model::Refs_Column::Alpha, U),
                      w.REFS(J, model::Refs_Column::Beta, U), shift});
      last_d = d;
    }
  }
  return rows;
}

}  // namespace

std::string TOF_Resolution_File_Name(const Run_Context&) { return "TOF_irf_file.irf"; }

namespace {

constexpr const char* Resolution_Head[] = {"  Instrumental Resolution Parameters for TOF (numerical look-up table)",
                                           "! To be used with function NPROF=9 in Quorvane (Res=5)"};

}  // namespace

orbelin::text::Own_Output_Test TOF_Resolution_File_Test() {
  return orbelin::text::Line_By_Line_Test({{Resolution_Head[0]}, {Resolution_Head[1]}});
}

void Write_TOF_Resolution_Head(std::ostream& out) {
  for (const char* line : Resolution_Head) out << line << '\n';
}

void Write_TOF_Resolution_Bank(Run_Context& rc, std::ostream& out, int u) {
  const model::Pattern_Record& pat = rc.Model.pattern(u);
  const std::vector<Table_Row> rows = bank_rows(rc, u);
  out << "! ----------------------------------------------------  Bank" << Write_I(u, 2) << '\n';
  out << "!  Type of profile function: back-to-back expon * pseudo-Voigt\n";
  out << "NPROF   9\n";
  out << "!       Tof-min(us)       step      Tof-max(us)\n";
  out << "TOFRG" << Write_F(pat.Thmin, 14, 5) << Write_F(pat.Step, 14, 5) << Write_F(pat.Thmax, 14, 5)
      << '\n';
  out << "!             Zero        Dtt1              Dtt2\n";
  out << "ZD2TOF" << Write_F(pat.slot(model::Pattern_Slot::Zero).value, 14, 5)
      << Write_F(pat.Eff_Dtt1, 14, 5) << Write_F(pat.Eff_Dtt2, 14, 5) << '\n';
  out << "!     TOF-TWOTH of the bank\n";
  out << "TWOTH" << Write_F(pat.Bank_Angle, 12, 3) << '\n';
  out << "!  d-spacing       Sigma^2         Gamma         Alpha          Beta        Shift    for pattern #"
      << Write_I(u, 2) << '\n';
  // The count of the rows, known before they are written.
  out << "LIST_SIG_GAM_ALF_BET_SHIFT" << Write_I(static_cast<int>(rows.size()), 8) << '\n';
  for (const Table_Row& r : rows)
    out << Write_F(r.d, 12, 5) << Write_F(r.sigma2, 14, 5) << Write_F(r.gamma, 14, 5)
        << Write_F(r.alpha, 14, 5) << Write_F(r.beta, 14, 5) << Write_F(r.shift, 14, 5) << '\n';
  out << "END\n";
}

}  // namespace engine::outputs
