/*
 * Runs the visualiser from a single event loop. GENERAL_PROC sets up the idle state, then stores
 * each event in the session state and hands it on by its kind; menu events are offered to the
 * editor windows first and then go through the table of Main_Commands. The handlers work on one
 * shared state, in which Plot_2D and Plot_3D say which display is in use, with both false standing
 * for the start-up picture. Opening a job sets one of them, and closing it returns to the idle
 * state. Leaving depends on the editors, since an editor that stays open keeps the loop running.
 */
#include "visualiser/events/event_loop.h"

#include <string>

#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "visualiser/events/dialog_events.h"
#include "visualiser/events/editor_windows.h"
#include "visualiser/events/mouse.h"
#include "visualiser/events/view_commands.h"
#include "visualiser/jobfile/input_file.h"
#include "visualiser/plot/crystal_dialogs.h"
#include "visualiser/plot/plane_drawing.h"
#include "visualiser/plot/view3d.h"
#include "visualiser/reciprocal/lattice_lists.h"
#include "visualiser/reciprocal/measured_spots.h"
#include "visualiser/window/main_window.h"

namespace visualiser::events {

namespace gk = guikit;
namespace w = visualiser::window;

namespace {

// Needs a job that has been read without error, because the cell, the group and D_Min are taken
// from it. Unlike Open_3D it leaves both view items enabled, so the user can change display later.
void Open_2D(Session& s) {
  auto& st = s.st;
  for (int c : {w::Cmd_Close, w::Cmd_Print, w::Cmd_View_2D, w::Cmd_View_3D})
    gk::Menu_Set_Enabled(c, true);
  gk::Menu_Set_Checked(w::Cmd_View_2D, true);
  gk::Menu_Set_Checked(w::Cmd_View_3D, false);
  gk::Set_Second_Toolbar(gk::Main_Window, w::Plane_Toolbar);
  gk::Menu_Set_Checked(w::Cmd_View_C, true);
  gk::Menu_Set_Enabled(w::Cmd_ED_Angles, false);
  w::WRITE_CELL_STATUSBAR(st.Recip.Display_Cells[0]);
  w::WRITE_SPGR_STATUSBAR(st.SpG);
  st.Plot_2D = true;
  st.Plot_3D = false;
  // The rows (1,0,0) and (0,1,0) span the hk plane, so the layers are counted along l. They have
  // to agree with View_Direction 3 and with the View_C item checked above.
  st.Plane_Vectors = {{{1, 0, 0}, {0, 1, 0}}};
  st.View_Direction = 3;
  reciprocal::LIST_REFLEC_PLANE(st.Recip, Plane_Row(st, 0), Plane_Row(st, 1),
                                st.Recip.D_Min);
  if (st.Recip.Error_Flag) return;
  reciprocal::REFLEC_OBS_LIMITS(st.Recip);
  gk::Select_Target(gk::Main_Window);
  plot::SET_SCALE_LIMITS(st, s.ranges);
  Observed_On(st, true);
  plot::DRAW_PLOT(st);
}

void Open_3D(Session& s) {
  auto& st = s.st;
  gk::Menu_Set_Enabled(w::Cmd_Close, true);
  gk::Menu_Set_Enabled(w::Cmd_Print, true);
  gk::Menu_Set_Enabled(w::Cmd_View_2D, false);
  gk::Menu_Set_Enabled(w::Cmd_View_3D, true);
  gk::Menu_Set_Checked(w::Cmd_View_3D, true);
  st.Plot_2D = false;
  st.Plot_3D = true;
  gk::Set_Second_Toolbar(gk::Main_Window, 0);
  gk::Set_Second_Toolbar(gk::Main_Window, w::View3D_Toolbar);
  // The mode flag and its check mark are set together; the mouse code reads the flag, the user
  // sees only the mark.
  st.Mouse_Mode[0] = true;
  gk::Menu_Set_Checked(w::Cmd_Rotate_XY, true);
  w::WRITE_CELL_STATUSBAR(st.Recip.Display_Cells[0]);
  w::WRITE_SPGR_STATUSBAR(st.SpG);
  if (st.Recip.Ed_Mode) {
    st.Show_Observed = true;
    gk::Menu_Set_Enabled(w::Cmd_ED_Angles, true);
    reciprocal::GEN_CARTESIAN_ED(st.Recip, st.Recip.D_Min, s.console);
  } else {
    reciprocal::REFLEC_ANG_3D(st.Recip);
  }
  reciprocal::RECIP_CELL_3D(st.Recip);
  gk::Select_Target(gk::Main_Window);
  plot::SET_SCALE_LIMITS(st, s.ranges);
  // The bitmap is made before the drawing because it keeps the picture, which an expose then puts
  // back without drawing anew.
  New_Bitmap(st);
  Observed_On(st, true);
  plot::DRAW_PLOT_3D(st);
}

// Declared ahead because Open falls back on it when a reading fails.
void Close(Session& s);

void Open(Session& s) {
  w::SELECT_FILE(s.st);
  // Taken before the reading, since a cancelled choice and an unreadable file both end in the
  // error branch below and only the latter may close the job.
  const bool chosen = !s.st.Input_File.empty();
  jobfile::READ_INPUT_FILE(s.st, s.console);
  if (s.st.Recip.Error_Flag) {
    // The reader has replaced a part of the previous job: what was on screen
    // no longer matches the state, so no job is shown (a cancelled choice
    // reads nothing and changes nothing).
    if (chosen) Close(s);
    return;
  }
  // A job file without a DIFGEOM line arrives here with -1 and gets the plane view; one with
  // DIFGEOM 1 gets the 3-D display.
  if (s.st.Recip.Diff_Geometry == -1)
    Open_2D(s);
  else
    Open_3D(s);
}

// Also runs after a failed reading with no job on screen, so each step has to work from the idle
// state too.
void Close(Session& s) {
  auto& st = s.st;
  st.Input_File.clear();
  st.Export_Name.clear();
  gk::Menu_Set_Enabled(w::Cmd_Close, false);
  gk::Menu_Set_Enabled(w::Cmd_Print, false);
  for (int c : {w::Cmd_View_2D, w::Cmd_View_3D}) {
    gk::Menu_Set_Checked(c, false);
    gk::Menu_Set_Enabled(c, false);
  }
  gk::Set_Second_Toolbar(gk::Main_Window, 0);
  for (int part : {2, 4, 6}) gk::Status_Bar_Text(gk::Main_Window, part, " ");
  // Done while the state still holds the handle. Zero means no bitmap, so a second Close or a
  // later expose passes it by.
  if (st.Bitmap_3D > 0) gk::Bitmap_Destroy(st.Bitmap_3D);
  st.Bitmap_3D = 0;
  gk::Select_Target(gk::Main_Window);
  plot::INIT_DISPLAY();
  // Clears Plot_2D and Plot_3D along with the job's parameters, so later exposes draw the start-up
  // picture. The check marks of the view directions are not part of this and stay.
  state::INIT_GLOBAL_PARAMETERS(st);
  plot::WRITE_LOGO_QUENDRA();
}

// The plane picture into a hardcopy; the exports are named after the job.
void Hardcopy(Session& s, gk::Hardcopy_Format format, const char* extension, bool ask) {
  gk::Hardcopy h;
  h.format = format;
  if (ask && !gk::Hardcopy_Options(h)) return;
  // An export asks nothing and takes its path from the job: File_Code "plane" with ".ps" gives
  // "plane.ps". Trailing blanks are cut first, or they would stand before the extension.
  if (!ask) {
    s.st.Export_Name = s.st.File_Code;
    h.path = std::string(orbelin::text::Trim_Right(s.st.Export_Name)) + extension;
  }
  // Only what is drawn between Begin and End reaches the hardcopy; when Begin fails there is
  // nothing to end.
  if (!gk::Hardcopy_Begin(h)) return;
  plot::DRAW_PLOT(s.st);
  gk::Hardcopy_End();
}

// The plane is drawn again in both cases. The 3-D picture is drawn again only on a resize, when
// the scale and the bitmap no longer fit the window; an expose copies the kept bitmap.
void Expose_Or_Resize(Session& s, bool resize) {
  auto& st = s.st;
  gk::Select_Target(gk::Main_Window);
  if (st.Plot_2D) {
    if (resize) plot::SET_SCALE_LIMITS(st, s.ranges);
    plot::DRAW_PLOT(st);
  } else if (st.Plot_3D) {
    if (resize) {
      plot::SET_SCALE_LIMITS(st, s.ranges);
      New_Bitmap(st);
      plot::DRAW_PLOT_3D(st);
    } else if (st.Bitmap_3D > 0) {
      gk::Bitmap_Put(st.Bitmap_3D, gk::Main_Window);
    }
  } else {
    plot::WRITE_LOGO_QUENDRA();
  }
}

void Add_File_Handlers(Commands& t) {
  t.Handle(w::Cmd_Open, [](Session& s, int) { Open(s); });
  t.Handle(w::Cmd_Close, [](Session& s, int) { Close(s); });
  t.Handle(w::Cmd_Edit_Input, [](Session& s, int) { Open_Editor(s, s.st.Input_File); });
  t.Handle(w::Cmd_Editor, [](Session& s, int) {
    gk::File_Request request;
    request.filter = "All files|*.*|";
    request.title = "Editing-a-File";
    request.initial = s.st.Editor_File;
    const gk::File_Choice choice = gk::Select_File(request);
    // A cancelled dialog stores an empty name, which opens no editor and also clears the starting
    // name for the next dialog.
    s.st.Editor_File = choice.ok ? choice.path : "";
    if (!orbelin::text::Trim_Right(s.st.Editor_File).empty()) Open_Editor(s, s.st.Editor_File);
  });
  t.Handle(w::Cmd_Print, [](Session& s, int) { Hardcopy(s, gk::Hardcopy_Format::Printer, "", true); });
  t.Handle(w::Cmd_Export_PS, [](Session& s, int) { Hardcopy(s, gk::Hardcopy_Format::PostScript, ".ps", false); });
  t.Handle(w::Cmd_Export_EMF, [](Session& s, int) { Hardcopy(s, gk::Hardcopy_Format::Metafile, ".emf", false); });
  // Only records the wish to leave; the loop acts on it after the editors have been asked.
  t.Handle(w::Cmd_Exit, [](Session& s, int) { s.st.Exit_Requested = true; });
  t.Handle(w::Cmd_About, [](Session&, int) { w::ABOUT(); });
}

}  // namespace

const Commands& Main_Commands() {
  // Built on the first call and shared by all later ones, which is why the handlers capture
  // nothing and receive the session as an argument.
  static const Commands table = [] {
    Commands t;
    w::Declare_Main_Commands(t);
    Add_File_Handlers(t);
    Add_View_Handlers(t);
    // The help pages and the reflection list are not part of the program:
    // their items are shown greyed and do nothing.
    t.Handle({w::Cmd_Help, w::Cmd_Help_Button, w::Cmd_List_Reflections}, [](Session&, int) {});
    return t;
  }();
  return table;
}

void EVENTO_MENU(Session& s) {
  // An exit cancelled in an editor's question leaves the flag set; without this reset the next
  // menu command, whatever it was, would try to leave again.
  s.st.Exit_Requested = false;
  Main_Commands().Run(s, s.st.Event_Message.values[0]);
}

void EVENTO_EXPOSE(Session& s) { Expose_Or_Resize(s, false); }
void EVENTO_RESIZE(Session& s) { Expose_Or_Resize(s, true); }


void GENERAL_PROC(Session& s) {
  auto& st = s.st;
  st.Exit_Requested = false;
  plot::Declare_Crystal_Dialogs();
  state::INIT_GLOBAL_PARAMETERS(st);
  gk::Report_Events(gk::Event_Kind::Field_Changed, true);
  gk::Report_Events(gk::Event_Kind::Mouse_Move, true);
  gk::Select_Target(gk::Main_Window);
  plot::INIT_DISPLAY();
  plot::WRITE_LOGO_QUENDRA();
  for (int c : {w::Cmd_Close, w::Cmd_Print, w::Cmd_View_2D, w::Cmd_View_3D})
    gk::Menu_Set_Enabled(c, false);
  st.Mouse_Drag = false;
  // Lives outside the loop because a pick made by one press is used by a later press or move.
  Mouse_Picks picks;
  for (;;) {
    // The handlers read the event from the state, not from an argument, so it must be stored
    // before the dispatch.
    st.Event_Message = gk::Next_Event(true);
    const gk::Event& e = st.Event_Message;
    // A break inside the switch ends only the switch, so the cases that end the loop say so
    // through this flag.
    bool leave = false;
    switch (e.kind) {
      case gk::Event_Kind::Menu_Select:
        if (Editor_Command(s, e)) break;
        EVENTO_MENU(s);
        // Editors with changes not saved are asked about first.
        leave = st.Exit_Requested && Close_Editors(s);
        break;
      case gk::Event_Kind::Push_Button:
        EVENTO_PUSHBUTTON(s);
        break;
      case gk::Event_Kind::Field_Changed:
        EVENTO_FIELDCHANGED(s);
        break;
      case gk::Event_Kind::Mouse_Down:
        EVENTO_MOUSEBUTDOWN(s, picks);
        break;
      case gk::Event_Kind::Mouse_Up:
        EVENTO_MOUSEBUTUP(s);
        break;
      case gk::Event_Kind::Mouse_Move:
        EVENTO_MOUSEMOVE(s, picks);
        break;
      case gk::Event_Kind::Expose:
        EVENTO_EXPOSE(s);
        break;
      case gk::Event_Kind::Resize:
        EVENTO_RESIZE(s);
        break;
      case gk::Event_Kind::Close_Request:
        // A contour handle of -1 means no such window, hence the test for a positive one. The
        // editors must come before the general branch at the end, which closes a window without
        // asking about its text.
        if (e.window == st.Contour_Window && st.Contour_Window > 0) {
          gk::Close_Window(st.Contour_Window);
          st.Contour_Window = -1;
        } else if (orbelin::messages::Info_Window.open &&
                   e.window == orbelin::messages::Info_Window.handle) {
          orbelin::messages::Close_Info_Window();
        } else if (st.Editors.count(e.window) != 0) {
          Close_Editor(s, e.window);
        } else if (e.window == gk::Main_Window) {
          // When the user cancels for one editor this is false, and the main window and the loop
          // go on.
          leave = Close_Editors(s);
        } else {
          gk::Close_Window(e.window);
          gk::Select_Window(gk::Main_Window);
        }
        break;
      default:
        // Other messages are taken and left.
        break;
    }
    if (leave) break;
  }
  gk::Report_Events(gk::Event_Kind::Mouse_Move, false);
  gk::Report_Events(gk::Event_Kind::Field_Changed, false);
}

}  // namespace visualiser::events
