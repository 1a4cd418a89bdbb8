/*
 * Shows the PRF files of a chosen folder one at a time in a child window, with zooming by a
 * dragged rectangle, and hands the shown profile to the main window on request. Nearly all state
 * lives in Plotter_State: the accepted file names, a 1-based index into them, the pattern and
 * record last read, and three sets of limits (home, view and drawn). Events reach ihand_winqvprf,
 * which runs a toolbar command, zooms or repaints. Drawing goes to an off-screen bitmap that is
 * then put on the window. Define_QuickView_Resources has to run before the window is opened or a
 * folder scanned, because both use the toolbar or dialog it defines.
 */
#include "plotter/quick_view.h"

#include <algorithm>

#include "guikit/charts.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/commands.h"
#include "plotter/fault.h"
#include "plotter/graph2d.h"
#include "plotter/plot_modes.h"
#include "plotter/profile_file.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using guikit::Event_Kind;
using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;

using namespace quick_view_cmd;
constexpr int Progress_Dialog = 120, Progress_Bar = 1221;
// A scan reads at most this many files; the rest of a longer listing is left out.
constexpr std::size_t Max_Files = 50;
// Mouse button numbers as they arrive in values[0] of a button event.
constexpr int Left = 1, Middle = 3;

// The menu and drawing calls here take no window argument and act on whatever is selected, so both
// the current window and the drawing target are set.
void select_view(const Plotter_State& st) {
  guikit::Select_Window(st.QuickView_Window);
  guikit::Select_Target(st.QuickView_Window);
}

// Replaces the bitmap with one of the window's present size and leaves it as the drawing target,
// so what follows is drawn off screen until show runs. The old bitmap is destroyed first, 0
// meaning there is none yet. A window of zero width or height still gets a bitmap one pixel
// across.
void new_bitmap(Plotter_State& st) {
  if (st.QuickView_Bitmap != 0) guikit::Bitmap_Destroy(st.QuickView_Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(st.QuickView_Window);
  st.QuickView_Bitmap = guikit::Bitmap_Create(std::max(size.width, 1), std::max(size.height, 1));
  guikit::Select_Target(st.QuickView_Bitmap);
}

// Repaints from the finished bitmap without drawing the plot again, which is why an Expose event
// needs nothing more.
void show(const Plotter_State& st) {
  guikit::Select_Target(st.QuickView_Window);
  guikit::Bitmap_Put(st.QuickView_Bitmap, st.QuickView_Window);
}

void buttons(const Plotter_State& st, bool previous, bool next, bool hand_over) {
  guikit::Select_Window(st.QuickView_Window);
  guikit::Menu_Set_Enabled(Previous, previous);
  guikit::Menu_Set_Enabled(Next, next);
  guikit::Menu_Set_Enabled(Hand_Over, hand_over);
}

// Signed, so that it can be compared with the 1-based index and used as the upper bound of the
// clamp.
int count(const Plotter_State& st) { return static_cast<int>(st.QuickView_Files.size()); }

void status_parts(const Plotter_State& st) {
  const Profile_File_Record& r = st.QuickView_Profile_File;
  const std::string path = std::string(Trim_Right(r.file_path)) + guikit::Path_Separator() +
                           std::string(Trim_Right(r.file_name));
  guikit::Status_Bar_Text(st.QuickView_Window, 1, path);
  guikit::Status_Bar_Text(st.QuickView_Window, 2,
                          "( " + std::string(Trim_Right(orbelin::text::Write_I(st.QuickView_Index, 2))) +
                              " / " + std::string(Trim_Right(orbelin::text::Write_I(count(st), 2))) + " )");
}

// Needs an index from 1 to count: file 1 is element 0 of the list. The names are kept without
// their folder, so it is put in front here. The pattern and record of the file shown before are
// the ones read into.
void read_shown(Plotter_State& st) {
  int status = 0;
  std::string message;
  const std::string name = st.QuickView_Folder + guikit::Path_Separator() +
                           st.QuickView_Files[static_cast<std::size_t>(st.QuickView_Index - 1)];
  Read_Profile_File(name, st.QuickView_Pattern, st.QuickView_Profile_File, status, message,
                    guikit::Path_Separator());
}

// The full view leaves a fifth of the data's height free below the lowest point for the difference
// curve and reflection marks. With y from 100 to 1100 the view runs from -100 to 1100. The current
// view is reset as well, so a zoom does not carry over to the next file.
void home_limits(Plotter_State& st) {
  const Diffraction_Pattern& p = st.QuickView_Pattern;
  st.QuickView_Home_Limits = {p.x_min, p.x_max, p.y_min - 0.2f * (p.y_max - p.y_min), p.y_max};
  st.QuickView_View_Limits = st.QuickView_Home_Limits;
}

void show_file(Plotter_State& st) {
  read_shown(st);
  status_parts(st);
  home_limits(st);
  const auto& v = st.QuickView_View_Limits;
  QuickView_Draw(st, v[0], v[1], v[2], v[3]);
}

// Turns a mouse position into data values by way of its fraction of the graph area. With the area
// from 0.1 to 0.9 of a window 1000 units wide, 500 gives the fraction 0.5, and drawn limits of 20
// to 120 then give 70. A position outside the area gives values beyond the limits, so callers that
// care must test for it.
guikit::Point to_data(const Plotter_State& st, double wx, double wy) {
  const auto& a = st.Graph_Area;
  const auto& d = st.QuickView_Drawn_Limits;
  const double fx = (wx / st.Window_Units.x2 - a.x1) / (a.x2 - a.x1);
  const double fy = (wy / st.Window_Units.y2 - a.y1) / (a.y2 - a.y1);
  return {d[0] + fx * (d[1] - d[0]), d[2] + fy * (d[3] - d[2])};
}

// Draws the zoom rectangle straight on the window, not in the bitmap. Under exclusive-or drawing a
// second call with the same corners removes it again, so the stored corners must not change
// between the two calls.
void band(const Plotter_State& st) {
  guikit::Select_Target(st.QuickView_Window);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2, st.Window_Units.y2);
  guikit::Set_Colour(guikit::Yellow);
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(st.QuickView_Band_Start.x, st.QuickView_Band_Start.y, st.QuickView_Band_End.x,
                         st.QuickView_Band_End.y);
}

// The main window is selected first because the menu item enabled again belongs to it. The bitmap
// is kept, and new_bitmap destroys it when the view is next opened.
void close_view(Plotter_State& st) {
  guikit::Select_Window(guikit::Main_Window);
  guikit::Menu_Set_Enabled(cmd::Quick_View, true);
  st.QuickView_Open = false;
  guikit::Close_Window(st.QuickView_Window);
}

// Adds the shown profile to the main window, or replaces the active PRF profile there once the
// user agrees. Just the modes Single, Multi and None are accepted.
void hand_over(Plotter_State& st) {
  const Plot_Mode mode = st.Plot_Mode;
  if (mode != Plot_Mode::Single && mode != Plot_Mode::Multi && mode != Plot_Mode::None) {
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Exclamation, 1,
                        "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting",
                        "Warning");
    return;
  }
  // Setup_XSpace runs with the main window selected, and the quick view is selected again before
  // the result is looked at, so the failure path leaves the same window current. A non-zero result
  // stops the hand-over before any profile is copied.
  guikit::Select_Window(guikit::Main_Window);
  std::string message;
  const int failed = Setup_XSpace(st, st.QuickView_Pattern, st.QuickView_Profile_File, message);
  select_view(st);
  if (failed != 0) {
    Error_Message_Box(Trim_Right(message));
    return;
  }
  if (!st.PRF_Loaded) {
    if (st.nperfiles >= Max_Profiles) {
      Error_Message_Box("The maximum number of profiles has been attained!");
      return;
    }
    // Profiles are numbered from 1, so the raised count is also the number of the new slot: with
    // two loaded, the new one becomes number 3. The limit is tested before this.
    ++st.nperfiles;
    st.PRF_Loaded = true;
    Copy_Diffraction_Pattern(st.QuickView_Pattern, st.pattern(st.nperfiles));
    Copy_Profile_File_Record(st.QuickView_Profile_File, st.record(st.nperfiles));
    Plot_ReMake(st);
    return;
  }
  // Once a PRF profile is loaded, its number must be known here, since it picks the record and
  // pattern to overwrite.
  if (st.ProfilePRFactive == 0) Fault("Fault /dvr_win_qvprf/ihand_winqvprf/20");
  guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, 2,
                      "The main window contain a PRF profile:\r\r" +
                          std::string(Trim_Right(st.record(st.ProfilePRFactive).file_name)) +
                          "\r\rDo you want overwrite this profile?",
                      "Warning");
  if (guikit::Last_Button() != guikit::Button_Yes) return;
  Copy_Diffraction_Pattern(st.QuickView_Pattern, st.pattern(st.ProfilePRFactive));
  Copy_Profile_File_Record(st.QuickView_Profile_File, st.record(st.ProfilePRFactive));
  Plot_ReMake(st);
}

// Copies the first n values as doubles, never reading past the end: n = 5 with three values gives
// three, and a negative n gives none.
std::vector<double> doubles(const std::vector<float>& v, int n) {
  return {v.begin(), v.begin() + std::min<std::size_t>(v.size(), static_cast<std::size_t>(std::max(n, 0)))};
}

// The toolbar's buttons and their handlers.
QuickView_Command_Table build_commands() {
  QuickView_Command_Table t;
  t.Add({Choose_Folder, "", "Folder", "Select directory"});
  t.Add({Previous, "", "<", "Previous file"});
  t.Add({Next, "", ">", "Next file"});
  t.Add({Hand_Over, "", "To main", "Set PRF file to Main Window"});
  t.Add({Close_View, "", "Close", "Close QuickView PRF window"});
  t.Toolbar(QuickView_Toolbar, {Choose_Folder, Previous, Next, Hand_Over, Close_View});
  t.Handle(Choose_Folder, [](Plotter_State& st, int) {
    const auto folder = guikit::Select_Folder("Select Directory to Search", "");
    if (folder) QuickView_Scan_Folder(st, *folder);
  });
  t.Handle({Previous, Next}, [](Plotter_State& st, int c) {
    // The clamp below needs an upper bound of at least 1, so an empty list must leave first.
    if (count(st) == 0) return;
    // Stepping stops at either end instead of wrapping: Previous on file 1 stays on file 1.
    st.QuickView_Index = std::clamp(st.QuickView_Index + (c == Next ? 1 : -1), 1, count(st));
    buttons(st, st.QuickView_Index > 1, st.QuickView_Index < count(st), true);
    show_file(st);
  });
  t.Handle(Hand_Over, [](Plotter_State& st, int) { hand_over(st); });
  t.Handle(Close_View, [](Plotter_State& st, int) { close_view(st); });
  return t;
}

}  // namespace

// The table is built on the first call and shared by the later ones.
const QuickView_Command_Table& QuickView_Commands() {
  static const QuickView_Command_Table table = build_commands();
  return table;
}

void Define_QuickView_Resources() {
  QuickView_Commands().Define_Toolbars();
  guikit::Dialog_Spec d{Progress_Dialog, "Reading PRF files", 0, 0, {}};
  d.controls = {{Progress_Bar, guikit::Control::Progress, ""}};
  guikit::Define_Dialog(d);
}

void QuickView_Empty_Screen(Plotter_State& st) {
  new_bitmap(st);
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, 1, 1);
  guikit::Set_Background(st.prefs.qv_background);
  guikit::Clear_Area();
  guikit::Set_Colour(guikit::Black);
  guikit::Set_Font("Helvetica", guikit::Font_Style::Normal, 0.02, 0.05);
  guikit::Set_Justify(guikit::Justify::Centre);
  guikit::Draw_Text(0.5, 0.5, "Select the directory to view");
  guikit::Set_Justify(guikit::Justify::Left);
  show(st);
}

// Starts with an empty list and index 0; with no files the mouse does nothing and a resize
// repaints the prompt. Just the folder and close buttons are of use until a scan succeeds.
void Open_QuickView(Plotter_State& st) {
  guikit::Window_Spec spec;
  spec.title = "Quick View PRF Window";
  spec.width = 400;
  spec.height = 300;
  spec.toolbar = QuickView_Toolbar;
  spec.status_parts = {80, 20};
  st.QuickView_Window = guikit::Open_Child(spec);
  select_view(st);
  buttons(st, false, false, false);
  st.QuickView_Files.clear();
  st.QuickView_Index = 0;
  QuickView_Empty_Screen(st);
}

// Tries every listed file by reading it in full and keeps those that read with status 0. Files are
// shown in listing order, starting with the first one kept.
void QuickView_Scan_Folder(Plotter_State& st, const std::string& folder) {
  st.QuickView_Folder = folder;
  std::vector<std::string> listing = guikit::List_Files("*.prf", folder);
  if (listing.empty()) {
    Error_Message_Box("No PRF file in the selected directory ");
    buttons(st, false, false, false);
    return;
  }
  if (listing.size() > Max_Files) listing.resize(Max_Files);
  st.QuickView_Files.clear();
  std::string rejected;
  guikit::Dialog_Load(Progress_Dialog);
  guikit::Range_Progress(Progress_Bar, 1, static_cast<int>(listing.size()));
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  for (std::size_t i = 0; i < listing.size(); ++i) {
    guikit::Dialog_Select(Progress_Dialog);
    guikit::Put_Progress(Progress_Bar, static_cast<int>(i + 1));
    int status = 0;
    std::string message;
    // Each read goes into the same pattern and record, so after the loop they hold the last file
    // tried, not the first good one; show_file below reads file 1 again for that reason.
    Read_Profile_File(folder + guikit::Path_Separator() + listing[i], st.QuickView_Pattern,
                      st.QuickView_Profile_File, status, message, guikit::Path_Separator());
    if (status == 0)
      st.QuickView_Files.push_back(listing[i]);
    else
      rejected += "\r" + listing[i];
  }
  guikit::Dialog_Unload(Progress_Dialog);
  select_view(st);
  if (!rejected.empty())
    guikit::Message_Box(guikit::Buttons_OK, guikit::Icon_Exclamation, 1,
                        ("Unkown format files:\r" + rejected).substr(0, 250 + 21), "Attention");
  if (st.QuickView_Files.empty()) {
    buttons(st, false, false, false);
    Error_Message_Box("No valid PRF file in the selected directory");
    return;
  }
  st.QuickView_Index = 1;
  buttons(st, false, count(st) >= 2, true);
  show_file(st);
  guikit::Report_Events(Event_Kind::Mouse_Move, true);
  // Button releases are reported just while a zoom rectangle is being dragged; pressing the left
  // button turns them on.
  guikit::Report_Events(Event_Kind::Mouse_Up, false);
}

// Draws the current pattern within the given limits into a new bitmap and then shows it. It does
// not touch the view limits, which the callers set beforehand so that a later resize can repeat
// the same view.
void QuickView_Draw(Plotter_State& st, float xl, float xr, float yb, float yt) {
  const Plotter_Preferences& pr = st.prefs;
  const Diffraction_Pattern& p = st.QuickView_Pattern;
  const Profile_File_Record& r = st.QuickView_Profile_File;
  guikit::Report_Events(Event_Kind::Mouse_Move, true);
  // Kept for to_data, which must turn mouse positions back with the limits of the plot on screen.
  st.QuickView_Drawn_Limits = {xl, xr, yb, yt};
  select_view(st);
  new_bitmap(st);
  // Zero level of the difference curve, and also the scale for placing the reflection marks. With
  // y from 100 to 1100 it is 100 - 140 = -40, inside the home view that ends at -100.
  const float offset = p.y_min - 0.14f * (p.y_max - p.y_min);
  const double W = st.Window_Units.x2, H = st.Window_Units.y2;
  const auto& a = st.Graph_Area;
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(0, 0, W, H);
  guikit::Set_Background(pr.qv_background);
  guikit::Clear_Area();
  guikit::Set_Colour(pr.qv_foreground);
  guikit::Set_Fill(guikit::Fill::Outline);
  guikit::Draw_Rectangle(a.x1 * W, a.y1 * H, a.x2 * W, a.y2 * H);
  guikit::Set_Area(a.x1, a.y1, a.x2, a.y2);
  // An empty or reversed range is widened to one unit, so the axes never get zero length.
  guikit::Set_Units(xl, yb, xr > xl ? xr : xl + 1, yt > yb ? yt : yb + 1);
  // A MONO profile is drawn with markers alone; the other kinds get joined lines too.
  const bool mono = Profile_Kind(r) == "MONO";
  const std::vector<double> x = doubles(p.x, p.n_points), yo = doubles(p.y, p.n_points);
  const Profile_Style& s1 = pr.profile_styles[0];
  guikit::Set_Colour(s1.marker_colour);
  guikit::Set_Marker(guikit::Marker::Filled_Circle, 0.004);
  guikit::Draw_Markers(x, yo);
  if (!mono) {
    guikit::Set_Colour(s1.line_colour);
    guikit::Draw_Polyline(x, yo);
  }
  if (!p.ycalc.empty()) {
    const std::vector<double> yc = doubles(p.ycalc, p.n_points);
    std::vector<double> yd(yc.size());
    // Observed minus calculated, moved to the offset: 500 observed and 480 calculated with an
    // offset of -40 is drawn at -20. The loop stops at the shorter of the two arrays.
    for (std::size_t i = 0; i < yc.size() && i < yo.size(); ++i) yd[i] = yo[i] + offset - yc[i];
    guikit::Set_Colour(pr.ycalc_style.colour);
    if (mono)
      guikit::Draw_Markers(x, yc);
    else
      guikit::Draw_Polyline(x, yc);
    if (mono) {
      guikit::Set_Colour(pr.ydiff_style.colour);
      guikit::Draw_Markers(x, yd);
    } else {
      guikit::Set_Colour(guikit::Blue);
      guikit::Draw_Polyline(x, yd);
    }
  }
  guikit::Set_Colour(guikit::Rgb(0, 128, 0));
  // Both arrays are optional, and marks need the position and the phase of each reflection.
  if (r.refl_pos && r.refl_phase)
    for (int k = 0; k < r.nrefl; ++k) {
      const float xk = (*r.refl_pos)[static_cast<std::size_t>(k)];
      const int ph = (*r.refl_phase)[static_cast<std::size_t>(k)];
      if (!(xl < xk && xk < xr)) continue;
      // Each phase gets its own row. With an offset of -40, phase 1 runs from -12 to -15.4 and
      // phase 2 from -16 to -19.4, so neighbouring rows do not touch.
      const float y1 = offset * (0.3f + 0.1f * static_cast<float>(ph - 1));
      if (!(y1 > yb)) continue;
      float y2 = offset * (0.385f + 0.1f * static_cast<float>(ph - 1));
      // A mark that starts inside the view but ends below it is cut at the lower edge.
      if (!(y2 > yb)) y2 = yb;
      guikit::Draw_Line(xk, y1, xk, y2);
    }
  if (pr.qv_option && r.nexcl > 0) {
    st.prefs.qv_colour = pr.qv_foreground;
    guikit::Set_Colour(pr.qv_foreground);
    guikit::Set_Fill(guikit::Fill::Solid);
    // The excluded ranges are filled over the full height after the data, so they cover the points
    // inside them. The outline fill is put back afterwards.
    for (int k = 0; k < r.nexcl; ++k)
      guikit::Draw_Rectangle(r.excl_min[static_cast<std::size_t>(k)], yb, r.excl_max[static_cast<std::size_t>(k)], yt);
    guikit::Set_Fill(guikit::Fill::Outline);
  }
  const std::string var(Trim_Right(p.scat_var));
  // A scattering variable other than these three leaves both axis titles empty.
  const std::string xt = var == "2theta" ? "2Theta" : var == "TOF" ? "TOF (usec)"
                         : var == "mono" ? "Intensity (arb. units)" : "";
  const std::string yt_text = var == "2theta" || var == "TOF" ? "Intensity (arb. units)"
                              : var == "mono"                  ? "Fcalc. - Fobs."
                                                               : "";
  guikit::Set_Colour(pr.title_text.colour);
  guikit::Set_Font(Font_Family(pr.title_text.font), guikit::Font_Style::Normal, 0.013333, 0.04);
  guikit::Chart_Title(Trim_Right(p.title));
  guikit::Set_Colour(pr.label_x.colour);
  Set_Preference_Font(pr.scale_x.font, pr.scale_x.style, pr.scale_x.size);
  guikit::Chart_Axes(guikit::Axis_Spec{xt}, guikit::Axis_Spec{yt_text});
  show(st);
}

// Handles the event stored in the state. Menu and window events are finished inside the switch;
// mouse events go on below it.
void ihand_winqvprf(Plotter_State& st) {
  const guikit::Event& e = st.Event_Message;
  select_view(st);
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      QuickView_Commands().Run(st, e.values[0]);
      return;
    case Event_Kind::Close_Request:
      if (st.Plot_Mode == Plot_Mode::None)
        for (Event_Kind k : {Event_Kind::Mouse_Move, Event_Kind::Mouse_Down, Event_Kind::Mouse_Up})
          guikit::Report_Events(k, false);
      close_view(st);
      return;
    case Event_Kind::Expose: show(st); return;
    case Event_Kind::Resize:
      // A resize keeps the current zoom, as it draws with the view limits and not the home limits.
      if (count(st) > 0) {
        const auto& v = st.QuickView_View_Limits;
        QuickView_Draw(st, v[0], v[1], v[2], v[3]);
      } else {
        QuickView_Empty_Screen(st);
      }
      return;
    default: break;
  }
  if (count(st) == 0) return;  // no file shown: the mouse does nothing
  const guikit::Point here{e.x, e.y};
  if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Left) {
    guikit::Report_Events(Event_Kind::Mouse_Up, true);
    st.QuickView_Band = true;
    // Both corners start at the press, so a click without movement has a valid, empty rectangle to
    // remove on release.
    st.QuickView_Band_Start = st.QuickView_Band_End = here;
    guikit::Set_Xor(true);
    band(st);
  } else if (e.kind == Event_Kind::Mouse_Down && e.values[0] == Middle) {
    // The middle button undoes any zoom at once, however many steps deep.
    st.QuickView_View_Limits = st.QuickView_Home_Limits;
    const auto& v = st.QuickView_View_Limits;
    QuickView_Draw(st, v[0], v[1], v[2], v[3]);
  } else if (e.kind == Event_Kind::Mouse_Move) {
    const guikit::Point p = to_data(st, here.x, here.y);
    const auto& d = st.QuickView_Drawn_Limits;
    if (p.x >= d[0] && p.x <= d[1] && p.y >= d[2] && p.y <= d[3]) {
      guikit::Status_Bar_Text(st.QuickView_Window, 3, "X= " + orbelin::text::Write_F(p.x, 12, 4));
      guikit::Status_Bar_Text(st.QuickView_Window, 4, "Y= " + orbelin::text::Write_F(p.y, 12, 1));
    } else {
      guikit::Status_Bar_Text(st.QuickView_Window, 3, " ");
      guikit::Status_Bar_Text(st.QuickView_Window, 4, " ");
    }
    if (st.QuickView_Band) {
      guikit::Set_Xor(true);
      // The first call removes the rectangle at its old corner, the second draws it at the new
      // one; the corner must be changed between them.
      band(st);
      st.QuickView_Band_End = here;
      band(st);
    }
  } else if (e.kind == Event_Kind::Mouse_Up && e.values[0] == Left && st.QuickView_Band) {
    st.QuickView_Band = false;
    guikit::Report_Events(Event_Kind::Mouse_Up, false);
    // Removes the rectangle last drawn, which ends at the stored corner and not at the release
    // point, so this has to come before exclusive-or drawing is switched off.
    band(st);
    guikit::Set_Xor(false);
    const guikit::Point a = to_data(st, st.QuickView_Band_Start.x, st.QuickView_Band_Start.y);
    const guikit::Point b = to_data(st, here.x, here.y);
    // A drag of 0.02 or less along x counts as a click and keeps the view as drawn: from 20.00 to
    // 20.01 does not zoom. For a real drag the smaller and larger values are sorted out, so it may
    // go in any direction.
    if (std::abs(a.x - b.x) > 0.02)
      st.QuickView_View_Limits = {static_cast<float>(std::min(a.x, b.x)), static_cast<float>(std::max(a.x, b.x)),
                                  static_cast<float>(std::min(a.y, b.y)), static_cast<float>(std::max(a.y, b.y))};
    else
      st.QuickView_View_Limits = st.QuickView_Drawn_Limits;
    const auto& v = st.QuickView_View_Limits;
    QuickView_Draw(st, v[0], v[1], v[2], v[3]);
  }
}

}  // namespace plotter
