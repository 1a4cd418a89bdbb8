/*
 * Describes the lines of a control file as constant tables of fields and derives from them words,
 * descriptors, Fortran formats and headers. A field carries a pointer-like member, which Member_Of
 * resolves against the records and row the caller supplies, and Store writes a value through it.
 * The tables are grouped by block: run, pattern, tail, phase, profile and atom lines, each with
 * functions returning lists of its lines. Coefficient sets are built on demand from a model
 * number. The naming functions search profile lines and place runs in a fixed order, and the first
 * match wins.
 */
#include "engine/model/control_lines.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>

#include "engine/model/dimensions.h"
#include "engine/model/flag_codes.h"

namespace engine::model {

namespace {

// A place whose code follows its value on the same line.
bool code_beside(const Control_Line& line, const Line_Field& f) { return f.coded() && !line.codes_below; }

}  // namespace

// Joins the words of the fields with blanks, in the order in which the values stand on the line. A
// code standing beside its value adds its own code word, so the zero-shift line gives "Zero Code
// SyCos Code SySin Code Lambda Code MORE". Codes written on a line below are left out. A line
// without fields gives an empty string.
std::string Line_Words(const Control_Line& line) {
  std::string out;
  for (const Line_Field& f : line.fields) {
    // The separator goes before a word and depends on the output so far, so that the first word
    // gets no leading blank.
    if (!out.empty()) out += ' ';
    out += f.word;
    // The parentheses make the blank and the code word append to `out` one after the other; `+=`
    // would otherwise group from the right.
    if (code_beside(line, f)) (out += ' ') += f.code_word;
  }
  return out;
}

// Gives one letter for each value read from the line: the field's kind, and an 'f' after it where
// a code stands beside the value. The zero-shift line becomes "ffffffffi": four values with their
// codes, then MORE. Codes on a line below have their own descriptor from Codes_Descriptor.
std::string Line_Descriptor(const Control_Line& line) {
  // A descriptor given in the table wins over the derived one. It is needed where the values read
  // differ from the fields: the swap line reads "iiiii" but has two fields, and the time-of-flight
  // cycle line reads eleven values with nine fields.
  if (!line.descriptor.empty()) return std::string(line.descriptor);
  std::string out;
  for (const Line_Field& f : line.fields) {
    out += f.kind;
    if (code_beside(line, f)) out += 'f';
  }
  return out;
}

// Gives an 'f' for each field that has a code, whether the codes stand below or beside their
// values. Uncoded fields add nothing, so the scale line, six places and the integer Strain-Model,
// gives six letters, and a line without codes gives an empty string.
std::string Codes_Descriptor(const Control_Line& line) {
  std::string out;
  for (const Line_Field& f : line.fields)
    if (f.coded()) out += 'f';
  return out;
}

// Cuts a line whose first field is a count down to the places that count calls for. With the
// eleven fields of the background profiles, a count of 3 leaves four fields: the count itself and
// three scales. Lines not marked `first_counts` come back unchanged. The result is a copy, but its
// fields still view the same table, which must outlive it.
Control_Line Held_Line(const Control_Line& line, int count) {
  if (!line.first_counts || line.fields.empty()) return line;
  Control_Line held = line;
  // The count's own field is not a place. The check for an empty line above keeps this from
  // becoming -1, which would make the bounds of the clamp below cross.
  const int places = static_cast<int>(line.fields.size()) - 1;
  // The clamp keeps the view inside the table: for the background profiles a count of -2 leaves
  // the count field alone, and 15 leaves the whole line. The refusal of a count too large is
  // therefore not made here.
  held.fields = line.fields.first(1 + static_cast<std::size_t>(std::clamp(count, 0, places)));
  return held;
}

// Builds the Fortran format that writes the line. Codes beside their values follow them in the
// same record; codes below come after a '/', which starts a new record. The micro-absorption line
// gives "(F8.4,F8.2,F8.4,F8.2,F8.4,F8.2)", and the phase shifts give
// "(F14.6,F14.6,F14.6/F14.6,F14.6,F14.6)".
std::string Line_Format(const Control_Line& line, std::string_view trailer) {
  std::string out = "(";
  for (const Line_Field& f : line.fields) {
    // The output already holds the opening parenthesis, so a size above 1 means that some
    // descriptor has been written and a comma is due.
    if (out.size() > 1) out += ',';
    out += f.format;
    if (code_beside(line, f)) (out += ',') += f.code_format;
  }
  // The trailer belongs to the record of the values, so it has to be added before the '/' that
  // opens the record of the codes.
  if (!trailer.empty()) {
    out += ',';
    out += trailer;
  }
  if (line.codes_below) {
    // The first code is set off by '/', the later ones by ','. Because the '/' is written together
    // with a code, a line marked `codes_below` whose fields have no codes gets no empty second
    // record.
    char separator = '/';
    for (const Line_Field& f : line.fields)
      if (f.coded()) {
        out += separator;
        out += f.code_format;
        separator = ',';
      }
  }
  return out + ")";
}

// Gives the comment line written above the values. Where the table holds no header it is made from
// the words: the run flags of a multi-pattern file become "!Nph Dum Ias Nre Cry Opt Aut". Renaming
// a field of such a line therefore changes the written file too.
std::string Line_Header(const Control_Line& line) {
  if (!line.header.empty()) return std::string(line.header);
  return "!" + Line_Words(line);
}

// Finds a field by its exact word. If no field has the word, the result is the number of fields,
// so a caller must compare it with `fields.size()` before using it as an index. When a word occurs
// more than once, as "unused" does in the cone's second line, the first field is taken.
std::size_t Field_Index(const Control_Line& line, std::string_view word) {
  std::size_t k = 0;
  while (k < line.fields.size() && line.fields[k].word != word) ++k;
  return k;
}

// Converts the index of a field into the index of its value among the values read from the line,
// where each code beside a value takes a position of its own. In the zero-shift line SySin is
// field 2 but value 4, and MORE is field 4 but value 8. With codes below the two indices agree. An
// index past the last field gives the number of values on the line.
std::size_t Value_Index(const Control_Line& line, std::size_t field) {
  std::size_t at = 0;
  for (std::size_t k = 0; k < field && k < line.fields.size(); ++k) at += code_beside(line, line.fields[k]) ? 2 : 1;
  return at;
}

namespace {

// Extracts the class a pointer to member belongs to. The primary template has no definition, so a
// new kind of field member that is not a plain member pointer fails to compile until member_of
// gives it a branch.
template <class T>
struct member_type;
// Matches a pointer to data member of type V in class C; only the class is kept, as the type of
// the value is found again by `refer`.
template <class C, class V>
struct member_type<V C::*> {
  using owner = C;
};

// Picks from the records the pointer to the record of class C. It is a template over the records
// so that the writable and the const set share it, and the return type follows the set passed in.
template <class C, class Records>
auto owner_in(const Records& r) {
  // Classes not tested for here fall through to the phase-pattern record. A field in a new class
  // of record needs its own branch, since the last one would return a pointer to a different
  // class.
  if constexpr (std::is_same_v<C, PCR_Model>)
    return r.model;
  else if constexpr (std::is_same_v<C, Pattern_Record>)
    return r.pattern;
  else if constexpr (std::is_same_v<C, Phase_Record>)
    return r.phase;
  else if constexpr (std::is_same_v<C, Atom_Record>)
    return r.atom;
  else
    return r.phase_pattern;
}

// Tells a member of a row in a vector, such as a soft distance or a linear restraint, from the
// other member kinds, so that member_of can branch at compile time for each owner and row type at
// once.
template <class T>
struct model_row : std::false_type {};
template <class Owner, class Row>
struct model_row<Model_Row_Member<Owner, Row>> : std::true_type {};

// Tells a row member that is a std::array, such as a translation, from a single value. An array
// needs the pointer's column to select its element.
template <class T>
struct value_array : std::false_type {};
template <class T, std::size_t N>
struct value_array<std::array<T, N>> : std::true_type {};

// The reference to a member by its type.
template <class Ref, class V>
void refer(Ref& out, V& value) {
  using T = std::remove_cvref_t<V>;
  // The type of the value decides which pointer of the reference is set; the others keep their
  // initial state. The type is stripped of const first, so the same test serves a read-only
  // record. What is neither int, float nor bool is taken as text, so a member of another type
  // would have to be assignable to `out.s` to compile.
  if constexpr (std::is_same_v<T, int>)
    out.i = &value;
  else if constexpr (std::is_same_v<T, float>)
    out.f = &value;
  else if constexpr (std::is_same_v<T, bool>)
    out.b = &value;
  else
    out.s = &value;
}

// The member of the row-th element of a vector of the model or a phase.
template <class Ref, class Records, class Owner, class Row>
void row_member_of(Ref& out, const Model_Row_Member<Owner, Row>& pointer, const Records& r) {
  // Resolves in two steps: first the vector in the owner and its element at `r.row`, counted from
  // 0, then the member in that element. Each step that cannot be taken returns with `out`
  // untouched, which the caller sees as a field without a member.
  auto* owner = owner_in<Owner>(r);
  // The tests must stand in this order: the owner and the vector pointer are both used to obtain
  // the size that bounds the row. A row equal to the size, one past the last element, is refused
  // as well.
  if (owner == nullptr || pointer.rows == nullptr || r.row >= (owner->*pointer.rows).size()) return;
  auto& row = (owner->*pointer.rows)[r.row];
  // The member is itself a variant over the types a row may hold, so a second visit is needed to
  // reach the typed pointer. The compile-time branches inside keep the array access from being
  // compiled for single values.
  std::visit(
      [&](auto member) {
        // Returning from the lambda ends the visit with the reference still empty. A null member
        // pointer must not be applied to the row.
        if (member == nullptr) return;
        auto& value = row.*member;
        if constexpr (value_array<std::remove_cvref_t<decltype(value)>>::value) {
          // The column counts from 0, so column 2 of a three-element translation is its third
          // component. A column outside the array leaves the reference empty.
          if (pointer.column < value.size()) refer(out, value[pointer.column]);
        } else {
          refer(out, value);
        }
      },
      pointer.member);
}

// Resolves a field's member to a reference by visiting the variant it is stored in, with one
// branch for each kind of member. A null record leaves the reference empty, and so does a field
// without a member, whose std::monostate matches no branch. One template produces the writable and
// the const reference, so that both follow the same rules.
template <class Ref, class Records>
Ref member_of(const Line_Field& field, const Records& r) {
  // Starts out empty, and the branches below set at most one pointer, so callers may test the
  // pointers independently.
  Ref out;
  std::visit(
      [&](auto pointer) {
        using Pointer = decltype(pointer);
        // Rows in vectors come first because they are recognised by a trait; the following
        // branches compare against one exact type each.
        if constexpr (model_row<Pointer>::value) {
          row_member_of(out, pointer, r);
        } else if constexpr (std::is_same_v<Pointer, Pattern_Slot>) {
          // A place is returned as a whole and not as a float, because it holds a value together
          // with a codeword. Readers of the reference reach the number through `place->value`.
          if (r.pattern != nullptr) out.place = &r.pattern->slot(pointer);
        } else if constexpr (std::is_same_v<Pointer, Phase_Slot>) {
          // The places of a phase lie in the record of the phase within a pattern, not in the
          // phase record, so it is `phase_pattern` that must be set for them.
          if (r.phase_pattern != nullptr) out.place = &r.phase_pattern->slot(pointer);
        } else if constexpr (std::is_same_v<Pointer, Pattern_Row_Column>) {
          // A table of rows by columns: the row comes from the records and the column from the
          // field. The two ends of an excluded region are columns 0 and 1 of one row.
          if (r.pattern != nullptr && r.row < (r.pattern->*pointer.rows).size())
            out.f = &(r.pattern->*pointer.rows)[r.row][pointer.column];
        } else if constexpr (std::is_same_v<Pointer, Pattern_Row_Value>) {
          // A list with one value for each row, such as the positions of the background points,
          // bounded by its own length.
          if (r.pattern != nullptr && r.row < (r.pattern->*pointer.values).size())
            out.f = &(r.pattern->*pointer.values)[r.row];
        } else if constexpr (std::is_same_v<Pointer, Pattern_Row_Place>) {
          // Consecutive places reached by row: row 0 is the field's own place and row 4 the fourth
          // after it. There is no vector whose length could be tested here, so the caller is
          // responsible for a row that belongs to the run.
          if (r.pattern != nullptr) out.place = &r.pattern->slot(pointer.first + static_cast<int>(r.row));
        } else if constexpr (std::is_same_v<Pointer, Phase_Row_Value>) {
          // These members are a 3 by 3 matrix or a vector of three, read one matrix row to a line,
          // so rows from 3 on have nothing to refer to.
          if (r.phase == nullptr || r.row >= 3) return;
          // One kind of member serves both parts of the cell-transformation line: M1 to M3 name
          // the matrix and a column, the shift names the vector only. On row 1, M3 is the matrix
          // element [1][2] and the shift is the vector element [1].
          if (pointer.matrix != nullptr && pointer.column < 3)
            out.f = &(r.phase->*pointer.matrix)[r.row][pointer.column];
          else if (pointer.vector != nullptr)
            out.f = &(r.phase->*pointer.vector)[r.row];
        } else if constexpr (std::is_same_v<Pointer, Phase_Row_Place>) {
          // As for the pattern's places by row, with the places of the phase in the pattern. The
          // shift and size conditions and the further parameters use it, one place for each
          // condition or parameter.
          if (r.phase_pattern != nullptr) out.place = &r.phase_pattern->slot(pointer.first + static_cast<int>(r.row));
        } else if constexpr (std::is_same_v<Pointer, Special_Place>) {
          // The terms of a special reflection occupy consecutive places from `special_first`,
          // which the caller computes for the reflection. If it is 40, the term numbered 2 is
          // place 42.
          const int n = r.special_first + static_cast<int>(pointer.term);
          // Places are numbered from 1 to MPAR, so a first place below 1 means that none was
          // assigned. The last term has to fit as well: a reflection whose first terms lie below
          // MPAR can still have later ones refused.
          if (r.phase_pattern != nullptr && r.special_first >= 1 && n <= MPAR) out.place = &r.phase_pattern->slot_at(n);
        } else if constexpr (std::is_same_v<Pointer, Atom_Place>) {
          // The step lets one field describe a column that repeats over several lines of an atom.
          // Form factors and waves advance seven columns a row, so a field at column 19 refers to
          // column 33 on row 2.
          if (r.atom != nullptr) out.place = &r.atom->slot(pointer.column + pointer.step * static_cast<int>(r.row));
        } else if constexpr (!std::is_same_v<Pointer, std::monostate>) {
          // What remains is a plain pointer to member. Its class selects the record, and its type
          // selects the pointer that `refer` sets, so fields of this kind need no further
          // description.
          auto* owner = owner_in<typename member_type<Pointer>::owner>(r);
          if (owner == nullptr) return;
          refer(out, owner->*pointer);
        }
      },
      field.member);
  return out;
}

}  // namespace

// Gives a writable reference to the field's member, valid as long as the record, and for row
// members the vector's storage, stays in place. Resizing such a vector after the call can
// invalidate it, so the rows should be allocated before their values are stored.
Member_Ref Member_Of(const Line_Field& field, const Line_Records& records) {
  return member_of<Member_Ref>(field, records);
}

// The same lookup for records that may only be read. A field resolves to the same member here as
// in the writable overload, so what was stored through one is found through the other.
Member_Const_Ref Member_Of(const Line_Field& field, const Line_Const_Records& records) {
  return member_of<Member_Const_Ref>(field, records);
}

// Stores a value without the caller having to know the member's type: it passes the number as
// integer and as float and the text, and the resolved reference picks the one that fits. A field
// without a member, a record not supplied or a row out of range stores nothing and reports
// nothing.
void Store(const Line_Field& field, const Line_Records& records, int i, float f, std::string_view s) {
  const Member_Ref ref = Member_Of(field, records);
  if (ref.i != nullptr) *ref.i = i;
  if (ref.f != nullptr) *ref.f = f;
  // An ordinary switch is on only for 1, while a field marked `nonzero_true` is on for any value
  // but 0. A value of 2 therefore sets the flag Int but clears a switch without the mark.
  if (ref.b != nullptr) *ref.b = field.nonzero_true ? i != 0 : i == 1;
  // Only the value of the place is set; its codeword is left as it was and has to be stored
  // separately.
  if (ref.place != nullptr) ref.place->value = f;
  // Text is assigned to the record's member here; any trimming or change of width has to be done
  // before the call.
  if (ref.s != nullptr) *ref.s = s;
}


namespace {

// A set of groups whose formats not given are the set's.
Coefficient_Set make_set(std::string_view name, Phase_Slot first, std::vector<Coefficient_Group> groups,
                         std::string_view value_format, std::string_view code_format) {
  // The groups are taken by value, so the defaults can be filled in without changing the caller's
  // tables. A format a group states itself is kept, which lets single lines of a set differ from
  // the rest.
  for (Coefficient_Group& g : groups) {
    if (g.value_format.empty()) g.value_format = value_format;
    if (g.code_format.empty()) g.code_format = code_format;
  }
  return {name, first, std::move(groups)};
}

// The widths of the reader's descriptors, group by group, where they exceed
// the coefficients their lines carry.
void read_widths(std::vector<Coefficient_Group>& groups, std::initializer_list<int> widths) {
  // Assigns widths to the groups in order. Groups beyond the list keep their width, and widths
  // beyond the groups are ignored. For size model 16 the list {6, 3} meets groups of six and one
  // coefficients, so its second line is read as three values though it carries one.
  std::size_t k = 0;
  for (const int w : widths)
    if (k < groups.size()) groups[k++].read = w;
}

}  // namespace

// Recovers the names of a group's coefficients from its header, unless the table gives them
// outright. "!   D2_200      D2_002     (Laue:4/m)" becomes "D2_200 D2_002". This makes the header
// text part of the data: a word added to a header before the parenthesis would become one more
// coefficient name.
std::string Group_Names(const Coefficient_Group& group) {
  if (!group.names.empty()) return std::string(group.names);
  std::string out;
  std::size_t k = 0;
  const std::string_view h = group.header;
  // Each turn skips blanks, cuts one word and moves behind it. A header that ends in blanks yields
  // an empty last word, which the test below drops, and the loop then ends because `k` has reached
  // the end.
  while (k < h.size()) {
    while (k < h.size() && h[k] == ' ') ++k;
    std::size_t end = k;
    while (end < h.size() && h[end] != ' ') ++end;
    const std::string_view word = h.substr(k, end - k);
    // A parenthesis opens a remark, and everything after it is dropped with it. Skipping just the
    // word would not do: "(Laue: -1)" contains a blank, and its "-1" would be taken for a name.
    if (!word.empty() && word.front() == '(') break;
    // The comment mark that opens the header stands as a word of its own, since blanks follow it,
    // and is no name. The separator depends on whether a name has been written, not on the
    // position in the header.
    if (!word.empty() && word != "!") out += (out.empty() ? "" : " ") + std::string(word);
    k = end;
  }
  return out;
}

// The editor's headings are the coefficient names except where a group gives others. The unnamed
// size coefficients need this: their header would yield the two words "Size coefficients" for six
// values, so the group lists "Size1" to "Size6".
std::string Group_Headings(const Coefficient_Group& group) {
  return group.editor.empty() ? Group_Names(group) : std::string(group.editor);
}

// Returns the quadratic (D2) and quartic (D4) coefficients that the Laue class allows, as two sets
// of line groups, or no sets for a model not listed here. The number beside a header is the count
// of coefficients on that line, and it must agree with the names in the header, because the names
// are cut from that text.
std::vector<Coefficient_Set> Shift_Coefficients(int mods) {
  std::vector<Coefficient_Group> d2, d4;
  switch (mods) {
    // The sign distinguishes the two settings of 2/m: -102 has the unique axis c and keeps D2_110,
    // 102 has the unique axis b and keeps D2_101. The absolute value must therefore not be taken
    // here, as it is for the size models.
    case -102:
      d2 = {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 4}};
      d4 = {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5},
            {"!   D4_022      D4_112      D4_310      D4_130", 4}};
      break;
    // The lowest symmetry has the longest lists: six quadratic coefficients on one line and
    // fifteen quartic ones on three lines of five.
    case 101:
      d2 = {{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)",
             6}};
      d4 = {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5},
            {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 5},
            {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 5}};
      break;
    case 102:
      d2 = {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 4}};
      d4 = {{"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5},
            {"!   D4_022      D4_121      D4_301      D4_103", 4}};
      break;
    // Three quadratic and six quartic coefficients; the quartic ones all fit on one line, so the
    // set has a single group.
    case 103:
      d2 = {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", 3}};
      d4 = {{"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 6}};
      break;
    // From here on a and b are equivalent, so D2_020 and D4_040 are no longer listed.
    case 104:
      d2 = {{"!   D2_200      D2_002     (Laue:4/m)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_220      D4_202 ", 4}};
      break;
    case 105:
      d2 = {{"!   D2_200      D2_002     (Laue:4/mmm) ", 2}};
      d4 = {{"!   D4_400      D4_004      D4_220      D4_202 ", 4}};
      break;
    // Both rhombohedral cases 106 and 107 carry D4_211 beside D4_112; the hexagonal settings that
    // follow them do not.
    case 106:
      d2 = {{"!   D2_200      D2_002     (Laue:-3 R)  ", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112      D4_211 ", 4}};
      break;
    case 107:
      d2 = {{"!   D2_200      D2_002     (Laue:-3m R)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112      D4_211", 4}};
      break;
    // The cases 108 to 112 list the same coefficients, D2_200, D2_002 and three quartic ones. They
    // differ in the Laue class named in the header, which is written to the file, so they cannot
    // simply be merged.
    case 108:
      d2 = {{"!   D2_200      D2_002     (Laue:-3 H)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112", 3}};
      break;
    case 109:
      d2 = {{"!   D2_200      D2_002     (Laue:-3m1)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112", 3}};
      break;
    case 110:
      d2 = {{"!   D2_200      D2_002     (Laue:-31m)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112", 3}};
      break;
    case 111:
      d2 = {{"!   D2_200      D2_002     (Laue:6/m)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112", 3}};
      break;
    case 112:
      d2 = {{"!   D2_200      D2_002     (Laue:6/mmm)", 2}};
      d4 = {{"!   D4_400      D4_004      D4_112", 3}};
      break;
    // The two cubic classes need one quadratic and two quartic coefficients, the shortest lists of
    // this table.
    case 113:
      d2 = {{"!   D2_200     (Laue: m3)", 1}};
      d4 = {{"!   D4_400      D4_220    ", 2}};
      break;
    case 114:
      d2 = {{"!   D2_200     (Laue: m3m)", 1}};
      d4 = {{"!   D4_400      D4_220    ", 2}};
      break;
    // Returning no sets, and not a set without groups, tells the caller that this model has no
    // such coefficient lines.
    default:
      return {};
  }
  // No group above states formats, so each takes these defaults. The two sets start at different
  // places of the phase, so their coefficients are numbered independently of each other.
  return {make_set("the D2 shift coefficients", Phase_Slot::Shf, d2, "F12.5", "F12.2"),
          make_set("the D4 shift coefficients", Phase_Slot::D4_Shf, d4, "F12.5", "F12.2")};
}

// Returns the coefficients of a size model as one set starting at the place Size. The sign of the
// model is ignored, so -17 gives the same lines as 17. Unlike Shift_Coefficients, a model not
// listed still yields a set, so the caller must decide whether the model has coefficient lines at
// all.
std::vector<Coefficient_Set> Size_Coefficients(int model) {
  std::vector<Coefficient_Group> groups;
  switch (std::abs(model)) {
    case 15:
      groups = {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 6},
                {"!   Y42-       Y44+        Y44-", 3}};
      // Two lines for one set: the coefficients continue in consecutive places, so Y42- on the
      // second line is the seventh place.
      break;
    case 16:
      groups = {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 6},
                {"!   Y66+ ", 1}};
      break;
    case 17:
      groups = {{"!   K00        K41         K61        K62         K81 ", 5}};
      break;
    case 18:
      groups = {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 6}};
      break;
    case 19:
      groups = {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 6}};
      break;
    case 20:
      groups = {{"!   Y00        Y20         Y40        Y43+        Y43- ", 5}};
      break;
    case 21:
      // The header names the last coefficient "Y64-+", the editor "Y64-".
      groups = {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 6},
                {"!   Y64+       Y64-+ ", 2, {}, {}, {}, 0, "Y64+ Y64-"}};
      break;
    case 22:
      groups = {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 6}};
      break;
    default:
      // Other models of 15 and above read six coefficients too.
      groups = {{"!   Size coefficients", 6, {}, {}, "Size1 Size2 Size3 Size4 Size5 Size6"}};
      break;
  }
  // The sets read as six values and three (15, 16, 21) or six (17, 20).
  const int size_model = std::abs(model);
  // The carried lines of models 16 and 21 hold one and two coefficients on their second line, yet
  // three values are read there. Model 15 needs no entry, because its second line already carries
  // three.
  if (size_model == 16 || size_model == 21) read_widths(groups, {6, 3});
  // Models 17 and 20 carry five coefficients but read six values; models 18, 19 and 22 already
  // carry six.
  if (size_model == 17 || size_model == 20) read_widths(groups, {6});
  return {make_set("the size coefficients", Phase_Slot::Size, groups, "F11.6", "F11.2")};
}

// Returns the anisotropic strain coefficients of a model as one set from the place Strain on:
// quartic S_hkl terms, or spherical or cubic harmonics when `harmonics` is set. Both tables use
// the same places, so the flag must be the same when a file is read and when it is written, else
// the values change their meaning. A model without a case of its own gets the default group, never
// an empty set.
std::vector<Coefficient_Set> Strain_Coefficients(int model, bool harmonics) {
  std::vector<Coefficient_Group> groups;
  if (!harmonics) {
    switch (model) {
      // Fifteen quartic terms, three lines of five. Here the groups state their formats
      // themselves, so the defaults passed to make_set do not apply.
      case 1:
        groups = {{"!   S_400         S_040         S_004         S_220         S_202", 5, "F14.6",
                   "F14.2"},
                  {"!   S_022         S_211         S_121         S_112         S_310", 5, "F14.6",
                   "F14.2"},
                  {"!   S_301         S_130         S_103         S_013         S_031", 5, "F14.6",
                   "F14.2"}};
        break;
      case 2:
        groups = {{"!   S_400         S_040         S_004         S_220         S_202", 5, "F14.6",
                   "F14.6"},
                  {"!       S_022         S_121         S_301         S_103", 4, "F14.6", "F14.2"}};
        break;
      // As with the shift coefficients, the sign selects the setting of a monoclinic cell: -2
      // keeps S_112, S_310 and S_130 where 2 keeps S_121, S_301 and S_103.
      case -2:
        groups = {{"!       S_400         S_040         S_004         S_220         S_202", 5,
                   "F14.6", "F14.2"},
                  {"!       S_022         S_112         S_310         S_130", 4, "F14.6", "F14.2"}};
        break;
      // Six terms share one line, so the fields are one column narrower than elsewhere: six of 13
      // take 78 columns.
      case 3:
        groups = {{"!      S_400        S_040        S_004        S_220        S_202        S_022",
                   6, "F13.6", "F13.2"}};
        break;
      // Models 4 and 5 share a form here but not among the harmonics, where 4 has eight
      // coefficients and 5 has six. Merging or splitting cases in one table says nothing about the
      // other.
      case 4:
      case 5:
        groups = {{"!       S_400         S_004         S_220         S_202", 4, "F14.6", "F14.2"}};
        break;
      case 6:
      case 7:
        groups = {{"!       S_400         S_004         S_112         S_211", 4, "F14.6", "F14.2"}};
        break;
      case 13:
      case 14:
        groups = {{"!       S_400         S_220", 2, "F14.6", "F14.2"}};
        break;
      // Reached by the models 8 to 12, which share three terms, and by numbers that stand in no
      // case.
      default:
        groups = {{"!       S_400         S_004         S_112", 3, "F14.6", "F14.2"}};
        break;
    }
  } else {
    // The harmonic lines end in the remark "(Strain)", which Group_Names drops along with
    // everything after the parenthesis. The second lines may carry fewer coefficients than the
    // values read from them; the widths at the end of this function make up for that.
    switch (model) {
      case 1:
        groups = {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 5,
                   "F14.6", "F14.2"},
                  {"!     Y22-                                                         (Strain)", 1,
                   "F14.6", "F14.2"}};
        break;
      case 2:
        groups = {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)",
                   5, "F14.6", "F14.2"},
                  {"!       Y42+          Y42-          Y44+          Y44-               (Strain)",
                   4, "F14.6", "F14.2"}};
        break;
      case -2:
        groups = {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 5,
                   "F14.6", "F14.2"},
                  {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 4,
                   "F14.6", "F14.2"}};
        break;
      case 3:
        groups = {
            {"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  "
             "(Strain)",
             6, "F13.6", "F13.2"}};
        break;
      case 4:
        groups = {{"!       Y00           Y20           Y40           Y44+  (Strain)", 4, "F14.6",
                   "F14.2"},
                  {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 4, "F14.6",
                   "F14.2"}};
        break;
      case 5:
        groups = {{"!       Y00           Y20           Y40           Y44+   (Strain)", 4, "F14.6",
                   "F14.2"},
                  {"!       Y60           Y64+                               (Strain)", 2, "F14.6",
                   "F14.2"}};
        break;
      // Models 6 and 8 keep both parts of Y43, the second of them alone on its line.
      case 6:
      case 8:
        groups = {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4, "F14.6",
                   "F14.2"},
                  {"!       Y43-                                             (Strain)", 1, "F14.6",
                   "F14.2"}};
        break;
      // Three models share these seven coefficients, four on the first line and three on the
      // second.
      case 7:
      case 9:
      case 10:
        groups = {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4, "F14.6",
                   "F14.2"},
                  {"!       Y60           Y63-          Y66+                (Strain)", 3, "F14.6",
                   "F14.2"}};
        break;
      case 11:
        groups = {{"!       Y00           Y20           Y40           Y60     (Strain)", 4, "F14.6",
                   "F14.2"},
                  {"!       Y66+          Y66-                                (Strain)", 2, "F14.6",
                   "F14.2"}};
        break;
      case 12:
        groups = {{"!       Y00           Y20           Y40           Y60      (Strain)", 4,
                   "F14.6", "F14.2"},
                  {"!       Y66+                                               (Strain)", 1,
                   "F14.6", "F14.2"}};
        break;
      // Model 13 has K62 beside the four cubic harmonics of the default, which model 14 falls
      // into.
      case 13:
        groups = {
            {"!         K00            K41           K61           K62           K81   (Strain)", 5,
             "F14.6", "F14.2"}};
        break;
      default:
        groups = {{"!          K00           K41           K61           K81   (Strain)", 4,
                   "F14.6", "F14.2"}};
        break;
    }
  }
  // The reader's descriptors: "fffff" for the two coefficients of the cubic
  // quartic form (slots 20 to 22 become 0) and for the cubic harmonics,
  // "fffff" twice for the triclinic harmonics, "ffff" twice for the
  // harmonics of models 4 to 12.
  if (!harmonics && (model == 13 || model == 14)) read_widths(groups, {5});
  // The second line of this model carries Y22- alone but is read as five values, so the four
  // places after it are assigned as well.
  if (harmonics && model == 1) read_widths(groups, {5, 5});
  // The second line carries between one and four coefficients, depending on the model: one for 6,
  // 8 and 12, two for 5 and 11, three for 7, 9 and 10, four for 4. It is read as four values in
  // each of these cases.
  if (harmonics && model >= 4 && model <= 12) read_widths(groups, {4, 4});
  // Model 13 carries five coefficients already; for model 14, which carries four, the fifth value
  // is read beyond the named ones.
  if (harmonics && (model == 13 || model == 14)) read_widths(groups, {5});
  // Consecutive places from the first strain coefficient (Str1) on.
  return {make_set("the strain coefficients", Phase_Slot::Strain, groups, "F14.6", "F14.2")};
}

namespace control_lines {

namespace {

using M = PCR_Model;
using P = Pattern_Record;
using H = Phase_Record;
using Q = Phase_Pattern_Record;

// A range is given by a function of the engine's dimensions, not by constants in the field,
// because some limits are known only when the dimensions are. Those fixed at compile time keep the
// same signature and ignore the argument.
Line_Range phases(const Engine_Dimensions&) { return {0, NPHT}; }
// The upper limit is a run-time dimension, so its name is passed along with it; the fixed ranges
// here give no name.
Line_Range restraints(const Engine_Dimensions& dims) { return {0, dims.MaxPARAM, "MaxPARAM"}; }
// Negative counts are within the range, symmetric about 0. The bond-valence lines have a function
// of the same name in another namespace that starts at 0.
Line_Range species(const Engine_Dimensions&) { return {-N_SPE, N_SPE}; }
// The preferred-orientation models 0 to 3; another value would only be
// refused by the first refinement cycle, without its line.
Line_Range orientation_models(const Engine_Dimensions&) { return {0, 3}; }
// The sign is accepted here too, so code that needs the number of restraints has to take the
// magnitude.
Line_Range linear_restraints(const Engine_Dimensions&) { return {-N_LINC, N_LINC}; }
Line_Range domains(const Engine_Dimensions&) { return {-24, 24}; }
// The bound is the number of places MPAR, both ways; whether the places of the reflections really
// fit is tested again when a field is resolved.
Line_Range special_reflections(const Engine_Dimensions&) { return {-MPAR, MPAR}; }

// A field of the reader's kind i or f.
constexpr Line_Field I(std::string_view word, Line_Member member, std::string_view format = "I4") {
  // Builds an integer field. The default width of four suits the flag lines, where most fields
  // give no format of their own.
  return {word, 'i', format, member};
}
constexpr Line_Field F(std::string_view word, Line_Member member, std::string_view format) {
  // A real field has no default format: its width is part of the layout of each line.
  return {word, 'f', format, member};
}
// Attaches the function that gives the allowed range. These helpers take a field by value and
// return it changed, so they can be nested inside a table, as in `checked(I("Nph", &M::Nph),
// phases)`.
constexpr Line_Field checked(Line_Field f, Line_Range (*range)(const Engine_Dimensions&)) {
  f.range = range;
  return f;
}
// Gives the name under which the value is listed where it differs from the word on the line, for
// instance "muR2" for the word "2nd-muR".
constexpr Line_Field listed(Line_Field f, std::string_view listing) {
  f.listing = listing;
  return f;
}
// A field the editor's pages head otherwise than by its word.
constexpr Line_Field shown_as(Line_Field f, std::string_view editor) {
  f.editor = editor;
  return f;
}
// Makes a switch count as set for values other than 1 too; Store reads this mark.
constexpr Line_Field nonzero(Line_Field f) {
  f.nonzero_true = true;
  return f;
}
// Marks a field whose value is handled by the code of its line and not by the table alone. Such a
// field still has a member here, so it can be listed and written in the ordinary way.
constexpr Line_Field by_hand(Line_Field f) {
  f.by_hand = true;
  return f;
}

// Run flags.
constexpr Line_Field run_flags_single[] = {
    I("Job", &P::Job), I("Npr", &P::Npr), checked(I("Nph", &M::Nph), phases), I("Nba", &P::Nba),
    I("Nex", &P::Nex), checked(I("Nsc", &P::Nsc), species), checked(I("Nor", &P::Nor), orientation_models),
    I("Dum", &M::Dum), I("Iwg", &P::Iwg), I("Ilo", &P::Ilo), I("Ias", &M::Ias), I("Res", &P::Res),
    I("Ste", &P::Ste), checked(I("Nre", &M::Nre), restraints), I("Cry", &M::Cry), I("Uni", &P::Uni),
    I("Cor", &P::Cor), I("Opt", &M::Opt), I("Aut", &M::Aut)};
// Holds the run flags of the model as a whole when a file has several patterns. Together with the
// pattern flags it covers each field of the single-pattern line, so a flag added to that line has
// to be placed in one of the two as well.
constexpr Line_Field run_flags[] = {checked(I("Nph", &M::Nph), phases),      I("Dum", &M::Dum),
                                    I("Ias", &M::Ias),
                                    checked(I("Nre", &M::Nre), restraints), I("Cry", &M::Cry),
                                    I("Opt", &M::Opt),                      I("Aut", &M::Aut)};
// The flags repeated for each pattern. Anm and Int have no counterpart in the single-pattern line.
// Int is marked `nonzero`, so it is switched on by values other than 1 as well.
constexpr Line_Field pattern_flags[] = {
    I("Job", &P::Job), I("Npr", &P::Npr), I("Nba", &P::Nba), I("Nex", &P::Nex),
    checked(I("Nsc", &P::Nsc), species), checked(I("Nor", &P::Nor), orientation_models), I("Iwg", &P::Iwg),
    I("Ilo", &P::Ilo), I("Res", &P::Res), I("Ste", &P::Ste), I("Uni", &P::Uni), I("Cor", &P::Cor),
    I("Anm", &P::Anm), nonzero(I("Int", &P::Int))};

// Output flags.
constexpr Line_Field output_flags_single[] = {
    I("Ipr", &P::Ipr), I("Ppl", &P::Ppl), I("Ioc", &P::Ioc), I("Mat", &M::Mat), I("Pcr", &M::Pcr),
    I("Ls1", &P::Ls1), I("Ls2", &P::Ls2), I("Ls3", &P::Ls3), checked(I("NLI", &M::NLI), linear_restraints),
    I("Prf", &P::Prf), I("Ins", &P::Ins), I("Rpa", &M::Rpa), I("Sym", &M::Sym), I("Hkl", &P::Hkl),
    I("Fou", &P::Fou), I("Sho", &M::Sho), I("Ana", &P::Ana)};
// The output flags split in the same way as the run flags: these six belong to the model, the
// other eleven of the single-pattern line to each pattern.
constexpr Line_Field output_flags[] = {I("Mat", &M::Mat), I("Pcr", &M::Pcr),
                                       checked(I("NLI", &M::NLI), linear_restraints),
                                       I("Rpa", &M::Rpa), I("Sym", &M::Sym), I("Sho", &M::Sho)};
// The order here is the order on the line, and it is not simply the single-pattern order: the
// model's flags are taken out from between these.
constexpr Line_Field pattern_output_flags[] = {
    I("Ipr", &P::Ipr), I("Ppl", &P::Ppl), I("Ioc", &P::Ioc), I("Ls1", &P::Ls1),
    I("Ls2", &P::Ls2), I("Ls3", &P::Ls3), I("Prf", &P::Prf), I("Ins", &P::Ins),
    I("Hkl", &P::Hkl), I("Fou", &P::Fou), I("Ana", &P::Ana)};

// Instrument lines.  The wavelengths, Cthm and Rpolarz are read by the
// wavelength line's code (a resolution file may give them).
constexpr Line_Field bkpos_line[] = {F("Bkpos", &P::Bkpos, "F12.3"), F("Wdt", &P::Wdt, "F8.2"),
                                     I("Iabscor", &P::Iabscor, "I6")};
// Bkpos and Wdt point to the same members as in the Bkpos line, in other widths. The blank in
// front of Rpolarz is part of its format, so Line_Format emits it without the field list knowing
// about it.
constexpr Line_Field wavelength_line[] = {
    by_hand(F("Lambda1", &P::Lambda1, "F9.6")), by_hand(F("Lambda2", &P::Lambda2, "F9.6")),
    by_hand(F("Ratio", &P::Ratio, "F9.5")),     F("Bkpos", &P::Bkpos, "F9.3"),
    F("Wdt", &P::Wdt, "F8.4"),                  by_hand(F("Cthm", &P::Cthm, "F8.4")),
    F("muR", &P::muR, "F8.4"),                  F("AsyLim", &P::AsyLim, "F8.2"),
    by_hand(F("Rpolarz", &P::Rpolarz, "1X,F9.4")), listed(F("2nd-muR", &P::muR2, "F8.4"), "muR2")};

// One array of the fields of several parts of a line.
template <std::size_t... N>
constexpr auto join(const std::array<Line_Field, N>&... parts) {
  // The size is the sum of the sizes of the parts, worked out at compile time, so a field added to
  // a part lengthens each line that is joined from it.
  std::array<Line_Field, (N + ...)> out{};
  // Marks where the next part begins. The fold over the comma operator runs from left to right, so
  // the parts land in the order of the arguments.
  std::size_t k = 0;
  ((std::copy(parts.begin(), parts.end(), out.begin() + static_cast<std::ptrdiff_t>(k)), k += N), ...);
  return out;
}

// Cycle and range lines: the range is taken by the reader's code (a
// resolution file may narrow it).
constexpr std::array<Line_Field, 6> cycle_line{
    I("NCY", &M::NCY, "I3,1X"),      F("Eps", &M::Eps, "F5.2,1X"),   F("R_at", &M::R_at, "F5.2,1X"),
    F("R_an", &M::R_an, "F5.2,1X"), F("R_pr", &M::R_pr, "F5.2,1X"), F("R_gl", &M::R_gl, "F5.2,1X")};
// The three abscissae store into the same members Thmin, Step and Thmax; only the words and
// formats change. Code that reads these members has to know from elsewhere whether they are
// angles, times or energies.
constexpr std::array<Line_Field, 3> range(std::string_view min, std::string_view max, std::string_view f1,
                                          std::string_view f2, std::string_view f3) {
  return {by_hand(F(min, &P::Thmin, f1)), by_hand(F("Step", &P::Step, f2)), by_hand(F(max, &P::Thmax, f3))};
}
// Kept apart from the range so that the 2theta lines can include it while the written
// time-of-flight and energy lines leave it out.
constexpr std::array<Line_Field, 2> detector{by_hand(F("PSD", &P::PSD, "F8.3")),
                                             by_hand(F("Sent0", &P::Sent0, "F8.3"))};
// Five fields: the range and the two detector values. The two lines below have three.
constexpr auto range_line = join(range("Thmin", "Thmax", "F11.4", "F11.6", "F11.4"), detector);
constexpr auto range_line_tof = range("TOF-min", "TOF-max", "F12.4", "F12.4", "F12.4");
constexpr auto range_line_energy = range("Emin", "Emax", "F11.4", "F11.6", "F11.4");
// In a single-pattern file the cycle values and the range share one line, so the parts are joined:
// six and five fields here, six and three for time of flight and energy.
constexpr auto cycle_line_single = join(cycle_line, range_line);
constexpr auto cycle_line_single_tof = join(cycle_line, range_line_tof);
constexpr auto cycle_line_single_energy = join(cycle_line, range_line_energy);

// Phase header lines.  The third column is read by the header code (its
// counts are checked together); Nvk and Irf are written as the writer
// derives them.
constexpr std::array<Line_Field, 1> ang{by_hand(I("Ang", &H::Ang))};
// Stands in the third column in place of Ang. The word on the line is "Mom", but the member is
// Moment_Count; the field "Mom" of the further-flag line is a different member, and the separate
// listing name keeps the two apart in a listing.
constexpr std::array<Line_Field, 1> mom{by_hand(listed(I("Mom", &H::Moment_Count), "Moment_Count"))};
// The first two columns, common to the four forms of the header.
constexpr std::array<Line_Field, 2> nat_dis{I("Nat", &H::Nat), I("Dis", &H::Dis)};
// What follows the third column when there is one pattern. It mixes members of the phase with
// members of the phase in the pattern, so both records must be supplied to resolve the line.
constexpr std::array<Line_Field, 12> header_single_rest{
    F("Pr1", &Q::Pr1, "F4.1"), F("Pr2", &Q::Pr2, "F4.1"),    F("Pr3", &Q::Pr3, "F4.1"), I("Jbt", &H::Jbt),
    I("Irf", &Q::Irf),         I("Isy", &H::Isy),            I("Str", &H::Str),         I("Furth", &H::Furth),
    F("ATZ", &H::ATZ, "F15.3"), I("Nvk", &H::Nvk),           I("Npr", &Q::Npr),         I("More", &H::More)};
// The header without the fields that belong to a pattern: Pr1 to Pr3, Irf and Npr move to the
// phase's pattern and orientation lines.
constexpr std::array<Line_Field, 7> header_rest{I("Jbt", &H::Jbt), I("Isy", &H::Isy),
                                                I("Str", &H::Str), I("Furth", &H::Furth),
                                                F("ATZ", &H::ATZ, "F16.4"), I("Nvk", &H::Nvk),
                                                I("More", &H::More)};
// The forms are two by two: one pattern or several, and Ang or Mom in the third column. One
// pattern gives 2 + 1 + 12 = 15 fields, several give 2 + 1 + 7 = 10.
constexpr auto phase_header_single = join(nat_dis, ang, header_single_rest);
constexpr auto phase_header_single_moments = join(nat_dis, mom, header_single_rest);
constexpr auto phase_header = join(nat_dis, ang, header_rest);
constexpr auto phase_header_moments = join(nat_dis, mom, header_rest);
// Here too the single-pattern form holds members of both records. Brind, the three Rmu values,
// Jtyp, Nsp_Ref and Ph_Shift move to the two pattern lines of the phase when there are several
// patterns.
constexpr Line_Field phase_more_single[] = {
    I("Jvi", &H::Jvi), I("Jdi", &H::Jdi), I("Hel", &H::Hel), I("Sol", &H::Sol), I("Mom", &H::Mom),
    I("Ter", &H::Ter), F("Brind", &Q::Brind, "F8.4"), listed(F("RMua", &Q::Rmua, "F8.4"), "Rmua"),
    listed(F("RMub", &Q::Rmub, "F8.4"), "Rmub"), listed(F("RMuc", &Q::Rmuc, "F8.4"), "Rmuc"),
    I("Jtyp", &Q::Jtyp, "I5"), checked(I("Nsp_Ref", &Q::Nsp_Ref, "I7"), special_reflections),
    I("Ph_Shift", &Q::Ph_Shift, "I7"), checked(I("N_Domains", &H::N_Domains, "I7"), domains)};
// The seven further flags that belong to the phase itself.
constexpr Line_Field phase_more[] = {I("Jvi", &H::Jvi), I("Jdi", &H::Jdi), I("Hel", &H::Hel),
                                     I("Sol", &H::Sol), I("Mom", &H::Mom), I("Ter", &H::Ter),
                                     checked(I("N_Domains", &H::N_Domains, "I7"), domains)};
// The integers of a phase in one pattern, taken from the header and from the further-flag line of
// the single-pattern form.
constexpr Line_Field phase_pattern_line[] = {
    I("Irf", &Q::Irf), I("Npr", &Q::Npr), I("Jtyp", &Q::Jtyp, "I5"),
    checked(I("Nsp_Ref", &Q::Nsp_Ref, "I7"), special_reflections), I("Ph_Shift", &Q::Ph_Shift, "I7")};
// The real values of a phase in one pattern. The word "Brind." has a point because the header of
// this line has it; the listing name is the plain one.
constexpr Line_Field phase_orientation_line[] = {
    F("Pr1", &Q::Pr1, "F7.3"),  F("Pr2", &Q::Pr2, "F7.3"),  F("Pr3", &Q::Pr3, "F7.3"),
    listed(F("Brind.", &Q::Brind, "F7.3"), "Brind"), F("Rmua", &Q::Rmua, "F7.3"),
    F("Rmub", &Q::Rmub, "F7.3"), F("Rmuc", &Q::Rmuc, "F7.3")};

// The global searches.
constexpr Line_Field monte_carlo_line[] = {I("Nconfg", &M::Nconfg, "I8"), I("Nsolu", &M::Nsolu, "I8"),
                                           I("Num_Ref", &M::Num_Ref, "I8"), I("Nscalef", &M::Nscalef, "I8")};
// The sign of Accept is the annealing code's.
constexpr std::array<Line_Field, 6> annealing_no_seed{
    F("T_ini", &M::T_ini, "F8.3"),       F("Anneal", &M::Anneal, "F8.3"),
    by_hand(F("Accept", &M::Accept, "F8.3")), I("NumTemps", &M::NumTemps, "I9"),
    I("NumThCyc", &M::NumThCyc, "I9"),   I("InitConf", &M::InitConf, "I9")};
// A separate part because the line is written with the seed or without it; both forms come from
// the same first six fields and cannot drift apart.
constexpr std::array<Line_Field, 1> seed{I("Seed_Random", &M::Seed_Random, "I13")};
constexpr auto annealing_line = join(annealing_no_seed, seed);
// Nsolu, Num_Ref and Nscalef are the same members as on the Monte Carlo line, so the two search
// lines write to shared settings.
constexpr Line_Field annealing_cycle_line[] = {I("NCyclM", &M::NCyclM, "I8"), I("Nsolu", &M::Nsolu, "I8"),
                                               I("Num_Ref", &M::Num_Ref, "I8"), I("Nscalef", &M::Nscalef, "I8"),
                                               I("NAlgor", &M::NAlgor, "I8")};
// The count of the real-imaginary switches is checked where they are read.
constexpr Line_Field swap_line[] = {I("ISwap", &M::ISwap, "I8"),
                                    listed(I("Var-Real/Imag", &M::Var_Real_Imag, "I8"), "Var_Real_Imag")};

// Used for the multi-pattern cycle line; the single-pattern headers repeat these words and go on
// with the range.
constexpr std::string_view cycle_header = "!NCY  Eps  R_at  R_an  R_pr  R_gl";

// A line written with its fields and read with PSD and Sent0 after them
// too, both or neither (`descriptor` and `names` the values read).
constexpr Control_Line with_detector_read(std::string_view name, std::span<const Line_Field> fields,
                                          std::string_view header, std::string_view descriptor,
                                          std::string_view names) {
  // The fields written are all required, and what the descriptor names beyond them may be missing.
  // `rest_whole` marks that this rest comes complete or not at all. The number required is
  // computed, so it follows the table, but the descriptor and the names must be kept in step by
  // hand.
  return {.name = name,
          .fields = fields,
          .header = header,
          .required = static_cast<int>(fields.size()),
          .descriptor = descriptor,
          .read_names = names,
          .rest_whole = true};
}

}  // namespace

// The flag lines give no header, so Line_Header makes one from their words. The order of the
// fields is thus the only place where the column headings are decided.
const Control_Line Run_Flags_Single{"the run-flag line", run_flags_single};
const Control_Line Run_Flags{"the run-flag line", run_flags};
const Control_Line Pattern_Flags{"the pattern-flag line", pattern_flags};
const Control_Line Output_Flags_Single{"the output-flag line", output_flags_single};
const Control_Line Output_Flags{"the output-flag line", output_flags};
const Control_Line Pattern_Output_Flags{"the pattern output-flag line", pattern_output_flags};
// The header text is aligned by hand to the widths F12.3, F8.2 and I6 of its fields; changing a
// format means respacing the header.
const Control_Line Bkpos_Line{"the Bkpos line", bkpos_line, "!  Bkpos        Wdt    Iabscor for Pattern#"};
const Control_Line Wavelength_Line{"the wavelength line", wavelength_line,
                                   "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   "
                                   "Rpolarz  2nd-muR -> Patt#"};
const Control_Line Cycle_Line{"the cycle line", cycle_line, cycle_header};
// The range lines of 2theta carry PSD and Sent0; those of time of flight
// and energy are written with the range alone, and read with a PSD and a
// Sent0 after it too (both or neither, as every range line may be written),
// which these abscissae do not use.
const Control_Line Cycle_Line_Single{"the cycle line", cycle_line_single,
                                     "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0"};
// The descriptor reads eleven values, one integer and ten reals, while the nine fields are
// written. The values PSD and Sent0 have names for messages but no field, so they are not stored
// through the table.
const Control_Line Cycle_Line_Single_TOF =
    with_detector_read("the cycle line", cycle_line_single_tof,
                       "!NCY  Eps  R_at  R_an  R_pr  R_gl    TOF-min      <Step>       TOF-max ",
                       "iffffffffff", "NCY Eps R_at R_an R_pr R_gl TOF-min Step TOF-max PSD Sent0");
// Differs from the time-of-flight line in its words and widths only; both write into the same
// members.
const Control_Line Cycle_Line_Single_Energy =
    with_detector_read("the cycle line", cycle_line_single_energy,
                       "!NCY  Eps  R_at  R_an  R_pr  R_gl      Emin       <Step>       Emax    ",
                       "iffffffffff", "NCY Eps R_at R_an R_pr R_gl Emin Step Emax PSD Sent0");
// The full five fields, since the detector values are used with 2theta. No descriptor is needed:
// the derived "fffff" is the one the other two range lines have to state.
const Control_Line Range_Line{"the range line", range_line,
                              "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#:"};
const Control_Line Range_Line_TOF = with_detector_read(
    "the range line", range_line_tof, "!    TOF-min      <Step>       TOF-max  -> Patt#:", "fffff",
    "TOF-min Step TOF-max PSD Sent0");
const Control_Line Range_Line_Energy = with_detector_read(
    "the range line", range_line_energy, "!      Emin      <Step>       Emax    -> Patt#:", "fffff",
    "Emin Step Emax PSD Sent0");
// The header has to name the fields in the order of the joined table; it is plain text, so nothing
// checks this when a field is moved.
const Control_Line Phase_Header_Single{"the phase header line", phase_header_single,
                                       "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More"};
// The same line with Mom as its third word. The choice between this and the line with Ang lies
// with the caller.
const Control_Line Phase_Header_Single_Moments{
    "the phase header line", phase_header_single_moments,
    "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More"};
const Control_Line Phase_More_Single{
    "the phase's further-flag line", phase_more_single,
    "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains"};
const Control_Line Phase_Header{"the phase header line", phase_header,
                                "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More"};
const Control_Line Phase_Header_Moments{"the phase header line", phase_header_moments,
                                        "!Nat Dis Mom Jbt Isy Str Furth        ATZ     Nvk More"};
const Control_Line Phase_More{"the phase's further-flag line", phase_more, "!Jvi Jdi Hel Sol Mom Ter  N_Domains"};
// Continues the multi-pattern phase header: these values are read for each pattern the phase takes
// part in.
const Control_Line Phase_Pattern_Line{"the phase's pattern line", phase_pattern_line,
                                      "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#"};
const Control_Line Phase_Orientation_Line{"the phase's orientation line", phase_orientation_line,
                                          "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#"};

const Control_Line Monte_Carlo_Line{"the Monte Carlo line", monte_carlo_line, "! Nconfg   Nsolu  Num_Ref  Nscalef"};
// Seed_Random may be left out: the writer leaves it out when it is 0.
const Control_Line Annealing_Line{"the annealing line", annealing_line,
                                  "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf  Seed_Random", 6};
// The written form for a seed of 0. It is made from the six fields before the seed, the same six
// that the full line requires when read.
const Control_Line Annealing_Line_No_Seed{"the annealing line", annealing_no_seed,
                                          "! T_ini   Anneal  Accept NumTemps NumThCyc InitConf"};
const Control_Line Annealing_Cycle_Line{"the annealing cycle line", annealing_cycle_line,
                                        "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor"};
// Five integers are read though only two have fields, so the last three have no member to be
// stored in here. The -1 leaves the number of required fields at the whole line.
const Control_Line Swap_Line{"the swap line", swap_line, "! ISwap     Var-Real/Imag", -1, "iiiii"};

namespace {

// Lists the lines by address, so lines defined further down in this source can stand here before
// their own definitions run. Elements of the arrays of lines are named one by one: a line added to
// such an array, or a new line, is not seen by code walking this list until it is entered here.
const Control_Line* const all_lines[] = {
    &Run_Flags_Single,     &Run_Flags,          &Pattern_Flags,
    &Output_Flags_Single,  &Output_Flags,       &Pattern_Output_Flags,
    &Bkpos_Line,           &Wavelength_Line,    &Cycle_Line,
    &Cycle_Line_Single,    &Cycle_Line_Single_TOF, &Cycle_Line_Single_Energy,
    &Range_Line,           &Range_Line_TOF,     &Range_Line_Energy,
    &Phase_Header_Single,  &Phase_Header_Single_Moments, &Phase_More_Single,
    &Phase_Header,         &Phase_Header_Moments, &Phase_More,
    &Phase_Pattern_Line,   &Phase_Orientation_Line, &Monte_Carlo_Line,
    &Annealing_Line,       &Annealing_Line_No_Seed, &Annealing_Cycle_Line,
    &Swap_Line,
    // The pattern blocks' lines.
    &pattern_lines::Refined_Count, &pattern_lines::Zero_Line, &pattern_lines::Zero_Line_TOF,
    &pattern_lines::Zero_Line_Energy, &pattern_lines::Thermal_Zero_Line, &pattern_lines::Microabsorption_Line,
    &pattern_lines::Fourier_Window, &pattern_lines::Background_Lines[0], &pattern_lines::Background_Lines[1],
    &pattern_lines::Background_Lines[2], &pattern_lines::Background_Lines[3],
    &pattern_lines::Background_Transform, &pattern_lines::SXtal_Sets_Line, &pattern_lines::Laue_Sets_Line,
    &pattern_lines::Spectrum_Range, &pattern_lines::Absorption_Exponential, &pattern_lines::Absorption_Spherical,
    &pattern_lines::Spectrum_Coefficients[0], &pattern_lines::Spectrum_Coefficients[1],
    &pattern_lines::Spectrum_Coefficients[2], &pattern_lines::Spectrum_Coefficients[3],
    &pattern_lines::Spectrum_Coefficients[4], &pattern_lines::Spectrum_Coefficients[5],
    &pattern_lines::Spectrum_Coefficients[6], &pattern_lines::Spectrum_Coefficients[7],
    &pattern_lines::Spectrum_Coefficients[8], &pattern_lines::Spectrum_Coefficients[9],
    &pattern_lines::Absorption_Chebychev[0], &pattern_lines::Absorption_Chebychev[1],
    &pattern_lines::Absorption_Chebychev[2], &pattern_lines::Absorption_Chebychev[3],
    &pattern_lines::Detector_Efficiency[0], &pattern_lines::Detector_Efficiency[1],
    &pattern_lines::Background_Profiles};
// The lines whose fields are listed for the model. The single-pattern forms are left out because
// they hold the same members again, mixed with those of the pattern.
const Control_Line* const model_listing[] = {&Run_Flags,      &Output_Flags,         &Cycle_Line,
                                             &Monte_Carlo_Line, &Annealing_Line, &Annealing_Cycle_Line,
                                             &Swap_Line, &pattern_lines::Refined_Count};
// Covers the members of a pattern. Bkpos and Wdt stand on both the wavelength and the Bkpos line,
// and so are met twice by a walk over the fields; Iabscor is found on the second alone. The
// zero-shift line is the one for constant wavelength.
const Control_Line* const pattern_listing[] = {&Pattern_Flags, &Pattern_Output_Flags, &Wavelength_Line,
                                               &Bkpos_Line, &Range_Line, &pattern_lines::Zero_Line,
                                               &pattern_lines::Fourier_Window, &pattern_lines::SXtal_Sets_Line,
                                               &pattern_lines::Spectrum_Range};
// Both headers are needed, since Ang stands on one and the moment count on the other; their other
// fields repeat each other.
const Control_Line* const phase_listing[] = {&Phase_Header, &Phase_Header_Moments, &Phase_More};
const Control_Line* const phase_pattern_listing[] = {&Phase_Pattern_Line, &Phase_Orientation_Line};

}  // namespace

// The spans view arrays with static storage, so they may be kept for the whole run. The pointers
// in them identify a line: code can compare them with the address of a named line.
std::span<const Control_Line* const> All_Lines() { return all_lines; }
std::span<const Control_Line* const> Model_Listing() { return model_listing; }
std::span<const Control_Line* const> Pattern_Listing() { return pattern_listing; }
std::span<const Control_Line* const> Phase_Listing() { return phase_listing; }
std::span<const Control_Line* const> Phase_Pattern_Listing() { return phase_pattern_listing; }

}  // namespace control_lines

namespace pattern_lines {

namespace {

using namespace control_lines;
using P = Pattern_Record;
using G = Pattern_Slot;

// A pattern place: its value and code written by their descriptors, listed
// by the parameter name of a pattern of constant wavelength or of time of
// flight and energy.
constexpr Line_Field place(std::string_view word, G slot, std::string_view format, std::string_view code_format,
                           bool tof_energy = false, std::string_view code_word = "Code") {
  // Makes a coded field for a pattern place. Setting the code format is what gives it a code, so a
  // place without one is built differently, as in `run_of`. The listing name depends on
  // `tof_energy`, because the same place is called otherwise for time of flight and energy.
  Line_Field f{word, 'f', format, slot};
  f.code_format = code_format;
  f.code_word = code_word;
  f.listing = Pattern_Place_Listing(slot, tof_energy);
  return f;
}

// The flag after the zero-shift places is an uncoded integer, so it adds one value to the line and
// none to the codes.
constexpr Line_Field more{I("MORE", &P::MORE)};
// Each of the four places is followed by its code on the same line, giving nine values with MORE.
// The editor's headings are spelled out because the words on the line are abbreviations.
constexpr Line_Field zero_line[] = {place("Zero", G::Zero, "F9.5", "F7.1"),
                                    shown_as(place("SyCos", G::SyCos, "F9.5", "F7.1"), "Displacement"),
                                    shown_as(place("SySin", G::SySin, "F9.5", "F7.1"), "Transparency"),
                                    shown_as(place("Lambda", G::Lambda, "F9.6", "F8.2"), "Wavelength"), more};
// The bank angle is the line code's: it is written as the reader takes it
// (degrees, or 2 sin(theta) below 2), and read into the place then turned.
constexpr Line_Field zero_line_tof[] = {
    place("Zero", G::Zero, "F10.3", "F8.2", true), place("Dtt1", G::Dtt1, "F10.3", "F8.2", true),
    place("Dtt2", G::Dtt2, "F10.3", "F8.2", true), place("2ThetaBank", G::TOF_2Theta, "F10.3", "F8.2", true), more};
// The energy line uses the places Dtt1 and Dtt2 of the time-of-flight line under the words StE1
// and StE2. A change to those places affects both abscissae.
constexpr Line_Field zero_line_energy[] = {
    place("Zero", G::Zero, "F10.5", "F8.2", true), shown_as(place("StE1", G::Dtt1, "F10.5", "F8.2", true), "Energy Pos.1"),
    shown_as(place("StE2", G::Dtt2, "F10.5", "F8.2", true), "Energy Pos.2"),
    place("2ThetaBank", G::TOF_2Theta, "F10.3", "F8.2", true), more};
// These five are read with their codes on the line below, unlike the zero-shift lines; the same
// helper makes both, as the position of the codes belongs to the line and not to the field.
constexpr Line_Field thermal_zero_line[] = {
    shown_as(place("Zerot", G::Ztherm, "F14.4", "F14.2", true), "Zero-thermal"),
    shown_as(place("Dtt1t", G::Dtt1t, "F14.4", "F14.2", true), "Dtt1-thermal"),
    shown_as(place("Dtt2t", G::Dtt2t, "F14.4", "F14.2", true), "Dtt2-thermal"),
    shown_as(place("x-cross", G::Xcross, "F14.4", "F14.2", true), "Centre Crossover"),
    shown_as(place("Width", G::Wcross, "F14.4", "F14.2", true), "Width Crossover")};
// Each code has its own word here because the header names it so; Line_Words and messages built
// from it would otherwise say "Code" three times.
constexpr Line_Field microabsorption_line[] = {place("P0", G::P0_mabs, "F8.4", "F8.2", false, "Cod_P0"),
                                               place("Cp", G::Cp_mabs, "F8.4", "F8.2", false, "Cod_Cp"),
                                               place("Tau", G::Tau_mabs, "F8.4", "F8.2", false, "Cod_Tau")};
constexpr Line_Field fourier_window[] = {listed(F("Window", &P::FWINDOW, "F10.2"), "FWINDOW")};
// The number of refined parameters, a member of the model although its line stands with the
// patterns' lines.
constexpr Line_Field refined_count[] = {listed(I("Number", &PCR_Model::NPARAM, "I8"), "NPARAM")};

// Numbered words ("Bck1", "Laue_flux_12"), held for the fields' views.
struct Numbered_Word {
  // The characters are stored in the object because a field holds a view of its word: a word put
  // together at compile time needs a home of static duration. The longest ones made here, such as
  // "Laue_flux_60", take 12 of the 16 characters.
  char text[16]{};
  std::size_t size = 0;
  // The view points into this object, so it is valid as long as the object is. The arrays of words
  // are therefore named constants of the namespace and never temporaries.
  constexpr std::string_view view() const { return {text, size}; }
};
template <std::size_t N>
constexpr std::array<Numbered_Word, N> numbered(std::string_view prefix, int first) {
  // Appends the numbers from `first` on to the prefix, one word for each element: the prefix "Bck"
  // from 1 gives "Bck1" to "Bck24" when N is 24.
  std::array<Numbered_Word, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    Numbered_Word& w = out[i];
    for (const char c : prefix) w.text[w.size++] = c;
    char digits[8]{};
    std::size_t n = 0;
    // Collects the digits from the last to the first, and the loop below writes them back in
    // reverse: 12 is stored as '2', '1' and comes out as "12". The test `n == 0` makes one turn
    // even for 0, without which "Bck_0" would lose its digit. Negative numbers are not provided
    // for.
    for (int k = first + static_cast<int>(i); n == 0 || k > 0; k /= 10) digits[n++] = static_cast<char>('0' + k % 10);
    while (n > 0) w.text[w.size++] = digits[--n];
  }
  return out;
}

// Places in a run from `first`, the field k + i named words[k + i] and
// listed as names[k + i]; a place without a code format has no code.
template <std::size_t N, std::size_t M>
constexpr std::array<Line_Field, N> run_of(G first, int k, const std::array<Numbered_Word, M>& words,
                                           const std::array<Numbered_Word, M>& names, std::string_view format,
                                           std::string_view code_format = {}) {
  // Cuts N consecutive fields from a longer run. Words, names and places are indexed by the same
  // number, so they stay in step whichever part of the run a line shows. The words and names are
  // passed by reference and must have static duration, because the fields keep views of them.
  std::array<Line_Field, N> out{};
  for (std::size_t i = 0; i < N; ++i) {
    // The position within the whole run. For the third line of the flux values k is 12, so the six
    // fields are Flux13 to Flux18 and lie 12 to 17 places after the first.
    const std::size_t j = static_cast<std::size_t>(k) + i;
    out[i] = Line_Field{words[j].view(), 'f', format, first + static_cast<int>(j)};
    // An empty code format leaves the field without a code, which is how the spectrum, Chebychev
    // and efficiency values are read and written as values alone.
    out[i].code_format = code_format;
    out[i].listing = names[j].view();
  }
  return out;
}

// The background coefficients: Bck1 is the place Bck, listed by the
// parameter names from Bck_0.
constexpr auto bck_words = numbered<24>("Bck", 1);
// The listing names count from 0 and the words from 1, so the field Bck7 is listed as Bck_6. The
// two arrays must be of the same length, as `run_of` requires.
constexpr auto bck_names = numbered<24>("Bck_", 0);
template <std::size_t N>
constexpr std::array<Line_Field, N> background(int k, std::string_view format, std::string_view code_format) {
  // The line number is given as the first index of its coefficients, not as a line count: the
  // second line passes 6.
  return run_of<N>(G::Bck, k, bck_words, bck_names, format, code_format);
}
// Four lines of six make up the 24 background coefficients, each starting where the one before
// ended.
constexpr auto background_1 = background<6>(0, "F12.3", "F12.2");
constexpr auto background_7 = background<6>(6, "F12.3", "F12.2");
constexpr auto background_13 = background<6>(12, "F12.3", "F12.2");
constexpr auto background_19 = background<6>(18, "F12.3", "F12.2");
// The same first four places as the first background line, in wider fields and for another kind of
// background. A pattern uses one form or the other for these places.
constexpr auto background_transform = background<4>(0, "F14.5", "F14.5");

// The data-set line: the smallest step of sin(theta)/lambda is the line
// code's (0 reads as 0.01).
constexpr std::array<Line_Field, 1> sxtal_sets{listed(I("SXtal_Sets", &P::SXtal_Sets, "I10"), "SXtal_Sets")};
// The same member as SXtal_Sets under another word, and listed under the member's name in both
// cases, so the dump does not depend on which header the file used.
constexpr std::array<Line_Field, 1> laue_sets{listed(I("Laue_Sets", &P::SXtal_Sets, "I10"), "SXtal_Sets")};
// The six fields that follow the number of sets. The limits of sin(theta)/lambda are kept in Thmin
// and Thmax, the members that hold the ends of the range for the other kinds of pattern.
constexpr std::array<Line_Field, 6> data_sets{
    listed(I("Inc_Spect.", &P::Inc_Spect, "I10"), "Inc_Spect"), I("Abs_Model", &P::Abs_Model, "I10"),
    I("Det_Eff", &P::Det_Eff, "I10"), listed(F("SinTheta/L(min)", &P::Thmin, "F17.5"), "Thmin"),
    listed(F("SinTheta/L(max)", &P::Thmax, "F17.5"), "Thmax"),
    by_hand(listed(F("Delta(SinT/Lamb)", &P::Delta_SinT_Lamb, "F17.5"), "Delta_SinT_Lamb"))};
constexpr auto sxtal_sets_line = join(sxtal_sets, data_sets);
constexpr auto laue_sets_line = join(laue_sets, data_sets);
// These limits of wavelength are plain members without codes, in contrast to the places on the
// lines around them.
constexpr Line_Field spectrum_range[] = {F("Lambda_min", &P::Lambda_min, "F15.5"),
                                         F("Lambda_max", &P::Lambda_max, "F15.5"),
                                         F("Lambda_norm", &P::Lambda_norm, "F15.5")};
// The values of the incident spectrum, of the absorption's Chebychev
// coefficients (after A to D) and of the detector efficiency, six a line,
// their codes hidden.
constexpr auto flux_words = numbered<60>("Flux", 1);
// Names and words both count from 1 here, unlike those of the background.
constexpr auto flux_names = numbered<60>("Laue_flux_", 1);
// Starts at 5 because the first four absorption places have their own line as A to D: the 24 words
// run from Abs5 to Abs28.
constexpr auto chebychev_words = numbered<24>("Abs", 5);
constexpr auto chebychev_names = numbered<24>("Laue_Abs_", 5);
constexpr auto efficiency_words = numbered<12>("Eff", 1);
constexpr auto efficiency_names = numbered<12>("Laue_DEff_", 1);
// The first index is six times the line, so the ten lines cover Flux1 to Flux60 without gap or
// overlap.
constexpr auto flux(int line) { return run_of<6>(G::Laue_Flux, 6 * line, flux_words, flux_names, "F12.5"); }
constexpr auto chebychev(int line) {
  // The run begins four places after Laue_Abs, and its first word is Abs5, so the number in a word
  // is always one more than the distance of its place from Laue_Abs.
  return run_of<6>(G::Laue_Abs + 4, 6 * line, chebychev_words, chebychev_names, "F12.5");
}
// Two lines of six values cover the twelve efficiency words, by the same scheme as the flux.
constexpr auto efficiency(int line) {
  return run_of<6>(G::Laue_DEff, 6 * line, efficiency_words, efficiency_names, "F12.5");
}
// The fields are stored as named arrays because the lines hold only a span of them. The number of
// elements here has to agree with the number of lines defined from them further down.
constexpr std::array<Line_Field, 6> flux_lines[10] = {flux(0), flux(1), flux(2), flux(3), flux(4),
                                                       flux(5), flux(6), flux(7), flux(8), flux(9)};
constexpr std::array<Line_Field, 6> chebychev_lines[4] = {chebychev(0), chebychev(1), chebychev(2), chebychev(3)};
constexpr std::array<Line_Field, 6> efficiency_lines[2] = {efficiency(0), efficiency(1)};

// The absorption places, listed from Laue_Abs_1.
constexpr Line_Field absorption(std::string_view word, int k, std::string_view listing) {
  // A coded absorption place at distance `k` from the first. The listing name is passed in and
  // counts from 1, so `k` 0 goes with "Laue_Abs_1"; the two arguments must be changed together.
  Line_Field f{word, 'f', "F12.5", G::Laue_Abs + k};
  f.code_format = "F12.2";
  f.listing = listing;
  return f;
}
constexpr Line_Field absorption_exponential[] = {absorption("A", 0, "Laue_Abs_1"), absorption("B", 1, "Laue_Abs_2"),
                                                 absorption("C", 2, "Laue_Abs_3"), absorption("D", 3, "Laue_Abs_4")};
// The first four places are those of A to D, and the last two are also the first two Chebychev
// places. What a number there means follows from the absorption model, not from its place.
constexpr Line_Field absorption_spherical[] = {absorption("Abs1", 0, "Laue_Abs_1"), absorption("Abs2", 1, "Laue_Abs_2"),
                                               absorption("Abs3", 2, "Laue_Abs_3"), absorption("Abs4", 3, "Laue_Abs_4"),
                                               absorption("Abs5", 4, "Laue_Abs_5"), absorption("Abs6", 5, "Laue_Abs_6")};

}  // namespace

// A `headed` of 0 says that the text above the line names none of its fields, so the words of the
// fields cannot be looked for there.
const Control_Line Refined_Count{.name = "the count of refined parameters", .fields = refined_count, .headed = 0};
const Control_Line Zero_Line{
    .name = "the zero-shift line",
    .fields = zero_line,
    .header = "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt#"};
// Their headers name no MORE.
const Control_Line Zero_Line_TOF{
    .name = "the zero-shift line",
    .fields = zero_line_tof,
    .header = "!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  -> Patt#",
    .headed = 4};
// As for time of flight, four of the five fields are named by the header; MORE is left out of it,
// although it is a field of the line.
const Control_Line Zero_Line_Energy{
    .name = "the zero-shift line",
    .fields = zero_line_energy,
    .header = "!    Zero    Code      StE1    Code      StE2    Code    2ThetaBank  -> Patt#",
    .headed = 4};
// With `codes_below` the derived descriptor has five letters for the values, and Codes_Descriptor
// gives five more for the second line.
const Control_Line Thermal_Zero_Line{
    .name = "the thermal-constant line",
    .fields = thermal_zero_line,
    .header = "!   Zerot/Code    Dtt1t/Code    Dtt2t/Code    x-cross/Code   Width/Code",
    .codes_below = true};
const Control_Line Microabsorption_Line{.name = "the micro-absorption line",
                                        .fields = microabsorption_line,
                                        .header = "!   P0    Cod_P0    Cp   Cod_Cp     Tau  Cod_Tau"};
// Written after its value: "    Window for Fourier filtering for Pattern#".
const Control_Line Fourier_Window{.name = "the Fourier-filtering window", .fields = fourier_window, .headed = 0};
// Under the heading of the pattern's background (its kind, not its fields).
const Control_Line Background_Lines[4] = {
    {.name = "the background coefficients 1-6", .fields = background_1, .codes_below = true, .headed = 0},
    {.name = "the background coefficients 7-12", .fields = background_7, .codes_below = true, .headed = 0},
    {.name = "the background coefficients 13-18", .fields = background_13, .codes_below = true, .headed = 0},
    {.name = "the background coefficients 19-24", .fields = background_19, .codes_below = true, .headed = 0}};
// Four coefficients on one line with their codes below, as wide as their values.
const Control_Line Background_Transform{
    .name = "the background coefficients", .fields = background_transform, .codes_below = true, .headed = 0};

// The data-set line may end before Delta(SinT/Lamb) (0 reads as 0.01).
const Control_Line SXtal_Sets_Line{
    .name = "the data-set line",
    .fields = sxtal_sets_line,
    .header = "! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)",
    .required = 6};
// Same fields and order as the single-crystal form apart from the first word, so both accept a
// line that ends after six of the seven values.
const Control_Line Laue_Sets_Line{
    .name = "the data-set line",
    .fields = laue_sets_line,
    .header = "! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)",
    .required = 6};
const Control_Line Spectrum_Range{.name = "the spectrum range",
                                  .fields = spectrum_range,
                                  .header = "!   Lambda_min     Lambda_max    Lambda_norm"};
// This header names its four fields, so it keeps the default for `headed`; the spherical one below
// is a title and sets it to 0.
const Control_Line Absorption_Exponential{.name = "the absorption coefficients",
                                          .fields = absorption_exponential,
                                          .header = "! A, B, C, D coefficients (exponential) and codes",
                                          .codes_below = true};
const Control_Line Absorption_Spherical{.name = "the absorption coefficients",
                                        .fields = absorption_spherical,
                                        .header = "! Absorption Coefficients for pseudo-spherical correction ",
                                        .codes_below = true,
                                        .headed = 0};

// Lines of values alone, under a heading that names none.
constexpr Control_Line values_line(std::string_view name, std::span<const Line_Field> fields) {
  // Makes a line without codes: its fields have no code format and `codes_below` stays off, so
  // Codes_Descriptor gives an empty string and the format has one record.
  return {.name = name, .fields = fields, .headed = 0};
}
// One line object for each six values. They share a name, so a message using it does not tell
// which of the ten lines it concerns.
const Control_Line Spectrum_Coefficients[10] = {
    values_line("the spectrum coefficients", flux_lines[0]), values_line("the spectrum coefficients", flux_lines[1]),
    values_line("the spectrum coefficients", flux_lines[2]), values_line("the spectrum coefficients", flux_lines[3]),
    values_line("the spectrum coefficients", flux_lines[4]), values_line("the spectrum coefficients", flux_lines[5]),
    values_line("the spectrum coefficients", flux_lines[6]), values_line("the spectrum coefficients", flux_lines[7]),
    values_line("the spectrum coefficients", flux_lines[8]), values_line("the spectrum coefficients", flux_lines[9])};
const Control_Line Absorption_Chebychev[4] = {
    values_line("the absorption Chebychev coefficients", chebychev_lines[0]),
    values_line("the absorption Chebychev coefficients", chebychev_lines[1]),
    values_line("the absorption Chebychev coefficients", chebychev_lines[2]),
    values_line("the absorption Chebychev coefficients", chebychev_lines[3])};
const Control_Line Detector_Efficiency[2] = {
    values_line("the detector-efficiency coefficients", efficiency_lines[0]),
    values_line("the detector-efficiency coefficients", efficiency_lines[1])};

namespace {

// The low and high ends of an excluded region; the dump lists them as Low
// and High, the reader's messages and the editor's page name them so.
constexpr Line_Field excluded_fields[] = {
    shown_as({"LowT", 'f', "F12.2", Pattern_Row_Column{&P::Excluded, 0}, nullptr, "Low"}, "Low"),
    shown_as({"HighT", 'f', "F12.2", Pattern_Row_Column{&P::Excluded, 1}, nullptr, "High"}, "High")};

// A background point: its position and its intensity, a place with its
// code or without.
constexpr Line_Field background_point(std::string_view code_format) {
  // The intensity on row r is the place Bck + r, while the position comes from a separate list;
  // the two are tied together by the row alone. An empty code format gives the form without a
  // code.
  Line_Field f{"Intensity", 'f', "1X,F14.4", Pattern_Row_Place{G::Bck}};
  f.code_format = code_format;
  f.listing = "Bck";
  f.editor = "Counts";
  return f;
}
// The position is a number without a code and the intensity a place with one, which makes three
// values to a line: "fff".
constexpr Line_Field point_fields[] = {shown_as({"Position", 'f', "1X,F14.4", Pattern_Row_Value{&P::Bkg_Positions}}, "2Theta"),
                                       background_point("F14.2")};
// Takes the position field over from the table above, so a change to it reaches both forms.
constexpr Line_Field point_fields_no_code[] = {point_fields[0], background_point({})};
constexpr std::string_view point_header = "!2Theta/TOF/E(Kev)   Background  for Pattern#";

}  // namespace

const Control_Line Excluded_Region{"the excluded region", excluded_fields,
                                   "! Excluded regions (LowT  HighT) for Pattern#", -1, {}, false, -1, true,
                                   "Low High"};
// A point of a positive Nba holds its code; a negative Nba's points are
// written without it (`Background_Point_No_Code`), and the reader lets
// them leave it out.
const Control_Line Background_Point{"the background point", point_fields, point_header, -1, {}, false, 0, true,
                                    {}, "position background code"};
// Without the code format the line has two values, and both are required.
const Control_Line Background_Point_No_Code{"the background point", point_fields_no_code, point_header, 2, {},
                                            false, 0, true, {}, "position background"};

// ---------------------------------------------------------------------------
// The Laue histogram points and the additional background profiles.

namespace {

// A histogram point: its wavelength among the pattern's positions, its flux
// the row-th background place, with its code.
constexpr Line_Field histogram_flux() {
  // The flux uses the same places as the intensity of a background point, in other widths and
  // under another word.
  Line_Field f{"Flux", 'f', "F15.5", Pattern_Row_Place{G::Bck}};
  f.code_format = "F15.2";
  f.listing = "Bck";
  return f;
}
// The wavelength is taken from the list that holds the background positions, so histogram points
// and background points are alternatives for one pattern.
constexpr Line_Field histogram_fields[] = {{"Wavelength", 'f', "F15.5", Pattern_Row_Value{&P::Bkg_Positions}},
                                           histogram_flux()};

// The number of the profiles (listed as Add_Bkg_Count) and their scales,
// listed by the parameter names of their places (Bck_277 to Bck_286); their
// codes are written under them, from the fifth column.
constexpr auto profile_words = numbered<10>("Profile", 1);
// The profile scales are the 277th name onwards in the numbering that starts with Bck_0 for the
// first background place; the ten names end at Bck_286.
constexpr auto profile_names = numbered<10>("Bck_", 277);
constexpr std::array<Line_Field, 11> profile_fields() {
  // Puts the count in front of the ten places, which makes the table fit `first_counts`: Held_Line
  // then cuts it to the scales that are present.
  std::array<Line_Field, 11> out{};
  out[0] = listed(I("Number", &P::Add_Bkg_Count, "I4"), "Add_Bkg_Count");
  const auto places = run_of<10>(G::Add_Bkg, 0, profile_words, profile_names, "F12.4", "F12.4");
  for (std::size_t k = 0; k < places.size(); ++k) out[k + 1] = places[k];
  // The count takes four columns of the line of values but has no code, so four blanks are needed
  // for the first code to stand under the first scale.
  out[1].code_format = "4X,F12.4";
  return out;
}
// Evaluated once into a named constant, because the line keeps a span of it.
constexpr auto background_profiles = profile_fields();

}  // namespace

// Header and `headed` differ from the background point: here the heading names the columns, so the
// default applies.
const Control_Line Histogram_Point{.name = "the histogram point",
                                   .fields = histogram_fields,
                                   .header = "!    Wavelength         Flux             Code"};
// Under the heading "! Number and coefficients of profiles contributing to
// background of Pattern#" (its kind, not its fields).
const Control_Line Background_Profiles{.name = "the background profiles",
                                       .fields = background_profiles,
                                       .codes_below = true,
                                       .headed = 0,
                                       .first_counts = true,
                                       .refusal = " Too many profiles contributing to background of pattern# "};

namespace {
// These lines are repeated, one for each region or point, and so are kept apart from the lines
// that occur once. Their fields need `row` set in the records before they can be resolved.
constexpr const Control_Line* row_lines[] = {&Excluded_Region, &Background_Point, &Background_Point_No_Code,
                                             &Histogram_Point};
}  // namespace

std::span<const Control_Line* const> Row_Lines() { return row_lines; }

}  // namespace pattern_lines

// ---------------------------------------------------------------------------
// The rows after the phases and the soft constraints of a phase.

namespace tail_lines {

namespace {

using control_lines::shown_as;

// The fields of a limit, read and written by the limit line's code; the
// editor heads the parameter number by its variable's name.
constexpr Line_Field limit_fields[] = {shown_as({"number", 'i', "I4"}, "Variable"),
                                       shown_as({"low", 'f', "F12.4"}, "Low Limit"),
                                       shown_as({"high", 'f', "F12.4"}, "High Limit"),
                                       shown_as({"step", 'f', "F12.4"}, "Step"),
                                       shown_as({"BoundCond", 'i', "I4"}, "BP"),
                                       {"name", '8', "2X,A"}};

using Restraint = Model_Row_Member<PCR_Model, Linear_Restraint>;
// Builds the member for a field of a linear restraint; the record's row chooses the restraint. The
// column matters for the arrays Coeff and Param and is left at 0 for single values.
constexpr Restraint restraint(decltype(Restraint::member) member, std::size_t column = 0) {
  return {&PCR_Model::Restraints, member, column};
}
// The restraint's identifier, its number of terms, its value and sigma; the
// dump lists them by the record's names.
constexpr Line_Field restraint_fields[] = {
    shown_as({"identifier", '8', "A", restraint(&Linear_Restraint::Id), nullptr, "Id"}, "Name"),
    shown_as({"n", 'i', "I3", restraint(&Linear_Restraint::N), nullptr, "N"}, "N. Coeff"),
    shown_as({"value", 'f', "F16.6", restraint(&Linear_Restraint::Value), nullptr, "Value"}, "Value"),
    shown_as({"sigma", 'f', "F16.6", restraint(&Linear_Restraint::Sigma), nullptr, "Sigma"}, "Sigma")};

// The terms: the t-th coefficient and parameter number (from 0).
constexpr std::string_view coeff_words[] = {"Coeff1", "Coeff2", "Coeff3", "Coeff4", "Coeff5",
                                            "Coeff6", "Coeff7", "Coeff8", "Coeff9", "Coeff10"};
// Words count from 1 while the columns count from 0. The arrays are named constants because the
// fields only view their text.
constexpr std::string_view par_words[] = {"Par1", "Par2", "Par3", "Par4", "Par5",
                                          "Par6", "Par7", "Par8", "Par9", "Par10"};
// The listing names use the index notation of the record's arrays, again counted from 1.
constexpr std::string_view coeff_listing[] = {"Coeff[1]", "Coeff[2]", "Coeff[3]", "Coeff[4]", "Coeff[5]",
                                              "Coeff[6]", "Coeff[7]", "Coeff[8]", "Coeff[9]", "Coeff[10]"};
constexpr std::string_view param_listing[] = {"Param[1]", "Param[2]", "Param[3]", "Param[4]", "Param[5]",
                                              "Param[6]", "Param[7]", "Param[8]", "Param[9]", "Param[10]"};
// The editor heads a parameter number by its variable's name.
constexpr std::string_view coeff_headings[] = {"Coeff 1", "Coeff 2", "Coeff 3", "Coeff 4", "Coeff 5",
                                               "Coeff 6", "Coeff 7", "Coeff 8", "Coeff 9", "Coeff 10"};
constexpr std::string_view param_headings[] = {"Variable 1", "Variable 2", "Variable 3", "Variable 4",
                                               "Variable 5", "Variable 6", "Variable 7", "Variable 8",
                                               "Variable 9", "Variable 10"};
// Interleaves coefficients and parameter numbers as they stand on the line. For t = 3 the elements
// 6 and 7 are "Coeff4" and "Par4", both taken from column 3.
constexpr std::array<Line_Field, 20> term_fields() {
  std::array<Line_Field, 20> out{};
  for (std::size_t t = 0; t < 10; ++t) {
    out[2 * t] = shown_as({coeff_words[t], 'f', "F8.4", restraint(&Linear_Restraint::Coeff, t), nullptr, coeff_listing[t]},
                          coeff_headings[t]);
    out[2 * t + 1] = shown_as(
        {par_words[t], 'i', "I3,1X", restraint(&Linear_Restraint::Param, t), nullptr, param_listing[t]}, param_headings[t]);
  }
  return out;
}
constexpr std::array<Line_Field, 20> restraint_terms = term_fields();

// A soft distance: the two atoms' labels, the symmetry code and translation
// of the second, the distance and its sigma (a sigma below 1e-8 is taken as
// 1e-5 by the line's code).
using Distance = Model_Row_Member<Phase_Record, Soft_Distance>;
// The same helper for the rows of a phase's distances; it needs the phase record where the
// restraints need the model.
constexpr Distance distance(decltype(Distance::member) member, std::size_t column = 0) {
  return {&Phase_Record::Distances, member, column};
}
// The translation is one array in the record and three fields on the line, with columns 0 to 2
// listed as 1 to 3.
constexpr Line_Field distance_fields[] = {
    shown_as({"atom1", '4', "A,1X", distance(&Soft_Distance::Label1), nullptr, "Label1"}, "Atom #1"),
    shown_as({"atom2", '4', "A,1X", distance(&Soft_Distance::Label2), nullptr, "Label2"}, "Atom #2"),
    {"symop", 'i', "I3", distance(&Soft_Distance::Symop), nullptr, "Symop"},
    {"t1", 'f', "1X,F10.5", distance(&Soft_Distance::Translation, 0), nullptr, "Translation[1]"},
    {"t2", 'f', "1X,F10.5", distance(&Soft_Distance::Translation, 1), nullptr, "Translation[2]"},
    {"t3", 'f', "1X,F10.5", distance(&Soft_Distance::Translation, 2), nullptr, "Translation[3]"},
    shown_as({"distance", 'f', "1X,F10.5", distance(&Soft_Distance::Distance), nullptr, "Distance"}, "Distance"),
    shown_as({"sigma", 'f', "1X,F10.5", distance(&Soft_Distance::Sigma), nullptr, "Sigma", false, true}, "Sigma")};

// A soft angle: three labels, the symmetry codes and translations of the
// second and third atoms, the angle and its sigma (below 1e-7 taken as 1e-4).
using Angle = Model_Row_Member<Phase_Record, Soft_Angle>;
// Its rows are in the phase's list of angles, so the row index here is independent of the one used
// for the distances.
constexpr Angle angle(decltype(Angle::member) member, std::size_t column = 0) {
  return {&Phase_Record::Angles, member, column};
}
// The primed words belong to the second translation array. The first translation carries its
// listing name with a 1 although its words have no mark, because the record holds two.
constexpr Line_Field angle_fields[] = {
    shown_as({"atom1", '4', "A,1X", angle(&Soft_Angle::Label1), nullptr, "Label1"}, "Atom #1"),
    shown_as({"atom2", '4', "A,1X", angle(&Soft_Angle::Label2), nullptr, "Label2"}, "Atom #2"),
    shown_as({"atom3", '4', "A,1X", angle(&Soft_Angle::Label3), nullptr, "Label3"}, "Atom #3"),
    {"symop1", 'i', "I3", angle(&Soft_Angle::Symop1), nullptr, "Symop1"},
    {"symop2", 'i', "I4", angle(&Soft_Angle::Symop2), nullptr, "Symop2"},
    {"t1", 'f', "1X,F7.4", angle(&Soft_Angle::Translation1, 0), nullptr, "Translation1[1]"},
    {"t2", 'f', "F7.4", angle(&Soft_Angle::Translation1, 1), nullptr, "Translation1[2]"},
    {"t3", 'f', "F7.4", angle(&Soft_Angle::Translation1, 2), nullptr, "Translation1[3]"},
    {"t1'", 'f', "1X,F7.4", angle(&Soft_Angle::Translation2, 0), nullptr, "Translation2[1]"},
    {"t2'", 'f', "F7.4", angle(&Soft_Angle::Translation2, 1), nullptr, "Translation2[2]"},
    {"t3'", 'f', "F7.4", angle(&Soft_Angle::Translation2, 2), nullptr, "Translation2[3]"},
    shown_as({"angle", 'f', "F7.2", angle(&Soft_Angle::Angle), nullptr, "Angle"}, "Angle"),
    shown_as({"sigma", 'f', "F5.2", angle(&Soft_Angle::Sigma), nullptr, "Sigma", false, true}, "Sigma")};

// A soft moment: the atom's label, the moment and its sigma.
using Moment = Model_Row_Member<Phase_Record, Soft_Moment>;
// Takes no column, since the three values of a moment are single ones.
constexpr Moment moment(decltype(Moment::member) member) { return {&Phase_Record::Moments, member}; }
constexpr Line_Field moment_fields[] = {
    shown_as({"atom", '2', "A2", moment(&Soft_Moment::Label), nullptr, "Label"}, "Atom"),
    shown_as({"moment", 'f', "F8.3", moment(&Soft_Moment::Moment), nullptr, "Moment"}, "Moment"),
    shown_as({"sigma", 'f', "F8.5", moment(&Soft_Moment::Sigma), nullptr, "Sigma"}, "Sigma")};

// Shared by the line of the identifier and by that of the terms, since one comment in the file
// stands above both.
constexpr std::string_view restraint_header =
    "!  Identifier, number of coeff., value, sigma / List of coeff & Parameters ";

// The headings of the lines name none of their fields.
constexpr Control_Line headed_by(std::string_view name, std::span<const Line_Field> fields, std::string_view header,
                                 int required = -1) {
  // For lines under a title. The number of required values defaults to the whole line, as it does
  // when the table leaves it out.
  return {.name = name, .fields = fields, .header = header, .required = required, .headed = 0};
}

}  // namespace

const Control_Line Limit_Line = headed_by("the limit line", limit_fields, "! Limits for selected parameters :");
// The fields are the same as in the ordinary limit line; only the title changes, so a line of
// either kind is read in the same way.
const Control_Line Limit_Line_Annealing =
    headed_by("the limit line", limit_fields, "! Limits for selected parameters (+ steps & BoundCond for SA):");
const Control_Line Restraint_Line{
    .name = "the linear restraint line",
    .fields = restraint_fields,
    .header = restraint_header,
    .headed = 0,
    .written_names = "identifier n value sigma - calculated"};
// The descriptor alternates a real coefficient and an integer parameter number for the ten terms a
// line can hold.
const Control_Line Restraint_Terms{.name = "the terms of the linear restraint",
                                   .fields = restraint_terms,
                                   .header = restraint_header,
                                   .descriptor = "fifififififififififi",
                                   .headed = 0};

// Narrows the line to the terms a restraint has: n = 3 leaves six fields, and values of n outside
// 0 to 10 are brought back to the nearer end. Only the fields are cut. The descriptor is given
// explicitly, so Line_Descriptor still returns that of ten terms, and a caller that wants a
// shorter one must shorten it.
Control_Line Restraint_Terms_For(int n) {
  Control_Line line = Restraint_Terms;
  line.fields = line.fields.first(2 * static_cast<std::size_t>(std::clamp(n, 0, 10)));
  return line;
}

// The three kinds of soft constraint differ in fields and title but share the conventions of
// `headed_by`, so their words come from the tables and not from the headings.
const Control_Line Soft_Distance_Line = headed_by("the soft distance", distance_fields, "! Soft distance constraints:");
const Control_Line Soft_Angle_Line = headed_by("the soft angle", angle_fields, "! Soft angle constraints:");
const Control_Line Soft_Moment_Line = headed_by("the soft moment", moment_fields, "! Soft moment constraints:");

namespace {
// A separate list from that of the pattern's rows, though it has the same name in its own
// namespace. The values of the limit line have no member, so a walk that resolves members finds
// nothing for them.
constexpr const Control_Line* row_lines[] = {&Limit_Line,         &Limit_Line_Annealing, &Restraint_Line,
                                             &Restraint_Terms,    &Soft_Distance_Line,   &Soft_Angle_Line,
                                             &Soft_Moment_Line};
}  // namespace

std::span<const Control_Line* const> Row_Lines() { return row_lines; }

}  // namespace tail_lines

namespace phase_lines {

namespace {

using Further = Model_Row_Member<Phase_Record, Further_Parameter>;
using Vector = Model_Row_Member<Phase_Record, Propagation_Vector>;
// The column has no default, because both members used with it are arrays of three.
constexpr Vector vector(decltype(Vector::member) member, std::size_t column) {
  return {&Phase_Record::Vectors, member, column};
}

// The name is read as a word of at most 9 characters and written in 14.
constexpr Line_Field further_fields[] = {
    {"name", '9', "A", Further{&Phase_Record::Further, &Further_Parameter::Name}, nullptr, "Name"},
    {.word = "value",
     .kind = 'f',
     .format = "F14.6",
     .member = Phase_Row_Place{Phase_Slot::Further},
     .code_format = "F14.6",
     .code_word = "code"}};
// The components' listing names are the stems of their parameter names
// ("Kx_1_ph2").
constexpr Line_Field vector_fields[] = {{"kx", 'f', "F12.7", vector(&Propagation_Vector::K, 0), nullptr, "Kx_"},
                                        {"ky", 'f', "F12.7", vector(&Propagation_Vector::K, 1), nullptr, "Ky_"},
                                        {"kz", 'f', "F12.7", vector(&Propagation_Vector::K, 2), nullptr, "Kz_"}};
// The codes of a propagation vector are values of an array of their own, not the codes of the
// fields above. They are therefore read as a line in its own right, and Codes_Descriptor of the
// vector line is empty.
constexpr Line_Field vector_code_fields[] = {
    {"kx", 'f', "F12.6", vector(&Propagation_Vector::Code, 0), nullptr, "Code[1]"},
    {"ky", 'f', "F12.6", vector(&Propagation_Vector::Code, 1), nullptr, "Code[2]"},
    {"kz", 'f', "F12.6", vector(&Propagation_Vector::Code, 2), nullptr, "Code[3]"}};
// The chiral fraction is kept in the place Shift2, with its code on the same line: two values,
// "ff".
constexpr Line_Field chiral_fields[] = {{.word = "fraction",
                                         .kind = 'f',
                                         .format = "F14.5",
                                         .member = Phase_Slot::Shift2,
                                         .code_format = "F14.5",
                                         .code_word = "code"}};

using Shift_Row = Model_Row_Member<Phase_Record, Shift_Condition>;
using Size_Row = Model_Row_Member<Phase_Record, Size_Condition>;
// Gives one of the integers of a shift condition by its column, from 0; the row is the condition.
constexpr Shift_Row shift_n(std::size_t k) { return {&Phase_Record::Shift_Conditions, &Shift_Condition::N, k}; }
constexpr Size_Row size_i(std::size_t k) { return {&Phase_Record::Size_Conditions, &Size_Condition::I, k}; }
constexpr Size_Row size_r(std::size_t k) { return {&Phase_Record::Size_Conditions, &Size_Condition::R, k}; }
// A place that advances by one with each condition. The field gets no listing or editor name here.
constexpr Line_Field row_place(std::string_view word, Phase_Slot first, std::string_view format,
                               std::string_view code_format) {
  return {.word = word, .kind = 'f', .format = format, .member = Phase_Row_Place{first}, .code_format = code_format};
}
// The first format skips 13 columns, which leaves room under the beginning of the heading. The
// code of the last field stands beside it, so the line has seven values.
constexpr Line_Field shift_condition_fields[] = {{"n1", 'i', "13X,I7", shift_n(0), nullptr, "N[1]"},
                                                 {"n2", 'i', "I7", shift_n(1), nullptr, "N[2]"},
                                                 {"n3", 'i', "I7", shift_n(2), nullptr, "N[3]"},
                                                 {"n4", 'i', "I7", shift_n(3), nullptr, "N[4]"},
                                                 {"n5", 'i', "I7", shift_n(4), nullptr, "N[5]"},
                                                 row_place("Shift-par", Phase_Slot::Shf, "F12.5", "F10.3")};
// Three integers and five reals come from two arrays of the record, so the columns start again at
// 0 with "n1".
constexpr Line_Field size_condition_fields[] = {{"i1", 'i', "I3", size_i(0), nullptr, "I[1]"},
                                                {"i2", 'i', "I3", size_i(1), nullptr, "I[2]"},
                                                {"i3", 'i', "I3", size_i(2), nullptr, "I[3]"},
                                                {"n1", 'f', "4X,F7.2", size_r(0), nullptr, "R[1]"},
                                                {"n2", 'f', "F7.2", size_r(1), nullptr, "R[2]"},
                                                {"n3", 'f', "F7.2", size_r(2), nullptr, "R[3]"},
                                                {"n4", 'f', "F7.2", size_r(3), nullptr, "R[4]"},
                                                {"n5", 'f', "F7.2", size_r(4), nullptr, "R[5]"},
                                                row_place("Size-par", Phase_Slot::Size, "F12.5", "F10.3")};

using Special_Row = Model_Row_Member<Phase_Pattern_Record, Special_Reflection>;
// The indices of a special reflection are stored in a vector of the phase in the pattern, so the
// row selects the reflection; its terms are found through `special_first` instead. Both have to be
// set for the same reflection.
constexpr Line_Field special_index(std::string_view word, int Special_Reflection::*member, std::string_view format,
                                   std::string_view listing) {
  return {word, 'i', format, Special_Row{&Phase_Pattern_Record::Special, member}, nullptr, listing};
}
// The listing name comes from a table indexed by the term, so the order of that table must follow
// the order of the terms.
constexpr Line_Field special_place(std::string_view word, Special_Term term, std::string_view format,
                                   std::string_view code_word) {
  return {.word = word,
          .kind = 'f',
          .format = format,
          .member = Special_Place{term},
          .listing = Special_Term_Names[static_cast<int>(term)],
          .code_format = "F12.3",
          .code_word = code_word};
}
// The special reflection's line with D-HG^2 written by `first_format`.
constexpr std::array<Line_Field, 9> special_field_list(std::string_view first_format) {
  using T = Special_Term;
  // Four indices and five coded terms, hence fourteen values on the line. Only the format of the
  // first term is variable, which is why it is a parameter and the rest of the list exists once.
  return {special_index("h", &Special_Reflection::H, "I4", "H"),
          special_index("k", &Special_Reflection::K, "I4", "K"),
          special_index("l", &Special_Reflection::L, "I4", "L"),
          special_index("nvk", &Special_Reflection::Nvk, "I5", "Nvk"),
          special_place("D-HG^2", T::D_HG2, first_format, "Cod_D-HG^2"),
          special_place("D-HL", T::D_HL, "F12.5", "Cod_D-HL"),
          special_place("Shift", T::Shift, "F12.5", "Cod_Shift"),
          special_place("Del_U/sig1", T::Del_U, "F12.5", "Code"),
          special_place("Del_Y/gam2", T::Del_Y, "F12.5", "Code")};
}
constexpr std::array<Line_Field, 9> special_fields = special_field_list("G13.5");
// Writes the first term in fixed form; the other eight fields are the same as in the ordinary
// line.
constexpr std::array<Line_Field, 9> special_tof_fields = special_field_list("F12.3");
constexpr std::string_view special_header =
    "!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift    "
    "Del_U/sig1      Code     Del_Y/gam2     Code";

using P = Phase_Record;
// The three count lines overlap in Nsym, Cen and Laue and differ in what follows; a caller chooses
// the line before reading, since the number of values alone does not separate the first two.
constexpr Line_Field count_modulated_fields[] = {{"Nsym", 'i', "I4", &P::Nsym},  {"Cen", 'i', "I4", &P::Cen},
                                                 {"Laue", 'i', "I4", &P::Laue},  {"DepMat", 'i', "I4", &P::DepMat},
                                                 {"MagMat", 'i', "I4", &P::MagMat}};
// Has five fields like the modulated form, but the last two are Ireps and N_Bas, and the columns
// are wider.
constexpr Line_Field count_basis_fields[] = {{"Nsym", 'i', "I6", &P::Nsym},   {"Cen", 'i', "I6", &P::Cen},
                                             {"Laue", 'i', "I6", &P::Laue},   {"Ireps", 'i', "I6", &P::Ireps},
                                             {"N_Bas", 'i', "I6", &P::N_Bas}};
constexpr Line_Field count_fields[] = {{"Nsym", 'i', "I4", &P::Nsym},
                                       {"Cen", 'i', "I4", &P::Cen},
                                       {"Laue", 'i', "I4", &P::Laue},
                                       {"MagMat", 'i', "I4", &P::MagMat}};

constexpr std::string_view operator_words[] = {"S11", "S12", "S13", "T1",  "S21", "S22",
                                               "S23", "T2",  "S31", "S32", "S33", "T3"};
// Lays out the operator as three rows of three rotation integers and a translation. The fields
// have no member, so Store does nothing with them and the code of the line must take the values
// itself.
constexpr std::array<Line_Field, 12> operator_field_list() {
  std::array<Line_Field, 12> out{};
  // Each fourth element is a translation: k = 3, 7 and 11 are T1, T2 and T3. This gives the
  // descriptor "iiifiiifiiif".
  for (std::size_t k = 0; k < 12; ++k)
    out[k] = k % 4 == 3 ? Line_Field{operator_words[k], 'f', "F12.6"} : Line_Field{operator_words[k], 'i', "I4"};
  return out;
}
constexpr std::array<Line_Field, 12> operator_fields = operator_field_list();
constexpr std::string_view shift_words[] = {"D11", "D12", "D13", "D21", "D22", "D23", "D31", "D32", "D33"};
constexpr std::string_view magnetic_words[] = {"M11", "M12", "M13", "M21", "M22", "M23", "M31", "M32", "M33"};
// Makes the nine matrix elements and the phase for both kinds of matrix. The parameter is a
// reference to an array of exactly nine words, so a list of another length does not compile.
constexpr std::array<Line_Field, 10> matrix_field_list(const std::string_view (&words)[9]) {
  std::array<Line_Field, 10> out{};
  // The kind is the capital letter, not the 'i' of the operator's elements, and Line_Descriptor
  // passes it on as it is.
  for (std::size_t k = 0; k < 9; ++k) out[k] = {words[k], 'I', "I4"};
  out[9] = {"Ph", 'f', "F12.6"};
  return out;
}
constexpr std::array<Line_Field, 10> shift_matrix_fields = matrix_field_list(shift_words);
constexpr std::array<Line_Field, 10> magnetic_matrix_fields = matrix_field_list(magnetic_words);

}  // namespace

const Control_Line Symmetry_Operator{
    .name = "the symmetry operator",
    .fields = operator_fields,
    .header = "!S11 S12 S13     T1        S21 S22 S23     T2        S31 S32 S33       T3"};
const Control_Line Shift_Matrix{.name = "the atomic-shift matrix line",
                                .fields = shift_matrix_fields,
                                .header = "!D11 D12 D13  D21 D22 D23  D31 D32 D33     Ph"};
const Control_Line Magnetic_Matrix{.name = "the magnetic matrix line",
                                   .fields = magnetic_matrix_fields,
                                   .header = "!M11 M12 M13  M21 M22 M23  M31 M32 M33     Ph"};

// The writer's headers name the fields by the condition they form.
const Control_Line Shift_Condition_Line{
    .name = "the shift condition",
    .fields = shift_condition_fields,
    .header = "! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ",
    .headed = 0};
// The header explains the condition as a formula and so names no columns, which `headed` 0
// records.
const Control_Line Size_Condition_Line{
    .name = "the size condition",
    .fields = size_condition_fields,
    .header = "! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code",
    .headed = 0};

// The writer's messages name the indices alone.
const Control_Line Special_Reflection_Line{.name = "the special reflection",
                                           .fields = special_fields,
                                           .header = special_header,
                                           .written_names = "h k l nvk"};
// The header is shared with the ordinary line, because only the format of one value differs.
const Control_Line Special_Reflection_Tof{.name = "the special reflection",
                                          .fields = special_tof_fields,
                                          .header = special_header,
                                          .written_names = "h k l nvk"};

// Has no header of its own; the one made from its words is "!Nsym Cen Laue DepMat MagMat".
const Control_Line Symmetry_Count_Modulated{.name = "the symmetry count line", .fields = count_modulated_fields};
const Control_Line Symmetry_Count_Basis{
    .name = "the symmetry count line", .fields = count_basis_fields, .header = "! Nsym   Cen  Laue Ireps N_Bas"};
// Here the words give "!Nsym Cen Laue MagMat", four columns where the other two forms have five.
const Control_Line Symmetry_Count{.name = "the symmetry count line", .fields = count_fields};

const Control_Line Further_Parameter_Line{
    .name = "the further parameter", .fields = further_fields, .header = "! TLS parameters: ", .headed = 0};
const Control_Line Propagation_Vector_Line{
    .name = "the propagation vector", .fields = vector_fields, .header = "! Propagation vectors: ", .headed = 0};
// Named so that the reader's count warning says "the codes of the
// propagation vector".
const Control_Line Propagation_Codes{
    .name = "the codes of the propagation vector", .fields = vector_code_fields, .header = "", .headed = 0};
const Control_Line Chiral_Fraction{
    .name = "the chiral fraction", .fields = chiral_fields, .header = "! Chiral fraction + code", .headed = 0};

namespace {
// Unlike the pattern's and the tail's row lines, this list mixes lines that repeat with lines that
// occur once, such as the chiral fraction and the symmetry counts.
constexpr const Control_Line* all_lines[] = {&Further_Parameter_Line,   &Propagation_Vector_Line,
                                             &Propagation_Codes,        &Chiral_Fraction,
                                             &Shift_Condition_Line,     &Size_Condition_Line,
                                             &Symmetry_Count_Modulated, &Symmetry_Count_Basis,
                                             &Symmetry_Count,           &Symmetry_Operator,
                                             &Shift_Matrix,             &Magnetic_Matrix,
                                             &Special_Reflection_Line,  &Special_Reflection_Tof};
}  // namespace

std::span<const Control_Line* const> All_Lines() { return all_lines; }

}  // namespace phase_lines

// ---------------------------------------------------------------------------
// The profile lines of a phase.

namespace profile_lines {

namespace {

using H = Phase_Record;

// A place of a values line and its codes line (or of a value followed by
// its code): its word, the edit descriptors of its value and its code, its
// listing name and the editor's heading (empty: the word).
constexpr Line_Field place(std::string_view word, S s, std::string_view format, std::string_view code_format,
                           std::string_view listing, std::string_view editor = {}) {
  // Same shape as the helper for pattern places, but for a place of the phase and with the listing
  // name given outright. The code word stays at its default, since most of these codes stand on
  // the line below, where no word is used for them.
  Line_Field f{word, 'f', format, s};
  f.code_format = code_format;
  f.listing = listing;
  f.editor = editor;
  return f;
}
// The model integer after a line's places.
constexpr Line_Field model_integer(std::string_view word, int H::*member, std::string_view format) {
  // An integer of the phase record that ends a line of places. It has no code and is not a place,
  // so Place_Count stops in front of it.
  return {word, 'i', format, member};
}
// A place whose code follows its value, under the code word "code".
constexpr Line_Field beside(Line_Field f) {
  f.code_word = "code";
  return f;
}

// A copy of a line's fields under other listing names or other editor's
// headings ("" keeps the field's own).
template <std::size_t N>
constexpr std::array<Line_Field, N> with(const std::array<Line_Field, N>& fields,
                                         const std::array<std::string_view, N>& listings,
                                         const std::array<std::string_view, N>& editors = {}) {
  // Works on a copy, so the original line keeps its names. The arrays may be given shorter than
  // the line: the missing elements are empty and leave their fields alone. `{"", "EtaPV"}` thus
  // renames the second field of the scale line only.
  std::array<Line_Field, N> out = fields;
  for (std::size_t k = 0; k < N; ++k) {
    // The name "-" is not empty, so it does replace a listing; it marks a place that Listed_Name
    // reports without a name.
    if (!listings[k].empty()) out[k].listing = listings[k];
    if (!editors[k].empty()) out[k].editor = editors[k];
  }
  return out;
}

// The base form gives Shape1 no listing name, as its meaning depends on the peak shape. The copies
// further down supply the name for the shapes that have one.
constexpr std::array<Line_Field, 7> scale_cw{
    place("Scale", S::Scale, "G12.5", "F12.5", "Scale"),
    place("Shape1", S::Shape1, "F10.5", "F10.3", "-", "Eta_0"),
    place("Bov", S::Bov, "F10.5", "F10.3", "Bover", "Overall B-factor"),
    place("Str1", S::Str1, "F10.5", "F10.3", "Strain1"),
    place("Str2", S::Str2, "F10.5", "F10.3", "Strain2"),
    place("Str3", S::Str3, "F10.5", "F10.3", "Strain3"),
    model_integer("Strain-Model", &H::Strain_Model, "I8")};
// The second place is Extinc instead of Shape1, and the strain terms and the model integer are the
// same members as in the constant-wavelength line.
constexpr std::array<Line_Field, 7> scale_tof{
    place("Scale", S::Scale, "G12.5", "F12.5", "Scale"),
    place("Extinc", S::Extinc, "F9.4", "F9.2", "ExtTOF"),
    place("Bov", S::Bov, "F9.4", "F9.2", "Bover"),
    place("Str1", S::Str1, "F9.4", "F9.2", "Strain1"),
    place("Str2", S::Str2, "F9.4", "F9.2", "Strain2"),
    place("Str3", S::Str3, "F9.4", "F9.2", "Strain3"),
    model_integer("Strain-Model", &H::Strain_Model, "I8")};
// Seven places and the size model. The first five are listed under names that change with the kind
// of pattern, while GauSiz and LorSiz keep theirs in each copy.
constexpr std::array<Line_Field, 8> width_cw{
    place("U", S::U, "F11.6", "F11.3", "U-Cagl"),         place("V", S::V, "F11.6", "F11.3", "V-Cagl"),
    place("W", S::W, "F11.6", "F11.3", "W-Cagl"),         place("X", S::X, "F11.6", "F11.3", "X-tan"),
    place("Y", S::Y, "F11.6", "F11.3", "Y-cos"),          place("GauSiz", S::GauSiz, "F11.6", "F11.3", "G-Size", "IG"),
    place("LorSiz", S::LorSiz, "F11.6", "F11.3", "L-Size", "SZ"), model_integer("Size-Model", &H::Size_Model, "I5")};
// The time-of-flight counterpart of the width line, of the same length and ending in the same
// model integer.
constexpr std::array<Line_Field, 8> sigma_tof{
    place("Sig-2", S::Sig2, "F11.3", "F11.2", "Sig-2", "Sig_2"), place("Sig-1", S::Sig1, "F11.3", "F11.2", "Sig-1", "Sig_1"),
    place("Sig-0", S::Sig0, "F11.3", "F11.2", "Sig-0", "Sig_0"), place("Xt", S::Xt, "F11.3", "F11.2", "XTOF"),
    place("Yt", S::Yt, "F11.3", "F11.2", "YTOF"),                place("Z1", S::Z1, "F11.3", "F11.2", "Z1"),
    place("Z0", S::Z0, "F11.3", "F11.2", "Z0"),                  model_integer("Size-Model", &H::Size_Model, "I4")};
// The right-hand widths of a split profile. Time-of-flight patterns have the gamma line in its
// position, also with five places.
constexpr std::array<Line_Field, 5> right_widths{
    place("Ur", S::Ur, "F11.6", "F11.2", "U-Rght", "U_r"), place("Vr", S::Vr, "F11.6", "F11.2", "V-Rght", "V_r"),
    place("Wr", S::Wr, "F11.6", "F11.2", "W-Rght", "W_r"), place("Etar0", S::Etar0, "F11.6", "F11.2", "EtaRght0", "Eta_0r"),
    place("Xr", S::Xr, "F11.6", "F11.2", "X-Rght", "X_r ")};
constexpr std::array<Line_Field, 5> gamma_tof{
    place("Gam-2", S::Gam2, "F10.3", "F10.2", "Gam-2", "Gam_2"), place("Gam-1", S::Gam1, "F10.3", "F10.2", "Gam-1", "Gam_1"),
    place("Gam-0", S::Gam0, "F10.3", "F10.2", "Gam-0", "Gam_0"), place("LStr", S::LStr, "F10.3", "F10.2", "LStr"),
    place("LSiz", S::LSiz, "F10.3", "F10.2", "LSiz")};
// The six cell places bear the letters A to F in the slots and listings, while the line uses the
// names of the cell constants: Cell_D is alpha.
constexpr std::array<Line_Field, 6> cell{
    place("a", S::Cell_A, "F11.6", "F11.5", "Cell_A"),     place("b", S::Cell_B, "F11.6", "F11.5", "Cell_B"),
    place("c", S::Cell_C, "F11.6", "F11.5", "Cell_C"),     place("alpha", S::Cell_D, "F11.6", "F11.5", "Cell_D"),
    place("beta", S::Cell_E, "F11.6", "F11.5", "Cell_E"), place("gamma", S::Cell_F, "F11.6", "F11.5", "Cell_F")};
// The preferred orientation heads the page's orientation grid as G1 and G2.
constexpr std::array<Line_Field, 8> orientation_asymmetry_axial{
    place("Pref1", S::Pref1, "F9.5", "F9.2", "Or1", "G1"), place("Pref2", S::Pref2, "F9.5", "F9.2", "Or2", "G2"),
    place("Asy1", S::Asy1, "F9.5", "F9.2", "Asym1"),       place("Asy2", S::Asy2, "F9.5", "F9.2", "Asym2"),
    place("Asy3", S::Asy3, "F9.5", "F9.2", "Asym3"),       place("Asy4", S::Asy4, "F9.5", "F9.2", "Asym4"),
    place("S_L", S::S_L, "F9.5", "F9.2", "SL_asym"),       place("D_L", S::D_L, "F9.5", "F9.2", "DL_asym")};
// The first six fields of the axial form, repeated with other listing details and without S_L and
// D_L.
constexpr std::array<Line_Field, 6> orientation_asymmetry{
    place("Pref1", S::Pref1, "F9.5", "F9.2", "Or1", "G1"),    place("Pref2", S::Pref2, "F9.5", "F9.2", "Or2", "G2"),
    place("Asy1", S::Asy1, "F9.5", "F9.2", "Asym1", "Asym1"), place("Asy2", S::Asy2, "F9.5", "F9.2", "Asym2", "Asym2"),
    place("Asy3", S::Asy3, "F9.5", "F9.2", "Asym3", "Asym3"), place("Asy4", S::Asy4, "F9.5", "F9.2", "Asym4", "Asym4")};
// Orientation and pulse shape share this line; alpha and beta alternate, so beta1 is the last
// element, index 5.
constexpr std::array<Line_Field, 6> orientation_shape_tof{
    place("Pref1", S::Pref1, "F12.6", "F12.2", "Or1", "G1"),     place("Pref2", S::Pref2, "F12.6", "F12.2", "Or2", "G2"),
    place("alph0", S::Alph0, "F12.6", "F12.2", "Alpha0", "Alph0"), place("beta0", S::Beta0, "F12.6", "F12.2", "Beta0", "Beta0"),
    place("alph1", S::Alph1, "F12.6", "F12.2", "Alpha1", "Alph1"), place("beta1", S::Beta1, "F12.6", "F12.2", "Beta1", "Beta1")};
// Kept separate from the preceding line as it describes the thermal part, with listing names that
// end in "t".
constexpr std::array<Line_Field, 4> thermal_shape_tof{
    place("alph0t", S::Alph0t, "F12.6", "F12.2", "Alph0t", "Alph0T"),
    place("beta0t", S::Beta0t, "F12.6", "F12.2", "Beta0t", "Beta0T"),
    place("alph1t", S::Alph1t, "F12.6", "F12.2", "Alph1t", "Alph1T"),
    place("beta1t", S::Beta1t, "F12.6", "F12.2", "Beta1t", "Beta1T")};
// Value and code have the same width here, so the two lines of the file align column by column.
constexpr std::array<Line_Field, 3> phase_shifts{place("Zero_ph", S::Zero_ph, "F14.6", "F14.6", "phZero"),
                                                 place("SyCos_ph", S::SyCos_ph, "F14.6", "F14.6", "phSyCos"),
                                                 place("SySin_ph", S::SySin_ph, "F14.6", "F14.6", "phSySin")};
// Extra widths for the second wavelength, three places under a title of their own.
constexpr std::array<Line_Field, 3> lambda2_widths{place("U2", S::U2, "F11.6", "F11.6", "U-Lam2"),
                                                   place("V2", S::V2, "F11.6", "F11.6", "V-Lam2"),
                                                   place("W2", S::W2, "F11.6", "F11.6", "W-Lam2")};
// Two places with their codes beside them: the line reads "Shp1 code Shp2 code". Their meaning
// depends on the profile, which is why copies with other names follow.
constexpr std::array<Line_Field, 2> shape{beside(place("Shp1", S::Shp1, "F10.5", "F8.2", "Shp1")),
                                          beside(place("Shp2", S::Shp2, "F10.5", "F8.2", "Shp2"))};
// Three shift places and the model ModS, whose value later selects the sets of Shift_Coefficients.
constexpr std::array<Line_Field, 4> shift{
    place("Shift1", S::Shift1, "F10.5", "F10.2", "Shift1"), place("Shift2", S::Shift2, "F10.5", "F10.2", "Shift2"),
    place("Shift3", S::Shift3, "F10.5", "F10.2", "Shift3"), model_integer("ModS", &H::ModS, "I8")};
// A single value with its code. The word is simply "value", so the listing and the heading both
// have to be given.
constexpr std::array<Line_Field, 1> lorentzian_strain{beside(place("value", S::LorStr, "F14.5", "F14.5", "LorStr", "XI"))};

// Integrated intensities.
constexpr std::array<Line_Field, 6> scales{
    place("Sc1", Scale_Place(0), "G12.4", "F12.2", "Scale1"), place("Sc2", Scale_Place(1), "G12.4", "F12.2", "Scale2"),
    place("Sc3", Scale_Place(2), "G12.4", "F12.2", "Scale3"), place("Sc4", Scale_Place(3), "G12.4", "F12.2", "Scale4"),
    place("Sc5", Scale_Place(4), "G12.4", "F12.2", "Scale5"), place("Sc6", Scale_Place(5), "G12.4", "F12.2", "Scale6")};
// Named by the runs of the scale factors (`place_runs::Scales_Last`).
constexpr std::array<Line_Field, 6> scales_last{
    place("Sc19", Scale_Place(18), "G12.4", "F12.2", "-"), place("Sc20", Scale_Place(19), "G12.4", "F12.2", "-"),
    place("Sc21", Scale_Place(20), "G12.4", "F12.2", "-"), place("Sc22", Scale_Place(21), "G12.4", "F12.2", "-"),
    place("Sc23", Scale_Place(22), "G12.4", "F12.2", "-"), place("Sc24", Scale_Place(23), "G12.4", "F12.2", "-")};
// The parameters after the first are reached by their distance from Ext1, so the seven must remain
// consecutive places.
constexpr std::array<Line_Field, 8> extinction{
    place("Ext1", S::Ext1, "G11.4", "F11.2", "Ext1"),     place("Ext2", S::Ext1 + 1, "G11.4", "F11.2", "Ext2"),
    place("Ext3", S::Ext1 + 2, "G11.4", "F11.2", "Ext3"), place("Ext4", S::Ext1 + 3, "G11.4", "F11.2", "Ext4"),
    place("Ext5", S::Ext1 + 4, "G11.4", "F11.2", "Ext5"), place("Ext6", S::Ext1 + 5, "G11.4", "F11.2", "Ext6"),
    place("Ext7", S::Ext1 + 6, "G11.4", "F11.2", "Ext7"), model_integer("Ext-Model", &H::Ext_Model, "I4")};
// x-Lambda/2 and the places not yet used after it (the last one the chiral
// fraction's).
constexpr std::array<Line_Field, 5> x_lambda2{
    place("x-Lambda/2", S::X_Lambda2, "F12.5", "F12.2", "x-Lamb1_2"),
    place("Unused2", S::X_Lambda2 + 1, "F12.5", "F12.2", "-"),
    place("Unused3", S::X_Lambda2 + 2, "F12.5", "F12.2", "-"),
    place("Unused4", S::X_Lambda2 + 3, "F12.5", "F12.2", "-"),
    place("Chir_frac", S::X_Lambda2 + 4, "F12.5", "F12.2", "Chir_frac")};

// The copies.
constexpr auto scale_pseudo_voigt = with(scale_cw, {"", "EtaPV"});
// Renames both for the listing and for the editor, where the pseudo-Voigt copy changes the listing
// alone.
constexpr auto scale_pearson = with(scale_cw, {"", "MPears"}, {"", "m_0"});
// The listing names are left as they were, so Shape1 is still listed without a name; only the
// editor's heading changes.
constexpr auto scale_split = with(scale_cw, {}, {"", "Eta_0l"});
// The editor's names stop after the fourth field, so Y keeps its word as heading although its
// listing name becomes "Y-left".
constexpr auto width_split = with(width_cw, {"U-left", "V-left", "W-left", "X-left", "Y-left"},
                                  {"Ul", "Vl", "Wl", "X_l"});
constexpr auto width_energy = with(width_cw, {"U-Energy", "V-Energy", "W-Energy", "X-Energy", "Y-Energy"});
// Takes the listing names away from U to Y and leaves those of the two size places, for patterns
// whose widths have no name of their own.
constexpr auto width_unnamed = with(width_cw, {"-", "-", "-", "-", "-"});
constexpr auto orientation_shape_moderator = [] {
  // Changes the word and the heading of beta1 to kappa but keeps the listing name "Beta1", so a
  // dump calls this place the same for both pulse shapes. It is a lambda because the elements of a
  // constant cannot be assigned to directly.
  auto f = orientation_shape_tof;
  f[5].word = "Kappa";
  f[5].editor = "kappa";
  return f;
}();
// The shape pair holds S_L and D_L for axial divergence, under the same listing names that the
// axial orientation line uses for its own two places.
constexpr auto shape_axial = with(shape, {"SL_asym", "DL_asym"});
constexpr auto shape_tof = with(shape, {"TOF_Abs1", "TOF_Abs2"}, {"Abs1", "Abs2"});
// With domains the first scale remains the scale and the next five are listed as domain fractions;
// the places do not change.
constexpr auto scales_domains = with(scales, {"Scale", "Dom_x1", "Dom_x2", "Dom_x3", "Dom_x4", "Dom_x5"});
// Only the first of the five places is renamed, which leaves the unused ones without a name.
constexpr auto x_lambda2_tof = with(x_lambda2, {"Beta0"});

// The copies of the scale line are written under this same text, so the file does not show which
// names the listing uses.
constexpr std::string_view scale_cw_header =
    "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model";
constexpr std::string_view width_cw_header =
    "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model";
constexpr std::string_view orientation_tof_header =
    "!      Pref1      Pref2        alph0       beta0       alph1       beta1";
constexpr std::string_view shape_header = "!Additional shape parameters";
constexpr std::string_view scales_header = "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6";
constexpr std::string_view x_lambda2_header = "! x-Lambda/2  +          Not yet used parameters";

// A line of places: a values line and a codes line under its header, the
// places required (-1: every field).
constexpr Control_Line places_line(std::string_view name, std::span<const Line_Field> fields,
                                   std::string_view header, int required = -1) {
  // Sets `codes_below`, which distinguishes these lines from the shape and Lorentzian lines, whose
  // codes stand beside the values. Those must not be built with this helper, or their codes would
  // be expected on a line of their own.
  Control_Line line{name, fields, header, required};
  line.codes_below = true;
  return line;
}
// Written under a heading of the block's own, which names none of its fields.
constexpr Control_Line headed_apart(Control_Line line) {
  // Takes and returns the line by value, so it can wrap either a line made by `places_line` or one
  // given in braces.
  line.headed = 0;
  return line;
}

// The x-Lambda/2 line: its header names its first place only; its five
// values are counted as every other line's.
constexpr Control_Line x_lambda2_line(std::span<const Line_Field> fields) {
  // The single word the header offers is reflected in `headed` 1, while the required number stays
  // at -1: all five values have to be present.
  Control_Line line = places_line("the x-Lambda/2 line", fields, x_lambda2_header);
  line.headed = 1;
  return line;
}

}  // namespace

// The lines that end in a model integer are counted with it: a model left
// out would read the lines of its coefficients as the lines after them.
const Control_Line Scale_CW = places_line("the scale line", scale_cw, scale_cw_header);
// Ends in the strain model as the constant-wavelength line does. Its header is spaced for fields
// of nine columns after the scale.
const Control_Line Scale_TOF = places_line(
    "the scale line", scale_tof, "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model");
const Control_Line Width_CW = places_line("the width line", width_cw, width_cw_header);
const Control_Line Sigma_TOF = places_line(
    "the sigma line", sigma_tof,
    "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model");
const Control_Line Right_Widths = places_line("the right-side widths", right_widths,
                                              "!       Ur        Vr         Wr        Etar0       Xr   ");
const Control_Line Gamma_TOF =
    places_line("the gamma line", gamma_tof, "!    Gam-2     Gam-1     Gam-0     LStr       LSiz  ");
const Control_Line Cell = places_line(
    "the cell", cell, "!     a          b         c        alpha      beta       gamma      #Cell Info");
const Control_Line Orientation_Asymmetry_Axial = places_line(
    "the orientation and asymmetry line", orientation_asymmetry_axial,
    "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
const Control_Line Orientation_Asymmetry = places_line("the orientation and asymmetry line", orientation_asymmetry,
                                                       "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
const Control_Line Orientation_Shape_TOF =
    places_line("the orientation and shape line", orientation_shape_tof, orientation_tof_header);
const Control_Line Thermal_Shape_TOF = places_line("the thermal shape line", thermal_shape_tof,
                                                   "!     alph0t      beta0t      alph1t      beta1t");
const Control_Line Phase_Shifts =
    places_line("the phase shifts", phase_shifts, "!      Zero_ph      SyCos_ph      SySin_ph ");
// The title names U, V and W but not the words U2, V2 and W2 of the fields, hence the wrapper.
const Control_Line Lambda2_Widths = headed_apart(
    places_line("the lambda(2) widths", lambda2_widths, "!Additional U,V,W parameters for Lambda2"));
// The codes stand beside the values, so the format is "(F10.5,F8.2,F10.5,F8.2)" in one record.
const Control_Line Shape = headed_apart({"the additional shape line", shape, shape_header});
const Control_Line Shift = places_line("the shift line", shift, "!   Shift1    Shift2    Shift3    ModS");
const Control_Line Lorentzian_Strain =
    headed_apart({"the Lorentzian strain", lorentzian_strain, "!  Lorentzian strain coeff.+ code "});

const Control_Line Scales = places_line("the scale factors", scales, scales_header);
// Fields for the scale factors 19 to 24. Their listing is "-", because their names are produced by
// a run and not by the line.
const Control_Line Scales_Last = places_line(
    "the scale factors", scales_last, "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  ");
const Control_Line Extinction = places_line(
    "the extinction parameters", extinction,
    "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model");
const Control_Line X_Lambda2 = x_lambda2_line(x_lambda2);

// This and the following copies describe the same columns as the line they derive from; they are
// chosen to name a place and differ in listing names or headings.
const Control_Line Scale_Pseudo_Voigt = places_line("the scale line", scale_pseudo_voigt, scale_cw_header);
const Control_Line Scale_Pearson = places_line("the scale line", scale_pearson, scale_cw_header);
const Control_Line Scale_Split = places_line("the scale line", scale_split, scale_cw_header);
const Control_Line Width_Split = places_line(
    "the width line", width_split,
    "!       Ul        Vl         Wl          Xl         Y        GauSiz    LorSiz Size-Model");
// Keeps the ordinary header, unlike the split form, whose header has its own words for the
// left-hand side.
const Control_Line Width_Energy = places_line("the width line", width_energy, width_cw_header);
const Control_Line Width_Unnamed = places_line("the width line", width_unnamed, width_cw_header);
const Control_Line Orientation_Shape_Moderator =
    places_line("the orientation and shape line", orientation_shape_moderator,
                "!      Pref1      Pref2        alph0       beta0       alph1       Kappa");
// The title says what the two values mean for this profile, so here the copy also changes the text
// written to the file.
const Control_Line Shape_Axial =
    headed_apart({"the additional shape line", shape_axial, "!Additional asymmetry parameters (S_L, D_L)"});
const Control_Line Shape_TOF = headed_apart({"the additional shape line", shape_tof, "!Absorption correction parameters"});
const Control_Line Scales_Domains = places_line("the scale factors", scales_domains, scales_header);
const Control_Line X_Lambda2_TOF = x_lambda2_line(x_lambda2_tof);

namespace {

// Holds the base lines and leaves out the renamed copies, which would present the same members
// twice. All_Phase_Name_Lines is the list to use when the different names matter.
const Control_Line* const all_lines[] = {
    &Scale_CW,      &Scale_TOF,        &Width_CW,        &Sigma_TOF,          &Right_Widths,
    &Gamma_TOF,     &Cell,             &Orientation_Asymmetry_Axial,          &Orientation_Asymmetry,
    &Orientation_Shape_TOF,            &Thermal_Shape_TOF, &Phase_Shifts,     &Lambda2_Widths,
    &Shape,         &Shift,            &Lorentzian_Strain, &Scales,           &Scales_Last,
    &Extinction,    &X_Lambda2};

}  // namespace

std::span<const Control_Line* const> All_Lines() { return all_lines; }

}  // namespace profile_lines

// Returns the place of the k-th field. For an index past the end, or for a field such as
// Strain-Model that is not a place, it returns a default Phase_Slot, which cannot be told from a
// real place of that value. Callers therefore keep `k` below Place_Count.
Phase_Slot Line_Place(const Control_Line& line, std::size_t k) {
  return k < line.fields.size() && std::holds_alternative<Phase_Slot>(line.fields[k].member)
             ? std::get<Phase_Slot>(line.fields[k].member)
             : Phase_Slot{};
}

// Counts the places at the start of the line and stops at the first field of another kind. The
// scale line has seven fields and six places. Fields whose place depends on a row are of another
// type and do not count, so the further-parameter line gives 0.
std::size_t Place_Count(const Control_Line& line) {
  std::size_t n = 0;
  while (n < line.fields.size() && std::holds_alternative<Phase_Slot>(line.fields[n].member)) ++n;
  return n;
}

// Since the places come first on a line, an index into this list is also the index of the field,
// and it can be passed on to Place_Heading or Listed_Name.
std::vector<Phase_Slot> Line_Places(const Control_Line& line) {
  std::vector<Phase_Slot> out;
  for (std::size_t k = 0; k < Place_Count(line); ++k) out.push_back(Line_Place(line, k));
  return out;
}

// Gives the editor's heading of a field, whether it is a place or not, and an empty view for an
// index past the end.
std::string_view Place_Heading(const Control_Line& line, std::size_t k) {
  return k < line.fields.size() ? line.fields[k].heading() : std::string_view{};
}

}  // namespace engine::model

// ---------------------------------------------------------------------------
// The listing names of a phase's places and of an atom's columns.

namespace engine::model {

namespace {

// Patterns are of three named kinds, and tests for one do not imply another: what is not time of
// flight may be 2theta, energy or something else. The functions below end in a branch for such a
// rest.
bool is_tof(const Phase_Naming& k) { return k.uni == uni::Time_Of_Flight; }
bool is_cw(const Phase_Naming& k) { return k.uni == uni::Two_Theta; }

// The lines that name the peak shape, the widths and the shape line's pair.
const Control_Line* scale_line(const Phase_Naming& k) {
  namespace l = profile_lines;
  // Time of flight is tested first and without regard to the profile number, so the comparisons
  // with `npr` below never see such a pattern.
  if (is_tof(k)) return &l::Scale_TOF;
  // An energy-dispersive pattern names Shape1 as the mixing of its
  // pseudo-Voigt (with X its slope in energy).
  if (k.uni == uni::Energy || (is_cw(k) && (k.npr == npr::Pseudo_Voigt || k.npr == npr::Axial_Pseudo_Voigt)))
    return &l::Scale_Pseudo_Voigt;
  // The profile numbers are compared only for 2theta patterns; with another abscissa the same
  // number does not select these names.
  if (is_cw(k) && k.npr == npr::Pearson_VII) return &l::Scale_Pearson;
  if (is_cw(k) && k.npr == npr::Split_Pseudo_Voigt) return &l::Scale_Split;
  // The base line, on which Shape1 has no listing name, serves the remaining profiles.
  return &l::Scale_CW;
}
// Chooses the names of the widths. The profile number matters for 2theta alone, where a split
// profile names its left-hand side; the right-hand widths come from a line of their own.
const Control_Line* width_line(const Phase_Naming& k) {
  namespace l = profile_lines;
  if (is_tof(k)) return &l::Sigma_TOF;
  if (k.uni == uni::Energy) return &l::Width_Energy;
  // Reached by patterns that are none of the three named kinds; their five widths are listed
  // without names.
  if (!is_cw(k)) return &l::Width_Unnamed;
  return k.npr == npr::Split_Pseudo_Voigt ? &l::Width_Split : &l::Width_CW;
}
// Chooses the names for the pair of shape places: absorption for time of flight, the axial
// parameters for the two profiles that use them, and otherwise the plain Shp1 and Shp2. Apart from
// time of flight the abscissa is not asked for.
const Control_Line* shape_line(const Phase_Naming& k) {
  namespace l = profile_lines;
  if (is_tof(k)) return &l::Shape_TOF;
  return k.npr == npr::Axial_Pseudo_Voigt || k.npr == npr::TCH_Pseudo_Voigt ? &l::Shape_Axial : &l::Shape;
}
// The orientation line of a kind of profile: time of flight names its
// pulse shape there (the moderator pulse its kappa).
const Control_Line* orientation_line(const Phase_Naming& k) {
  namespace l = profile_lines;
  // The split between asymmetry and pulse shape depends on the abscissa; the profile number is
  // consulted for time of flight only.
  if (!is_tof(k)) return &l::Orientation_Asymmetry;
  return k.npr == npr::TOF_Moderator ? &l::Orientation_Shape_Moderator : &l::Orientation_Shape_TOF;
}

}  // namespace

// Lists the lines that name the places of a phase for one kind of pattern. The order is
// significant: several lines can hold the same place, and Phase_Place_Heading and Phase_Place_Name
// take the first line that has it. Moving a line can change the name of a place that it shares.
std::vector<const Control_Line*> Phase_Listing_Lines(const Phase_Naming& k) {
  namespace l = profile_lines;
  const Control_Line* right = is_tof(k) ? &l::Gamma_TOF : &l::Right_Widths;
  // Integrated intensities use the places for scales, extinction and x-Lambda/2, so those lines
  // come first. They replace the scale, orientation, shift and Lorentzian-strain lines of a
  // profile; the widths remain, but near the end of the list.
  if (k.integrated)
    return {k.domains ? &l::Scales_Domains : &l::Scales, &l::Extinction, &l::Cell,
            is_tof(k) ? &l::X_Lambda2_TOF : &l::X_Lambda2, shape_line(k), &l::Lambda2_Widths,
            right, width_line(k), &l::Thermal_Shape_TOF, &l::Phase_Shifts};
  return {scale_line(k), width_line(k), right, &l::Cell, orientation_line(k), &l::Thermal_Shape_TOF,
          &l::Phase_Shifts, &l::Lambda2_Widths, shape_line(k), &l::Shift, &l::Lorentzian_Strain};
}

// Lists the runs of numbered places for the same kinds. A run names places by a stem and a number
// and thus reaches coefficients that stand on no line of Phase_Listing_Lines. The order matters
// here as well, as the first run holding a place names it.
std::vector<const Place_Run*> Phase_Listing_Runs(const Phase_Naming& k) {
  namespace r = place_runs;
  std::vector<const Place_Run*> runs;
  if (k.integrated) {
    // The scale factors before the places of the lines they share.
    runs = {k.domains ? &r::Domains : &r::Scales, k.domains ? &r::Domains_Last : &r::Scales_Last};
  } else {
    // The strain coefficients are a run only for profiles. Integrated intensities use the scale or
    // domain runs in its stead.
    runs = {&r::Strain};
  }
  runs.push_back(&r::Size);
  // The shift coefficients are named either as one run or as the separate D2 and D4 runs, never by
  // both, so a place has one name for a given model.
  if (k.d2_d4) {
    runs.push_back(&r::Shift_D2);
    runs.push_back(&r::Shift_D4);
  } else {
    runs.push_back(&r::Shift);
  }
  runs.push_back(&r::Axis_MD);
  runs.push_back(&r::Axis_Fraction);
  return runs;
}

// Gives the name under which a place is listed, or an empty view if it has none: for an index
// outside the places, which includes a model integer at the end of the line, and for the mark "-".
std::string_view Listed_Name(const Control_Line& line, std::size_t k) {
  if (k >= Place_Count(line) || line.fields[k].listing == "-") return {};
  return line.fields[k].name();
}

namespace {

// The run's place k (from 0) is the place.
bool run_holds(const Place_Run& run, Phase_Slot place, int& k) {
  // The distance in places from the start of the run. With a step of 2 and a count of 3 the
  // distances 0, 2 and 4 belong to the run and give k = 0, 1 and 2; 3 fails on the remainder and 6
  // on the count.
  const int d = Slot_Number(place) - Slot_Number(run.first);
  // The test for a negative distance has to be made on its own: -2 is divisible by 2 and its
  // quotient lies below the count, so the other two tests would accept it. `k` is left unchanged
  // when the place is refused.
  if (d < 0 || d % run.step != 0 || d / run.step >= run.count) return false;
  k = d / run.step;
  return true;
}

}  // namespace

// Searches the lines in listing order and returns the heading of the first field that has the
// place. Runs are not searched, so a coefficient that stands on no line gives an empty view.
std::string_view Phase_Place_Heading(const Phase_Naming& kind, Phase_Slot place) {
  for (const Control_Line* line : Phase_Listing_Lines(kind))
    for (std::size_t i = 0; i < Place_Count(*line); ++i)
      if (Line_Place(*line, i) == place) return Place_Heading(*line, i);
  return {};
}

// Finds the listed name of a place in three passes: the scale runs for integrated intensities,
// then the lines, then the runs. An empty string means that the place has no name for this kind of
// pattern.
std::string Phase_Place_Name(const Phase_Naming& kind, Phase_Slot place) {
  const std::vector<const Control_Line*> lines = Phase_Listing_Lines(kind);
  const std::vector<const Place_Run*> runs = Phase_Listing_Runs(kind);
  // The scale runs of integrated intensities come before the lines.
  int k = 0;
  // The runs are recognised by their stem and not by address, so a second run with the same stem
  // takes part too. The number is that of the run's first member plus the position: a run numbered
  // from 19 gives 21 at k = 2. Without this pass a line sharing the place would name it first.
  if (kind.integrated)
    for (const Place_Run* run : runs)
      if (run->stem == place_runs::Scales.stem || run->stem == place_runs::Domains.stem)
        if (run_holds(*run, place, k)) return std::string(run->stem) + std::to_string(run->number + k);
  // The first line holding the place settles the matter, even when its listing is "-": the empty
  // name is returned and the runs below are not asked. A place that a run should name must
  // therefore not stand on a listed line under "-".
  for (const Control_Line* line : lines)
    for (std::size_t i = 0; i < Place_Count(*line); ++i)
      if (Line_Place(*line, i) == place) return std::string(Listed_Name(*line, i));
  // Here the whole list is searched, the scale runs again among them; for integrated intensities
  // those have already been refused above.
  for (const Place_Run* run : runs)
    if (run_holds(*run, place, k)) return std::string(run->stem) + std::to_string(run->number + k);
  return {};
}

std::span<const Control_Line* const> All_Phase_Name_Lines() {
  namespace l = profile_lines;
  // The different naming lines over all kinds of pattern. Lines that would add no listing name are
  // absent: the split scale line changes a heading only, the moderator line keeps the names of the
  // ordinary pulse line, and the unnamed widths take names away. A new copy with its own listing
  // names belongs here.
  static const Control_Line* const lines[] = {
      &l::Scale_CW,       &l::Scale_Pseudo_Voigt, &l::Scale_Pearson,  &l::Scale_TOF,     &l::Width_CW,
      &l::Width_Split,    &l::Width_Energy,       &l::Sigma_TOF,      &l::Right_Widths,  &l::Gamma_TOF,
      &l::Cell,           &l::Orientation_Asymmetry, &l::Orientation_Shape_TOF, &l::Thermal_Shape_TOF,
      &l::Phase_Shifts,   &l::Lambda2_Widths,     &l::Shape,          &l::Shape_Axial,   &l::Shape_TOF,
      &l::Shift,          &l::Lorentzian_Strain,  &l::Scales,         &l::Scales_Domains, &l::Extinction,
      &l::X_Lambda2,      &l::X_Lambda2_TOF};
  return lines;
}

std::span<const Place_Run* const> All_Phase_Name_Runs() {
  namespace r = place_runs;
  // Contains the alternatives side by side, Shift with its D2 and D4 forms and Scales with
  // Domains, so one place may appear under several names. For the name in a given model use
  // Phase_Place_Name.
  static constexpr const Place_Run* runs[] = {&r::Strain,  &r::Size,          &r::Shift_D2, &r::Shift_D4,
                                              &r::Shift,   &r::Axis_MD,       &r::Axis_Fraction, &r::Scales,
                                              &r::Scales_Last, &r::Domains,   &r::Domains_Last};
  return runs;
}

// Lists the column forms that name an atom's columns, the special ones first and the general ones
// last, because the first form with the column gives its name. The conditions are independent, so
// several special forms can be present: basis functions with a Cartesian moment, for example,
// where the basis names win.
std::vector<const Atom_Form*> Atom_Listing_Forms(int isy, int hel, int jbt) {
  namespace f = atom_forms;
  std::vector<const Atom_Form*> forms;
  if (isy == isy::Basis_Functions) forms.push_back(&f::Basis);
  if (hel == 2) forms.push_back(&f::Helix);
  // The four moment types fall into two pairs, the Cartesian form for one and the spherical form
  // for the other. Since the spherical form is also among the general ones, it can occur twice in
  // the list, which does no harm to a first-match search.
  if (jbt == jbt::Nuclear_Magnetic || jbt == jbt::Magnetic) forms.push_back(&f::Cartesian);
  if (jbt == jbt::Nuclear_Magnetic_Spherical || jbt == jbt::Magnetic_Spherical) forms.push_back(&f::Spherical);
  if (jbt == jbt::Cone) forms.push_back(&f::Cone);
  // The rigid body is tested by magnitude, so either sign of `jbt` selects it.
  if (std::abs(jbt) == jbt::Rigid_Body) forms.push_back(&f::Rigid_Body);
  // The other columns 6 to 12 are named as those of a rigid body (6: as the
  // spherical moment).
  forms.insert(forms.end(), {&f::Nuclear, &f::Rigid_Body, &f::Spherical});
  return forms;
}

std::span<const Atom_Form* const> All_Atom_Forms() {
  namespace f = atom_forms;
  // Each form once and in no order of preference; the choice for a given atom is made by
  // Atom_Listing_Forms.
  static constexpr const Atom_Form* forms[] = {&f::Basis,      &f::Nuclear, &f::Cartesian, &f::Spherical,
                                               &f::Rigid_Body, &f::Helix,   &f::Cone};
  return forms;
}

// Gives the stem of the listing name for an atom column, from the first form that contains it, or
// an empty view if none does. It is a stem because the caller still has to add what tells one
// atom, or one form-factor column, from another.
std::string_view Atom_Column_Stem(int isy, int hel, int jbt, Atom_Column column) {
  // The form-factor columns and whatever follows them share one stem, so they are looked up as the
  // first of them. The number within the group is lost here, and a caller that needs it must take
  // it from the original column.
  if (Slot_Number(column) >= Slot_Number(Atom_Column::FF)) column = Atom_Column::FF;
  for (const Atom_Form* form : Atom_Listing_Forms(isy, hel, jbt))
    for (const Line_Field& c : form->columns)
      if (Field_Column(c) == column) return c.listing;
  return {};
}

}  // namespace engine::model

// ---------------------------------------------------------------------------
// The atom lines.

namespace engine::model::atom_lines {

namespace {

using F = Line_Field;
namespace forms = atom_forms;
// References to the tables of the column forms, not copies; an index into them, such as N[5] for
// the first beta, depends on the order of the columns there.
constexpr const auto& N = forms::Nuclear_Columns;
constexpr const auto& Cart = forms::Cartesian_Columns;
constexpr const auto& Sph = forms::Spherical_Columns;

// A text field the atom's code reads (by the width letter `kind`) and writes.
constexpr F text(std::string_view word, char kind, std::string_view format) {
  // A text field has no member, so Store leaves it alone and the atom's code must take it.
  // `by_hand` marks that.
  F f;
  f.word = word;
  f.kind = kind;
  f.format = format;
  f.by_hand = true;
  return f;
}
// A count of the atom record, or one the atom's code stores (no member).
constexpr F count(std::string_view word, int Atom_Record::*member, std::string_view format,
                  std::string_view listing = {}) {
  // A null member pointer has to become an empty member and not be stored as it is: member_of
  // would otherwise treat it as a real int member and apply it to the atom.
  F f{.word = word, .kind = 'i', .format = format, .member = member != nullptr ? Line_Member{member} : Line_Member{}};
  f.listing = listing;
  f.by_hand = member == nullptr;
  return f;
}
// A column of a form written by `format`, its code by `code_format`.
constexpr F as(F column, std::string_view format, std::string_view code_format) {
  // Changes the two formats and keeps word, member and names, so one table of columns can serve
  // lines of different layout.
  column.format = format;
  column.code_format = code_format;
  return column;
}
// The moment column as the first place of the waves, seven columns a row
// from column 19 (Rx + 13); the waves are named as the form-factor
// parameters, by the number of their column from FF.
// The editor's atom page heads a wave's values by the parts of the
// displacement they hold, its real and imaginary components and its phase.
constexpr F wave(F column, std::string_view editor) {
  // Thirteen columns beyond the moment column, and seven further for each row: Rx is column 6, so
  // its wave values lie in the columns 19, 26 and 33 for the rows 0, 1 and 2.
  column.member = Atom_Place{Field_Column(column) + 13, 7};
  column.listing = N[11].listing;
  column.editor = editor;
  return as(column, "F10.5", "F10.2");
}

// The seven columns of a moment line, the first after `lead` blanks.
constexpr std::array<F, 7> moment(std::array<F, 7> c, bool lead) {
  // The array is taken by value, so the shared column tables are not altered. The blanks in front
  // apply to values and codes alike, which keeps the two lines aligned.
  for (std::size_t k = 0; k < 7; ++k) c[k] = as(c[k], k == 0 && lead ? "2X,F10.5" : "F10.5",
                                             k == 0 && lead ? "2X,F10.2" : "F10.2");
  return c;
}
// Picks the six beta columns, elements 5 to 10 of the nuclear columns. The first and the last have
// formats of their own because the three layouts differ just there, in the leading blanks and the
// final width.
constexpr std::array<F, 6> betas(std::string_view first, std::string_view first_code, std::string_view rest,
                                 std::string_view rest_code, std::string_view last, std::string_view last_code) {
  std::array<F, 6> c{};
  for (std::size_t k = 0; k < 6; ++k)
    c[k] = as(N[5 + k], k == 0 ? first : k == 5 ? last : rest, k == 0 ? first_code : k == 5 ? last_code : rest_code);
  return c;
}
// Seven form-factor columns on a line. They all carry the same listing stem and differ in their
// words; the code format is the same for both layouts.
constexpr std::array<F, 7> form_factor(std::string_view format) {
  constexpr std::string_view words[] = {"FF1", "FF2", "FF3", "FF4", "FF5", "FF6", "FF7"};
  std::array<F, 7> c{};
  for (std::size_t k = 0; k < 7; ++k) {
    c[k] = as(Atom_Column_Field(Atom_Column::FF + static_cast<int>(k), words[k], N[11].listing), format, "F10.2");
    // Replaces the fixed column by one that advances seven columns a row, so a second line of
    // parameters continues with the eighth.
    c[k].member = Atom_Place{Atom_Column::FF + static_cast<int>(k), 7};
  }
  return c;
}

// The codes begin after 13 blanks: label 6, blank, type 4 and two blanks. This puts the first code
// under X. If the text columns change, that number must change too.
constexpr F nuclear_atom[] = {text("Atom", '6', "A,1X"),   text("Typ", '4', "A,2X"),
                              as(N[0], "F9.5", "13X,F9.2"), as(N[1], "F9.5", "F9.2"),
                              as(N[2], "F9.5", "F9.2"),     as(N[3], "F9.5", "F9.2"),
                              as(N[4], "F10.5", "F10.2"),   count("In", &Atom_Record::In, "I4"),
                              count("Fin", &Atom_Record::Fin, "I4"), count("N_t", &Atom_Record::N_t, "I4"),
                              count("Spc", &Atom_Record::Spc, "I5")};
// The first line of |Jbt| 10 and 15, the last count by `last`.
constexpr std::array<F, 11> magnetic_atom(F last) {
  // Both magnetic first lines are the same but for the last count, so it is passed in. "N_type" is
  // stored in the member N_t and listed under that name.
  return {text("Atom", '4', "A,1X"),
          text("Typ", '4', "A,3X"),
          count("Mag", &Atom_Record::Mag, "I4,1X"),
          count("Vek", &Atom_Record::Vek, "I2,1X"),
          as(N[0], "F10.5", "22X,F10.2"),
          as(N[1], "F10.5", "F10.2"),
          as(N[2], "F10.5", "F10.2"),
          as(N[3], "F10.5", "F10.2"),
          as(N[4], "F10.5", "F10.2"),
          count("N_type", &Atom_Record::N_t, "I5", "N_t"),
          last};
}
constexpr auto jbt10_atom = magnetic_atom(count("Spc", &Atom_Record::Spc, "I5"));
// Nki takes the position that Spc has in the line above.
constexpr auto jbt15_atom = magnetic_atom(count("Nki", &Atom_Record::Nki, "I5"));

// The indent of four and the wider last column belong to the nuclear layout; the two others use
// ten columns throughout.
constexpr auto betas_nuclear = betas("4X,F9.5", "4X,F9.2", "F9.5", "F9.2", "F10.5", "F10.2");
constexpr auto betas_wide = betas("F10.5", "F10.2", "F10.5", "F10.2", "F10.5", "F10.2");
constexpr auto betas_magnetic = betas("2X,F10.5", "2X,F10.2", "F10.5", "F10.2", "F10.5", "F10.2");

// A column the line holds under the word "unused".
constexpr F unused_field(Atom_Column column) { return Atom_Column_Field(column, "unused", {}); }

constexpr auto moment_cartesian = moment(std::to_array(Cart), false);
constexpr auto moment_spherical = moment(std::to_array(Sph), false);
// Indented by two columns, as for the helix and basis forms below; the unindented pair above is
// laid out like the waves.
constexpr auto moment_cartesian_10 = moment(std::to_array(Cart), true);
constexpr auto moment_spherical_10 = moment(std::to_array(Sph), true);
// A helix has five parameters. The sixth column is held as "unused" so that the phase stays the
// seventh value of the line, as in the other moment forms.
constexpr auto moment_helix = moment({forms::Helix_Columns[0], forms::Helix_Columns[1], forms::Helix_Columns[2],
                                      forms::Helix_Columns[3], forms::Helix_Columns[4],
                                      unused_field(Atom_Column::Iz), Cart[6]},
                                     true);
// Six of the basis columns fit on the line, and the phase is again taken from the Cartesian table.
// The remaining basis columns are used in the four-row form.
constexpr auto moment_basis = moment({forms::Basis_Columns[0], forms::Basis_Columns[1], forms::Basis_Columns[2],
                                      forms::Basis_Columns[3], forms::Basis_Columns[4], forms::Basis_Columns[5],
                                      Cart[6]},
                                     true);

// Dep and Dvek have no member because the atom's code stores them itself. They have no codes
// either: nine values on the first line, seven codes below.
constexpr F wave_cartesian[] = {wave(Cart[0], "Dx"), wave(Cart[1], "Dy"),  wave(Cart[2], "Dz"),
                                wave(Cart[3], "Dxi"), wave(Cart[4], "Dyi"), wave(Cart[5], "Dzi"),
                                wave(Cart[6], "DPhas"), count("Dep", nullptr, "I5"), count("Dvek", nullptr, "I5")};
// The editor's headings are the same as for the Cartesian waves, although the columns come from
// the spherical table.
constexpr F wave_spherical[] = {wave(Sph[0], "Dx"), wave(Sph[1], "Dy"),  wave(Sph[2], "Dz"),
                                wave(Sph[3], "Dxi"), wave(Sph[4], "Dyi"), wave(Sph[5], "Dzi"),
                                wave(Sph[6], "DPhas"), count("Dep", nullptr, "I5"), count("Dvek", nullptr, "I5")};

// The nuclear form keeps one decimal less at the same width.
constexpr auto form_factor_nuclear = form_factor("F10.4");
constexpr auto form_factor_wide = form_factor("F10.5");

// The two value lines of a four-row atom: the label, the counts, the
// position and `trio`; then `rest` (Ix, Iy, Iz, beta11, beta22, beta33,
// MagPh of the phase's kind).
constexpr std::array<F, 12> four_row_first(F a, F b, F c) {
  // Common to the five kinds of four-row atom: the kinds differ in the last three columns, passed
  // as `a`, `b` and `c`. TR18 moves the line of codes 18 columns to the right before the first
  // code, in place of the text and the counts.
  return {text("Atom", '4', "A,1X"),
          text("Typ", '4', "A"),
          count("Mag", &Atom_Record::Mag, "I3,1X"),
          count("Vek", &Atom_Record::Vek, "I2,1X"),
          as(N[0], "F8.5", "TR18,F8.2"),
          as(N[1], "F8.5", "F8.2"),
          as(N[2], "F8.5", "F8.2"),
          as(N[3], "F8.5", "F8.2"),
          as(N[4], "F9.5", "F9.2"),
          as(a, "F8.3", "F8.2"),
          as(b, "F8.3", "F8.2"),
          as(c, "F8.3", "F8.2")};
}
// Seven columns, of which the first is moved two to the right on both lines and the last is wider.
// The edges are chosen by index, so the order of the array passed in is the order on the line.
constexpr std::array<F, 7> four_row_second(std::array<F, 7> c) {
  for (std::size_t k = 0; k < 7; ++k)
    c[k] = as(c[k], k == 0 ? "TR2,F8.3" : k == 6 ? "F9.5" : "F8.3", k == 0 ? "TR2,F8.2" : k == 6 ? "F9.2" : "F8.2");
  return c;
}
// The three remaining tables of columns, named briefly for the lists below.
constexpr const auto& Bas = forms::Basis_Columns;
constexpr const auto& Hel = forms::Helix_Columns;
constexpr const auto& Con = forms::Cone_Columns;
constexpr auto cartesian_first = four_row_first(Cart[0], Cart[1], Cart[2]);
// The second line takes three betas, beta11 to beta33, between the moment's imaginary parts and
// its phase; the mixed betas have no column in this form.
constexpr auto cartesian_second = four_row_second({Cart[3], Cart[4], Cart[5], N[5], N[6], N[7], Cart[6]});
constexpr auto spherical_first = four_row_first(Sph[0], Sph[1], Sph[2]);
constexpr auto spherical_second = four_row_second({Sph[3], Sph[4], Sph[5], N[5], N[6], N[7], Sph[6]});
constexpr auto helix_first = four_row_first(Hel[0], Hel[1], Hel[2]);
// The unused column keeps the betas in the positions they have for the other forms.
constexpr auto helix_second =
    four_row_second({Hel[3], Hel[4], unused_field(Atom_Column::Iz), N[5], N[6], N[7], Cart[6]});
constexpr auto basis_first = four_row_first(Bas[0], Bas[1], Bas[2]);
// Nine basis coefficients need the columns of the three betas as well, so an atom described in
// this way has no betas here.
constexpr auto basis_second = four_row_second({Bas[3], Bas[4], Bas[5], Bas[6], Bas[7], Bas[8], Cart[6]});
constexpr auto cone_first = four_row_first(Con[0], Con[1], Con[2]);
// The cone has two more parameters on this line; the other five columns are read and written
// without a meaning of their own. All five have the same word, so Field_Index cannot tell them
// apart.
constexpr auto cone_second = four_row_second(
    {Con[3], Con[4], unused_field(Atom_Column::Iz), unused_field(Atom_Column::Beta11),
     unused_field(Atom_Column::Beta22), unused_field(Atom_Column::Beta33), unused_field(Atom_Column::Mphas)});

// Names for the reader's messages, shorter than the words in the headers and shared by the three
// layouts.
constexpr std::string_view betas_names = "B11 B22 B33 B12 B13 B23";
constexpr std::string_view wave_spherical_header =
    "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  Dep  Dvek";
constexpr std::string_view wave_cartesian_header =
    "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  Dep  Dvek";

}  // namespace

// Eleven values and, on the line below, five codes: those of X, Y, Z, Biso and Occ. The text and
// the counts have none.
const Control_Line Nuclear_Atom{
    .name = "the atom line",
    .fields = nuclear_atom,
    .header = "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
    .codes_below = true};
// Their headers name N_t "N_type"; the reader's messages "N_t".
const Control_Line Magnetic_Atom{
    .name = "the atom line",
    .fields = jbt10_atom,
    .header = "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line "
              "below:Codes",
    .codes_below = true,
    .read_names = "Atom Typ Mag Vek X Y Z Biso Occ N_t Spc"};
const Control_Line Modulated_Atom{
    .name = "the atom line",
    .fields = jbt15_atom,
    .header = "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type Nki",
    .codes_below = true,
    .read_names = "Atom Typ Mag Vek X Y Z Biso Occ N_t Nki"};

const Control_Line Betas_Nuclear{
    .name = "the anisotropic betas",
    .fields = betas_nuclear,
    .header = "!    beta11   beta22   beta33   beta12   beta13   beta23  /Codes",
    .codes_below = true,
    .read_names = betas_names};
// For the layout without indent; the word order in the header follows the fields, with the mixed
// terms as 12, 13, 23.
const Control_Line Betas{
    .name = "the anisotropic betas",
    .fields = betas_wide,
    .header = "!      beta11   beta22   beta33   beta12   beta13   beta23  /Line below:Codes",
    .codes_below = true,
    .read_names = betas_names};
const Control_Line Betas_Magnetic{
    .name = "the anisotropic betas",
    .fields = betas_magnetic,
    .header = "!      beta11   beta22   beta33   beta12   beta13   beta23  / Line below:Codes",
    .codes_below = true,
    .read_names = betas_names};

// The moments of |Jbt| 15 stand under the heading of its waves.  The
// spherical headings name the imaginary angles by the real ones' words.
const Control_Line Moment_Cartesian{
    .name = "the moment line", .fields = moment_cartesian, .header = wave_cartesian_header, .codes_below = true};
const Control_Line Moment_Spherical{
    .name = "the moment line", .fields = moment_spherical, .header = wave_spherical_header, .codes_below = true};
// The header differs from that of the modulated form by leaving out Dep and Dvek, which belong to
// the waves.
const Control_Line Moment_Cartesian_Magnetic{
    .name = "the moment line",
    .fields = moment_cartesian_10,
    .header = "!       Rx       Ry        Rz        Ix        Iy        Iz      MagPh  / Line below:Codes",
    .codes_below = true};
const Control_Line Moment_Spherical_Magnetic{
    .name = "the moment line",
    .fields = moment_spherical_10,
    .header = "!       Rm      Rphi   Rtheta        Im       Rphi     Rtheta      MagPh  / Line below:Codes",
    .codes_below = true};
const Control_Line Moment_Helix{
    .name = "the moment line",
    .fields = moment_helix,
    .header = "!       Mr       Mi        Chi        Phi      Theta   unused      MagPh  / Line below:Codes",
    .codes_below = true};
const Control_Line Moment_Basis{
    .name = "the moment line",
    .fields = moment_basis,
    .header = "!       C1       C2        C3        C4        C5        C6      MagPh  / Line below:Codes",
    .codes_below = true};

// Chooses the moment line from the type of phase, the kind of symmetry and the helix flag. What
// matches no special case gets a Cartesian or spherical line by the sign of `jbt`. The returned
// reference is to a line of static duration, so its address may be kept.
const Control_Line& Moment_Line(int jbt, int isy, int hel) {
  const bool modulated = std::abs(jbt) == jbt::Modulated;
  // This case is tested before the general ones, which would otherwise claim it: the helix is an
  // exception among the spherical moments, as the basis functions are among the Cartesian ones.
  if (jbt == jbt::Nuclear_Magnetic_Spherical && hel == 2) return Moment_Helix;
  // A negative type means spherical components. The layout still depends on the magnitude, since a
  // modulated phase writes its moments without indent.
  if (jbt < 0) return modulated ? Moment_Spherical : Moment_Spherical_Magnetic;
  if (jbt == jbt::Nuclear_Magnetic && isy == isy::Basis_Functions) return Moment_Basis;
  return modulated ? Moment_Cartesian : Moment_Cartesian_Magnetic;
}

const Control_Line Wave_Cartesian{
    .name = "the wave line", .fields = wave_cartesian, .header = wave_cartesian_header, .codes_below = true};
// Has nine fields like the Cartesian waves and refers to the same advancing columns; headers and
// words make the difference.
const Control_Line Wave_Spherical{
    .name = "the wave line", .fields = wave_spherical, .header = wave_spherical_header, .codes_below = true};

// Seven values with their codes below, written without a header of their own, hence `headed` 0.
const Control_Line Form_Factor_Nuclear{
    .name = "the form-factor parameters", .fields = form_factor_nuclear, .codes_below = true, .headed = 0};
const Control_Line Form_Factor{
    .name = "the form-factor parameters", .fields = form_factor_wide, .codes_below = true, .headed = 0};

namespace {

// The heading normally names each field; the cone's second line passes 2, as it names the axis
// angles only.
constexpr Control_Line four_row(std::string_view name, std::span<const Line_Field> fields, std::string_view header,
                                int headed = -1) {
  return {.name = name, .fields = fields, .header = header, .codes_below = true, .headed = headed};
}
constexpr std::string_view first_line = "the atom line", second_line = "the atom's second line";
// One row for each kind, in the order Cartesian, basis, helix, spherical, cone, with the first and
// the second line of the atom as columns. Four_Row_Lines selects rows by number, so the order here
// and the numbers there must be changed together.
const Control_Line four_rows[5][2] = {
    {four_row(first_line, cartesian_first,
              "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz"),
     four_row(second_line, cartesian_second, "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh")},
    {four_row(first_line, basis_first,
              "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      C1      C2      C3"),
     four_row(second_line, basis_second, "!     C4     C5     C6      C7      C8      C9      MagPh")},
    {four_row(first_line, helix_first,
              "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Mr       Mi     Chi"),
     four_row(second_line, helix_second, "!   Phi    Theta  unused  beta11  beta22  beta33    MagPh")},
    {four_row(first_line, spherical_first,
              "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rm      Rphi  Rtheta"),
     four_row(second_line, spherical_second, "!     Im   Iphi   Itheta  beta11  beta22  beta33    MagPh")},
    // Its heading names the cone's axis alone.
    {four_row(first_line, cone_first,
              "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Mom     Phic   Phase"),
     four_row(second_line, cone_second, "!   Phi & Theta  of Cone-axis + unused params", 2)}};

}  // namespace

// Returns the pair of lines for an atom written in four rows, two of values and two of codes. The
// special case of each type is tested before the plain one: basis functions before Cartesian,
// helix before spherical.
Four_Rows Four_Row_Lines(int jbt, int isy, int hel) {
  // The cone is the starting value and remains for types that match none of the tests, so the
  // function always returns a valid pair.
  std::size_t k = 4;
  if (jbt == jbt::Magnetic && isy == isy::Basis_Functions)
    k = 1;
  else if (jbt == jbt::Magnetic)
    k = 0;
  else if (jbt == jbt::Magnetic_Spherical && hel == 2)
    k = 2;
  else if (jbt == jbt::Magnetic_Spherical)
    k = 3;
  // The addresses are those of the static table, so the result can be stored and compared.
  return {&four_rows[k][0], &four_rows[k][1]};
}

// Names the ten four-row lines by index; a row added to that table has to be added here as well.
// The array is a function-local static, so the returned span stays valid.
std::span<const Control_Line* const> All_Lines() {
  static const Control_Line* const lines[] = {
      &Nuclear_Atom,     &Magnetic_Atom,    &Modulated_Atom,   &Betas_Nuclear,
      &Betas,            &Betas_Magnetic,   &Moment_Cartesian, &Moment_Spherical,
      &Moment_Cartesian_Magnetic, &Moment_Spherical_Magnetic, &Moment_Helix, &Moment_Basis,
      &Wave_Cartesian,   &Wave_Spherical,   &Form_Factor_Nuclear, &Form_Factor,
      &four_rows[0][0],  &four_rows[0][1],  &four_rows[1][0],  &four_rows[1][1],
      &four_rows[2][0],  &four_rows[2][1],  &four_rows[3][0],  &four_rows[3][1],
      &four_rows[4][0],  &four_rows[4][1]};
  return lines;
}

// Two lines are enough to reach the counts of an atom: In, Fin, N_t and Spc on the first, Mag, Vek
// and Nki on the second. The magnetic line would only repeat them.
std::span<const Control_Line* const> Listing() {
  static const Control_Line* const lines[] = {&Nuclear_Atom, &Modulated_Atom};
  return lines;
}

}  // namespace engine::model::atom_lines

namespace engine::model::atom_block_lines {

namespace {

using H = Phase_Record;

// The numbers of cations and anions are plain counts, so negative values are outside the range.
Line_Range species(const Engine_Dimensions&) { return {0, N_SPE}; }

constexpr Line_Field bond_valence_fields[] = {
    {"Max_dst(dist)", 'f', "F12.4", &H::BV_Max_Dist, nullptr, "BV_Max_Dist"},
    {"Max_dst(angles)", 'f', "F12.4", &H::BV_Max_Angle, nullptr, "BV_Max_Angle"},
    {.word = "BVS", .kind = '3', .format = "8X,A3", .member = &H::BV_Keyword, .listing = "BV_Keyword",
     .by_hand = true}};
constexpr Line_Field species_fields[] = {
    {"N_cations", 'i', "I8,4X", &H::N_cations, species},
    {"N_anions", 'i', "I8,4X", &H::N_anions, species},
    {"Tolerance", 'f', "8X,F8.2", &H::BV_Tolerance, nullptr, "BV_Tolerance"}};

// One table for three lines: the row selects the matrix row and the component of the origin shift
// together, so the field "shift" on row 2 is the third component.
constexpr Line_Field transform_fields[] = {
    {"M1", 'f', "F6.1", Phase_Row_Value{&H::Cell_Transform, 0}},
    {"M2", 'f', "F6.1", Phase_Row_Value{&H::Cell_Transform, 1}},
    {"M3", 'f', "F6.1", Phase_Row_Value{&H::Cell_Transform, 2}},
    {"shift", 'f', "F9.4", Phase_Row_Value{nullptr, 0, &H::Origin_Shift}}};

// The keyword in front has no member; only the number after it is stored.
constexpr Line_Field mode_vector_count[] = {{"V_MODES", '7', "A"}, {"NV", 'i', "I4", &H::NV}};

using Vector = Model_Row_Member<Phase_Record, Mode_Vector_Record>;
// Rows of the phase's mode vectors; the column selects a component of V and is ignored for single
// values.
constexpr Vector vector(decltype(Vector::member) member, std::size_t column = 0) {
  return {&Phase_Record::Mode_Vectors, member, column};
}
// Without listing names given here. The components use the columns 0 to 2 of one array, followed
// by the coefficient that belongs to the whole vector.
constexpr Line_Field mode_vector_fields[] = {{"Nm", 'i', "I4", vector(&Mode_Vector_Record::Nm)},
                                             {"Atm", '6', "2X,A", vector(&Mode_Vector_Record::Atm)},
                                             {"Irrep", 'c', "2X,A", vector(&Mode_Vector_Record::Irrep)},
                                             {"Vx", 'f', "2X,F10.6", vector(&Mode_Vector_Record::V, 0)},
                                             {"Vy", 'f', "F10.6", vector(&Mode_Vector_Record::V, 1)},
                                             {"Vz", 'f', "F10.6", vector(&Mode_Vector_Record::V, 2)},
                                             {"Coeff", 'f', "F12.6", vector(&Mode_Vector_Record::Coeff)}};

using Frame = Model_Row_Member<PCR_Model, Local_Frame_Record>;
// The local frames belong to the model and not to a phase, so the model record must be supplied,
// with the row as the index of the frame.
constexpr Frame frame(decltype(Frame::member) member, std::size_t column = 0) {
  return {&PCR_Model::Local_Frames, member, column};
}
// The six exponents are one array under six words, ns1 and ns2 first. The exponents line and the
// local-frame line below write to the same row of frames.
constexpr Line_Field exponent_fields[] = {
    {"ns1", 'i', "I3", frame(&Local_Frame_Record::Exponents, 0)},
    {"ns2", 'i', "I3", frame(&Local_Frame_Record::Exponents, 1)},
    {"n1", 'i', "I3", frame(&Local_Frame_Record::Exponents, 2)},
    {"n2", 'i', "I3", frame(&Local_Frame_Record::Exponents, 3)},
    {"n3", 'i', "I3", frame(&Local_Frame_Record::Exponents, 4)},
    {"n4", 'i', "I3", frame(&Local_Frame_Record::Exponents, 5)}};
constexpr Line_Field frame_fields[] = {{"angle", 'f', "F8.4", frame(&Local_Frame_Record::Angle)},
                                       {"axis1", 'f', "2X,F8.4", frame(&Local_Frame_Record::Axis, 0)},
                                       {"axis2", 'f', "F8.4", frame(&Local_Frame_Record::Axis, 1)},
                                       {"axis3", 'f', "F8.4", frame(&Local_Frame_Record::Axis, 2)}};

using Table = Model_Row_Member<PCR_Model, Form_Factor_Table_Record>;
// The same pattern for the form-factor tables, which also belong to the model.
constexpr Table table(decltype(Table::member) member, std::size_t column = 0) {
  return {&PCR_Model::Form_Factor_Tables, member, column};
}
// The matrix is stored as one array row by row, so element Mij has column 3(i - 1) + (j - 1): M23
// is column 5.
constexpr Line_Field table_fields[] = {
    {.word = "key", .kind = '4', .format = "A", .member = table(&Form_Factor_Table_Record::Key), .by_hand = true},
    {"N", 'i', "I3", table(&Form_Factor_Table_Record::N)},
    {"M11", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 0)},
    {"M12", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 1)},
    {"M13", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 2)},
    {"M21", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 3)},
    {"M22", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 4)},
    {"M23", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 5)},
    {"M31", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 6)},
    {"M32", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 7)},
    {"M33", 'f', "F8.4", table(&Form_Factor_Table_Record::Matrix, 8)}};

}  // namespace

// The third field may be missing, and the header names only the first field by its full word, so
// both numbers are smaller than the three fields.
const Control_Line Bond_Valence{.name = "the bond-valence line",
                                .fields = bond_valence_fields,
                                .header = "! Max_dst(dist) (angles)  Bond-Valence Calc.",
                                .required = 2,
                                .headed = 1,
                                .written_names = "Max_dst(dist) Max_dst(angles)"};
// The header adds the percent sign to the third word, so only two of the three words are counted
// as named.
const Control_Line Bond_Valence_Species{
    .name = "the bond-valence line",
    .fields = species_fields,
    .header = "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions",
    .headed = 2};
// The line is read three times, with the row running from 0 to 2; the title stands for all three.
const Control_Line Cell_Transform{.name = "the cell-transformation line",
                                  .fields = transform_fields,
                                  .header = "! Multiple Cell Transformation (origin in old cell)",
                                  .headed = 0};

const Control_Line Mode_Vector_Count{.name = "the V_MODES line",
                                     .fields = mode_vector_count,
                                     .header = "! Polarisation Vectors of Symmetry Modes for each atom ",
                                     .headed = 0,
                                     .written_names = "- NV"};

const Control_Line Exponents{.name = "the exponents line",
                             .fields = exponent_fields,
                             .header = "! Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):"};
// Gives the number of values for a form-factor type and its count `m`. The exceptions need both to
// match: "DISP" with 2 gives 3, but "DISP" with another count falls to the general 7. The
// comparison is exact, so the type must be passed in capitals and without blanks.
int Form_Factor_Values(std::string_view typ, int m) {
  if ((typ == "MULT" && m == 5) || (typ == "QUAD" && m == 2)) return 4;
  if (typ == "HXAP" && m == 3) return 1;
  if (typ == "DISP" && m == 2) return 3;
  return 7;
}
// Tells how many of the six fields of the exponents line a type uses, from the front: all of them
// for "MULT", the first three for "DISP" and otherwise the first two, ns1 and ns2.
int Exponent_Values(std::string_view typ) { return typ == "MULT" ? 6 : typ == "DISP" ? 3 : 2; }
// Only the angle is required, so a line that ends before the axis is accepted; the header is a
// title and names no field.
const Control_Line Local_Frame{.name = "the local-frame line",
                               .fields = frame_fields,
                               .header = "! Angle and axis of rotation matrix to local orthogonal frame",
                               .required = 1,
                               .headed = 0};
// The matrix may be left out whole: nine values whose magnitudes sum below
// 1 make the unit matrix, as nine zeros do.  A matrix given in part is
// named as a line with values missing.
const Control_Line Form_Factor_Table{.name = "the form-factor table line",
                                     .fields = table_fields,
                                     .required = 2,
                                     .written_names = "key N",
                                     .rest_whole = true};

// Has a header with a word for each field, so the defaults for `headed` and for the required
// number apply.
const Control_Line Mode_Vector{.name = "the polarisation vector",
                               .fields = mode_vector_fields,
                               .header = "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff"};

// Combines lines of the phase and of the model: the exponents, local frames and form-factor tables
// resolve against the model record, the others against the phase.
std::span<const Control_Line* const> All_Lines() {
  static const Control_Line* const lines[] = {&Bond_Valence,      &Bond_Valence_Species, &Cell_Transform,
                                              &Mode_Vector_Count, &Mode_Vector,          &Exponents,
                                              &Local_Frame,       &Form_Factor_Table};
  return lines;
}

// The lines here have no row members, so they can be listed from the phase record without choosing
// a row first.
std::span<const Control_Line* const> Phase_Listing() {
  static const Control_Line* const lines[] = {&Bond_Valence, &Bond_Valence_Species};
  return lines;
}

}  // namespace engine::model::atom_block_lines
