// The set-up of the single-reflection route: species, anomalous terms,
// Fermi lengths, the radiation code and the failures.
#include "orbelin/structurefactors/scattering_setup.h"

#include <gtest/gtest.h>

#include <sstream>

#include "orbelin/structurefactors/fixtures_test.h"

namespace orbelin::structurefactors {
namespace {

using testing::Atom;
using testing::Atoms;

// Leading blanks go, three characters are kept in upper case and short texts are padded.
// Normalising does not validate: "neutrons" becomes "NEU", which Known_Radiation then rejects.
TEST(RadiationCode, NormalisedTexts) {
  const std::pair<std::optional<std::string_view>, const char*> cases[] = {
      {std::nullopt, "XRA"}, {"xray", "XRA"}, {" Xrays", "XRA"},    {"XRA", "XRA"},
      {"nuclear", "NUC"},    {"nuc", "NUC"},  {"electrons", "ELE"}, {"neutrons", "NEU"},
      {"X", "X  "},          {"", "   "}};
  for (const auto& [text, code] : cases) EXPECT_EQ(Radiation_Code(text), code);
  EXPECT_TRUE(Known_Radiation("NUC"));
  EXPECT_FALSE(Known_Radiation("NEU"));
}

TEST(SpeciesTables, SpeciesInOrderOfFirstAppearance) {
  Set_Form_Factors(
      Atoms({Atom("O1", "O", "O", {}), Atom("Fe1", "Fe+3", "Fe", {}), Atom("O2", "O", "O", {})}));
  ASSERT_FALSE(StrFactor_Error);
  EXPECT_EQ(Num_Species, 2);
  // The third atom reuses number 1 because its symbol leads to the same table row as the first.
  EXPECT_EQ(Atom_Species, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(Species_Z, (std::vector<float>{8, 26}));
  EXPECT_FLOAT_EQ(Species_C[1], 0.9707f);  // the "fe+3" row
}

TEST(SpeciesTables, UnknownSymbolsNameTheLastOne) {
  // The flag is module state that other tests may have set, so it is compared with its earlier
  // value: a failed set-up must leave it as it was.
  const bool ready = SF_Tables_Ready;
  Set_Form_Factors(Atoms({Atom("Fe1", "Fe3+", "Fe", {})}));
  EXPECT_EQ(StrFactor_Error.message, "The Species fe3+ was not found");
  Set_Form_Factors(
      Atoms({Atom("A", "Qq", "O", {}), Atom("B", "O", "O", {}), Atom("C", "Zz1", "O", {})}));
  // Two symbols are unknown and the later one is named. "Zz1" is padded to four characters, which
  // explains the second blank before "was".
  EXPECT_EQ(StrFactor_Error.message, "The Species zz1  was not found");
  EXPECT_EQ(Num_Species, 0);
  EXPECT_EQ(SF_Tables_Ready, ready);
}

// The column of the reference line nearest the wavelength; the terms go by
// the chemical symbol, so every ion of an element gets the element's.
TEST(SpeciesTables, AnomalousTermsAtTheNearestLine) {
  const Atom_List atoms =
      Atoms({Atom("Fe1", "Fe", "Fe", {}), Atom("Fe2", "Fe+3", "Fe", {}), Atom("D1", "D", "D", {})});
  // 1.0 lies 0.29 from 0.71 but about 0.54 from 1.5406, so it must give the same terms as 0.71.
  const struct {
    float wavelength;
    float fp, fpp;  // iron
  } cases[] = {{1.5406f, -1.179f, 3.204f},
               {0.71f, 0.301f, 0.845f},
               {1.0f, 0.301f, 0.845f},
               {2.0f, -2.095f, 0.566f}};
  for (const auto& c : cases) {
    Set_Form_Factors(atoms, "XRA", c.wavelength);
    ASSERT_FALSE(StrFactor_Error) << StrFactor_Error.message;
    EXPECT_FLOAT_EQ(AFP[0], c.fp) << c.wavelength;
    EXPECT_FLOAT_EQ(AFPP[0], c.fpp) << c.wavelength;
    EXPECT_EQ(AFP[1], AFP[0]);
    EXPECT_EQ(AFPP[1], AFPP[0]);
    EXPECT_EQ(AFP[2], 0.0f);  // not in the anomalous table: no terms, no error
    EXPECT_EQ(AFPP[2], 0.0f);
  }
  // Repeats the set-up without a wavelength after calls that filled the arrays: the zeros show
  // that no earlier terms survive.
  Set_Form_Factors(atoms, "XRA");
  EXPECT_EQ(AFP, std::vector<float>(3, 0.0f));
  EXPECT_EQ(AFPP, std::vector<float>(3, 0.0f));
}

TEST(SpeciesTables, ElectronsHaveNoAnomalousTerms) {
  // A wavelength is passed on purpose, to show that the electron route ignores it.
  Set_Form_Factors(Atoms({Atom("Fe1", "Fe", "Fe", {})}), "ELE", 1.5406f);
  ASSERT_FALSE(StrFactor_Error);
  EXPECT_EQ(AFP[0], 0.0f);
  EXPECT_EQ(AFPP[0], 0.0f);
  EXPECT_EQ(Num_Species, 1);
}

TEST(FermiLengths, LengthsAndTheFirstMissingElement) {
  Set_Form_Factors(Atoms({Atom("Fe1", "Fe", "Fe", {}), Atom("O1", "O", "O", {})}), "nuc");
  ASSERT_FALSE(StrFactor_Error);
  EXPECT_FLOAT_EQ(AFP[0], 0.945f);
  EXPECT_FLOAT_EQ(AFP[1], 0.5803f);
  EXPECT_EQ(AFPP, std::vector<float>(2, 0.0f));
  std::ostringstream out;
  Set_Form_Factors(
      Atoms({Atom("Fe1", "Fe", "Fe", {}), Atom("X1", "O", "Xx", {}), Atom("O1", "O", "O", {})}),
      "NUC", std::nullopt, &out);
  // "Xx" becomes the four-character key "XX  ", and with the blank of the message itself three
  // blanks precede "was".
  EXPECT_EQ(StrFactor_Error.message, "The Fermi Length of Species XX   was not found");
  EXPECT_FLOAT_EQ(AFP[0], 0.945f);
  EXPECT_EQ(AFP[2], 0.0f);  // atoms after the failing one are not treated
  // The stream was supplied, yet a failed look-up must suppress the whole report, including the
  // part for iron.
  EXPECT_EQ(out.str(), "");
}

TEST(FormFactors, UnknownRadiationIsAnError) {
  // Two values for a one-atom list: a reallocation would show in the size as well as in the
  // contents.
  AFP.assign(2, 5.0f);
  Set_Form_Factors(Atoms({Atom("O1", "O", "O", {})}), "neutrons");
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_NE(StrFactor_Error.message.find("\"neutrons\""), std::string::npos);
  EXPECT_EQ(AFP, std::vector<float>(2, 5.0f));  // nothing changed
}

// No atoms is a valid input: the arrays become empty, no error is set and the report is still
// written.
TEST(FormFactors, EmptyAtomList) {
  std::ostringstream out;
  Set_Form_Factors(Atom_List{}, "XRA", 1.5406f, &out);
  EXPECT_FALSE(StrFactor_Error);
  EXPECT_EQ(Num_Species, 0);
  EXPECT_TRUE(AFP.empty());
  EXPECT_NE(out.str().find("species:   0"), std::string::npos);
}

TEST(FormFactors, FailedAllocations) {
  const Atom_List atoms = Atoms({Atom("O1", "O", "O", {})});
  for (auto [name, message] : {std::pair{"AFP", "Error on memory for AFP"},
                               std::pair{"AFPP", "Error on memory for AFPP"}}) {
    detail::Failing_Allocation = name;
    Set_Form_Factors(atoms, "XRA");
    // Reset before the check, so that later set-ups allocate normally whatever the outcome here.
    detail::Failing_Allocation.clear();
    EXPECT_EQ(StrFactor_Error.message, message);
  }
  EXPECT_EQ(AFP, std::vector<float>(1, 0.0f));  // allocated before AFPP failed
}

}  // namespace
}  // namespace orbelin::structurefactors
