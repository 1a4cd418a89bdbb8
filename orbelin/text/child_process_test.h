#pragma once
// Runs a piece of a test in a child process with limits that the test
// process itself must not take on: a file-size limit that stands for a full
// disk (a write beyond it fails with EFBIG, the signal it raises is
// ignored) and, for the superuser, another user.  The child sends back the
// exit status and the console text of the body.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace orbelin::text::testing {

struct Child_Outcome {
  int status = -1;  // -1: the child did not report (it crashed or was killed)
  std::string console;
};

// `body` in a child process whose files cannot grow beyond `limit` bytes
// and, with `as_other`, that runs as the user "nobody" when this one is the
// superuser.
inline Child_Outcome Run_In_Child(const std::function<Child_Outcome()>& body,
                                  rlim_t limit = RLIM_INFINITY, bool as_other = false) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    if (as_other && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    const rlimit r{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &r);
    const Child_Outcome o = body();
    const std::string text = std::to_string(o.status) + "\n" + o.console;
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(pipe_fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  Child_Outcome o;
  if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || text.empty()) return o;
  const std::size_t eol = text.find('\n');
  o.status = std::stoi(text.substr(0, eol));
  o.console = text.substr(eol + 1);
  return o;
}

// A console program's entry (args, console input, console output) run in a
// child process as above, with `typed` as what the console reads.
template <class Main>
Child_Outcome Run_Program_In_Child(Main main, const std::vector<std::string>& args, rlim_t limit,
                                   const std::string& typed = "\n") {
  return Run_In_Child(
      [&] {
        std::istringstream in(typed);
        std::ostringstream out;
        const int status = main(args, in, out);
        return Child_Outcome{status, out.str()};
      },
      limit);
}

}  // namespace orbelin::text::testing
