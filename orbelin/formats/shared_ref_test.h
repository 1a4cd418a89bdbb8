#pragma once
// The real structure files of ../shared/ref/ (beside the source tree), read in
// place by the tests that use them; those tests skip when the folder is not
// there, as in a user's clone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orbelin::formats::fixtures {

// The folder shared/ref/<sub> of the nearest ancestor of the source tree
// that holds one, or an empty text.
inline std::string Shared_Ref(const std::string& sub) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // QUORVANE_TESTDATA is <source>/orbelin/formats/testdata.
  fs::path dir = fs::weakly_canonical(fs::path(QUORVANE_TESTDATA) / ".." / ".." / "..", ec);
  while (!dir.empty()) {
    const fs::path candidate = dir / "shared" / "ref" / sub;
    if (fs::is_directory(candidate, ec)) return candidate.string();
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return "";
}

}  // namespace orbelin::formats::fixtures

// Skips the test when ../shared/ref/<sub> is absent; `folder` names the path.
#define REQUIRE_SHARED_REF(folder, sub)                                     \
  const std::string folder = ::orbelin::formats::fixtures::Shared_Ref(sub); \
  if (folder.empty()) GTEST_SKIP() << "../shared/ref/" << sub << " is not there"
