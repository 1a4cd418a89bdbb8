#pragma once
// The visualiser's start and end: the settings file that keeps the last
// working folder, and the command line, of which only the folder is used.
//
// The settings file is "QndV.set" (read) and "qndv.set" (written) in the
// suite folder named by QUORVANE (the current folder when it is unset); on
// Unix "qndv.set" in the folder ".zxq" of the home folder.  It holds
//   ! Last Working Directory
//     LastDirectory = <folder>
// and a reader takes every line whose key begins with "lastd" (any case).
#include "visualiser/state/quendra_state.h"

namespace visualiser::startup {

// Reads the settings file, when there is one, and changes to its folder.
void LOAD_SETTINGS_QNDV(state::Quendra_State& st);
// The folder of the first command-line argument becomes the current folder;
// its name part is kept in File_Code.
void LINE_ARGUMENTS(state::Quendra_State& st);
// Writes the current folder into the settings file and changes back to the
// folder the program started in.
void SAVE_SETTINGS_QNDV(state::Quendra_State& st);

}  // namespace visualiser::startup
