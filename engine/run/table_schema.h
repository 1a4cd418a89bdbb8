#pragma once
// The one schema of the tables that follow the patterns, phases and atoms of
// a loaded model: every table of the control model, of the context and of
// the work arrays with the axis it is indexed by, and the one way a table is
// changed along its axis (a run of slots removed, copied after the slots in
// use, or empty slots added there).  The operations that add, delete or copy
// patterns and phases, the work-array allocation and the byte count of the
// work arrays all walk this schema, so that a table listed once follows
// every one of them.
//
// An edit is made in two steps: every table concerned is first built in its
// new form beside the old one (the step that may run out of memory), then
// all of them are put in place at once; so an edit that cannot be completed
// leaves every table as it was.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/model/dimensions.h"

namespace engine::run {

struct Run_Context;

enum class Table_Axis {
  None,           // no pattern, phase or atom index
  Pattern,        // one slot per pattern
  Phase,          // one slot per phase
  Atom,           // one slot per atom of all phases
  Phase_Pattern,  // one slot per phase and pattern: follows both edits
};

// A change of the slots of one axis, `used` slots being in use before it
// (NPATT, Nph or the atoms of all phases):
// - Remove: slots first .. first + count - 1 (0-based) leave, the later
//   ones move down in their order;
// - Copy: copies of slots first .. first + count - 1 are put after the used
//   slots, as if all were read before any was written;
// - Append: count empty slots are put after the used slots.
// Slots past `used` are not kept: a table ends with exactly the slots the
// edit gives.
struct Slot_Edit {
  enum class Kind { Remove, Copy, Append };
  Kind kind = Kind::Remove;
  int used = 0;
  int first = 0;
  int count = 0;

  int Result_Size() const { return kind == Kind::Remove ? used - count : used + count; }
  // The old slot of every slot after the edit; -1 for an empty one.
  std::vector<int> Sources() const {
    std::vector<int> s;
    s.reserve(static_cast<std::size_t>(std::max(Result_Size(), 0)));
    for (int j = 0; j < used; ++j)
      if (kind != Kind::Remove || j < first || j >= first + count) s.push_back(j);
    if (kind == Kind::Copy)
      for (int j = first; j < first + count; ++j) s.push_back(j);
    if (kind == Kind::Append)
      for (int j = 0; j < count; ++j) s.push_back(-1);
    return s;
  }
};

// The edited form of a sequence of slots: slot j holds old slot Sources[j],
// or a default slot where that is -1 or past the end of `old`.
template <class T, class Seq>
std::vector<T> Edited_Slots(const Seq& old, const std::vector<int>& sources) {
  std::vector<T> out;
  out.reserve(sources.size());
  for (int s : sources) {
    if (s >= 0 && static_cast<std::size_t>(s) < old.size())
      out.push_back(old[static_cast<std::size_t>(s)]);
    else
      out.emplace_back();
  }
  return out;
}

// The extents of a work array, by the dynamic limits and the number of
// patterns.
enum class Extent {
  One,
  Param,         // MaxPARAM
  Param_1,       // MaxPARAM + 1 (VALX, SVALX from 0)
  Overlap,       // MaxOVERL
  Reflections,   // MaxREFLX
  Reflections_6, // 6 x MaxREFLX (a pattern column of REFS)
  Points,        // MaxPOINT
  Points_1,      // MaxPOINT + 1 (TXV)
  Points_Reflections,  // the larger of MaxPOINT and MaxREFLX (IWW: a point's counter, or a mark of
                       // the reflection of that slot in a list of integrated intensities)
  Three,
  Solutions,     // NSOL
  Patterns,      // NPATT
  Patterns_2,    // max(2, NPATT) (VAR)
  Pattern_Limit, // NPATT_Max (Code_ph)
};
long long Extent_Of(Extent e, const model::Engine_Dimensions& d, long long patterns);

// What the schema holds of one work array: its shape, the bytes the memory
// count gives it, and how it is made, measured and edited.
struct Work_Array_Shape {
  Extent rows = Extent::One, cols = Extent::One;
  Extent counted_rows = Extent::One;  // the rows the count takes (TXV and VALX count one less)
  int unit = 4;                       // counted bytes per element
  int lower = 1;                      // index of the first element of a one-index array
  bool allocated_with_run = true;     // false: sized by a later step, not counted
  long long Counted(const model::Engine_Dimensions& d, long long patterns) const {
    return static_cast<long long>(unit) * Extent_Of(counted_rows, d, patterns) *
           Extent_Of(cols, d, patterns);
  }
};

// One table of the schema.  `prepare` builds the table's edited form and
// returns the step that puts it in place (which cannot fail), or an empty
// step when the table is not concerned; it throws std::bad_alloc when the
// memory runs out.
struct Schema_Table {
  std::string_view name;
  std::string_view holder;  // "model", "context" or "work arrays"
  Table_Axis axis = Table_Axis::None;
  std::function<std::function<void()>(Run_Context&, Table_Axis, const Slot_Edit&)> prepare;
  // Work arrays only.
  Work_Array_Shape shape{};
  std::function<bool(const Run_Context&)> is_allocated;
  // Allocates the array with rows x cols elements, zero-filled (throws
  // std::bad_alloc), and its element size in bytes.
  std::function<void(Run_Context&, long long rows, long long cols)> allocate;
  std::size_t element_size = 0;
  // The pattern columns the array holds now (work arrays on the pattern axis).
  std::function<long long(const Run_Context&)> columns;
  // The array built at the dimensions `to`, what it holds kept at the same
  // indices (throws std::bad_alloc), and the step that puts it in place; an
  // empty step when it is not allocated or its extents do not change.
  std::function<std::function<void()>(Run_Context&, const model::Engine_Dimensions& to)> regrow;
};

// Every table, the 53 work arrays in their allocation order among them.
const std::vector<Schema_Table>& Schema_Tables();

// The names of the tables that an edit of `axis` changes, in schema order:
// for Pattern those on the pattern axis and the phase x pattern ones, for
// Phase those on the phase axis and the phase x pattern ones.
std::vector<std::string_view> Tables_Along(Table_Axis axis);

// The bytes the work arrays hold as the memory count counts them: the sum
// over the allocated arrays of their counted sizes.  Memory_Total grows by
// exactly this at the allocation, and every resize changes both alike.
long long Work_Array_Bytes(const Run_Context& rc);

// The bytes the work arrays may take: Memory_Limit, or the machine's memory
// when that is 0 (-1 when it cannot be told).
long long Work_Memory_Limit(const Run_Context& rc);

// Which tables an edit reaches.
enum class Edit_Scope { Model_Tables, Work_Arrays, Both };

// Builds the edited form of every table of the scope that lies on `axis`
// (the phase x pattern tables follow pattern and phase edits), then puts all
// of them in place and moves Memory_Total by the change of the work arrays'
// counted bytes.  False, with nothing changed, when the memory runs out or
// the new work arrays would take the count past Memory_Limit (the machine's
// memory when it is 0).
bool Apply_Slot_Edit(Run_Context& rc, Table_Axis axis, const Slot_Edit& edit, Edit_Scope scope);

// Several edits, each along its own axis (a phase and its atoms), made as
// one: all of them or none.
struct Axis_Edit {
  Table_Axis axis = Table_Axis::None;
  Slot_Edit edit;
};
bool Apply_Slot_Edits(Run_Context& rc, std::span<const Axis_Edit> edits, Edit_Scope scope);

// Gives the work arrays the dynamic limits `to` (none below the limit in
// force; an array is never made smaller than it is), each array keeping
// what it holds at the same indices, and moves
// Memory_Total by the change of their counted bytes.  False, with nothing
// changed, when the memory runs out or the arrays would take the count past
// Memory_Limit (the machine's memory when it is 0).
bool Grow_Work_Arrays(Run_Context& rc, const model::Engine_Dimensions& to);

}  // namespace engine::run
