/*
 * Writes two CIF templates for a user to fill in: a powder profile block and a full report form.
 * The text is first gathered line by line in a Form, section by section, and Write_Lines then
 * copies the finished lines to a Template_File. For the report, Header writes the data_global
 * part, the caller adds the data_ line of the structure, and Body appends sections 5 to 10,
 * choosing crystal or powder items by kind. The order of the calls is the order of the output, and
 * both templates close with the lines of Character_Set.
 */
#include "orbelin/formats/cif_templates.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/template_file.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

namespace {

// The lines of a form as they are built.
class Form {
 public:
  // The view is copied into a string of its own, so a temporary may be passed.
  void line(std::string_view s) { lines_.emplace_back(s); }
  // The line holds one space rather than being empty.
  void blank() { lines_.emplace_back(" "); }
  void rule() { lines_.push_back(std::string(78, '#')); }
  // One "#" and 77 "=" give 78 columns, the width of rule(); long_separator() is one column wider.
  // The leading "#" makes the line a CIF comment.
  void separator() { lines_.push_back("#" + std::string(77, '=')); }
  void long_separator() { lines_.push_back("#" + std::string(78, '=')); }
  // The name, blanks to column 37 and "?" in column 38 (35 for short items).
  void item(std::string_view name) { lines_.push_back(Padded(name, 37) + "?"); }
  void items(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) item(n);
  }
  void noted(std::string_view name) {
    // With "?" in column 38 and three blanks after it, the "#" stands in column 42, the column
    // that continued(42, ...) lines up with.
    lines_.push_back(Padded(name, 37) + "?   # Not in version 2.0.1");
  }
  // The same layout three columns further left: "?" in column 35, which asks for names shorter
  // than 34 characters.
  void short_item(std::string_view name) { lines_.push_back(Padded(name, 34) + "?"); }
  void short_items(std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) short_item(n);
  }
  // A value that may run over several lines. CIF opens and closes such a field with a semicolon in
  // the first column, so the two semicolon lines must not be indented; the "?" after the first is
  // the placeholder.
  void text_field(std::string_view name) {
    line(name);
    line("; ?");
    line(";");
  }
  // A comment whose "#" stands in the given column (1-based).
  void continued(int column, std::string_view comment) {
    // Column 43 gives 42 blanks and then the comment. The column has to be at least 1: a 0 would
    // turn into a huge unsigned length.
    lines_.push_back(std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(comment));
  }
  // "loop_", the heads (indented and filled to a width when asked) and one
  // placeholder line of as many "?" as heads, joined by three blanks.
  void loop(std::initializer_list<std::string_view> heads, bool indent, std::size_t width,
            bool indent_placeholder) {
    line("loop_");
    for (std::string_view h : heads) head(h, indent, width);
    // The placeholders are counted from the heads, so the row fits the loop. Loops assembled by
    // hand with head() have to keep the two numbers equal themselves.
    placeholder(heads.size(), indent_placeholder);
  }
  void head(std::string_view h, bool indent, std::size_t width) {
    // The fill counts the indent: "_atom_type_symbol" has 17 characters, 21 with the four blanks,
    // and is then filled up to the width. Callers pass 0 where no fill is wanted.
    lines_.push_back(Padded((indent ? "    " : "") + std::string(h), width));
  }
  void placeholder(std::size_t n, bool indent) {
    std::string s = indent ? "    " : "";
    // The first "?" has no blanks before it, so n = 3 gives "?   ?   ?"; with n = 0 only the
    // indent is left.
    for (std::size_t k = 0; k < n; ++k) s += k == 0 ? "?" : "   ?";
    lines_.push_back(s);
  }
  // A reference into the form, valid only as long as the form lives and no further line is added
  // while it is being walked.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Writes everything that is given once per submission: journal, contact, title, authors and text.
// It stops just before the data_ line of the structure, which its last comment lines refer to and
// which the caller has to add next.
void Header(Form& f) {
  f.rule();
  f.line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
  f.rule();
  f.blank();
  f.separator();
  // Items need a data block to belong to, so this comes before the first of them.
  // Read_Cif_Structure does not count data_global as a phase, which makes the structure that
  // follows phase 1.
  f.line("data_global");
  f.separator();
  f.blank();
  f.line("# PROCESSING SUMMARY (IUCr Office Use Only)");
  f.blank();
  f.item("_journal_data_validation_number");
  f.blank();
  f.items({"_journal_date_recd_electronic", "_journal_date_to_coeditor",
           "_journal_date_from_coeditor", "_journal_date_accepted", "_journal_date_printers_first",
           "_journal_date_printers_final", "_journal_date_proofs_out", "_journal_date_proofs_in",
           "_journal_coeditor_name", "_journal_coeditor_code"});
  f.text_field("_journal_coeditor_notes");
  f.item("_journal_techeditor_code");
  f.text_field("_journal_techeditor_notes");
  f.items({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume",
           "_journal_issue", "_journal_page_first", "_journal_page_last", "_journal_paper_category",
           "_journal_suppl_publ_number", "_journal_suppl_publ_pages"});
  f.blank();
  f.separator();
  f.blank();
  f.line("# 1. SUBMISSION DETAILS");
  f.blank();
  // Spelled out because of its trailing remark, but laid out as item() would: the name has 25
  // characters, 12 blanks follow and "?" is in column 38.
  f.line("_publ_contact_author_name            ?   # Name of author for correspondence");
  // No "?" on this line, as the value is the text field in the two lines below it.
  f.line("_publ_contact_author_address             # Address of author for correspondence");
  f.line("; ?");
  f.line(";");
  f.items({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  f.blank();
  f.text_field("_publ_contact_letter");
  f.blank();
  f.items({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  f.line("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  f.long_separator();
  f.blank();
  f.line("# 3. TITLE AND AUTHOR LIST");
  f.blank();
  f.text_field("_publ_section_title");
  // The two semicolons follow each other directly, so this field starts out as an empty text and
  // not as a "?".
  f.line("_publ_section_title_footnote");
  f.line(";");
  f.line(";");
  f.blank();
  f.line("# The loop structure below should contain the names and addresses of all ");
  f.line("# authors, in the required order of publication. Repeat as necessary.");
  f.blank();
  // Built by hand because a row here spans several lines: the "?" is the name, the first semicolon
  // pair the footnote and the second pair the address, one value for each of the three heads.
  f.line("loop_");
  for (std::string_view h : {"_publ_author_name", "_publ_author_footnote", "_publ_author_address"})
    f.head(h, true, 0);
  f.line("?" + std::string(35, ' ') + "#<--'Last name, first name' ");
  f.line("; ?");
  f.line(";");
  f.line("; ?");
  f.line(";");
  f.blank();
  f.separator();
  f.blank();
  f.line("# 4. TEXT");
  f.blank();
  f.line("_publ_section_synopsis");
  f.line(";  ?");
  f.line(";");
  f.line("_publ_section_abstract");
  f.line("; ?");
  f.line(";" + std::string(10, ' '));
  f.text_field("_publ_section_comment");
  f.line("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
  // Column 31 is where the "#" of the line above stands: 24 characters of name and 6 blanks come
  // before it.
  f.continued(31, "# should be given here. ");
  f.line("; ?");
  f.line(";");
  // These four sections need no remark, so the plain text field serves.
  for (std::string_view t : {"_publ_section_exptl_refinement", "_publ_section_references",
                             "_publ_section_figure_captions", "_publ_section_acknowledgements"})
    f.text_field(t);
  f.blank();
  f.separator();
  f.blank();
  f.separator();
  f.line("# If more than one structure is reported, the remaining sections should be ");
  f.line("# completed per structure. For each data set, replace the '?' in the");
  f.line("# data_? line below by a unique identifier.");
  f.blank();
}

// Section 5 of a structure: the chemical data.
void Chemical_Data(Form& f) {
  // The first lines after the data_ line written by the caller; from here on the items belong to
  // that structure's block.
  f.blank();
  f.blank();
  f.separator();
  f.blank();
  f.line("# 5. CHEMICAL DATA");
  f.blank();
  f.text_field("_chemical_name_systematic");
  // The short layout puts "?" in column 35, which leaves room for the remark from column 43 on in
  // the line below this group.
  f.short_items({"_chemical_name_common", "_chemical_formula_moiety",
                 "_chemical_formula_structural", "_chemical_formula_analytical",
                 "_chemical_formula_iupac", "_chemical_formula_sum", "_chemical_formula_weight",
                 "_chemical_melting_point"});
  f.line("_chemical_compound_source         ?       # for minerals and ");
  // Continues the remark of the line above, whose "#" is in column 43: 25 characters of name, 9
  // blanks, "?" and 7 blanks.
  f.continued(43, "# natural products");
  f.blank();
  f.line("loop_");
  // Five heads come from this list and the neutron length, with its remark, is the sixth; the row
  // below has six "?" to match. A head added here needs another "?" there.
  for (std::string_view h :
       {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
        "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"})
    f.head(h, true, 36);
  f.line("    _atom_type_scat_length_neutron       # include if applicable");
  f.line("    ?    ?    ?    ?    ?      ?    ");
  f.blank();
  f.separator();
  f.blank();
}

// Section 6: the specimen or crystal and its cell.
void Crystal_Data(Form& f, bool crystal, bool powder) {
  // At most one of the two headings is written, as Body never sets both flags. With neither set
  // the section has no heading, but its common items still follow.
  if (crystal) f.line("# 6. CRYSTAL DATA");
  if (powder) f.line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  f.blank();
  f.items({"_symmetry_cell_setting", "_symmetry_space_group_name_H-M",
           "_symmetry_space_group_name_Hall"});
  f.blank();
  f.line("loop_");
  // A bare loop with one head and one value; the row can be repeated for as many operators as the
  // group needs.
  f.line("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  f.line(" ?");
  f.blank();
  f.items({"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
           "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume", "_cell_formula_units_Z",
           "_cell_measurement_temperature"});
  f.text_field("_cell_special_details");
  // Cell measurement by reflections and the size and density of the crystal are asked for only in
  // the single-crystal form.
  if (crystal) {
    f.items({"_cell_measurement_reflns_used", "_cell_measurement_theta_min",
             "_cell_measurement_theta_max"});
    f.blank();
    f.items({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
             "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
             "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas",
             "_exptl_crystal_density_method", "_exptl_crystal_F_000"});
  }
  if (powder) {
    f.line("# The next three fields give the specimen dimensions in mm.  The equatorial");
    f.line("# plane contains the incident and diffracted beam.");
    f.blank();
    // The remark starts in column 43, and the continued lines below repeat that column, so a
    // change of spacing here has to be made there too.
    f.line("_pd_spec_size_axial               ?       # perpendicular to ");
    f.continued(43, "# equatorial plane");
    f.line("_pd_spec_size_equat               ?       # parallel to ");
    f.continued(43, "# scattering vector");
    f.continued(43, "# in transmission");
    f.line("_pd_spec_size_thick               ?       # parallel to ");
    f.continued(43, "# scattering vector");
    f.continued(43, "# in reflection");
    f.blank();
    f.line("# The next five fields are character fields that describe the specimen.");
    f.blank();
    // The name carries only a remark, because the value is the text field after the three remark
    // lines. Comment lines may stand between a CIF name and its value.
    f.line("_pd_spec_mounting                         # This field should be");
    f.continued(43, "# used to give details of the ");
    f.continued(43, "# container.");
    f.line("; ?");
    f.line(";");
    f.line("_pd_spec_mount_mode               ?       # options are 'reflection'");
    f.continued(43, "# or 'transmission'");
    f.line("_pd_spec_shape                    ?       # options are 'cylinder' ");
    f.continued(43, "# 'flat_sheet' or 'irregular'");
    // The one item of this group without a remark; short_item keeps its "?" in column 35 below
    // those of its neighbours.
    f.short_item("_pd_char_particle_morphology");
    f.line("_pd_char_colour                   ?       # use ICDD colour descriptions");
    f.blank();
    f.line("# The following three fields describe the preparation of the specimen.");
    f.line("# The cooling rate is in K/min.  The pressure at which the sample was ");
    f.line("# prepared is in kPa.  The temperature of preparation is in K.        ");
    f.blank();
    f.short_items({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"});
  }
  f.blank();
  f.line("# The next four fields are normally only needed for transmission experiments.");
  f.blank();
  // Outside both conditions, so the absorption items are written for a crystal and for a powder
  // alike.
  f.items({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type",
           "_exptl_absorpt_process_details", "_exptl_absorpt_correction_T_min",
           "_exptl_absorpt_correction_T_max"});
  f.blank();
  f.separator();
  f.blank();
}

// Section 7: the experiment.
void Experimental_Data(Form& f, bool crystal, bool powder) {
  f.line("# 7. EXPERIMENTAL DATA");
  f.blank();
  f.text_field("_exptl_special_details");
  // The powder part is split in two: the instrument fields stand here, before the common radiation
  // items, and the scan items come after them.
  if (powder) {
    f.blank();
    f.line("# The following item is used to identify the equipment used to record ");
    f.line("# the powder pattern when the diffractogram was measured at a laboratory ");
    f.line("# other than the authors' home institution, e.g. when neutron or synchrotron");
    f.line("# radiation is used.");
    f.blank();
    f.text_field("_pd_instr_location");
    f.line("_pd_calibration_special_details           # description of the method used");
    f.continued(43, "# to calibrate the instrument");
    f.line("; ?");
    f.line(";");
  }
  f.blank();
  f.items({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
           "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target",
           "_diffrn_source_type"});
  f.blank();
  f.items({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type",
           "_diffrn_measurement_method"});
  // Interrupts the run of plain items because it carries the version remark; the calls are split
  // this way to keep the order of the names.
  f.noted("_diffrn_detector_area_resol_mean");
  f.item("_diffrn_detector");
  f.line("_diffrn_detector_type                ?   # make or model of detector");
  // Reflection counts, index limits and standards have a meaning only for single-crystal data.
  if (crystal) {
    f.blank();
    f.items({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents",
             "_diffrn_reflns_av_sigmaI/netI", "_diffrn_reflns_theta_min",
             "_diffrn_reflns_theta_max"});
    f.noted("_diffrn_reflns_theta_full");
    f.noted("_diffrn_measured_fraction_theta_max");
    f.noted("_diffrn_measured_fraction_theta_full");
    f.items({"_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max",
             "_diffrn_reflns_limit_k_min", "_diffrn_reflns_limit_k_max",
             "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
             "_diffrn_reflns_reduction_process"});
    f.blank();
    f.items({"_diffrn_standards_number", "_diffrn_standards_interval_count",
             "_diffrn_standards_interval_time", "_diffrn_standards_decay_%"});
    // The heads are indented without fill, while the row starts in the first column: "?   ?   ?".
    f.loop({"_diffrn_standard_refln_index_h", "_diffrn_standard_refln_index_k",
            "_diffrn_standard_refln_index_l"},
           true, 0, false);
  }
  if (powder) {
    f.line("_pd_meas_scan_method                 ?   # options are 'step', 'cont',");
    // "?" is in column 38 here, so the remark is in column 42 and not in column 43 as with the
    // short items.
    f.continued(42, "# 'tof', 'fixed' or");
    f.continued(42, "# 'disp' (= dispersive)");
    f.line("_pd_meas_special_details");
    f.line(";  ?");
    f.line(";");
    f.blank();
    f.line("#  The following four items give details of the measured (not processed)");
    f.line("#  powder pattern.  Angles are in degrees.");
    f.blank();
    f.short_items({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min",
                   "_pd_meas_2theta_range_max", "_pd_meas_2theta_range_inc"});
    f.blank();
    f.line("# The following three items are used for time-of-flight measurements only.");
    f.blank();
    // The distances and the fixed angle are offered in each powder form; the comment above them
    // tells the user when they apply.
    f.short_items({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"});
  }
}

// Section 8: the refinement and the programs used.
void Refinement_Data(Form& f, bool crystal, bool powder) {
  // Closes section 7 with a separator before the new heading, as the function that writes section
  // 7 ends without one.
  f.blank();
  f.separator();
  f.blank();
  f.line("# 8. REFINEMENT DATA");
  f.blank();
  f.text_field("_refine_special_details");
  // Powder items are written in two places, here and after the crystal items, so that the fit
  // description comes before the common results and the R factors just ahead of them.
  if (powder) {
    f.blank();
    f.line("# Use the next field to give any special details about the fitting of the");
    f.line("# powder pattern.");
    f.blank();
    f.text_field("_pd_proc_ls_special_details");
    f.blank();
    f.line("# The next three items are given as text.");
    f.blank();
    f.short_items({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"});
    // The third of the items announced as text; unlike the other two it gets a multi-line field.
    f.text_field("_pd_proc_ls_pref_orient_corr");
  }
  if (crystal) {
    f.blank();
    f.item("_reflns_number_total");
    // Written as a literal and not with noted(), since the remark follows "?" after two blanks, in
    // column 41, and not after three.
    f.line("_reflns_number_gt                    ?  # Not in version 2.0.1");
    f.line("_reflns_threshold_expression         ?  # Not in version 2.0.1");
  }
  if (powder) {
    f.blank();
    f.short_items({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor",
                   "_pd_proc_ls_prof_wR_expected"});
    f.blank();
    f.line("# The following four items apply to angular dispersive measurements.");
    f.line("# 2theta minimum, maximum and increment (in degrees) are for the ");
    f.line("# intensities used in the refinement.");
    f.blank();
    f.short_items({"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max",
                   "_pd_proc_2theta_range_inc", "_pd_proc_wavelength"});
    f.blank();
    f.line("_pd_block_diffractogram_id        ?  # The id used for the block containing");
    // Column 38 matches the remark above it: 26 characters of name, 8 blanks, "?" in column 35 and
    // two blanks.
    f.continued(38, "# the powder pattern profile (section 11).");
    f.blank();
    f.line("# Give appropriate details in the next two text fields.");
    f.blank();
    f.short_items({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"});
  }
  f.blank();
  // From here on the items are common to both kinds. The noted() calls in between keep each newer
  // name next to the older one it goes with.
  f.items({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type", "_refine_ls_R_I_factor",
           "_refine_ls_R_Fsqd_factor", "_refine_ls_R_factor_all"});
  f.noted("_refine_ls_R_factor_gt");
  f.item("_refine_ls_wR_factor_all");
  f.noted("_refine_ls_wR_factor_ref");
  f.item("_refine_ls_goodness_of_fit_all");
  f.noted("_refine_ls_goodness_of_fit_ref");
  f.items({"_refine_ls_restrained_S_all", "_refine_ls_restrained_S_obs", "_refine_ls_number_reflns",
           "_refine_ls_number_parameters", "_refine_ls_number_restraints",
           "_refine_ls_number_constraints", "_refine_ls_hydrogen_treatment",
           "_refine_ls_weighting_scheme", "_refine_ls_weighting_details"});
  f.noted("_refine_ls_shift/su_max");
  f.noted("_refine_ls_shift/su_mean");
  f.items({"_refine_diff_density_max", "_refine_diff_density_min", "_refine_ls_extinction_method",
           "_refine_ls_extinction_coef", "_refine_ls_abs_structure_details",
           "_refine_ls_abs_structure_Flack", "_refine_ls_abs_structure_Rogers"});
  f.blank();
  f.line("# The following items are used to identify the programs used.");
  f.blank();
  f.items({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
           "_computing_structure_solution", "_computing_structure_refinement",
           "_computing_molecular_graphics", "_computing_publication_material"});
  f.blank();
  f.separator();
  f.blank();
}

// Section 9: the atom sites and their displacement parameters.
void Atom_Sites(Form& f) {
  f.line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  f.blank();
  f.line("loop_");
  // Five heads here, the adp type with its remark and seven more below make 13, the number given
  // to placeholder(13, true). The count is not derived from the lists, so it has to be changed
  // together with them.
  for (std::string_view h : {"_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                             "_atom_site_fract_z", "_atom_site_U_iso_or_equiv"})
    f.head(h, true, 0);
  f.line("    _atom_site_adp_type              # Not in version 2.0.1");
  for (std::string_view h :
       {"_atom_site_calc_flag", "_atom_site_calc_attached_atom", "_atom_site_refinement_flags",
        "_atom_site_occupancy", "_atom_site_disorder_assembly", "_atom_site_disorder_group",
        "_atom_site_type_symbol"})
    f.head(h, true, 0);
  // Until this row is filled in, its coordinates are "?", which Read_Cif_Structure refuses as not
  // being numbers.
  f.placeholder(13, true);
  f.blank();
  f.line("loop_");
  // Seven heads and the type symbol added after them make the 8 placeholders. The width of 27
  // leaves one blank after the longest of the seven, 22 characters with an indent of 4.
  for (std::string_view h :
       {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
        "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
        "_atom_site_aniso_U_23"})
    f.head(h, true, 27);
  f.head("_atom_site_aniso_type_symbol", true, 0);
  f.placeholder(8, true);
  f.blank();
  f.line("# Note: if the displacement parameters were refined anisotropically");
  f.line("# the U matrices should be given as for single-crystal studies.");
  f.blank();
  f.separator();
  f.blank();
}

// Section 10: the molecular geometry.
void Molecular_Geometry(Form& f) {
  f.line("# 10. MOLECULAR GEOMETRY");
  f.blank();
  f.item("_geom_special_details");
  f.blank();
  // The width covers the indent and the longest head: 4 + 28 = 32 characters, filled up to 34. The
  // contact loop likewise needs 35 and is given 36.
  f.loop(
      {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
       "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"},
      true, 34, true);
  f.blank();
  f.loop({"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2",
          "_geom_contact_distance", "_geom_contact_site_symmetry_1",
          "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"},
         true, 36, true);
  f.blank();
  // Not indented, so the width only has to exceed the longest name: 29 characters here and in the
  // hydrogen-bond loop, filled to 30, and 31 in the torsion loop, filled to 32.
  f.loop({"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2",
          "_geom_angle_atom_site_label_3", "_geom_angle_site_symmetry_1",
          "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3", "_geom_angle",
          "_geom_angle_publ_flag"},
         false, 30, false);
  f.blank();
  f.loop({"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2",
          "_geom_torsion_atom_site_label_3", "_geom_torsion_atom_site_label_4",
          "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
          "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion",
          "_geom_torsion_publ_flag"},
         false, 32, false);
  f.blank();
  f.loop({"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H",
          "_geom_hbond_atom_site_label_A", "_geom_hbond_site_symmetry_D",
          "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A", "_geom_hbond_distance_DH",
          "_geom_hbond_distance_HA", "_geom_hbond_distance_DA", "_geom_hbond_angle_DHA",
          "_geom_hbond_publ_flag"},
         false, 30, false);
  // Ends without a separator, because End_Of_Structure starts with one.
  f.blank();
}

// The lines after the last section of a structure.
void End_Of_Structure(Form& f) {
  // Two separators enclose the place after which further structures can be added, each with its
  // own data_ line and its own sections 5 to 10.
  f.separator();
  f.blank();
  f.separator();
  f.line("# Additional structures (last six sections and associated data_? identifiers) ");
  // Filled with blanks to 78 columns, the width of the separator that follows.
  f.line(Padded("# may be added at this point.", 78));
  f.separator();
  f.blank();
}

// The sections of one structure (kind 0 a single crystal, 1 a powder).
void Body(Form& f, int kind) {
  // A kind other than 0 or 1 sets neither flag: the form then holds the common items alone, and
  // section 6 has no heading.
  const bool crystal = kind == 0, powder = kind == 1;
  // The calls follow the printed section numbers, and some sections leave the closing separator to
  // the next one, so the order cannot be changed freely.
  Chemical_Data(f);
  Crystal_Data(f, crystal, powder);
  Experimental_Data(f, crystal, powder);
  Refinement_Data(f, crystal, powder);
  Atom_Sites(f);
  Molecular_Geometry(f);
  End_Of_Structure(f);
}

// The lines that close both templates: the character-set test.
void Character_Set(Form& f, std::size_t width) {
  // The first three lines are filled with blanks to the given width and the last is written as it
  // stands. All of them start with "#", so a CIF reader passes over them as comments.
  f.line(
      Padded("# The following lines are used to test the character set of files sent by", width));
  f.line(Padded("# network email or other means. They are not part of the CIF data set.", width));
  f.line(Padded("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", width));
  // The escapes are for C++ only: the line written holds a single quotation mark and a single
  // backslash.
  f.line("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

// Runs only once the form is complete, so a call that ends early, as with a refused block code,
// never gets as far as the output file.
void Write_Lines(std::string_view file_name, const Form& form) {
  Template_File out(file_name);
  for (const std::string& l : form.lines()) out.line(l);
}

}  // namespace

void Write_Profile_CIF_Template(std::string_view file_name, int block_id) {
  // Clears what an earlier operation may have left, so an error found after this call belongs to
  // it.
  Reset_Format_Error();
  Form f;
  f.line("data_profile");
  f.blank();
  // 0 stands for no identifier and leaves a "?" for the user to replace.
  if (block_id == 0) {
    f.line("_pd_block_id      ?");
  } else {
    const std::string id = std::to_string(block_id);
    // The field is three wide or as wide as the number when that is longer: 7 is written with two
    // blanks before it, 1234 in a field of four. The length comes from the decimal text, so a
    // minus sign is counted too.
    f.line(std::string("_pd_block_id") + std::string(7, ' ') +
           text::Write_I(block_id, std::max<int>(3, static_cast<int>(id.size()))));
  }
  f.blank();
  f.line("loop_");
  f.line("_pd_proc_point_id");
  // The remarks on these three lines read as one sentence: a single one of the three columns is
  // enough. All three heads are written, and the user drops the ones not needed.
  f.line("_pd_proc_2theta_corrected             # one of ");
  f.line("_pd_proc_energy_incident              # these ");
  f.line("_pd_proc_d_spacing                    # three");
  f.line("_pd_proc_intensity_net");
  f.line("_pd_calc_intensity_net ");
  f.line("_pd_proc_ls_weight      ");
  // Seven "?" for the seven heads above. The row is a literal, so dropping or adding a head means
  // changing it as well.
  f.line("?     ?     ?     ?     ?     ?     ?");
  f.blank();
  Character_Set(f, 78);
  Write_Lines(file_name, f);
}

void Write_CIF_Report_Form(std::string_view file_name, int data_kind, std::string_view block_code) {
  Reset_Format_Error();
  const std::string code = text::Adjust_Left(block_code);
  // A blank ends a data block name, so "my block" would name the block "my" and leave "block" as a
  // stray word. The call is refused before the file is opened, with the code quoted in the
  // message.
  if (code.find(' ') != std::string::npos) {
    Format_Error.set(" => The block code \"" + code +
                     "\" holds a blank: it cannot name a data block");
    return;
  }
  Form f;
  Header(f);
  // An empty code gives "data_?", the line that the closing remark of the header asks the user to
  // complete; "abc" gives "data_abc". It has to stand between Header and Body, or the structure's
  // items would fall into data_global.
  f.line("data_" + (code.empty() ? std::string("?") : code));
  Body(f, data_kind);
  Character_Set(f, 78);
  Write_Lines(file_name, f);
}

}  // namespace orbelin::formats
