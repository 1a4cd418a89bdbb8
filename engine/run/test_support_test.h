#pragma once
// Shared pieces of the run group's tests: a context whose console output is
// captured and whose stop hook throws, a scratch folder, and the reading of
// the "case key rows cols values..." fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run/run_context.h"

namespace engine::run::testing {

struct Captured_Context {
  Run_Context rc;
  std::ostringstream out;
  std::istringstream in;
  Captured_Context() {
    rc.Console_Out = &out;
    rc.Console_In = &in;
    rc.Stop = [](int status) { throw Program_Stop{status}; };
  }
  std::string text() const { return out.str(); }
};

// The whole text of a file (empty when it cannot be read).
inline std::string Read_Text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of its own under the system's temporary folder, removed at the end.
struct Scratch_Folder {
  std::filesystem::path path;
  Scratch_Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvrn_test_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path = made != nullptr ? std::filesystem::path(made) : std::filesystem::path();
  }
  ~Scratch_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string folder() const { return path.string() + "/"; }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path / name) << content;
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path / name); }
  std::string read(const std::string& name) const { return Read_Text(path / name); }
};

// Records "case key rows cols values..." of a fixture.
struct Fixture_Matrix {
  int rows = 0, cols = 0;
  std::vector<double> v;  // by rows
  double operator()(int i, int j) const { return v[static_cast<std::size_t>(i * cols + j)]; }
};
using Fixture = std::map<std::string, std::map<std::string, Fixture_Matrix>>;

inline Fixture read_fixture(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  Fixture f;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string c, k;
    Fixture_Matrix m;
    s >> c >> k >> m.rows >> m.cols;
    m.v.resize(static_cast<std::size_t>(m.rows * m.cols));
    for (double& x : m.v) s >> x;
    f[c][k] = std::move(m);
  }
  return f;
}

}  // namespace engine::run::testing
