/*
 * Builds groups from Shubnikov symbols and checks which operators come out with time reversal,
 * what a bad symbol does to the error state, and how the report is laid out. Most checks go
 * through a helper that reduces the operators to the set of rotations marked -1. The error flag is
 * shared by the library, so a test reads it straight after the build it belongs to.
 */
#include "orbelin/magnetic/shubnikov.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "orbelin/magnetic/fixtures_test.h"
#include "orbelin/symmetry/element_symbols.h"

namespace orbelin::magnetic {
namespace {

// The rotations with time reversal of the group built from the symbol.
std::set<Mat3I> Primed_Rotations(const Shubnikov_Group& s) {
  // Keyed by rotation, so operators that differ only by a translation, such as centring copies,
  // count once; sizes checked against this set are numbers of rotations, not of operators.
  std::set<Mat3I> out;
  for (int o = 0; o < s.group.Multiplicity; ++o)
    if (s.time_inversion[static_cast<std::size_t>(o)] == -1) out.insert(s.group.Sym_Op[static_cast<std::size_t>(o)].Rot);
  return out;
}

// Every type-III magnetic group against pymatgen's time reversals.
TEST(BuildShubnikovGroup, TimeReversalsOfEveryTypeThreeGroup) {
  const auto& rot = testing::Rotation_Table();
  int symbols = 0;
  for (const std::string& line : testing::Fixture_Lines("shubnikov_flags.tsv")) {
    const std::size_t tab = line.find('\t');
    const std::string symbol = line.substr(0, tab);
    std::set<Mat3I> expected;
    std::istringstream in(line.substr(tab + 1));
    // The numbers after the tab are positions in the rotation table, which therefore has to keep
    // its order for the fixture to stay valid.
    int index = 0;
    while (in >> index) expected.insert(rot[static_cast<std::size_t>(index)]);
    Shubnikov_Group s;
    Magnetic_K_Symmetry k;
    Build_Shubnikov_Group(symbol, s, k);
    ASSERT_FALSE(Magnetic_Error.flag) << symbol << ": " << Magnetic_Error.message;
    ASSERT_EQ(Primed_Rotations(s), expected) << symbol;
    // Half of the operators carry time reversal, centring copies alike.
    const int primed = static_cast<int>(std::count(s.time_inversion.begin(),
                                                   s.time_inversion.begin() + s.group.Multiplicity, -1));
    ASSERT_EQ(2 * primed, s.group.Multiplicity) << symbol;
    ++symbols;
  }
  // Without this count an empty or shortened fixture would pass, because the loop would simply
  // check fewer symbols.
  EXPECT_EQ(symbols, 674);
}

TEST(BuildShubnikovGroup, PrimesMarkWholeClassesOfOperators) {
  Shubnikov_Group s;
  Magnetic_K_Symmetry k;
  // Preset to show that the build overwrites a record already in use.
  k.model_name = "kept?";
  Build_Shubnikov_Group("P 4' 2 2'", s, k);
  ASSERT_FALSE(Magnetic_Error.flag);
  EXPECT_EQ(s.symbol, "P 4' 2 2'");
  EXPECT_EQ(s.group.HM_Symbol, "P 4 2 2");
  EXPECT_EQ(k.model_name, "Unnamed Model");
  // Both fourfold rotations and both diagonal twofolds, nothing else.
  std::set<std::string> primed;
  for (int o = 0; o < s.group.Multiplicity; ++o)
    if (s.time_inversion[static_cast<std::size_t>(o)] == -1)
      primed.insert(symmetry::SymOp_Text_To_Symbol(s.group.Sym_Op_Text[static_cast<std::size_t>(o)]).substr(0, 2));
  // The two diagonal twofolds share the entry "2 ", so the set has three members; the size check
  // that follows settles that there are four primed rotations.
  EXPECT_EQ(primed, (std::set<std::string>{"4+", "4-", "2 "}));
  EXPECT_EQ(Primed_Rotations(s).size(), 4u);

  // A primed inversion; the inversion that three primed glides give, with
  // the centre away from the origin (origin choice 1).
  const Mat3I inversion = symmetry::Negated(symmetry::Identity_Rotation);
  Build_Shubnikov_Group("P -1'", s, k);
  EXPECT_EQ(Primed_Rotations(s), (std::set<Mat3I>{inversion}));
  // The inversion is the product of the three mirror parts, so its sign is (-1)(-1)(-1) = -1. With
  // the three glides that makes four primed rotations, while the twofolds, products of two glides,
  // stay unprimed.
  Build_Shubnikov_Group("P n' n' n':1", s, k);
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  EXPECT_EQ(s.group.Centre_Code, 0);
  EXPECT_EQ(Primed_Rotations(s).count(inversion), 1u);
  EXPECT_EQ(Primed_Rotations(s).size(), 4u);
  for (int o = 0; o < s.group.Multiplicity; ++o) {
    if (s.group.Sym_Op[static_cast<std::size_t>(o)].Rot == inversion) {
      EXPECT_EQ(s.time_inversion[static_cast<std::size_t>(o)], -1) << s.group.Sym_Op_Text[static_cast<std::size_t>(o)];
    }
  }

  // Letter case is normalised on input. Signs -1, +1, -1 on the three planes prime two mirrors and
  // two twofolds, and leave the inversion at +1.
  Build_Shubnikov_Group("P N' M A'", s, k);
  EXPECT_EQ(s.symbol, "P n' m a'");
  EXPECT_EQ(Primed_Rotations(s).size(), 4u);

  // The lattice part is read as its letter; no primes, no time reversal.
  Build_Shubnikov_Group("P_c 2 2 2", s, k);
  EXPECT_EQ(s.group.HM_Symbol, "P 2 2 2");
  EXPECT_TRUE(Primed_Rotations(s).empty());
  // Counts over the whole array, so the entries beyond Multiplicity must hold 1 as well.
  EXPECT_EQ(std::count(s.time_inversion.begin(), s.time_inversion.end(), 1), Shubnikov_Group::max_ops);
}

TEST(BuildShubnikovGroup, SymbolsThatNameNoMagneticGroup) {
  // In P 3' the cube of the rotation is the identity, yet its sign would be -1. In P 4' 2' 2' the
  // fourfold times the first twofold gives a diagonal one with sign +1, against its prime.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"P 3'", "do not fit one magnetic group"},
      {"P 4' 2' 2'", "do not fit one magnetic group"},
      {"P 1'", "do not fit one magnetic group"},
      {"P 4 2 q", "Error in the Shubnikov symbol"},
      {"Q 4 2 2", "Error building the Shubnikov group"},
      {"P m m m m", "Error in the Shubnikov symbol"},
  };
  for (const auto& [symbol, message] : cases) {
    Shubnikov_Group s;
    Magnetic_K_Symmetry k;
    // Cleared for each case, so that a flag left by the previous symbol cannot make this one pass.
    Init_Err_Magnetic();
    Build_Shubnikov_Group(symbol, s, k);
    EXPECT_TRUE(Magnetic_Error.flag) << symbol;
    EXPECT_NE(Magnetic_Error.message.find(message), std::string::npos) << symbol << ": " << Magnetic_Error.message;
  }
}

TEST(ReportShubnikovGroup, SymbolAfterTheTitleAndEveryOperator) {
  Shubnikov_Group s;
  Magnetic_K_Symmetry k;
  Build_Shubnikov_Group("C m' c' m", s, k);
  std::ostringstream out;
  Report_Shubnikov_Group(s, out);
  const std::vector<std::string> lines = testing::Lines(out.str());
  // Must stop the test here if the report is short, since fixed lines are indexed next.
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[2], "        Information on Space Group: ");
  EXPECT_EQ(lines[5], " =>       Shubnikov Symbol: C m' c' m");
  EXPECT_EQ(lines[6], " =>  Number of Space group:  63");
  const auto centring = std::find(lines.begin(), lines.end(), " => Centring vectors:  1");
  ASSERT_NE(centring, lines.end());
  EXPECT_EQ(centring[1], (" => Latt( 1): (1/2,1/2,0)" + std::string(75, ' ')));
  // Eight rotations times two for the C centring give 16 operators.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind(" => SYMM(", 0) == 0; }),
            16);
  EXPECT_EQ(lines.back().substr(49, 8), "Symbol: ");
  EXPECT_EQ(out.str().find("Wyckoff"), std::string::npos);
}

}  // namespace
}  // namespace orbelin::magnetic
