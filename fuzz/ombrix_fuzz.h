// Shared body of the Fourier-map program's fuzz targets: a scratch folder,
// the input written there, the folder made the current one while an input
// runs (the inputs name their files relative to it; the fuzzer's own paths
// are relative to the folder it started in), and an Ombrix run reading it
// with its screen kept in memory.  Only the reading steps and the density
// step run: nothing is written outside the scratch folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fourier/ombrix/fourier_job.h"

namespace ombrix_fuzz {

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

inline const std::string& scratch_folder() {
  static const std::string folder = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ombrix_fuzz_XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    check(made != nullptr, "scratch folder");
    return std::string(made) + "/";
  }();
  return folder;
}

inline void write(const std::string& name, const char* data, size_t size) {
  std::ofstream(scratch_folder() + name, std::ios::binary).write(data, static_cast<std::streamsize>(size));
}

// The scratch folder as the current folder for the life of the object.
class In_Scratch {
 public:
  In_Scratch() : back_(std::filesystem::current_path()) { std::filesystem::current_path(scratch_folder()); }
  ~In_Scratch() { std::filesystem::current_path(back_); }
  In_Scratch(const In_Scratch&) = delete;
  In_Scratch& operator=(const In_Scratch&) = delete;

 private:
  std::filesystem::path back_;
};

struct Run {
  fourier::ombrix::Ombrix_Run run;
  std::ostringstream screen;
  std::istringstream keyboard;
  Run() {
    run.screen = &screen;
    run.keyboard = &keyboard;
  }
};

}  // namespace ombrix_fuzz
