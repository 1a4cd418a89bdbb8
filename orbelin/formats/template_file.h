#pragma once
// The output file of the module's templates: opened by the writer itself
// (created, or an existing file truncated), written line by line and closed
// when the object goes out of scope.  Failures are reported in Format_Error
// with the path: a blank name, a file that cannot be opened, a write that
// fails.
#include <fstream>
#include <string>
#include <string_view>

namespace orbelin::formats {

class Template_File {
 public:
  explicit Template_File(std::string_view file_name);
  Template_File(const Template_File&) = delete;
  Template_File& operator=(const Template_File&) = delete;

  // False once opening or writing failed (Format_Error then says why).
  bool ok() const { return ok_; }
  // Writes one line (a record); an empty text is written as one blank.
  void line(std::string_view text);
  // Flushes and closes; a failure is reported.  Also run by the destructor.
  void close();
  ~Template_File() { close(); }

 private:
  std::string path_;
  std::ofstream out_;
  bool ok_ = false;
};

// "text" padded with blanks to `width` characters.
std::string Padded(std::string_view text, std::size_t width);

}  // namespace orbelin::formats
