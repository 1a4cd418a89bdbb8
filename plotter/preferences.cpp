/*
 * Fills a preferences record with the plot defaults, from the profile styles to the quick view.
 * The main window settings and the paths of outside programs are left as they were, so it can be
 * applied to a record in which these are already set.
 */
#include "plotter/preferences.h"

#include "guikit/graphics.h"

namespace plotter {

void Set_Default_Plot_Preferences(Plotter_Preferences& p) {
  using guikit::Rgb;
  p.save_context = false;
  p.internal_editor = true;
  const std::array<int, 6> colours = {Rgb(255, 0, 0),   Rgb(0, 0, 255),   Rgb(255, 255, 0),
                                      Rgb(0, 255, 0),   Rgb(255, 0, 255), Rgb(0, 255, 255)};
  for (std::size_t i = 0; i < p.profile_styles.size(); ++i) {
    Profile_Style& s = p.profile_styles[i];
    // Back to the struct's defaults first, so the colour is all that differs between styles. Six
    // colours serve twelve entries: 0 and 6 are both red.
    s = Profile_Style{};
    s.line_colour = s.marker_colour = colours[i % 6];
  }
  p.title_single.clear();
  p.title_multi = "Plot multi file";
  p.graph2d_background = Rgb(150, 200, 150);
  p.graph2d_foreground = Rgb(235, 235, 235);
  // Values follow the field order colour, position, font, style, size; size 20 is 0.02 of the
  // window.
  p.title_text = {Rgb(128, 0, 64), 3, 1, 1, 20};
  p.label_x = {Rgb(0, 64, 128), 3, 1, 1, 15};
  p.label_y = {Rgb(0, 64, 128), 7, 1, 1, 15};
  // A legend has no colour field, so its list starts with the position.
  p.legend = {3, 1, 1, 10};
  // The second value is the number format here, not a position.
  p.scale_x = p.scale_y = {Rgb(0, 0, 0), 0, 1, 1, 12};
  p.ycalc_style = {Rgb(0, 0, 0), 0, 1, 2, 5};
  p.ydiff_style = {Rgb(0, 0, 255), 0, 1, 2, 5};
  // Packed as 256 * 128 = 32768.
  p.reflections_colour = Rgb(0, 128, 0);
  p.reflections_width = 1;
  p.live_reflections = false;
  p.excluded_colour = Rgb(192, 192, 192);
  p.show_excluded = true;
  p.ignore_excluded_sides = false;
  p.excluded_match_foreground = true;
  p.hide_negative = true;
  p.contour_title = "Plot 2D contour multi file";
  p.contour_background = Rgb(214, 214, 214);
  p.contour_foreground = Rgb(255, 255, 202);
  p.contour_min_colour = Rgb(50, 50, 235);
  p.contour_max_colour = Rgb(235, 50, 50);
  p.contour_type = 1;
  p.contour_granularity = 20;
  p.contour_levels = 30;
  // The array holds exactly twenty colours; entries left out of the list would become 0, which is
  // black.
  p.contour_fill_colours = {Rgb(0, 0, 191),     Rgb(0, 0, 251),     Rgb(23, 23, 255),
                            Rgb(62, 62, 255),   Rgb(31, 131, 184),  Rgb(78, 176, 214),
                            Rgb(128, 128, 255), Rgb(3, 222, 222),   Rgb(103, 254, 213),
                            Rgb(10, 245, 169),  Rgb(10, 245, 128),  Rgb(16, 248, 33),
                            Rgb(135, 222, 18),  Rgb(199, 247, 53),  Rgb(234, 234, 0),
                            Rgb(255, 255, 0),   Rgb(255, 62, 62),   Rgb(255, 60, 60),
                            Rgb(255, 0, 0),     Rgb(223, 0, 0)};
  p.graph3d_title = "Plot 3D multi file";
  p.graph3d_background = Rgb(220, 200, 253);
  p.surface_title = "Plot 3D surface multi file";
  p.surface_background = Rgb(193, 193, 132);
  p.surface_lattice_colour = Rgb(198, 255, 198);
  p.surface_min_colour = Rgb(128, 0, 0);
  p.surface_max_colour = Rgb(255, 255, 0);
  p.surface_type = 1;
  p.qv_background = Rgb(164, 202, 246);
  p.qv_foreground = Rgb(255, 255, 255);
  p.qv_option = true;
  p.qv_colour = Rgb(192, 192, 192);
}

}  // namespace plotter
