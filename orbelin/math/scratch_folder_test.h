#pragma once
// The one scratch folder of the library's tests and the tools' tests: a
// folder of its own under the system's temporary folder, made with mkdtemp,
// so that two runs of the suite at once (or of one test binary) never write
// each other's files, and removed with what it holds at the end.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace orbelin::math::testing {

class Scratch_Folder {
 public:
  Scratch_Folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data()) != nullptr ? tmpl : std::string();
  }
  ~Scratch_Folder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  const std::string& path() const { return path_; }
  // The path of a file or folder inside it.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace orbelin::math::testing
