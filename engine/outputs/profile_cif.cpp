// The powder-profile CIF of a pattern: one data block with the instrument
// and specimen items for the user to fill in, the radiation, the agreement
// factors, the profile point by point and the reflections of every phase.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/resolution.h"
#include "engine/outputs/outputs.h"
#include "engine/outputs/write_support.h"
#include "engine/refine/agreement.h"
#include "engine/results/end_of_run.h"
#include "engine/model/flag_codes.h"
#include "engine/run/messages.h"
#include "engine/run/point_index.h"
#include "engine/run/run_files.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;

namespace {

std::string padded(std::string_view s, std::size_t n) {
  std::string t(s);
  if (t.size() < n) t.resize(n, ' ');
  return t;
}

// The instrument and specimen items, each line 92 characters wide.
constexpr const char* Instrument_Template[] = {
    "#==============================================================================",
    "# 9. INSTRUMENT CHARACTERIZATION",
    "",
    "_exptl_special_details",
    "; ?",
    ";",
    "",
    "# if regions of the data are excluded, the reason(s) are supplied here:",
    "_pd_proc_info_excluded_regions",
    "; ?",
    ";",
    "",
    "# The following item is used to identify the equipment used to record",
    "# the powder pattern when the diffractogram was measured at a laboratory",
    "# other than the authors' home institution, e.g. when neutron or synchrotron",
    "# radiation is used.",
    "",
    "_pd_instr_location",
    "; ?",
    ";",
    "_pd_calibration_special_details           # description of the method used",
    "                                          # to calibrate the instrument",
    "; ?",
    ";",
    "",
    "_diffrn_ambient_temperature    ?",
    "_diffrn_source                 ?",
    "_diffrn_source_target          ?",
    "_diffrn_source_type            ?",
    // The item needs its value apart from its name to be read as a CIF item.
    "_diffrn_measurement_device_type ?",
    "_diffrn_detector               ?",
    "_diffrn_detector_type          ?  # make or model of detector",
    "",
    "_pd_meas_scan_method           ?  # options are 'step', 'cont',",
    "                                  # 'tof', 'fixed' or",
    "                                  # 'disp' (= dispersive)",
    "_pd_meas_special_details",
    ";  ?",
    ";",
    "",
    "# The following two items identify the program(s) used (if appropriate).",
    "_computing_data_collection        ?",
    "_computing_data_reduction         ?",
    "",
    "# Describe any processing performed on the data, prior to refinement.",
    "# For example: a manual Lp correction or a precomputed absorption correction",
    "_pd_proc_info_data_reduction      ?",
    "",
    "# The following item is used for angular dispersive measurements only.",
    "",
    "_diffrn_radiation_monochromator   ?",
    "",
    "# The following items are used to define the size of the instrument.",
    "# Not all distances are appropriate for all instrument types.",
    "",
    "_pd_instr_dist_src/mono           ?",
    "_pd_instr_dist_mono/spec          ?",
    "_pd_instr_dist_src/spec           ?",
    "_pd_instr_dist_spec/anal          ?",
    "_pd_instr_dist_anal/detc          ?",
    "_pd_instr_dist_spec/detc          ?",
    "",
    "# 10. Specimen size and mounting information",
    "",
    "# The next three fields give the specimen dimensions in mm.  The equatorial",
    "# plane contains the incident and diffracted beam.",
    "",
    "_pd_spec_size_axial               ?       # perpendicular to",
    "                                          # equatorial plane",
    "",
    "_pd_spec_size_equat               ?       # parallel to",
    "                                          # scattering vector",
    "                                          # in transmission",
    "",
    "_pd_spec_size_thick               ?       # parallel to",
    "                                          # scattering vector",
    "                                          # in reflection",
    "",
    "_pd_spec_mounting                         # This field should be",
    "                                          # used to give details of the",
    "                                          # container.",
    "; ?",
    ";",
    "",
    "_pd_spec_mount_mode               ?       # options are 'reflection'",
    "                                          # or 'transmission'",
    "",
    "_pd_spec_shape                    ?       # options are 'cylinder'",
    "                                          # 'flat_sheet' or 'irregular'",
    "",
};

// A data-block code holds no blank: blanks of the stem become "_".
std::string block_code(std::string_view stem) {
  std::string s(stem);
  for (char& c : s)
    if (std::isspace(static_cast<unsigned char>(c))) c = '_';
  return s;
}

// The name part of a path: what follows its last separator.
std::string_view base_name(std::string_view path) {
  const std::size_t sep = path.find_last_of("/\\");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

}  // namespace

std::string Profile_CIF_Stem(const Run_Context& rc, int p) {
  if (p < 1 || p > model::NPATT_Max) return {};
  return std::string(base_name(Trim_Right(rc.Data_File[static_cast<std::size_t>(p - 1)])));
}

std::string Profile_CIF_Name(const Run_Context& rc, int p) {
  std::string stem = Profile_CIF_Stem(rc, p);
  if (stem.empty()) stem = std::string(Trim_Right(rc.Code));
  if (rc.Model.NPATT > 1) stem += "_" + std::to_string(p);
  return stem + "_prof.cif";
}

namespace {

// 1, 2. The heading: the pattern's number and data block, then the
// instrument and specimen items.
void write_heading(const Run_Context& rc, std::ostream& out, int p) {
  auto line = [&](std::string_view s) { out << s << '\n'; };
  const std::string equals = "#" + std::string(46, '=');
  const std::string stem = block_code(Profile_CIF_Stem(rc, p));
  line(" ");
  line(equals);
  line("# Powder diffraction pattern number " + Write_I(p, 3));
  line(equals);
  line(" ");
  line(stem.empty() ? "data_profile" : "data_" + stem);
  line(" ");
  line(stem.empty() ? "_pd_block_id      ?" : "_pd_block_id    " + stem);
  for (const char* s : Instrument_Template) line(padded(s, 92));
}

// 3. The radiation: the probe and, for angular patterns, the wavelength.
void write_radiation(std::ostream& out, const model::Pattern_Record& pat) {
  auto line = [&](std::string_view s) { out << s << '\n'; };
  line("     ");
  const char* probe = nullptr;
  switch (pat.Job) {
    case model::job::X_Ray:
    case model::job::X_Ray_Calculation: probe = "x-rays"; break;
    case model::job::Neutron:
    case model::job::Neutron_Calculation: probe = "neutrons"; break;
    case model::job::Electron:
    case model::job::Electron_Calculation: probe = "electrons"; break;
    default: break;
  }
  if (probe) line(std::string("_diffrn_radiation_probe                ") + probe + " ");
  if (pat.Uni == model::uni::Two_Theta) line(padded("_diffrn_radiation_wavelength", 36) + Write_F(pat.Lambda1, 10, 4));
}

// 4. The agreement factors of pattern p, without and with the background
// taken away.
void write_agreement(Run_Context& rc, std::ostream& out, int p) {
  auto line = [&](std::string_view s) { out << s << '\n'; };
  const refine::Pattern_Agreement& ag = rc.State<refine::Agreement_State>().of(p);
  auto factor = [&](std::string_view key, std::size_t width, float v) {
    line(padded(key, width) + Write_F(v, 12, 4));
  };
  line("     ");
  line("#  The following profile R-factors are NOT CORRECTED for background");
  line("#  The sum is extended to all non-excluded points.");
  line("#  These are the current CIF standard");
  line(" ");
  factor("_pd_proc_ls_prof_R_factor", 35, ag.all.Rp);
  factor("_pd_proc_ls_prof_wR_factor", 35, ag.all.Rwp);
  factor("_pd_proc_ls_prof_wR_expected", 35, ag.all.Rexp);
  line(" ");
  line("#  The following profile R-factors are CORRECTED for background");
  line("#  The sum is extended to all non-excluded points.");
  line("#  These items are not in the current CIF standard, but are defined above");
  line(" ");
  factor("_pd_proc_ls_prof_cR_factor", 36, ag.all.cRp);
  factor("_pd_proc_ls_prof_cwR_factor", 36, ag.all.cRwp);
  factor("_pd_proc_ls_prof_cwR_expected", 36, ag.all.cRexp);
  line(" ");
  line("#  The following items are not in the CIF standard, but are defined above");
  line(" ");
  factor("_pd_proc_ls_prof_chi2", 32, ag.all.Chi2);
  factor("_pd_proc_ls_prof_echi2", 32, ag.bragg.Chi2);
  line("  ");
}

// 5, 6. The refinement description and, for angular patterns, the
// measured and processed ranges.
void write_refinement_description(std::ostream& out, const model::Pattern_Record& pat) {
  auto line = [&](std::string_view s) { out << s << '\n'; };
  const std::string blank79(79, ' ');
  line(padded("_pd_proc_ls_background_function", 34));
  line(padded(";   Quorvane Background function number", 41));
  line(padded(";", 79));
  line(blank79);
  line(padded("_exptl_absorpt_process_details", 79));
  line(padded(";   Quorvane Absorption/surface roughness correction", 56));
  line(padded(" No correction is applied ?.", 79));
  line(padded(";", 79));
  line(blank79);
  line(padded("_pd_proc_ls_profile_function", 79));
  line(padded(";", 79));
  line(padded(";", 79));
  line(padded("_pd_proc_ls_peak_cutoff 0.00500", 79));
  line("_pd_calc_method  \"   Rietveld Refinement\" ");
  line(blank79);
  line(padded("#---- raw/calc data loop -----", 33));
  if (pat.Uni != model::uni::Two_Theta) return;
  const float zero = pat.slot(model::Pattern_Slot::Zero).value;
  auto range = [&](std::string_view key, float v) { line(padded(key, 26) + Write_F(v, 14, 6)); };
  range("_pd_meas_2theta_range_min", pat.Thmin);
  range("_pd_meas_2theta_range_max", pat.Thmax);
  range("_pd_meas_2theta_range_inc", pat.Step);
  range("_pd_proc_2theta_range_min", pat.Thmin - zero);
  range("_pd_proc_2theta_range_max", pat.Thmax - zero);
  range("_pd_proc_2theta_range_inc", pat.Step);
}

// 7. The items of the profile loop.
void write_profile_items(std::ostream& out, const model::Pattern_Record& pat) {
  auto line = [&](std::string_view s) { out << s << '\n'; };
  line(" ");
  line("loop_");
  line("_pd_proc_point_id");
  if (pat.Uni == model::uni::Two_Theta) line(padded("_pd_proc_2theta_corrected", 28));
  if (pat.Uni == model::uni::Time_Of_Flight) line(padded("_pd_proc_d_spacing", 19));
  if (pat.Uni == model::uni::Energy) line(padded("_pd_proc_energy_incident", 26));
  line("_pd_proc_intensity_total");
  line("_pd_calc_intensity_total");
  line("_pd_proc_intensity_bkg_calc");
  line(" ");
}

// The text of the loops, made in place and written with one call per block
// of at most 32768 lines (the whole of it for most patterns; a write per
// block of a few hundred lines took an eighth longer): a point line has at
// most 6 + 3 + 8 + 3 columns of the abscissa, 30 of the observation,
// 1 + 18 + 18 and the line end; a reflection line at most
// 3 x 7 + 3 + 3 + 5 + 14 + 14 + 8 + 10 and the line end; the other lines
// fewer than 2048 characters.  The writers take the block by value and the
// place of the next line in a local, so that the stores of the text are not
// taken for stores to either.
struct Text_Block {
  static constexpr std::size_t max_line = 128;
  char* start;
  char* refill;  // past this mark the block goes to the stream

  // The block written when it is past the mark; where the next line goes.
  char* flushed(std::ostream& out, char* at) const {
    if (at > refill) {
      out.write(start, at - start);
      return start;
    }
    return at;
  }
  char* put_line(std::ostream& out, char* at, std::string_view t) const {
    at = std::copy_n(t.data(), t.size(), at);
    *at++ = '\n';
    return flushed(out, at);
  }
};

// 7. The profile loop's points, one line a point outside the excluded
// regions, and the number of points written.
char* write_points(Run_Context& rc, std::ostream& out, int p, Text_Block b, char* at) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  const run::Work_Arrays& a = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  const std::vector<char> excluded = run::Excluded_Points(rc, p);
  const float zero = pat.slot(model::Pattern_Slot::Zero).value;
  const float zero_i = pat.Uni == model::uni::Time_Of_Flight ? data::Pattern_Resolution(rc, p).Zero_i : 0.0f;
  const float dtt1 = pat.Eff_Dtt1;
  int written = 0;
  // The columns and settings in locals: the text's stores could be stores
  // to any of them, so that the loop would read them again for every line.
  const int npts = pat.NPTS, uni = pat.Uni;
  const float *const txv = &a.TXV(1, P), *const yobs = &a.Y(1, P), *const var = &a.VAR(1, P),
                    *const ycalc = &a.YC(1, P), *const bkg = &a.BK(1, P);
  for (int i = 1; i <= npts; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    const float x = txv[k];
    if (excluded[k] != 0) continue;
    at = Put_Int<6>(at, i);
    if (uni == model::uni::Two_Theta) {
      at = std::fill_n(at, 3, ' ');
      at = Put_Fixed<8, 4>(at, x - zero);
      at = std::fill_n(at, 3, ' ');
    } else if (uni == model::uni::Time_Of_Flight) {
      at = std::fill_n(at, 3, ' ');
      at = Put_Fixed<8, 4>(at, dtt1 != 0.0f ? (x - zero - zero_i) / dtt1 : 0.0f);
      at = std::fill_n(at, 3, ' ');
    } else if (uni == model::uni::Energy) {
      // The energy in eV, in columns 7 to 18; the intensities from column 21.
      at = Put_Fixed<12, 4>(at, (x - zero) * 1000.0f);
      at = std::fill_n(at, 2, ' ');
    } else {
      at = std::fill_n(at, 14, ' ');
    }
    at = Put_Value_Sigma(at, yobs[k], var[k] > 0.0f ? std::sqrt(var[k]) : 0.0f, 30);
    *at++ = ' ';
    at = Put_Fixed<18, 4>(at, ycalc[k]);
    at = Put_Fixed<18, 4>(at, bkg[k]);
    *at++ = '\n';
    ++written;
    at = b.flushed(out, at);
  }
  return b.put_line(out, at, "_pd_proc_number_of_points" + Write_I(written, 7));
}

// 8. The reflection loop: its items and the nref reflections of the
// pattern inside the measured range and outside the excluded regions.
char* write_reflections(const Run_Context& rc, std::ostream& out, int p, int nref, Text_Block b, char* at) {
  const model::PCR_Model& m = rc.Model;
  const model::Pattern_Record& pat = m.pattern(p);
  const run::Work_Arrays& a = rc.Arrays;
  const auto P = static_cast<std::size_t>(p);
  at = b.put_line(out, at, " ");
  at = b.put_line(out, at, padded("loop_", 31));
  for (const char* item : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_refln_mult",
                           "_pd_refln_phase_id", "_refln_observed_status", "_refln_F_squared_meas",
                           "_refln_F_squared_calc", "_refln_phase_calc", "_refln_d_spacing"})
    at = b.put_line(out, at, padded(std::string(6, ' ') + item, 31));
  const float zero = pat.slot(model::Pattern_Slot::Zero).value;
  const float lo = pat.Thmin - zero, hi = pat.Thmax - zero;
  for (int r = 1; r <= nref; ++r) {
    const auto R = static_cast<std::size_t>(r);
    const float pos = Refs(a, R, 2, P);
    if (pat.Nex > 0) {
      bool out_of = false;
      for (int j = 0; j < pat.Nex && j < static_cast<int>(pat.Excluded.size()); ++j) {
        const auto& reg = pat.Excluded[static_cast<std::size_t>(j)];
        if ((reg[0] <= pos && pos <= reg[1]) || pos < lo || pos > hi) {
          out_of = true;
          break;
        }
      }
      if (out_of) continue;
    }
    const run::Reflection_Code c = run::Reflection_Code::Decode(a.IREFS(R, P));
    const int q = c.phase;
    const model::Phase_Record* ph = q >= 1 && q <= m.Nph ? &m.phase(q) : nullptr;
    const int iv = a.IHKL(R, P);
    if (ph && ph->Nvk != 0 && iv >= 1 && iv <= static_cast<int>(ph->Vectors.size())) {
      const auto& k = ph->Vectors[static_cast<std::size_t>(iv - 1)].K;
      at = Put_Fixed<7, 2>(at, static_cast<float>(c.h) + k[0]);
      at = Put_Fixed<7, 2>(at, static_cast<float>(c.k) + k[1]);
      at = Put_Fixed<7, 2>(at, static_cast<float>(c.l) + k[2]);
    } else {
      at = Put_Int<4>(at, c.h);
      at = Put_Int<4>(at, c.k);
      at = Put_Int<4>(at, c.l);
    }
    at = Put_Int<3>(at, a.MLT(R, P));
    at = Put_Int<3>(at, q);
    at = std::copy_n("  o  ", 5, at);
    at = Put_Fixed<14, 4>(at, a.FOBS(R, P));
    at = Put_Fixed<14, 4>(at, a.FF(R, P));
    at = Put_Fixed<8, 2>(at, a.FHASEN(R, P) * 57.29578f);
    at = Put_Fixed<10, 5>(at, Refs(a, R, 4, P));
    *at++ = '\n';
    at = b.flushed(out, at);
  }
  return at;
}

// 9. The trailer: the lines that test the character set.
char* write_trailer(std::ostream& out, Text_Block b, char* at) {
  at = b.put_line(out, at, " ");
  at = b.put_line(out, at, padded("# The following lines are used to test the character set of files sent by", 78));
  at = b.put_line(out, at, padded("# network email or other means. They are not part of the CIF data set.", 78));
  at = b.put_line(out, at, padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 78));
  return b.put_line(out, at, "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace

void Write_Profile_CIF(Run_Context& rc, std::ostream& out, int p) {
  const model::Pattern_Record& pat = rc.Model.pattern(p);
  write_heading(rc, out, p);
  write_radiation(out, pat);
  write_agreement(rc, out, p);
  write_refinement_description(out, pat);
  write_profile_items(out, pat);
  // The loops and the trailer in blocks of the loops' size.
  const int nref = results::Pattern_Reflection_Count(rc, p);
  const auto loop_lines = static_cast<std::size_t>(std::max(pat.NPTS, 0) + std::max(nref, 0));
  const std::size_t block_lines = std::clamp<std::size_t>(loop_lines + 32, 64, 32768);
  const std::unique_ptr<char[]> text(new char[block_lines * Text_Block::max_line + 2048]);
  const Text_Block b{text.get(), text.get() + (block_lines - 1) * Text_Block::max_line};
  char* at = write_points(rc, out, p, b, text.get());
  at = write_reflections(rc, out, p, nref, b, at);
  at = write_trailer(out, b, at);
  out.write(text.get(), at - text.get());
}

bool Write_Profile_CIF(Run_Context& rc, const std::string& file, int p) {
  // The heading's lines gather in the stream's buffer; the loops go to the
  // file in blocks of their own, each with the buffer in one call.
  constexpr std::size_t buffer_size = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[buffer_size]);
  // An earlier run's file opens with the pattern's heading, whole.
  run::Output_File out(rc, file,
                       run::Output_Form{}.told_by(orbelin::text::Whole_Lines_Test(
                            {"#" + std::string(46, '='), "# Powder diffraction pattern number " + Write_I(p, 3)}, 4)).buffer({buffer.get(), buffer_size}));
  if (!out.is_open()) return false;
  Write_Profile_CIF(rc, *out, p);
  return out.close();
}

}  // namespace engine::outputs
