#pragma once
// The visualiser's event loop and its window and file commands: the loop
// hands each message of the kit to its handler until Exit or the main
// window's close; expose and resize redraw the display in use (or the
// start-up picture); the file commands open a job into the 2-D or 3-D
// display, close it, edit it, print and export the plane picture, and exit.
// The session and the redraws the commands share are in session.h.
#include "visualiser/events/session.h"

namespace visualiser::events {

void GENERAL_PROC(Session& s);
// Runs the main window's command of the last event through its table.
void EVENTO_MENU(Session& s);
void EVENTO_EXPOSE(Session& s);
void EVENTO_RESIZE(Session& s);
// The commands of the main window's menu and three toolbars with their
// handlers; EVENTO_MENU dispatches through them.
const Commands& Main_Commands();

}  // namespace visualiser::events
