#include "engine/console/command_line.h"

#include "orbelin/text/string_utilities.h"

namespace engine::console {

using orbelin::text::Adjust_Left;
using orbelin::text::Lower_Case;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;

std::string Join_Arguments(std::span<const std::string> args) {
  std::string text;
  for (const std::string& a : args) {
    std::string item(Trim_Right(a));
    if (item.find(' ') != std::string::npos) item = '"' + item + '"';
    text = std::string(Trim_Right(text)) + ' ' + item;
    text = Adjust_Left(text);
  }
  return std::string(Trim_Right(text));
}

namespace {

std::string_view first_word(std::string_view text) {
  text = Trim(text);
  return text.substr(0, text.find(' '));
}

// Start of the file-name part: after the last folder separator.
std::size_t name_start(std::string_view name) {
  const std::size_t sep = name.find_last_of("/\\");
  return sep == std::string_view::npos ? 0 : sep + 1;
}

// The position of the extension's dot in the file-name part, or npos.
std::size_t extension_dot(std::string_view name) {
  const std::size_t start = name_start(name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= start) return std::string_view::npos;
  return dot;
}

// Cuts the first item of the text: a quoted item up to its closing quote
// (without the quotes), otherwise the text before the first blank.  The
// text becomes what follows, left-adjusted.
std::string cut_item(std::string& text) {
  std::string item;
  if (!text.empty() && text.front() == '"') {
    const std::size_t close = text.find('"', 1);
    if (close == std::string::npos) {
      item = Adjust_Left(std::string_view(text).substr(1));
      text.clear();
    } else {
      item = Adjust_Left(std::string_view(text).substr(1, close - 1));
      text = Adjust_Left(std::string_view(text).substr(close + 1));
    }
  } else {
    const std::size_t blank = text.find(' ');
    item = text.substr(0, blank);
    text = blank == std::string::npos ? std::string() : Adjust_Left(text.substr(blank + 1));
  }
  item = std::string(Trim_Right(item));
  return item;
}

}  // namespace

bool Is_Sequential(std::string_view text) {
  const std::string word = Lower_Case(first_word(text));
  return word == "seq" || word == "cyc";
}

std::string Sequential_Rest(std::string_view text) {
  text = Trim(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return {};
  return std::string(Trim(text.substr(blank + 1)));
}

std::string Without_Extension(std::string_view name) {
  const std::size_t dot = extension_dot(name);
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string Extension_Of(std::string_view name) {
  const std::size_t dot = extension_dot(name);
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

Single_Job Parse_Single_Job(std::string_view command) {
  Single_Job job;
  std::string text = Adjust_Left(command);
  text = std::string(Trim_Right(text));
  job.Code = Without_Extension(cut_item(text));
  const std::string data = cut_item(text);
  if (data.empty()) {
    job.Data = job.Code;
  } else {
    job.Data = Without_Extension(data);
    job.Data_Ext = Extension_Of(data).substr(0, 6);
  }
  // The third item is everything that is left, taken as it stands.
  std::string third(Trim_Right(text));
  if (third.empty()) return job;
  if (third == "lprompt") {
    job.Prompt_At_End = true;
    return job;
  }
  // A stem that came with a line end loses it.
  while (!third.empty() && (third.back() == '\n' || third.back() == '\r')) {
    third.pop_back();
    third = std::string(Trim_Right(third));
  }
  job.Log_Name = third + ".log";
  return job;
}

}  // namespace engine::console
