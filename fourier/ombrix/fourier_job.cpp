/*
 * Gathers what the steps of a run share: where messages go, how an error is recorded, how result
 * files are held, and how a path is taken apart. An error sets the run's flag, which nothing here
 * clears.
 */
#include "fourier/ombrix/fourier_job.h"

#include <iostream>

#include "orbelin/text/console_messages.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::ombrix {

std::ostream& Listing_Or_Screen(Ombrix_Run& run) {
  if (run.listing.is_open()) return run.listing;
  return run.screen ? *run.screen : std::cout;
}

void Fail(Ombrix_Run& run, std::string_view message, bool on_screen) {
  std::string text(orbelin::text::Trim_Right(message));
  if (!run.where.empty()) text += " (" + run.where + ")";
  std::ostream& screen = run.screen ? *run.screen : std::cout;
  // The listing gets a second copy of the error only while it is open; the screen gets the line
  // either way.
  if (!on_screen && run.listing.is_open()) orbelin::text::Console_Error_Message(run.listing, text);
  orbelin::text::Console_Error_Message(screen, text);
  run.error = true;
}

orbelin::text::Replacing_File* Result_File(Ombrix_Run& run, const std::string& path,
                                           std::string_view what) {
  auto file = std::make_unique<orbelin::text::Replacing_File>(path);
  if (!file->is_open()) {
    Fail(run, "Opening the " + std::string(what) + ": " + path + ": " + file->reason());
    return nullptr;
  }
  run.results.push_back(std::move(file));
  // The list holds pointers, so the address handed out stays valid when later result files make
  // the list grow. The run keeps ownership.
  return run.results.back().get();
}

void Warn(Ombrix_Run& run, std::string_view message) {
  orbelin::text::Console_Info_Message(Listing_Or_Screen(run), message);
}

std::string_view File_Name_Part(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::size_t Extension_Dot(std::string_view path) {
  // Starting at the file name keeps dots of folders out: for "../a/map.v2.bin" the search starts
  // at 5 and finds 8.
  const std::size_t start = path.size() - File_Name_Part(path).size();
  const std::size_t dot = path.find('.', start);
  return dot;
}

}  // namespace fourier::ombrix
