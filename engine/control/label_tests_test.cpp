/*
 * Runs both label tests over small tables of labels and expected answers, printing the label on a
 * mismatch.
 */
#include "engine/control/label_tests.h"

#include <gtest/gtest.h>

namespace engine::control {
namespace {

TEST(LabelTests, HasNoDigit) {
  const std::pair<const char*, bool> cases[] = {{"O", true},    {"Fe", true},   {"O0", true},
                                                {"C10", false}, {"Ow1", false}, {"      ", true},
                                                {"", true}};
  for (const auto& [label, expected] : cases) EXPECT_EQ(Has_No_Digit(label), expected) << label;
}

TEST(LabelTests, LabelNumberIsOne) {
  // "1C" fails because its only digit is the first character, which is not looked at; the padded
  // "Fe1   " passes because trailing blanks are trimmed.
  const std::pair<const char*, bool> cases[] = {
      {"C1", true},   {"Fe1", true},  {"C01", true},  {"C11", false}, {"C2", false},
      {"O", false},   {"C1A", false}, {"1C", false},  {"O1_b", false}, {"Fe1   ", true}};
  for (const auto& [label, expected] : cases)
    EXPECT_EQ(Label_Number_Is_One(label), expected) << label;
}

}  // namespace
}  // namespace engine::control
