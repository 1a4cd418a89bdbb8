// The phase after a magnetic operator (an MSYM line of the MnF2 example,
// one cycle) read by the whole program: a comment after it ("! ...") is a
// comment, and a phase that holds two slashes is refused naming the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

// MnF2 with operator 2's MSYM line (line 82) written as `msym`.
testing::Console_Outcome run_mnf2(const std::string& msym) {
  const fs::path from = testing::Examples_Folder() / "mnf2";
  const std::string op = "MSYM v,-u,-w,0.0000\n";
  std::string pcr = Read_Text(from / "mnf2.pcr");
  pcr.replace(pcr.find("  20  0.10"), 10, "   1  0.10");
  pcr.replace(pcr.find(op), op.size(), msym + "\n");
  Scratch_Folder dir;
  dir.write("mnf2.pcr", pcr);
  fs::copy_file(from / "mnf2.dat", dir.path / "mnf2.dat");
  return testing::Run_Console(dir.folder(), {"mnf2"});
}

std::string last_chi2(const std::string& screen) {
  const std::string key = " => Global user-weigthed Chi2 (Bragg contrib.): ";
  const std::size_t at = screen.rfind(key);
  return at == std::string::npos ? std::string("none") : screen.substr(at, 60);
}

TEST(MagneticOperatorPhase, ACommentAfterThePhaseIsAComment) {
  const testing::Console_Outcome plain = run_mnf2("MSYM v,-u,-w,0.0000");
  ASSERT_EQ(plain.status, 0) << plain.screen;
  for (const char* line : {"MSYM v,-u,-w,0.0000 ! the fourfold axis", "MSYM v,-u,-w,0.0!fourfold",
                           "MSYM v,-u,-w, 0 !"}) {
    SCOPED_TRACE(line);
    const testing::Console_Outcome o = run_mnf2(line);
    ASSERT_EQ(o.status, 0) << o.screen;
    EXPECT_EQ(last_chi2(o.screen), last_chi2(plain.screen));
  }
  // A comment does not stand for the phase.
  const testing::Console_Outcome none = run_mnf2("MSYM v,-u,-w ! no phase");
  EXPECT_NE(none.status, 0);
  EXPECT_NE(none.screen.find(" Error in a magnetic operator of phase  2 -> line 82"), std::string::npos) << none.screen;
}

TEST(MagneticOperatorPhase, APhaseWithTwoSlashesIsRefused) {
  const testing::Console_Outcome o = run_mnf2("MSYM v,-u,-w,1/2/3");
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.screen.find(" Error in a magnetic operator of phase  2 -> line 82\n =>  The phase \"1/2/3\" after the "
                          "third component of v,-u,-w,1/2/3 is no number or fraction"),
            std::string::npos)
      << o.screen;
  EXPECT_EQ(o.screen.find("CYCLE"), std::string::npos);
}

}  // namespace
}  // namespace engine::console
