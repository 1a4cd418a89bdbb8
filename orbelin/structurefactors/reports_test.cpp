// The listing and the scattering-table reports against golden texts written
// from their specified lines.
#include "orbelin/structurefactors/reports.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "orbelin/structurefactors/fixtures_test.h"
#include "orbelin/structurefactors/list_tables.h"
#include "orbelin/structurefactors/scattering_setup.h"

namespace orbelin::structurefactors {
namespace {

// Reads a whole golden file. A file that cannot be opened is reported by name and yields an empty
// string, so the caller's comparison still runs. A fatal ASSERT is not possible in a function that
// returns a value.
std::string Golden(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Refl_Set Listed_Reflections() {
  // The three values of s cover the distance column: 0.25 gives 2.00000, 0.61234 gives 0.81654,
  // and 0 has no distance. The indices -2 and 13 bring in a sign and a second digit.
  Refl_Set set = testing::Reflections({{1, 1, 1}, {-2, 0, 13}, {0, 0, 0}}, {0.25f, 0.61234f, 0.0f});
  const int mult[] = {8, 4, 1};
  // Stored by hand, so the listing is tested without any calculation. In the second reflection
  // Fc^2 is 10.628 but A^2 + B^2 is 10.561, which shows which of them the |Fc|^2 column uses.
  const float fc[] = {12.5f, 3.26f, 100.0f}, phase[] = {180.0f, 33.5f, 0.0f},
              a[] = {-12.5f, 2.70965f, 100.0f}, b[] = {0.0f, 1.79414f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    set.Ref[i].Mult = mult[i];
    set.Ref[i].Fc = fc[i];
    set.Ref[i].Phase = phase[i];
    set.Ref[i].A = a[i];
    set.Ref[i].B = b[i];
  }
  return set;
}

// The radiation text is read by the code rule, so "Nuc" and " nuclear" give
// the neutron title; the origin's distance is asterisks.
TEST(Listing, TitlesAndLinesForEveryRadiation) {
  const struct {
    const char* radiation;
    const char* golden;
  } cases[] = {{"nuc", "listing_nuc.txt"},       {"Nuc", "listing_nuc.txt"},
               {" nuclear", "listing_nuc.txt"},  {"ELE", "listing_ele.txt"},
               {"electrons", "listing_ele.txt"}, {"XRA", "listing_xra.txt"},
               {"xrays", "listing_xra.txt"}};
  const Refl_Set set = Listed_Reflections();
  for (const auto& c : cases) {
    std::ostringstream out;
    Write_StrFactors_List(out, set, c.radiation);
    EXPECT_FALSE(StrFactor_Error);
    EXPECT_EQ(out.str(), Golden(c.golden)) << c.radiation;
  }
}

// Leaving out the radiation also covers the default argument: the golden text has the X-ray title
// without the two empty lines before it.
TEST(Listing, WithoutRadiationAnEmptyListHasTheHeaderOnly) {
  std::ostringstream out;
  Write_StrFactors_List(out, Refl_Set{});
  EXPECT_EQ(out.str(), Golden("listing_default_empty.txt"));
}

TEST(Listing, UnknownRadiationWritesNothing) {
  std::ostringstream out;
  // The accepted long forms begin with a three-letter code, as "nuclear" does with "nuc";
  // "neutrons" begins with none of them. The message has to quote the text as it was passed.
  Write_StrFactors_List(out, Listed_Reflections(), "neutrons");
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(StrFactor_Error);
  EXPECT_NE(StrFactor_Error.message.find("\"neutrons\""), std::string::npos);
}

// Two species of one element carry one label; the first atom of each
// species gives f' and f''.
Atom_List Report_Atoms() {
  // Four atoms but three species: O3 repeats the scattering type of O1, while O-1 counts
  // separately from O.
  return testing::Atoms({testing::Atom("O1", "O", "O", {0.1f, 0.2f, 0.3f}),
                         testing::Atom("O2", "O-1", "O", {0.3f, 0.2f, 0.1f}),
                         testing::Atom("Fe1", "Fe+3", "Fe", {0.5f, 0.5f, 0.5f}),
                         testing::Atom("O3", "O", "O", {0.7f, 0.2f, 0.3f})});
}

TEST(Reports, ScatteringReportsOfTheSetUps) {
  const Atom_List atoms = Report_Atoms();
  const Refl_Set set = testing::Reflections({{1, 0, 0}}, {0.1f});
  const Spg_Record p1 = testing::Group("P 1");
  const struct {
    const char* radiation;
    std::optional<float> wavelength;
    const char* golden;
  } cases[] = {{"XRA", 1.5406f, "report_xray_cu.txt"},
               {"XRA", std::nullopt, "report_xray_no_wavelength.txt"},
               {"ELE", 1.5406f, "report_electrons.txt"}};
  // Both set-ups are held to the same golden text, each on a stream of its own, so their reports
  // cannot drift apart. A missing wavelength is expected to change the report without raising an
  // error.
  for (const auto& c : cases) {
    std::ostringstream single, list;
    Set_Form_Factors(atoms, c.radiation, c.wavelength, &single);
    EXPECT_FALSE(StrFactor_Error);
    EXPECT_EQ(single.str(), Golden(c.golden)) << c.golden;
    Allocate_SF_Work_Arrays(set, atoms, p1, c.radiation, c.wavelength, &list);
    EXPECT_FALSE(StrFactor_Error);
    EXPECT_EQ(list.str(), Golden(c.golden)) << c.golden << " (list set-up)";
  }
}

TEST(Reports, NeutronReportListsEachSymbolOnce) {
  // Fe2 differs from Fe1 in its scattering type, Fe+3. Nuclear scattering does not depend on the
  // ionic charge, so iron is to appear once.
  const Atom_List atoms = testing::Atoms({testing::Atom("Fe1", "Fe", "Fe", {0, 0, 0}),
                                          testing::Atom("Fe2", "Fe+3", "Fe", {0.5f, 0, 0}),
                                          testing::Atom("O1", "O", "O", {0, 0.5f, 0})});
  std::ostringstream out;
  Set_Form_Factors(atoms, "NUC", std::nullopt, &out);
  EXPECT_FALSE(StrFactor_Error);
  EXPECT_EQ(out.str(), Golden("report_neutrons.txt"));
  // AFP is held per atom, so both iron atoms need the value even though the report has one line
  // for them.
  EXPECT_EQ(AFP[0], AFP[1]);
}

TEST(Reports, SpeciesCountField) {
  // The counts are the smallest, the largest that fits three columns, and the first that does not.
  for (auto [count, text] : {std::pair{0, "  0"}, std::pair{999, "999"}, std::pair{1000, "***"}}) {
    std::ostringstream out;
    detail::Write_Species_Count(out, count);
    EXPECT_EQ(out.str(), std::string("   Number of chemically different species: ") + text + "\n");
  }
}

// The list set-up writes its report also when a species is missing, with
// the species it found; the single-reflection set-up writes nothing then.
TEST(Reports, MissingSpeciesStillReportedByTheListSetUp) {
  Atom_List atoms = Report_Atoms();
  // O3 shares its species with O1, so spoiling it removes no species from the report. That is why
  // the list set-up can be compared below with the golden text of the intact atoms.
  atoms.Atoms[3].Sfac_Symbol = "Xx";
  std::ostringstream single, list;
  Set_Form_Factors(atoms, "XRA", 1.5406f, &single);
  EXPECT_EQ(single.str(), "");
  Allocate_SF_Work_Arrays(testing::Reflections({{1, 0, 0}}, {0.1f}), atoms, testing::Group("P 1"),
                          "XRA", 1.5406f, &list);
  EXPECT_EQ(StrFactor_Error.message, "The Species xx   was not found");
  EXPECT_EQ(list.str(), Golden("report_xray_cu.txt"));
}

}  // namespace
}  // namespace orbelin::structurefactors
