/*
 * Takes the options of a run from the command line or from an instruction file, turns each command
 * into settings and hands it to retrieval and output. Praxet_Main joins the arguments into one
 * text, which is cut into segments at its dashes; Parse_Praxet_Command feeds these to parse_option
 * and checks that the required ones came. In these parsing functions true means an error. The
 * steps share one Praxet_Run, and the endings go through Finish_Run, which throws Run_End so that
 * Praxet_Main can return the status.
 */
#include "tools/praxet/command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <span>

#include "orbelin/instrument/numor_location.h"
#include "orbelin/instrument/numor_records.h"
#include "orbelin/text/console_messages.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/parsers.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "orbelin/text/work_directory.h"
#include "tools/praxet/grouping.h"
#include "tools/praxet/retrieval.h"

namespace tools::praxet {

namespace text = orbelin::text;
namespace fs = std::filesystem;

double Seconds_Since(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Only prints: it neither marks the run as failed nor ends it, so the caller has to return true or
// call Finish_Run.
void Error_Message(Praxet_Run& run, std::string_view message) {
  text::Console_Error_Message(run.console(), message);
}

// A file that cannot be closed marks the run as failed but does not end it; the status follows in
// Finish_Run. The reset makes a second call do nothing, which matters because end_of_run closes
// the file before Finish_Run tries again.
void Close_List_File(Praxet_Run& run) {
  if (!run.list_file) return;
  if (run.list_file->close() != text::Replace_Outcome::Done) {
    Error_Message(run, "Cannot write the list file " + run.list_file_name + ": " +
                           run.list_file->reason());
    run.failed = true;
  }
  run.list_file.reset();
}

// Never returns: it throws Run_End, so code after a call to it is not reached. It first waits for
// one line on run.in; at the end of that stream getline returns at once.
void Finish_Run(Praxet_Run& run, int status) {
  // Whatever ends the run, the list of the files written is put in place.
  Close_List_File(run);
  if (run.failed) status = std::max(status, 1);
  run.console() << "\n => Press <enter> to finish \n";
  run.console().flush();
  std::string line;
  std::getline(*run.in, line);
  throw Run_End{status};
}

namespace {

bool is_number_text(std::string_view s) {
  float v;
  return text::Parse_Real(s, v);
}

// The numbers of a text as GETNUM finds them (at most 100).
struct Numbers {
  float reals[100];
  int ints[100];
  int count = 0;
  explicit Numbers(std::string_view s) { text::GETNUM(s, reals, ints, count); }
};

// The option segments of a command: each "-" outside double quotes opens one.
std::vector<std::string> segments_of(std::string_view command) {
  std::vector<int> positions(command.size() + 1);
  int n = 0;
  text::Separator_Positions(command, '-', positions, n);
  std::vector<std::string> segs;
  for (int i = 0; i < n; ++i) {
    // A segment runs from its dash up to the next one or the end, blanks included, and text before
    // the first dash is dropped. From -ins nx02 -add come "-ins nx02 " and "-add".
    const std::size_t a = static_cast<std::size_t>(positions[static_cast<std::size_t>(i)]);
    const std::size_t b = i + 1 < n ? static_cast<std::size_t>(positions[static_cast<std::size_t>(i) + 1])
                                    : command.size();
    segs.emplace_back(command.substr(a, b - a));
  }
  return segs;
}

// A double quote as the first or the last character blanked, then trimmed.
std::string unquoted(std::string_view s) {
  // Trimming first lets quotes with blanks around them be found; the second trim removes the
  // blanks that replaced them. Quotes inside the text stay, and a lone quote gives an empty text.
  std::string t(text::Trim(s));
  if (!t.empty() && t.front() == '"') t.front() = ' ';
  if (!t.empty() && t.back() == '"') t.back() = ' ';
  return std::string(text::Trim(t));
}

bool ends_with_separator(std::string_view s) {
  return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

// Shown when there are no arguments and after a command that cannot be parsed. The assertion after
// the table fixes its length, so adding a line means changing the number there.
constexpr std::string_view usage_lines[] = {
    "  ",
    "  PRAXET PROGRAM",
    "  ================",
    "  The program PRAXET can be used for retrieving information on the QXV DataBase or for",
    "  creating corrected files from powder diffraction instruments (Nx01, Nx02, Nx03,...)",
    "  ",
    "  The invocation of the program without arguments produces this information.",
    "  The minimal information for running the program is to provide as arguments the name of",
    "  the instrument and the numors.",
    "  ",
    "  List of possible arguments",
    "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
    "  are written in myfile. In such a case the list of arguments can be extended over",
    "  several lines if each line ends with an ampersand '&', which is considered as a",
    "  continuation character. The arguments then finish with the first line without &.",
    "  ",
    "  Mandatory arguments",
    "  ",
    "  -ins   instrument_name     : Instrument name (Nx02, Nx01,...)",
    "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
    "                               If step < 0 the multiples of |nstep| are skipped",
    "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
    "  ",
    "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
    "  ",
    "  (Optionals):",
    "  -add                       : Adds all Numors",
    "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
    "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
    "  -cal   filename            : File name of calibration data for the instrument (including path)",
    "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
    "  -ang                       : Angular positions of calibration file are used for a banana detector",
    "  -prm                       : Permutation of alphas according to angular positions is used for a banana detector",
    "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
    "                             : If not given, the instrument name is used for naming the files",
    "  -det   n                   : Create a file with the scan measured by detector n",
    "  -fil   file_instructions   : File containing the directives for run praxet program",
    "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
    "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
    "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for Nx02/Nx13)",
    "  -inf                       : The program reads only the headers and produces a file called ",
    "                             : 'info_data_inst.inf', listing relevant info on the given numors",
    "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
    "  -nor   value               : Normalization value for Monitor normalization",
    "  -tor   value               : Normalization value for Time normalization",
    "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
    "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
    "  -per   value               : Percentage of vertical cells to add for integration (Nx03)",
    "                             : (if not given, Value=100, then all the 128 cells contribute)",
    "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
    "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs QXV DataBase)",
    "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
    "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
    "  ",
    "  ",
    "  Examples of use of this program:",
    "  ",
    "  praxet  -ins nx02 -dir c:\\bd_qxv\\data\\nx02  -num 12341 12387 -cod ymn2 -add -fmt 0",
    "  ",
    "  praxet  -ins nx03 -dir \\\\datashare\\qxv\\data\\nx03  -num 85544 85553 -cod test -add -fmt 1",
    "  ",
    "  praxet  -fil run_nx13",
    "  ",
    "  The content of the file 'run_nx13' in the last example is formed by the four lines below:",
    " -ins Nx13 -dir \"c:\\bd_qxv\\data\\Nx13\" -num 897965 897972 -add &",
    " -fmt 1 -cod \"Feoxal\" -tor 60.0 -zer 2.53 &",
    " -cal \"c:\\bd_qxv\\calib\\calib_nx13.cal\" &",
    " -cex 867 868 869 870 871 872 2543 2544 2545 2546 2547 2548 2549 2550 2551 2552",
    "  ",
};
static_assert(std::size(usage_lines) == 69);

// The numor ranges of -num from the h numbers of its argument; `next` is
// the segment after it (empty when there is none).  True on an error.
bool parse_numors(Praxet_Run& run, const Numbers& v, const std::string& next, bool& skip_next) {
  Retrieval_Settings& s = run.settings;
  const int h = v.count;
  // A later -num replaces the ranges of an earlier one (more than ten
  // numbers are ignored and leave them).
  if (h >= 1 && h <= 10 && h != 5 && h != 7 && h != 9) s.ranges.clear();
  // Orders the two ends, so 200 100 gives the same range as 100 200 and first never exceeds last.
  const auto range = [&](int a, int b) {
    s.ranges.push_back({std::min(a, b), std::max(a, b)});
  };
  if (h == 0) return true;
  if (h == 1) {
    range(v.ints[0], v.ints[0]);
  } else if (h == 2) {
    range(v.ints[0], v.ints[1]);
    // A negative step does not arrive as a third number, because its dash opens a segment of its
    // own. In -num 100 200 -3 the next segment is -3: it gives skip_value 3, and skip_next tells
    // the caller to pass over it. An option such as -add yields no single number and is left for
    // the main loop.
    if (!next.empty()) {
      std::string copy = next;
      const Numbers k(text::Cut_First_Word(copy));
      if (k.count == 1) {
        if (k.ints[0] == 0) {
          Error_Message(run, "The step for skipping Numors cannot be zero!");
          return true;
        }
        s.skip = true;
        s.skip_value = std::abs(k.ints[0]);
        skip_next = true;
      }
    }
  } else if (h == 3) {
    if (v.ints[2] == 0) {
      Error_Message(run, "The step between Numors cannot be zero!");
      return true;
    }
    range(v.ints[0], v.ints[1]);
    s.step = v.ints[2];
    if (s.step < 0) {
      Error_Message(run, "The step between Numors must be positive!");
      return true;
    }
  } else if (h == 5 || h == 7 || h == 9) {
    Error_Message(run, "The number of blocks for Numors are wrong!");
    return true;
  } else if (h <= 10) {
    // The numbers are taken in pairs: 10 20 40 50 gives the ranges 10 to 20 and 40 to 50.
    for (int i = 0; i < h / 2; ++i) range(v.ints[2 * i], v.ints[2 * i + 1]);
  }
  // One bad range fails the whole command; since last is the larger end, it alone is compared with
  // Max_Numor.
  for (const Numor_Range& r : s.ranges)
    if (r.first <= 0 || r.last <= 0 || r.last > Max_Numor) {
      Error_Message(run, "Numors numbers are not valid!");
      return true;
    }
  return false;
}

// The UB matrix and wavelength of the -mat file: three rows, then a real.
void read_ub_file(Praxet_Run& run) {
  Retrieval_Settings& s = run.settings;
  std::error_code ec;
  if (!fs::is_regular_file(s.ub_file, ec)) {
    Error_Message(run, "  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return;
  }
  orbelin::text::Text_Input in(s.ub_file);
  // The rows are collected in a local matrix, so s.ub is touched only when all three could be
  // read. A missing or unreadable file is no parse error: the message is printed and the command
  // goes on.
  orbelin::Mat3F ub{};
  for (int i = 0; i < 3; ++i) {
    int count = 0;
    if (!text::Read_List_Records(in, ub[static_cast<std::size_t>(i)], count)) {
      Error_Message(run, "  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
      s.ub_read = false;
      return;
    }
  }
  s.ub = ub;
  s.ub_read = true;
  // The wavelength is optional; without it the matrix is still used and ub_wavelength keeps its
  // value.
  float w[1];
  int count = 0;
  s.ub_wavelength_read = text::Read_List_Records(in, w, count);
  if (s.ub_wavelength_read) s.ub_wavelength = w[0];
}

// Marks the detectors (cells) of the numbers as excluded; true on an error.
bool mark_excluded(Praxet_Run& run, const Numbers& v, std::span<bool> flags, int limit,
                   std::string_view option) {
  if (v.count < 2) return true;
  // All numbers are checked before the first flag is set, so a list with one bad number leaves the
  // flags unchanged.
  for (int i = 0; i < v.count; ++i) {
    const int n = v.ints[i];
    if (n < 1 || n > limit) {
      Error_Message(run, "The numbers of " + std::string(option) + " must lie in 1 to " +
                             std::to_string(limit) + ": " + std::to_string(n));
      return true;
    }
  }
  // Numbers count from 1 and flags from 0: detector 1 is flags[0].
  for (int i = 0; i < v.count; ++i) flags[static_cast<std::size_t>(v.ints[i] - 1)] = true;
  return false;
}

// One option; true on an error.
bool parse_option(Praxet_Run& run, const std::string& word, const std::string& arg,
                  const std::string& segment, const std::string& next, bool& skip_next) {
  // word is the option in lower case with its dash, arg the text after it, and segment the two
  // together for the error message. next and skip_next matter to -num alone, which may consume the
  // following segment.
  Retrieval_Settings& s = run.settings;
  const Numbers v(arg);
  if (word == "-inf") {
    s.information_mode = true;
  } else if (word == "-ins") {
    const std::string name(text::Trim(arg));
    if (name.empty()) return true;
    // The name is cut to four characters but keeps its case; the comparison below works on an
    // upper-case copy. Any name other than these three selects powder mode.
    s.instrument = name.substr(0, 4);
    const std::string upper = text::Upper_Case(s.instrument);
    s.powder = !(upper == "NX07" || upper == "NX08" || upper == "NX12");
  } else if (word == "-num") {
    if (v.count == 0) return true;
    return parse_numors(run, v, next, skip_next);
  } else if (word == "-dir") {
    std::string folder = unquoted(arg);
    // The folder is stored and passed on only after Set_Work_Directory has accepted it, and by
    // then it ends with a separator.
    if (!ends_with_separator(folder)) folder += static_cast<char>(fs::path::preferred_separator);
    if (!text::Set_Work_Directory(folder)) {
      Error_Message(run, "  The Directory " + folder + "  doesn't exist!");
      return true;
    }
    s.data_folder = folder;
    orbelin::instrument::Set_Numor_Directory(folder);
  } else if (word == "-mat") {
    s.ub_file = unquoted(arg).substr(0, 80);
    if (s.ub_file.empty()) s.ub_file = "ubfrom.raf";
    read_ub_file(run);
  } else if (word == "-ver") {
    s.verbose = true;
  } else if (word == "-add") {
    s.add_mode = true;
    // A bare -add sets just add_mode. Otherwise the first letter chooses the kind and the one
    // number after it the amount: T 0.5 sets a width of 0.5 and N 4 blocks of 4.
    std::string rest(text::Trim(arg));
    if (rest.empty()) return false;
    const std::string first = text::Cut_First_Word(rest);
    const Numbers n(rest);
    const char c = first[0];
    if (c == 't' || c == 'T') {
      if (n.count != 1) {
        Error_Message(run, "The correct format for 'add' is: -add T dT ");
        return true;
      }
      s.temperature_width = std::max(n.reals[0], 0.01f);
    } else if (c == 'n' || c == 'N') {
      if (n.count != 1) {
        Error_Message(run, "The correct format for 'add' is: -add N n ");
        return true;
      }
      s.block_size = std::max(n.ints[0], 1);
    } else {
      Error_Message(run, "The correct format for 'add' is: -add T dT  or -add N n");
      return true;
    }
  } else if (word == "-cal") {
    const std::string name = unquoted(arg);
    std::error_code ec;
    // Checking here makes a missing file fail the command before any numor is retrieved.
    if (name.empty() || !fs::is_regular_file(name, ec)) {
      Error_Message(run, "  The calibration file is not found in " + name);
      return true;
    }
    s.calibration_file = name;
  } else if (word == "-zer") {
    if (v.count != 1) return true;
    s.zero_shift = v.reals[0];
  } else if (word == "-ang") {
    s.angular_positions = true;
  } else if (word == "-prm") {
    s.permutation = true;
  } else if (word == "-fmt") {
    if (v.count != 1 || v.ints[0] < 0 || v.ints[0] > 2) {
      Error_Message(run, "Code not valid for Output Format!");
      return true;
    }
    s.format_given = true;
    s.format_code = v.ints[0];
  } else if (word == "-yc") {
    if (v.count != 2) return true;
    s.year = v.ints[0];
    s.cycle = v.ints[1];
    // A year or cycle out of range is no parse error; the values are kept and just this flag stays
    // false.
    s.year_cycle_valid = s.year >= 1973 && s.cycle >= 1 && s.cycle <= 6;
  } else if (word == "-dex") {
    return mark_excluded(run, v, s.excluded_detectors, Max_Detectors, "-dex");
  } else if (word == "-cex") {
    return mark_excluded(run, v, s.excluded_cells, Max_Cells, "-cex");
  } else if (word == "-cod") {
    const std::string code = unquoted(arg).substr(0, 40);
    if (code.empty()) {
      Error_Message(run, "The Codefile is empty!");
      return true;
    }
    s.code = code;
  } else if (word == "-nor" || word == "-tor") {
    if (v.count != 1) {
      Error_Message(run, "A value for Monitor normalization shoulb be given!");
      return true;
    }
    // Both options fill the same settings, so the later one counts, and the sign tells them apart:
    // -nor 60 gives signed_normalisation 60, -tor 60 gives -60.
    s.normalisation = v.reals[0];
    s.signed_normalisation = word == "-nor" ? v.reals[0] : -v.reals[0];
  } else if (word == "-per") {
    if (v.count != 1) {
      Error_Message(run,
                    "The instruction -per needs a value for percentage of contributing vertical "
                    "cells for Nx03!");
      return true;
    }
    s.percentage = v.reals[0];
  } else if (word == "-lab") {
    const std::string t = text::Adjust_Left(arg);
    if (t.empty() || (t[0] != 't' && t[0] != 'T')) {
      Error_Message(run, "At the moment the only option is -label T");
      return true;
    }
    s.temperature_label = true;
  } else if (word == "-det") {
    if (v.count != 1) {
      Error_Message(run, "Need the number of detector!");
      return true;
    }
    s.detector = v.ints[0];
  } else {
    // Reached by an unknown option, and also by -fil inside an instruction file, since no branch
    // above handles it.
    Error_Message(run, " Command line: " + std::string(text::Trim(segment)));
    return true;
  }
  return false;
}

}  // namespace

// Quotes arguments with blanks or inner dashes, so that segments_of does not split them at such a
// dash. my-data becomes "my-data"; -ins stays bare, as the search starts at the second character;
// text already in quotes is left as it is.
std::string Command_Text_From_Arguments(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args) {
    if (!out.empty()) out += ' ';
    const bool blank = a.find(' ') != std::string::npos;
    const bool inner_dash = a.size() > 1 && a.find('-', 1) != std::string::npos && !is_number_text(a);
    const bool quoted = a.size() >= 2 && a.front() == '"' && a.back() == '"';
    if ((blank || inner_dash) && !quoted)
      out += '"' + a + '"';
    else
      out += a;
  }
  return out;
}

// word must be in lower case with its dash, as -fil is, since it is compared with lowered text.
// The first match wins, argument gets everything after the option word with its quotes, and it is
// not touched when nothing matches.
bool Find_Option(std::string_view command, std::string_view word, std::string& argument) {
  for (std::string seg : segments_of(command)) {
    if (Numbers(seg).count > 0) continue;
    std::string w = text::Lower_Case(text::Cut_First_Word(seg).substr(0, 10));
    if (w == word) {
      argument = seg;
      return true;
    }
  }
  return false;
}

// One run may parse many commands from an instruction file, so the settings assigned below go back
// to their defaults first, for example step 1, format_code 1 and normalisation -1.
bool Parse_Praxet_Command(Praxet_Run& run, std::string_view command) {
  Retrieval_Settings& s = run.settings;
  s.instrument.clear();
  s.powder = true;
  s.information_mode = false;
  s.ranges.clear();
  s.step = 1;
  s.skip = false;
  s.skip_value = 0;
  s.data_folder.clear();
  s.code.clear();
  s.add_mode = false;
  s.temperature_width = 0;
  s.calibration_file.clear();
  s.format_given = false;
  s.format_code = 1;
  s.year = s.cycle = 0;
  s.year_cycle_valid = false;
  s.normalisation = -1.0f;
  s.temperature_label = false;
  s.detector = 0;
  s.verbose = false;

  const std::vector<std::string> segs = segments_of(command);
  if (segs.empty()) {
    Error_Message(run, " Not valid arguments on the command line");
    return true;
  }
  bool skip_next = false;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    // parse_numors has already used this segment as a negative step.
    if (skip_next) {
      skip_next = false;
      continue;
    }
    std::string seg = segs[i];
    // A segment that reads as numbers, such as a stray -5, is not an option and is passed over.
    if (Numbers(seg).count > 0) continue;
    const std::string word = text::Lower_Case(text::Cut_First_Word(seg).substr(0, 10));
    const std::string next = i + 1 < segs.size() ? segs[i + 1] : std::string();
    if (parse_option(run, word, seg, segs[i], next, skip_next)) return true;
  }
  // Instrument, numors and data folder have no defaults, so a command without one of them fails
  // even if all its options were valid.
  if (text::Trim(s.instrument).empty()) {
    Error_Message(run, "Instrument name was not provided!");
    return true;
  }
  if (s.ranges.empty()) {
    Error_Message(run, "No numors were written!");
    return true;
  }
  if (s.data_folder.empty()) {
    Error_Message(run, "Directory Data for Numors for Windows System have to be written!");
    return true;
  }
  // The code falls back on the instrument name only now, when -ins has been read wherever it
  // stood.
  if (s.code.empty()) s.code = std::string(text::Trim(s.instrument));
  return false;
}

void Write_Praxet_Usage(Praxet_Run& run) {
  for (std::string_view line : usage_lines) run.console() << line << '\n';
}

// Returns one command, joined from its continuation lines: "-ins nx13 &" followed by "-add" gives
// "-ins nx13 -add". An empty result tells Praxet_Main to stop, and it comes from the end of the
// file, a comment line or a blank line on its own.
std::string Next_Instruction(Praxet_Run& run, Instruction_File& file) {
  std::string command;
  std::string line;
  for (;;) {
    if (!orbelin::text::Read_Text_Line(file.stream, line)) {
      // A file that ends before one command was completed is an error; after that, the end of the
      // file is the normal way out.
      if (file.processed_lines == 0) {
        Error_Message(run, " Problems reading the instructions to run the program!");
        file.stream.close();
        Finish_Run(run, 1);
      }
      return "";
    }
    line = text::Adjust_Left(line);
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) return "";
    const std::size_t amp = line.find('&');
    if (amp != std::string::npos) {
      command += ' ';
      command += text::Trim(std::string_view(line).substr(0, amp));
      continue;
    }
    command += ' ';
    command += text::Trim(line);
    // Counts completed commands, however many lines each was spread over.
    ++file.processed_lines;
    if (!text::Trim(command).empty()) ++file.commands_read;
    return std::string(text::Trim(command));
  }
}

namespace {

// Parses and carries out one command; the parse failure ends the run.
void carry_out(Praxet_Run& run, const std::string& command_text) {
  const std::string command(text::Trim(command_text));
  run.command_start = std::clock();
  if (Parse_Praxet_Command(run, command)) {
    Write_Praxet_Usage(run);
    run.console() << " => The input cmdline was: " << command << '\n';
    Finish_Run(run, 1);
  }
  // The list is new for each command, so numors of an earlier one cannot carry over.
  Numor_List list;
  Retrieve_Numors(run, list);
  Write_Groups(run, list);
}

void end_of_run(Praxet_Run& run) {
  // Closing comes first so that a failed write is known in run.failed before the status is chosen.
  Close_List_File(run);
  run.console() << " => Total CPU-time: " << text::Write_F(Seconds_Since(run.run_start), 8, 2)
                << " seconds\n";
  Finish_Run(run, run.failed ? 1 : 0);
}

}  // namespace

// The ways out throw Run_End through Finish_Run, so the loop needs no break and the handler
// supplies the return value.
int Praxet_Main(Praxet_Run& run, const std::vector<std::string>& args) {
  try {
    std::string command = Command_Text_From_Arguments(args);
    if (text::Trim(command).empty()) {
      Write_Praxet_Usage(run);
      Finish_Run(run, 0);
    }
    run.run_start = std::clock();
    const std::size_t gt = command.find('>');
    // Drops a redirection and everything after it: -ins nx02 > log keeps -ins nx02.
    if (gt != std::string::npos) command.resize(gt);
    std::string file_name;
    const bool from_file = Find_Option(command, "-fil", file_name);
    Instruction_File file;
    if (from_file) {
      file.name = unquoted(file_name);
      std::error_code ec;
      if (file.name.empty()) {
        Error_Message(run, " Need the name of the file for Instructions!!");
        Finish_Run(run, 1);
      }
      if (!fs::is_regular_file(file.name, ec)) {
        Error_Message(run, " File with instructions to run the program not found!");
        Finish_Run(run, 1);
      }
      file.stream.open(file.name);
      if (!file.stream) {
        Error_Message(run, " Problems when try to open the file with instructions to run the program!");
        Finish_Run(run, 1);
      }
      // With -fil, the commands come from the file alone and the other options on the command line
      // are discarded.
      command.clear();
    }
    run.console() << "\n => PROGRAM  PRAXET running ... \n\n";
    // end_of_run does not return, so the loop below is entered only for an instruction file.
    if (!from_file) {
      carry_out(run, command);
      end_of_run(run);
    }
    for (;;) {
      command = Next_Instruction(run, file);
      if (text::Trim(command).empty()) {
        run.console() << " => Number of processed lines: " << text::Write_I(file.processed_lines, 2)
                      << '\n';
        run.console() << " => No more lines in " << file.name << " to process\n";
        file.stream.close();
        end_of_run(run);
      }
      carry_out(run, command);
    }
  } catch (const Run_End& end) {
    run.console().flush();
    return end.status;
  }
}

}  // namespace tools::praxet
