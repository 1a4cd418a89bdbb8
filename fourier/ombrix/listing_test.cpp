#include "fourier/ombrix/listing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "fourier/ombrix/run_support_test.h"

namespace fourier::ombrix {
namespace {

using testing::Scratch_Folder;
using testing::Test_Run;
using testing::Testdata;

// Sections whose bodies are the library's own reports (cell, space group,
// atom lists, distances): the listing is compared with their first lines
// only, so that it pins what Ombrix writes itself.
const std::vector<std::string> report_sections = {"Cell parameters Information", "Space Group Information",
                                                  "Atoms Information", "Atoms List in the Unit Cell",
                                                  "List of Distance/Angles (Atoms - Peaks)"};

// The listing with each report body cut after its first lines.
std::string Comparable(const std::string& listing) {
  std::istringstream in(listing);
  std::ostringstream out;
  std::string line;
  int keep = -1;  // lines of a report body still shown; -1 outside one
  while (std::getline(in, line)) {
    if (line.rfind(" !----     ", 0) == 0) {
      const std::string name = line.substr(11);
      // The rest of the heading (3 lines) and 6 lines of the report.
      keep = std::find(report_sections.begin(), report_sections.end(), name) != report_sections.end() ? 9 : -1;
    } else if (keep == 0 && (line.rfind(" !----", 0) == 0 || line.rfind("       Cpu Time:", 0) == 0)) {
      keep = -1;  // the next heading, or the end of the run
    }
    if (keep == 0) continue;
    if (keep > 0) --keep;
    out << line << '\n';
  }
  return out.str();
}

struct Case {
  std::string name;
  std::string input;
};

// One listing per set of switches against its golden file (testdata/listings).
TEST(Listing, GoldenListingPerSwitch) {
  const std::string fou = "fm3m.fou";
  const std::string structure = "cell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\ngrid 16 16 16\n";
  const Case cases[] = {
      // No atoms, no peaks, no lists: files, cell, space group, transform.
      {"plain", "titl\n" + structure + "four fobs\nfile fou " + fou + "\n"},
      // Every section: atoms, peaks, atoms in the cell, the structure factors
      // read, distances; a title of 73 characters is cut to 72 and "...".
      {"all", "titl Rock salt: sodium and chloride ions on the two sites of F m -3 m, 1234567\n" + structure +
                  "atom Na 0 0 0\natom Cl 0.5 0.5 0.5\nfour fobs sflist\nf000 112 2\nfile fou " + fou +
                  "\nscan 3\nlist atom\nlist dist 1 3.0\nfile bin\n"},
      // Distances without atoms or peaks; a title of exactly 72 characters.
      {"distances", "titl " + std::string(72, 'x') + "\n" + structure + "four patt fosq\nfile fou " + fou + "\nlist dist\n"},
      // A failed run: the message, then the banner and the end in error.
      {"failed", "titl a map that never was\ncell 5.64 5.64 5.64 90 90 90\nfour fobs\nfile fou " + fou + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scratch_Folder dir;
    dir.Copy("maps/fm3m.fou");
    dir.Write(c.name + ".inp", c.input + "end\n");
    Test_Run t;
    t.Main_In(dir, {c.name + ".inp"});
    const std::string actual = Comparable(dir.Read(c.name + ".fout"));
    const std::string golden = Testdata("listings/" + c.name + ".fout");
    if (std::getenv("QUORVANE_WRITE_GOLDEN")) {
      std::ofstream(golden, std::ios::binary) << actual;
      continue;
    }
    EXPECT_EQ(actual, testing::Read_File(golden));
  }
}

TEST(Listing, DisplayTitleAndEndOfRun) {
  Ombrix_Run run;
  run.job.title = std::string(72, 'a') + "bcd";
  run.clock = [] { return orbelin::text::Clock_Reading{2024, 12, 31, 23, 59, 58, 0}; };
  std::ostringstream listing;
  Write_Listing(run, listing);
  EXPECT_EQ(run.job.display_title, std::string(72, 'a') + "...");
  run.cpu_start = 2.0;
  run.cpu_end = 2.25;
  std::ostringstream end;
  Write_End_Of_Run(run, end);
  EXPECT_EQ(end.str(),
            " \n"
            "       Cpu Time:     0.25 secs\n"
            " \n"
            "       Fourier Program finished OK\n"
            " \n"
            " !***************************************************************************!\n"
            " !****  " + std::string(63, 'a') + "  ****!\n"
            " !****  Date: 31/12/2024                                 Time: 23:59:58  ****!\n"
            " !****                                                                   ****!\n"
            " !***************************************************************************!\n");
}

}  // namespace
}  // namespace fourier::ombrix
