/*
 * Sets the shared Work_Directory string and formats date stamps for outputs. Write_Date_Time
 * without a reading takes one from Read_Clock and passes it to the overload that does the
 * formatting, so stream and text get the same moment.
 */
#include "orbelin/text/work_directory.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "orbelin/text/string_utilities.h"

namespace orbelin::text {

bool Set_Work_Directory(std::string_view path) {
  constexpr std::size_t room = 512;
  // Trailing blanks go before the cut, so they use up none of the 512 characters.
  Work_Directory = std::string(Trim_Right(path).substr(0, room));
  if (Trim_Right(Work_Directory).empty()) {
    Work_Directory.clear();
    return false;
  }
  char last = Work_Directory.back();
  // A path that fills all 512 characters gets no separator.
  if (last != '/' && last != '\\' && Work_Directory.size() < room)
    Work_Directory += static_cast<char>(std::filesystem::path::preferred_separator);
  std::error_code ec;
  // The path stays stored even when this gives false; with `ec`, a failed query gives false
  // instead of throwing.
  return std::filesystem::exists(Work_Directory, ec);
}

Clock_Reading Read_Clock() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(ms)};
}

void Write_Date_Time(std::ostream* unit, std::string* text, std::size_t text_length) {
  Write_Date_Time(Read_Clock(), unit, text, text_length);
}

void Write_Date_Time(const Clock_Reading& now, std::ostream* unit, std::string* text,
                     std::size_t text_length) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "Date: %02d/%02d/%04d  Time: %02d:%02d:%02d.%03d", now.day,
                now.month, now.year, now.hour, now.minute, now.second, now.millisecond);
  if (unit != nullptr) *unit << " => " << stamp << '\n';
  // Prefix 4 plus stamp 36 makes 40 characters, the default length.
  if (text != nullptr) *text = std::string(Trim_Right(("#   " + std::string(stamp)).substr(0, text_length)));
}

}  // namespace orbelin::text
