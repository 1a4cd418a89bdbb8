#pragma once
// The home of the control file's line tables:
// - the fixed lines (run and output flags, instrument, cycle and range lines,
//   the phase header lines, the search lines of the tail), below;
// - the fixed lines of a pattern block (the zero-point, thermal-zero and
//   microabsorption lines, the background coefficients, the single-crystal
//   and Laue lines), the Fourier window and the count of refined parameters
//   (`pattern_lines`), the line of the additional background profiles that
//   holds as many as it counts, and the lines a pattern repeats row by row
//   (the excluded regions, the background points, the Laue histogram
//   points: `pattern_lines::Row_Lines`);
// - the lines repeated row by row after the phases and in a phase's soft
//   constraints (the limits, the linear restraints, the soft distances,
//   angles and moments: `tail_lines`);
// - the strain, size and shift coefficient sets of each model
//   (`Coefficient_Set`), and the directions of the strain and size models
//   (`phase_directions`);
// - the refinable lines of a phase's profile block (`profile_lines`), and
//   its further parameters, propagation vectors and chiral fractions
//   (`phase_lines`);
// - the listing names of the pattern places (`Pattern_Place_Names`);
// - the columns of an atom by the model of its phase (`atom_forms`) and the
//   atom lines made of them (`atom_lines`).
//
// The fixed lines of the control file, each described once: for every field
// of a line its header word, the member of the model that holds it, the
// reader's descriptor letter, the writer's edit descriptor, the range the
// reader checks and the name of the field in the model's listing (the
// dump).  The reader (engine/control/read_pcr.cpp, phase_header.cpp,
// tail_lines.cpp) reads a line into the members by walking its table and
// checks the ranges; the writer (write_pcr.cpp, write_patterns.cpp,
// write_phases.cpp, write_tail.cpp) writes the header and the values of the
// same table; the dump lists the members of the tables.  A field without a
// member, or one marked `by_hand`, is read or written by the line's own code
// (a value the reader converts, such as the sign of Nba or of muR), found
// there by its word.
//
// A field whose member is a place (`Pattern_Slot`, `Phase_Slot`,
// `Pattern_Row_Place`, `Atom_Place`) is a refinable value with its codeword:
// the value is written by `format`, the code by `code_format`, the code
// right after its value (its header word `code_word`) or, on a line marked
// `codes_below`, all the codes on a line of their own after the values line;
// a place without `code_format` has its value alone on the line.  Its
// `listing` is the name the parameter names give the place (without the
// pattern's suffix; of an atom's column, the stem before the label), its
// `editor` the heading the editor's pages give it.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/model/pcr_model.h"
#include "engine/model/dimensions.h"
#include "engine/model/slots.h"

namespace engine::model {

// A member of one row of a line that repeats a row a counted number of
// times (the excluded regions of a pattern): the row-th element
// (`Line_Records::row`, from 0) of a vector of the record, a column of its
// element when the element holds several values.
struct Pattern_Row_Column {
  std::vector<std::array<float, 2>> Pattern_Record::*rows = nullptr;
  std::size_t column = 0;
};
// The row-th value of a vector of the pattern (a background point's
// position), and the row-th place from `first` (its intensity).
struct Pattern_Row_Value {
  std::vector<float> Pattern_Record::*values = nullptr;
};
struct Pattern_Row_Place {
  Pattern_Slot first{};
};
// The row-th place from `first` of a phase in a pattern (a further
// parameter of a rigid-body phase).
struct Phase_Row_Place {
  Phase_Slot first{};
};
// A place of a special reflection of a phase in a pattern: its term from
// the reflection's first place (`Line_Records::special_first`, which the
// reader and the writer take from `PCR_Model::special_first`); none from
// a first place below 1 or for a term past the last place.
struct Special_Place {
  Special_Term term{};
};
// A column of an atom (`Line_Records::atom`, engine/model/slots.h), a place
// with its value and code; on a line repeated row by row (a modulated
// atom's waves, the form-factor lines) the row-th place `step` columns
// further.
struct Atom_Place {
  Atom_Column column{};
  int step = 0;
};

// A member of one row of a line repeated for the elements of a vector of
// the model or of a phase (the linear restraints, the soft constraints):
// the member of the row-th element (`Line_Records::row`, from 0), or the
// `column`-th value (from 0) of an array member.
template <class Owner, class Row>
struct Model_Row_Member {
  using owner_type = Owner;
  std::vector<Row> Owner::*rows = nullptr;
  std::variant<int Row::*, float Row::*, std::string Row::*, Vec3F Row::*, std::array<float, 10> Row::*,
               std::array<int, 10> Row::*, std::array<int, 6> Row::*, std::array<float, 9> Row::*,
               std::array<int, 3> Row::*, std::array<int, 5> Row::*, std::array<float, 5> Row::*>
      member{};
  std::size_t column = 0;
};

// A value of a row of a phase's fixed matrix and vector (the cell
// transformation and the origin shift): the `column`-th value of the
// row-th row (`Line_Records::row`, from 0) of `matrix`, or the row-th value
// of `vector`.
struct Phase_Row_Value {
  Mat3F Phase_Record::*matrix = nullptr;
  std::size_t column = 0;
  Vec3F Phase_Record::*vector = nullptr;
};

// The member of the model that holds a field.
using Line_Member =
    std::variant<std::monostate, int PCR_Model::*, float PCR_Model::*, bool PCR_Model::*,
                 int Pattern_Record::*, float Pattern_Record::*, bool Pattern_Record::*,
                 int Phase_Record::*, float Phase_Record::*, int Phase_Pattern_Record::*,
                 float Phase_Pattern_Record::*, Pattern_Slot, Phase_Slot, Pattern_Row_Column,
                 Pattern_Row_Value, Pattern_Row_Place, Model_Row_Member<PCR_Model, Linear_Restraint>,
                 Model_Row_Member<Phase_Record, Soft_Distance>, Model_Row_Member<Phase_Record, Soft_Angle>,
                 Model_Row_Member<Phase_Record, Soft_Moment>, Atom_Place, int Atom_Record::*,
                 std::string Phase_Record::*, Phase_Row_Value, Model_Row_Member<PCR_Model, Local_Frame_Record>,
                 Model_Row_Member<PCR_Model, Form_Factor_Table_Record>,
                 Model_Row_Member<Phase_Record, Mode_Vector_Record>, Phase_Row_Place,
                 Model_Row_Member<Phase_Record, Further_Parameter>, Model_Row_Member<Phase_Record, Propagation_Vector>,
                 Model_Row_Member<Phase_Record, Shift_Condition>, Model_Row_Member<Phase_Record, Size_Condition>,
                 Model_Row_Member<Phase_Pattern_Record, Special_Reflection>, Special_Place>;

// The values the reader accepts for a count or an index; `limit` names the
// dynamic limit that is the high end ("MaxPARAM"), when one is.
struct Line_Range {
  long long low = 0, high = 0;
  std::string_view limit{};
};

struct Line_Field {
  std::string_view word;     // the header word: "Job"
  // The reader's descriptor letter: 'i', 'f', or a digit for a word of at
  // most that many characters (a text member is written blank-padded to
  // that width), or 'c' for a word of any length (written as it is held).
  char kind = 'i';
  std::string_view format;   // the writer's edit descriptor: "I4", "F5.2,1X"
  Line_Member member{};      // monostate: the line's own code reads and writes it
  Line_Range (*range)(const Engine_Dimensions&) = nullptr;  // checked after the line is read
  std::string_view listing{};  // the name in the dump; empty: the word
  // A bool member is true for the value 1, or for any value but 0.
  bool nonzero_true = false;
  // The writer takes the member; the reader leaves it to the line's code.
  bool by_hand = false;
  // A place: the writer's edit descriptor of its code, and the header word
  // of the code when it follows its value on the same line.
  std::string_view code_format{};
  std::string_view code_word = "Code";
  // The heading the editor's pages give the field; empty: the word.
  std::string_view editor{};
  constexpr std::string_view name() const { return listing.empty() ? word : listing; }
  // The width of a word (0 for a number).
  constexpr std::size_t text_width() const {
    return kind >= '1' && kind <= '9' ? static_cast<std::size_t>(kind - '0') : 0;
  }
  constexpr bool place() const {
    return std::holds_alternative<Pattern_Slot>(member) || std::holds_alternative<Phase_Slot>(member) ||
           std::holds_alternative<Pattern_Row_Place>(member) || std::holds_alternative<Atom_Place>(member) ||
           std::holds_alternative<Phase_Row_Place>(member) || std::holds_alternative<Special_Place>(member);
  }
  // A place written with its code (a place without a code format is a value
  // whose code the file does not hold: VARY and FIX set it).
  constexpr bool coded() const { return place() && !code_format.empty(); }
  constexpr std::string_view heading() const { return editor.empty() ? word : editor; }
};

struct Control_Line {
  std::string_view name;  // "the run-flag line"
  std::span<const Line_Field> fields;
  // The writer's header text, when it is not "!" and the words separated by
  // blanks (column-aligned headers).
  std::string_view header{};
  // The fields a line must give (the others may be left out); -1: all.
  int required = -1;
  // The reader's descriptor, when it reads more values than the line names.
  std::string_view descriptor{};
  // The codes of its places stand on a line of their own after the values.
  bool codes_below = false;
  // How many fields, from the first, the written header names (-1: all; the
  // others are named by the line's own heading or not at all).
  int headed = -1;
  // The reader counts the values of the line against its fields.
  bool counted = true;
  // The names the reader's and the writer's messages give the fields, when
  // not their words.
  std::string_view read_names{};
  std::string_view written_names{};
  // The first field counts the places after it that the line holds (the
  // additional background profiles): the reader takes the line's whole
  // descriptor and stores, checks and counts the values of that many, the
  // writer writes them (`Held_Line`); a count above the places is refused
  // by `refusal` followed by the pattern's number.
  bool first_counts = false;
  std::string_view refusal{};
  // The fields after the `required` ones are given all or none: a line
  // that holds some of them is named as one with values missing.
  bool rest_whole = false;
};

// The header words separated by blanks ("Job Npr Nph ..."), the reader's
// descriptor ("iiif..."), the writer's layout ("(I4,I4,...)", `trailer`
// after the values, before the codes line of a line with `codes_below`) and
// its header line.
std::string Line_Words(const Control_Line& line);
std::string Line_Descriptor(const Control_Line& line);
std::string Line_Format(const Control_Line& line, std::string_view trailer = {});
std::string Line_Header(const Control_Line& line);
// Its position in the line; fields().size() when absent.
std::size_t Field_Index(const Control_Line& line, std::string_view word);
// The position of a field's value among the values of its line (a place
// followed by its code counts twice); of the codes line's values for a place
// of a line with `codes_below` its code has the same position on the codes
// line).
std::size_t Value_Index(const Control_Line& line, std::size_t field);
// The reader's descriptor of the codes line of a `codes_below` line.
std::string Codes_Descriptor(const Control_Line& line);
// The fields a line of `first_counts` holds: the count and as many places
// as it gives (none for a count below 1, all for one above them); the line
// itself for another line.
Control_Line Held_Line(const Control_Line& line, int count);

// The records a line's members belong to (those a line does not use may be
// null).
struct Line_Records {
  PCR_Model* model = nullptr;
  Pattern_Record* pattern = nullptr;
  Phase_Record* phase = nullptr;
  Phase_Pattern_Record* phase_pattern = nullptr;
  std::size_t row = 0;  // the row of a repeated line's members
  Atom_Record* atom = nullptr;
  int special_first = 0;  // the first place of a special reflection
};
struct Line_Const_Records {
  const PCR_Model* model = nullptr;
  const Pattern_Record* pattern = nullptr;
  const Phase_Record* phase = nullptr;
  const Phase_Pattern_Record* phase_pattern = nullptr;
  std::size_t row = 0;
  const Atom_Record* atom = nullptr;
  int special_first = 0;
};

// A field's member in the records: one of the five pointers is set (none
// for a field without a member, or for a row past its vector).
struct Member_Ref {
  int* i = nullptr;
  float* f = nullptr;
  bool* b = nullptr;
  Param_Slot* place = nullptr;
  std::string* s = nullptr;
};
struct Member_Const_Ref {
  const int* i = nullptr;
  const float* f = nullptr;
  const bool* b = nullptr;
  const Param_Slot* place = nullptr;
  const std::string* s = nullptr;
};
Member_Ref Member_Of(const Line_Field& field, const Line_Records& records);
Member_Const_Ref Member_Of(const Line_Field& field, const Line_Const_Records& records);

// The value read for a field stored in its member (a bool by its rule, the
// value of a place, a word as read; a place's code is stored apart).
void Store(const Line_Field& field, const Line_Records& records, int i, float f, std::string_view s = {});

// The runs of places whose length depends on a model number (the strain,
// size and hkl-dependent shift coefficients): each set is read and written
// as groups of consecutive places from its first place, a group as a line
// of values and a line of codes under the writer's header, its coefficients
// named by the words of the header (up to a word in parentheses) unless
// `names` gives them.
struct Coefficient_Group {
  std::string_view header;  // "!   S_400         S_040 ..."
  int count = 0;
  std::string_view value_format{}, code_format{};  // of one value: "F14.6", "F14.2"
  std::string_view names{};
  // The places the reader's descriptor covers when it is wider than the
  // coefficients the line carries ("fffff" for S_400 S_220): those after the
  // coefficients become 0, value and code.  0: the coefficients alone.
  int read = 0;
  // The headings the editor's pages give the coefficients, separated by
  // blanks, when not their names.
  std::string_view editor{};
};
struct Coefficient_Set {
  std::string_view name;  // "the strain coefficients"
  Phase_Slot first{};
  std::vector<Coefficient_Group> groups;
};
// The names of a group's coefficients, separated by blanks.
std::string Group_Names(const Coefficient_Group& group);
// The editor's headings of a group's coefficients, separated by blanks:
// `editor`, or the names.
std::string Group_Headings(const Coefficient_Group& group);
// The D2 and D4 sets of ModS 101 to 114 and -102 (none for another ModS).
std::vector<Coefficient_Set> Shift_Coefficients(int mods);
// The set of a Size-Model of 15 and above (by its absolute value).
std::vector<Coefficient_Set> Size_Coefficients(int model);
// The set of Strain-Model 1 to 14 and -2, of the quartic form or of the
// spherical harmonics (Str 4).
std::vector<Coefficient_Set> Strain_Coefficients(int model, bool harmonics);

// The directions of a phase's strain and size models, three plain reals
// (h k l) on a line of their own: the axial strain vector (Strain-Model 7)
// and the platelet-needle vector (Size-Model 1 and -1).  The member that
// holds the direction, and the stem of the editor's headings of its
// components, followed by their number from 1 ("Ax1").
struct Phase_Direction {
  std::array<float, 4> Phase_Record::*axis = nullptr;
  std::string_view heading;
};
namespace phase_directions {
inline constexpr Phase_Direction Strain_Axis{&Phase_Record::Strain_Axis, "Ax"};
inline constexpr Phase_Direction Size_Axis{&Phase_Record::Size_Axis, "V"};
}  // namespace phase_directions

// The listing names of a pattern's refinable places before its background,
// as the parameter names give them ("Zero_pat1") and the parameter-name
// parser reads them back: the name of a constant-wavelength pattern and the
// one of time of flight and energy where it differs.  The places of the
// pattern lines (`pattern_lines`) take their listing names from this list;
// it stays a list of its own as Lambda_rat, refined for the wavelength
// line's Ratio, is on no line of places.
struct Pattern_Place_Name {
  Pattern_Slot place;
  std::string_view name;
  std::string_view tof_energy_name{};
};
inline constexpr Pattern_Place_Name Pattern_Place_Names[] = {
    {Pattern_Slot::Zero, "Zero"},        {Pattern_Slot::SyCos, "SyCos", "Dtt1"},
    {Pattern_Slot::SySin, "SySin", "Dtt2"}, {Pattern_Slot::Ztherm, "Ztherm"},
    {Pattern_Slot::Dtt1t, "Dtt1t"},      {Pattern_Slot::Dtt2t, "Dtt2t"},
    {Pattern_Slot::Xcross, "Xcross"},    {Pattern_Slot::Wcross, "Wcross"},
    {Pattern_Slot::Lambda, "Lambda", "TOF_2Theta"}, {Pattern_Slot::P0_mabs, "P0_mabs"},
    {Pattern_Slot::Cp_mabs, "Cp_mabs"},  {Pattern_Slot::Tau_mabs, "Tau_mabs"},
    {Pattern_Slot::Lambda_rat, "Lambda_rat"}};
// The listing name of a pattern place of the list above, of a pattern of
// constant wavelength or of time of flight and energy.
constexpr std::string_view Pattern_Place_Listing(Pattern_Slot place, bool tof_energy) {
  for (const Pattern_Place_Name& e : Pattern_Place_Names)
    if (e.place == place) return tof_energy && !e.tof_energy_name.empty() ? e.tof_energy_name : e.name;
  return {};
}

namespace control_lines {

// Run flags: the line of the single-pattern form, and the run line and the
// pattern lines of the multi-pattern form.
extern const Control_Line Run_Flags_Single;
extern const Control_Line Run_Flags;
extern const Control_Line Pattern_Flags;
// Output flags, by the same forms.
extern const Control_Line Output_Flags_Single;
extern const Control_Line Output_Flags;
extern const Control_Line Pattern_Output_Flags;
// The instrument lines of a powder pattern: time of flight and energy (the
// Bkpos line), the other abscissas (the wavelength line).
extern const Control_Line Bkpos_Line;
extern const Control_Line Wavelength_Line;
// The cycle line, of the multi-pattern form and the single form (with the
// range of the pattern, by its abscissa), and the range lines of the
// multi-pattern form.  The lines of time of flight and energy are written
// with the range alone; the reader takes them as the 2theta ones are
// written too, with PSD and Sent0 after the range (both or neither), and
// keeps the range.
extern const Control_Line Cycle_Line;
extern const Control_Line Cycle_Line_Single;      // 2theta and other abscissas
extern const Control_Line Cycle_Line_Single_TOF;  // time of flight
extern const Control_Line Cycle_Line_Single_Energy;
extern const Control_Line Range_Line;
extern const Control_Line Range_Line_TOF;
extern const Control_Line Range_Line_Energy;
// The phase header: the header line and the further-flag line of the single
// form, and of the multi-pattern form with its pattern and orientation
// lines.  The third column (Ang, or Mom of a magnetic phase with soft
// moment constraints) is the header code's.
extern const Control_Line Phase_Header_Single;
extern const Control_Line Phase_Header_Single_Moments;
extern const Control_Line Phase_More_Single;
extern const Control_Line Phase_Header;
extern const Control_Line Phase_Header_Moments;
extern const Control_Line Phase_More;
extern const Control_Line Phase_Pattern_Line;
extern const Control_Line Phase_Orientation_Line;
// The lines of the global searches after the limits: the Monte Carlo line
// (|Cry| 2), and the annealing line (written without Seed_Random when it is
// 0), the annealing cycle line and the swap line (Cry 3).
extern const Control_Line Monte_Carlo_Line;
extern const Control_Line Annealing_Line;
extern const Control_Line Annealing_Line_No_Seed;
extern const Control_Line Annealing_Cycle_Line;
extern const Control_Line Swap_Line;

// Every line above and the lines of `pattern_lines` below, for the walks of
// the tests.
std::span<const Control_Line* const> All_Lines();
// The lines whose members the dump lists, in its order, by owner: the model,
// a pattern, a phase, a phase in a pattern (a member on several lines is
// listed once).
std::span<const Control_Line* const> Model_Listing();
std::span<const Control_Line* const> Pattern_Listing();
std::span<const Control_Line* const> Phase_Listing();
std::span<const Control_Line* const> Phase_Pattern_Listing();

}  // namespace control_lines

// The fixed lines of a pattern block, walked by the pattern reader
// (engine/control/pattern_block.cpp, head_blocks.cpp), the writer
// (write_patterns.cpp, write_pcr.cpp) and the dump.
namespace pattern_lines {

// The count of refined parameters, before the pattern blocks.
extern const Control_Line Refined_Count;
// The zero-point line of a pattern of constant wavelength (Zero, SyCos,
// SySin, Lambda with their codes and MORE), of time of flight (Zero, Dtt1,
// Dtt2, the bank's 2theta) and of energy (StE1, StE2).
extern const Control_Line Zero_Line;
extern const Control_Line Zero_Line_TOF;
extern const Control_Line Zero_Line_Energy;
// The zero of the thermal part of time of flight (Npr 10), values and codes.
extern const Control_Line Thermal_Zero_Line;
extern const Control_Line Microabsorption_Line;
// The Fourier-filtering window (Nba -2).
extern const Control_Line Fourier_Window;
// The background coefficients by six, 1-6 to 19-24, values and codes, and
// the four of the transformation (Nba 1).
extern const Control_Line Background_Lines[4];
extern const Control_Line Background_Transform;
// Single-crystal and Laue patterns: the data-set line (under the heading of
// a monochromatic single crystal or of Laue data), the range of the incident
// spectrum (Inc_Spect 1), the absorption coefficients of Abs_Model 1 (A to D)
// and of Abs_Model 2 (pseudo-spherical), values and codes.
extern const Control_Line SXtal_Sets_Line;
extern const Control_Line Laue_Sets_Line;
extern const Control_Line Spectrum_Range;
extern const Control_Line Absorption_Exponential;
extern const Control_Line Absorption_Spherical;
// The lines of values whose codes VARY and FIX set: the incident spectrum's
// Chebychev coefficients (Inc_Spect 1), the absorption's Chebychev
// coefficients (Abs_Model 1) and the detector efficiency (Det_Eff 1).
extern const Control_Line Spectrum_Coefficients[10];
extern const Control_Line Absorption_Chebychev[4];
extern const Control_Line Detector_Efficiency[2];

// The lines repeated row by row, one row per element of a vector of the
// pattern (`Line_Records::row`): the excluded regions (Nex of them) and
// the background points (|Nba| of them; written without their codes for a
// negative Nba, under the line's own heading).
extern const Control_Line Excluded_Region;
extern const Control_Line Background_Point;
extern const Control_Line Background_Point_No_Code;
// The points of a Laue pattern's histogram of the incident spectrum
// (Inc_Spect. of 3 and more): the wavelength of the j-th point in the
// pattern's position list, its flux the j-th background place, with its
// code.
extern const Control_Line Histogram_Point;
// The repeated lines above, for the walks of the tests.
std::span<const Control_Line* const> Row_Lines();

// The additional background profiles (MORE 2 and 3): their number and the
// scale of each of them, their codes on the line below; the line holds as
// many profiles as its number gives (`first_counts`).
extern const Control_Line Background_Profiles;

}  // namespace pattern_lines

// The lines after the phases' blocks and the soft constraints of a phase,
// repeated row by row: the limits of selected parameters, the linear
// restraints, and the soft distance, angle and moment constraints.  The
// reader (engine/control/tail_lines.cpp, soft_constraints.cpp), the writer
// (write_tail.cpp, write_phases.cpp) and the dump walk them; the checks of
// the values (a restraint's n and sigma, its parameter numbers, a limit's
// parameter number, the symmetry codes, a soft moment's sigma) and the
// small sigma given for a distance or an angle left at 0 are the lines' own
// code's.
namespace tail_lines {

// A limit (Nre of them), under the heading of a refinement or of simulated
// annealing (with the steps and boundary conditions).  Its values live in
// the run's work arrays (`ILI`, `VLIM1`, `VLIM2`, `DVX`, `VX`, `JPOUT`,
// `NAMPAR`: engine/run/work_arrays.h), which this library does not reach:
// the fields have no member, the line's code reads and writes them by their
// words.
extern const Control_Line Limit_Line;
extern const Control_Line Limit_Line_Annealing;
// A linear restraint (a row of `PCR_Model::Restraints`): its line, and the
// line of its terms (the pairs of a coefficient and a parameter number,
// Coeff1 Par1 .. Coeff10 Par10), of which a restraint of n terms reads and
// writes the first n pairs (`Restraint_Terms_For`, its descriptor always
// the one of ten pairs).
extern const Control_Line Restraint_Line;
extern const Control_Line Restraint_Terms;
Control_Line Restraint_Terms_For(int n);
// The soft constraints of a phase (rows of `Phase_Record::Distances`,
// `Angles`, `Moments`), each under its heading; every value counted (a sigma
// of 0 is the line's code's to replace).
extern const Control_Line Soft_Distance_Line;
extern const Control_Line Soft_Angle_Line;
extern const Control_Line Soft_Moment_Line;
// The lines above, for the walks of the tests.
std::span<const Control_Line* const> Row_Lines();

}  // namespace tail_lines

// The numeric lines of a phase after its profile lines, walked by the
// profile reader (engine/control/profile_block.cpp), the writer
// (write_profile.cpp, write_phases.cpp) and the tests: the further
// parameters of a rigid-body phase (a row per parameter: its name, a row of
// `Phase_Record::Further`, and its place `Phase_Slot::Further` + row, value
// and code; the listing names the place by the row's name), the propagation
// vectors (a row of `Phase_Record::Vectors`: its components, then on a line
// of their own their codes, which the writer encodes with the components'
// parameter numbers), the chiral fraction of a magnetic phase in each
// pattern (the place Shift2 with its code), the shift and size conditions,
// and the symmetry block's count, operator and matrix lines
// (phase_symmetry.cpp, write_phases.cpp).
namespace phase_lines {

extern const Control_Line Further_Parameter_Line;
extern const Control_Line Propagation_Vector_Line;
extern const Control_Line Propagation_Codes;
extern const Control_Line Chiral_Fraction;
// The hkl conditions of a selective shift (ModS -2 to -10) and size model
// (Size-Model -2 to -9), a row of `Phase_Record::Shift_Conditions` or
// `Size_Conditions` each, with the row-th place from Shf or Size (named by
// the runs `place_runs::Shift` and `Size`) and its code.
extern const Control_Line Shift_Condition_Line;
extern const Control_Line Size_Condition_Line;
// The count line of a phase's symmetry block given by operators, of |Jbt| 15
// (with DepMat), of basis functions (with Ireps and N_Bas, under a header
// of its own) and of the others; the writer gives Nsym the number of
// operators it writes.
extern const Control_Line Symmetry_Count_Modulated;
extern const Control_Line Symmetry_Count_Basis;
extern const Control_Line Symmetry_Count;
// A numeric symmetry operator (the rotation's rows, each with its
// translation), and the atomic-shift and magnetic matrices that follow it
// (nine integers row by row and a phase).  The phase keeps the rotations as
// codes that the reader derives from the matrices and the writer expands,
// so the fields have no member: the lines' code reads and writes them in
// their order, the writer without naming them in its messages.
extern const Control_Line Symmetry_Operator;
extern const Control_Line Shift_Matrix;
extern const Control_Line Magnetic_Matrix;
// A special reflection of a phase in a pattern (a row of
// `Phase_Pattern_Record::Special`): its indices, then its five places
// (`Special_Place`, listed by `Special_Term_Names`) each with its code.  A
// time-of-flight pattern writes D-HG^2 by F12.3, the others by G13.5; the
// writer stops before the first place past the last (1800).
extern const Control_Line Special_Reflection_Line;
extern const Control_Line Special_Reflection_Tof;
// The lines above, for the walks of the tests.
std::span<const Control_Line* const> All_Lines();

}  // namespace phase_lines

// The lines of a phase's profile block that hold refinable places, each a
// `Control_Line` whose fields are `Phase_Slot` places: a values line, then a
// codes line (`codes_below`), or each value followed by its code (the shape
// line, the Lorentzian strain); the model integer that ends some of them
// (Strain-Model, Size-Model, ModS, Ext-Model) is a field of its own after
// the places.  Each place carries its header word, its edit descriptors, its
// listing name (the parameter names' "U-Cagl" of "U-Cagl_ph1_pat1", "-": the
// listing does not name the place) and the heading of the editor's pages
// (`editor`, or its word).  The reader (engine/control/profile_block.cpp)
// reads a values line into the places, then the codes line into the same
// places, with the block's own rules between them; the writer
// (write_profile.cpp) writes both from the same fields; the parameter names
// and their parser name the places by the listing names; the editor's
// profile pages head their columns by the headings.  The kinds of profile
// that name or head a line's places otherwise have their own copy of the
// line, with fields of their own (below).
namespace profile_lines {

using S = Phase_Slot;

// Powder patterns: the scale line of constant wavelength (and energy) and
// of time of flight, the widths (U..LorSiz, of time of flight Sig-2..Z0),
// the right-side widths of the split pseudo-Voigt and the gamma widths of
// time of flight, the cell, the orientation with the asymmetry (of the
// axial divergence too, S_L and D_L counted; without axial divergence the
// reader takes the line's six places and lets the pair stand, both or
// neither), or with the pulse shape of time of flight, its thermal part, the phase
// shifts, the widths of the second wavelength, the additional shape line,
// the shift line and the Lorentzian strain.
extern const Control_Line Scale_CW;
extern const Control_Line Scale_TOF;
extern const Control_Line Width_CW;
extern const Control_Line Sigma_TOF;
extern const Control_Line Right_Widths;
extern const Control_Line Gamma_TOF;
extern const Control_Line Cell;
extern const Control_Line Orientation_Asymmetry_Axial;
extern const Control_Line Orientation_Asymmetry;
extern const Control_Line Orientation_Shape_TOF;
extern const Control_Line Thermal_Shape_TOF;
extern const Control_Line Phase_Shifts;
extern const Control_Line Lambda2_Widths;
extern const Control_Line Shape;
extern const Control_Line Shift;
extern const Control_Line Lorentzian_Strain;

// Integrated intensities: the first six scale factors (Sc1..Sc6, or the
// scale and the first domain fractions), the last six (Sc19..Sc24), the
// extinction line and the x-Lambda/2 line.
constexpr S Scale_Place(std::size_t i) { return Place_Number<S>(Integrated_Scale_Numbers[i]); }
extern const Control_Line Scales;
extern const Control_Line Scales_Last;
extern const Control_Line Extinction;
extern const Control_Line X_Lambda2;

// The lines whose places a kind of profile names or heads otherwise: the
// peak shape of the pseudo-Voigt, of Pearson VII ("m_0") and of the split
// pseudo-Voigt ("Eta_0l"), the left-side widths of the split pseudo-Voigt
// (with the header the writer gives them), the widths of energy-dispersive
// data (unnamed but the size terms), the kappa of the moderator pulse
// (header word "Kappa", heading "kappa"), the axial divergence of codes 7
// and 12 and the absorption of time of flight on the shape line, the domain
// fractions among the scale factors and the time-of-flight x-Lambda/2 line.
extern const Control_Line Scale_Pseudo_Voigt;
extern const Control_Line Scale_Pearson;
extern const Control_Line Scale_Split;
extern const Control_Line Width_Split;
extern const Control_Line Width_Energy;
extern const Control_Line Width_Unnamed;  // the width line of other patterns: no names
extern const Control_Line Orientation_Shape_Moderator;
extern const Control_Line Shape_Axial;
extern const Control_Line Shape_TOF;
extern const Control_Line Scales_Domains;
extern const Control_Line X_Lambda2_TOF;

// The headings of the profile page's shape columns before a profile
// function heads them with its places (and of one that shows none there).
inline constexpr std::string_view Shape_Column_Headings[] = {"Shape", "Shape #1", "Shape #2", "Shape #3"};

// Every line above but the copies, for the walks of the tests.
std::span<const Control_Line* const> All_Lines();

}  // namespace profile_lines

// The place of a profile line's k-th field (its places come first), and how
// many places the line holds.
Phase_Slot Line_Place(const Control_Line& line, std::size_t k);
std::size_t Place_Count(const Control_Line& line);
// The line's places, in their order.
std::vector<Phase_Slot> Line_Places(const Control_Line& line);
// The editor's heading of the line's k-th field (from 0).
std::string_view Place_Heading(const Control_Line& line, std::size_t k);

// ---------------------------------------------------------------------------
// The listing names of a phase's places and of an atom's columns.
//
// A phase's place is named, in the listing, the .sum and .new files and the
// parameter-name parser, by the lines of its kind of profile: the first of
// the kind's lines (`Phase_Listing_Lines`) that holds the place gives its
// name from its field's `listing`, then the runs of numbered places
// (`Phase_Listing_Runs`: "Strain4", "Size2", "D2_Shf3").  The parser reads
// back every name of every line and run (`All_Phase_Name_Lines`,
// `All_Phase_Name_Runs`).

// A run of places named by a stem and their number in the run: the k-th
// place (from 0) is first + step * k, named stem + (number + k).  The
// parser reads the number of a run that `reads_number` (leading zeros
// allowed, the stem alone its first place when nothing else matches); the
// names of another run it takes whole.  The editor's pages head a place of
// a run by `heading` and a number ("Str4", "Sz1"), a column of several of
// its places by `heading` alone ("Sz"); empty: the run has no heading.
struct Place_Run {
  Phase_Slot first{};
  int count = 0;
  std::string_view stem;
  int number = 1;
  int step = 1;
  bool reads_number = false;
  std::string_view heading{};
};

namespace place_runs {

// The strain, size and shift coefficients of the models (their full runs,
// whatever the model's set holds), the multi-axial orientation's axes, and
// the scale factors Sc7..Sc24 of integrated intensities (or the domain
// fractions f6..f23 in their places; Sc22..Sc24 after the x-Lambda/2 place).
inline constexpr Place_Run Strain{Phase_Slot::Strain, 15, "Strain", 1, 1, false, "Str"};
inline constexpr Place_Run Size{Phase_Slot::Size, 9, "Size", 1, 1, false, "Sz"};
inline constexpr Place_Run Shift{Phase_Slot::Shf, 21, "Shf", 1, 1, true};
inline constexpr Place_Run Shift_D2{Phase_Slot::Shf, 6, "D2_Shf", 1, 1, true};
inline constexpr Place_Run Shift_D4{Phase_Slot::D4_Shf, 15, "D4_Shf", 1, 1, true};
inline constexpr Place_Run Axis_MD{Phase_Slot::PO_Axes, 5, "PO_MDol_", 1, 2, true};
inline constexpr Place_Run Axis_Fraction{Phase_Slot::PO_Axes + 1, 5, "PO_Frac_", 1, 2, true};
inline constexpr Place_Run Scales{profile_lines::Scale_Place(6), 15, "Scale", 7};
inline constexpr Place_Run Scales_Last{profile_lines::Scale_Place(21), 3, "Scale", 22};
inline constexpr Place_Run Domains{profile_lines::Scale_Place(6), 15, "Dom_x", 6};
inline constexpr Place_Run Domains_Last{profile_lines::Scale_Place(21), 3, "Dom_x", 21};

}  // namespace place_runs

// The names of the five places of a special reflection (its number follows
// them: "DHG2_ref2").
inline constexpr std::string_view Special_Term_Names[Special_Term_Count] = {"DHG2_ref", "DHLo_ref", "Shft_ref",
                                                                            "DUS1_ref", "DYG2_ref"};

// What the listing names of a phase's places depend on: integrated
// intensities (with domains or not), the pattern's abscissa (Uni), the
// profile function (Npr) and a shift model of D2 and D4 sets (|ModS| 100
// and above).
struct Phase_Naming {
  bool integrated = false, domains = false;
  int uni = 0, npr = 0;
  bool d2_d4 = false;
};
std::vector<const Control_Line*> Phase_Listing_Lines(const Phase_Naming& kind);
std::vector<const Place_Run*> Phase_Listing_Runs(const Phase_Naming& kind);
// The name of a place before its suffix ("U-Cagl", "Strain4"); empty when
// the kind does not name it.
std::string Phase_Place_Name(const Phase_Naming& kind, Phase_Slot place);
// The editor's heading of a place, from the first of the kind's lines that
// holds it; empty when none does.
std::string_view Phase_Place_Heading(const Phase_Naming& kind, Phase_Slot place);
// Every line and run that names places, each kind's.
std::span<const Control_Line* const> All_Phase_Name_Lines();
std::span<const Place_Run* const> All_Phase_Name_Runs();
// The listing name of a line's k-th field (from 0); empty for "-" or past
// its places.
std::string_view Listed_Name(const Control_Line& line, std::size_t k);

// The columns of an atom's lines by the model of the phase, each a field of
// the atom lines (`atom_lines`, below, give them their edit descriptors):
// its column (an `Atom_Place`), the header word the control file's "!" line
// gives it, the stem of its listing name ("X_" in "X_Fe1_ph1"; the
// form-factor parameters FF1..: the stem followed by their number and "_")
// and the editor's heading (of the form-factor parameters followed by their
// number, "F1").  An atom's column is named by the first form of
// its phase's kind (`Atom_Listing_Forms`) that holds it; the parser reads
// back the stems of every form.
constexpr Line_Field Atom_Column_Field(Atom_Column column, std::string_view word, std::string_view listing,
                                       std::string_view editor = {}) {
  // The member is given when the field is made: a constant expression may
  // not change the alternative a variant holds.
  Line_Field f{.word = word, .kind = 'f', .format = {}, .member = Atom_Place{column}};
  f.listing = listing;
  f.editor = editor;
  return f;
}
// The column of an atom field (of its first row).
constexpr Atom_Column Field_Column(const Line_Field& field) { return std::get<Atom_Place>(field.member).column; }

struct Atom_Form {
  std::string_view name;  // "the Cartesian moment"
  std::span<const Line_Field> columns;
};

namespace atom_forms {

using A = Atom_Column;
constexpr Line_Field C(A column, std::string_view word, std::string_view listing, std::string_view editor = {}) {
  return Atom_Column_Field(column, word, listing, editor);
}
// The nuclear columns: position, displacement, occupancy, the anisotropic
// displacement and the form-factor parameters.
inline constexpr Line_Field Nuclear_Columns[] = {
    C(A::X, "X", "X_"),
    C(A::Y, "Y", "Y_"),
    C(A::Z, "Z", "Z_"),
    C(A::Biso, "Biso", "Biso_", "B"),
    C(A::Occ, "Occ", "Occ_"),
    C(A::Beta11, "beta11", "bet11_", "B11"),
    C(A::Beta22, "beta22", "bet22_", "B22"),
    C(A::Beta33, "beta33", "bet33_", "B33"),
    C(A::Beta12, "beta12", "bet12_", "B12"),
    C(A::Beta13, "beta13", "bet13_", "B13"),
    C(A::Beta23, "beta23", "bet23_", "B23"),
    C(A::FF, "FF", "FF", "F")};
// The magnetic moment: Cartesian, spherical, of a helix and of a cone.
inline constexpr Line_Field Cartesian_Columns[] = {
    C(A::Rx, "Rx", "Rx_"), C(A::Ry, "Ry", "Ry_"), C(A::Rz, "Rz", "Rz_"),
    C(A::Ix, "Ix", "Ix_"), C(A::Iy, "Iy", "Iy_"), C(A::Iz, "Iz", "Iz_"),
    C(A::Mphas, "MagPh", "Mphas_", "MPhase")};
inline constexpr Line_Field Spherical_Columns[] = {
    C(A::Rmom, "Rm", "Rmom_", "Re[M]"),       C(A::RPhi, "Rphi", "RPhi_", "Re[Phi]"),
    C(A::RThet, "Rtheta", "RThet_", "Re[Thet]"), C(A::Imon, "Im", "Imon_", "Im[M]"),
    C(A::IPhi, "Iphi", "IPhi_", "Im[Phi]"),   C(A::IThet, "Itheta", "IThet_", "Im[The]"),
    C(A::Mphas, "MagPh", "Mphas_", "MPhase")};
inline constexpr Line_Field Helix_Columns[] = {C(A::Rx, "Mr", "Mr_"),
                                               C(A::Ry, "Mi", "Mi_"),
                                               C(A::Rz, "Chi", "HChi_"),
                                               C(A::Ix, "Phi", "HPhi_"),
                                               C(A::Iy, "Theta", "HThet_")};
inline constexpr Line_Field Cone_Columns[] = {
    C(A::Mom, "Mom", "Rmom_", "Moment"),        C(A::Phic, "Phic", "RPhi_", "Beta"),
    C(A::Phase, "Phase", "Mphas_"),             C(A::Dm_In, "Phi", "PhCon_", "Cone (Phi)"),
    C(A::TheIn, "Theta", "ThCon_", "Cone (Theta)")};
// The coefficients of the basis functions.
inline constexpr Line_Field Basis_Columns[] = {
    C(A::Rx, "C1", "C1_"), C(A::Ry, "C2", "C2_"),         C(A::Rz, "C3", "C3_"),         C(A::Ix, "C4", "C4_"),
    C(A::Iy, "C5", "C5_"), C(A::Iz, "C6", "C6_"),         C(A::Beta11, "C7", "C7_"),     C(A::Beta22, "C8", "C8_"),
    C(A::Beta33, "C9", "C9_")};
// The orientation and position of a rigid body.
inline constexpr Line_Field Rigid_Body_Columns[] = {
    C(A::ThRGB, "THETA", "ThRGB_", "Theta"), C(A::PhRGB, "PHI", "PhRGB_", "Phi"),
    C(A::Dm_In, "r/xc/rho", "Dm_In_"),       C(A::TheIn, "the/yc/phi", "TheIn_"),
    C(A::PhiIn, "phi/zc/z", "PhiIn_"),       C(A::X_RGB, "X0", "X_RGB_", "X"),
    C(A::Y_RGB, "Y0", "Y_RGB_", "Y"),        C(A::Z_RGB, "Z0", "Z_RGB_", "Z"),
    C(A::ChRGB, "CHI", "ChRGB_", "Chi")};

// The Fourier components of the moment on the atom pages of |Jbt| 10 and
// 15: the columns of the Cartesian or spherical moment under the editor's
// headings of their real and imaginary parts.
template <std::size_t N>
constexpr std::array<Line_Field, N> With_Editor_Headings(const Line_Field (&columns)[N],
                                                         const std::array<std::string_view, N>& headings) {
  std::array<Line_Field, N> c{};
  for (std::size_t k = 0; k < N; ++k) {
    c[k] = columns[k];
    c[k].editor = headings[k];
  }
  return c;
}
inline constexpr auto Fourier_Cartesian_Columns = With_Editor_Headings(
    Cartesian_Columns, {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]", "MPhase"});
inline constexpr auto Fourier_Spherical_Columns = With_Editor_Headings(
    Spherical_Columns, {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]", "MPhase"});

inline constexpr Atom_Form Nuclear{"the nuclear columns", Nuclear_Columns};
inline constexpr Atom_Form Cartesian{"the Cartesian moment", Cartesian_Columns};
inline constexpr Atom_Form Spherical{"the spherical moment", Spherical_Columns};
inline constexpr Atom_Form Helix{"the helix", Helix_Columns};
inline constexpr Atom_Form Cone{"the cone", Cone_Columns};
inline constexpr Atom_Form Basis{"the basis-function coefficients", Basis_Columns};
inline constexpr Atom_Form Rigid_Body{"the rigid body", Rigid_Body_Columns};
inline constexpr Atom_Form Fourier_Cartesian{"the Fourier components of the Cartesian moment", Fourier_Cartesian_Columns};
inline constexpr Atom_Form Fourier_Spherical{"the Fourier components of the spherical moment", Fourier_Spherical_Columns};

}  // namespace atom_forms

// The forms that name the columns of the atoms of a phase (Isy, Hel, Jbt),
// first the one that names a column first.
std::vector<const Atom_Form*> Atom_Listing_Forms(int isy, int hel, int jbt);
// Every form, each kind's, for the parser: a stem of several forms stands
// for the column of the first (Mphas_: the moment's phase), and stems of
// one column are tried in this order.
std::span<const Atom_Form* const> All_Atom_Forms();
// The stem of a column's name for the phase; empty when none names it.
std::string_view Atom_Column_Stem(int isy, int hel, int jbt, Atom_Column column);


// ---------------------------------------------------------------------------
// The lines of an atom, each a table whose fields are the columns of the
// forms above (their words, listing stems and editor's headings) with the
// line's edit descriptors, and the atom record's counts (In, Fin, N_t, Spc,
// Mag, Vek, Nki).  The atom reader (engine/control/atoms.cpp) reads them
// into the atom (`Line_Records::atom`), the writer (write_atoms.cpp) writes
// them and their headers, the dump lists the counts.  The label and the
// chemical type are text fields the atom's code reads and writes by their
// words ("Atom", "Typ"); the atom's comment follows the values of the first
// line (the writer's trailer).  The lines with their codes below hold the
// values of the places first, then on a line of their own the codes.
//
// Left to the atom's own code: the rigid-body lines (their layouts change
// with the group's DEG and KIND and with the atom's place in its group, and
// the reader converts their internal coordinates); the table of a SASH
// object, the exponents and local frame of a multipole object and the
// symmetry-mode lines are the lines of `atom_block_lines` (below) or their
// own code's.
namespace atom_lines {

// The first line of an atom of a nuclear phase (|Jbt| 0, 2, 6), of |Jbt| 10
// (its last count Spc) and of |Jbt| 15 (its last count Nki), codes below;
// the codes line is named "the atom's codes line" by the reader.
extern const Control_Line Nuclear_Atom;
extern const Control_Line Magnetic_Atom;
extern const Control_Line Modulated_Atom;
// The anisotropic betas, values and codes: of a nuclear atom (the form-factor
// atom's under a text after them), of |Jbt| 15 (and a form-factor atom of
// |Jbt| 10), of |Jbt| 10.
extern const Control_Line Betas_Nuclear;
extern const Control_Line Betas;
extern const Control_Line Betas_Magnetic;
// The moment line of an atom of |Jbt| 15 (Cartesian, spherical) and of
// |Jbt| 10 (also of a helix and of the basis-function coefficients).
extern const Control_Line Moment_Cartesian;
extern const Control_Line Moment_Spherical;
extern const Control_Line Moment_Cartesian_Magnetic;
extern const Control_Line Moment_Spherical_Magnetic;
extern const Control_Line Moment_Helix;
extern const Control_Line Moment_Basis;
// The moment line of a phase of |Jbt| 10 or 15 by its kind.
const Control_Line& Moment_Line(int jbt, int isy, int hel);
// The j-th wave (row j - 1) of a |Jbt| 15 atom: seven places from column
// 7 * j + 12, with Dep and Dvek (read and checked by the atom's code).
extern const Control_Line Wave_Cartesian;
extern const Control_Line Wave_Spherical;
// Seven form-factor parameters (row r: from FF + 7 r), values and codes;
// the writer writes fewer of them on the last lines of some objects, which
// the reader counts by the object's type.  In F10.4 (nuclear and rigid-body
// atoms) and F10.5 (|Jbt| 10 and 15).
extern const Control_Line Form_Factor_Nuclear;
extern const Control_Line Form_Factor;
// The two value lines of an atom of |Jbt| 1, -1 and 5 (each with its codes
// line): the first with the label, the position and three moment columns,
// the second with the rest, by the phase's kind.
struct Four_Rows {
  const Control_Line* first;
  const Control_Line* second;
};
Four_Rows Four_Row_Lines(int jbt, int isy, int hel);
// Every atom line, for the walks of the tests; the lines whose counts the
// dump lists, in its order (a count on several lines is listed once).
std::span<const Control_Line* const> All_Lines();
std::span<const Control_Line* const> Listing();

}  // namespace atom_lines

// ---------------------------------------------------------------------------
// The further numeric lines of a phase's header and atom block, walked by the
// phase-header reader (engine/control/phase_header.cpp), the atom reader
// (atoms.cpp), the writer (write_phases.cpp, write_atoms.cpp) and the dump.
//
// Left to their own code: the further symmetry-mode lines (the A_MODES
// line's flags take a form chosen by their values, an amplitude is
// read into the phase's list and written from the further place of its home
// pattern) and the index line of a SASH object's form-factor table (the
// count of its indices follows the table's key).
namespace atom_block_lines {

// The bond-valence lines of a phase (More with Jdi 3 or 4): the maximum
// distance and angle with the keyword (BVS, upper-cased by the reader's
// code; it may be left out), and after BVS the numbers of cations and
// anions (0 to N_SPE) with the tolerance.
extern const Control_Line Bond_Valence;
extern const Control_Line Bond_Valence_Species;
// A row of the cell transformation of |Jdi| 2 (three of them): the row of
// the matrix M and the origin shift, under the heading of the transformation
// (the convention's line that follows it is the writer's own).
extern const Control_Line Cell_Transform;
// The V_MODES line of a phase of symmetry modes (|Jbt| 6): the keyword, a
// word the line's code writes, and the number of polarisation vectors.
extern const Control_Line Mode_Vector_Count;
// A polarisation vector (a row of `Phase_Record::Mode_Vectors`): its mode
// number, atom, irreducible representation (a word of any length, written
// in twelve characters by the writer's code), the vector and its
// coefficient.
extern const Control_Line Mode_Vector;
// The lines of a multipole object's local frame (a row of
// `PCR_Model::Local_Frames`): the exponents of its Slater functions (six,
// of which the type gives Exponent_Values; the reader reads and the writer
// writes those, under the type's heading, MULT's the line's) and the angle
// and axis of the frame (an axis left out reads as 0 0 1: the reader's
// code; a frame given by atoms is a text the code reads instead).
extern const Control_Line Exponents;
extern const Control_Line Local_Frame;
// The values a form-factor type of a Jbt 10 atom gives on its m-th
// coefficient line (from 1): seven, but four on MULT's fifth and QUAD's
// second, one on HXAP's third and three on DISP's second; and on its
// exponents line: six for MULT, three for DISP, two for the other orbital
// types.  A line of the type holds exactly these (more or fewer are named).
int Form_Factor_Values(std::string_view typ, int m);
int Exponent_Values(std::string_view typ);
// The first line of a SASH object's form-factor table (a row of
// `PCR_Model::Form_Factor_Tables`): its key (lower-cased by the reader's
// code), N (0 to 12, checked by the code) and the matrix, which, left out
// whole, the code makes the unit matrix (given in part, it is named with its
// line).  The index line that follows holds a count of indices that depends
// on the key: the code's own.
extern const Control_Line Form_Factor_Table;
// Every line above, for the walks of the tests; the lines whose members the
// dump lists with the phase's header.
std::span<const Control_Line* const> All_Lines();
std::span<const Control_Line* const> Phase_Listing();

}  // namespace atom_block_lines

}  // namespace engine::model
