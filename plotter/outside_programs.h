#pragma once
// The plotter as the suite's launcher: the commands of the Ext.
// Applications and Help menus and of the toolbar that start the suite's
// programs, the indexing programs, the console, the file manager, the text
// editor, the manuals and the web pages.  Every program is started with an
// argument vector, never through a shell, so a file name reaches the program
// as one argument whatever it holds.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/commands.h"
#include "plotter/state.h"

namespace plotter {

// The suite's programs by their place in Plotter_Config::suite_programs.
namespace suite {
inline constexpr int Engine = 0, Tolvex = 1, Vellmar = 2, GBravik = 3, GSomneth = 4,
                     GOmbrix = 5, Ondrel = 6, Trovik = 7, Treor = 8, Praxet = 9, Ito = 10,
                     Sarnoth = 11;
}

// One start: the program, its arguments, whether the plotter waits, and a
// file copied to `copy_to` in the working folder first (ITO's input).  A
// console program carries the console prefix of the preferences as its
// terminal and is started in it (guikit::Start_Console_Program).
struct Outside_Call {
  std::string program{};
  std::vector<std::string> args{};
  bool wait = false;
  std::string copy_from{}, copy_to{};
  std::string terminal{};
};

// The words of a program setting ("xterm -e", "open -a firefox"): the whole
// setting when it names a file or a program on the search path (a Windows
// path may hold blanks), else its blank-separated words.
std::vector<std::string> Setting_Words(std::string_view setting);

// The suite program of a place: the suite folder, the separator and its
// name; without a suite folder the name alone, which is looked for beside
// drevant and along PATH when it is started.
std::string Suite_Program(const Plotter_State& st, int program);
// The same for a program name of the settings (the engine).
std::string Suite_Program(const Plotter_State& st, std::string_view name);
// The current file's code followed by the ending; empty when the current
// file is blank or has no ".".
std::string Companion_File(const Plotter_State& st, std::string_view ending);

// The start of a menu or toolbar command; `chosen` is the file the user
// picked in the command's file dialog (empty for commands without one).
// A command that starts nothing gives an empty program.
Outside_Call Outside_Command_Call(const Plotter_State& st, int command, const std::string& chosen);
// The start after a peak file was written for an indexing program
// (commands 40098, 40160, 40177, 40191).
Outside_Call Indexing_Call(const Plotter_State& st, int command, const std::string& peak_file);

// Starts a call (copying its file first); the kit reports a failed start.
void Start_Call(const Outside_Call& call);

// The handlers of the commands of the Ext. Applications and Help menus and
// of the toolbar that start a program or a document, added to the main
// window's table.  The routines that run a program and load its profile
// are st.Runners.
void Add_Outside_Program_Commands(Main_Command_Table& t);

// After a peak file was written: asks whether to run the indexing program
// and starts it on Yes.
void Offer_Indexing_Run(Plotter_State& st, int command, const std::string& peak_file);

// Empties the table, runs the loader and shows its profile (the single
// mode, the profile file marked as shown, its scattering variable set up);
// "Error loading PRF file ..." with the file (Run_Load_Error) and the mode
// "none" when nothing loaded; nothing said when the loader's dialog was
// cancelled (Run_Cancelled).
void Run_And_Load_Profile(Plotter_State& st, const std::function<int(Plotter_State&)>& loader);

// The plotter's own editor window, empty or on a file.
void Open_Editor_Window(Plotter_State& st, const std::string& file);

}  // namespace plotter
