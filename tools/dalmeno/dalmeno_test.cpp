#include "tools/dalmeno/dalmeno.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/text/child_process_test.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/dalmeno/fixtures_test.h"

#ifdef QUORVANE_WITH_ENGINE_READER
#include "engine/control/read_pcr.h"
#include "engine/run/run_context.h"
#include "orbelin/text/free_format.h"
#endif

namespace tools::dalmeno {
namespace {

namespace fs = std::filesystem;
using testing::Read_Whole;
using testing::Write_Whole;

struct Run_Result {
  int status = 0;
  std::string out;
};

Run_Result Dalmeno(const std::vector<std::string>& args, const fs::path& work) {
  std::ostringstream out;
  Run_Result r;
  r.status = Run_Dalmeno(args, out, work);
  r.out = out.str();
  return r;
}

// What the screen says once a template is written: its fixed excluded
// regions and background points.
const std::string Range_Note =
    " => The template excludes 2theta 0 to 2 and 130 to 180 degrees and has its background points from 10 to 125 "
    "degrees, for every pattern:\n"
    "    a pattern measured beyond 130 degrees needs that excluded region moved and background points added up to its "
    "end\n";

// A working folder holding copies of the fixtures as abc.mcif and def.mcif.
struct Folder : testing::Scratch_Folder {
  Folder() {
    fs::copy_file(testing::Magnetic_Fixture("old_form.mcif"), path / "abc.mcif");
    fs::copy_file(testing::Magnetic_Fixture("centrings_2016.mcif"), path / "def.mcif");
  }
};

TEST(Dalmeno, OneFileByItsCodeOrItsName) {
  Folder f;
  const std::string golden = Read_Whole(testing::Testdata("old_form.pcr"));
  for (const std::string arg : {"abc", "abc.mcif"}) {
    fs::remove(f.path / "abc.pcr");
    const Run_Result r = Dalmeno({arg}, f.path);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, Range_Note);
    // The code names the structure in the file.
    std::string expected = golden;
    for (std::size_t at; (at = expected.find("old_form")) != std::string::npos;) expected.replace(at, 8, "abc");
    EXPECT_EQ(Read_Whole(f.path / "abc.pcr"), expected) << arg;
  }
  // A name with ".mcif" inside: the code is what comes before.
  fs::copy_file(f.path / "abc.mcif", f.path / "ghi.mcif.old");
  EXPECT_EQ(Dalmeno({"ghi.mcif.old"}, f.path).status, 0);
  EXPECT_TRUE(fs::exists(f.path / "ghi.pcr"));
  // The extension in capitals is a name of its own.
  const Run_Result upper = Dalmeno({"abc.MCIF"}, f.path);
  EXPECT_EQ(upper.status, 1);
  EXPECT_NE(upper.out.find(" => Input mCIF file: abc.MCIF.mcif\n"), std::string::npos);
}

TEST(Dalmeno, ListOfFilesStopsAtTheFirstFailure) {
  Folder f;
  Write_Whole(f.path / "jobs.buf", "abc\ndef.mcif\nmissing\nabc\n");
  const Run_Result r = Dalmeno({"jobs.buf", "--force"}, f.path);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::exists(f.path / "abc.pcr"));
  EXPECT_TRUE(fs::exists(f.path / "def.pcr"));
  EXPECT_FALSE(fs::exists(f.path / "missing.pcr"));
  EXPECT_EQ(r.out,
            " => Treating file: abc.mcif\n => Treating file: def.mcif\n => Treating file: missing.mcif\n"
            " => Input mCIF file: missing.mcif\nThe file " +
                (f.path / "missing.mcif").string() + " does not exist\n" + Range_Note);
  // A blank line names the file ".mcif".
  Write_Whole(f.path / "blank.buf", "abc\n\n");
  EXPECT_NE(Dalmeno({"blank.buf", "--force"}, f.path).out.find(" => Treating file: .mcif\n => Input mCIF file: .mcif\n"),
            std::string::npos);
  // An empty list treats nothing.
  Write_Whole(f.path / "empty.buf", "");
  const Run_Result empty = Dalmeno({"empty.buf"}, f.path);
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
  // At most 300 names are read.
  Write_Whole(f.path / "p1.mcif",
              "loop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n1 x,y,z,+1\n");
  std::string many;
  for (int i = 0; i < 305; ++i) many += "p1\n";
  Write_Whole(f.path / "many.buf", many);
  const Run_Result r305 = Dalmeno({"many.buf", "--force"}, f.path);
  EXPECT_EQ(r305.status, 0);
  std::size_t count = 0;
  for (std::size_t at = 0; (at = r305.out.find("Treating", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 300u);
}

TEST(Dalmeno, SafetyOfTheOutputs) {
  Folder f;
  const fs::path sub = f.path / "sub";
  fs::create_directories(sub / "inner");
  fs::copy_file(f.path / "abc.mcif", sub / "inner" / "xyz.mcif");
  struct Case {
    std::vector<std::string> args;
    fs::path work;
    int status;
    std::string message;  // a part of the console output
    fs::path written;     // empty: nothing new
  };
  const std::vector<Case> cases = {
      {{}, f.path, 1, " => The program should be invoked with the name of an mCIF file or a buffer file!", {}},
      {{"nothere.buf"}, f.path, 1, " => The list file nothere.buf cannot be opened", {}},
      // A control file that holds already what is written is replaced with
      // no copy; --force is still taken.
      {{"abc"}, f.path, 0, "", f.path / "abc.pcr"},
      {{"abc"}, f.path, 0, "", {}},
      {{"--force", "abc"}, f.path, 0, "", {}},
      // Inputs in other folders, outputs in the working folder.
      {{"inner/xyz.mcif"}, sub, 0, "", sub / "xyz.pcr"},
      {{"../" + f.path.filename().string() + "/def"}, f.path, 0, "", f.path / "def.pcr"},
      {{(sub / "inner" / "xyz").string()}, f.path, 0, "", f.path / "xyz.pcr"},
      // ".buf" elsewhere in a name does not make a list.
      {{"my.buffer.mcif"}, f.path, 1, " => Input mCIF file: my.buffer.mcif", {}},
  };
  for (const Case& c : cases) {
    const Run_Result r = Dalmeno(c.args, c.work);
    EXPECT_EQ(r.status, c.status) << (c.args.empty() ? "" : c.args[0]) << ": " << r.out;
    if (!c.message.empty()) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    if (!c.written.empty()) {
      EXPECT_TRUE(fs::exists(c.written)) << c.written;
    }
  }
  EXPECT_FALSE(fs::exists(f.path / "abc.pcr.bak"));
  EXPECT_TRUE(fs::exists(sub / "xyz.pcr"));
  EXPECT_FALSE(fs::exists(sub / "inner" / "xyz.pcr"));
  EXPECT_FALSE(fs::exists(f.path.parent_path() / "def.pcr"));
  // A control file replaced is kept whole, an older copy too (the new one
  // is numbered); a copy that cannot be made leaves the file as it was and
  // writes nothing.
  Write_Whole(f.path / "keep.pcr", "user's file\n");
  Write_Whole(f.path / "keep.pcr.bak", "older copy\n");
  fs::copy_file(f.path / "abc.mcif", f.path / "keep.mcif");
  EXPECT_NE(Dalmeno({"keep"}, f.path).out.find(" => keep.pcr is replaced: the old file is kept as keep.pcr.bak.2"),
            std::string::npos);
  EXPECT_EQ(Read_Whole(f.path / "keep.pcr.bak"), "older copy\n");
  EXPECT_EQ(Read_Whole(f.path / "keep.pcr.bak.2"), "user's file\n");
  EXPECT_NE(Read_Whole(f.path / "keep.pcr"), "user's file\n");
  Write_Whole(f.path / "stuck.pcr", "user's file\n");
  fs::create_directory(f.path / "stuck.pcr.bak");
  fs::copy_file(f.path / "abc.mcif", f.path / "stuck.mcif");
  const Run_Result stuck = Dalmeno({"stuck"}, f.path);
  EXPECT_EQ(stuck.status, 1);
  EXPECT_NE(stuck.out.find(" => stuck.pcr could not be kept as stuck.pcr.bak ("), std::string::npos) << stuck.out;
  EXPECT_EQ(Read_Whole(f.path / "stuck.pcr"), "user's file\n");

  // A missing input and an empty one are told apart.
  Write_Whole(f.path / "empty.mcif", "");
  EXPECT_NE(Dalmeno({"empty"}, f.path).out.find("The file " + (f.path / "empty.mcif").string() +
                                                " contains nothing\n"),
            std::string::npos);
  EXPECT_NE(Dalmeno({"gone"}, f.path).out.find("The file " + (f.path / "gone.mcif").string() +
                                               " does not exist\n"),
            std::string::npos);
}

// --force on a disk too small for the new control file (a file-size limit
// in a child process): the old file stays whole, the message gives the
// system's reason and the status is 1.
TEST(Dalmeno, AFullDiskKeepsTheOldControlFile) {
  Folder f;
  Write_Whole(f.path / "abc.pcr", "user's control file\n");
  const auto o = orbelin::text::testing::Run_In_Child(
      [&] {
        const Run_Result r = Dalmeno({"--force", "abc"}, f.path);
        return orbelin::text::testing::Child_Outcome{r.status, r.out};
      },
      4096);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.console, " => abc.pcr is replaced: the old file is kept as abc.pcr.bak\n"
                       " => The control file abc.pcr cannot be written: File too large\n");
  EXPECT_EQ(Read_Whole(f.path / "abc.pcr"), "user's control file\n");
  EXPECT_EQ(Read_Whole(f.path / "abc.pcr.bak"), "user's control file\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(f.path), fs::directory_iterator()), 4);
}

// dalmeno run twice over the user's control file: the user's file stays in
// its copy, and a control file refined or edited since dalmeno wrote it is
// kept too, beside the user's first one.
TEST(Dalmeno, RunAgainKeepsTheUsersFile) {
  Folder f;
  Write_Whole(f.path / "abc.pcr", "user's control file\n");
  EXPECT_EQ(Dalmeno({"abc"}, f.path).out, " => abc.pcr is replaced: the old file is kept as abc.pcr.bak\n" + Range_Note);
  const std::string first = Read_Whole(f.path / "abc.pcr");
  EXPECT_EQ(Dalmeno({"abc"}, f.path).out, Range_Note);
  EXPECT_EQ(Read_Whole(f.path / "abc.pcr.bak"), "user's control file\n");
  Write_Whole(f.path / "abc.pcr", first + "! refined since\n");
  EXPECT_EQ(Dalmeno({"abc"}, f.path).out, " => abc.pcr is replaced: the old file is kept as abc.pcr.bak.2\n" + Range_Note);
  EXPECT_EQ(Read_Whole(f.path / "abc.pcr.bak"), "user's control file\n");
  EXPECT_EQ(Read_Whole(f.path / "abc.pcr.bak.2"), first + "! refined since\n");
  EXPECT_EQ(Read_Whole(f.path / "abc.pcr"), first);
}

TEST(Dalmeno, MagneticAtomWithoutMomentIsReported) {
  testing::Scratch_Folder f;
  Write_Whole(f.path / "w.mcif",
              "_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
              "_cell_angle_gamma 90\nloop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
              "1 x,y,z,+1\nloop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
              "_atom_site_fract_z\nFe1 Fe 0 0 0\nloop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
              "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\nFe1 mx,my,mz\n");
  const Run_Result r = Dalmeno({"w"}, f.path);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, " => Warning: the magnetic atom Fe1 has no moment in the file\n" + Range_Note);
  EXPECT_NE(Read_Whole(f.path / "w.pcr").find("\nFe1    MFE2  1  0"), std::string::npos);
}

// A plain CIF, by its name and renamed .mcif: the reader's messages, then
// what dalmeno looks for and where a plain CIF goes.
TEST(Dalmeno, PlainCifIsSentToTheEditor) {
  testing::Scratch_Folder f;
  const std::string cif =
      "data_fap\n_cell_length_a 9.4\n_cell_length_b 9.4\n_cell_length_c 6.9\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 120\nloop_\n_space_group_symop_operation_xyz\nx,y,z\n-y,x-y,z\n"
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "Ca1 Ca 0.3333 0.6667 0.0010\n";
  Write_Whole(f.path / "fap.cif", cif);
  const std::string looks_for =
      " => dalmeno takes the magnetic operators from _space_group_symop_magn_operation.xyz, "
      "_space_group_symop.magn_operation_xyz or _magnetic_space_group_symop_operation_xyz: the file has none of them\n"
      " => The file gives its operators under _space_group_symop_operation_xyz, as a plain CIF does: a plain CIF is "
      "turned into a control file by the editor tolvex (Conversions, CIF -> PCR)\n";
  const Run_Result named = Dalmeno({"fap.cif"}, f.path);
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.out, " => Input mCIF file: fap.cif.mcif\nThe file " + (f.path / "fap.cif.mcif").string() +
                           " does not exist\n => The file fap.cif is there, but dalmeno reads fap.cif.mcif: it reads "
                           "magnetic CIF files, named with the extension .mcif or without one\n" +
                           looks_for);
  fs::rename(f.path / "fap.cif", f.path / "fap.mcif");
  const Run_Result renamed = Dalmeno({"fap"}, f.path);
  EXPECT_EQ(renamed.status, 1);
  EXPECT_EQ(renamed.out, " => Input mCIF file: fap.mcif\n No symmetry operators have been provided in the MCIF file " +
                             (f.path / "fap.mcif").string() + "\n" + looks_for);
  EXPECT_FALSE(fs::exists(f.path / "fap.pcr"));
}

TEST(Dalmeno, SettingsFileOfTheWorkingFolder) {
  Folder f;
  Write_Whole(f.path / "inst_pcr.inf", "lambda 2.4226\n");
  ASSERT_EQ(Dalmeno({"def"}, f.path).status, 0);
  EXPECT_NE(Read_Whole(f.path / "def.pcr").find("\n 2.422600 2.422600   0.00000"), std::string::npos);
  // A range beyond the template's fixed excluded region: the screen says
  // which points stay excluded.
  Write_Whole(f.path / "inst_pcr.inf", "thrange 5 0.05 160\n");
  const Run_Result wide = Dalmeno({"def"}, f.path);
  ASSERT_EQ(wide.status, 0);
  EXPECT_NE(Read_Whole(f.path / "def.pcr").find("     5.0000      0.0500    160.0000"), std::string::npos);
  EXPECT_NE(wide.out.find(Range_Note + " => Warning: the range line goes to 160 degrees (thrange of inst_pcr.inf), "
                                       "but the points from 130 degrees on stay excluded until that region is moved\n"),
            std::string::npos)
      << wide.out;
}


// Every file dalmeno reads (the magnetic CIF, a list of files, the
// settings file), in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends), gives the control files of the file itself.
TEST(Dalmeno, EveryFileItReadsInEachFormUsersWriteItGivesItsControlFiles) {
  Folder f;
  Write_Whole(f.path / "jobs.buf", "abc\ndef.mcif\n");
  Write_Whole(f.path / "inst_pcr.inf", "lambda 2.4226\nthrange 5 0.05 120\n");
  const auto written = [&](const fs::path& file, const std::string& text) {
    Write_Whole(f.path / file, text);
    const Run_Result r = Dalmeno({"jobs.buf", "--force"}, f.path);
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string both = Read_Whole(f.path / "abc.pcr") + Read_Whole(f.path / "def.pcr");
    fs::remove(f.path / "abc.pcr");
    fs::remove(f.path / "def.pcr");
    return both;
  };
  for (const char* name : {"abc.mcif", "jobs.buf", "inst_pcr.inf"}) {
    const std::string text = Read_Whole(f.path / name);
    const std::string reference = written(name, text);
    ASSERT_NE(reference.find(" 2.422600 2.422600"), std::string::npos) << name;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(std::string(name) + ", " + v.name);
      EXPECT_EQ(written(name, v.text), reference);
    }
    Write_Whole(f.path / name, text);
  }
}

#ifdef QUORVANE_WITH_ENGINE_READER

// The fixture with its atoms renamed ("Fe1 " becomes one + " ", "Fe2 " the
// other).
std::string Renamed(const std::string& one, const std::string& other) {
  std::string text = Read_Whole(testing::Magnetic_Fixture("old_form.mcif"));
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Fe1 ", one + " "}, {"Fe2 ", other + " "}})
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
      text.replace(at, from.size(), to);
  return text;
}

// The control file that dalmeno writes, read by the engine (no error), and
// the labels of its atoms.
std::vector<std::string> engine_labels(const fs::path& pcr) {
  engine::run::Run_Context rc;
  std::ostringstream console;
  rc.Work_Folder = pcr.parent_path().string() + "/";
  rc.Console_Out = &console;
  rc.Stop = [](int status) { throw engine::run::Program_Stop{status}; };
  EXPECT_NO_THROW(engine::control::Read_PCR_Text(rc, Read_Whole(pcr))) << console.str();
  EXPECT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << orbelin::text::FreeFormat_Error.report[0];
  EXPECT_FALSE(rc.Engine_Error.flag) << rc.Engine_Error.message;
  EXPECT_EQ(rc.Model.Nph, 2);
  std::vector<std::string> labels;
  for (const auto& a : rc.Model.Atoms) labels.push_back(a.Label);
  return labels;
}

// Labels longer than the engine reads in a magnetic phase (4 characters):
// the control file that dalmeno writes is read by the engine, the magnetic
// phase holding the labels cut, each cut said.  Labels that the cut would
// make the same (Fe1_1 and Fe1_2, as the engine's own magnetic CIF names
// the atoms of a site) are written apart, with their first characters and
// a number, each said.
TEST(Dalmeno, MagneticLabelsAreWrittenAsTheEngineReadsThem) {
  testing::Scratch_Folder f;
  Write_Whole(f.path / "long.mcif", Renamed("Fe1ab", "Fe2cd"));
  const Run_Result r = Dalmeno({"long"}, f.path);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            " => Warning: the label Fe1ab of a magnetic atom is written Fe1a in the magnetic phase, whose labels the "
            "engine reads to 4 characters\n"
            " => Warning: the label Fe2cd of a magnetic atom is written Fe2c in the magnetic phase, whose labels the "
            "engine reads to 4 characters\n" +
                Range_Note);
  EXPECT_EQ(engine_labels(f.path / "long.pcr"), (std::vector<std::string>{"Fe1ab", "Fe2cd", "O1", "Fe1a", "Fe2c"}));

  Write_Whole(f.path / "same.mcif", Renamed("Fe1_1", "Fe1_2"));
  const Run_Result same = Dalmeno({"same"}, f.path);
  ASSERT_EQ(same.status, 0) << same.out;
  EXPECT_EQ(same.out,
            " => Warning: the label Fe1_1 of a magnetic atom is written Fe11 in the magnetic phase, whose labels the "
            "engine reads to 4 characters (cut, it would be Fe1_, as Fe1_2 is)\n"
            " => Warning: the label Fe1_2 of a magnetic atom is written Fe12 in the magnetic phase, whose labels the "
            "engine reads to 4 characters (cut, it would be Fe1_, as Fe1_1 is)\n" +
                Range_Note);
  EXPECT_EQ(engine_labels(f.path / "same.pcr"), (std::vector<std::string>{"Fe1_1", "Fe1_2", "O1", "Fe11", "Fe12"}));
}

#endif

}  // namespace
}  // namespace tools::dalmeno
