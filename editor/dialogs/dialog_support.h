#pragma once
// What the editor's dialogs share: building their control tables, switching
// fields on and off, and reading a field that may be unreadable.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "guikit/dialogs.h"

namespace editor::dialogs {

guikit::Control_Spec Control_Of(int id, guikit::Control kind, std::string label, int container = 0);
guikit::Control_Spec Real_Of(int id, std::string label, std::string format, double low, double high,
                             int container = 0);
guikit::Control_Spec Spin_Of(int id, std::string label, double low, double high, int container = 0);
guikit::Control_Spec List_Of(int id, std::string label, std::vector<std::string> items, int container = 0);
// Radio buttons in one group: the first one's id names the group.
void Group_Radios(guikit::Dialog_Spec& d, std::initializer_list<int> radios);
// The OK, Cancel and Help buttons (1, 2, 9).
void Add_Dialog_Buttons(guikit::Dialog_Spec& d);

void Enable(std::initializer_list<int> fields, bool on);
bool Enabled(int field);

// A real field read with the kit's error state cleared before and tested
// after: nothing when the field holds no number.
std::optional<double> Read_Real(int field);

}  // namespace editor::dialogs
