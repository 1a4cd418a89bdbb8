#pragma once
// The view commands of the visualiser's menu and toolbars: the direction of
// view and the layer of the 2-D display, the intensities shown, the display
// switches, the change between the 2-D and 3-D displays and the mouse modes
// of the 3-D display.
#include "visualiser/events/session.h"

namespace visualiser::events {

// Puts the handlers of these commands into the main window's table.
void Add_View_Handlers(Commands& t);

}  // namespace visualiser::events
