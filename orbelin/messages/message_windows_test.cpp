/*
 * Checks the message boxes and the text window through guikit's scripted backend, which records
 * each call as an operation with its numbers and texts. The fixture installs that backend and a
 * stop hook that throws, and puts both back after the test. A test then reads the calls from the
 * script and the copied lines from a string stream. Info_Window is state shared between tests, so
 * setup closes it before clearing the recorded calls. The default stop ends the process and is
 * therefore checked in a separate test without the fixture.
 */
#include "orbelin/messages/message_windows.h"

#include <gtest/gtest.h>

#include <sstream>

#include "guikit/scripted_backend.h"

namespace orbelin::messages {
namespace {

// Thrown by the stop hook, so that a stop unwinds into the test, where EXPECT_THROW can catch it,
// and the process goes on.
struct Stopped {};

class MessageWindows : public testing::Test {
 protected:
  void SetUp() override {
    script = &guikit::Use_Scripted_Backend();
    Program_Stop_Hook = [] { throw Stopped{}; };
    // Closed before the clear: a window left open by an earlier test would otherwise leave its
    // close call among the calls counted here.
    Close_Info_Window();
    script->calls.clear();
  }
  void TearDown() override {
    Program_Stop_Hook = nullptr;
    guikit::Use_Console_Backend();
  }
  guikit::Script* script = nullptr;
};

TEST_F(MessageWindows, BoxesPassButtonsIconsAndTitles) {
  Info_Message_Box("All done   ");
  Warning_Message_Box("Careful");
  Error_Message_Box("Broken", nullptr, std::nullopt, true);  // no unit: no stop
  // A title of 100 characters is expected back cut to 80.
  Question_Box("Go on?", std::string(100, 't'));
  Question_Box_Stop("Really?");
  // An assertion that returns on failure, because the loop below indexes the first five calls.
  ASSERT_EQ(script->calls.size(), 5u);
  const struct {
    std::vector<int> numbers;
    std::string message, title;
  } expected[] = {
      {{0, 4, 1}, "All done", "Information Message"},
      {{0, 3, 1}, "Careful", "Warning Message"},
      {{0, 3, 1}, "Broken", "Error Message"},
      {{3, 2, 1}, "Go on?", std::string(80, 't')},
      {{3, 1, 1}, "Really?", ""},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(script->calls[i].operation, "message_box");
    EXPECT_EQ(script->calls[i].numbers, expected[i].numbers) << i;
    EXPECT_EQ(script->calls[i].texts[0], expected[i].message) << i;
    EXPECT_EQ(script->calls[i].texts[1], expected[i].title) << i;
  }
}

TEST_F(MessageWindows, QuestionAnswerIsAskedOfTheKit) {
  script->buttons = {guikit::Button_No};
  Question_Box("Overwrite?", "File");
  EXPECT_EQ(guikit::Last_Button(), 2);
}

TEST_F(MessageWindows, CopiesToTheUnit) {
  std::ostringstream info, warning, error;
  Info_Message_Box("Read 12 lines  ", &info);
  EXPECT_EQ(info.str(), " \n Read 12 lines\n \n");
  Warning_Message_Box("Odd cell", &warning);
  EXPECT_EQ(warning.str(), "****\n**** WARNING: Odd cell\n****\n");
  // An empty message still gets its frame of stars, and a unit without the stop flag returns
  // normally.
  Error_Message_Box("", &error, "Read_Cell", false);
  EXPECT_EQ(error.str(), "****\n**** ERROR: \n****\n \n**** Subroutine: Read_Cell\n");
}

TEST_F(MessageWindows, ErrorBoxWithStopEndsThroughTheHook) {
  std::ostringstream out;
  EXPECT_THROW(Error_Message_Box("Fatal", &out, std::nullopt, true), Stopped);
  EXPECT_EQ(out.str(), "****\n**** ERROR: Fatal\n****\n \n**** The Program Will Stop Here.\n");
  // The box was shown before the lines were written.
  ASSERT_EQ(script->calls.size(), 1u);
}

TEST(MessageWindowsStop, DefaultStopEndsTheProgramNormally) {
  guikit::Use_Scripted_Backend();
  // The statement runs in a child process, so its exit does not end the test program.
  EXPECT_EXIT(
      {
        std::ostringstream out;
        Error_Message_Box("Fatal", &out, std::nullopt, true);
      },
      testing::ExitedWithCode(0), "");
  guikit::Use_Console_Backend();
}

TEST_F(MessageWindows, InfoWindowOpensOnceAndCollectsLines) {
  // An odd height shows the rounding: half of 901 is 450.5, expected as 451.
  script->screen_height = 901;
  Info_Window_Line("first  ");
  Info_Window_Line("second");
  EXPECT_TRUE(Info_Window.open);
  int handle = Info_Window.handle;
  EXPECT_EQ(script->editor_text[handle], "first\r\nsecond\r\n");
  int opened = 0;
  for (const auto& c : script->calls) {
    if (c.operation == "open_child_window") {
      ++opened;
      EXPECT_EQ(c.texts[0], "Info Window");
      EXPECT_EQ(c.numbers[0], 451);  // half the screen, rounded
    }
    if (c.operation == "attach_text_editor") {
      EXPECT_EQ(c.numbers, (std::vector<int>{handle, 4, 8388652}));
    }
  }
  EXPECT_EQ(opened, 1);
  Close_Info_Window();
  EXPECT_FALSE(Info_Window.open);
  EXPECT_EQ(Info_Window.handle, -1);
  EXPECT_EQ(script->calls.back().operation, "close_child_window");
  // Closing a closed window must reach the kit with no further call, so the count is compared
  // before and after.
  std::size_t calls = script->calls.size();
  Close_Info_Window();
  EXPECT_EQ(script->calls.size(), calls);
  EXPECT_EQ(Info_Window.handle, -1);
}

TEST_F(MessageWindows, InfoWindowOptionChoosesTheEditorOptions) {
  Info_Window_Line("x", 1);
  EXPECT_EQ(script->calls.back().operation, "append_editor_text");
  // Stays false when no editor is attached, so a missing call fails the check as well as wrong
  // options do.
  bool attached = false;
  for (const auto& c : script->calls)
    if (c.operation == "attach_text_editor") attached = c.numbers[2] == 8388644;
  EXPECT_TRUE(attached);
  // Closed so that the next line opens a new window with its own option.
  Close_Info_Window();
  script->calls.clear();
  Info_Window_Line("y", 5);  // no editor: the line goes nowhere
  for (const auto& c : script->calls) EXPECT_NE(c.operation, "attach_text_editor");
  EXPECT_EQ(script->editor_text[Info_Window.handle], "");
}

}  // namespace
}  // namespace orbelin::messages
