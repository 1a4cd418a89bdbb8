/*
 * Brings the windows up to date in two ways, both steered by st.Plot_Mode. Plot_by_Mode draws the
 * graph anew from the current limits, while Refresh_by_Mode puts stored bitmaps back without
 * plotting again. In calculation mode both add the overlay last, on top of the graph.
 */
#include "plotter/redraw.h"

#include "plotter/multi_graphs.h"

#include "guikit/graphics.h"
#include "plotter/graph2d.h"
#include "plotter/plot_modes.h"

namespace plotter {

void Plot_by_Mode(Plotter_State& st) {
  const Plot_Mode mode = st.Plot_Mode;
  if (mode == Plot_Mode::None) {
    Draw_Title_Screen(st);
  } else if (mode == Plot_Mode::Single || mode == Plot_Mode::Multi || mode == Plot_Mode::Calculation) {
    plot_graph2d(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
    if (mode == Plot_Mode::Calculation) {
      // The target is set again after plotting, so that the overlay goes to the main window.
      guikit::Select_Target(guikit::Main_Window);
      Draw_Calculation_Overlay(st);
    }
  }
  else if (mode == Plot_Mode::Graph2D_Contour) {
    Plot_Graph2D_Contour(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.First_Pattern,
                         st.Last_Pattern);
  } else if (mode == Plot_Mode::Graph3D) {
    // This mode takes the Data limits, where the modes above take the Plot limits.
    Plot_Graph3D(st, st.nperfiles, st.Data_XMin, st.Data_XMax, st.Data_YMin, st.Data_YMax,
                 st.View_Rotation, st.View_Elevation);
  } else if (mode == Plot_Mode::Graph3D_Surface) {
    Plot_Graph3D_Surface(st, st.View_Rotation, st.View_Elevation);
  }
}

// A bitmap id of 0 means there is nothing to put back. The quick view comes first so that the main
// window is the target selected last.
void Refresh_by_Mode(Plotter_State& st) {
  if (st.QuickView_Open && st.QuickView_Bitmap != 0) {
    guikit::Select_Target(st.QuickView_Window);
    guikit::Bitmap_Put(st.QuickView_Bitmap, st.QuickView_Window);
  }
  guikit::Select_Target(guikit::Main_Window);
  // Every mode puts the graph's bitmap back; the calculation mode draws its
  // tool's overlay on it.
  if (st.Plot_Bitmap != 0) guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
  if (st.Plot_Mode == Plot_Mode::Calculation) Draw_Calculation_Overlay(st);
}

}  // namespace plotter
