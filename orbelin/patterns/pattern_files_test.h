#pragma once
// Test support of the pattern group: sources made from text, the fixtures
// of testdata/, the real files of the shared reference folder (read in
// place, never copied) and the expected values generated from independent
// readers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "orbelin/patterns/line_source.h"
#include "orbelin/patterns/pattern.h"

namespace orbelin::patterns::testing {

inline Line_Source source_of(const std::string& text, const std::string& name = "test.dat") {
  return Line_Source(text, name);
}

inline std::string fixture_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/" + name;
}

inline Line_Source fixture(const std::string& name) {
  Line_Source s;
  EXPECT_TRUE(s.load(fixture_path(name))) << "missing fixture " << name;
  return s;
}

// The folder of real pattern files from public sources, found as
// shared/ref/patterns beside the repository (or beside a folder above it,
// for a work tree inside the checkout's parent); empty when absent.
inline std::filesystem::path reference_folder() {
  namespace fs = std::filesystem;
  fs::path root = fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path();
  for (fs::path p = root.parent_path(); !p.empty(); p = p.parent_path()) {
    const fs::path candidate = p / "shared" / "ref" / "patterns";
    std::error_code ec;
    if (fs::is_directory(candidate, ec)) return candidate;
    if (p == p.parent_path()) break;
  }
  return {};
}

// The path of a reference file; the calling test skips when it is absent.
#define PATTERN_REFERENCE(var, name)                                              \
  const std::filesystem::path var##_folder = ::orbelin::patterns::testing::reference_folder(); \
  if (var##_folder.empty() || !std::filesystem::exists(var##_folder / (name)))   \
    GTEST_SKIP() << "reference file " << (name) << " not available";             \
  const std::string var = (var##_folder / (name)).string()

// Rows of numbers of a generated expected-value table; '#' lines skipped.
inline std::vector<std::vector<double>> read_table(const std::string& name) {
  std::ifstream in(fixture_path(name));
  EXPECT_TRUE(in.good()) << "missing table " << name;
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<double> row;
    double v;
    while (fields >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

// A scratch file name in the temporary folder, one per process and name.
inline std::string scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("quorvane_patterns_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

}  // namespace orbelin::patterns::testing
