/*
 * Runs the choice of a data format as a modal dialog with one radio button for each table entry.
 * Define_Format_Dialog has to declare the dialog before Ask_Data_Format loads it. Both rely on
 * consecutive button numbers that follow the table's order.
 */
#include "plotter/data_formats.h"

#include <algorithm>

#include "guikit/dialogs.h"

namespace plotter {

// The format number is the position counted from 1, not the "Inst." number in the text: "Variable
// Time (Inst. 11)" is format 13. Reordering entries changes what a stored number means.
const std::array<Data_Format_Entry, 14> Data_Formats = {{
    {"Free Format (Inst. 0)", "FreeFormat"},
    {"Nx02, Nx13 (Inst. 3)", "Nx02"},
    {"NLS (Inst. 4)", "NLS"},
    {"Lx03, NewNx02, Nx13 (Inst. 5)", "Lx03"},
    {"Nx03, Lx01, Lx04 (Inst. 6)", "Nx01"},
    {"Old: Nx01 (Inst. 1)", "Nx01OLD"},
    {"DMC, HRPT PSI (Inst.8)", "DMC"},
    {"SOCABIM (Inst. 9)", "SOCABIM"},
    {"XYSIGMA (Inst. 10)", "XYSIGMA"},
    {"GSAS (CW)", "GSAS"},
    {"GSAS (TOF)  (Inst. 12)", "GSASTOF"},
    {"PANALYTICAL (Inst. 13)", "PANALYTICAL"},
    {"Variable Time (Inst. 11)", "TIMEVARIABLE"},
    {"ISIS (Inst. 14)", "ISIS"},
}};

int Ask_Data_Format(Plotter_State& st) {
  guikit::Dialog_Load(Format_Dialog);
  // The clamp turns an unset 0 into format 1, button 1002; format 14 gives button 1015.
  guikit::Put_Radio(Format_First_Button + std::clamp(st.Data_Format, 1, 14) - 1);
  const int button = guikit::Dialog_Show(guikit::Dialog_Mode::Modal);
  // Read before the unload, while the dialog's fields still exist.
  const int chosen = guikit::Get_Radio(Format_First_Button);
  guikit::Dialog_Unload(Format_Dialog);
  if (button != 1 || chosen < 1) return 0;
  return chosen;
}

void Define_Format_Dialog() {
  guikit::Dialog_Spec d{Format_Dialog, "Format of the data file", 0, 0, {}};
  d.controls.push_back({1001, guikit::Control::Group, "Format of data file:"});
  for (int i = 0; i < 14; ++i) {
    guikit::Control_Spec c{Format_First_Button + i, guikit::Control::Radio,
                           Data_Formats[static_cast<std::size_t>(i)].button, 1001};
    // The shared group number makes the buttons exclude one another.
    c.radio_group = Format_First_Button;
    d.controls.push_back(c);
  }
  d.controls.push_back({1, guikit::Control::Push_Button, "OK"});
  d.controls.push_back({2, guikit::Control::Push_Button, "Cancel"});
  guikit::Define_Dialog(d);
}

}  // namespace plotter
