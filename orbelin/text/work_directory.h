#pragma once
// The library's working folder and the time stamp of its outputs.
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace orbelin::text {

// The state of the working-folder module: one instance for the program, reached
// through the names below; orbelin::Owned_State (math/module_state.h) gives a
// run or a test its own.
struct Work_Directory_Module_State {
  // The working folder, ending with a folder separator after a successful set.
  std::string Work_Directory;
};
inline Work_Directory_Module_State Work_Directory_Module;
inline std::string& Work_Directory = Work_Directory_Module.Work_Directory;

// Keeps the path (cut at 512 characters) as the working folder, with the
// platform's separator appended unless it already ends with "/" or "\";
// true when that folder exists.  A blank path leaves the folder blank and
// gives false.
bool Set_Work_Directory(std::string_view path);

// A moment of the local clock.
struct Clock_Reading {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};
Clock_Reading Read_Clock();

// Writes " => Date: DD/MM/YYYY  Time: hh:mm:ss.sss" as a line to `unit` and
// sets `text` to "#   Date: ..." cut to `text_length` characters, each when
// given; both show the same moment.
void Write_Date_Time(std::ostream* unit = nullptr, std::string* text = nullptr,
                     std::size_t text_length = 40);
void Write_Date_Time(const Clock_Reading& now, std::ostream* unit, std::string* text,
                     std::size_t text_length = 40);

}  // namespace orbelin::text
