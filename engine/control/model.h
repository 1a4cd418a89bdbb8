#pragma once
// The reset of a run's control model and context, and the model's dump.  The
// model and its own reset are declared in engine/model/ (pcr_model.h,
// reset.h); the run files and work arrays build on them.
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/reset.h"
#include "engine/run/run_context.h"

namespace engine::control {

using model::PCR_Model;
using run::Run_Context;

// Brings the model to its state after a reset: the values of a fresh
// process, then the defaults; per-pattern tables sized NPATT, the phase
// tables for one phase.  NPATT, the pattern flags, W_PAT, the current global
// chi-square, the title and the single-pattern form flag are kept.  Clears
// Engine_Error and sizes the resolution values by NPATT.
void Reset_PCR_Model(Run_Context& rc);

// Every field of the model (and the data-file names, limits and weighting
// records of the context) that differs from a freshly reset model of the same
// size, as lines "name = value": tables by name and 1-based index, texts in
// double quotes, reals with 7 significant digits, logicals T or F.
void Dump_Model(const Run_Context& rc, std::ostream& out);
std::string Dump_Model(const Run_Context& rc);

// The (name, value) pairs the dump is made of, for a context as it stands.
std::vector<std::pair<std::string, std::string>> Model_Fields(const Run_Context& rc);
// The same fields with the address of the model real each one shows (null
// for the other kinds), for comparisons that know how a real was written.
std::vector<std::pair<std::string, const float*>> Model_Field_Sources(const Run_Context& rc);

}  // namespace engine::control
