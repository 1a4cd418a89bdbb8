// The user's guide (docs/user-guide.md) against the code: every block of the
// guide between "<!-- generated: NAME -->" and "<!-- end: NAME -->" is made
// here from the engine itself (the bundled control file, the codes the
// readers and the set-up accept, the texts they write, the files a run
// leaves), so the guide fails the build when the engine changes under it.
// A failing block prints the text that belongs there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/console/console_run_test.h"
#include "engine/console/engine_services.h"
#include "engine/console/examples_test.h"
#include "engine/console/mnf2_template_test.h"
#include "engine/console/user_guide_test.h"
#include "engine/control/read_pcr.h"
#include "engine/control/write_pcr.h"
#include "engine/data/pattern_data.h"
#include "engine/job/published_structure_test.h"
#include "engine/job/run_driver.h"
#include "engine/profile/peak_functions.h"
#include "engine/refine/symmetry_constraints.h"
#include "engine/run/run_files.h"
#include "engine/run/test_support_test.h"
#include "orbelin/math/shared_ref_test.h"
#include "engine/setup/setup.h"
#include "engine/setup/setup_internal.h"
#include "orbelin/text/free_format.h"
#include "tools/dalmeno/dalmeno.h"
#include "tools/somneth/program.h"
#include "tools/trovik/run.h"

namespace engine::console {
namespace {

namespace fs = std::filesystem;
using run::testing::Captured_Context;
using run::testing::Scratch_Folder;

fs::path source_root() { return fs::path(QUORVANE_TESTDATA).parent_path().parent_path().parent_path(); }

using run::testing::Read_Text;
using testing::Apply_Template_Edits;
using testing::Bundled_PbSO4_Atom_Lines;
using testing::Expect_Guide_Block;
using testing::Fenced;
using testing::Guide_Block;
using testing::Lines_Of;
using testing::Template_Edit;

fs::path bundled_control_file() { return source_root() / "examples" / "pbso4" / "pbso4.pcr"; }

std::string with_field(const std::string& text, int line, int field, const std::string& value) {
  return testing::With_Field(text, line, field, value);
}

std::string trimmed(std::string s) { return testing::Trimmed(std::move(s)); }

// The bundled example read into a context of its own in a scratch folder
// (its data file beside it), the listing and summary open, the console's
// engine services installed, stops thrown.
struct Example_Model {
  Scratch_Folder dir;
  Captured_Context c;
  run::Run_Context& rc = c.rc;
  explicit Example_Model(const std::string& pcr = Read_Text(bundled_control_file())) {
    fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
    dir.write("pbso4.pcr", pcr);
    rc.Work_Folder = dir.folder();
    rc.Code = "pbso4";
    Install_Engine_Services(rc);
    control::Read_PCR_Text(rc, pcr);
    EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0);
    refine::Set_Phase_Symmetry_Constraints(rc);
    run::Open_Run_File(rc, 2, 0, 0);
  }
  ~Example_Model() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->close();
  }
  // What the listing gained since the last call.
  std::string listing_since() {
    for (auto& [ch, s] : rc.Channels)
      if (s) s->flush();
    const std::string all = dir.read("pbso4.out");
    std::string gained = all.substr(std::min(seen, all.size()));
    seen = all.size();
    return gained;
  }
  // Runs f; true when it ended the run.
  template <class F>
  bool stops(F f) {
    try {
      f();
    } catch (const run::Program_Stop&) {
      return true;
    }
    return false;
  }
  std::size_t seen = 0;
};

// ---- the annotated example ------------------------------------------------

std::string numbered_example() {
  std::string out = "```text\n";
  int n = 0;
  char number[16];
  for (const std::string& l : Lines_Of(Read_Text(bundled_control_file()))) {
    std::snprintf(number, sizeof number, "%2d| ", ++n);
    out += number + l + "\n";
  }
  return out + "```";
}

TEST(UserGuide, AnnotatedExampleIsTheBundledControlFile) {
  Expect_Guide_Block("example", numbered_example());
}

// ---- the data-format codes -----------------------------------------------

// What each data-format code reads.  The codes are those the pattern-data
// dispatcher accepts (checked below); the words are the guide's.
const std::map<int, std::string>& format_kinds() {
  static const std::map<int, std::string> kinds = {
      {0, "free format: up to eight header lines, a range line (first 2θ, step, last 2θ; or a BANK line), then the intensities, any number a line; σ² = counts"},
      {1, "two-axis instrument, old layout: the range in free format, then ten (counters, intensity) pairs a line `10(I2,F6.0)`"},
      {2, "400-cell scan: date, title, monitor and run number, two text lines, 40 records of ten counts"},
      {3, "two-axis instrument, three header lines, the counting conditions, the number of points, (counters, intensity) pairs `10(I2,F8.0)`"},
      {4, "range line, then pairs of lines: ten intensities `10F8.0` and their ten standard deviations"},
      {-4, "blocked scan with dead-time and monitor correction (calibration code and title, number of blocks, blocks of counts)"},
      {5, "counting-conditions layout: title, two text lines, the conditions line (points, temperatures, variance flag, monitors), the range line, the intensities (and standard deviations when the flag says so)"},
      {6, "two-axis instrument: title, step, first 2θ, two monitors, (counters, intensity) pairs `10(I2,F6.0)` to the end marker"},
      {7, "number of points and temperature `(I5,1X,F5.0)`, then (2θ, intensity, σ) triples five a line"},
      {8, "DMC/HRPT layout: title, a text line, the range line, intensities `10F8.0`, then their standard deviations in the same form"},
      {9, "UXD text file (`_START`, `_STEPSIZE`, `_STEPTIME`, `_WL1` ... keywords, then the counts)"},
      {10, "X-Y-σ: one point a line (2θ or TOF, intensity, optional σ); an `XYDATA` first line opens a header (`INTER`, `TEMP`), otherwise the first six lines are comments"},
      {11, "variable counting time: title, three text lines, the range line, then (time, counts) pairs five a line, normalised to the mean time; -11 the same"},
      {-11, "as 11"},
      {12, "GSAS raw file, one bank (BANK line: CONST or STD/ESD/ALT data; time of flight when Job < 0; ALT data "
           "binned RALF give the edges of their bins, each point at its bin's centre with its counts and σ times "
           "1000 over the bin's width in µs)"},
      {13, "by the file's extension: `.csv` (Xcelerator csv), `.udf`, `.jcp` (\"##\" keywords), `.xrdml` (schemas 1.x and 2.x)"},
      {14, "multi-bank text file with BANK lines (time of flight); -14 the same"},
      {-14, "as 14"},
  };
  return kinds;
}

std::string formats_table(const std::set<int>& accepted) {
  std::string out = "| Ins | reads |\n|---:|---|\n";
  for (int code : accepted) {
    const auto k = format_kinds().find(code);
    if (k == format_kinds().end()) {
      out += "| " + std::to_string(code) + " | (not described) |\n";
    } else if (k->second.rfind("as ", 0) != 0) {
      out += "| " + std::to_string(code) + " | " + k->second + " |\n";
    }
  }
  out.pop_back();
  return out;
}

TEST(UserGuide, DataFormatCodesAreTheReadersCodes) {
  std::set<int> accepted;
  for (int ins = -20; ins <= 20; ++ins) {
    Example_Model ex;
    ex.rc.Model.pattern(1).Ins = ins;
    ex.stops([&] { data::Read_Pattern_Data(ex.rc, 1); });
    if (ex.c.text().find("Invalid INSTR parameter") == std::string::npos) accepted.insert(ins);
  }
  std::set<int> described;
  for (const auto& [code, words] : format_kinds()) described.insert(code);
  EXPECT_EQ(accepted, described) << "a data-format code was added or removed: describe it here and in the guide";
  Expect_Guide_Block("formats", formats_table(accepted));
}

// ---- the leading lines of an x-y file ---------------------------------------

// What the reader of an x-y file (Ins 10) passes over before its points: the
// bundled example, for one cycle, on its own points with `head` before them.
struct Leading_Lines {
  long passed = 0, read = 0;
  std::string said;  // the screen's line about the heading, empty for none
};
Leading_Lines read_after(const std::string& head, const std::string& points) {
  Scratch_Folder dir;
  std::string pcr = Read_Text(bundled_control_file());
  pcr.replace(pcr.find("  20  0.10"), 10, "   1  0.10");
  dir.write("pbso4.pcr", pcr);
  dir.write("pbso4.dat", head + points);
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"pbso4"});
  EXPECT_EQ(o.status, 0) << o.screen;
  Leading_Lines l;
  const std::string listing = dir.read("pbso4.out");
  const std::string key = "No. of points:";
  const std::size_t at = listing.find(key);
  if (at != std::string::npos) l.read = std::stol(listing.substr(at + key.size(), 12));
  l.passed = static_cast<long>(Lines_Of(head + points).size()) - l.read;
  for (const std::string& line : Lines_Of(o.screen))
    if (line.find("XYDATA") != std::string::npos) {
      l.said = trimmed(line);
      break;
    }
  return l;
}

TEST(UserGuide, LeadingLinesOfAnXyFile) {
  const std::string data = Read_Text(source_root() / "examples" / "pbso4" / "pbso4.dat");
  const std::size_t first = data.find("   10.0000 ");
  ASSERT_NE(first, std::string::npos);
  const std::string heading = data.substr(0, first), points = data.substr(first);
  const std::size_t last_comment = heading.rfind("! ");
  const long count = static_cast<long>(Lines_Of(points).size());
  struct Case {
    const char* begins;
    std::string head;
  };
  const Case cases[] = {
      {"`XYDATA` and five heading lines (the bundled `pbso4.dat`)", heading},
      {"`XYDATA` and four heading lines", heading.substr(0, last_comment)},
      {"a title and five comment lines, no `XYDATA`",
       "PbSO4, my own pattern\n! 2theta counts sigma\n!\n!\n!\n!\n"},
      {"a title line, then the points", "PbSO4, my own pattern\n"},
      {"the points from the first line", ""},
  };
  std::string table = "| the file begins with | lines passed over | points read of " + std::to_string(count) +
                      " | the screen says |\n|---|---:|---:|---|\n";
  for (const Case& k : cases) {
    SCOPED_TRACE(k.begins);
    const Leading_Lines l = read_after(k.head, points);
    table += "| " + std::string(k.begins) + " | " + std::to_string(l.passed) + " | " + std::to_string(l.read) +
             " | " + (l.said.empty() ? std::string("(nothing)") : "`" + l.said + "`") + " |\n";
  }
  table.pop_back();
  Expect_Guide_Block("xy-leading-lines", table);
}

// ---- the profile functions ------------------------------------------------

// The shapes the set-up's listing does not describe.
const std::map<int, std::string>& plain_shapes() {
  static const std::map<int, std::string> shapes = {
      {0, "Gaussian"},
      {1, "Lorentzian"},
      {2, "modified Lorentzian, 1/(1+cx²)²"},
      {3, "intermediate Lorentzian, 1/(1+cx²)^(3/2)"},
  };
  return shapes;
}

TEST(UserGuide, ProfileFunctionsAreTheProfileCodes) {
  std::string table = "| Npr | profile function (as the listing names it) |\n|---:|---|\n";
  for (int npr = -5; npr <= 20; ++npr) {
    Example_Model ex;
    ex.rc.Model.pattern(1).Npr = npr;
    profile::Peak_Shape_State& s = profile::Peak_Shapes(ex.rc);
    s.Context.Fwhm = 1.0f;
    s.Context.Cur_Phase = 1;
    ex.listing_since();
    const bool refused = ex.stops([&] { profile::Profile_Function(ex.rc, 1, npr, 0.1f, 30.0f); });
    if (refused) continue;
    setup::detail::Profile_Description(ex.rc, 1);
    std::string name = trimmed(Lines_Of(ex.listing_since() + "\n").front());
    if (name.rfind("=> ", 0) == 0) name = trimmed(name.substr(3));
    const auto plain = plain_shapes().find(npr);
    if (name.empty() && plain != plain_shapes().end()) name = plain->second;
    EXPECT_FALSE(name.empty()) << "profile code " << npr << " has no name";
    table += "| " + std::to_string(npr) + " | " + name + " |\n";
  }
  table.pop_back();
  Expect_Guide_Block("profiles", table);
}

// ---- the background kinds -------------------------------------------------

TEST(UserGuide, BackgroundKindsAreTheSetUpsKinds) {
  // Nba as written in the control file; 2 and -6 stand for every count of
  // points from there on.
  const std::vector<std::pair<int, std::string>> kinds = {
      {0, "0"}, {1, "1"}, {-1, "-1"}, {-2, "-2"}, {-3, "-3"}, {-4, "-4"}, {-5, "-5"},
      {2, "N ≥ 2"}, {-6, "-N ≤ -6"}};
  std::string table = "| Nba | background |\n|---|---|\n";
  for (const auto& [nba, label] : kinds) {
    Example_Model ex;
    model::Pattern_Record& p = ex.rc.Model.pattern(1);
    p.Nba = std::abs(nba);
    p.Nba_Sign = nba < 0 ? -1 : 1;
    ex.listing_since();
    ex.stops([&] { setup::detail::Pattern_Conditions(ex.rc); });
    std::string line;
    for (const std::string& l : Lines_Of(ex.listing_since()))
      if (l.find("=> Background") != std::string::npos) line = trimmed(l);
    EXPECT_FALSE(line.empty()) << "Nba " << nba;
    if (line.rfind("=> ", 0) == 0) line = trimmed(line.substr(3));
    // The count of points stands as N.
    const std::string count = " " + std::to_string(std::abs(nba)) + " points";
    if (const std::size_t at = line.find(count); at != std::string::npos) {
      std::size_t b = at;
      while (b > 0 && line[b - 1] == ' ') --b;
      line.replace(b, at + count.size() - b, " N points");
    }
    if (ex.stops([&] {
          setup::detail::Refuse_Unsupported(ex.rc);
          setup::detail::Refuse_Unusable_Search(ex.rc);
        }))
      line += " (refused: not in this version)";
    table += "| " + label + " | " + line + " |\n";
  }
  table.pop_back();
  Expect_Guide_Block("backgrounds", table);
}

// ---- refinement codes: a cubic cell and an atom on a special position -----

// The phase of the bundled example turned into pyrite (P a -3): Fe at the
// origin, S at (x, x, x).  By hand (Aut 0) the codewords tie b and c to a
// and y, z to x themselves; with automatic numbering (Aut 1) a codeword 1.00
// asks for a parameter and the engine numbers it and applies the relations
// of the cell and of the site.  The guide shows both as written and the
// second as the engine writes it back.
const char* const kCellByHand =
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   5.417000   5.417000   5.417000  90.000000  90.000000  90.000000\n"
    "  111.00000  111.00000  111.00000    0.00000    0.00000    0.00000\n";
const char* const kAtomsByHand =
    "Fe     Fe     0.00000  0.00000  0.00000  0.30000   0.16667   0   0   0    0\n"
    "                   0.00     0.00     0.00   131.00      0.00\n"
    "S      S      0.38500  0.38500  0.38500  0.40000   0.33333   0   0   0    0\n"
    "                 121.00   121.00   121.00   141.00      0.00\n";
const char* const kCellAutomatic =
    "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
    "   5.417000   5.417000   5.417000  90.000000  90.000000  90.000000\n"
    "    1.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
const char* const kAtomsAutomatic =
    "Fe     Fe     0.00000  0.00000  0.00000  0.30000   0.16667   0   0   0    0\n"
    "                   0.00     0.00     0.00     1.00      0.00\n"
    "S      S      0.38500  0.38500  0.38500  0.40000   0.33333   0   0   0    0\n"
    "                   1.00     0.00     0.00     1.00      0.00\n";

std::string pyrite_control_file(const char* cell, const char* atoms, bool automatic) {
  std::string t = Read_Text(bundled_control_file());
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
  };
  replace("P n m a                  <--Space group symbol", "P a -3                   <--Space group symbol");
  replace("   5   0   0   0   0   0   0           0.0000   0   0", "   2   0   0   0   0   0   0           0.0000   0   0");
  const std::size_t a = t.find("Pb     Pb"), b = t.find("!-------> Profile");
  t.replace(a, b - a, atoms);
  const std::size_t c = t.find("!     a "), d = t.find("!  Pref1");
  t.replace(c, d - c, cell);
  replace("      29    !Number", "      14    !Number");
  if (automatic) t = with_field(t, 6, 6, "1");
  return t;
}

TEST(UserGuide, CodewordExamplesAreWhatTheEngineMakesOfThem) {
  auto rewritten = [](const std::string& pcr) {
    Example_Model ex(pcr);
    std::string cell, atoms;
    const std::vector<std::string> ls = Lines_Of(control::Write_PCR_Text(ex.rc));
    for (std::size_t i = 0; i + 2 < ls.size(); ++i) {
      if (ls[i].rfind("!     a ", 0) == 0) cell = ls[i] + "\n" + ls[i + 1] + "\n" + ls[i + 2] + "\n";
      if (ls[i].rfind("Fe ", 0) == 0 || ls[i].rfind("S  ", 0) == 0) atoms += ls[i] + "\n" + ls[i + 1] + "\n";
    }
    return cell + atoms;
  };
  const std::string by_hand = std::string(kCellByHand) + kAtomsByHand;
  const std::string automatic = std::string(kCellAutomatic) + kAtomsAutomatic;
  Expect_Guide_Block("codes-by-hand", Fenced(by_hand));
  Expect_Guide_Block("codes-automatic", Fenced(automatic));
  Expect_Guide_Block("codes-automatic-rewritten",
               Fenced(rewritten(pyrite_control_file(kCellAutomatic, kAtomsAutomatic, true))));
  // Numbered by hand, the ties are kept as written (blanks aside).
  std::string kept = rewritten(pyrite_control_file(kCellByHand, kAtomsByHand, false));
  auto squeeze = [](const std::string& t) {
    std::string out;
    for (const std::string& l : Lines_Of(t)) {
      std::istringstream s(l);
      std::string w;
      while (s >> w) out += w + " ";
      out += "\n";
    }
    return out;
  };
  EXPECT_EQ(squeeze(kept), squeeze(by_hand));
}

// ---- the files of a run ---------------------------------------------------

// The files a run of the example leaves beside its control file, with the
// setting that asks for each and what it holds (the guide's words).
struct Output_Row {
  std::string when, holds;
};
const std::map<std::string, Output_Row>& output_rows() {
  static const std::map<std::string, Output_Row> rows = {
      {"pbso4.out", {"always", "the listing: the conditions of the run as read, every cycle's parameters, shifts and agreement factors, the reflection list of each phase, the correlations and the final parameters with their standard deviations"}},
      {"pbso4.sum", {"always", "the summary: the final parameters, the agreement factors and the Bragg R factor of each phase"}},
      {"pbso4.pcr", {"Pcr 1 (Pcr 0: no control file is written)", "the control file rewritten with the refined values (the next run starts from them)"}},
      {"pbso4.new", {"Pcr 2 (and Pcr 1 when the final chi² is at least 1.2 times the first: the run says so)", "the control file with the refined values under another name; pbso4.pcr is left as it was"}},
      {"pbso4.prf", {"Prf 1 or 3", "the observed, calculated and difference profiles and the reflection positions, for plotting"}},
      {"pbso41.jqz", {"every phase (one file per phase: code + phase number)", "the structure of the phase (cell, space group, atoms) for a structure viewer"}},
      {"pbso4.cif", {"Rpa -1", "the refined structure of every phase as CIF"}},
      {"pbso4_prof.cif", {"Rpa -1, for each powder pattern (named from its data file, with _n for pattern n of several)", "the pattern as a powder-profile CIF: observed intensity with its su, calculated and background point by point, and the reflections of every phase"}},
      {"pbso4.sym", {"Sym 1", "the symmetry operators of every phase"}},
      {"pbso4.hkl", {"Hkl not 0 (nor 10)", "the reflections of each phase: with Hkl 1 h, k, l, multiplicity, d, 2θ, width, I_obs and I_calc; with 2 F²; with 3 the real and imaginary parts of F"}},
  };
  return rows;
}

// The names of the files the example's run (one cycle) leaves that it was
// not given.
std::set<std::string> files_of_run(const std::string& pcr) {
  Scratch_Folder dir;
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  dir.write("pbso4.pcr", pcr);
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(dir.path)) before.insert(e.path().filename().string());
  {
    Captured_Context c;
    c.rc.Work_Folder = dir.folder();
    c.rc.Code = "pbso4";
    Install_Engine_Services(c.rc);
    try {
      job::Run_PCR_Job(c.rc, 0);
    } catch (const run::Program_Stop&) {
      ADD_FAILURE() << c.text();
    }
    for (auto& [ch, s] : c.rc.Channels)
      if (s) s->close();
  }
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(dir.path)) {
    const std::string name = e.path().filename().string();
    // The rewritten control file counts as made.
    if (!before.count(name) || name == "pbso4.pcr") made.insert(name);
  }
  // pbso4.pcr is made only when the run rewrites it.
  if (made.count("pbso4.pcr") && dir.read("pbso4.pcr") == pcr) made.erase("pbso4.pcr");
  return made;
}

TEST(UserGuide, OutputFilesAreTheFilesOfARun) {
  // Line 18 holds NCY; line 12 Mat Pcr NLI Rpa Sym Sho; line 14 Ipr Ppl Ioc
  // Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana.
  const std::string one_cycle = with_field(Read_Text(bundled_control_file()), 18, 0, "1");
  std::string other = with_field(one_cycle, 12, 1, "2");
  other = with_field(other, 12, 3, "-1");
  other = with_field(other, 12, 4, "1");
  other = with_field(other, 14, 8, "1");
  std::set<std::string> made = files_of_run(one_cycle);
  for (const std::string& f : files_of_run(other)) made.insert(f);
  std::set<std::string> described;
  for (const auto& [name, row] : output_rows()) described.insert(name);
  EXPECT_EQ(made, described) << "the files of a run changed: describe them here and in the guide";
  std::string table = "| file | written when | holds |\n|---|---|---|\n";
  for (const char* name : {"pbso4.out", "pbso4.sum", "pbso4.pcr", "pbso4.new", "pbso4.prf", "pbso41.jqz",
                           "pbso4.cif", "pbso4_prof.cif", "pbso4.sym", "pbso4.hkl"}) {
    const auto r = output_rows().find(name);
    if (r == output_rows().end() || !made.count(name)) continue;
    table += "| `" + std::string(name) + "` | " + r->second.when + " | " + r->second.holds + " |\n";
  }
  table.pop_back();
  Expect_Guide_Block("outputs", table);
}

// Section 8: the files that dalmeno's template (section 14: Ipr 3, Prf -3,
// phases given by their operators, a magnetic phase) leaves when run as
// dalmeno writes it, besides those of the table above.
TEST(UserGuide, TheFilesOfDalmenosTemplate) {
  Scratch_Folder dir;
  std::ostringstream said;
  ASSERT_FALSE(testing::Mnf2_Template(dir, said).empty()) << said.str();
  const std::string pcr = dir.read("mnf2.pcr");
  const testing::Console_Outcome o = testing::Run_Console(dir.folder(), {"mnf2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  std::set<std::string> made;
  for (const auto& e : fs::directory_iterator(dir.path)) made.insert(e.path().filename().string());
  for (const char* given : {"mnf2.mcif", "inst_pcr.inf"}) made.erase(given);
  if (dir.read("mnf2.pcr") == pcr) made.erase("mnf2.pcr");
  const std::vector<testing::Guide_File_Row> rows = {
      {{"mnf2.prf"}, "Prf −3 (the template's)",
       "the profiles of Prf 3, with the reflections in columns beside the points instead of below them (below them "
       "when there are more reflections than points)"},
      {{"mnf21.sub", "mnf22.sub"}, "Ipr 2 or 3 (the template's 3), one file per phase: code + phase number",
       "the calculated profile of the phase alone, point by point (with Ipr 3 on the background, with 2 without "
       "it), to overlay on the pattern"},
      {{"mnf21.hkl", "mnf22.hkl"}, "every phase given by its operators, whatever Hkl",
       "the reflections of the phase: h, k, l, multiplicity, F² observed and calculated, d; reflections at one "
       "position with one F² (equivalents that the operators list apart) in one row, their multiplicities summed"},
      {{"mnf22.mcif"}, "every magnetic phase with at most two propagation vectors",
       "the magnetic structure in P1 of its magnetic cell, a magnetic CIF that dalmeno reads back (section 14)"},
  };
  std::set<std::string> described = {"mnf2.out", "mnf2.sum", "mnf2.pcr", "mnf21.jqz", "mnf22.jqz"};
  const std::string table = testing::Files_Table(rows, described);
  EXPECT_EQ(made, described) << "the files of the template's run changed: describe them here and in the guide";
  Expect_Guide_Block("outputs-template", table);
}

// ---- the guide tried on measured data -------------------------------------

// Section 3 of the guide on the measured PbSO4 X-ray pattern (a GSAS raw
// file from the shared reference folder; skipped when it is absent): the
// example's control file with the data file, Ins 12 and the data's range
// refines to the published cell.
TEST(UserGuide, RecipeRefinesTheMeasuredXrayPattern) {
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.XRA");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.XRA is not there";
  std::string pcr = Read_Text(bundled_control_file());
  pcr.replace(pcr.find("\npbso4.dat\n"), 11, "\nPBSO4.XRA\n");
  pcr = with_field(pcr, 14, 7, "12");
  pcr = with_field(pcr, 19, 1, "0.025000");
  pcr = with_field(pcr, 19, 2, "160.0000");
  Scratch_Folder dir;
  fs::copy_file(data, dir.path / "PBSO4.XRA");
  dir.write("pbso4.pcr", pcr);
  Captured_Context c;
  c.rc.Work_Folder = dir.folder();
  c.rc.Code = "pbso4";
  Install_Engine_Services(c.rc);
  try {
    job::Run_PCR_Job(c.rc, 0);
  } catch (const run::Program_Stop&) {
    FAIL() << c.text();
  }
  // Parameters 11 to 13 are a, b and c (codewords 111, 121, 131).
  const double a = c.rc.Arrays.VALX(11), b = c.rc.Arrays.VALX(12), cc = c.rc.Arrays.VALX(13);
  EXPECT_NEAR(a, 8.480, 0.005);
  EXPECT_NEAR(b, 5.398, 0.005);
  EXPECT_NEAR(cc, 6.958, 0.005);
  for (auto& [ch, s] : c.rc.Channels)
    if (s) s->close();
}

// ---- the roads beyond the powder pattern ---------------------------------

fs::path console_testdata() { return fs::path(QUORVANE_TESTDATA); }
fs::path job_testdata() { return source_root() / "engine" / "job" / "testdata"; }

std::string numbered(const std::string& text, std::size_t first = 1, std::size_t last = 100000) {
  return testing::Numbered(text, first, last);
}

// The number (1-based) of the first line of `text` that begins with `head`
// (0 for none).
std::size_t line_of(const std::string& text, const std::string& head) { return testing::Line_Of(text, head); }

using testing::Console_Outcome;
Console_Outcome run_console(const Scratch_Folder& dir, const std::vector<std::string>& args) {
  return testing::Run_Console(dir.folder(), args);
}

// The value after `key` in the last line of `text` that holds it.
double last_value_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.rfind(key);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + key.size(), 20));
}

// The chi-square of pattern n over its non-excluded points as the summary
// gives it at the end.
double summary_chi2(const std::string& sum, int n) { return testing::Summary_Fit_Of(sum, n).Chi2; }

// Section 11: two time-of-flight banks of one GSAS file with one resolution
// file (testdata/two_banks.*, the files the multi-bank tests run): the
// control file's head and the resolution file as the guide shows them, and
// what the listing says of the banks in a run of the console program, in
// which each bank fits.
TEST(UserGuide, TimeOfFlightBanksOfOneFile) {
  const std::string pcr = Read_Text(console_testdata() / "two_banks.pcr");
  const std::string irf = Read_Text(console_testdata() / "two_banks.irf");
  Expect_Guide_Block("tof-banks-control", numbered(pcr, 1, line_of(pcr, "!-----------") - 1));
  Expect_Guide_Block("tof-banks-phase", numbered(pcr, line_of(pcr, "!Contributions"), line_of(pcr, "P n m a") - 1));
  Expect_Guide_Block("tof-banks-resolution", Fenced(irf));
  Scratch_Folder dir;
  for (const char* name : {"two_banks.pcr", "two_banks.gsa", "two_banks.irf"})
    fs::copy_file(console_testdata() / name, dir.path / name);
  const Console_Outcome o = run_console(dir, {"two_banks"});
  ASSERT_EQ(o.status, 0) << o.screen;
  std::string said;
  for (const std::string& l : Lines_Of(dir.read("two_banks.out")))
    if (l.rfind(" => Bank ", 0) == 0 || l.rfind(" -> Bank ", 0) == 0 || l.find(" were passed over,") != std::string::npos)
      said += l + "\n";
  Expect_Guide_Block("tof-banks-listing", Fenced(said));
  const std::string sum = dir.read("two_banks.sum");
  for (int n = 1; n <= 2; ++n) EXPECT_LT(summary_chi2(sum, n), 1.2) << n;
}

// Section 12: the X-ray and the time-of-flight example refined together
// (testdata/joint.pcr, tools/gen/joint_xray_tof_control_file.py): the head
// of the control file and the phase's lines for the two patterns as shown;
// the run of the console program returns the structure both patterns were
// made with (each refined value within 4 sigma) and fits both.
TEST(UserGuide, JointRefinementOfTwoPatterns) {
  const std::string pcr = Read_Text(console_testdata() / "joint.pcr");
  Expect_Guide_Block("joint-control", numbered(pcr, 1, line_of(pcr, "!-----------") - 1));
  Expect_Guide_Block("joint-phase", numbered(pcr, line_of(pcr, "!Contributions"), line_of(pcr, "P n m a") - 1));
  Scratch_Folder dir;
  dir.write("joint.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  fs::copy_file(source_root() / "examples" / "tof" / "tof.dat", dir.path / "tof.dat");
  Captured_Context c;
  c.rc.Work_Folder = dir.folder();
  c.rc.Code = "joint";
  Install_Engine_Services(c.rc);
  try {
    job::Run_PCR_Job(c.rc, 0);
  } catch (const run::Program_Stop&) {
    FAIL() << c.text();
  }
  EXPECT_NE(c.text().find("Convergence reached"), std::string::npos);
  // The X-ray example's numbers 1 to 29 (its true values) are the joint
  // file's; the time-of-flight ones are 30 to 37.
  std::map<int, double> truth;
  {
    std::istringstream tv(Read_Text(source_root() / "examples" / "pbso4" / "true_values.txt"));
    for (std::string l; std::getline(tv, l);) {
      std::istringstream w(l);
      int k = 0;
      std::string name;
      double v = 0;
      if (l[0] != '#' && (w >> k >> name >> v)) truth[k] = v;
    }
  }
  for (const auto& [k, v] : std::map<int, double>{{30, -2.5}, {31, 120}, {32, -25}, {33, 15}, {34, 149.4}, {35, 0.5}, {36, 40}, {37, 2.5}})
    truth[k] = v;
  ASSERT_EQ(c.rc.Model.NPARAM, 37);
  for (const auto& [k, value] : truth) {
    const auto K = static_cast<std::size_t>(k);
    EXPECT_LE(std::fabs(c.rc.Arrays.VALX(K) - value), 4.0 * c.rc.Arrays.SVALX(K) + 1e-6)
        << c.rc.Arrays.NAMPAR(K) << ": " << c.rc.Arrays.VALX(K) << " +- " << c.rc.Arrays.SVALX(K) << ", true " << value;
  }
  for (auto& [ch, st] : c.rc.Channels)
    if (st) st->close();
  const std::string sum = dir.read("joint.sum");
  for (int n = 1; n <= 2; ++n) EXPECT_LT(summary_chi2(sum, n), 1.3) << n;
}

// Section 13: single-crystal intensities: the simulated set of the job
// tests (its control file whole and the head of its intensity file), run by
// the console program, keeps every reflection and fits; the X-ray lines of
// the guide (weights of the SHELX kind and scattering-factor lines at a
// wavelength the table does not have) are those the refinement of the
// published FeN2 data runs with (below).
const char* const kSingleCrystalXrayLines =
    "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
    "   0   0   0   0   2   0   3   0   0   0   0   0   0   1\n"
    "WGHT  0.0282  0.3122  0.0  0.0  0.0  0.333333\n"
    "!  ...\n"
    "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
    " 15  0.01  1.00  1.00  1.00  1.00\n"
    "!\n"
    "! Scattering-factor lines: species, Dfp, Dfpp, 2 = form factor from the internal table\n"
    "Fe  0.118649 0.175928 2\n"
    "N  -0.000893 0.000520 2\n";

TEST(UserGuide, SingleCrystalRoad) {
  const std::string pcr = Read_Text(job_testdata() / "sx_sim.pcr");
  const std::string data = Read_Text(job_testdata() / "sx_sim.int");
  Expect_Guide_Block("sx-control", numbered(pcr));
  Expect_Guide_Block("sx-int", numbered(data, 1, 6));
  Expect_Guide_Block("sx-xray", Fenced(kSingleCrystalXrayLines));
  Scratch_Folder dir;
  dir.write("sx_sim.pcr", pcr);
  dir.write("sx_sim.int", data);
  const Console_Outcome o = run_console(dir, {"sx_sim"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::string listing = dir.read("sx_sim.out");
  EXPECT_NE(listing.find(" -> Reflections read: 179, kept: 179, dropped: 0"), std::string::npos);
  const double chi2 = last_value_after(o.screen, "Chi2(Intens):");
  EXPECT_GT(chi2, 0.5);
  EXPECT_LT(chi2, 2.0);
}

// The published FeN2 structure of COD 2242624 and its intensities (the
// shared reference folder, read in place; skipped without it), with the
// guide's X-ray lines: the refinement reaches the published wR2 (0.0815, the
// listing's RF2w) and goodness of fit (1.183, the root of its chi2).
TEST(UserGuide, SingleCrystalRoadOnThePublishedData) {
  const std::string cif = orbelin::math::testing::Shared_Ref_File("cif/2242624.cif");
  const std::string hkl = orbelin::math::testing::Shared_Ref_File("cif/2242624.hkl");
  if (cif.empty() || hkl.empty()) GTEST_SKIP() << "shared/ref/cif/2242624.* is not there";
  const job::testing::Published_Structure ps = job::testing::Read_Published(cif, hkl);
  ASSERT_EQ(ps.refl.size(), 71u);
  Scratch_Folder dir;
  dir.write("fen2.int", job::testing::Published_Intensity_File(ps, "   0.30996   0   0"));
  std::string lines = kSingleCrystalXrayLines;
  lines.replace(lines.find("!  ...\n"), 7,
                "!\nfen2.int\n!\n!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0   0   0\n"
                "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n   0   0   0   0   0   0   0   0   0   0   0\n!\n");
  dir.write("fen2.pcr",
            "FeN2 (COD 2242624), single-crystal X-ray intensities (F^2) at 0.30996 A\n!\n"
            "NPATT      1       1 <- Flags\nW_PAT   1.000\n!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n" +
                lines +
                "!\n      10    !Number of refined parameters\n" + job::testing::Published_Phase_Lines(ps));
  const Console_Outcome o = run_console(dir, {"fen2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NEAR(last_value_after(o.screen, "RF2w-factor :"), 8.15, 0.05);
  EXPECT_NEAR(std::sqrt(last_value_after(o.screen, "Chi2(Intens):")), 1.183, 0.01);
  EXPECT_NE(dir.read("fen2.out").find(" => Form factors of FE, N: the internal table (type 2)"), std::string::npos);
}

// The moment along c of atom `label` in the summary's magnetic-moment table
// (Mx, My, Mz, M and the phase, each with its deviation in parentheses),
// as the guide quotes it: "4.621(12)".
std::string summary_moment(const std::string& sum, const std::string& label) {
  const std::size_t at = sum.rfind("\n " + label + " ");
  if (at == std::string::npos) return "(no moment of " + label + ")";
  const std::string line = sum.substr(at + 1, sum.find('\n', at + 1) - at - 1);
  // The values written "number(deviation)": the third is Mz.
  int found = 0;
  for (std::size_t open = line.find('('); open != std::string::npos; open = line.find('(', open + 1)) {
    std::size_t first = open;
    while (first > 0 && std::strchr("-0123456789.", line[first - 1])) --first;
    const std::size_t close = line.find(')', open);
    if (first == open || close == std::string::npos) continue;
    std::string deviation = line.substr(open + 1, close - open - 1);
    deviation.erase(0, deviation.find_first_not_of(' '));
    if (deviation.empty() || deviation.find_first_not_of("0123456789") != std::string::npos) continue;
    if (++found == 3) return line.substr(first, open - first) + "(" + deviation + ")";
  }
  return "(no Mz in " + line + ")";
}

std::vector<double> values_under(const std::string& pcr, const std::string& head);

// The value of atom `label` in the `column`-th column (0-based) of its line
// in a control file, and the codeword below it.
double atom_value(const std::string& pcr, const std::string& label, std::size_t column) {
  const std::size_t at = pcr.find("\n" + label + " ");
  if (at == std::string::npos) return -1.0;
  std::istringstream w(pcr.substr(at + 1, pcr.find('\n', at + 1) - at - 1));
  std::vector<std::string> f;
  for (std::string x; w >> x;) f.push_back(x);
  return f.size() > column ? std::stod(f[column]) : -1.0;
}

// Section 14: a magnetic refinement started from a magnetic CIF: MnF2
// (testdata/mnf2.mcif, the structure the magnetic example was simulated
// with) turned into a control file by dalmeno with the instrument settings
// of testdata/mnf2_inst_pcr.inf, the guide's edits made to it, and the
// console program run on it and the example's pattern: all nine parameters
// the edits name refine and the pattern fits; with the displacement
// parameters freed in the file the run wrote, the moment comes to the
// simulated 4.6.
TEST(UserGuide, MagneticRefinementFromAMagneticCif) {
  Expect_Guide_Block("mcif", Fenced(Read_Text(console_testdata() / "mnf2.mcif")));
  Expect_Guide_Block("mcif-settings", Fenced(Read_Text(console_testdata() / "mnf2_inst_pcr.inf")));
  Scratch_Folder dir;
  std::ostringstream said;
  std::string pcr = testing::Mnf2_Template(dir, said);
  ASSERT_FALSE(pcr.empty()) << said.str();
  Expect_Guide_Block("mcif-said", Fenced(said.str()));
  const std::string edits = Apply_Template_Edits(pcr, testing::Magnetic_Template_Edits());
  Expect_Guide_Block("mcif-edits", Fenced(edits));
  dir.write("mnf2.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "mnf2" / "mnf2.dat", dir.path / "mnf2.dat");
  const Console_Outcome o = run_console(dir, {"mnf2"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  EXPECT_EQ(o.screen.find("excluded region"), std::string::npos) << o.screen;
  const std::string sum = dir.read("mnf2.sum");
  EXPECT_NE(sum.find(" => No. of fitted parameters:    9\n"), std::string::npos) << sum;
  const double chi2 = summary_chi2(sum, 1);
  EXPECT_LT(chi2, 1.3);
  const std::string moment = summary_moment(sum, "Mn1");
  EXPECT_NEAR(std::stod(moment), 4.6, 0.2) << moment;

  // The displacement parameters freed in the file the run wrote: B of Mn,
  // one parameter for its line in both phases, and B of F.
  std::string refined = dir.read("mnf2.pcr");
  const std::string refined_before_b = refined;
  const std::vector<Template_Edit> free_b = {
      {"B of Mn (parameter 10) in the nuclear phase",
       "Mn1    Mn2+    0.00000  0.00000  0.00000  0.00000   0.12500   0   0   0    0  #\n"
       "                  0.00     0.00     0.00     0.00      0.00",
       "Mn1    Mn2+    0.00000  0.00000  0.00000  0.00000   0.12500   0   0   0    0  #\n"
       "                  0.00     0.00     0.00   101.00      0.00"},
      {"B of F (parameter 11)",
       "F1     F       0.30500  0.30500  0.00000  0.00000   0.25000   0   0   0    0  #\n"
       "                  0.00     0.00     0.00     0.00      0.00",
       "F1     F       0.30500  0.30500  0.00000  0.00000   0.25000   0   0   0    0  #\n"
       "                  0.00     0.00     0.00   111.00      0.00"},
      {"and the same parameter 10 for the magnetic Mn",
       "                      0.00    0.00    0.00    0.00     0.00    0.00    0.00   21.00",
       "                      0.00    0.00    0.00  101.00     0.00    0.00    0.00   21.00"},
      {"the count", "       9    !Number of refined parameters", "      11    !Number of refined parameters"},
  };
  Expect_Guide_Block("mcif-free-b", Fenced(Apply_Template_Edits(refined, free_b)));
  dir.write("mnf2.pcr", refined);
  const Console_Outcome b = run_console(dir, {"mnf2"});
  ASSERT_EQ(b.status, 0) << b.screen;
  const std::string sum_b = dir.read("mnf2.sum");
  const std::string moment_b = summary_moment(sum_b, "Mn1");
  EXPECT_NEAR(std::stod(moment_b), 4.6, 0.05) << moment_b;
  const std::string out = dir.read("mnf2.pcr");
  auto scale = [](const std::string& pcr) {
    const std::vector<double> v = values_under(pcr, "!  Scale");
    return v.empty() ? -1.0 : v[0];
  };
  char sentence[900];
  std::snprintf(sentence, sizeof sentence,
                "The run refines the nine parameters (the summary says \"No. of fitted parameters:    9\") to "
                "χ² %.2f, and the moment along c comes to %s μB, above the 4.6 μB the pattern was made with. The "
                "displacement parameters B stay at the template's 0, so the calculated intensities fall too little "
                "with angle: the scale comes out low (%.1f) and the moment high, to keep the magnetic reflections "
                "of low angles as strong as they are. With B freed in the control file the run wrote (the edits "
                "below), B comes to %.2f Å² for Mn and %.2f Å² for F (the pattern was made with 0.35 and 0.45), "
                "the scale to %.1f, the moment to %s μB and χ² to %.2f:",
                chi2, moment.c_str(), scale(refined_before_b), atom_value(out, "Mn1   ", 5),
                atom_value(out, "F1    ", 5), scale(out), moment_b.c_str(), summary_chi2(sum_b, 1));
  Expect_Guide_Block("mcif-result", sentence);
}

// Section 16: two species on the Pb site of the bundled example, their
// positions and B tied, their occupancies tied with opposite codewords.  The
// pattern was made with Pb alone, so the refinement takes the site back to
// Pb, and the sum of the two occupancies stays the site's 0.5.
TEST(UserGuide, TwoSpeciesOnOneSiteKeepTheSiteFull) {
  const std::string pb =
      "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.50000   0   0   0    0\n"
      "                 141.00     0.00   151.00   161.00      0.00\n";
  const std::string shared =
      "Pb     Pb     0.19190  0.25000  0.16320  1.83000   0.45000   0   0   0    0\n"
      "                 141.00     0.00   151.00   161.00    301.00\n"
      "Ba     Ba     0.19190  0.25000  0.16320  1.83000   0.05000   0   0   0    0\n"
      "                 141.00     0.00   151.00   161.00   -301.00\n";
  Expect_Guide_Block("tied-species", Fenced(shared));
  std::string pcr = Read_Text(bundled_control_file());
  ASSERT_NE(pcr.find(pb), std::string::npos);
  pcr.replace(pcr.find(pb), pb.size(), shared);
  pcr = with_field(pcr, 21, 0, "30");
  pcr = with_field(pcr, 34, 0, "6");
  Scratch_Folder dir;
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  const Console_Outcome o = run_console(dir, {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  const std::string out = dir.read("pbso4.pcr");
  auto occupancy = [&out](const std::string& label) {
    const std::size_t at = out.find("\n" + label + " ");
    EXPECT_NE(at, std::string::npos) << label << "\n" << out;
    std::istringstream w(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
    std::vector<std::string> f;
    for (std::string x; w >> x;) f.push_back(x);
    return f.size() > 6 ? std::stod(f[6]) : -1.0;
  };
  const double pb_occ = occupancy("Pb"), ba_occ = occupancy("Ba");
  EXPECT_NEAR(pb_occ + ba_occ, 0.5, 1e-4);
  EXPECT_NEAR(ba_occ, 0.0, 0.02);
}

// Section 17: the files one run leaves in its folder, each named from the
// code, so that runs in folders of their own never write the same file.
TEST(UserGuide, TheFilesOfOneTaskAreInItsFolder) {
  Scratch_Folder dir;
  fs::copy_file(bundled_control_file(), dir.path / "pbso4.pcr");
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  const Console_Outcome o = run_console(dir, {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
  std::string listed;
  for (const std::string& n : names) {
    const char* role = n == "pbso4.dat" ? "the pattern (read)"
                       : n == "pbso4.pcr" ? "the control file (read, and rewritten: Pcr 1)"
                                          : "written by the run";
    listed += n + std::string(n.size() < 12 ? 12 - n.size() : 1, ' ') + role + "\n";
  }
  Expect_Guide_Block("task-files", Fenced(listed));
}


// ---- profile matching -----------------------------------------------------

// The true cell of the bundled example's pattern (examples/pbso4/true_values.txt).
constexpr double kTrueA = 8.48, kTrueB = 5.397, kTrueC = 6.959;

// The cell a, b, c of the first phase as a control file's cell line gives it.
std::array<double, 3> written_cell(const std::string& pcr) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  std::array<double, 3> abc{};
  for (std::size_t i = 0; i + 1 < ls.size(); ++i)
    if (ls[i].rfind("!     a ", 0) == 0) {
      std::istringstream w(ls[i + 1]);
      w >> abc[0] >> abc[1] >> abc[2];
      break;
    }
  return abc;
}

// The lines under the headers `heads` of a control file, each with its header.
std::string lines_under(const std::string& pcr, const std::vector<std::string>& heads) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  std::string out;
  for (const std::string& h : heads)
    for (std::size_t i = 0; i + 1 < ls.size(); ++i)
      if (ls[i].rfind(h, 0) == 0) {
        out += ls[i] + "\n" + ls[i + 1] + "\n";
        break;
      }
  return out;
}

// The bundled control file made a profile matching of its pattern: the phase
// without atoms (Nat 0, Jbt 2), the scale fixed (the intensities are free),
// the codewords numbered again without the atoms' and the scale's.
const std::vector<Template_Edit>& profile_matching_edits() {
  static const std::vector<Template_Edit> edits = {
      {"60 cycles: the intensities start equal and settle over many cycles",
       "  20  0.10  1.00  1.00  1.00  1.00\n", "  60  0.10  1.00  1.00  1.00  1.00\n"},
      {"the refined parameters: zero, three background terms, five widths, three cell lengths",
       "      29    !Number of refined parameters\n", "      12    !Number of refined parameters\n"},
      {"no atoms (Nat 0), profile matching with the intensities refined (Jbt 2)",
       "   5   0   0   0   0   0   0           0.0000   0   0\n",
       "   0   0   0   2   0   0   0           0.0000   0   0\n"},
      {"the atom lines taken out",
       Bundled_PbSO4_Atom_Lines,
       ""},
      {"the scale fixed: with the intensities free it would be a second scale",
       "       51.00      0.000     0.000     0.000     0.000     0.000\n",
       "        0.00      0.000     0.000     0.000     0.000     0.000\n"},
      {"the widths numbered 5 to 9 and the cell 10 to 12",
       "     61.000     71.000     81.000     91.000    101.000      0.000      0.000\n",
       "     51.000     61.000     71.000     81.000     91.000      0.000      0.000\n"},
      {"", "  111.00000  121.00000  131.00000    0.00000    0.00000    0.00000\n",
       "  101.00000  111.00000  121.00000    0.00000    0.00000    0.00000\n"},
  };
  return edits;
}

// The values of the screen's "Global user-weigthed Chi2" lines, cycle by
// cycle (the line after the last cycle, which repeats it, included).
std::vector<double> global_chi2s(const std::string& screen) {
  std::vector<double> v;
  for (const std::string& l : Lines_Of(screen))
    if (const std::size_t at = l.find("Global user-weigthed Chi2 (Bragg contrib.):"); at != std::string::npos)
      v.push_back(std::stod(l.substr(l.find(':', at) + 1)));
  return v;
}

// The screen's lines from the head of cycle `from` to the convergence line,
// keeping only the cycle heads, the global chi-square lines and that line.
std::string cycles_ending(const std::string& screen, int from) {
  const std::vector<std::string> ls = Lines_Of(screen);
  std::string out;
  bool on = false;
  for (const std::string& l : ls) {
    if (l.find(">>> CYCLE:") != std::string::npos && std::stoi(l.substr(l.find(':') + 1)) == from) on = true;
    if (!on) continue;
    if (l.find(">>> CYCLE:") != std::string::npos || l.find("Global user-weigthed") != std::string::npos)
      out += l + "\n";
    if (l.find("Convergence reached") != std::string::npos) return out + l + "\n";
  }
  return out;
}

// Section 18: the bundled pattern refined without a structure.  The run of
// the console program fits the pattern and finds the true cell; the file it
// writes back reads the reflections it wrote (Irf 2), without which the next
// run stops, and Irf 0 starts again from the cell and space group.  The
// cycles of a profile matching end on the change of the global chi-square
// (0.001 at most from one cycle to the next), not on the shifts: the first
// run, from equal intensities, reaches its cycle limit with that change still
// larger; the second, from the intensities the first wrote, ends by itself.
// The Dum 1 written back changes no refinement; in a calculation it adds
// counting noise (the .sim file).
TEST(UserGuide, ProfileMatchingWithoutAStructure) {
  std::string pcr = Read_Text(bundled_control_file());
  Expect_Guide_Block("pm-edits", Fenced(Apply_Template_Edits(pcr, profile_matching_edits())));
  Scratch_Folder dir;
  dir.write("pbso4pm.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  const Console_Outcome first = run_console(dir, {"pbso4pm"});
  ASSERT_EQ(first.status, 0) << first.screen;
  EXPECT_EQ(first.screen.find("Convergence reached"), std::string::npos) << first.screen;
  const std::vector<double> first_chi2 = global_chi2s(first.screen);
  ASSERT_GE(first_chi2.size(), 2u);
  EXPECT_GT(first_chi2[first_chi2.size() - 2] - first_chi2.back(), 0.001);
  const std::string written = dir.read("pbso4pm.pcr");
  const std::vector<std::string> heads = {"!Nph Dum Ias", "!Irf Npr Jtyp"};
  Expect_Guide_Block("pm-flags-before", Fenced(lines_under(pcr, heads)));
  Expect_Guide_Block("pm-flags-after", Fenced(lines_under(written, heads)));
  ASSERT_TRUE(dir.exists("pbso4pm1.hkl"));
  Expect_Guide_Block("pm-hkl", Fenced(Lines_Of(dir.read("pbso4pm1.hkl")).at(0) + "\n" +
                                      Lines_Of(dir.read("pbso4pm1.hkl")).at(1) + "\n" +
                                      Lines_Of(dir.read("pbso4pm1.hkl")).at(2)));
  EXPECT_LT(summary_chi2(dir.read("pbso4pm.sum"), 1), 1.2);
  const std::array<double, 3> abc = written_cell(written);
  EXPECT_NEAR(abc[0], kTrueA, 0.002);
  EXPECT_NEAR(abc[1], kTrueB, 0.002);
  EXPECT_NEAR(abc[2], kTrueC, 0.002);
  // The second run starts from the intensities of the first and ends when
  // the global chi-square has stopped changing.
  {
    Scratch_Folder again;
    again.write("pbso4pm.pcr", written);
    fs::copy_file(dir.path / "pbso4pm1.hkl", again.path / "pbso4pm1.hkl");
    fs::copy_file(dir.path / "pbso4.dat", again.path / "pbso4.dat");
    const Console_Outcome second = run_console(again, {"pbso4pm"});
    ASSERT_EQ(second.status, 0) << second.screen;
    const std::string converged = "Convergence reached at this CYCLE !!!!: CYCLE No.";
    const std::size_t end = second.screen.find(converged);
    ASSERT_NE(end, std::string::npos) << second.screen;
    const int cycle = std::stoi(second.screen.substr(end + converged.size()));
    EXPECT_LT(cycle, 60);
    const std::vector<double> chi2 = global_chi2s(second.screen);
    ASSERT_GE(chi2.size(), 3u);
    EXPECT_LE(std::fabs(chi2[chi2.size() - 3] - chi2[chi2.size() - 2]), 0.0011);
    Expect_Guide_Block("pm-second-run", Fenced(cycles_ending(second.screen, cycle - 1)));
    // Dum 1 in a calculation of the pattern: the calculated pattern with
    // counting noise as well.
    std::string calc = with_field(written, static_cast<int>(line_of(written, "!Job Npr") + 1), 0, "2");
    calc = with_field(calc, static_cast<int>(line_of(calc, "!NCY") + 1), 0, "1");
    again.write("pbso4pm.pcr", calc);
    const Console_Outcome calculated = run_console(again, {"pbso4pm"});
    EXPECT_EQ(calculated.status, 0) << calculated.screen;
    EXPECT_TRUE(again.exists("pbso4pm.sim"));
  }
  // The file written back without its reflection file: the run stops; with
  // Irf 0 it starts again from the cell and the space group.
  std::filesystem::remove(dir.path / "pbso4pm1.hkl");
  const Console_Outcome without = run_console(dir, {"pbso4pm"});
  EXPECT_NE(without.status, 0);
  EXPECT_NE(without.screen.find("Error opening a (hkl)-file"), std::string::npos) << without.screen;
  const std::size_t irf = line_of(written, "!Irf Npr Jtyp") + 1;
  dir.write("pbso4pm.pcr", with_field(written, static_cast<int>(irf), 0, "0"));
  const Console_Outcome again = run_console(dir, {"pbso4pm"});
  EXPECT_EQ(again.status, 0) << again.screen;
  EXPECT_TRUE(dir.exists("pbso4pm1.hkl"));
}


// The control file `pcr` refined on the bundled pattern in this process, in
// `dir` with the code pbso4; false when the run stopped (its screen in c).
bool refine_bundled_pattern(const Scratch_Folder& dir, const std::string& pcr, Captured_Context& c) {
  dir.write("pbso4.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  c.rc.Work_Folder = dir.folder();
  c.rc.Code = "pbso4";
  Install_Engine_Services(c.rc);
  try {
    job::Run_PCR_Job(c.rc, 0);
  } catch (const run::Program_Stop&) {
    return false;
  }
  return true;
}

// ---- size and strain broadening -------------------------------------------

// The factor of the quartic strain form at constant wavelength: the strain
// width is this factor times sum(S_hkl h^a k^b l^c) / (1/d^2)^2 (squared
// degrees, the Gaussian part added to U, the Lorentzian part's root to X).
constexpr double kQuarticFactor = 1.8203743e-4;

// The bundled example with the mmm quartic strain form (Str 1, Strain-Model
// 3) taking over `u` of U: S_hkl = u (1/d^2)^2 / factor expanded over the
// orthorhombic cell, U lowered by u; the Lorentzian strain coefficient 0.
// `refined`: U fixed and the six S_hkl refined (parameters 6 and 30 to 34).
std::string quartic_strain_control_file(double u, bool refined) {
  Example_Model ex;
  model::Phase_Record& ph = ex.rc.Model.phase(1);
  model::Phase_Pattern_Record& pp = ex.rc.Model.phase_pattern(1, 1);
  ph.Str = 1;
  ph.Strain_Model = 3;
  const double a2 = 1.0 / (pp.Phase_Cell[0] * pp.Phase_Cell[0]), b2 = 1.0 / (pp.Phase_Cell[1] * pp.Phase_Cell[1]),
               c2 = 1.0 / (pp.Phase_Cell[2] * pp.Phase_Cell[2]);
  const std::array<double, 6> s = {a2 * a2, b2 * b2, c2 * c2, 2 * a2 * b2, 2 * a2 * c2, 2 * b2 * c2};
  const std::array<float, 6> codes = {61.0f, 301.0f, 311.0f, 321.0f, 331.0f, 341.0f};
  for (int j = 0; j < 6; ++j) {
    model::Param_Slot& sl = pp.slot_at(static_cast<int>(model::Phase_Slot::Strain) + j);
    sl.value = static_cast<float>(u * s[static_cast<std::size_t>(j)] / kQuarticFactor);
    sl.code = refined ? codes[static_cast<std::size_t>(j)] : 0.0f;
  }
  model::Param_Slot& U = pp.slot(model::Phase_Slot::U);
  U.value = static_cast<float>(static_cast<double>(U.value) - u);
  if (refined) {
    pp.slot(model::Phase_Slot::U).code = 0.0f;
    ex.rc.Model.NPARAM = 34;
  }
  return control::Write_PCR_Text(ex.rc);
}

// The first cycle's chi-square of a run of the console program, from the
// screen's first "=> R-Factors:" line (-1 when there is none).
double first_chi2(const std::string& screen) {
  const std::size_t at = screen.find("=> R-Factors:");
  if (at == std::string::npos) return -1.0;
  return std::stod(screen.substr(screen.find("Chi2:", at) + 5, 12));
}

// Section 19: the quartic strain form of the example's Laue class started
// from the isotropic width: the same pattern in the first cycle as the
// isotropic U it takes over, and a refinement of the six terms with U fixed
// that fits the pattern (made with an isotropic width) and converges; the
// listing's names of the terms.
TEST(UserGuide, QuarticStrainFromAnIsotropicStart) {
  const std::string start = quartic_strain_control_file(0.004, true);
  const std::size_t from = line_of(start, "!-------> Profile"), to = line_of(start, "!  Lorentzian strain");
  ASSERT_GT(from, 0u);
  ASSERT_GT(to, from);
  std::string shown;
  const std::vector<std::string> ls = Lines_Of(start);
  for (std::size_t n = from; n <= to + 1; ++n) shown += ls[n - 1] + "\n";
  Expect_Guide_Block("strain-lines", Fenced(shown));
  // One cycle each: the isotropic U and the quartic form that takes over
  // 0.004 of it give the same pattern.
  auto one_cycle = [](const std::string& pcr) {
    Scratch_Folder dir;
    dir.write("pbso4.pcr", with_field(pcr, static_cast<int>(line_of(pcr, "!NCY") + 1), 0, "1"));
    fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
    const Console_Outcome o = run_console(dir, {"pbso4"});
    EXPECT_EQ(o.status, 0) << o.screen;
    return first_chi2(o.screen);
  };
  const double iso = one_cycle(Read_Text(bundled_control_file()));
  EXPECT_GT(iso, 0.0);
  EXPECT_NEAR(one_cycle(quartic_strain_control_file(0.004, false)), iso, 1e-3 * iso);
  // The six terms refined with U fixed.
  Scratch_Folder dir;
  Captured_Context c;
  ASSERT_TRUE(refine_bundled_pattern(dir, start, c)) << c.text();
  EXPECT_NE(c.text().find("Convergence reached"), std::string::npos) << c.text();
  std::string names;
  for (std::size_t k : {6u, 30u, 31u, 32u, 33u, 34u}) names += c.rc.Arrays.NAMPAR(k) + "\n";
  for (auto& [ch, st] : c.rc.Channels)
    if (st) st->close();
  Expect_Guide_Block("strain-names", Fenced(names));
  EXPECT_LT(summary_chi2(dir.read("pbso4.sum"), 1), 1.3);
}


// ---- instrument terms of files written by other Rietveld programs ---------

// The profile lines of an instrument file of the GSAS kind for constant
// wavelength: "INS  1PRCF1 " gives the profile type, the number of terms and
// the peak cut-off, "INS  1PRCF11", "INS  1PRCF12", ... the terms, four a
// line, named only by their position, which depends on the type.  Types 2
// and 3 give the Gaussian variance sigma^2 = GU tan^2 + GV tan + GW + GP/cos^2
// and the Lorentzian FWHM gamma = LX/cos + LY tan, in centidegrees; type 4
// replaces LY by the anisotropic strain terms S_hkl of the Laue class.
const std::map<int, std::vector<std::string>>& profile_term_positions() {
  static const std::map<int, std::vector<std::string>> types = {
      {2, {"GU", "GV", "GW", "LX", "LY", "trns", "asym", "shft", "GP", "stec", "ptec", "sfec", "L11", "L22", "L33",
           "L12", "L13", "L23"}},
      {3, {"GU", "GV", "GW", "GP", "LX", "LY", "S/L", "H/L", "trns", "shft", "stec", "ptec", "sfec", "L11", "L22",
           "L33", "L12", "L13", "L23"}},
      {4, {"GU", "GV", "GW", "GP", "LX", "ptec", "trns", "shft", "sfec", "S/L", "H/L", "eta",
           "S_hkl of the Laue class, in the order of section 19"}},
  };
  return types;
}

// The instrument that made the bundled pattern as a type-3 file lists it;
// its zero (ZERO, on the file's ICONS line) is -2.5 centidegrees.
const char* const kTypeThreeProfile =
    "INS  1PRCF1     3   19   0.01\n"
    "INS  1PRCF11   0.198370E+02  -0.270510E+02   0.180340E+02   0.000000E+00\n"
    "INS  1PRCF12   0.200000E+01   0.300000E+01   0.000000E+00   0.000000E+00\n"
    "INS  1PRCF13   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00\n"
    "INS  1PRCF14   0.000000E+00   0.000000E+00   0.000000E+00   0.000000E+00\n"
    "INS  1PRCF15   0.000000E+00   0.000000E+00   0.000000E+00\n";
constexpr double kForeignZero = -2.5;

// The terms of the profile lines of bank 1, profile `profile` (1 to 9: the
// digit after PRCF), named by the positions of their type.
std::map<std::string, double> read_profile_terms(const std::string& lines, int profile = 1) {
  std::map<std::string, double> terms;
  int type = 0, count = 0;
  std::vector<double> values;
  const std::string head = "INS  1PRCF" + std::to_string(profile);
  for (const std::string& l : Lines_Of(lines)) {
    if (l.rfind(head + " ", 0) == 0) {
      std::istringstream(l.substr(12)) >> type >> count;
    } else if (l.rfind(head, 0) == 0) {
      std::istringstream w(l.substr(12));
      for (double x; w >> x;) values.push_back(x);
    }
  }
  const auto names = profile_term_positions().find(type);
  EXPECT_NE(names, profile_term_positions().end()) << "profile type " << type;
  if (names == profile_term_positions().end()) return terms;
  EXPECT_EQ(static_cast<int>(values.size()), count);
  // Type 4 ends with the S_hkl of the Laue class, as many as it has.
  const bool shkl = names->second.back().rfind("S_hkl", 0) == 0;
  const std::size_t named = names->second.size() - (shkl ? 1 : 0);
  if (shkl)
    EXPECT_GE(values.size(), named);
  else
    EXPECT_EQ(values.size(), named);
  for (std::size_t i = 0; i < values.size(); ++i)
    terms[i < named ? names->second[i] : "S_hkl " + std::to_string(i - named + 1)] = values[i];
  return terms;
}

std::string profile_positions_table() {
  const auto& types = profile_term_positions();
  std::size_t rows = 0;
  for (const auto& [type, names] : types) rows = std::max(rows, names.size());
  std::string out = "| position | type 2 | type 3 | type 4 |\n|---:|---|---|---|\n";
  for (std::size_t i = 0; i < rows; ++i) {
    out += "| " + std::to_string(i + 1) + " |";
    for (const auto& [type, names] : types) out += " " + (i < names.size() ? names[i] : std::string()) + " |";
    out += "\n";
  }
  out.pop_back();
  return out;
}

// Section 20: the terms read from the type-3 lines by their positions,
// converted by the guide's rules (FWHM^2 = 8 ln 2 sigma^2, centidegrees to
// degrees) and put in the bundled control file: the refinement of every
// parameter from them returns each converted width and the zero within four
// standard deviations, as it would not if a factor or a position were wrong.
TEST(UserGuide, InstrumentTermsOfOtherProgramsFiles) {
  Expect_Guide_Block("foreign-positions", profile_positions_table());
  Expect_Guide_Block("foreign-prcf", Fenced(kTypeThreeProfile));
  std::map<std::string, double> read = read_profile_terms(kTypeThreeProfile);
  read["ZERO"] = kForeignZero;
  auto foreign = [&read](const char* name) {
    EXPECT_TRUE(read.count(name)) << name;
    return read[name];
  };
  const double g = 8.0 * std::log(2.0) * 1e-4;
  const double U = g * foreign("GU"), V = g * foreign("GV"), W = g * foreign("GW"), IG = g * foreign("GP");
  const double X = foreign("LY") / 100.0, Y = foreign("LX") / 100.0, zero = foreign("ZERO") / 100.0;
  std::string terms;
  for (const char* name : {"GU", "GV", "GW", "GP", "LX", "LY", "S/L", "H/L", "ZERO"}) {
    char l[64];
    std::snprintf(l, sizeof l, "%-5s %10.3f\n", name, foreign(name));
    terms += l;
  }
  Expect_Guide_Block("foreign-terms", Fenced(terms));
  std::string pcr = Read_Text(bundled_control_file());
  char v[32];
  auto put = [&](std::size_t line, int field, double x, const char* fmt) {
    std::snprintf(v, sizeof v, fmt, x);
    pcr = with_field(pcr, static_cast<int>(line), field, v);
  };
  const std::size_t widths = line_of(pcr, "!       U ") + 1, zero_line = line_of(pcr, "!  Zero ") + 1;
  for (const auto& [field, x] : std::vector<std::pair<int, double>>{{0, U}, {1, V}, {2, W}, {3, X}, {4, Y}, {5, IG}})
    put(widths, field, x, "%.6f");
  put(zero_line, 0, zero, "%.5f");
  const std::vector<std::string> ls = Lines_Of(pcr);
  Expect_Guide_Block("foreign-converted", Fenced(ls[zero_line - 2] + "\n" + ls[zero_line - 1] + "\n" +
                                                 ls[widths - 2] + "\n" + ls[widths - 1] + "\n"));
  Scratch_Folder dir;
  Captured_Context c;
  ASSERT_TRUE(refine_bundled_pattern(dir, pcr, c)) << c.text();
  // Parameters 1 and 6 to 10 of the example: Zero, U, V, W, X, Y.
  const std::vector<std::pair<std::size_t, double>> converted = {{1, zero}, {6, U}, {7, V}, {8, W}, {9, X}, {10, Y}};
  for (const auto& [k, x] : converted)
    EXPECT_LE(std::fabs(c.rc.Arrays.VALX(k) - x), 4.0 * c.rc.Arrays.SVALX(k) + 1e-6)
        << c.rc.Arrays.NAMPAR(k) << ": " << c.rc.Arrays.VALX(k) << " +- " << c.rc.Arrays.SVALX(k) << ", converted " << x;
  for (auto& [ch, st] : c.rc.Channels)
    if (st) st->close();
}

// The same instrument's profile as a file with three profiles for bank 1
// (types 2, 3 and 4, numbered 1 to 3 after PRCF), the type-3 lines as
// profile 2: the terms of profile 2 are those of the one-profile file, those
// of profile 1 read in the positions of type 2 too, and profile 3 (type 4)
// has the Gaussian terms and LX.
TEST(UserGuide, TheProfileOfAFileWithSeveral) {
  const std::map<std::string, double> one = read_profile_terms(kTypeThreeProfile);
  // A profile's lines: the head, then the terms four a line.
  auto profile = [&one](int n, int type, const std::vector<double>& values) {
    char line[120];
    std::snprintf(line, sizeof line, "INS  1PRCF%d     %d   %zu   0.01\n", n, type, values.size());
    std::string out = line;
    for (std::size_t i = 0; i < values.size(); i += 4) {
      std::snprintf(line, sizeof line, "INS  1PRCF%d%zu ", n, i / 4 + 1);
      out += line;
      for (std::size_t j = i; j < std::min(i + 4, values.size()); ++j) {
        std::snprintf(line, sizeof line, "  %13.6E", values[j]);
        out += line;
      }
      out += "\n";
    }
    return out;
  };
  // Each type's terms in its positions, from the one-profile reading (0 for
  // a term it does not have); the 6 S_hkl of the orthorhombic Laue class
  // after the twelve named terms of type 4.
  auto terms_of = [&one](int type) {
    std::vector<double> v;
    for (const std::string& name : profile_term_positions().at(type)) {
      if (name.rfind("S_hkl", 0) == 0) {
        v.insert(v.end(), 6, 0.0);
        continue;
      }
      const auto at = one.find(name);
      v.push_back(at == one.end() ? 0.0 : at->second);
    }
    return v;
  };
  const std::string file = profile(1, 2, terms_of(2)) + profile(2, 3, terms_of(3)) + profile(3, 4, terms_of(4));
  Expect_Guide_Block("foreign-three-profiles", Fenced(file));
  EXPECT_EQ(read_profile_terms(file, 2), one);
  const std::map<std::string, double> first = read_profile_terms(file, 1), third = read_profile_terms(file, 3);
  for (const char* name : {"GU", "GV", "GW", "GP", "LX", "LY"}) EXPECT_EQ(first.at(name), one.at(name)) << name;
  for (const char* name : {"GU", "GV", "GW", "GP", "LX"}) EXPECT_EQ(third.at(name), one.at(name)) << name;
  EXPECT_EQ(third.count("LY"), 0u);
}

// ---- which figure to quote ------------------------------------------------

// Section 21: the agreement lines the screen gives for the last cycle of the
// bundled example, as the guide explains them.
TEST(UserGuide, AgreementFiguresOfTheScreen) {
  Scratch_Folder dir;
  fs::copy_file(bundled_control_file(), dir.path / "pbso4.pcr");
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  const Console_Outcome o = run_console(dir, {"pbso4"});
  ASSERT_EQ(o.status, 0) << o.screen;
  // The last cycle's two sets (all points, then the points with Bragg
  // contributions) and the chi-square of the Bragg points weighted by the
  // user's weights.
  const std::vector<std::string> ls = Lines_Of(o.screen);
  std::vector<std::size_t> sets;
  for (std::size_t i = 0; i < ls.size(); ++i)
    if (ls[i].find("=> R-Factors:") != std::string::npos) sets.push_back(i);
  ASSERT_GE(sets.size(), 2u);
  std::string shown;
  for (std::size_t i = sets[sets.size() - 2]; i < ls.size(); ++i) {
    shown += ls[i] + "\n";
    if (ls[i].find("Global user-weigthed Chi2") != std::string::npos) break;
  }
  Expect_Guide_Block("figures", Fenced(shown));
  // The summary's two sets: their heads, N-P+C and chi-square lines.
  const std::vector<std::string> sum = Lines_Of(dir.read("pbso4.sum"));
  std::string summary;
  std::vector<double> chi2, npc;
  for (std::size_t i = 0; i + 3 < sum.size(); ++i)
    if (sum[i].rfind(" ==> RELIABILITY FACTORS", 0) == 0) {
      summary += sum[i] + "\n" + sum[i + 1] + "\n" + sum[i + 3] + "\n";
      npc.push_back(std::stod(sum[i + 1].substr(sum[i + 1].find(':') + 1)));
      chi2.push_back(std::stod(sum[i + 3].substr(sum[i + 3].find("Chi2:") + 5)));
    }
  ASSERT_EQ(chi2.size(), 2u) << dir.read("pbso4.sum");
  Expect_Guide_Block("figures-summary", Fenced(summary));
  // The last line: the weighted residual of all fitted points over the
  // degrees of freedom of the points with Bragg contributions.
  const std::vector<double> global = global_chi2s(o.screen);
  ASSERT_FALSE(global.empty());
  EXPECT_NEAR(chi2[0] * npc[0] / npc[1], global.back(), 1e-4);
  EXPECT_GT(global.back(), std::max(chi2[0], chi2[1]));
  char sentence[200];
  std::snprintf(sentence, sizeof sentence,
                "On the example: %.4f × %.0f / %.0f = %.4f, while the χ² of the points with Bragg contributions is "
                "%.4f.",
                chi2[0], npc[0], npc[1], global.back(), chi2[1]);
  Expect_Guide_Block("figures-global", sentence);
  // The same figure, as the rewritten control file keeps it.
  const std::vector<std::string> written = Lines_Of(dir.read("pbso4.pcr"));
  ASSERT_GE(written.size(), 2u);
  EXPECT_NEAR(last_value_after(written[1], "="), global.back(), 6e-4);
  Expect_Guide_Block("figures-comment", Fenced(trimmed(written[1])));
  // The 1.2 rule compares this figure: against a reference the all-points
  // chi-square stays within 1.2 times of and the last line does not, the
  // run keeps the control file and writes the .new.
  Scratch_Folder ref;
  std::string pcr = Read_Text(bundled_control_file());
  char reference[80];
  std::snprintf(reference, sizeof reference, "! Current global Chi2 (Bragg contrib.) = %.4f\n", global.back() / 1.2 - 0.005);
  ASSERT_GT(1.2 * (global.back() / 1.2 - 0.005), chi2[0]);
  pcr.insert(pcr.find('\n') + 1, reference);
  ref.write("pbso4.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", ref.path / "pbso4.dat");
  const Console_Outcome r = run_console(ref, {"pbso4"});
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_NE(r.screen.find("final(Chi2) > 1.2*initial(Chi2)"), std::string::npos) << r.screen;
  EXPECT_TRUE(ref.exists("pbso4.new"));
  EXPECT_EQ(ref.read("pbso4.pcr"), pcr);
}

// ---- a magnetic structure with a propagation vector ----------------------

// A text with the blanks at the ends of its lines taken off.
std::string without_trailing_blanks(const std::string& text) { return testing::Without_Trailing_Blanks(text); }

fs::path helix_folder() { return source_root() / "examples" / "helix"; }

// The helix example with its nuclear phase alone: the magnetic phase (from
// the dashes above its title to the end of the file) and its moment, the
// last parameter, taken out; the profile file written as columns (Prf 3).
std::string nuclear_phase_alone(const std::string& pcr) {
  const std::size_t second = line_of(pcr, "!  Data for PHASE number:   2");
  std::string out;
  const std::vector<std::string> ls = Lines_Of(pcr);
  for (std::size_t n = 1; n + 1 < second; ++n) out += ls[n - 1] + "\n";
  out = with_field(out, static_cast<int>(line_of(out, "!Nph Dum") + 1), 0, "1");
  out = with_field(out, static_cast<int>(line_of(out, "!Ipr Ppl") + 1), 6, "3");
  const std::size_t count = line_of(out, "      15    !Number of refined parameters");
  EXPECT_GT(count, 0u);
  return with_field(out, static_cast<int>(count), 0, "14");
}

// The peaks a fit leaves: the points of a profile file of Prf 3 where the
// observed counts stand above the calculated ones by more than ten standard
// deviations, highest of their neighbours within three steps.
std::vector<double> peaks_left(const std::string& prf) {
  std::vector<std::array<double, 3>> points;  // 2theta, observed, calculated
  bool in_points = false;
  for (const std::string& l : Lines_Of(prf)) {
    if (l.rfind(" 2Theta\tYobs\tYcal", 0) == 0) {
      in_points = true;
      continue;
    }
    if (!in_points) continue;
    std::vector<std::string> f;
    std::istringstream w(l);
    for (std::string x; std::getline(w, x, '\t');) f.push_back(x);
    if (f.size() != 5) break;
    points.push_back({std::stod(f[0]), std::stod(f[1]), std::stod(f[2])});
  }
  std::vector<double> r, peaks;
  for (const auto& p : points) r.push_back((p[1] - p[2]) / std::sqrt(std::max(p[1], 1.0)));
  for (std::size_t i = 3; i + 3 < r.size(); ++i)
    if (r[i] > 10.0 && r[i] == *std::max_element(r.begin() + static_cast<long>(i) - 3, r.begin() + static_cast<long>(i) + 4))
      peaks.push_back(points[i][0]);
  return peaks;
}

// Section 23, choosing k: the nuclear phase of the helix example refined
// alone leaves the magnetic peaks; their positions in a satellite file, with
// the refined cell, the lattice and the wavelength, make trovik find the
// propagation vector the pattern was made with, k = (0, 0, 0.18).
TEST(UserGuide, PropagationVectorFromThePeaksTheNuclearPhaseLeaves) {
  Scratch_Folder dir;
  fs::copy_file(helix_folder() / "helix.dat", dir.path / "helix.dat");
  dir.write("helix.pcr", nuclear_phase_alone(Read_Text(helix_folder() / "helix.pcr")));
  const Console_Outcome o = run_console(dir, {"helix"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::vector<double> peaks = peaks_left(dir.read("helix.prf"));
  ASSERT_GE(peaks.size(), 5u) << dir.read("helix.prf").substr(0, 2000);
  const std::array<double, 3> abc = written_cell(dir.read("helix.pcr"));
  char line[400];
  std::snprintf(line, sizeof line,
                "TITLE MnAu2: the peaks the nuclear phase leaves\nCELL %.4f %.4f %.4f 90 90 90\nSPGR I 4/m m m\n"
                "CWTOL 2.52 0.1\nK_RANGE 0 0.5 0 0.5 0 0.5\nK_DIV 50 50 50\n2THETA_LIST %zu\n",
                abc[0], abc[1], abc[2], peaks.size());
  std::string sat = line;
  for (double x : peaks) {
    std::snprintf(line, sizeof line, "  %.2f\n", x);
    sat += line;
  }
  Expect_Guide_Block("pv-satellites", Fenced(sat));
  dir.write("helix.sat", sat);
  std::istringstream enter("\n");
  std::ostringstream screen;
  ASSERT_EQ(tools::trovik::Trovik_Main({(dir.path / "helix.sat").string()}, enter, screen), 0) << screen.str();
  const std::vector<std::string> kup = Lines_Of(dir.read("helix.kup"));
  std::string best;
  bool on = false;
  for (const std::string& l : kup) {
    if (l.find("=> List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:") != std::string::npos) on = true;
    if (on && !trimmed(l).empty()) best += l + "\n";
    if (l.find("k  = (") != std::string::npos) break;
  }
  Expect_Guide_Block("pv-best", Fenced(without_trailing_blanks(best)));
  const std::size_t k = best.find("k  = (");
  ASSERT_NE(k, std::string::npos) << dir.read("helix.kup");
  std::istringstream v(best.substr(k + 6));
  double kx = -1, ky = -1, kz = -1;
  v >> kx >> ky >> kz;
  EXPECT_NEAR(kx, 0.0, 1e-4);
  EXPECT_NEAR(ky, 0.0, 1e-4);
  EXPECT_NEAR(kz, 0.18, 0.005);
}

// The nuclear phase of the helix example described in a cell twice as long
// along c, in P 1: each atom of the I-centred cell at z/2 and (z + 1)/2, the
// z of Au tied with multiplier +-1/2 to the z of the parent's description;
// the scale 1/4 of the parent's and tied with multiplier 1/4; c tied with
// multiplier 1/4 (the cell is refined through its reciprocal metric, and
// 1/c^2 of the supercell is a quarter of the parent's).
const char* const kSupercellAtoms =
    "Mn1    Mn     0.00000  0.00000  0.00000  0.75000   1.00000   0   0   0    0\n"
    "                   0.00     0.00     0.00   131.00      0.00\n"
    "Mn2    Mn     0.00000  0.00000  0.50000  0.75000   1.00000   0   0   0    0\n"
    "                   0.00     0.00     0.00   131.00      0.00\n"
    "Mn3    Mn     0.50000  0.50000  0.25000  0.75000   1.00000   0   0   0    0\n"
    "                   0.00     0.00     0.00   131.00      0.00\n"
    "Mn4    Mn     0.50000  0.50000  0.75000  0.75000   1.00000   0   0   0    0\n"
    "                   0.00     0.00     0.00   131.00      0.00\n"
    "Au1    Au     0.00000  0.00000  0.16975  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00   120.50   141.00      0.00\n"
    "Au2    Au     0.00000  0.00000  0.66975  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00   120.50   141.00      0.00\n"
    "Au3    Au     0.00000  0.00000  0.83025  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00  -120.50   141.00      0.00\n"
    "Au4    Au     0.00000  0.00000  0.33025  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00  -120.50   141.00      0.00\n"
    "Au5    Au     0.50000  0.50000  0.41975  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00   120.50   141.00      0.00\n"
    "Au6    Au     0.50000  0.50000  0.91975  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00   120.50   141.00      0.00\n"
    "Au7    Au     0.50000  0.50000  0.08025  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00  -120.50   141.00      0.00\n"
    "Au8    Au     0.50000  0.50000  0.58025  0.90000   1.00000   0   0   0    0\n"
    "                   0.00     0.00  -120.50   141.00      0.00\n";
const char* const kSupercellScale =
    "   6.205000000   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
    "       50.25      0.000     0.000     0.000     0.000     0.000\n";
const char* const kSupercellCell =
    "   3.372696   3.372696  17.534016  90.000000  90.000000  90.000000\n"
    "  101.00000  101.00000  110.25000    0.00000    0.00000    0.00000\n";

std::string helix_with_nuclear_supercell() {
  std::string t = Read_Text(helix_folder() / "helix.pcr");
  // The first occurrence of each text is the nuclear phase's.
  auto replace = [&t](const std::string& from, const std::string& to) {
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
  };
  replace("   2   0   0   0   0   0   0           0.0000   0   0\n",
          "  12   0   0   0   0   0   0           0.0000   0   0\n");
  replace("I 4/m m m                <--Space group symbol", "P 1                      <--Space group symbol");
  const std::size_t a = t.find("Mn     Mn "), b = t.find("!-------> Profile");
  t.replace(a, b - a, kSupercellAtoms);
  replace("  24.820000000   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
          "       51.00      0.000     0.000     0.000     0.000     0.000\n",
          kSupercellScale);
  replace("   3.372696   3.372696   8.767008  90.000000  90.000000  90.000000\n"
          "  101.00000  101.00000  111.00000    0.00000    0.00000    0.00000\n",
          kSupercellCell);
  return t;
}

// The scale and c of the first phase of a control file, as written.
std::array<double, 2> first_scale_and_c(const std::string& pcr) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  const std::size_t scale = line_of(pcr, "!  Scale ");
  EXPECT_GT(scale, 0u);
  return {std::stod(ls.at(scale)), written_cell(pcr)[2]};
}

// Section 23, the scale of a supercell: the helix example with its nuclear
// phase in its own cell and in a supercell of twice the volume, scale and
// cell tied to the parent's by the guide's rule; refined, both fit the
// pattern alike, with the supercell's scale a quarter and its c twice the
// parent's.
TEST(UserGuide, APhaseInASupercellTakesAQuarterOfTheScale) {
  auto refined = [](const std::string& pcr, std::string& written) {
    Scratch_Folder dir;
    fs::copy_file(helix_folder() / "helix.dat", dir.path / "helix.dat");
    dir.write("helix.pcr", pcr);
    const Console_Outcome o = run_console(dir, {"helix"});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
    written = dir.read("helix.pcr");
    return summary_chi2(dir.read("helix.sum"), 1);
  };
  std::string parent, supercell;
  const double chi2_parent = refined(Read_Text(helix_folder() / "helix.pcr"), parent);
  const double chi2_supercell = refined(helix_with_nuclear_supercell(), supercell);
  Expect_Guide_Block("pv-supercell", Fenced(std::string("!  Scale ...\n") + kSupercellScale + "!     a ...\n" +
                                            kSupercellCell));
  EXPECT_NEAR(chi2_supercell, chi2_parent, 1e-3 * chi2_parent);
  const std::array<double, 2> p = first_scale_and_c(parent), s = first_scale_and_c(supercell);
  EXPECT_NEAR(s[0] * 4.0, p[0], 1e-3 * p[0]);
  EXPECT_NEAR(s[1], 2.0 * p[1], 1e-5);
  char sentence[240];
  std::snprintf(sentence, sizeof sentence,
                "Refined, both descriptions fit the pattern alike (χ² %.3f in the parent cell, %.3f in the supercell), "
                "and the supercell's scale comes to %.4f, a quarter of the parent's %.3f.",
                chi2_parent, chi2_supercell, s[0], p[0]);
  Expect_Guide_Block("pv-supercell-result", sentence);
}

// Section 23: the lines of the helix example's magnetic phase, and the range
// that dalmeno's template sets (section 14's MnF2 CIF): background points up
// to 130 degrees and 130-180 degrees excluded.
TEST(UserGuide, APhaseWithAPropagationVector) {
  const std::string pcr = Read_Text(helix_folder() / "helix.pcr");
  Expect_Guide_Block("pv-phase", numbered(pcr, line_of(pcr, "!  Data for PHASE number:   2") - 1));
  Scratch_Folder dir;
  fs::copy_file(console_testdata() / "mnf2.mcif", dir.path / "mnf2.mcif");
  std::ostringstream said;
  ASSERT_EQ(tools::dalmeno::Run_Dalmeno(std::vector<std::string>{"mnf2.mcif"}, said, dir.path), 0) << said.str();
  const std::string t = dir.read("mnf2.pcr");
  const std::vector<std::string> ls = Lines_Of(t);
  const std::size_t from = line_of(t, "!NCY"), to = line_of(t, "! Excluded regions");
  ASSERT_GT(from, 0u);
  ASSERT_GT(to, from);
  std::string range;
  for (std::size_t n = from; n <= to + 2 && n <= ls.size(); ++n) range += ls[n - 1] + "\n";
  Expect_Guide_Block("pv-dalmeno-range", Fenced(without_trailing_blanks(range)));
}

// Section 23: the input of somneth for the helix example's Mn (2a of
// I 4/m m m, k = (0, 0, 0.18), testdata/mnau2.smb) and the block it writes
// for the control file: among the irreps one with the helix in the ab
// plane, the model of the example.
TEST(UserGuide, TheMomentsTheSymmetryAllowsBySomneth) {
  const std::string input = Read_Text(console_testdata() / "mnau2.smb");
  Expect_Guide_Block("smb-input", Fenced(input));
  std::ostringstream report, block, console;
  ASSERT_EQ(tools::somneth::Run_Analysis(Lines_Of(input), report, block, console, "mnau2.bsr", "mnau2.smb"), 0)
      << console.str();
  EXPECT_NE(block.str().find("BASR   1  0  0  -1  0  0\nBASI   0 -1  0   0 -1  0\n"), std::string::npos) << block.str();
  Expect_Guide_Block("smb-qv", Fenced(without_trailing_blanks(block.str())));
}

// ---- a resolution file from a standard --------------------------------------

// The values of the line under the first line of `pcr` that begins with
// `head`.
std::vector<double> values_under(const std::string& pcr, const std::string& head) {
  const std::vector<std::string> ls = Lines_Of(pcr);
  std::vector<double> v;
  for (std::size_t i = 0; i + 1 < ls.size(); ++i)
    if (ls[i].rfind(head, 0) == 0) {
      std::istringstream w(ls[i + 1]);
      for (double x; w >> x;) v.push_back(x);
      break;
    }
  return v;
}

// The resolution file of the instrument as the standard's refinement gives
// it: the wavelengths of the control file, the widths U V W X Y refined.
std::string resolution_file_of(const std::string& refined, const std::string& wave) {
  const std::vector<double> uvw = values_under(refined, "!       U ");
  EXPECT_GE(uvw.size(), 5u);
  std::string text = "PbSO4 as its own standard, Cu K-alpha1/K-alpha2, Bragg-Brentano ireso    1\n"
                     "!         Lambda_1    Lambda_2    Ratio\nWAVE " + wave + "\n"
                     "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n";
  char line[128];
  std::snprintf(line, sizeof line, "%12.6f%12.6f%12.6f%12.6f%12.6f%12.6f\n", uvw.at(0), uvw.at(1), uvw.at(2), uvw.at(3),
                uvw.at(4), 0.0);
  return text + line;
}

// The bundled control file made the next sample's with the instrument's
// resolution file: Res 1, the file named, the phase's widths started at 0
// (they now hold the sample's part only).
const std::vector<Template_Edit>& resolution_file_edits() {
  static const std::vector<Template_Edit> edits = {
      {"the instrument's widths and wavelengths from a resolution file (Res 1)",
       "   0   7   0   0   0   0   0   0   0   0   0   0   0   0\n",
       "   0   7   0   0   0   0   0   0   1   0   0   0   0   0\n"},
      {"its name, after the data file's", "pbso4.dat\n",
       "pbso4.dat\n!  Resolution file for Pattern#   1\npbso4.irf\n"},
      {"the phase's widths hold the sample's broadening only: they start at 0",
       "   0.014300  -0.012000   0.012000   0.021000   0.026000   0.000000   0.000000    0\n",
       "   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000   0.000000    0\n"},
  };
  return edits;
}

// Section 22: the bundled pattern refined as a standard, its widths written
// into a resolution file with the control file's wavelengths, and refined
// again as the next sample with Res 1 from widths of 0: the same fit.  A
// file whose wavelengths were cut to four decimals is said on the screen.
TEST(UserGuide, ResolutionFileFromAStandard) {
  Scratch_Folder standard;
  fs::copy_file(bundled_control_file(), standard.path / "pbso4.pcr");
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", standard.path / "pbso4.dat");
  const Console_Outcome first = run_console(standard, {"pbso4"});
  ASSERT_EQ(first.status, 0) << first.screen;
  const double chi2_standard = summary_chi2(standard.read("pbso4.sum"), 1);
  const std::string irf = resolution_file_of(standard.read("pbso4.pcr"), "     1.54056     1.54439      0.5000");
  Expect_Guide_Block("res-irf", Fenced(irf));
  std::string pcr = Read_Text(bundled_control_file());
  Expect_Guide_Block("res-edits", Fenced(Apply_Template_Edits(pcr, resolution_file_edits())));
  Scratch_Folder sample;
  sample.write("pbso4.pcr", pcr);
  sample.write("pbso4.irf", irf);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", sample.path / "pbso4.dat");
  const Console_Outcome next = run_console(sample, {"pbso4"});
  ASSERT_EQ(next.status, 0) << next.screen;
  EXPECT_EQ(next.screen.find(" => Pattern 1: "), std::string::npos) << next.screen;
  EXPECT_NEAR(summary_chi2(sample.read("pbso4.sum"), 1), chi2_standard, 0.01 * chi2_standard);
  const std::vector<double> widths = values_under(sample.read("pbso4.pcr"), "!       U ");
  ASSERT_GE(widths.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(widths[k], 0.0, 2e-3) << k;
  // The wavelengths cut to four decimals: the run says what the file put in
  // place of the control file's.
  Scratch_Folder cut;
  cut.write("pbso4.pcr", pcr);
  cut.write("pbso4.irf", resolution_file_of(standard.read("pbso4.pcr"), "      1.5406      1.5444      0.5000"));
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", cut.path / "pbso4.dat");
  const Console_Outcome four = run_console(cut, {"pbso4"});
  ASSERT_EQ(four.status, 0) << four.screen;
  std::string said;
  for (const std::string& l : Lines_Of(four.screen))
    if (l.rfind(" => Pattern 1: ", 0) == 0) said += l + "\n";
  Expect_Guide_Block("res-said", Fenced(said));
}

// Section 18: the intensities of the profile matching from a background
// started at 400, where the pattern's is near 135: in the first cycles the
// counts under many reflections stand below it and their intensities fall
// to their floor; they grow again as the background comes down, the run
// ends as close to the pattern as from the example's background, and it
// says how many reflections end at the floor.
TEST(UserGuide, ProfileMatchingIntensitiesFromABackgroundStartedHigh) {
  std::string pcr = Read_Text(bundled_control_file());
  Apply_Template_Edits(pcr, profile_matching_edits());
  const std::vector<Template_Edit> high = {
      {"the background started at 400: in the first cycles it stands above the counts under many peaks",
       "     135.000       0.000       0.000       0.000       0.000       0.000\n",
       "     400.000       0.000       0.000       0.000       0.000       0.000\n"}};
  const std::string edits = Apply_Template_Edits(pcr, high);
  Scratch_Folder dir;
  dir.write("pbso4pm.pcr", pcr);
  fs::copy_file(source_root() / "examples" / "pbso4" / "pbso4.dat", dir.path / "pbso4.dat");
  const Console_Outcome o = run_console(dir, {"pbso4pm"});
  ASSERT_EQ(o.status, 0) << o.screen;
  const std::vector<double> chi2 = global_chi2s(o.screen);
  ASSERT_FALSE(chi2.empty());
  EXPECT_LT(chi2.back(), 1.2);
  std::string last, floor;
  for (const std::string& l : Lines_Of(o.screen)) {
    if (l.find("Global user-weigthed Chi2 (Bragg contrib.):") != std::string::npos) last = l;
    if (l.find("end at the intensity floor") != std::string::npos) floor = l;
  }
  ASSERT_FALSE(floor.empty()) << o.screen;
  Expect_Guide_Block("pm-floor", Fenced(edits + last + "\n" + floor));
}

}  // namespace
}  // namespace engine::console
