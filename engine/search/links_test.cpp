// The links of the searched parameters and the kept-solution table.
#include "engine/search/links.h"

#include <gtest/gtest.h>

#include "engine/intensities/test_support_test.h"
#include "engine/search/solutions.h"

namespace engine::search {
namespace {

using model::Atom_Column;
using model::Phase_Slot;

// Two atoms in phase 1, parameters numbered by hand (multipliers in code).
struct Links_Job {
  // The references below bind into job, so it has to stay the first member.
  intensities::testing::Job job{1, 10, 12};
  run::Run_Context& rc = job.rc;
  model::PCR_Model& m = job.m;
  // Pattern 1, phase 1, no atoms before it and two of its own, matching the sizes set in the
  // constructor.
  Phase_Frame f{1, 1, 0, 2};
  Links_Job() {
    m.Atoms.resize(2);
    m.phase(1).Nat = 2;
  }
  // Makes slot s carry parameter n with the given multiplier and starting value.
  void carry(model::Param_Slot& s, int n, float mult, float value) {
    s.number = n;
    s.code = mult;
    s.value = value;
  }
  model::Param_Slot& atom(int a, Atom_Column c) { return m.atom(a).slot(c); }
};

TEST(ParamLinks, StepsMoveEveryLinkedSlotByItsMultiplier) {
  Links_Job j;
  j.carry(j.atom(1, Atom_Column::X), 3, 1.0f, 0.1f);
  j.carry(j.atom(1, Atom_Column::Y), 3, -1.0f, 0.2f);
  j.carry(j.atom(2, Atom_Column::Z), 3, 0.5f, 0.3f);
  j.carry(j.atom(2, Atom_Column::Biso), 4, 1.0f, 1.0f);
  j.carry(j.job.pp().slot(Phase_Slot::Scale), 4, 1.0f, 7.0f);  // atoms lead: not linked
  // Carried by no atom, so parameter 5 falls through to the phase slots.
  j.carry(j.job.pp().slot(Phase_Slot::Scale + 1), 5, 2.0f, 1.0f);
  // Number 6 is carried nowhere; it still has to give an entry, of kind None.
  const std::vector<Param_Links> L = Build_Param_Links(j.rc, j.f, {3, 4, 5, 6});
  ASSERT_EQ(L.size(), 4u);
  EXPECT_EQ(L[0].kind, Param_Links::Kind::Atoms);
  EXPECT_EQ(L[0].slots.size(), 3u);
  EXPECT_EQ(L[1].slots.size(), 1u);
  EXPECT_EQ(L[2].kind, Param_Links::Kind::Phase);
  EXPECT_EQ(L[3].kind, Param_Links::Kind::None);
  float t = 0.1f;
  // A step of 0.1 gives 0.1 + 0.1, 0.2 - 0.1 and 0.3 + 0.5 * 0.1.
  EXPECT_FALSE(Apply_Param_Step(L[0], t));
  EXPECT_FLOAT_EQ(j.atom(1, Atom_Column::X).value, 0.2f);
  EXPECT_FLOAT_EQ(j.atom(1, Atom_Column::Y).value, 0.1f);
  EXPECT_FLOAT_EQ(j.atom(2, Atom_Column::Z).value, 0.35f);
  t = 0.5f;
  Apply_Param_Step(L[1], t);
  // The scale carries number 4 as well but stays at 7, since the atom slot took the link.
  EXPECT_FLOAT_EQ(j.job.pp().value(Phase_Slot::Scale), 7.0f);
  Apply_Param_Step(L[2], t);
  // 1 + 2 * 0.5 = 2.
  EXPECT_FLOAT_EQ(j.job.pp().value(Phase_Slot::Scale + 1), 2.0f);
  // Set: the leading slot takes the value, the others follow its shift.
  Set_Param_Value(j.rc, j.f, 3, 0.5f);
  // X goes from 0.2 to 0.5, a shift of 0.3; Y follows with 0.1 - 0.3 and Z with 0.35 + 0.15.
  EXPECT_FLOAT_EQ(j.atom(1, Atom_Column::X).value, 0.5f);
  EXPECT_FLOAT_EQ(j.atom(1, Atom_Column::Y).value, -0.2f);
  EXPECT_FLOAT_EQ(j.atom(2, Atom_Column::Z).value, 0.5f);
  std::vector<float> values(13, -9.0f);
  Collect_Param_Values(j.rc, j.f, values);
  EXPECT_FLOAT_EQ(values[3], 0.5f);
  // The atom's value after its step of 0.5, not the 7 of the scale, which comes later in the
  // visit.
  EXPECT_FLOAT_EQ(values[4], 1.5f);
  // Nothing carries 6, so the filler value has to survive.
  EXPECT_FLOAT_EQ(values[6], -9.0f);
}

TEST(ParamLinks, DomainStepsKeepThePopulationsInside) {
  Links_Job j;
  j.m.phase(1).Domain_Set = 1;
  model::Domain_Set& ds = j.m.Domain_Sets[0];
  ds.Domains.resize(2);
  ds.Domains[0].Population = {0.7f, 0.0f};
  ds.Domains[0].Number = {2.0f, 0.0f};
  ds.Domains[0].Code = {1.0f, 0.0f};
  // The last domain compensates; it carries no number of its own.
  ds.Domains[1].Population = {0.3f, 0.0f};
  const std::vector<Param_Links> L = Build_Param_Links(j.rc, j.f, {2});
  ASSERT_EQ(L[0].kind, Param_Links::Kind::Domain);
  float t = 0.5f;
  EXPECT_TRUE(Apply_Param_Step(L[0], t));
  // The full step would leave 0.3 - 0.5 = -0.2 in the last domain, so it is halved once. The two
  // populations still add up to 1.
  EXPECT_FLOAT_EQ(t, 0.25f);
  EXPECT_FLOAT_EQ(ds.Domains[0].Population[0], 0.95f);
  EXPECT_FLOAT_EQ(ds.Domains[1].Population[0], 0.05f);
}

TEST(SolutionTable, InsertionMovesValuesAndParametersTogether) {
  Links_Job j;
  j.m.Nsolu = 4;
  auto& A = j.rc.Arrays;
  A.NUMPAR(3) = 1;
  A.NUMPAR(4) = 1;
  j.carry(j.atom(1, Atom_Column::X), 3, 1.0f, 0.0f);
  j.carry(j.job.pp().slot(Phase_Slot::Scale), 3, 0.5f, 2.0f);  // linked to the atom
  j.carry(j.atom(2, Atom_Column::Y), 4, 1.0f, 0.0f);
  Solutions(j.rc).Clear();
  // Fills the four places with costs 1 to 4, x = 0.1 k and y = 0.2 k.
  for (int k = 1; k <= 4; ++k) {
    j.atom(1, Atom_Column::X).value = 0.1f * static_cast<float>(k);
    j.atom(2, Atom_Column::Y).value = 0.2f * static_cast<float>(k);
    Insert_Solution(j.rc, j.f, k, static_cast<float>(k));
  }
  j.atom(1, Atom_Column::X).value = 0.9f;
  // Goes in at place 2: the former second and third move down one place and the one of cost 4
  // drops out.
  Insert_Solution(j.rc, j.f, 2, 1.5f);
  const auto& list = Solutions(j.rc).Best_RF2_List;
  const float expected_cost[] = {1, 1.5f, 2, 3};
  const float expected_x[] = {0.1f, 0.9f, 0.2f, 0.3f};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_FLOAT_EQ(list[static_cast<std::size_t>(k - 1)], expected_cost[k - 1]) << k;
    EXPECT_FLOAT_EQ(A.SOLUC(3, static_cast<std::size_t>(k)), expected_x[k - 1]) << k;
  }
  // Place 4 now holds the former third solution, whose y was 0.2 * 3.
  EXPECT_FLOAT_EQ(A.SOLUC(4, 4), 0.6f);
  // Solution 1 back into the model: the phase slot follows half the shift.
  Apply_Best_Solution(j.rc, j.f);
  EXPECT_FLOAT_EQ(j.atom(1, Atom_Column::X).value, 0.1f);
  // X goes back from 0.9 to 0.1, a shift of -0.8, of which the scale takes half: 2 - 0.4 = 1.6.
  EXPECT_FLOAT_EQ(j.job.pp().value(Phase_Slot::Scale), 2.0f - 0.5f * 0.8f);
  EXPECT_FLOAT_EQ(j.atom(2, Atom_Column::Y).value, 0.2f);
  // A box of no width puts the leading slot at its limit.
  A.VLIM1(4) = A.VLIM2(4) = 0.375f;
  Random_Configuration(j.rc, j.f);
  // Both limits of parameter 4 are 0.375, so the result does not depend on the random draw.
  EXPECT_FLOAT_EQ(j.atom(2, Atom_Column::Y).value, 0.375f);
}

}  // namespace
}  // namespace engine::search
