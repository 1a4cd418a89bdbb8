// Every text file a run reads, in each form users write it (tabs between
// and after fields, a line that starts with a tab, a byte-order mark,
// Windows line ends): the run goes as on the file itself, with the same
// status, the same warnings and the same files written.  A file of records
// of fixed columns takes no tab before a field (a tab has no known width
// there): the run stops at the first, naming the file and the line.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/text/text_variants_test.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Read_Text;
using run::testing::Scratch_Folder;

const fs::path Source = fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path();

// A run: the folder its files come from, the files copied, its code, and
// the files of them it reads as text (the control file first); the file of
// records of fixed columns, if any.
struct Run_Files {
  fs::path from;
  std::vector<std::string> files;
  std::string code;
  std::string fixed_columns = {};
};

// What a run shows of its reading: its status, its warning lines and the
// files it wrote, without the lines that give the time of the run (every
// file of the folder but the listings, which carry times throughout, and
// the files it read and left as they were).
struct Run_Result {
  int status = -1;
  std::vector<std::string> warnings;
  std::map<std::string, std::string> written;
  std::string screen;
};

std::string Without_Times(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find("Date:") == std::string::npos) out += line + "\n";
  return out;
}

Run_Result Run_With(const Run_Files& r, const std::string& changed, const std::string& text) {
  Scratch_Folder dir;
  std::map<std::string, std::string> given;
  for (const std::string& f : r.files) dir.write(f, given[f] = f == changed ? text : Read_Text(r.from / f));
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {r.code});
  Run_Result result;
  result.status = o.status;
  result.screen = o.screen;
  std::istringstream screen(o.screen);
  for (std::string line; std::getline(screen, line);)
    if (line.find("arning") != std::string::npos) result.warnings.push_back(line);
  for (const auto& e : fs::directory_iterator(dir.path)) {
    const std::string name = e.path().filename().string(), ext = e.path().extension().string();
    const std::string now = Read_Text(e.path());
    const auto input = given.find(name);
    if (ext != ".out" && ext != ".sum" && (input == given.end() || input->second != now))
      result.written[name] = Without_Times(now);
  }
  return result;
}

TEST(TextForms, EveryFileARunReadsReadsAsItselfInTheFormsUsersWriteIt) {
  const Run_Files runs[] = {
      {Source / "examples" / "pbso4", {"pbso4.pcr", "pbso4.dat"}, "pbso4"},
      {Source / "examples" / "mnf2", {"mnf2.pcr", "mnf2.dat"}, "mnf2"},
      {Source / "examples" / "tof", {"tof.pcr", "tof.dat"}, "tof"},
      {Source / "engine" / "console" / "testdata", {"two_banks.pcr", "two_banks.gsa", "two_banks.irf"},
       "two_banks"},
      {Source / "engine" / "job" / "testdata", {"sx_sim.pcr", "sx_sim.int"}, "sx_sim", "sx_sim.int"},
  };
  for (const Run_Files& r : runs) {
    const Run_Result reference = Run_With(r, "", "");
    ASSERT_EQ(reference.status, 0) << r.code;
    ASSERT_FALSE(reference.written.empty()) << r.code;
    for (const std::string& file : r.files) {
      for (const auto& v : orbelin::text::testing::Valid_Variants(Read_Text(r.from / file))) {
        SCOPED_TRACE(file + ", " + v.name);
        const Run_Result changed = Run_With(r, file, v.text);
        if (file == r.fixed_columns && v.tabs_among_fields) {
          EXPECT_EQ(changed.status, 1);
          EXPECT_NE(changed.screen.find(" => file " + file + ", line 4, field reflection: \"a tab at column"),
                    std::string::npos)
              << changed.screen;
          continue;
        }
        EXPECT_EQ(changed.status, reference.status);
        EXPECT_EQ(changed.warnings, reference.warnings);
        for (const auto& [name, text] : reference.written) {
          const auto it = changed.written.find(name);
          EXPECT_TRUE(it != changed.written.end() && it->second == text) << name << " differs";
        }
      }
    }
  }
}

}  // namespace
}  // namespace engine::console
