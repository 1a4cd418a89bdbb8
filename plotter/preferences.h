#pragma once
// The plotter's preferences record: the main window, the outside programs,
// the twelve profile styles, the texts and colours of the 2-D graph, the
// curves of a profile file, the contour, 3-D and surface graphs and the
// quick view.  Colours pack red + 256 green + 65536 blue; character sizes
// are thousandths of the window.
#include <array>
#include <string>

namespace plotter {

struct Profile_Style {
  int line_colour = 0;
  int line_style = 0;  // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash, 4 dot-dot-dash
  int line_width = 1;
  int marker_colour = 0;
  int marker_type = 2;  // 1 none, 2 circle, 3 to 8 custom 1 to 6
  int marker_size = 5;
  bool match_colour = true;
};

struct Text_Style {
  int colour = 0, position = 1, font = 1, style = 1, size = 10;
};
struct Legend_Style {
  int position = 1, font = 1, style = 1, size = 10;
};
struct Scale_Style {
  int colour = 0, format = 0, font = 1, style = 1, size = 12;
};
struct Curve_Style {
  int colour = 0, line_style = 0, line_width = 1, marker_type = 2, marker_size = 5;
};

struct Plotter_Preferences {
  // Main window (defaults set by the start-up configuration).
  int default_window_width = 800, default_window_height = 500;
  int window_background = 0, window_foreground = 0;
  bool confirm_exit = true;
  // Environment.
  bool save_context = false, internal_editor = true;
  std::string suite_folder{}, text_editor{}, web_browser{}, pdf_reader{}, cif_viewer{},
      ps_viewer{}, archiver{}, engine_executable{}, console_prefix{};
  // Profile styles; profile k uses entry ((k - 1) mod 12) + 1.
  std::array<Profile_Style, 12> profile_styles{};
  // Graph 2D.
  std::string title_single{}, title_multi{};
  int graph2d_background = 0, graph2d_foreground = 0;
  Text_Style title_text{}, label_x{}, label_y{};
  Legend_Style legend{};
  Scale_Style scale_x{}, scale_y{};
  // Profile-file curves.
  Curve_Style ycalc_style{}, ydiff_style{};
  int reflections_colour = 0, reflections_width = 1;
  bool live_reflections = false;
  int excluded_colour = 0;
  bool show_excluded = true, ignore_excluded_sides = false, excluded_match_foreground = true,
       hide_negative = true;
  // 2-D contour.
  std::string contour_title{};
  int contour_background = 0, contour_foreground = 0, contour_min_colour = 0,
      contour_max_colour = 0;
  int contour_type = 1, contour_granularity = 20, contour_levels = 30;
  std::array<int, 20> contour_fill_colours{};
  // 3-D graph and surface.
  std::string graph3d_title{};
  int graph3d_background = 0;
  std::string surface_title{};
  int surface_background = 0, surface_lattice_colour = 0, surface_min_colour = 0,
      surface_max_colour = 0, surface_type = 1;
  // Quick view.
  int qv_background = 0, qv_foreground = 0;
  bool qv_option = true;
  int qv_colour = 0;
};

// The defaults of every section from the profile styles to the quick view,
// with Save_Context false and Internal_Editor true.
void Set_Default_Plot_Preferences(Plotter_Preferences& prefs);

}  // namespace plotter
