#pragma once
// The home of the named slots may use their numbers.
inline int first_slot(Record& r) { return r.slot_at(1); }
