/*
 * Checks the QRL readers on short texts given as vectors of lines. Whole-structure cases go
 * through Read_Of, which gathers the outputs of one read, while the single-statement readers are
 * called directly on a line range. Failures are judged by Format_Error, which is shared between
 * reads and so is examined before the next one. Expected messages are compared either in full or
 * by their beginning.
 */
#include "orbelin/formats/qrl_reader.h"

#include <gtest/gtest.h>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/format_error.h"

namespace orbelin::formats {
namespace {

using Lines = std::vector<std::string>;

struct Read {
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Struct_Job job;
};

// Passes a job each time, so the job reading runs along with every structure read here.
// Format_Error is left for the caller to examine.
Read Read_Of(const Lines& lines, std::optional<int> phase = std::nullopt) {
  Read r;
  Read_QRL_Structure(lines, r.cell, r.spg, r.atoms, std::nullopt, phase, &r.job);
  return r;
}

// Ten lines with phase_ at index 1 and 5. The title at index 0 lies before the first block, and
// the phases differ in cell length and atom count so that a mix-up would show.
const Lines two_phases = {
    "TITLE two phases",      "phase_1 first",  "Cell 5 5 5 90 90 90", "Spgr P 1",
    "Atom A1 O 0 0 0",       "phase_2 second", "Cell 6 6 6 90 90 90", "Spgr P -1",
    "Atom B1 O 0.1 0.2 0.3", "Atom B2 O 0 0 0"};

TEST(QrlReader, PhaseBlocks) {
  const auto blocks = QRL_Phase_Blocks(two_phases);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].first, 1);
  EXPECT_EQ(blocks[0].last, 5);  // both phase_ lines belong to the first block
  EXPECT_EQ(blocks[1].first, 5);
  EXPECT_EQ(blocks[1].last, 9);
  EXPECT_EQ(QRL_Phase_Blocks(Lines{"Cell 1 1 1 90 90 90"}).size(), 1u);

  Read r = Read_Of(two_phases, 2);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 6.0f);
  ASSERT_EQ(r.atoms.Count, 2);
  EXPECT_EQ(r.atoms.Atoms[0].Label, "B1");
  // The job is the whole text's: both phases are named.
  ASSERT_EQ(r.job.Phase_Count, 2);
  EXPECT_EQ(r.job.Phase_Name[1], "second");
  // Without a phase number the first is read. Its block also includes the phase_2 line, which is
  // no statement the atom walk takes, so the count stays 1.
  r = Read_Of(two_phases);
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 5.0f);
  EXPECT_EQ(r.atoms.Count, 1);
  r = Read_Of(two_phases, 3);
  EXPECT_EQ(Format_Error.message, " => Phase number 3 is not in this text of 2 phase(s)");
}

TEST(QrlReader, CellStatement) {
  struct Case {
    Lines lines;
    bool ok;
    float a = 0, sa = 0;
  };
  // The fields a and sa are looked at only when ok is true; for the failing texts the beginning of
  // the message is checked instead.
  const std::vector<Case> cases = {
      {{"Cell 5.4321(3) 5.4321(3) 7.1234(5) 90 90 120"}, true, 5.4321f, 0.0003f},
      {{"! cell 1 1 1 90 90 90", "CELL 3 4 5 90 90 90"}, true, 3.0f, 0.0f},
      // Our writer puts the title first: a title with the word cell is no cell.
      {{"TITLE The cell of haematite", "Cell 5.03 5.03 13.75 90 90 120"}, true, 5.03f, 0.0f},
      {{"Cell 5 5 5 90 90"}, false},
      {{"Cellparams 2 2 2 90 90 90"}, true, 2.0f, 0.0f},  // the word begins with the keyword
      {{"Title nothing"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.back());
    Cell_Type cell;
    // The last line, 10, lies beyond these short texts and must be cut to their end.
    Read_QRL_Cell(c.lines, 0, 10, cell);
    EXPECT_EQ(Format_Error.flag, !c.ok) << Format_Error.message;
    if (c.ok) {
      EXPECT_FLOAT_EQ(cell.Lengths[0], c.a);
      // The digit in brackets counts units of the last decimal: 5.4321(3) has the uncertainty
      // 0.0003.
      EXPECT_NEAR(cell.Lengths_Sigma[0], c.sa, 1e-8f);
    } else {
      EXPECT_EQ(Format_Error.message.rfind(" Bad Cell Parameters...", 0), 0u);
    }
  }
  Cell_Type cell;
  Read_QRL_Cell(Lines{"Cell 5.4321(3) 5.4321(3) 7.1234(5) 90 90 120"}, 0, 0, cell);
  EXPECT_NEAR(cell.Lengths_Sigma[2], 0.0005f, 1e-8f);
  EXPECT_FLOAT_EQ(cell.Angles_Sigma[2], 0.0f);
  Read_QRL_Cell(Lines{"Cell 5 5 5 90 90"}, 0, 0, cell);
  EXPECT_EQ(Format_Error.message, " Bad Cell Parameters... (line 1: Cell 5 5 5 90 90)");
}

TEST(QrlReader, SpaceGroupFromSymbolNumberGeneratorsOrOperators) {
  struct Case {
    Lines group_lines;
    int multiplicity;
  };
  // Two generators have to be multiplied out to 4 operators, with the Symm line beside them
  // ignored. A Symm list alone is taken as it stands, so its two operators give 2. In the last
  // case neither the comment nor the overlong word "Generators" may hide the Spgr line.
  const std::vector<Case> cases = {
      {{"Spgr P 21/c"}, 4},
      {{"SPACEG 14"}, 4},
      {{"Gen -x,y+1/2,-z+1/2", "gen -x,-y,-z", "Symm x,y,-z"}, 4},
      {{"Symm x,y,z", "SYMM -x,-y,-z"}, 2},
      {{"! Spgr P 1", "Generators x,y,z", "Spgr F m -3 m"}, 192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group_lines.back());
    // One cell serves all groups, the cubic one included: the reader does not compare the cell
    // with the symmetry.
    Lines lines = {"Cell 5 6 7 90 100 90"};
    lines.insert(lines.end(), c.group_lines.begin(), c.group_lines.end());
    Read r = Read_Of(lines);
    EXPECT_FALSE(Format_Error.flag) << Format_Error.message;
    EXPECT_EQ(r.spg.Multiplicity, c.multiplicity);
  }
  // With no group statement the read reports a fault but still returns the atom.
  Read r = Read_Of({"Cell 5 6 7 90 100 90", "Atom O1 O 0.1 0.2 0.3"});
  EXPECT_EQ(Format_Error.message.rfind(" Problems reading the Space Group symbol/number", 0), 0u);
  EXPECT_EQ(r.atoms.Count, 1);
}

TEST(QrlReader, AtomLines) {
  Atom_Record a;
  Read_QRL_Atom_Line("Atom Fe1 Fe3+ 0.1 0.2(1) 0.3", a);
  EXPECT_FALSE(Format_Error.flag);
  EXPECT_EQ(a.Label, "Fe1");
  EXPECT_EQ(a.Chem_Symbol, "Fe");
  EXPECT_EQ(a.Sfac_Symbol, "Fe3+");
  EXPECT_FLOAT_EQ(a.Charge, 3.0f);
  EXPECT_FLOAT_EQ(a.Biso, 0.0f);
  EXPECT_NEAR(a.X_Sigma[1], 0.1f, 1e-7f);
  // The value a cleared record holds when the line has no "#" text.
  EXPECT_EQ(a.Info, "None");

  Read_QRL_Atom_Line("  atom O1 O2- 0 0 0.25 0.5 1.0 # bridging oxygen", a);
  EXPECT_FALSE(Format_Error.flag);
  EXPECT_EQ(a.Chem_Symbol, "O");
  EXPECT_FLOAT_EQ(a.Charge, -2.0f);
  EXPECT_FLOAT_EQ(a.Biso, 0.5f);
  EXPECT_FLOAT_EQ(a.Occ, 1.0f);
  EXPECT_EQ(a.Info, " bridging oxygen");

  Read_QRL_Atom_Line("Atom Oxygen12 O 0 0 0 0.5 1.0 2.5 -1.5", a);
  EXPECT_EQ(a.Label, "Oxygen12");  // long labels are kept whole
  EXPECT_FLOAT_EQ(a.Moment, 2.5f);
  EXPECT_FLOAT_EQ(a.Charge, -1.5f);

  struct Charge_Case {
    std::string species;
    float charge;
  };
  // The digit may stand before or after the sign. A sign without a digit and a charge of two
  // digits both give 0.
  for (const Charge_Case& c : std::vector<Charge_Case>{
           {"Fe3+", 3}, {"O2-", -2}, {"Fe+3", 3}, {"K+", 0}, {"Nb10+", 0}, {"Cu", 0}}) {
    Read_QRL_Atom_Line("Atom X1 " + c.species + " 0 0 0", a);
    EXPECT_FLOAT_EQ(a.Charge, c.charge) << c.species;
  }

  // The single-line reader does not know where its line came from, so these messages carry no line
  // number.
  Read_QRL_Atom_Line("Atom O1 O", a);
  EXPECT_EQ(Format_Error.message, "Error reading parameters of atom:O1");
  Read_QRL_Atom_Line("Atom O1 O 0.1 0.2", a);
  EXPECT_EQ(Format_Error.message, "Error reading Coordinates of atom:O1");
  Read_QRL_Atom_Line("Site O1 O 0.1 0.2 0.3", a);
  EXPECT_EQ(Format_Error.message, " Error reading the ATOM keyword");
}

TEST(QrlReader, AtomsAreCompletedAndTheFirstFailureKept) {
  // Two lines fail here: Bad has two coordinates, and the Beta line of O3 two values instead of
  // six. The commented U_ij line must leave O2 isotropic.
  Read r = Read_Of({"Cell 5 5 5 90 90 90", "Spgr P m -3 m", "Atom Na1 Na 0 0 0",
                    "Atom Bad O 0.1 0.2", "Atom Cl1 Cl 0.5 0.5 0.5 1.1 0.5",
                    "U_ij 0.01 0.01 0.01 0 0 0", "Atom O2 O 0.2 0.2 0.2", "!U_ij 1 1 1 0 0 0",
                    "Atom O3 O 0.3 0.3 0.3", "Beta 0.01 0.02"});
  ASSERT_TRUE(Format_Error.flag);
  EXPECT_EQ(Format_Error.message, "Error reading Coordinates of atom:Bad (line 4: Atom Bad)");
  ASSERT_EQ(r.atoms.Count, 3);  // Bad and O3 (its anisotropic line fails) are not stored
  const auto& na = r.atoms.Atoms[0];
  EXPECT_EQ(na.Mult, 1);
  EXPECT_FLOAT_EQ(na.Occ, 1.0f / 48.0f);  // written 0: the site's share
  const auto& cl = r.atoms.Atoms[1];
  EXPECT_FLOAT_EQ(cl.Occ, 0.5f);  // as written
  EXPECT_EQ(cl.Thermal_Kind, "aniso");
  EXPECT_EQ(cl.Tensor_Kind, "beta");
  // The expected value comes from the same U numbers and the cell just read, which shows that the
  // reader converted the tensor and did not merely rename its kind.
  const auto beta = crystal::U_To_Beta({0.01f, 0.01f, 0.01f, 0, 0, 0}, r.cell);
  EXPECT_FLOAT_EQ(cl.Aniso[0], beta[0]);
  EXPECT_EQ(r.atoms.Atoms[2].Thermal_Kind, "isotr");
  // The point 0.2, 0.2, 0.2 lies on a body diagonal and has 8 images among the 48 operators.
  EXPECT_EQ(r.atoms.Atoms[2].Mult, 8);
}

TEST(QrlReader, FailedCellOrGroupLeavesAtomsUncompleted) {
  // Three angles of 120 degrees add up to 360, so the axes lie in one plane and the metric has no
  // inverse. The read stops before the atoms.
  Read r = Read_Of({"Cell 5 5 5 120 120 120", "Spgr P 1", "Atom O1 O 0 0 0"});
  EXPECT_EQ(Format_Error.message.rfind(" Bad Cell Parameters... the metric cannot be inverted", 0),
            0u)
      << Format_Error.message;
  EXPECT_EQ(r.atoms.Count, 0);
  // The cell is good here, so the atom is stored, but its occupancy stays at the 0 it was read
  // with because completion is skipped.
  r = Read_Of({"Cell 5 5 5 90 90 90", "Spgr Q 9 9", "Atom O1 O 0 0 0"});
  EXPECT_EQ(Format_Error.message.rfind(" Problems reading the Space Group symbol/number: ", 0), 0u)
      << Format_Error.message;
  ASSERT_EQ(r.atoms.Count, 1);
  EXPECT_FLOAT_EQ(r.atoms.Atoms[0].Occ, 0.0f);
}

TEST(QrlReader, SmallStatementReaders) {
  const Lines lines = {"Wave 1.5406 1.5444", "rngsl 0.05 0.6", "Spgr P 21/c",
                       "Subg P 21",          "# trans 9 9 9",  "Trans a-b,a+b,c;1/2,0,0",
                       "CELL 1 2 3 90 91 92"};
  float l1, l2, ratio, lo, hi;
  Read_QRL_Wave(lines, 0, 10, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.5406f);
  EXPECT_FLOAT_EQ(l2, 1.5444f);
  EXPECT_FLOAT_EQ(ratio, 0.5f);
  Read_QRL_Wave(lines, 1, 10, l1, l2, ratio);
  EXPECT_FLOAT_EQ(l1, 1.54056f);
  Read_QRL_Sinthl_Range(lines, 0, 10, lo, hi);
  EXPECT_FLOAT_EQ(lo, 0.05f);
  EXPECT_FLOAT_EQ(hi, 0.6f);
  std::string symbol;
  Read_QRL_Space_Group_Text(lines, 0, 10, symbol);
  EXPECT_EQ(symbol, "P 21/c");
  Read_QRL_Space_Group_Text(lines, 0, 10, symbol, true);
  EXPECT_EQ(symbol, "P 21");
  Read_QRL_Space_Group_Text(lines, 4, 10, symbol);
  EXPECT_EQ(Format_Error.message.rfind(" Problems reading the Space Group symbol/number", 0), 0u);
  Mat3F m{};
  Vec3F origin{};
  Read_QRL_Setting(lines, 0, 10, m, origin);
  EXPECT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(origin[0], 0.5f);
  // The numeric form of the same statement: nine matrix elements by rows, then the origin.
  Read_QRL_Setting(Lines{"Trans 1 0 0 0 1 0 0 0 1 0.25 0 0"}, 0, 0, m, origin);
  EXPECT_FLOAT_EQ(m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(origin[0], 0.25f);
  std::array<float, 6> six{};
  Read_QRL_Cell_Values(lines, 0, 10, six);
  EXPECT_FLOAT_EQ(six[5], 92.0f);
  Read_CELL_Line(lines[6], six);
  EXPECT_FALSE(Format_Error.flag);
  // Six numbers follow, so only the keyword can be the reason for the refusal.
  Read_CELL_Line("CELLS 1 2 3 4 5 6", six);
  EXPECT_EQ(Format_Error.message, " Error reading the CELL keyword");
  Read_CELL_Line("Cell 1 2 3", six);
  EXPECT_EQ(Format_Error.message, " Error reading the Cell Parameters");
}

TEST(QrlReader, AtomsAndPointsOfARange) {
  const Lines lines = {"Atom Fe1 Fe 0.1 0.2 0.3", "U_ij 1 1 1 0 0 0",
                       "Atom Fe2Long12345 Fe 0.5 0.5 0.5"};
  Atom_List atoms;
  Read_QRL_Atoms(lines, 0, 2, atoms);
  ASSERT_EQ(atoms.Count, 2);
  EXPECT_EQ(atoms.Atoms[0].Tensor_Kind, "u_ij");  // no completion
  geometry::Point_List points;
  Read_QRL_Points(lines, 0, 2, points);
  ASSERT_EQ(points.Point_Count, 2);
  // The label has exactly 12 characters, the most a point name keeps, so nothing is cut off. The
  // U_ij line between the atoms adds no point.
  EXPECT_EQ(points.Point_Name[1], "Fe2Long12345");
  EXPECT_FLOAT_EQ(points.Point_Pos[0][2], 0.3f);
}

}  // namespace
}  // namespace orbelin::formats
