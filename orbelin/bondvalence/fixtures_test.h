#pragma once
// Helpers of the bond-valence tests: the structures of testdata/ (QRL files
// written by tools/gen/bondvalence_fixtures.py) made into bond-valence lists,
// the records of the fixture tables, a scratch folder for written files and
// the comparison with golden files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/bondvalence/bv_species.h"
#include "orbelin/bondvalence/bv_table.h"
#include "orbelin/crystal/atoms.h"
#include "orbelin/crystal/cell.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/math/scratch_folder_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/symmetry/space_group.h"

namespace orbelin::bondvalence::testing {

inline std::string Testdata(const std::string& name) {
  return std::string(QUORVANE_TESTDATA) + "/" + name;
}

struct Structure {
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
};

// A structure file read through the library's reader (QRL unless told).
inline Structure Read_Structure(const std::string& path, const char* format = "QRL") {
  Structure s;
  formats::Read_Structure_File(path, s.cell, s.spg, s.atoms, format);
  EXPECT_FALSE(formats::Format_Error.flag) << path << ": " << formats::Format_Error.message;
  return s;
}

// The bond-valence list of the atoms with its species (general multiplicity
// of the group) and Table_d0.
inline BV_Atoms_List BV_List(const Structure& s, float tol = 20.0f) {
  BV_Atoms_List list;
  Allocate_BV_Atoms_List(s.atoms.Count, list);
  for (int k = 0; k < s.atoms.Count; ++k) list.atom[std::size_t(k)] = s.atoms.Atoms[std::size_t(k)];
  Init_Err_BVS();
  Species_on_List(list, s.spg.Multiplicity, tol);
  EXPECT_FALSE(BVS_Error.flag) << BVS_Error.message;
  Set_Table_d0(list);
  EXPECT_FALSE(BVS_Error.flag) << BVS_Error.message;
  return list;
}

// The records of a fixture table whose first two words are `kind` and
// `key`, as their remaining words.
inline std::vector<std::vector<std::string>> Records(const std::string& file,
                                                     const std::string& kind,
                                                     const std::string& key) {
  std::ifstream in(Testdata(file));
  EXPECT_TRUE(in.good()) << "missing fixture " << file;
  std::vector<std::vector<std::string>> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string k, name, w;
    if (!(words >> k >> name) || k != kind || name != key) continue;
    std::vector<std::string> rest;
    while (words >> w) rest.push_back(w);
    out.push_back(rest);
  }
  return out;
}

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The path of a real CIF of ../shared/ref/cif (read in place), or an empty
// text when the folder is not there (a user's clone); the tests that use it
// skip then.
inline std::string Shared_Cif(const std::string& name) {
  const std::string folder = math::testing::Shared_Ref("cif");
  return folder.empty() ? folder : folder + "/" + name;
}

// The text equals the golden file testdata/<name>, byte for byte; otherwise
// the text is left in the temporary folder as <name>.<process>.actual.
inline void Expect_Golden(const std::string& name, const std::string& text) {
  const std::string golden = Read_File(Testdata(name));
  const std::filesystem::path actual =
      std::filesystem::temp_directory_path() / (name + "." + std::to_string(::getpid()) + ".actual");
  if (golden != text) std::ofstream(actual, std::ios::binary) << text;
  EXPECT_TRUE(golden == text) << "differs from testdata/" << name << "; see " << actual;
}

}  // namespace orbelin::bondvalence::testing
