#include "engine/console/sequential.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "engine/refine/agreement.h"
#include "engine/run/messages.h"
#include "engine/setup/setup.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/string_utilities.h"

namespace engine::console {

using orbelin::text::Adjust_Left;
using orbelin::text::Trim;
using orbelin::text::Trim_Right;
using orbelin::text::Write_F;
using orbelin::text::Write_I;
using run::Run_Context;

namespace fs = std::filesystem;

namespace {

constexpr int log_channel = 34;
const char* const program = "Quorvane (Version 1.00 - Dec 2026 - QXV XJQ)";

// Reads a whole integer token (sign and digits) at the start of the text;
// on success the text loses the token.
bool read_integer(std::string_view& text, int& value) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr == begin) return false;
  if (ptr != end && *ptr != ' ' && *ptr != ',') return false;
  text.remove_prefix(static_cast<std::size_t>(ptr - begin));
  return true;
}

void skip_separators(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == ',')) text.remove_prefix(1);
}

std::string cut_word(std::string& text, bool& had_blank) {
  text = Adjust_Left(text);
  const std::size_t blank = text.find(' ');
  had_blank = blank != std::string::npos;
  std::string word = text.substr(0, blank);
  text = had_blank ? Adjust_Left(text.substr(blank + 1)) : std::string();
  return word;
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

bool exists(const Run_Context& rc, const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(run::Run_Path(rc, name), ec);
}

// The console and, once it is open, the log.
struct Output {
  Run_Context& rc;
  std::ostream& console() { return run::Console_Output(rc); }
  void log_line(const std::string& line) {
    if (std::fstream* s = run::Channel_Stream(rc, log_channel)) *s << line << '\n';
  }
  void both(const std::string& line) {
    console() << line << '\n';
    log_line(line);
  }
};

std::string ask(Run_Context& rc, const std::string& prompt) {
  run::Console_Output(rc) << prompt << std::flush;
  return std::string(Trim(run::Read_Console_Line(rc)));
}

// The questions of a job given at the console.
std::optional<Sequential_Job> ask_job(Run_Context& rc) {
  Sequential_Job job;
  job.Code = ask(rc, "  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
  if (job.Code.empty()) return std::nullopt;
  std::string pad = job.Code;
  if (pad.size() < 17) pad.resize(17, ' ');
  run::Console_Output(rc) << "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  \n";
  job.Data_Code = ask(rc, "                               (<cr> =" + pad + "): ");
  if (job.Data_Code.empty()) job.Data_Code = job.Code;
  for (auto [prompt, value] : {std::pair{"  ==> Number of the starting *.dat file: ", &job.First},
                               std::pair{"  ==> Number of the     last *.dat file: ", &job.Last}}) {
    const std::string answer = ask(rc, prompt);
    std::string_view t = answer;
    if (!read_integer(t, *value) || !Trim(t).empty()) return std::nullopt;
  }
  job.Save_Prf = yes(ask(rc, "  ==> Do you want to save PRF files (<cr>=n)?: ").c_str()[0]);
  job.Save_Hkl =
      yes(ask(rc, "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ").c_str()[0]);
  job.Save_Mic = yes(
      ask(rc, "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ").c_str()[0]);
  job.Save_Dis =
      yes(ask(rc, "  ==> Do you want to save DIS files of each phase (<cr>=n)?: ").c_str()[0]);
  return job;
}

void write_log_header(Output& out, const Run_Context& rc, const Sequential_Job& job) {
  const std::string stars = "   **********************************************************";
  std::string mode;
  if (rc.OS_Name == "WIN")
    mode = "           (WindowsConsole-version - Sequential mode)";
  else if (rc.OS_Name == "LIN")
    mode = "            (LinuxConsole-version - Sequential mode)";
  else if (rc.OS_Name == "MAC")
    mode = "           (MacOS Console-version - Sequential mode)";
  else
    mode = "                (Console-version - Sequential mode)";
  for (const std::string& line :
       {std::string(), std::string(), "     " + stars,
        "        ** PROGRAM " + std::string(program) + " **", "     " + stars,
        std::string("                       M U L T I -- P A T T E R N                "),
        std::string("            Rietveld, Profile Matching & Integrated Intensity"),
        std::string("                 Refinement of X-ray and/or Neutron Data"), "     " + mode,
        std::string(), std::string("                       L O G   F I L E"), std::string(),
        std::string()})
    out.log_line(line);
  out.log_line(" => Analysis of data files of code: " + job.Data_Code);
  out.log_line("    between  numbers " + Write_I(job.First, 4) + " and " + Write_I(job.Last, 4));
  out.log_line(" => The code of the starting *.pcr file is:" + job.Code);
}

// The number width of the series: 0 for names with the number's own digits
// (or a multi-pattern series), W for W digits with zeros in front; -1 when
// no data file of the first number exists under either form.
int number_width(const Run_Context& rc, const Sequential_Job& job) {
  const int low = std::min(job.First, job.Last);
  int k = 9;
  run::Int_To_Text(low, &k);
  if (job.Multi_Pattern || exists(rc, job.Data_Code + Number_Text(low, 0) + job.Data_Ext))
    return 0;
  for (int w = 8; w > k; --w)
    if (exists(rc, job.Data_Code + Number_Text(low, w) + job.Data_Ext)) return w;
  return -1;
}

// Text of the result line: t placed from column `col` on (a longer text is
// cut there).
std::string at_column(std::string t, std::size_t col) {
  t.resize(col - 1, ' ');
  return t;
}

struct Copy {
  std::string source, target;
};

// The result copies of one run, in their order.
std::vector<Copy> result_copies(const Run_Context& job, const Sequential_Job& sj) {
  std::vector<Copy> list;
  const std::string& code = sj.Code;
  const std::string data(Trim_Right(job.Data_File[0]));
  const int npatt = std::max(job.Model.NPATT, 1);
  const int nph = std::max(job.Model.Nph, 0);
  auto name_of = [&](int p) {
    return std::string(Trim_Right(job.Data_File[static_cast<std::size_t>(p - 1)]));
  };
  if (sj.Save_Prf) {
    if (!sj.Multi_Pattern) {
      list.push_back({code + ".prf", data + ".prf"});
    } else {
      for (int p = 1; p <= npatt; ++p)
        list.push_back({code + "_" + std::to_string(p) + ".prf", name_of(p) + ".prf"});
    }
  }
  if (sj.Save_Hkl) {
    if (!sj.Multi_Pattern) {
      for (int i = 1; i <= nph; ++i)
        list.push_back({code + std::to_string(i) + ".hkl", data + "_" + std::to_string(i) + ".hkl"});
    } else {
      for (int p = 1; p <= npatt; ++p)
        for (int i = 1; i <= nph; ++i)
          list.push_back({code + std::to_string(i) + "_" + std::to_string(p) + ".hkl",
                          name_of(p) + "_" + std::to_string(i) + ".hkl"});
    }
  }
  if (sj.Save_Mic) {
    for (int i = 1; i <= nph; ++i) {
      const std::string k = std::to_string(i);
      list.push_back({code + k + ".mic", data + "_" + k + ".mic"});
      list.push_back({code + "_strain_" + k + ".str", data + "_strain_" + k + ".str"});
      list.push_back({code + "_size_" + k + ".siz", data + "_size_" + k + ".siz"});
    }
  }
  if (sj.Save_Dis) {
    for (int i = 1; i <= nph; ++i) {
      const std::string k = std::to_string(i);
      list.push_back({code + "_" + k + ".dis", data + "_" + k + ".dis"});
    }
  }
  return list;
}

// The data-file names of the patterns of a run, for the multi-pattern
// check.
std::vector<std::string> data_names(const Run_Context& job) {
  std::vector<std::string> names;
  for (int p = 1; p <= std::max(job.Model.NPATT, 1); ++p)
    names.push_back(std::string(Trim_Right(job.Data_File[static_cast<std::size_t>(p - 1)])) +
                    std::string(Trim_Right(job.Data_Ext[static_cast<std::size_t>(p - 1)])));
  return names;
}

}  // namespace

std::string Number_Text(int n, int width) {
  if (n <= 0) return Write_I(n, 9);
  std::string digits = std::to_string(n);
  if (width > 0 && static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
  return digits;
}

std::optional<Sequential_Job> Parse_Sequential_Job(std::string_view text) {
  Sequential_Job job;
  job.Multi_Pattern = text.find("multi_pattern") != std::string_view::npos;
  std::string rest(Trim(text));
  bool blank = false;
  job.Code = cut_word(rest, blank);
  if (!blank || job.Code.empty()) return std::nullopt;
  const std::string data = cut_word(rest, blank);
  if (!blank || data.empty()) return std::nullopt;
  // The two numbers, separated by blanks or a comma.
  std::string_view numbers = rest;
  if (!read_integer(numbers, job.First)) return std::nullopt;
  skip_separators(numbers);
  if (!read_integer(numbers, job.Last)) return std::nullopt;
  // The data code and its extension: the name is cut at the first dot of
  // its file-name part, so dotted folders stay whole.
  const std::size_t sep = data.find_last_of("/\\");
  const std::size_t start = sep == std::string::npos ? 0 : sep + 1;
  const std::size_t dot = data.find('.', start);
  if (dot == std::string::npos || dot == start) {
    job.Data_Code = data;
  } else {
    job.Data_Code = data.substr(0, dot);
    job.Data_Ext = data.substr(dot, 6);
  }
  // Flags, final prompt, start count and temperature file.
  rest = Adjust_Left(numbers);
  bool* flags[] = {&job.Save_Prf, &job.Save_Hkl, &job.Save_Mic, &job.Save_Dis, &job.Save_Calc};
  for (bool* f : flags) *f = yes(next_flag(rest));
  if (!rest.empty()) {
    const char c = next_flag(rest);
    job.Final_Prompt = !(c == 'n' || c == 'N');
  }
  if (!rest.empty() && rest.rfind("-temp", 0) != 0) {
    std::string_view count = rest;
    if (!read_integer(count, job.Start_Count)) job.Start_Count = 0;
    bool dummy = false;
    cut_word(rest, dummy);
  }
  if (rest.rfind("-temp", 0) == 0) {
    job.Temperature_Given = true;
    job.Temperature_File = std::string(Trim(std::string_view(rest).substr(5)));
  }
  return job;
}

int Sequential_Driver(Run_Context& rc, std::string_view text, const Job_Hooks& hooks) {
  Output out{rc};
  rc.Code.clear();
  rc.Data_Ext[0].clear();
  rc.Processed_Count = 0;
  // The job.
  std::optional<Sequential_Job> parsed;
  if (Trim(text).empty()) {
    parsed = ask_job(rc);
    if (!parsed) {
      out.console() << "  ==> Error in the answers: no control-file code or no whole numbers\n";
      return 2;
    }
  } else {
    parsed = Parse_Sequential_Job(text);
    if (!parsed) {
      out.console() << "  ==> Error in command line! cmd_line=" << Trim_Right(text) << '\n';
      return 2;
    }
  }
  Sequential_Job& job = *parsed;
  rc.Code = job.Code;
  rc.Multi_Pattern = job.Multi_Pattern;
  rc.Sequential_Mode = 1;
  rc.Sequential_Save_Calc = job.Save_Calc;
  rc.Processed_Count = job.Start_Count;
  const int step = job.Last < job.First ? -1 : 1;

  // The log.
  auto log = std::make_shared<std::fstream>(run::Run_Path(rc, job.Code + ".log"),
                                            std::ios::out | std::ios::trunc);
  if (!log->is_open()) {
    out.console() << " => The log file " << job.Code << ".log cannot be written\n";
    return 1;
  }
  rc.Channels[log_channel] = log;
  rc.Written_Channels[log_channel] = job.Code + ".log";
  rc.Message_Channel = log_channel;
  write_log_header(out, rc, job);
  out.console() << " \n\n";

  // The name form.
  const int width = number_width(rc, job);
  if (width < 0) {
    out.console() << " => Abnormal end... Illegal format of names of data files! \n";
    out.console() << " => Press <Enter> to close this session ....\n";
    run::Read_Console_Line(rc);
    return 1;
  }
  const std::string dashes = "    " + std::string(76, '-');
  out.console() << "\n"
                << dashes << "\n    -- Running " << program << " in sequential mode ... \n"
                << dashes << "\n\n";

  // The runs.
  bool failed = false;
  std::vector<std::string> previous_names;
  for (int n = job.First;; n += step) {
    const std::string name = job.Data_Code + Number_Text(n, width);
    if (job.Multi_Pattern || exists(rc, name + job.Data_Ext)) {
      run::Run_Context run_rc = run::Next_Job_Context(rc);
      run_rc.Data_File[0] = name;
      run_rc.Data_Ext[0] = job.Data_Ext;
      if (job.Temperature_Given) {
        setup::Setup_State& st = setup::Setup_Data(run_rc);
        st.Temperature_From_File = true;
        st.Temperature_File = job.Temperature_File;
      }
      if (hooks.Prepare) hooks.Prepare(run_rc);
      if (hooks.Run) hooks.Run(run_rc);
      if (run_rc.Job_Status != 0) {
        out.both(" => The run on " + name + job.Data_Ext +
                 " ended abnormally or lost output (see above)");
        failed = true;
      }
      if (job.Multi_Pattern) {
        std::vector<std::string> names = data_names(run_rc);
        if (!previous_names.empty() && names == previous_names) {
          out.both(" => The data files of the multi-pattern series did not advance (" +
                   names.front() + " again): their names need a number after the last \"_\" and "
                   "the control file must be rewritten in place (Pcr 1). Series stopped.");
          failed = true;
          break;
        }
        previous_names = std::move(names);
      }
      ++rc.Processed_Count;
      const float chi2 = run_rc.State<refine::Agreement_State>().of(1).all.Chi2;
      std::string line;
      if (!job.Multi_Pattern) {
        line = at_column("      ## Quorvane processing " +
                             std::string(Trim_Right(run_rc.Data_File[0])) +
                             std::string(Trim_Right(run_rc.Data_Ext[0])),
                         60);
      } else {
        line = at_column("      ## Quorvane processing sequential multi_pattern file number: " +
                             Write_I(rc.Processed_Count, 3),
                         72);
      }
      out.console() << line << ": Chi2 = " << Write_F(chi2, 12, 3) << '\n';
      // The listing and summary of the run go; the files asked for stay.
      for (const char* ext : {".out", ".sum"}) {
        std::error_code ec;
        fs::remove(run::Run_Path(rc, job.Code + ext), ec);
        if (ec) {
          out.both(" => Cannot delete " + job.Code + ext + ": " + ec.message());
          failed = true;
        }
      }
      for (const Copy& c : result_copies(run_rc, job)) {
        if (!exists(rc, c.source)) continue;
        std::error_code ec;
        fs::copy_file(run::Run_Path(rc, c.source), run::Run_Path(rc, c.target),
                      fs::copy_options::overwrite_existing, ec);
        if (ec) {
          out.both(" => Cannot copy " + c.source + " to " + c.target + ": " + ec.message());
          failed = true;
        }
      }
      out.log_line(std::string(80, '-'));
    }
    if (n == job.Last) break;
  }

  // The end.
  out.console() << "\n\n    \n";
  const int processed = rc.Processed_Count - job.Start_Count;
  if (processed == 0)
    out.console() << " => No file processed! Check the input code for data files! \n";
  out.console() << " => Number of processed files: " << Write_I(rc.Processed_Count, 5) << '\n';
  if (failed)
    out.console() << " => The series ended with errors (see above)...Details in " << job.Code
                  << ".log file\n";
  else if (processed > 0)
    out.console() << " => Normal end...Details in " << job.Code << ".log file\n";
  if (job.Final_Prompt) {
    out.console() << " => Press <Enter> to close this session ....\n";
    run::Read_Console_Line(rc);
  }
  return failed || processed == 0 ? 1 : 0;
}

}  // namespace engine::console
