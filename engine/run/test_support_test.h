#pragma once
// Shared pieces of the run group's tests: a context whose console output is
// captured and whose stop hook throws, and a scratch folder.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  std::string read(const std::string& name) const {
    std::ifstream in(path / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace engine::run::testing
