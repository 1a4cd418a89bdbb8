#include "plotter/redraw.h"

#include "plotter/multi_graphs.h"

#include <string_view>

#include "guikit/graphics.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/graph2d.h"
#include "plotter/plot_modes.h"

namespace plotter {

using orbelin::text::Trim_Right;

void Plot_by_Mode(Plotter_State& st) {
  const std::string_view mode = Trim_Right(st.Plot_Mode);
  if (mode == "none") {
    Draw_Title_Screen(st);
  } else if (mode == "single" || mode == "multi" || mode == "calculation") {
    plot_graph2d(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
    if (mode == "calculation") {
      guikit::Select_Target(guikit::Main_Window);
      Draw_Calculation_Overlay(st);
    }
  }
  else if (mode == "graph2dcontour") {
    Plot_Graph2D_Contour(st, st.nperfiles, st.Plot_XMin, st.Plot_XMax, st.First_Pattern,
                         st.Last_Pattern);
  } else if (mode == "graph3d") {
    Plot_Graph3D(st, st.nperfiles, st.Data_XMin, st.Data_XMax, st.Data_YMin, st.Data_YMax,
                 st.View_Rotation, st.View_Elevation);
  } else if (mode == "graph3dsurf") {
    Plot_Graph3D_Surface(st, st.View_Rotation, st.View_Elevation);
  }
}

void Refresh_by_Mode(Plotter_State& st) {
  if (st.QuickView_Open && st.QuickView_Bitmap != 0) {
    guikit::Select_Target(st.QuickView_Window);
    guikit::Bitmap_Put(st.QuickView_Bitmap, st.QuickView_Window);
  }
  guikit::Select_Target(guikit::Main_Window);
  const std::string_view mode = Trim_Right(st.Plot_Mode);
  const bool plain = mode == "none" || mode == "single" || mode == "multi" || mode == "graph3d" ||
                     mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph3dsurf";
  if (plain || mode == "calculation") {
    if (st.Plot_Bitmap != 0) guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
    if (mode == "calculation") Draw_Calculation_Overlay(st);
  }
}

}  // namespace plotter
