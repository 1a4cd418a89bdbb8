#pragma once
// What the reader's tests share: a context with captured console output and
// a throwing stop hook, the reading of a fixture, and the comparison of a
// model dump with an expected one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/control/model.h"
#include "engine/control/read_pcr.h"
#include "engine/run/run_files.h"
#include "orbelin/text/free_format.h"

namespace engine::control::testing {

using namespace engine::run;
using namespace engine::model;

inline std::string Testdata(const std::string& name) { return std::string(QUORVANE_TESTDATA) + "/" + name; }

inline std::string Read_Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Reader_Context {
  Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  explicit Reader_Context(const std::string& folder = std::string(QUORVANE_TESTDATA) + "/") {
    unsetenv("QUORVANE");
    rc.Work_Folder = folder;
    rc.Console_Out = &out;
    rc.Console_In = &in;
    rc.Stop = [](int status) { throw Program_Stop{status}; };
  }
  void read_file(const std::string& fixture) { Read_PCR_Text(rc, Read_Text(Testdata(fixture))); }
  int code() const { return orbelin::text::FreeFormat_Error.error_code; }
  std::string messages() const {
    const auto& st = orbelin::text::FreeFormat_Error;
    std::string s;
    for (int i = 0; i < st.report_count; ++i) s += st.report[static_cast<std::size_t>(i)] + "\n";
    return s;
  }
};

// "name = value" lines, '#' lines and blank lines ignored.
inline std::map<std::string, std::string> Parse_Dump(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    fields[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return fields;
}

inline bool Same_Value(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* ea = nullptr;
  char* eb = nullptr;
  const double x = std::strtod(a.c_str(), &ea);
  const double y = std::strtod(b.c_str(), &eb);
  if (ea == a.c_str() || eb == b.c_str() || *ea != '\0' || *eb != '\0') return false;
  return std::fabs(x - y) <= 1.0e-5 * std::max({1.0, std::fabs(x), std::fabs(y)});
}

// A number of magnitude below 1e-12 that is not 0.
inline bool Rounding_Residue(const std::string& a) {
  char* end = nullptr;
  const double x = std::strtod(a.c_str(), &end);
  return end != a.c_str() && *end == '\0' && x != 0.0 && std::fabs(x) < 1.0e-12;
}

// Compares the dump with the expected one and lists every difference.
inline ::testing::AssertionResult Dump_Matches(const std::string& dump, const std::string& expected) {
  const auto got = Parse_Dump(dump);
  const auto want = Parse_Dump(expected);
  std::string report;
  for (const auto& [key, value] : want) {
    auto it = got.find(key);
    if (it == got.end())
      report += "  missing: " + key + " = " + value + "\n";
    else if (!Same_Value(it->second, value))
      report += "  differs: " + key + " = " + it->second + " (expected " + value + ")\n";
  }
  // A rounding residue of a metric coefficient that the cell's relations
  // make 0 is the reset's 0.
  for (const auto& [key, value] : got)
    if (!want.count(key) && !Rounding_Residue(value)) report += "  extra:   " + key + " = " + value + "\n";
  if (report.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\n" << report;
}

// The control files of the reader's fixtures, with the data file that the
// command line gives for the compact layout.
struct Reader_Fixture {
  const char* control_file;
  const char* data_file;
  const char* data_ext;
  std::string code() const {
    const std::string n = control_file;
    return n.substr(0, n.rfind('.'));
  }
  // The context as the shell leaves it for this file.
  void settle(Run_Context& rc) const {
    rc.Code = code();
    if (data_file != nullptr) {
      rc.Data_File[0] = data_file;
      rc.Data_Ext[0] = data_ext;
    }
  }
};

inline std::vector<Reader_Fixture> Reader_Fixtures() {
  return {{"cw_xray_compact.pcr", "pbso4", ".dat"}, {"cw_neutron_multi.pcr", nullptr, nullptr},
          {"tof_chebychev.pcr", nullptr, nullptr},  {"multi_phase.pcr", nullptr, nullptr},
          {"magnetic_multi.pcr", nullptr, nullptr}, {"rigid_body.pcr", nullptr, nullptr},
          {"modes.pcr", nullptr, nullptr},          {"form_factors.pcr", nullptr, nullptr},
          {"laue.pcr", nullptr, nullptr},           {"sa_spr.pcr", "sa_data", ".dat"},
          {"monte_carlo.pcr", nullptr, nullptr},    {"sx_calc.pcr", nullptr, nullptr}};
}

inline void PrintTo(const Reader_Fixture& f, std::ostream* os) { *os << f.control_file; }

inline std::string Fixture_Name(const ::testing::TestParamInfo<Reader_Fixture>& info) {
  return info.param.code();
}

}  // namespace engine::control::testing
