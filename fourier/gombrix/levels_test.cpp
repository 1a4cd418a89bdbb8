#include "fourier/gombrix/levels.h"

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "guikit/dialogs.h"
#include "guikit/graphics.h"
#include "orbelin/crystal/cell.h"

namespace fourier::gombrix {
namespace {

class Levels : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Load_Map({5, 6, 7}, {90, 90, 90}, {4, 4, 4}, [](int i, int j, int k) { return (i + 4 * (j + 4 * k)) % 9 - 2; });
    g.map.rho_sigma = 0.5f;
    Enter_Plot_Window(g);
  }
};

TEST_F(Levels, SigmaLimitsAreHeldInDensityUnitsAndShownInSigmas) {
  // The first opening shows the map's extremes; OK with sigma values 1 and 3.
  script_->Button(Dialog_Levels, 1,
                  {{Radio_Sigma, "1"}, {Field_Level_Count, "5"}, {Field_Level_Min, "1"}, {Field_Level_Max, "3"}});
  Define_Levels(g);
  EXPECT_TRUE(g.view.user_range);
  EXPECT_TRUE(g.view.sigma_levels);
  EXPECT_EQ(g.view.level_count, 5);
  EXPECT_EQ(g.view.sigma_range, (std::array<float, 2>{0.5f, 1.5f}));
  // Reopened, switched to density values and back, then cancelled.
  script_->calls.clear();
  script_->Field_Change(Dialog_Levels, Radio_Density, {{Radio_Density, "1"}});
  script_->Field_Change(Dialog_Levels, Radio_Sigma, {{Radio_Sigma, "1"}});
  script_->Button(Dialog_Levels, 2);
  Define_Levels(g);
  EXPECT_EQ(g.view.sigma_range, (std::array<float, 2>{0.5f, 1.5f}));
  EXPECT_TRUE(g.view.sigma_levels);
  EXPECT_EQ(g.view.level_count, 5);
  // OK without typing reads back what is shown: the sigma limits 1 and 3.
  script_->Button(Dialog_Levels, 1);
  Define_Levels(g);
  EXPECT_EQ(g.view.sigma_range, (std::array<float, 2>{0.5f, 1.5f}));
  // Density values confirmed.
  script_->Button(Dialog_Levels, 1, {{Radio_Density, "1"}, {Field_Level_Min, "-1"}, {Field_Level_Max, "4"}});
  Define_Levels(g);
  EXPECT_FALSE(g.view.sigma_levels);
  EXPECT_EQ(g.view.density_range, (std::array<float, 2>{-1, 4}));
  EXPECT_NEAR(g.view.level_value[0], -1 + 5.0 / 6, 1e-6);
}

TEST_F(Levels, ColoursAndStylesOfTheLevels) {
  // A user colour picked for level 2 and confirmed with the user set.
  script_->Button(Dialog_Level_Colours, Radio_Set_User, {{Radio_Set_User, "1"}});
  script_->colours.push_back(guikit::Rgb(1, 2, 3));
  script_->Button(Dialog_Level_Colours, First_Swatch + 1);
  script_->Button(Dialog_Level_Colours, 1);
  Level_Colours(g);
  EXPECT_EQ(g.settings.level_colour_mode, 3);
  EXPECT_EQ(guikit::Palette_Colour(198), guikit::Rgb(1, 2, 3));
  EXPECT_EQ(guikit::Palette_Colour(197), 0);  // the other user colours are still unset
  EXPECT_TRUE(g.view.user_colours_set);
  EXPECT_TRUE(g.settings.settings_changed);
  // Set #2, then a cancel that applies nothing.
  script_->Button(Dialog_Level_Colours, 1, {{Radio_Set_2, "1"}});
  Level_Colours(g);
  EXPECT_EQ(guikit::Palette_Colour(197), guikit::Rgb(68, 120, 57));
  script_->Button(Dialog_Level_Colours, 2, {{Radio_Set_1, "1"}});
  Level_Colours(g);
  EXPECT_EQ(guikit::Palette_Colour(197), guikit::Rgb(68, 120, 57));
  // Level 3 set with OK, then Cancel: level 3 is still applied.
  g.settings.settings_changed = false;
  script_->Button(Dialog_Level_Styles, 1,
                  {{Field_Style_Level, "3"}, {Field_Style_Width, "4"}, {Radio_Solid + 2, "1"}});
  script_->Button(Dialog_Level_Styles, 2, {{Field_Style_Level, "5"}, {Field_Style_Width, "5"}});
  Level_Styles(g);
  EXPECT_EQ(g.settings.level_line[2], (std::array<int, 3>{199, 3, 4}));
  EXPECT_EQ(g.settings.level_line[4], (std::array<int, 3>{201, 0, 1}));
  EXPECT_TRUE(g.settings.settings_changed);
}

TEST_F(Levels, LimitsAndTheInitialisationOfTheView) {
  g.view.layer_z = 3;
  script_->Answer(Dialog_Limits, 1, {{Field_X_Min, "-0.25"}, {Field_X_Max, "0.75"}});
  Define_Limits(g);
  EXPECT_EQ(g.view.layer_z, 1);
  EXPECT_EQ(g.map.limits[0], -0.25f);
  EXPECT_FLOAT_EQ(g.map.steps[0], 0.25f);
  // The closed grid follows: x = -0.25 is grid index 3.
  EXPECT_EQ(g.map.rho_closed(0, 0, 0), g.map.rho(3, 0, 0));
  // Only x to changed: the initialisation goes back to the whole cell.
  g.map.limits = {0, 0.5f, 0, 1, 0, 1};
  g.view.legends = g.view.user_range = true;
  g.view.level_count = 7;
  Init_Graphics(g);
  EXPECT_EQ(g.map.limits, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(g.map.steps[0], 0.25f);
  EXPECT_FALSE(g.view.legends);
  EXPECT_FALSE(g.view.user_range);
  EXPECT_EQ(g.view.level_count, 7);
  EXPECT_EQ(g.map.rho_closed(0, 0, 0), g.map.rho(0, 0, 0));
}

}  // namespace
}  // namespace fourier::gombrix
