// The run as a whole: the control file and its keywords, the console
// questions, the files of a run that stops, the real reflections of a
// public file, and the .int file read back by the engine's reader.
#include "tools/nubrex/control_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

#include "orbelin/crystal/cell.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/math/tolerance.h"
#include "orbelin/reflections/reflection_records.h"
#include "orbelin/text/child_process_test.h"
#include "orbelin/text/edit_descriptors.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/nubrex/fixtures_test.h"

#ifdef QUORVANE_WITH_ENGINE_READER
#include "engine/control/model.h"
#include "engine/data/intensity_lists.h"
#include "engine/run/allocation.h"
#include "engine/run/run_context.h"
#include "engine/run/work_arrays.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/text/program_version.h"
#endif

namespace tools::nubrex {
namespace {

namespace fs = std::filesystem;
using testing::control_text;
using testing::Program_Run;
using testing::read_file;
using testing::Scratch_Folder;
using testing::write_file;

const char* cubic_hkl =
    "   1   0   0  100.00    5.00\n   0   1   0  110.00    5.00\n   0   0  -1   90.00    4.00\n"
    "   1   1   0   50.00    2.00\n   0   1   1   52.00    2.00\n   1   1   1   20.00    1.00\n"
    "   0   0   0    0.00    0.00\n";
const char* cubic_keys = "CELL 5.0 5.0 5.0 90 90 90\nSPGR P m -3 m\nWAVE 0.71\nHKL_T 0\n";

TEST(ControlFile, KeywordLines) {
  Scratch_Folder dir;
  write_file("obs.hkl", cubic_hkl);
  write_file("k.red", control_text("   obs.hkl", "  k",
                                   "! a comment\n  cell 5.0 5.0 5.0 90 90 90\nCELLS 1 1 1 90 90 90\n"
                                   "SPGR      P m -3 m            extra words\nWAVE 0.71\n"
                                   "TRANSF 0 1 0 1 0 0 0 0 -1\nHKL_T 0\nSCALE 2\nNFRDL\nWARN 0.5\n"
                                   "STATISTICS\nPOWDER\nDOMAIN\n"));
  Program_Run p;
  ASSERT_EQ(p.run("k"), 0) << p.console();
  const Reduction_Run& run = p.r.run;
  EXPECT_EQ(run.input_file, "obs.hkl");
  EXPECT_EQ(run.output_code, "k");
  EXPECT_TRUE(run.cell_given);
  EXPECT_FLOAT_EQ(run.cell.Lengths[0], 5.0f);  // CELLS was ignored
  EXPECT_EQ(run.spg_symbol, "P m -3 m");
  EXPECT_EQ(run.trans, (Mat3F{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}));
  EXPECT_TRUE(run.trans_given);
  EXPECT_EQ(run.answer, 'y');
  EXPECT_FALSE(run.friedel);
  EXPECT_FLOAT_EQ(run.warn_level, 0.5f);
  EXPECT_TRUE(run.stat_errors && run.powder_output && run.domain_average);
  // The default tolerance, the scale applied after the reading.
  EXPECT_NE(p.console().find(" => Default value of Epsilon for integer/real comparisons :   0.0100"),
            std::string::npos);
  EXPECT_FLOAT_EQ(p.r.table.rows[0].intensity, 200.0f);
  const std::string lst = read_file("k.out");
  EXPECT_NE(lst.find(" => A scale factor   2.0000 has been applied to intensities and sigmas "),
            std::string::npos);
  EXPECT_NE(lst.find("         (Hnew)     (   0.00   1.00   0.00 )   (Hold)"), std::string::npos);
  EXPECT_NE(lst.find(" Control file: k.red"), std::string::npos);
}

// The control file and the reflection file in each form users write them
// (tabs between and after fields, a line that starts with a tab, a
// byte-order mark, Windows line ends) give the intensities and the listing
// of the files themselves; the reflections, records of fixed columns, take
// no tab before a field: the run stops at the first, naming its line.
// A run of k.red on the files given, written first: its .int and its
// listing but for the lines of the date and the time, or its console when
// the run is to stop.
std::string run_results(const std::map<std::string, std::string>& files, bool refused = false) {
  for (const auto& [name, content] : files) write_file(name, content);
  Program_Run p;
  EXPECT_EQ(p.run("k"), refused ? 1 : 0) << p.console();
  if (refused) return p.console();
  std::string out = read_file("k.int");
  std::istringstream listing(read_file("k.out"));
  for (std::string line; std::getline(listing, line);)
    if (line.find("Date") == std::string::npos && line.find("CPU") == std::string::npos) out += line + "\n";
  return out;
}

TEST(ControlFile, TheFilesOfARunInEachFormUsersWriteThemGiveItsResults) {
  Scratch_Folder dir;
  const std::string control =
      control_text("   obs.hkl", "  k", "! a comment\n  cell 5.0 5.0 5.0 90 90 90\nSPGR      P m -3 m\n"
                                        "WAVE 0.71\nTRANSF 0 1 0 1 0 0 0 0 -1\nHKL_T 0\nSCALE 2\nWARN 0.5\n");
  const std::map<std::string, std::string> given{{"k.red", control}, {"obs.hkl", cubic_hkl}};
  const auto results = [&](const std::string& file, const std::string& text, bool refused = false) {
    std::map<std::string, std::string> files = given;
    files[file] = text;
    return run_results(files, refused);
  };
  for (const auto& [name, text] : given) {
    const std::string reference = results(name, text);
    ASSERT_NE(reference.find("   1   0   0"), std::string::npos) << reference;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(name + ", " + v.name);
      if (name == "obs.hkl" && v.tabs_among_fields) {
        EXPECT_NE(results(name, v.text, true).find(" => Error reading the reflection of line 1 of obs.hkl: a tab at column"),
                  std::string::npos);
        continue;
      }
      EXPECT_EQ(results(name, v.text), reference);
    }
  }
}

// The reflection file of every layout in each form users write it: a tab
// after the last field, a byte-order mark, Windows line ends, and the
// comment lines of the Laue layout, in its header and among its
// reflections, give the run of the file as it is.  A tab before a field of
// a record of fixed columns stops the run naming the file, the record's
// line and the tab's column; a tab in the lines before the records (the
// title, format and wavelength lines) and in the free layout is a blank.
TEST(ControlFile, EveryLayoutInEachFormUsersWriteItGivesTheRunOfTheFileOrStopsAtATabAmongItsColumns) {
  struct Layout {
    const char* fixture;
    int kind;
    int first_record;  // the line of the first reflection
    const char* keys;
  };
  const Layout layouts[] = {{"kind0.hkl", 0, 1, ""},        {"kind1.txt", 1, 1, ""},
                            {"kind2.fsq", 2, 1, ""},        {"kind3.int", 3, 4, ""},
                            {"kind4.dat", 4, 1, ""},        {"kind5_narrow.dat", 5, 1, ""},
                            {"kind5_wide.dat", 5, 1, ""},   {"kind6.dat", 6, 1, ""},
                            {"kind7.hkl", 7, 4, ""},        {"kind7_kvec.hkl", 7, 8, "KVEC 0 0 0.5\n"},
                            {"kind8.bpb", 8, 1, ""},        {"kind9.dat", 9, 1, ""}};
  Scratch_Folder dir;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.fixture);
    const std::string control =
        control_text("obs.dat", "k", "CELL 5 6 7 90 90 90\nSPGR P 1\nWAVE 1.0\nHKL_T " + std::to_string(l.kind) +
                                         "\n" + l.keys);
    const std::string text = read_file(testing::testdata("kinds/" + std::string(l.fixture)));
    const std::string reference = run_results({{"k.red", control}, {"obs.dat", text}});
    ASSERT_NE(reference.find(" => Number of reflections read:"), std::string::npos) << reference;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(v.name);
      const bool refused = l.kind != 1 && v.tabs_among_fields && v.text != text;
      const std::string got = run_results({{"k.red", control}, {"obs.dat", v.text}}, refused);
      if (refused)
        EXPECT_NE(got.find(" => Error reading the reflection of line " + std::to_string(l.first_record) +
                           " of obs.dat: a tab at column"),
                  std::string::npos)
            << got;
      else
        EXPECT_EQ(got, reference);
    }
  }
}

// A file of fixed columns whose blanks an editor turned into tabs at its
// tab stops: a tab taken for one column ended the list at the weak
// reflection's line, whose fields it shifted, and the run went on with the
// three reflections before it (those a tab shifted as a whole by luck).
// The run stops at the first tab among the columns, naming its line and
// column.
TEST(ControlFile, ATabAmongTheFixedColumnsOfAReflectionStopsTheRun) {
  Scratch_Folder dir;
  std::string hkl = cubic_hkl;
  hkl.insert(hkl.find("   1   1   0"), "   0   0   2    1.84    0.44\n");
  write_file("k.red", control_text("obs.hkl", "k", cubic_keys));
  write_file("obs.hkl", hkl);
  Program_Run plain;
  ASSERT_EQ(plain.run("k"), 0) << plain.console();
  EXPECT_NE(plain.console().find("Total number of reflections read:      7"), std::string::npos) << plain.console();
  write_file("obs.hkl", orbelin::text::testing::Tabs_At_Stops(hkl));
  Program_Run tabbed;
  EXPECT_EQ(tabbed.run("k"), 1) << tabbed.console();
  EXPECT_NE(tabbed.console().find(" => Error reading the reflection of line 1 of obs.hkl: a tab at column 21, among the fixed "
                                  "columns of the record: a tab has no known width there; write blanks in its place"),
            std::string::npos)
      << tabbed.console();
}

// A .int of the user's whose title line begins with the run's title is
// kept as NAME.bak; the .int of an earlier run (its whole title and the
// line the program writes under it) is replaced with no copy, in the plain
// and the powder variants.
TEST(ControlFile, AUsersIntWithTheRunsTitleIsKept) {
  const std::string users = "TITLE test reduction, my own intensities\n(3i4,2F14.4,i5,4f8.2)\n   1   0   0  1.0  0.1\n";
  for (const char* extra : {"", "POWDER\n"}) {
    SCOPED_TRACE(extra);
    Scratch_Folder dir;
    write_file("obs.hkl", cubic_hkl);
    write_file("k.red", control_text("obs.hkl", "k", std::string(cubic_keys) + extra));
    write_file("k.int", users);
    Program_Run p;
    ASSERT_EQ(p.run("k"), 0) << p.console();
    EXPECT_EQ(read_file("k.int.bak"), users);
    EXPECT_NE(p.console().find("k.int is replaced: the old file is kept as k.int.bak"), std::string::npos)
        << p.console();
    fs::remove("k.int.bak");
    Program_Run again;
    ASSERT_EQ(again.run("k"), 0) << again.console();
    EXPECT_FALSE(fs::exists("k.int.bak"));
  }
}

TEST(ControlFile, DefaultsAfterTheThirdLineAndMissingFiles) {
  Scratch_Folder dir;
  write_file("obs.txt", "1 0 0 10 1\n0 1 0 11 1\n0 0 1 12 1\n");
  write_file("d.red", control_text("obs.txt", "d", ""));
  Program_Run p;
  // Kind 1 without cell stops before any reflection is read.
  EXPECT_EQ(p.run("d"), 1);
  EXPECT_EQ(p.r.run.data_kind, 1);
  EXPECT_NE(p.console().find(" => UNIT CELL not GIVEN! Modify your input file."), std::string::npos);
  // abc.red makes the program look for abc.red.red.
  write_file("abc.red", control_text("obs.txt", "abc", ""));
  Program_Run q;
  EXPECT_EQ(q.run("abc.red"), 1);
  EXPECT_NE(q.console().find(" => File: abc.red.red not found!"), std::string::npos);
  Program_Run missing_input;
  write_file("e.red", control_text("none.hkl", "e", cubic_keys));
  EXPECT_EQ(missing_input.run("e"), 1);
  EXPECT_NE(missing_input.console().find(" => File: none.hkl not found!"), std::string::npos);
}

// A run that stops leaves the earlier results as they were and no
// temporary file; an input that is an output of the run is refused.
TEST(ControlFile, ARunThatStopsLosesNothing) {
  Scratch_Folder dir;
  for (const char* ext : {".out", ".int", ".rej"}) write_file(std::string("r") + ext, "earlier result\n");
  write_file("two.hkl", "   1   0   0  100.00    5.00\n   0   1   0  110.00    5.00\n");
  write_file("r.red", control_text("two.hkl", "r", cubic_keys));
  Program_Run p;
  EXPECT_EQ(p.run("r"), 1);
  EXPECT_NE(p.console().find("TOO LOW"), std::string::npos);
  for (const char* ext : {".out", ".int", ".rej"})
    EXPECT_EQ(read_file(std::string("r") + ext), "earlier result\n") << ext;
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++files;
  EXPECT_EQ(files, 6u);  // no temporary file left
  // The earlier r.int holds no title of this job: it is kept as r.int.bak.
  EXPECT_EQ(read_file("r.int.bak"), "earlier result\n");
  write_file("r.int", cubic_hkl);
  write_file("s.red", control_text("r.int", "r", cubic_keys));
  Program_Run q;
  EXPECT_EQ(q.run("s"), 1);
  EXPECT_NE(q.console().find("is an output file of the run"), std::string::npos);
  EXPECT_EQ(read_file("r.int"), cubic_hkl);
  // A symbol that gives no group stops the run with a message.
  write_file("obs.hkl", cubic_hkl);
  write_file("g.red", control_text("obs.hkl", "g",
                                   "CELL 5 5 5 90 90 90\nSPGR Q 9 x\nWAVE 0.71\nHKL_T 0\n"));
  Program_Run g;
  EXPECT_EQ(g.run("g"), 1);
  EXPECT_NE(g.console().find("gives no space group"), std::string::npos) << g.console();
  EXPECT_EQ(g.console().find("Program finished O.K."), std::string::npos);
  EXPECT_FALSE(fs::exists("g.int"));
}

// A disk that fills while the output files are written (a file-size limit
// in a child process): the file and the system's reason on the console,
// status 1, and the three earlier results whole.
TEST(ControlFile, AFullDiskKeepsTheEarlierResults) {
  Scratch_Folder dir;
  for (const char* ext : {".out", ".int", ".rej"}) write_file(std::string("r") + ext, "earlier result\n");
  write_file("obs.hkl", cubic_hkl);
  write_file("r.red", control_text("obs.hkl", "r", cubic_keys));
  const auto o = orbelin::text::testing::Run_In_Child(
      [] {
        Program_Run p;
        const int status = p.run("r");
        return orbelin::text::testing::Child_Outcome{status, p.console()};
      },
      1024);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" cannot be written: File too large"), std::string::npos) << o.console;
  for (const char* ext : {".out", ".int", ".rej"})
    EXPECT_EQ(read_file(std::string("r") + ext), "earlier result\n") << ext;
}

TEST(ControlFile, InteractiveRunAndTheEndOfInput) {
  Scratch_Folder dir;
  write_file("obs.dat", read_file(testing::testdata("kinds/kind4.dat")));
  Program_Run p("obs.dat\ni\nn\nN\n4\nP 2 2 2\nn\n\n");
  ASSERT_EQ(p.run_interactive(), 0) << p.console();
  EXPECT_EQ(p.r.run.data_kind, 4);
  EXPECT_FALSE(p.r.run.friedel);  // the answer "n" to the Friedel question
  EXPECT_NE(read_file("i.out").find(" Control file: interactive"), std::string::npos);
  EXPECT_NE(p.console().find("       XJQ - QXV, " + orbelin::text::Release_Text()), std::string::npos);
  EXPECT_NE(p.console().find(" => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): "),
            std::string::npos);
  // The input ends during the questions: the run stops.
  Program_Run q("obs.dat\nj\n");
  EXPECT_EQ(q.run_interactive(), 1);
  EXPECT_NE(q.console().find(" => End of input"), std::string::npos);
}

// The observed F^2 of a public structure, converted here from its CIF loop
// to HKLF 4: every reflection is unique in P -1, as cctbx finds.
TEST(ControlFile, RealReflectionsOfAPublicFile) {
  const std::string cif = orbelin::math::testing::Shared_Ref_File("cif/2242624.hkl");
  if (cif.empty()) GTEST_SKIP() << "shared/ref/cif/2242624.hkl is not there";
  const auto peer = testing::load_peer_case(testing::testdata("merge/real_2242624.expected"));
  Scratch_Folder dir;
  std::ostringstream hklf;
  std::map<std::string, double> measured;
  for (const std::string& line : testing::lines_of(read_file(cif))) {
    std::istringstream in(line);
    int h, k, l;
    double calc, meas, sig;
    std::string flag;
    if (!(in >> h >> k >> l >> calc >> meas >> sig >> flag) || flag != "o") continue;
    hklf << orbelin::text::Write_I(h, 4) << orbelin::text::Write_I(k, 4)
         << orbelin::text::Write_I(l, 4) << orbelin::text::Write_F(meas, 8, 2)
         << orbelin::text::Write_F(sig, 8, 2) << '\n';
  }
  hklf << "   0   0   0    0.00    0.00\n";
  write_file("real.hkl", hklf.str());
  write_file("real.red", control_text("real.hkl", "real",
                                      "CELL " + peer.items.at("cell") + "\nSPGR P -1\nWAVE " +
                                          peer.items.at("wavelength") + "\nHKL_T 0\n"));
  Program_Run p;
  ASSERT_EQ(p.run("real"), 0) << p.console();
  EXPECT_EQ(p.r.table.n_refl(), std::stoi(peer.items.at("observations")));
  EXPECT_EQ(static_cast<int>(p.r.result.groups.size()), std::stoi(peer.items.at("groups")));
  EXPECT_EQ(p.r.result.r_internal, 0.0f);
  for (const Equivalence_Group& g : p.r.result.groups)
    EXPECT_EQ(g.mean, p.r.table.rows[static_cast<std::size_t>(g.ini)].intensity);
}

#ifdef QUORVANE_WITH_ENGINE_READER
// The .int file of a reduction read by the engine: every group a row with
// its indices, mean and sigma.
TEST(ControlFile, TheEngineReadsTheIntensityFile) {
  const auto peer = testing::load_peer_case(testing::testdata("merge/monoclinic.expected"));
  Scratch_Folder dir;
  write_file("obs.hkl", read_file(testing::testdata("merge/monoclinic.hkl")));
  write_file("m.red", control_text("obs.hkl", "m",
                                   "CELL " + peer.items.at("cell") + "\nSPGR P 1 21/c 1\nWAVE " +
                                       peer.items.at("wavelength") + "\nHKL_T 0\n"));
  Program_Run p;
  ASSERT_EQ(p.run("m"), 0) << p.console();
  const auto& groups = p.r.result.groups;

  engine::run::Run_Context rc;
  std::ostringstream console;
  rc.Console_Out = &console;
  rc.Stop = [](int status) { throw engine::run::Program_Stop{status}; };
  rc.Work_Folder = dir.path() + "/";
  rc.Code = "job";
  rc.Data_File[0] = "m";
  engine::model::PCR_Model& m = rc.Model;
  m.NPATT = 1;
  engine::control::Reset_PCR_Model(rc);
  m.Nph = 1;
  engine::model::Size_Phase_Tables(m, 1);
  rc.Dims.MaxPOINT = 3000;
  rc.Dims.MaxREFLX = 3000;
  rc.Dims.MaxPARAM = 40;
  rc.Dims.MaxOVERL = 40;
  engine::run::Allocate_Refinement_Arrays(rc);
  engine::model::Phase_Record& ph = m.phase(1);
  const Vec3F len = p.r.run.cell.Lengths, ang = p.r.run.cell.Angles;
  orbelin::crystal::Build_Crystal_Cell(len, ang, ph.Cell);
  ph.Symbol = "P 1 21/c 1";
  orbelin::symmetry::Set_SpaceGroup(ph.Symbol, ph.Spg);
  m.phase_pattern(1, 1).Rmub = 0.0f;
  rc.Channels[engine::run::Listing_Channel] = std::make_shared<std::fstream>(dir.path() + "/engine.lst", std::ios::out);
  ASSERT_NO_THROW(engine::data::Read_Intensity_File(rc, 1, 1)) << console.str();
  ASSERT_EQ(m.phase_pattern(1, 1).Nrefl_Int, static_cast<int>(groups.size()));
  auto& A = rc.Arrays;
  for (std::size_t c = 1; c <= groups.size(); ++c) {
    const std::size_t row = static_cast<std::size_t>(rc.Dims.MaxREFLX) - c + 1;
    const Equivalence_Group& g = groups[c - 1];
    const engine::run::Reflection_Code code = engine::run::Reflection_Code::Decode(A.IREFS(row, 1));
    const Vec3I h{code.h, code.k, code.l};
    EXPECT_TRUE(orbelin::reflections::Hkl_Equiv(
        h, {orbelin::math::Nint(p.r.table.rows[static_cast<std::size_t>(g.ini)].hkl[0]),
            orbelin::math::Nint(p.r.table.rows[static_cast<std::size_t>(g.ini)].hkl[1]),
            orbelin::math::Nint(p.r.table.rows[static_cast<std::size_t>(g.ini)].hkl[2])},
        p.r.spg, true));
    EXPECT_NEAR(A.FOBS(row, 1), g.mean, 1e-4 * g.mean);
    EXPECT_NEAR(A.SIGM(row, 1), g.sigma, 1e-4 * g.sigma + 1e-4);
    EXPECT_NE(A.ICOD(row, 1), 0);  // no absent reflection reaches the file
  }
}
#endif

}  // namespace
}  // namespace tools::nubrex
