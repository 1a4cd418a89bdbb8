#include "fourier/gombrix/plane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/sections.h"
#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

namespace {

std::string F(double value, int width, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  return buffer;
}

std::string I(int value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*d", width, value);
  return buffer;
}

// Appends a piece two columns after the last non-blank character.
void Put_After(std::string& text, const std::string& piece) {
  text = std::string(orbelin::text::Trim_Right(text)) + " " + piece;
}

void Put_Signed(std::string& text, double value, int width) {
  if (value >= 0) {
    Put_After(text, "+");
    text += " " + F(value, width, 3);
  } else {
    Put_After(text, F(value, width, 3));
  }
}

}  // namespace

void Define_Plane(Gombrix& g) {
  Contour_View& v = g.view;
  if (!guikit::Dialog_Description(Dialog_Plane)) {
    guikit::Dialog_Spec d{Dialog_Plane, "Plane defined by 3 points", 0, 0, {}};
    for (int k = 0; k < 3; ++k)
      d.controls.push_back({.id = Field_Point_1 + k, .kind = guikit::Control::Text, .label = "P" + std::to_string(k + 1)});
    d.controls.push_back({.id = Field_Radius, .kind = guikit::Control::Real_Spin, .label = "Visualization radius:",
                          .format = "(F8.2)", .minimum = 0.0, .maximum = 1000.0, .step = 0.5});
    d.controls.push_back({.id = 1060, .kind = guikit::Control::Label, .label = "Angstroms"});
    d.controls.push_back({.id = 1, .kind = guikit::Control::Push_Button, .label = "OK"});
    d.controls.push_back({.id = 2, .kind = guikit::Control::Push_Button, .label = "Cancel"});
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Load(Dialog_Plane);
  for (int k = 0; k < 3; ++k)
    guikit::Put_Text(Field_Point_1 + k, orbelin::text::Trim_Right(v.plane_texts[static_cast<std::size_t>(k)]));
  guikit::Put_Real(Field_Radius, 5.0);
  std::array<Vec3D, 3> points{};
  double radius = 5.0;
  for (;;) {
    if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
      guikit::Dialog_Unload(Dialog_Plane);
      return;
    }
    guikit::Info_Error();
    for (int k = 0; k < 3; ++k) {
      std::array<float, 4> values{};
      std::array<int, 4> ints{};
      int count = 0;
      orbelin::text::GETNUM(guikit::Get_Text(Field_Point_1 + k).substr(0, 80), values, ints, count);
      if (count == 3) points[static_cast<std::size_t>(k)] = {values[0], values[1], values[2]};
    }
    radius = guikit::Get_Real(Field_Radius);
    if (guikit::Info_Error() == guikit::Error_None) break;
  }
  guikit::Dialog_Unload(Dialog_Plane);
  std::array<Vec3D, 3> c{};
  for (std::size_t k = 0; k < 3; ++k) c[k] = Map_Frac_To_Cart(g.map, points[k]);
  const Vec3D a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
  const Vec3D b{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
  const Vec3D n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], b[1] * a[0] - a[1] * b[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double t = Section_Tolerance;
  if (std::fabs(n[0]) <= t && std::fabs(n[1]) <= t && std::fabs(n[2]) >= t) {
    orbelin::messages::Info_Message_Box("For these points you don\xEF\xBF\xBDt need define a plane");
    return;
  }
  if (length <= t) {
    orbelin::messages::Info_Message_Box("The points aren\xEF\xBF\xBDt defining a plane");
    return;
  }
  v.plane_normal = n;
  v.plane_phi = std::fmod(std::atan2(n[1], n[0]) * 180.0 / std::numbers::pi + 360.0, 360.0);
  v.plane_theta = std::fmod(std::acos(n[2] / length) * 180.0 / std::numbers::pi + 360.0, 360.0);
  std::array<Vec3D, 3> w{};
  for (std::size_t k = 0; k < 3; ++k) w[k] = View_Rotate_ZY(v, c[k]);
  auto centre = [&](std::size_t axis) {
    const double lo = std::min({w[0][axis], w[1][axis], w[2][axis]});
    const double hi = std::max({w[0][axis], w[1][axis], w[2][axis]});
    return (lo + hi) / 2;
  };
  v.plane_u_from = centre(0) - radius, v.plane_u_to = centre(0) + radius;
  v.plane_v_from = centre(1) - radius, v.plane_v_to = centre(1) + radius;
  v.plane_offset = w[2][2];
  v.plane_mode = true;
  for (std::size_t k = 0; k < 3; ++k) {
    std::string text;
    for (std::size_t j = 0; j < 3; ++j) {
      if (j) text += "   ";
      text += std::string(orbelin::text::Trim_Right(F(points[k][j], 12, 4)));
    }
    text = orbelin::text::Adjust_Left(text);
    text.resize(40, ' ');
    v.plane_texts[k] = text;
  }
  Draw_Contour_Section(g);
}

std::string Section_Status_Text(Gombrix& g) {
  Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  std::string text;
  if (v.plane_mode && !v.layer_sum) {
    const auto& n = v.plane_normal;
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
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
    const std::size_t a = axis == 1 ? 2 : axis == 2 ? 0 : 1;
    const std::string name = names[axis - 1];
    if (!v.layer_sum) {
      const int layer = Current_Layer(v);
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
  const Vec3D f = Map_Cart_To_Frac(g.map, View_Rotate_YZ(v, {u, vv, v.plane_offset}));
  char text[120];
  std::snprintf(text, sizeof text, "X:%7.3f   Y:%7.3f   Z:%7.3f   Density:%9.3f", f[0], f[1], f[2], *density);
  return text;
}

}  // namespace fourier::gombrix
