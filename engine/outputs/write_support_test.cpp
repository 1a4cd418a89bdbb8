#include "engine/outputs/write_support.h"

#include <gtest/gtest.h>

#include <limits>

#include "orbelin/text/edit_descriptors.h"

namespace engine::outputs {
namespace {

// The appended fields are the texts of Write_F and Write_I: rounding,
// asterisks, dropped leading zeros and special values included.
TEST(WriteSupport, AppendedFieldsAreTheEditDescriptorTexts) {
  const double values[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.25, 0.125, 2.5, 19.98800048828125,
                           123.45678, -123.45678, 999.99995, 1000.0, 1e7, -1e7, 0.00004999,
                           -0.00004, 57.29578 * 3.14159265, 1e45, -1e300, 3.5, 0.375, -0.0625,
                           1.1f, 394.3f, -0.00005f, 9.99995e8f, 123456789.0, 0.1, 2.675,
                           std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  const int fields[][2] = {{8, 4}, {18, 4}, {6, 4}, {5, 4}, {10, 0}, {2, 0}, {14, 6}, {12, 22},
                           {8, 2}, {8, 1}, {16, 9}, {20, 12}};
  for (double v : values)
    for (const auto& f : fields) {
      std::string line = "x";
      Append_F(line, v, f[0], f[1]);
      EXPECT_EQ(line, "x" + orbelin::text::Write_F(v, f[0], f[1])) << v << " F" << f[0] << "." << f[1];
    }
  const long long ints[] = {0, 7, -7, 123456, -99999, std::numeric_limits<long long>::min()};
  for (long long v : ints)
    for (int w : {1, 3, 6, 25}) {
      std::string line;
      Append_I(line, v, w);
      EXPECT_EQ(line, orbelin::text::Write_I(v, w)) << v << " I" << w;
    }
}

}  // namespace
}  // namespace engine::outputs
