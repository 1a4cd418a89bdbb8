#pragma once
// The visualiser's main program: the settings file, the command line, the
// main window, the event loop until the user quits, the settings file again
// and the window closed.  main.cpp calls it on the Qt backend; the program's
// Qt test runs it the same way.
#include <ostream>

namespace visualiser::events {

// The reports of the job-file reader, the list builders and the cell search
// go to `console`.  Returns the exit status.
int Quendra_Main(std::ostream& console);

}  // namespace visualiser::events
