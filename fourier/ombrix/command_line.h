#pragma once
// The start of an Ombrix run: the start values of the job, the names of the
// run's files from the command line (or from the console), and the opening
// of the input file and of the listing.
#include <span>
#include <string>

#include "fourier/ombrix/fourier_job.h"

namespace fourier::ombrix {

// Every field of the job at its start value, the error flag cleared.
void Init_Fourier_Job(Ombrix_Run& run);

// No argument: the names are asked for at the console.  One argument: the
// input file; two: the input file and the listing; more: refused.  An input
// name without an extension gets ".inp"; the stem is the input name before
// the first "." of its file-name part, and the listing (".fout" with one
// argument), peaks (".pks"), binary map (".bin") and reflection (".fou")
// names are made from it.
void Get_Command_Line(Ombrix_Run& run, std::span<const std::string> args);

// Opens the input file and the listing, and heads the listing with the banner.
void Open_Run_Files(Ombrix_Run& run);

}  // namespace fourier::ombrix
