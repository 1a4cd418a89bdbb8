#pragma once
// Run files: every file of a run opened by its kind on the kind's channel,
// its name built from the code, the pattern's data-file name, a pattern
// suffix and a phase number, and the one opener of every file the engine
// writes (Output_File), through which the kinds that write open their
// channels.  A failure of Open_Run_File sets Engine_Error; nothing else
// tells the caller (a file of the user's kept under the name of a file it
// writes is said), and the program never ends here.
#include <fstream>
#include <ios>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "orbelin/text/file_replace.h"

namespace engine::run {

struct Run_Context;

// nopf the kind (-12, -1, 1 to 15, 17 to 22, 24 to 26, 1000), n the pattern
// number (0 where the kind needs none), k the phase number (1..16) for the
// kinds that name a phase, a signed selector for kind 11.
void Open_Run_File(Run_Context& rc, int nopf, int n, int k);

// What a name of the run that is there but is no regular file is, for the
// messages ("a folder", "a FIFO", "a character device", "a symbolic link
// that leads nowhere (...)"); "" for a regular file or nothing at all.
std::string Not_A_File_Kind(const Run_Context& rc, std::string_view name);

// Before the run writes an output over `name` (a name of the run): a file
// there that `own` does not take for one an earlier run wrote (its first
// lines lack the output's fixed lines, whole) is kept as name + ".bak" (or
// the next numbered copy, see orbelin::text::Keep_User_File); the message
// channel and the listing say so.  False when it could not be kept (the
// message says why): the caller then writes nothing over it.
// A false return also makes the job's exit status non-zero.
bool Keep_User_File(Run_Context& rc, std::string_view name, const orbelin::text::Own_Output_Test& own);

// The reflection file code.hkl that an earlier run wrote: its first line is,
// whole, the phase heading of one of its layouts (the profile table's or the
// flipping-ratio list's, both written under that name).
orbelin::text::Own_Output_Test Reflection_File_Test();

// The test that tells the file of the writing kind nopf of Open_Run_File
// (pattern n where the kind's names differ by it) that an earlier run wrote,
// by the whole layout of its opening lines, fields in their places: the
// listing and summary by their banner, the profile file by its title line
// with the cell (or the IGOR heading, or the integrated list's heading), the
// reflection lists by their headings, the background, Fourier, simulated,
// contribution and cluster files by their heading and first row, the
// polyhedra, atom and micro-structure files by their heading lines, the
// SHELX file by its fixed refinement lines, the Fourier-program, Superflip
// and EDMA inputs by their first lines.  Empty for the kinds that append
// (4, 9) or read.  The series' copies of these files take the same tests.
orbelin::text::Own_Output_Test Written_File_Test(int nopf, int n = 1);

// The refinement and map instructions, in their layout, that every .ins file
// the engine writes holds after its UNIT line (its writer writes them, its
// test looks for them).
inline constexpr const char* SHELX_Fixed_Lines[] = {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                                                    "GRID -2  -2  -2   2   2   2", "FVAR  1.0"};

// The run's file `from` copied to the output `to` through Output_File (the
// user's file under `to` kept first unless `own` takes it for one an earlier
// run wrote, and said as every kept file is; the close checked, a write
// that fails reported as every output's).  A `to` that is `from` itself
// (the same name, or another path or link to the same file) is the copy
// already: it is left whole and the call succeeds.  False when the copy is
// not made: `reason` then says why (a source that cannot be read, a user's
// file that could not be kept, a target that cannot be opened) and the
// job's status is non-zero; the caller says it where its lines go.
bool Copy_Run_File(Run_Context& rc, const std::string& from, const std::string& to,
                   const orbelin::text::Own_Output_Test& own, std::string& reason);

// The name that the results a series keeps of pattern p of a run take, before
// their own ending (".prf", "_1.hkl", ".calc" ...): the pattern's data-file
// name, followed by "_" and the pattern's number when another pattern of the
// run reads the same data file (the banks of one file), so that no two
// patterns of a run share a name.
std::string Pattern_Results_Name(const Run_Context& rc, int p);

// Whether the job opened the file `name` (a name of the run) for writing.
bool Run_Wrote(const Run_Context& rc, std::string_view name);

// The message of an output that is not written (its file cannot be opened):
// on the message channel, and the job's exit status becomes non-zero.
void Output_Not_Written(Run_Context& rc, std::string_view text);

// How an output of the run is opened, built by its setters
// (Output_Form{}.said(...).told_by(...)).
struct Output_Form {
  // The message when the file cannot be opened; empty: " => Error opening
  // file: " and the name.
  std::string not_opened;
  // Whether ": " and the system's reason follow that message.
  bool reason = false;
  // For an output of a kind the user writes or brings: the test that tells
  // the file an earlier run wrote, so that any other file under the name is
  // kept first.  Empty for the outputs only the run writes.
  orbelin::text::Own_Output_Test own;
  std::ios::openmode open_mode = std::ios::out | std::ios::trunc;
  // A buffer of the caller's for the stream (set before the file opens),
  // which must outlive the file; empty: the stream's own.
  std::span<char> stream_buffer;
  // The failure (the file not opened, or the user's file not kept) is left
  // in Engine_Error, with the message, for the caller to say and to stop the
  // run or go on by its own rule (the channel kinds of Open_Run_File), instead
  // of being said here.  The job's status is non-zero either way.
  bool flag_failure = false;
  // The file is written to a temporary file beside it and put in place
  // only when it is complete (a run killed or a disk full on the way leaves
  // the file of the earlier run whole); read through stream() only.
  bool replace = false;

  Output_Form& said(std::string text) {
    not_opened = std::move(text);
    return *this;
  }
  Output_Form& with_reason() {
    reason = true;
    return *this;
  }
  Output_Form& told_by(orbelin::text::Own_Output_Test test) {
    own = std::move(test);
    return *this;
  }
  Output_Form& mode(std::ios::openmode m) {
    open_mode = m;
    return *this;
  }
  Output_Form& buffer(std::span<char> b) {
    stream_buffer = b;
    return *this;
  }
  Output_Form& flagged() {
    flag_failure = true;
    return *this;
  }
  Output_Form& replaced() {
    replace = true;
    return *this;
  }
};

// One output file of the run, from its opening to its checked close: the
// user's file under its name is kept (Keep_User_File, when the form has a
// test), the file is opened, a file that cannot be opened is said with the
// form's message through Output_Not_Written, or left in Engine_Error for a
// flagged form (a copy that cannot be made is said by Keep_User_File),
// either of which ends the job with a non-zero status; the close checks
// that every write reached the file (Close_Written_File).  A file still open when the object goes is closed
// the same way, so that no writer can leave a failure unsaid.
class Output_File {
 public:
  Output_File();
  // `name` is a name of the run (taken in its working folder).
  Output_File(Run_Context& rc, std::string name, Output_Form form = {});
  ~Output_File();
  Output_File(const Output_File&) = delete;
  Output_File& operator=(const Output_File&) = delete;
  Output_File(Output_File&& other) noexcept;
  Output_File& operator=(Output_File&& other) noexcept;

  bool is_open() const { return file_ != nullptr || replacing_ != nullptr; }
  // Why a file that is not open was not opened: the user's file under its
  // name could not be kept, or the open failed.
  bool not_kept() const { return not_kept_; }
  // The system's reason of an open, or of a replaced form's close, that
  // failed.
  const std::string& reason() const { return reason_; }
  std::fstream& operator*() const { return *file_; }
  std::fstream* operator->() const { return file_.get(); }
  const std::string& name() const { return name_; }
  // The file's stream, or a stream that takes nothing while no file is
  // open (a writer then goes through its text with no file to fill).
  std::ostream& stream();

  // Closes the file with the check; false when some output did not reach
  // it (reported) or it was never opened.
  bool close();
  // A replaced form's file is dropped: the file under its name stays as it
  // was.
  void discard();
  // The open file becomes channel `channel` of the run, which Close_Channel
  // closes with the same check.
  void to_channel(int channel);

 private:
  // Says (or, for a flagged form, leaves in Engine_Error) that the file
  // could not be opened.
  void not_opened(Run_Context& rc, const Output_Form& form) const;

  Run_Context* rc_ = nullptr;
  std::string name_;
  std::shared_ptr<std::fstream> file_;
  std::unique_ptr<std::ostream> sink_;
  std::unique_ptr<orbelin::text::Replacing_File> replacing_;  // a replaced form's
  std::string reason_;
  bool not_kept_ = false;
};

}  // namespace engine::run

namespace engine::run {

// The profile-points file (.spr) of pattern n: its name from the control
// file (the code of the run by default), unchanged when it holds a ".",
// else followed by ".spr".
std::string Points_File_Name(const Run_Context& rc, int n);

// Why the profile-points file of pattern n cannot be written: its name is
// the run's control file or a data file of the run, or leaves the working
// folder; "" when it can.
std::string Points_File_Name_Fault(const Run_Context& rc, int n);

}  // namespace engine::run
