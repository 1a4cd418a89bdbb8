#pragma once
// What the run knows of the reals of its control model besides their
// values, for the control file it writes at its end: the value each had as
// the file was read, and the standard deviation the last cycle gave each
// refined one, both by the address of the real in the model
// (rc.State<Value_Origins>()).  The reader keeps the first, the cycle's
// shifts the second; the writer gives every value the digits it needs from
// them (engine/control/write_pcr.h).
#include <unordered_map>

namespace engine::run {

struct Value_Origins {
  std::unordered_map<const float*, float> Read;
  std::unordered_map<const float*, float> Sigma;
};

}  // namespace engine::run
