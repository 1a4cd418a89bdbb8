/*
 * Turns mouse positions into a density read-out or a rotation of the 3-D surface, and turns a
 * typed range into the intervals of layers to be summed. Mouse_Move chooses by view mode: in mode
 * 3 it changes the view angles and redraws, in the section modes it converts the window position
 * to section units and puts the text in the status bar. Layer_Sum_Dialog collects the range and
 * lets Set_Sum_Range split it before the redraw. All of them work on g.view, whose plot area and
 * units must belong to the section last drawn.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/pointer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/section_text.h"
#include "fourier/gombrix/sections.h"
#include "guikit/dialogs.h"
#include "orbelin/messages/message_windows.h"

namespace fourier::gombrix {

namespace {

void Mouse_Reports(bool on) {
  guikit::Report_Events(guikit::Event_Kind::Mouse_Up, on);
  guikit::Report_Events(guikit::Event_Kind::Mouse_Move, on);
}

}  // namespace

void Toggle_Pointer(Gombrix& g) {
  Contour_View& v = g.view;
  v.pointer = !v.pointer;
  // While atoms are shown the 3-D command is left as it is, so switching the pointer off does not
  // enable it then.
  if (!v.atoms_shown) guikit::Menu_Set_Enabled(Cmd_Contour_3D, !v.pointer);
  guikit::Menu_Set_Checked(Cmd_Pointer, v.pointer);
  Mouse_Reports(v.pointer);
}

// Takes a point in the units of the drawn section. On an oblique section these are Cartesian and
// are converted to fractions for the limit test and the text, while the density is looked up with
// the unconverted pair.
std::string Pointer_Text(const Gombrix& g, double h, double vv) {
  const Contour_View& v = g.view;
  const Fourier_Map& m = g.map;
  const Section_Axes ax = Axes_Of(v.section_axis);
  const int layer = Current_Layer(v);
  double a = h, b = vv;
  if (m.oblique[static_cast<std::size_t>(std::clamp(v.section_axis, 1, 3) - 1)]) {
    Vec3D frac{};
    // Layer 1 lies at s_min. The in-plane fractions stay zero, since only the Cartesian component
    // along the section normal is used from this point.
    frac[static_cast<std::size_t>(ax.s)] = v.s_min + (layer - 1) * v.s_step;
    const Vec3D point = Map_Frac_To_Cart(m, frac);
    Vec3D cart{};
    // The in-plane axes follow cyclically: axis 1 shows x across and y up, axis 2 y and z, axis 3
    // z and x.
    switch (v.section_axis) {
      case 2: cart = {point[0], h, vv}; break;
      case 3: cart = {vv, point[1], h}; break;
      default: cart = {h, vv, point[2]}; break;
    }
    const Vec3D f = Map_Cart_To_Frac(m, cart);
    a = f[static_cast<std::size_t>(ax.h)], b = f[static_cast<std::size_t>(ax.v)];
  }
  // Written as a negated conjunction, so a NaN coordinate also counts as off the section.
  if (!(v.h_min <= a && a <= v.h_max && v.v_min <= b && b <= v.v_max)) return {};
  const std::optional<double> density = Section_Value_At(g, h, vv);
  if (!density) return {};
  const double p = m.limits[static_cast<std::size_t>(2 * ax.s)] + (layer - 1) * m.steps[static_cast<std::size_t>(ax.s)];
  Vec3D xyz{};
  xyz[static_cast<std::size_t>(ax.h)] = a;
  xyz[static_cast<std::size_t>(ax.v)] = b;
  xyz[static_cast<std::size_t>(ax.s)] = p;
  char text[120];
  std::snprintf(text, sizeof text, "X:%7.3f   Y:%7.3f   Z:%7.3f   Density:%9.3f", xyz[0], xyz[1], xyz[2], *density);
  return text;
}

void Mouse_Move(Gombrix& g, double x, double y) {
  Contour_View& v = g.view;
  if (v.view_mode == 3) {
    // The differences must be taken before the position is stored. It is stored without the button
    // too, so a drag starts from the latest position and not from the end of the previous drag.
    const double dx = x - v.mouse_x, dy = y - v.mouse_y;
    v.mouse_x = x, v.mouse_y = y;
    if (v.mouse_button != 1) return;
    // Each move turns by a fixed step, whatever its length: 1 degree of azimuth, kept between -360
    // and 360 by fmod, and 0.75 degrees of elevation, held within 0 to 45. A zero difference
    // counts as negative.
    v.view_angles[0] = std::fmod(v.view_angles[0] + (dx > 0 ? 1.0f : -1.0f), 360.0f);
    v.view_angles[1] = dy > 0 ? std::min(v.view_angles[1] + 0.75f, 45.0f) : std::max(v.view_angles[1] - 0.75f, 0.0f);
    Draw_Contour_Section(g);
    return;
  }
  if (v.view_mode > 2 || !v.pointer) return;
  // The window position in the units of the drawn section.
  const auto& a = v.plot_area;
  const auto& u = v.plot_units;
  // Linear from plot_area to plot_units: the middle of the area gives the middle of the units.
  const double h = u[0] + (x - a[0]) / (a[2] - a[0]) * (u[2] - u[0]);
  const double vv = u[1] + (y - a[1]) / (a[3] - a[1]) * (u[3] - u[1]);
  const std::string text = v.plane_mode ? Plane_Pointer_Text(g, h, vv) : Pointer_Text(g, h, vv);
  if (text.empty()) Section_Status_Text(g);
  else guikit::Status_Bar_Text(guikit::Main_Window, 1, text);
}

// Splits a range at the cell edges into one or two intervals within 0 to 1. A refused range
// returns false with layer_sum, sum_from and sum_to already set, but sum_count and the intervals
// unchanged.
bool Set_Sum_Range(Gombrix& g, float a, float b) {
  Contour_View& v = g.view;
  v.layer_sum = true;
  if (a >= 0 && b >= 0) {
    // A range wholly in the next cell is moved back: 1.2 to 1.5 becomes 0.2 to 0.5.
    if (a > 1 && b > 1) a -= std::trunc(a), b -= std::trunc(b);
    v.sum_from = std::min(a, b), v.sum_to = std::max(a, b);
    // A range across the upper edge wraps round: 0.8 to 1.3 becomes 0.8 to 1 and 0 to 0.3.
    if (v.sum_to > 1) {
      v.sum_count = 2;
      v.sum_lower = {v.sum_from, 0.0f};
      v.sum_upper = {1.0f, v.sum_to - std::trunc(v.sum_to)};
    } else {
      v.sum_count = 1;
      v.sum_lower = {v.sum_from, 0.0f};
      v.sum_upper = {v.sum_to, 0.0f};
    }
  } else if (a < 0 && b < 0) {
    v.sum_from = a + 1, v.sum_to = b + 1;
    v.sum_count = 1;
    v.sum_lower = {std::min(v.sum_from, v.sum_to), 0.0f};
    v.sum_upper = {std::max(v.sum_from, v.sum_to), 0.0f};
  } else {
    // One end is negative: -0.3 to 0.2 becomes 0 to 0.2 and 0.7 to 1. With -0.5 and 1.2 the span
    // of 1.7 passes the first check, but the upper end fails the second.
    const float hi = std::max(a, b), lo = std::min(a, b);
    v.sum_from = a, v.sum_to = b;
    if (hi - lo > 2) {
      orbelin::messages::Error_Message_Box("Interval exceedes 2 units");
      return false;
    }
    if (hi > 1) {
      orbelin::messages::Error_Message_Box("Upper conditions exceedes the unit");
      return false;
    }
    v.sum_count = 2;
    v.sum_lower = {0.0f, lo + 1};
    v.sum_upper = {hi, 1.0f};
  }
  return true;
}

// The dialog of the layers to add, declared once.
void Declare_Layer_Sum_Dialog() {
  if (!guikit::Dialog_Description(Dialog_Layer_Sum)) {
    guikit::Dialog_Spec d{Dialog_Layer_Sum, "Adding Layers", 0, 0, {}};
    d.controls = {
        {.id = 1174, .kind = guikit::Control::Group, .label = "Active View Direction"},
        {.id = Field_Sum_From, .kind = guikit::Control::Real, .label = "From:", .container = 1174, .format = "(F6.4)",
         .minimum = -1.0, .maximum = 1.999},
        {.id = Field_Sum_To, .kind = guikit::Control::Real, .label = "To:", .container = 1174, .format = "(F6.4)",
         .minimum = -1.0, .maximum = 1.999},
        {.id = Radio_Sum_All, .kind = guikit::Control::Radio, .label = "Sum All"},
        {.id = Radio_Sum_All + 1, .kind = guikit::Control::Radio, .label = "Sum Positive", .radio_group = Radio_Sum_All},
        {.id = Radio_Sum_All + 2, .kind = guikit::Control::Radio, .label = "Sum Negative", .radio_group = Radio_Sum_All},
        {.id = 1, .kind = guikit::Control::Push_Button, .label = "OK"},
        {.id = 2, .kind = guikit::Control::Push_Button, .label = "Cancel"},
    };
    guikit::Define_Dialog(d);
  }
}

void Layer_Sum_Dialog(Gombrix& g) {
  Contour_View& v = g.view;
  v.sum_lower = {}, v.sum_upper = {};
  Declare_Layer_Sum_Dialog();
  guikit::Dialog_Load(Dialog_Layer_Sum);
  guikit::Put_Real(Field_Sum_From, 0.0, "(F6.4)");
  guikit::Put_Real(Field_Sum_To, 1.0, "(F6.4)");
  guikit::Range_Real(Field_Sum_From, -1.0, 1.999);
  guikit::Range_Real(Field_Sum_To, -1.0, 1.999);
  guikit::Put_Radio(Radio_Sum_All);
  float from = 0, to = 1;
  for (;;) {
    // Every result but OK ends the summation and returns without a redraw.
    if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
      guikit::Dialog_Unload(Dialog_Layer_Sum);
      v.layer_sum = false;
      v.sum_count = 1;
      return;
    }
    // Reads off an error left from earlier, so that the check after the From field concerns that
    // field.
    guikit::Info_Error();
    from = static_cast<float>(guikit::Get_Real(Field_Sum_From));
    bool bad = guikit::Info_Error() != guikit::Error_None;
    to = static_cast<float>(guikit::Get_Real(Field_Sum_To));
    bad = bad || guikit::Info_Error() != guikit::Error_None;
    const int sign = guikit::Get_Radio(Radio_Sum_All);
    // The buttons count from 1 in the order declared; no selection is taken as Sum All.
    v.sum_all = sign <= 1, v.sum_positive = sign == 2, v.sum_negative = sign == 3;
    if (!bad) break;
  }
  guikit::Dialog_Unload(Dialog_Layer_Sum);
  if (Set_Sum_Range(g, from, to)) Draw_Contour_Section(g);
}

}  // namespace fourier::gombrix
