// The structure-report CIF: the submission form of a structure report with
// the items the refinement knows filled in (symmetry, cell, atom types and
// sites with the equivalent U of the metric, agreement factors and, for
// single-crystal intensities, the reflection counts, R, wR, goodness of fit
// and weights of the refinement, radiation and data range) and "?" in every
// other item, one data block per phase after a global block.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "engine/model/flag_codes.h"
#include "engine/outputs/outputs.h"
#include "engine/profile/cell_sigma.h"
#include "engine/refine/agreement.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "orbelin/crystal/metrics.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"

namespace engine::outputs {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using model::Pattern_Record;
using model::PCR_Model;
using model::Phase_Pattern_Record;
using model::Phase_Record;

namespace {

constexpr const char* Separator =
    "#=============================================================================";

// The text of a value with its uncertainty, without surrounding blanks.  A
// value that is not a number is unknown ("?"); an uncertainty that is not a
// finite number (a failed refinement) gives the value alone.
std::string vs(float value, float sigma, std::size_t room = 30) {
  // Infinity counts as unknown just as NaN does. Callers pass a sigma of 0 for a quantity that is
  // not refined.
  if (!std::isfinite(value)) return "?";
  if (!std::isfinite(sigma)) sigma = 0.0f;
  return std::string(Trim(orbelin::text::Value_Sigma_Text(value, sigma, room)));
}

// Only lengthens: a string already n long or longer comes back whole. For keyed this means that
// the key must be shorter than the width, or no blank would separate it from its value and the CIF
// item would be broken.
std::string pad(std::string_view s, std::size_t n) {
  std::string t(s);
  if (t.size() < n) t.resize(n, ' ');
  return t;
}

// "key   value" with the key padded to `width`.
std::string keyed(std::string_view key, std::string_view value, std::size_t width) {
  return pad(key, width) + std::string(value);
}

// Carries the run, the output stream and the chosen pattern through the sections of one file. It
// holds references, so all of them must outlive it, and pat must be the record of pattern p. The
// methods that take k accept 0 for "no phase": they then write the form without touching a phase
// record. Sections are written strictly in sequence, and several methods finish a heading or loop
// that the method before them began.
struct Writer {
  Run_Context& rc;
  std::ostream& out;
  int p;  // the pattern whose values the file shows
  const PCR_Model& m;
  const Pattern_Record& pat;
  // Chooses between the powder and the single-crystal items in the crystal data, experimental and
  // refinement sections; set once by Write_Structure_CIF.
  bool powder;
  // Indexed by species number from 1, and kept for the whole file: a species is described in the
  // first phase block that has it and skipped in the later ones.
  std::array<bool, model::N_SPE + 1> listed{};

  // The default argument gives a line holding one blank, which serves as the empty line of the
  // form.
  void line(std::string_view s = " ") { out << s << '\n'; }
  void lines(std::initializer_list<const char*> l) {
    for (const char* s : l) line(s);
  }
  // A CIF text value is opened and closed by a semicolon in the first column, so these two lines
  // must not be indented.
  void text_field(const char* key) {
    line(key);
    lines({"; ?", ";"});
  }
  // Takes the number of a refined parameter. A slot that is not refined has number 0, which
  // callers must test before asking for a value or an uncertainty.
  float valx(int n) const { return rc.Arrays.VALX(n); }
  float svalx(int n) const { return rc.Arrays.SVALX(n); }

  void global_block();
  void journal_and_submission();
  void authors_and_text();
  void phase_block(int k, const std::string& block_name);
  void atom_types(int k);
  void crystal_data(int k);
  void cell_lines(int k);
  void experimental(int k);
  void radiation(int k);
  void powder_measurement();
  void refinement(int k);
  void powder_refinement(int k);
  void crystal_refinement(int k);
  std::string weighting_details() const;
  void atom_sites(int k);
  float Ueq_Sigma(const model::Atom_Record& a, const orbelin::crystal::Cell_Type& cell) const;
  void geometry();
  void closing();
};

// The header of the file, the journal's office items, the submission
// details and the definitions of the non-standard items.
void Writer::journal_and_submission() {
  // The last string written here is the key _publ_section_title, left without a value:
  // global_block must write the title right after it. The non-standard items defined in the loop
  // near the end are those powder_refinement writes, so a name changed in one place has to change
  // in the other.
  line("##############################################################################");
  // This line and the template line after it are what the file-writing Write_Structure_CIF looks
  // for to recognise a CIF of an earlier run. Changing their wording or spacing here without
  // changing the two tests there would make the engine fail to recognise its own output.
  line("###      Quorvane-generated CIF output file  (version: " + orbelin::text::Release_Date() +
       ")           ###");
  lines({
         "###      Template of CIF submission form for structure report              ###",
         "##############################################################################",
         " ",
         "# This file has been generated using Quorvane taking one example of ",
         "# structure report provided by Acta Cryst. It is given as a 'template' with ",
         "# filled structural items. Many other items are left unfilled and it is the  ",
         "# responsibility of the user to properly fill or suppress them. In principle ",
         "# all question marks '?' should be replaced by the appropriate text or ",
         "# numerical value depending on the kind of CIF item. ",
         "# See the document: cif_core.dic (URL: https://www.iucr.org/resources/cif) for details. ",
         " ",
         "# Please notify any error or suggestion to: ",
         "#           the Quorvane maintainers (issue tracker of the Quorvane project)",
         "# Improvements will be progressively added as needed.",
         " ",
         Separator,
         " data_global",
         Separator,
         " ",
         "# PROCESSING SUMMARY (IUCr Office Use Only)",
         " ",
         "_journal_data_validation_number      ?",
         " ",
         "_journal_date_recd_electronic        ?",
         "_journal_date_to_coeditor            ?",
         "_journal_date_from_coeditor          ?",
         "_journal_date_accepted               ?",
         "_journal_date_printers_first         ?",
         "_journal_date_printers_final         ?",
         "_journal_date_proofs_out             ?",
         "_journal_date_proofs_in              ?",
         "_journal_coeditor_name               ?",
         "_journal_coeditor_code               ?",
         "_journal_coeditor_notes",
         "; ?",
         ";",
         "_journal_techeditor_code             ?",
         "_journal_techeditor_notes",
         "; ?",
         ";",
         "_journal_coden_ASTM                  ?",
         "_journal_name_full                   ?",
         "_journal_year                        ?",
         "_journal_volume                      ?",
         "_journal_issue                       ?",
         "_journal_page_first                  ?",
         "_journal_page_last                   ?",
         "_journal_paper_category              ?",
         "_journal_suppl_publ_number           ?",
         "_journal_suppl_publ_pages            ?",
         " ",
         Separator,
         " ",
         "# 1. SUBMISSION DETAILS",
         " ",
         "_publ_contact_author_name            ?  # Name of author for correspondence",
         "_publ_contact_author_address            # Address of author for correspondence",
         "; ?",
         ";",
         "_publ_contact_author_email           ?",
         "_publ_contact_author_fax             ?",
         "_publ_contact_author_phone           ?",
         " ",
         "_publ_contact_letter",
         "; ?",
         ";",
         " ",
         "_publ_requested_journal              ?",
         "_publ_requested_coeditor_name        ?",
         "_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO",
         " ",
         " ",
         "# Definition of non standard CIF items (Reliability indices used in QUORVANE) ",
         " ",
         "loop_ ",
         "_publ_manuscript_incl_extra_item",
         "_publ_manuscript_incl_extra_info",
         "_publ_manuscript_incl_extra_defn",
         "#      Name                               Explanation                 Standard?",
         "#     ------                              -----------                 ---------",
         " '_pd_proc_ls_prof_cR_factor'    'Prof. R-factor CORRECTED for background'   no",
         " '_pd_proc_ls_prof_cwR_factor'   'wProf.R-factor CORRECTED for background'   no",
         " '_pd_proc_ls_prof_cwR_expected' 'wProf.Expected CORRECTED for background'   no",
         " '_pd_proc_ls_prof_chi2'         'Chi-square for all considered points'      no",
         " '_pd_proc_ls_prof_echi2'        'Chi-2 for points with Bragg contribution'  no",
         Separator,
         " ",
         "# 3. TITLE AND AUTHOR LIST",
         " ",
         "_publ_section_title"});
}

// The authors' loop and the text sections, to the data_? line of the
// structures.
void Writer::authors_and_text() {
  // The first semicolon closes the title text that global_block opened, so nothing may be written
  // between the two.
  lines({";",
         "_publ_section_title_footnote",
         ";",
         ";",
         " ",
         "# The loop structure below should contain the names and addresses of all ",
         "# authors, in the required order of publication. Repeat as necessary.",
         " ",
         "loop_",
         "    _publ_author_name",
         "    _publ_author_footnote",
         "    _publ_author_address",
         "?                                   #<--'Last name, first name' ",
         "; ?",
         ";",
         "; ?",
         ";",
         " ",
         Separator,
         " ",
         "# 4. TEXT",
         " ",
         "_publ_section_synopsis",
         ";  ?",
         ";",
         "_publ_section_abstract",
         "; ?",
         ";          ",
         "_publ_section_comment",
         "; ?",
         ";",
         "_publ_section_exptl_prep      # Details of the preparation of the sample(s)",
         "                              # should be given here. ",
         "; ?",
         ";",
         "_publ_section_exptl_refinement",
         "; ?",
         ";",
         "_publ_section_references",
         "; ?",
         ";",
         "_publ_section_figure_captions",
         "; ?",
         ";",
         "_publ_section_acknowledgements",
         "; ?",
         ";",
         " ",
         Separator,
         " ",
         Separator,
         "# If more than one structure is reported, the remaining sections should be ",
         "# completed per structure. For each data set, replace the '?' in the",
         "# data_? line below by a unique identifier."});
}

// The three parts form one continuous piece of CIF: the key of the title, the title as an opened
// text field, and the semicolon that closes it at the start of authors_and_text.
void Writer::global_block() {
  journal_and_submission();
  // The title: whole with one pattern, from its fifth character when it
  // begins with "COMM" or when the run has several patterns.
  std::string title(Trim_Right(m.Title));
  // The length test keeps substr from throwing on a title shorter than four characters, possible
  // when the run has several patterns. "COMM Quartz" becomes " Quartz", with its leading blank
  // kept, and a bare "COMM" gives an empty title.
  if (m.NPATT != 1 || title.rfind("COMM", 0) == 0) title = title.size() > 4 ? title.substr(4) : "";
  line("; '" + std::string(Trim_Right(title)) + "'");
  authors_and_text();
}

// Writes one data block, sections 5 to 10. The order of the calls is fixed by the text: atom_types
// completes the loop opened just before it, experimental ends with the heading of section 8 that
// refinement fills, and refinement ends with the heading of section 9 that atom_sites fills. With
// k = 0 the block is the blank form.
void Writer::phase_block(int k, const std::string& block_name) {
  line(" ");
  line("data_" + block_name);
  lines({" ", Separator, " ", "# 5. CHEMICAL DATA", " "});
  text_field("_chemical_name_systematic");
  lines({"_chemical_name_common             ?",
         "_chemical_formula_moiety          ?",
         "_chemical_formula_structural      ?",
         "_chemical_formula_analytical      ?",
         "_chemical_formula_iupac           ?",
         "_chemical_formula_sum             ?",
         "_chemical_formula_weight          ?",
         "_chemical_melting_point           ?",
         "_chemical_compound_source         ?       # for minerals and ",
         "                                          # natural products",
         " ",
         "loop_",
         "    _atom_type_symbol               "});
  atom_types(k);
  lines({" ", Separator});
  crystal_data(k);
  experimental(k);
  refinement(k);
  atom_sites(k);
  geometry();
}

// Continues the loop whose first column, the symbol, phase_block has already written: first the
// remaining column names, then one row for each species of the phase not yet listed in the file.
void Writer::atom_types(int k) {
  const int jtyp = k >= 1 ? m.phase_pattern(k, p).Jtyp : 0;
  // Jtyp 0, 2 and 4 take the form-factor columns and the others the scattering-length column.
  // Without a phase Jtyp counts as 0, so the blank form shows the X-ray columns.
  const bool xray = jtyp == 0 || jtyp == 2 || jtyp == 4;
  if (xray) {
    lines({"    _atom_type_scat_Cromer_Mann_a1 ", "    _atom_type_scat_Cromer_Mann_b1 ",
           "    _atom_type_scat_Cromer_Mann_a2 ", "    _atom_type_scat_Cromer_Mann_b2 ",
           "    _atom_type_scat_Cromer_Mann_a3 ", "    _atom_type_scat_Cromer_Mann_b3 ",
           "    _atom_type_scat_Cromer_Mann_a4 ", "    _atom_type_scat_Cromer_Mann_b4 ",
           "    _atom_type_scat_Cromer_Mann_c ", "    _atom_type_scat_dispersion_real ",
           "    _atom_type_scat_dispersion_imag ", "    _atom_type_scat_source          "});
  } else {
    lines({"    _atom_type_scat_length_neutron      ", "    _atom_type_scat_source          "});
  }
  // Counts the species written, not the atoms. The row of unknowns used when it stays 0 must have
  // one "?" per column: 13 for the X-ray heading (symbol, nine coefficients, two dispersion terms,
  // source) and 3 for the neutron one.
  int rows = 0;
  if (k >= 1) {
    // Atoms are numbered from 1 through all phases. If the phases before k hold 5 atoms, this one
    // starts at atom 6, whose species entry is at index 5 of the zero-based list.
    const int first = m.atoms_before(k) + 1;
    for (int i = first; i < first + m.phase(k).Nat; ++i) {
      const auto I = static_cast<std::size_t>(i - 1);
      // An atom beyond the end of the species list gets 0, which the next test drops together with
      // numbers outside 1..N_SPE, before they can index listed or Species.
      const int s = I < pat.Atom_Species.size() ? pat.Atom_Species[I][0] : 0;
      if (s < 1 || s > model::N_SPE || listed[static_cast<std::size_t>(s)]) continue;
      listed[static_cast<std::size_t>(s)] = true;
      ++rows;
      const model::Species_Record& sp = pat.Species[static_cast<std::size_t>(s - 1)];
      std::string name = pad(sp.Name.substr(0, std::min<std::size_t>(sp.Name.size(), 4)), 4);
      if (xray) {
        // One loop row is spread over three lines: symbol with six coefficients, three
        // coefficients with the two dispersion terms, and the source. CIF separates loop values by
        // any white space, so the line breaks do not matter, but the order of the values must
        // follow the column names.
        std::string r1 = name, r2 = "    ";
        for (int c = 0; c < 6; ++c) r1 += Write_F(sp.Coef[static_cast<std::size_t>(c)], 10, 5);
        for (int c = 6; c < 9; ++c) r2 += Write_F(sp.Coef[static_cast<std::size_t>(c)], 10, 5);
        r2 += Write_F(sp.Dfp, 10, 5) + Write_F(sp.Dfpp, 10, 5);
        line(r1);
        line(r2);
        line(" International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
      } else {
        // For neutrons Dfp supplies the scattering-length column; Coef and Dfpp are not written.
        line(name + Write_F(sp.Dfp, 10, 5) + " V.F._Sears_Neutron_News_3_26_(1992)");
      }
    }
  }
  // A loop needs at least one row: species all listed by earlier phases
  // leave a row of unknowns.
  if (rows == 0) line(xray ? "? ? ? ? ? ? ? ? ? ? ? ? ?" : "? ? ?");
}

// Writes the symmetry, the cell and the specimen or crystal items. Only the symmetry and the cell
// come from the model; the rest is the form for the user to fill.
void Writer::crystal_data(int k) {
  line(" ");
  line(powder ? "# 6. POWDER SPECIMEN AND CRYSTAL DATA" : "# 6. CRYSTAL DATA");
  line(" ");
  const orbelin::symmetry::Spg_Record* spg = k >= 1 ? &m.phase(k).Spg : nullptr;
  // A blank symbol would leave an item without a usable value, so it is turned into "?".
  auto or_unknown = [](const std::string& s) {
    const std::string t(Trim_Right(s));
    return t.empty() ? std::string("?") : t;
  };
  line("_symmetry_cell_setting                " + (spg ? or_unknown(spg->Crystal_System) : "?"));
  line("_symmetry_space_group_name_H-M       '" + (spg ? or_unknown(spg->HM_Symbol) : "?") + "'");
  line("_symmetry_space_group_name_Hall      '" + (spg ? or_unknown(spg->Hall_Symbol) : "?") + "'");
  line(" ");
  line("loop_");
  line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  int rows = 0;
  if (spg != nullptr) {
    // Limited to the operator texts that exist, so a multiplicity larger than the list cannot read
    // past its end.
    const int mult = std::min<int>(spg->Multiplicity, static_cast<int>(spg->Sym_Op_Text.size()));
    for (int s = 0; s < mult; ++s, ++rows)
      line("'" + std::string(Trim(spg->Sym_Op_Text[static_cast<std::size_t>(s)])) + "'");
  }
  // A loop without rows is not valid CIF; this happens without a phase or when the group has no
  // operator texts.
  if (rows == 0) line(" ?");
  line(" ");
  cell_lines(k);
  text_field("_cell_special_details");
  if (!powder) {
    lines({"_cell_measurement_reflns_used        ?", "_cell_measurement_theta_min          ?",
           "_cell_measurement_theta_max          ?", " ", "_exptl_crystal_description           ?",
           "_exptl_crystal_colour                ?", "_exptl_crystal_size_max              ?",
           "_exptl_crystal_size_mid              ?", "_exptl_crystal_size_min              ?",
           "_exptl_crystal_size_rad              ?", "_exptl_crystal_density_diffrn        ?",
           "_exptl_crystal_density_meas          ?", "_exptl_crystal_density_method        ?",
           "_exptl_crystal_F_000                 ?"});
  } else {
    lines({"# The next three fields give the specimen dimensions in mm.  The equatorial",
           "# plane contains the incident and diffracted beam.",
           " ",
           "_pd_spec_size_axial               ?       # perpendicular to ",
           "                                          # equatorial plane",
           "_pd_spec_size_equat               ?       # parallel to ",
           "                                          # scattering vector",
           "                                          # in transmission",
           "_pd_spec_size_thick               ?       # parallel to ",
           "                                          # scattering vector",
           "                                          # in reflection",
           " ",
           "# The next five fields are character fields that describe the specimen.",
           " ",
           "_pd_spec_mounting                         # This field should be",
           "                                          # used to give details of the ",
           "                                          # container.",
           "; ?",
           ";",
           "_pd_spec_mount_mode               ?       # options are 'reflection'",
           "                                          # or 'transmission'",
           "_pd_spec_shape                    ?       # options are 'cylinder' ",
           "                                          # 'flat_sheet' or 'irregular'",
           "_pd_char_particle_morphology      ?",
           "_pd_char_colour                   ?       # use ICDD colour descriptions",
           " ",
           "# The following three fields describe the preparation of the specimen.",
           "# The cooling rate is in K/min.  The pressure at which the sample was ",
           "# prepared is in kPa.  The temperature of preparation is in K.        ",
           " ",
           "_pd_prep_cool_rate                ?",
           "_pd_prep_pressure                 ?",
           "_pd_prep_temperature              ?"});
  }
  lines({" ",
         "# The next four fields are normally only needed for transmission experiments.",
         " ",
         "_exptl_absorpt_coefficient_mu        ?",
         "_exptl_absorpt_correction_type       ?",
         "_exptl_absorpt_process_details       ?",
         "_exptl_absorpt_correction_T_min      ?",
         "_exptl_absorpt_correction_T_max      ?",
         " ",
         Separator,
         " ",
         "# 7. EXPERIMENTAL DATA",
         " "});
  text_field("_exptl_special_details");
}

}  // namespace

// Gives the cell of phase k in pattern p and its uncertainties, lengths first and angles after.
// The outputs are filled in every case: when no cell slot is refined, or when the covariance
// cannot be had, the caller gets the stored cell with uncertainties of zero.
void Phase_Cell_With_Sigma(Run_Context& rc, int k, int p, std::array<float, 6>& cell,
                           std::array<float, 6>& sigma) {
  const Phase_Pattern_Record& pp = rc.Model.phase_pattern(k, p);
  // The refined parameters of a cell are its metric coefficients: the
  // cell and its uncertainties come from their covariance.
  cell = pp.Phase_Cell;
  sigma = {};
  bool refined = false;
  // The six cell slots are consecutive from Cell_A; one refined coefficient is enough, since a
  // single metric coefficient can move several cell constants.
  for (int s = 0; s < 6; ++s) refined = refined || pp.slot(model::Phase_Slot::Cell_A + s).number != 0;
  if (!refined) return;
  profile::Cell_Covariance cov{};
  std::array<float, 6> c{};
  // The cell is replaced only on success, so values and uncertainties always come from the same
  // calculation.
  if (profile::Covariance_Sigma(rc, p, cov, c, k)) {
    cell = c;
    // The diagonal element is used as the uncertainty itself; no square root is taken here.
    for (std::size_t i = 0; i < 6; ++i) sigma[i] = cov[i][i];
  }
}

namespace {

// Writes the six cell constants and the volume. The constants go through Phase_Cell_With_Sigma,
// while the volume and its variance are stored results of the phase in the pattern.
void Writer::cell_lines(int k) {
  static constexpr const char* keys[] = {"_cell_length_a",   "_cell_length_b",  "_cell_length_c",
                                         "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::array<std::string, 6> text;
  std::string volume = "?";
  if (k >= 1) {
    const Phase_Pattern_Record& pp = m.phase_pattern(k, p);
    std::array<float, 6> cell{}, sigma{};
    Phase_Cell_With_Sigma(rc, k, p, cell, sigma);
    const int laue = m.phase(k).Laue;
    const bool hexagonal = laue >= 8 && laue <= 12;
    // For Laue 8 to 12 the angles are written with an uncertainty of zero, whatever the covariance
    // gives: they are fixed by the symmetry and not refined.
    for (std::size_t i = 0; i < 6; ++i) text[i] = vs(cell[i], hexagonal && i >= 3 ? 0.0f : sigma[i]);
    // Copying the text makes b agree with a in its last digit and in its uncertainty, where
    // rounding two separately derived numbers might not.
    if (hexagonal) text[1] = text[0];
    // The volume of the last cycle's results; before any, that of the cell.
    const float v = pp.Cell_Volume > 0.0f ? pp.Cell_Volume : m.phase(k).Cell.Volume;
    // Cell_Volume_Var is a variance, hence the root: 0.04 gives an uncertainty of 0.2. A variance
    // of zero or less counts as no uncertainty.
    volume = vs(v, pp.Cell_Volume_Var > 0.0f ? std::sqrt(pp.Cell_Volume_Var) : 0.0f, 132);
  } else {
    // The volume already holds "?" from its initial value.
    text.fill("?");
  }
  for (std::size_t i = 0; i < 6; ++i) line(keyed(keys[i], text[i], 37));
  line(keyed("_cell_volume", volume, 37));
  line(keyed("_cell_formula_units_Z", "?", 37));
  line(keyed("_cell_measurement_temperature", "?", 37));
}

// Writes section 7 from the instrument to the measurement items, and also the heading of section
// 8, so that refinement must be the next call. The wavelength and source lines depend on the phase
// through radiation.
void Writer::experimental(int k) {
  if (powder) {
    lines({" ",
           "# The following item is used to identify the equipment used to record ",
           "# the powder pattern when the diffractogram was measured at a laboratory ",
           "# other than the authors' home institution, e.g. when neutron or synchrotron",
           "# radiation is used.",
           " ",
           "_pd_instr_location",
           "; ?",
           ";",
           "_pd_calibration_special_details           # description of the method used",
           "                                          # to calibrate the instrument",
           "; ?",
           ";"});
  }
  line(" ");
  line("_diffrn_ambient_temperature          ?");
  radiation(k);
  lines({" ",
         "_diffrn_radiation_monochromator      ?",
         "_diffrn_measurement_device_type      ?",
         "_diffrn_measurement_method           ?",
         "_diffrn_detector_area_resol_mean     ? # Not in version 2.0.1",
         "_diffrn_detector                     ?",
         "_diffrn_detector_type                ? # make or model of detector"});
  if (powder) {
    powder_measurement();
  } else {
    lines({" ",
           "_diffrn_reflns_number                ?",
           "_diffrn_reflns_av_R_equivalents      ?",
           "_diffrn_reflns_av_sigmaI/netI        ?",
           "_diffrn_reflns_theta_min             ?",
           "_diffrn_reflns_theta_max             ?",
           "_diffrn_reflns_theta_full            ?   # Not in version 2.0.1",
           "_diffrn_measured_fraction_theta_max  ?   # Not in version 2.0.1",
           "_diffrn_measured_fraction_theta_full ?   # Not in version 2.0.1",
           "_diffrn_reflns_limit_h_min           ?",
           "_diffrn_reflns_limit_h_max           ?",
           "_diffrn_reflns_limit_k_min           ?",
           "_diffrn_reflns_limit_k_max           ?",
           "_diffrn_reflns_limit_l_min           ?",
           "_diffrn_reflns_limit_l_max           ?",
           "_diffrn_reflns_reduction_process     ?",
           " ",
           "_diffrn_standards_number             ?",
           "_diffrn_standards_interval_count     ?",
           "_diffrn_standards_interval_time      ?",
           "_diffrn_standards_decay_%            ?",
           "loop_",
           "    _diffrn_standard_refln_index_h",
           "    _diffrn_standard_refln_index_k",
           "    _diffrn_standard_refln_index_l",
           "?   ?   ?"});
  }
  lines({" ", Separator, " ", "# 8. REFINEMENT DATA", " "});
  text_field("_refine_special_details");
}

// Describes the source by Jtyp: 0 and 2 are X-rays, 4 electrons, and the rest neutrons, which Uni
// divides into time of flight and constant wavelength. Without a phase Jtyp counts as 0, giving
// the X-ray text.
void Writer::radiation(int k) {
  const int jtyp = k >= 1 ? m.phase_pattern(k, p).Jtyp : 0;
  // Integrated intensities carry the wavelength they were measured at in
  // their file's header, which the run takes for them (the pattern's own
  // is then the default of a pattern line the control file does not give).
  const Phase_Pattern_Record* pp = k >= 1 ? &m.phase_pattern(k, p) : nullptr;
  // The wavelength of the file is taken only when it is positive. The null test must come first,
  // because the conditions after it read the phase record.
  const bool from_file = pp != nullptr && pat.Int && pp->Int_Lambda > 0.0f &&
                         (std::abs(pp->Irf) == model::irf::Integrated || m.Cry == model::cry::Single_Crystal_Calculation);
  // Built once for the synchrotron, electron and constant-wavelength neutron branches. The other
  // X-ray branch and the time-of-flight branch do not write it.
  const std::string wavelength =
      "_diffrn_radiation_wavelength      " + Write_F(from_file ? pp->Int_Lambda : pat.Lambda1, 12, 5);
  if (jtyp == 0 || jtyp == 2) {
    if (pat.Ilo == model::ilo::Synchrotron) {
      // The beam-line is a comment after an unknown value (an opening quote
      // before the comment would leave the text unclosed).
      line("_diffrn_source          'Synchrotron' ");
      line("_diffrn_radiation_type  ?  # Put here the name of the beam-line and site ");
      line(wavelength);
    } else {
      lines({"_diffrn_source              ? # Put here: 'rotating-anode X-ray tube' or similar ",
             "_diffrn_radiation_type     'X-ray' ",
             "_diffrn_source_target       ? # Put here the chemical symbol of the anode"});
    }
  } else if (jtyp == 4) {
    lines({"_diffrn_source                   'Electron Microscope' ", "_diffrn_radiation_type           'Electrons' "});
    line(wavelength);
    line("_diffrn_source_type  ?  # Put here the type of electron microscope and site");
  } else if (pat.Uni == model::uni::Time_Of_Flight) {
    lines({"_diffrn_source           'spallation source'",
           "_diffrn_source_target     ?  # Put here the type of target ",
           "_diffrn_radiation_type   'TOF Neutron Diffraction' ",
           "_diffrn_source_type       ?  # Put here the diffractometer and site "});
  } else {
    lines({"_diffrn_source           'nuclear reactor' ",
           "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' "});
    line(wavelength);
    line("_diffrn_source_type      ?  # Put here the diffractometer and site");
  }
}

void Writer::powder_measurement() {
  // The numbers come right-justified in fixed fields and are trimmed so that the values line up on
  // the left: 50 points in a field of six is "    50", written as "50" from column 35.
  auto value = [&](const char* key, const std::string& field) {
    line(keyed(key, Trim(field), 34));
  };
  lines({"_pd_meas_scan_method      ?   # options are 'step', 'cont',",
         "                              # 'tof', 'fixed' or",
         "                              # 'disp' (= dispersive)",
         "_pd_meas_special_details",
         ";  ?",
         ";",
         " ",
         "#  The following four items give details of the measured (not processed)",
         "#  powder pattern.  Angles are in degrees.",
         " "});
  value("_pd_meas_number_of_points", Write_I(pat.NPTS, 6));
  value("_pd_meas_2theta_range_min", Write_F(pat.Thmin, 12, 5));
  value("_pd_meas_2theta_range_max", Write_F(pat.Thmax, 12, 5));
  value("_pd_meas_2theta_range_inc", Write_F(pat.Step, 12, 6));
  if (pat.Uni == model::uni::Time_Of_Flight) {
    lines({" ", "# The following three items are used for time-of-flight measurements only.", " "});
    value("_pd_instr_dist_src/spec", "?");
    value("_pd_instr_dist_spec/detc", "?");
    // A bank angle of 2 or less is taken as not given, and the pattern's TOF_2Theta value is used:
    // 90 is written as it stands, while 0 falls back to the slot.
    const float bank = pat.Bank_Angle > 2.0f ? pat.Bank_Angle : pat.slot(model::Pattern_Slot::TOF_2Theta).value;
    value("_pd_meas_2theta_fixed", Write_F(bank, 10, 4));
  }
}

// Fills the section whose heading experimental wrote, and ends with the heading of section 9, so
// atom_sites has to follow directly.
void Writer::refinement(int k) {
  if (powder)
    powder_refinement(k);
  else
    crystal_refinement(k);
  lines({" ", "# The following items are used to identify the programs used.", " ",
         "_computing_data_collection           ?"});
  // The data reduction is the user's: the engine refines intensities that
  // any program may have reduced.
  if (!powder) lines({"_computing_cell_refinement           ?", "_computing_data_reduction            ?"});
  lines({"_computing_structure_solution        ?",
         "_computing_structure_refinement      QUORVANE",
         "_computing_molecular_graphics        ?",
         "_computing_publication_material      ?",
         " ",
         Separator,
         " ",
         "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS",
         " "});
}

// The weights of the least squares on F^2 of the pattern, as a CIF gives
// them (Fo^2 the observed, Fc^2 the calculated intensity).
std::string Writer::weighting_details() const {
  // Four decimals throughout; a coefficient smaller than 0.00005 in size therefore reads 0.0000 in
  // the text.
  auto num = [](double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.4f", v);
    return std::string(t);
  };
  switch (pat.Iwg) {
    case model::iwg::Maximum_Likelihood:
      return "'w=1/<\\s^2^(Fo^2^)>, the mean variance of the observations'";
    case model::iwg::Unit:
      return "'w=1/[\\s^2^(Fo^2^)+(0.1000P)^2^] where P=(Fo^2^+2Fc^2^)/3'";
    case model::iwg::Weight_File: {
      // Without weight coefficients the scheme cannot be described, and the bare "?" is the CIF
      // mark for an unknown value; it must not be put in quotes.
      const float* w = rc.Arrays.WGHT.allocated ? rc.Arrays.WGHT(p).Values : nullptr;
      if (w == nullptr) return "?";
      const double a = w[0], b = w[1], c = w[2], d = w[3], e = w[4], f = w[5];
      // With a = 0.05, b = 1.2, c = d = e = 0 and f = 1/3 the text is
      // w=1/[\s^2^(Fo^2^)+(0.0500P)^2^+1.2000P] where P=(Fo^2^+2Fc^2^)/3. A c above 0.0001 puts
      // exp[...] in the numerator, one below -0.0001 puts {1-exp[...]}, and values between count
      // as zero and give 1.
      std::string text = "'w=" + std::string(c > 1.0e-4    ? "exp[" + num(c) + "(sin\\q/\\l)^2^]"
                                            : c < -1.0e-4 ? "{1-exp[" + num(c) + "(sin\\q/\\l)^2^]}"
                                                          : "1") +
                         "/[\\s^2^(Fo^2^)+(" + num(a) + "P)^2^+" + num(b) + "P";
      // The d and e terms are left out when exactly zero, whereas the a and b terms are always
      // shown.
      if (d != 0.0) text += "+" + num(d);
      if (e != 0.0) text += "+" + num(e) + "sin\\q/\\l";
      // f is stored as a float, so the usual third is recognised within a tolerance instead of by
      // equality. Another value is spelled out: f = 0.4 gives P=0.4000Fo^2^+0.6000Fc^2^.
      return text + "] where P=" + (std::fabs(f - 1.0 / 3.0) < 1.0e-5 ? std::string("(Fo^2^+2Fc^2^)/3")
                                                                      : num(f) + "Fo^2^+" + num(1.0 - f) + "Fc^2^") +
             "'";
    }
    // Schemes without a case of their own are described by the plain inverse variance.
    default:
      return "'w=1/\\s^2^(Fo^2^)'";
  }
}

// The single-crystal refinement items: the agreement factors of the last
// agreement of the phase (RF over the fitted observations and over every
// observation, RF2w, the goodness of fit, the root of Chi2(Intens)) when
// the run refined integrated intensities of F^2 (or F) of the pattern, with
// profiles (Cry 0) or alone (Cry 1); "?" otherwise (a calculation, a
// search, flipping ratios, powder data).
void Writer::crystal_refinement(int k) {
  const Phase_Pattern_Record* pp = k >= 1 ? &m.phase_pattern(k, p) : nullptr;
  const bool refined = m.Cry == model::cry::Refinement || m.Cry == model::cry::Integrated;
  // The test on pp stands first, so the conditions that read the phase record are skipped when
  // there is no phase.
  const bool known = pp != nullptr && refined && pat.Int && pp->Contribution != 0 &&
                     std::abs(pp->Irf) == model::irf::Integrated && pp->Itypdata != 2 && pp->iPow == 0 &&
                     pat.Uni != model::uni::Laue;
  // A null pointer is the single sign that the statistics do not apply; item turns it into "?" for
  // all the values it writes.
  const model::Intensity_Statistics* st = known ? &pp->Int_Stats : nullptr;
  // The value is worked out before the call, even when "?" will be written. That is why arguments
  // that read the statistics test st themselves; an unguarded st-> would dereference null in the
  // unknown case.
  auto item = [&](const char* key, const std::string& value, const char* note = "") {
    line(pad(key, 37) + (st ? value : std::string("?")) + note);
  };
  auto fixed = [](double v, int decimals) {
    char t[32];
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
    return std::string(t);
  };
  constexpr const char* not_in_2 = "   # Not in version 2.0.1";
  // Read here with its own null test, because the text of the threshold is built even when no
  // phase is given.
  const float rmub = pp ? pp->Rmub : 0.0f;
  line(" ");
  // The total counts all observations, the next item only those in Nobserv, which also serves as
  // the number of reflections used in the refinement further down.
  item("_reflns_number_total", st ? std::to_string(st->Observed_All) : "");
  item("_reflns_number_gt", st ? std::to_string(st->Nobserv) : "", "  # Not in version 2.0.1");
  item("_reflns_threshold_expression", "'F^2^>=" + fixed(rmub, 1) + "\\s(F^2^)'", "  # Not in version 2.0.1");
  line(" ");
  item("_refine_ls_structure_factor_coef", "Fsqd");
  lines({"_refine_ls_matrix_type               ?", "_refine_ls_R_I_factor                ?",
         "_refine_ls_R_Fsqd_factor             ?"});
  // The statistics hold percentages and CIF wants fractions: an RF of 4.32 is written as 0.0432.
  item("_refine_ls_R_factor_all", st ? fixed(st->RF_All / 100.0, 4) : "");
  item("_refine_ls_R_factor_gt", st ? fixed(st->RF / 100.0, 4) : "", not_in_2);
  line("_refine_ls_wR_factor_all             ?");
  item("_refine_ls_wR_factor_ref", st ? fixed(st->RF2w / 100.0, 4) : "", not_in_2);
  line("_refine_ls_goodness_of_fit_all       ?");
  // The goodness of fit is the root of Chi2: 1.44 gives 1.200. A negative Chi2 is raised to zero
  // first, as its root would be NaN.
  item("_refine_ls_goodness_of_fit_ref", st ? fixed(std::sqrt(std::max(st->Chi2, 0.0f)), 3) : "", not_in_2);
  lines({"_refine_ls_restrained_S_all          ?", "_refine_ls_restrained_S_obs          ?"});
  item("_refine_ls_number_reflns", st ? std::to_string(st->Nobserv) : "");
  // The number of parameters of the whole run, so the blocks of several phases show the same
  // figure; the restraints after it are those of phase k alone.
  item("_refine_ls_number_parameters", std::to_string(m.NPARAM));
  item("_refine_ls_number_restraints",
       k >= 1 ? std::to_string(m.phase(k).Distances.size() + m.phase(k).Angles.size()) : "");
  lines({"_refine_ls_number_constraints        ?", "_refine_ls_hydrogen_treatment        ?"});
  item("_refine_ls_weighting_scheme", "calc");
  // Skipped when the statistics are unknown, since the scheme would not be shown.
  item("_refine_ls_weighting_details", st ? weighting_details() : "");
  // The agreement factors of Iwg 2 take (0.2P)^2 where the least squares
  // take (0.1P)^2.
  if (st && pat.Iwg == model::iwg::Unit)
    line("# wR and S above are formed with (0.2000P)^2 in place of the weights' (0.1000P)^2");
  lines({"_refine_ls_shift/su_max              ?   # Not in version 2.0.1",
         "_refine_ls_shift/su_mean             ?   # Not in version 2.0.1",
         "_refine_diff_density_max             ?",
         "_refine_diff_density_min             ?",
         "_refine_ls_extinction_method         ?",
         "_refine_ls_extinction_coef           ?",
         "_refine_ls_abs_structure_details     ?",
         "_refine_ls_abs_structure_Flack       ?",
         "_refine_ls_abs_structure_Rogers      ?"});
}

// Writes the profile agreement of the pattern, then the few items that belong to phase k. The
// profile factors therefore repeat unchanged from block to block, while R_I, the reflection count
// and the restraints differ by phase.
void Writer::powder_refinement(int k) {
  // Agreement results live in the run's state and are looked up by pattern. The member all covers
  // the whole set of points used; bragg gives the Chi2 for points with a Bragg contribution.
  const refine::Pattern_Agreement& a = rc.State<refine::Agreement_State>().of(p);
  // The keys passed to these two helpers carry their own trailing blanks, and the number is
  // right-justified in twelve columns after them.
  auto f12 = [&](const char* key, float v) { line(std::string(key) + Write_F(v, 12, 4)); };
  auto i12 = [&](const char* key, long long v) { line(std::string(key) + Write_I(v, 12)); };
  lines({" ",
         "# Use the next field to give any special details about the fitting of the",
         "# powder pattern.",
         " "});
  text_field("_pd_proc_ls_special_details");
  lines({" ",
         "# The next three items are given as text.",
         " ",
         "_pd_proc_ls_profile_function      ?",
         "_pd_proc_ls_background_function   ?",
         "_pd_proc_ls_pref_orient_corr",
         "; ?",
         ";",
         " ",
         "#  The following profile R-factors are NOT CORRECTED for background",
         "#  The sum is extended to all non-excluded points.",
         "#  These are the current CIF standard",
         " "});
  f12("_pd_proc_ls_prof_R_factor          ", a.all.Rp);
  f12("_pd_proc_ls_prof_wR_factor         ", a.all.Rwp);
  f12("_pd_proc_ls_prof_wR_expected       ", a.all.Rexp);
  lines({" ",
         "#  The following profile R-factors are CORRECTED for background",
         "#  The sum is extended to all non-excluded points.",
         "#  These items are not in the current CIF standard, but are defined above",
         " "});
  f12("_pd_proc_ls_prof_cR_factor          ", a.all.cRp);
  f12("_pd_proc_ls_prof_cwR_factor         ", a.all.cRwp);
  f12("_pd_proc_ls_prof_cwR_expected       ", a.all.cRexp);
  lines({" ", "#  The following items are not in the CIF standard, but are defined above", " "});
  f12("_pd_proc_ls_prof_chi2           ", a.all.Chi2);
  f12("_pd_proc_ls_prof_echi2          ", a.bragg.Chi2);
  lines({" ", "#  Items related to LS refinement", " "});
  // Without a phase the items below are written as 0 rather than "?".
  const Phase_Pattern_Record* pp = k >= 1 ? &m.phase_pattern(k, p) : nullptr;
  const Phase_Record* ph = k >= 1 ? &m.phase(k) : nullptr;
  f12("_refine_ls_R_I_factor           ", pp ? pp->Current_RBragg : 0.0f);
  i12("_refine_ls_number_reflns          ", pp ? pp->Reflection_Count : 0);
  i12("_refine_ls_number_parameters      ", m.NPARAM);
  i12("_refine_ls_number_restraints      ",
      ph ? static_cast<long long>(ph->Distances.size() + ph->Angles.size()) : 0);
  if (pat.Uni == model::uni::Two_Theta) {
    lines({" ",
           "# The following four items apply to angular dispersive measurements.",
           "# 2theta minimum, maximum and increment (in degrees) are for the ",
           "# intensities used in the refinement.",
           " "});
    // Thmin and Thmax are on the scale of the measured pattern. Taking the zero off gives
    // corrected angles: a start of 10 with a zero of 0.05 is written as 9.95. The step is a
    // difference and needs no correction.
    const float zero = pat.slot(model::Pattern_Slot::Zero).value;
    line("_pd_proc_2theta_range_min          " + Write_F(pat.Thmin - zero, 12, 4));
    line("_pd_proc_2theta_range_max          " + Write_F(pat.Thmax - zero, 12, 4));
    line("_pd_proc_2theta_range_inc          " + Write_F(pat.Step, 12, 6));
    line("_pd_proc_wavelength                " + Write_F(pat.Lambda1, 12, 6));
  }
  lines({" ",
         "_pd_block_diffractogram_id        ?  # The id used for the block containing",
         "                                     # the powder pattern profile (section 11)",
         " ",
         "# Give appropriate details in the next two text fields.",
         " ",
         "_pd_proc_info_excluded_regions    ?",
         "_pd_proc_info_data_reduction      ?"});
}

// Writes one row per atom with position, U, occupancy and type, then a second loop of U tensors if
// an atom has one. Values and parameter numbers come from the atom records, uncertainties from the
// parameter arrays, and the site multiplicities from the set-up state.
void Writer::atom_sites(int k) {
  // Eight columns: the rows below and the row of unknowns must keep this number and order, with
  // the type of displacement before the atom type.
  lines({"loop_",
         "    _atom_site_label",
         "    _atom_site_fract_x",
         "    _atom_site_fract_y",
         "    _atom_site_fract_z",
         "    _atom_site_U_iso_or_equiv",
         "    _atom_site_occupancy",
         "    _atom_site_adp_type              # Not in version 2.0.1",
         "    _atom_site_type_symbol"});
  // The test on k comes first because phase 0 has no record. A phase without atoms gets the row of
  // unknowns too and then passes through the loops below without a turn, as last is first - 1.
  if (k < 1 || m.phase(k).Nat <= 0) {
    line(" ? ? ? ? ? ? ? ?");
  }
  // Leaves before the phase record is needed; the closing note is written here as well, so that
  // the blank form ends like a filled one.
  if (k < 1) {
    lines({" ", "# Note: if the displacement parameters were refined anisotropically",
           "# the U matrices should be given as for single-crystal studies."});
    return;
  }
  const Phase_Record& ph = m.phase(k);
  // 8 pi^2, the factor between B and U: a Biso of 0.79 corresponds to a U of 0.0100.
  constexpr double eight_pi2 = 78.95683520871486;
  const int M = ph.Spg.Multiplicity;
  const int first = m.atoms_before(k) + 1, last = first + ph.Nat - 1;
  // The U tensor and its uncertainties of an anisotropic atom.
  auto u_tensors = [&](const model::Atom_Record& a, orbelin::crystal::Tensor6& u, orbelin::crystal::Tensor6& su) {
    orbelin::crystal::Tensor6 beta{}, sbeta{};
    for (int j = 0; j < 6; ++j) {
      // The six betas are consecutive from Beta11 and keep their order through the conversion. The
      // column names of the anisotropic loop, 11, 22, 33, 12, 13, 23, rely on it.
      beta[static_cast<std::size_t>(j)] = a.P(model::Atom_Column::Beta11 + j);
      const int n = a.slot(model::Atom_Column::Beta11 + j).number;
      // A beta that is not refined has no entry among the uncertainties and counts as exactly
      // known.
      sbeta[static_cast<std::size_t>(j)] = n != 0 ? svalx(n) : 0.0f;
    }
    u = orbelin::crystal::Beta_To_U(beta, ph.Cell);
    su = orbelin::crystal::Beta_To_U(sbeta, ph.Cell);
  };
  // The U tensor of an anisotropic atom's betas.
  auto u_of = [&](const model::Atom_Record& a) {
    // Values only, for the isotropic equivalent; the uncertainty of that quantity needs the
    // correlations of the betas and comes from Ueq_Sigma.
    orbelin::crystal::Tensor6 beta{};
    for (int j = 0; j < 6; ++j) beta[static_cast<std::size_t>(j)] = a.P(model::Atom_Column::Beta11 + j);
    return orbelin::crystal::Beta_To_U(beta, ph.Cell);
  };
  // Site multiplicities and the occupancy scale as the set-up left them (1
  // for occupancies given as fractions of their sites).
  setup::Setup_State& st = setup::Setup_Data(rc);
  auto site_mult = [&](int i) {
    const auto I = static_cast<std::size_t>(i - 1);
    // The set-up list is zero-based over the atoms of all phases. The atom's own multiplicity
    // stands in when the list is too short or its entry is not positive.
    return I < st.Atom_Mult.size() && st.Atom_Mult[I] > 0 ? st.Atom_Mult[I] : m.atom(i).Site_Mult;
  };
  // The length test guards the lookup of the phase in the set-up state. A scale of zero means none
  // was set, and the first-site factor of the phase takes its place; a zero scale would leave no
  // divisor for the occupancies.
  const float first_site = static_cast<std::size_t>(k) <= st.Phases.size() && st.phase(k).Cif_Occupancy_Scale != 0.0f
                               ? st.phase(k).Cif_Occupancy_Scale
                               : ph.First_Site_Factor;
  bool anisotropic = false;
  for (int i = first; i <= last; ++i) {
    const model::Atom_Record& a = m.atom(i);
    std::string row = " " + std::string(Trim_Right(a.Label));
    for (int c = 1; c <= 3; ++c) {
      const model::Param_Slot& coordinate = a.slot(model::Atom_Column::X + (c - 1));
      const int n = coordinate.number;
      // Zero marks a fixed coordinate. For symmetry modes this value is replaced below, because
      // there the amplitudes are refined and not the coordinates.
      float su = n != 0 ? svalx(n) : 0.0f;
      if (ph.Jbt == model::jbt::Symmetry_Modes) {
        // Positions from symmetry modes: the uncertainties of the amplitudes
        // that move the atom, combined in quadrature.
        double s2 = 0.0;
        for (const model::Mode_Vector_Record& v : ph.Mode_Vectors) {
          // Labels are padded to six characters on both sides, so that "O1" matches "O1" followed
          // by blanks. Mode numbers outside the list of amplitudes are passed over.
          if (pad(v.Atm, 6) != pad(a.Label, 6) || v.Nm < 1 ||
              v.Nm > static_cast<int>(ph.Amplitudes.size()))
            continue;
          // The parameter numbers of the amplitudes are read from the pattern that further_home
          // names for the phase, which need not be the pattern p shown in the file.
          const int na = m.phase_pattern(k, m.further_home(k)).slot(model::Phase_Slot::Further + (v.Nm - 1)).number;
          if (na == 0) continue;
          // The shift of this coordinate per unit of amplitude, times the amplitude's uncertainty.
          // Two modes giving 0.003 and 0.004 combine to 0.005; correlations between amplitudes are
          // not included.
          const double t = v.V[static_cast<std::size_t>(c - 1)] * v.Coeff * svalx(na);
          s2 += t * t;
        }
        su = static_cast<float>(std::sqrt(s2));
      }
      row += " " + vs(coordinate.value, su);
    }
    std::string type;
    // N_t decides the kind of displacement: 0 is isotropic, 2 and 3 carry a tensor, and other
    // values have no U to show, so they get "?" and the CIF mark "." for "does not apply".
    if (a.N_t == 0) {
      type = "Uiso";
      const int nB = a.slot(model::Atom_Column::Biso).number;
      // A refined B is read from the parameter array and a fixed one from the atom. B and its
      // uncertainty are divided by the same factor, so the relative uncertainty is unchanged.
      const float U = static_cast<float>((nB != 0 ? valx(nB) : a.P(model::Atom_Column::Biso)) / eight_pi2);
      const float sU = nB != 0 ? static_cast<float>(svalx(nB) / eight_pi2) : 0.0f;
      row += " " + vs(U, sU);
    } else if (a.N_t == 2 || a.N_t == 3) {
      type = "Uani";
      anisotropic = true;
      row += " " + vs(orbelin::crystal::Isotropic_From_Aniso(ph.Cell, u_of(a)), Ueq_Sigma(a, ph.Cell));
    } else {
      type = ".";
      row += " ?";
    }
    // Occupancy as a site fraction: Occ / (m/M) / S.
    const double divisor = M > 0 ? static_cast<double>(site_mult(i)) / M * first_site : 0.0;
    // A group without multiplicity, a site multiplicity of zero or a scale of zero gives no usable
    // divisor; the occupancy is then unknown instead of infinite.
    if (divisor != 0.0 && std::isfinite(divisor)) {
      const int no = a.slot(model::Atom_Column::Occ).number;
      row += " " + vs(static_cast<float>(a.P(model::Atom_Column::Occ) / divisor),
                      no != 0 ? static_cast<float>(svalx(no) / divisor) : 0.0f);
    } else {
      row += " ?";
    }
    row += " " + type + " " + pad(a.Typ, 4);
    // Rows are held to 132 characters, and what lies beyond is cut off.
    line(row.substr(0, std::min<std::size_t>(row.size(), 132)));
  }
  // The loop is opened only when a row is certain to follow, since a loop without rows is not
  // valid CIF. The flag was set by the same N_t values that select the atoms below.
  if (anisotropic) {
    lines({" ",
           "loop_",
           "    _atom_site_aniso_label ",
           "    _atom_site_aniso_U_11  ",
           "    _atom_site_aniso_U_22  ",
           "    _atom_site_aniso_U_33  ",
           "    _atom_site_aniso_U_12  ",
           "    _atom_site_aniso_U_13  ",
           "    _atom_site_aniso_U_23  ",
           "    _atom_site_aniso_type_symbol"});
    for (int i = first; i <= last; ++i) {
      const model::Atom_Record& a = m.atom(i);
      if (a.N_t != 2 && a.N_t != 3) continue;
      orbelin::crystal::Tensor6 u{}, su{};
      u_tensors(a, u, su);
      std::string row = " " + std::string(Trim_Right(a.Label));
      for (std::size_t j = 0; j < 6; ++j) row += " " + vs(u[j], su[j]);
      row += "  " + pad(a.Typ, 4);
      line(row.substr(0, std::min<std::size_t>(row.size(), 132)));
    }
  }
  lines({" ", "# Note: if the displacement parameters were refined anisotropically",
         "# the U matrices should be given as for single-crystal studies."});
}

// The standard uncertainty of an anisotropic atom's Ueq, the mean of the
// tensor's eigenvalues, from the whole covariance of the refined parameters
// its betas carry (each beta with its multiplier): Ueq is linear in the
// betas, its coefficient of each the Ueq of that beta alone.
float Writer::Ueq_Sigma(const model::Atom_Record& a, const orbelin::crystal::Cell_Type& cell) const {
  // Coefficients of Ueq in the betas, found by sending a tensor with a single 1 through the same
  // conversion as the real one. This keeps them in step with the Ueq written in the atom row for
  // whatever cell is given.
  std::array<double, 6> c{};
  for (std::size_t j = 0; j < 6; ++j) {
    orbelin::crystal::Tensor6 unit{};
    unit[j] = 1.0f;
    c[j] = orbelin::crystal::Isotropic_From_Aniso(cell, orbelin::crystal::Beta_To_U(unit, cell));
  }
  // Holds the covariances of the refined parameters, addressed by parameter number.
  const auto& R = rc.Arrays.RJAC;
  double var = 0.0;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      // The double sum runs over ordered pairs, so a covariance between two different betas enters
      // twice, as it must. Betas tied to one parameter add up before squaring: with coefficients 2
      // and 3, multipliers of 1 and a variance of 0.01 the sum is 25 x 0.01 = 0.25, an uncertainty
      // of 0.5, where independent betas would give 0.36.
      const model::Param_Slot& si = a.slot(model::Atom_Column::Beta11 + i);
      const model::Param_Slot& sj = a.slot(model::Atom_Column::Beta11 + j);
      // Fixed betas, and numbers beyond the matrix, contribute nothing; the test must precede the
      // read of R.
      if (si.number <= 0 || sj.number <= 0 || static_cast<std::size_t>(si.number) > R.rows ||
          static_cast<std::size_t>(sj.number) > R.rows)
        continue;
      var += c[static_cast<std::size_t>(i)] * c[static_cast<std::size_t>(j)] * si.code * sj.code *
             R(static_cast<std::size_t>(si.number), static_cast<std::size_t>(sj.number));
    }
  // Rounding in the cancelling terms can leave a sum slightly below zero, whose root would be NaN.
  return static_cast<float>(std::sqrt(std::max(var, 0.0)));
}

// Writes section 10 as a blank form: nothing is taken from the model, and the text is the same in
// each block.
void Writer::geometry() {
  // Each loop has one row of unknowns with exactly as many "?" as column names, for instance 6 for
  // bonds and 11 for hydrogen bonds. A column added to a heading needs another "?" in its row, or
  // the loop no longer parses.
  lines({" ", Separator, " ", "# 10. DISTANCES AND ANGLES / MOLECULAR GEOMETRY ", " ",
         "_geom_special_details                ?", " ",
         "loop_", "    _geom_bond_atom_site_label_1  ", "    _geom_bond_atom_site_label_2  ",
         "    _geom_bond_site_symmetry_1    ", "    _geom_bond_site_symmetry_2    ",
         "    _geom_bond_distance           ", "    _geom_bond_publ_flag          ",
         "    ?   ?   ?   ?   ?   ?", " ",
         "loop_", "    _geom_contact_atom_site_label_1 ", "    _geom_contact_atom_site_label_2 ",
         "    _geom_contact_distance          ", "    _geom_contact_site_symmetry_1   ",
         "    _geom_contact_site_symmetry_2   ", "    _geom_contact_publ_flag         ",
         "    ?   ?   ?   ?   ?   ?", " ",
         "loop_", "_geom_angle_atom_site_label_1 ", "_geom_angle_atom_site_label_2 ",
         "_geom_angle_atom_site_label_3 ", "_geom_angle_site_symmetry_1   ",
         "_geom_angle_site_symmetry_2   ", "_geom_angle_site_symmetry_3   ",
         "_geom_angle                   ", "_geom_angle_publ_flag         ",
         "?   ?   ?   ?   ?   ?   ?   ?", " ",
         "loop_", "_geom_torsion_atom_site_label_1 ", "_geom_torsion_atom_site_label_2 ",
         "_geom_torsion_atom_site_label_3 ", "_geom_torsion_atom_site_label_4 ",
         "_geom_torsion_site_symmetry_1   ", "_geom_torsion_site_symmetry_2   ",
         "_geom_torsion_site_symmetry_3   ", "_geom_torsion_site_symmetry_4   ",
         "_geom_torsion                   ", "_geom_torsion_publ_flag         ",
         "?   ?   ?   ?   ?   ?   ?   ?   ?   ?", " ",
         "loop_", "_geom_hbond_atom_site_label_D ", "_geom_hbond_atom_site_label_H ",
         "_geom_hbond_atom_site_label_A ", "_geom_hbond_site_symmetry_D   ",
         "_geom_hbond_site_symmetry_H   ", "_geom_hbond_site_symmetry_A   ",
         "_geom_hbond_distance_DH       ", "_geom_hbond_distance_HA       ",
         "_geom_hbond_distance_DA       ", "_geom_hbond_angle_DHA         ",
         "_geom_hbond_publ_flag         ", "?   ?   ?   ?   ?   ?   ?   ?   ?   ?   ?", " ",
         Separator, " ", Separator,
         "# Additional structures (last six sections and associated data_? identifiers) ",
         "# may be added at this point.                                                 ",
         Separator});
}

void Writer::closing() {
  // Except for the blank one, these lines start with "#", which makes them CIF comments; the
  // quotes and semicolons among the test characters are therefore not read as delimiters.
  lines({" ",
         "# The following lines are used to test the character set of files sent by     ",
         "# network email or other means. They are not part of the CIF data set.        ",
         "# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ",
         "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ "});
}

}  // namespace

// Gives one name per phase of the model, in phase order, so that phase k has element k - 1. A
// repeated name gets a number, and the result depends only on the phase names and their order.
std::vector<std::string> CIF_Block_Names(const Run_Context& rc) {
  const PCR_Model& m = rc.Model;
  std::vector<std::string> names;
  // Block names are compared without regard to case, and "global" is taken.
  std::set<std::string> used = {"GLOBAL"};
  for (int k = 1; k <= m.Nph; ++k) {
    // Cut to 30 characters before trimming, so blanks left at the cut are removed too. A suffix
    // added later may make the name longer than 30.
    std::string n(Trim(m.phase(k).Name.substr(0, std::min<std::size_t>(m.phase(k).Name.size(), 30))));
    // White space would end the data_ heading early and leave the rest of the name as stray text.
    // The cast is needed because isspace is undefined for negative char values.
    for (char& c : n)
      if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    // Phase 3 without a name becomes phase_3. This name takes part in the duplicate test like the
    // others, as another phase may be called that.
    if (n.empty()) n = "phase_" + std::to_string(k);
    std::string unique = n;
    // "Al2O3" followed by "al2o3" gives Al2O3 and al2o3_2, and a third one gets _3. A phase called
    // "Global" becomes Global_2. The search ends because the set is finite and each attempt has a
    // new number.
    for (int extra = 2; used.count(orbelin::text::Upper_Case(unique)) != 0; ++extra)
      unique = n + "_" + std::to_string(extra);
    used.insert(orbelin::text::Upper_Case(unique));
    names.push_back(unique);
  }
  return names;
}

// Writes the whole CIF to an open stream: the global block, one block for each of the first nph
// phases, and the closing comments. One Writer serves all blocks, which lets it remember the
// species already described.
void Write_Structure_CIF(Run_Context& rc, std::ostream& out, int nph, int p) {
  const PCR_Model& m = rc.Model;
  const Pattern_Record& pat = m.pattern(p);
  // The values follow the order of the members of Writer, so a member added or moved there must be
  // matched here. The pattern counts as powder data only in a refinement of a profile, not of
  // integrated intensities.
  Writer w{rc, out, p, m, pat, m.Cry == model::cry::Refinement && !pat.Int, {}};
  w.global_block();
  // Names are made for all phases, not just the first nph, so a phase keeps the same name whatever
  // number of blocks is asked for.
  const std::vector<std::string> names = CIF_Block_Names(rc);
  // Prevents reads beyond the phases of the model and beyond the list of names.
  nph = std::min(nph, m.Nph);
  if (nph <= 0) {
    // The form still needs a data block: the heading becomes data_?, which the user is told to
    // replace, and phase 0 leaves the phase items blank.
    w.phase_block(0, "?");
  } else {
    for (int k = 1; k <= nph; ++k) w.phase_block(k, names[static_cast<std::size_t>(k - 1)]);
  }
  w.closing();
}

// Opens the named file and hands its stream to the overload above. It returns false if the file
// cannot be opened, and otherwise what close reports, so success is known only after closing.
bool Write_Structure_CIF(Run_Context& rc, const std::string& file, int nph, int p) {
  // An earlier run's CIF opens with the banner's lines, whole (the version
  // of any release).
  const orbelin::text::Own_Output_Test version =
      orbelin::text::Line_Layouts_Test({"###      Quorvane-generated CIF output file  (version: {*})           ###"}, 3);
  const orbelin::text::Own_Output_Test banner = orbelin::text::Whole_Lines_Test(
      {"###      Template of CIF submission form for structure report              ###"}, 3);
  // Both banner tests must hold before an existing file is taken for an earlier output of the
  // engine; one matching line alone is not enough.
  run::Output_File out(rc, file, run::Output_Form{}.told_by(orbelin::text::All_Of_Test({version, banner})));
  if (!out.is_open()) return false;
  Write_Structure_CIF(rc, *out, nph, p);
  return out.close();
}

}  // namespace engine::outputs
