#pragma once
// The fixed lines of the control file, each described once: for every field
// of a line its header word, the member of the model that holds it, the
// reader's descriptor letter, the writer's edit descriptor, the range the
// reader checks and the name of the field in the model's listing (the
// dump).  The reader (engine/control/read_pcr.cpp, phase_header.cpp) reads a
// line into the members by walking its table and checks the ranges; the
// writer (write_pcr.cpp, write_patterns.cpp, write_phases.cpp) writes the
// header and the values of the same table; the dump lists the members of the
// tables.  A field without a member, or one marked `by_hand`, is read or
// written by the line's own code (a value the reader converts, such as the
// sign of Nba or of muR), found there by its word.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/run/pcr_model.h"
#include "engine/run/run_context.h"
#include "engine/run/slots.h"

namespace engine::run {

// The member of the model that holds a field.
using Line_Member =
    std::variant<std::monostate, int PCR_Model::*, float PCR_Model::*, bool PCR_Model::*,
                 int Pattern_Record::*, float Pattern_Record::*, bool Pattern_Record::*,
                 int Phase_Record::*, float Phase_Record::*, int Phase_Pattern_Record::*,
                 float Phase_Pattern_Record::*>;

// The values the reader accepts for a count or an index.
struct Line_Range {
  long long low = 0, high = 0;
};

struct Line_Field {
  std::string_view word;     // the header word: "Job"
  char kind = 'i';           // the reader's descriptor letter: 'i' or 'f'
  std::string_view format;   // the writer's edit descriptor: "I4", "F5.2,1X"
  Line_Member member{};      // monostate: the line's own code reads and writes it
  Line_Range (*range)(const Run_Context&) = nullptr;  // checked after the line is read
  std::string_view listing{};  // the name in the dump; empty: the word
  // A bool member is true for the value 1, or for any value but 0.
  bool nonzero_true = false;
  // The writer takes the member; the reader leaves it to the line's code.
  bool by_hand = false;
  constexpr std::string_view name() const { return listing.empty() ? word : listing; }
};

struct Control_Line {
  std::string_view name;  // "the run-flag line"
  std::span<const Line_Field> fields;
  // The writer's header text, when it is not "!" and the words separated by
  // blanks (column-aligned headers).
  std::string_view header{};
  // The fields a line must give (the others may be left out); -1: all.
  int required = -1;
};

// The header words separated by blanks ("Job Npr Nph ..."), the reader's
// descriptor ("iiif..."), the writer's layout ("(I4,I4,...)") and its header
// line.
std::string Line_Words(const Control_Line& line);
std::string Line_Descriptor(const Control_Line& line);
std::string Line_Format(const Control_Line& line, std::string_view trailer = {});
std::string Line_Header(const Control_Line& line);
// The field of a word; null when the line has none.
const Line_Field* Find_Field(const Control_Line& line, std::string_view word);
// Its position in the line; fields().size() when absent.
std::size_t Field_Index(const Control_Line& line, std::string_view word);

// The records a line's members belong to (those a line does not use may be
// null).
struct Line_Records {
  PCR_Model* model = nullptr;
  Pattern_Record* pattern = nullptr;
  Phase_Record* phase = nullptr;
  Phase_Pattern_Record* phase_pattern = nullptr;
};
struct Line_Const_Records {
  const PCR_Model* model = nullptr;
  const Pattern_Record* pattern = nullptr;
  const Phase_Record* phase = nullptr;
  const Phase_Pattern_Record* phase_pattern = nullptr;
};

// A field's member in the records: one of the three pointers is set (none
// for a field without a member).
struct Member_Ref {
  int* i = nullptr;
  float* f = nullptr;
  bool* b = nullptr;
};
struct Member_Const_Ref {
  const int* i = nullptr;
  const float* f = nullptr;
  const bool* b = nullptr;
};
Member_Ref Member_Of(const Line_Field& field, const Line_Records& records);
Member_Const_Ref Member_Of(const Line_Field& field, const Line_Const_Records& records);

// The value read for a field stored in its member (a bool by its rule).
void Store(const Line_Field& field, const Line_Records& records, int i, float f);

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
};
struct Coefficient_Set {
  std::string_view name;  // "the strain coefficients"
  Phase_Slot first{};
  std::vector<Coefficient_Group> groups;
};
// The names of a group's coefficients, separated by blanks.
std::string Group_Names(const Coefficient_Group& group);
// The D2 and D4 sets of ModS 101 to 114 and -102 (none for another ModS).
std::vector<Coefficient_Set> Shift_Coefficients(int mods);
// The set of a Size-Model of 15 and above (by its absolute value).
std::vector<Coefficient_Set> Size_Coefficients(int model);
// The set of Strain-Model 1 to 14 and -2, of the quartic form or of the
// spherical harmonics (Str 4).
std::vector<Coefficient_Set> Strain_Coefficients(int model, bool harmonics);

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
// range of the pattern, by its abscissa: the reader reads every form as the
// 2theta one), and the range lines of the multi-pattern form.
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

// Every line above, for the walks of the tests.
std::span<const Control_Line* const> All_Lines();
// The lines whose members the dump lists, in its order, by owner: the model,
// a pattern, a phase, a phase in a pattern (a member on several lines is
// listed once).
std::span<const Control_Line* const> Model_Listing();
std::span<const Control_Line* const> Pattern_Listing();
std::span<const Control_Line* const> Phase_Listing();
std::span<const Control_Line* const> Phase_Pattern_Listing();

}  // namespace control_lines

}  // namespace engine::run
