#pragma once
// The mouse tools that edit data: in the calculation mode a click sets the
// fitting range and the peaks to fit, edits the detected peaks or the
// background points; in the single and multi modes a dragged band becomes
// an excluded region, and the chosen profiles are offset or scaled in x or
// y by pointing.  Positions of events in window units.
#include <string>
#include <vector>

#include "plotter/state.h"

namespace plotter {

// A click at (x, y) in plot units of the calculation mode, by Calc_Tool.
void Calculation_Tool_Click(Plotter_State& st, float x, float y);
// The fitting range, then the peaks to fit inside it; no_width for data
// whose peaks get no width estimate (time of flight).
void Fit_Range_Mouse(Plotter_State& st, float x, float y, bool no_width);
void Edit_Peak_List(Plotter_State& st, float x, float y, bool insert, bool remove);
void Edit_Background_Points(Plotter_State& st, float x, float y, bool insert, bool remove);

// The mouse modes 2 to 5 on the event in st.Event_Message; `selection` holds
// 1 for each profile to change.
void MouseMovement_SelExclReg(Plotter_State& st);
void MouseMovement_OffsetAlign(Plotter_State& st, const std::vector<int>& selection);
void MouseMovement_ScaleX(Plotter_State& st, const std::vector<int>& selection);
void MouseMovement_ScaleY(Plotter_State& st, const std::vector<int>& selection);

// The text " X' = " ... of a scaling: name "X" or "Y", factor a.
std::string Scaling_Equation(const char* name, double factor);

}  // namespace plotter
