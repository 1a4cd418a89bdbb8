#pragma once
// The list of the five files opened last: kept in the File menu and in the
// file drevant.mlf of the start-up folder from one run to the next.
#include <string>
#include <string_view>

#include "plotter/state.h"

namespace plotter {

// Puts the name first: a name already listed changes places with entry 1,
// a new one pushes the others down and the fifth out.
void Add_To_Last_Files(Plotter_State& st, std::string_view name);
void Read_Last_Files(Plotter_State& st);
void Write_Last_Files(const Plotter_State& st);

}  // namespace plotter
