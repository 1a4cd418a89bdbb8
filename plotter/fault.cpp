/*
 * Shows a fault's text in the error box, then throws it.
 */
#include "plotter/fault.h"

#include "orbelin/messages/message_windows.h"

namespace plotter {

void Fault(std::string_view text) {
  orbelin::messages::Error_Message_Box(text);
  throw Plotter_Stop(std::string(text));
}

}  // namespace plotter
