#pragma once
// Shared pieces of the profile group's tests: a context with small work
// arrays, a stop hook that throws, and the reading of the numeric fixtures.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/test_support_test.h"
#include "engine/run/run_context.h"
#include "engine/run/test_support_test.h"
#include "engine/run/work_arrays.h"

namespace engine::profile::testing {

// The context of the broadening terms' tests, with a listing.
struct Test_Context : physics::testing::Test_Context {
  using physics::testing::Test_Context::Test_Context;
  // A listing on channel 7 in memory-backed scratch file.
  void open_listing(const std::string& path) {
    rc.Channels[run::Listing_Channel] = std::make_shared<std::fstream>(path, std::ios::in | std::ios::out | std::ios::trunc);
  }
  std::string listing() {
    auto it = rc.Channels.find(run::Listing_Channel);
    if (it == rc.Channels.end() || !it->second) return {};
    std::fstream& s = *it->second;
    s.flush();
    const auto pos = s.tellp();
    s.seekg(0);
    std::stringstream t;
    t << s.rdbuf();
    s.clear();
    s.seekp(pos);
    return t.str();
  }
};

using physics::testing::read_rows;

// The number of a place, for the tests' tables of refined places (a kind
// letter and the place's number).
constexpr int number(model::Phase_Slot s) { return model::Slot_Number(s); }
constexpr int number(model::Pattern_Slot s) { return model::Slot_Number(s); }
using run::testing::Scratch_Folder;

}  // namespace engine::profile::testing
