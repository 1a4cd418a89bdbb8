#pragma once
// Compressed numor files: the Unix "compress" format (LZW, the ".Z" files of
// the instrument archives), expanded in the process by libarchive, and a
// private folder for the expanded copies that the numor readers open.
#include <string>

namespace tools::praxet {

// The expanded content of the compressed file; false with `error` set when
// the file cannot be opened or is not a valid compressed stream.
bool Expand_Compressed_File(const std::string& path, std::string& content, std::string& error);

// A folder of its own under the system's temporary folder, made on first
// use and removed with everything in it when the object goes.
class Private_Folder {
 public:
  Private_Folder() = default;
  ~Private_Folder();
  Private_Folder(const Private_Folder&) = delete;
  Private_Folder& operator=(const Private_Folder&) = delete;
  // The folder's path with a final separator; empty when it cannot be made.
  const std::string& path();

 private:
  std::string path_;
};

}  // namespace tools::praxet
