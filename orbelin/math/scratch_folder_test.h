#pragma once
// The one scratch folder of the library's tests and the tools' tests: a
// folder of its own under the system's temporary folder, made with mkdtemp,
// so that two runs of the suite at once (or of one test binary) never write
// each other's files, and removed with what it holds at the end.  A test of
// a routine that writes in the current folder runs in one (In_Scratch_Folder).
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

// A scratch folder that is the current folder while the object lives.
class In_Scratch_Folder : public Scratch_Folder {
 public:
  In_Scratch_Folder() : back_(std::filesystem::current_path()) { std::filesystem::current_path(path()); }
  ~In_Scratch_Folder() {
    std::error_code ec;
    std::filesystem::current_path(back_, ec);
  }

 private:
  std::filesystem::path back_;
};

}  // namespace orbelin::math::testing
