/*
 * Switches the main window between plot modes and draws the title screen, the signature and the
 * overlays of the calculation tools. Every mode switch goes through switch_plain_mode or
 * Enter_Mode_Calculation, which store the mode in st.Plot_Mode, report it through announce and end
 * with set_menu_states. The overlays read Calc_Tool and the tool tables of the state, draw in plot
 * units set by graph_frame and return to window units through whole_window. Clear_All_Profiles
 * empties the profile data and leaves the mode alone; it has to run before Enter_Mode_None, which
 * zeroes the profile count it loops over.
 */
#include "plotter/plot_modes.h"

#include <initializer_list>
#include <string>

#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/text/string_utilities.h"

namespace plotter {

namespace {

using guikit::Rgb;
using orbelin::text::Trim_Right;

void enable(std::initializer_list<int> items, bool on) {
  for (int c : items) guikit::Menu_Set_Enabled(c, on);
}

// Mouse moves and presses on, releases off (or all off).
void mouse_reports(bool on) {
  guikit::Report_Events(guikit::Event_Kind::Mouse_Move, on);
  guikit::Report_Events(guikit::Event_Kind::Mouse_Down, on);
  guikit::Report_Events(guikit::Event_Kind::Mouse_Up, false);
}

// The menu states of each mode: E enabled, D disabled, '.' unchanged, in
// the order none, single, multi, calculation, contour, 3-D, surface.
struct Menu_Row {
  std::initializer_list<int> items;
  const char* states;
};

void set_menu_states(Plot_Mode mode) {
  using namespace cmd;
  static const Menu_Row rows[] = {
      {{Open_Pattern, Open_Prf, Open_Buffer, Open_Raw}, "EEEDDDD"},
      {{Save_Buffer, Print, Save_Graphic}, "DEEEEEE"},
      {{Focus}, "DEEEDDD"},
      {{Shift, Normalize, Summation, Difference, Average, Playing}, "DDEDDDD"},
      {{Offset_Align, Scaling_X, Scaling_Y, Shift_Graphically, Copy_Profile, Show, Sorting,
        Delete, Select_Excluded, Insert_Excluded, Admin_Excluded, Multiply_Y, Apply_Efficiency,
        Smoothing, Fourier_Filtering, HKL_Gen, Spectral_Lines},
       "DEEDDDD"},
      {{Zoom_Mode}, "DDDDDDD"},
      {{X_Space}, "EEEDDDD"},
      {{X_2Theta, X_TOF, X_D, X_Q, X_S, Change_Wavelength, Change_Dtt}, "D......"},
      {{Graph_2D}, "DDDDEEE"},
      {{Graph_3D}, "DDEDEDE"},
      {{Graph_2D_Contour}, "DDEDDEE"},
      {{Graph_3D_Surface}, "DDEDEED"},
      {{Model_3D}, "DDEDEEE"},
      {{Profile_Fitting, Peak_Detection, Background}, "DED.DDD"},
      {{Fit_Enable, Fit_Disable, Fit_Start}, "..D.DDD"},
  };
  // The enumerator's value is the column, so the order of Plot_Mode and that of the letters must
  // agree. In "DED.DDD" multi is column 2 and reads D, calculation is column 3 and reads the dot.
  const auto column = static_cast<std::size_t>(mode);
  for (const Menu_Row& row : rows) {
    const char s = row.states[column];
    // The dot keeps what the caller has set. Enter_Mode_Calculation enables the items of its tool
    // before this table is applied, and a letter here would overrule them.
    if (s == '.') continue;
    enable(row.items, s == 'E');
  }
}

// Status part 5, the mouse reports and the arrow cursor of a mode switch.
void announce(Plotter_State& st) {
  // The word comes from st.Plot_Mode, so the new mode must be stored before announce is called.
  guikit::Status_Bar_Text(guikit::Main_Window, 5, Plot_Mode_Name(st.Plot_Mode));
  mouse_reports(true);
  guikit::Busy_Cursor(false);
}

void switch_plain_mode(Plotter_State& st, Plot_Mode mode) {
  guikit::Select_Window(guikit::Main_Window);
  const bool to_single = mode == Plot_Mode::Single, to_multi = mode == Plot_Mode::Multi;
  // This compares with the mode being left, so it has to come before the assignment below.
  // Entering single from single leaves both toolbars alone, yet still empties the fit peaks.
  if ((to_single || to_multi) && st.Plot_Mode != mode) {
    guikit::Set_Toolbar(guikit::Main_Window, to_single ? Toolbar_Single : Toolbar_Multi);
    guikit::Set_Second_Toolbar(guikit::Main_Window, Toolbar_Navigation);
  }
  st.Plot_Mode = mode;
  st.MoveMode = 0;
  if (to_single) Reset_Fit_Peaks(st);
  announce(st);
  // The contour, 3-D and surface modes set the multi toolbar on each entry, whatever the mode
  // before, and take the second toolbar away.
  if (!to_single && !to_multi) {
    guikit::Set_Toolbar(guikit::Main_Window, Toolbar_Multi);
    guikit::Set_Second_Toolbar(guikit::Main_Window, 0);
  }
  set_menu_states(mode);
}

// A marker of the overlays: a solid ellipse (128, 128, 0) of radius 1.2 r
// under one (0, 0, 200) of radius r, axes in the ratio 0.75.
void overlay_marker(double x, double y, double r) {
  guikit::Set_Fill(guikit::Fill::Solid);
  guikit::Set_Colour(Rgb(128, 128, 0));
  guikit::Draw_Ellipse(x, y, 1.2 * r, 0.75 * 1.2 * r);
  // This colour is still set on return, so a caller that goes on to draw lines chooses its own
  // colour again.
  guikit::Set_Colour(Rgb(0, 0, 200));
  guikit::Draw_Ellipse(x, y, r, 0.75 * r);
}

// The counterpart of graph_frame. The overlays end with it, since later drawing in window units
// would otherwise land in the plot units of the graph.
void whole_window(const Plotter_State& st) {
  guikit::Set_Area(0, 0, 1, 1);
  guikit::Set_Units(st.Window_Units.x1, st.Window_Units.y1, st.Window_Units.x2,
                    st.Window_Units.y2);
}

// Lays the given limits over Graph_Area, so that the overlays can pass data values straight to the
// drawing calls.
void graph_frame(const Plotter_State& st, float xmin, float xmax, float ymin, float ymax) {
  guikit::Set_Area(st.Graph_Area.x1, st.Graph_Area.y1, st.Graph_Area.x2, st.Graph_Area.y2);
  guikit::Set_Units(xmin, ymin, xmax, ymax);
}

}  // namespace

const char* Plot_Mode_Name(Plot_Mode mode) {
  switch (mode) {
    case Plot_Mode::None: return "none";
    case Plot_Mode::Single: return "single";
    case Plot_Mode::Multi: return "multi";
    case Plot_Mode::Calculation: return "calculation";
    case Plot_Mode::Graph2D_Contour: return "graph2dcontour";
    case Plot_Mode::Graph3D: return "graph3d";
    case Plot_Mode::Graph3D_Surface: return "graph3dsurf";
    case Plot_Mode::Detector_Contour: return "graph_2dcontour";
  }
  // Reached by a value that has no case above; the result is never null.
  return "";
}

const char* Font_Family(int font) {
  switch (font) {
    case 2: return "Helvetica";
    case 3: return "Times";
    case 4: return "Symbol";
    // Font 1 and every number outside 2 to 4 end here.
    default: return "Courier";
  }
}

// Tool 1 is handed to Draw_Fit_Overlay, which sets and restores its own frame. The other tools
// share the frame set here and leave line width 1 and window units behind, even when their table
// is empty.
void Draw_Calculation_Overlay(Plotter_State& st) {
  if (st.Calc_Tool == 1) {
    Draw_Fit_Overlay(st, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
    return;
  }
  // Leaves before graph_frame, so there are no units to restore for code 0 or an unknown code.
  if (st.Calc_Tool < 2 || st.Calc_Tool > 4) return;
  graph_frame(st, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
  if (st.Calc_Tool == 2 && !st.Detected_Peaks.empty()) {
    guikit::Set_Colour(Rgb(0, 0, 0));
    guikit::Set_Line_Width(2);
    for (const Detected_Peak& p : st.Detected_Peaks)
      guikit::Draw_Line(p.position, st.Plot_YMin, p.position, p.intensity);
  } else if (st.Calc_Tool == 3 && st.Background_Points.size() >= 2) {
    // Two points are the least that draw anything; a single one gets neither a line nor a marker.
    guikit::Set_Colour(Rgb(0, 0, 255));
    guikit::Set_Line_Width(2);
    const auto& b = st.Background_Points;
    // Neighbours are joined in storage order, so the points must already be in ascending x or the
    // line runs back on itself.
    for (std::size_t k = 1; k < b.size(); ++k) guikit::Draw_Line(b[k].x, b[k].y, b[k - 1].x, b[k - 1].y);
    // The radius is 0.5 percent of the x range: limits 0 to 10 give r 0.05 and an outer ellipse of
    // 0.06.
    const double r = 0.005 * (st.Plot_XMax - st.Plot_XMin);
    for (const auto& p : b) overlay_marker(p.x, p.y, r);
  } else if (st.Calc_Tool == 4 && st.HKLGen_Count >= 1) {
    guikit::Set_Colour(Rgb(0, 128, 0));
    guikit::Set_Line_Width(1);
    // Both bounds matter. Clear_All_Profiles zeroes the count and leaves the reflections in the
    // vector, so the count decides what is current, while the size keeps a larger count from
    // reading past the end.
    for (int k = 0; k < st.HKLGen_Count && k < static_cast<int>(st.HKLGen_Reflections.size()); ++k) {
      const auto& h = st.HKLGen_Reflections[static_cast<std::size_t>(k)];
      guikit::Draw_Line(h.position, st.Plot_YMin, h.position, h.height);
    }
  }
  guikit::Set_Line_Width(1);
  whole_window(st);
}

// Draws as much as has been picked so far: nothing without the first range point, one marker with
// that point alone, and the baseline with the peaks once both ends are set.
void Draw_Fit_Overlay(Plotter_State& st, float xmin, float xmax, float ymin, float ymax) {
  graph_frame(st, xmin, xmax, ymin, ymax);
  const double r = 0.003 * (xmax - xmin);
  const Fit_Point& a = st.Fit_Range[0];
  const Fit_Point& b = st.Fit_Range[1];
  guikit::Set_Colour(Rgb(0, 0, 255));
  guikit::Set_Fill(guikit::Fill::Solid);
  if (a.set) {
    overlay_marker(a.x, a.y, r);
    if (b.set) {
      overlay_marker(b.x, b.y, r);
      guikit::Set_Colour(Rgb(0, 0, 0));
      guikit::Set_Line_Width(1);
      guikit::Draw_Line(a.x, a.y, b.x, b.y);
      // The baseline through both range points gives each peak line its foot. Points (10, 100) and
      // (20, 200) give slope 10 and intercept 0, so a peak at 14 is drawn down to 140. Equal
      // abscissas would divide by zero; slope 0 then puts every foot at a.y.
      const double slope = b.x != a.x ? (b.y - a.y) / (b.x - a.x) : 0.0;
      const double intercept = a.y - slope * a.x;
      for (const Fit_Peak& p : st.Fit_Peaks) {
        // The first unset entry ends the drawing, so a set peak behind a gap would not appear.
        if (!p.set) break;
        overlay_marker(p.position, p.height, r);
        guikit::Set_Colour(Rgb(0, 0, 255));
        guikit::Draw_Line(p.position, p.height, p.position, slope * p.position + intercept);
        if (p.half_set) {
          overlay_marker(p.half_x, p.half_y, r);
          // The half-height point is mirrored about the peak: position 14 with half_x 13.5 puts
          // the second marker at 14.5, and the line between them spans the full width 1.
          overlay_marker(2 * p.position - p.half_x, p.half_y, r);
          guikit::Set_Colour(Rgb(0, 0, 255));
          guikit::Draw_Line(p.half_x, p.half_y, 2 * p.position - p.half_x, p.half_y);
        }
      }
    }
  }
  whole_window(st);
}

void Draw_Title_Screen(Plotter_State& st) {
  guikit::Select_Window(guikit::Main_Window);
  // Handle 0 means that there is no bitmap. An existing one is released here because its handle is
  // overwritten below.
  if (st.Plot_Bitmap != 0) guikit::Bitmap_Destroy(st.Plot_Bitmap);
  const guikit::Pixel_Size size = guikit::Window_Size(guikit::Main_Window);
  st.Plot_Bitmap = guikit::Bitmap_Create(size.width, size.height);
  // The text goes into the bitmap and reaches the window only with Bitmap_Put. The bitmap stays in
  // st.Plot_Bitmap for later repaints.
  guikit::Select_Target(st.Plot_Bitmap);
  whole_window(st);
  guikit::Set_Background(st.prefs.window_background);
  guikit::Clear_Area();
  guikit::Set_Colour(st.prefs.window_foreground);
  guikit::Set_Justify(guikit::Justify::Centre);
  // Text positions are fractions of the upper unit limits, so 0.5 * X is the middle when the units
  // start at 0.
  const double X = st.Window_Units.x2, Y = st.Window_Units.y2;
  const Plotter_Config& c = st.config;
  guikit::Set_Font("Courier", guikit::Font_Style::Bold, 0.05, 0.07);
  guikit::Draw_Text(0.5 * X, 0.6 * Y, c.program_title);
  guikit::Set_Font("Courier", guikit::Font_Style::Bold_Italic, 0.02, 0.04);
  guikit::Draw_Text(0.5 * X, 0.5 * Y, c.about_line1);
  guikit::Draw_Text(0.5 * X, 0.45 * Y, c.about_line2);
  guikit::Set_Font("Courier", guikit::Font_Style::Bold, 0.015, 0.03);
  guikit::Draw_Text(0.5 * X, 0.2 * Y, c.version_text + "  " + c.version_date);
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.01, 0.02);
  guikit::Select_Target(guikit::Main_Window);
  // Area and units are set once more now that the window is the target.
  whole_window(st);
  guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
}

void Draw_Program_Signature(const Plotter_State& st) {
  whole_window(st);
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Colour(guikit::Blue);
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.006, 0.015);
  guikit::Set_Justify(guikit::Justify::Right);
  // The text ends 1 percent of the width inside x2 and sits 2 percent of the height from y1: units
  // 0 to 100 both ways give (99, 2).
  guikit::Draw_Text(u.x2 - 0.01 * (u.x2 - u.x1), u.y1 + 0.02 * (u.y2 - u.y1),
                    st.config.program_title + " " + st.config.version_text);
}

// The menus are set in three passes: all tool items off, those of the chosen tool on, then the
// table of the mode. The toolbars are not touched, so those of the mode before stay.
void Enter_Mode_Calculation(Plotter_State& st, int code) {
  using namespace cmd;
  guikit::Select_Window(guikit::Main_Window);
  for (int c : {Profile_Fitting, Peak_Detection, Background}) guikit::Menu_Set_Checked(c, false);
  enable({Fit_Enable, Fit_Disable, Fit_Auto, Fit_Clear, Fit_Start, Peaks_Enable, Peaks_Disable,
          Peaks_Auto, Peaks_Satellites, Peaks_Clear, Peaks_Insert, Peaks_Delete, Peaks_Save,
          Background_Enable, Background_Disable, Background_Auto, Background_Clear,
          Background_Insert, Background_Delete, Background_Save, HKL_Gen, Spectral_Lines},
         false);
  st.Calc_Tool = code;
  switch (code) {
    case 0:
      enable({Peak_Detection, Peaks_Enable, Background, Background_Enable, Fit_Enable}, true);
      break;
    case 1:
      guikit::Menu_Set_Checked(Profile_Fitting, true);
      enable({Fit_Disable, Fit_Auto, Fit_Clear, Fit_Start}, true);
      break;
    case 2:
      guikit::Menu_Set_Checked(Peak_Detection, true);
      enable({Peaks_Disable, Peaks_Auto, Peaks_Clear, Peaks_Insert, Peaks_Delete, Peaks_Save}, true);
      // Satellites are offered only with a profile file loaded, so PRF_Loaded must be up to date
      // before this call.
      if (st.PRF_Loaded) enable({Peaks_Satellites}, true);
      break;
    case 3:
      guikit::Menu_Set_Checked(Background, true);
      enable({Background_Disable, Background_Auto, Background_Clear, Background_Insert,
              Background_Delete, Background_Save},
             true);
      break;
    // Code 4 comes here: no check mark and no items of its own, but Calc_Tool still selects its
    // overlay.
    default:
      break;
  }
  st.Plot_Mode = Plot_Mode::Calculation;
  st.MoveMode = 0;
  announce(st);
  set_menu_states(Plot_Mode::Calculation);
}

void Enter_Mode_Single(Plotter_State& st) { switch_plain_mode(st, Plot_Mode::Single); }
void Enter_Mode_Multi(Plotter_State& st) { switch_plain_mode(st, Plot_Mode::Multi); }
void Enter_Mode_Graph2DContour(Plotter_State& st) { switch_plain_mode(st, Plot_Mode::Graph2D_Contour); }
void Enter_Mode_Graph3D(Plotter_State& st) { switch_plain_mode(st, Plot_Mode::Graph3D); }
void Enter_Mode_Graph3DSurf(Plotter_State& st) { switch_plain_mode(st, Plot_Mode::Graph3D_Surface); }

void Enter_Mode_None(Plotter_State& st) {
  // Run first for its clearing of check marks, tool items and Calc_Tool. It also stores the
  // calculation mode, its status word and the mouse reports, all of which are replaced below.
  Enter_Mode_Calculation(st, 0);
  st.Plot_Mode = Plot_Mode::None;
  st.Present_XSpace = "----";
  st.XAxis_Title.clear();
  st.YAxis_Title.clear();
  st.MoveMode = 0;
  // Only the count is dropped; the patterns and records keep their contents.
  st.nperfiles = 0;
  st.PRF_Loaded = false;
  st.Mixed_Scattering_Variables = false;
  st.ProfilePRFactive = 0;
  guikit::Busy_Cursor(false);
  guikit::Status_Bar_Text(guikit::Main_Window, 5, Plot_Mode_Name(Plot_Mode::None));
  guikit::Report_Events(guikit::Event_Kind::Mouse_Move, false);
  guikit::Report_Events(guikit::Event_Kind::Mouse_Down, false);
  guikit::Report_Events(guikit::Event_Kind::Mouse_Up, false);
  guikit::Set_Toolbar(guikit::Main_Window, Toolbar_None);
  guikit::Set_Second_Toolbar(guikit::Main_Window, 0);
  set_menu_states(Plot_Mode::None);
}

void Reset_Fit_Peaks(Tool_Overlays& st) {
  st.Fit_Cycles = 30;
  st.Fit_Peak_Count = 0;
  st.Fit_Range = {};
  st.Peak_Fit = {};
  // The entries are replaced in place, so Fit_Peaks keeps its length.
  for (Fit_Peak& p : st.Fit_Peaks) p = Fit_Peak{};
}

void Clear_All_Profiles(Plotter_State& st) {
  // Profile numbers start at 1. The loop needs the old count, which is why nperfiles is zeroed
  // after it; with a count of 0 no record is touched.
  for (int i = 1; i <= st.nperfiles; ++i) {
    Init_Diffraction_Pattern(st.pattern(i));
    Init_Profile_File_Record(st.record(i));
  }
  st.nperfiles = 0;
  st.PRF_Loaded = false;
  st.ProfilePRFactive = 0;
  // The flags are reset for all Max_Profiles places, not only for the profiles in use.
  st.Profile_Shown.assign(Max_Profiles, true);
  st.Show_Ycalc = st.Show_Ydiff = st.Show_Reflections = true;
  st.Profile_Has_Calc.assign(Max_Profiles, false);
  st.Efficiency_Correction = false;
  st.Shift_Step_X = st.Shift_Step_Y = 0;
  guikit::Select_Window(guikit::Main_Window);
  guikit::Menu_Set_Checked(cmd::View_Target, false);
  st.Centre_Target = false;
  guikit::Status_Bar_Text(guikit::Main_Window, 3, " ");
  guikit::Status_Bar_Text(guikit::Main_Window, 4, " ");
  st.Shift_Step_X = st.Shift_Step_Y = 0;
  st.Detector2D_Used = false;
  st.QuickView_Open = false;
  st.prefs.qv_option = true;
  st.HKLGen_Count = 0;
  // Dialog_Unload names no dialog, so the right one is selected first. Clearing the flag keeps a
  // second call from unloading it again.
  if (st.HKL_Gen_Dialog_Open) {
    guikit::Dialog_Select(HKL_Gen_Dialog);
    guikit::Dialog_Unload();
    st.HKL_Gen_Dialog_Open = false;
  }
  if (st.Clipboard_Open) {
    guikit::Dialog_Select(Clipboard_Dialog);
    guikit::Dialog_Unload();
    st.Clipboard_Open = false;
  }
}

void Update_Last_Files_Menu(const Plotter_Settings& st) {
  guikit::Select_Window(guikit::Main_Window);
  for (int k = 0; k < 5; ++k) {
    const std::string& name = st.config.last_files[static_cast<std::size_t>(k)];
    const std::string prefix = std::to_string(k + 1) + ". ";
    const int item = cmd::Last_File[k];
    // A lone "-" marks an empty place. In the fifth place it gives "5. <Empty>", disabled, while a
    // name "f" in the first gives "1. f", enabled.
    if (Trim_Right(name) == "-") {
      guikit::Menu_Set_Text(item, prefix + "<Empty>");
      guikit::Menu_Set_Enabled(item, false);
    } else {
      guikit::Menu_Set_Text(item, prefix + std::string(Trim_Right(name)));
      guikit::Menu_Set_Enabled(item, true);
    }
  }
}

}  // namespace plotter
