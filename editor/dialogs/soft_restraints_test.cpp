/*
 * Tests the restraint pages at two levels: the operator and translation helpers directly, and the
 * pages through the whole restraints dialog with scripted input. The fixture gives phase 1 of an
 * example one distance restraint. Each dialog test queues its field changes and button presses
 * first, then runs Restraints_Dialog, which uses them up, and finally checks the model and the
 * message boxes.
 */
#include "editor/dialogs/soft_restraints.h"

#include "editor/dialogs/restraints_dialog.h"
#include "editor/document.h"
#include "editor/editor_test_support_test.h"
#include "guikit/dialogs.h"

namespace editor::dialogs {
namespace {

using editor::testing::Editor_Test;

// The control numbers are written out again, not taken from the Field enumeration, so a change of
// number there makes these tests fail.
enum : int { Distances_Count = 1256, Angles_Count = 1257, Moments_Count = 1258, Distances = 1320, Angles = 1319,
             Moments = 1261 };

TEST(Restraint_Operators, EntriesAndTranslations) {
  struct Case {
    int op, entry;
  };
  // The cases sit on both sides of the heading at entry 27. Operator -30 goes to entry 33 (30 + 3)
  // and comes back as 30, because the list does not hold the sign.
  for (const Case& c : {Case{1, 3}, Case{24, 26}, Case{25, 28}, Case{36, 39}, Case{-30, 33}}) {
    EXPECT_EQ(Entry_Of_Operator(c.op), c.entry) << c.op;
    EXPECT_EQ(Operator_Of_Entry(c.entry), std::abs(c.op)) << c.entry;
  }
  for (int heading : {1, 2, 27}) EXPECT_EQ(Operator_Of_Entry(heading), 0) << heading;
  // Starting from 9 shows that a blank text really writes zeros and does not just leave the vector
  // alone.
  orbelin::Vec3F t{9, 9, 9};
  EXPECT_TRUE(Read_Translation("   ", t));
  EXPECT_EQ(t, (orbelin::Vec3F{0, 0, 0}));
  EXPECT_TRUE(Read_Translation("   1.0000  -0.5000   0.2500", t));
  EXPECT_FLOAT_EQ(t[1], -0.5f);
  EXPECT_FALSE(Read_Translation(" 1.0  2.0", t));
}

class Soft_Restraints : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    Open_Example("pbso4/pbso4.pcr", "pbso4.dat");
    engine::model::Soft_Distance d;
    d.Label1 = "Pb";
    d.Label2 = "O1";
    // A negative operator from the hexagonal part of the list, so that both the offset of 3 and
    // the "C" box are used on the way out and back.
    d.Symop = -30;
    d.Translation = {0.0f, 1.0f, 0.0f};
    d.Distance = 2.6f;
    d.Sigma = 0.01f;
    Ph().Distances = {d};
    Ph().Dis = 1;
  }
  // Returns a reference into the open document's model, so the tests see what the dialog stores.
  engine::model::Phase_Record& Ph() { return ed->rc.Model.phase(1); }
};

TEST_F(Soft_Restraints, DistancesAndAnglesOfPhaseOneGoBack) {
  // The count changes first, so that the angle grid has its row before the next step types into
  // it.
  script->Field_Change(Restraints_Dialog_Id, Angles_Count, {{Angles_Count, "1"}});
  // Each set names a control and a text, then a row and a column for a grid. Entry 3 is operator
  // 1; entry 16 is operator 14, and the tick in column 7 makes it -14. The empty text in column 8
  // must read as a zero translation.
  script->Button(Restraints_Dialog_Id, 1,
                 {{Distances, "2.75", 1, 6}, {Angles, "O1", 1, 1}, {Angles, "S", 1, 2}, {Angles, "O2", 1, 3},
                  {Angles, "3", 1, 4}, {Angles, "16", 1, 6}, {Angles, "1", 1, 7}, {Angles, "", 1, 8},
                  {Angles, "0 0 1", 1, 9}, {Angles, "109.5", 1, 10}, {Angles, "0.5", 1, 11}});
  Restraints_Dialog(*ed);
  ASSERT_EQ(Ph().Dis, 1);
  EXPECT_EQ(Ph().Distances[0].Symop, -30);
  EXPECT_FLOAT_EQ(Ph().Distances[0].Translation[1], 1.0f);
  EXPECT_FLOAT_EQ(Ph().Distances[0].Distance, 2.75f);
  ASSERT_EQ(Ph().Ang, 1);
  const engine::model::Soft_Angle& a = Ph().Angles[0];
  EXPECT_EQ(a.Label3, "O2");
  EXPECT_EQ(a.Symop1, 1);
  EXPECT_EQ(a.Symop2, -14);
  EXPECT_EQ(a.Translation1, (orbelin::Vec3F{0, 0, 0}));
  EXPECT_FLOAT_EQ(a.Translation2[2], 1.0f);
  EXPECT_FLOAT_EQ(a.Angle, 109.5f);
  EXPECT_EQ(Ph().Moment_Count, 0);
}

TEST_F(Soft_Restraints, BadCellsKeepTheDialogOpenAndStoreNothing) {
  struct Case {
    guikit::Field_Set cell;
    const char* message;  // nullptr: no message
  };
  // Entry 2 is a heading, the translation has two numbers in place of three, and the last case
  // empties the sigma, which is refused without a message.
  for (const Case& c : {Case{{Distances, "2", 1, 3}, "Option no valid"},
                        Case{{Distances, "0.5 0.5", 1, 5}, "Three reals are expected"},
                        Case{{Distances, "", 1, 7}, nullptr}}) {
    const std::size_t boxes = Boxes().size();
    script->Button(Restraints_Dialog_Id, 1, {c.cell, {Distances, "9", 1, 6}});
    // The refused OK leaves the dialog open, so a second button is needed to end it. The 9 typed
    // beside the bad cell would show up as the distance if anything had been stored.
    script->Button(Restraints_Dialog_Id, 2);
    Restraints_Dialog(*ed);
    if (c.message) {
      ASSERT_EQ(Boxes().size(), boxes + 1) << c.message;
      EXPECT_EQ(Boxes().back(), c.message);
    } else {
      EXPECT_EQ(Boxes().size(), boxes);
    }
    EXPECT_FLOAT_EQ(Ph().Distances[0].Distance, 2.6f);
  }
}

TEST_F(Soft_Restraints, AMagneticPhaseHasMomentsInsteadOfAngles) {
  // Jbt is negative to show that the sign is ignored. The Ang of 3 must be 0 after OK, since the
  // angle page is out of use for this phase.
  Ph().Jbt = -1;
  Ph().Ang = 3;
  script->Field_Change(Restraints_Dialog_Id, Moments_Count, {{Moments_Count, "1"}});
  script->Button(Restraints_Dialog_Id, 1, {{Moments, "Mn", 1, 1}, {Moments, "4.6", 1, 2}, {Moments, "", 1, 3}});
  // The first OK fails on the empty sigma and the second supplies it. Label and moment are not
  // typed again, so they must have survived the refusal.
  script->Button(Restraints_Dialog_Id, 1, {{Moments, "0.1", 1, 3}});
  Restraints_Dialog(*ed);
  EXPECT_EQ(Boxes().back(), "Fields undefined");
  ASSERT_EQ(Ph().Moment_Count, 1);
  EXPECT_EQ(Ph().Moments[0].Label, "Mn");
  EXPECT_FLOAT_EQ(Ph().Moments[0].Moment, 4.6f);
  EXPECT_EQ(Ph().Ang, 0);
}

}  // namespace
}  // namespace editor::dialogs
