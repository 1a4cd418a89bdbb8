#pragma once
// Internals of the control-file writer shared by its block writers: the text
// being built, the statements written through the edit descriptors, the
// codewords as they are written and the derived values the writer computes
// for its lines (the model itself is never changed).
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control/write_trace.h"
#include "engine/model/control_lines.h"
#include "engine/run/run_context.h"
#include "engine/run/value_origins.h"
#include "orbelin/text/edit_descriptors.h"

namespace engine::control::detail {

using namespace engine::run;
using namespace engine::model;

// One value of a statement.  A real given as a model field (a float lvalue)
// keeps the field's address for the write trace; `calc` marks a value the
// writer computed.  Texts are held by the value itself.
struct Out_Value {
  orbelin::text::Edit_Value value;
  std::string text;
  bool is_text = false;
  const float* source = nullptr;
  float sigma = 0.0f;  // the deviation of a value the writer computed from a refined one
  Out_Value(int v) : value(v) {}
  Out_Value(const float& v) : value(v), source(&v) {}
  // A float that is no model field (a copy, a product) is one the writer
  // computed: calc(v).
  Out_Value(float&&) = delete;
  Out_Value(double v) : value(v) {}
  Out_Value(std::string_view v) : text(v), is_text(true) {}
  Out_Value(const char* v) : text(v), is_text(true) {}
  Out_Value(const std::string& v) : text(v), is_text(true) {}
  Out_Value(std::string&& v) : text(std::move(v)), is_text(true) {}
};
inline Out_Value calc(float v) { return Out_Value(static_cast<double>(v)); }

// The digits of the reals.  The editor's form writes every model real (a
// float given as a model field) with the digits it needs to read back as
// it is held.  The end of a run writes each value in its field's layout
// unless the layout loses what the value holds:
// - a value the run left as the file gave it comes back as given (the
//   shortest text that reads back to it: 0.0000657, 7.12);
// - a value the last cycle refined is rounded to at most a twentieth of
//   its deviation (the fewest more decimals that do so, never more than
//   read back to it), so that the next run starts at the chi-square this
//   one ended with, to the digits the runs print;
// - any other value a run changed (computed, or constrained without a
//   deviation of its own) keeps the layout, a small value in an F field at
//   least the significant digits the field gives a value of 0.1 to 1.
// A value given more digits stays in its field when they leave a blank
// before it, else it is written in full after one blank (the line's later
// values move right); no value loses the zero before its point.
class Writer {
 public:
  Writer(const Run_Context& context, Write_Trace* trace, bool for_edit = false);

  const Run_Context& rc;
  const PCR_Model& m;
  const bool for_edit;                // the editor's form (Write_For::Edit)
  std::string text;                   // the lines written, each ending in "\n"
  std::vector<std::string> warnings;  // one per value too wide for its field with its layout's digits

  // A line written as it stands (comment lines keep their trailing blanks).
  void line(std::string_view s);
  // One statement: the values through the layout, records split at "/" and
  // at the reversion of the layout.  `what` names the line and `names` its
  // values (blank-separated, in order) for the warning of a value too wide
  // for its field.
  void put(std::string_view layout, std::string_view what, std::string_view names,
           std::initializer_list<Out_Value> values);
  void put(std::string_view layout, std::string_view what, std::string_view names,
           const std::vector<Out_Value>& values);

  // A line of a table (engine/model/control_lines.h): its layout made of the
  // fields' edit descriptors (and `trailer`, for the `extra` values written
  // after them, before the codes line of a line with its codes below), its
  // words naming the values.
  void put_line(const Control_Line& line, std::string_view what, std::vector<Out_Value> values,
                std::string_view trailer = {}, std::initializer_list<Out_Value> extra = {});

  // The codeword written for a place: the codeword as held, or the one
  // encoded from its number and multiplier while the model is decoded.
  Out_Value code(const Param_Slot& s) const;
  Out_Value code(float multiplier, int number) const;  // one held apart (vectors, domains)

  // Lines written so far (the number of the next line is lines() + 1).
  int lines() const { return line_count_; }

  // A value the writer computes from the model's real `v` times `factor`,
  // with the deviation the last cycle gave `v` times |factor|.
  Out_Value scaled(const float& v, double factor) const;

 private:
  // The digits of a real in the end of a run's form (-1: the item's).
  int real_digits(const Out_Value& x, const orbelin::text::Edit_Item& item) const;

  Write_Trace* trace_;
  const Value_Origins* origins_;  // the end of a run's form: what the run knows of its reals
  int line_count_ = 0;
};

// Texts of the writer.
std::string Pad(std::string_view s, std::size_t width);  // blank-padded on the right
bool Starts_With(std::string_view s, std::string_view prefix);

// The values of a line's fields from their members (a field without one
// is 0, or blank for a word, until its value is set by its word).
std::vector<Out_Value> Line_Values(const Control_Line& line, const Line_Const_Records& records);
void Set_Value(std::vector<Out_Value>& values, const Control_Line& line, std::string_view word,
               Out_Value value);

// Derived values written in place of stored ones.
int Written_Nba(const Pattern_Record& p);
int Written_Nvk(const Phase_Record& ph);
int Written_Vector_Count(const Phase_Record& ph);
bool Written_Aut(const PCR_Model& m);
int Written_Irf(const Writer& w, int phase, int pattern);
// The written layout is the compact one-pattern layout: the end of a run
// writes it for a one-pattern file whose title begins with "COMM", the
// editor for a one-pattern file read in it (or made so in its dialogs).
bool Compact_Layout(const Writer& w);

// The block writers, in writing order.
void Write_Header_Blocks(Writer& w);
void Write_Instrument_Blocks(Writer& w);
void Write_Cycle_Lines(Writer& w);
void Write_Background_Points(Writer& w);
void Write_Scattering_Factors(Writer& w);
void Write_Zero_And_Background(Writer& w);
void Write_Phase_Header(Writer& w, int phase);
void Write_Bond_Valence(Writer& w, int phase);
void Write_Space_Group(Writer& w, int phase);
void Write_Atoms(Writer& w, int phase, int& ff_table, int& local_frame);
void Write_Symmetry_Modes(Writer& w, int phase);
void Write_Profile_Blocks(Writer& w, int phase);
void Write_Vectors_And_Chirality(Writer& w, int phase);
void Write_Soft_Constraints(Writer& w, int phase);
void Write_Tail(Writer& w);

}  // namespace engine::control::detail
