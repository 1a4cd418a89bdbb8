/*
 * Looks up a small text file between refinement cycles and turns its first line into an action on
 * the run. Stop_File_Request builds the path from the environment and hands it to the reader, and
 * Check_Stop_Request acts on the answer. Nothing is remembered between calls, so a file that
 * appears, changes or goes is seen at the next poll.
 */
#include "engine/run/stop_request.h"

#include <cstdlib>
#include <fstream>

#include "engine/run/boxes.h"
#include "engine/run/run_context.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::run {

using orbelin::text::Trim_Right;

namespace {
constexpr std::string_view Stop_File = "quorvane.tmp";
constexpr std::size_t Line_Length = 256;
}  // namespace

std::string Stop_File_Name(const Run_Context& rc) {
  const char* env = std::getenv("QUORVANE");
  std::string folder = env != nullptr ? std::string(env) : std::string();
  // Cut before the blanks are removed, so leading blanks count: 10 blanks and a folder of 250
  // characters leave 246 of it.
  if (folder.size() > Line_Length) folder.resize(Line_Length);
  const std::size_t start = folder.find_first_not_of(' ');
  folder = start == std::string::npos ? std::string() : std::string(Trim_Right(folder.substr(start)));
  if (folder.empty()) return std::string(Stop_File);
  return folder + rc.Path_Sep + std::string(Stop_File);
}

Stop_Request Read_Stop_Request(const std::string& path) {
  orbelin::text::Text_Input in(path);
  if (!in) return Stop_Request::None;
  std::string line;
  if (!orbelin::text::Read_Text_Line(in, line)) return Stop_Request::None;
  if (line.size() > Line_Length) line.resize(Line_Length);
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return Stop_Request::None;
  // A view into line, which must stay unchanged until both comparisons are done.
  const std::string_view command = Trim_Right(std::string_view(line).substr(start));
  if (command == "QUORVANE STOP REQUIRED") return Stop_Request::Stop;
  if (command == "QUORVANE FINISH REQUIRED") return Stop_Request::Finish;
  return Stop_Request::None;
}

Stop_Request Stop_File_Request(const Run_Context& rc) {
  return Read_Stop_Request(Stop_File_Name(rc));
}

void Check_Stop_Request(Run_Context& rc, int& cycle) {
  switch (Stop_File_Request(rc)) {
    case Stop_Request::Stop: Stop_Warning_Box(rc, "QUORVANE INTERRUPTED", 1); break;
    // The count reached so far is overwritten: with NCY 20, cycle 3 becomes 21.
    case Stop_Request::Finish: cycle = rc.Model.NCY + 1; break;
    case Stop_Request::None: break;
  }
}

}  // namespace engine::run
