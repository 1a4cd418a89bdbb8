#pragma once
// The trace of the control-file writer, shared by its block writers.
#include <map>

namespace engine::control {

// Where the writer's tests look: for every model real written as it is held,
// half a unit of the last decimal written for it (the last write counts).
using Write_Trace = std::map<const float*, double>;

}  // namespace engine::control
