/*
 * Turns text files of expected values into GoogleTest checks of a numor record. load_expected
 * reads "<name>.expected" into pairs of key and text, common_checks ties each key it knows to a
 * comparison with one field, and expect_items walks the pairs and runs the check of each key. The
 * expected file therefore decides what is compared: a field whose key it lacks is not looked at.
 * The folder of the data comes from the macro QUORVANE_TESTDATA, which the build must define.
 */
#pragma once
// Test helpers: the synthetic numors of testdata/numors (written by
// tools/gen/numor_fixtures.py) with their expected records, the merged
// patterns computed with SciPy, and the scratch folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/instrument/numor_records.h"
#include "orbelin/math/scratch_folder_test.h"

namespace orbelin::instrument::testing {

inline std::string numor_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/numors/" + name;
}
inline std::string calibration_path(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/calibration/" + name;
}

// Binary mode keeps the line ends as stored, so a report can be compared byte for byte. A file
// that cannot be opened reads as empty text.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the content of an existing file. The folder must exist already, since a stream creates
// none.
inline void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The expected record: key -> text (after the tab), numbers split on demand.
struct Expected {
  std::map<std::string, std::string> items;
  bool has(const std::string& key) const { return items.count(key) != 0; }
  // An absent key throws std::out_of_range here instead of comparing with a blank.
  const std::string& text(const std::string& key) const { return items.at(key); }
  // Reads up to the first word that is not a number: "3 4.5 x 6" gives 3 and 4.5.
  std::vector<double> numbers(const std::string& key) const {
    std::istringstream in(items.at(key));
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
  }
  // Throws when the text holds no number; numbers after the first are ignored.
  double number(const std::string& key) const { return numbers(key).at(0); }
};

inline Expected load_expected(const std::string& name) {
  Expected e;
  std::istringstream in(read_file(numor_path(name + ".expected")));
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    // Only the first tab splits the line, so the text may hold tabs itself. A repeated key keeps
    // its last text.
    e.items[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return e;
}

// An array written as rows, cols, then the values column by column.
inline void expect_array(const Column_Array<float>& a, const std::vector<double>& e,
                         const std::string& what) {
  // A failed ASSERT returns from this function only, so the caller goes on. For a 2 x 3 array e
  // holds 8 numbers, and the last element, k = 5, is compared with e[7].
  ASSERT_GE(e.size(), 2u) << what;
  ASSERT_EQ(a.rows(), static_cast<int>(e[0])) << what;
  ASSERT_EQ(a.cols(), static_cast<int>(e[1])) << what;
  for (std::size_t k = 0; k < a.size(); ++k)
    ASSERT_FLOAT_EQ(a.values()[k], static_cast<float>(e[k + 2])) << what << " element " << k;
}

// Checks of the fields both numor records have, by expected key.
using Field_Checks = std::map<std::string, std::function<void(const std::string&)>>;

// The lambdas keep references to r and e, so both must outlive the returned map. Integers and
// texts must match exactly, floats within the four units in the last place that EXPECT_FLOAT_EQ
// allows.
template <class Record>
Field_Checks common_checks(const Record& r, const Expected& e) {
  return {
      {"numor", [&](const std::string& k) { EXPECT_EQ(r.numor, e.number(k)); }},
      {"principal_angle", [&](const std::string& k) { EXPECT_EQ(r.principal_angle, e.number(k)); }},
      {"calc_angle_type", [&](const std::string& k) { EXPECT_EQ(r.calc_angle_type, e.number(k)); }},
      {"instrument", [&](const std::string& k) { EXPECT_EQ(r.instrument, e.text(k)); }},
      {"header", [&](const std::string& k) { EXPECT_EQ(r.header, e.text(k)); }},
      {"title", [&](const std::string& k) { EXPECT_EQ(r.title, e.text(k)); }},
      {"scan_type", [&](const std::string& k) { EXPECT_EQ(r.scan_type, e.text(k)); }},
      {"n_pixels", [&](const std::string& k) { EXPECT_EQ(r.n_pixels, e.number(k)); }},
      {"n_frames", [&](const std::string& k) { EXPECT_EQ(r.n_frames, e.number(k)); }},
      {"n_angles", [&](const std::string& k) { EXPECT_EQ(r.n_angles, e.number(k)); }},
      {"wavelength", [&](const std::string& k) { EXPECT_FLOAT_EQ(r.wavelength, e.number(k)); }},
      {"temp_setpoint",
       [&](const std::string& k) { EXPECT_FLOAT_EQ(r.temp_setpoint, e.number(k)); }},
      {"temp_regulation",
       [&](const std::string& k) { EXPECT_FLOAT_EQ(r.temp_regulation, e.number(k)); }},
      {"temp_sample", [&](const std::string& k) { EXPECT_FLOAT_EQ(r.temp_sample, e.number(k)); }},
      {"voltmeter", [&](const std::string& k) { EXPECT_FLOAT_EQ(r.voltmeter, e.number(k)); }},
      {"magnetic_field",
       [&](const std::string& k) { EXPECT_FLOAT_EQ(r.magnetic_field, e.number(k)); }},
      {"scan",
       [&](const std::string& k) {
         const auto v = e.numbers(k);
         for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(r.scan[i], v[i]) << "scan " << i;
       }},
      {"int_params",
       [&](const std::string& k) {
         const auto v = e.numbers(k);
         for (int i = 0; i < 11; ++i) EXPECT_EQ(r.int_params[i], v[i]) << "int_params " << i;
       }},
      {"frame_values",
       [&](const std::string& k) { expect_array(r.frame_values, e.numbers(k), k); }},
      {"counts", [&](const std::string& k) { expect_array(r.counts, e.numbers(k), k); }},
  };
}

// Every expected value against the record, through the checks.
inline void expect_items(const Expected& e, const Field_Checks& check, const std::string& name) {
  for (const auto& [key, value] : e.items) {
    SCOPED_TRACE(name + ": " + key);
    // A key without a check fails the test and ends the loop, so a new or misspelt key in an
    // expected file is noticed.
    ASSERT_TRUE(check.count(key)) << "no check for " << key;
    check.at(key)(key);
  }
}

// The scratch folder of the library's tests.
using orbelin::math::testing::Scratch_Folder;

}  // namespace orbelin::instrument::testing
