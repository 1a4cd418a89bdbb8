#pragma once
// A run of the set-up on a control file read into a fresh context: the
// listing and summary in a scratch folder with the pattern's data file, the
// console captured and the stop hook throwing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/control/read_pcr.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "engine/setup/setup.h"
#include "orbelin/text/free_format.h"

namespace engine::setup::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string fixture(const std::string& name) {
  return read_file(std::string(QUORVANE_TESTDATA) + "/" + name);
}

// The pattern of the fixtures' control files in the free format (Ins 0):
// from 10 to 150 degrees in steps of 0.02, one peak on a flat background.
inline void write_pattern(const run::testing::Scratch_Folder& dir) {
  std::string dat = "  10.0000  0.0200 150.0000\n";
  char value[32];
  for (int i = 0; i < 7001; ++i) {
    const double x = 10.0 + 0.02 * i;
    std::snprintf(value, sizeof value, " %.4f", 100.0 + 50.0 * std::exp(-(x - 30.0) * (x - 30.0)));
    dat += value;
    if (i % 10 == 9) dat += "\n";
  }
  dir.write("pbso4.dat", dat + "\n");
}

// Every text found in order in the listing.
inline void expect_in_order(const std::string& text, std::initializer_list<std::string> parts) {
  std::size_t at = 0;
  for (const std::string& p : parts) {
    const auto f = text.find(p, at);
    ASSERT_NE(f, std::string::npos) << "missing after offset " << at << ": \"" << p << "\"";
    at = f + p.size();
  }
}

struct Setup_Run {
  run::testing::Scratch_Folder dir;
  run::Run_Context rc;
  std::ostringstream out;
  std::istringstream in;

  explicit Setup_Run(const std::string& pcr, const std::string& code = "run") {
    rc.Console_Out = &out;
    rc.Console_In = &in;
    rc.Stop = [](int status) { throw run::Program_Stop{status}; };
    rc.Work_Folder = dir.folder();
    rc.Code = code;
    dir.write("quorvane.dim",
              "MaxPOINT= 20000 !\nMaxREFLX= 2000 !\nMaxPARAM= 60 !\nMaxOVERL= 400 !\n");
    rc.Data_File[0] = "pbso4";
    write_pattern(dir);
    control::Read_PCR_Text(rc, pcr);
    const auto& e = orbelin::text::FreeFormat_Error;
    EXPECT_EQ(e.error_code, 0) << (e.report_count > 0 ? e.report[0] : std::string());
    refine::Set_Phase_Symmetry_Constraints(rc);
    run::Open_Run_File(rc, 2, 0, 0);
    EXPECT_FALSE(rc.Engine_Error.flag) << rc.Engine_Error.message;
  }
  ~Setup_Run() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  void setup() { Setup_Run_Conditions(rc); }
  // The set-up expected to stop: the console text.
  std::string stops() {
    EXPECT_THROW(Setup_Run_Conditions(rc), run::Program_Stop);
    return out.str();
  }
  std::string file(const std::string& ext) {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->flush();
    return dir.read(rc.Code + ext);
  }
};

}  // namespace engine::setup::testing
