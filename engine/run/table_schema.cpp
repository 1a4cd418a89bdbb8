/*
 * Describes the tables of a run as one list of entries whose callbacks allocate, measure,
 * rearrange and grow them. Apply_Slot_Edits and Grow_Work_Arrays walk that list in two phases:
 * callbacks first build new contents beside the old and return a step that moves them in, and the
 * steps run after the last callback has succeeded. A refusal by the memory limit or a caught
 * allocation failure therefore leaves the context as it was. Callbacks that prepare a step must
 * not write to the context, since one entry may depend on the size of another.
 */
#include "engine/run/table_schema.h"

#include <new>
#include <string>
#include <unistd.h>

#include "engine/run/run_context.h"

namespace engine::run {

// Gives the number of elements an extent stands for, with a negative pattern count taken as 0. The
// LL operands make the arithmetic long long before it can overflow an int: 400,000,000 reflections
// times 6 is 2,400,000,000, beyond 32 bits.
long long Extent_Of(Extent e, const model::Engine_Dimensions& d, long long patterns) {
  const long long np = std::max(patterns, 0LL);
  switch (e) {
    case Extent::One: return 1;
    case Extent::Param: return d.MaxPARAM;
    case Extent::Param_1: return d.MaxPARAM + 1LL;
    case Extent::Overlap: return d.MaxOVERL;
    case Extent::Reflections: return d.MaxREFLX;
    case Extent::Reflections_6: return 6LL * d.MaxREFLX;
    case Extent::Points: return d.MaxPOINT;
    case Extent::Points_1: return d.MaxPOINT + 1LL;
    case Extent::Points_Reflections: return std::max(d.MaxPOINT, d.MaxREFLX);
    case Extent::Three: return 3;
    case Extent::Solutions: return model::NSOL;
    case Extent::Patterns: return np;
    // At least two columns even for one pattern or none, so a table of this extent can be wider
    // than the pattern count.
    case Extent::Patterns_2: return std::max(np, 2LL);
    case Extent::Pattern_Limit: return model::NPATT_Max;
  }
  // Reached by a value without a case above; it sizes a table to nothing.
  return 0;
}

namespace {

using Commit = std::function<void()>;

// Negative counts become 0; a plain cast would turn -1 into the largest size_t.
std::size_t size_of(long long n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

// An extent by the patterns, which no change of the limits moves.
bool by_pattern(Extent e) { return e == Extent::Patterns || e == Extent::Patterns_2 || e == Extent::Pattern_Limit; }

// The pattern columns of a work array (length `column` each) after an edit:
// new column j is old column Sources[j] where that exists, else zero.
template <class T>
std::vector<T> edited_columns(const std::vector<T>& old, std::size_t column, std::size_t old_cols,
                              std::size_t new_cols, const Slot_Edit& e) {
  // Value-initialised, so columns without a source are zero already. With columns of length 3 and
  // Sources {0, 2}, old elements 6 to 8 land at 3 to 5. Where new_cols exceeds the sources, as for
  // a two-column minimum with one pattern left, the extra columns stay zero.
  std::vector<T> out(column * new_cols);
  const std::vector<int> sources = e.Sources();
  for (std::size_t j = 0; j < new_cols && j < sources.size(); ++j) {
    const int s = sources[j];
    // A negative source marks a slot with nothing to copy; one at or past old_cols would read
    // beyond the old data.
    if (s < 0 || static_cast<std::size_t>(s) >= old_cols) continue;
    const auto from = old.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(s) * column);
    std::copy(from, from + static_cast<std::ptrdiff_t>(column),
              out.begin() + static_cast<std::ptrdiff_t>(j * column));
  }
  return out;
}

// A two-index work array (rows x columns, the column the pattern when it is
// on the pattern axis).
template <class T>
Schema_Table table2(std::string_view name, Table_Axis axis, Work_Array_Shape shape,
                    Table2<T> Work_Arrays::*member) {
  // The callbacks capture a pointer to member, not an array, so one entry serves whichever context
  // is passed in. The holder must read "work arrays", the text that is_work_array compares.
  Schema_Table t{name, "work arrays", axis, {}, shape, {}, {}, sizeof(T), {}, {}};
  t.is_allocated = [member](const Run_Context& rc) { return (rc.Arrays.*member).allocated; };
  t.allocate = [member](Run_Context& rc, long long rows, long long cols) {
    Table2<T>& a = rc.Arrays.*member;
    // Old contents are dropped, not carried over. Storage runs by column, so element (i, j),
    // counted from 0, lies at j * rows + i.
    a.data.assign(size_of(rows) * size_of(cols), T{});
    a.rows = size_of(rows);
    a.cols = size_of(cols);
    a.allocated = true;
  };
  t.columns = [member](const Run_Context& rc) {
    return static_cast<long long>((rc.Arrays.*member).cols);
  };
  t.regrow = [member, shape](Run_Context& rc, const model::Engine_Dimensions& to) -> Commit {
    Table2<T>& a = rc.Arrays.*member;
    if (!a.allocated) return {};
    // Sizes never shrink here: with 4000 rows held, a limit of 3000 keeps 4000. A column count
    // that follows the patterns is left to prepare.
    const std::size_t rows = std::max(a.rows, size_of(Extent_Of(shape.rows, to, rc.Model.NPATT)));
    const std::size_t cols =
        by_pattern(shape.cols) ? a.cols : std::max(a.cols, size_of(Extent_Of(shape.cols, to, rc.Model.NPATT)));
    if (rows == a.rows && cols == a.cols) return {};
    // Copied column by column because the row count is the stride: going from 3 to 5 rows moves
    // column 1 from element 3 to element 5. Zeros fill the new rows.
    std::vector<T> data(rows * cols);
    for (std::size_t j = 0; j < std::min(cols, a.cols); ++j)
      std::copy_n(a.data.begin() + static_cast<std::ptrdiff_t>(j * a.rows), std::min(rows, a.rows),
                  data.begin() + static_cast<std::ptrdiff_t>(j * rows));
    // Runs later, in put_in_place. It refers into rc, so it must be used while rc lives, and it is
    // mutable because the captured data is moved out, which makes it good for one run.
    return [&a, data = std::move(data), rows, cols]() mutable {
      a.data = std::move(data);
      a.rows = rows;
      a.cols = cols;
    };
  };
  // Tables on no axis get no prepare, and Apply_Slot_Edits passes over them.
  if (axis == Table_Axis::Pattern)
    t.prepare = [member, shape](Run_Context& rc, Table_Axis ax, const Slot_Edit& e) -> Commit {
      Table2<T>& a = rc.Arrays.*member;
      if (ax != Table_Axis::Pattern || !a.allocated) return {};
      // The pattern count after the edit comes from the edit itself, not from NPATT, which no step
      // here updates.
      const std::size_t cols = size_of(Extent_Of(shape.cols, rc.Dims, e.Result_Size()));
      std::vector<T> data = edited_columns(a.data, a.rows, a.cols, cols, e);
      return [&a, data = std::move(data), cols]() mutable {
        a.data = std::move(data);
        a.cols = cols;
      };
    };
  return t;
}

// A one-index work array (by parameter, by overlap, or one record per
// pattern).
template <class T>
Schema_Table table1(std::string_view name, Table_Axis axis, Work_Array_Shape shape,
                    Table1<T> Work_Arrays::*member) {
  Schema_Table t{name, "work arrays", axis, {}, shape, {}, {}, sizeof(T), {}, {}};
  t.is_allocated = [member](const Run_Context& rc) { return (rc.Arrays.*member).allocated; };
  // Index of the first element, 1 unless the shape says otherwise; VALX and SVALX start at 0.
  const int lower = shape.lower;
  t.allocate = [member, lower](Run_Context& rc, long long rows, long long) {
    Table1<T>& a = rc.Arrays.*member;
    a.data.assign(size_of(rows), T{});
    a.lower = lower;
    a.allocated = true;
  };
  // With one record per pattern the element count is the pattern count. For tables by parameter or
  // overlap it is just the length, and the byte count does not ask for it.
  t.columns = [member](const Run_Context& rc) {
    return static_cast<long long>((rc.Arrays.*member).data.size());
  };
  t.regrow = [member, shape](Run_Context& rc, const model::Engine_Dimensions& to) -> Commit {
    Table1<T>& a = rc.Arrays.*member;
    if (!a.allocated || by_pattern(shape.rows)) return {};
    const std::size_t n = std::max(a.data.size(), size_of(Extent_Of(shape.rows, to, rc.Model.NPATT)));
    if (n == a.data.size()) return {};
    std::vector<T> data(n);
    std::copy_n(a.data.begin(), std::min(n, a.data.size()), data.begin());
    return [&a, data = std::move(data)]() mutable { a.data = std::move(data); };
  };
  if (axis == Table_Axis::Pattern)
    t.prepare = [member, shape](Run_Context& rc, Table_Axis ax, const Slot_Edit& e) -> Commit {
      Table1<T>& a = rc.Arrays.*member;
      if (ax != Table_Axis::Pattern || !a.allocated) return {};
      const std::size_t n = size_of(Extent_Of(shape.rows, rc.Dims, e.Result_Size()));
      // Records are treated as columns of length 1, so the same routine moves them whole.
      std::vector<T> data = edited_columns(a.data, 1, a.data.size(), n, e);
      return [&a, data = std::move(data)]() mutable { a.data = std::move(data); };
    };
  return t;
}

// REFS: six values per reflection slot, the pattern last.
Schema_Table refs_table() {
  // The row extent counts values, six to a slot, whereas refs_rows counts slots: with MaxREFLX
  // 1000 and 3 patterns, 6000 by 3 values are stored and refs_rows is 1000.
  Work_Array_Shape shape{Extent::Reflections_6, Extent::Patterns, Extent::Reflections_6, 4};
  Schema_Table t{"REFS", "work arrays", Table_Axis::Pattern, {}, shape, {}, {}, sizeof(float), {}, {}};
  t.is_allocated = [](const Run_Context& rc) { return rc.Arrays.REFS_allocated; };
  t.allocate = [](Run_Context& rc, long long rows, long long cols) {
    Work_Arrays& a = rc.Arrays;
    a.REFS_data.assign(size_of(rows) * size_of(cols), 0.0f);
    a.refs_rows = size_of(rows) / 6;
    a.REFS_allocated = true;
  };
  t.columns = [](const Run_Context& rc) {
    const std::size_t column = 6 * rc.Arrays.refs_rows;
    // A table without slots has columns of length 0 and reports none, which avoids a division by
    // zero.
    return column == 0 ? 0LL : static_cast<long long>(rc.Arrays.REFS_data.size() / column);
  };
  t.regrow = [](Run_Context& rc, const model::Engine_Dimensions& to) -> Commit {
    Work_Arrays& a = rc.Arrays;
    const std::size_t rows = std::max(a.refs_rows, size_of(to.MaxREFLX));
    if (!a.REFS_allocated || rows == a.refs_rows) return {};
    // Blocks of refs_rows values, one per column of each pattern.
    const std::size_t blocks = a.refs_rows == 0 ? 0 : a.REFS_data.size() / a.refs_rows;
    std::vector<float> data(rows * blocks, 0.0f);
    for (std::size_t b = 0; b < blocks; ++b)
      std::copy_n(a.REFS_data.begin() + static_cast<std::ptrdiff_t>(b * a.refs_rows), std::min(rows, a.refs_rows),
                  data.begin() + static_cast<std::ptrdiff_t>(b * rows));
    return [&a, data = std::move(data), rows]() mutable {
      a.REFS_data = std::move(data);
      a.refs_rows = rows;
    };
  };
  t.prepare = [](Run_Context& rc, Table_Axis ax, const Slot_Edit& e) -> Commit {
    Work_Arrays& a = rc.Arrays;
    if (ax != Table_Axis::Pattern || !a.REFS_allocated) return {};
    // An edit moves a pattern's six blocks together and leaves refs_rows alone, so the step
    // replaces the data only.
    const std::size_t column = 6 * a.refs_rows;
    const std::size_t old_cols = column == 0 ? 0 : a.REFS_data.size() / column;
    std::vector<float> data =
        edited_columns(a.REFS_data, column, old_cols, size_of(e.Result_Size()), e);
    return [&a, data = std::move(data)]() mutable { a.REFS_data = std::move(data); };
  };
  return t;
}

// A table of the model or the context: prepare only.
Schema_Table model_table(std::string_view name, std::string_view holder, Table_Axis axis,
                         std::function<Commit(Run_Context&, Table_Axis, const Slot_Edit&)> prepare) {
  // The callbacks for allocation and growth stay empty; the loops over work arrays test the holder
  // before they would call them.
  Schema_Table t;
  t.name = name;
  t.holder = holder;
  t.axis = axis;
  t.prepare = std::move(prepare);
  return t;
}

// A vector of slots on one axis.
template <class T>
Commit edit_vector(std::vector<T>& v, const Slot_Edit& e) {
  // The new vector is complete before the step exists, so an exception here leaves v as it was,
  // and the step just moves.
  std::vector<T> out = Edited_Slots<T>(v, e.Sources());
  return [&v, out = std::move(out)]() mutable { v = std::move(out); };
}

// A vector of slots held by every record of a container; an empty one (a
// table not filled yet) stays empty.
template <class R, class T>
Commit edit_nested(std::vector<R>& records, std::vector<T> R::*member, const Slot_Edit& e) {
  const std::vector<int> sources = e.Sources();
  std::vector<std::vector<T>> out;
  out.reserve(records.size());
  for (const R& r : records)
    out.push_back((r.*member).empty() ? std::vector<T>{} : Edited_Slots<T>(r.*member, sources));
  return [&records, member, out = std::move(out)]() mutable {
    for (std::size_t i = 0; i < records.size() && i < out.size(); ++i)
      records[i].*member = std::move(out[i]);
  };
}

// A fixed array of pattern slots (the data-file names of the context): a
// slot that leaves the model is cleared, the free ones after it keep what
// they hold.
template <class T, std::size_t N>
Commit edit_fixed(std::array<T, N>& a, const Slot_Edit& e) {
  const std::vector<int> sources = e.Sources();
  // Starts from a copy so that slots beyond the ones in use survive. With used 3 and Sources {0,
  // 2}, slot 1 takes old slot 2, slot 2 is cleared by the second loop, and slots from 3 on are
  // unchanged.
  std::array<T, N> out = a;
  for (std::size_t j = 0; j < N && j < sources.size(); ++j) {
    const int s = sources[j];
    out[j] = s >= 0 && static_cast<std::size_t>(s) < N ? a[static_cast<std::size_t>(s)] : T{};
  }
  // The floor of 0 matters: a negative used, cast to size_t, would become huge and clear the free
  // slots up to N.
  for (std::size_t j = sources.size(); j < N && j < static_cast<std::size_t>(std::max(e.used, 0)); ++j)
    out[j] = T{};
  return [&a, out = std::move(out)]() mutable { a = std::move(out); };
}

// The phase x pattern records, phase-major with one row of Patterns.size()
// records per phase.
Commit edit_phase_patterns(model::PCR_Model& m, Table_Axis ax, const Slot_Edit& e) {
  std::vector<model::Phase_Pattern_Record>& v = m.Phase_Patterns;
  // The record of phase r and pattern n, both from 0, lies at r * stride + n: with 3 patterns,
  // phase 1 and pattern 2 give 5. The stride must be the old pattern count, and it is, because a
  // new Patterns vector is not moved in until all entries are prepared.
  const std::size_t stride = m.Patterns.size();
  const std::size_t rows = stride == 0 ? 0 : v.size() / stride;
  const std::vector<int> sources = e.Sources();
  std::vector<model::Phase_Pattern_Record> out;
  // Along the patterns the row length changes, so the rows are rebuilt one by one; along the
  // phases whole rows of stride records move. A slot without a source gets a default record in
  // both cases.
  if (ax == Table_Axis::Pattern) {
    out.reserve(rows * sources.size());
    for (std::size_t r = 0; r < rows; ++r)
      for (int s : sources) {
        if (s >= 0 && static_cast<std::size_t>(s) < stride)
          out.push_back(v[r * stride + static_cast<std::size_t>(s)]);
        else
          out.emplace_back();
      }
  } else {
    out.reserve(stride * sources.size());
    for (int s : sources)
      for (std::size_t n = 0; n < stride; ++n) {
        if (s >= 0 && static_cast<std::size_t>(s) < rows)
          out.push_back(v[static_cast<std::size_t>(s) * stride + n]);
        else
          out.emplace_back();
      }
  }
  return [&v, out = std::move(out)]() mutable { v = std::move(out); };
}

// Builds the entries in the order in which edits, growth and the byte count later go through them.
std::vector<Schema_Table> make_schema() {
  using E = Extent;
  using A = Table_Axis;
  using W = Work_Arrays;
  std::vector<Schema_Table> s;
  // The unit is the size counted per element and is given apart from sizeof(T). One as
  // counted_rows means the same as rows; TXV needs its own, holding MaxPOINT + 1 rows but counting
  // MaxPOINT.
  auto sh = [](E rows, E cols, int unit, E counted_rows = E::One, int lower = 1) {
    Work_Array_Shape w;
    w.rows = rows;
    w.cols = cols;
    w.unit = unit;
    w.counted_rows = counted_rows == E::One ? rows : counted_rows;
    w.lower = lower;
    return w;
  };
  // The work arrays, in their allocation order.
  s.push_back(table1("NAMPAR", A::None, sh(E::Param, E::One, 20), &W::NAMPAR));
  // The first pair sets the type that the braced ones convert to, so a loop can take members of
  // one table type only; arrays of equal shape but another element type need a loop of their own.
  for (auto [name, member] : {std::pair{"ILI", &W::ILI}, {"NUMPAR", &W::NUMPAR},
                              {"JPOUT", &W::JPOUT}, {"IANA", &W::IANA}})
    s.push_back(table1(name, A::None, sh(E::Param, E::One, 4), member));
  for (auto [name, member] : {std::pair{"SHF", &W::SHF}, {"VLIM1", &W::VLIM1}, {"VLIM2", &W::VLIM2}})
    s.push_back(table1(name, A::None, sh(E::Param, E::One, 4), member));
  s.push_back(table1("VL_Ch", A::None, sh(E::Param, E::One, 1), &W::VL_Ch));
  for (auto [name, member] : {std::pair{"DERIV", &W::DERIV}, {"VX", &W::VX}, {"DVX", &W::DVX}})
    s.push_back(table1(name, A::None, sh(E::Param, E::One, 4), member));
  // Indexed from 0 to MaxPARAM, hence the lower bound 0 and the one element more, which is left
  // out of the count.
  s.push_back(table1("VALX", A::None, sh(E::Param_1, E::One, 4, E::Param, 0), &W::VALX));
  s.push_back(table1("SVALX", A::None, sh(E::Param_1, E::One, 4, E::Param, 0), &W::SVALX));
  s.push_back(table2("RJAC", A::None, sh(E::Param, E::Param, 4), &W::RJAC));
  for (auto [name, member] : {std::pair{"TANN", &W::TANN}, {"TANN2", &W::TANN2}, {"HSS", &W::HSS}})
    s.push_back(table1(name, A::None, sh(E::Overlap, E::One, 4), member));
  s.push_back(table2("DERSTO", A::None, sh(E::Overlap, E::Param, 4), &W::DERSTO));
  s.push_back(table2("SOLUC", A::None, sh(E::Param, E::Solutions, 4), &W::SOLUC));
  s.push_back(table2("SPEC_REF", A::Pattern, sh(E::Reflections, E::Patterns, 1), &W::SPEC_REF));
  s.push_back(table2("IREFS", A::Pattern, sh(E::Reflections, E::Patterns, 4), &W::IREFS));
  s.push_back(table2("extraSXinfo", A::Pattern, sh(E::Reflections, E::Patterns, 60), &W::extraSXinfo));
  // The patterns are the rows here, one record each, so a change of the limits does not resize it
  // but a pattern edit does.
  s.push_back(table1("WGHT", A::Pattern, sh(E::Patterns, E::One, 25), &W::WGHT));
  for (auto [name, member] : {std::pair{"MLT", &W::MLT}, {"ICOD", &W::ICOD}, {"IHKL", &W::IHKL}})
    s.push_back(table2(name, A::Pattern, sh(E::Reflections, E::Patterns, 4), member));
  // Fixed at NPATT_Max columns and on no axis, so pattern edits do not rearrange it.
  s.push_back(table2("Code_ph", A::None, sh(E::Reflections, E::Pattern_Limit, 1), &W::Code_ph));
  for (auto [name, member] :
       {std::pair{"FF", &W::FF}, {"FHASEN", &W::FHASEN}, {"HALFL", &W::HALFL}, {"HALFG", &W::HALFG},
        {"GAM", &W::GAM}, {"GGI", &W::GGI}, {"CCI", &W::CCI}, {"ALFI", &W::ALFI}, {"BETI", &W::BETI},
        {"SL_I", &W::SL_I}, {"DL_I", &W::DL_I}, {"ASFA", &W::ASFA}, {"BSFA", &W::BSFA},
        {"FOBS", &W::FOBS}, {"SIGM", &W::SIGM}, {"CORR", &W::CORR}})
    s.push_back(table2(name, A::Pattern, sh(E::Reflections, E::Patterns, 4), member));
  s.push_back(refs_table());
  // Mhv is counted at 4 bytes per element, as it always was.
  s.push_back(table2("Mhv", A::None, sh(E::Three, E::Reflections, 4), &W::Mhv));
  s.push_back(table2("TXV", A::Pattern, sh(E::Points_1, E::Patterns, 4, E::Points), &W::TXV));
  s.push_back(table2("Y", A::Pattern, sh(E::Points, E::Patterns, 4), &W::Y));
  s.push_back(table2("VAR", A::Pattern, sh(E::Points, E::Patterns_2, 4), &W::VAR));
  for (auto [name, member] : {std::pair{"YC", &W::YC}, {"BK", &W::BK}})
    s.push_back(table2(name, A::Pattern, sh(E::Points, E::Patterns, 4), member));
  s.push_back(table2("KR", A::Pattern, sh(E::Points, E::Patterns, 4), &W::KR));
  // A list of integrated intensities marks its reflections in IWW by their
  // slots, which lie up to MaxREFLX.
  s.push_back(table2("IWW", A::Pattern, sh(E::Points_Reflections, E::Patterns, 4), &W::IWW));
  // Sized by the reflection set-up when a phase needs it; not counted.
  {
    Work_Array_Shape w = sh(E::Reflections, E::Patterns, 4);
    // Keeps both tables out of the byte count and the limit checks, though an edit or a growth
    // still rebuilds them once they are allocated.
    w.allocated_with_run = false;
    s.push_back(table2("HKL_COEF", A::Pattern, w, &W::HKL_COEF));
    s.push_back(table2("MAG_F2", A::Pattern, w, &W::MAG_F2));
  }

  // The control model.
  s.push_back(model_table("Patterns", "model", A::Pattern, [](Run_Context& rc, A ax, const Slot_Edit& e) {
    // For an axis other than its own the entry returns an empty step, which the caller skips.
    return ax == A::Pattern ? edit_vector(rc.Model.Patterns, e) : Commit{};
  }));
  s.push_back(model_table("Phases", "model", A::Phase, [](Run_Context& rc, A ax, const Slot_Edit& e) {
    return ax == A::Phase ? edit_vector(rc.Model.Phases, e) : Commit{};
  }));
  s.push_back(model_table("Phase_Patterns", "model", A::Phase_Pattern,
                          [](Run_Context& rc, A ax, const Slot_Edit& e) {
                            return ax == A::Pattern || ax == A::Phase
                                       ? edit_phase_patterns(rc.Model, ax, e)
                                       : Commit{};
                          }));
  s.push_back(model_table("Phases.Reflection_Files", "model", A::Pattern,
                          [](Run_Context& rc, A ax, const Slot_Edit& e) {
                            return ax == A::Pattern
                                       ? edit_nested(rc.Model.Phases, &model::Phase_Record::Reflection_Files, e)
                                       : Commit{};
                          }));
  s.push_back(model_table("Atoms", "model", A::Atom, [](Run_Context& rc, A ax, const Slot_Edit& e) {
    return ax == A::Atom ? edit_vector(rc.Model.Atoms, e) : Commit{};
  }));
  s.push_back(model_table("Patterns.Atom_Species", "model", A::Atom,
                          [](Run_Context& rc, A ax, const Slot_Edit& e) {
                            return ax == A::Atom
                                       ? edit_nested(rc.Model.Patterns, &model::Pattern_Record::Atom_Species, e)
                                       : Commit{};
                          }));
  // What the context keeps per pattern.
  s.push_back(model_table("Data_File", "context", A::Pattern, [](Run_Context& rc, A ax, const Slot_Edit& e) {
    return ax == A::Pattern ? edit_fixed(rc.Data_File, e) : Commit{};
  }));
  s.push_back(model_table("Data_Ext", "context", A::Pattern, [](Run_Context& rc, A ax, const Slot_Edit& e) {
    return ax == A::Pattern ? edit_fixed(rc.Data_Ext, e) : Commit{};
  }));
  s.push_back(model_table("Resolution", "context", A::Pattern, [](Run_Context& rc, A ax, const Slot_Edit& e) {
    return ax == A::Pattern ? edit_vector(rc.Resolution, e) : Commit{};
  }));
  return s;
}

// Returns -1 when the system does not tell; the callers test a limit only when it is positive, so
// nothing is then refused for size. The cast comes before the product, which can pass 32 bits:
// 2,000,000 pages of 4096 bytes make 8,192,000,000.
long long physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return -1;
  return static_cast<long long>(pages) * size;
}

bool is_work_array(const Schema_Table& t) { return t.holder == "work arrays"; }

// A table on the joint axis is reached by pattern edits and by phase edits alike; its prepare gets
// the axis and tells them apart.
bool reaches(const Schema_Table& t, Table_Axis axis) {
  return t.axis == axis || (t.axis == Table_Axis::Phase_Pattern &&
                            (axis == Table_Axis::Pattern || axis == Table_Axis::Phase));
}

}  // namespace

// Built at the first call and not changed after, so references to the list stay good while the
// program runs.
const std::vector<Schema_Table>& Schema_Tables() {
  static const std::vector<Schema_Table> schema = make_schema();
  return schema;
}

std::vector<std::string_view> Tables_Along(Table_Axis axis) {
  std::vector<std::string_view> names;
  for (const Schema_Table& t : Schema_Tables())
    if (reaches(t, axis)) names.push_back(t.name);
  return names;
}

long long Work_Array_Bytes(const Run_Context& rc) {
  long long total = 0;
  for (const Schema_Table& t : Schema_Tables()) {
    if (!is_work_array(t) || !t.shape.allocated_with_run || !t.is_allocated(rc)) continue;
    // A table on the pattern axis is asked for its own column count. NPATT stays put when a step
    // changes the columns, so using it here would hide the change from put_in_place.
    const long long patterns = t.axis == Table_Axis::Pattern ? t.columns(rc) : rc.Model.NPATT;
    total += t.shape.Counted(rc.Dims, patterns);
  }
  return total;
}

long long Work_Memory_Limit(const Run_Context& rc) {
  // A limit of 0 or less in the context selects the physical memory instead.
  return rc.Memory_Limit > 0 ? rc.Memory_Limit : physical_memory();
}

namespace {

// Puts the tables built beside the old ones in place (with the limits `to`,
// when given) and moves Memory_Total by the change of the work arrays'
// counted bytes.
void put_in_place(Run_Context& rc, std::vector<std::function<void()>>& steps,
                  const model::Engine_Dimensions* to = nullptr) {
  // Must be taken before the steps run and the limits change, as both enter the count. With 10 MB
  // before and 14 MB after, Memory_Total rises by 4 MB; a smaller count lowers it.
  const long long before = Work_Array_Bytes(rc);
  for (auto& step : steps) step();
  if (to != nullptr) rc.Dims = *to;
  rc.Memory_Total += Work_Array_Bytes(rc) - before;
}

}  // namespace

bool Apply_Slot_Edits(Run_Context& rc, std::span<const Axis_Edit> edits, Edit_Scope scope) {
  const long long limit = Work_Memory_Limit(rc);
  std::vector<std::function<void()>> steps;
  try {
    long long staged = 0;
    for (const Axis_Edit& ae : edits)
      for (const Schema_Table& t : Schema_Tables()) {
        const bool work = is_work_array(t);
        // The scope can shut out the work arrays or everything else. The test for an empty prepare
        // has to come before the call below, since calling an empty std::function throws.
        if ((work && scope == Edit_Scope::Model_Tables) ||
            (!work && scope == Edit_Scope::Work_Arrays) || !t.prepare || !reaches(t, ae.axis))
          continue;
        std::function<void()> step = t.prepare(rc, ae.axis, ae.edit);
        if (!step) continue;
        if (work && t.shape.allocated_with_run) {
          // The whole new size is added, not the difference, because old and new tables exist side
          // by side until the steps run. With Memory_Total 800, staged 300 and a limit of 1000,
          // the sum of 1100 refuses the edits.
          staged += t.shape.Counted(rc.Dims, ae.edit.Result_Size());
          if (limit > 0 && rc.Memory_Total + staged > limit) return false;
        }
        steps.push_back(std::move(step));
      }
  } catch (const std::bad_alloc&) {
    // Leaving here destroys the steps built so far together with their new data; the tables in rc
    // have not been touched.
    return false;
  }
  put_in_place(rc, steps);
  return true;
}

bool Grow_Work_Arrays(Run_Context& rc, const model::Engine_Dimensions& to) {
  const long long limit = Work_Memory_Limit(rc);
  std::vector<std::function<void()>> steps;
  try {
    long long staged = 0;
    for (const Schema_Table& t : Schema_Tables()) {
      if (!is_work_array(t) || !t.regrow) continue;
      std::function<void()> step = t.regrow(rc, to);
      if (!step) continue;
      if (t.shape.allocated_with_run) {
        const long long patterns = t.axis == Table_Axis::Pattern ? t.columns(rc) : rc.Model.NPATT;
        // Adds the increase alone, at the table's present columns: a table counted at 4 MB that
        // grows to 6 MB adds 2 MB.
        staged += t.shape.Counted(to, patterns) - t.shape.Counted(rc.Dims, patterns);
        if (limit > 0 && rc.Memory_Total + staged > limit) return false;
      }
      steps.push_back(std::move(step));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The new limits go in even when no table had to grow, so rc.Dims holds them whenever true is
  // returned.
  put_in_place(rc, steps, &to);
  return true;
}

bool Apply_Slot_Edit(Run_Context& rc, Table_Axis axis, const Slot_Edit& edit, Edit_Scope scope) {
  // The span points at this local, which lives long enough because the edits are applied before
  // the call returns.
  const Axis_Edit one{axis, edit};
  return Apply_Slot_Edits(rc, std::span<const Axis_Edit>(&one, 1), scope);
}

}  // namespace engine::run
