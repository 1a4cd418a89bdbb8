#include "engine/run/point_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine::run {
namespace {

// Points given as abscissae take the index a constant step gives the same
// points: the nearest point, half-way the upper one, going on beyond both
// ends at the end step; on unequal steps the nearest point of each
// interval.
TEST(PointIndex, AbscissaeAndAConstantStepGiveOnePoint) {
  std::vector<float> x;
  for (int i = 0; i < 11; ++i) x.push_back(10.0f + 0.25f * static_cast<float>(i));  // 10 .. 12.5
  for (const float v : {10.0f, 10.1f, 10.125f, 10.13f, 11.0f, 12.374f, 12.375f, 12.5f, 12.6f, 12.7f, 13.0f, 9.9f,
                        9.875f, 9.8f, 9.6f, 9.0f, -1.0e12f}) {
    const int constant = Point_Index({}, true, 10.0f, 0.25f, v);
    EXPECT_EQ(Point_Index(x, false, 0.0f, 0.0f, v), constant) << v;
  }
  EXPECT_EQ(Point_Index(x, false, 0.0f, 0.0f, 10.125f), 2);  // half-way: the upper point
  EXPECT_EQ(Point_Index(x, false, 0.0f, 0.0f, 12.7f), 12);   // beyond the last point
  EXPECT_EQ(Point_Index(x, false, 0.0f, 0.0f, 9.8f), 0);     // more than half a step below the first
  const std::vector<float> uneven = {1.0f, 2.0f, 4.0f, 8.0f};
  for (const auto& [v, i] : std::vector<std::pair<float, int>>{{1.4f, 1}, {1.5f, 2}, {2.9f, 2}, {3.1f, 3}, {5.9f, 3}, {6.1f, 4}, {9.9f, 4}, {10.1f, 5}})
    EXPECT_EQ(Point_Index(uneven, false, 0.0f, 0.0f, v), i) << v;
  EXPECT_EQ(Point_Index(uneven, false, 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN()), 1);
}

}  // namespace
}  // namespace engine::run
