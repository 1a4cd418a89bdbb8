#pragma once
// The kit's one module state, shared by its source files.
#include <array>
#include <deque>
#include <map>
#include <set>

#include "guikit/backend.h"

namespace guikit {

Backend Console_Backend();

struct Kit_State {
  Backend backend = Console_Backend();
  int last_button = Button_Cancel;
  // Windows, panes and bitmaps by handle; the main window is 0.
  std::map<int, Window_Model> windows;
  int current_window = 0;
  int next_handle = 1;  // handles are never used twice
  std::map<int, std::vector<Menu_Item>> menus;
  std::map<int, Toolbar_Model> toolbars;
  std::deque<Event> events;
  std::set<Event_Kind> not_reported;
  // Text windows the kit closes itself on their close button.
  std::set<int> self_closing;
  // Dialogs: declarations stay over a reset, instances do not.
  std::map<int, Dialog_Spec> dialog_specs;
  std::map<int, Dialog_Model> dialogs;
  int current_dialog = 0;
  int error = Error_None;
  // Graphics.
  int target = 0;
  Draw_Attributes att;
  std::array<int, 256> palette{};
  double pen_x = 0, pen_y = 0;
  // Hardcopy.
  bool hardcopy_active = false;
  Hardcopy hardcopy;
  Window_Model hardcopy_page;
  std::string hardcopy_error;
  Scene_Store scene;
};

Kit_State& Kit();

int New_Handle();
// Records a call through the backend's recorder.
void Record(std::string_view operation, std::vector<int> numbers = {},
            std::vector<std::string> texts = {});

// The drawing target receiving drawing calls: the hardcopy page while a
// hardcopy is open, else the selected target (nullptr when it does not exist).
Window_Model* Drawing_Target();
int Drawing_Target_Handle();  // -1 for the hardcopy

}  // namespace guikit
