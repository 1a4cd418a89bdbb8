#include "engine/control/model_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/control/fixtures_test.h"
#include "engine/control/model_edit_test.h"
#include "engine/control/write_pcr.h"
#include "engine/run/table_schema.h"

namespace engine::control {
namespace {

using testing::Reader_Context;

// The operation on the model read from `fixture`, with the caller's new
// count, writes the control file that the hand-edited `expected` file
// writes.
TEST(ModelEdit, WrittenFileIsTheHandEditedOne) {
  struct Case {
    const char* fixture;
    std::function<bool(Run_Context&)> op;
    const char* expected;
  } cases[] = {
      {"edit_patterns.pcr",
       [](Run_Context& rc) { return Delete_Pattern(rc, 2) && (--rc.Model.NPATT, true); },
       "edit_patterns_without_2.pcr"},
      {"edit_patterns.pcr",
       [](Run_Context& rc) { return Copy_Pattern(rc, 1) && (++rc.Model.NPATT, true); },
       "edit_patterns_copy_1.pcr"},
      {"edit_phases.pcr",
       [](Run_Context& rc) { return Delete_Phase(rc, 1) && (--rc.Model.Nph, true); },
       "edit_phases_without_1.pcr"},
      {"magnetic_multi.pcr",
       [](Run_Context& rc) { return Copy_Phase(rc, 1) && (++rc.Model.Nph, true); },
       "magnetic_multi_copy_1.pcr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Reader_Context edited;
    edited.read_file(c.fixture);
    ASSERT_EQ(edited.code(), 0) << edited.messages();
    ASSERT_TRUE(c.op(edited.rc)) << edited.out.str();
    Reader_Context by_hand;
    by_hand.read_file(c.expected);
    ASSERT_EQ(by_hand.code(), 0) << by_hand.messages();
    EXPECT_EQ(Write_PCR_Text(edited.rc), Write_PCR_Text(by_hand.rc));
    EXPECT_EQ(edited.rc.Memory_Total, run::Work_Array_Bytes(edited.rc));
  }
}

// The properties over the fixtures: the tables of what stays are kept under
// their new numbers, the columns move whole, a copy taken away again gives
// the model back.
TEST(ModelEdit, EveryEditOfTheFixturesKeepsWhatStays) {
  for (const char* name : {"edit_patterns.pcr", "edit_phases.pcr"}) {
    SCOPED_TRACE(name);
    Reader_Context c;
    c.read_file(name);
    ASSERT_EQ(c.code(), 0) << c.messages();
    testing::Check_Every_Edit(c.rc);
  }
}

// A request that cannot be done names the pattern or phase and the limit,
// and leaves the model as it was.
// A pattern and a phase added to a reset model are those of a model reset
// with them: the editor's new pattern and phase take the reset's defaults.
TEST(ModelEdit, AppendedPatternAndPhaseHaveTheResetDefaults) {
  run::Run_Context added;
  added.Model.NPATT = 1;
  Reset_PCR_Model(added);
  ASSERT_TRUE(Append_Pattern(added, false));
  added.Model.NPATT = 2;
  ASSERT_TRUE(Append_Phase(added));
  added.Model.Nph = 2;
  run::Run_Context reset;
  reset.Model.NPATT = 2;
  Reset_PCR_Model(reset);
  model::Size_Phase_Tables(reset.Model, 2);
  reset.Model.Nph = 2;
  EXPECT_EQ(Dump_Model(added), Dump_Model(reset));
  EXPECT_EQ(added.Model.pattern(2).Job, 2);
  EXPECT_EQ(added.Model.phase(2).Max_Amplitude, 2.0f);
}

TEST(ModelEdit, RefusalsLeaveTheModel) {
  struct Case {
    const char* what;
    std::function<void(PCR_Model&)> shape;
    std::function<bool(Run_Context&)> op;
    const char* message;
  } cases[] = {
      {"pattern 0", {}, [](Run_Context& rc) { return Delete_Pattern(rc, 0); },
       " => Error deleting Pattern 0: the model has 3 patterns\n"},
      {"pattern 4 of 3", {}, [](Run_Context& rc) { return Delete_Pattern(rc, 4); },
       " => Error deleting Pattern 4: the model has 3 patterns\n"},
      {"copy of pattern 5", {}, [](Run_Context& rc) { return Copy_Pattern(rc, 5); },
       " => Error copying Pattern 5: the model has 3 patterns\n"},
      {"80 patterns", [](PCR_Model& m) { m.NPATT = 80; },
       [](Run_Context& rc) { return Copy_Pattern(rc, 1); },
       " => Error copying the Pattern. You already have the maximum number of patterns allowed!\n"
       " => Pattern 1 not copied: 80 patterns loaded, the limit is 80\n"},
      {"phase 3 of 2", {}, [](Run_Context& rc) { return Delete_Phase(rc, 3); },
       " => Error deleting Phase 3: the model has 2 phases\n"},
      {"no phase", [](PCR_Model& m) { m.Nph = 0; },
       [](Run_Context& rc) { return Delete_Phase(rc, 1); },
       " => Error deleting Phase. None phase is defined at the moment!\n"},
      {"copy of phase 0", {}, [](Run_Context& rc) { return Copy_Phase(rc, 0); },
       " => Error copying Phase 0: the model has 2 phases\n"},
      {"16 phases", [](PCR_Model& m) { m.Nph = 16; }, [](Run_Context& rc) { return Copy_Phase(rc, 1); },
       " => Error copying the Phase. You already have the maximum number of phases allowed!\n"
       " => Phase 1 not copied: 16 phases loaded, the limit is 16\n"},
      {"831 atoms",
       [](PCR_Model& m) {
         m.phase(2).Nat = 415;
         m.Atoms.resize(417);
       },
       [](Run_Context& rc) { return Copy_Phase(rc, 2); },
       " => Error copying the Phase. The maximum number of atoms allowed was superada!\n"
       " => Phase 2 not copied: 417 + 415 atoms, the limit is 830\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reader_Context r;
    r.read_file("edit_patterns.pcr");
    ASSERT_EQ(r.code(), 0);
    if (c.shape) c.shape(r.rc.Model);
    r.out.str("");
    const std::string dump = Dump_Model(r.rc);
    EXPECT_FALSE(c.op(r.rc));
    EXPECT_EQ(r.out.str(), c.message);
    EXPECT_TRUE(Dump_Model(r.rc) == dump);
  }
}

// The atom limit is inclusive: 830 atoms after the copy are accepted.
TEST(ModelEdit, CopyUpToTheAtomLimit) {
  Reader_Context r;
  r.read_file("edit_patterns.pcr");
  r.rc.Model.phase(2).Nat = 414;
  r.rc.Model.Atoms.resize(416);
  ASSERT_TRUE(Copy_Phase(r.rc, 2));
  EXPECT_EQ(r.rc.Model.Atoms.size(), 830u);
  EXPECT_EQ(r.rc.Model.Phases.size(), 3u);
}

// An allocation that fails while a pattern is copied leaves the model, the
// work arrays and the count as they were.
TEST(ModelEdit, FailedCopyKeepsEverything) {
  Reader_Context r;
  r.read_file("edit_patterns.pcr");
  Run_Context& rc = r.rc;
  const std::string dump = Dump_Model(rc), text = Write_PCR_Text(rc);
  const long long bytes = rc.Memory_Total;
  rc.Memory_Limit = bytes + 1000000;
  r.out.str("");
  EXPECT_FALSE(Copy_Pattern(rc, 1));
  EXPECT_EQ(rc.Model.NPATT, 3);
  EXPECT_EQ(rc.Memory_Total, bytes);
  EXPECT_EQ(Dump_Model(rc), dump);
  EXPECT_EQ(Write_PCR_Text(rc), text);
  EXPECT_EQ(rc.Arrays.Y.cols, 3u);
  EXPECT_NE(r.out.str().find(" => Error Allocating the incremented Pattern Arrays\n"), std::string::npos);
}

// The satellite references follow their atoms when the phase before them
// goes and when their phase is copied.
TEST(ModelEdit, SatelliteReferencesFollowTheirAtoms) {
  Reader_Context r;
  r.read_file("edit_phases.pcr");
  Run_Context& rc = r.rc;
  const auto slot16 = [&](int atom) { return rc.Model.atom(atom).P(model::Place_Number<model::Atom_Column>(16)); };
  EXPECT_FLOAT_EQ(slot16(5), 3.04f);
  ASSERT_TRUE(Copy_Phase(rc, 2));
  ++rc.Model.Nph;
  EXPECT_FLOAT_EQ(slot16(5), 3.04f);  // the source keeps its own
  EXPECT_FLOAT_EQ(slot16(8), 6.07f);  // the copy points at the copied atoms
  ASSERT_TRUE(Delete_Phase(rc, 1));
  --rc.Model.Nph;
  EXPECT_FLOAT_EQ(slot16(3), 1.02f);
  EXPECT_FLOAT_EQ(slot16(6), 4.05f);
}

// Each inventory comes from the schema: an edit of the patterns reaches the
// phase x pattern records too, and one of the phases does not reach the
// patterns.
TEST(ModelEdit, InventoriesOfTheSchema) {
  const auto pattern = run::Tables_Along(run::Table_Axis::Pattern);
  const auto phase = run::Tables_Along(run::Table_Axis::Phase);
  auto has = [](const std::vector<std::string_view>& v, std::string_view n) {
    return std::find(v.begin(), v.end(), n) != v.end();
  };
  for (const char* n : {"Patterns", "Phase_Patterns", "WGHT", "VAR", "REFS", "Data_File", "Resolution"})
    EXPECT_TRUE(has(pattern, n)) << n;
  for (const char* n : {"Phases", "Phase_Patterns"}) EXPECT_TRUE(has(phase, n)) << n;
  for (const char* n : {"Code_ph", "Mhv", "Phases", "Atoms"}) EXPECT_FALSE(has(pattern, n)) << n;
  EXPECT_FALSE(has(phase, "Patterns"));
}

}  // namespace
}  // namespace engine::control
