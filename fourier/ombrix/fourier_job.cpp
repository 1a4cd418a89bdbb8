#include "fourier/ombrix/fourier_job.h"

#include <iostream>

#include "orbelin/text/console_messages.h"

namespace fourier::ombrix {

std::ostream& Listing_Or_Screen(Ombrix_Run& run) {
  if (run.listing.is_open()) return run.listing;
  return run.screen ? *run.screen : std::cout;
}

void Fail(Ombrix_Run& run, std::string_view message, bool on_screen) {
  std::ostream& out = on_screen ? (run.screen ? *run.screen : std::cout) : Listing_Or_Screen(run);
  orbelin::text::Console_Error_Message(out, message);
  run.error = true;
}

void Warn(Ombrix_Run& run, std::string_view message) {
  orbelin::text::Console_Info_Message(Listing_Or_Screen(run), message);
}

std::string_view File_Name_Part(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::size_t Extension_Dot(std::string_view path) {
  const std::size_t start = path.size() - File_Name_Part(path).size();
  const std::size_t dot = path.find('.', start);
  return dot;
}

}  // namespace fourier::ombrix
