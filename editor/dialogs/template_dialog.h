#pragma once
// The simple-calculation template: a structure (imported from a SHELX, CIF
// or keyword file) made into a model for a calculated pattern of X-rays,
// constant-wavelength neutrons or time-of-flight neutrons, with default
// instrument values or an instrumental resolution file.
#include <string>

#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Template_Dialog_Id = 160;

// kind "cif" or "shelx": a structure was imported just before; "" none.
void Simple_Calculation_Dialog(Editor& ed, const std::string& kind);

// The integer after "ireso" on the first line of a file; 0 without one or
// when the file cannot be read.
int Get_IRF_Ireso(const std::string& file);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Template_Dialog();

}  // namespace editor::dialogs
