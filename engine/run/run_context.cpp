#include "engine/run/run_context.h"

#include <cstdlib>
#include <iostream>

#include "orbelin/text/string_utilities.h"

namespace engine::run {

void Engine_Error_State::set(std::string_view text) {
  flag = true;
  std::string_view t = orbelin::text::Trim_Right(text.substr(0, std::min(text.size(), message_length)));
  message.assign(t);
}

namespace {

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
  next.Console_Out = previous.Console_Out;
  next.Console_In = previous.Console_In;
  if (previous.Message_Channel != 6) {
    auto it = previous.Channels.find(previous.Message_Channel);
    if (it != previous.Channels.end()) next.Channels[it->first] = it->second;
  }
  next.Stop = previous.Stop;
  next.Services = previous.Services;
  return next;
}

void Stop_Program(Run_Context& rc, int status) {
  if (status == 0) status = 1;
  if (rc.Stop) rc.Stop(status);
  // A hook that returns does not keep the program going.
  exit_program(&rc, status);
}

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

void Close_Channel(Run_Context& rc, int channel) {
  auto it = rc.Channels.find(channel);
  if (it == rc.Channels.end()) return;
  if (it->second && it->second->is_open()) it->second->close();
  rc.Channels.erase(it);
}

std::ostream& Console_Output(Run_Context& rc) {
  return rc.Console_Out != nullptr ? *rc.Console_Out : std::cout;
}

std::istream& Console_Input(Run_Context& rc) {
  return rc.Console_In != nullptr ? *rc.Console_In : std::cin;
}

}  // namespace engine::run
