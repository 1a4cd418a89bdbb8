#include <gtest/gtest.h>

#include "engine/control/fixtures_test.h"

namespace engine::control {
namespace {

using testing::Reader_Context;

struct Fixture {
  const char* control_file;
  const char* data_file;  // the command line's data file, for the compact layout
  const char* data_ext;
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.control_file; }

class Fixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(Fixtures, ReadToTheirExpectedModels) {
  const Fixture& f = GetParam();
  Reader_Context c;
  c.rc.Code = std::string(f.control_file).substr(0, std::string(f.control_file).rfind('.'));
  if (f.data_file != nullptr) {
    c.rc.Data_File[0] = f.data_file;
    c.rc.Data_Ext[0] = f.data_ext;
  }
  c.read_file(f.control_file);
  ASSERT_EQ(c.code(), 0) << c.messages();
  ASSERT_FALSE(c.rc.Engine_Error.flag) << c.rc.Engine_Error.message;
  EXPECT_EQ(c.symmetry_calls, 1);
  const std::string expected =
      testing::Read_Text(testing::Testdata(c.rc.Code + ".dump"));
  EXPECT_TRUE(testing::Dump_Matches(Dump_Model(c.rc), expected)) << f.control_file;
}

INSTANTIATE_TEST_SUITE_P(
    ControlFiles, Fixtures,
    ::testing::Values(Fixture{"cw_xray_compact.pcr", "pbso4", ".dat"},
                      Fixture{"cw_neutron_multi.pcr", nullptr, nullptr},
                      Fixture{"tof_chebychev.pcr", nullptr, nullptr},
                      Fixture{"multi_phase.pcr", nullptr, nullptr},
                      Fixture{"magnetic_multi.pcr", nullptr, nullptr},
                      Fixture{"rigid_body.pcr", nullptr, nullptr},
                      Fixture{"modes.pcr", nullptr, nullptr},
                      Fixture{"form_factors.pcr", nullptr, nullptr},
                      Fixture{"laue.pcr", nullptr, nullptr},
                      Fixture{"sa_spr.pcr", "sa_data", ".dat"},
                      Fixture{"monte_carlo.pcr", nullptr, nullptr},
                      Fixture{"sx_calc.pcr", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<Fixture>& info) {
      std::string n = info.param.control_file;
      return n.substr(0, n.rfind('.'));
    });

}  // namespace
}  // namespace engine::control
