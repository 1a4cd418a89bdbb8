#include "tools/halvorn/menu.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/list_input.h"
#include "orbelin/text/string_utilities.h"
#include "tools/halvorn/reports.h"

namespace tools::halvorn {

using orbelin::text::Write_I;

namespace {

std::string Cut(std::string_view s) { return std::string(orbelin::text::Trim_Right(s)); }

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
  const std::string t = Cut(text);
  for (std::size_t g = 0; g < db.groups.size(); ++g)
    if (Cut(key(db.groups[g])) == t) return static_cast<int>(g);
  return -1;
}

bool Read_Line(std::istream& in, std::string& line) {
  line.clear();
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool Read_Integer(std::string_view text, int& n) {
  std::array<int, 1> v{};
  int count = 0;
  if (!orbelin::text::Read_List(text, v, count)) return false;
  n = v[0];
  return true;
}

constexpr std::array<std::string_view, 17> Banner = {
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
    "  Quorvane console tools, Halvorn (2024)",
    " "};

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

int Run_Menu(const Magnetic_Group_Database& db, std::istream& in, std::ostream& out,
             const Menu_Options& options) {
  // Reports of every run are added to the end of the report file, so that
  // the reports of earlier runs are kept.
  std::ofstream report(options.report_file, std::ios::out | std::ios::app);
  if (!report) {
    out << " => The report file " << options.report_file << " cannot be opened for writing\n";
    return 1;
  }
  bool mxmymz = false;
  bool first_pass = true;
  std::string line;
  auto pause = [&] {
    out << " \n Press <enter> to continue . . . ";
    out.flush();
    return Read_Line(in, line);
  };
  for (;;) {
    if (options.terminal) out << "\033[H\033[2J";
    for (std::string_view l : Banner) out << l << '\n';
    if (first_pass) {
      first_pass = false;
      out << " => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ";
      out.flush();
      if (!Read_Line(in, line)) break;
      mxmymz = Cut(line.substr(0, 4)) == "2";
    }
    out << " \n     Main Menu \n ======================\n \n \n [0] Exit\n \n"
           " [1] Get Full Information from the Litvin final number\n"
           " [2] Get Full Information from the OG symbol\n"
           " [3] Get Full Information from the OG full number label\n"
           " [4] Get Full Information from the BNS symbol\n"
           " [5] Get Full Information from the BNS full number label\n"
           " [6] List of Shubnikov groups from the family of a Space Group (OG)\n"
           " [7] List of Shubnikov groups from the family of a Space Group (BNS)\n \n OPTION: ";
    out.flush();
    if (!Read_Line(in, line)) break;
    const std::string option = Cut(orbelin::text::Adjust_Left(line.substr(0, 4)));
    if (option.empty() || option == "0") break;
    orbelin::symmetry::Current_Hexagonal = false;

    if (option == "6" || option == "7") {
      bool more = true;
      for (;;) {
        out << "\n => Enter the symbol (or the number) of the crystallographic space group "
               "(eg: P2_12_12_1,P6_3/mmc,...): ";
        out.flush();
        if (!Read_Line(in, line)) {
          more = false;
          break;
        }
        const std::string text = line.substr(0, 14);
        if (Cut(text).empty()) break;
        int number = 0;
        if (!Read_Integer(text, number)) {
          const int g = Find_By_BNS_Symbol(db, text);
          number = g < 0 ? -1 : db.groups[static_cast<std::size_t>(g)].bns_number[0];
        }
        int count = 0;
        for (std::size_t g = 0; g < db.groups.size(); ++g) {
          const Magnetic_Group_Entry& e = db.groups[g];
          if ((option == "6" ? e.og_number[0] : e.bns_number[0]) != number) continue;
          ++count;
          std::string bl = e.bns_label, bs = e.bns_symbol, ol = e.og_label, os = e.og_symbol;
          bl.resize(12, ' ');
          bs.resize(14, ' ');
          ol.resize(12, ' ');
          os.resize(14, ' ');
          out << "  #" << Write_I(count, 4) << " -> Group Number: "
              << Write_I(static_cast<long long>(g) + 1, 4) << " BNS: " << bl << " " << bs
              << "  OG: " << ol << " " << os << "     Magnetic Group type:"
              << Write_I(e.group_type, 1) << '\n';
          if (e.group_type == 4)
            out << "           OG-BNS transformation: " << Cut(Transformation_Text(e)) << '\n';
        }
      }
      if (!more) break;
      continue;
    }

    int found = -1;
    bool eof = false;
    if (option.size() == 1 && option[0] >= '1' && option[0] <= '5') {
      const int command = option[0] - '0';
      static constexpr std::array<std::string_view, 5> Prompts = {
          " => Enter the number of the Shubnikov group (Litvin last number): ",
          " => Enter the symbol of the Shubnikov group (OG setting): ",
          " => Enter the full label number of the group (OG setting, eg: 55.4.444): ",
          " => Enter the symbol of the Shubnikov group (BNS setting): ",
          " => Enter the full label number of the group (BNS setting, eg: 45.237): "};
      for (;;) {
        out << '\n' << Prompts[static_cast<std::size_t>(command - 1)];
        out.flush();
        if (!Read_Line(in, line)) {
          eof = true;
          break;
        }
        const std::string text = line.substr(0, 14);
        if (Cut(text).empty()) break;
        const std::string shown = Cut(text);
        if (command == 1) {
          int n = 0;
          if (!Read_Integer(text, n)) break;
          if (n < 1 || n > Group_Count) {
            out << " => The number of the Shubnikov group should be between 1 and 1651!\n";
            continue;
          }
          found = Find_By_Litvin(db, n);
          if (found < 0) {
            out << " => The Shubnikov group number n_OG=" << Write_I(n, 4)
                << "    is not in the data base\n";
            continue;
          }
          break;
        }
        static constexpr std::array<std::string_view, 4> Before = {
            " => The OG symbol: ", " => The Litvin (OG) number: ", " => The BNS symbol: ",
            " => The BNS number: "};
        static constexpr std::array<std::string_view, 4> After = {
            " is illegal! ", " is not correct! ", " is illegal! ", " is not correct! "};
        switch (command) {
          case 2: found = Find_By_OG_Symbol(db, text); break;
          case 3: found = Find_By_OG_Label(db, text); break;
          case 4: found = Find_By_BNS_Symbol(db, text); break;
          default: found = Find_By_BNS_Label(db, text); break;
        }
        if (found >= 0) break;
        out << Before[static_cast<std::size_t>(command - 2)] << shown
            << After[static_cast<std::size_t>(command - 2)] << '\n';
      }
    }
    if (eof) break;
    if (found >= 0) {
      const Magnetic_Group_Entry& e = db.groups[static_cast<std::size_t>(found)];
      orbelin::symmetry::Current_Hexagonal = e.Hexagonal();
      Write_Group_Report(db, found, out, false, mxmymz);
      errno = 0;
      Write_Group_Report(db, found, report, true, mxmymz);
      if (!report.flush()) {
        const int error = errno;
        out << " => Error writing the report file " << options.report_file << ": "
            << std::strerror(error != 0 ? error : EIO) << '\n';
        return 1;
      }
    } else {
      out << " => Error in the previous command ...\n";
    }
    if (!pause()) break;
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
    out << " ... Error reading the database ....\n" << Cut(message) << '\n';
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
