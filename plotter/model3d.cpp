/*
 * Turns the intensity grid in Plotter_State into a 3-D scene held by guikit and runs the child
 * window that shows it. Model3D_Main opens the window and then hands one event at a time to
 * Model3D_Event, which changes Model3D_Settings itself for mouse and timer events or runs a menu
 * handler from the command table. A new eye, light or render method needs just redraw, which views
 * the scene as already built; a new grid, scale factor or colour goes through rebuild, which fills
 * the scene first. The menu and dialogs are found by the ids that Define_Model3D_Resources
 * registers, so that call has to come before the window opens.
 */
#include "plotter/model3d.h"

#include <algorithm>
#include <cmath>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/scene3d.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/fault.h"
#include "plotter/graphics_export.h"
#include "plotter/about.h"
#include "plotter/commands.h"
#include "plotter/outside_programs.h"
#include "plotter/plot_modes.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using guikit::Event_Kind;
using orbelin::text::Trim_Right;

// Radians in one degree, cut to nine decimals. The settings keep their angles in degrees and are
// converted where a sine or cosine is taken.
constexpr double Degree = 0.017453292;
constexpr int Scale_Dialog = 131, Info_Dialog = 132, Light_Dialog = 130, View_Dialog = 123;
// Fields of the light and view dialogs.
constexpr int Light_Elevation = 1258, Light_Rotation = 1259, Light_Picture = 1045,
              View_Elevation = 1263, View_Rotation = 1265, View_Distance = 1262,
              View_Picture = 1311, Close_Control = 1257;
// The read-out fields in the order X, Y, Z, the order in which put_position walks through a
// position.
constexpr int Light_Fields[3] = {1271, 1272, 1293}, Eye_Fields[3] = {1268, 1269, 1270};
using namespace model3d_cmd;
// Given to Start_Timer and compared with the first value of each timer event, so ticks of another
// timer do not turn the model.
constexpr int Spin_Timer = 1;

// Five-point smoothing of n values with a stride, on a copy.
void smooth_five(std::vector<float>& v, std::size_t first, std::size_t stride, int n) {
  // With fewer than five points no point has two neighbours on both sides, so the run is left as
  // it is; a grid of four patterns is therefore not smoothed across the patterns.
  if (n < 5) return;
  // The copy is needed because each result reads the two points before it, which have already been
  // overwritten in v.
  std::vector<float> old(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) old[static_cast<std::size_t>(i)] = v[first + static_cast<std::size_t>(i) * stride];
  // The first two and the last two points keep their values.
  for (int i = 2; i < n - 2; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // The weights add up to 35, so a constant or straight run comes out unchanged. A lone spike of
    // 35 on zeros becomes -3, 12, 17, 12, -3: results can fall below the lowest input.
    v[first + k * stride] = (-3 * old[k - 2] + 12 * old[k - 1] + 17 * old[k] + 12 * old[k + 1] - 3 * old[k + 2]) / 35;
  }
}

// The rod profile along an axis of length L: radius 0 at both ends, 0.005
// for the rod and 0.025 for five discs 0.005 thick.
void rod(double length) {
  // Parallel lists: entry k of r is the radius at entry k of p.
  std::vector<double> r, p;
  const auto point = [&](double radius, double at) {
    r.push_back(radius);
    p.push_back(at);
  };
  const double h = length / 2;
  // Two points at one position with different radii make the flat face of a disc. For a length of
  // 3, h is 1.5 and the discs cover -1.5 to -1.495, -0.75 to -0.745, -0.0025 to 0.0025, 0.745 to
  // 0.75 and 1.495 to 1.5: the ends, the quarters and the middle, where Model3D_Build also puts
  // its five labels.
  point(0, -h);
  point(0.025, -h);
  point(0.025, -h + 0.005);
  point(0.005, -h + 0.005);
  point(0.005, -h / 2);
  point(0.025, -h / 2);
  point(0.025, -h / 2 + 0.005);
  point(0.005, -h / 2 + 0.005);
  point(0.005, -0.0025);
  point(0.025, -0.0025);
  point(0.025, 0.0025);
  point(0.005, 0.0025);
  point(0.005, h / 2 - 0.005);
  point(0.025, h / 2 - 0.005);
  point(0.025, h / 2);
  point(0.005, h / 2);
  point(0.005, h - 0.005);
  point(0.025, h - 0.005);
  point(0.025, h);
  point(0, h);
  guikit::Scene_Revolve(r, p, 8);
}

// One decimal in a field of 20, with the padding blanks trimmed off.
std::string label(double v) { return std::string(orbelin::text::Trim(orbelin::text::Write_F(v, 20, 1))); }

// Draws the scene as it stands in the kit, without building it. Eye and light are worked out from
// the settings at each call, so a caller changes m first and then calls this.
void redraw(const Plotter_State& st, const Model3D_Settings& m) {
  (void)st;
  guikit::Select_Target(m.window);
  guikit::Scene_Edge_Colour(m.edge_colour);
  guikit::Scene_View v;
  v.eye = Model3D_Eye_Position(m);
  v.light = Model3D_Light_Position(m);
  v.render = m.render;
  v.background = guikit::Rgb(192, 192, 192);
  guikit::Scene_Draw(v);
}

// Needed when something changes that Model3D_Build puts into the scene: the grid, the scale
// factors or the material colour. Building has to come first, or the old scene would be drawn.
void rebuild(const Plotter_State& st, const Model3D_Settings& m) {
  Model3D_Build(st, m);
  redraw(st, m);
}

// Makes the six render items act as one choice: the item of the current method is checked and the
// other five are cleared. The menu calls name no window, so the model window is selected first.
void check_render(const Model3D_Settings& m) {
  guikit::Select_Window(m.window);
  for (int k = 0; k < 6; ++k) guikit::Menu_Set_Checked(Render_First + k, static_cast<int>(m.render) == k);
}

void scale_dialog(const Plotter_State& st, Model3D_Settings& m) {
  guikit::Dialog_Load(Scale_Dialog, m.window);
  guikit::Put_Real(1308, m.scale_x);
  guikit::Put_Real(1309, m.scale_y);
  guikit::Put_Real(1310, m.scale_z);
  if (guikit::Dialog_Show(guikit::Dialog_Mode::Modal) == 1) {
    const double x = guikit::Get_Real(1308), y = guikit::Get_Real(1309), z = guikit::Get_Real(1310);
    // Both bounds are accepted: 0.2 and 5.0 pass, 0.19 does not.
    const auto ok = [](double v) { return v >= 0.2 && v <= 5.0; };
    // The three factors are taken together or not at all; one bad value leaves all of them as they
    // were.
    if (ok(x) && ok(y) && ok(z)) {
      m.scale_x = x;
      m.scale_y = y;
      m.scale_z = z;
      // This path returns before the unload at the end, so it has its own.
      guikit::Dialog_Unload(Scale_Dialog);
      rebuild(st, m);
      return;
    }
    // After the message the dialog ends too; another attempt starts from the menu again.
    orbelin::messages::Error_Message_Box("Invalid value. Try again.");
  }
  guikit::Dialog_Unload(Scale_Dialog);
}

// The picture of a light or view dialog: a top view (left half, the marker
// at the rotation) and a side view (right half, the marker at the
// elevation) of the model's box, drawn into the bitmap in units of 300 by
// 100, then the window's units selected again.
void preview(const Plotter_State& st, const Model3D_Settings& m, int bitmap, int background,
             int marker, double rotation, double elevation) {
  guikit::Select_Target(bitmap);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 300, 100);
  guikit::Set_Background(background);
  guikit::Clear_Area();
  guikit::Set_Line_Style(guikit::Line_Style::Solid);
  guikit::Set_Line_Width(1);
  guikit::Set_Colour(guikit::Black);
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(0, 0, 150, 100);
  guikit::Draw_Rectangle(150, 0, 300, 100);
  guikit::Draw_Line(20, 50, 130, 50);
  guikit::Draw_Line(75, 5, 75, 95);
  guikit::Set_Font("Arial", guikit::Font_Style::Normal, 0.03, 0.12);
  guikit::Set_Justify(guikit::Justify::Left);
  guikit::Draw_Text(132, 46, "+X");
  guikit::Draw_Text(78, 4, "+Z");
  guikit::Draw_Text(228, 88, "+Y");
  guikit::Draw_Text(228, 4, "-Y");
  guikit::Draw_Circle(75, 50, 40);
  // Half a circle is enough for the side view, since elevations run from -90 to 90.
  guikit::Draw_Arc(225, 50, 40, -90, 180);
  // Each box is 12 by 8 and centred on its circle, at 75 or 225. The solid fill goes first, or it
  // would cover the blue outline.
  for (const double x0 : {69.0, 219.0}) {
    guikit::Set_Fill(guikit::Fill::Solid);
    guikit::Set_Colour(m.material_colour);
    guikit::Draw_Rectangle(x0, 46, x0 + 12, 54);
    guikit::Set_Fill(guikit::Fill::Outline);
    guikit::Set_Colour(guikit::Rgb(0, 0, 255));
    guikit::Draw_Rectangle(x0, 46, x0 + 12, 54);
  }
  const double r = rotation * Degree, e = elevation * Degree;
  // The top view's marker, then the side view's, with the same signs as the position functions.
  // Rotation 0 gives (75, 10), by the "+Z" label, and rotation 90 gives (115, 50), by "+X".
  // Elevation 30 gives (259.6, 70), on the "+Y" side.
  const double points[2][2] = {{75 + 40 * std::sin(r), 50 - 40 * std::cos(r)},
                               {225 + 40 * std::cos(e), 50 + 40 * std::sin(e)}};
  for (const auto& p : points) {
    guikit::Set_Fill(guikit::Fill::Solid);
    guikit::Set_Colour(marker);
    guikit::Draw_Circle(p[0], p[1], 5);
    guikit::Set_Fill(guikit::Fill::Outline);
    guikit::Set_Colour(guikit::Rgb(0, 0, 255));
    guikit::Draw_Circle(p[0], p[1], 5);
  }
  // The mouse drag in Model3D_Event reckons in these units, so they must be in force again before
  // the next pointer event is read.
  guikit::Select_Target(m.window);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
}

// Writes into whichever dialog is selected, so the callers select theirs just before.
void put_position(const int (&fields)[3], const std::array<double, 3>& p) {
  for (int k = 0; k < 3; ++k) guikit::Put_Real(fields[k], p[static_cast<std::size_t>(k)], "(F8.2)");
}

// Everything shown comes from the settings, not from the trackbars, so a new value must be stored
// in m before this is called.
void light_preview(const Plotter_State& st, const Model3D_Settings& m, int bitmap) {
  preview(st, m, bitmap, guikit::Rgb(100, 162, 80), guikit::Rgb(220, 220, 220), m.light_rotation,
          m.light_elevation);
  guikit::Dialog_Select(Light_Dialog);
  put_position(Light_Fields, Model3D_Light_Position(m));
  guikit::Put_Bitmap(Light_Picture, bitmap);
}

void view_preview(const Plotter_State& st, const Model3D_Settings& m, int bitmap) {
  preview(st, m, bitmap, guikit::Rgb(194, 162, 156), guikit::Rgb(255, 50, 50), m.view_rotation,
          m.view_elevation);
  guikit::Status_Bar_Text(m.window, 3, " Rotation : " + orbelin::text::Write_F(m.view_rotation, 8, 2));
  guikit::Status_Bar_Text(m.window, 4, " Elevation : " + orbelin::text::Write_F(m.view_elevation, 8, 2));
  guikit::Dialog_Select(View_Dialog);
  put_position(Eye_Fields, Model3D_Eye_Position(m));
  guikit::Put_Bitmap(View_Picture, bitmap);
}

// The light or view dialog, semi-modeless over the window: its trackbars
// move the light or the eye until one of its close buttons (or its close
// box) ends it.
void position_dialog(const Plotter_State& st, Model3D_Settings& m, bool light) {
  const int dialog = light ? Light_Dialog : View_Dialog;
  // The same 300 by 100 as the units that preview sets. One bitmap serves the whole life of the
  // dialog and is drawn anew for each change.
  const int bitmap = guikit::Bitmap_Create(300, 100);
  guikit::Dialog_Load(dialog, m.window);
  if (light) {
    // The trackbars take whole numbers, so the cast drops any fraction. A view elevation of 22.5
    // puts its trackbar at 22, while the setting stays 22.5 until that trackbar is moved.
    guikit::Put_Trackbar(Light_Elevation, static_cast<int>(m.light_elevation));
    guikit::Put_Trackbar(Light_Rotation, static_cast<int>(m.light_rotation));
    light_preview(st, m, bitmap);
  } else {
    guikit::Put_Trackbar(View_Elevation, static_cast<int>(m.view_elevation));
    guikit::Put_Trackbar(View_Rotation, static_cast<int>(m.view_rotation));
    guikit::Put_Trackbar(View_Distance, static_cast<int>(m.view_distance));
    view_preview(st, m, bitmap);
  }
  guikit::Dialog_Select(dialog);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // Field changes are reported just while the dialog is up; the matching call after the loop turns
  // them off.
  guikit::Report_Events(Event_Kind::Field_Changed, true);
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    // Events of other windows are dropped here, so the mouse, menu and close box of the model
    // window have no effect until the dialog ends.
    if (e.window != dialog) continue;
    if (e.kind == Event_Kind::Close_Request) break;
    if (e.kind == Event_Kind::Push_Button && (e.values[0] == 2 || e.values[0] == Close_Control)) break;
    // A change counts when both values name the same field. A report of {1259, 1258} is skipped,
    // and the rotation keeps its old value.
    if (e.kind != Event_Kind::Field_Changed || e.values[0] != e.values[1]) continue;
    const int field = e.values[0];
    guikit::Dialog_Select(dialog);
    if (light && (field == Light_Elevation || field == Light_Rotation)) {
      (field == Light_Elevation ? m.light_elevation : m.light_rotation) = guikit::Get_Trackbar(field);
      light_preview(st, m, bitmap);
    } else if (!light && (field == View_Elevation || field == View_Rotation || field == View_Distance)) {
      const double v = guikit::Get_Trackbar(field);
      // At 90 degrees the eye would stand on the Y axis, where a change of rotation no longer
      // moves it. The mouse drag stops at the same 89.9.
      if (field == View_Elevation) m.view_elevation = std::clamp(v, -89.9, 89.9);
      if (field == View_Rotation) m.view_rotation = v;
      if (field == View_Distance) m.view_distance = v;
      view_preview(st, m, bitmap);
    } else {
      // The X, Y and Z read-outs land here: they show the position and do not set it.
      continue;
    }
    // The model follows each accepted move while the dialog is still open.
    redraw(st, m);
  }
  guikit::Dialog_Unload(dialog);
  guikit::Report_Events(Event_Kind::Field_Changed, false);
  // Destroyed after the dialog is unloaded, because the dialog's picture field shows this bitmap.
  guikit::Bitmap_Destroy(bitmap);
  guikit::Select_Target(m.window);
}

void info_dialog(const Model3D_Settings& m) {
  const guikit::Scene_Counts c = guikit::Scene_Count();
  guikit::Dialog_Load(Info_Dialog, m.window);
  guikit::Put_Integer(1246, c.vertices);
  guikit::Put_Integer(1261, c.facets);
  guikit::Put_Integer(1312, c.max_vertices);
  guikit::Put_Integer(1313, c.max_facets);
  guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  guikit::Dialog_Unload(Info_Dialog);
}

// The model into a hardcopy of the format, with the signature.
void hardcopy(const Plotter_State& st, const Model3D_Settings& m, guikit::Hardcopy h) {
  if (!guikit::Hardcopy_Options(h)) return;
  // A printer needs no path; the file formats do, and a path of blanks counts as empty.
  if (orbelin::text::Trim(h.path).empty() && h.format != guikit::Hardcopy_Format::Printer) {
    orbelin::messages::Error_Message_Box("Incorrect Filename ");
    return;
  }
  if (!guikit::Hardcopy_Begin(h)) return;
  // What is drawn between Begin and End goes into the hardcopy: the scene as on the screen, then
  // the signature.
  redraw(st, m);
  Draw_Program_Signature(st);
  guikit::Hardcopy_End();
}

void save(const Plotter_State& st, const Model3D_Settings& m) {
  guikit::Dialog_Load(Export_Format_Dialog, m.window);
  // Metafiles are greyed only where the kit cannot write them (it writes
  // them itself on every system).
  if (!guikit::Hardcopy_Writable(guikit::Hardcopy_Format::Metafile)) guikit::Set_Field_State(1285, guikit::Field_State::Disabled);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  // Read before the unload, while the dialog still holds its fields.
  const int chosen = guikit::Get_Radio(1020);
  guikit::Dialog_Unload(Export_Format_Dialog);
  if (button != 1 || chosen < 1) return;
  using F = guikit::Hardcopy_Format;
  // The order must match the radio buttons of the export dialog, which count from 1: button 1 is
  // PostScript, button 6 the metafile.
  const F formats[] = {F::PostScript, F::SVG, F::PNG, F::DXF, F::CGM, F::Metafile};
  guikit::Hardcopy h;
  h.format = formats[chosen - 1];
  h.path = "filename";
  hardcopy(st, m, h);
}

void print(const Plotter_State& st, const Model3D_Settings& m) {
  guikit::Hardcopy h;
  const std::string& os = st.config.os_kind;
  // These two systems print into a PostScript file, while "WIND" goes to the printer directly. An
  // unknown kind ends with a message and prints nothing.
  if (os == "LINU" || os == "MACO") {
    h.format = guikit::Hardcopy_Format::PostScript;
    h.path = "filename.ps";
  } else if (os == "WIND") {
    h.format = guikit::Hardcopy_Format::Printer;
  } else {
    orbelin::messages::Error_Message_Box("Error detecting the Operating System");
    return;
  }
  hardcopy(st, m, h);
}

void close(Plotter_State& st, Model3D_Settings& m) {
  // The timer stops before its window goes, so the spin does not outlive the model.
  guikit::Stop_Timer(Spin_Timer);
  guikit::Close_Window(m.window);
  guikit::Select_Window(guikit::Main_Window);
  guikit::Select_Target(guikit::Main_Window);
  // The plotter's mode has not been touched while the model was up, so it tells which mode to
  // enter again. A mode outside those tested below ends in Fault.
  const Plot_Mode mode = st.Plot_Mode;
  if (mode == Plot_Mode::Multi)
    Enter_Mode_Multi(st);
  else if (mode == Plot_Mode::Graph2D_Contour || mode == Plot_Mode::Detector_Contour)
    Enter_Mode_Graph2DContour(st);
  else if (mode == Plot_Mode::Graph3D)
    Enter_Mode_Graph3D(st);
  else if (mode == Plot_Mode::Graph3D_Surface)
    Enter_Mode_Graph3DSurf(st);
  else
    Fault("Fault: /dvr_3dmodel/Model3D_Main/019");
  Update_Last_Files_Menu(st);
  Plot_by_Mode(st);
}

// The window's menu: its places in menu order and their handlers.
Model3D_Command_Table build_commands() {
  using W = Model3D_Window;
  // A command needs both an Add for its place in the menu and a Handle for its action, joined by
  // the id.
  Model3D_Command_Table t;
  t.Add({Save_As, "&File|Save as..."});
  t.Add({Print, "&File|Print..."});
  t.Add({Empty, "&File|Empty"});
  t.Add({Exit, "&File|Exit 3D OpenGL Model"});
  const char* renders[] = {"Wireframe", "Wireframe / Hidden lines", "Solid / No light", "Lit / Flat shading",
                           "Lit / Gouraud shading", "Lit / Phong shading"};
  for (int k = 0; k < 6; ++k) t.Add({Render_First + k, std::string("&Render|") + renders[k]});
  t.Add({Light, "&Options|Light position"});
  t.Add({View, "&Options|View position"});
  t.Add({Scale, "&Options|Scale factor"});
  t.Add({Low_Pass, "&Options|LowPass Filter"});
  t.Add({Material, "&Options|Color of model material"});
  t.Add({Edges, "&Options|Color of edge lines"});
  for (auto [id, text] : {std::pair{High, "High"}, std::pair{Medium, "Medium"}, std::pair{Low, "Low"},
                          std::pair{Clockwise, "Clockwise"}, std::pair{Anti_Clockwise, "Anti Clockwise"},
                          std::pair{Stop, "Stop"}})
    t.Add({id, std::string("&Animation|") + text});
  t.Add({Info, "&Help|Info model"});
  t.Add({Web, "&Help|Drevant Web Site"});
  t.Add({About, "&Help|About..."});

  // The handlers capture nothing and reach the state through their W argument, so one table can
  // serve every opening of the window.
  t.Handle(Save_As, [](W& w, int) { save(w.st, w.m); });
  t.Handle(Print, [](W& w, int) { print(w.st, w.m); });
  t.Handle(Empty, [](W&, int) {});  // the placeholder item does nothing
  t.Handle(Exit, [](W& w, int) {
    close(w.st, w.m);
    // Model3D_Event returns this flag, which ends the loop of Model3D_Main.
    w.open = false;
  });
  for (int k = 0; k < 6; ++k)
    t.Handle(Render_First + k, [](W& w, int c) {
      // The ids follow on from Render_First: 40054 gives 4, the "Lit / Gouraud shading" item.
      w.m.render = static_cast<guikit::Render>(c - Render_First);
      check_render(w.m);
      redraw(w.st, w.m);
    });
  t.Handle(Scale, [](W& w, int) { scale_dialog(w.st, w.m); });
  t.Handle(Low_Pass, [](W& w, int) {
    // Works on the grid in place, so each use smooths the result of the one before and the window
    // has no way back.
    Model3D_Smooth_Grid(w.st);
    rebuild(w.st, w.m);
  });
  t.Handle({Material, Edges}, [](W& w, int c) {
    // A reference to the setting itself, so one handler serves both colours. When no colour is
    // chosen, nothing is changed or drawn.
    int& colour = c == Material ? w.m.material_colour : w.m.edge_colour;
    if (const auto chosen = guikit::Select_Colour(colour)) {
      colour = *chosen;
      rebuild(w.st, w.m);
    }
  });
  t.Handle({High, Medium, Low}, [](W& w, int c) {
    // Degrees per tick, and positive each time: choosing a speed also turns the spin back to
    // clockwise.
    w.m.step = c == High ? 5 : c == Medium ? 2 : 1;
    guikit::Report_Events(Event_Kind::Timer, true);
    guikit::Select_Window(w.m.window);
    guikit::Start_Timer(Spin_Timer, 30, true);
  });
  // The direction items change the sign and keep the speed. They do not start the timer, so a
  // model at rest stays at rest.
  t.Handle(Clockwise, [](W& w, int) { w.m.step = std::fabs(w.m.step); });
  t.Handle(Anti_Clockwise, [](W& w, int) { w.m.step = -std::fabs(w.m.step); });
  t.Handle(Stop, [](W&, int) { guikit::Stop_Timer(Spin_Timer); });
  t.Handle({Light, View}, [](W& w, int c) { position_dialog(w.st, w.m, c == Light); });
  t.Handle(Info, [](W& w, int) { info_dialog(w.m); });
  t.Handle(About, [](W& w, int) { Show_About(w.st, w.m.window); });
  t.Handle(Web, [](W& w, int) { Start_Call(Outside_Command_Call(w.st, cmd::Web_Site, {})); });
  return t;
}

}  // namespace

const Model3D_Command_Table& Model3D_Commands() {
  // Built at the first call and kept; the menu definition and the event handler both use this one
  // table, so their ids agree.
  static const Model3D_Command_Table table = build_commands();
  return table;
}

void Define_Model3D_Resources() {
  Model3D_Commands().Define_Menu(Model3D_Menu);
  using guikit::Control;
  guikit::Dialog_Spec s{Scale_Dialog, "Scale factor", 0, 0, {}};
  // The ids 1308 to 1310 are the ones scale_dialog fills and reads, and it takes button 1 as OK.
  s.controls = {{1308, Control::Real, "X Axis (Right/Left)", 0, 0, 0, 0, 0, "(F8.3)"},
                {1309, Control::Real, "Y Axis (Up/Down)", 0, 0, 0, 0, 0, "(F8.3)"},
                {1310, Control::Real, "Z Axis (Front/Back)", 0, 0, 0, 0, 0, "(F8.3)"},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"}};
  guikit::Define_Dialog(s);
  guikit::Dialog_Spec i{Info_Dialog, "Info model", 0, 0, {}};
  i.controls = {{1246, Control::Integer, "Vertices :"},
                {1261, Control::Integer, "Facets :"},
                {1312, Control::Integer, "Max. Vertices :"},
                {1313, Control::Integer, "Max. Facets :"},
                {1, Control::Push_Button, "OK"}};
  guikit::Define_Dialog(i);
  guikit::Dialog_Spec l{Light_Dialog, "Light position", 0, 0, {}};
  l.controls = {{Light_Elevation, Control::Trackbar, "Ang. Elevation", 0, 0, 0, 0, 0, "", -90, 90},
                {Light_Rotation, Control::Trackbar, "Ang. Rotation", 0, 0, 0, 0, 0, "", -180, 180},
                {Light_Fields[0], Control::Real, "X", 0, 0, 0, 0, 0, "(F8.2)"},
                {Light_Fields[1], Control::Real, "Y", 0, 0, 0, 0, 0, "(F8.2)"},
                {Light_Fields[2], Control::Real, "Z", 0, 0, 0, 0, 0, "(F8.2)"},
                {Light_Picture, Control::Picture, ""},
                {Close_Control, Control::Push_Button, "Close Light Control"}};
  guikit::Define_Dialog(l);
  guikit::Dialog_Spec v{View_Dialog, "View position", 0, 0, {}};
  // The distance range of 2 to 30 is also the one that Model3D_Event keeps. The elevation trackbar
  // reaches 90, but position_dialog holds the setting at 89.9.
  v.controls = {{View_Elevation, Control::Trackbar, "Ang. Elevation", 0, 0, 0, 0, 0, "", -90, 90},
                {View_Rotation, Control::Trackbar, "Ang. Rotation", 0, 0, 0, 0, 0, "", -180, 180},
                {View_Distance, Control::Trackbar, "Distance", 0, 0, 0, 0, 0, "", 2, 30},
                {Eye_Fields[0], Control::Real, "X", 0, 0, 0, 0, 0, "(F8.2)"},
                {Eye_Fields[1], Control::Real, "Y", 0, 0, 0, 0, 0, "(F8.2)"},
                {Eye_Fields[2], Control::Real, "Z", 0, 0, 0, 0, 0, "(F8.2)"},
                {View_Picture, Control::Picture, ""},
                {Close_Control, Control::Push_Button, "Close Obs. Control"}};
  guikit::Define_Dialog(v);
}

void Model3D_Smooth_Grid(Plotter_State& st) {
  const int n1 = static_cast<int>(st.Grid_X.size()), n2 = static_cast<int>(st.Grid_Pattern_Values.size());
  // The intensities lie pattern after pattern, n1 to each; a grid of another size is left alone,
  // as the index arithmetic would not fit it.
  if (st.Grid_Intensity.size() != static_cast<std::size_t>(n1) * static_cast<std::size_t>(n2)) return;
  // Pattern j starts at j * n1 and its points are neighbours in memory.
  for (int j = 0; j < n2; ++j) smooth_five(st.Grid_Intensity, static_cast<std::size_t>(j * n1), 1, n1);
  // The second pass reads the results of the first. Point i of successive patterns lies n1 apart:
  // with n1 = 10, point 3 is found at 3, 13, 23 and so on.
  for (int i = 0; i < n1; ++i)
    smooth_five(st.Grid_Intensity, static_cast<std::size_t>(i), static_cast<std::size_t>(n1), n2);
}

// Polar angles about the origin with Y as the height: rotation 0 looks from +Z, rotation 90 from
// +X. The settings of an opening (22.5, -45, 20) give about (-13.07, 7.65, 13.07).
std::array<double, 3> Model3D_Eye_Position(const Model3D_Settings& m) {
  const double e = m.view_elevation * Degree, r = m.view_rotation * Degree, d = m.view_distance;
  return {d * std::cos(e) * std::sin(r), d * std::sin(e), d * std::cos(e) * std::cos(r)};
}

// The same formula as for the eye. The settings of an opening (45, 0, 12) give about (0, 8.49,
// 8.49).
std::array<double, 3> Model3D_Light_Position(const Model3D_Settings& m) {
  const double e = m.light_elevation * Degree, r = m.light_rotation * Degree, d = m.light_distance;
  return {d * std::cos(e) * std::sin(r), d * std::sin(e), d * std::cos(e) * std::cos(r)};
}

void Model3D_Build(const Plotter_State& st, const Model3D_Settings& m) {
  const int n1 = static_cast<int>(st.Grid_X.size()), n2 = static_cast<int>(st.Grid_Pattern_Values.size());
  const int n = n1 * n2;
  // A surface needs two points each way, and the steps below divide by n1 - 1 and n2 - 1.
  // Returning here leaves the scene in the kit as it was.
  if (n1 < 2 || n2 < 2 || st.Grid_Intensity.size() != static_cast<std::size_t>(n)) return;
  // The box is 3 wide, 2 deep and 2.5 high when the scale factors are 1.
  const double W = 3 * m.scale_x, D = 2 * m.scale_z, H = 2.5 * m.scale_y;
  const double dx = W / (n1 - 1), dz = D / (n2 - 1);
  const auto [lo, hi] = std::minmax_element(st.Grid_Intensity.begin(), st.Grid_Intensity.end());
  const double imin = *lo, range = *hi > *lo ? *hi - *lo : 1.0;  // a flat grid lies at -H/3
  std::vector<double> x(static_cast<std::size_t>(n)), y(x.size()), z(x.size());
  for (int j = 0; j < n2; ++j)
    for (int i = 0; i < n1; ++i) {
      const std::size_t k = static_cast<std::size_t>(j * n1 + i);
      // Points are spaced by index, not by their value in Grid_X. The abscissa labels likewise
      // assume even steps from the first value to the last.
      x[k] = -W / 2 + i * dx;
      // The lowest intensity lies at -H/3 and the highest at 2H/3; for H = 2.5 that is about -0.83
      // and 1.67.
      y[k] = (st.Grid_Intensity[k] - imin) * H / range - H / 3;
      z[k] = -D / 2 + j * dz;
    }
  guikit::Scene_Setup(3 * n, 9 * n, 30);
  guikit::Scene_Reset_Transform();
  guikit::Scene_Vertices(x, y, z);
  guikit::Scene_Edge_Colour(m.edge_colour);
  // The material number picks a colour from the list set at the end: 1 is the surface, 6 the black
  // of rods and texts.
  guikit::Scene_Material(1);
  for (int j = 1; j < n2; ++j)
    for (int i = 1; i < n1; ++i) {
      // Vertex numbers count from 1 here. With n1 = 10 the first facet is 1, 2, 12, 11 and 1
      // again, closed on its first corner. A grid of 10 by 4 gives 9 * 3 = 27 facets.
      const int k = (j - 1) * n1 + i;
      const int facet[5] = {k, k + 1, k + 1 + n1, k + n1, k};
      guikit::Scene_Facet_Add(facet);
    }
  // Of these transforms the last one called acts on the text first: it is laid flat, then scaled
  // along the scene's axes, then moved to its place. Another order would stretch and shift it
  // along the wrong axes.
  const auto flat_text = [&](const std::string& text, double tx, double ty, double tz, int justify,
                             std::array<double, 3> scale) {
    guikit::Scene_Reset_Transform();
    guikit::Scene_Translate(tx, ty, tz);
    guikit::Scene_Scale(scale[0], scale[1], scale[2]);
    guikit::Scene_Rotate(1, -90);
    guikit::Scene_Text_Add(text, 102, justify);
  };
  const std::array<double, 3> label_scale{0.05, 0.12, 0.08}, title_scale{0.08, 0.15, 0.10};
  // The abscissa rod, labels and title.
  guikit::Scene_Reset_Transform();
  guikit::Scene_Material(6);
  // The turn is called first but acts last, so the shift is given in the rod's own axes. Turning
  // by -90 about Z takes (H/3, 0) to (0, -H/3): the rod lies along X at the height of the lowest
  // intensity, a little in front of the surface's edge at D/2.
  guikit::Scene_Rotate(3, -90);
  guikit::Scene_Translate(H / 3, 0, 0.55 * D);
  rod(W);
  const double x0 = st.Grid_X.front(), x1 = st.Grid_X.back();
  // Five labels at the quarter points, level with the discs of the rod. An abscissa from 10 to 50
  // is labelled 10.0, 20.0, 30.0, 40.0 and 50.0.
  for (int q = 0; q <= 4; ++q)
    flat_text(label(x0 + q * 0.25 * (x1 - x0)), -W / 2 + q * W / 4, -H / 3, 0.625 * D, 1, label_scale);
  flat_text(std::string(Trim_Right(st.XAxis_Title)), 0, -H / 3, 0.7 * D, 1, title_scale);
  // The pattern rod, labels and title.
  guikit::Scene_Reset_Transform();
  guikit::Scene_Material(6);
  // Here the turn about X takes the shift of H/3 along Z to a height of -H/3 and lays the rod
  // along Z, just outside the surface's edge at -W/2.
  guikit::Scene_Rotate(1, 90);
  guikit::Scene_Translate(-0.55 * W, 0, H / 3);
  rod(D);
  const auto& v = st.Grid_Pattern_Values;
  // Pattern numbers from 1, last pattern first, because q = 0 labels the front end, where the last
  // pattern lies. Ten patterns give 10, 7, 5, 2, 1. With fewer than four patterns n2 / 4 is 0,
  // which the std::max below lifts to 1.
  const int picks[5] = {n2, 3 * n2 / 4, n2 / 2, n2 / 4, 1};
  for (int q = 0; q <= 4; ++q) {
    // With four pattern files or fewer the three middle labels are blank and the two ends keep
    // theirs.
    const bool middle = q >= 1 && q <= 3;
    const std::string text = middle && st.nperfiles <= 4
                                 ? std::string()
                                 : label(v[static_cast<std::size_t>(std::max(picks[q], 1) - 1)]);
    flat_text(text, -0.56 * W, -H / 3, D / 2 - q * D / 4, 2, label_scale);
  }
  guikit::Scene_Reset_Transform();
  guikit::Scene_Translate(-0.7 * W, -H / 3, 0);
  guikit::Scene_Scale(title_scale[0], title_scale[1], title_scale[2]);
  // This title needs one turn more than flat_text makes: the turn about Z acts first, so that the
  // text, once laid flat, runs along its rod.
  guikit::Scene_Rotate(1, -90);
  guikit::Scene_Rotate(3, -90);
  guikit::Scene_Text_Add(std::string(Trim_Right(st.Grid_Pattern_Title)), 102, 1);
  guikit::Scene_Reset_Transform();
  const int materials[6] = {m.material_colour, guikit::Rgb(30, 212, 192), guikit::Rgb(192, 0, 0),
                            guikit::Rgb(0, 192, 0), guikit::Rgb(0, 0, 192), guikit::Black};
  // Material numbers count from 1. The colours enter the scene here and not in redraw, which is
  // why a new material colour calls for a rebuild.
  for (int k = 0; k < 6; ++k) guikit::Scene_Material_Colour(k + 1, materials[k]);
}

// The result is false only after close has run; an event that is ignored still returns true, so
// the loop goes on.
bool Model3D_Event(Plotter_State& st, Model3D_Settings& m, const guikit::Event& e) {
  switch (e.kind) {
    case Event_Kind::Close_Request:
      if (e.window != m.window) return true;
      close(st, m);
      return false;
    case Event_Kind::Expose:
    case Event_Kind::Resize:
      if (e.window == m.window) redraw(st, m);
      return true;
    case Event_Kind::Timer:
      if (e.values[0] != Spin_Timer) return true;
      m.view_rotation += m.step;
      // Past half a turn the angle starts again one step inside the other end: 178 with a step of
      // 5 passes 180 and becomes -175. With a step of -5 the next line takes -178 to 175.
      if (m.view_rotation > 180) m.view_rotation = m.step - 180;
      if (m.view_rotation < -180) m.view_rotation = m.step + 180;
      redraw(st, m);
      return true;
    default:
      break;
  }
  if (e.window != m.window) return true;
  if (e.kind == Event_Kind::Mouse_Down) {
    if (e.values[0] == 4 || e.values[0] == 5) {
      // Value 4 moves the eye away by 1 and value 5 brings it nearer, within 2 to 30.
      m.view_distance = std::clamp(m.view_distance + (e.values[0] == 4 ? 1 : -1), 2.0, 30.0);
      redraw(st, m);
    } else if (e.values[0] == 1) {
      // Releases are reported just for the length of a drag; Mouse_Up turns the reports off again.
      guikit::Report_Events(Event_Kind::Mouse_Up, true);
      m.dragging = true;
      m.last_x = e.x;
      m.last_y = e.y;
    }
    return true;
  }
  if (e.kind == Event_Kind::Mouse_Up) {
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    m.dragging = false;
    return true;
  }
  if (e.kind == Event_Kind::Mouse_Move) {
    if (!m.dragging) return true;
    // A drag of 100 units to the left adds 100 * 180 / 1200 = 15 degrees. The loops below bring
    // the sum back into -180 to 180 however far one move went.
    m.view_rotation += (m.last_x - e.x) * 180 / 1200;
    while (m.view_rotation > 180) m.view_rotation -= 360;
    while (m.view_rotation < -180) m.view_rotation += 360;
    m.view_elevation += (m.last_y - e.y) * 180 / 800;
    // Elevation stops short of the pole instead of wrapping round as the rotation does.
    if (m.view_elevation >= 90) m.view_elevation = 89.9;
    if (m.view_elevation <= -90) m.view_elevation = -89.9;
    // The reference point moves along, so each move event adds just its own part of the drag.
    m.last_x = e.x;
    m.last_y = e.y;
    redraw(st, m);
    return true;
  }
  if (e.kind != Event_Kind::Menu_Select) return true;
  // Made anew for each command, with `open` true; of the handlers just the one for Exit clears it.
  Model3D_Window w{st, m};
  Model3D_Commands().Run(w, e.values[0]);
  return w.open;
}

void Model3D_Open(Plotter_State& st, Model3D_Settings& m) {
  guikit::Window_Spec spec;
  spec.title = std::string(Trim_Right(st.config.program_title)) + " " +
               std::string(Trim_Right(st.config.version_text));
  spec.width = 800;
  spec.height = 600;
  spec.menu = Model3D_Menu;
  spec.status_parts = {45, 15, 15, 15, 10};
  spec.content = guikit::Content::Canvas_3D;
  // Kept in the settings because drawing, dialogs and the test of an event's window all go by it.
  m.window = guikit::Open_Child(spec);
  guikit::Select_Window(m.window);
  // The pointer comes in the plotter's window units: a drag across the
  // whole window turns the model by 180 degrees.
  guikit::Select_Target(m.window);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
  guikit::Set_Background(guikit::Rgb(192, 192, 192));
  // The items "Wireframe / Hidden lines" and "Lit / Phong shading" cannot be chosen.
  guikit::Menu_Set_Enabled(Render_First + 1, false);
  guikit::Menu_Set_Enabled(Render_First + 5, false);
  guikit::Status_Bar_Text(m.window, 5, "Model 3D");
  m.render = guikit::Render::Lit_Gouraud;
  check_render(m);
  m.light_elevation = 45;
  m.light_rotation = 0;
  m.light_distance = 12;
  m.view_elevation = 22.5;
  m.view_rotation = -45;
  m.view_distance = 20;
  m.scale_x = m.scale_y = m.scale_z = 1;
  m.dragging = false;
  // Changes the grid in st and not a copy, so opening again on the same grid smooths it once more.
  // It comes before rebuild so that the first picture shows the smoothed values.
  Model3D_Smooth_Grid(st);
  rebuild(st, m);
}

void Model3D_Main(Plotter_State& st, Model3D_Settings& m) {
  Model3D_Open(st, m);
  for (;;) {
    // Selected again for each event, since a handler may have left another target, and the pointer
    // must arrive in this window's units.
    guikit::Select_Target(m.window);
    const guikit::Event e = guikit::Next_Event(true);
    if (!Model3D_Event(st, m, e)) return;
  }
}

}  // namespace plotter
