/*
 * Runs one parameterized test per reader fixture: it applies the fixture's settings, reads its
 * control file and compares the dumped model with a stored dump.
 */
#include <gtest/gtest.h>

#include "engine/control/fixtures_test.h"

namespace engine::control {
namespace {

using testing::Reader_Context;
using testing::Reader_Fixture;

class Fixtures : public ::testing::TestWithParam<Reader_Fixture> {};

TEST_P(Fixtures, ReadToTheirExpectedModels) {
  const Reader_Fixture& f = GetParam();
  Reader_Context c;
  f.settle(c.rc);
  c.read_file(f.control_file);
  // Read errors stop the test here, since comparing a half-read model would only add noise; the
  // later checks are EXPECTs, so both can report.
  ASSERT_EQ(c.code(), 0) << c.messages();
  ASSERT_FALSE(c.rc.Engine_Error.flag) << c.rc.Engine_Error.message;
  const std::string expected =
      testing::Read_Text(testing::Testdata(c.rc.Code + ".dump"));
  EXPECT_TRUE(testing::Dump_Matches(Dump_Model(c.rc), expected)) << f.control_file;
  // Every line holds the values of its layout.
  EXPECT_EQ(c.out.str().find(" => Warning: file"), std::string::npos) << c.out.str();
}

INSTANTIATE_TEST_SUITE_P(ControlFiles, Fixtures, ::testing::ValuesIn(testing::Reader_Fixtures()),
                         testing::Fixture_Name);

}  // namespace
}  // namespace engine::control
