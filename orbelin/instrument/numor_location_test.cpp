/*
 * Runs the folder setup, the numor search, the cycle walk and the expansion of compressed numors
 * against small archives built in scratch folders. The module's folders, flags, command and clock
 * are one shared state, so tests that use them first create an Environment, which resets that
 * state and hides the machine's own variables. Archive adds a data folder, a temporary folder and
 * a fixed year, after which Find_Numor_File sets its folders up from the variables. Small shell
 * scripts take the place of the archiver, so that its output and its exit status can be chosen for
 * each case.
 */
#include "orbelin/instrument/numor_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "orbelin/instrument/numor_fixtures_test.h"
#include "orbelin/text/work_directory.h"

namespace orbelin::instrument {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

const std::string sep(1, static_cast<char>(fs::path::preferred_separator));

// The four variables of the search, set for one test and restored after it.
class Environment {
 public:
  // Saves the variables in the order of names, because the destructor pairs the two lists by
  // index. The reset comes after the unsetting, so a test begins with neither folders of an
  // earlier test nor variables of the machine.
  Environment() {
    for (const char* name : names) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    Reset_Numor_Location();
  }
  // A variable that was not set before is unset again instead of being left as an empty text. The
  // reset also removes the private folder of expanded copies.
  ~Environment() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(names[i], saved_[i]->c_str(), 1);
      else
        unsetenv(names[i]);
    }
    Reset_Numor_Location();
  }
  void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

 private:
  static constexpr const char* names[] = {"QXVDATA", "TEMP", "TMP", "USERPROFILE"};
  std::vector<std::optional<std::string>> saved_;
};

// Creates the parent folders first, so a test can name a whole archive path in one call.
void make_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  write_file(path, text);
}

// Writes a shell script and returns its path; the execute permission is needed because the
// archiver is started directly as a program.
std::string stub(const Scratch_Folder& f, const std::string& name, const std::string& body) {
  const std::string path = f / name;
  write_file(path, "#!/bin/sh\n" + body);
  chmod(path.c_str(), 0755);
  return path;
}

TEST(NumorLocation, DataFolderAndClosingSeparator) {
  Environment env;
  Scratch_Folder f;
  Set_Data_Directory(f.path());
  EXPECT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(Data_Directory, f.path() + sep);
  EXPECT_TRUE(Data_Directory_Exists);
  // A path that already ends with a separator gets no second one.
  Set_Data_Directory(f.path() + "/");
  EXPECT_EQ(Data_Directory, f.path() + "/");
  Set_Data_Directory("  ");
  EXPECT_EQ(Data_Directory, "");
  EXPECT_TRUE(Data_Directory_Exists);
  // The folder is kept although it is missing, and the message quotes it with the separator
  // already added.
  Set_Data_Directory(f / "missing");
  EXPECT_EQ(Instrm_Error.message,
            "The QXV directory: '" + (f / "missing") + sep + "' doesn't exist");
  EXPECT_FALSE(Data_Directory_Exists);
  EXPECT_EQ(Data_Directory, f / "missing" + sep);
}

TEST(NumorLocation, EnvironmentFoldersWithoutSitePaths) {
  Environment env;
  Scratch_Folder f;
  // A marker value, compared again at the end: none of the existence tests in between may change
  // it.
  text::Work_Directory = "unchanged/";
  // QXVDATA unset: no data folder at all, nothing probed.
  Set_Default_Data_Directory();
  EXPECT_EQ(Data_Directory, "");
  EXPECT_FALSE(Data_Directory_Exists);
  // None of TEMP, TMP, USERPROFILE: the system's temporary folder, not the root.
  std::error_code ec;
  EXPECT_EQ(Temp_Directory, fs::temp_directory_path(ec).string() + sep);
  EXPECT_TRUE(Temp_Directory_Exists);
  env.set("TMP", f.path());
  Set_Temp_Directory();
  EXPECT_EQ(Temp_Directory, f.path() + sep);
  // TEMP wins over TMP even though its folder is missing and that of TMP exists; the choice goes
  // by which variable is set, not by which folder is there.
  env.set("TEMP", f / "absent");
  Set_Temp_Directory();
  EXPECT_EQ(Temp_Directory, f / "absent" + sep);
  EXPECT_FALSE(Temp_Directory_Exists);
  env.set("QXVDATA", f.path());
  Set_Data_Directory_From_Env();
  EXPECT_EQ(Data_Directory, f.path() + sep);
  EXPECT_TRUE(Data_Directory_Exists);
  EXPECT_EQ(text::Work_Directory, "unchanged/");
}

TEST(NumorLocation, NumorAndGeometryFolders) {
  Environment env;
  Scratch_Folder f;
  fs::create_directories(f / "142/nx13");
  fs::create_directories(f / "data/nx13");
  Set_Data_Directory(f.path());
  // Year 2014 and year 14 with cycle 2 both give "142". A year without a cycle falls back to
  // "data", and a working folder takes precedence over instrument, year and cycle.
  struct Case {
    std::optional<std::string_view> work_dir, instrument;
    std::optional<int> year, cycle;
    std::string folder, message;
  } cases[] = {
      {{}, "Nx13", 2014, 2, f / "142/nx13" + sep, ""},
      {{}, "Nx13", 14, 2, f / "142/nx13" + sep, ""},
      {{}, "Nx13", {}, {}, f / "data/nx13" + sep, ""},
      {{}, "Nx13", 2014, {}, f / "data/nx13" + sep, ""},
      {f.path(), "Nx13", 2014, 2, f.path() + sep, ""},
      {{},
       "Nx13",
       2014,
       3,
       "",
       "The INSTRM directory: '" + f / "143/nx13" + sep + "' doesn't exist"},
      {"", {}, {}, {}, "", "Provided working directory string is empty"},
      {{}, {}, {}, {}, "", "A working directory or an instrument name must be at least provided."},
      {{}, " ", {}, {}, "", "An instrument name must be at least provided"},
      {{},
       "../..",
       {},
       {},
       "",
       " Invalid instrument name: '../..' (only letters, digits, '_' and '-')"},
      {{},
       "a/b",
       {},
       {},
       "",
       " Invalid instrument name: 'a/b' (only letters, digits, '_' and '-')"},
  };
  for (const Case& c : cases) {
    // The failing cases expect a blank folder, so one left over from the case before must not
    // remain.
    Numor_Directory.clear();
    Set_Numor_Directory(c.work_dir, c.instrument, c.year, c.cycle);
    EXPECT_EQ(Instrm_Error.message, c.message);
    EXPECT_EQ(Numor_Directory, c.folder);
  }
  Set_Geometry_Directory(f.path());
  EXPECT_EQ(Geometry_Directory, f.path() + sep);
  EXPECT_TRUE(Geometry_Directory_Exists);
  Set_Geometry_Directory(f / "none");
  EXPECT_EQ(Instrm_Error.message,
            "The INSTRM Geometry directory doesn't exist, current directory assumed");
  EXPECT_EQ(Geometry_Directory, "");
  Set_Geometry_Directory();
  EXPECT_TRUE(Geometry_Directory_Exists);
}

// From 2014 the walk covers the years 14 to 00 and 99 to 73, that is 15 + 27 = 42 years of 7
// cycles, 294 names. After cycle 1 it goes to cycle 7 of the year before, "141" to "137". Starting
// at 73 leaves one year, and starting at 72 gives a blank name at once.
TEST(NumorLocation, CycleWalkFromAnInjectedClock) {
  Environment env;
  struct Case {
    int year;
    std::vector<std::string> first;
    int names;
  } cases[] = {
      {2014, {"147", "146", "145", "144", "143", "142", "141", "137"}, 294},
      {2073, {"737", "736", "735", "734", "733", "732", "731"}, 7},
      {2072, {}, 0},
      {2005, {"057", "056", "055", "054", "053"}, (5 + 28) * 7},
  };
  for (const Case& c : cases) {
    Cycle_Clock = [&] { return c.year; };
    std::string name;
    Cycle_Directory_Name(name, true);
    int n = 0;
    while (!name.empty()) {
      if (n < static_cast<int>(c.first.size())) {
        EXPECT_EQ(name, c.first[static_cast<std::size_t>(n)]) << c.year;
      }
      ++n;
      Cycle_Directory_Name(name);
    }
    EXPECT_EQ(n, c.names) << c.year;
  }
  // The last walk ran to its end, so the kept state still gives a blank name.
  Cycle_Directory_Name(Cycle_Text, false);  // keeps the state
  EXPECT_EQ(Cycle_Text, "");
}

// An archive in a scratch folder with QXVDATA and TEMP pointing into it.
struct Archive {
  // Declared first, so its reset has run before the constructor body sets the clock, which the
  // reset would clear.
  Environment env;
  Scratch_Folder f;
  std::string data, temp;
  explicit Archive(const std::string& data_name = "archive") {
    data = f / data_name;
    temp = f / "tmp";
    fs::create_directories(data);
    fs::create_directories(temp);
    env.set("QXVDATA", data);
    env.set("TEMP", temp);
    Cycle_Clock = [] { return 2014; };
  }
};

TEST(NumorLocation, CandidatesInTheirOrder) {
  Archive a;
  // The second digit of 012345 is 1, hence the further folder nx13_1; nx05 has no such folder.
  make_file(a.data + "/143/nx13/nx13_1/012345", "cycle 143");
  make_file(a.data + "/data/nx05/000123", "data");
  make_file(a.data + "/data-1/nx05/000123", "data-1");
  make_file(a.data + "/data-1/nx05/000124", "data-1 only");
  make_file(a.data + "/131/nx05/000125", "walk");
  std::string path, archive;
  // Leading blanks and upper case in the instrument name are accepted, and year 14 with cycle 3
  // leads to folder "143".
  Find_Numor_File(12345, "  Nx13", path, 14, 3, &archive);
  EXPECT_EQ(path, a.data + "/143/nx13/nx13_1/012345");
  EXPECT_EQ(archive, path);
  // Numor 123 lies in both "data" and "data-1", and "data" is searched first. Numor 125 is in
  // neither, so it is found only by walking back from "147" to "131".
  struct Case {
    int numor;
    std::string content;
  } cases[] = {{123, "data"}, {124, "data-1 only"}, {125, "walk"}};
  for (const Case& c : cases) {
    Find_Numor_File(c.numor, "nx05", path);
    EXPECT_EQ(read_file(path), c.content) << c.numor;
  }
  // archive still holds the path of the first search, so this also shows that a search without a
  // result blanks it.
  Find_Numor_File(999, "nx05", path, std::nullopt, std::nullopt, &archive);
  EXPECT_EQ(path, "");
  EXPECT_EQ(archive, "");
  EXPECT_FALSE(Instrm_Error.flag);
  for (const char* bad : {"..", "a/b", "nx13\"&x"}) {
    Find_Numor_File(12345, bad, path);
    EXPECT_EQ(path, "");
    EXPECT_TRUE(Instrm_Error.flag) << bad;
    EXPECT_NE(Instrm_Error.message.find(std::string("'") + bad + "'"), std::string::npos);
  }
}

TEST(NumorLocation, NoDataFolderMeansNotFound) {
  Environment env;
  // Filled beforehand to show that the search blanks it.
  std::string path = "x";
  Find_Numor_File(1, "nx05", path);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(Data_Directory, "");
}

TEST(NumorLocation, CompressedCopyExpandedIntoAPrivateFolder) {
  // A data folder whose path holds a quote and an ampersand, passed to the
  // archiver as one argument.
  Archive a("we\"ird & dir; touch PWNED");
  // The loop runs through the arguments and leaves the last one in the variable, which is the
  // compressed path; the words e, -y and -so are ignored.
  const std::string cat = stub(a.f, "cat-stub", "for last; do :; done\ncat \"$last\"\n");
  Set_Decompress_Command("\"" + cat + "\" e -y -so");
  make_file(a.data + "/137/nx13/nx13_1/012345.Z", "nx13 numor 12345");
  make_file(a.data + "/137/nx05/012345.Z", "nx05 numor 12345");
  // Has the plain six-digit name of the numor, to show that an expansion does not overwrite a file
  // already in the temporary folder.
  write_file(a.temp + "/012345", "a user's own file");
  std::string path, archive;
  Find_Numor_File(12345, "Nx13", path, std::nullopt, std::nullopt, &archive);
  ASSERT_FALSE(Instrm_Error.flag) << Instrm_Error.message;
  EXPECT_EQ(archive, a.data + "/137/nx13/nx13_1/012345.Z");
  EXPECT_EQ(read_file(path), "nx13 numor 12345");
  // Instrument, cycle and numor all enter the name of the copy, so equal numors of two instruments
  // stay apart.
  EXPECT_EQ(fs::path(path).filename(), "nx13_137_012345");
  const fs::path folder = fs::path(path).parent_path();
  EXPECT_EQ(folder.parent_path(), fs::path(a.temp));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Another instrument's numor of that number is its own copy.
  std::string other;
  Find_Numor_File(12345, "nx05", other);
  EXPECT_EQ(read_file(other), "nx05 numor 12345");
  EXPECT_EQ(read_file(path), "nx13 numor 12345");
  EXPECT_EQ(read_file(a.temp + "/012345"), "a user's own file");
  // If the path went through a command interpreter, the words after the semicolon would create
  // this file.
  EXPECT_FALSE(fs::exists(a.f / "PWNED"));
  EXPECT_FALSE(fs::exists("PWNED"));
  Reset_Numor_Location();
  EXPECT_FALSE(fs::exists(folder));
}

TEST(NumorLocation, FailingOrSilentArchiverIsAnError) {
  Archive a;
  make_file(a.data + "/143/nx07/nx07_0/001234.Z", "compressed");
  // Three endings are told apart: a nonzero status, status 0 with empty output, and an end by a
  // signal, which leaves no status to report.
  struct Case {
    std::string body, message;
  } cases[] = {
      {"exit 3\n",
       " The archiver failed (status 3) expanding " + a.data + "/143/nx07/nx07_0/001234.Z"},
      {"exit 0\n", " The archiver wrote nothing expanding " + a.data + "/143/nx07/nx07_0/001234.Z"},
      {"kill -9 $$\n",
       " The archiver failed (no exit status) expanding " + a.data + "/143/nx07/nx07_0/001234.Z"},
  };
  int k = 0;
  for (const Case& c : cases) {
    Set_Decompress_Command(stub(a.f, "stub" + std::to_string(k++), c.body));
    std::string path = "x", archive;
    Find_Numor_File(1234, "nx07", path, 2014, 3, &archive);
    EXPECT_EQ(Instrm_Error.message, c.message);
    EXPECT_EQ(path, "");
    // The archive file found is still reported when its expansion fails; only path is blank.
    EXPECT_EQ(archive, a.data + "/143/nx07/nx07_0/001234.Z");
  }
  Set_Decompress_Command(a.f / "no-such-archiver");
  std::string path;
  Find_Numor_File(1234, "nx07", path, 2014, 3);
  EXPECT_EQ(Instrm_Error.message, " The archiver cannot be started: " + (a.f / "no-such-archiver"));
}

TEST(NumorLocation, HeaderAndFrameLines) {
  Scratch_Folder f;
  const std::string marker(80, 'S');
  // The header is the 20 lines before the first marker. The first frame is that marker and the 9
  // lines up to the next one, 10 in all.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "header line\n";
  text += marker + "\n";
  for (int i = 0; i < 9; ++i) text += "frame line\n";
  text += marker + "\nmore\n";
  write_file(f / "frames", text);
  write_file(f / "no-header", marker + "\nx\n");
  write_file(f / "no-frame", "a\nb\n" + marker + "\n");
  int h = 0, l = 0;
  Get_Header_Frame_Lines(f / "frames", h, l);
  EXPECT_FALSE(Instrm_Error.flag);
  EXPECT_EQ(h, 20);
  EXPECT_EQ(l, 10);
  Get_Header_Frame_Lines(f / "no-header", h, l);
  EXPECT_EQ(Instrm_Error.message, " " + (f / "no-header") + " has no header.");
  Get_Header_Frame_Lines(f / "no-frame", h, l);
  EXPECT_EQ(Instrm_Error.message, " " + (f / "no-frame") + " has no frame.");
  // The header count is set even though the frame is missing.
  EXPECT_EQ(h, 2);
  Get_Header_Frame_Lines(f / "none", h, l);
  EXPECT_EQ(Instrm_Error.message, " The file " + (f / "none") + " does not exist.");
}

}  // namespace
}  // namespace orbelin::instrument
