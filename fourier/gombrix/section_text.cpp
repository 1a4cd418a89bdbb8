/*
 * Builds the status line of the current section and the read-out under the pointer in the plane
 * window. Section_Status_Text picks one of four forms from plane mode and layer sum, shows it in
 * the status bar and also stores the plane constant in the view. Plane_Pointer_Text takes the
 * density from the filled section array and works out the fractional position separately.
 */
#include "fourier/gombrix/section_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fourier/gombrix/sections.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

// The width is a minimum: 0.25 with 7 and 4 gives " 0.2500", while a longer number pushes the
// columns after it to the right.
std::string Format_Fixed(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

namespace {

std::string F(double value, int width, int decimals) { return Format_Fixed(value, width, decimals); }

std::string I(int value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*d", width, value);
  return buffer;
}

// Appends a piece two columns after the last non-blank character.
void Put_After(std::string& text, const std::string& piece) {
  text = std::string(orbelin::text::Trim_Right(text)) + " " + piece;
}

// A negative number carries its own minus, so a separate sign is written just for zero and above.
void Put_Signed(std::string& text, double value, int width) {
  if (value >= 0) {
    Put_After(text, "+");
    text += " " + F(value, width, 3);
  } else {
    Put_After(text, F(value, width, 3));
  }
}

}  // namespace

std::string Section_Status_Text(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  std::string text;
  if (v.plane_mode && !v.layer_sum) {
    const auto& n = v.plane_normal;
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The plane n.x + D = 0 at distance offset along n has D = -|n| * offset: normal (0, 0, 2) and
    // offset 3 give 2z - 6 = 0.
    v.plane_constant = -length * v.plane_offset;
    text = "Plane " + F(n[0], 10, 3);
    Put_After(text, "X");
    Put_Signed(text, n[1], 10);
    Put_After(text, "Y");
    Put_Signed(text, n[2], 10);
    Put_After(text, "Z");
    Put_Signed(text, v.plane_constant, 12);
    text += " = 0";
  } else if (v.plane_mode) {
    text = " ";
  } else {
    const int axis = std::clamp(v.section_axis, 1, 3);
    const char* names[3] = {"Z", "X", "Y"};
    // Index of the axis the layers run along, the same choice as the s member from Axes_Of.
    const std::size_t a = axis == 1 ? 2 : axis == 2 ? 0 : 1;
    const std::string name = names[axis - 1];
    if (!v.layer_sum) {
      const int layer = Current_Layer(v);
      // Both end layers count, hence grid + 1: a grid of 4 from 0 in steps of 0.25 shows layer 2
      // as 2/5 at 0.2500.
      text = " Layer " + name + ": " + I(layer, 3) + "/" + I(m.grid[a] + 1, 3) + std::string(10, ' ') + " " + name +
             ": " + F(m.limits[2 * a] + (layer - 1) * m.steps[a], 7, 4);
    } else {
      text = " Add Layers " + name + " " + std::string(10, ' ') + F(v.sum_from, 7, 4) + " <->" + F(v.sum_to, 7, 4);
    }
  }
  if (text.size() > 100) text.resize(100);
  guikit::Status_Bar_Text(guikit::Main_Window, 1, text);
  return text;
}

std::string Plane_Pointer_Text(const Gombrix& g, double u, double vv) {
  const Contour_View& v = g.view;
  if (!(v.plane_u_from <= u && u <= v.plane_u_to && v.plane_v_from <= vv && vv <= v.plane_v_to)) return {};
  const std::optional<double> density = Section_Value_At(g, u, vv);
  if (!density) return {};
  // The point lies at w = plane_offset in the plane's frame, so it is rotated back to Cartesian
  // before the change to fractions.
  const Vec3D f = Map_Cart_To_Frac(g.map, View_Rotate_YZ(v, {u, vv, v.plane_offset}));
  char text[120];
  std::snprintf(text, sizeof text, "X:%7.3f   Y:%7.3f   Z:%7.3f   Density:%9.3f", f[0], f[1], f[2], *density);
  return text;
}

void Set_Map_Font() { guikit::Set_Font("101", guikit::Font_Style::Normal, 0.013333, 0.04); }

}  // namespace fourier::gombrix
