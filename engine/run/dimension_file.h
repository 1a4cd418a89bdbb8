#pragma once
// The dimension file of a run (quorvane.dim) and the report of the limits.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
// Write_Raise_Limit also notes the need and, on the next line, says what the
// input needs of the other limits as far as the run knows it (below).
void Write_Raise_Limit(Run_Context& rc, std::string_view key, long long needed = 0);
std::string Raise_Limit_Text(const Run_Context& rc, std::string_view key, long long needed = 0);

// What the input needs of each dynamic limit, as far as the run has learnt
// it (0: not known yet): the refined parameters from the count line and the
// codewords, the points from the range lines and the data read, the points
// with the reflections and the reflections themselves once every phase's
// are counted, the overlap when it is counted.  A stop on one limit lists
// the others, so that a dimension file is mended in one go.  A need is
// whole when nothing the run has still to count can raise it (the points
// before the reflections are counted are not).
struct Limit_Need {
  long long value = 0;
  bool whole = false;
  // The lines that said where the input passed the limit of the dimension
  // file, when the set-up went on with the limit raised (the first ones).
  std::vector<std::string> cause;
};
struct Limit_Needs {
  Limit_Need MaxPOINT, MaxREFLX, MaxPARAM, MaxOVERL;
  // The limits of the dimension file, kept when the set-up raised one.
  std::optional<model::Engine_Dimensions> given;
};
// Keeps the largest need of the limit `key`; a whole need replaces the
// partial ones noted before it.
void Note_Limit_Need(Run_Context& rc, std::string_view key, long long needed, bool whole = true);
// " => This input also needs MaxPOINT 6001 (now 5000), MaxREFLX at least 300
// (now 100)": the other limits whose need is above the dimension file's, a
// need not yet whole as "at least"; empty when there is none.
std::string Other_Needs_Text(Run_Context& rc, std::string_view key);

// The limits the dimension file gave: those in force unless the set-up
// raised one.
model::Engine_Dimensions Given_Limits(const Run_Context& rc);
// The need of the limit `key` as the run knows it.
const Limit_Need& Need_Of(Run_Context& rc, std::string_view key);

// The input needs `needed` of the limit `key`, more than the limit in
// force: the need is noted (whole) and, when it is within the largest
// value quorvane.dim accepts and the memory allows, the limit is raised to
// it for the rest of the set-up, the work arrays sized by it growing with
// what they hold (`cause`, the lines that say where the input passed the
// dimension file's limit, is kept for the stop).  The set-up then goes on
// as with that limit, so that it counts what the input needs of every
// limit, and its last check stops the run naming them all.  False, nothing
// raised, when the limit cannot be raised: the caller keeps what fits, or
// stops.  True at once when the need is within the limit in force.
bool Raise_Limit_For_Input(Run_Context& rc, std::string_view key, long long needed,
                           std::vector<std::string> cause = {});

}  // namespace engine::run
