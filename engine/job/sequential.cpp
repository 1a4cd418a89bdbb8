#include "engine/job/sequential.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/outputs/outputs.h"
#include "engine/profile/microstructure.h"
#include "engine/refine/agreement.h"
#include "engine/refine/cycle_state.h"
#include "engine/run/listing_fields.h"
#include "engine/run/messages.h"
#include "engine/run/run_files.h"
#include "engine/setup/setup.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"

namespace engine::job {

using orbelin::text::Adjust_Left;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using run::Run_Context;

namespace fs = std::filesystem;

namespace {

void skip_separators(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
}

// The first blank-separated word of the text; the text keeps what follows,
// left-adjusted.  `had_blank` tells whether a blank followed the word.
std::string cut_word(std::string& text, bool& had_blank) {
  text = Adjust_Left(text);
  const std::size_t blank = text.find(' ');
  had_blank = blank != std::string::npos;
  std::string word = text.substr(0, blank);
  text = had_blank ? Adjust_Left(text.substr(blank + 1)) : std::string();
  return word;
}

// An integer that is the whole first word of the text; on success the text
// loses the word.
bool read_integer_word(std::string& text, int& value) {
  bool blank = false;
  std::string copy = text;
  const std::string word = cut_word(copy, blank);
  std::string_view w = word;
  if (!Read_Series_Integer(w, value) || !w.empty()) return false;
  text = copy;
  return true;
}

// The next character of the flag items (a blank when none is left); the
// rest loses it and is left-adjusted.
char next_flag(std::string& rest) {
  if (rest.empty()) return ' ';
  const char c = rest.front();
  rest = Adjust_Left(std::string_view(rest).substr(1));
  return c;
}

bool yes(char c) { return c == 'y' || c == 'Y'; }

// The data code and the extension of a data-file name.
void split_data_name(const std::string& data, Series_Form form, Sequential_Series& s) {
  // Cut at the first (console) or last (window) dot of the file-name part,
  // so dotted folders stay whole; a file-name part that is its extension
  // alone (".gda") leaves the code empty, for data files named by their
  // numbers (435.gda).
  const std::size_t sep = data.find_last_of("/\\");
  const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
  std::size_t dot = form == Series_Form::Console ? data.find('.', start) : data.rfind('.');
  if (dot != std::string::npos && dot < start) dot = std::string::npos;
  if (dot == std::string::npos) {
    s.Data_Code = data;
  } else {
    s.Data_Code = data.substr(0, dot);
    s.Data_Ext = data.substr(dot, 6);
  }
}

// The numbers, the flags, the final prompt, the start count and the
// temperature file after the data-file name.
bool read_numbers_and_options(std::string& rest, Series_Form form, Sequential_Series& s) {
  bool* flags[] = {&s.Save_Prf, &s.Save_Hkl, &s.Save_Mic, &s.Save_Dis, &s.Save_Calc};
  bool blank = false;
  if (form == Series_Form::Console) {
    std::string_view numbers = rest;
    if (!Read_Series_Integer(numbers, s.First)) return false;
    skip_separators(numbers);
    if (!Read_Series_Integer(numbers, s.Last)) return false;
    rest = Adjust_Left(numbers);
    // The items are taken by position up to "-temp": a series that leaves
    // out the final prompt (the plotter's) or the flags keeps its file.
    auto temp_next = [&rest] { return rest.rfind("-temp", 0) == 0; };
    for (bool* f : flags)
      if (!temp_next()) *f = yes(next_flag(rest));
    if (!rest.empty() && !temp_next()) {
      const char c = next_flag(rest);
      s.Final_Prompt = !(c == 'n' || c == 'N');
    }
    if (!rest.empty() && !temp_next()) {
      std::string_view count = rest;
      if (!Read_Series_Integer(count, s.Start_Count)) s.Start_Count = 0;
      cut_word(rest, blank);
    }
  } else {
    if (!read_integer_word(rest, s.First) || !read_integer_word(rest, s.Last)) return false;
    for (bool* f : flags) {
      rest = Adjust_Left(rest);
      if (rest.empty() || rest.rfind("-temp", 0) == 0 || (rest[0] >= '0' && rest[0] <= '9') ||
          rest[0] == '-')
        break;
      *f = yes(rest[0]);
      rest.erase(0, 1);
    }
    rest = Adjust_Left(rest);
    if (!rest.empty() && rest.rfind("-temp", 0) != 0 && !read_integer_word(rest, s.Start_Count)) {
      s.Start_Count = 0;
      cut_word(rest, blank);
    }
    rest = Adjust_Left(rest);
  }
  if (rest.rfind("-temp", 0) == 0) {
    // The name after "-temp", with or without a blank between them; a name
    // the console quoted (it holds a blank) loses its quotes.
    s.Temperature_Given = true;
    std::string name(Trim(std::string_view(rest).substr(5)));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    s.Temperature_File = name;
  }
  return true;
}

// Text of the result line: t placed up to column `col` (a longer text is
// cut there).
std::string at_column(std::string t, std::size_t col) {
  t.resize(col - 1, ' ');
  return t;
}

void log_line(Run_Context& rc, const std::string& line) {
  if (std::fstream* s = run::Channel_Stream(rc, run::Log_Channel)) *s << line << '\n';
}

// The file steps after a run: the listing and summary (kept, then removed;
// one that is its own copy, or whose copy failed, stays) and the copies of
// the result files the run wrote.  Returns true when one failed and the
// front end counts it.
bool file_steps(Run_Context& rc, const Run_Context& job, const Sequential_Series& s,
                const Series_Calls& calls) {
  bool failed = false;
  auto report = [&](Series_File_Step step, const std::string& from, const std::string& to,
                    const std::string& reason) {
    if (calls.File_Failure && calls.File_Failure(step, from, to, reason)) failed = true;
  };
  const std::string data(Trim_Right(job.Data_File[0]));
  for (const char* ext : {".out", ".sum"}) {
    const std::string name = s.Code + ext;
    if (calls.Keep_Listings && Series_File_Exists(rc, name)) {
      if (orbelin::text::Same_File(run::Run_Path(rc, name), run::Run_Path(rc, data + ext))) continue;
      std::string reason;
      if (!run::Copy_Run_File(rc, name, data + ext, run::Written_File_Test(2), reason)) {
        report(Series_File_Step::Keep, name, data + ext, reason);
        continue;
      }
    }
    std::error_code ec;
    fs::remove(run::Run_Path(rc, name), ec);
    if (ec) report(Series_File_Step::Delete, name, std::string(), ec.message());
  }
  for (const Result_Copy& c : Result_Copies(job, s)) {
    // A file under the source's name that this run did not write is an
    // earlier run's (of another data file) or the user's.
    if (!Series_File_Exists(rc, c.Source) || !run::Run_Wrote(job, c.Source)) continue;
    std::string reason;
    if (!run::Copy_Run_File(rc, c.Source, c.Target, c.Own, reason)) report(Series_File_Step::Copy, c.Source, c.Target, reason);
  }
  return failed;
}

// The size of the log before a run (-1 when there is none).
std::streamoff log_size(Run_Context& rc) {
  std::fstream* log = run::Channel_Stream(rc, run::Log_Channel);
  if (log == nullptr) return -1;
  log->flush();
  return static_cast<std::streamoff>(log->tellp());
}

// The lines a run wrote to the log (from `from` on).
std::vector<std::string> log_lines_since(Run_Context& rc, const std::string& log_name, std::streamoff from) {
  std::vector<std::string> lines;
  std::fstream* log = run::Channel_Stream(rc, run::Log_Channel);
  if (log == nullptr || from < 0) return lines;
  log->flush();
  std::ifstream in(run::Run_Path(rc, log_name));
  in.seekg(from);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Why a run failed, from its lines of the log: a run stopped says it in its
// last lines (up to five, after its start line), a run whose cycles ended
// abnormally in the last three before the processor time of its end
// report.
std::vector<std::string> why_lines(const std::vector<std::string>& lines, bool stopped) {
  std::size_t end = lines.size();
  if (!stopped)
    for (std::size_t i = lines.size(); i-- > 0;)
      if (lines[i].find("CPU Time:") != std::string::npos) {
        end = i;
        break;
      }
  std::vector<std::string> why;
  for (std::size_t i = end; i-- > 0 && why.size() < (stopped ? 5u : 3u);) {
    const std::string line(Trim(lines[i]));
    if (line.find("START Date:") != std::string::npos) break;
    if (!line.empty()) why.insert(why.begin(), "     " + line);
  }
  return why;
}

// The lines of a run that went on to its end and say that an output was not
// written (the first three), with the failure the run left unsaid.
std::vector<std::string> output_fault_lines(const std::vector<std::string>& lines, const Run_Context& job) {
  std::vector<std::string> why;
  auto add = [&why](std::string_view text) {
    const std::string line = "     " + std::string(Trim(text));
    if (why.size() < 3 && std::find(why.begin(), why.end(), line) == why.end()) why.push_back(line);
  };
  for (const std::string& l : lines)
    for (const char* said : {"Error writing file", "Error opening", "not written", "cannot be written",
                             "could not be kept", "is not replaced"})
      if (l.find(said) != std::string::npos) {
        add(l);
        break;
      }
  if (job.Engine_Error.flag && !job.Engine_Error.message.empty()) add(job.Engine_Error.message);
  return why;
}

// The data files' names, listed: all of them, or at most five, then how
// many in all.
std::string listed(const std::vector<std::string>& names, bool all = false) {
  const std::size_t shown = all ? names.size() : std::min<std::size_t>(names.size(), 5);
  std::string text;
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? "" : ", ") + names[i];
  if (shown < names.size()) text += ", ... (" + std::to_string(names.size()) + " in all)";
  return text;
}

// Whether every pattern of the run was left without a temperature (0 K:
// its data file gave none).
bool no_temperature(const Run_Context& job) {
  const std::vector<model::Pattern_Record>& patterns = job.Model.Patterns;
  return !patterns.empty() &&
         std::all_of(patterns.begin(), patterns.end(), [](const model::Pattern_Record& p) { return p.Tsamp == 0.0f; });
}

// The data files of the series whose runs the name form gives: those
// there, in the order of the runs.
std::vector<std::string> series_files(const Run_Context& rc, const Sequential_Series& s, int width) {
  std::vector<std::string> names;
  const int step = s.Last < s.First ? -1 : 1;
  for (int n = s.First;; n += step) {
    const std::string name = s.Data_Code + Series_Number_Text(n, width) + s.Data_Ext;
    if (Series_File_Exists(rc, name)) names.push_back(name);
    if (n == s.Last) break;
  }
  return names;
}

}  // namespace

bool Read_Series_Integer(std::string_view& text, int& value) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr == begin) return false;
  if (ptr != end && *ptr != ' ' && *ptr != ',') return false;
  text.remove_prefix(static_cast<std::size_t>(ptr - begin));
  return true;
}

std::string Series_Control_Code(std::string name) {
  if (name.size() > 4 && orbelin::text::Lower_Case(name.substr(name.size() - 4)) == ".pcr") name.resize(name.size() - 4);
  return name;
}

std::optional<Sequential_Series> Parse_Sequential_Series(std::string_view text, Series_Form form) {
  Sequential_Series s;
  std::string rest(Trim(text));
  bool blank = false;
  s.Code = Series_Control_Code(cut_word(rest, blank));
  if (!blank || s.Code.empty()) return std::nullopt;
  const std::string data = cut_word(rest, blank);
  if (!blank || data.empty()) return std::nullopt;
  const std::string_view marked = form == Series_Form::Console ? text : std::string_view(data);
  s.Multi_Pattern = marked.find("multi_pattern") != std::string_view::npos;
  split_data_name(data, form, s);
  if (!read_numbers_and_options(rest, form, s)) return std::nullopt;
  return s;
}

std::string Series_Number_Text(int n, int width) {
  std::string digits = std::to_string(n);
  if (width > 0 && static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

std::vector<std::string> Temperature_File_Faults(const Run_Context& rc, const Sequential_Series& s, int width) {
  if (!s.Temperature_Given) return {};
  const std::string& name = s.Temperature_File;
  if (name.empty()) return {"No temperature file is named after -temp"};
  const std::string what = run::Not_A_File_Kind(rc, name);
  if (!what.empty()) return {"The temperature file " + name + " is " + what + ", not a file"};
  errno = 0;
  orbelin::text::Text_Input in(run::Run_Path(rc, name));
  if (!in.is_open())
    return {"The temperature file " + name + " cannot be read: " +
            (errno != 0 ? std::strerror(errno) : "it cannot be opened")};
  const std::vector<std::string> lines = setup::Read_Temperature_Lines(in);
  if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return Trim(l).empty(); }))
    return {"The temperature file " + name + " is empty"};
  std::vector<std::string> faults, missing;
  std::string named_without_key;
  const std::vector<std::string> files =
      width < 0 || s.Multi_Pattern ? std::vector<std::string>{} : series_files(rc, s, width);
  for (const std::string& file : files) {
    const setup::Temperature_Line t = setup::Find_Temperature_Line(lines, file);
    if (t.Line > 0 && t.Read) continue;
    if (t.Line > 0) {
      faults.push_back("The temperature file " + name + ", line " + std::to_string(t.Line) +
                       ": the temperature of " + file + " after TSAMP cannot be read: \"" +
                       std::string(Trim(lines[static_cast<std::size_t>(t.Line - 1)])) + "\" (" + t.Fault + ")");
      continue;
    }
    missing.push_back(file);
    // A line that names the file without the keyword (in capitals).
    for (std::size_t i = 0; i < lines.size() && named_without_key.empty(); ++i)
      if (lines[i].find(file) != std::string::npos && lines[i].find("TSAMP") == std::string::npos)
        named_without_key = "line " + std::to_string(i + 1) + " names " + file + " without the keyword TSAMP";
  }
  if (!missing.empty())
    faults.push_back("The temperature file " + name + " gives no temperature for " + listed(missing) +
                     (named_without_key.empty() ? "" : " (" + named_without_key + ")"));
  if (!faults.empty())
    faults.push_back("Each data file of the series needs a line of the temperature file with its name and "
                     "extension, the keyword TSAMP (in capitals) and the temperature, as in \"" +
                     files.front() + "  TSAMP  295.0\"");
  return faults;
}

orbelin::text::Own_Output_Test Sequential_Log_Test() {
  const orbelin::text::Own_Output_Test head = orbelin::text::Line_Layouts_Test(
      {"                       L O G   F I L E", "                          L O G   F I L E"}, 13);
  const orbelin::text::Own_Output_Test data = orbelin::text::Line_Layouts_Test({" => Analysis of data files of code: {*}"}, 16);
  return orbelin::text::All_Of_Test({head, data});
}

bool Series_File_Exists(const Run_Context& rc, const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(run::Run_Path(rc, name), ec);
}

int Series_Name_Width(const Run_Context& rc, const Sequential_Series& s) {
  const int low = std::min(s.First, s.Last);
  if (s.Multi_Pattern || Series_File_Exists(rc, s.Data_Code + Series_Number_Text(low, 0) + s.Data_Ext))
    return 0;
  for (int w = 8; w > static_cast<int>(std::to_string(low).size()); --w)
    if (Series_File_Exists(rc, s.Data_Code + Series_Number_Text(low, w) + s.Data_Ext)) return w;
  return -1;
}

std::string Series_Name_Rule(const Sequential_Series& s) {
  const std::string rule = "he data files of a series are named by the data-file code, the number (0 or more, "
                           "with its own digits or with zeros in front, all of one width up to 8 digits) and the "
                           "extension, as " + s.Data_Code + "1" + s.Data_Ext + " or " + s.Data_Code + "001" + s.Data_Ext;
  const int low = std::min(s.First, s.Last);
  if (low < 0) return "T" + rule;
  const int digits = static_cast<int>(std::to_string(low).size());
  std::string tried = s.Data_Code + Series_Number_Text(low, 0) + s.Data_Ext;
  if (digits < 8)
    tried += (digits + 1 < 8 ? ", nor " : " nor ") + s.Data_Code + Series_Number_Text(low, digits + 1) + s.Data_Ext +
             (digits + 1 < 8 ? " to " + s.Data_Code + Series_Number_Text(low, 8) + s.Data_Ext : "");
  return "No data file " + tried + " is there: t" + rule + "; files named by their numbers alone (" +
         Series_Number_Text(low, 0) + s.Data_Ext + ") are given by their extension alone, " + s.Data_Ext;
}

std::string Series_Numbers_Fault(const Sequential_Series& s) {
  if (s.Multi_Pattern || (s.First >= 0 && s.Last >= 0)) return "";
  return "Numbers of data files cannot be negative: " + std::to_string(s.First) + " to " + std::to_string(s.Last);
}

std::vector<Result_Copy> Result_Copies(const Run_Context& job, const Sequential_Series& s) {
  std::vector<Result_Copy> list;
  const std::string& code = s.Code;
  // The files of a phase alone take the name of the data file of pattern 1;
  // those of a pattern take its own name (Pattern_Results_Name).  A run of
  // several patterns names the pattern's files with "_" and its number.
  const std::string data(Trim_Right(job.Data_File[0]));
  const int npatt = std::max(job.Model.NPATT, 1);
  const int nph = std::max(job.Model.Nph, 0);
  auto of_pattern = [npatt](int p) { return npatt > 1 ? "_" + std::to_string(p) : std::string(); };
  // The tests of the sources' kinds: the profile file, a phase's reflection
  // list, its micro-structure, size and strain files and its distance report.
  const orbelin::text::Own_Output_Test prf = run::Written_File_Test(11), hkl = run::Written_File_Test(10),
                                       mic = run::Written_File_Test(24),
                                       size_strain = profile::Size_Strain_File_Test(),
                                       dis = outputs::Distance_File_Test();
  if (s.Save_Prf)
    for (int p = 1; p <= npatt; ++p)
      list.push_back({code + of_pattern(p) + ".prf", run::Pattern_Results_Name(job, p) + ".prf", prf});
  if (s.Save_Hkl)
    for (int p = 1; p <= npatt; ++p)
      for (int i = 1; i <= nph; ++i)
        list.push_back({code + std::to_string(i) + of_pattern(p) + ".hkl",
                        run::Pattern_Results_Name(job, p) + "_" + std::to_string(i) + ".hkl", hkl});
  if (s.Save_Mic) {
    for (int i = 1; i <= nph; ++i) {
      const std::string k = std::to_string(i);
      for (int p = 1; p <= npatt; ++p)
        list.push_back({code + k + of_pattern(p) + ".mic", run::Pattern_Results_Name(job, p) + "_" + k + ".mic", mic});
      list.push_back({code + "_strain_" + k + ".str", data + "_strain_" + k + ".str", size_strain});
      list.push_back({code + "_size_" + k + ".siz", data + "_size_" + k + ".siz", size_strain});
    }
  }
  if (s.Save_Dis) {
    for (int i = 1; i <= nph; ++i) {
      const std::string k = std::to_string(i);
      list.push_back({code + "_" + k + ".dis", data + "_" + k + ".dis", dis});
    }
  }
  return list;
}

std::string Series_Kept_Names_Fault(const Run_Context& rc, const Sequential_Series& s, int width, bool keep_listings) {
  if (s.Multi_Pattern || width < 0) return "";
  const std::vector<std::string> files = series_files(rc, s, width);
  // The copies are named alike for every phase: those of phase 1 tell.
  Run_Context job;
  job.Model.NPATT = 1;
  job.Model.Nph = 1;
  for (std::size_t k = 0; k + 1 < files.size(); ++k) {
    const std::string data = files[k].substr(0, files[k].size() - s.Data_Ext.size());
    job.Data_File[0] = data;
    std::vector<std::pair<std::string, std::string>> kept;
    for (const Result_Copy& c : Result_Copies(job, s)) kept.emplace_back(c.Source, c.Target);
    if (keep_listings)
      for (const char* ext : {".out", ".sum"}) kept.emplace_back(s.Code + ext, data + ext);
    std::vector<std::string> same;
    for (const auto& [source, target] : kept)
      if (orbelin::text::Same_File(run::Run_Path(rc, source), run::Run_Path(rc, target))) same.push_back(target);
    if (!same.empty())
      return "The results kept for " + files[k] + " (" + listed(same) + ") have the names of files that every run of " +
             s.Code + ".pcr writes: the later runs of the series would write over them; give the control file a "
             "code that is no data file's name (nor one followed by \"_\")";
    // Kept or not, the files every run writes under the code's name (its
    // profile, its calculated pattern...) would hold a later pattern under
    // the name of this one's.
    if (orbelin::text::Same_File(run::Run_Path(rc, s.Code + ".prf"), run::Run_Path(rc, data + ".prf")))
      return "The control file " + s.Code + ".pcr is named as the data file " + files[k] +
             ", which is not the last of the series: the files every run writes under its name (" + s.Code +
             ".prf ...) would hold a later pattern under the name of " + files[k] +
             "; give the control file a code that is no data file's name";
  }
  return "";
}

Series_Outcome Run_Series(Run_Context& rc, const Sequential_Series& s, int width, const Series_Calls& calls) {
  const auto prepare = [&s](Run_Context& job) {
    if (!s.Temperature_Given) return;
    setup::Setup_State& st = setup::Setup_Data(job);
    st.Temperature_From_File = true;
    st.Temperature_File = s.Temperature_File;
  };
  const std::string log_name = s.Code + ".log";
  Series_Outcome o;
  const int step = s.Last < s.First ? -1 : 1;
  for (int n = s.First;; n += step) {
    rc.Data_File[0] = s.Data_Code + Series_Number_Text(n, width);
    rc.Data_Ext[0] = s.Data_Ext;
    rc.Sequential_Last_Run = n == s.Last;
    if (s.Multi_Pattern || Series_File_Exists(rc, rc.Data_File[0] + s.Data_Ext)) {
      const std::streamoff from = log_size(rc);
      bool stopped = false;
      const std::string given = rc.Data_File[0] + s.Data_Ext;
      Run_Context& job = calls.Run(rc, prepare, stopped);
      // The data file of the run: the series' own name (a run that could not
      // open it tried other extensions), a multi-pattern run's from its
      // control file.
      const std::string name = s.Multi_Pattern ? std::string(Trim_Right(job.Data_File[0])) +
                                                     std::string(Trim_Right(job.Data_Ext[0]))
                                               : given;
      if (stopped) {
        o.Stopped_At = name;
        const std::vector<std::string> why = why_lines(log_lines_since(rc, log_name, from), true);
        calls.Say(" => The series stopped at " + name + ":");
        for (const std::string& l : why) calls.Say(l);
        break;
      }
      bool check_failed = false;
      const bool go_on = !calls.Check || calls.Check(job, check_failed);
      if (check_failed) o.Other_Failure = true;
      if (!go_on) break;
      ++rc.Processed_Count;
      ++o.Runs;
      const float chi2 = job.State<refine::Agreement_State>().of(1).all.Chi2;
      if (!s.Multi_Pattern)
        calls.Result_Line(at_column("      ## Quorvane processing " + name, 60), chi2);
      else
        calls.Result_Line(at_column("      ## Quorvane processing sequential multi_pattern file "
                                    "number: " +
                                        run::Field_I(rc.Processed_Count, 3),
                                    72),
                          chi2);
      const refine::Cycle_State* cycles = job.Find_State<refine::Cycle_State>();
      const setup::Setup_State* set_up = job.Find_State<setup::Setup_State>();
      if (job.Job_Status != 0) {
        o.Failed.push_back(name);
        const std::vector<std::string> lines = log_lines_since(rc, log_name, from);
        const std::vector<std::string> why = cycles != nullptr && cycles->Abnormal_End
                                                 ? why_lines(lines, false)
                                                 : output_fault_lines(lines, job);
        calls.Say(" => The run on " + name + " failed" + (why.empty() ? ": an output was not written (see " + log_name + ")" : ":"));
        for (const std::string& l : why) calls.Say(l);
      } else if (set_up != nullptr && !set_up->Temperature_Faults.empty()) {
        // A temperature the file did not give (the data files of a
        // multi-pattern series are known only to its runs).
        o.Failed.push_back(name);
        calls.Say(" => The run on " + name + " failed:");
        for (const std::string& l : set_up->Temperature_Faults) calls.Say("     => " + l);
      } else {
        if (cycles != nullptr && cycles->Limit_Ended) o.Not_Converged.push_back(name);
        // A fit lost on the way: the control file and the series file hold
        // the last cycle's values, and the next run starts from them.
        if (const std::string far = refine::Far_Above_Lowest(job); !far.empty()) {
          o.Far_Above_Lowest.push_back(name);
          calls.Say(" => The run on " + name + " ended far above its best cycle: " + far +
                    "; its values (its block of " + s.Code + ".seq is marked, and " + s.Code +
                    ".pcr, from which the next run starts) are the last cycle's");
        }
        if (!s.Temperature_Given && no_temperature(job)) o.No_Temperature.push_back(name);
      }
      // A run whose results could not be kept is a failed run.
      if (file_steps(rc, job, s, calls)) {
        o.Other_Failure = true;
        if (std::find(o.Failed.begin(), o.Failed.end(), name) == o.Failed.end()) o.Failed.push_back(name);
      }
      log_line(rc, std::string(80, '-'));
    }
    if (n == s.Last) break;
  }
  rc.Sequential_Last_Run = false;
  return o;
}

std::vector<std::string> Series_End_Lines(const Series_Outcome& o, const Sequential_Series& s) {
  std::vector<std::string> lines;
  const std::string of = " of " + std::to_string(o.Runs) + (o.Runs == 1 ? " run " : " runs ");
  if (!o.Failed.empty())
    lines.push_back(" => " + std::to_string(o.Failed.size()) + of + "failed: " + listed(o.Failed, true));
  if (!o.Not_Converged.empty())
    lines.push_back(" => " + std::to_string(o.Not_Converged.size()) + of +
                    "ended without convergence (at the cycle limit NCY): " + listed(o.Not_Converged, true));
  if (!o.Far_Above_Lowest.empty())
    lines.push_back(" => " + std::to_string(o.Far_Above_Lowest.size()) + of + "ended " +
                    std::to_string(static_cast<int>(refine::Far_Above_Lowest_Ratio)) +
                    " or more times above the lowest Chi2 of their cycles (marked in " + s.Code +
                    ".seq): " + listed(o.Far_Above_Lowest, true));
  if (!o.No_Temperature.empty())
    lines.push_back(" => No temperature was found for " + std::to_string(o.No_Temperature.size()) +
                    of.substr(0, of.size() - 1) + ": their data files give none and no temperature file is named (-temp), so " +
                    s.Code + ".seq gives them 0 K: " + listed(o.No_Temperature, true));
  if (!o.Stopped_At.empty())
    lines.push_back(" => The series stopped at " + o.Stopped_At + " (why above): the data files after it are not run");
  return lines;
}

}  // namespace engine::job
