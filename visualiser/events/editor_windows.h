#pragma once
// The visualiser's text editor windows ("Quendra ASCII Editor"): one window
// a file, with a menu to save the text, save it under another name and close
// the window.  Closing an editor, or leaving the program, with changes not
// saved asks whether to save them first.
#include <string>

#include "guikit/guikit.h"
#include "visualiser/events/session.h"

namespace visualiser::events {

// Opens an editor on the file (relative to the current folder); a file that
// cannot be read is named in an error box.
void Open_Editor(Session& s, const std::string& path);

// The menu command of an editor window (the event is the session's last
// one); false when the event is not one.
bool Editor_Command(Session& s, const guikit::Event& e);
// The commands of the editor windows' menu with their handlers (which act on
// the window of the session's last event).
const Commands& Editor_Commands();

// Closes an editor window, asking first when its text has changes not
// saved; false (the window stays) when the user cancels or the save fails.
// A window that is no editor is not touched (false).
bool Close_Editor(Session& s, int handle);

// Closes every editor window the same way; false when one stays open.
bool Close_Editors(Session& s);

}  // namespace visualiser::events
