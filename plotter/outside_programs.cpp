/*
 * Turns a menu or toolbar command into an Outside_Call and hands it to Start_Call, which copies
 * the input file if there is one, starts the program and reports a failure. Outside_Command_Call
 * and Indexing_Call build the call from the state and start nothing themselves. The registered
 * handlers first ask for a file where File_Dialogs has a row for the command, then build the call,
 * then start it. Commands that produce a profile go through Run_And_Load_Profile instead, which
 * empties the plot state before the runner and redraws after it. Settings are read from
 * Plotter_State when a command runs, so a changed preference counts from the next command on.
 */
#include "plotter/outside_programs.h"

#include "guikit/guikit.h"
#include "guikit/program_shell.h"
#include "guikit/system.h"
#include "orbelin/messages/message_windows.h"
#include "orbelin/text/string_utilities.h"
#include "plotter/engine_runs.h"
#include "plotter/graph2d.h"
#include "plotter/plot_modes.h"
#include "plotter/xspace.h"

namespace plotter {

namespace {

using orbelin::text::Trim;
using orbelin::text::Trim_Right;


// A file dialog of a command: its title and filter.
struct File_Dialog {
  // The search key of file_dialog_of; a command without a row here gets no dialog and runs with an
  // empty `chosen`.
  int command;
  const char* title;
  // A label and its patterns, each closed by "|"; several patterns are separated by ";".
  const char* filter;
};
// Sarnoth has a row only for its dialog: its handler calls choose_file itself and passes the file
// to a runner, so no Outside_Call is built for it.
constexpr File_Dialog File_Dialogs[] = {
    {cmd::Ondrel, "Run ONDREL06 program", "Select ONDREL06 file (*.onx)|*.onx;*.onx04;*.onx06|"},
    {cmd::Ito, "Run ITO15 program", "Select ITO15 file (*.ito)|*.ito|"},
    {cmd::Trovik, "Run TROVIK program", "Select Trovik file (*.sat)|*.sat;*.qrl|"},
    {cmd::Treor, "Run TREOR90 program", "Select TREOR90 file (*.inp)|*.inp|"},
    {cmd::Praxet, "Run Praxet program", "Select Praxet file (*.inp)|*.inp|"},
    {cmd::Sarnoth, "Run Sarnoth program", "Select a QRL file (*.qrl)|*.qrl|"},
};

// Runs of blanks give no empty words: in "a  b" the second blank is met at i = 2 with end = 2, so
// nothing is added and i moves on to "b". Only the blank separates; a quote mark is an ordinary
// character.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t j = text.find(' ', i);
    const std::size_t end = j == std::string_view::npos ? text.size() : j;
    if (end > i) words.emplace_back(text.substr(i, end - i));
    // After the last word end is text.size(), so i passes the end and the loop stops.
    i = end + 1;
  }
  return words;
}

// An empty string would still reach the program as an argument of its own. Dropping it here lets
// callers pass a blank current file or choice and get a start without a file.
void drop_empty(std::vector<std::string>& args) {
  std::erase_if(args, [](const std::string& a) { return a.empty(); });
}

// The setting's words, then the arguments.
Outside_Call with_setting(std::string_view setting, std::vector<std::string> args, bool wait = false) {
  // "open -a firefox" with a page gives the program "open" and the arguments "-a", "firefox",
  // page: the setting's own options come before what the command adds.
  std::vector<std::string> words = Setting_Words(setting);
  Outside_Call call;
  if (!words.empty()) {
    call.program = words.front();
    words.erase(words.begin());
  }
  call.args = std::move(words);
  call.args.insert(call.args.end(), args.begin(), args.end());
  drop_empty(call.args);
  call.wait = wait;
  return call;
}

Outside_Call program_call(std::string program, std::vector<std::string> args, bool wait = false) {
  Outside_Call call;
  call.program = std::move(program);
  call.args = std::move(args);
  drop_empty(call.args);
  call.wait = wait;
  return call;
}

// A console program, run in the terminal of the console prefix.
Outside_Call console_call(const Plotter_State& st, std::string program, std::vector<std::string> args) {
  Outside_Call call = program_call(std::move(program), std::move(args));
  // The prefix stays one string here. When it is blank the terminal is empty, and Start_Call then
  // starts the program directly like a windowed one.
  call.terminal = orbelin::text::Trim_Right_String(st.prefs.console_prefix);
  return call;
}

// The companion file as the only argument when it exists, else none.
std::vector<std::string> companion_argument(const Plotter_State& st, std::string_view ending) {
  const std::string f = Companion_File(st, ending);
  if (!f.empty() && guikit::File_Exists(f)) return {f};
  return {};
}

// The suite's documents are in its folder docs (beside the program when no
// suite folder is named).
std::string docs_path(const Plotter_State& st, std::string_view file) {
  return guikit::Suite_File_Path(orbelin::text::Trim_Right_String(st.prefs.suite_folder), "docs/" + std::string(file));
}

// The Help menu's documents: the command, the setting of its viewer and the
// file in the folder docs.
struct Help_Document {
  int command;
  // A pointer to the member, not its text, so the table stays constant while the viewer is read
  // from the current preferences at each use.
  std::string Plotter_Preferences::*viewer;
  const char* file;
};
const Help_Document Help_Documents[] = {
    {cmd::Guide, &Plotter_Preferences::text_editor, "quorvane.ins"},
    {cmd::Manual_Pdf, &Plotter_Preferences::pdf_reader, "Quorvane_Manual.pdf"},
    {cmd::Manual_Html, &Plotter_Preferences::web_browser, "Quorvane_Manual.htm"},
    {cmd::Vellmar_Guide, &Plotter_Preferences::pdf_reader, "Manual_Vellmar.pdf"},
    {cmd::Drevant_News, &Plotter_Preferences::text_editor, "drevant_news.txt"},
    {cmd::Suite_News_Text, &Plotter_Preferences::text_editor, "qvrn.inf"},
    {cmd::Suite_News_Html, &Plotter_Preferences::web_browser, "Quorvane_News.htm"},
};

// Null when the command has no row. Both callers dereference the result at once, so a command sent
// to them must have a row in Help_Documents.
const Help_Document* help_document(int command) {
  for (const Help_Document& d : Help_Documents)
    if (d.command == command) return &d;
  return nullptr;
}

// The program's name without the suite folder. `program` is one of the suite:: places and indexes
// suite_programs directly, so it must lie within that table.
std::string bare(const Plotter_State& st, int program) {
  return orbelin::text::Trim_Right_String(st.config.suite_programs[static_cast<std::size_t>(program)]);
}

const File_Dialog* file_dialog_of(int command) {
  for (const File_Dialog& d : File_Dialogs)
    if (d.command == command) return &d;
  return nullptr;
}

// A runner reports the user's own cancelling as the text "Cancelled", which needs no box. Trailing
// blanks are cut before the comparison, so a padded text counts too.
void show_unless_cancelled(std::string_view message) {
  const std::string_view m = Trim_Right(message);
  if (m != "Cancelled") orbelin::messages::Error_Message_Box(m);
}

}  // namespace

// The whole setting is tried before it is split, so a path with blanks that exists stays one word,
// while "xterm -e" becomes two as long as nothing of that full name is found. A setting without a
// blank is returned without any lookup, and a blank one gives no words.
std::vector<std::string> Setting_Words(std::string_view setting) {
  const std::string whole(Trim(setting));
  if (whole.empty()) return {};
  if (whole.find(' ') == std::string::npos || guikit::File_Exists(whole) ||
      !guikit::Find_Program(whole).empty())
    return {whole};
  return split_words(whole);
}

// "/opt/qv" and "tolvex" with the separator "/" give "/opt/qv/tolvex". Without a folder the
// separator is left out too, otherwise the name would point at the root and no longer be searched
// for.
std::string Suite_Program(const Plotter_State& st, std::string_view name) {
  const std::string folder = orbelin::text::Trim_Right_String(st.prefs.suite_folder);
  const std::string program = orbelin::text::Trim_Right_String(name);
  return folder.empty() ? program : folder + st.config.dir_sep + program;
}

std::string Suite_Program(const Plotter_State& st, int program) { return Suite_Program(st, bare(st, program)); }

// The ending brings its own dot: for "/d/job.pcr", ".qrl" gives "/d/job.qrl" and "1.jqz" gives
// "/d/job1.jqz". The file need not exist; companion_argument tests that.
std::string Companion_File(const Plotter_State& st, std::string_view ending) {
  const std::string current = orbelin::text::Trim_Right_String(st.config.engine_last_file);
  const std::size_t dot = current.rfind('.');
  // Needed before the cut: with npos, substr would keep the whole name and the ending would be
  // hung on it.
  if (current.empty() || dot == std::string::npos) return {};
  return current.substr(0, dot) + std::string(ending);
}

// Only the commands with a file dialog use `chosen`; the others work from the current file, the
// settings or nothing. None of these calls sets wait, so the plotter stays usable while the
// program runs.
Outside_Call Outside_Command_Call(const Plotter_State& st, int command, const std::string& chosen) {
  const Plotter_Config& c = st.config;
  const Plotter_Preferences& p = st.prefs;
  const std::string current = orbelin::text::Trim_Right_String(c.engine_last_file);
  switch (command) {
    case cmd::Console: return with_setting(c.terminal, {});
    case cmd::Explorer: return with_setting(c.file_manager, {});
    case cmd::Text_Editor: return with_setting(p.text_editor, {});
    // With no current file the blank argument is dropped and the editor starts without one.
    case cmd::Edit_Pcr: return with_setting(p.text_editor, {current});
    case cmd::Tolvex: return program_call(Suite_Program(st, suite::Tolvex), {current});
    // Outside Windows the suite's entries for these two front ends are the
    // console programs bravik and somneth, which ask for their code: they
    // run in a terminal.
    case cmd::GBravik:
      if (c.os_kind != "WIND")
        return console_call(st, Suite_Program(st, suite::GBravik), companion_argument(st, ".qrl"));
      return program_call(Suite_Program(st, suite::GBravik), companion_argument(st, ".qrl"));
    case cmd::Somneth:
      if (c.os_kind != "WIND") return console_call(st, Suite_Program(st, suite::GSomneth), {});
      return program_call(Suite_Program(st, suite::GSomneth), {});
    case cmd::GOmbrix:
      return program_call(Suite_Program(st, suite::GOmbrix), companion_argument(st, ".inp"));
    case cmd::Vellmar:
      return program_call(Suite_Program(st, suite::Vellmar), companion_argument(st, "1.jqz"));
    case cmd::Ondrel: return program_call(Suite_Program(st, suite::Ondrel), {chosen});
    // The program is told the fixed name, and the chosen file travels in copy_from. The argument
    // and copy_to must stay the same name, since the program reads what the copy made.
    case cmd::Ito: {
      Outside_Call call = program_call(Suite_Program(st, suite::Ito), {"ito_inp.dat"});
      call.copy_from = chosen;
      call.copy_to = "ito_inp.dat";
      return call;
    }
    case cmd::Trovik:
      return console_call(st, Suite_Program(st, suite::Trovik), {chosen});
    case cmd::Treor: return program_call(Suite_Program(st, suite::Treor), {chosen});
    case cmd::Praxet:
      // Both branches pass the same arguments; a blank in the name only decides whether the
      // program runs in the terminal.
      if (chosen.find(' ') != std::string::npos)
        return console_call(st, Suite_Program(st, suite::Praxet), {"-fil", chosen});
      return program_call(Suite_Program(st, suite::Praxet), {"-fil", chosen});
    case cmd::Guide:
    case cmd::Manual_Pdf:
    case cmd::Manual_Html:
    case cmd::Vellmar_Guide:
    case cmd::Drevant_News:
    case cmd::Suite_News_Text:
    case cmd::Suite_News_Html: {
      // The cases above are exactly the rows of Help_Documents, so a row is found; a new case here
      // needs a new row there. The menu's own handler is show_help_document, which can also offer
      // the user's guide.
      const Help_Document& d = *help_document(command);
      return with_setting(p.*d.viewer, {docs_path(st, d.file)});
    }
    case cmd::Web_Site: return with_setting(p.web_browser, {orbelin::text::Trim_Right_String(c.web_site)});
    case cmd::Download_Drevant:
    case cmd::Download_Suite: return with_setting(p.web_browser, {orbelin::text::Trim_Right_String(c.download_page)});
    // Neither program nor arguments: start_command recognises this as a command that starts
    // nothing.
    default: return {};
  }
}

// Uses the bare names, without the suite folder, so the programs are looked up when started. The
// plotter waits for them, except for Trovik.
Outside_Call Indexing_Call(const Plotter_State& st, int command, const std::string& peak_file) {
  switch (command) {
    case cmd::Peaks_Save_Ondrel: return program_call(bare(st, suite::Ondrel), {peak_file}, true);
    case cmd::Peaks_Save_Ito: {
      Outside_Call call = program_call(bare(st, suite::Ito), {"ito_inp.dat"}, true);
      call.copy_from = peak_file;
      call.copy_to = "ito_inp.dat";
      return call;
    }
    case cmd::Peaks_Save_Trovik:
      // console_call leaves wait false, so this start returns at once while the program goes on in
      // its terminal.
      return console_call(st, bare(st, suite::Trovik), {peak_file});
    case cmd::Peaks_Save_Treor: return program_call(bare(st, suite::Treor), {peak_file}, true);
    default: return {};
  }
}

// The steps depend on their order: copy, busy cursor on, start, busy cursor off, then report.
// Nothing is returned, so a caller cannot tell a failed start from a good one; the user learns of
// it from the box.
void Start_Call(const Outside_Call& call) {
  // A failed copy ends the call, since the program would otherwise read whatever an earlier run
  // left under copy_to. An empty copy_from means there is nothing to copy.
  if (!call.copy_from.empty() && !guikit::Copy_File(call.copy_from, call.copy_to)) {
    orbelin::messages::Error_Message_Box("Unable to copy " + call.copy_from + " to " + call.copy_to);
    return;
  }
  if (call.wait) guikit::Busy_Cursor(true);
  const guikit::Process_Result r =
      call.terminal.empty() ? guikit::Start(call.program, call.args, {}, call.wait)
                            : guikit::Start_Console_Program(call.program, call.args, {}, call.wait, call.terminal);
  // Must come before the return below, or the busy cursor would stay on after a waited run that
  // started well.
  if (call.wait) guikit::Busy_Cursor(false);
  // Only the start is judged; a program that starts and then ends with an error is not reported
  // here.
  if (r.started) return;
  // A program that is not there is said in one line, as a missing viewer
  // is (not with every folder of PATH).
  const std::string reason = guikit::Find_Program(call.program).empty() ? guikit::Program_Missing(call.program) : r.error;
  orbelin::messages::Error_Message_Box("Unable to start " + call.program + (reason.empty() ? std::string() : ": " + reason));
}

// The window is opened and selected before the file is read, so a file that cannot be loaded still
// leaves an editor window, with a box naming the file.
void Open_Editor_Window(Plotter_State& st, const std::string& file) {
  guikit::Window_Spec spec;
  spec.title = "Drevant text editor";
  spec.width = 600;
  spec.height = 400;
  spec.status_parts = {100};
  spec.content = guikit::Content::Text_Editor;
  st.Editor_Window = guikit::Open_Child(spec);
  guikit::Select_Window(st.Editor_Window);
  if (!file.empty() && !guikit::Load_Text_File(st.Editor_Window, file))
    orbelin::messages::Error_Message_Box("The file: " + file + ", cannot be opened!");
}

// The loader answers 0 for a loaded profile, Run_Cancelled when the user backed out, and anything
// else for a failure; an empty loader counts as a failure. The old plot is given up before the
// loader runs, so it does not come back after a cancel or an error.
void Run_And_Load_Profile(Plotter_State& st, const std::function<int(Plotter_State&)>& loader) {
  Enter_Mode_None(st);
  st.nperfiles = 0;
  st.PRF_Loaded = false;
  // Cleared before the loader, which may fill them, so that an error message cannot name the file
  // or failure of an earlier run.
  st.Run_Profile.clear();
  st.Run_Failure.clear();
  const int status = loader ? loader(st) : -1;
  if (status == Run_Cancelled) {
    // A dialog cancelled: nothing ran, nothing to report.
  } else if (status != 0) {
    orbelin::messages::Error_Message_Box(Run_Load_Error(st));
  } else {
    Enter_Mode_Single(st);
    st.PRF_Loaded = true;
    std::string message;
    // The count serves as the index of the profile to show: after one loaded file these are
    // pattern(1) and record(1).
    if (Setup_XSpace(st, st.pattern(st.nperfiles), st.record(st.nperfiles), message) != 0) {
      orbelin::messages::Error_Message_Box(Trim_Right(message));
      // Single mode and the loaded mark were set before the set-up was tried, so both are taken
      // back when it fails.
      Enter_Mode_None(st);
      st.PRF_Loaded = false;
    }
  }
  // Redrawn on every outcome, a cancel included, because the table was already emptied above.
  Plot_ReMake(st);
}

// Expects one of the four Peaks_Save commands for which Indexing_Call builds a start; the last
// branch of both texts takes whatever is not one of the first three.
void Offer_Indexing_Run(Plotter_State& st, int command, const std::string& peak_file) {
  const char* title = command == cmd::Peaks_Save_Ondrel ? "Running ONDREL06"
                      : command == cmd::Peaks_Save_Ito  ? "Running ITO15"
                      : command == cmd::Peaks_Save_Trovik ? "Running Trovik"
                                                    : "Running TREOR90";
  const char* text = command == cmd::Peaks_Save_Ondrel ? "Do you want to run ONDREL06?"
                     : command == cmd::Peaks_Save_Ito  ? "Do you want to run ITO15?"
                     : command == cmd::Peaks_Save_Trovik ? "Do you want to run Trovik?"
                                                   : "Do you want to run TREOR90?";
  guikit::Message_Box(guikit::Buttons_Yes_No, guikit::Icon_Question, 2, text, title);
  // The box does not hand back its answer here; it is read from Last_Button, so no other box may
  // come between the two.
  if (guikit::Last_Button() == guikit::Button_Yes) Start_Call(Indexing_Call(st, command, peak_file));
}

namespace {

using St = Plotter_State;

// The file the command's dialog asks for: false when the user cancelled;
// `chosen` stays empty for a command without one.
bool choose_file(int command, std::string& chosen) {
  const File_Dialog* d = file_dialog_of(command);
  // No dialog to show counts as success, so callers treat false purely as the user's cancel.
  if (d == nullptr) return true;
  guikit::File_Request request;
  request.title = d->title;
  request.filter = d->filter;
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return false;
  chosen = choice.path;
  return true;
}

// Starts the command's program on the file its dialog asks for; a command
// that starts nothing does nothing, or names the missing setting when
// `setting_named` (a PDF reader not set).
void start_command(St& st, int command, bool setting_named) {
  std::string chosen;
  if (!choose_file(command, chosen)) return;
  const Outside_Call call = Outside_Command_Call(st, command, chosen);
  // Both must be empty: a call that has arguments goes on to Start_Call even when its program is
  // blank.
  if (call.program.empty() && call.args.empty()) {
    if (setting_named)
      orbelin::messages::Error_Message_Box("No program is set for this command (Options > Preferences)");
    return;
  }
  Start_Call(call);
}

// A document of the Help menu with the viewer of its setting (the
// desktop's viewer when the setting is blank); a document that is not there
// is named, and the user's guide offered in its place, shown with the text
// editor of the settings.
void show_help_document(const St& st, int command) {
  // Goes round Start_Call: the kit's routine picks the viewer and the fallback itself, so it is
  // given both settings already split into words.
  const Help_Document& d = *help_document(command);
  guikit::Show_Suite_Document(orbelin::text::Trim_Right_String(st.prefs.suite_folder), "docs/" + std::string(d.file),
                              Setting_Words(st.prefs.*d.viewer), Setting_Words(st.prefs.text_editor));
}

// The pair-distribution program on a QRL file, its profile loaded.
void run_pair_distribution(St& st, const std::string& qrl) {
  const Profile_Runners& runners = st.Runners;
  // Tested before Run_And_Load_Profile, which would empty the plot and show a load error for a
  // loader that is not set.
  if (!runners.pair_distribution) return;
  // Capturing by reference is enough, because the loader is called before Run_And_Load_Profile
  // returns.
  Run_And_Load_Profile(st, [&](St& s) { return runners.pair_distribution(s, qrl); });
}

}  // namespace

void Add_Outside_Program_Commands(Main_Command_Table& t) {
  using namespace cmd;
  // These stay silent when there is nothing to start; the group after them names the missing
  // setting instead.
  t.Handle({Tolvex, GBravik, Somneth, GOmbrix, Vellmar, Ondrel, Ito, Trovik, Treor, Praxet},
           [](St& st, int c) { start_command(st, c, false); });
  t.Handle({Console, Explorer, Web_Site, Download_Drevant, Download_Suite},
           [](St& st, int c) { start_command(st, c, true); });
  t.Handle({Guide, Manual_Pdf, Manual_Html, Vellmar_Guide, Drevant_News, Suite_News_Text, Suite_News_Html},
           [](St& st, int c) { show_help_document(st, c); });
  t.Handle({Text_Editor, Edit_Pcr}, [](St& st, int c) {
    // The internal editor takes the place of the text editor setting for both commands; only
    // Edit_Pcr brings a file.
    if (st.prefs.internal_editor)
      Open_Editor_Window(st, c == Edit_Pcr ? orbelin::text::Trim_Right_String(st.config.engine_last_file) : "");
    else
      Start_Call(Outside_Command_Call(st, c, {}));
  });
  // Passed on even when empty: a missing engine runner then shows as a load error and mode none.
  t.Handle(Run_Engine, [](St& st, int) { Run_And_Load_Profile(st, st.Runners.engine); });
  t.Handle(Sarnoth, [](St& st, int c) {
    std::string qrl;
    if (choose_file(c, qrl)) run_pair_distribution(st, qrl);
  });
  t.Handle(Sarnoth_QRL, [](St& st, int) {
    std::string qrl;
    bool run = false;
    // The plot is touched only if the dialog exists, returns 0 and sets `run`; otherwise the
    // command ends without a message.
    if (!st.Runners.qrl_dialog || st.Runners.qrl_dialog(st, qrl, run) != 0 || !run) return;
    run_pair_distribution(st, qrl);
  });
  t.Handle(Sequential, [](St& st, int) {
    if (!st.Runners.sequential) return;
    std::string args, message;
    // The runner only collects the argument text; the engine itself is started below and waited
    // for, and no profile is loaded afterwards.
    if (st.Runners.sequential(st, args, message) != 0) {
      show_unless_cancelled(message);
      return;
    }
    // The argument text holds the engine's words separated by blanks.
    Start_Call(program_call(Suite_Program(st, st.prefs.engine_executable), split_words(args), true));
  });
}

}  // namespace plotter
