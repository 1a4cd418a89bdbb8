/*
 * Runs the interactive plot window on one table of commands and one event loop. Plot_Window
 * enters, hands events to Plot_Event until that returns false, and then leaves. Entering saves the
 * menu states and replaces the toolbars, and leaving restores them, so the two belong together.
 * Most commands change the shared view in g and then redraw the section, while view mode 4, the
 * isosurface, is passed to functions of its own. Changes to the map limits must also renew the
 * steps and the closed grid before drawing.
 */
#include "fourier/gombrix/dialogs.h"
#include "fourier/gombrix/plot_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/exports.h"
#include "fourier/gombrix/isosurface_view.h"
#include "fourier/gombrix/levels.h"
#include "fourier/gombrix/main_menu.h"
#include "fourier/gombrix/plane.h"
#include "fourier/gombrix/pointer.h"
#include "fourier/gombrix/section_atoms.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/sections.h"
#include "fourier/gombrix/settings.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "orbelin/crystal/atoms.h"

namespace fourier::gombrix {

namespace {

// Ordered by view mode: Check_Mode finds the command of mode m at index m - 1, so a reordering
// would tick the wrong button.
constexpr std::array<int, 4> Mode_Commands{Cmd_Contour_2D, Cmd_Fill_2D, Cmd_Contour_3D, Cmd_Isosurface};

void Plot_Rows(Commands& t) {
  // Shared by the commands that stand for a state, such as the view modes, the atoms and the
  // legends, as opposed to those that carry out one action.
  auto mode = [](int id, const char* button, const char* tip) {
    return guikit::Command{id, "", button, tip, true, false, true, -1, true};
  };
  t.Add(mode(Cmd_Contour_2D, "2D", "Contour 2D"));
  t.Add(mode(Cmd_Fill_2D, "Fill", "Fill Contour 2D"));
  t.Add(mode(Cmd_Contour_3D, "3D", "Contour 3D"));
  t.Add(mode(Cmd_Isosurface, "Iso", "Isosurface"));
  t.Add({Cmd_Next_Axis, "", "XYZ", "X, Y, Z Perspective"});
  t.Add({Cmd_Layer_Up, "", "+1", "Actual Layer +1"});
  t.Add({Cmd_Layer_Down, "", "-1", "Actual Layer -1"});
  t.Add({Cmd_Layer_Sum, "", "Sum", "Adding layers to one"});
  t.Add({Cmd_Simulation, "", "Show", "Simulation Show"});
  t.Add(mode(Cmd_Pointer, "Pointer", "Active the Pointer"));
  t.Add(mode(Cmd_Show_Atoms, "Atoms", "Active the Atoms Representation"));
  t.Add({Cmd_Print_View, "", "Print", "Print the actual view"});
  t.Add({Cmd_Export_WMF, "", "WMF", "Create a Windows Metafile of the actual vision"});
  t.Add({Cmd_Export_PS, "", "PS", "Create a Postscript File of the actual vision"});
  t.Add({Cmd_Export_ASCII, "", "ASCII", "Create an ASCII File of the actual vision"});
  t.Add({Cmd_Init_Graphics, "", "Init", "Initialize all graphics parameters"});
  t.Add({Cmd_Leave_Plot, "", "Exit", "Exit on Graphics part"});
  t.Add({Cmd_Limits, "", "Limits", "Limits of the Fourier Map"});
  t.Add({Cmd_Plane, "", "Plane", "Defining a Plane"});
  t.Add({Cmd_Levels, "", "Levels", "Defining Levels on Maps"});
  // The perspective of the graphics is not defined by a dialog of its own:
  // its button stays greyed.
  t.Add({Cmd_Perspective, "", "View", "Defining Perspective of Graphics", false, false, false});
  t.Add(mode(Cmd_Legends, "Legends", "On/OFF Legends"));
  t.Add({Cmd_Background, "", "Back", "Background colours"});
  t.Add({Cmd_Foreground, "", "Fore", "Foreground Colours"});
  t.Toolbar(Plot_Toolbar, {Cmd_Contour_2D, Cmd_Fill_2D, Cmd_Contour_3D, Cmd_Isosurface, Cmd_Next_Axis, Cmd_Layer_Up,
                           Cmd_Layer_Down, Cmd_Layer_Sum, Cmd_Simulation, Cmd_Pointer, Cmd_Show_Atoms, Cmd_Print_View,
                           Cmd_Export_WMF, Cmd_Export_PS, Cmd_Export_ASCII, Cmd_Init_Graphics, Cmd_Leave_Plot});
  t.Toolbar(Plot_Toolbar_2,
            {Cmd_Limits, Cmd_Plane, Cmd_Levels, Cmd_Perspective, Cmd_Legends, Cmd_Background, Cmd_Foreground});
}

// Binds the identifiers of the rows to their actions; the handlers capture nothing and get all
// state through g.
void Plot_Handlers(Commands& t) {
  t.Handle(Cmd_Contour_2D, [](Gombrix& g, int) { Set_View_Mode(g, 1); });
  t.Handle(Cmd_Fill_2D, [](Gombrix& g, int) { Set_View_Mode(g, 2); });
  t.Handle(Cmd_Contour_3D, [](Gombrix& g, int) { Set_View_Mode(g, 3); });
  t.Handle(Cmd_Isosurface, [](Gombrix& g, int) { Enter_Isosurface_View(g); });
  t.Handle(Cmd_Next_Axis, [](Gombrix& g, int) { Next_View_Axis(g); });
  // One handler serves both directions and tells them apart by the identifier.
  t.Handle({Cmd_Layer_Up, Cmd_Layer_Down}, [](Gombrix& g, int id) { Layer_Step(g, id == Cmd_Layer_Up ? +1 : -1); });
  t.Handle(Cmd_Simulation, [](Gombrix& g, int) { Simulation_Show(g); });
  t.Handle(Cmd_Legends, [](Gombrix& g, int) { Toggle_Legends(g); });
  t.Handle(Cmd_Show_Atoms, [](Gombrix& g, int) { Toggle_Atoms(g); });
  t.Handle(Cmd_Pointer, [](Gombrix& g, int) { Toggle_Pointer(g); });
  t.Handle(Cmd_Plane, [](Gombrix& g, int) { Define_Plane(g); });
  t.Handle(Cmd_Print_View, [](Gombrix& g, int) { Print_View(g); });
  t.Handle(Cmd_Export_WMF, [](Gombrix& g, int) { Export_WMF(g); });
  t.Handle(Cmd_Export_PS, [](Gombrix& g, int) { Export_PS(g); });
  t.Handle(Cmd_Export_ASCII, [](Gombrix& g, int) { Export_ASCII(g); });
  t.Handle(Cmd_Layer_Sum, [](Gombrix& g, int) { Layer_Sum_Dialog(g); });
  t.Handle({Cmd_Background, Cmd_Foreground}, [](Gombrix& g, int id) { Choose_Window_Colour(g, id == Cmd_Background); });
  // An isosurface has a level dialog of its own, so the view mode decides which one opens; the
  // limits below are split the same way.
  t.Handle(Cmd_Levels, [](Gombrix& g, int) {
    if (g.view.view_mode != 4) Define_Levels(g);
    else Define_Iso_Level(g);
  });
  t.Handle(Cmd_Init_Graphics, [](Gombrix& g, int) { Init_Graphics(g); });
  t.Handle(Cmd_Limits, [](Gombrix& g, int) {
    if (g.view.view_mode != 4) Define_Limits(g);
    else Define_Iso_Limits(g);
  });
  t.Handle(Cmd_Perspective, [](Gombrix&, int) {});
  // Only raises a flag. Plot_Event sees it once the handler is back and ends the loop, so the
  // window is not taken down from inside one of its own commands.
  t.Handle(Cmd_Leave_Plot, [](Gombrix& g, int) { g.plot_left = true; });
}

void Define_Plot_Toolbars() { Plot_Commands().Define_Toolbars(); }

// Switches the reports of movement and of button release together, since a drag needs both.
void Mouse_Reports(bool on) {
  guikit::Report_Events(guikit::Event_Kind::Mouse_Up, on);
  guikit::Report_Events(guikit::Event_Kind::Mouse_Move, on);
}

// Makes the four mode buttons exclusive: the given mode is ticked and the other three are cleared.
void Check_Mode(int mode) {
  for (int m = 1; m <= 4; ++m) guikit::Menu_Set_Checked(Mode_Commands[static_cast<std::size_t>(m - 1)], m == mode);
}

void Create_View_Bitmap(Gombrix& g) {
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  // A window without area still gets a bitmap of at least one pixel each way.
  g.view.view_bitmap = guikit::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
}

void Destroy_View_Bitmap(Gombrix& g) {
  if (g.view.view_bitmap > 0) guikit::Bitmap_Destroy(g.view.view_bitmap);
  // Zero stands for no bitmap, so a second call destroys nothing.
  g.view.view_bitmap = 0;
}

}  // namespace

// Built on the first call and kept for the life of the program. The toolbars and the event loop
// use the same table, so a button and its handler can't drift apart.
const Commands& Plot_Commands() {
  static const Commands table = [] {
    Commands t;
    Plot_Rows(t);
    Plot_Handlers(t);
    return t;
  }();
  return table;
}

// The bitmap has the size of the window, so after a resize it is replaced and not reused. The new
// one must exist before the view is redrawn.
void Refresh_Plot(Gombrix& g) {
  Destroy_View_Bitmap(g);
  guikit::Select_Target(guikit::Main_Window);
  Clear_Graphics_Area();
  Create_View_Bitmap(g);
  Redraw_View(g);
}

void Enter_Plot_Window(Gombrix& g) {
  // A flag left from an earlier visit would end the loop at the first menu command.
  g.plot_left = false;
  guikit::Select_Window(guikit::Main_Window);
  // Must come before this window changes any menu state, because Leave_Plot_Window puts the saved
  // ones back.
  Save_Menu_States(g);
  // The window description below names the toolbar, so it is defined first.
  Define_Plot_Toolbars();
  guikit::Window_Spec spec;
  spec.title = "GOmbrix Program: " + g.map.title.substr(0, 80);
  spec.toolbar = Plot_Toolbar;
  spec.status_parts = {50, 30, 20};
  // The current size is carried over, so the window doesn't jump when it is opened anew.
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  spec.width = size.width, spec.height = size.height;
  // The file and the date stay in the status bar.
  const std::string file = guikit::Status_Text(guikit::Main_Window, 2);
  const std::string date = guikit::Status_Text(guikit::Main_Window, 3);
  guikit::Open_Main_Window(spec);
  guikit::Status_Bar_Text(guikit::Main_Window, 2, file);
  guikit::Status_Bar_Text(guikit::Main_Window, 3, date);
  guikit::Set_Second_Toolbar(guikit::Main_Window, Plot_Toolbar_2);
  guikit::Menu_Set_Enabled(Cmd_Perspective, false);
  Check_Mode(g.view.view_mode);
  guikit::Menu_Set_Checked(Cmd_Legends, g.view.legends);
  // Each entry starts with white on black, whatever colours were chosen before; the settings and
  // the palette are set together so that they agree.
  g.settings.background_rgb = guikit::Rgb(0, 0, 0);
  g.settings.foreground_rgb = guikit::Rgb(255, 255, 255);
  guikit::Set_Palette(Palette_Background, g.settings.background_rgb);
  guikit::Set_Palette(Palette_Foreground, g.settings.foreground_rgb);
  Clear_Graphics_Area();
  Create_View_Bitmap(g);
  // The modes 3 and 4 follow the mouse at all times, the flat ones only while the pointer is on.
  Mouse_Reports(g.view.view_mode >= 3 || g.view.pointer);
  // On other systems nothing is drawn here; Plot_Event draws the view when an expose or resize
  // arrives.
  if (g.settings.os_kind == "UNIX") Redraw_View(g);
}

void Leave_Plot_Window(Gombrix& g) {
  orbelin::crystal::Release_Atom_List(g.expanded_atoms);
  // Goes with the release of the list above: if the flag stayed set, the emptied list would count
  // as expanded.
  g.view.atoms_expanded = false;
  Destroy_View_Bitmap(g);
  guikit::Busy_Cursor(false);
  // The menu is defined anew before the main window is opened with its own description.
  Define_Main_Menu();
  guikit::Window_Spec spec = Main_Window_Spec();
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  spec.width = size.width, spec.height = size.height;
  // Both texts are read before the window is opened again and written back afterwards, as on
  // entry.
  const std::string date = guikit::Status_Text(guikit::Main_Window, 3);
  const std::string file = guikit::Status_Text(guikit::Main_Window, 2);
  guikit::Set_Second_Toolbar(guikit::Main_Window, 0);
  guikit::Open_Main_Window(spec);
  // Follows the opening of the window, so that the saved states apply to the restored menu.
  Restore_Menu_States(g);
  guikit::Status_Bar_Text(guikit::Main_Window, 1, std::string(14, ' '));
  guikit::Status_Bar_Text(guikit::Main_Window, 2, file);
  guikit::Status_Bar_Text(guikit::Main_Window, 3, date);
  Mouse_Reports(true);
  guikit::Select_Target(guikit::Main_Window);
  Clear_Graphics_Area();
}

// Changes between the contour modes 1 to 3 and also leads out of the isosurface; the way into mode
// 4 is Enter_Isosurface_View.
void Set_View_Mode(Gombrix& g, int mode) {
  Contour_View& v = g.view;
  // Choosing the current mode again does nothing, not even a redraw.
  if (mode == v.view_mode) return;
  if (v.view_mode == 4) {
    Clear_Graphics_Area();
    if (mode <= 2) Mouse_Reports(false);
    // These commands are made available again on the way out of the isosurface view.
    for (int id : {Cmd_Next_Axis, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Layer_Sum, Cmd_Simulation, Cmd_Show_Atoms,
                   Cmd_Export_ASCII, Cmd_Legends, Cmd_Foreground})
      guikit::Menu_Set_Enabled(id, true);
    v.iso_box_set = false;
  }
  // Only a change from 3D to a flat mode stops the reports. Going from mode 1 to 2 leaves them
  // alone, so an active pointer keeps working.
  if (v.view_mode == 3 && mode <= 2) Mouse_Reports(false);
  v.view_mode = mode;
  Check_Mode(mode);
  if (mode <= 2) {
    guikit::Menu_Set_Enabled(Cmd_Pointer, true);
  } else {
    Mouse_Reports(true);
    // In 3D the mouse reports are always on, and the pointer can't be switched.
    guikit::Menu_Set_Enabled(Cmd_Pointer, false);
  }
  Draw_Contour_Section(g);
}

void Next_View_Axis(Gombrix& g) {
  Contour_View& v = g.view;
  // Another axis also ends a layer sum or a free plane, and the sum options return to their
  // defaults.
  v.layer_sum = v.plane_mode = false;
  v.sum_all = true, v.sum_positive = v.sum_negative = false;
  v.sum_count = 1;
  // Cycles through 1, 2 and 3: from 3 the remainder is 0, which the next line turns into 1.
  v.section_axis = (v.section_axis + 1) % 4;
  if (v.section_axis == 0) v.section_axis = 1;
  Draw_Contour_Section(g);
}

// Moves the section by one layer, or a free plane by a tenth of a unit along its normal, and ends
// a layer sum in either case.
void Layer_Step(Gombrix& g, int step) {
  Contour_View& v = g.view;
  v.layer_sum = false;
  v.sum_count = 1;
  if (v.plane_mode) {
    // The offset has no bounds here, unlike the layer numbers below.
    v.plane_offset += 0.1 * step;
  } else {
    const auto& n = g.map.grid;
    // Axis 2 cuts across x and axis 3 across y; any other value means z. The pointer lets one
    // statement change whichever layer is shown.
    int* layer = v.section_axis == 2 ? &v.layer_x : v.section_axis == 3 ? &v.layer_y : &v.layer_z;
    // Layers count from 1 and include the closing face: a grid of 4 has layers 1 to 5, and a step
    // up from 5 stays at 5.
    const int top = (v.section_axis == 2 ? n[0] : v.section_axis == 3 ? n[1] : n[2]) + 1;
    *layer = std::clamp(*layer + step, 1, std::max(top, 1));
  }
  Draw_Contour_Section(g);
}

// Plays through the sections by drawing them one after another; sums and legends are switched off
// for it and stay off.
void Simulation_Show(Gombrix& g) {
  Contour_View& v = g.view;
  v.layer_sum = false;
  v.sum_count = 1;
  v.legends = false;
  if (v.plane_mode) {
    const double offset = v.plane_offset;
    // Draws 21 sections from 1.0 below the plane to 1.0 above it. Each offset is computed from the
    // saved one, so rounding doesn't add up, and the saved value is put back at the end.
    for (int k = -10; k <= 10; ++k) {
      v.plane_offset = offset + 0.1 * k;
      Draw_Contour_Section(g);
    }
    v.plane_offset = offset;
    return;
  }
  const auto& n = g.map.grid;
  int* layer = v.section_axis == 2 ? &v.layer_x : v.section_axis == 3 ? &v.layer_y : &v.layer_z;
  const int top = (v.section_axis == 2 ? n[0] : v.section_axis == 3 ? n[1] : n[2]) + 1;
  // Runs through every layer with the closing face. The layer number is not put back, so the last
  // layer stays current.
  for (int L = 1; L <= top; ++L) {
    *layer = L;
    Draw_Contour_Section(g);
  }
}

void Toggle_Legends(Gombrix& g) {
  g.view.legends = !g.view.legends;
  guikit::Menu_Set_Checked(Cmd_Legends, g.view.legends);
  Draw_Contour_Section(g);
}

namespace {

// Steps of the limits over the grid; a step of at most 1e-4 becomes 1.
void Steps_From_Limits(Fourier_Map& m) {
  for (std::size_t a = 0; a < 3; ++a) {
    // The absolute difference keeps the step positive for limits given in reverse: 0 to 1 over 4
    // intervals gives 0.25. An axis without intervals gets 0 and so ends up with a step of 1.
    const float step = m.grid[a] > 0 ? std::fabs(m.limits[2 * a + 1] - m.limits[2 * a]) / static_cast<float>(m.grid[a]) : 0.0f;
    m.steps[a] = step <= 1.0e-4f ? 1.0f : step;
  }
}

}  // namespace

// Returns the view to its starting state. The view mode is kept, and colours and contour levels
// are not reset here.
void Init_Graphics(Gombrix& g) {
  Contour_View& v = g.view;
  v.layer_sum = v.atoms_shown = v.legends = v.plane_mode = v.user_range = false;
  v.sum_count = 1;
  v.layer_x = v.layer_y = v.layer_z = 1;
  v.sum_all = true, v.sum_positive = v.sum_negative = false;
  // The isosurface takes over after the common resets; the menu and limit handling below is for
  // contour views only.
  if (v.view_mode == 4) {
    Init_Iso_Graphics(g);
    return;
  }
  for (int id : {Cmd_Next_Axis, Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Layer_Sum, Cmd_Simulation, Cmd_Pointer,
                 Cmd_Show_Atoms, Cmd_Export_ASCII})
    guikit::Menu_Set_Enabled(id, true);
  guikit::Menu_Set_Checked(Cmd_Show_Atoms, false);
  guikit::Menu_Set_Checked(Cmd_Legends, false);
  // Mode 3 keeps its reports, because the view follows the mouse there.
  if (v.view_mode != 3) Mouse_Reports(false);
  v.view_angles = {-90.0f, 22.5f};
  Clear_Graphics_Area();
  Fourier_Map& m = g.map;
  const auto& l = m.limits;
  const float t = 1.0e-4f;
  // The closed grid is rebuilt only if some limit is off the whole cell by more than 1e-4;
  // otherwise the existing one still fits.
  if (std::fabs(l[0]) > t || std::fabs(l[1] - 1) > t || std::fabs(l[2]) > t || std::fabs(l[3] - 1) > t ||
      std::fabs(l[4]) > t || std::fabs(l[5] - 1) > t) {
    m.limits = {0, 1, 0, 1, 0, 1};
    // The steps depend on the limits just set, and both are settled before the closed grid is
    // made.
    Steps_From_Limits(m);
    Close_Map_Grid(g);
  }
  Draw_Contour_Section(g);
}

// The dialog of the map limits, declared once.
void Declare_Limits_Dialog() {
  if (!guikit::Dialog_Description(Dialog_Limits)) {
    guikit::Dialog_Spec d{Dialog_Limits, "Limits of Fourier Map", 0, 0, {}};
    const char* axes[3] = {"x", "y", "z"};
    // The identifiers rise by one per axis within each group, which Define_Limits uses to address
    // the fields of x, y and z.
    for (int a = 0; a < 3; ++a) {
      d.controls.push_back({.id = 2000 + a, .kind = guikit::Control::Label, .label = axes[a]});
      d.controls.push_back({.id = Field_X_Min + a, .kind = guikit::Control::Real, .label = "Minimum:", .format = "(F8.3)"});
      d.controls.push_back({.id = Field_X_Max + a, .kind = guikit::Control::Real, .label = "Maximum:", .format = "(F8.3)"});
    }
    d.controls.push_back({.id = 1, .kind = guikit::Control::Push_Button, .label = "OK"});
    d.controls.push_back({.id = 2, .kind = guikit::Control::Push_Button, .label = "Cancel"});
    guikit::Define_Dialog(d);
  }
}

void Define_Limits(Gombrix& g) {
  Contour_View& v = g.view;
  Fourier_Map& m = g.map;
  // The layer numbers return to 1 before the dialog opens, so even a cancelled dialog redraws from
  // the first layer with the old limits.
  v.layer_x = v.layer_y = v.layer_z = 1;
  v.layer_sum = false;
  v.sum_count = 1;
  Declare_Limits_Dialog();
  guikit::Dialog_Load(Dialog_Limits);
  // A working copy: the limits of the map stay untouched until all six fields have been read
  // without error.
  std::array<float, 6> shown = m.limits;
  for (;;) {
    for (int a = 0; a < 3; ++a) {
      guikit::Put_Real(Field_X_Min + a, shown[static_cast<std::size_t>(2 * a)], "(F8.3)");
      guikit::Put_Real(Field_X_Max + a, shown[static_cast<std::size_t>(2 * a + 1)], "(F8.3)");
    }
    if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) != 1) {
      guikit::Dialog_Unload(Dialog_Limits);
      Draw_Contour_Section(g);
      return;
    }
    // Clears an earlier error, so the checks below see only the fields of this round.
    guikit::Info_Error();
    bool bad = false;
    for (int a = 0; a < 3 && !bad; ++a) {
      shown[static_cast<std::size_t>(2 * a)] = static_cast<float>(guikit::Get_Real(Field_X_Min + a));
      bad = guikit::Info_Error() != guikit::Error_None;
      if (bad) break;
      shown[static_cast<std::size_t>(2 * a + 1)] = static_cast<float>(guikit::Get_Real(Field_X_Max + a));
      bad = guikit::Info_Error() != guikit::Error_None;
    }
    // A bad field sends the user back to the dialog, which is filled again from the working copy.
    if (!bad) break;
  }
  // Limits first, then steps, then the closed grid: each uses the result of the one before, and
  // the drawing at the end needs them all.
  m.limits = shown;
  Steps_From_Limits(m);
  Close_Map_Grid(g);
  guikit::Dialog_Unload(Dialog_Limits);
  Draw_Contour_Section(g);
}

void Choose_Window_Colour(Gombrix& g, bool background) {
  // A reference, so the chosen colour goes straight into the right setting. A cancelled selection
  // leaves that setting and the palette as they are.
  int& rgb = background ? g.settings.background_rgb : g.settings.foreground_rgb;
  if (const std::optional<int> chosen = guikit::Select_Colour(rgb)) {
    rgb = *chosen;
    guikit::Set_Palette(background ? Palette_Background : Palette_Foreground, rgb);
    g.settings.settings_changed = true;
  }
  if (g.settings.settings_changed) Redraw_View(g);
}

// Handles one event and returns whether the loop goes on. It returns false after the exit command
// and on a request to close the main window.
bool Plot_Event(Gombrix& g, const guikit::Event& e) {
  using guikit::Event_Kind;
  Contour_View& v = g.view;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      // Identifiers of no command are ignored.
      Plot_Commands().Run(g, e.values[0]);
      return !g.plot_left;
    case Event_Kind::Mouse_Down:
      // Keeps the button and the place where it went down; the release clears the button only.
      v.mouse_button = e.values[0];
      v.mouse_x = e.x, v.mouse_y = e.y;
      return true;
    case Event_Kind::Mouse_Up: v.mouse_button = 0; return true;
    case Event_Kind::Mouse_Move:
      // Both modes get the same coordinates, but the isosurface has its own reaction to movement.
      if (v.view_mode == 4) Iso_Mouse_Move(g, e.x, e.y);
      else Mouse_Move(g, e.x, e.y);
      return true;
    case Event_Kind::Expose:
    case Event_Kind::Resize:
      // Events of a child window don't touch the main picture.
      if (e.window == guikit::Main_Window) Refresh_Plot(g);
      return true;
    case Event_Kind::Close_Request:
      if (e.window == guikit::Main_Window) return false;
      // A close request from any window but the main one closes the recorded child; -1 then marks
      // that there is none, so a repeated request is harmless.
      if (v.child_window >= 0) guikit::Close_Window(v.child_window);
      v.child_window = -1;
      return true;
    default: return true;
  }
}

void Plot_Window(Gombrix& g) {
  Enter_Plot_Window(g);
  // The body is empty because Plot_Event does the work in the condition. Both ways out of the loop
  // pass through Leave_Plot_Window, so the main menu always comes back.
  while (Plot_Event(g, guikit::Next_Event(true))) {
  }
  Leave_Plot_Window(g);
}

}  // namespace fourier::gombrix
