/*
 * Keeps a most-recent-first list of five names in the configuration and carries it between runs in
 * a text file with one name per line. Reader and writer build the file's path with the same
 * helper, so they agree on the place.
 */
#include "plotter/last_files.h"

#include <fstream>
#include <string>
#include <utility>

#include "guikit/program_shell.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace plotter {

namespace {

using orbelin::text::Trim_Right;

std::string list_path(const Plotter_State& st) {
  return std::string(Trim_Right(st.config.start_dir)) + st.config.dir_sep +
         std::string(Trim_Right(st.config.recent_list_file));
}

}  // namespace

void Add_To_Last_Files(Plotter_State& st, std::string_view name) {
  auto& list = st.config.last_files;
  const std::string n(Trim_Right(name.substr(0, 200)));
  int match = -1;
  for (int k = 0; k < 5; ++k)
    if (Trim_Right(list[static_cast<std::size_t>(k)]) == n) match = k;
  if (match == 0) return;
  // With A, B, C listed and C added, the swap gives C, B, A: the order of the others is not kept.
  if (match > 0) {
    std::swap(list[static_cast<std::size_t>(match)], list[0]);
    list[0] = n;
    return;
  }
  // Copies from the bottom up, so an entry is read before it is overwritten; the other direction
  // would spread entry 0 over the whole list.
  for (int k = 4; k > 0; --k) list[static_cast<std::size_t>(k)] = list[static_cast<std::size_t>(k - 1)];
  list[0] = n;
}

void Read_Last_Files(Plotter_State& st) {
  orbelin::text::Text_Input in(list_path(st));
  // Without a file the list stays as it was, and a file with too few lines leaves the remaining
  // entries unchanged.
  if (!in.is_open()) return;
  std::string line;
  for (auto& entry : st.config.last_files) {
    if (!orbelin::text::Read_Text_Line(in, line)) break;
    entry = std::string(Trim_Right(line.substr(0, 200)));
  }
}

void Write_Last_Files(const Plotter_State& st) {
  std::string text;
  for (const auto& entry : st.config.last_files) text += std::string(Trim_Right(entry)) + '\n';
  guikit::Write_Settings_File(list_path(st), text);
}

}  // namespace plotter
