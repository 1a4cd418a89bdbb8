#pragma once
// Excluded regions of the loaded profiles: intervals of the x axis that a
// profile keeps in its record (at most 100, in the order added), added to
// chosen profiles in the dialog "Add exclude region" and listed and
// deleted in the dialog "Admin. Excluded Regions".
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Add_Region_Dialog = 121, Admin_Regions_Dialog = 110;

void Define_Excluded_Region_Dialogs();

// Asks for the bounds (preset min and max of x1, x2) and the profiles that
// get the region: 0 when stored in at least one profile, else -1 with
// message "Cancelled" or the error.
int Add_Excluded_Region(Plotter_State& st, float x1, float x2, std::string& message);

// The administration dialog, until the user leaves it.
void Delete_Excluded_Regions(Plotter_State& st);
// Fills the dialog's tree from the records.
void List_Excluded_Regions(const Plotter_State& st);

// The tree text of region i of a record.
std::string Excluded_Region_Text(const Profile_File_Record& r, int i);

}  // namespace plotter
