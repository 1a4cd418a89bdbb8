#pragma once
// Halvorn's console menu: look up a magnetic group by its Litvin number, its
// OG or BNS symbol or number label, and show its full report (also appended
// to the report file Halvorn_debug.txt of the working folder), or list the
// magnetic groups of one crystallographic space group.  End of input at any
// question ends the program as the exit option does.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/halvorn/database.h"

namespace tools::halvorn {

// The 0-based entry a command finds, or -1.  Texts are compared with their
// trailing blanks cut; leading blanks count.
int Find_By_Litvin(const Magnetic_Group_Database& db, int n);
int Find_By_OG_Symbol(const Magnetic_Group_Database& db, std::string_view text);
int Find_By_OG_Label(const Magnetic_Group_Database& db, std::string_view text);
int Find_By_BNS_Symbol(const Magnetic_Group_Database& db, std::string_view text);
int Find_By_BNS_Label(const Magnetic_Group_Database& db, std::string_view text);

struct Menu_Options {
  // Clear the screen between commands (a terminal); otherwise nothing is
  // written for it.
  bool terminal = false;
  std::string report_file = "Halvorn_debug.txt";
};

// Runs the menu on the loaded database.  Returns the exit status: 0 after
// the exit option or the end of input, 1 when the report file cannot be
// opened.
int Run_Menu(const Magnetic_Group_Database& db, std::istream& in, std::ostream& out,
             const Menu_Options& options = {});

// The program: loads the database (its messages and, on failure, a wait for
// one line), then the menu.  Returns 1 when the database cannot be loaded.
int Halvorn_Main(std::istream& in, std::ostream& out, std::string_view program_folder,
                 const Menu_Options& options = {});

}  // namespace tools::halvorn
