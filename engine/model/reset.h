#pragma once
// The control model's reset: the values of a fresh model, then the defaults
// of a new control file.  The control-file reader, the run and the editor's
// new pattern and phase all take the defaults from here.
#include "engine/model/pcr_model.h"

namespace engine::model {

// Brings the model to its state after a reset: the values of a fresh model,
// then the defaults; per-pattern tables sized NPATT (1..NPATT_Max), the phase
// tables for one phase.  NPATT, the pattern flags, W_PAT, the current global
// chi-square, the title and the single-pattern form flag are kept.
void Reset_Model(PCR_Model& model);

// Gives a pattern the defaults of a reset model: its flag and weight are
// left as they are.
void Reset_Pattern(Pattern_Record& p);

// Gives a phase the defaults of a reset model, with a reflection-file name
// (empty) for each of npatt patterns.
void Reset_Phase(Phase_Record& ph, int npatt);

// Makes the phase tables for nph phases (1..16) with their reset values.
void Size_Phase_Tables(PCR_Model& model, int nph);

}  // namespace engine::model
