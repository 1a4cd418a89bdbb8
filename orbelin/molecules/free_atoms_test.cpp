/*
 * Runs Read_Free_Atoms on short in-memory texts and checks the records, the count, the error
 * message and the place where the stream is left. One test covers atom lines of two to five
 * numbers with both lengths of code line, one covers the count line, and a table covers the
 * failures.
 */
#include "orbelin/molecules/free_atoms.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {
namespace {

using crystal::Atom_Record;

TEST(ReadFreeAtoms, AtomLinesByCountOfNumbers) {
  std::istringstream in(
      "TITLE some structure\n"
      "CELL 5 5 5 90 90 90\n"
      "atoms 5 ! five free atoms\n"
      "OXYGEN12 Fe3+ 0.1 0.2\n"
      "! a comment among the atoms\n"
      "O2 O 0.1 0.2 0.3\n"
      "O3 O 0.1 0.2 0.3 0.8 vary\n"
      "! codes\n"
      "11 12 13\n"
      "O4 O 0.4 0.5 0.6 0.9 0.5 VARY\n"
      "21 22 23 24 25\n"
      "Na1 Na 0 0 0.5 1.5 0.25\n"
      "next line\n");
  // One record exists before the call, so the test covers both a reused record and four added by
  // growth.
  std::vector<Atom_Record> atoms(1);
  crystal::Clear_Atom_Record(atoms[0]);
  atoms[0].Sfac_Symbol = "FE3+";
  int n = -1;
  ASSERT_TRUE(Read_Free_Atoms(in, atoms, n)) << Molecule_Error.message;
  ASSERT_EQ(n, 5);
  ASSERT_EQ(atoms.size(), 5u);
  EXPECT_EQ(atoms[0].Label, "OXYGEN");
  EXPECT_EQ(atoms[0].Chem_Symbol, "Fe");
  EXPECT_EQ(atoms[0].Sfac_Symbol, "FE3+");  // not a field of the file
  // Two numbers are too few for a position, so both are ignored; the result is not 0.1, 0.2, 0.
  EXPECT_EQ(atoms[0].X, (Vec3F{0, 0, 0}));
  EXPECT_EQ(atoms[0].Biso, 0.0f);
  EXPECT_EQ(atoms[0].Occ, 1.0f);
  EXPECT_EQ(atoms[1].X, (Vec3F{0.1f, 0.2f, 0.3f}));
  EXPECT_EQ(atoms[1].Occ, 1.0f);
  EXPECT_EQ(atoms[2].Biso, 0.8f);
  EXPECT_EQ(atoms[2].Occ, 1.0f);
  EXPECT_EQ(atoms[2].X_Mult, (Vec3F{11, 12, 13}));
  // The code line "11 12 13" has no fourth number, so this keeps the zero of a cleared record.
  EXPECT_EQ(atoms[2].Biso_Mult, 0.0f);
  EXPECT_EQ(atoms[3].X_Mult, (Vec3F{21, 22, 23}));
  EXPECT_EQ(atoms[3].Biso_Mult, 24.0f);
  EXPECT_EQ(atoms[3].Occ_Mult, 25.0f);
  EXPECT_EQ(atoms[4].Occ, 0.25f);
  std::string rest;
  // Nothing is read past the fifth atom, so the caller can go on with the following line.
  std::getline(in, rest);
  EXPECT_EQ(rest, "next line");
}

TEST(ReadFreeAtoms, CountLine) {
  {
    std::istringstream in("ATOM 3 atoms follow\nA1 C 0 0 0\nA2 C 0 0 0\nA3 C 0 0 0\n");
    std::vector<Atom_Record> atoms;
    int n = 0;
    EXPECT_TRUE(Read_Free_Atoms(in, atoms, n));
    EXPECT_EQ(n, 3);
  }
  {
    std::istringstream in("ATOM 0\nA1 C 0 0 0\n");
    std::vector<Atom_Record> atoms;
    // A value other than 0 shows that the reader sets the count even when there are no atoms.
    int n = 7;
    EXPECT_TRUE(Read_Free_Atoms(in, atoms, n));
    EXPECT_EQ(n, 0);
    std::string next;
    std::getline(in, next);
    // A count of 0 leaves the atom line unread.
    EXPECT_EQ(next, "A1 C 0 0 0");
  }
}

TEST(ReadFreeAtoms, Failures) {
  struct Case {
    const char* text;
    const char* message;
    int count;
  };
  // The last column is the number of atoms completed before the failure. Of the two texts
  // announcing three atoms with too few before the stop, one ends after 2 and the other meets a
  // blank line after 1. The two "vary" texts give 0 because an atom is counted only after its
  // codes.
  const Case cases[] = {
      {"CELL 5 5 5\n", "Atoms Information not found in file!", 0},
      {"ATOM 2 3\nA1 C 0 0 0\n", "Number of Free atoms not found in file!", 0},
      {"ATOM -2\n", "Number of Free atoms not found in file!", 0},
      {"ATOM 3\nA1 C 0 0 0\nA2 C 0 0 0\n", "Free atoms Information was incomplete", 2},
      {"ATOM 3\nA1 C 0 0 0\n\nA2 C 0 0 0\nA3 C 0 0 0\n", "Free atoms Information was incomplete",
       1},
      {"ATOM 2\nA1 C 0 0 0 vary\n", "Error reading the refinement codes of free atoms", 0},
      {"ATOM 2\nA1 C 0 0 0 vary\n1 1 1 1\n", "Error reading the refinement codes of free atoms", 0},
      {"ATOM 2\nA1 C 0 0 0\nA2 C 0 0 0 0.5 1 7\n",
       "Free atoms: more than five numbers on the line of atom A2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream in(c.text);
    std::vector<Atom_Record> atoms;
    int n = -1;
    EXPECT_FALSE(Read_Free_Atoms(in, atoms, n));
    // Several of the reader's messages end in a blank and these texts do not, so the stored
    // message is expected without it.
    EXPECT_EQ(Molecule_Error.message, c.message);
    EXPECT_EQ(n, c.count);
  }
}

}  // namespace
}  // namespace orbelin::molecules
