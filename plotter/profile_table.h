#pragma once
// Operations on the list of loaded profiles as a whole: removing chosen
// profiles, sorting them by temperature or a custom value, choosing which
// are drawn (and which parts of a profile-file display), and showing them
// one after the other like a film.
#include <span>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Delete_Dialog = 138, Sort_Dialog = 142, Show_Dialog = 119, Play_Dialog = 147;

void Define_Profile_Table_Dialogs();

void Remove_Profiles(Plotter_State& st);
void Sort_Profiles_Dialog(Plotter_State& st);
// Refills the rows of the sorting grid with these custom values.
void Fill_Sort_Grid(const Plotter_State& st, std::span<const float> values);
void ShowProfile_Config(Plotter_State& st);
void Play_Profiles(Plotter_State& st);

// The profile after k of n in the film: forward, or backward with
// reverse; past an end back to the other end with repeat, else 0.
int Next_Play_Profile(int k, int n, bool repeat, bool reverse);

// The delay between two frames of the film for a speed of the track bar.
int Play_Delay_Milliseconds(int speed);

}  // namespace plotter
