// The detector mode's window, its resources, its event loop and the common
// refresh step.
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

#include "guikit/dialog_pane.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/detector2d/detector2d.h"
#include "plotter/plot_modes.h"

namespace plotter::detector2d {

using guikit::Control;
using guikit::Event_Kind;
namespace f = field;

Zone_Record& Zone(Detector2D_State& d, int n) {
  return d.Zones[static_cast<std::size_t>(std::clamp(n, 1, 3) - 1)];
}

void Reset_Zone(Detector2D_State& d, int n) { Zone(d, n).Reset(); }

namespace {

constexpr std::array<Event_Kind, 4> Reported_Kinds{Event_Kind::Field_Changed, Event_Kind::Mouse_Move,
                                                   Event_Kind::Mouse_Down, Event_Kind::Mouse_Up};

guikit::Control_Spec label(std::string text) { return {.kind = Control::Label, .label = std::move(text)}; }
guikit::Control_Spec button(int id, std::string text, int group = 0) {
  return {.id = id, .kind = Control::Push_Button, .label = std::move(text), .container = group};
}
guikit::Control_Spec text(int id, int group = 0) { return {.id = id, .kind = Control::Text, .container = group}; }
guikit::Control_Spec integer(int id, int group = 0) {
  return {.id = id, .kind = Control::Integer, .container = group, .format = "(I7)", .minimum = 0};
}

guikit::Control_Spec beside(guikit::Control_Spec s) {
  s.same_row = true;
  return s;
}

}  // namespace

void Define_Detector2D_Resources() {
  std::vector<guikit::Control_Spec> c;
  int label_id = 3000;  // labels get ids of their own, above the fields'
  auto in = [&](guikit::Control_Spec s, int group) {
    s.container = group;
    if (s.kind == Control::Label && s.id == 0) s.id = ++label_id;
    c.push_back(std::move(s));
  };
  in({.id = 1001, .kind = Control::Group, .label = "Instrument Selection"}, 0);
  in({.id = f::Instrument,
      .kind = Control::Drop_Down,
      .items = {"*** Select Instrument ***", "Nx03", "Nx07", "Nx07new", "Nx08", "Nx12", "Nx23",
                "2D_MATRIX"}},
     1001);
  in({.id = f::Load_Settings, .kind = Control::Check, .label = "Load instrument settings"}, 1001);
  in(text(f::Instrument_File), 1001);
  c.back().same_row = true;  // the file of the settings, beside their check box
  in(button(f::Instrument_Browse, "..."), 1001);
  in({.id = 1056, .kind = Control::Group, .label = "Searching by Numor (QXV)"}, 0);
  in(label("Numor:"), 1056);
  in(integer(f::Search_Numor), 1056);
  in(label("Year:"), 1056);
  in({.id = f::Year, .kind = Control::Drop_Down}, 1056);
  in(label("Cycle:"), 1056);
  in({.id = f::Cycle, .kind = Control::Drop_Down, .items = {"1", "2", "3", "4", "5", "6", "7", "---"}},
     1056);
  in(button(f::Search, "Search"), 1056);
  in({.id = 1019, .kind = Control::Group, .label = "Data Directory"}, 0);
  in(text(f::Data_Directory), 1019);
  in(button(f::Directory_Browse, "..."), 1019);
  in({.id = 1020, .kind = Control::Group, .label = "Numors"}, 0);
  in(label("Numor initial:"), 1020);
  in(integer(f::Numor_Initial), 1020);
  in(label("Numor final:"), 1020);
  in(integer(f::Numor_Final), 1020);
  in(label("Read Numors from:"), 1020);
  in({.id = f::Read_From, .kind = Control::Spin, .minimum = 0}, 1020);
  in(label("to:"), 1020);
  in({.id = f::Read_To, .kind = Control::Spin, .minimum = 0}, 1020);
  in(button(f::Read, "Read"), 1020);
  in({.id = f::Indicator, .kind = Control::Label, .label = " "}, 1020);
  in({.id = 1021, .kind = Control::Group, .label = "Display Numor"}, 0);
  in(integer(f::Display_Numor), 1021);
  for (auto [id, t] : {std::pair{f::First_Numor, "|<"}, {f::Previous_Numor, "<"},
                       {f::Next_Numor, ">"}, {f::Last_Numor, ">|"}})
    in(button(id, t), 1021);
  in({.id = 1022, .kind = Control::Group, .label = "Display Frames"}, 0);
  in(integer(f::Display_Frame), 1022);
  for (auto [id, t] : {std::pair{f::First_Frame, "<<"}, {f::Previous_Frame, "<"},
                       {f::Next_Frame, ">"}, {f::Last_Frame, ">>"}, {f::Max_Frame, "^"}})
    in(button(id, t), 1022);
  in({.id = 1060, .kind = Control::Group, .label = "Numor Information"}, 0);
  for (auto [id, t] : {std::pair{f::Header, "Header:"}, {f::Title, "Title:"},
                       {f::Reflection, "Reflection:"}, {f::Angles, "Angles:"}}) {
    in(label(t), 1060);
    in(text(id), 1060);
  }
  in(label("N. Frames:"), 1060);
  in(integer(f::N_Frames), 1060);
  in(label("Scan Type:"), 1060);
  in(text(f::Scan_Type), 1060);
  in(label("Wavelength:"), 1060);
  in({.id = f::Wavelength, .kind = Control::Real, .format = "(F10.4)"}, 1060);
  in({.id = 1062, .kind = Control::Group, .label = "Views"}, 0);
  in({.id = f::Space, .kind = Control::Drop_Down, .items = {"Detector Space", "Reciprocal Space"}}, 1062);
  in({.id = f::H_View, .kind = Control::Radio, .label = "H-View"}, 1062);
  in({.id = f::K_View, .kind = Control::Radio, .label = "K-View", .radio_group = f::H_View}, 1062);
  in({.id = f::L_View, .kind = Control::Radio, .label = "L-View", .radio_group = f::H_View}, 1062);
  in(button(f::Accept_View, "Accept View"), 1062);
  in(button(f::Projection, "Projection"), 1062);
  in(button(f::Read_UB, "Read UB-matrix"), 1062);
  in(button(f::Preferences, "Preferences"), 1062);
  // Rows of their own for what belongs together.
  for (auto& s : c)
    if (s.container != 1060 && (s.kind == Control::Push_Button || s.kind == Control::Label) &&
        s.id != f::Indicator && &s != &c.front() && (&s - 1)->kind != Control::Group)
      s.same_row = true;
  // The Read button opens a row of its own, its light beside it.
  for (auto& s : c) {
    if (s.id == f::Read) s.same_row = false;
    if (s.id == f::Indicator) s.same_row = true;
  }
  for (auto& s : c)
    if (s.id == f::K_View || s.id == f::L_View || s.id == f::Preferences ||
        (s.kind == Control::Label && (s.label == "Angles:" || s.label == "Scan Type:" || s.label == "Wavelength:")))
      s.same_row = true;
  guikit::Define_Dialog({Panel_Dialog, "", 228, 443, c});

  guikit::Define_Dialog({Progress_Dialog,
                         "Reading Numors...",
                         226,
                         40,
                         {label("0%"), beside(label("50%")), beside(label("100%")),
                          {.id = f::Progress, .kind = Control::Progress, .minimum = 1, .maximum = 100}}});
  guikit::Define_Dialog(
      {UB_Dialog,
       "Reading UB-Matrix",
       0,
       0,
       {{.id = 1008, .kind = Control::Label,
         .label = "Busing-Levy UB-matrix (you may paste the matrix from an editor)"},
        {.id = 1031, .kind = Control::Label,
         .label = "The components of a*, b* and c* with respect to Cartesian axes are the columns of the matrix"},
        {.id = f::UB_Text, .kind = Control::Text_Block},
        button(1, "OK"),
        button(2, "Cancel")}});

  Detector2D_Commands().Define_Toolbars();
}

void Init_Numor_Panel(Plotter_State&, Detector2D_State& d) {
  guikit::Dialog_Select(Panel_Dialog);
  d.Year_Menu.assign(100, "");
  d.Year_Menu[0] = "----";
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  const int year = local.tm_year + 1900;
  // Years past the hundredth entry are listed too: the list grows.
  for (int y = 1973; y <= year; ++y) {
    const std::size_t k = static_cast<std::size_t>(y - 1973 + 1);
    if (k >= d.Year_Menu.size()) d.Year_Menu.resize(k + 1);
    d.Year_Menu[k] = std::to_string(y);
  }
  std::vector<std::string> years;
  for (const auto& y : d.Year_Menu)
    if (!y.empty()) years.push_back(y);
  guikit::Put_Options(f::Year, years, 1);
  guikit::Put_Option(f::Cycle, 8);  // "---"
  guikit::Put_Radio(f::L_View);  // the template's choice
  guikit::Field_Colour(f::Indicator, -1, guikit::Red);
  for (int id : {f::Search_Numor, f::Year, f::Cycle, f::Search, f::Data_Directory,
                 f::Directory_Browse, f::Read_From, f::Read_To, f::Read, f::Space, f::H_View,
                 f::K_View, f::L_View, f::Accept_View, f::Projection, f::Read_UB})
    guikit::Set_Field_State(id, guikit::Field_State::Disabled);
  Set_Numor_Fields_State(false);
}

void Init_Graph2D(Plotter_State& st, Detector2D_State& d) {
  guikit::Select_Target(d.Win2D_Graph);
  guikit::Status_Bar_Parts(d.Win2D_Main, {45, 25, 15, 15});
  guikit::Set_Area(0, 0, 1, 1);
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
  guikit::Set_Background(guikit::Rgb(192, 192, 192));
  Reset_Zone(d, 1);
  Zone(d, 1).pairs[Zone_Record::Units_X] = {u.x1, u.x2};
  Zone(d, 1).pairs[Zone_Record::Units_Y] = {u.y1, u.y2};
  d.Plot_Ready = false;
  d.Display_Kind = 0;
  d.Aux_View = 0;
  d.Intensity_Scale = 0;
  d.Select_Line = 0;
  d.Win2D_Section = -1;
  d.Win2D_GL = -1;
}

void Draw_Title_Screen(Plotter_State& st, Detector2D_State& d) {
  guikit::Select_Target(d.Win2D_Graph);
  guikit::Set_Area(0, 0, 1, 1);
  const guikit::Rect& u = st.Window_Units;
  guikit::Set_Units(u.x1, u.y1, u.x2, u.y2);
  guikit::Clear_Area();
  guikit::Set_Colour(guikit::Blue);
  guikit::Set_Justify(guikit::Justify::Centre);
  const double W = u.x2, H = u.y2;
  const Plotter_Config& c = st.config;
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.05, 0.07);
  guikit::Draw_Text(0.5 * W, 0.6 * H, orbelin::text::Trim_Right(c.program_title));
  guikit::Set_Font("Courier", guikit::Font_Style::Italic, 0.02, 0.04);
  guikit::Draw_Text(0.5 * W, 0.5 * H, "2D/3D Image Visualisation of 2D-detectors");
  guikit::Set_Font("Courier", guikit::Font_Style::Normal, 0.015, 0.03);
  guikit::Draw_Text(0.5 * W, 0.2 * H,
                    std::string(orbelin::text::Trim_Right(c.version_text)) + "  " +
                        std::string(orbelin::text::Trim_Right(c.version_date)));
  guikit::Set_Font("Helvetica", guikit::Font_Style::Normal, 0.012, 0.025);
  guikit::Set_Justify(guikit::Justify::Left);
}

namespace {

void restore_zone1(Plotter_State& st, Detector2D_State& d) {
  const Zone_Record& z = Zone(d, 1);
  st.Graph_Area = {z.pairs[Zone_Record::Plot_Area_X][0], z.pairs[Zone_Record::Plot_Area_Y][0],
                   z.pairs[Zone_Record::Plot_Area_X][1], z.pairs[Zone_Record::Plot_Area_Y][1]};
  st.Plot_XMin = static_cast<float>(z.pairs[Zone_Record::Plot_X][0]);
  st.Plot_XMax = static_cast<float>(z.pairs[Zone_Record::Plot_X][1]);
  st.Plot_YMin = static_cast<float>(z.pairs[Zone_Record::Plot_Y][0]);
  st.Plot_YMax = static_cast<float>(z.pairs[Zone_Record::Plot_Y][1]);
}

void redraw_map(Plotter_State& st, Detector2D_State& d) {
  restore_zone1(st, d);
  Draw_Frame_Image(st, d, st.Plot_XMin, st.Plot_XMax, st.Plot_YMin, st.Plot_YMax);
}

void close_side_window(Detector2D_State& d, int& handle) {
  if (handle > 0) guikit::Close_Window(handle);
  handle = -1;
  guikit::Select_Target(d.Win2D_Graph);
}

}  // namespace

void Refresh_Section(Plotter_State& st, Detector2D_State& d) {
  Compute_Section(d);
  Draw_Section(st, d);
  d.Plot_Ready = true;
}

void Repaint_Graph(Plotter_State& st, Detector2D_State& d, bool resize) {
  guikit::Select_Target(d.Win2D_Graph);
  if (!d.Plot_Ready) {
    Draw_Title_Screen(st, d);
    return;
  }
  if (d.Display_Kind == 0 || resize) {
    if (d.Display_Kind == 0) {
      redraw_map(st, d);
      return;
    }
    restore_zone1(st, d);
  }
  if (d.Display_Kind == 1) Refresh_Section(st, d);
}

void Refresh_2D_Views(Plotter_State& st, Detector2D_State& d) {
  if (d.Display_Kind == 0) {
    Contour_Plot_2D(st, d);
  } else if (d.Display_Kind == 1) {
    guikit::Select_Target(d.Win2D_Graph);
    Refresh_Section(st, d);
  }
  if (d.Aux_View == 1) {
    if (d.Win2D_Section > 0 && guikit::Window_Open(d.Win2D_Section)) {
      guikit::Select_Target(d.Win2D_Section);
      Refresh_Section(st, d);
    }
    guikit::Select_Target(d.Win2D_Graph);
    restore_zone1(st, d);
  }
  if (d.Aux_View == 2 && d.Win2D_GL > 0 && guikit::Window_Open(d.Win2D_GL)) Surface3D_View(st, d);
}

void Detector2D_Dispatch(Plotter_State& st, Detector2D_State& d, const guikit::Event& e) {
  st.Event_Message = e;
  switch (e.kind) {
    case Event_Kind::Menu_Select:
      Toolbar2D_Command(st, d, e.values[0]);
      break;
    case Event_Kind::Push_Button:
      if (e.window == Panel_Dialog) Panel2D_PushButton(st, d, e.values[0]);
      break;
    case Event_Kind::Mouse_Down:
    case Event_Kind::Mouse_Up:
    case Event_Kind::Mouse_Move:
      if (e.window == d.Win2D_Graph) Graph2D_Mouse(st, d, e);
      break;
    case Event_Kind::Expose:
      if (e.window == d.Win2D_Section || e.window == d.Win2D_GL) break;
      Repaint_Graph(st, d, false);
      break;
    case Event_Kind::Resize:
      if (e.window == d.Win2D_Graph) {
        Repaint_Graph(st, d, true);
      } else if (e.window == d.Win2D_Section && d.Win2D_Section > 0) {
        guikit::Select_Target(d.Win2D_Section);
        Refresh_Section(st, d);
        guikit::Select_Target(d.Win2D_Graph);
        redraw_map(st, d);
      }
      break;
    case Event_Kind::Close_Request:
      if (e.window == d.Win2D_Main) {
        d.Leave = true;
      } else if (e.window == d.Win2D_Section && d.Win2D_Section > 0) {
        close_side_window(d, d.Win2D_Section);
      } else if (e.window == d.Win2D_GL && d.Win2D_GL > 0) {
        close_side_window(d, d.Win2D_GL);
      }
      break;
    case Event_Kind::Field_Changed:
      if (e.window == Panel_Dialog) Panel2D_FieldChanged(st, d, e);
      break;
    default:
      break;
  }
}

void Enter_Detector2D(Plotter_State& st, Detector2D_State& d) {
  Define_Detector2D_Resources();
  d.Win2D_Main = guikit::Open_Child({.title = "Graphics in 2D", .width = 1000, .height = 650});
  auto panes = guikit::Split_Window(d.Win2D_Main, guikit::Split::Side_By_Side, {3, 7},
                                    {guikit::Content::Canvas, guikit::Content::Canvas});
  d.Win2D_Panel = panes.at(0);
  d.Win2D_Graph = panes.at(1);
  guikit::Dialog_Load(Panel_Dialog, d.Win2D_Main);
  guikit::Dialog_In_Pane(Panel_Dialog, d.Win2D_Panel);
  d.Saved_Graph_Area = st.Graph_Area;
  d.Saved_Window_Units = st.Window_Units;
  Init_Numor_Panel(st, d);
  guikit::Select_Window(d.Win2D_Main);
  Init_Graph2D(st, d);
  Draw_Title_Screen(st, d);
  // The reports the mode needs; the plotter's own are given back on leaving.
  for (std::size_t k = 0; k < Reported_Kinds.size(); ++k) {
    d.Saved_Reports[k] = guikit::Reported(Reported_Kinds[k]);
    guikit::Report_Events(Reported_Kinds[k], true);
  }
  d.Leave = false;
}

void Detector2D_Mode(Plotter_State& st, Detector2D_State& d) {
  Enter_Detector2D(st, d);
  while (!d.Leave) Detector2D_Dispatch(st, d, guikit::Next_Event(true));
  Leave_Detector2D(st, d);
}

void Leave_Detector2D(Plotter_State& st, Detector2D_State& d) {
  if (d.Win2D_Section > 0) guikit::Close_Window(d.Win2D_Section);
  if (d.Win2D_GL > 0) guikit::Close_Window(d.Win2D_GL);
  d.Win2D_Section = d.Win2D_GL = -1;
  orbelin::messages::Info_Message_Box(" Leaving 2D mode");
  guikit::Dialog_Unload(Panel_Dialog);
  guikit::Close_Window(d.Win2D_Main);
  if (d.Graph_Bitmap != 0) guikit::Bitmap_Destroy(d.Graph_Bitmap);
  d.Graph_Bitmap = 0;
  for (std::size_t k = 0; k < Reported_Kinds.size(); ++k) {
    guikit::Report_Events(Reported_Kinds[k], d.Saved_Reports[k]);
  }
  guikit::Select_Window(guikit::Main_Window);
  guikit::Select_Target(guikit::Main_Window);
  Update_Last_Files_Menu(st);
  Enter_Mode_None(st);
  st.Graph_Area = d.Saved_Graph_Area;
  st.Window_Units = d.Saved_Window_Units;
  if (st.Plot_Bitmap != 0) guikit::Bitmap_Put(st.Plot_Bitmap, guikit::Main_Window);
}

}  // namespace plotter::detector2d
