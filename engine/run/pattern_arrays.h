#pragma once
// The pattern columns of the work arrays: one more (an empty column after
// the last pattern) or one less (the column of one pattern removed, the
// later ones moving down), for every work array on the pattern axis of the
// schema (table_schema.h), WGHT among them.  Both operations leave NPATT to
// their caller, who sets the new count after a success.
#include "engine/run/run_context.h"

namespace engine::run {

// Adds an empty pattern column (a default weighting record for WGHT) after
// column NPATT.  Refused at NPATT_Max patterns.  False, with a message and
// every array and Memory_Total as they were, on a refusal or when the new
// arrays cannot be had.
bool Increase_Patterns(Run_Context& rc);

// Removes column ip (1..NPATT) and moves the later columns down.  Refused
// with one pattern or none, and for ip outside 1..NPATT.  False, with a
// message and nothing changed, on a refusal or when the new arrays cannot be
// had.
bool Decrease_Patterns(Run_Context& rc, int ip);

// The message lines of a resize that could not get its arrays.
void Report_Pattern_Arrays_Failure(Run_Context& rc);

}  // namespace engine::run
