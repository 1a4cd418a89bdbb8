/*
 * Drives the operations on the profile list through a scripted user interface and checks the state
 * they leave behind. Each test gets its state from Start, fills it with Load and queues button
 * presses, field entries and box answers before the call that uses them up in order. The two film
 * helpers that only calculate are called directly.
 */
#include "plotter/profile_table.h"

#include <gtest/gtest.h>

#include <string>

#include "plotter/fault.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;

using ProfileTable = Shell;

// The temperatures fall as the number rises, 50 for the first and 40 for the second, so an
// ascending sort has to change the order. Slots above n keep their old contents when Load runs
// again with a smaller n.
void Load(Plotter_State& st, int n) {
  st.nperfiles = n;
  for (int i = 1; i <= n; ++i) {
    st.record(i).file_name = "p" + std::to_string(i);
    Set_Profile_Kind(st.record(i), "DATA");
    st.pattern(i).title = "t" + std::to_string(i);
    st.pattern(i).t_sample = 10.0f * static_cast<float>(6 - i);
    st.pattern(i).n_points = 2;
    st.pattern(i).x = {static_cast<float>(i), static_cast<float>(i) + 1};
    st.pattern(i).y = {1, 2};
  }
}

// Starts at index 0, where record(1) lives, and stops at nperfiles, so slots behind the list do
// not show up.
std::vector<std::string> Names(const Plotter_State& st) {
  std::vector<std::string> names;
  for (int i = 0; i < st.nperfiles; ++i) names.push_back(st.records[static_cast<std::size_t>(i)].file_name);
  return names;
}

TEST_F(ProfileTable, RemovesTheMarkedProfilesAfterConfirmation) {
  Plotter_State& st = Start();
  Load(st, 5);
  // Checks column 2 of rows 2 and 4. The second press of OK scripts no marks and relies on these
  // having survived the No.
  const auto marks = std::vector<guikit::Field_Set>{{1220, "1", 2, 2}, {1220, "1", 4, 2}};
  script().Button(Delete_Dialog, 1, marks);  // answered No: back to the dialog
  script().buttons = {guikit::Button_No, guikit::Button_Yes};
  script().Button(Delete_Dialog, 1);
  Remove_Profiles(st);
  EXPECT_EQ(Names(st), (std::vector<std::string>{"p1", "p3", "p5"}));
  // Three profiles remain, so slots 4 and 5 must be emptied and not just left out of the count.
  EXPECT_EQ(st.record(4).file_name, "");
  EXPECT_TRUE(st.pattern(5).x.empty());
  EXPECT_EQ(Boxes().front(), "The following profiles will be delete:\r\rp2\rp4\r\rAre you sure?");

  script().buttons = {guikit::Button_Yes};
  script().Button(Delete_Dialog, 1409);
  script().Button(Delete_Dialog, 1);
  Remove_Profiles(st);
  EXPECT_EQ(st.nperfiles, 0);
  EXPECT_EQ(st.Plot_Mode, Plot_Mode::None);
}

TEST_F(ProfileTable, SortsByTemperatureOrCustomValues) {
  Plotter_State& st = Start();
  Load(st, 4);
  st.ProfilePRFactive = 1;
  // Temperatures 50, 40, 30, 20 ascending: the order reverses; an edited
  // temperature is only a key.
  script().Button(Sort_Dialog, 1320, {{1290, "35", 4, 3}});
  script().Button(Sort_Dialog, 1);
  Sort_Profiles_Dialog(st);
  // The keys are 50, 40, 30 and the edited 35, which gives p3 (30), p4 (35), p2 (40), p1 (50).
  EXPECT_EQ(Names(st), (std::vector<std::string>{"p3", "p4", "p2", "p1"}));
  EXPECT_FLOAT_EQ(st.pattern(2).t_sample, 20.0f);
  // The active profile was p1, and the index has to follow it to place 4.
  EXPECT_EQ(st.ProfilePRFactive, 4);
  // Custom values as left keep the order ascending and reverse it descending.
  script().Button(Sort_Dialog, 1320, {{1023, "1"}});
  script().Button(Sort_Dialog, 1320, {{1023, "1"}, {1291, "1"}});
  script().Button(Sort_Dialog, 1);
  Sort_Profiles_Dialog(st);
  EXPECT_EQ(Names(st), (std::vector<std::string>{"p1", "p2", "p4", "p3"}));
  EXPECT_EQ(st.ProfilePRFactive, 1);
}

TEST_F(ProfileTable, ShowChoosesTheDrawnProfilesAndParts) {
  Plotter_State& st = Start();
  Load(st, 3);
  st.PRF_Loaded = true;
  st.ProfilePRFactive = 2;
  script().Button(Show_Dialog, 1, {{1033, "0", 3, 3}, {1040, "0"}});
  script().Button(Show_Dialog, 2);
  ShowProfile_Config(st);
  EXPECT_TRUE(st.Profile_Shown[0]);
  EXPECT_FALSE(st.Profile_Shown[2]);
  EXPECT_FALSE(st.Show_Ycalc);
  EXPECT_TRUE(st.Show_Reflections);
  // No press of button 1 follows, so 1408 has to take effect by itself.
  script().Button(Show_Dialog, 1408);
  script().Button(Show_Dialog, 2);
  ShowProfile_Config(st);
  EXPECT_FALSE(st.Profile_Shown[0]);
  st.nperfiles = 0;
  EXPECT_THROW(ShowProfile_Config(st), Plotter_Stop);
}

TEST_F(ProfileTable, PlayingStepsThroughAndRestoresTheDisplay) {
  Plotter_State& st = Start();
  Load(st, 3);
  // A hidden profile and a changed colour reveal whether the film puts back what it found.
  st.Profile_Shown[1] = false;
  st.prefs.profile_styles[3].line_colour = 7;
  // All three results fit 10000 / speed.
  EXPECT_EQ(Play_Delay_Milliseconds(10), 1000);
  EXPECT_EQ(Play_Delay_Milliseconds(2), 5000);
  EXPECT_EQ(Play_Delay_Milliseconds(40), 250);
  struct Case {
    int k, n;
    bool repeat, reverse;
    int next;
  };
  const Case cases[] = {{1, 3, true, false, 2}, {3, 3, true, false, 1}, {3, 3, false, false, 0},
                        {1, 3, true, true, 3},  {2, 3, false, true, 1}, {1, 1, true, false, 1},
                        {1, 1, false, true, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Next_Play_Profile(c.k, c.n, c.repeat, c.reverse), c.next) << c.k << " " << c.reverse;
  script().Button(Play_Dialog, 1354);
  script().Button(Play_Dialog, 1354, {{1355, "1"}});
  script().Button(Play_Dialog, 1351);
  Play_Profiles(st);
  EXPECT_FALSE(st.Profile_Shown[1]);
  EXPECT_TRUE(st.Profile_Shown[2]);
  EXPECT_EQ(st.prefs.profile_styles[3].line_colour, 7);

  // One profile without repetition: the first tick stops the film.
  Load(st, 1);
  // Drops the calls recorded during the first film, so that the count below covers this one only.
  script().calls.clear();
  script().Button(Play_Dialog, 1348, {{1353, "0"}});
  script().Tick(1, Play_Dialog);
  script().Button(Play_Dialog, 1351);
  Play_Profiles(st);
  EXPECT_EQ(script().Calls("stop_timer").size(), 2u);
}

}  // namespace
}  // namespace plotter
