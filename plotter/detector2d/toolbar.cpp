// The tool bar of the detector mode: the display, the side view with the
// shape of mouse selections, and the intensity scale.
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "plotter/detector2d/detector2d.h"

namespace plotter::detector2d {

namespace {

// Keeps the tool bar's check marks and the matching fields of Detector2D_State in step. A command
// enters through Toolbar2D_Command, which selects the main window and runs a handler from a table
// built once; the display and scale handlers change the state, set the marks and redraw. The
// side-view handlers also read the marks to tell on from off, so a mark that disagreed with
// Aux_View would turn the next click the wrong way. Reset_Tool_States sets marks alone, and
// Read_Tool_States copies marks into the state.
void mark(int command, bool on) { guikit::Menu_Set_Checked(command, on); }

void rectangles(Detector2D_State& d) {
  d.Select_Line = 0;
  mark(tool::Rectangle, true);
  mark(tool::Line, false);
}

// Changing the display also drops the side view and goes back to rectangle selection, so no
// setting made for a cross section carries over into the new display.
void display(Detector2D_State& d, int kind) {
  d.Display_Kind = kind;
  mark(tool::Contour, kind == 0);
  mark(tool::Omega_Scan, kind == 1);
  d.Aux_View = 0;
  mark(tool::Cross_Section, false);
  mark(tool::Plot_3D, false);
  rectangles(d);
}

// The tool bar's buttons, their tips and their handlers.
Detector2D_Command_Table build_commands() {
  using W = Detector2D_Window;
  Detector2D_Command_Table t;
  // Only the first entry spells out std::pair; the braced entries after it take the type deduced
  // from that one. The same text serves as button and tip.
  for (auto [id, tip] : {std::pair{tool::Contour, "Contour Plot"}, {tool::Omega_Scan, "Omega Scan"},
                         {tool::Cross_Section, "Cross Section Plot"}, {tool::Plot_3D, "3D Plot"},
                         {tool::Linear, "Linear intensity scale"}, {tool::Root, "Root square intensity scale"},
                         {tool::Logarithmic, "Logarithimic intensity scale"}, {tool::Rectangle, "rectangle select"},
                         {tool::Line, "line select"}})
    t.Add({.id = id, .button = tip, .tip = tip, .toggle = true});
  t.Toolbar(Mode_Toolbar, {tool::Contour, tool::Omega_Scan, 0, tool::Cross_Section, tool::Plot_3D, 0, tool::Linear,
                           tool::Root, tool::Logarithmic, 0, tool::Rectangle, tool::Line});
  t.Handle(tool::Cross_Section, [](W& w, int) {
    Detector2D_State& d = w.d;
    // The side views are refused while the omega scan is shown, before any mark or field has
    // changed.
    if (d.Display_Kind == 1) return;
    if (!guikit::Menu_Checked(tool::Cross_Section)) {
      d.Aux_View = 1;
      mark(tool::Cross_Section, true);
      mark(tool::Plot_3D, false);
      // A cross section is taken along a line, so opening it switches the selection shape as well;
      // closing it, or opening the 3-D plot, goes back to rectangles.
      d.Select_Line = 1;
      mark(tool::Rectangle, false);
      mark(tool::Line, true);
    } else {
      d.Aux_View = 0;
      mark(tool::Cross_Section, false);
      rectangles(d);
      if (d.Win2D_Section > 0) guikit::Close_Window(d.Win2D_Section);
      // -1 stands for no open window, and the test for a number above 0 keeps a second close from
      // reaching the old one. Drawing then returns to the graph window.
      d.Win2D_Section = -1;
      guikit::Select_Target(d.Win2D_Graph);
    }
  });
  t.Handle(tool::Plot_3D, [](W& w, int) {
    Detector2D_State& d = w.d;
    if (d.Display_Kind == 1) return;
    if (!guikit::Menu_Checked(tool::Plot_3D)) {
      d.Aux_View = 2;
      mark(tool::Cross_Section, false);
      mark(tool::Plot_3D, true);
      rectangles(d);
    } else {
      d.Aux_View = 0;
      mark(tool::Plot_3D, false);
      if (d.Win2D_GL > 0) guikit::Close_Window(d.Win2D_GL);
      d.Win2D_GL = -1;
      guikit::Select_Target(d.Win2D_Graph);
    }
  });
  t.Handle({tool::Linear, tool::Root, tool::Logarithmic}, [](W& w, int c) {
    // The numbers must agree with those in Read_Tool_States: linear 0, logarithmic 1, root 2,
    // which is not the order of the buttons.
    w.d.Intensity_Scale = c == tool::Linear ? 0 : c == tool::Logarithmic ? 1 : 2;
    mark(tool::Linear, c == tool::Linear);
    mark(tool::Logarithmic, c == tool::Logarithmic);
    mark(tool::Root, c == tool::Root);
    Refresh_2D_Views(w.st, w.d);
  });
  t.Handle(tool::Contour, [](W& w, int) {
    Detector2D_State& d = w.d;
    display(d, 0);
    d.Current_Frame = Largest_Count_Frame(d);
    Show_Frame_Angles(d);
    guikit::Dialog_Select(Panel_Dialog);
    guikit::Set_Field_State(field::Display_Frame, guikit::Field_State::Enabled);
    guikit::Set_Field_State(field::Max_Frame, guikit::Field_State::Enabled);
    Show_Numor_Info(d);
    Refresh_2D_Views(w.st, d);
  });
  t.Handle(tool::Omega_Scan, [](W& w, int) {
    Detector2D_State& d = w.d;
    display(d, 1);
    // The field calls below name no dialog, so the panel has to be selected before them.
    guikit::Dialog_Select(Panel_Dialog);
    d.Current_Frame = 1;
    guikit::Put_Integer(field::Display_Frame, 1);
    for (int id : {field::First_Frame, field::Previous_Frame, field::Next_Frame, field::Last_Frame,
                   field::Max_Frame, field::Display_Frame})
      guikit::Set_Field_State(id, guikit::Field_State::Disabled);
    Refresh_2D_Views(w.st, d);
  });
  // The selection shape is chosen by the cross-section and 3-D tools, which
  // set both marks: these two buttons do nothing themselves.
  t.Handle({tool::Rectangle, tool::Line}, [](W&, int) {});
  return t;
}

}  // namespace

const Detector2D_Command_Table& Detector2D_Commands() {
  static const Detector2D_Command_Table table = build_commands();
  return table;
}

void Toolbar2D_Command(Plotter_State& st, Detector2D_State& d, int command) {
  guikit::Select_Window(d.Win2D_Main);
  Detector2D_Window w{st, d};
  Detector2D_Commands().Run(w, command);
}

// Touches the marks and no state. Calling Read_Tool_States afterwards gives Display_Kind,
// Intensity_Scale and Select_Line the value 0; Aux_View is set by neither function.
void Reset_Tool_States() {
  for (auto [c, on] : {std::pair{tool::Contour, true}, {tool::Omega_Scan, false},
                       {tool::Cross_Section, false}, {tool::Plot_3D, false}, {tool::Linear, true},
                       {tool::Logarithmic, false}, {tool::Root, false}, {tool::Rectangle, true},
                       {tool::Line, false}})
    mark(c, on);
}

void Read_Tool_States(Detector2D_State& d) {
  // The side-view tools are read as displays of their own (1 and 2).
  for (auto [c, value] : {std::pair{tool::Contour, 0}, {tool::Cross_Section, 1}, {tool::Plot_3D, 2}})
    if (guikit::Menu_Checked(c)) d.Display_Kind = value;
  // A field keeps its old value when none of its tools is marked.
  for (auto [c, value] : {std::pair{tool::Linear, 0}, {tool::Logarithmic, 1}, {tool::Root, 2}})
    if (guikit::Menu_Checked(c)) d.Intensity_Scale = value;
  for (auto [c, value] : {std::pair{tool::Rectangle, 0}, {tool::Line, 1}})
    if (guikit::Menu_Checked(c)) d.Select_Line = value;
}

}  // namespace plotter::detector2d
