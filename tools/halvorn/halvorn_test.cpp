#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/child_process_test.h"
#include "tools/halvorn/database.h"
#include "tools/halvorn/menu.h"
#include "tools/halvorn/reports.h"
#include "orbelin/text/program_version.h"

namespace tools::halvorn {
namespace {

namespace fs = std::filesystem;

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const std::string& Data_Text() {
  static const std::string text = Read_Text(QUORVANE_MAGNETIC_DATA);
  return text;
}

const Magnetic_Group_Database& Loaded() {
  static const Magnetic_Group_Database db = [] {
    Magnetic_Group_Database d;
    std::string message;
    EXPECT_TRUE(Read_Database_Text(Data_Text(), d, message)) << message;
    return d;
  }();
  return db;
}

std::uint64_t Fnv1a(const std::string& s) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 0x100000001B3ull;
  }
  return h;
}

// The point operators are listed in the order of the label tables the
// reports name them by: entry n carries the label that table gives n.
TEST(HalvornDatabase, PointOperatorsFollowTheLabelTables) {
  const auto& db = Loaded();
  for (bool hexagonal : {false, true}) {
    orbelin::symmetry::Current_Hexagonal = hexagonal;
    const auto& ops = hexagonal ? db.hexagonal_ops : db.cubic_ops;
    for (std::size_t n = 0; n < ops.size(); ++n)
      EXPECT_EQ(orbelin::symmetry::Rotation_Axis_Label(static_cast<int>(n + 1), 1, {0, 0, 0}),
                "(" + ops[n].label + "|0,0,0)");
  }
  orbelin::symmetry::Current_Hexagonal = false;
}

// Origin shifts in eighths, the smallest first.
const std::vector<std::array<int, 3>>& Shifts() {
  static const std::vector<std::array<int, 3>> shifts = [] {
    std::vector<std::array<int, 3>> v;
    for (int i = 1; i < 512; ++i) v.push_back({i % 8, (i / 8) % 8, i / 64});
    auto size = [](const std::array<int, 3>& p) {
      int s = 0;
      for (int c : p) s += std::min(c, 8 - c);
      return s;
    };
    std::stable_sort(v.begin(), v.end(), [&](const auto& a, const auto& b) { return size(a) < size(b); });
    return v;
  }();
  return shifts;
}

// Every one of the 1651 groups loads, in BNS order, and its operators
// (combined with its lattice translations) are those of spglib's database.
TEST(HalvornDatabase, AllGroupsAgreeWithSpglib) {
  const auto& db = Loaded();
  ASSERT_EQ(db.groups.size(), 1651u);
  std::ifstream ref(std::string(QUORVANE_TESTDATA) + "/spglib_operators.txt");
  std::string line;
  int checked = 0, shifted = 0;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int g = 0, count = 0;
    std::string bns;
    std::uint64_t hash = 0;
    in >> g >> bns >> count >> hash;
    const Magnetic_Group_Entry& e = db.groups[static_cast<std::size_t>(g - 1)];
    ASSERT_EQ(e.bns_label, bns) << g;
    const auto& ops = e.Hexagonal() ? db.hexagonal_ops : db.cubic_ops;
    // The operators in 24ths of a cell, after an origin shift of p / 8.
    auto hash_with_shift = [&](const std::array<int, 3>& p, int& n) {
      std::set<std::string> texts;
      for (const Mag_Operator& op : e.bns.operators)
        for (const Mag_Lattice_Vector& l : e.bns.lattice) {
          const auto m = Matrix_Of(ops[static_cast<std::size_t>(op.point_op - 1)].matrix);
          std::string t;
          for (const auto& row : m)
            for (int v : row) t += std::to_string(v) + " ";
          for (std::size_t a = 0; a < 3; ++a) {
            int num = op.translation[a] * 24 / op.translation_denominator +
                      l.numerators[a] * 24 / l.denominator;
            for (std::size_t b = 0; b < 3; ++b) num += m[a][b] * p[b] * 3;
            num -= p[a] * 3;
            t += std::to_string(((num % 24) + 24) % 24) + " ";
          }
          t += op.time_inversion == -1 ? "-1" : "1";
          texts.insert(t);
        }
      std::string joined;
      for (const std::string& t : texts) joined += (joined.empty() ? "" : "\n") + t;
      n = static_cast<int>(texts.size());
      return Fnv1a(joined);
    };
    int n = 0;
    bool same = hash_with_shift({0, 0, 0}, n) == hash;
    EXPECT_EQ(n, count) << bns;
    // Some groups are tabulated there with another origin (the other origin
    // choice of the centrosymmetric groups): the same operators after a shift.
    // Groups that spglib tabulates in another setting of their cell.
    static const std::set<std::string> Other_Setting = {"16.3",   "27.80",  "32.137", "34.158",
                                                        "35.167", "37.182", "37.184", "37.186",
                                                        "42.221", "43.226", "44.231"};
    for (std::size_t i = 0; i < Shifts().size() && !same && !Other_Setting.count(bns); ++i)
      same = hash_with_shift(Shifts()[i], n) == hash;
    if (!same && !Other_Setting.count(bns)) ADD_FAILURE() << bns << ": operators differ from spglib's";
    shifted += hash_with_shift({0, 0, 0}, n) != hash;
    ++checked;
  }
  EXPECT_EQ(checked, 1651);
  EXPECT_LT(shifted, 300);
}

// "(label|t1,t2,t3)" with an optional prime; the translations compared as
// numbers (pymatgen writes 1/3 as the exact fraction of the binary value).
bool Same_Operator_Symbol(const std::string& a, const std::string& b) {
  auto parse = [](const std::string& s, std::string& label, std::array<double, 3>& t, bool& prime) {
    const std::size_t bar = s.find('|'), close = s.find(')');
    if (bar == std::string::npos || close == std::string::npos) return false;
    label = s.substr(1, bar - 1);
    prime = s.size() > close + 1 && s[close + 1] == '\'';
    std::istringstream in(s.substr(bar + 1, close - bar - 1));
    for (double& v : t) {
      std::string item;
      std::getline(in, item, ',');
      const std::size_t slash = item.find('/');
      v = slash == std::string::npos ? std::stod(item)
                                     : std::stod(item.substr(0, slash)) / std::stod(item.substr(slash + 1));
    }
    return true;
  };
  std::string la, lb;
  std::array<double, 3> ta{}, tb{};
  bool pa = false, pb = false;
  if (!parse(a, la, ta, pa) || !parse(b, lb, tb, pb)) return false;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(ta[static_cast<std::size_t>(i)] - tb[static_cast<std::size_t>(i)]) > 1e-6) return false;
  return la == lb && pa == pb;
}

// Operator symbols and Wyckoff labels and positions of a selection of groups
// as pymatgen's MagneticSpaceGroup writes them.
TEST(HalvornReports, TextsAgreeWithPymatgen) {
  const auto& db = Loaded();
  std::ifstream ref(std::string(QUORVANE_TESTDATA) + "/pymatgen_groups.txt");
  std::string line;
  const Magnetic_Group_Entry* e = nullptr;
  std::size_t op = 0, site = 0;
  int groups = 0;
  while (std::getline(ref, line)) {
    const std::string tag = line.substr(0, line.find(' '));
    const std::string rest = line.substr(line.find(' ') + 1);
    if (tag == "GROUP") {
      const std::string label = rest.substr(0, rest.find(' '));
      const int g = Find_By_BNS_Label(db, label);
      ASSERT_GE(g, 0) << label;
      e = &db.groups[static_cast<std::size_t>(g)];
      orbelin::symmetry::Current_Hexagonal = e->Hexagonal();
      op = site = 0;
      ++groups;
    } else if (tag == "OP") {
      ASSERT_LT(op, e->bns.operators.size());
      std::string ours = Operator_Symbol(e->bns.operators[op++]);
      ours = ours.substr(0, ours.find_last_not_of(' ') + 1);
      EXPECT_TRUE(Same_Operator_Symbol(ours, rest)) << e->bns_label << ": " << ours << " " << rest;
    } else if (tag == "SITE") {
      ASSERT_LT(site, e->sites.size());
      const Mag_Wyckoff_Site& s = e->sites[site];
      const std::string label = rest.substr(0, rest.find(' '));
      // The 27th site, "alpha" there, keeps its first letter in the one
      // character of the field.
      const std::string expected =
          label.size() > 5 && label.substr(label.size() - 5) == "alpha" ? label.substr(0, label.size() - 4)
                                                                         : label;
      EXPECT_EQ(std::to_string(s.position_count * s.multiplicity) + s.letter, expected)
          << e->bns_label;
      std::string ours;
      for (const Mag_Wyckoff_Position& p : e->bns.positions[site]) {
        std::string t = Position_Text(p, false);
        t = t.substr(0, t.find_last_not_of(' ') + 1);
        std::string m;
        for (char c : t) m += c == 'u' ? "mx" : c == 'v' ? "my" : c == 'w' ? "mz" : std::string(1, c);
        ours += (ours.empty() ? "" : " ") + m;
      }
      EXPECT_EQ(ours, rest.substr(rest.find(' ') + 1)) << e->bns_label << " site " << label;
      ++site;
    }
  }
  orbelin::symmetry::Current_Hexagonal = false;
  EXPECT_GT(groups, 10);
}

TEST(HalvornDatabase, CacheRoundTrip) {
  const auto& db = Loaded();
  // One file per process: test runs of two builds may run at once.
  const fs::path path = fs::temp_directory_path() /
                        ("halvorn_cache_test_" + std::to_string(::getpid()) + ".bin");
  std::string message;
  ASSERT_TRUE(Save_Database_Cache(db, message, path.string())) << message;
  Magnetic_Group_Database back;
  ASSERT_TRUE(Load_Database_Cache(back, message, path.string())) << message;
  EXPECT_TRUE(back == db);
  // A cache saved again replaces the file instead of rewriting it in place:
  // a run that has the old one mapped keeps its bytes whole.
  struct stat before {}, after {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_TRUE(Save_Database_Cache(db, message, path.string())) << message;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);
  EXPECT_EQ(before.st_size, after.st_size);
  for (const auto& e : fs::directory_iterator(path.parent_path()))
    EXPECT_NE(e.path().filename().string().rfind("." + path.filename().string() + ".", 0), 0u)
        << "temporary left: " << e.path();
  // A save on a full disk (a file-size limit in a child process) says why
  // and leaves the earlier cache whole.
  const auto full = orbelin::text::testing::Run_In_Child(
      [&] {
        std::string why;
        const bool saved = Save_Database_Cache(db, why, path.string());
        return orbelin::text::testing::Child_Outcome{saved ? 0 : 1, why};
      },
      1000);
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.console, "Error writing the cache file " + path.string() + ": File too large");
  ASSERT_TRUE(Load_Database_Cache(back, message, path.string())) << message;
  EXPECT_TRUE(back == db);
  // A cut cache is reported, not read past its end (within a record, a
  // block of positions or the last value).
  const std::string bytes = Read_Text(path);
  for (std::size_t size : {bytes.size() / 3, bytes.size() / 2 + 5, bytes.size() - 1}) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, size);
    EXPECT_FALSE(Load_Database_Cache(back, message, path.string())) << size;
    EXPECT_NE(message.find("Error reading the cache, group"), std::string::npos) << message;
  }
  fs::remove(path);
}

// Faults of the text: the numbering messages, and values that cannot be
// read or exceed the capacities, named by group, line and item.
TEST(HalvornDatabase, ReaderFaults) {
  const std::string& text = Data_Text();
  auto line_start = [&](int n) {  // 0-based offset of 1-based line n
    std::size_t p = 0;
    for (int i = 1; i < n; ++i) p = text.find('\n', p) + 1;
    return p;
  };
  auto replace_line = [&](int n, const std::string& with) {
    const std::size_t a = line_start(n), b = text.find('\n', a);
    return text.substr(0, a) + with + text.substr(b);
  };
  struct Case {
    std::string text, message;
  };
  // Group 1 (P1) begins on line 73: header, type, operator count (75),
  // operators, lattice count (77), lattice, site count (79), site (80).
  const std::vector<Case> cases = {
      {replace_line(3, "4 \"2y\" \"-x,y,-z\" -1 0 0 0 1 0 0 0 -1"),
       "Error in numbering of nonhexagonal point operators"},
      {replace_line(51, "5 \"3z\" \"-y,x-y,z\" 0 1 0 -1 -1 0 0 0 1"),
       "Error in numbering of hexagonal point operators"},
      {replace_line(75, "97"), "group 1, line 75, item operator count: 97 is outside 0 to the capacity 96"},
      {replace_line(77, "7"), "group 1, line 77, item lattice-translation count: 7 is outside"},
      {replace_line(79, "28"), "group 1, line 79, item Wyckoff site count: 28 is outside"},
      {replace_line(80, "97 1 a"), "group 1, line 80, item Wyckoff position count: 97 is outside"},
      {replace_line(76, "1 0 0 0 one 1"), "group 1, line 76, item operator translation denominator: \"one\" is not an integer"},
      {replace_line(76, "49 0 0 0 1 1"), "group 1, line 76, item operator point-operator index: 49 is outside 1 to 48"},
      {text.substr(0, line_start(90)), "item "},
  };
  for (const Case& c : cases) {
    Magnetic_Group_Database db;
    std::string message;
    EXPECT_FALSE(Read_Database_Text(c.text, db, message)) << c.message;
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
  }
}

class HalvornFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("halvorn_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "suite" / "Docs");
    fs::create_symlink(QUORVANE_MAGNETIC_DATA, dir_ / "suite" / "Docs" / "magnetic_data.txt");
    old_ = fs::current_path();
    fs::current_path(dir_);
    const char* q = std::getenv("QUORVANE");
    had_ = q != nullptr;
    if (q) saved_ = q;
  }
  void TearDown() override {
    if (had_) setenv("QUORVANE", saved_.c_str(), 1);
    else unsetenv("QUORVANE");
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path dir_, old_;
  bool had_ = false;
  std::string saved_;
};

TEST_F(HalvornFolder, LocatesTheDatabase) {
  std::ostringstream console;
  bool ok = false;
  std::string message;
  for (const std::string& value : {(dir_ / "suite").string(), (dir_ / "suite").string() + "/",
                                   (dir_ / "suite").string() + "\\"}) {
    if (value.back() == '\\') continue;  // a backslash is no separator on this system
    setenv("QUORVANE", value.c_str(), 1);
    Load_Magnetic_Database(ok, message, console);
    EXPECT_TRUE(ok) << value << ": " << message;
  }
  unsetenv("QUORVANE");
  Load_Magnetic_Database(ok, message, console);
  EXPECT_FALSE(ok);
  EXPECT_NE(console.str().find(" => The QUORVANE environment variable is not defined!"),
            std::string::npos);
  EXPECT_EQ(message.substr(0, 30), "The environment variable QUORV");
  EXPECT_LE(message.size(), 140u);
  // Beside the program.
  Load_Magnetic_Database(ok, message, console, (dir_ / "suite" / "Docs").string());
  EXPECT_TRUE(ok) << message;
  setenv("QUORVANE", (dir_ / "nowhere").string().c_str(), 1);
  Load_Magnetic_Database(ok, message, console);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message.substr(0, 34), "     Error opening the data base: ");
}

std::string Menu_Script(const std::string& script, int& status) {
  std::istringstream in(script);
  std::ostringstream out;
  status = Run_Menu(Loaded(), in, out);
  return out.str();
}

// A report file that cannot grow (a file-size limit in a child process):
// the menu says so with the system's reason and ends with status 1; the
// reports of earlier runs stay.
TEST_F(HalvornFolder, AFullDiskEndsTheMenu) {
  const std::string earlier = "reports of earlier runs\n";
  { std::ofstream("Halvorn_debug.txt") << earlier; }
  const auto o = orbelin::text::testing::Run_In_Child(
      [] {
        int status = -1;
        const std::string out = Menu_Script("1\n1\n553\n\n0\n", status);
        return orbelin::text::testing::Child_Outcome{status, out};
      },
      static_cast<rlim_t>(earlier.size() + 100));
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => Error writing the report file Halvorn_debug.txt: File too large"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text("Halvorn_debug.txt").substr(0, earlier.size()), earlier);
}

TEST_F(HalvornFolder, MenuScripts) {
  int status = -1;
  // Litvin 553, beyond the window n +- 180 of its entry; 0 out of range;
  // then end of input at the pause.
  std::string out = Menu_Script("1\n1\n0\n553\n", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("  Halvorn (XJQ - QXV, " + orbelin::text::Release_Text() + ")\n"), std::string::npos);
  EXPECT_NE(out.find(" => The number of the Shubnikov group should be between 1 and 1651!"),
            std::string::npos);
  const int g553 = Find_By_Litvin(Loaded(), 553);
  ASSERT_GE(g553, 0);
  EXPECT_GT(std::abs(g553 + 1 - 553), 180);
  EXPECT_NE(out.find(" Group Ordering Number (BNS): " + std::string(g553 + 1 < 1000 ? " " : "") +
                     std::to_string(g553 + 1)),
            std::string::npos);
  const std::string report = Read_Text("Halvorn_debug.txt");
  EXPECT_NE(report.find(" Group Ordering Number (BNS): "), std::string::npos);

  // A second run appends; labels: 1.1 found, 01.1 not, a leading blank not;
  // an unknown option; the mx my mz notation.
  out = Menu_Script("2\n5\n01.1\n 1.1\n1.1\n\n  9\n\n0\n", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find(" => The BNS number: 01.1 is not correct! "), std::string::npos);
  EXPECT_NE(out.find(" => The BNS number:  1.1 is not correct! "), std::string::npos);
  EXPECT_NE(out.find("BNS:1.1          P1"), std::string::npos);
  EXPECT_NE(out.find(" => Error in the previous command ..."), std::string::npos);
  EXPECT_NE(out.find("x,y,z mx,my,mz +1"), std::string::npos);
  EXPECT_GT(Read_Text("Halvorn_debug.txt").size(), report.size());

  // Families: P6_3/mmc by symbol and by number list the same groups.
  const std::string by_symbol = Menu_Script("1\n7\nP6_3/mmc\n\n0\n", status);
  const std::string by_number = Menu_Script("1\n7\n194\n\n0\n", status);
  auto listing = [](const std::string& s) {
    std::string l;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("  #", 0) == 0) l += line + "\n";
    return l;
  };
  EXPECT_FALSE(listing(by_symbol).empty());
  EXPECT_EQ(listing(by_symbol), listing(by_number));
  EXPECT_NE(by_symbol.find("BNS: 194.263"), std::string::npos);
  // End of input at the first question.
  Menu_Script("", status);
  EXPECT_EQ(status, 0);
}

// A group of type 4 prints both descriptions and its transformation; the
// screen form breaks operators four to a line.
TEST(HalvornReports, ReportLayout) {
  const auto& db = Loaded();
  int g4 = -1;
  for (std::size_t g = 0; g < db.groups.size() && g4 < 0; ++g)
    if (db.groups[g].group_type == 4 && db.groups[g].operator_count == 8 && !db.groups[g].Hexagonal())
      g4 = static_cast<int>(g);
  ASSERT_GE(g4, 0);
  orbelin::symmetry::Current_Hexagonal = false;
  std::ostringstream screen, file;
  Write_Group_Report(db, g4, screen, false, false);
  Write_Group_Report(db, g4, file, true, false);
  const std::string s = screen.str();
  EXPECT_NE(s.find("       OG-BNS transformation: ("), std::string::npos);
  EXPECT_NE(s.find("   Belov-Neronova-Smirnova Description \n"), std::string::npos);
  EXPECT_NE(s.find("   Opechowski-Guccione Description \n"), std::string::npos);
  // Eight operators: two full lines, then a line of two blanks.
  const std::size_t at = s.find("   Number of BNS operators:   8\n");
  ASSERT_NE(at, std::string::npos);
  std::istringstream lines(s.substr(at));
  std::string l0, l1, l2, l3;
  std::getline(lines, l0);
  std::getline(lines, l1);
  std::getline(lines, l2);
  std::getline(lines, l3);
  EXPECT_EQ(l1.substr(0, 6), "   #  ");
  EXPECT_NE(l1.find("#  4:"), std::string::npos);
  EXPECT_NE(l2.find("#  8:"), std::string::npos);
  EXPECT_EQ(l3, "  ");
  EXPECT_NE(file.str().find("   Cryst:"), std::string::npos);
  EXPECT_EQ(s.find("   Cryst:"), std::string::npos);
  std::ostringstream summary, record;
  Write_Group_Summary(db, g4, summary);
  Write_Group_Record(db, g4, record);
  EXPECT_NE(summary.str().find("# Wyckoff sites (OG):"), std::string::npos);
  EXPECT_GT(record.str().size(), 100u);
}

}  // namespace
}  // namespace tools::halvorn
