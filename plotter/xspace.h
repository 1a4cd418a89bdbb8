#pragma once
// The present x-space of all loaded profiles: whether a newly read profile
// can join them (converted into the present x-space when it can), the
// conversion of every profile to another x-space, and the point
// conversions between 2theta, time of flight, d, Q and s.
#include <string>
#include <string_view>

#include "plotter/state.h"

namespace plotter {

// Declares the two load-time dialogs (124 "Set lambda to...", 134 "Set
// dtt1/dtt2 to...") once.
void Define_XSpace_Dialogs();

// 0 when the profile is accepted ("noerror" when it needed no conversion,
// the message untouched when it was converted), -1 and a message when it
// is refused.  The first profile sets the present x-space and the titles.
int Setup_XSpace(Plotter_State& st, Diffraction_Pattern& pattern, Profile_File_Record& record,
                 std::string& message);

// Converts every loaded profile to the target ("2theta", "TOF", "d-space",
// "q-space", "s-space"); 0 on success, -1 and a message with nothing
// converted.
int Convert_XSpace(Plotter_State& st, std::string_view target, std::string& message);

// The conversion values: a wavelength above 0, a dtt1 not below 0.
int Check_Lambda(const Diffraction_Pattern& p, const Profile_File_Record& r, std::string& message);
int Check_Dtt1(const Diffraction_Pattern& p, const Profile_File_Record& r, std::string& message);
int Check_All_Wavelengths(Plotter_State& st, std::string& message);
int Check_All_Dtt(Plotter_State& st, std::string& message);

// The point conversions of one profile, its reflections and excluded
// regions.
void Convert_2Theta_To_D(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_D_To_2Theta(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_TOF_To_D(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_D_To_TOF(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_D_To_S(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_S_To_D(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_D_To_Q(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_Q_To_D(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_S_To_Q(Diffraction_Pattern& p, Profile_File_Record& r);
void Convert_Q_To_S(Diffraction_Pattern& p, Profile_File_Record& r);
void Reverse_Pattern_Order(Diffraction_Pattern& p);

}  // namespace plotter
