// The console program in a process of its own whose address space is
// limited (ulimit -v), on a pattern whose profile values the memory cannot
// hold: the run evaluates the profiles again and ends as a run with all the
// memory it wants does, or, when even that memory is not there, stops as a
// failed allocation does, with its listing kept and the control file as it
// was.  Never does it end by an uncaught exception.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// An address-sanitized build reserves far more address space than any limit
// that shows the fault leaves: its runs could not start.
constexpr bool Address_Sanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// testdata/pbso4_broad.pcr: the PbSO4 example on a ten times finer step
// (the example's pattern interpolated, 55 001 points), with a second phase
// whose few peaks are so broad (FWHM 20 degrees) that each point's range of
// reflections spans most of the pattern's: some 30 million profile values
// (about 120 MB) for the cycle's results, while the run itself needs some
// 40 MB.
struct Broad_Phase_Job {
  Scratch_Folder dir;
  std::string pcr;
  Broad_Phase_Job() {
    pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_broad.pcr");
    dir.write("pbso4_broad.pcr", pcr);
    std::ifstream in(testing::Examples_Folder() / "pbso4" / "pbso4.dat");
    std::ostringstream out;
    std::string line;
    for (int i = 0; i < 6 && std::getline(in, line); ++i)
      out << (i == 1 ? "INTER    1.0000    1.0000  2  0.0020" : line) << '\n';
    std::vector<double> x, y;
    for (double a = 0, b = 0, c = 0; in >> a >> b >> c;) {
      x.push_back(a);
      y.push_back(b);
    }
    char text[64];
    for (std::size_t i = 0; i < x.size(); ++i)
      for (int k = 0; k < (i + 1 < x.size() ? 10 : 1); ++k) {
        const double v = i + 1 < x.size() ? y[i] + (y[i + 1] - y[i]) * k / 10.0 : y[i];
        std::snprintf(text, sizeof text, "%10.4f %12.1f %10.3f\n", x[i] + 0.002 * k, v, std::sqrt(std::max(v, 1.0)));
        out << text;
      }
    dir.write("pbso4_fine.dat", out.str());
  }
  // The program on the job, its address space limited to `kilobytes` (none
  // when 0): its exit status (that of the shell, 128 + the signal when a
  // signal ended it) and its screen.
  std::pair<int, std::string> run(long kilobytes) {
    const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + "; " : "";
    const std::string command = "cd '" + dir.path.string() + "' && bash -c '" + limit + "exec \"$0\" pbso4_broad' '" +
                                QUORVANE_QVRN + "' > screen.txt 2>&1";
    const int w = std::system(command.c_str());
    return {WIFEXITED(w) ? WEXITSTATUS(w) : -1, dir.read("screen.txt")};
  }
  std::string results() const {
    return Read_Text(dir.path / "pbso4_broad.pcr") + Read_Text(dir.path / "pbso4_broad.prf");
  }
};

TEST(MemoryLimits, ProfileValuesTheMemoryCannotHoldAreEvaluatedAgainOrTheRunStopsCleanly) {
  if (Address_Sanitized) GTEST_SKIP() << "an address-sanitized program cannot start under these limits";
  const std::string not_kept = " => Pattern 1: the profile values of its points (";
  Broad_Phase_Job reference;
  const auto [status, screen] = reference.run(0);
  ASSERT_EQ(status, 0) << screen;
  ASSERT_EQ(screen.find(not_kept), std::string::npos) << screen;
  const std::string results = reference.results();
  int evaluated_again = 0;
  for (const long kilobytes : {160000L, 100000L, 64000L, 48000L, 42000L, 38000L, 34000L, 30000L}) {
    SCOPED_TRACE(std::to_string(kilobytes) + " KB");
    Broad_Phase_Job job;
    const auto [code, said] = job.run(kilobytes);
    ASSERT_TRUE(code == 0 || code == 1) << "exit status " << code << "\n" << said;
    if (code == 0) {
      EXPECT_EQ(said.find("Error allocating"), std::string::npos) << said;
      EXPECT_TRUE(job.results() == results) << "the results differ from those of the run without a limit";
      if (said.find(not_kept) != std::string::npos) ++evaluated_again;
      continue;
    }
    EXPECT_NE(said.find(" => Error allocating "), std::string::npos) << said;
    EXPECT_EQ(Read_Text(job.dir.path / "pbso4_broad.pcr"), job.pcr);
    if (said.find(" => Reading control file") != std::string::npos) {
      EXPECT_NE(Read_Text(job.dir.path / "pbso4_broad.out").find(" => Error allocating "), std::string::npos);
    }
  }
  EXPECT_GT(evaluated_again, 0) << "no limit left the run the memory to evaluate the profiles again";
}

}  // namespace
}  // namespace engine::console
