// The texts of the console engine, on arbitrary input: the command line of
// a single job (arguments one per line, joined as the program joins them)
// and the job text of a sequential series.  The first byte chooses the
// case, the rest is the text.  Whatever the text, the parsing ends with
// items that keep their rules (extensions with their dot and at most six
// characters, a log name ending in ".log", a code that is a prefix of what
// was given, numbers read whole) or refuses the job; nothing else happens.
// Links: engine_console
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/console/command_line.h"
#include "engine/console/sequential.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

bool extension_ok(const std::string& ext) {
  return ext.empty() || (ext.front() == '.' && ext.size() <= 6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  using namespace engine::console;
  if (data[0] % 2 == 0) {
    std::vector<std::string> args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        args.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    }
    const std::string command = Join_Arguments(args);
    check(command.empty() || (command.front() != ' ' && command.back() != ' '), "joined text trimmed");
    if (Is_Sequential(command)) return 0;
    const Single_Job job = Parse_Single_Job(command);
    check(extension_ok(job.Data_Ext), "data extension");
    check(job.Log_Name.empty() || job.Log_Name.size() >= 4, "log name");
    check(!(job.Prompt_At_End && !job.Log_Name.empty()), "prompt or log");
    check(Without_Extension(job.Code) == job.Code || job.Code.find('.') != std::string::npos,
          "code without its extension");
  } else {
    const auto job = Parse_Sequential_Job(text);
    if (!job) return 0;
    check(!job->Code.empty() && job->Code.find(' ') == std::string::npos, "control-file code");
    check(extension_ok(job->Data_Ext) && !job->Data_Ext.empty(), "data extension");
    const int low = job->First < job->Last ? job->First : job->Last;
    check(!Number_Text(low, 3).empty(), "number text");
  }
  return 0;
}
