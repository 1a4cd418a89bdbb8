// Several patterns of one run that read one file: two time-of-flight banks
// of one GSAS data file with one resolution file (testdata/two_banks.*,
// tools/gen/two_bank_tof_fixture.py: bank 2 lies 20 microseconds later and
// its resolution bank says so; its BANK line writes the binning CONS), run
// by the console program.  Each pattern
// reads its own bank of each file; a file without the bank a pattern needs
// stops the run with a message that names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/examples_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Scratch_Folder;

using run::testing::Read_Text;

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The two-bank fixture in a scratch folder, each file through `edit`.
struct Two_Banks {
  Scratch_Folder dir;
  testing::Console_Outcome o;
  explicit Two_Banks(const std::function<std::string(const std::string&, std::string)>& edit = {}) {
    for (const char* name : {"two_banks.pcr", "two_banks.gsa", "two_banks.irf"}) {
      std::string text = Read_Text(fs::path(QUORVANE_TESTDATA) / name);
      dir.write(name, edit ? edit(name, text) : text);
    }
  }
  void run() { o = testing::Run_Console(dir.folder(), {"two_banks"}); }
  // The chi-square of pattern n over its non-excluded points, as the
  // summary reports it at the end (-1 when it does not).
  float chi2(int n) const {
    const std::string sum = dir.read("two_banks.sum");
    const std::string head = "RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:" + std::string(n < 10 ? "  " : " ") +
                             std::to_string(n);
    const std::size_t at = sum.rfind(head);
    if (at == std::string::npos) return -1.0f;
    const std::size_t c2 = sum.find("Chi2:", at);
    return c2 == std::string::npos ? -1.0f : std::stof(sum.substr(c2 + 5, 10));
  }
};

TEST(MultiBank, EachPatternReadsItsOwnBankOfSharedFiles) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&, std::string)> edit;
    std::string bank2;  // the listing's line of the resolution bank of pattern 2
  };
  const Case cases[] = {
      {"banks ended by END lines", {}, " => Bank 2 of the file, lines 15 to 27, for pattern 2"},
      // Written as a file of banks often is: the first bank runs into the
      // second, which a repeated keyword begins.
      {"banks without END lines",
       [](const std::string& name, std::string t) {
         return name == "two_banks.irf" ? replaced(t, "END\n", "") : t;
       },
       " => Bank 2 of the file, lines 15 to 25, for pattern 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Two_Banks t(k.edit);
    t.run();
    ASSERT_EQ(t.o.status, 0) << t.o.screen;
    // Each bank fits as it was simulated: a bank calculated with the
    // other's zero misfits by 20 microseconds (chi^2 above 8).
    EXPECT_GT(t.chi2(1), 0.5f);
    EXPECT_LT(t.chi2(1), 1.2f);
    EXPECT_GT(t.chi2(2), 0.5f);
    EXPECT_LT(t.chi2(2), 1.2f);
    const std::string listing = t.dir.read("two_banks.out");
    EXPECT_NE(listing.find("    TOFmin:    5520.000000  TOFmax:    9020.000000"), std::string::npos);
    EXPECT_NE(listing.find(k.bank2), std::string::npos) << listing;
    EXPECT_NE(listing.find(" -> Bank 2 of the file two_banks.gsa, BANK line at line 359"), std::string::npos);
    EXPECT_NE(listing.find(" => 2 lines that are neither data of the bank before nor a BANK line were passed over,"
                           " from line 356"),
              std::string::npos);
  }
}

TEST(MultiBank, AFileWithoutThePatternsBankIsNamed) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&, std::string)> edit;
    std::string box, place;
  };
  auto first_bank_only = [](const std::string& text, const std::string& second) {
    return text.substr(0, text.find(second));
  };
  const Case cases[] = {
      {"a resolution file of one bank",
       [&](const std::string& name, std::string t) {
         return name == "two_banks.irf" ? first_bank_only(t, "! ------------------------------"
                                                             "----------------------  Bank 2")
                                        : t;
       },
       " The instrumental resolution file holds no bank for pattern 2",
       "file two_banks.irf, line 14, field bank 2 of the file: \"end of file after 1 bank\""},
      {"a data file of one bank",
       [&](const std::string& name, std::string t) {
         return name == "two_banks.gsa" ? first_bank_only(t, "PbSO4, second run") : t;
       },
       " => Error in the input GSAS-file: BANK not found!",
       "file two_banks.gsa, line 355, field BANK line of bank 2 of the file: \"end of file after 1 bank\""},
      // A value that the resolution file's bank makes wrong is refused with
      // the bank and its lines.
      {"a bank without rise constants",
       [](const std::string& name, std::string t) {
         if (name != "two_banks.irf") return t;
         const std::size_t bank2 = t.find("Bank 2");
         return t.replace(t.find("ALFBE   0.000     0.030     0.600", bank2), 33, "ALFBE   0.000     0.030     0.000");
       },
       " Value out of range: the rise constant alpha = Alpha0 + Alpha1/d of phase 1 in pattern 2"
       " (resolution file two_banks.irf, bank 2, lines 15 to 27) at d = ",
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Two_Banks t(k.edit);
    t.run();
    EXPECT_NE(t.o.status, 0);
    const std::string out = t.o.screen;
    EXPECT_NE(out.find(k.box), std::string::npos) << out;
    if (!k.place.empty()) {
      EXPECT_NE(out.find(k.place), std::string::npos) << out;
    }
  }
}

// Consecutive patterns that name one data file read it on where the pattern
// before stopped: an x-y file holds one pattern, which the first reads to
// its end, so the second finds nothing.  The stop says why, and how to give
// the second pattern its file (the screen said only "end of file").  The
// same file under a second name is read by each pattern whole.
TEST(MultiBank, AFileOfOnePatternNamedByTwoConsecutivePatternsIsSaid) {
  const fs::path pbso4 = testing::Examples_Folder() / "pbso4";
  const std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "pbso4_twice.pcr");
  struct Case {
    const char* second;
    bool runs;
  };
  for (const Case& c : {Case{"pbso4.dat", false}, Case{"pbso4_again.dat", true}}) {
    SCOPED_TRACE(c.second);
    Scratch_Folder dir;
    dir.write("twice.pcr", replaced(pcr, "\npbso4_again.dat\n", "\n" + std::string(c.second) + "\n"));
    for (const char* name : {"pbso4.dat", "pbso4_again.dat"}) dir.write(name, Read_Text(pbso4 / "pbso4.dat"));
    const testing::Console_Outcome o = testing::Run_Program(dir.folder(), {"twice"});
    const std::string why =
        " => Pattern 2 reads the data file pbso4.dat on where pattern 1 stopped, at its end: consecutive patterns "
        "that name one data file read its parts (the banks of a file of banks) in turn; give pattern 2 a file of "
        "its own, a copy of pbso4.dat under another name\n";
    EXPECT_EQ(o.status == 0, c.runs) << o.screen;
    EXPECT_EQ(o.screen.find(why) != std::string::npos, !c.runs) << o.screen;
    if (!c.runs) {
      EXPECT_NE(o.screen.find(" =>  Error on Intensity file, check your instr parameter!"), std::string::npos) << o.screen;
      EXPECT_NE(dir.read("twice.out").find(why), std::string::npos);
    }
  }
}

// A one-pattern time-of-flight control file made a control file of two
// patterns that are the same measurement: every pattern line, block and
// phase block of pattern 1 repeated for pattern 2 with the same codewords
// (so that the two patterns refine one set of parameters), pattern 2
// reading `data2` and both the resolution file `irf`.
std::string Two_Patterns(const std::string& pcr, const std::string& data2, const std::string& irf) {
  std::vector<std::string> in, out;
  std::istringstream s(pcr);
  for (std::string l; std::getline(s, l);) in.push_back(l);
  auto starts = [](const std::string& l, const char* p) { return l.rfind(p, 0) == 0; };
  const char* after_heading[] = {"!Job Npr", "!Ipr Ppl", "!  Bkpos", "!    TOF-min"};
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string& l = in[i];
    if (starts(l, "NPATT")) {
      out.push_back("NPATT      2       1 1 <- Flags");
    } else if (starts(l, "W_PAT")) {
      out.push_back("W_PAT   1.000 1.000");
    } else if (l == " 1" && i > 0 && starts(in[i - 1], "!Contributions")) {
      out.push_back(" 1 1");
    } else if (i > 0 && in[i - 1] == "!" && starts(in[i - 2], "  -1")) {
      out.insert(out.end(), {l, data2, irf, irf});  // the data file and the resolution file
      ++i;
    } else {
      out.push_back(l);
      for (const char* h : after_heading)
        if (starts(l, h) && i + 1 < in.size()) out.insert(out.end(), {in[i + 1], in[i + 1]}), ++i;
      // Blocks of lines repeated whole: the global parameters with the
      // background, each phase's lines for the pattern and its profile.
      std::size_t n = 0;
      if (starts(l, "!    Zero")) n = 5;
      if (starts(l, "!Irf Npr")) n = 4;
      if (starts(l, "!-------> Profile")) {
        while (i + n < in.size() && !starts(in[i + n + (n == 0 ? 1 : 0)], "!---------------")) ++n;
      }
      if (n > 0) {
        out.pop_back();
        for (int copy = 0; copy < 2; ++copy)
          for (std::size_t k = 0; k < n && i + k < in.size(); ++k) out.push_back(in[i + k]);
        i += n - 1;
      }
    }
  }
  std::string t;
  for (const std::string& l : out) t += l + "\n";
  return t;
}

// The real POWGEN bank (shared/ref/patterns/tof, read in place; skipped
// without it) as two patterns of one run, with one resolution file of two
// banks (the bank's constants twice): named twice under its own name the
// second pattern finds no second bank in the file, and the stop names it;
// named the second time through a link under another name, each pattern
// reads its own resolution bank and the joint refinement of the two
// patterns gives the NAC cell of the one-pattern refinement.
TEST(RealData, PowgenBankAsTwoPatternsWithOneResolutionFile) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/tof/PG3_22048.gsa");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/tof/PG3_22048.gsa is not there";
  const std::string irf = Read_Text(fs::path(QUORVANE_TESTDATA) / "powgen_nac.irf");
  const std::string bank = irf.substr(irf.find('\n') + 1);
  std::string pcr = Read_Text(fs::path(QUORVANE_TESTDATA) / "powgen_nac.pcr");
  pcr = replaced(pcr, "\nPG3_22048.gsa\npowgen_nac.irf\n", "\n" + data + "\n");
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "named through a link" : "named twice");
    Scratch_Folder dir;
    dir.write("two.irf", irf + bank);
    if (linked) fs::create_symlink(data, dir.path / "second.gsa");
    dir.write("powgen2.pcr", Two_Patterns(pcr, linked ? "second.gsa" : data, "two.irf"));
    const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"powgen2"});
    const int status = o.status;
    const std::string& out = o.screen;
    if (!linked) {
      EXPECT_NE(status, 0);
      EXPECT_NE(out.find(" => Error in the input GSAS-file: BANK not found!"), std::string::npos) << out;
      EXPECT_NE(out.find("PG3_22048.gsa, line 6839, field BANK line of bank 2 of the file: \"end of file after 1 bank\""),
                std::string::npos)
          << out;
      continue;
    }
    ASSERT_EQ(status, 0) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    EXPECT_NE(out.find("Convergence reached"), std::string::npos) << out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    const std::string listing = dir.read("powgen2.out");
    EXPECT_NE(listing.find(" => Bank 2 of the file, lines "), std::string::npos);
    // The NAC cell, as the one-pattern refinement gives it.
    const std::string sum = dir.read("powgen2.sum");
    const std::size_t cell = sum.find(" => Cell parameters      :\n");
    ASSERT_NE(cell, std::string::npos) << sum;
    EXPECT_NEAR(std::stod(sum.substr(cell + 27, 40)), 10.2512, 1e-4 * 10.2512) << sum.substr(cell, 200);
  }
}

}  // namespace
}  // namespace engine::console
