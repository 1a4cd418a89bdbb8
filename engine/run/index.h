#pragma once
// The index of a table entry from the int the control model counts with.
#include <cstddef>

namespace engine::run {

inline std::size_t U(int i) { return static_cast<std::size_t>(i); }

}  // namespace engine::run
