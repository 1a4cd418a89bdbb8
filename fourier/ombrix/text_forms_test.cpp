// Every text file Ombrix reads (the input file, the reflection file, the
// atom file), in each form users write it (tabs between and after fields, a
// line that starts with a tab, a byte-order mark, Windows line ends): the
// run writes what it writes from the file itself.  A reflection file whose
// lines end with a tab kept every phase as 0 and lost the Pb peak of the
// PbSO4 map.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fourier/ombrix/run_support_test.h"
#include "orbelin/text/text_variants_test.h"

namespace fourier::ombrix {
namespace {

using testing::Read_File;
using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

// The PbSO4 example with its atoms in an atom file of their own.
std::map<std::string, std::string> Pbso4_Files() {
  std::string inp = Read_File(Testdata("pbso4/pbso4.inp")), atoms;
  for (std::size_t at = inp.find("\nAtom "); at != std::string::npos; at = inp.find("\nAtom ")) {
    const std::size_t end = inp.find('\n', at + 1);
    atoms += inp.substr(at + 6, end - at - 5);
    inp.erase(at + 1, end - at);
  }
  inp.replace(inp.find("File  fou"), 0, "File  atom pbso4.atm\n");
  return {{"pbso4.inp", inp}, {"pbso4.fou", Read_File(Testdata("pbso4/pbso4.fou"))}, {"pbso4.atm", atoms}};
}

// The files a run on `files` writes, by name.
std::map<std::string, std::string> Written(const std::map<std::string, std::string>& files, int& status) {
  Scratch_Folder dir;
  for (const auto& [name, text] : files) dir.Write(name, text);
  Test_Run t;
  status = t.Main_In(dir, {"pbso4"});
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    if (!files.contains(e.path().filename().string()))
      out[e.path().filename().string()] = Read_File(e.path().string());
  return out;
}

TEST(OmbrixTextForms, EveryFileTheRunReadsReadsAsItselfInTheFormsUsersWriteIt) {
  const std::map<std::string, std::string> files = Pbso4_Files();
  ASSERT_EQ(std::count(files.at("pbso4.atm").begin(), files.at("pbso4.atm").end(), '\n'), 5);
  int status = -1;
  const std::map<std::string, std::string> reference = Written(files, status);
  ASSERT_EQ(status, 0) << reference.at("pbso4.fout");
  ASSERT_TRUE(reference.contains("pbso4.pks") && reference.contains("pbso4.bin"));
  for (const auto& [name, text] : files) {
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(name + ", " + v.name);
      std::map<std::string, std::string> changed = files;
      changed[name] = v.text;
      const std::map<std::string, std::string> written = Written(changed, status);
      EXPECT_EQ(status, 0);
      for (const auto& [file, content] : reference) {
        const auto it = written.find(file);
        EXPECT_TRUE(it != written.end() && it->second == content) << file << " differs";
      }
    }
  }
}

}  // namespace
}  // namespace fourier::ombrix
