#pragma once
// Detector efficiencies and zero shifts as a text file of index, shift and
// efficiency (I5, 2F14.5 when written), applied point by point to every
// loaded profile; and the dialog that shifts and multiplies chosen
// profiles and saves what it applied as such a file.
#include <span>
#include <string>

#include "plotter/state.h"

namespace plotter {

inline constexpr int Multiply_Shift_Dialog = 190;

void Define_Efficiency_Dialog();

// Writes one line per entry: index, shift, efficiency.  False when the
// file cannot be written.
bool Write_Efficiency_File(const std::string& path, std::span<const float> shifts,
                           std::span<const float> efficiencies);

// Reads n entries of an efficiency file (shift 0 and efficiency 1 where
// the file gives none; an efficiency below 1e-4 becomes 1).  False when
// the file cannot be opened.
bool Read_Efficiency_Values(const std::string& path, int n, std::vector<float>& shifts,
                            std::vector<float>& efficiencies);

// "Apply Eff. Corr.": 0 when applied; -1 with "Cancelled" or the error.
int Read_Efficiency_File(Plotter_State& st, std::string& message);
// "Multiply Y / Shift X / Normalize": always ends with -1 and a message
// ("Cancelled" after Close).
int Multiply_Shift_Profiles(Plotter_State& st, std::string& message);

}  // namespace plotter
