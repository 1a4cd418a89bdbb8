#include "plotter/excluded_regions.h"

#include "guikit/dialogs.h"
#include "guikit/guikit.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/redraw.h"

namespace plotter {

namespace {

using orbelin::messages::Error_Message_Box;
using orbelin::text::Trim_Right;
using orbelin::text::Write_I;

constexpr int Lower_Field = 1225, Upper_Field = 1224, Profile_Grid = 1228, Select_All = 1332,
              Deselect_All = 1333;
constexpr int Region_Tree = 1319, Insert_Button = 1324, Delete_Button = 1322, Delete_All_Button = 1323;
// Tree node identifiers: profile * 1000 + region (0 for the profile node,
// No_Region for its "No excluded regions" child).
constexpr int Node_Base = 1000, No_Region = 999;

bool confirm(const std::string& question) {
  guikit::Message_Box(guikit::Buttons_OK_Cancel, guikit::Icon_Question, 1, question, "Confirmation....");
  return guikit::Last_Button() == guikit::Button_OK;
}

void clear_regions(Profile_File_Record& r) {
  r.nexcl = 0;
  r.excl_min.fill(0.0f);
  r.excl_max.fill(0.0f);
}

// The add dialog; 0 stored, -1 with the message otherwise.
int run_add_dialog(Plotter_State& st, float x1, float x2, std::string& message) {
  if (guikit::Dialog_Description(Add_Region_Dialog) == nullptr) Define_Excluded_Region_Dialogs();
  guikit::Dialog_Load(Add_Region_Dialog);
  guikit::Put_Real(Lower_Field, std::min(x1, x2));
  guikit::Put_Real(Upper_Field, std::max(x1, x2));
  guikit::Grid_Rows(Profile_Grid, st.nperfiles);
  for (int i = 1; i <= st.nperfiles; ++i) {
    guikit::Grid_Label_Row(Profile_Grid, i, Write_I(i, 4));
    guikit::Grid_Put_Text(Profile_Grid, i, 1, std::string(Trim_Right(st.record(i).file_name)));
    guikit::Grid_Put_Text(Profile_Grid, i, 2, Profile_Kind(st.record(i)));
    guikit::Grid_Put_Check(Profile_Grid, i, 3, false);
  }
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  int status = -1;
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Add_Region_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) {
      message = "Cancelled";
      break;
    }
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Add_Region_Dialog);
    const int button = e.values[0];
    if (button == Select_All || button == Deselect_All) {
      for (int i = 1; i <= st.nperfiles; ++i) guikit::Grid_Put_Check(Profile_Grid, i, 3, button == Select_All);
      continue;
    }
    if (button == 2) {
      message = "Cancelled";
      break;
    }
    if (button != 1) continue;
    const auto low = static_cast<float>(guikit::Get_Real(Lower_Field));
    const auto high = static_cast<float>(guikit::Get_Real(Upper_Field));
    if (low >= high) {
      message = "ERROR: minimal X value >= maximal X value";
      break;
    }
    std::vector<int> chosen;
    for (int i = 1; i <= st.nperfiles; ++i)
      if (guikit::Grid_Get_Check(Profile_Grid, i, 3)) chosen.push_back(i);
    if (chosen.empty()) {
      message = "ERROR: No profile selected to add excluded region";
      break;
    }
    for (int i : chosen) {
      Profile_File_Record& r = st.record(i);
      if (r.nexcl >= Max_Excluded_Regions) {
        Error_Message_Box("Profile No " + Write_I(i, 5) + " has too many Excluded Regions");
        continue;
      }
      r.excl_min[static_cast<std::size_t>(r.nexcl)] = low;
      r.excl_max[static_cast<std::size_t>(r.nexcl)] = high;
      ++r.nexcl;
    }
    status = 0;
    break;
  }
  guikit::Dialog_Unload(Add_Region_Dialog);
  return status;
}

}  // namespace

void Define_Excluded_Region_Dialogs() {
  using guikit::Control;
  {
    guikit::Dialog_Spec d{Add_Region_Dialog, "Add exclude region", 0, 0, {}};
    guikit::Control_Spec grid{Profile_Grid, Control::Grid, "", 1001};
    grid.columns = {{"File name", guikit::Column_Kind::Label, 30},
                    {"Kind", guikit::Column_Kind::Label, 10},
                    {"Selected", guikit::Column_Kind::Check, 8}};
    d.controls = {{1008, Control::Label, "New excluded region:  from"},
                  {Lower_Field, Control::Real, ""},
                  {1031, Control::Label, "to"},
                  {Upper_Field, Control::Real, ""},
                  {1001, Control::Group, "Profiles"},
                  grid,
                  {1, Control::Push_Button, "OK"},
                  {2, Control::Push_Button, "Cancel"},
                  {Select_All, Control::Push_Button, "Selec all"},
                  {Deselect_All, Control::Push_Button, "Deselect all"}};
    for (auto& c : d.controls)
      if (c.kind == Control::Real) c.format = "(F10.2)";
    guikit::Define_Dialog(d);
  }
  guikit::Dialog_Spec d{Admin_Regions_Dialog, "Admin. Excluded Regions", 0, 0, {}};
  d.controls = {{Region_Tree, Control::Tree, ""},
                {1, Control::Push_Button, "Return"},
                {Insert_Button, Control::Push_Button, "Insert"},
                {Delete_Button, Control::Push_Button, "Delete"},
                {Delete_All_Button, Control::Push_Button, "Delete all"}};
  guikit::Define_Dialog(d);
}

int Add_Excluded_Region(Plotter_State& st, float x1, float x2, std::string& message) {
  return run_add_dialog(st, x1, x2, message);
}

std::string Excluded_Region_Text(const Profile_File_Record& r, int i) {
  using orbelin::text::Write_F;
  return "(" + Write_I(i, i >= 100 ? 3 : 2) + ")" + Write_F(r.excl_min[static_cast<std::size_t>(i - 1)], 12, 4) +
         " /" + Write_F(r.excl_max[static_cast<std::size_t>(i - 1)], 12, 4);
}

void List_Excluded_Regions(const Plotter_State& st) {
  guikit::Clear_Field(Region_Tree);
  for (int p = 1; p <= st.nperfiles; ++p) {
    const Profile_File_Record& r = st.records[static_cast<std::size_t>(p - 1)];
    guikit::Tree_Add(Region_Tree, p * Node_Base, 0, std::string(Trim_Right(r.file_name)));
    if (r.nexcl == 0) guikit::Tree_Add(Region_Tree, p * Node_Base + No_Region, p * Node_Base, "No excluded regions");
    for (int i = 1; i <= r.nexcl; ++i)
      guikit::Tree_Add(Region_Tree, p * Node_Base + i, p * Node_Base, Excluded_Region_Text(r, i));
  }
}

void Delete_Excluded_Regions(Plotter_State& st) {
  if (guikit::Dialog_Description(Admin_Regions_Dialog) == nullptr) Define_Excluded_Region_Dialogs();
  guikit::Dialog_Load(Admin_Regions_Dialog);
  List_Excluded_Regions(st);
  guikit::Dialog_Show(guikit::Dialog_Mode::Semi_Modeless);
  auto changed = [&]() {
    guikit::Dialog_Select(Admin_Regions_Dialog);
    List_Excluded_Regions(st);
    Plot_by_Mode(st);
  };
  for (;;) {
    const guikit::Event e = guikit::Next_Event(true);
    if (e.kind == guikit::Event_Kind::Expose && e.window == guikit::Main_Window) {
      Refresh_by_Mode(st);
      continue;
    }
    if (e.window != Admin_Regions_Dialog) continue;
    if (e.kind == guikit::Event_Kind::Close_Request) break;
    if (e.kind != guikit::Event_Kind::Push_Button) continue;
    guikit::Dialog_Select(Admin_Regions_Dialog);
    const int button = e.values[0];
    if (button == 1) break;
    if (button == Insert_Button) {
      std::string message;
      if (run_add_dialog(st, 0, 0, message) == 0) {
        changed();
      } else if (Trim_Right(message) != "Cancelled") {
        Error_Message_Box(message);
      }
      guikit::Dialog_Select(Admin_Regions_Dialog);
    } else if (button == Delete_Button) {
      const int node = guikit::Tree_Selected(Region_Tree);
      const int p = node / Node_Base;
      if (node <= 0 || p < 1 || p > st.nperfiles) continue;
      Profile_File_Record& r = st.record(p);
      const int region = node % Node_Base == No_Region ? 0 : node % Node_Base;
      if (r.nexcl == 0) continue;
      const std::string name(Trim_Right(r.file_name));
      if (region == 0) {
        if (!confirm("Do you want to delete ALL excluded regions\rof profile: " + name + " ?")) continue;
        clear_regions(r);
      } else {
        if (region > r.nexcl ||
            !confirm("Do you want to delete the excluded region\rNo " + Write_I(region, 3) +
                     " of profile: " + name + " ?"))
          continue;
        for (int k = region; k < r.nexcl; ++k) {
          r.excl_min[static_cast<std::size_t>(k - 1)] = r.excl_min[static_cast<std::size_t>(k)];
          r.excl_max[static_cast<std::size_t>(k - 1)] = r.excl_max[static_cast<std::size_t>(k)];
        }
        --r.nexcl;
      }
      changed();
    } else if (button == Delete_All_Button) {
      if (!confirm("Do you want to delete ALL excluded regions\rof ALL profiles?")) continue;
      for (int p = 1; p <= st.nperfiles; ++p) clear_regions(st.record(p));
      changed();
    }
  }
  guikit::Dialog_Unload(Admin_Regions_Dialog);
}

}  // namespace plotter
