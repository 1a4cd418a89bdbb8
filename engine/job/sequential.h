#pragma once
// The sequential mode shared by the console and the windowed engine: one
// control file run over a numbered series of data files (yy1.dat, yy2.dat,
// ... or yy001.dat, ...), the run's listing and summary removed after each
// run, the result files that run wrote copied under names of its data file,
// the runs that failed, stopped the series or did not converge said at the
// end.  The front ends keep what is their own (the questions or the dialog,
// the log's header, where the lines go and how a failure is told) and hand
// it to the driver through `Series_Calls`.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/run/run_context.h"
#include "orbelin/text/file_replace.h"

namespace engine::job {

// Where the two front ends' series differ:
// - the console splits the data-file name at the first "." of its file-name
//   part, the window at its last "." (a dot of a folder is no extension's);
// - the console reads the two numbers (and the start count) in free format,
//   blanks or a comma after each, the window as whole blank-separated words;
// - the console takes five flag characters and the final-prompt character
//   by position, whatever they are, up to "-temp"; the window takes up to
//   five flags and stops at a number or at "-temp";
// - "multi_pattern" marks a multi-pattern series anywhere in the console's
//   text, in the data-file name in the window's.
// The names of the data files follow one rule in both (Series_Name_Rule).
enum class Series_Form { Console, Window };

// The items of a series:
//   code data first last [flags [prompt] [count]] [-temp file]
struct Sequential_Series {
  std::string Code;       // the starting control file without ".pcr"
  std::string Data_Code;  // the data-file name without number and extension
  std::string Data_Ext = ".dat";  // with its dot
  int First = 0, Last = 0;
  bool Save_Prf = false, Save_Hkl = false, Save_Mic = false, Save_Dis = false;
  bool Save_Calc = false;
  bool Final_Prompt = true;  // the console's: wait for Enter at the end
  int Start_Count = 0;
  bool Temperature_Given = false;
  std::string Temperature_File;
  bool Multi_Pattern = false;
};

// The code of the starting control file as a user names it, with or
// without its extension ".pcr" (in any case), as a single run takes it.
std::string Series_Control_Code(std::string name);

// The series of a command text (its code by Series_Control_Code); nullopt
// when the code, the data-file name or the two numbers are missing or
// unreadable.
std::optional<Sequential_Series> Parse_Sequential_Series(std::string_view text, Series_Form form);

// Reads a whole integer token (sign and digits) at the start of the text,
// followed by its end, a blank or a comma; on success the text loses the
// token.
bool Read_Series_Integer(std::string_view& text, int& value);

// The number of a data-file name: its own digits for width 0 (0 is "0"),
// else `width` digits with zeros in front (a number with more digits keeps
// them all).
std::string Series_Number_Text(int n, int width);

// The number width of the series: 0 for names with the number's own digits
// (or a multi-pattern series), W for W digits with zeros in front; -1 when
// no data file of the smaller number exists under either form.
int Series_Name_Width(const run::Run_Context& rc, const Sequential_Series& s);

// The rule of the data files' names, said with a refusal: the numbers run
// from 0 up, each name is the data-file code, the number (its own digits,
// or zeros in front to one width, at most 8 digits) and the extension; and,
// when the smaller number is not negative, the names of it that were
// looked for.
std::string Series_Name_Rule(const Sequential_Series& s);

// Why the numbers of a series that reads numbered data files name none: a
// negative number ("" when there is none, or for a multi-pattern series,
// which names no data file by its numbers).
std::string Series_Numbers_Fault(const Sequential_Series& s);

// What keeps the temperature file that the series asks for ("-temp") from
// giving every run its temperature, one line each: no name after "-temp"; a
// name that is no file or cannot be read; a file without a line; for each
// data file of the series (the names of `width`, as Series_Name_Width gave
// it; none looked at for -1 or a multi-pattern series) no line that holds
// its name with its extension and "TSAMP", or such a line whose temperature
// cannot be read (its number and text said); then how such a line reads.
// Empty when the file gives every data file its temperature, or none is
// asked for.  Each front end says the lines and runs no file of the series.
std::vector<std::string> Temperature_File_Faults(const run::Run_Context& rc, const Sequential_Series& s,
                                                 int width);

// The log file code.log that an earlier series wrote (either front end's):
// its "L O G   F I L E" line and the line that names the data files' code.
orbelin::text::Own_Output_Test Sequential_Log_Test();

// A file of the series' folder (relative to the context's work folder).
bool Series_File_Exists(const run::Run_Context& rc, const std::string& name);

// The result copies of one run, in their order: PRF, HKL (patterns outer,
// phases inner), MIC/STR/SIZ and DIS; every number with all its digits.
// The files of a pattern (profile, reflections, micro-structure) are named
// by run::Pattern_Results_Name, from the run's files of that pattern (with
// "_" and the pattern's number for a run of several patterns); the size,
// strain and distance files of a phase by the data file of pattern 1.
// Each is made through the run's output opener: a file of the user's under
// the target's name (one that the test of the source's kind does not take
// for a file of an earlier run) is kept first.
struct Result_Copy {
  std::string Source, Target;
  orbelin::text::Own_Output_Test Own;
};
std::vector<Result_Copy> Result_Copies(const run::Run_Context& job, const Sequential_Series& s);

// Why the series cannot keep the results of its data files apart: the
// results asked for of a data file that is not the series' last (and, with
// `keep_listings`, its listing and summary) would be kept under names of
// the files that every run of the control file writes (a control file named
// as that data file, or as it followed by "_"), where the later runs would
// write over them.  Empty when there is none, for a multi-pattern series
// (its control file names its data files) and for width -1 (no data file
// found).  Whatever the results asked for, a control file named as such a
// data file is refused too: its own files (its profile ...) would hold a
// later pattern under that data file's name.  Each front end says it and
// runs no file of the series.
std::string Series_Kept_Names_Fault(const run::Run_Context& rc, const Sequential_Series& s, int width,
                                    bool keep_listings);

// The file steps after a run that can fail.
enum class Series_File_Step {
  Keep,    // the listing or summary kept under the data file's name
  Delete,  // the listing or summary removed
  Copy,    // a result copy
};

// What the front end supplies.
struct Series_Calls {
  // Runs the job of the data file the shell's context names (pattern 1's
  // Data_File and Data_Ext) in a context of its own, after `prepare` has set
  // it up, and gives that context after the run; it stays valid until the
  // next call.  `stopped` is set when the run ended through its stop (the
  // front end ends the series there).
  std::function<run::Run_Context&(run::Run_Context& shell,
                                  const std::function<void(run::Run_Context&)>& prepare, bool& stopped)>
      Run;
  // Looks at a finished run before it is counted: sets `failed` when the
  // series must count as failed, returns false to end the series there.
  // Empty: every run is counted.
  std::function<bool(const run::Run_Context& job, bool& failed)> Check;
  // The run's line: its text placed up to the Chi2 column, and pattern 1's
  // Chi2.
  std::function<void(const std::string& head, float chi2)> Result_Line;
  // A line the user must see (a run that failed or stopped the series, the
  // end's count of them): on the screen and in the log.
  std::function<void(const std::string& line)> Say;
  // A file step that failed (`to` blank for a deletion), with the reason;
  // returns whether the series counts as failed.
  std::function<bool(Series_File_Step step, const std::string& from, const std::string& to,
                     const std::string& reason)>
      File_Failure;
  // The listing and summary of each run are first kept as data-file.out and
  // data-file.sum (through the output opener, as the result copies); one
  // whose copy fails stays under the code's name.
  bool Keep_Listings = false;
};

// What the runs of a series came to.
struct Series_Outcome {
  int Runs = 0;                            // runs counted
  std::vector<std::string> Failed;         // data files (with extensions) whose run failed
  std::vector<std::string> Not_Converged;  // whose cycles reached their limit without converging
  std::vector<std::string> Far_Above_Lowest;  // whose fit ended far above its best cycle
  std::vector<std::string> No_Temperature;    // left at 0 K: no -temp file, none in the data file
  std::string Stopped_At;                  // the data file whose run stopped the series
  bool Other_Failure = false;              // a file step or a check that counts as failed
  bool failed() const { return !Failed.empty() || !Stopped_At.empty() || Other_Failure; }
};

// Runs the numbers of the series (width as Series_Name_Width gave it) with
// rc as the shell's context: a data file that does not exist is skipped
// (not for a multi-pattern series), each run counted in Processed_Count,
// and a line of 80 "-" closes each run's part of the log.  A run that fails
// or stops the series is said at once (Say) with the lines of the log that
// tell why, and so is a run that ended far above its best cycle; the
// copies of a run are made only of the files it wrote, so that no data
// file's name takes an earlier run's file, and a run whose copies fail
// counts as failed.  The last run is marked in the context
// (Sequential_Last_Run) for the control file's writer.
Series_Outcome Run_Series(run::Run_Context& rc, const Sequential_Series& s, int width, const Series_Calls& calls);

// The lines that end a series with runs that failed, stopped it, did not
// converge, ended far above their best cycle or found no temperature: how
// many of the runs and which (every one named); none for a series without
// them.
std::vector<std::string> Series_End_Lines(const Series_Outcome& o, const Sequential_Series& s);

}  // namespace engine::job
