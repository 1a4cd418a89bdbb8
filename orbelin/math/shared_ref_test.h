#pragma once
// The one locator of the shared reference folder for every test: real files
// from public sources and results of independent libraries, kept in
// shared/ref/ beside the checkout and read there in place, never copied into
// the repository.  A user's clone has no such folder: the tests that need it
// skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orbelin::math::testing {

// The folder shared/ref/<sub> of the nearest ancestor of the calling test's
// fixture folder that holds one (a work tree may sit some levels below the
// checkout's parent), or an empty text when there is none.
inline std::string Shared_Ref(const std::string& sub) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (fs::path dir = fs::weakly_canonical(fs::path(QUORVANE_TESTDATA), ec); !dir.empty();
       dir = dir.parent_path()) {
    const fs::path candidate = dir / "shared" / "ref" / sub;
    if (fs::is_directory(candidate, ec)) return candidate.string();
    if (dir == dir.parent_path()) break;
  }
  return "";
}

// The path of the file shared/ref/<relative>, or an empty text when it is
// not there.
inline std::string Shared_Ref_File(const std::string& relative) {
  const std::filesystem::path path(relative);
  const std::string folder = Shared_Ref(path.parent_path().string());
  if (folder.empty()) return "";
  const std::filesystem::path file = std::filesystem::path(folder) / path.filename();
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) ? file.string() : std::string();
}

}  // namespace orbelin::math::testing

// Skips the calling test when shared/ref/<sub> is absent; otherwise `folder`
// names the folder.
#define REQUIRE_SHARED_REF(folder, sub)                                   \
  const std::string folder = ::orbelin::math::testing::Shared_Ref(sub);   \
  if (folder.empty()) GTEST_SKIP() << "shared/ref/" << (sub) << " is not there"
