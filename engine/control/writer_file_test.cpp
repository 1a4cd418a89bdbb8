/*
 * Checks what happens on disk when the control file is replaced. Each test reads the base control
 * file into a model, points the run at a scratch folder and lets Write_PCR_File write there. The
 * parameterised test swaps one system call for a failing one and expects the old file, its mode
 * and the folder to be unchanged. The others cover the successful paths: kept permissions, links,
 * the choice between the .pcr and the .new file, and values too wide for their fields. The error
 * texts are read from the shared FreeFormat_Error, so they must be checked before another write
 * changes it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/control/control_file_test.h"
#include "orbelin/text/file_replace.h"
#include "engine/control/writer_test.h"

namespace engine::control {
namespace {

namespace fs = std::filesystem;
using namespace engine::run;
using orbelin::text::Replace_Calls;
using orbelin::text::System_Replace_Calls;
using run::testing::Scratch_Folder;
using testing::Reader_Context;

// Directory iteration has no fixed order, so the names are sorted to be comparable with a literal
// list. The tests use it to detect a temporary file left behind.
std::vector<std::string> Folder_Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// One failing step: inject replaces a single call in a set of otherwise real ones, and first_line
// and error give the two report lines expected from it.
struct Fault {
  const char* step;
  std::function<void(Replace_Calls&)> inject;
  const char* first_line;
  int error;  // the reason reported
};

// GoogleTest finds this by argument-dependent lookup and prints the step's name in place of the
// raw bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.step; }

class Replacement_Faults : public ::testing::TestWithParam<Fault> {};

// A failure at any step of the replacement leaves the user's file as it was,
// removes the temporary file and names the file in the error.
TEST_P(Replacement_Faults, LeaveTheFileAsItWas) {
  const Fault& f = GetParam();
  Scratch_Folder folder;
  folder.write("job.pcr", "the user's control file\n");
  ::chmod((folder.path / "job.pcr").c_str(), 0640);
  Reader_Context c(std::string(QUORVANE_TESTDATA) + "/");
  Read_PCR_Text(c.rc, testing::Control_File{}.text());
  // A model that failed to read would leave an error code of its own and blur the check for code
  // 100 below.
  ASSERT_EQ(c.code(), 0) << c.messages();
  c.rc.Work_Folder = folder.folder();
  c.rc.Code = "job";
  // Starting from the system's calls means that the steps before the injected failure really act
  // on the disk, so there is a temporary file to clean up.
  Replace_Calls calls = System_Replace_Calls();
  f.inject(calls);
  EXPECT_FALSE(Write_PCR_File(c.rc, "job.pcr", nullptr, calls));
  EXPECT_EQ(folder.read("job.pcr"), "the user's control file\n");
  // Any second name in the folder would be a temporary file that was not removed.
  EXPECT_EQ(Folder_Names(folder.path), std::vector<std::string>{"job.pcr"});
  struct stat st {};
  ASSERT_EQ(::stat((folder.path / "job.pcr").c_str(), &st), 0);
  // The mask keeps the permission bits with the set-id and sticky bits and drops the file type,
  // which st_mode also carries.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(c.code(), 100);
  EXPECT_EQ(orbelin::text::FreeFormat_Error.report[0], f.first_line);
  EXPECT_EQ(orbelin::text::FreeFormat_Error.report[1], std::string(" ") + std::strerror(f.error));
}

// The cases follow the order of a replacement: open, write, sync, close, rename. Only a failure to
// create the temporary file reports an opening error; the later ones report a writing error. The
// step names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, Replacement_Faults,
    ::testing::Values(Fault{"open",
                            [](Replace_Calls& c) {
                              // Fails as the system call would, with -1 and errno set, before any
                              // file has been created.
                              c.make_temporary = [](char*) {
                                errno = EACCES;
                                return -1;
                              };
                            },
                            "Error opening file: job.pcr", EACCES},
                      Fault{"write_no_space",
                            [](Replace_Calls& c) {
                              c.write = [](int, const void*, std::size_t) -> ssize_t {
                                errno = ENOSPC;
                                return -1;
                              };
                            },
                            "Error writing file: job.pcr", ENOSPC},
                      Fault{"write_short_then_no_space",
                            [](Replace_Calls& c) {
                              // The counter sits behind a shared pointer because std::function
                              // copies its target: every copy of the call must see the same count.
                              // The first write takes at most 10 bytes, which forces the writer to
                              // come back for the rest, and that second call fails.
                              auto calls = std::make_shared<int>(0);
                              c.write = [calls](int fd, const void* data,
                                                std::size_t size) -> ssize_t {
                                if ((*calls)++ == 0)
                                  return ::write(fd, data, std::min<std::size_t>(size, 10));
                                errno = ENOSPC;
                                return -1;
                              };
                            },
                            "Error writing file: job.pcr", ENOSPC},
                      Fault{"sync",
                            [](Replace_Calls& c) {
                              c.sync = [](int) {
                                errno = EIO;
                                return -1;
                              };
                            },
                            "Error writing file: job.pcr", EIO},
                      Fault{"close",
                            [](Replace_Calls& c) {
                              // The descriptor is really closed before the failure is reported, so
                              // the test does not leak it.
                              c.close = [](int fd) {
                                ::close(fd);
                                errno = EIO;
                                return -1;
                              };
                            },
                            "Error writing file: job.pcr", EIO},
                      Fault{"rename",
                            [](Replace_Calls& c) {
                              // By now the temporary file is complete; only the exchange of names
                              // fails, so both files exist and the new one has to go.
                              c.rename = [](const char*, const char*) {
                                errno = EXDEV;
                                return -1;
                              };
                            },
                            "Error writing file: job.pcr", EXDEV}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.step); });

// A model read from the base file, with a scratch folder as the place to write. Members are
// destroyed in reverse order, so the folder outlives the context that refers to it.
struct Written_Job {
  Scratch_Folder folder;
  Reader_Context c{std::string(QUORVANE_TESTDATA) + "/"};
  Written_Job() {
    Read_PCR_Text(c.rc, testing::Control_File{}.text());
    c.rc.Work_Folder = folder.folder();
    c.rc.Code = "job";
  }
};

TEST(Replacement, KeepsPermissionsAndReplacesTheTargetOfALink) {
  Written_Job j;
  // Taken in memory first, this text is what each successful write below must leave on disk.
  const std::string text = Write_PCR_Text(j.c.rc);
  j.folder.write("job.pcr", "old\n");
  ::chmod((j.folder.path / "job.pcr").c_str(), 0604);
  ASSERT_TRUE(Write_PCR_File(j.c.rc, "job.pcr"));
  EXPECT_EQ(j.folder.read("job.pcr"), text);
  struct stat st {};
  ASSERT_EQ(::stat((j.folder.path / "job.pcr").c_str(), &st), 0);
  // 0604 is an unlikely mode for a newly created file, so finding it again shows that it was taken
  // over from the old one.
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  // A destination reached through links is replaced at its target, and the
  // links stay links.
  fs::create_directory(j.folder.path / "store");
  j.folder.write("store/real.pcr", "old\n");
  fs::create_symlink("store/real.pcr", j.folder.path / "middle.pcr");
  // The chain is link.pcr to middle.pcr to store/real.pcr. A rename onto link.pcr itself would put
  // a plain file in place of the link, which the two is_symlink checks would catch.
  fs::create_symlink("middle.pcr", j.folder.path / "link.pcr");
  ASSERT_TRUE(Write_PCR_File(j.c.rc, "link.pcr"));
  EXPECT_EQ(j.folder.read("store/real.pcr"), text);
  EXPECT_TRUE(fs::is_symlink(j.folder.path / "link.pcr"));
  EXPECT_TRUE(fs::is_symlink(j.folder.path / "middle.pcr"));
  // The folder of the target is checked as well, since a temporary file could have been left
  // there.
  EXPECT_EQ(Folder_Names(j.folder.path / "store"), std::vector<std::string>{"real.pcr"});
  // A folder that does not exist: the open fails and names the file.
  EXPECT_FALSE(Write_PCR_File(j.c.rc, "missing/job.new"));
  EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 100);
  EXPECT_EQ(orbelin::text::FreeFormat_Error.report[0], "Error opening file: missing/job.new");
}

TEST(Replacement, EndOfRunChoosesTheFileAndLeavesTheModelAsItWas) {
  Written_Job j;
  // The dump serves as a fingerprint of the model: comparing it after the write shows that writing
  // changed nothing that it lists.
  const std::string before = Dump_Model(j.c.rc);
  // Pcr 1 rewrites the control file itself.
  ASSERT_EQ(j.c.rc.Model.Pcr, 1);
  EXPECT_EQ(PCR_Destination(j.c.rc), "job.pcr");
  ASSERT_TRUE(Write_PCR_File(j.c.rc));
  EXPECT_TRUE(j.folder.exists("job.pcr"));
  EXPECT_EQ(Dump_Model(j.c.rc), before);
  // A final chi-square above 1.2 times the initial one keeps the user's file
  // and writes the .new one, which says Pcr 2.
  j.c.out.str("");
  // 13 divided by 10 is 1.3, above the 1.2 allowed.
  ASSERT_TRUE(Write_Control_File_At_End(j.c.rc, 10.0f, 13.0f));
  EXPECT_TRUE(j.folder.exists("job.new"));
  EXPECT_EQ(j.c.rc.Model.Pcr, 2);
  EXPECT_NE(j.c.out.str().find("Current parameters are saved in a file of extension NEW"),
            std::string::npos);
  // The line under the header begins with Mat 0 and Pcr 2, so the file itself carries the changed
  // value.
  EXPECT_NE(j.folder.read("job.new").find("!Mat Pcr NLI Rpa Sym Sho\n   0   2"), std::string::npos);
  // Pcr 0 writes nothing.
  j.c.rc.Model.Pcr = 0;
  // The earlier job.new has to go first, otherwise its presence would say nothing about this call.
  fs::remove(j.folder.path / "job.new");
  // Writing nothing still counts as success, hence the true result with no file.
  ASSERT_TRUE(Write_Control_File_At_End(j.c.rc, 10.0f, 5.0f));
  EXPECT_FALSE(j.folder.exists("job.new"));
}

// 1234567.000 needs 11 characters where F9.3 gives 9, and -123.45678 needs 10 in F9.5. The writer
// must widen the field and warn, and the reader must still get the numbers back.
TEST(Replacement, AValueTooWideForItsFieldReadsBackWithItsWarning) {
  Written_Job j;
  j.c.rc.Model.pattern(1).Bkpos = 1234567.0f;  // F9.3
  j.c.rc.Model.phase(1).Nat = 2;
  j.c.rc.Model.atom(1).P(model::Atom_Column::Biso) = -123.45678f;  // Biso in F9.5
  ASSERT_TRUE(Write_PCR_File(j.c.rc));
  EXPECT_NE(
      j.c.out.str().find("Warning!!, Bkpos of the wavelength line of pattern 1 is too wide for its "
                         "field F9.3: written in full as 1234567.000"),
      std::string::npos)
      << j.c.out.str();
  EXPECT_NE(j.c.out.str().find("Warning!!, Biso of atom Fe of phase 1 is too wide"),
            std::string::npos)
      << j.c.out.str();
  const std::string text = j.folder.read("job.pcr");
  // A Fortran-style field that overflows is filled with asterisks, which would lose the value.
  EXPECT_EQ(text.find('*'), std::string::npos) << text;
  Reader_Context again(std::string(QUORVANE_TESTDATA) + "/");
  Read_PCR_Text(again.rc, text);
  ASSERT_EQ(again.code(), 0) << again.messages();
  // Exact equality is possible because a float holds whole numbers up to 16777216 without
  // rounding; the Biso value below is compared within a few units of the last place instead.
  EXPECT_EQ(again.rc.Model.pattern(1).Bkpos, 1234567.0f);
  EXPECT_FLOAT_EQ(again.rc.Model.atom(1).P(model::Atom_Column::Biso), -123.45678f);
}

}  // namespace
}  // namespace engine::control
