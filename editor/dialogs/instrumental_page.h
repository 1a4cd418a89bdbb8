#pragma once
// The instrumental parameters of a pattern (dialog 131): the zero shift and
// the terms of the conversion to d-spacing, the wavelength (2theta) or the
// bank angle (time of flight, energy), and the thermal side of the
// epithermal time-of-flight form.
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Instrumental_Dialog_Id = 131;

void Instrumental_Page(Editor& ed, int& pattern);

}  // namespace editor::dialogs
