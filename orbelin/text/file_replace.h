#pragma once
// Replacing a file on disk so that a failure at any step leaves it as it
// was: the new contents go to a temporary file in the same folder, every
// write is checked, the file is synced and closed, and only then renamed over
// the old one.
#include <sys/types.h>

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orbelin::text {

enum class Replace_Outcome { Done, Open_Failed, Write_Failed };

// The system calls the replacement makes, in the order it makes them; tests
// replace one to make it fail.
struct Replace_Calls {
  std::function<int(char* name_template)> make_temporary;  // mkstemp
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<int(int fd)> sync;  // fsync
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
};
// The calls of the system.
Replace_Calls System_Replace_Calls();

// The new content of a file written as a stream, straight to its temporary
// file beside the target (a target reached through symbolic links is
// replaced at its final target; an existing one keeps its permission bits, a
// new one gets those of a newly created file; a target that is a device or a
// pipe is written in place, never replaced).  close() puts it in place; a
// file that is not closed is removed and leaves the target as it was.  The
// first failure (of the temporary file's creation or of a write) is kept
// with the system's explanation, and close() reports it.
class Replacing_File : public std::ostream {
 public:
  Replacing_File();
  explicit Replacing_File(const std::string& path,
                          const Replace_Calls& calls = System_Replace_Calls());
  ~Replacing_File() override;
  Replacing_File(const Replacing_File&) = delete;
  Replacing_File& operator=(const Replacing_File&) = delete;
  Replacing_File(Replacing_File&& other) noexcept;
  Replacing_File& operator=(Replacing_File&& other) noexcept;

  // Starts the replacement of `path`; false when the temporary file cannot
  // be made (reason() says why).  A replacement already started is dropped.
  bool open(const std::string& path, const Replace_Calls& calls = System_Replace_Calls());
  bool is_open() const;
  const std::string& path() const { return path_; }

  // Writes what is buffered, syncs and closes the temporary file, then
  // renames it over the target.  Done, or the failure with reason(); the
  // target is then untouched and the temporary file removed.
  Replace_Outcome close();
  // Leaves the target as it was and removes the temporary file.
  void discard();
  const std::string& reason() const { return reason_; }

  // The two halves of close(), for several files put in place together.
  Replace_Outcome finish();
  bool rename_over();

 private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
  Replace_Calls calls_;
  std::string path_, target_, temporary_, reason_;
  Replace_Outcome outcome_ = Replace_Outcome::Done;
  bool finished_ = false;
  bool in_place_ = false;  // a target that is no regular file, written as it is
};

// Puts several replacements in place as one: every file is finished first
// (written, synced, closed); only when all of them are on disk are they
// renamed over their targets, in order.  A failure before the renames (a
// full disk, a folder that cannot be written) leaves every target as it was
// and removes every temporary file; `failed` names the target concerned and
// `reason` holds the system's explanation.
Replace_Outcome Close_Together(std::span<Replacing_File* const> files, std::string& failed,
                               std::string& reason);

// Replaces the file `path` by `contents`; on failure the target is untouched,
// the temporary file removed, and `reason` holds the system's explanation.
Replace_Outcome Replace_File(const std::string& path, std::string_view contents,
                             std::string& reason,
                             const Replace_Calls& calls = System_Replace_Calls());

// One file of a replacement of several.
struct File_Contents {
  std::string path;
  std::string contents;
};

// Replaces several files as one, as Close_Together does.
Replace_Outcome Replace_Files(const std::vector<File_Contents>& files, std::string& failed,
                              std::string& reason,
                              const Replace_Calls& calls = System_Replace_Calls());

// Removes the temporary files a replacement of `path` left behind when it
// was killed before its rename: the regular files of the current user named
// "." + the target's name + "." + six letters or digits, in the target's
// folder.  Returns the number removed.
int Remove_Stale_Temporaries(const std::string& path);

// What Keep_User_File found at the name an output is about to be written to.
enum class Keep_Action {
  None,    // nothing there, no regular file, or a file this program wrote
  Kept,    // a file of the user's, copied before it is replaced
  Failed,  // a file of the user's that could not be copied: write nothing
};
struct Kept_File {
  Keep_Action action = Keep_Action::None;
  std::string backup;  // the copy's name (Kept), or the name it could not take
  std::string reason;  // the system's explanation (Failed)
  // When the output's name is a symbolic link: the file it leads to, which
  // the output replaces, as seen from the link's folder (absolute when a
  // link on the way is), and beside which the copy is made; else empty.
  std::string link_target;
  std::string copy_suffix = ".bak";  // the copy's name is the file's + this
  // The line that tells the user ("" for None): the file, shown as `path`
  // (through the link to the file it leads to), and its copy, or why it was
  // not written.
  std::string message(const std::string& path) const;
};

// Whether the text of a file found at an output's name is one this
// program wrote in an earlier run, with the part of the file the test
// reads: its first `lines` lines, or its first `bytes` bytes (a binary
// file's header), or both; neither given, the whole file.  Only that part is
// read to tell a file (Keep_User_File reads the rest of a file of the user's
// to copy it), so that a run in a folder of earlier outputs does not read
// them whole; a test given a part sees the same text as the whole file
// would show it there.  The tests below declare their part; a test made
// from any other function reads the whole file.
class Own_Output_Test {
 public:
  Own_Output_Test() = default;
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Own_Output_Test> &&
             std::is_invocable_r_v<bool, const F&, std::string_view>)
  Own_Output_Test(F test, int lines = 0, std::size_t bytes = 0)
      : test_(std::move(test)), lines_(lines), bytes_(bytes) {}
  bool operator()(std::string_view text) const { return test_(text); }
  explicit operator bool() const { return static_cast<bool>(test_); }
  int lines() const { return lines_; }
  std::size_t bytes() const { return bytes_; }
  bool reads_whole() const { return lines_ <= 0 && bytes_ == 0; }

 private:
  std::function<bool(std::string_view)> test_;
  int lines_ = 0;
  std::size_t bytes_ = 0;
};

// Before an output replaces `path`: a regular file there (reached through
// symbolic links) that `own` does not take for this program's output is
// one the user made or brought; an empty file holds nothing to keep.  That
// file is copied beside itself as NAME.bak through a replacement by rename.
// A copy already there is never replaced: when NAME.bak holds other bytes
// the copy takes the first free name of NAME.bak.2, NAME.bak.3, ...; when
// one of them holds the same bytes, that one is the copy and nothing is
// written.  The temporary files a killed copy left behind are removed first.
Kept_File Keep_User_File(const std::string& path, const Own_Output_Test& own);
// Whether the regular file at `path` (reached through symbolic links) is
// this program's output, or empty: a file that `own` takes for one, and so
// one a program may remove or replace with no copy.  False for nothing at
// all, a name that is no regular file, a file that cannot be read and a
// file of the user's.
bool Is_Program_Output(const std::string& path, const Own_Output_Test& own);
// The program's output is a file whose first `lines` lines hold each of
// `wanted` as a whole line: lines the program always writes there, in a
// layout of its own, which a file of the user's does not carry by chance.
// A line that only holds one of them among other text does not count.
Own_Output_Test Whole_Lines_Test(std::vector<std::string> wanted, int lines);
// As Whole_Lines_Test for a line that carries numbers of the run (counts,
// a cell): the program's output is a file one of whose first `lines` lines
// has, from its first character to its last, one of `layouts` (the forms of
// that line the program writes).  A layout is the line's fixed text with
// its fields written "{N}", a field of N characters (a number in its
// columns), "{#N}", a field of N characters that holds one number and
// blanks around it (digits with a sign, a point and an exponent, or the
// asterisks of a number too wide for it), "{#}", a number in as many
// characters as it takes, up to the next blank or the line's end (a
// free-form value), or "{*}", a text of any length (a name); "{{" is a
// brace.
Own_Output_Test Line_Layouts_Test(std::vector<std::string> layouts, int lines);
// For an output whose opening lines all have layouts of their own (a
// heading, then rows of numbers): the program's output is a file whose
// first lines have, line by line, one of the layouts given for that line
// (line k one of `lines[k]`, as Line_Layouts_Test reads them); a file with
// fewer lines is not.
Own_Output_Test Line_By_Line_Test(std::vector<std::vector<std::string>> lines);
// The program's output is a file that one of `tests` takes for it (an
// output of several forms), or that every one of `tests` takes for it; the
// part read is the largest of theirs (the whole file when one reads it).
Own_Output_Test Any_Of_Test(std::vector<Own_Output_Test> tests);
Own_Output_Test All_Of_Test(std::vector<Own_Output_Test> tests);
// The layout of a row of `count` number fields of `width` columns
// ("{#width}" `count` times).
std::string Number_Fields(int count, int width);
// Whether `line` has the whole `layout` (as Line_Layouts_Test reads it).
bool Has_Line_Layout(std::string_view line, std::string_view layout);
// `text` as fixed text of a layout (its braces doubled).
std::string Layout_Literal(std::string_view text);
// The program's output is a file that begins with the bytes of `head` (a
// binary file's fixed header); only those bytes are read.
Own_Output_Test Leading_Bytes_Test(std::string head);

}  // namespace orbelin::text
