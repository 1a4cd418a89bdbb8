#pragma once
// The modal dialogs that change the crystal and the ranges of the displays:
// the unit cells, the space group, the resolution limits and wavelength, the
// limits of the 3-D view and the zone axis of the 2-D view.  Each returns -1
// when cancelled (or when nothing was given), 0 when confirmed; the zone
// axis 1 when no plane was found for the direction.
#include "visualiser/state/quendra_state.h"

namespace visualiser::plot {

inline constexpr int Cell_Dialog = 111, Space_Group_Dialog = 109, Dmin_Dialog = 110,
                     Limits_Dialog = 116, Zone_Axis_Dialog = 105;

// Declares the five dialogs (once, before their first use).
void Declare_Crystal_Dialogs();

int DIALOG_CELL(state::Quendra_State& st);
int DIALOG_SPACEGROUP(state::Quendra_State& st);
int DIALOG_DMIN(state::Quendra_State& st);
int DIALOG_LIMITS_XYZ(state::Quendra_State& st);
int VIEW_ZONE_AXIS(state::Quendra_State& st);

}  // namespace visualiser::plot
