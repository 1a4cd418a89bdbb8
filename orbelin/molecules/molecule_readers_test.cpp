/*
 * Runs small text blocks through the stream reader and the line-array reader and checks the
 * molecule, the error message and the position each leaves behind. Most cases go through one
 * helper that runs both readers on the same text, so a difference in outcome or record fails the
 * test that shows it. Molecule_Error is shared by all calls and cleared by each, so it has to be
 * examined before the next read. The stream and index tests call a reader directly because they
 * depend on where the previous call stopped.
 */
#include "orbelin/molecules/molecule_readers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "orbelin/molecules/fixtures_test.h"
#include "orbelin/molecules/orientation.h"

namespace orbelin::molecules {
namespace {

// Element k is line k of the text, counted from 0, so the indices expected below can be counted
// off the literals. A blank line stays as an empty element, while the newline that ends the text
// adds none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Reads the block from the lines and from a stream of the same text; both
// must agree on the outcome, the message and the molecule.
bool read_both(const std::string& text, Molecule_Type& m, std::string& message,
               int* index = nullptr) {
  std::istringstream in(text);
  Molecule_Type from_file;
  const bool ok_file = Read_Molecule_File(in, from_file);
  // Copied now because the second reader clears Molecule_Error on entry.
  const std::string file_message = Molecule_Error.message;
  EXPECT_EQ(ok_file, Molecule_Error.flag == false);

  const auto lines = lines_of(text);
  int i = 0;
  const bool ok = Read_Molecule_Lines(lines, i, static_cast<int>(lines.size()) - 1, m);
  EXPECT_EQ(ok, Molecule_Error.flag == false);
  // The caller gets the line reader's message, and `index`, when given, the line where that reader
  // stopped.
  message = Molecule_Error.message;
  EXPECT_EQ(ok, ok_file);
  // The records are compared only after a success, since a failed read leaves them partly filled.
  if (ok) {
    EXPECT_EQ(from_file, m);
  }
  if (index) *index = i;
  return ok;
}

TEST(ReadMoleculeFile, PassesOverTitleAndCommentsAndReadsBlockAfterBlock) {
  std::istringstream in(
      "Title of the file\n"
      "! a comment\n"
      "MOLE 2 first C\n"
      " A1 C 0 0 0\n"
      " A2 C 1.5 0 0\n"
      "some text between\n"
      "mole 1 second f\n"
      " B1 O 0.1 0.2 0.3\n");
  Molecule_Type m;
  // The announced count ends the block: after two atom lines the reader stops, and the text in
  // between is left for the next call to pass over.
  ASSERT_TRUE(Read_Molecule_File(in, m));
  EXPECT_EQ(m.Name, "first");
  EXPECT_EQ(m.Natoms, 2);
  ASSERT_TRUE(Read_Molecule_File(in, m));
  EXPECT_EQ(m.Name, "second");
  EXPECT_EQ(m.Coor_Type, 'F');
  // With no header left the read fails with its own message, which lets a caller tell the end of
  // the molecules from a malformed block.
  EXPECT_FALSE(Read_Molecule_File(in, m));
  EXPECT_EQ(Molecule_Error.message, "Molecule not found in file!");
}

struct Failure_Case {
  const char* text;
  const char* message;  // as stored: without trailing blanks
};

TEST(ReadMolecule, FailuresAndTheirMessages) {
  // The cases follow the order of a block: header, placement, tensors, atoms, codes, references.
  // Too many values fail as too few do: with Therm XL no T lines are expected, so the twelve
  // numbers are taken as the L line and rejected. In the Z-matrix cases atom 3 with "0 1" lacks
  // its second reference, atom 4 with "4 2 1" refers to itself, and -2 is no atom; the message
  // quotes the numbers without label and type.
  const Failure_Case cases[] = {
      {"MOLE 0 x C\n", "Error reading the number of atoms in a molecule: MOLE 0 x C"},
      {"MOLE 2.5 x C ! half\n", "Error reading the number of atoms in a molecule: MOLE 2.5 x C"},
      {"MOLE 2 x C extra\n",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!"},
      {"MOLE 2 x q\n", "Coordinates Type for Molecule Unknown!"},
      {"MOLEX 1 m C\n0.5 0.5 0.5 0 0 0 P\n",
       "Error reading the position and angles of the molecule: m"},
      {"MOLEX 1 m C\n0.5 0.5 x 0 0 0 P NONE\n",
       "Error reading the position and angles of the molecule: m"},
      {"MOLEX 1 m C\n0.5 0.5 0.5 0 0 0 P NONE\n0 0 0 0 0\n",
       "Error reading the position and angles of the molecule: m"},
      {"MOLEX 1 m C\n0.5 0.5 0.5 0 0 0 P T\n0 0 0 0 0 0\n1 1 1 0 0\n",
       "Error reading the tensor T of the molecule: m"},
      {"MOLEX 1 m C\n0.5 0.5 0.5 0 0 0 P T\n0 0 0 0 0 0\n1 1 1 0 0 0\n0 0\n",
       "Error reading the codes of tensor T of the molecule: m"},
      {"MOLEX 1 m C\n0.5 0.5 0.5 0 0 0 P XL\n0 0 0 0 0 0\n1 1 1 0 0 0 1 2 3 4 5 6\n",
       "Error reading the tensor L of the molecule: m"},
      {"MOLEX 1 m C\n0.5 0.5 0.5 0 0 0 P XLS\n0 0 0 0 0 0\n1 1 1 0 0 0\n0 0 0 0 0 0\n"
       "1 2 3 4 5 6 7 8\n",
       "Error reading the tensor S of the molecule: m"},
      {"MOLE 1 m C\n", "Error reading Molecule information!"},
      {"MOLE 1 m C\nC1 C 1 2 3 0 0 0 0.5 1.0 7\n", "Error reading the atoms in the molecule: m"},
      {"MOLE 1 m C\nC1 C 1 2 3 0 0 0 0.5 1.0 x y z\n",
       "Error reading the atoms in the molecule: m"},
      {"MOLE 1 m C\nC1 C VARY\n0 0 0\n", "Error reading Molecule information (II)!"},
      {"MOLE 1 m C\nC1 C 1 2 3 vary\n! codes\n1 1 1 0\n",
       "Error reading the refinement codes of atoms in the molecule: m"},
      {"MOLE 1 m C\nC1 C 1 2 3 vary\n",
       "Error reading the refinement codes of atoms in the molecule: m"},
      {"MOLE 3 m Z\nA1 C\nA2 C 1.5\nA3 C 1.2 110 0 1\n",
       "The Z-matrix connectivity is wrong: 1.2 110 0 1"},
      {"MOLE 4 m Z\nA1 C\nA2 C 1.5\nA3 C 1.2 110 0 1 2\nA4 C 1 100 60 4 2 1\n",
       "The Z-matrix connectivity is wrong: 1 100 60 4 2 1"},
      {"MOLE 4 m Z\nA1 C\nA2 C 1.5\nA3 C 1.2 110 0 1 2\nA4 C 1 100 60 3 -2 1\n",
       "The Z-matrix connectivity is wrong: 1 100 60 3 -2 1"},
      // Too few atom lines: the next header or a blank line ends the block.
      {"MOLE 3 m C\nA1 C 0 0 0\nA2 C 1 0 0\nMOLE 1 n C\nB1 C 0 0 0\n",
       "Error reading the atoms in the molecule: m: 3 atoms announced, 2 given"},
      {"MOLE 3 m C\nA1 C 0 0 0\n\nA2 C 1 0 0\nA3 C 2 0 0\n",
       "Error reading the atoms in the molecule: m: 3 atoms announced, 1 given"},
  };
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.text);
    Molecule_Type m;
    std::string message;
    EXPECT_FALSE(read_both(c.text, m, message));
    // The file reader words two messages apart; the lines reader is the one
    // compared here.
    EXPECT_EQ(message, c.message);
  }
  // The stream reader's wording of the same header failure ends in "not found in file!", so it is
  // checked on its own.
  std::istringstream in("MOLE 2 x C extra\n");
  Molecule_Type m;
  EXPECT_FALSE(Read_Molecule_File(in, m));
  EXPECT_EQ(Molecule_Error.message,
            "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!");
}

TEST(ReadMolecule, HeaderForms) {
  Molecule_Type m;
  std::string message;
  // The fifth character of "molecule" is not X, so the block is a plain one with no placement
  // lines. The comment has to be dropped before the words are counted, or the header would have
  // too many.
  ASSERT_TRUE(read_both("molecule 1 water c ! a comment of several words\nO1 O\n", m, message));
  EXPECT_EQ(m.Coor_Type, 'C');
  EXPECT_FALSE(m.In_Crystal);
  EXPECT_EQ(m.Rot_Code, ' ');
  ASSERT_TRUE(read_both("MOLE 1 z zmat\nO1 O\n", m, message));
  EXPECT_EQ(m.Coor_Type, 'Z');
  // Names keep up to 80 characters, blanks too when quoted.
  const std::string name = "a name of forty characters with blanks..";
  // The quotes keep the 40 characters together as one word; without them the blanks would split
  // the name and the header would fail on its word count.
  ASSERT_TRUE(read_both("MOLE 1 \"" + name + "\" Frac\nO1 O\n", m, message));
  EXPECT_EQ(m.Name, name);
  EXPECT_EQ(m.Coor_Type, 'F');
}

TEST(ReadMolecule, ExtendedBlockPlacementAndTensors) {
  Molecule_Type m;
  std::string message;
  // The numbers within a line differ wherever order matters, so a value stored in the wrong place
  // shows up. The "! T" line checks that comments are passed over between placement and tensors
  // too.
  const std::string tls =
      "MOLEX 1 m Cart\n"
      "0.1 0.2 0.3 10 20 30 e TLS\n"
      "1 2 3 4 5 6\n"
      "! T\n"
      "0.01 0.02 0.03 0.004 0.005 0.006\n"
      "7 8 9 10 11 12\n"
      "1 2 3 4 5 6\n"
      "0 0 0 0 0 0\n"
      "1 2 3 4 5 6 7 8 9\n"
      "11 12 13 14 15 16 17 18 19\n"
      "C1 C 0 0 0\n";
  ASSERT_TRUE(read_both(tls, m, message)) << message;
  EXPECT_TRUE(m.In_Crystal);
  EXPECT_TRUE(m.Matrix_Set);
  EXPECT_EQ(m.Rot_Code, 'E');
  EXPECT_EQ(m.Therm_Type, "TLS");
  EXPECT_EQ(m.Centre, (Vec3F{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(m.Centre_Vary, (Vec3F{1, 2, 3}));
  EXPECT_EQ(m.Orient, (Vec3F{10, 20, 30}));
  EXPECT_EQ(m.Orient_Vary, (Vec3F{4, 5, 6}));
  EXPECT_EQ(m.Orient_Matrix, Get_Orient_Matrix('E', 10, 20, 30));
  EXPECT_EQ(m.T_Tensor[2], 0.03f);
  EXPECT_EQ(m.T_Vary[5], 12.0f);
  EXPECT_EQ(m.L_Tensor[3], 4.0f);
  // S is filled row by row: the second number goes to [0][1] and the fourth to [1][0]. The ninth
  // code, 19, ends up in [2][2].
  EXPECT_EQ(m.S_Tensor[0][1], 2.0f);
  EXPECT_EQ(m.S_Tensor[1][0], 4.0f);
  EXPECT_EQ(m.S_Vary[2][2], 19.0f);

  // Any Rot letter other than E is polar; Therm T announces only T lines.
  ASSERT_TRUE(
      read_both("MOLEX 1 m C\n0 0 0 10 20 30 x T\n0 0 0 0 0 0\n"
                "1 1 1 0 0 0\n0 0 0 0 0 0\nC1 C 0 0 0\n",
                m, message))
      << message;
  EXPECT_EQ(m.Rot_Code, 'P');
  EXPECT_EQ(m.Therm_Type, "T  ");
  EXPECT_EQ(m.Orient_Matrix, Get_Orient_Matrix('P', 10, 20, 30));
  // The same record held L values from the block before; they must be gone although this block has
  // no L lines.
  EXPECT_EQ(m.L_Tensor, Tensor6F{});
}

TEST(ReadMolecule, AtomLinesByCountOfNumbers) {
  Molecule_Type m;
  std::string message;
  ASSERT_TRUE(
      read_both("MOLE 4 m C\n"
                "A1 C 1.0 2.0\n"
                "A2 N 1 2 3 1 0 0 0.8 ! seven numbers\n"
                "! a comment line is no atom\n"
                "A3 O 1 2 3 1 2 0 0.9 0.5 vary\n"
                "! codes follow\n"
                "11 12 13 14 15\n"
                "A4 H 4 5 6 1 2 3 0.1 0.2 VARY\n"
                "21 22 23\n",
                m, message))
      << message;
  EXPECT_EQ(m.Atom_Label[0], "A1");
  EXPECT_EQ(m.Atom_Type[0], "C");
  // Two numbers fill C1 and C2, and C3 stays 0.
  EXPECT_EQ(m.Coor[0], (Vec3F{1, 2, 0}));
  EXPECT_EQ(m.Conn[0], (Vec3I{0, 0, 0}));
  EXPECT_EQ(m.Biso[0], 0.5f);
  EXPECT_EQ(m.Occ[0], 1.0f);
  // A seventh number is Biso; Occ needs an eighth and otherwise keeps its default of 1.
  EXPECT_EQ(m.Biso[1], 0.8f);
  EXPECT_EQ(m.Occ[1], 1.0f);
  EXPECT_EQ(m.Conn[2], (Vec3I{1, 2, 0}));
  EXPECT_EQ(m.Occ[2], 0.5f);
  EXPECT_EQ(m.Coor_Vary[2], (Vec3F{11, 12, 13}));
  EXPECT_EQ(m.Biso_Vary[2], 14.0f);
  EXPECT_EQ(m.Occ_Vary[2], 15.0f);
  EXPECT_EQ(m.Coor_Vary[3], (Vec3F{21, 22, 23}));
  // Three codes cover the coordinates only, so the Biso code of A4 stays 0 although the line gives
  // a Biso.
  EXPECT_EQ(m.Biso_Vary[3], 0.0f);
  // The references run 0 0 0, 1 0 0, 1 2 0 and 1 2 3: each atom names as many earlier atoms as its
  // place allows, up to three.
  EXPECT_TRUE(m.Conn_Set);
}

// In a Cartesian block incomplete or wrong references do not fail the read; they only leave
// Conn_Set false. Two atoms pass without written references, a third needs two of its own, and in
// the last block atom 4 refers to itself.
TEST(ReadMolecule, ConnectivityOfCartesianBlocks) {
  Molecule_Type m;
  std::string message;
  ASSERT_TRUE(read_both("MOLE 2 m C\nA1 C 0 0 0\nA2 C 1 0 0\n", m, message));
  EXPECT_TRUE(m.Conn_Set);
  ASSERT_TRUE(read_both("MOLE 3 m C\nA1 C 0 0 0\nA2 C 1 0 0\nA3 C 1 1 0\n", m, message));
  EXPECT_FALSE(m.Conn_Set);
  ASSERT_TRUE(
      read_both("MOLE 4 m C\nA1 C 0 0 0\nA2 C 1 0 0 1\nA3 C 1 1 0 1 2\n"
                "A4 C 0 1 1 4 2 1\n",
                m, message));
  EXPECT_FALSE(m.Conn_Set);
}

TEST(ReadMolecule, ZmatrixReferencesAndTorsions) {
  Molecule_Type m;
  std::string message;
  ASSERT_TRUE(
      read_both("MOLE 7 m Z\n"
                "A1 C\n"
                "A2 C 1.5\n"
                "A3 C 1.2 110 0 1 2\n"
                "A4 C 1.0 100 190 3 2 1\n"
                "A5 C 1.0 100 600 3 2 1\n"
                "A6 C 1.0 100 -180 3 2 1\n"
                "A7 C 1.0 100 -540.5 3 2 1\n",
                m, message))
      << message;
  // A2 gives only a distance, and its reference to atom 1 is filled in.
  EXPECT_EQ(m.Conn[1], (Vec3I{1, 0, 0}));
  // Whole turns are added or taken off: 190 - 360 = -170, 600 - 720 = -120, -180 + 360 = 180 and
  // -540.5 + 720 = 179.5. The lower bound is excluded, so -180 becomes 180. These values are exact
  // in float, which allows the equality checks.
  EXPECT_EQ(m.Coor[3][2], -170.0f);
  EXPECT_EQ(m.Coor[4][2], -120.0f);
  EXPECT_EQ(m.Coor[5][2], 180.0f);
  EXPECT_EQ(m.Coor[6][2], 179.5f);
  EXPECT_TRUE(m.Conn_Set);
}

TEST(ReadMoleculeLines, IndexContract) {
  const auto lines = lines_of(
      "MOLE 1 first C\n"   // 0
      "A1 C 0 0 0 vary\n"  // 1
      "1 1 1\n"            // 2
      "other\n"            // 3
      "MOLE 2 second C\n"  // 4
      "B1 C 0 0 0\n");     // 5
  Molecule_Type m;
  int i = 0;
  ASSERT_TRUE(Read_Molecule_Lines(lines, i, 5, m));
  // The last line of the block is the line of codes, not the atom line before it.
  EXPECT_EQ(i, 2);
  // The caller continues from the line after; the header is found further on.
  ++i;
  EXPECT_FALSE(Read_Molecule_Lines(lines, i, 5, m));
  EXPECT_EQ(Molecule_Error.message, "Error reading Molecule information!");
  EXPECT_EQ(i, 6);
  // The index on the header line itself; a last index before the header.
  i = 4;
  EXPECT_FALSE(Read_Molecule_Lines(lines, i, 3, m));
  EXPECT_EQ(Molecule_Error.message, "Not found Molecule");
  EXPECT_EQ(i, 4);
  i = 3;
  EXPECT_FALSE(Read_Molecule_Lines(lines, i, 3, m));
  EXPECT_EQ(i, 4);
  // A failure at a line leaves the index there.
  const auto bad = lines_of("MOLE 2 m C\nA1 C 0 0 0\n\nA2 C 0 0 0\n");
  i = 0;
  EXPECT_FALSE(Read_Molecule_Lines(bad, i, 3, m));
  // The blank line, index 2, ends the block after one of two atoms.
  EXPECT_EQ(i, 2);
}

TEST(ReadMolecule, ErrorFromAnEarlierCallIsCleared) {
  // Sets the shared error by hand so that a reader that did not clear it would report a failure
  // after a good read.
  Molecule_Error.set("stale");
  Molecule_Type m;
  std::string message;
  EXPECT_TRUE(read_both("MOLE 1 m C\nA1 C\n", m, message));
  EXPECT_TRUE(message.empty());
}

TEST(ReadMolecule, ReadsEveryG2Molecule) {
  std::istringstream in(testing::read_text("g2_molecules.txt"));
  Molecule_Type m;
  int n = 0, atoms = 0;
  while (Read_Molecule_File(in, m)) {
    ++n;
    atoms += m.Natoms;
    EXPECT_EQ(m.Coor_Type, 'C');
  }
  // The loop ends on any failure, so the message must show that the headers ran out and no block
  // was rejected; the totals below then cover the whole file.
  EXPECT_EQ(Molecule_Error.message, "Molecule not found in file!");
  EXPECT_EQ(n, 162);
  EXPECT_EQ(atoms, 860);
}

}  // namespace
}  // namespace orbelin::molecules
