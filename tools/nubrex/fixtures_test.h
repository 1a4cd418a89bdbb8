#pragma once
// Test helpers of the reduction program: a scratch folder that is the
// current folder while a test runs, the fixtures of testdata/, runs of the
// whole program on a control file, and the records of the cctbx peer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/nubrex/control_file.h"
#include "tools/nubrex/run_record.h"

namespace tools::nubrex::testing {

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

// A folder of its own, the current folder from construction to the end.
class Scratch_Folder {
 public:
  Scratch_Folder() : previous_(std::filesystem::current_path()) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "nubrex-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    std::filesystem::current_path(path_);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::string path_;
};

// One run of the program with the control file code.red of the text; the
// console is captured and the final wait gets an empty line.
struct Program_Run {
  Nubrex_Run r;
  std::ostringstream out;
  std::istringstream in;
  int status = -1;
  explicit Program_Run(const std::string& answers = "\n") : in(answers) {
    r.out = &out;
    r.in = &in;
  }
  int run(const std::string& code) {
    status = Nubrex_Main(r, {code});
    return status;
  }
  int run_interactive() {
    status = Nubrex_Main(r, {});
    return status;
  }
  std::string console() const { return out.str(); }
};

// A control file: title, input file, output code, then keyword lines.
inline std::string control_text(const std::string& input, const std::string& code,
                                const std::string& keywords) {
  return "TITLE test reduction\nINPFIL" + input + "\nOUTFIL" + code + "\n" + keywords;
}

// The cctbx record of a merge case (testdata/merge/<case>.expected).
struct Peer_Group {
  Vec3I hkl{};
  double mean = 0;
  int count = 0;
  int multiplicity = 0;
};
struct Peer_Case {
  std::map<std::string, std::string> items;
  std::vector<Vec3I> absent;
  std::vector<Peer_Group> groups;
};

inline Peer_Case load_peer_case(const std::string& path) {
  Peer_Case c;
  for (const std::string& line : lines_of(read_file(path))) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string key = line.substr(0, tab);
    const std::string rest = line.substr(tab + 1);
    std::istringstream in(rest);
    if (key == "absent_hkl") {
      Vec3I h{};
      in >> h[0] >> h[1] >> h[2];
      c.absent.push_back(h);
    } else if (key == "group") {
      Peer_Group g;
      in >> g.hkl[0] >> g.hkl[1] >> g.hkl[2] >> g.mean >> g.count >> g.multiplicity;
      c.groups.push_back(g);
    } else {
      c.items[key] = rest;
    }
  }
  return c;
}

}  // namespace tools::nubrex::testing
