/*
 * Checks the control-file phase reader on two fixture files, in most tests after editing the
 * fixture's lines in memory. Read runs the reader into a fresh Phase, and the tests then look at
 * the shared Format_Error and at the cell, group and atoms that were filled. The edits address
 * lines of two_phases.pcr by 0-based position, so lines added to or removed from that fixture must
 * be matched by new indices here.
 */
#include "orbelin/formats/pcr_phase.h"

#include <gtest/gtest.h>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"

namespace orbelin::formats {
namespace {

using crystal::Atom_List;
using crystal::Cell_Type;
using symmetry::Spg_Record;

const std::string folder = std::string(QUORVANE_TESTDATA) + "/pcr/";

struct Phase {
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
};

// Failures show only in Format_Error, not in the returned Phase, so a test checks the flag before
// its next Read, which clears it.
Phase Read(const std::vector<std::string>& lines, std::optional<int> phase = std::nullopt) {
  Phase p;
  Read_PCR_Phase(lines, p.cell, p.spg, p.atoms, std::nullopt, phase);
  return p;
}

// The fixture with one line replaced (0-based), or with lines erased.
std::vector<std::string> Edited(const std::string& file, int index, const std::string& line) {
  std::vector<std::string> lines = Load_Structure_Lines(folder + file);
  // at() throws on an index past the end, so a fixture that became too short fails the test
  // instead of being written out of bounds.
  lines.at(static_cast<std::size_t>(index)) = line;
  return lines;
}

TEST(PcrPhase, TwoPhasesOfASinglePatternFile) {
  const auto lines = Load_Structure_Lines(folder + "two_phases.pcr");
  Phase first = Read(lines);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(first.cell.Lengths[2], 13.747f);  // the remark after "#" is not read
  EXPECT_EQ(first.spg.Multiplicity, 36);
  ASSERT_EQ(first.atoms.Count, 2);
  const auto& fe = first.atoms.Atoms[0];
  EXPECT_EQ(fe.Label, "Fe1");
  EXPECT_EQ(fe.Chem_Symbol, "Fe");
  EXPECT_EQ(fe.Sfac_Symbol, "FE+3");
  EXPECT_FLOAT_EQ(fe.X[2], 0.3553f);
  EXPECT_FLOAT_EQ(fe.Biso, 0.3f);
  EXPECT_FLOAT_EQ(fe.Occ, 0.33333f);  // as read
  // Fe1 lies on a special position, 12 of the group's 36. The ratio 12/36 is the 0.33333 of the
  // file, which shows that completing the atoms leaves Occ alone.
  EXPECT_EQ(fe.Mult, 12);
  EXPECT_EQ(fe.Thermal_Kind, "isotr");
  EXPECT_EQ(fe.Tensor_Kind, "beta");
  const auto& o = first.atoms.Atoms[1];
  EXPECT_EQ(o.Chem_Symbol, "O");
  EXPECT_EQ(o.Mult, 18);
  EXPECT_EQ(o.Thermal_Kind, "aniso");
  EXPECT_FLOAT_EQ(o.Aniso[0], 0.001f);
  // The last of the six betas, so the whole line after the atom's codes was taken.
  EXPECT_FLOAT_EQ(o.Aniso[5], 0.0006f);

  EXPECT_EQ(Read(lines, 1).atoms.Atoms[0].Label, "Fe1");
  // The second phase has its own cell, group and atoms; a reader that stayed in the first block
  // would give 13.747 and 36 again.
  Phase second = Read(lines, 2);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(second.cell.Lengths[0], 5.6402f);
  EXPECT_EQ(second.spg.Multiplicity, 192);
  ASSERT_EQ(second.atoms.Count, 2);
  EXPECT_EQ(second.atoms.Atoms[1].Label, "Cl1");
  EXPECT_EQ(second.atoms.Atoms[1].Chem_Symbol, "Cl");
  EXPECT_EQ(second.atoms.Atoms[1].Mult, 4);
}

TEST(PcrPhase, FormFactorLinesOfAnAtom) {
  // N_t 4: the atom's own form factor on four lines after its codes; N_t 5:
  // its betas and their codes after them as well.  The next atom follows.
  for (const int nt : {4, 5}) {
    SCOPED_TRACE(nt);
    std::vector<std::string> lines = Load_Structure_Lines(folder + "two_phases.pcr");
    // Index 34 is the Fe1 atom line and 35 its codes line. Only N_t differs between the two passes
    // of the loop.
    lines.at(34) = "Fe1    FE+3  0.00000  0.00000  0.35530  0.30000   0.33333   0   0   " +
                   std::to_string(nt) + "    0";
    std::vector<std::string> extra = {"  11.7695   4.7611   7.3573   0.3072   3.5222  15.3535",
                                      "   2.3045  76.8805   1.2805   0.0000   0.0000   0.0000",
                                      "   0.00     0.00     0.00     0.00     0.00     0.00",
                                      "   0.00     0.00     0.00     0.00     0.00     0.00"};
    if (nt == 5)
      extra.insert(extra.end(), {"    0.00700  0.00800  0.00900  0.00010  0.00020  0.00030",
                                 "       0.00     0.00     0.00     0.00     0.00     0.00"});
    // Inserting before index 36 puts the extra lines between Fe1's codes and the O1 atom line,
    // which moves to index 40 for N_t 4 and to 42 for N_t 5.
    lines.insert(lines.begin() + 36, extra.begin(), extra.end());
    const Phase p = Read(lines);
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    ASSERT_EQ(p.atoms.Count, 2);
    EXPECT_EQ(p.atoms.Atoms[0].Thermal_Kind, nt == 5 ? "aniso" : "isotr");
    // With N_t 4 no betas are given, so the tensor must stay zero; a form-factor value taken for a
    // beta would show here.
    EXPECT_FLOAT_EQ(p.atoms.Atoms[0].Aniso[0], nt == 5 ? 0.007f : 0.0f);
    EXPECT_EQ(p.atoms.Atoms[1].Label, "O1");
    // O1 comes out right only if the reader passed over exactly the inserted lines; one too many
    // or too few would shift its label and betas.
    EXPECT_FLOAT_EQ(p.atoms.Atoms[1].Aniso[5], 0.0006f);
  }
}

TEST(PcrPhase, MultiPatternFileThroughTheFrontDoor) {
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  // Goes through the general structure reader with the format named, so the hand-over to the phase
  // reader is tested along with the multi-pattern layout, where the phase count and Jbt stand in
  // other places.
  Read_Structure_File(folder + "multi_pattern.pcr", cell, spg, atoms, "pcr");
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(cell.Lengths[1], 5.398f);
  EXPECT_EQ(spg.Multiplicity, 8);
  ASSERT_EQ(atoms.Count, 3);
  EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "Pb");
  EXPECT_EQ(atoms.Atoms[2].Thermal_Kind, "aniso");
  EXPECT_FLOAT_EQ(atoms.Atoms[2].Aniso[2], 0.007f);
  EXPECT_EQ(atoms.Atoms[2].Mult, 4);
}

TEST(PcrPhase, FailuresKeepWhatWasRead) {
  struct Case {
    std::vector<std::string> lines;
    std::optional<int> phase;
    std::string message;
    int atoms;
  };
  // Index 4 is the run-flag line, whose third number announces the phases: 0 gives none, 3 gives
  // one more than the file holds. The edited cell line has five numbers instead of six. The O1
  // line at index 36 has three instead of five, and fails after Fe1 was read, so one atom remains.
  // On the line at index 28 the first number is Nat and the seventh Jbt.
  const std::vector<Case> cases = {
      {Edited("two_phases.pcr", 4, "   0   5   0   0   0   0   0"), std::nullopt,
       " No Phase information was found in this PCR file. Please, check it! ", 0},
      {Edited("two_phases.pcr", 4, "   0   5   3   0   0   0   0"), std::nullopt,
       " Locating Phases failed in this PCR. Please, check it!", 0},
      {Load_Structure_Lines(folder + "two_phases.pcr"), 3,
       " => Phase number 3 is not in this PCR file of 2 phase(s)", 0},
      {Edited("two_phases.pcr", 49, "   5.035000   5.035000  13.747000  90.000000  90.000000"),
       std::nullopt, " => Problems reading Cell Parameters on PCR file ", 0},
      {Edited("two_phases.pcr", 31, "                         <--Space group symbol"), std::nullopt,
       " => Problems reading Space group on PCR file ", 0},
      {Edited("two_phases.pcr", 36, "O1     O-2   0.30590  0.00000  0.25000"), std::nullopt,
       " => Problems reading Atoms on PCR file ", 1},
      // Nat 3 for two atom lines: only the atoms read, and the fault named.
      {Edited("two_phases.pcr", 28,
              "   3   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   5   0"),
       std::nullopt, " => Problems reading Atoms on PCR file : 2 atom lines for Nat = 3", 2},
      {Edited("two_phases.pcr", 28,
              "   2   0   0 0.0 0.0 1.0   1   0   0   0   0  0.000   0   5   0"),
       std::nullopt,
       " => Problems reading Atoms on PCR file : the atom lines of a phase with Jbt = 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Phase p = Read(c.lines, c.phase);
    ASSERT_TRUE(Format_Error.flag);
    // rfind from position 0 matches only at the start, so the expected text is a prefix and the
    // reader may add details after it.
    EXPECT_EQ(Format_Error.message.rfind(c.message, 0), 0u) << Format_Error.message;
    EXPECT_EQ(p.atoms.Count, c.atoms);
  }
  // No atoms is no fault.
  Phase p = Read(Edited("two_phases.pcr", 28,
                        "   0   0   0 0.0 0.0 1.0   0   0   0   0   0  0.000   0   5   0"));
  EXPECT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_EQ(p.atoms.Count, 0);
  // The group is still set, so Nat 0 skips the atoms without ending the reading of the phase.
  EXPECT_EQ(p.spg.Multiplicity, 36);
}

}  // namespace
}  // namespace orbelin::formats
