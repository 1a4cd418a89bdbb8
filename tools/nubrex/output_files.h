#pragma once
// The files of a reduction after the grouping: the averaged intensities
// (.int: the powder, propagation-vector, twin or plain variant), the summary
// of the listing (.out) and the end messages.
#include <string>

#include "tools/nubrex/run_record.h"

namespace tools::nubrex {

// The Laue layout's format with its closing parenthesis replaced by ",a)".
std::string Format_With_Comment(const std::string& format);

// The line the .int file holds under its title in the variant the run asks
// for (its format, or the powder variant's note); "" for the Laue layout,
// which has neither.
std::string Int_File_Second_Line(const Reduction_Run& run);

// Writes the .int file in the variant the run asks for.
void Write_Int_File(Nubrex_Run& r);

// The summary on the listing and the console.
void Write_Reduction_Summary(Nubrex_Run& r);

}  // namespace tools::nubrex
