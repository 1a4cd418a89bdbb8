#pragma once
// The two tests on atom labels that decide, in rigid-body phases, whether an
// atom is free, opens a rigid group or continues it.
#include <string_view>

namespace engine::control {

// True when no character of the trimmed label is one of 1..9 (0 does not
// count); a blank label gives true.
bool Has_No_Digit(std::string_view label);

// True when the number of the label is 1: read from character 2 on when
// character 2 is a digit 1..9, else from character 3 on when that is one;
// a number followed by anything but a blank, comma or slash gives false.
bool Label_Number_Is_One(std::string_view label);

}  // namespace engine::control
