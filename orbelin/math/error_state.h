#pragma once
// The error state every library module keeps: a flag and a message of at most
// 150 characters.  A failing public routine sets both and returns; the caller
// tests the flag and shows or logs the message; each module has a routine
// that clears its own state.  The routines a module uses inside the library
// return a Status instead and leave every error state alone: only the public
// routine that called them sets its module's state.  Library errors are
// never thrown.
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

// The outcome of an internal step: ok, or failed with a message.
class [[nodiscard]] Status {
 public:
  Status() = default;  // ok
  static Status Failure(std::string_view message) {
    Status s;
    s.failed_ = true;
    s.message_ = message;
    return s;
  }
  // The state of a module as a status (ok when its flag is down).
  static Status Of(const Error_State& state) {
    return state.flag ? Failure(state.message) : Status();
  }
  bool ok() const { return !failed_; }
  bool failed() const { return failed_; }
  const std::string& message() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

// The state a public routine leaves: cleared when the status is ok, set from
// its message otherwise.
inline void Set_From(Error_State& state, const Status& status) {
  if (status.ok())
    state.clear();
  else
    state.set(status.message());
}

}  // namespace orbelin
