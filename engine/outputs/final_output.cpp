#include "engine/outputs/final_output.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "engine/control/write_pcr.h"
#include "engine/outputs/contributions.h"
#include "engine/outputs/outputs.h"
#include "engine/profile/profile_state.h"
#include "engine/refine/background.h"
#include "engine/refine/cycle_state.h"
#include "engine/results/end_of_run.h"
#include "engine/results/reflection_tables.h"
#include "engine/results/refinement_analysis.h"
#include "engine/results/side_patterns.h"
#include "engine/run/boxes.h"
#include "engine/run/dimension_file.h"
#include "engine/model/dimensions.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/search/viewer_file.h"
#include "engine/structure_factors/magnetic_densities.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/free_format.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using results::End_Of_Run;
using results::End_Of_Run_State;
using model::PCR_Model;
using run::Run_Context;

namespace {

// A pattern with observed data to compare (|Job| below 2, or Job 4); the
// others are calculated patterns, which take the calculated profile as
// their observed one.
bool simulated(const model::Pattern_Record& p) { return model::job::Is_Calculation(p.Job); }

void stop_on_open_error(Run_Context& rc) {
  if (rc.Engine_Error.flag) run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
}

// The new parameter values: the cell limits of the control file put back,
// then the control file written in place, to Code.new (with warnings when
// the final chi-square is not below 1.2 times the one the run started from)
// or not at all (Pcr 0).  A control file that cannot be replaced (reached
// through a link into a folder that cannot be written) leaves the new
// parameters in Code.new of the working folder, and the message names it
// (a file of the user's under a .new name is kept first, as every output's);
// a file that cannot be written at all is reported with the writer's
// reason.  The run goes on either way, so the results still come out.
void write_new_parameters(Run_Context& rc) {
  control::Restore_Cell_Limits(rc);
  const refine::Cycle_State& cs = rc.State<refine::Cycle_State>();
  // The reference: the chi-square the control file brought, or the first
  // cycle's when the file brought none or one below 1e-4.
  const float reference = cs.Chi2_Initial > 0.0f ? cs.Chi2_Initial : rc.Model.Current_Global_Chi2;
  const std::string source =
      cs.Chi2_Initial_Of_Cycle1 || rc.Model.Chi2_Line <= 0
          ? std::string("of the first cycle")
          : "from line " + std::to_string(rc.Model.Chi2_Line) + " of " + rc.Control_File +
                ", the chi-square an earlier run wrote there";
  if (!control::Write_Control_File_At_End(rc, reference, rc.Model.Current_Global_Chi2, source)) {
    const auto& st = orbelin::text::FreeFormat_Error;
    const std::string destination = control::PCR_Destination(rc);
    const std::string fallback = std::string(orbelin::text::Trim_Right(rc.Code)) + ".new";
    const std::string reason(orbelin::text::Trim(st.report_count > 1 ? st.report[1] : std::string()));
    if (destination != fallback && control::Keep_Users_Control_Copy(rc, fallback) &&
        control::Write_PCR_File(static_cast<const Run_Context&>(rc), fallback, nullptr)) {
      const std::string line = " => The control file " + destination + " cannot be written (" + reason +
                               "): the new parameters are written to " + fallback + " in the working folder";
      run::Write_Msg(rc, line);
      if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) *s << line << '\n';
      return;
    }
    for (int i = 0; i < st.report_count && i < static_cast<int>(st.report.size()); ++i)
      run::Write_Msg(rc, st.report[static_cast<std::size_t>(i)]);
    run::Write_Msg(rc, " => The new parameters could not be written to the control file");
    rc.Job_Status = 1;
    if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel))
      *s << " => The new parameters could not be written to the control file\n";
  }
}

// For pattern u: the background joins the calculated profile, the
// plot range is found, and a calculated pattern becomes its own observed one.
void add_background(Run_Context& rc, End_Of_Run_State& st, int u) {
  run::Work_Arrays& a = rc.Arrays;
  const model::Pattern_Record& p = rc.Model.pattern(u);
  float& ymin = st.Plot_Min[static_cast<std::size_t>(u - 1)];
  float& ymax = st.Plot_Max[static_cast<std::size_t>(u - 1)];
  ymin = 1.0e20f;
  ymax = 0.0f;
  const bool calc = simulated(p);
  for (int j = 1; j <= p.NPTS; ++j) {
    const auto i = static_cast<std::size_t>(j);
    const auto n = static_cast<std::size_t>(u);
    const float b = refine::Background_At_Point(rc, j, u);
    ymin = std::min(ymin, b);
    a.YC(i, n) += b;
    ymax = std::max({ymax, a.YC(i, n), a.Y(i, n)});
    if (calc) a.Y(i, n) = a.YC(i, n);
  }
}

void close_viewer_files(std::array<run::Output_File, model::NPHT>& open) {
  for (run::Output_File& file : open) file.close();
}

// The files of pattern u (one pass of the pattern loop).  Returns false when
// the loop ends after this pattern (Cry not 0).
bool pattern_outputs(Run_Context& rc, End_Of_Run_State& st, int u, std::ostream* irf) {
  PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(u);
  // The bank of the time-of-flight resolution file, written whole.
  if (irf != nullptr && u <= model::NPATT_Max && st.TOF_Irf_Flag[static_cast<std::size_t>(u - 1)])
    Write_TOF_Resolution_Bank(rc, *irf, u);
  // The phase fractions.
  results::Phase_Weight_Fractions(rc, u);
  // The structure exports of every phase, for the first active pattern.
  if (!st.Exports_Done) {
    std::array<run::Output_File, model::NPHT> viewer{};
    for (int p = 1; p <= m.Nph; ++p) {
      const model::Phase_Record& ph = m.phase(p);
      // The viewer file, or for |Jvi| 1, 2 the polyhedra-drawing file; then
      // the QRL file with its distance report (Jdi 3, 4).
      if (std::abs(ph.Jvi) == 1 || std::abs(ph.Jvi) == 2)
        Write_Polyhedra_File(rc, p);
      else if (std::abs(ph.Jbt) != model::jbt::Profile_Matching && std::abs(ph.Jbt) != model::jbt::Profile_Matching_Scaled)
        Write_Phase_Viewer_File(rc, p, viewer);
      if (ph.Jdi == 3 || ph.Jdi == 4) Write_QRL_Phase_File(rc, p);
    }
    close_viewer_files(viewer);
  }
  // The magnetic CIF in P1 of each magnetic phase with at most two vectors.
  for (int p = 1; p <= m.Nph; ++p) {
    const model::Phase_Record& ph = m.phase(p);
    if ((std::abs(ph.Jbt) == model::jbt::Magnetic || std::abs(ph.Jbt) == model::jbt::Nuclear_Magnetic) && ph.Vectors.size() <= 2)
      Write_MCIF_P1(rc, p, m.atoms_before(p));
  }
  // The reflection files of the pattern.
  if (pat.Fou != 0) {
    run::Open_Run_File(rc, 7, u, 0);
    stop_on_open_error(rc);
  }
  if (pat.Hkl != 0 && pat.Hkl != 10) {
    run::Open_Run_File(rc, 8, u, 0);
    stop_on_open_error(rc);
  }
  if (m.Rpa == 2) {
    run::Open_Run_File(rc, 9, u, 0);
    stop_on_open_error(rc);
  }
  // The inputs for phase 1: SHELX (|Fou| 2), charge flipping and density
  // analysis (|Fou| 7), the Fourier-program template (|Fou| 3 or more).
  if (std::abs(pat.Fou) == 2) {
    Write_SHELX_Ins(rc, u);
  } else if (std::abs(pat.Fou) == 7) {
    Write_Superflip_Input(rc, u);
    Write_EDMA_Input(rc, u);
  } else if (std::abs(pat.Fou) >= 3) {
    Write_Fourier_Template(rc, u);
  }
  // The header of the refined-intensity file.
  if (m.Rpa == 2) results::Write_Sav_Header(rc, u);
  // The reflections of every phase that contributes to u.
  for (int p = 1; p <= m.Nph; ++p) {
    if (m.phase(p).Phase_Inactive || m.phase_pattern(p, u).Contribution == 0) continue;
    results::Write_Phase_Reflections(rc, u, p);
  }
  // The agreement and fraction summary.
  if (m.Cry == model::cry::Refinement && !pat.Int) results::Write_Agreement_Summary(rc, u);
  // The end of the refined-intensity file.
  if (m.Rpa == 2) {
    if (std::fstream* s = run::Channel_Stream(rc, run::Save_Channel)) *s << orbelin::text::Write_I(-100, 4) << '\n';
    run::Close_Channel(rc, run::Save_Channel);
  }
  // The simulated pattern with counting noise.
  if (!model::job::Is_X_Ray_Or_Neutron_Data(pat.Job) && m.Dum != 0 && !results::Simulated_Pattern_With_Noise(rc, u))
    stop_on_open_error(rc);
  // The magnetisation-density map of every phase refined against flipping
  // ratios, with the first pattern when its Fourier option asks for it.
  if (u == 1 && pat.Fou == 4)
    for (int p = 1; p <= m.Nph; ++p)
      if (m.phase_pattern(p, 1).Itypdata == 2) {
        run::Write_Msg(rc, " => Generating binary file with calculated spin density ...");
        structure_factors::Write_Density_Map(rc, p);
      }
  // The atom-coordinate files, with the first pattern.
  if (!st.Exports_Done)
    for (int p = 1; p <= m.Nph; ++p)
      if (m.phase(p).Jdi != 0) Write_Atom_Coordinates_File(rc, p, m.atoms_before(p));
  // Other run modes process the first active pattern only.
  if (m.Cry != model::cry::Refinement) return false;
  // The calculated pattern of a sequential series.
  if (rc.Sequential_Mode == 1 && rc.Sequential_Save_Calc)
    Write_Calc_File(rc, u, st.Plot_Max[static_cast<std::size_t>(u - 1)]);
  // The profile files, the short observed-calculated table.
  if (pat.Prf != 0 && !pat.Int) Write_Profile_Files(rc, u);
  if (pat.Ipr == 1)
    if (std::fstream* out = run::Channel_Stream(rc, run::Listing_Channel)) Write_Obs_Calc_Short(rc, *out, u);
  // The magnetic structure-factor lists of the phases with a symmetry
  // description whose intensities are extracted.
  for (int p = 1; p <= m.Nph; ++p) {
    const model::Phase_Record& ph = m.phase(p);
    const int irf = m.phase_pattern(p, u).Irf;
    if (ph.Isy != model::isy::Space_Group && irf < model::irf::Reflection_List && irf != model::irf::Integrated_Stored && !ph.Phase_Inactive && m.phase_pattern(p, u).Contribution != 0)
      Write_Magnetic_SF_List(rc, u, p);
  }
  st.Exports_Done = true;
  return true;
}

}  // namespace

void Final_Output(Run_Context& rc, int n_phase_max) {
  PCR_Model& m = rc.Model;
  End_Of_Run_State& st = End_Of_Run(rc);
  const auto npatt = static_cast<std::size_t>(std::max(m.NPATT, 0));
  // The profile values the cycles kept for their results are read no more:
  // their memory goes to the files of the end of the run.
  profile::Release_Kept_Profiles(rc);
  // The tables of the run are cleared.
  st = End_Of_Run_State{};
  st.Plot_Max.assign(npatt, 0.0f);
  st.Plot_Min.assign(npatt, 1.0e20f);
  st.Phase_Frac.assign(static_cast<std::size_t>(std::max(n_phase_max, m.Nph)), 0.0f);
  st.Phase_Frac_Sigma.assign(st.Phase_Frac.size(), 0.0f);
  // Background and difference files; the reference pattern of the
  // anomalous differences.
  for (int u = 1; u <= m.NPATT; ++u)
    if (m.pattern(u).Flag == 1 && !results::Write_Background_File(rc, u))
      run::Stop_Warning_Box(rc, rc.Engine_Error.message, 1);
  for (int u = 1; u <= m.NPATT; ++u)
    if (m.pattern(u).Flag == 1 && m.pattern(u).Anm == -1) st.Anomalous_Reference = u;
  // The anomalous difference patterns.
  Write_Anomalous_Differences(rc);
  // The new parameters; the control file is closed.
  write_new_parameters(rc);
  run::Close_Channel(rc, run::Control_Channel);
  // The structures of the symmetry-mode phases and the viewer files of
  // magnetic domains.
  for (int p = 1; p <= m.Nph; ++p) {
    if (std::abs(m.phase(p).Jbt) == model::jbt::Symmetry_Modes) Write_Mode_Structures(rc, p, m.phase(p).Nat);
    if (m.phase(p).Domain_Set != 0) search::Write_Magnetic_Domain_Viewer(rc, p);
  }
  // The correlations.
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) results::Write_Correlation_Listing(rc, *s);
  // The profile-points files of a refinement, then the background joins the
  // calculated profiles.
  for (int u = 1; u <= m.NPATT; ++u)
    if (m.pattern(u).Flag == 1 && m.pattern(u).Ipr == -1 && m.Cry == model::cry::Refinement) Write_SPR_File(rc, u, m.pattern(u).NPTS);
  for (int u = 1; u <= m.NPATT; ++u)
    if (m.pattern(u).Flag == 1) add_background(rc, st, u);
  // Patterns that get a time-of-flight resolution table, and its file.
  bool any_irf = false;
  for (int u = 1; u <= m.NPATT && u <= model::NPATT_Max; ++u) {
    bool& flag = st.TOF_Irf_Flag[static_cast<std::size_t>(u - 1)];
    flag = m.pattern(u).Res == model::res::None && m.pattern(u).Uni == model::uni::Time_Of_Flight;
    any_irf = any_irf || (flag && m.pattern(u).Flag == 1);
  }
  run::Output_File irf;
  if (any_irf) {
    irf = run::Output_File(rc, TOF_Resolution_File_Name(rc), run::Output_Form{}.told_by(TOF_Resolution_File_Test()));
    if (irf.is_open()) Write_TOF_Resolution_Head(*irf);
  }
  // The pattern loop.
  for (int u = 1; u <= m.NPATT; ++u) {
    if (m.pattern(u).Flag != 1) continue;
    if (!pattern_outputs(rc, st, u, irf.is_open() ? &*irf : nullptr)) break;
  }
  irf.close();
  // The reflection files.
  run::Close_Channel(rc, run::Fourier_Channel);
  run::Close_Channel(rc, run::Hkl_Out_Channel);
  // The refinement analysis of every powder pattern that asks for it.
  for (int u = 1; u <= m.NPATT; ++u) {
    const model::Pattern_Record& p = m.pattern(u);
    if (m.Cry == model::cry::Refinement && !p.Int && model::job::Is_X_Ray_Or_Neutron_Data(p.Job) && p.Ana != 0 && m.NPARAM != 0 && p.Flag == 1)
      results::Write_Refinement_Analysis(rc, u);
  }
  // The final parameter list.
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) results::Write_Final_Parameter_List(rc, *s);
  results::Say_Negative_Displacements(rc);
  // The background of every point.
  for (int u = 1; u <= m.NPATT; ++u)
    for (int j = 1; j <= m.pattern(u).NPTS; ++j)
      rc.Arrays.BK(static_cast<std::size_t>(j), static_cast<std::size_t>(u)) =
          refine::Background_At_Point(rc, j, u);
  // CIF files or the sequential summary.
  if (m.Rpa == -1) Write_CIF_Files(rc);
  if (m.Rpa < -1) Write_Sequential_Summary(rc);
  // The end of the refined-parameter record file.
  if (m.Rpa > 0)
    if (std::fstream* s = run::Channel_Stream(rc, run::Rpa_Channel)) *s << std::string(80, '-') << '\n';
  run::Close_Channel(rc, run::Rpa_Channel);
  run::Close_Channel(rc, run::Mic_Channel);
  // The phase contributions.
  for (int u = 1; u <= m.NPATT; ++u) {
    if (m.pattern(u).Ipr <= 1) continue;
    for (int p = 1; p <= m.Nph; ++p)
      if (m.phase_pattern(p, u).Contribution != 0) Write_Phase_Contributions(rc, u, p);
  }
  // The dimensions of the run.
  if (std::fstream* s = run::Channel_Stream(rc, run::Listing_Channel)) run::Write_Dimensions_Report(rc, *s);
}

}  // namespace engine::outputs
