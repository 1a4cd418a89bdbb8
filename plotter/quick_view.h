#pragma once
// The quick view: a child window that leafs through the profile files of a
// folder one at a time (observed, calculated and difference curves,
// reflection ticks, excluded regions), zooms with a rubber band and hands
// the shown profile over to the main window.
#include "guikit/commands.h"
#include "plotter/state.h"

namespace plotter {

inline constexpr int QuickView_Toolbar = 30105;

// The commands of the window's toolbar.
namespace quick_view_cmd {
inline constexpr int Choose_Folder = 40127, Previous = 40103, Next = 40131, Hand_Over = 40126,
                     Close_View = 40114;
}
using QuickView_Command_Table = guikit::Command_Table<Plotter_State>;
// The window's toolbar and its handlers.
const QuickView_Command_Table& QuickView_Commands();

void Define_QuickView_Resources();

void Open_QuickView(Plotter_State& st);
// The handler of the quick-view window on the event in st.Event_Message.
void ihand_winqvprf(Plotter_State& st);
void QuickView_Draw(Plotter_State& st, float xl, float xr, float yb, float yt);
void QuickView_Empty_Screen(Plotter_State& st);
// The folder's profile files read one by one (the command "choose folder"
// after the chooser).
void QuickView_Scan_Folder(Plotter_State& st, const std::string& folder);

}  // namespace plotter
