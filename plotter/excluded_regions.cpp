/*
 * Shows a dialog for one x band and appends that band to the profile records the user ticks. The
 * bounds and one grid row per loaded profile are filled in before the window appears, then an
 * event loop runs until OK or Cancel. The fields and ticks are read while the dialog is still
 * loaded, and both endings unload it before returning. The dialog has to be defined once before
 * the first call, because the add routine only loads it.
 */
#include "plotter/excluded_regions.h"

#include <algorithm>

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

constexpr int Lower_Field = 1225, Upper_Field = 1224, Profile_Grid = 1228, Select_All = 1332,
              Deselect_All = 1333;

// Grid rows and columns count from 1, so row i is profile i and column 3 is the tick box after the
// file and kind.
void tick_all(const Plotter_State& st, bool on) {
  for (int i = 1; i <= st.nperfiles; ++i) guikit::Grid_Put_Check(Profile_Grid, i, 3, on);
}

}  // namespace

void Define_Excluded_Region_Dialogs() {
  using guikit::Column_Kind;
  using guikit::Control;
  guikit::Dialog_Spec d{Add_Region_Dialog, "Add exclude region", 0, 0, {}};
  d.controls = {{1008, Control::Label, "New excluded region:  from"},
                {Lower_Field, Control::Real, "", 0, 0, 0, 0, 0, "(F10.2)"},
                {1031, Control::Label, "to"},
                {Upper_Field, Control::Real, "", 0, 0, 0, 0, 0, "(F10.2)"},
                {1001, Control::Group, "Profiles"},
                {Profile_Grid, Control::Grid, "", 1001},
                {1, Control::Push_Button, "OK"},
                {2, Control::Push_Button, "Cancel"},
                {Select_All, Control::Push_Button, "Selec all"},
                {Deselect_All, Control::Push_Button, "Deselect all"}};
  // Index 5 is the position of Profile_Grid in the list above, so a control inserted before it
  // would put these columns on the wrong control.
  d.controls[5].columns = {{"File", Column_Kind::Text, 30},
                           {"Kind", Column_Kind::Text, 10},
                           {"", Column_Kind::Check, 3}};
  guikit::Define_Dialog(d);
}

int Add_Excluded_Region(Plotter_State& st, float x1, float x2, std::string& message) {
  using orbelin::text::Trim_Right;
  message.clear();
  guikit::Dialog_Load(Add_Region_Dialog);
  guikit::Put_Real(Lower_Field, std::min(x1, x2));
  guikit::Put_Real(Upper_Field, std::max(x1, x2));
  guikit::Grid_Rows(Profile_Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Label_Row(Profile_Grid, i, orbelin::text::Write_I(i, 4));
    guikit::Grid_Put_Text(Profile_Grid, i, 1, Trim_Right(st.record(i).file_name));
    guikit::Grid_Put_Text(Profile_Grid, i, 2, st.record(i).file_kind.substr(0, 10));
  }
  tick_all(st, false);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  // The dialog is semi-modeless, so events of the main window arrive here too and the plot has to
  // be redrawn from this loop. Events that are neither an expose of that window nor a button of
  // this dialog are dropped.
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.kind != guikit::Event_Kind::Push_Button || e.window != Add_Region_Dialog) continue;
    guikit::Dialog_Select(Add_Region_Dialog);
    const int button = e.values[0];
    if (button == Select_All || button == Deselect_All) {
      tick_all(st, button == Select_All);
      continue;
    }
    if (button != 1 && button != 2) continue;
    int result = -1;
    if (button == 2) {
      message = "Cancelled";
    } else {
      const float low = static_cast<float>(guikit::Get_Real(Lower_Field));
      const float high = static_cast<float>(guikit::Get_Real(Upper_Field));
      std::vector<int> ticked;
      for (int i = 1; i <= st.nperfiles; ++i)
        if (guikit::Grid_Get_Check(Profile_Grid, i, 3)) ticked.push_back(i);
      // The bounds are tested before the ticks, so a band such as 0 to 0 gives the bounds error
      // even when nothing is ticked. An error closes the dialog as Cancel does.
      if (low >= high) {
        message = "ERROR: minimal X value >= maximal X value";
      } else if (ticked.empty()) {
        message = "ERROR: No profile selected to add excluded region";
      } else {
        for (int i : ticked) {
          Profile_File_Record& rec = st.record(i);
          // A full profile gets its own box and is passed over, while the remaining ticked
          // profiles still receive the band.
          if (rec.nexcl >= Max_Excluded_Regions) {
            orbelin::messages::Error_Message_Box("Profile No " + orbelin::text::Write_I(i, 5) +
                                                 " has too many Excluded Regions");
            continue;
          }
          // nexcl is both the count and the next free zero-based index: with 99 regions the band
          // goes to index 99 and the count becomes 100.
          rec.excl_min[static_cast<std::size_t>(rec.nexcl)] = low;
          rec.excl_max[static_cast<std::size_t>(rec.nexcl)] = high;
          ++rec.nexcl;
        }
        result = 0;
      }
    }
    guikit::Dialog_Unload(Add_Region_Dialog);
    return result;
  }
}

}  // namespace plotter
