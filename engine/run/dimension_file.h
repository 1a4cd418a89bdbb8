#pragma once
// The dimension file of a run (quorvane.dim) and the report of the limits.
#include <ostream>
#include <string>
#include <string_view>

#include "engine/run/run_context.h"

namespace engine::run {

// Sets the four dynamic limits from quorvane.dim in the working folder, or
// else in the folder named by QUORVANE; missing or unreadable values take
// their defaults with two message lines each.
void Read_Dim_File(Run_Context& rc);

// The table of limits and Memory_Total, as written at the end of a listing.
void Write_Dimensions_Report(const Run_Context& rc, std::ostream& out);

// Shows, after the refusal of a problem larger than the dynamic limit `key`
// ("MaxPOINT", "MaxREFLX", "MaxPARAM" or "MaxOVERL"), the message line that
// tells how to lift it: " To overcome this problem increase MaxPOINT to at
// least 80000 in quorvane.dim" when the size needed is known (`needed` > 0),
// else "... increase MaxPOINT above 70000 ..." with the limit in force.
void Write_Raise_Limit(Run_Context& rc, std::string_view key, long long needed = 0);
std::string Raise_Limit_Text(const Run_Context& rc, std::string_view key, long long needed = 0);

}  // namespace engine::run
