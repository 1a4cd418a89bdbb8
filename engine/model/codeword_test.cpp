#include "engine/model/codeword.h"

#include <gtest/gtest.h>

namespace engine::model {
namespace {

struct Case {
  int number;
  float multiplier;
  bool automatic;
  float codeword;
};

TEST(Codeword, EncodesNumberAndMultiplier) {
  const Case cases[] = {
      {2, 1.0f, false, 21.0f},      // 21.00: n 2, m 1
      {13, -1.5f, false, -131.5f},  // -131.50: n 13, m -1.5
      {13, -1.5f, true, -131.5f},   // the flag matters only without a number
      {0, 1.0f, true, 1.0f},        // asks for a number under automatic numbering
      {0, 1.0f, false, 0.0f},       // and is fixed without it
      {0, -0.5f, true, -0.5f},
      {7, 0.0f, false, 70.0f},  // a numbered place with multiplier 0 keeps its number
      {0, 0.0f, true, 0.0f},
      {10000, 0.25f, false, 100000.25f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Encode_Codeword(c.number, c.multiplier, c.automatic), c.codeword)
        << c.number << " " << c.multiplier << " " << c.automatic;
}

}  // namespace
}  // namespace engine::model
