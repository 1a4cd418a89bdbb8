#pragma once
// The settings of the 3-D model window: render method, light, view and
// scale factors (reset at each opening), the spin step and the two colours
// (kept for the whole run).
#include "guikit/scene3d_types.h"

namespace plotter {

struct Model3D_Settings {
  int window = 0;
  guikit::Render render = guikit::Render::Lit_Gouraud;
  double light_elevation = 45, light_rotation = 0, light_distance = 12;
  double view_elevation = 22.5, view_rotation = -45, view_distance = 20;
  double scale_x = 1, scale_y = 1, scale_z = 1;
  // Kept from one opening to the next.
  double step = 4;
  int material_colour = 160 + 256 * 49 + 65536 * 192;
  int edge_colour = 0;
  bool dragging = false;
  double last_x = 0, last_y = 0;
};

}  // namespace plotter
