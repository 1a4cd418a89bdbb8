/*
 * Captures the console messages in string streams put in place of the screen, the keyboard and the
 * program's end. These replacements are global pointers and a hook, so each test resets them
 * before its local streams go away.
 */
#include "orbelin/messages/console_messages.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/messages/message_windows.h"

namespace orbelin::messages::console {
namespace {

TEST(ConsoleMessages, LinesOnTheOutputOrTheScreen) {
  std::ostringstream screen, listing;
  Screen = &screen;
  Error_Message_Box("Cell Parameters in Input File   ", &listing);
  Error_Message_Box("Bad grid", &listing, "Read_Grid");
  Info_Message_Box("You have more than 100000 reflections", &listing);
  // With no stream given this line lands on the screen, not in the listing.
  Error_Message_Box("Wrong arguments in command line");
  Screen = nullptr;
  EXPECT_EQ(listing.str(),
            " => Message Error: Cell Parameters in Input File\n"
            " => Error in Subroutine: Read_Grid\n"
            " => Message Error: Bad grid\n"
            " => You have more than 100000 reflections\n");
  EXPECT_EQ(screen.str(), " => Message Error: Wrong arguments in command line\n");
}

TEST(ConsoleMessages, StopWaitsForALineThenEndsTheProgram) {
  std::ostringstream screen, listing;
  // One empty line is enough for the wait to return at once.
  std::istringstream keyboard("\n");
  Screen = &screen;
  Keyboard = &keyboard;
  bool stopped = false;
  // This hook returns, so std::exit is not reached and the test can go on to its checks.
  Program_Stop_Hook = [&] { stopped = true; };
  Error_Message_Box("Allocating memory", &listing, std::nullopt, true);
  Program_Stop_Hook = nullptr;
  Screen = nullptr;
  Keyboard = nullptr;
  EXPECT_TRUE(stopped);
  EXPECT_EQ(listing.str(), " => Message Error: Allocating memory\n => Fatal error: the program stops here.\n");
  EXPECT_EQ(screen.str(), " => Press <enter> to finish ");
}

}  // namespace
}  // namespace orbelin::messages::console
