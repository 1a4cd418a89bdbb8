#pragma once
// The profile parameters of a phase in a pattern (dialog 200): scale and
// overall B, the cell, the widths and shape parameters (laid out by the
// kind of data and the profile function), the widths of the second
// wavelength, the asymmetry or exponential-decay parameters and the
// preferred orientation, each value with its refine box.
#include <string>

#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Profile_Dialog_Id = 200;

void Profile_Page(Editor& ed, int& phase, int& pattern);

// The title of a refinement page: the prefix, "Phase" with the phase number
// right-aligned in two columns and two blanks, the separator, and "Pattern"
// with the pattern number in one column and a blank.
std::string Refinement_Page_Title(const std::string& prefix, int phase, int pattern,
                                  const std::string& separator = " ");

}  // namespace editor::dialogs
