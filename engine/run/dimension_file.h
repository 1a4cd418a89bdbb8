#pragma once
// The dimension file of a run (quorvane.dim) and the report of the limits.
#include <ostream>

#include "engine/run/run_context.h"

namespace engine::run {

// Sets the four dynamic limits from quorvane.dim in the working folder, or
// else in the folder named by QUORVANE; missing or unreadable values take
// their defaults with two message lines each.
void Read_Dim_File(Run_Context& rc);

// The table of limits and Memory_Total, as written at the end of a listing.
void Write_Dimensions_Report(const Run_Context& rc, std::ostream& out);

}  // namespace engine::run
