/*
 * Writes a text file one line at a time behind a single flag: the constructor sets it once the
 * file is open, and line() and close() clear it at the first failure, so one failure is reported
 * once and nothing is written after it.
 */
#include "orbelin/formats/template_file.h"

#include "orbelin/formats/format_error.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::formats {

Template_File::Template_File(std::string_view file_name) : path_(text::Trim_Right(file_name)) {
  if (text::Adjust_Left(path_).empty()) {
    Format_Error.set(" => No file name was given for the template");
    return;
  }
  out_.open(path_, std::ios::out | std::ios::trunc);
  if (!out_) {
    Format_Error.set(" => The file " + path_ + " cannot be opened for writing");
    return;
  }
  ok_ = true;
}

void Template_File::line(std::string_view text) {
  if (!ok_) return;
  if (text.empty())
    out_ << ' ';
  else
    out_ << text;
  out_ << '\n';
  if (!out_) {
    ok_ = false;
    Format_Error.set(" => Writing the file " + path_ + " failed");
  }
}

void Template_File::close() {
  if (!out_.is_open()) return;
  // Buffered text may fail to reach the disk only at this flush, after each line() seemed to
  // succeed.
  out_.flush();
  const bool failed = !out_;
  out_.close();
  if ((failed || !out_) && ok_) {
    ok_ = false;
    Format_Error.set(" => Writing the file " + path_ + " failed");
  }
}

std::string Padded(std::string_view text, std::size_t width) {
  std::string s(text);
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

}  // namespace orbelin::formats
