#pragma once
// The data formats of the pattern files, numbered as the format dialog
// numbers its buttons: the button texts and the names passed to the
// pattern library.
#include <array>

#include "plotter/state.h"

namespace plotter {

struct Data_Format_Entry {
  const char* button;
  const char* name;
};
extern const std::array<Data_Format_Entry, 14> Data_Formats;
inline constexpr int Format_Dialog = 104, Format_First_Button = 1002;

// Declares the format dialog once.
void Define_Format_Dialog();
// Asks for the data format in the format dialog, the last one chosen
// preselected; 0 when the user cancels.
int Ask_Data_Format(Plotter_State& st);

}  // namespace plotter
