// The files of the end of a run that name and open files for the writers or
// write short fixed layouts themselves: the structure-viewer files of the
// phases, the profile files of a pattern, the CIF files and the sequential
// summary.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/outputs/final_output.h"
#include "engine/outputs/outputs.h"
#include "engine/refine/agreement.h"
#include "engine/results/end_of_run.h"
#include "engine/run/boxes.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/viewer_file.h"
#include "orbelin/text/file_replace.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::outputs {

using results::End_Of_Run;
using results::End_Of_Run_State;
using results::Phase_Analysis;
using run::Run_Context;

using orbelin::text::Trim_Right;
using orbelin::text::Write_Formatted;
using orbelin::text::Write_I;
using model::PCR_Model;

namespace {

std::string number_text(int n) { return std::to_string(n); }  // (i1) below 10, (i2) otherwise

std::string code(const Run_Context& rc) { return std::string(Trim_Right(rc.Code)); }

std::string data_file(const Run_Context& rc, int n) {
  return std::string(Trim_Right(rc.Data_File[static_cast<std::size_t>(n - 1)]));
}

// The nuclear phase that carries magnetic phase p in its viewer file: the
// first phase before p whose name holds "magph" followed by p (for p below
// 10 followed by a blank, as in the name's fixed-width field).
int viewer_partner(const Run_Context& rc, int p) {
  const std::string key = "magph" + (p < 10 ? number_text(p) + " " : number_text(p));
  for (int k = 1; k < p; ++k) {
    const std::string name = rc.Model.phase(k).Name + " ";
    if (name.find(key) != std::string::npos) return k;
  }
  return 0;
}

void listing_line(Run_Context& rc, const std::string& text) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << text << '\n';
}

// Data of input format -11: the calculated profile times the per-point
// factors of the pattern's ".dat" file, normalised to mean 1.  The file's
// point count is limited to the pattern's points; a file that cannot be
// read leaves the profile as it is, with a message.
void rescale_by_data_factors(Run_Context& rc, int u) {
  const std::string name = data_file(rc, u) + ".dat";
  orbelin::text::Text_Input in(run::Run_Path(rc, name));
  auto fail = [&](const std::string& why) {
    run::Write_Msg(rc, " => Profile factors not applied, " + why + ": " + name);
    listing_line(rc, " => Profile factors not applied, " + why + ": " + name);
  };
  if (!in) return fail("file not opened");
  std::string line;
  for (int i = 0; i < 4; ++i)
    if (!orbelin::text::Read_Text_Line(in, line)) return fail("file too short");
  if (!orbelin::text::Read_Text_Line(in, line)) return fail("no range line");
  std::array<float, 3> r{};
  int got = 0;
  if (!orbelin::text::Read_List(line, r, got) || got < 3 || !(r[1] > 0.0f))
    return fail("unreadable range line");
  run::Work_Arrays& a = rc.Arrays;
  const int npts = rc.Model.pattern(u).NPTS;
  const double span = (static_cast<double>(r[2]) - r[0]) / r[1] + 1.5;
  const int k = std::clamp(static_cast<int>(std::max(span, 0.0)), 0, npts);
  int j = 0;
  while (j < k && orbelin::text::Read_Text_Line(in, line)) {
    // Five pairs (f6.0, f10.0) to a record.
    for (int q = 0; q < 5 && j < k; ++q) {
      const std::size_t at = static_cast<std::size_t>(q) * 16;
      if (at >= line.size()) break;
      double f = 0.0, y = 0.0;
      const std::string_view rec(line);
      const std::string_view f1 = rec.substr(at, 6);
      const std::string_view f2 = at + 6 < rec.size() ? rec.substr(at + 6, 10) : std::string_view();
      if (!orbelin::text::Read_F(f1, 0, f) || !orbelin::text::Read_F(f2, 0, y)) {
        j = -j - 1;
        break;
      }
      ++j;
      a.VAR(static_cast<std::size_t>(j), static_cast<std::size_t>(u)) = static_cast<float>(f);
      a.Y(static_cast<std::size_t>(j), static_cast<std::size_t>(u)) = static_cast<float>(y);
    }
    if (j < 0) break;
  }
  if (j < 0) j = -j - 1;  // a read error stops the reading
  double s = 0.0;
  for (int i = 1; i <= j; ++i) s += a.VAR(static_cast<std::size_t>(i), static_cast<std::size_t>(u));
  // The factors are normalised over the points read; all zero gives no
  // normalisation (the profile is left as it was).
  if (j == 0 || !(s != 0.0)) return fail("no usable factors");
  const double mean = s / j;
  for (int i = 1; i <= j; ++i) {
    const auto ii = static_cast<std::size_t>(i);
    const auto uu = static_cast<std::size_t>(u);
    a.YC(ii, uu) = static_cast<float>(a.YC(ii, uu) * a.VAR(ii, uu) / mean);
  }
}

}  // namespace

std::string Viewer_File_Name(const Run_Context& rc, int p) { return code(rc) + number_text(p) + ".jqz"; }

void Write_Phase_Viewer_File(Run_Context& rc, int p, std::array<run::Output_File, model::NPHT>& open) {
  PCR_Model& m = rc.Model;
  const model::Phase_Record& ph = m.phase(p);
  const int a = m.atoms_before(p);
  const int jbt = std::abs(ph.Jbt);
  int mode = 0;
  if (jbt == model::jbt::Nuclear_Magnetic) mode = -10;
  if (jbt == model::jbt::Magnetic || jbt == model::jbt::Cone) {
    mode = -1;
    // Appended to the partner's file when that file is open; a partner
    // without a file of its own gives the magnetic phase its own file.
    const int k = viewer_partner(rc, p);
    if (k > 0 && open[static_cast<std::size_t>(k - 1)].is_open()) {
      search::Write_Viewer_File(rc, p, a, *open[static_cast<std::size_t>(k - 1)], k);
      return;
    }
  }
  const std::string name = Viewer_File_Name(rc, p);
  run::Output_File& out = open[static_cast<std::size_t>(p - 1)];
  out = run::Output_File(rc, name, run::Output_Form{}.told_by(search::Viewer_File_Test()));
  if (!out.is_open()) {
    listing_line(rc, " => Error opening file: " + name);
    return;
  }
  search::Write_Viewer_File(rc, p, a, *out, mode);
}

void Write_Profile_Files(Run_Context& rc, int u) {
  PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(u);
  End_Of_Run_State& st = End_Of_Run(rc);
  if (pat.Ins == -11) rescale_by_data_factors(rc, u);
  const int n = results::Pattern_Reflection_Count(rc, u);
  const float ymax = st.Plot_Max[static_cast<std::size_t>(u - 1)];
  const float ymin = st.Plot_Min[static_cast<std::size_t>(u - 1)];
  // Prf 4 to 6: the plot files .pl1 and .pl2; 7: the Grace file.
  if (pat.Prf >= 4 && pat.Prf <= 6) {
    Write_PL_Files(rc, u, n, ymin, ymax);
    return;
  }
  if (pat.Prf == 7) {
    Write_Grace_File(rc, u, n, ymax, pat.NPTS);
    return;
  }
  run::Open_Run_File(rc, 11, u, 0);
  if (rc.Engine_Error.flag) run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
  int v = 0;
  for (int k = 1; k <= m.Nph; ++k) v += m.phase(k).Nvk;
  if (std::fstream* out = run::Channel_Stream(rc, run::Profile_Channel)) {
    if (pat.Prf == 2) Write_IGOR_File(rc, *out, u, n, orbelin::text::Read_Clock());
    if (pat.Prf == 1) Write_Cell_Header_File(rc, *out, u, v, n, pat.slot(model::Pattern_Slot::Zero).value, ymax);
    if (std::abs(pat.Prf) == 3) Write_Obs_Calc_Listing(rc, *out, u, n, v, ymin, ymax);
  }
  run::Close_Channel(rc, run::Profile_Channel);
}

void Write_CIF_Files(Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  // Every powder pattern of a refinement gets its profile CIF beside the
  // structure CIF, named by Profile_CIF_Name so that patterns never share
  // one; patterns of integrated intensities have no profile to write.
  if (m.Cry != model::cry::Refinement || m.NPATT == 1) {
    Write_Structure_CIF(rc, code(rc) + ".cif", m.Nph, 1);
    if (m.Cry == model::cry::Refinement && !m.pattern(1).Int) Write_Profile_CIF(rc, Profile_CIF_Name(rc, 1), 1);
    return;
  }
  for (int e = 1; e <= m.NPATT; ++e) {
    if (!m.pattern(e).Int) Write_Profile_CIF(rc, Profile_CIF_Name(rc, e), e);
    Write_Structure_CIF(rc, code(rc) + "_" + number_text(e) + ".cif", m.Nph, e);
  }
}

void Write_Sequential_Summary(Run_Context& rc) {
  PCR_Model& m = rc.Model;
  End_Of_Run_State& st = End_Of_Run(rc);
  const std::string name = code(rc) + ".seq";
  // The first refinement of a sequence starts the file: a file of the user's
  // under its name is kept first (one a sequence wrote opens with its first
  // refinement's two lines); the later ones add theirs at its end, and one
  // that finds a file of the user's there starts the file as the first does.
  constexpr const char* head = "NEW_REFINEMENT       ";
  const orbelin::text::Own_Output_Test written =
      orbelin::text::Line_By_Line_Test({{std::string(head) + "{*}"}, {"NUMPAR {#5}"}});
  const bool first = m.Rpa == -3 || !orbelin::text::Is_Program_Output(run::Run_Path(rc, name), written);
  run::Output_Form form =
      run::Output_Form{}.mode(first ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
  if (first) form.told_by(written);
  run::Output_File file(rc, name, form);
  if (!file.is_open()) {
    listing_line(rc, " => Error opening file: " + name);
    return;
  }
  std::ostream& out = *file;
  if (first) m.Rpa = -2;
  out << head << data_file(rc, 1) << '\n';
  out << "NUMPAR " << Write_I(m.NPARAM, 5) << '\n';
  out << "N_PATT " << Write_I(m.NPATT, 5) << '\n';
  out << "NPHASE " << Write_I(m.Nph, 5) << '\n';
  out << "PARVAL " << Write_I(rc.Processed_Count, 5) << "  ";
  for (int e = 1; e <= m.NPATT; ++e) {
    if (e > 1 && (e - 1) % 25 == 0) out << '\n';
    // A temperature wider than its column is written whole, a blank before it.
    std::string t = orbelin::text::Write_F(m.pattern(e).Tsamp, 10, 4);
    if (t.find('*') != std::string::npos)
      t = " " + std::string(orbelin::text::Trim(orbelin::text::Write_F(m.pattern(e).Tsamp, 40, 4)));
    out << t << Write_I(m.pattern(e).Numor, 9);
  }
  out << '\n';
  out << Write_Formatted("(a,g17.6)", {"GLOBAL_CHI_2 ", m.Current_Global_Chi2}) << '\n';
  auto line = [&](int i, std::string_view text, double x, double y) {
    out << Write_Formatted("(i6,a,2g18.8)", {i, text, x, y}) << '\n';
  };
  for (int k = 1; k <= m.Nph; ++k) {
    const Phase_Analysis& an = st.analysis(1, k);
    const model::Phase_Pattern_Record& pp = m.phase_pattern(k, 1);
    const auto i = static_cast<std::size_t>(k - 1);
    line(k, "         R_Bragg(%):", an.Bragg_R, an.RF_Factor);
    line(k, "   Unit_Cell_Volume:", pp.Cell_Volume, std::sqrt(std::fabs(pp.Cell_Volume_Var)));
    line(k, "    Weight_Fraction:", i < st.Phase_Frac.size() ? st.Phase_Frac[i] : 0.0f,
         i < st.Phase_Frac_Sigma.size() ? st.Phase_Frac_Sigma[i] : 0.0f);
  }
  const run::Work_Arrays& a = rc.Arrays;
  for (int d = 1; d <= m.NPARAM; ++d) {
    std::string nm(a.NAMPAR(d));
    nm.resize(20, ' ');
    const float v = a.VALX(d), s = a.SVALX(d);
    if (s > 2.0f * std::fabs(v))
      line(d, nm, 0.0, std::fabs(v));
    else
      line(d, nm, v, s);
  }
  // A fit lost on the way is marked after the block's parameters, where the
  // readers of the file by position read nothing.
  if (const std::string far = refine::Far_Above_Lowest(rc); !far.empty())
    out << "WARNING: " << far << ": the values of this block are the last cycle's\n";
  file.close();
}

}  // namespace engine::outputs
