#pragma once
// The view commands of the visualiser's menu and toolbars: the direction of
// view and the layer of the 2-D display, the intensities shown, the display
// switches, the change between the 2-D and 3-D displays and the mouse modes
// of the 3-D display.
#include "visualiser/events/session.h"

namespace visualiser::events {

// Runs the command when it is one of these; false otherwise.
bool View_Command(Session& s, int command);

}  // namespace visualiser::events
