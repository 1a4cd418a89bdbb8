#include "guikit/dialogs.h"

#include <gtest/gtest.h>

#include "guikit/format.h"
#include "guikit/guikit.h"
#include "guikit/scripted_backend.h"
#include "guikit/system.h"

namespace guikit {
namespace {

// A dialog holding one control of every kind with formats and ranges.
void define_fields() {
  Define_Dialog(
      {200,
       "Fields",
       0,
       0,
       {
           {.id = 10, .kind = Control::Text, .label = "Name"},
           {.id = 11, .kind = Control::Integer, .format = "(I5)", .minimum = 0, .maximum = 10},
           {.id = 12, .kind = Control::Real, .format = "(F8.3)", .minimum = -1, .maximum = 1},
           {.id = 13, .kind = Control::Check, .label = "Save"},
           {.id = 20, .kind = Control::Radio, .label = "a"},
           {.id = 21, .kind = Control::Radio, .label = "b", .radio_group = 20},
           {.id = 22, .kind = Control::Radio, .label = "c", .radio_group = 20},
           {.id = 23, .kind = Control::Radio, .label = "x"},
           {.id = 24, .kind = Control::Radio, .label = "y", .radio_group = 23},
           {.id = 30, .kind = Control::Drop_Down, .items = {"Gauss", "Lorentz", "pV"}},
           {.id = 31, .kind = Control::List, .items = {"one", "two", "three"}, .multiple = true},
           {.id = 40, .kind = Control::Tab},
           {.id = 41, .kind = Control::Page, .label = "First", .container = 40},
           {.id = 42, .kind = Control::Page, .label = "Second", .container = 40},
           {.id = 50, .kind = Control::Trackbar, .minimum = -90, .maximum = 90},
           {.id = 51, .kind = Control::Real_Spin, .format = "(F6.2)", .minimum = 0.2, .maximum = 5},
           {.id = 1, .kind = Control::Push_Button, .label = "OK"},
           {.id = 2, .kind = Control::Push_Button, .label = "Cancel"},
       }});
}

TEST(Dialogs, TypedFieldsReadWhatAUserTypesWithFormatsAndRanges) {
  Use_Scripted_Backend();
  define_fields();
  ASSERT_TRUE(Dialog_Load(200));
  struct Case {
    int field;
    std::string typed;
    double value;
    int error;
  } cases[] = {
      {11, "7", 7, Error_None},          {11, " 10 ", 10, Error_None},
      {11, "11", 0, Error_Out_Of_Range}, {11, "3.5", 0, Error_Bad_Number},
      {11, "", 0, Error_Bad_Number},     {12, "0.5", 0.5, Error_None},
      {12, "-1.5d-1", -0.15, Error_None}, {12, "2", 0, Error_Out_Of_Range},
      {12, "abc", 0, Error_Bad_Number},  {12, "1e400", 0, Error_Bad_Number},
      {51, "5.01", 0, Error_Out_Of_Range},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(User_Set_Field(200, {c.field, c.typed}));
    double got = c.field == 11 ? static_cast<double>(Get_Integer(c.field)) : Get_Real(c.field);
    EXPECT_DOUBLE_EQ(got, c.value) << c.field << " '" << c.typed << "'";
    EXPECT_EQ(Info_Error(), c.error) << c.field << " '" << c.typed << "'";
  }
  EXPECT_EQ(Info_Error(), Error_None);  // read and cleared
  // Puts show the display format (leading blanks dropped) or a given one.
  Put_Real(12, 0.5);
  EXPECT_EQ(Get_Text(12), "0.500");
  Put_Real(12, 0.123456, "(E12.4)");
  EXPECT_EQ(Get_Text(12), "0.1235E+00");
  Put_Integer(11, 42);
  EXPECT_EQ(Get_Text(11), "42");
  Range_Integer(11, 0, 100);
  EXPECT_EQ(Get_Integer(11), 42);
  EXPECT_EQ(Info_Error(), Error_None);
  // A missing field and a kind mismatch.
  EXPECT_EQ(Get_Text(999), "");
  EXPECT_EQ(Info_Error(), Error_No_Field);
  Put_Radio(13);
  EXPECT_EQ(Info_Error(), Error_Wrong_Kind);
}

TEST(Dialogs, ChoicesRadioGroupsTabsAndTrackbars) {
  Use_Scripted_Backend();
  define_fields();
  ASSERT_TRUE(Dialog_Load(200));
  // Each group starts on its first button and is independent of the other.
  EXPECT_EQ(Get_Radio(20), 1);
  EXPECT_EQ(Get_Radio(23), 1);
  Put_Radio(22);
  EXPECT_EQ(Get_Radio(20), 3);
  EXPECT_EQ(Get_Radio(23), 1);
  ASSERT_TRUE(User_Set_Field(200, {21, ""}));
  EXPECT_EQ(Get_Radio(20), 2);
  EXPECT_EQ(Get_Radio(21), 2);  // any button names its group
  // Drop-down: first item at loading; options replaced with a choice.
  EXPECT_EQ(Get_Option(30), 1);
  ASSERT_TRUE(User_Set_Field(200, {30, "3"}));
  EXPECT_EQ(Get_Option_Text(30), "pV");
  Put_Options(30, {"A", "B"}, 2);
  EXPECT_EQ(Get_Option_Text(30), "B");
  Put_Option(30, 3);
  EXPECT_EQ(Info_Error(), Error_Out_Of_Range);
  EXPECT_EQ(Get_Option(30), 2);
  // List with several choices.
  ASSERT_TRUE(User_Set_Field(200, {31, "1,3"}));
  EXPECT_EQ(Get_List_Choices(31), (std::vector<int>{1, 3}));
  // Tabs start on the first page; a page of another tab is refused.
  EXPECT_EQ(Get_Tab(40), 41);
  Put_Tab(40, 42);
  EXPECT_EQ(Get_Tab(40), 42);
  Put_Tab(40, 13);
  EXPECT_EQ(Info_Error(), Error_No_Field);
  EXPECT_EQ(Get_Tab(40), 42);
  // A trackbar starts at its minimum and keeps to its range.
  EXPECT_EQ(Get_Trackbar(50), -90);
  Put_Trackbar(50, 120);
  EXPECT_EQ(Get_Trackbar(50), 90);
  Put_Check(13, true);
  EXPECT_TRUE(Get_Check(13));
  ASSERT_TRUE(User_Set_Field(200, {13, "0"}));
  EXPECT_FALSE(Get_Check(13));
}

TEST(Dialogs, ModalAnswersAndSemiModelessEvents) {
  Script& s = Use_Scripted_Backend();
  define_fields();
  s.Answer(200, 1, {{10, "PbSO4"}, {12, "0.25"}});
  s.Answer(999, 1);
  ASSERT_TRUE(Dialog_Load(200));
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 1);
  EXPECT_EQ(Dialog_Exit_Button(), 1);
  EXPECT_EQ(Last_Button(), Button_OK);
  EXPECT_EQ(Get_Text(10), "PbSO4");
  EXPECT_DOUBLE_EQ(Get_Real(12), 0.25);
  EXPECT_FALSE(Dialog_Visible(200));
  // An answer meant for another dialog cancels and is reported.
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 2);
  ASSERT_EQ(s.problems.size(), 1u);
  // No answer left: Cancel.
  EXPECT_EQ(Dialog_Show(Dialog_Mode::Modal), 2);
  EXPECT_EQ(Last_Button(), Button_Cancel);
  // Loading again starts from the declared values.
  ASSERT_TRUE(Dialog_Load(200));
  EXPECT_EQ(Get_Text(10), "");
  EXPECT_FALSE(Dialog_Load(12345));
  Dialog_Unload(200);
  EXPECT_FALSE(Dialog_Loaded(200));
}

TEST(Dialogs, GridsHoldTypedCellsRowsAndStates) {
  Use_Scripted_Backend();
  Define_Dialog({300,
                 "Atoms",
                 0,
                 0,
                 {{.id = 5,
                   .kind = Control::Grid,
                   .columns = {{"Label", Column_Kind::Text, 6},
                               {"X", Column_Kind::Real, 10, "(F10.5)"},
                               {"Mult", Column_Kind::Integer, 4, "(I4)"},
                               {"Fix", Column_Kind::Check, 3},
                               {"Type", Column_Kind::Drop_Down, 6, "", {"iso", "aniso"}}},
                   .rows = 3}}});
  ASSERT_TRUE(Dialog_Load(300));
  for (int r = 1; r <= 3; ++r) {
    Grid_Put_Text(5, r, 1, "Pb" + std::to_string(r));
    Grid_Put_Real(5, r, 2, 0.1 * r);
    Grid_Put_Integer(5, r, 3, 4 * r);
    Grid_Put_Check(5, r, 4, r == 2);
    Grid_Put_Option(5, r, 5, 2);
  }
  EXPECT_EQ(Grid_Get_Text(5, 2, 2), "0.20000");
  EXPECT_DOUBLE_EQ(Grid_Get_Real(5, 3, 2), 0.3);
  EXPECT_EQ(Grid_Get_Integer(5, 3, 3), 12);
  EXPECT_TRUE(Grid_Get_Check(5, 2, 4));
  EXPECT_EQ(Grid_Get_Option(5, 1, 5), 2);
  // A user edit of a cell, then a cell that is no number.
  ASSERT_TRUE(User_Set_Field(300, {5, "0.75", 1, 2}));
  EXPECT_DOUBLE_EQ(Grid_Get_Real(5, 1, 2), 0.75);
  Grid_Put_Text(5, 1, 2, "x");
  EXPECT_DOUBLE_EQ(Grid_Get_Real(5, 1, 2), 0);
  EXPECT_EQ(Info_Error(), Error_Bad_Number);
  EXPECT_EQ(Grid_Get_Text(5, 4, 1), "");
  EXPECT_EQ(Info_Error(), Error_No_Field);
  // Deleting a row moves the rows below up.
  Grid_Delete_Rows(5, 1, 1);
  EXPECT_EQ(Grid_Row_Count(5), 2);
  EXPECT_EQ(Grid_Get_Text(5, 1, 1), "Pb2");
  EXPECT_EQ(Grid_Get_Text(5, 2, 1), "Pb3");
  // More rows keep the old cells; more columns copy the template column.
  Grid_Rows(5, 4);
  EXPECT_EQ(Grid_Get_Text(5, 2, 1), "Pb3");
  EXPECT_EQ(Grid_Get_Text(5, 4, 1), "");
  Grid_Columns(5, 7, 2);
  EXPECT_EQ(Grid_Column_Count(5), 7);
  Grid_Put_Real(5, 1, 7, 1.0);
  EXPECT_EQ(Grid_Get_Text(5, 1, 7), "1.00000");
  EXPECT_EQ(Grid_Get_Integer(5, 1, 3), 8);
  // A layout from the row template: columns 1, 3, 3; a cell keeps its
  // contents where its column keeps place and kind.
  Grid_Layout_Columns(5, {1, 3, 3});
  EXPECT_EQ(Grid_Column_Count(5), 3);
  EXPECT_EQ(Grid_Get_Text(5, 2, 1), "Pb3");
  EXPECT_EQ(Grid_Get_Integer(5, 1, 3), 8);
  Grid_Put_Integer(5, 1, 2, 5);
  EXPECT_EQ(Grid_Get_Integer(5, 1, 2), 5);
  Grid_Columns(5, 7, 2);
  // A column state wins over the cell's own.
  Grid_Cell_State(5, 1, 2, Field_State::Disabled);
  EXPECT_EQ(Grid_Get_Cell_State(5, 1, 2), Field_State::Disabled);
  EXPECT_EQ(Grid_Get_Cell_State(5, 2, 2), Field_State::Enabled);
  Grid_Column_State(5, 2, Field_State::Hidden);
  EXPECT_EQ(Grid_Get_Cell_State(5, 2, 2), Field_State::Hidden);
}

TEST(Dialogs, TreesHoldItemsByIdentifierWithTheirSelectionAndExpansion) {
  Use_Scripted_Backend();
  Define_Dialog({240, "Constraints", 0, 0, {{.id = 1446, .kind = Control::Tree}}});
  ASSERT_TRUE(Dialog_Load(240));
  EXPECT_EQ(Tree_Selected(1446), -1);
  Tree_Add(1446, 1, 0, "Scale_ph1  Factor: 1.00");
  Tree_Add(1446, 1001, 1, "Scale_ph2  Factor: 0.50");
  Tree_Add(1446, 2, 0, "Bov_ph1    Factor: 1.00");
  Tree_Set_Text(1446, 1001, "Scale_ph2  Factor: 0.25");
  EXPECT_EQ(Tree_Text(1446, 1001), "Scale_ph2  Factor: 0.25");
  ASSERT_TRUE(User_Set_Field(240, {1446, "select:1001"}));
  ASSERT_TRUE(User_Set_Field(240, {1446, "expand:1:1"}));
  EXPECT_EQ(Tree_Selected(1446), 1001);
  EXPECT_TRUE(Tree_Expanded(1446, 1));
  Tree_Expand(1446, 1, false);
  EXPECT_FALSE(Tree_Expanded(1446, 1));
  Tree_Text(1446, 77);
  EXPECT_EQ(Info_Error(), Error_No_Field);
  Clear_Field(1446);
  EXPECT_EQ(Tree_Selected(1446), -1);
  EXPECT_EQ(Tree_Text(1446, 1), "");
  // A read-only state is kept apart from a disabled one.
  Set_Field_State(1446, Field_State::Read_Only);
  EXPECT_EQ(Get_Field_State(1446), Field_State::Read_Only);
}

TEST(DisplayFormats, EditDescriptorsAndTypedNumbers) {
  EXPECT_EQ(Format_Real(0.5, "(F8.3)"), "   0.500");
  EXPECT_EQ(Format_Real(0.5, "F8.3"), "   0.500");
  EXPECT_EQ(Format_Real(123456.0, "(F6.1)"), "******");
  EXPECT_EQ(Format_Real(1.5, ""), "1.5");
  EXPECT_EQ(Format_Integer(-12, "(I5)"), "  -12");
  double v = 0;
  EXPECT_TRUE(Parse_Real(" 1.5D3 ", v));
  EXPECT_DOUBLE_EQ(v, 1500);
  EXPECT_FALSE(Parse_Real("1.5 2", v));
  EXPECT_FALSE(Parse_Real("nan", v));
  long n = 0;
  EXPECT_TRUE(Parse_Integer("-7", n));
  EXPECT_EQ(n, -7);
  EXPECT_FALSE(Parse_Integer("7x", n));
}

}  // namespace
}  // namespace guikit
