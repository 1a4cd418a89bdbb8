#include <gtest/gtest.h>

#include "engine/control/writer_test.h"

namespace engine::control {
namespace {

using testing::Reader_Context;

struct Fixture {
  const char* control_file;
  const char* data_file;  // the command line's data file, for the compact layout
  const char* data_ext;
};

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.control_file; }

class Written_Fixtures : public ::testing::TestWithParam<Fixture> {};

// M1 = read(F), T1 = write(M1), M2 = read(T1), T2 = write(M2): T2 is T1 and
// M2 is M1 but for the normalisations of the writing.
TEST_P(Written_Fixtures, ReadBackToTheSameModel) {
  const Fixture& f = GetParam();
  auto setup = [&](Reader_Context& c) {
    c.rc.Code = std::string(f.control_file).substr(0, std::string(f.control_file).rfind('.'));
    if (f.data_file != nullptr) {
      c.rc.Data_File[0] = f.data_file;
      c.rc.Data_Ext[0] = f.data_ext;
    }
  };
  Reader_Context first;
  setup(first);
  first.read_file(f.control_file);
  ASSERT_EQ(first.code(), 0) << first.messages();
  const testing::Round_Trip r = testing::Run_Round_Trip(first, setup);
  ASSERT_EQ(r.read2, 0) << r.messages2 << "\n" << r.t1;
  EXPECT_EQ(r.t2, r.t1);
  EXPECT_TRUE(r.differences.empty()) << r.differences << "explained:\n" << r.explained << r.t1;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(
    ControlFiles, Written_Fixtures,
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
