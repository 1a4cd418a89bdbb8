/*
 * Asks for three points in fractional coordinates and turns the contour view into a section
 * through them. Define_Plane reads the dialog until its fields are valid, builds the normal from
 * the Cartesian points, and derives two view angles, a window around the points and an offset
 * along the normal. All of this is stored in the view before the section is drawn. Cancelled or
 * refused input returns before the plane settings of the view are touched.
 */
#include "fourier/gombrix/dialogs.h"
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

// The dialog of the plane through three points, declared once.
void Declare_Plane_Dialog() {
  if (!guikit::Dialog_Description(Dialog_Plane)) {
    guikit::Dialog_Spec d{Dialog_Plane, "Plane defined by 3 points", 0, 0, {}};
    // The three text fields take consecutive identifiers from Field_Point_1, which Define_Plane
    // relies on when it loops over them.
    for (int k = 0; k < 3; ++k)
      d.controls.push_back({.id = Field_Point_1 + k, .kind = guikit::Control::Text, .label = "P" + std::to_string(k + 1)});
    d.controls.push_back({.id = Field_Radius, .kind = guikit::Control::Real_Spin, .label = "Visualization radius:",
                          .format = "(F8.2)", .minimum = 0.0, .maximum = 1000.0, .step = 0.5});
    d.controls.push_back({.id = 1060, .kind = guikit::Control::Label, .label = "Angstroms"});
    d.controls.push_back({.id = 1, .kind = guikit::Control::Push_Button, .label = "OK"});
    d.controls.push_back({.id = 2, .kind = guikit::Control::Push_Button, .label = "Cancel"});
    guikit::Define_Dialog(d);
  }
}

void Define_Plane(Gombrix& g) {
  Contour_View& v = g.view;
  Declare_Plane_Dialog();
  guikit::Dialog_Load(Dialog_Plane);
  for (int k = 0; k < 3; ++k)
    guikit::Put_Text(Field_Point_1 + k, orbelin::text::Trim_Right(v.plane_texts[static_cast<std::size_t>(k)]));
  // The radius starts from 5 at each opening, while the points come back from the last accepted
  // plane.
  guikit::Put_Real(Field_Radius, 5.0);
  std::array<Vec3D, 3> points{};
  double radius = 5.0;
  for (;;) {
    if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
      guikit::Dialog_Unload(Dialog_Plane);
      return;
    }
    // Discards an earlier error, so that the test at the end of the loop concerns only this
    // reading.
    guikit::Info_Error();
    for (int k = 0; k < 3; ++k) {
      std::array<float, 4> values{};
      std::array<int, 4> ints{};
      int count = 0;
      orbelin::text::GETNUM(guikit::Get_Text(Field_Point_1 + k).substr(0, 80), values, ints, count);
      // A field without exactly three numbers leaves its point as it was: the origin at first, or
      // the value read in an earlier round.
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
  // The cross product of the two edges from the first point; its length is not 1 but the area they
  // span.
  const Vec3D n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], b[1] * a[0] - a[1] * b[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double t = Section_Tolerance;
  // A normal along z means the points lie in an ordinary z layer, which needs no plane.
  if (std::fabs(n[0]) <= t && std::fabs(n[1]) <= t && std::fabs(n[2]) >= t) {
    orbelin::messages::Info_Message_Box("For these points you don\xEF\xBF\xBDt need define a plane");
    return;
  }
  // Points in a line, or coinciding, give a zero normal; leaving here also keeps the division by
  // length below away from zero.
  if (length <= t) {
    orbelin::messages::Info_Message_Box("The points aren\xEF\xBF\xBDt defining a plane");
    return;
  }
  v.plane_normal = n;
  // Adding 360 before the remainder maps negative angles into 0 to 360: -90 becomes 270.
  v.plane_phi = std::fmod(std::atan2(n[1], n[0]) * 180.0 / std::numbers::pi + 360.0, 360.0);
  v.plane_theta = std::fmod(std::acos(n[2] / length) * 180.0 / std::numbers::pi + 360.0, 360.0);
  std::array<Vec3D, 3> w{};
  // The new angles must be in the view by now, since the rotation takes them from there.
  for (std::size_t k = 0; k < 3; ++k) w[k] = View_Rotate_ZY(v, c[k]);
  auto centre = [&](std::size_t axis) {
    const double lo = std::min({w[0][axis], w[1][axis], w[2][axis]});
    const double hi = std::max({w[0][axis], w[1][axis], w[2][axis]});
    return (lo + hi) / 2;
  };
  // The window is centred on the extent of the points, not on their mean, and is twice the radius
  // wide.
  v.plane_u_from = centre(0) - radius, v.plane_u_to = centre(0) + radius;
  v.plane_v_from = centre(1) - radius, v.plane_v_to = centre(1) + radius;
  // After the rotation the normal lies along the third axis, so the three points share this
  // coordinate and one of them is enough.
  v.plane_offset = w[2][2];
  v.plane_mode = true;
  for (std::size_t k = 0; k < 3; ++k) {
    std::string text;
    for (std::size_t j = 0; j < 3; ++j) {
      if (j) text += "   ";
      text += std::string(orbelin::text::Trim_Right(Format_Fixed(points[k][j], 12, 4)));
    }
    text = orbelin::text::Adjust_Left(text);
    // Fixes the stored text at 40 characters, padded or cut.
    text.resize(40, ' ');
    v.plane_texts[k] = text;
  }
  Draw_Contour_Section(g);
}

}  // namespace fourier::gombrix
