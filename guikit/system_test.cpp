#include "guikit/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"

namespace fs = std::filesystem;

namespace guikit {
namespace {

class Folder : public testing::Test {
 protected:
  void SetUp() override {
    Use_Console_Backend();
    dir = fs::temp_directory_path() /
          ("guikit_system_" + std::to_string(::getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    start = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(start);
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  }
  fs::path dir, start;
};

TEST_F(Folder, ProgramsGetTheirArgumentsUntouchedByAnyShell) {
  write("source.txt", "data");
  // A name a shell would split, expand or run.
  std::string odd = "a b;touch injected $(echo x) `y` *.txt";
  Process_Result r = Start("cp", {"source.txt", odd}, dir.string(), true);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(fs::exists(dir / odd));
  EXPECT_FALSE(fs::exists(dir / "injected"));
}

TEST_F(Folder, ExitStatusFolderAndProgramsThatDoNotStart) {
  EXPECT_EQ(Start("true", {}).exit_status, 0);
  EXPECT_EQ(Start("false", {}).exit_status, 1);
  Process_Result missing = Start("no-such-program-here", {"x"});
  EXPECT_FALSE(missing.started);
  EXPECT_NE(missing.error.find("no-such-program-here"), std::string::npos);
  // The error says where the program was looked for.
  EXPECT_NE(missing.error.find("beside this program"), std::string::npos) << missing.error;
  EXPECT_NE(missing.error.find("PATH"), std::string::npos) << missing.error;
  const Process_Result suite = Start((dir / "suite" / "tolvex").string(), {});
  EXPECT_EQ(suite.error, "Program not found: " + (dir / "suite" / "tolvex").string() + " (no executable file " +
                             (dir / "suite" / "tolvex").string() +
                             "; the suite's programs are looked for in the suite folder, which QUORVANE names)");
  Process_Result bad_folder = Start("true", {}, (dir / "absent").string());
  EXPECT_FALSE(bad_folder.started);
  // Without waiting the call returns at once and the program still runs.
  Process_Result r = Start("touch", {"made"}, dir.string(), false);
  ASSERT_TRUE(r.started) << r.error;
  // The file it makes, waited for up to a minute (a loaded machine starts it late).
  for (int i = 0; i < 6000 && !fs::exists(dir / "made"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(dir / "made"));
  EXPECT_FALSE(Find_Program("sh").empty());
  EXPECT_EQ(Find_Program("/no/such/path"), "");
}

// A console program runs in a terminal: the one the settings name, else one
// found along PATH.  The terminal gets the program's full path and its
// arguments as words of their own (no shell between); its window shows what
// the program writes.  A program or terminal that is not there is said.
TEST_F(Folder, ConsoleProgramsRunInATerminalAndAFailedStartIsSaid) {
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  // The terminal keeps its words and shows (here: keeps) the program's output.
  const std::string terminal =
      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.words\"\n"
      "while [ \"$1\" != \"-e\" ]; do shift; done\nshift\nexec \"$@\" > \"$0.window\" 2>&1\n";
  for (const char* name : {"myterm", "xterm"}) {
    std::ofstream(bin / name) << terminal;
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  std::ofstream(bin / "refine") << "#!/bin/sh\necho \"Chi2:  1.23 for $1\"\n";
  fs::permissions(bin / "refine", fs::perms::owner_all);
  const std::string old_path = Environment("PATH");
  // Only these programs: the machine's own terminals are not looked at.
  setenv("PATH", bin.c_str(), 1);
  const std::string odd = "my run;touch injected";
  const auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };

  Process_Result r = Start_Console_Program("refine", {odd}, dir.string(), true, "myterm -e");
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(read(bin / "myterm.words"), "-e\n" + (bin / "refine").string() + "\n" + odd + "\n");
  EXPECT_EQ(read(bin / "myterm.window"), "Chi2:  1.23 for " + odd + "\n");
  EXPECT_FALSE(fs::exists(dir / "injected"));

  // No terminal named: the first known one along PATH, its window kept open.
  EXPECT_EQ(Console_Terminal(), (std::vector<std::string>{"xterm", "-hold", "-e"}));
  r = Start_Console_Program("refine", {"run"}, dir.string(), true);
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_EQ(read(bin / "xterm.words"), "-hold\n-e\n" + (bin / "refine").string() + "\nrun\n");
  EXPECT_EQ(read(bin / "xterm.window"), "Chi2:  1.23 for run\n");

  r = Start_Console_Program("no-such-engine", {"run"}, dir.string(), true, "myterm -e");
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error.find("Program not found: no-such-engine (looked for in"), std::string::npos) << r.error;
  r = Start_Console_Program("refine", {"run"}, dir.string(), true, "no-such-terminal -e");
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.error.find("The terminal no-such-terminal that the settings name to run refine in was not found"),
            std::string::npos)
      << r.error;
  fs::remove(bin / "xterm");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    r = Start_Console_Program("refine", {"run"}, dir.string(), true);
    EXPECT_FALSE(r.started);
    EXPECT_NE(r.error.find("No terminal window to run refine in was found (looked for xterm"), std::string::npos)
        << r.error;
  }
  setenv("PATH", old_path.c_str(), 1);
}

TEST_F(Folder, TheScriptedBackendKeepsTheArgumentVectorsAndAnswersStatuses) {
  Script& s = Use_Scripted_Backend();
  s.exit_statuses = {3};
  Process_Result r = Start("wqvrn", {"x y.pcr"}, "/data", true);
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(Start("tolvex", {"x.pcr"}, "", false).exit_status, 0);
  ASSERT_EQ(s.started.size(), 2u);
  EXPECT_EQ(s.started[0].program, "wqvrn");
  EXPECT_EQ(s.started[0].args, (std::vector<std::string>{"x y.pcr"}));
  EXPECT_EQ(s.started[0].folder, "/data");
  EXPECT_FALSE(s.started[1].wait);
}

TEST_F(Folder, FilesFoldersAndPatterns) {
  ASSERT_TRUE(Change_Folder(dir.string()));
  EXPECT_EQ(fs::path(Current_Folder()), fs::canonical(dir));
  write("a1.dat", "12345");
  write("a2.dat", "");
  write("b.pcr", "x");
  ASSERT_TRUE(Make_Folder("sub/deeper"));
  EXPECT_TRUE(Folder_Exists("sub/deeper"));
  EXPECT_FALSE(File_Exists("sub"));
  EXPECT_EQ(List_Files("a?.dat"), (std::vector<std::string>{"a1.dat", "a2.dat"}));
  EXPECT_EQ(List_Files("*"), (std::vector<std::string>{"a1.dat", "a2.dat", "b.pcr"}));
  EXPECT_EQ(File_Size("a1.dat"), 5);
  EXPECT_EQ(File_Size("none"), -1);
  EXPECT_GT(File_Time("a1.dat"), 0);
  // Copies keep or replace the target.
  EXPECT_FALSE(Copy_File("a1.dat", "b.pcr", false));
  EXPECT_EQ(File_Size("b.pcr"), 1);
  EXPECT_TRUE(Copy_File("a1.dat", "b.pcr", true));
  EXPECT_EQ(File_Size("b.pcr"), 5);
  EXPECT_TRUE(Set_Read_Only("b.pcr", true));
  EXPECT_TRUE(Read_Only("b.pcr"));
  EXPECT_TRUE(Set_Read_Only("b.pcr", false));
  EXPECT_FALSE(Read_Only("b.pcr"));
  EXPECT_TRUE(Delete_File("b.pcr"));
  EXPECT_FALSE(Delete_File("b.pcr"));
  EXPECT_FALSE(Delete_File("sub"));  // folders are not files
  EXPECT_EQ(Environment("GUIKIT_SURELY_UNSET_VARIABLE"), "");
  EXPECT_EQ(OS_Kind(), "UNIX");
  EXPECT_EQ(Path_Separator(), '/');
  // A chooser may make the chosen file's folder current.
  Script& s = Use_Scripted_Backend();
  s.File((dir / "sub" / "deeper" / "x.pcr").string());
  Select_File({File_Mode::Open, "", "", "", true});
  EXPECT_EQ(fs::path(Current_Folder()), fs::canonical(dir / "sub" / "deeper"));
  const char* argv[] = {"wqvrn", "seq", "a b"};
  Set_Command_Line(3, argv);
  EXPECT_EQ(Command_Arguments(), (std::vector<std::string>{"seq", "a b"}));
}

TEST(Wildcards, StarsAndQuestionMarks) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.dat", "x.dat", true},  {"*.dat", "x.dat.bak", false}, {"a*b*c", "aXbYbZc", true},
      {"a?c", "abc", true},      {"a?c", "ac", false},          {"*", "", true},
      {"x*", "X1", false},       {"**a", "ba", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Wildcard_Match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace guikit
