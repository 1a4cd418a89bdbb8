#pragma once
// Pieces shared by the steps of the run set-up: the listing and summary
// writers, the title text, the stop of a set-up check and the steps in
// their order.
#include <fstream>
#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/boxes.h"
#include "engine/run/listing_fields.h"
#include "engine/run/messages.h"
#include "engine/run/run_context.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::setup::detail {

using orbelin::text::Edit_Value;
using run::Run_Context;

inline constexpr int listing = run::Listing_Channel, summary = run::Summary_Channel, rpa_file = run::Rpa_Channel,
                     sym_file = run::Symmetry_Channel;

// One line (or several separated by newlines) to a channel, when it is open.
inline void put(Run_Context& rc, int channel, std::string_view text) {
  if (std::fstream* s = run::Channel_Stream(rc, channel)) *s << text << '\n';
}
// The values through the edit-descriptor format (to the listing and the
// summary by the rule of their number fields, engine/run/listing_fields.h).
inline void putf(Run_Context& rc, int channel, std::string_view format,
                 std::initializer_list<Edit_Value> values) {
  const bool report = channel == run::Listing_Channel || channel == run::Summary_Channel;
  put(rc, channel, report ? run::Listing_Formatted(format, values) : orbelin::text::Write_Formatted(format, values));
}
inline void both(Run_Context& rc, std::string_view text) {
  put(rc, listing, text);
  put(rc, summary, text);
}
inline void bothf(Run_Context& rc, std::string_view format,
                  std::initializer_list<Edit_Value> values) {
  const std::string t = run::Listing_Formatted(format, values);
  both(rc, t);
}

// A stop of the set-up: the box text, then the end of the program.
[[noreturn]] inline void stop(Run_Context& rc, std::string_view text) {
  run::Stop_Warning_Box(rc, text, 1);
  run::Stop_Program(rc, 1);
}
// The stop after a failed Open_Run_File, with its message.
inline void stop_on_open_failure(Run_Context& rc) {
  if (rc.Engine_Error.flag) stop(rc, rc.Engine_Error.message);
}

// The title as the reports write it: from character 5 when it starts with
// "COMM", without trailing blanks.
std::string Title_Text(const model::PCR_Model& m);

// The lines that follow an atom's own two lines in the conditions report:
// the betas (|N_t| 2 or 5) or the form-factor coefficients (|N_t| 4) with,
// for a SASH object, its harmonic description.
void Atom_Extra_Lines(Run_Context& rc, const model::Atom_Record& at);
// The SASH atom's description of its harmonics table (after its form-factor
// lines); nothing for other atoms.
void Harmonic_Shell_Lines(Run_Context& rc, const model::Atom_Record& at);
// The site block of an atom on the symmetry file (.sym): position,
// multiplicity, site operators and orbit.
void Write_Site_Information(Run_Context& rc, const orbelin::symmetry::Spg_Record& spg, const model::Atom_Record& at,
                            int mult);
// The polarisation vectors and amplitudes of a symmetry-mode phase, with a
// warning for every vector whose label is none of the phase's atoms.
void Symmetry_Mode_Listing(Run_Context& rc, int k);
// What the mode structure files of phase k cannot hold (a mode number
// above 99, more than 48 irreducible representations, more than 1000
// amplitudes), empty when they can.
std::string Mode_File_Limit_Fault(const model::PCR_Model& m, int k);

// Whether the phase contributes to the pattern.
inline bool contributes(const model::PCR_Model& m, int phase, int pattern) {
  return m.phase_pattern(phase, pattern).Contribution == 1;
}

// The data-file name of pattern n with its extension.
std::string Data_Name(const Run_Context& rc, int n);

// The conditions of a pattern of single-crystal or Laue intensities (Uni
// 10) in its block of the listing: the intensity files, the sin(theta)/lambda
// range and indexing width, the incident spectrum (a fixed histogram is read
// here from its file: wavelengths to Histogram_Lambda, fluxes to BK), the
// absorption and the detector-efficiency models.
void Integrated_Pattern_Conditions(Run_Context& rc, int n);

// The steps, in the order of the set-up.
void Refuse_Unsupported(Run_Context& rc);
void Refuse_Bad_Values(Run_Context& rc);
void Refuse_Bad_Wavelengths(Run_Context& rc);
void Refuse_Bad_Pulse_Constants(Run_Context& rc);  // after the reflections
void Refuse_Unusable_Search(Run_Context& rc);
void Refuse_Unsafe_Output_Names(Run_Context& rc);  // after the data files
void Pattern_Conditions(Run_Context& rc);  // data files, title, conditions
void Run_Mode_Counts(Run_Context& rc, bool after_restraints);
void Linear_Restraints(Run_Context& rc);
void Input_Output_Options(Run_Context& rc);
void Cycles_And_Scattering(Run_Context& rc);
// "background point k at x, inside (or on the limit of) excluded region r
// (low to high)", with the pattern when the run has several: the first
// region that holds point k of pattern n; empty when none does.
std::string Fixed_Background_Point(const model::PCR_Model& m, int n, int k);
void Pattern_Points(Run_Context& rc);     // global parameters, points, background
// The microabsorption, background-model and conversion-coefficient lines of
// pattern n (to the listing; the microabsorption note to the summary).
void Pattern_Model_Lines(Run_Context& rc, int n);
// The profile section of phase k in pattern p: the profile parameters (by
// kind of data), the codewords, the size, strain and shift models; it
// stores the phase's cell volume in the pattern, the cylinder-absorption
// coefficients of a time-of-flight bank, and makes the input fixes of the
// profile parameters.
void Profile_Parameter_Report(Run_Context& rc, int k, int p);
// Its pieces: the codewords of the profile parameters (clamping the mode
// amplitudes of a symmetry-mode phase to their interval), the size-model
// report and the descriptions of a size and a strain model.
void Write_Profile_Codewords(Run_Context& rc, int k, int p);
void Size_Model_Report(Run_Context& rc, int k, int p);
void Write_Size_Model(Run_Context& rc, int model);
void Write_Strain_Model(Run_Context& rc, int model);
// The rotation matrix of a local frame from its line "Ia Ip Atom1 Atom2
// Atom3 Atom4" (atoms of phase k after the first offset atoms): axis Ia
// along Atom1->Atom2, axis Ip in the plane with Atom3->Atom4; a line that
// cannot be used (a label that names no atom of the phase included) is
// warned about naming it, and gives the unit matrix.
orbelin::Mat3F Set_Local_Frame_Matrix(Run_Context& rc, int offset, int k, std::string_view line);
// The rotation about an axis (crystal components) by minus the angle.
orbelin::Mat3F Rotation_About_Axis(const orbelin::Mat3F& cr_orth, const orbelin::Vec3F& axis, float angle_deg);
// The local frames of the density-model atoms of phase k, with their lines.
void Local_Frame_Report(Run_Context& rc, int k);
void Phase_Loop(Run_Context& rc);         // every phase; false: stop early
bool End_Of_Phase_Loop(Run_Context& rc);  // Laue spectrum, second decoding
void Final_Sequence(Run_Context& rc);

// The reports of magnetic phases: whether the phase has the magnetic atom
// table (moments or a cone), that table with its headings, the
// multiple-cell matrix after an atom table, and the propagation-vector and
// soft-constraint report.
bool Magnetic_Phase_Listed(const model::Phase_Record& ph);
void Magnetic_Atom_Listing(Run_Context& rc, int k);
void Multiple_Cell_Matrix(Run_Context& rc, int k);
// The atom table of a combined crystal and magnetic phase (|Jbt| 10) or a
// modulated one (|Jbt| 15): every atom with its parameter groups and
// codewords; it keeps each atom's site multiplicity and the phase's
// occupancy ratios (occ M / m).
void Combined_Atom_Listing(Run_Context& rc, int k);
// Atoms with a model of their magnetisation density: the description of
// the model (after the atom's form-factor lines), the message for an
// orbital whose amplitudes are all zero (empty otherwise), and the starting
// form factor of every such atom of phase k for pattern p.
void Density_Description(Run_Context& rc, const model::Atom_Record& at);
std::string Zero_Norm_Orbital(const model::Atom_Record& at);
void Initial_Density_Form_Factors(Run_Context& rc, int k, int p);
// The header of phase k's magnetic domains in the run's magnetic-domain
// contribution file: the domains' matrices, populations and codes, and the
// column labels of every domain (and chirality domain).
void Magnetic_Domain_Header(Run_Context& rc, int k);
void Vector_And_Constraint_Report(Run_Context& rc, int k);

// The variances of pattern p corrected from its weight file (Iwg 3), with
// the listing lines and the two check files; the check files' names
// ("test_var.xy" and "test_var2.xy" for the first pattern of Iwg 3, the
// pattern's number added for a later one).
void Apply_Variance_Correction(Run_Context& rc, int p);
std::string Variance_Test_File_Name(const Run_Context& rc, int p, bool second);

// The pieces of Pattern_Points: the measured pattern, its checks, its
// profile description.
void Read_Measured_Pattern(Run_Context& rc, int n);
void Pattern_Checks(Run_Context& rc, int n);
void Profile_Description(Run_Context& rc, int n);

}  // namespace engine::setup::detail

namespace engine::setup::detail {

// List-directed reading of a text file: numbers separated by blanks or
// commas over as many lines as needed, with the place of a failure.
class List_File {
 public:
  // Reads the stream's remaining lines.
  List_File(std::istream& in, std::string name);
  const std::string& name() const { return name_; }
  // The next line as text (from the current line's start when no item of it
  // was read); false at the end.
  bool next_line(std::string& line);
  // Skips the rest of the current line and n further lines... (records).
  void skip_records(int n);
  // The next number, across lines; false at the end of the file or on an
  // item that is not a number (then bad() is true).
  bool next(float& v);
  bool next(int& v);
  // Moves to the start of the next line (a list-directed read ends its
  // record).
  void end_record();
  bool at_end() const { return line_ >= lines_.size(); }
  bool bad() const { return bad_; }
  // The 1-based number of the line of the last item read or tried.
  int line_number() const { return static_cast<int>(item_line_) + 1; }
  std::string last_item() const { return item_; }

 private:
  bool next_item(std::string_view& item);
  std::vector<std::string> lines_;
  std::string name_;
  std::size_t line_ = 0, pos_ = 0, item_line_ = 0;
  bool bad_ = false;
  std::string item_;
};

}  // namespace engine::setup::detail
