#pragma once
// The main graph of the plotter: the loaded profiles against the scattering
// variable with title, scales, legends, the calculated and difference curves
// and the reflection ticks of a profile file, the excluded regions and the
// centre target; the limits when profiles are loaded (Plot_ReMake) and on
// focus (Get_Plot_Limits); the highlighted markers of the pointer.
#include <span>
#include <string>

#include "plotter/state.h"

namespace plotter {

// Recomputes the limits and the profile-file state, switches to the single
// or multi mode and draws.  Valid in the modes "none", "single", "multi".
void Plot_ReMake(Plotter_State& st);
// Data_XMin and Data_XMax from the loaded profiles (inside the excluded
// regions at the sides when the preferences say so), and the x limits set
// to them.
void Set_Data_X_Extent(Plotter_State& st);
// Draws the first n profiles within the limits into a new Plot_Bitmap and
// shows it.
void plot_graph2d(Plotter_State& st, int n, float xmin, float xmax, float ymin, float ymax);
// Fits Plot_YMin and Plot_YMax to the data inside the present x range.
void Get_Plot_Limits(Plotter_State& st);
// Highlights reflections (1-based numbers) of the active profile file and
// entries (1-based) of the HKL Gen list on the screen.
void Draw_Index_Markers(Plotter_State& st, std::span<const int> reflections);
void Draw_Point_Markers(Plotter_State& st, std::span<const int> entries);
// A grey box with lines of text (the first the lowest) at (x, y) in plot
// units; width is the width of a line in characters.
void Draw_Legend_Box(Plotter_State& st, float x, float y, int width,
                     std::span<const std::string> lines);

// The font of a preference: font number 1 to 4, style number 1 to 9, size in
// thousandths of the window.
void Set_Preference_Font(int font, int style, int size);

inline double Milli_to_Units(int value) { return value / 1000.0; }
inline double Milli_to_Units_Double(int value) { return 2.0 * value / 1000.0; }

}  // namespace plotter
