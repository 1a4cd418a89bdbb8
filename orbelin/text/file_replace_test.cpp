#include "orbelin/text/file_replace.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/text/child_process_test.h"

namespace orbelin::text {
namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() /
           ("orbelin_replace_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t entries() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(path)) ++n;
    return n;
  }
};

// Several files are replaced as one: a failure while the second is written
// leaves both old ones and no temporary file; a success replaces both.
TEST(ReplaceFiles, AllOrNoneBeforeTheRenames) {
  Folder f;
  f.write("a.txt", "old a\n");
  f.write("b.txt", "old b\n");
  const std::vector<File_Contents> files = {{f.file("a.txt"), "new a\n"},
                                            {f.file("b.txt"), "new b\n"}};
  Replace_Calls calls = System_Replace_Calls();
  int writes = 0;
  calls.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (++writes == 2) {
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, size);
  };
  std::string failed, reason;
  EXPECT_EQ(Replace_Files(files, failed, reason, calls), Replace_Outcome::Write_Failed);
  EXPECT_EQ(failed, f.file("b.txt"));
  EXPECT_EQ(reason, std::strerror(ENOSPC));
  EXPECT_EQ(f.read("a.txt"), "old a\n");
  EXPECT_EQ(f.read("b.txt"), "old b\n");
  EXPECT_EQ(f.entries(), 2u);

  EXPECT_EQ(Replace_Files(files, failed, reason), Replace_Outcome::Done) << reason;
  EXPECT_EQ(f.read("a.txt"), "new a\n");
  EXPECT_EQ(f.read("b.txt"), "new b\n");
  EXPECT_EQ(f.entries(), 2u);
}

// On a disk too small for the new content (a file-size limit in a child
// process) the old file stays whole and the reason is the system's.
TEST(ReplaceFiles, AFullDiskLeavesTheOldFile) {
  Folder f;
  f.write("big.txt", "old\n");
  const std::string target = f.file("big.txt");
  const testing::Child_Outcome o = testing::Run_In_Child(
      [&] {
        std::string reason;
        const Replace_Outcome r = Replace_File(target, std::string(10000, 'x'), reason);
        return testing::Child_Outcome{static_cast<int>(r), reason};
      },
      4096);
  EXPECT_EQ(o.status, static_cast<int>(Replace_Outcome::Write_Failed));
  EXPECT_EQ(o.console, std::strerror(EFBIG));
  EXPECT_EQ(f.read("big.txt"), "old\n");
  EXPECT_EQ(f.entries(), 1u);
}

// A name that links to a device is written into the device, never
// replaced by a file.
TEST(ReplaceFiles, ADeviceIsWrittenInPlace) {
  if (!fs::is_character_file("/dev/null")) GTEST_SKIP() << "no /dev/null";
  Folder f;
  fs::create_symlink("/dev/null", f.path / "out.txt");
  std::string reason;
  EXPECT_EQ(Replace_File(f.file("out.txt"), "text\n", reason), Replace_Outcome::Done) << reason;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_TRUE(fs::is_symlink(f.path / "out.txt"));
  EXPECT_EQ(f.entries(), 1u);
}

// A file that holds the program's fixed lines whole in its opening lines
// is the program's own and is replaced with no copy; any other regular file
// is the user's and is copied first, an older copy at NAME.bak kept (the new
// one takes NAME.bak.2).  A line that only holds the fixed text among words
// of its own is the user's.
TEST(KeepUserFile, CopiesOnlyAFileWithoutTheOutputsWholeLines) {
  const Own_Output_Test ours = Whole_Lines_Test({"# made by us", "loop_"}, 3);
  // The layouts of a heading with a count: the whole line, fields in place.
  const Own_Output_Test counted = Line_Layouts_Test({">Phase no.: {3} {5} {6} reflections", "{*} of {{{3}}"}, 1);
  struct Case {
    const char* what;
    const char* old;  // nullptr: no file there
    const Own_Output_Test& own;
    Keep_Action action;
  };
  const Own_Output_Test none;
  const Case cases[] = {
      {"nothing there", nullptr, ours, Keep_Action::None},
      {"our lines", "# made by us\nloop_\ndata\n", ours, Keep_Action::None},
      {"our lines in another order, with CR LF", "\r\nloop_\r\n# made by us\r\n", ours, Keep_Action::None},
      {"one of our lines below the lines looked at", "# made by us\n\n\nloop_\n", ours, Keep_Action::Kept},
      {"our text inside a line of the user's", "# made by us, then edited\nloop_\n", ours, Keep_Action::Kept},
      {"a user's file", "data_mine\n_cell_length_a 5\n", ours, Keep_Action::Kept},
      {"our counted heading", ">Phase no.:   1 PbSO4    308 reflections\n", counted, Keep_Action::None},
      {"a user's line with a '>'", "# my list: h k l -> F2 (keep!)\n", counted, Keep_Action::Kept},
      {"our heading with text after it", ">Phase no.:   1 PbSO4    308 reflections, mine\n", counted,
       Keep_Action::Kept},
      {"a field out of its columns", ">Phase no.:  1 PbSO4    308 reflections\n", counted, Keep_Action::Kept},
      {"our other layout: a name of any length, a brace", "the list of {  7}\n", counted, Keep_Action::None},
      {"no test: every file is the user's", "1 2 3\n", none, Keep_Action::Kept},
      {"an empty file", "", none, Keep_Action::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f;
    f.write("out.cif.bak", "an older copy\n");
    if (c.old != nullptr) f.write("out.cif", c.old);
    const Kept_File k = Keep_User_File(f.file("out.cif"), c.own);
    EXPECT_EQ(k.action, c.action);
    EXPECT_EQ(f.read("out.cif.bak"), "an older copy\n");
    if (c.action == Keep_Action::Kept) {
      EXPECT_EQ(k.backup, f.file("out.cif.bak.2"));
      EXPECT_EQ(f.read("out.cif.bak.2"), c.old);
      EXPECT_EQ(f.read("out.cif"), c.old);
      EXPECT_EQ(k.message("out.cif"), " => out.cif is replaced: the old file is kept as out.cif.bak.2");
    } else {
      EXPECT_FALSE(fs::exists(f.path / "out.cif.bak.2"));
      EXPECT_EQ(k.message(f.file("out.cif")), "");
    }
  }
}

// A test is given the part of the file it reads (its first lines, a binary
// header's bytes), not the whole file: a run in a folder of long earlier
// outputs reads a few lines of each.  A file of the user's is still copied
// whole.
TEST(KeepUserFile, ATestReadsOnlyItsPartOfTheFile) {
  const std::string rest(200000, 'x');
  struct Case {
    const char* what;
    std::string text;
    int lines;
    std::size_t bytes;
    std::string seen;  // what the test is given
  };
  const Case cases[] = {
      {"two lines", "# made by us\nloop_\n" + rest + "\n", 2, 0, "# made by us\nloop_\n"},
      {"two lines with CR LF", "# made by us\r\nloop_\r\n" + rest, 2, 0, "# made by us\r\nloop_\r\n"},
      {"a file shorter than its lines", "# made by us", 3, 0, "# made by us"},
      {"a binary header", std::string("HEAD\0\1", 6) + rest, 0, 6, std::string("HEAD\0\1", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool ours : {true, false}) {
      Folder f;
      f.write("out.txt", c.text);
      std::string seen;
      const Own_Output_Test test(
          [&seen, ours](std::string_view text) {
            seen = text;
            return ours;
          },
          c.lines, c.bytes);
      EXPECT_EQ(Is_Program_Output(f.file("out.txt"), test), ours);
      EXPECT_EQ(seen, c.seen);
      seen.clear();
      const Kept_File k = Keep_User_File(f.file("out.txt"), test);
      EXPECT_EQ(seen, c.seen);
      EXPECT_EQ(k.action, ours ? Keep_Action::None : Keep_Action::Kept);
      if (!ours) {
        EXPECT_EQ(f.read("out.txt.bak"), c.text);
      }
    }
  }
  // The library's tests read the lines they look at; tests joined read the
  // most of theirs, or the whole file when one of them reads it whole.
  EXPECT_EQ(Whole_Lines_Test({"a"}, 4).lines(), 4);
  EXPECT_EQ(Line_By_Line_Test({{"a"}, {"b"}, {"c"}}).lines(), 3);
  EXPECT_EQ(Any_Of_Test({Whole_Lines_Test({"a"}, 4), Line_Layouts_Test({"b"}, 9)}).lines(), 9);
  EXPECT_TRUE(All_Of_Test({Whole_Lines_Test({"a"}, 4), Own_Output_Test([](std::string_view) { return true; })})
                  .reads_whole());
}

// A copy that cannot be made (its name is taken by a folder) is reported,
// and the user's file is left whole.
TEST(KeepUserFile, ACopyThatCannotBeMadeIsReported) {
  Folder f;
  f.write("pbso4.cif", "data_mine\n");
  fs::create_directory(f.path / "pbso4.cif.bak");
  const Kept_File k = Keep_User_File(f.file("pbso4.cif"), Whole_Lines_Test({"# made by us"}, 1));
  EXPECT_EQ(k.action, Keep_Action::Failed);
  EXPECT_FALSE(k.reason.empty());
  EXPECT_NE(k.message(f.file("pbso4.cif")).find("not written"), std::string::npos);
  EXPECT_EQ(f.read("pbso4.cif"), "data_mine\n");
}

// Copies are never replaced: each new file of the user's takes the next
// free number, and a file whose bytes a copy holds already is kept by it.
TEST(KeepUserFile, CopiesAreNumberedNeverReplaced) {
  Folder f;
  const char* const users[] = {"first\n", "second\n", "first\n", "third\n"};
  const char* const kept_as[] = {"x.pcr.bak", "x.pcr.bak.2", "x.pcr.bak", "x.pcr.bak.3"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(users[i]);
    f.write("x.pcr", users[i]);
    const Kept_File k = Keep_User_File(f.file("x.pcr"), {});
    EXPECT_EQ(k.action, Keep_Action::Kept);
    EXPECT_EQ(k.backup, f.file(kept_as[i]));
  }
  EXPECT_EQ(f.read("x.pcr.bak"), "first\n");
  EXPECT_EQ(f.read("x.pcr.bak.2"), "second\n");
  EXPECT_EQ(f.read("x.pcr.bak.3"), "third\n");
  EXPECT_EQ(f.entries(), 4u);
}

// An output name that is a symbolic link: the file it leads to is the one
// replaced, so its copy is made beside it, and the message names it and
// the link.
TEST(KeepUserFile, ALinkedFileIsKeptBesideItself) {
  Folder f;
  fs::create_directories(f.path / "work");
  fs::create_directories(f.path / "mine");
  f.write("mine/structure.cif", "data_mine\n");
  fs::create_symlink("../mine/structure.cif", f.path / "work" / "pbso4.cif");
  const Kept_File k = Keep_User_File(f.file("work/pbso4.cif"), Whole_Lines_Test({"# made by us"}, 1));
  EXPECT_EQ(k.action, Keep_Action::Kept);
  EXPECT_EQ(f.read("mine/structure.cif.bak"), "data_mine\n");
  EXPECT_FALSE(fs::exists(f.path / "work" / "pbso4.cif.bak"));
  EXPECT_EQ(k.message("pbso4.cif"), " => ../mine/structure.cif (reached through the link pbso4.cif) is "
                                    "replaced: the old file is kept as ../mine/structure.cif.bak");
  // A link holding an absolute path is shown with the absolute target.
  fs::remove(f.path / "work" / "pbso4.cif");
  fs::create_symlink(f.path / "mine" / "structure.cif", f.path / "work" / "pbso4.cif");
  f.write("mine/structure.cif", "data_other\n");
  const Kept_File a = Keep_User_File(f.file("work/pbso4.cif"), Whole_Lines_Test({"# made by us"}, 1));
  EXPECT_EQ(a.message("pbso4.cif"), " => " + f.file("mine/structure.cif") + " (reached through the link pbso4.cif) "
                                    "is replaced: the old file is kept as " + f.file("mine/structure.cif.bak.2"));
}

// A number field of a layout takes one number in its columns, blanks
// around it (a G field's trailing blanks too), NaN or an infinity, or the
// asterisks of one too wide, and nothing else; a heading followed by rows of numbers is told line
// by line, and a file shorter than the lines looked at is not the output.
TEST(KeepUserFile, NumberFieldsAndLineByLineLayouts) {
  const std::pair<const char*, bool> fields[] = {
      {"   12.500", true}, {"  -1.5E+03", true}, {"   441.857    ", true}, {"     7", true}, {"*****", true},
      {"     .5", true},    {"   1.2.3", false},  {"  12 34", false},       {"   abc", false}, {"      ", false},
      {"   1.5E", false},   {"  -", false},       {"       NaN", true},     {" -Infinity", true},
      {"   Inf", true},     {"  -nan", true},     {"  NaNa", false}};
  for (const auto& [field, number] : fields) {
    SCOPED_TRACE(field);
    EXPECT_EQ(Has_Line_Layout(field, "{#" + std::to_string(std::string_view(field).size()) + "}"), number);
  }
  EXPECT_FALSE(Has_Line_Layout("  1.0", "{#6}"));  // shorter than its field
  const Own_Output_Test rows = Line_By_Line_Test({{"{#8}{#8}  Background of: {*}", "!  Background of: {*}"},
                                                  {"{#7}{#7}", "{#7}"}});
  EXPECT_TRUE(rows("    10.0    0.05  Background of: abc   \n  441.8  440.1\n"));
  EXPECT_TRUE(rows("!  Background of: abc\r\n    3.5\r\n"));
  EXPECT_FALSE(rows("    10.0    0.05  Background of: abc\n"));       // no row
  EXPECT_FALSE(rows("    10.0    0.05  Background of: abc\n  441.8  total\n"));  // a word in a row
  EXPECT_FALSE(rows("  2theta    step  Background of: abc\n  441.8  440.1\n"));  // words for numbers
  EXPECT_FALSE(rows(""));
}

// A free-form number of a layout ("{#}") ends at the next blank: a line of
// numbers separated by single blanks, and not one with a word, two blanks
// or a number missing.
TEST(KeepUserFile, FreeFormNumberLayouts) {
  const std::pair<const char*, bool> lines[] = {
      {" 10.0 360.5 358.25 2.25", true}, {" 10.0 360.5 358.25", false},
      {" 10.0  360.5 358.25 2.25", false}, {" 10.0 360.5 358.25 2.25 ", false}, {"10.0 360.5 358.25 2.25", false},
      {" 10.0 360.5 358.25 2.2.5", false}, {" 1E+03 -0.5 .5 -7", true}};
  for (const auto& [line, taken] : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Has_Line_Layout(line, " {#} {#} {#} {#}"), taken);
  }
}

}  // namespace
}  // namespace orbelin::text
