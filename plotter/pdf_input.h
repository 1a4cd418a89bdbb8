#pragma once
// The input file of the pair-distribution program Sarnoth: a structure
// (cell, space group, atom lines; typed or imported from a CIF, QRL,
// control or SHELX file) with the settings of the calculation, written in
// the QRL keyword layout from one dialog.  What the dialog shows lives for
// the whole run of the plotter, so that a later opening starts where the
// previous one ended.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/symmetry/space_group.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int PDF_Dialog = 184;

struct PDF_Input_State {
  // The panel texts: cell, space group, atom lines.
  std::string cell_text{}, group_text{}, atom_text{};
  orbelin::crystal::Cell_Type cell{};
  orbelin::symmetry::Spg_Record spg{};
  orbelin::crystal::Atom_List atoms{};
  // Rmin, Rmax, Rstep, Qmax, Qbroad, Qdamp, linear and quadratic
  // sharpening coefficients.
  std::array<float, 8> settings{};
  std::string output_name{};
  int radiation = 0;  // 1 neutrons, 2 X-rays
  std::string job_type{};
  std::string import_name{};
};

void Define_PDF_Dialog();

// The dialog "Preparation of a QRL file appropriate for Sarnoth".  After a
// save, output_name is the file written; run_request is -1 when it was
// written through "Run Sarnoth", else 0.
void Prepare_PDF_Input(Plotter_State& st, PDF_Input_State& pdf, std::string& output_name,
                       int& run_request);

// The menu command: the dialog with the plotter's kept state, then, after
// "Run Sarnoth", the run of the pair-distribution program on the file.
void Command_Prepare_PDF(Plotter_State& st);

// The three panel texts of the structure.
void Fill_PDF_Panels(PDF_Input_State& pdf);
// The structure from the three panel texts: true when it was built, else
// false with the reason in message.
bool Parse_PDF_Panels(PDF_Input_State& pdf, std::string& message);
// The non-blank lines of a text (CR LF or LF line ends), each cut at 132
// characters, at most 400.
std::vector<std::string> Split_Text_Lines(std::string_view text);
// The file's text for the structure and settings; title_source is the
// import file, blank when the structure was not imported in this opening.
std::string PDF_QRL_Text(const PDF_Input_State& pdf, std::string_view title_source);

}  // namespace plotter
