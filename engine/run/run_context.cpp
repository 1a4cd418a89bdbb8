/*
 * Carries the lifetime of a job's context and its open files: building the context of the next
 * job, ending the process, and looking up, closing and reporting on channels. Both ways of closing
 * written output, by channel number or by stream, go through one checked close. A loss found there
 * is passed to Report_Write_Failure, which sets Job_Status and writes the message to the message
 * channel, the console or both.
 */
#include "engine/run/run_context.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "orbelin/text/string_utilities.h"

namespace engine::run {

// The text is cut to 512 characters before its trailing blanks are trimmed, so a cut that ends in
// blanks leaves none in the message. The flag is raised even for an empty text.
void Engine_Error_State::set(std::string_view text) {
  flag = true;
  std::string_view t = orbelin::text::Trim_Right(text.substr(0, std::min(text.size(), message_length)));
  message.assign(t);
}

namespace {

// std::exit does not destroy objects on the callers' stacks, so a context held there would never
// flush its streams; they are flushed here first.
[[noreturn]] void exit_program(Run_Context* rc, int status) {
  if (rc != nullptr) {
    for (auto& [number, stream] : rc->Channels)
      if (stream) stream->flush();
  }
  std::cout.flush();
  std::exit(status);
}

}  // namespace

Run_Context::Run_Context() = default;

// Hands out 0, 1, 2 and so on; the atomic counter keeps two state types first used on different
// threads from getting the same slot.
std::size_t Run_Context::Next_State_Slot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

Run_Context Next_Job_Context(const Run_Context& previous) {
  Run_Context next;
  next.Message_Channel = previous.Message_Channel;
  next.Sequential_Command = previous.Sequential_Command;
  // The shell settles the data file of pattern 1; the others come from the
  // next control file.
  next.Data_File[0] = previous.Data_File[0];
  next.Data_Ext[0] = previous.Data_Ext[0];
  next.OS_Kind = previous.OS_Kind;
  next.OS_Name = previous.OS_Name;
  next.Path_Sep = previous.Path_Sep;
  next.Suite_Folder = previous.Suite_Folder;
  next.Work_Folder = previous.Work_Folder;
  next.Code = previous.Code;
  next.Sequential_Mode = previous.Sequential_Mode;
  next.Multi_Pattern = previous.Multi_Pattern;
  next.Processed_Count = previous.Processed_Count;
  next.Sequential_Save_Calc = previous.Sequential_Save_Calc;
  next.Sequential_Last_Run = previous.Sequential_Last_Run;
  next.Console_Out = previous.Console_Out;
  next.Console_In = previous.Console_In;
  // The stream is shared, not reopened: both contexts hold the same pointer, so destroying the
  // previous one leaves the channel open.
  if (previous.Message_Channel != Console_Channel) {
    auto it = previous.Channels.find(previous.Message_Channel);
    if (it != previous.Channels.end()) next.Channels[it->first] = it->second;
  }
  next.Stop = previous.Stop;
  next.Services = previous.Services;
  return next;
}

// A status of 0 becomes 1, so a stop never looks like success. A hook may leave by throwing, as
// with Program_Stop.
void Stop_Program(Run_Context& rc, int status) {
  if (status == 0) status = 1;
  if (rc.Stop) rc.Stop(status);
  // A hook that returns does not keep the program going.
  exit_program(&rc, status);
}

// With the folder "/work", "a.out" gives "/work/a.out", while "/tmp/a.out" and "C:a.out" come back
// unchanged.
std::string Run_Path(const Run_Context& rc, std::string_view name) {
  std::string_view folder = orbelin::text::Trim_Right(rc.Work_Folder);
  if (folder.empty() || name.empty() || name.front() == '/' || name.front() == '\\' ||
      (name.size() > 1 && name[1] == ':'))
    return std::string(name);
  std::string path(folder);
  if (path.back() != '/' && path.back() != '\\') path.push_back(rc.Path_Sep);
  path.append(name);
  return path;
}

std::fstream* Channel_Stream(Run_Context& rc, int channel) {
  auto it = rc.Channels.find(channel);
  if (it == rc.Channels.end() || !it->second || !it->second->is_open()) return nullptr;
  return it->second.get();
}

namespace {

// Closes a stream the run wrote: a stream already in error lost some output
// (its pending bytes are written again by the close, which gives the
// system's reason); a close that fails lost the last ones.
template <class Stream>
bool close_checked(Run_Context& rc, Stream& s, std::string_view name) {
  // Read before clear(), which erases the error state; errno is zeroed so that an older error is
  // not reported as this one's reason.
  const bool lost = s.bad();
  s.clear();
  errno = 0;
  s.close();
  const int error = errno;
  if (!lost && !s.fail()) return true;
  Report_Write_Failure(rc, name, error);
  return false;
}

}  // namespace

void Close_Channel(Run_Context& rc, int channel) {
  auto it = rc.Channels.find(channel);
  if (it == rc.Channels.end()) return;
  auto written = rc.Written_Channels.find(channel);
  if (it->second && it->second->is_open()) {
    if (written != rc.Written_Channels.end())
      close_checked(rc, *it->second, written->second);
    else
      it->second->close();
  }
  // Erased only after the close, because the name passed to close_checked is a view of this entry.
  if (written != rc.Written_Channels.end()) rc.Written_Channels.erase(written);
  rc.Channels.erase(it);
}

void Close_All_Channels(Run_Context& rc) {
  // The numbers are collected first because Close_Channel erases from the map being walked.
  std::vector<int> open;
  for (const auto& [number, stream] : rc.Channels)
    if (number != rc.Message_Channel) open.push_back(number);
  for (int number : open) Close_Channel(rc, number);
}

void Report_Write_Failure(Run_Context& rc, std::string_view name, int error) {
  Report_Write_Failure(rc, name, error != 0 ? std::strerror(error) : "some output was not written");
}

void Report_Write_Failure(Run_Context& rc, std::string_view name, std::string_view reason) {
  std::string line = " => Error writing file: ";
  line.append(name);
  line += ": ";
  line.append(reason);
  rc.Job_Status = 1;
  std::ostream* message = &Console_Output(rc);
  if (rc.Message_Channel != Console_Channel) {
    auto it = rc.Channels.find(rc.Message_Channel);
    if (it != rc.Channels.end() && it->second && it->second->is_open()) message = it->second.get();
  }
  *message << line << '\n';
  message->flush();
  // Comparing the stream addresses keeps the line from appearing twice on the console.
  if (message != &Console_Output(rc)) Console_Output(rc) << line << '\n' << std::flush;
}

bool Close_Written_File(Run_Context& rc, std::ofstream& out, std::string_view name) {
  return close_checked(rc, out, name);
}

bool Close_Written_File(Run_Context& rc, std::fstream& out, std::string_view name) {
  return close_checked(rc, out, name);
}

std::ostream& Console_Output(Run_Context& rc) {
  return rc.Console_Out != nullptr ? *rc.Console_Out : std::cout;
}

std::istream& Console_Input(Run_Context& rc) {
  return rc.Console_In != nullptr ? *rc.Console_In : std::cin;
}

}  // namespace engine::run
