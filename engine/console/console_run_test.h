#pragma once
// The console program run in this process on its arguments in a folder, as
// the tests of whole runs use it: the exit status and the screen; and the
// built program itself in a process of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/engine_services.h"
#include "engine/run/test_support_test.h"

namespace engine::console::testing {

// `text` with its first `from` replaced by `to`; the calling test fails
// when `from` is not there.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct Console_Outcome {
  int status = -1;
  std::string screen;
};

// `folder` ends with its separator ("dir/").
inline Console_Outcome Run_Console(const std::string& folder, const std::vector<std::string>& args) {
  run::testing::Captured_Context c;
  c.rc.Work_Folder = folder;
  Console_Outcome o;
  try {
    o.status = Console_Main(c.rc, args, Engine_Job_Hooks());
  } catch (const run::Program_Stop& s) {
    o.status = s.status;
  }
  o.screen = c.text();
  return o;
}

#ifdef QUORVANE_QVRN
// The built program run in `folder` on its arguments, its input empty: the
// exit status (-1 when a signal ended it) and what it wrote on the screen.
// `runner`, when given, is the command that starts it (another user's).
inline Console_Outcome Run_Program(const std::string& folder, const std::vector<std::string>& args,
                                   const std::string& runner = "") {
  auto quoted = [](const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  std::string command = "cd " + quoted(folder) + " && " + runner + (runner.empty() ? "" : " ") + quoted(QUORVANE_QVRN);
  for (const std::string& a : args) command += " " + quoted(a);
  command += " < /dev/null > qvrn_screen.txt 2>&1";
  const int w = std::system(command.c_str());
  Console_Outcome o;
  o.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  o.screen = run::testing::Read_Text(folder + "qvrn_screen.txt");
  std::remove((folder + "qvrn_screen.txt").c_str());
  return o;
}
#endif
// The chi-square of every cycle on a run's screen (the first
// " => Global user-weigthed Chi2 (Bragg contrib.): " after each cycle's
// heading), cycle 1 first.
inline std::vector<double> Cycle_Chi2s(const std::string& screen) {
  const std::string head = " ===================>>> CYCLE:", key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  std::vector<double> out;
  for (std::size_t at = screen.find(head); at != std::string::npos; at = screen.find(head, at + 1)) {
    const std::size_t next = screen.find(head, at + 1), v = screen.find(key, at);
    if (v != std::string::npos && v < next) out.push_back(std::stod(screen.substr(v + key.size())));
  }
  return out;
}

// A run that completed its cycles above the lowest chi-square of a later
// cycle than the first says so once, on the screen and in the listing:
// that cycle, its chi-square and the share above it, of the screen's own
// cycles, and what the run refined.
inline void Expect_End_Above_Lowest_Said(const std::string& screen, const std::string& listing) {
  const std::vector<double> chi2 = Cycle_Chi2s(screen);
  ASSERT_GE(chi2.size(), 3u) << screen;
  const auto lowest = std::min_element(chi2.begin(), chi2.end());
  const int cycle = static_cast<int>(lowest - chi2.begin()) + 1;
  ASSERT_GT(cycle, 1);
  ASSERT_GT(chi2.back(), 1.001 * *lowest) << "the run ends at its lowest";
  const std::string head = " => The final Chi2 (";
  const std::size_t at = screen.find(head);
  ASSERT_NE(at, std::string::npos) << screen;
  EXPECT_EQ(screen.find(head, at + 1), std::string::npos);
  const std::string line = screen.substr(at, screen.find('\n', at) - at);
  double end = 0, share = 0, low = 0;
  int named = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), " => The final Chi2 (%lf) is %lf %% above the lowest of the run, %lf at cycle %d", &end,
                        &share, &low, &named),
            4)
      << line;
  EXPECT_EQ(named, cycle) << line;
  EXPECT_NEAR(low, *lowest, 1e-4 * *lowest) << line;
  EXPECT_NEAR(end, chi2.back(), 1e-4 * end) << line;
  EXPECT_NEAR(share, 100.0 * (chi2.back() / *lowest - 1.0), 0.05 * share) << line;
  EXPECT_NE(line.find("; refined: "), std::string::npos) << line;
  EXPECT_NE(listing.find(line + "\n"), std::string::npos);
}

}  // namespace engine::console::testing
