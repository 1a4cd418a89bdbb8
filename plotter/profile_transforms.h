#pragma once
// Changes of the x or y values of loaded profiles in place: an offset of
// chosen profiles, a linear rescaling of x or y about a fixed reference, a
// staggered shift of all profiles and the normalisation of all profiles to
// one monitor; and the tube wavelengths of the spectral-line markers.
#include <span>
#include <string>
#include <vector>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Offset_Dialog = 105, Scale_X_Dialog = 154, Scale_Y_Dialog = 152, Shift_Dialog = 143,
                     Normalize_Dialog = 146, Spectral_Lines_Dialog = 191;

void Define_Profile_Transform_Dialogs();

// The three grid dialogs: status 0 when applied, or when manual is true
// with the chosen profiles in selected for the mouse mode; -1 and a
// message otherwise ("Cancelled" after Cancel).  Profiles of kind "PRF" or
// "MONO" cannot be chosen.
int Offset_Align_Profiles(Plotter_State& st, bool& manual, std::vector<int>& selected, std::string& message);
int Scale_X_Profiles(Plotter_State& st, bool& manual, std::vector<int>& selected, std::string& message);
int Scale_Y_Profiles(Plotter_State& st, bool& manual, std::vector<int>& selected, std::string& message);
// Every profile k moved by (k - 1) times the change of the shifts.
int Shift_Profiles(Plotter_State& st, std::string& message);
// Every profile's intensities scaled to one monitor.
int Normalize_Profiles(Plotter_State& st, std::string& message);

// The transforms themselves, on one profile.
void Offset_Profile(Diffraction_Pattern& p, Profile_File_Record& r, float dx, float dy);
// The linear map keeping the reference and sending present to new; false
// (nothing changed) when present equals the reference.
bool Scale_X_Profile(Diffraction_Pattern& p, Profile_File_Record& r, float reference, float present, float wanted);
bool Scale_Y_Profile(Diffraction_Pattern& p, float reference, float present, float wanted);

// The tube wavelengths of the first profile (K-alpha1, K-alpha2, K-beta).
void Edit_Spectral_Lines(Plotter_State& st);
// The anode of the table whose K-alpha1 lies within 0.01 of w (1 Cr ... 7
// Ni), 0 for none or w <= 0.05.
int Tube_Anode_Of(float w);

}  // namespace plotter
