/*
 * Sends the present graph to a graphics file or the printer by drawing it a second time while a
 * hardcopy of the kit is open. An export asks for a format, then a file, then the kit's options,
 * and ends without output as soon as one step is refused; printing takes its format from the
 * operating system kind in the state instead. Both fill one hardcopy description and finish in the
 * same helper.
 */
#include "plotter/graphics_export.h"

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/plot_modes.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using guikit::Hardcopy_Format;

// Ties a radio button to its format. The place in the table counts too: the radio answer is a
// position starting at 1, so button 1285, the sixth entry, gives 6 and selects Formats[5].
struct Format_Button {
  int button;
  const char* text;
  Hardcopy_Format format;
};
// PNG stands for the kit's bitmap driver and its three file kinds.
constexpr Format_Button Formats[] = {
    {1020, "PostScript (PS)", Hardcopy_Format::PostScript},
    {1021, "Scalable Vector Graphics (SVG)", Hardcopy_Format::SVG},
    {1022, "BMP, PCX or PNG", Hardcopy_Format::PNG},
    {1023, "Autocad (DXF)", Hardcopy_Format::DXF},
    {1024, "Computer Graphics Metafile (CGM)", Hardcopy_Format::CGM},
    {1285, "Windows Metafile (XMF, EMF)", Hardcopy_Format::Metafile},
};

// The graph of the present mode and the signature into the hardcopy.
void draw_hardcopy(Plotter_State& st, const guikit::Hardcopy& h) {
  // The drawing has to lie between begin and end to reach the hardcopy; if begin fails, nothing is
  // drawn and end is not called.
  if (!guikit::Hardcopy_Begin(h)) return;
  Plot_by_Mode(st);
  Draw_Program_Signature(st);
  guikit::Hardcopy_End();
}

}  // namespace

void Define_Export_Dialog() {
  guikit::Dialog_Spec d{Export_Format_Dialog, "Select Graphic Format File", 0, 0, {}};
  d.controls.push_back({1019, guikit::Control::Group, "Format to export"});
  for (const Format_Button& f : Formats) {
    guikit::Control_Spec c{f.button, guikit::Control::Radio, f.text, 1019};
    // The first button's number names the whole group, and Export_Graphics asks for the choice by
    // that same number.
    c.radio_group = Formats[0].button;
    d.controls.push_back(c);
  }
  d.controls.push_back({1, guikit::Control::Push_Button, "OK"});
  d.controls.push_back({2, guikit::Control::Push_Button, "Cancel"});
  guikit::Define_Dialog(d);
}

void Export_Graphics(Plotter_State& st) {
  guikit::Dialog_Load(Export_Format_Dialog);
  // Metafiles are greyed only where the kit cannot write them (it writes
  // them itself on every system).
  if (!guikit::Hardcopy_Writable(guikit::Hardcopy_Format::Metafile)) guikit::Set_Field_State(1285, guikit::Field_State::Disabled);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  const int chosen = guikit::Get_Radio(Formats[0].button);
  guikit::Dialog_Unload(Export_Format_Dialog);
  // Button 1 is OK. A choice below 1 means that no format is marked, and chosen - 1 would then
  // point before the table.
  if (button != 1 || chosen < 1) return;
  guikit::Hardcopy h;
  h.format = Formats[chosen - 1].format;
  guikit::File_Request r;
  r.mode = guikit::File_Mode::Save;
  r.title = "Exporting Graphics";
  r.filter = "Saving Graphics";
  r.initial = "filename";
  const guikit::File_Choice choice = guikit::Select_File(r);
  if (!choice.ok) return;
  h.path = choice.path;
  if (!guikit::Hardcopy_Options(h)) return;
  // Checked after the options, not after the file choice, because the options dialog can change
  // the path.
  if (orbelin::text::Trim(h.path).empty()) {
    orbelin::messages::Error_Message_Box("Incorrect Filename ");
    return;
  }
  draw_hardcopy(st, h);
}

void Print_Graph_PS(Plotter_State& st) {
  guikit::Hardcopy h;
  h.path = "filename.ps";
  const std::string& os = st.config.os_kind;
  if (os == "LINU" || os == "MACO") {
    h.format = Hardcopy_Format::PostScript;
    if (!guikit::Hardcopy_Options(h)) return;
    if (orbelin::text::Trim(h.path).empty()) {
      orbelin::messages::Error_Message_Box("Incorrect Filename");
      return;
    }
  } else if (os == "WIND") {
    h.format = Hardcopy_Format::Printer;
    if (!guikit::Hardcopy_Options(h)) return;
  } else {
    orbelin::messages::Error_Message_Box("Error detecting the Operating System");
    return;
  }
  draw_hardcopy(st, h);
}

}  // namespace plotter
