#pragma once
// Raw data files of the multi-detector powder diffractometers Lx01 and Lx05
// (.lx01, .lx01o, .lx05): a twelve-line header with the wavelength, the
// detector efficiencies and angular shifts, then one line per step with a
// count for every detector.  Each detector becomes a profile of its own.
#include <string>
#include <string_view>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Raw_Data_Dialog = 158;

// Declares the efficiency-correction dialog once.
void Define_Raw_Data_Dialog();

// The number of detectors of a raw file by its name: 20 for ".lx01o", 70
// for ".lx05", else 50.
int Raw_Detector_Count(std::string_view file_name);

// Appends one profile per detector (slots nperfiles + 1 to nperfiles +
// ndet): x the step angle less the detector's shift, y its count divided by
// its efficiency when Efficiency_Correction is on.  failed stays true and
// message says why unless the whole file was read; the table is then left
// as it was.
void Read_Raw_Data_File(Plotter_State& st, std::string_view file_name, int ndet, bool& failed,
                        std::string& message);

}  // namespace plotter
