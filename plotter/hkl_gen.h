#pragma once
// The HKL Gen tool: the reflections of a trial cell and space group inside
// the graph window, converted to the present x-space and kept as markers;
// sliders move the cell parameters around a base value and the markers
// follow at once.
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int HKL_Gen_Group_Dialog = 157;

void Define_HKL_Gen_Dialogs();

// The space group and wavelength (or dtt1, dtt2) dialog; 0, or -1 with
// "Cancelled" or the reason in `message`.
int HKLGen_Dialog(Plotter_State& st, std::string& message);
// The markers of the cell in dialog 156 inside Plot_XMin .. Plot_XMax; 0, or
// -1 with the reason (the markers unchanged).
int Generate_HKL_Markers(Plotter_State& st, std::string& message);
void Reset_Cell_Sliders(Plotter_State& st);
void Cell_Dialog_Init(Plotter_State& st);
void Load_Cell_Dialog_Values(const Plotter_State& st);
// The handler of dialog 156 on the event in st.Event_Message.
void Cell_Dialog_Markers(Plotter_State& st);
// The "HKL Gen" command of the Tools menu.
void Start_HKL_Gen(Plotter_State& st);

}  // namespace plotter
