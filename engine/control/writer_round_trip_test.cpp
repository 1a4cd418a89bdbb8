#include <gtest/gtest.h>

#include "engine/control/writer_test.h"

namespace engine::control {
namespace {

using testing::Reader_Context;
using testing::Reader_Fixture;

class Written_Fixtures : public ::testing::TestWithParam<Reader_Fixture> {};

// M1 = read(F), T1 = write(M1), M2 = read(T1), T2 = write(M2): T2 is T1 and
// M2 is M1 but for the normalisations of the writing.
TEST_P(Written_Fixtures, ReadBackToTheSameModel) {
  const Reader_Fixture& f = GetParam();
  Reader_Context first;
  f.settle(first.rc);
  first.read_file(f.control_file);
  ASSERT_EQ(first.code(), 0) << first.messages();
  const testing::Round_Trip r =
      testing::Run_Round_Trip(first, [&](Reader_Context& c) { f.settle(c.rc); });
  ASSERT_EQ(r.read2, 0) << r.messages2 << "\n" << r.t1;
  EXPECT_EQ(r.t2, r.t1);
  EXPECT_TRUE(r.differences.empty()) << r.differences << "explained:\n" << r.explained << r.t1;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(ControlFiles, Written_Fixtures,
                         ::testing::ValuesIn(testing::Reader_Fixtures()), testing::Fixture_Name);

}  // namespace
}  // namespace engine::control
