#pragma once
// The events of the dialogs that stay open beside the plot: "Reciprocal
// Cells Settings", "Angles between ED reciprocal planes" and "Dynamic Change
// of Unit Cell" — their push buttons and their changed fields, including the
// track-bar arithmetic of the dynamic cell.
#include "visualiser/events/session.h"

namespace visualiser::events {

void EVENTO_PUSHBUTTON(Session& s);
void EVENTO_FIELDCHANGED(Session& s);

// Track bar k (0: a .. 5: gamma) at position t: the parameter becomes its
// reference value times (t / divisor + 1), and the parameters tied to it by
// the crystal system follow with their bars.
void Dynamic_Cell_Step(state::Quendra_State& st, int k, int t);
// The "Fine" box of parameter k toggled: the reference value moves to the
// current one, the bar to 0, and the range to +-10 % (lengths) or +-20 %
// (angles) when fine, +-100 % otherwise.
void Dynamic_Cell_Fine(state::Quendra_State& st, int k);

}  // namespace visualiser::events
