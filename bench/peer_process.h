#pragma once
// A peer of tools/gen/ timed beside our side within each repetition, so
// that both sides of a ratio see the same load of the shared machine.  The
// script is started once (/usr/bin/python3 script --serve args..., numpy's
// BLAS on one thread), sets its work up and answers "ready"; then each
// request line makes it do one repetition of its work and answer with one
// line: the processor seconds that repetition took (or what the script's
// repetition returns).  A benchmark times its side, asks for the peer's
// repetition, and prints the median of the per-repetition ratios.
#include <fcntl.h>
#include <time.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace bench_support {

class Peer_Process {
 public:
  // script: a file name of tools/gen/; args: its arguments after --serve.
  explicit Peer_Process(const std::string& script, const std::vector<std::string>& args = {}) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0) return;
    if (pipe(from_child) != 0) {
      close(to_child[0]);
      close(to_child[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    // The peer's own messages go with ours only when asked for.
    if (std::getenv("QUORVANE_PEER_MESSAGES") == nullptr)
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    std::string python = "/usr/bin/python3";
    std::string path = std::string(QUORVANE_SOURCE_DIR) + "/tools/gen/" + script;
    std::string serve = "--serve";
    std::vector<std::string> words = args;
    std::vector<char*> argv{python.data(), path.data(), serve.data()};
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text{"OPENBLAS_NUM_THREADS=1", "OMP_NUM_THREADS=1",
                                      "MKL_NUM_THREADS=1"};
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "OPENBLAS_NUM_THREADS=", 21) != 0 && std::strncmp(*e, "OMP_NUM_THREADS=", 16) != 0 &&
          std::strncmp(*e, "MKL_NUM_THREADS=", 16) != 0)
        env.push_back(*e);
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    if (spawned != 0) {
      pid_ = 0;
      close(to_child[1]);
      close(from_child[0]);
      return;
    }
    // A peer that dies must not end the benchmark with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    to_ = fdopen(to_child[1], "w");
    from_ = fdopen(from_child[0], "r");
    ready_ = to_ != nullptr && from_ != nullptr && Line() == "ready";
  }
  Peer_Process(const Peer_Process&) = delete;
  Peer_Process& operator=(const Peer_Process&) = delete;
  ~Peer_Process() {
    if (to_ != nullptr) std::fclose(to_);  // end of requests: the peer ends
    if (from_ != nullptr) std::fclose(from_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  // True when the peer is set up (its modules found, its work made).
  bool ok() const { return ready_; }

  // One repetition: the peer's answer line, empty when the peer is gone.
  std::string Ask(const std::string& request = "run") {
    if (!ready_) return {};
    if (std::fprintf(to_, "%s\n", request.c_str()) < 0 || std::fflush(to_) != 0) {
      ready_ = false;
      return {};
    }
    std::string line = Line();
    if (line.empty()) ready_ = false;
    return line;
  }
  // One repetition: the peer's seconds, or a negative value when it is gone.
  double Seconds(const std::string& request = "run") {
    const std::string line = Ask(request);
    return line.empty() ? -1.0 : std::atof(line.c_str());
  }

 private:
  std::string Line() {
    std::string line;
    for (int c; (c = std::fgetc(from_)) != EOF && c != '\n';) line += static_cast<char>(c);
    return line;
  }
  pid_t pid_ = 0;
  std::FILE* to_ = nullptr;
  std::FILE* from_ = nullptr;
  bool ready_ = false;
};

// The processor seconds of the calling thread (the peers answer processor
// seconds of their own).
inline double Thread_Seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The median of the values (0 for none).
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 != 0 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

}  // namespace bench_support
