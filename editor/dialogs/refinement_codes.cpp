/*
 * Converts between refinement codewords, their parameter number and multiplier, and the state and
 * colour shown in a grid. A codeword is ten times the parameter number plus the multiplier, with
 * one sign for the whole; the codes that share a number are found by walking the model with
 * For_Each_Code. The grid helpers write a value with its box or read a box back into a code.
 * Grid_Toggle_Code and the name lists keep their results in Refinement_Codes_Module, so these
 * outlast the call.
 */
#include "editor/dialogs/refinement_codes.h"

#include <cmath>

#include "engine/refine/param_names.h"
#include "guikit/dialogs.h"
#include "guikit/graphics_types.h"

namespace editor::dialogs {

namespace {

using engine::model::PCR_Model;

// The parameter number of a code as the engine reads it, INT(|c| / 10): a
// rounded number would move a code such as 19.6 (parameter 1, multiplier
// 9.6) to parameter 2.
int Number_Of(float c) { return static_cast<int>(std::fabs(c) / 10.0f); }

// Every code of the model with its kind, in each kind's order: pattern
// slots by pattern; atom slots by phase and atom; phase slots by pattern and
// phase; vector components by phase and vector.  The visitor gets the kind,
// the code and the numbers that name it (pattern or phase, atom or vector,
// slot or component).
template <class F>
void For_Each_Code(const PCR_Model& m, Code_Kind only, bool all, F&& f) {
  const int npatt = std::min<int>(m.NPATT, static_cast<int>(m.Patterns.size()));
  const int nph = std::min<int>(m.Nph, static_cast<int>(m.Phases.size()));
  if (all || only == Code_Kind::Pattern)
    for (int n = 1; n <= npatt; ++n)
      for (int s = 1; s <= engine::model::NGL; ++s)
        f(Code_Kind::Pattern, m.pattern(n).Global[static_cast<std::size_t>(s - 1)].code, n, 0, s);
  if (all || only == Code_Kind::Atom) {
    // Atoms of successive phases lie in one list, so the number runs on: with 4 atoms in phase 1,
    // the first atom of phase 2 is number 5.
    int atom = 0;
    for (int k = 1; k <= nph; ++k)
      for (int i = 1; i <= m.phase(k).Nat; ++i) {
        ++atom;
        if (atom > static_cast<int>(m.Atoms.size())) return;
        for (int s = 1; s <= engine::model::NAT_P; ++s) f(Code_Kind::Atom, m.atom(atom).C_at(s), k, atom, s);
      }
  }
  if (all || only == Code_Kind::Phase)
    for (int n = 1; n <= npatt; ++n)
      for (int k = 1; k <= nph; ++k)
        for (int s = 1; s <= engine::model::MPAR; ++s)
          f(Code_Kind::Phase, m.phase_pattern(k, n).Profile[static_cast<std::size_t>(s - 1)].code, n, k, s);
  if (all || only == Code_Kind::Vector)
    for (int k = 1; k <= nph; ++k) {
      const auto& vectors = m.phase(k).Vectors;
      const int nvk = std::min<int>(m.phase(k).Nvk, static_cast<int>(vectors.size()));
      for (int v = 1; v <= nvk; ++v)
        for (int c = 1; c <= 3; ++c)
          f(Code_Kind::Vector, vectors[static_cast<std::size_t>(v - 1)].Code[static_cast<std::size_t>(c - 1)], k,
            v, c);
    }
}

int Count_Number(const PCR_Model& m, int n) {
  int count = 0;
  // The kind passed here has no effect, because all is true. Sign and multiplier do not matter to
  // the count: 21 and -20.5 both belong to parameter 2.
  For_Each_Code(m, Code_Kind::Pattern, true, [&](Code_Kind, float code, int, int, int) {
    if (Number_Of(code) == n) ++count;
  });
  return count;
}

std::string Padded(std::string s) {
  // Cuts as well as pads, so a name comes out 20 characters long.
  s.resize(20, ' ');
  return s;
}

void Put_Value(int grid, int column, int row, double value, std::string_view state, std::string_view format) {
  // A negative colour means an unknown state; the cell then keeps the colour it has.
  const int colour = State_Colour(state);
  if (colour >= 0) guikit::Grid_Cell_Colour(grid, row, column, colour, -1);
  guikit::Grid_Put_Real(grid, row, column, value, format);
}

}  // namespace

float Make_Codeword(int n, float m) {
  // The sign goes on the whole codeword: n = 3 with m = -0.5 gives -30.5. The multiplier has to
  // stay below 10 in size, or it spills into the number: n = 1 with m = 12 gives 22, which reads
  // as parameter 2.
  const float a = 10.0f * static_cast<float>(n) + std::fabs(m);
  return m < 0.0f ? -a : a;
}

Codeword_Parts Split_Codeword(float c) {
  Codeword_Parts p;
  p.n = Number_Of(c);
  // Takes the number off with the sign of the codeword: -30.5 gives n = 3 and m = -30.5 + 30 =
  // -0.5.
  p.m = c - 10.0f * static_cast<float>(c < 0.0f ? -p.n : p.n);
  return p;
}

Code_State Codeword_State(const PCR_Model& model, float c) {
  const float a = std::fabs(c);
  if (a <= 0.001f) return "fixed";
  if (std::fabs(1.0f - a) <= 0.001f) return "refin";
  const int n = Number_Of(c);
  // Has to come before the count: fixed codes have number 0 too and would be counted as sharers.
  if (n == 0) return "refin";
  return Count_Number(model, n) >= 2 ? "refco" : "refin";
}

int Codeword_Sharers(const PCR_Model& model, float c) {
  const int n = Number_Of(c);
  if (n == 0) return -1;
  // Leaves out the code itself, so c is expected to be one of the model's codes; 0 then means that
  // it has its number alone.
  return Count_Number(model, n) - 1;
}

int State_Colour(std::string_view state) {
  if (state == "fixed") return guikit::Rgb(0, 0, 0);
  if (state == "refin") return guikit::Rgb(0, 0, 255);
  if (state == "refco") return guikit::Rgb(255, 0, 0);
  return -1;
}

// Takes the column before the row, while the guikit calls take the row first. The box is in the
// column after the value, and a state other than "fixed" ticks it.
void Grid_Put_Coded_Value(int grid, int column, int row, double value, std::string_view state,
                          std::string_view format) {
  Put_Value(grid, column, row, value, state, format);
  guikit::Grid_Put_Check(grid, row, column + 1, state != "fixed");
}

// Here the column is that of the box, not of the value. A ticked box keeps a code already set, so
// a shared 21 survives; a code near 0 becomes 1, and a clear box discards number and multiplier.
void Grid_Read_Code(int grid, int column, int row, float& code) {
  const bool ticked = guikit::Grid_Get_Check(grid, row, column);
  if (!ticked)
    code = 0.0f;
  else if (std::fabs(code) < 0.001f)
    code = 1.0f;
}

void Grid_Toggle_Code(const guikit::Event& event, int g, std::string_view format, int offset) {
  if (event.kind != guikit::Event_Kind::Field_Changed || event.values[0] != event.values[1]) return;
  const int grid = event.values[0];
  const int row = event.values[2], column = event.values[3];
  // Lets box columns alone through: with g = 2 and offset 0 these are 2, 4, 6 and so on. The value
  // is read one column to the left, hence the lower bound of 2.
  if (row < 1 || column < 2 || g < 1 || (column - offset) % g != 0) return;
  Refinement_Codes_Module_State& s = Refinement_Codes_Module;
  if (!guikit::Grid_Get_Check(grid, row, column))
    s.Cell_Code = 0.0f;
  else if (std::fabs(s.Cell_Code) < 0.001f)
    s.Cell_Code = 1.0f;
  // Also called before the read, so that an earlier error is not taken for a failure of this one.
  // If the value cannot be read, the cell is left as it is.
  guikit::Info_Error();
  const double value = guikit::Grid_Get_Real(grid, row, column - 1);
  if (guikit::Info_Error() != guikit::Error_None) return;
  s.Cell_Value = value;
  s.Cell_State = std::fabs(s.Cell_Code) <= 0.001f ? "fixed" : "refin";
  Grid_Put_Coded_Value(grid, column - 1, row, s.Cell_Value, s.Cell_State, format);
}

// Has no model to count sharers in, so a shared code such as 21 is shown as plainly refined.
void Grid_Put_Value_By_Code(int grid, int column, int row, double value, float code,
                            std::string_view format) {
  Grid_Put_Coded_Value(grid, column, row, value, std::fabs(code) < 0.001f ? "fixed" : "refin", format);
}

// Leaves the next column alone, unlike Grid_Put_Coded_Value, which sets a box there.
void Grid_Put_Value_With_State(int grid, int column, int row, double value, std::string_view state,
                               std::string_view format) {
  Put_Value(grid, column, row, value, state, format);
}

void Build_Refined_Names(const PCR_Model& model, std::string_view kind_text) {
  const std::string_view key = kind_text.substr(0, 2);
  Code_Kind kind;
  if (key == "gl")
    kind = Code_Kind::Pattern;
  else if (key == "xl")
    kind = Code_Kind::Atom;
  else if (key == "pa")
    kind = Code_Kind::Phase;
  else if (key == "nv")
    kind = Code_Kind::Vector;
  else
    return;
  std::vector<std::string> names;
  For_Each_Code(model, kind, false, [&](Code_Kind k, float code, int a, int b, int c) {
    // A code without a parameter number, such as a plain 1, gets no name. A shared number gives
    // one name for each code that bears it.
    if (Number_Of(code) == 0) return;
    switch (k) {
      case Code_Kind::Pattern: names.push_back(Padded(engine::refine::Pattern_Param_Name(model, c, a))); break;
      case Code_Kind::Atom: names.push_back(Padded(engine::refine::Atom_Param_Name(model, b, c, a))); break;
      case Code_Kind::Phase: names.push_back(Padded(engine::refine::Phase_Param_Name(model, b, c, a))); break;
      case Code_Kind::Vector: names.push_back(Padded(engine::refine::Kvec_Param_Name(a, b, c))); break;
    }
  });
  Refined_Name_List& list = Refinement_Codes_Module.Refined_Names[static_cast<std::size_t>(kind)];
  list.count = static_cast<int>(names.size());
  // Earlier names stay in the list in this case, so count can differ from names.size().
  if (list.count == 0) return;
  list.names = std::move(names);
}

void Free_Refined_Names() {
  for (Refined_Name_List& l : Refinement_Codes_Module.Refined_Names) {
    l.names.clear();
    // clear() keeps the capacity; this asks for the memory to be given back.
    l.names.shrink_to_fit();
  }
}

// Refers to the shared list itself, so a later Build_Refined_Names for the same kind changes what
// the caller sees.
const Refined_Name_List& Refined_Names(Code_Kind kind) {
  return Refinement_Codes_Module.Refined_Names[static_cast<std::size_t>(kind)];
}

}  // namespace editor::dialogs
