#include "orbelin/formats/structure_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "orbelin/formats/format_error.h"
#include "orbelin/math/scratch_folder_test.h"

namespace orbelin::formats {
namespace {

const std::string qrl_file = std::string(QUORVANE_TESTDATA) + "/fe_cell.qrl";
const std::string cif_file = std::string(QUORVANE_TESTDATA) + "/cif/legacy_tags.cif";

TEST(StructureFile, TheFormatCodeChoosesTheReader) {
  // The CIF reader reads the CIF; any other code gives it to the QRL reader,
  // which finds no cell statement in it.
  struct Case {
    std::string code;
    bool cif;
  };
  const std::vector<Case> cases = {{"CIF", true}, {"cif", true}, {"Cifx", true}, {"QRL", false},
                                   {"", false},   {"ci", false}, {"sh", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    crystal::Cell_Type cell;
    symmetry::Spg_Record spg;
    crystal::Atom_List atoms;
    Read_Structure_File(cif_file, cell, spg, atoms, c.code);
    EXPECT_EQ(Format_Error.flag, !c.cif) << Format_Error.message;
    EXPECT_EQ(atoms.Count, c.cif ? 7 : 0);
  }
}

TEST(StructureFile, EmptyFilesTextCopiesAndNames) {
  const math::testing::Scratch_Folder dir;
  const std::string empty = dir / "formats_empty.qrl";
  std::ofstream(empty).close();
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
  atoms.Atoms.resize(2);
  atoms.Count = 2;
  Struct_Job job;
  job.Job_Title = "stale";
  Read_Structure_File(empty + "   ", cell, spg, atoms, "QRL", std::nullopt, &job);
  EXPECT_EQ(Format_Error.message, "The file " + empty + " contains nothing");
  EXPECT_EQ(atoms.Count, 0);
  EXPECT_EQ(spg.Multiplicity, 0);
  EXPECT_TRUE(spg.Sym_Op.empty());
  EXPECT_EQ(job, Struct_Job{});

  // A text copy without lines receives the file's lines; with lines it is
  // the text, whatever the file name.
  text::File_Lines copy;
  Read_Structure_File(qrl_file + "  ", cell, spg, atoms, "QRL", std::nullopt, nullptr, &copy);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  ASSERT_EQ(copy.lines.size(), 5u);
  EXPECT_EQ(copy.lines[2], "Cell 5.4321(3) 5.4321(3) 7.1234(5) 90 90 120");
  copy.lines = {"Cell 3 4 5 90 90 90", "Spgr P 1", "Atom O1 O 0 0 0"};
  Read_Structure_File("no/such/file.qrl", cell, spg, atoms, "QRL", std::nullopt, nullptr, &copy);
  EXPECT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(cell.Lengths[2], 5.0f);
  EXPECT_EQ(atoms.Count, 1);

  // A CIF read resets the job and leaves it empty; the messages of a reader
  // name the file.
  job.Job_Title = "stale";
  Read_Structure_File(cif_file, cell, spg, atoms, "CIF", 2, &job);
  EXPECT_EQ(job, Struct_Job{});
  EXPECT_NE(Format_Error.message.find("(file " + cif_file), std::string::npos)
      << Format_Error.message;
}

// Lines longer than 132 characters reach the readers whole, from a file or
// a supplied text: cut at 132, the atom line's coordinates beyond that
// column would be lost (the atom refused, or read with other values).
TEST(StructureFile, LongLinesAndTabsReachTheReaders) {
  const math::testing::Scratch_Folder dir;
  const std::string path = dir / "formats_long.qrl";
  std::ofstream(path) << "Cell\t5 5 5 90 90 90\nSpgr P 1\nAtom O1 O 0.1 0.2 0.3 0.5 1.0 # "
                      << std::string(150, 'x') << " 1.25\n";
  crystal::Cell_Type cell;
  symmetry::Spg_Record spg;
  crystal::Atom_List atoms;
  Read_Structure_File(path, cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(cell.Lengths[0], 5.0f);
  ASSERT_EQ(atoms.Count, 1);
  EXPECT_EQ(atoms.Atoms[0].Info.size(), 40u);

  text::File_Lines copy;
  copy.lines = {"Cell 3 4 5 90 90 90", "Spgr P 1", "Atom O1 O" + std::string(130, ' ') + "0.125 0.25 0.375 0.5 1.0"};
  Read_Structure_File("no/such/file.qrl", cell, spg, atoms, "QRL", std::nullopt, nullptr, &copy);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  ASSERT_EQ(atoms.Count, 1);
  EXPECT_EQ(atoms.Atoms[0].X, (Vec3F{0.125f, 0.25f, 0.375f}));
}

}  // namespace
}  // namespace orbelin::formats
