#pragma once
// Refinement codes as the editor's pages show them: the arithmetic of a code
// (number and multiplier), the state a code is shown with (fixed, refined,
// refined together with other values), a value cell of a grid with its
// checkbox to the right, the toggling of that checkbox, and the lists of
// names of the refined parameters that the constraint and restraint dialogs
// offer.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/pcr_model.h"
#include "guikit/guikit.h"

namespace editor::dialogs {

// "fixed", "refin" (refined alone, or not yet numbered), "refco" (its
// number shared with another code of the model).
using Code_State = std::string;

struct Codeword_Parts {
  int n = 0;
  float m = 0.0f;
};

float Make_Codeword(int n, float m);
// n = INT(|c| / 10) as the engine reads it, m = c - 10 n with c's sign.
Codeword_Parts Split_Codeword(float c);
Code_State Codeword_State(const engine::model::PCR_Model& model, float c);
// How many other codes of the model carry c's number; -1 without a number.
int Codeword_Sharers(const engine::model::PCR_Model& model, float c);

// The text colours of the three states.
int State_Colour(std::string_view state);

// Shows a value in (column, row) of the current dialog's grid in the format,
// coloured by the state, and ticks the checkbox in column + 1 unless fixed.
void Grid_Put_Coded_Value(int grid, int column, int row, double value, std::string_view state,
                          std::string_view format);
// Reads the checkbox at (column, row) back into the model's code: unticked
// 0, ticked and fixed 1, ticked and refined unchanged.
void Grid_Read_Code(int grid, int column, int row, float& code);
// The handler of a field-changed event in a grid of column groups of width
// g: a checkbox column toggled recolours the value left of it.  Acts only
// when the field left and the field entered are one grid and the changed
// cell's column less `offset` is a multiple of g (offset 1 for grids whose
// checkboxes sit in the odd columns).
void Grid_Toggle_Code(const guikit::Event& event, int g, std::string_view format, int offset = 0);
void Grid_Put_Value_By_Code(int grid, int column, int row, double value, float code,
                            std::string_view format);
void Grid_Put_Value_With_State(int grid, int column, int row, double value, std::string_view state,
                               std::string_view format);

// The kinds of the name lists: pattern ("gl"), atom ("xl"), phase ("pa")
// and propagation-vector ("nv") codes.
enum class Code_Kind { Pattern, Atom, Phase, Vector };

struct Refined_Name_List {
  int count = 0;
  std::vector<std::string> names;  // 20 characters each
};

// The shared scratch of the code cells and the name lists: one for the
// whole program.
struct Refinement_Codes_Module_State {
  float Cell_Code = 0.0f;
  double Cell_Value = 0.0;
  Code_State Cell_State = "fixed";
  std::array<Refined_Name_List, 4> Refined_Names{};
};
inline Refinement_Codes_Module_State Refinement_Codes_Module;

// Counts and names the refined (numbered) codes of the kind named by the
// first two characters ("glb", "xl", "par", "nvk"); other kinds do nothing.
// A count of 0 keeps the kind's old list.
void Build_Refined_Names(const engine::model::PCR_Model& model, std::string_view kind);
void Free_Refined_Names();
const Refined_Name_List& Refined_Names(Code_Kind kind);

}  // namespace editor::dialogs
