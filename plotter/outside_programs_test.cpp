/*
 * Checks which program, arguments, terminal and wait flag each command leads to, and what the user
 * is told. Calls are either built and compared directly, or run through the command table and read
 * back from script(), which records starts instead of needing the real programs. Answers to
 * dialogs and boxes are queued in script() before the command that uses them, and are taken in
 * that order. Each test begins with Linux_Plotter on the state from Start(), and files are made in
 * the fixture's own folder. The suite relies on setenv and /proc, so it needs Linux.
 */
#include "plotter/outside_programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "guikit/guikit.h"
#include "plotter/command_table.h"
#include "plotter/commands.h"
#include "plotter/open_files.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using Outside_Programs = Shell;

using Args = std::vector<std::string>;

// The plotter of a Linux user with the suite in "/opt/qv".
Plotter_State& Linux_Plotter(Plotter_State& st, const std::string& current) {
  // Fixed settings that the expected values below are built from. The browser setting has several
  // words and must come apart into program and arguments, while the equally blank-holding console
  // prefix must arrive whole as the terminal.
  init_configure(st.config, "UNIX", "LINUX");
  st.prefs.suite_folder = "/opt/qv";
  st.prefs.text_editor = "gedit";
  st.prefs.pdf_reader = "acroread";
  st.prefs.web_browser = "open -a firefox";
  st.prefs.console_prefix = "xterm -e";
  st.prefs.engine_executable = "wqvrn";
  st.config.engine_last_file = current;
  return st;
}

TEST_F(Outside_Programs, CommandLinesAreArgumentVectors) {
  // The blank in the file name is the point: split anywhere on the way, it would arrive as two
  // arguments.
  Plotter_State& st = Linux_Plotter(Start(), folder_.path() + "/my run.pcr");
  const std::string base = folder_.path() + "/my run";
  struct Case {
    int command;
    std::string chosen;
    std::string program;
    Args args;
  };
  // `chosen` stands for the dialog's answer. The calls are only built, so neither these files nor
  // the programs have to exist.
  const Case cases[] = {
      // A name with a blank is one argument, without quotes.
      {cmd::Tolvex, "", "/opt/qv/tolvex", {base + ".pcr"}},
      {cmd::Edit_Pcr, "", "gedit", {base + ".pcr"}},
      {cmd::Somneth, "", "/opt/qv/somneth", {}},
      {cmd::Console, "", "xterm", {}},
      {cmd::Ondrel, "a b.onx", "/opt/qv/ondrel06", {"a b.onx"}},
      {cmd::Treor, "t.inp", "/opt/qv/treor90", {"t.inp"}},
      {cmd::Trovik, "k.sat", "/opt/qv/trovik", {"k.sat"}},
      // The console only for a name with a blank.
      {cmd::Praxet, "p.inp", "/opt/qv/praxet", {"-fil", "p.inp"}},
      {cmd::Praxet, "my p.inp", "/opt/qv/praxet", {"-fil", "my p.inp"}},
      {cmd::Manual_Pdf, "", "acroread", {"/opt/qv/docs/Quorvane_Manual.pdf"}},
      {cmd::Suite_News_Text, "", "gedit", {"/opt/qv/docs/qvrn.inf"}},
      {cmd::Web_Site, "", "open", {"-a", "firefox", "https://www.quorvane.org/drevant"}},
      {cmd::Download_Suite, "", "open", {"-a", "firefox", "https://www.quorvane.org/download"}},
  };
  for (const Case& c : cases) {
    // Adds the command's number to a failure message, since all cases share the same checks.
    SCOPED_TRACE(c.command);
    const Outside_Call call = Outside_Command_Call(st, c.command, c.chosen);
    EXPECT_EQ(call.program, c.program);
    EXPECT_EQ(call.args, c.args);
    EXPECT_FALSE(call.wait);
  }
  // The console programs run in the terminal of the console prefix: on Unix
  // Run Somneth and Run GBravik start the console programs somneth and
  // bravik.
  EXPECT_EQ(Outside_Command_Call(st, cmd::Trovik, "k.sat").terminal, "xterm -e");
  EXPECT_EQ(Outside_Command_Call(st, cmd::Somneth, "").terminal, "xterm -e");
  EXPECT_EQ(Outside_Command_Call(st, cmd::GBravik, "").terminal, "xterm -e");
  EXPECT_EQ(Outside_Command_Call(st, cmd::Praxet, "my p.inp").terminal, "xterm -e");
  // Same program and arguments as the line before, but no blank in the name, so no terminal.
  EXPECT_EQ(Outside_Command_Call(st, cmd::Praxet, "p.inp").terminal, "");
  EXPECT_EQ(Outside_Command_Call(st, cmd::Tolvex, "").terminal, "");
  // Ito always gets the copy.
  const Outside_Call ito = Outside_Command_Call(st, cmd::Ito, "cell.ito");
  // The chosen name must not show up among the arguments; it is only the source of the copy.
  EXPECT_EQ(ito.args, Args{"ito_inp.dat"});
  EXPECT_EQ(ito.copy_from, "cell.ito");
  EXPECT_EQ(ito.copy_to, "ito_inp.dat");
  // On Windows the suite's entry is the windowed front end gsomneth.exe.
  init_configure(st.config, "WIND", "WINDOWS");
  // Only the configuration was set anew; the console prefix is still "xterm -e", so the empty
  // terminal comes from the system kind alone.
  EXPECT_EQ(Outside_Command_Call(st, 40142, "").terminal, "");
  EXPECT_EQ(Outside_Command_Call(st, 40129, "").terminal, "");
}

// Without a suite folder (QUORVANE not set) the suite's programs go by
// their names alone, found beside drevant or along PATH, as the other
// windowed programs find theirs.
TEST_F(Outside_Programs, WithoutASuiteFolderProgramsAreLookedForAlongPath) {
  Plotter_State& st = Linux_Plotter(Start(), folder_.path() + "/job.pcr");
  st.prefs.suite_folder = "";
  const std::string bin = folder_.path() + "/bin";
  guikit::Make_Folder(bin);
  for (const char* name : {"somneth", "tolvex"}) {
    const std::string exe = bin + "/" + name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its permissions change.
    std::ofstream(exe) << "#!/bin/sh\n";
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  }
  const std::string old_path = guikit::Environment("PATH");
  setenv("PATH", (bin + ":" + old_path).c_str(), 1);
  // Found beside the running program first (a build tree holds them there),
  // else along PATH.
  auto found = [&bin](const std::string& name) {
    // With an error code the lookup does not throw; if the link cannot be read, the program in
    // `bin` is the expected one.
    std::error_code ec;
    const std::filesystem::path beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / name;
    return !ec && std::filesystem::exists(beside) ? beside.string() : bin + "/" + name;
  };
  // The call itself keeps the bare name; the search happens only in Find_Program, as the next
  // check shows.
  EXPECT_EQ(Outside_Command_Call(st, cmd::Somneth, "").program, "somneth");
  EXPECT_EQ(guikit::Find_Program(Outside_Command_Call(st, cmd::Somneth, "").program), found("somneth"));
  EXPECT_EQ(guikit::Find_Program(Outside_Command_Call(st, cmd::Tolvex, "").program), found("tolvex"));
  EXPECT_EQ(Outside_Command_Call(st, cmd::Treor, "t.inp").program, "treor90");
  // The suite's own programs go by the names the build gives them.
  EXPECT_EQ(Outside_Command_Call(st, cmd::Praxet, "run.inp").program, "praxet");
  EXPECT_EQ(Outside_Command_Call(st, cmd::GBravik, "").program, "bravik");
  // The suite's documents are those beside drevant (never a folder docs
  // below the root).
  EXPECT_EQ(Outside_Command_Call(st, cmd::Manual_Pdf, "").args,
            Args{guikit::Program_Folder() + "/docs/Quorvane_Manual.pdf"});
  // PATH belongs to the whole process, so later tests would search `bin` too. The checks above are
  // EXPECTs, which carry on after a failure, so this line is still reached.
  setenv("PATH", old_path.c_str(), 1);
  st.Runners.sequential = [](Plotter_State&, std::string& args, std::string&) {
    args = "cyc job 1 5";
    return 0;
  };
  Main_Commands().Run(st, cmd::Sequential);
  ASSERT_EQ(script().started.size(), 1u);
  // The engine's name comes from the preferences and follows the same rule: no suite folder, no
  // path in front.
  EXPECT_EQ(script().started[0].program, "wqvrn");
}

TEST_F(Outside_Programs, CompanionFilesArePassedOnlyWhenTheyExist) {
  Plotter_State& st = Linux_Plotter(Start(), folder_.path() + "/job.pcr");
  // Checked before the files are made: a companion that does not exist gives a start without
  // arguments, not a name the program cannot open.
  EXPECT_EQ(Outside_Command_Call(st, cmd::GBravik, "").args, Args{});
  EXPECT_EQ(Outside_Command_Call(st, cmd::Vellmar, "").args, Args{});
  const std::string qrl = folder_.file("job.qrl", "x");
  const std::string jqz = folder_.file("job1.jqz", "x");
  EXPECT_EQ(Outside_Command_Call(st, cmd::GBravik, "").args, Args{qrl});
  // Vellmar's companion is job1.jqz, as its ending replaces ".pcr" with "1.jqz".
  EXPECT_EQ(Outside_Command_Call(st, cmd::Vellmar, "").args, Args{jqz});
  // No job.inp was made, so the other companions must not be passed in its place.
  EXPECT_EQ(Outside_Command_Call(st, cmd::GOmbrix, "").args, Args{});
  // No current file, or one without a ".": no companion.
  st.config.engine_last_file = "";
  EXPECT_EQ(Companion_File(st, ".qrl"), "");
  st.config.engine_last_file = folder_.path() + "/job";
  EXPECT_EQ(Companion_File(st, ".qrl"), "");
}

// The current file is blank here, which shows that these calls depend on the peak file alone. A
// suite folder is set, yet the expected programs carry none.
TEST_F(Outside_Programs, IndexingAfterAPeakFileUsesBareNamesAndWaits) {
  Plotter_State& st = Linux_Plotter(Start(), "");
  struct Case {
    int command;
    std::string program;
    Args args;
    bool wait;
  };
  // Ito is the odd one in its arguments, with the fixed copy name; Trovik is the odd one in not
  // being waited for.
  const Case cases[] = {{cmd::Peaks_Save_Ondrel, "ondrel06", {"pk 1.onx"}, true},
                        {cmd::Peaks_Save_Ito, "ito15", {"ito_inp.dat"}, true},
                        {cmd::Peaks_Save_Treor, "treor90", {"pk 1.onx"}, true},
                        {cmd::Peaks_Save_Trovik, "trovik", {"pk 1.onx"}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const Outside_Call call = Indexing_Call(st, c.command, "pk 1.onx");
    EXPECT_EQ(call.program, c.program);
    EXPECT_EQ(call.args, c.args);
    EXPECT_EQ(call.wait, c.wait);
    EXPECT_EQ(call.terminal, c.command == cmd::Peaks_Save_Trovik ? "xterm -e" : "");
  }
  // Asked first: No starts nothing, Yes starts the program.
  script().buttons = {guikit::Button_No, guikit::Button_Yes};
  // Takes the queued No; the second offer takes the Yes. The check between them must stay there,
  // as the second offer adds a start.
  Offer_Indexing_Run(st, cmd::Peaks_Save_Treor, "pk.dat");
  EXPECT_TRUE(script().started.empty());
  Offer_Indexing_Run(st, cmd::Peaks_Save_Treor, "pk.dat");
  ASSERT_EQ(script().started.size(), 1u);
  EXPECT_EQ(script().started[0].program, "treor90");
  EXPECT_TRUE(script().started[0].wait);
  // The question being the last box also shows that no error box followed the start.
  EXPECT_EQ(Boxes().back(), "Do you want to run TREOR90?");
}

TEST_F(Outside_Programs, MenuCommandsAskForTheirFileAndStartWithoutWaiting) {
  Plotter_State& st = Linux_Plotter(Start(), "");
  script().files.push_back({});  // cancelled
  script().File(folder_.file("cell.ito", "peaks"));
  // Run answers true even though the dialog was cancelled, so its result does not tell whether a
  // program was started.
  EXPECT_TRUE(Main_Commands().Run(st, cmd::Ito));
  EXPECT_TRUE(script().started.empty());
  EXPECT_TRUE(Main_Commands().Run(st, cmd::Ito));
  ASSERT_EQ(script().started.size(), 1u);
  EXPECT_EQ(script().started[0].program, "/opt/qv/ito15");
  EXPECT_FALSE(script().started[0].wait);
  // The start is only recorded, but the copy before it is real and lands in the working folder
  // under its relative name.
  EXPECT_TRUE(guikit::File_Exists("ito_inp.dat"));
}

TEST_F(Outside_Programs, TheInternalEditorOpensTheCurrentFile) {
  Plotter_State& st = Linux_Plotter(Start(), folder_.file("job.pcr", "COMM job\n"));
  st.prefs.internal_editor = true;
  Main_Commands().Run(st, cmd::Edit_Pcr);
  // The text editor setting is still "gedit"; with the internal editor on it must not be started.
  EXPECT_TRUE(script().started.empty());
  EXPECT_EQ(guikit::Window_Title(st.Editor_Window), "Drevant text editor");
  EXPECT_EQ(guikit::Text_Of(st.Editor_Window), "COMM job\n");
}

TEST_F(Outside_Programs, RunningAProgramLoadsItsProfileOrLeavesTheModeNone) {
  Plotter_State& st = Linux_Plotter(Start(), "");
  // A failing runner that names no file, so the message must end without one.
  st.Runners.engine = [](Plotter_State&) { return -1; };
  Main_Commands().Run(st, cmd::Run_Engine);
  EXPECT_EQ(Boxes().back(), "Error loading PRF file ...");
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::None);
  EXPECT_EQ(st.nperfiles, 0);
  // The file the run was to write is named; a cancelled dialog says nothing.
  st.Runners.engine = [](Plotter_State& s) {
    s.Run_Profile = "job.prf";
    return -1;
  };
  Main_Commands().Run(st, cmd::Run_Engine);
  // The runner set Run_Profile after it had been cleared, so the name in brackets comes from this
  // run.
  EXPECT_EQ(Boxes().back(), "Error loading PRF file ... (file job.prf)");
  const std::size_t boxes = Boxes().size();
  st.Runners.engine = [](Plotter_State&) { return Run_Cancelled; };
  Main_Commands().Run(st, cmd::Run_Engine);
  // Comparing the number of boxes catches any new message, whatever its text.
  EXPECT_EQ(Boxes().size(), boxes);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::None);
  st.Runners.engine = [](Plotter_State& s) {
    Open_Prf_File(s, testing::Testdata("corundum.prf"));
    // The count starts from 0 because Run_And_Load_Profile resets it before the runner, so 1 means
    // that this file was loaded.
    return s.nperfiles == 1 ? 0 : -1;
  };
  Main_Commands().Run(st, cmd::Run_Engine);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::Single);
  EXPECT_TRUE(st.PRF_Loaded);
  EXPECT_EQ(st.nperfiles, 1);
  // The sequential job: the dialog's words after the engine, waited for.
  st.Runners.sequential = [](Plotter_State&, std::string& args, std::string&) {
    args = "cyc job 1 5 Y N";
    return 0;
  };
  Main_Commands().Run(st, cmd::Sequential);
  // The engine runs above were stubs that start nothing through the kit, so the sequential job is
  // the only recorded start.
  ASSERT_EQ(script().started.size(), 1u);
  EXPECT_EQ(script().started[0].program, "/opt/qv/wqvrn");
  // The dialog's single text must arrive as six arguments, one for each word.
  EXPECT_EQ(script().started[0].args, (Args{"cyc", "job", "1", "5", "Y", "N"}));
  EXPECT_TRUE(script().started[0].wait);
}

}  // namespace
}  // namespace plotter
