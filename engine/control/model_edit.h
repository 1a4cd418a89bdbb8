#pragma once
// Adding, deleting and copying the patterns and phases of a loaded control
// model, as the control-file editor asks for them: every table of the model,
// of the context and of the work arrays follows through the one schema
// (engine/run/table_schema.h), and the patterns and phases that stay keep
// their values.  None of the operations changes NPATT or Nph: after a
// success the caller sets the new count (one less after a deletion, one
// more after a copy).  A request that cannot be done writes its message
// lines and returns false with nothing changed.
#include "engine/run/run_context.h"

namespace engine::control {

// Removes pattern ip (1..NPATT): the later patterns move down in every
// table and work array.  Refused for ip outside 1..NPATT and when only one
// pattern is loaded.  A pattern to plot after ip moves down with it; the
// deleted one gives way to pattern 1.
bool Delete_Pattern(run::Run_Context& rc, int ip);

// Copies pattern k (1..NPATT) into pattern NPATT + 1, with its column of
// every work array and each phase's values for it.  Refused at NPATT_Max
// patterns.  A second call before NPATT is raised copies into the same
// place again.
bool Copy_Pattern(run::Run_Context& rc, int k);

// Adds pattern NPATT + 1 to every table of the model (and, with
// work_arrays, to the work arrays) with the defaults of a reset model
// (model::Reset_Pattern); its flag and weight are 0.  False, with nothing
// changed, when the memory runs out.
bool Append_Pattern(run::Run_Context& rc, bool work_arrays);

// Adds phase Nph + 1 to every table of the model with the defaults of a
// reset model (model::Reset_Phase).  False, with nothing changed, when the
// memory runs out.
bool Append_Phase(run::Run_Context& rc);

// Removes phase p (1..Nph) and its atoms: the later phases and atoms move
// down, and the reference atoms of their rigid-body satellite groups are
// renumbered with them.  Refused without phases and for p outside 1..Nph.
bool Delete_Phase(run::Run_Context& rc, int p);

// Copies phase p (1..Nph) into phase Nph + 1, its atoms after the last atom
// of the model, the references of its satellite groups moved to the copied
// atoms.  Refused at NPHT phases, past NATS atoms of all phases, and when a
// satellite reference would not fit its two decimals.
bool Copy_Phase(run::Run_Context& rc, int p);

}  // namespace engine::control
