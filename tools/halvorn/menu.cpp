#include "tools/halvorn/menu.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/program_version.h"
#include "orbelin/text/string_utilities.h"
#include "orbelin/text/text_files.h"
#include "tools/halvorn/reports.h"

namespace tools::halvorn {

using orbelin::text::Write_I;

namespace {

std::string OG_Label_Of(const Magnetic_Group_Entry& e) {
  return orbelin::text::Remove_Blanks(Write_I(e.og_number[0], 3) + "." + Write_I(e.og_number[1], 3) +
                                      "." + Write_I(e.og_number[2], 4));
}

std::string BNS_Label_Of(const Magnetic_Group_Entry& e) {
  return orbelin::text::Remove_Blanks(Write_I(e.bns_number[0], 3) + "." +
                                      Write_I(e.bns_number[1], 3));
}

template <class Key>
int First(const Magnetic_Group_Database& db, std::string_view text, Key key) {
  const std::string t = orbelin::text::Trim_Right_String(text);
  for (std::size_t g = 0; g < db.groups.size(); ++g)
    if (orbelin::text::Trim_Right_String(key(db.groups[g])) == t) return static_cast<int>(g);
  return -1;
}

bool Read_Line(std::istream& in, std::string& line) {
  line.clear();
  return orbelin::text::Read_Text_Line(in, line);
}

bool Read_Integer(std::string_view text, int& n) {
  std::array<int, 1> v{};
  int count = 0;
  if (!orbelin::text::Read_List(text, v, count)) return false;
  n = v[0];
  return true;
}

// The banner, the suite's release on its last line.
std::array<std::string, 17> Banner() {
  return {
    " --------------------------------------------",
    " ----  MAGNETIC SPACE GROUPS INFORMATION ----",
    " --------------------------------------------",
    "  Program to get information about magnetic groups ",
    "  The program uses following database:  ",
    "  Magnetic Space Groups",
    "  ISO-MAG, compiled by Harold T. Stokes and Branton J. Campbell",
    "  Brigham Young University, Provo, Utah, USA (used with permission)",
    "  ISOTROPY Software Suite, iso.byu.edu, 2010",
    "  These data are based on data from:",
    "  D. B. Litvin, Magnetic space-group types,",
    "  Acta Crystallographica A57, 729-730 (2001)",
    "  C. J. Bradley and A. P. Cracknell, The Mathematical Theory of",
    "  Symmetry in Solids (Clarendon Press, Oxford, 1972)",
    " ",
    "  Halvorn (" + orbelin::text::Release_Credit() + ")",
    " "};
}

}  // namespace

int Find_By_Litvin(const Magnetic_Group_Database& db, int n) {
  // Every entry is searched: the Litvin numbers do not follow the BNS order
  // closely enough for a window around n.
  for (std::size_t g = 0; g < db.groups.size(); ++g)
    if (db.groups[g].og_number[2] == n) return static_cast<int>(g);
  return -1;
}
int Find_By_OG_Symbol(const Magnetic_Group_Database& db, std::string_view text) {
  return First(db, text, [](const Magnetic_Group_Entry& e) { return e.og_symbol; });
}
int Find_By_OG_Label(const Magnetic_Group_Database& db, std::string_view text) {
  return First(db, text, OG_Label_Of);
}
int Find_By_BNS_Symbol(const Magnetic_Group_Database& db, std::string_view text) {
  return First(db, text, [](const Magnetic_Group_Entry& e) { return e.bns_symbol; });
}
int Find_By_BNS_Label(const Magnetic_Group_Database& db, std::string_view text) {
  return First(db, text, BNS_Label_Of);
}

namespace {

// One run of the menu: the database, the console, the report file and the
// notation chosen at the start.
struct Menu_Run {
  const Magnetic_Group_Database& db;
  std::istream& in;
  std::ostream& out;
  std::ofstream& report;
  const Menu_Options& options;
  bool mxmymz = false;
  std::string line;

  bool ask(std::string_view prompt) {
    out << prompt;
    out.flush();
    return Read_Line(in, line);
  }
  bool pause() { return ask(" \n Press <enter> to continue . . . "); }
};

// What a menu entry leaves: the menu again, its end (the exit option or the
// end of input), or a failed run (status 1).
enum class Menu_Step { Again, End, Failed };

// The lookup of one group (entries 1 to 5): the question again until a
// group is found or the answer is blank (or, for a Litvin number, not a
// number); -1 when none was found, -2 at the end of input.
int Find_Group(Menu_Run& m, int command) {
  static constexpr std::array<std::string_view, 5> Prompts = {
      " => Enter the number of the Shubnikov group (Litvin last number): ",
      " => Enter the symbol of the Shubnikov group (OG setting): ",
      " => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
      " => Enter the symbol of the Shubnikov group (BNS setting): ",
      " => Enter the full label number of the group (BNS setting, eg: 45.237): "};
  static constexpr std::array<std::string_view, 4> Before = {
      " => The OG symbol: ", " => The Litvin (OG) number: ", " => The BNS symbol: ",
      " => The BNS number: "};
  static constexpr std::array<std::string_view, 4> After = {
      " is illegal! ", " is not correct! ", " is illegal! ", " is not correct! "};
  using Finder = int (*)(const Magnetic_Group_Database&, std::string_view);
  static constexpr std::array<Finder, 4> Finders = {Find_By_OG_Symbol, Find_By_OG_Label,
                                                    Find_By_BNS_Symbol, Find_By_BNS_Label};
  for (;;) {
    m.out << '\n';
    if (!m.ask(Prompts[static_cast<std::size_t>(command - 1)])) return -2;
    const std::string text = m.line.substr(0, 14);
    if (orbelin::text::Trim_Right_String(text).empty()) return -1;
    const std::string shown = orbelin::text::Trim_Right_String(text);
    if (command == 1) {
      int n = 0;
      if (!Read_Integer(text, n)) return -1;
      if (n < 1 || n > Group_Count) {
        m.out << " => The number of the Shubnikov group should be between 1 and 1651!\n";
        continue;
      }
      const int found = Find_By_Litvin(m.db, n);
      if (found >= 0) return found;
      m.out << " => The Shubnikov group number n_OG=" << Write_I(n, 4)
            << "    is not in the data base\n";
      continue;
    }
    const int found = Finders[static_cast<std::size_t>(command - 2)](m.db, text);
    if (found >= 0) return found;
    m.out << Before[static_cast<std::size_t>(command - 2)] << shown
          << After[static_cast<std::size_t>(command - 2)] << '\n';
  }
}

// The full report of a group on the screen and at the end of the report
// file; false when the report file cannot be written (said on the screen).
bool Show_Group(Menu_Run& m, int found) {
  const Magnetic_Group_Entry& e = m.db.groups[static_cast<std::size_t>(found)];
  orbelin::symmetry::Current_Hexagonal = e.Hexagonal();
  Write_Group_Report(m.db, found, m.out, false, m.mxmymz);
  errno = 0;
  Write_Group_Report(m.db, found, m.report, true, m.mxmymz);
  if (!m.report.flush()) {
    const int error = errno;
    m.out << " => Error writing the report file " << m.options.report_file << ": "
          << std::strerror(error != 0 ? error : EIO) << '\n';
    return false;
  }
  return true;
}

// The end of a command: the error line when it found nothing, then the
// pause.
Menu_Step End_Of_Command(Menu_Run& m, bool found) {
  if (!found) m.out << " => Error in the previous command ...\n";
  return m.pause() ? Menu_Step::Again : Menu_Step::End;
}

// Entries 1 to 5: one group by its Litvin number, OG symbol, OG label, BNS
// symbol or BNS label.
Menu_Step Look_Up_Group(Menu_Run& m, int command) {
  const int found = Find_Group(m, command);
  if (found == -2) return Menu_Step::End;
  if (found >= 0 && !Show_Group(m, found)) return Menu_Step::Failed;
  return End_Of_Command(m, found >= 0);
}

// Entries 6 and 7: the magnetic groups of the family of a space group (by
// its OG or BNS number), the question again until the answer is blank.
Menu_Step List_Family(Menu_Run& m, int command) {
  for (;;) {
    if (!m.ask("\n => Enter the symbol (or the number) of the crystallographic space group "
               "(eg: P2_12_12_1,P6_3/mmc,...): "))
      return Menu_Step::End;
    const std::string text = m.line.substr(0, 14);
    if (orbelin::text::Trim_Right_String(text).empty()) return Menu_Step::Again;
    int number = 0;
    if (!Read_Integer(text, number)) {
      const int g = Find_By_BNS_Symbol(m.db, text);
      number = g < 0 ? -1 : m.db.groups[static_cast<std::size_t>(g)].bns_number[0];
    }
    int count = 0;
    for (std::size_t g = 0; g < m.db.groups.size(); ++g) {
      const Magnetic_Group_Entry& e = m.db.groups[g];
      if ((command == 6 ? e.og_number[0] : e.bns_number[0]) != number) continue;
      ++count;
      std::string bl = e.bns_label, bs = e.bns_symbol, ol = e.og_label, os = e.og_symbol;
      bl.resize(12, ' ');
      bs.resize(14, ' ');
      ol.resize(12, ' ');
      os.resize(14, ' ');
      m.out << "  #" << Write_I(count, 4) << " -> Group Number: "
            << Write_I(static_cast<long long>(g) + 1, 4) << " BNS: " << bl << " " << bs
            << "  OG: " << ol << " " << os << "     Magnetic Group type:"
            << Write_I(e.group_type, 1) << '\n';
      if (e.group_type == 4)
        m.out << "           OG-BNS transformation: " << orbelin::text::Trim_Right_String(Transformation_Text(e)) << '\n';
    }
  }
}

// The entries of the main menu after [0] Exit, in the order shown.
struct Menu_Entry {
  std::string_view text;
  Menu_Step (*run)(Menu_Run&, int command);
};
constexpr std::array<Menu_Entry, 7> Menu_Entries = {{
    {"Get Full Information from the Litvin final number", Look_Up_Group},
    {"Get Full Information from the OG symbol", Look_Up_Group},
    {"Get Full Information from the OG full number label", Look_Up_Group},
    {"Get Full Information from the BNS symbol", Look_Up_Group},
    {"Get Full Information from the BNS full number label", Look_Up_Group},
    {"List of Shubnikov groups from the family of a Space Group (OG)", List_Family},
    {"List of Shubnikov groups from the family of a Space Group (BNS)", List_Family},
}};

// The screen of the main menu up to the option's question.
void Show_Menu(std::ostream& out) {
  out << " \n     Main Menu \n ======================\n \n \n [0] Exit\n \n";
  for (std::size_t k = 0; k < Menu_Entries.size(); ++k)
    out << " [" << k + 1 << "] " << Menu_Entries[k].text << '\n';
  out << " \n OPTION: ";
}

}  // namespace

int Run_Menu(const Magnetic_Group_Database& db, std::istream& in, std::ostream& out,
             const Menu_Options& options) {
  // Reports of every run are added to the end of the report file, so that
  // the reports of earlier runs are kept.
  std::ofstream report(options.report_file, std::ios::out | std::ios::app);
  if (!report) {
    out << " => The report file " << options.report_file << " cannot be opened for writing\n";
    return 1;
  }
  Menu_Run m{db, in, out, report, options, false, {}};
  bool first_pass = true;
  for (;;) {
    if (options.terminal) out << "\033[H\033[2J";
    for (const std::string& l : Banner()) out << l << '\n';
    if (first_pass) {
      first_pass = false;
      if (!m.ask(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz "
                 "operators: "))
        break;
      m.mxmymz = orbelin::text::Trim_Right_String(m.line.substr(0, 4)) == "2";
    }
    Show_Menu(out);
    out.flush();
    if (!Read_Line(in, m.line)) break;
    const std::string option = orbelin::text::Trim_Right_String(orbelin::text::Adjust_Left(m.line.substr(0, 4)));
    if (option.empty() || option == "0") break;
    orbelin::symmetry::Current_Hexagonal = false;
    const int command = option.size() == 1 && option[0] >= '1' && option[0] <= '7'
                            ? option[0] - '0'
                            : 0;
    const Menu_Step step = command > 0
                               ? Menu_Entries[static_cast<std::size_t>(command - 1)].run(m, command)
                               : End_Of_Command(m, false);
    if (step == Menu_Step::Failed) return 1;
    if (step == Menu_Step::End) break;
  }
  report.close();
  if (!report) {
    out << " => Error writing the report file " << options.report_file << '\n';
    return 1;
  }
  return 0;
}

int Halvorn_Main(std::istream& in, std::ostream& out, std::string_view program_folder,
                 const Menu_Options& options) {
  out << " ... Reading database ....\n";
  bool ok = false;
  std::string message;
  Load_Magnetic_Database(ok, message, out, program_folder, 140);
  if (!ok) {
    out << " ... Error reading the database ....\n" << orbelin::text::Trim_Right_String(message) << '\n';
    out << " ... Press <cr> to finish";
    out.flush();
    std::string line;
    Read_Line(in, line);
    return 1;
  }
  out << " ... done ....\n";
  return Run_Menu(Database, in, out, options);
}

}  // namespace tools::halvorn
