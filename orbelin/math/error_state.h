#pragma once
// The error state every library module keeps: a flag and a message of at most
// 150 characters.  A failing routine sets both and returns; the caller tests
// the flag and shows or logs the message; each module has a routine that
// clears its own state.  Library errors are never thrown.
#include <cstddef>
#include <string>
#include <string_view>

namespace orbelin {

struct Error_State {
  static constexpr std::size_t message_length = 150;

  bool flag = false;
  std::string message;  // without trailing blanks; at most 150 characters

  void clear() {
    flag = false;
    message.clear();
  }
  void set(std::string_view text) {
    flag = true;
    message.assign(text.substr(0, message_length));
    while (!message.empty() && message.back() == ' ') message.pop_back();
  }
  explicit operator bool() const { return flag; }
};

}  // namespace orbelin
