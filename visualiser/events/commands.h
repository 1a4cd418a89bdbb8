#pragma once
// The command tables of the visualiser's windows: the main window's menu and
// its three toolbars, and the editor windows' menu, each command with its
// handler.  The menus and toolbars are declared from the same rows
// (window/main_window.h), and the event loop dispatches through the tables.
#include "guikit/commands.h"
#include "visualiser/events/session.h"

namespace visualiser::events {

using Commands = guikit::Command_Table<Session>;

const Commands& Main_Commands();
// The handlers read the editor window from the session's last event.
const Commands& Editor_Commands();

}  // namespace visualiser::events
