#pragma once
// The allocation of the work arrays of a run, and its failure.
#include <string_view>

#include "engine/run/run_context.h"

namespace engine::run {

// Allocates the 53 arrays in the order of the schema (table_schema.h),
// zero-filled (WGHT with its defaults), and adds their counted bytes to
// Memory_Total.  The arrays must be free.  A failure (no memory, an array
// still allocated, or a total above the machine's memory) ends the program
// through Report_Allocation_Failure.
void Allocate_Refinement_Arrays(Run_Context& rc);

// Gives Y its two-column form for simulated annealing.
void Allocate_SimAnneal_Arrays(Run_Context& rc);

// Frees every allocated array (WGHT last); Memory_Total is not changed.
void Deallocate_Refinement_Arrays(Run_Context& rc);

// Writes the three failure lines (the first also to the listing, when it is
// open), frees all arrays and ends the program.
[[noreturn]] void Report_Allocation_Failure(Run_Context& rc, std::string_view name,
                                            long long total);

}  // namespace engine::run
