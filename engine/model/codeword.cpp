/*
 * Builds the codeword's magnitude first and applies the multiplier's sign last, so 13 and -1.5
 * give -131.5.
 */
#include "engine/model/codeword.h"

#include <cmath>

namespace engine::model {

float Encode_Codeword(int number, float multiplier, bool automatic) {
  if (number == 0 && !automatic) return 0.0f;
  const float c = 10.0f * static_cast<float>(number) + std::fabs(multiplier);
  return multiplier < 0.0f ? -c : c;
}

}  // namespace engine::model
