#pragma once
// The command line of the console engine: the arguments joined into one
// command text, the sequential word, and the items of a single job (the
// control-file code, the data-file name and its extension, and the third
// item: "lprompt" or the stem of a log file).
#include <span>
#include <string>
#include <string_view>

namespace engine::console {

// The arguments joined with one blank between them; an argument that holds
// a blank is enclosed in double quotes, so that it stays one item.
std::string Join_Arguments(std::span<const std::string> args);

// Whether the text is a sequential job: its first word is "seq" or "cyc"
// in any case (a code such as "cycle1" is a single job).
bool Is_Sequential(std::string_view text);

// The text after the sequential word, left-adjusted.
std::string Sequential_Rest(std::string_view text);

// The name without the extension of its file-name part: everything from
// the last "." after the last folder separator is cut, so "../run.v2/abc.pcr"
// gives "../run.v2/abc"; a name whose only dot opens it (".pcr") is kept.
std::string Without_Extension(std::string_view name);

// The extension of the file-name part, dot included ("" when none).
std::string Extension_Of(std::string_view name);

struct Single_Job {
  std::string Code;      // control file Code + ".pcr"
  std::string Data;      // data-file name without its extension; blank: the code's
  std::string Data_Ext;  // with its dot, at most 6 characters; blank: not given
  bool Prompt_At_End = false;
  std::string Log_Name;  // stem + ".log"; blank: messages on standard output
};

// Splits a command text "code [data ["lprompt" | stem]]"; a first or second
// item in double quotes is taken whole, without its quotes.
Single_Job Parse_Single_Job(std::string_view command);

}  // namespace engine::console
