// Displacement constraints of an operator text (a line such as
// "90x+90y,90y,z"): the exact elimination must never overflow, and its
// codes must name parameters 1..6 (or -1 for a relation it cannot give).
// Links: orbelin_symmetry
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orbelin/symmetry/adp_constraints.h"
#include "orbelin/symmetry/space_group.h"

using namespace orbelin::symmetry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::array<int, 6> codes{};
  std::array<float, 6> multipliers{};
  Beta_Constraints_From_Text(text, codes, multipliers);
  if (Symm_Error) return 0;
  for (int q = 0; q < 6; ++q)
    if (codes[q] != -1 && (codes[q] < 1 || codes[q] > 6)) std::abort();
  return 0;
}
