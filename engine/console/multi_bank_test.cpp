// Several patterns of one run that read one file: two time-of-flight banks
// of one GSAS data file with one resolution file (testdata/two_banks.*,
// tools/gen/two_bank_tof_fixture.py: bank 2 lies 20 microseconds later and
// its resolution bank says so), run by the console program.  Each pattern
// reads its own bank of each file; a file without the bank a pattern needs
// stops the run with a message that names the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_main.h"
#include "engine/console/engine_services.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The two-bank fixture in a scratch folder, each file through `edit`.
struct Two_Banks {
  Scratch_Folder dir;
  Captured_Context c;
  int status = -1;
  explicit Two_Banks(const std::function<std::string(const std::string&, std::string)>& edit = {}) {
    for (const char* name : {"two_banks.pcr", "two_banks.gsa", "two_banks.irf"}) {
      std::string text = read_text(fs::path(QUORVANE_TESTDATA) / name);
      dir.write(name, edit ? edit(name, text) : text);
    }
  }
  void run() {
    c.rc.Work_Folder = dir.folder();
    try {
      status = Console_Main(c.rc, std::vector<std::string>{"two_banks"}, Engine_Job_Hooks());
    } catch (const run::Program_Stop& s) {
      status = s.status;
    }
  }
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
    ASSERT_EQ(t.status, 0) << t.c.text();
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
    EXPECT_NE(t.status, 0);
    const std::string out = t.c.text();
    EXPECT_NE(out.find(k.box), std::string::npos) << out;
    if (!k.place.empty()) {
      EXPECT_NE(out.find(k.place), std::string::npos) << out;
    }
  }
}

}  // namespace
}  // namespace engine::console
