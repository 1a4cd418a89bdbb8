#pragma once
// Any file of the home of the named slots may use their numbers.
inline int coordinate(Record& r) { return r.slot_at(7).value; }
