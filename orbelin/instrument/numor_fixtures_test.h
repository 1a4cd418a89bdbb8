#pragma once
// Test helpers: the synthetic numors of testdata/numors (written by
// tools/gen/numor_fixtures.py) with their expected records, the merged
// patterns computed with SciPy, and scratch folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/instrument/numor_records.h"

namespace orbelin::instrument::testing {

inline std::string numor_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/numors/" + name;
}
inline std::string calibration_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/calibration/" + name;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The expected record: key -> text (after the tab), numbers split on demand.
struct Expected {
  std::map<std::string, std::string> items;
  bool has(const std::string& key) const { return items.count(key) != 0; }
  const std::string& text(const std::string& key) const { return items.at(key); }
  std::vector<double> numbers(const std::string& key) const {
    std::istringstream in(items.at(key));
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
  }
  double number(const std::string& key) const { return numbers(key).at(0); }
};

inline Expected load_expected(const std::string& name) {
  Expected e;
  std::istringstream in(read_file(numor_path(name + ".expected")));
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    e.items[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return e;
}

// An array written as rows, cols, then the values column by column.
inline void expect_array(const Column_Array<float>& a, const std::vector<double>& e,
                         const std::string& what) {
  ASSERT_GE(e.size(), 2u) << what;
  ASSERT_EQ(a.rows(), static_cast<int>(e[0])) << what;
  ASSERT_EQ(a.cols(), static_cast<int>(e[1])) << what;
  for (std::size_t k = 0; k < a.size(); ++k)
    ASSERT_FLOAT_EQ(a.values()[k], static_cast<float>(e[k + 2])) << what << " element " << k;
}

// A folder of its own under the system temporary folder, removed at the end.
class Scratch_Folder {
 public:
  Scratch_Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "instrument-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~Scratch_Folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace orbelin::instrument::testing
