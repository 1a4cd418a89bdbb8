#include "guikit/guikit.h"

#include <gtest/gtest.h>

#include "guikit/scripted_backend.h"

namespace guikit {
namespace {

TEST(ScriptedBackend, AnswersFromQueueThenDefault) {
  Script& s = Use_Scripted_Backend();
  s.buttons = {Button_No};
  Message_Box(Buttons_Yes_No, Icon_Question, Button_Yes, "Go on?", "Title");
  EXPECT_EQ(Last_Button(), Button_No);
  Message_Box(Buttons_Yes_No, Icon_Question, Button_Yes, "Again?", "");
  EXPECT_EQ(Last_Button(), Button_Yes);
  ASSERT_EQ(s.calls.size(), 2u);
  EXPECT_EQ(s.calls[0].operation, "message_box");
  EXPECT_EQ(s.calls[0].numbers, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(s.calls[0].texts, (std::vector<std::string>{"Go on?", "Title"}));
}

TEST(ScriptedBackend, EditorTextOnlyInWindowsWithAnEditor) {
  Script& s = Use_Scripted_Backend();
  int with = Open_Child_Window("A", 100);
  int without = Open_Child_Window("B", 100);
  Attach_Text_Editor(with, 4, 8);
  Append_Editor_Text(with, "one\r\n");
  Append_Editor_Text(without, "lost\r\n");
  Append_Editor_Text(with, "two\r\n");
  EXPECT_EQ(s.editor_text[with], "one\r\ntwo\r\n");
  EXPECT_EQ(s.editor_text[without], "");
  Close_Child_Window(with);
  Append_Editor_Text(with, "after close\r\n");
  EXPECT_EQ(s.editor_text[with], "one\r\ntwo\r\n");
}

TEST(ConsoleBackend, AnswersTheDefaultButton) {
  Use_Console_Backend();
  testing::internal::CaptureStderr();
  Message_Box(Buttons_Yes_No, Icon_Stop, Button_No, "Stop now?", "Question");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Last_Button(), Button_No);
  EXPECT_NE(err.find("Stop now?"), std::string::npos);
  EXPECT_NE(err.find("Question"), std::string::npos);
}

}  // namespace
}  // namespace guikit
