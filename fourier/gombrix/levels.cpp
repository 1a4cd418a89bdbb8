/*
 * Runs the dialogs that edit the contour levels, with an event loop of its own for each one.
 * Define_Levels is the outer loop: it edits the count and range in g.view and calls Level_Colours
 * and Level_Styles from its buttons while it stays open. Those two collect edits in a local copy
 * and write to g.settings after their own dialog is unloaded, apart from the colour mode and the
 * palette, which change as soon as OK is pressed. Neither redraws anything; the section is drawn
 * again once, when Define_Levels ends.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/settings.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"

namespace fourier::gombrix {

namespace {

using guikit::Control;
using guikit::Control_Spec;

// Registers each dialog at most once, since a description that already exists is left alone. That
// makes it cheap for every entry point to call this first, in any order.
void Define_Dialogs() {
  if (!guikit::Dialog_Description(Dialog_Levels)) {
    guikit::Dialog_Spec d{Dialog_Levels, "Level Density", 0, 0, {}};
    d.controls = {
        {.id = Field_Level_Count, .kind = Control::Spin, .label = "N\u00ba Levels", .minimum = 1, .maximum = 20},
        {.id = Radio_Density, .kind = Control::Radio, .label = "Density Values"},
        {.id = Radio_Sigma, .kind = Control::Radio, .label = "Sigma Values", .radio_group = Radio_Density},
        {.id = Field_Level_Min, .kind = Control::Real, .label = "Minimum:", .format = "(F10.4)"},
        {.id = Field_Level_Max, .kind = Control::Real, .label = "Maximum:", .format = "(F10.4)"},
        {.id = Field_Level_Step, .kind = Control::Real, .label = "Increment:", .format = "(F10.4)"},
        {.id = Button_Colours, .kind = Control::Push_Button, .label = "Colours"},
        {.id = Button_Styles, .kind = Control::Push_Button, .label = "Style"},
        {.id = 1, .kind = Control::Push_Button, .label = "OK"},
        {.id = 2, .kind = Control::Push_Button, .label = "Cancel"},
    };
    guikit::Define_Dialog(d);
  }
  if (!guikit::Dialog_Description(Dialog_Level_Colours)) {
    guikit::Dialog_Spec d{Dialog_Level_Colours, "Levels Colours", 0, 0, {}};
    d.controls = {{.id = Radio_Set_1, .kind = Control::Radio, .label = "Use Set #1"},
                  {.id = Radio_Set_2, .kind = Control::Radio, .label = "Use Set #2", .radio_group = Radio_Set_1},
                  {.id = Radio_Set_User, .kind = Control::Radio, .label = "Use Set User", .radio_group = Radio_Set_1}};
    // The swatches of the user set, two rows of ten in their group: pressing
    // one chooses that level's colour.
    constexpr int Swatch_Group = 1190;
    d.controls.push_back({.id = Swatch_Group, .kind = Control::Group, .label = "Levels"});
    // The identifiers run on from First_Swatch: twenty swatches take 1222 to 1241, directly below
    // Radio_Set_User at 1242, so a larger Max_Levels would collide with it. same_row is false for
    // k = 0 and k = 10, which starts the two rows.
    for (int k = 0; k < Max_Levels; ++k)
      d.controls.push_back({.id = First_Swatch + k, .kind = Control::Push_Button, .label = std::to_string(k + 1),
                            .container = Swatch_Group, .same_row = k % 10 != 0});
    d.controls.push_back({.id = 1, .kind = Control::Push_Button, .label = "OK"});
    d.controls.push_back({.id = 2, .kind = Control::Push_Button, .label = "Cancel"});
    guikit::Define_Dialog(d);
  }
  if (!guikit::Dialog_Description(Dialog_Level_Styles)) {
    guikit::Dialog_Spec d{Dialog_Level_Styles, "Levels Type", 0, 0, {}};
    d.controls = {
        {.id = Field_Style_Level, .kind = Control::Spin, .label = "Level", .minimum = 1, .maximum = 20},
        {.id = Field_Style_Width, .kind = Control::Spin, .label = "Width", .minimum = 1, .maximum = 5},
        {.id = Radio_Solid, .kind = Control::Radio, .label = "Solid"},
        {.id = Radio_Solid + 1, .kind = Control::Radio, .label = "Dots", .radio_group = Radio_Solid},
        {.id = Radio_Solid + 2, .kind = Control::Radio, .label = "Dashes", .radio_group = Radio_Solid},
        {.id = Radio_Solid + 3, .kind = Control::Radio, .label = "Dot/Dash", .radio_group = Radio_Solid},
        {.id = 1, .kind = Control::Push_Button, .label = "OK"},
        {.id = Button_Finish, .kind = Control::Push_Button, .label = "Finish"},
        {.id = 2, .kind = Control::Push_Button, .label = "Cancel"},
    };
    guikit::Define_Dialog(d);
  }
}

// The limits and the increment shown for one kind of value.
void Show_Range(int count, std::array<float, 2> range) {
  guikit::Put_Integer(Field_Level_Count, count);
  guikit::Put_Real(Field_Level_Min, range[0]);
  guikit::Put_Real(Field_Level_Max, range[1]);
  // The increment is derived from the other fields and is not read back on OK. Five levels from -1
  // to 4 show 5 / 5 = 1; the max keeps a count of zero from dividing by zero.
  guikit::Put_Real(Field_Level_Step, std::fabs(range[1] - range[0]) / std::max(count, 1));
}

}  // namespace

void Declare_Level_Dialogs() { Define_Dialogs(); }

void Define_Levels(Gombrix& g) {
  Define_Dialogs();
  Contour_View& v = g.view;
  const float sigma = g.map.rho_sigma;
  // sigma_range is held in density units and divided by sigma just for display. With sigma 0.5, a
  // stored range of 1 to 3 is shown as 2 to 6, and OK multiplies it back. A sigma of zero shows
  // the stored numbers undivided.
  auto sigma_shown = [&] {
    return sigma != 0.0f ? std::array<float, 2>{v.sigma_range[0] / sigma, v.sigma_range[1] / sigma} : v.sigma_range;
  };
  const Contour_View kept = v;
  guikit::Dialog_Load(Dialog_Levels);
  // Until a range has been confirmed with OK, every opening takes the limits afresh from the
  // lowest and highest values of the map.
  if (!v.user_range) {
    float low = std::numeric_limits<float>::max(), high = -std::numeric_limits<float>::max();
    for (float x : g.map.rho_closed.v) low = std::min(low, x), high = std::max(high, x);
    v.density_range = v.sigma_range = {low, high};
  }
  if (v.sigma_levels) {
    guikit::Put_Radio(Radio_Sigma);
    Show_Range(v.level_count, sigma_shown());
  } else {
    guikit::Put_Radio(Radio_Density);
    Show_Range(v.level_count, v.density_range);
  }
  if (v.view_mode == 2 || v.view_mode == 3) guikit::Set_Field_State(Button_Styles, guikit::Field_State::Disabled);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // Field changes are reported so that switching between density and sigma can refill the fields;
  // the reporting is turned off again after the loop.
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, true);
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Dialog_Levels) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind == guikit::Event_Kind::Field_Changed) {
      if (e.values[1] == Radio_Density || e.values[0] == Radio_Density) Show_Range(v.level_count, v.density_range);
      if (e.values[1] == Radio_Sigma || e.values[0] == Radio_Sigma) Show_Range(v.level_count, sigma_shown());
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    switch (e.values[0]) {
      case Button_Colours:
        Level_Colours(g);
        // The nested dialog has loaded and unloaded itself, so this one is made current again
        // before its fields are used.
        guikit::Dialog_Select(Dialog_Levels);
        break;
      case Button_Styles:
        Level_Styles(g);
        guikit::Dialog_Select(Dialog_Levels);
        break;
      case 1: {
        // The value is clamped here as well as in the spin field, so that the count stays within 1
        // to Max_Levels for code that indexes by level.
        v.level_count = std::clamp(static_cast<int>(guikit::Get_Integer(Field_Level_Count)), 1, Max_Levels);
        const std::array<float, 2> range{static_cast<float>(guikit::Get_Real(Field_Level_Min)),
                                         static_cast<float>(guikit::Get_Real(Field_Level_Max))};
        // Get_Radio gives the position within the group that starts at Radio_Density, counted from
        // 1, so 2 means sigma values.
        if (guikit::Get_Radio(Radio_Density) == 2) {
          v.sigma_range = {range[0] * sigma, range[1] * sigma};
          v.sigma_levels = true;
        } else {
          v.density_range = range;
          v.sigma_levels = false;
        }
        v.user_range = true;
        open = false;
        break;
      }
      case 2:
        // Just the fields this dialog edits are put back, not the whole view, so user_colours_set
        // keeps what Level_Colours may have set meanwhile.
        v.level_count = kept.level_count;
        v.sigma_levels = kept.sigma_levels;
        v.user_range = kept.user_range;
        v.density_range = kept.density_range;
        v.sigma_range = kept.sigma_range;
        open = false;
        break;
      default: break;
    }
  }
  guikit::Report_Events(guikit::Event_Kind::Field_Changed, false);
  guikit::Dialog_Unload(Dialog_Levels);
  Draw_Contour_Section(g);
}

void Level_Colours(Gombrix& g) {
  Define_Dialogs();
  Program_Settings& s = g.settings;
  const int old_mode = s.level_colour_mode;
  guikit::Dialog_Load(Dialog_Level_Colours);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::Put_Radio(s.level_colour_mode == 2 ? Radio_Set_2 : s.level_colour_mode == 3 ? Radio_Set_User : Radio_Set_1);
  // Picked colours go into this copy; leaving with Cancel, or with OK on set 1 or 2, drops them.
  auto working = s.level_rgb;
  auto paint = [&](int k) {
    const auto& c = working[static_cast<std::size_t>(k)];
    guikit::Field_Colour(First_Swatch + k, -1, guikit::Rgb(c[0], c[1], c[2]));
  };
  if (g.view.user_colours_set)
    for (int k = 0; k < Max_Levels; ++k) paint(k);
  bool picked = false, applied = false;
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Dialog_Level_Colours) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    const int button = e.values[0];
    if (button >= First_Swatch && button < First_Swatch + Max_Levels) {
      // Swatches respond only while the third radio button, the user set, is selected.
      if (guikit::Get_Radio(Radio_Set_1) != 3) continue;
      const int k = button - First_Swatch;
      auto& c = working[static_cast<std::size_t>(k)];
      if (const auto chosen = guikit::Select_Colour(guikit::Rgb(c[0], c[1], c[2]))) {
        // The first component sits in the lowest byte: 33023 (128 * 256 + 255) unpacks to 255,
        // 128, 0.
        c = {*chosen & 255, (*chosen >> 8) & 255, (*chosen >> 16) & 255};
        paint(k);
        picked = true;
      }
    } else if (button == 1) {
      s.level_colour_mode = std::clamp(guikit::Get_Radio(Radio_Set_1), 1, 3);
      const auto& set = s.level_colour_mode == 3 ? working : Level_Colour_Set(s.level_colour_mode);
      for (int k = 0; k < Max_Levels; ++k) {
        const auto& c = set[static_cast<std::size_t>(k)];
        guikit::Set_Palette(Palette_First_Level + k, guikit::Rgb(c[0], c[1], c[2]));
      }
      applied = true;
      open = false;
    } else if (button == 2) {
      picked = false;
      open = false;
    }
  }
  guikit::Dialog_Unload(Dialog_Level_Colours);
  // The user set is stored when it has just been switched to, even with no colour picked, or when
  // a colour was picked while it was already in use.
  if (applied && s.level_colour_mode == 3 && (s.level_colour_mode != old_mode || picked)) {
    s.level_rgb = working;
    g.view.user_colours_set = true;
    s.settings_changed = true;
  }
}

void Level_Styles(Gombrix& g) {
  Define_Dialogs();
  // Holds line type and width per level; zeros mark a level that was not visited, and the final
  // loop skips them.
  std::array<std::array<int, 2>, Max_Levels> work{};
  guikit::Dialog_Load(Dialog_Level_Styles);
  guikit::Put_Integer(Field_Style_Level, 1);
  guikit::Put_Integer(Field_Style_Width, 1);
  guikit::Put_Radio(Radio_Solid);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  auto read = [&] {
    const int level = static_cast<int>(guikit::Get_Integer(Field_Style_Level));
    // The level becomes an index below, so a number outside the table is ignored.
    if (level < 1 || level > Max_Levels) return;
    work[static_cast<std::size_t>(level - 1)] = {guikit::Get_Radio(Radio_Solid),
                                                 static_cast<int>(guikit::Get_Integer(Field_Style_Width))};
  };
  for (bool open = true; open;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.window != Dialog_Level_Styles) {
      if (e.kind == guikit::Event_Kind::Close_Request && e.window == guikit::Main_Window) break;
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    // OK records the level shown and leaves the dialog open for the next one; Finish records it
    // and closes.
    if (e.values[0] == 1) read();
    if (e.values[0] == Button_Finish) {
      read();
      open = false;
    }
    if (e.values[0] == 2) open = false;
  }
  guikit::Dialog_Unload(Dialog_Level_Styles);
  for (int k = 0; k < Max_Levels; ++k) {
    auto& line = g.settings.level_line[static_cast<std::size_t>(k)];
    const auto& w = work[static_cast<std::size_t>(k)];
    // Level 3 with Dashes and width 2 gives work[2] = {3, 2}, copied to line[1] = 3 and line[2] =
    // 2. The settings are marked changed only where a value really differs.
    if (w[1] > 0 && w[1] != line[2]) line[2] = w[1], g.settings.settings_changed = true;
    if (w[0] > 0 && w[0] != line[1]) line[1] = w[0], g.settings.settings_changed = true;
  }
}

}  // namespace fourier::gombrix
