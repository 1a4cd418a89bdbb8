#pragma once
// Scratch folders and whole Ombrix runs for the tests: the input file and
// its data written into a fresh folder, the program run on it with a fixed
// clock and processor time, and the files it leaves read back.
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fourier/ombrix/command_line.h"
#include "fourier/ombrix/input_file.h"
#include "fourier/ombrix/run_sequence.h"

namespace fourier::ombrix::testing {

namespace fs = std::filesystem;

class Scratch_Folder {
 public:
  Scratch_Folder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("ombrix_test_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;

  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    std::ifstream in(path_ / name);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
  bool Has(const std::string& name) const { return fs::exists(path_ / name); }
  // A copy of a fixture (a path below testdata/) under its own file name.
  void Copy(const std::string& fixture) const {
    const fs::path from = fs::path(QUORVANE_TESTDATA) / fixture;
    fs::copy_file(from, path_ / from.filename(), fs::copy_options::overwrite_existing);
  }

 private:
  fs::path path_;
};

// The current folder for the life of the object; the Fourier input file
// names its data relative to it, as a user's does (and within the 80 columns
// of its lines).
class In_Folder {
 public:
  explicit In_Folder(const fs::path& p) : back_(fs::current_path()) { fs::current_path(p); }
  ~In_Folder() { fs::current_path(back_); }
  In_Folder(const In_Folder&) = delete;
  In_Folder& operator=(const In_Folder&) = delete;

 private:
  fs::path back_;
};

inline std::string Testdata(const std::string& name) { return std::string(QUORVANE_TESTDATA) + "/" + name; }

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A run whose clock reads 05/03/2024 14:07:09 and whose processor time
// advances by a quarter of a second per reading; what goes to the screen is
// kept.
struct Test_Run {
  Ombrix_Run run;
  std::ostringstream screen;
  std::istringstream keyboard;
  double cpu = 1.0;

  explicit Test_Run(const std::string& typed = {}) : keyboard(typed) {
    run.screen = &screen;
    run.keyboard = &keyboard;
    run.clock = [] { return orbelin::text::Clock_Reading{2024, 3, 5, 14, 7, 9, 0}; };
    run.processor_time = [this] {
      const double t = cpu;
      cpu += 0.25;
      return t;
    };
  }
  int Main(const std::vector<std::string>& args) { return Ombrix_Main(run, args); }
  // The program run in the folder.
  int Main_In(const Scratch_Folder& dir, const std::vector<std::string>& args) {
    In_Folder here(dir.path());
    return Ombrix_Main(run, args);
  }
};

// The steps up to the reading of the input file, run on `text` written as
// dir/job.inp; the listing stays open for the next steps.
inline std::unique_ptr<Test_Run> Read_Input_File(const Scratch_Folder& dir, const std::string& text,
                                                 const std::string& name = "job.inp") {
  auto t = std::make_unique<Test_Run>();
  dir.Write(name, text);
  In_Folder here(dir.path());
  Init_Fourier_Job(t->run);
  const std::vector<std::string> args{name};
  Get_Command_Line(t->run, args);
  Open_Run_Files(t->run);
  if (!t->run.error) Read_Input_Control_File(t->run);
  return t;
}

// The lines the run wrote to its listing after the banner (the listing is
// closed).
inline std::vector<std::string> Listing_Lines_After_Banner(Test_Run& t, const Scratch_Folder& dir) {
  t.run.listing.close();
  std::vector<std::string> lines;
  std::ifstream in(dir / t.run.job.output_file);
  std::string line;
  for (int n = 0; std::getline(in, line); ++n)
    if (n >= 6) lines.push_back(line);
  return lines;
}

}  // namespace fourier::ombrix::testing
