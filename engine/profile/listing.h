#pragma once
// The run's listing (channel 7) for the calculators' message lines.
#include <fstream>

#include "engine/run/run_context.h"

namespace engine::profile {

// The listing's stream, or null when it is not open.
inline std::ostream* Listing(run::Run_Context& rc) {
  return run::Channel_Stream(rc, run::Listing_Channel);
}

}  // namespace engine::profile
