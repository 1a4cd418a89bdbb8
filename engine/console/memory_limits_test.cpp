// The console program in a process of its own whose address space is
// limited (ulimit -v), on a pattern whose profile values the memory cannot
// hold: the run evaluates the profiles again and ends as a run with all the
// memory it wants does, or, when even that memory is not there, stops as a
// failed allocation does, with its listing kept and the control file as it
// was.  Never does it end by an uncaught exception.  And on a profile
// matching of many thousands of reflections, whose end of run writes a
// reflection list as long: a limit that leaves the cycles their memory
// leaves the end of the run its memory too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/console/fixture_patterns_test.h"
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

// A job in a scratch folder, run by the program in a process of its own.
struct Limited_Job {
  Scratch_Folder dir;
  std::string code;
  explicit Limited_Job(std::string c) : code(std::move(c)) {}
  // The program on the job, its address space limited to `kilobytes` (none
  // when 0): its exit status (that of the shell, 128 + the signal when a
  // signal ended it) and its screen.
  std::pair<int, std::string> run(long kilobytes) {
    const std::string limit = kilobytes > 0 ? "ulimit -v " + std::to_string(kilobytes) + "; " : "";
    const std::string command = "cd '" + dir.path.string() + "' && bash -c '" + limit + "exec \"$0\" " + code +
                                "' '" + QUORVANE_QVRN + "' > screen.txt 2>&1";
    const int w = std::system(command.c_str());
    return {WIFEXITED(w) ? WEXITSTATUS(w) : -1, dir.read("screen.txt")};
  }
};

// testdata/pbso4_broad.pcr: the PbSO4 example on a ten times finer step
// (the example's pattern interpolated, 55 001 points), with a second phase
// whose few peaks are so broad (FWHM 20 degrees) that each point's range of
// reflections spans most of the pattern's: some 30 million profile values
// (about 120 MB) for the cycle's results, while the run itself needs some
// 40 MB.
struct Broad_Phase_Job : Limited_Job {
  std::string pcr;
  Broad_Phase_Job() : Limited_Job("pbso4_broad") {
    pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_broad.pcr");
    dir.write("pbso4_broad.pcr", pcr);
    dir.write("pbso4_fine.dat", testing::Fine_PbSO4_Pattern());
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

// testdata/many_reflections.pcr: a profile matching (the background
// refined, one cycle) of an orthorhombic cell of 44 800 A^3 from 2 to 127
// degrees, some 37 000 reflections, on a smooth pattern of 31 251 points
// made here: some 13 MB of kept profile values for the cycle, and a
// reflection list, a profile file and a summary of as many reflections at
// the end of the run.
struct Many_Reflections_Job : Limited_Job {
  std::string pcr;
  Many_Reflections_Job() : Limited_Job("many_reflections") {
    pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "many_reflections.pcr");
    dir.write("many_reflections.pcr", pcr);
    dir.write("quorvane.dim", testing::Many_Reflections_Dimensions);
    dir.write("many_reflections.dat", testing::Smooth_Pattern());
  }
  // The files of the results: the control file, the reflection list and
  // the profile file.
  std::string results() const {
    return dir.read("many_reflections.pcr") + dir.read("many_reflections1.hkl") + dir.read("many_reflections.prf");
  }
};

// The end of the run writes its lists of every reflection with no more
// memory than the cycles had: under any limit the run either ends with
// every file as the run without a limit writes it, or stops as a failed
// allocation does before it rewrites the control file.
TEST(MemoryLimits, AnEndOfRunOfManyReflectionsNeedsNoMemoryTheCyclesDidNotHave) {
  if (Address_Sanitized) GTEST_SKIP() << "an address-sanitized program cannot start under these limits";
  Many_Reflections_Job reference;
  const auto [status, screen] = reference.run(0);
  ASSERT_EQ(status, 0) << screen;
  const std::string results = reference.results();
  ASSERT_NE(reference.dir.read("many_reflections.sum").find("Bragg R-factor"), std::string::npos);
  int kept_and_ended = 0;
  for (const long kilobytes : {48000L, 56000L, 64000L, 72000L, 80000L, 88000L, 96000L}) {
    SCOPED_TRACE(std::to_string(kilobytes) + " KB");
    Many_Reflections_Job job;
    const auto [code, said] = job.run(kilobytes);
    ASSERT_TRUE(code == 0 || code == 1) << "exit status " << code << "\n" << said;
    if (code == 0) {
      EXPECT_TRUE(job.results() == results) << "the results differ from those of the run without a limit";
      if (said.find(" are not kept: ") == std::string::npos) ++kept_and_ended;
      continue;
    }
    EXPECT_NE(said.find(" => Error allocating "), std::string::npos) << said;
    EXPECT_TRUE(job.dir.read("many_reflections.pcr") == job.pcr) << "the control file is rewritten by a run that stops";
  }
  EXPECT_GT(kept_and_ended, 0) << "no limit left the cycles the memory to keep their profile values";
}

}  // namespace
}  // namespace engine::console
