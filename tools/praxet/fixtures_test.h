#pragma once
// Test helpers of the retrieval program: scratch folders, the fixtures of
// testdata/ and runs of the whole program with a captured console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/instrument/numor_records.h"
#include "tools/praxet/command.h"

namespace tools::praxet::testing {

inline std::string testdata(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/" + name;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

// A folder of its own under the system temporary folder, removed at the end.
class Scratch_Folder {
 public:
  Scratch_Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "praxet-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~Scratch_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  // The path with a final separator.
  std::string path() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // The names of the files in the folder.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.insert(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

// A copy of testdata/<sub> in a scratch folder.
inline void copy_testdata(const std::string& sub, const Scratch_Folder& to) {
  for (const auto& e : std::filesystem::directory_iterator(testdata(sub)))
    std::filesystem::copy_file(e.path(), to / e.path().filename().string());
}

// One run of the program: outputs in `work`, console captured, the final
// wait answered by `answers`.
struct Program_Run {
  Praxet_Run run;
  std::ostringstream out;
  std::istringstream in;
  int status = -1;
  explicit Program_Run(const Scratch_Folder& work, const std::string& answers = "\n") : in(answers) {
    run.out = &out;
    run.in = &in;
    run.work_folder = work.path();
  }
  int main(const std::vector<std::string>& args) {
    status = Praxet_Main(run, args);
    return status;
  }
  // The command split into words as a shell would (double quotes kept
  // together and removed).
  int command(const std::string& text) {
    std::vector<std::string> args;
    std::string word;
    bool quoted = false, any = false;
    for (char c : text) {
      if (c == '"') {
        quoted = !quoted;
        any = true;
      } else if (c == ' ' && !quoted) {
        if (any) args.push_back(word);
        word.clear();
        any = false;
      } else {
        word += c;
        any = true;
      }
    }
    if (any) args.push_back(word);
    return main(args);
  }
  std::string console() const { return out.str(); }
};

// Numor m: frames f with the bank at base + 0.3 f, the monitor
// 1000 + 10 f + 7 m and the count of raw cell k
// ((37 k + 11 f + 5 m) mod 97) + (k / 128) mod 7.
inline orbelin::instrument::Powder_Numor_Type detector_numor(int m, float base, int nf) {
  orbelin::instrument::Powder_Numor_Type r;
  r.numor = 5000 + m;
  r.title = "Nx03 test numor";
  r.temp_setpoint = 300.0f;
  r.temp_sample = 299.5f;
  r.wavelength = 2.52f;
  r.n_frames = nf;
  r.n_pixels = 16384;
  r.frame_values.resize(4, nf);
  r.counts.resize(16384, nf);
  for (int f = 0; f < nf; ++f) {
    r.frame_values(0, f) = 60.0f;
    r.frame_values(1, f) = static_cast<float>(1000 + 10 * f + 7 * m);
    r.frame_values(3, f) = base + 0.3f * static_cast<float>(f);
    for (int k = 0; k < 16384; ++k)
      r.counts(k, f) = static_cast<float>((37 * k + 11 * f + 5 * m) % 97 + (k / 128) % 7);
  }
  return r;
}

}  // namespace tools::praxet::testing
