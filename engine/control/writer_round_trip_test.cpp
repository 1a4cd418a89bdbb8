#include <gtest/gtest.h>

#include "engine/control/control_file_test.h"
#include "engine/control/writer_test.h"
#include "engine/model/control_lines.h"

namespace engine::control {
namespace {

using testing::Reader_Context;
using testing::Reader_Fixture;

class Written_Fixtures : public ::testing::TestWithParam<Reader_Fixture> {};

// M1 = read(F), T1 = write(M1), M2 = read(T1), T2 = write(M2): T2 is T1 and
// M2 is M1 but for the normalisations of the writing.
TEST_P(Written_Fixtures, ReadBackToTheSameModel) {
  const Reader_Fixture& f = GetParam();
  Reader_Context first;
  f.settle(first.rc);
  first.read_file(f.control_file);
  ASSERT_EQ(first.code(), 0) << first.messages();
  const testing::Round_Trip r =
      testing::Run_Round_Trip(first, [&](Reader_Context& c) { f.settle(c.rc); });
  ASSERT_EQ(r.read2, 0) << r.messages2 << "\n" << r.t1;
  EXPECT_EQ(r.t2, r.t1);
  EXPECT_TRUE(r.differences.empty()) << r.differences << "explained:\n" << r.explained << r.t1;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

INSTANTIATE_TEST_SUITE_P(ControlFiles, Written_Fixtures,
                         ::testing::ValuesIn(testing::Reader_Fixtures()), testing::Fixture_Name);

// Generated models that failed once, kept as files: weights that do not sum
// to 1 (written as normalised, they moved in the last decimal at every run),
// a phase with a powder pattern then integrated data (whose reading wiped the
// powder pattern's strain and size models) and the reverse order (whose
// integrated block was written with the powder pattern's strain lines).
INSTANTIATE_TEST_SUITE_P(
    GeneratedFailures, Written_Fixtures,
    ::testing::Values(testing::Reader_Fixture{"powder_then_crystal.pcr", nullptr, nullptr},
                      testing::Reader_Fixture{"crystal_then_powder.pcr", nullptr, nullptr}),
    testing::Fixture_Name);

// Objects carried by rigid groups: a member whose type is an object has its
// form-factor lines (and a harmonic shell its table) after its internal
// coordinates, and they are written back there.
INSTANTIATE_TEST_SUITE_P(RigidGroupObjects, Written_Fixtures,
                         ::testing::Values(testing::Reader_Fixture{"rigid_objects.pcr", nullptr, nullptr}),
                         testing::Fixture_Name);

TEST(RigidGroupObjects, MembersReadTheirFormFactorLines) {
  Reader_Context c;
  c.read_file("rigid_objects.pcr");
  ASSERT_EQ(c.code(), 0) << c.messages();
  const model::PCR_Model& m = c.rc.Model;
  const model::Atom_Record& e = m.atom(4);
  EXPECT_EQ(e.Typ, "ELLI");
  EXPECT_EQ(e.N_t, 4);
  EXPECT_FLOAT_EQ(e.P(model::Atom_Column::Ix), 1.2f);  // (0, 1.2, 0) read as spherical
  const float ff[10] = {1.1f, 0.7f, 0.0f, 1.5f, 0.0f, 0.0f, 0.0f, 0.4f, 1.1f, -0.7f};
  for (int k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(e.P_at(19 + k), ff[k]) << "FF" << k + 1;
  EXPECT_FLOAT_EQ(e.C_at(19), 41.0f);
  EXPECT_FLOAT_EQ(e.C_at(27), 61.0f);
  const model::Atom_Record& s = m.atom(5);
  ASSERT_EQ(s.Spc, 1);
  ASSERT_EQ(m.Form_Factor_Tables.size(), 1u);
  EXPECT_EQ(m.Form_Factor_Tables[0].N, 3);
  EXPECT_FLOAT_EQ(s.P_at(22), 1.0f);
}

// The domain fractions of integrated data, six a line after the first five,
// end early or carry the last fraction (the rest of 1, not read): the lines
// written for any count of domains read back without a word about their
// values.
TEST(DomainFractions, ReadBackToTheirPlacesWithoutACountWarning) {
  // Domains, or (domains 0) scale factors.
  const std::pair<int, int> cases[] = {{7, 0}, {12, 0}, {13, 0}, {19, 0}, {20, 0}, {24, 0}, {0, 24}};
  for (const auto& [domains, factors] : cases) {
    SCOPED_TRACE(std::to_string(domains) + " domains, " + std::to_string(factors) + " scale factors");
    Reader_Context base;
    base.read_file("laue.pcr");
    ASSERT_EQ(base.code(), 0) << base.messages();
    base.rc.Model.phase(1).More = 1;  // the further-flag line carries N_Domains
    base.rc.Model.phase(1).N_Domains = domains;
    model::Phase_Pattern_Record& pp = base.rc.Model.phase_pattern(1, 1);
    if (factors > 0) pp.Num_ScaleFact = factors;
    // Distinct values, so that one read into another's place shows.
    for (std::size_t k = 1; k < static_cast<std::size_t>(std::max(domains, factors)); ++k)
      pp.slot(model::profile_lines::Scale_Place(k)).value = 0.001f * static_cast<float>(k);
    const std::string text = Write_PCR_Text(base.rc);
    Reader_Context again;
    Read_PCR_Text(again.rc, text);
    ASSERT_EQ(again.code(), 0) << again.messages() << text;
    EXPECT_EQ(again.out.str().find(" => Warning: file"), std::string::npos) << again.out.str() << text;
    EXPECT_EQ(Write_PCR_Text(again.rc), text);
  }
}

// A value written as a negative zero ("-0.00000", "-0.000") is written back
// so: the control file of an unchanged model reads and writes to itself.
TEST(NegativeZeros, AreAFixedPointOfReadingAndWriting) {
  Reader_Context base;
  Read_PCR_Text(base.rc, testing::Control_File{}.text());
  ASSERT_EQ(base.code(), 0) << base.messages();
  std::string text = Write_PCR_Text(base.rc);
  const std::pair<const char*, const char*> edits[] = {
      {"  0.00000    0.0  0.00000    0.0", " -0.00000    0.0  0.00000    0.0"},  // Zero
      {"      10.000       0.000", "      10.000      -0.000"},              // background
      {"   0.100000   0.000000   0.100000", "   0.100000  -0.000000   0.100000"},  // V
  };
  for (const auto& [from, to] : edits) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, std::string(from).size(), to);
  }
  Reader_Context again;
  Read_PCR_Text(again.rc, text);
  ASSERT_EQ(again.code(), 0) << again.messages();
  EXPECT_EQ(Write_PCR_Text(again.rc), text);
}

// A phase whose profile code for a pattern is 0 takes the pattern's code
// (the editor's templates and imports write it so).  The writer gives such a
// phase the lines of the pattern's code, which the reader then expects: the
// thermal-neutron pulse line and the additional shape line of code 10 here,
// without which the reader took the next lines in their places.
TEST(PhaseProfileCode, ZeroIsWrittenWithTheLinesOfThePatternsCode) {
  Reader_Context first;
  first.read_file("tof_chebychev.pcr");
  ASSERT_EQ(first.code(), 0) << first.messages();
  model::PCR_Model& m = first.rc.Model;
  ASSERT_EQ(m.pattern(1).Npr, 10);
  model::Phase_Pattern_Record& pp = m.phase_pattern(1, 1);
  pp.Npr = 0;
  pp.slot(model::Phase_Slot::Shp1).value = 0.25f;
  pp.slot(model::Phase_Slot::Shp2).value = 0.5f;
  const std::string text = Write_PCR_Text(first.rc);
  Reader_Context again;
  Read_PCR_Text(again.rc, text);
  ASSERT_EQ(again.code(), 0) << again.messages() << text;
  EXPECT_EQ(again.out.str().find("Warning"), std::string::npos) << again.out.str();
  const model::Phase_Pattern_Record& back = again.rc.Model.phase_pattern(1, 1);
  EXPECT_EQ(back.Npr, 10);
  EXPECT_FLOAT_EQ(back.value(model::Phase_Slot::Shp1), 0.25f);
  EXPECT_FLOAT_EQ(back.value(model::Phase_Slot::Shp2), 0.5f);
  for (const model::Phase_Slot s : {model::Phase_Slot::Alph0t, model::Phase_Slot::Beta0t,
                                     model::Phase_Slot::Alph1t, model::Phase_Slot::Beta1t})
    EXPECT_FLOAT_EQ(back.value(s), pp.value(s)) << "thermal pulse term at place " << static_cast<int>(s);
}

}  // namespace
}  // namespace engine::control
