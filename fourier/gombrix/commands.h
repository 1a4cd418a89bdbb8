#pragma once
// The command tables of GOmbrix's two window modes: the main window (menu
// 30001 and toolbar 30101) and the plot window (toolbars 30102 and 30103),
// each command once with its menu place, toolbar caption, tip and handler.
// The menus and toolbars are declared from them and the event loops
// dispatch through them.
#include "fourier/gombrix/gombrix_state.h"
#include "guikit/commands.h"

namespace fourier::gombrix {

using Commands = guikit::Command_Table<Gombrix>;

const Commands& Main_Commands();
const Commands& Plot_Commands();

}  // namespace fourier::gombrix
