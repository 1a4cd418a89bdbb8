#pragma once
// The contour levels of the section views: their number and range (dialog
// "Level Density"), the colours of the levels (dialog "Levels Colours") and
// the line type and width of each level (dialog "Levels Type").
#include "fourier/gombrix/gombrix_state.h"

namespace fourier::gombrix {

inline constexpr int Dialog_Levels = 114, Dialog_Level_Colours = 112, Dialog_Level_Styles = 117;
inline constexpr int Field_Level_Count = 1088, Field_Level_Min = 1089, Field_Level_Max = 1090,
                     Field_Level_Step = 1183, Radio_Density = 1179, Radio_Sigma = 1180,
                     Button_Colours = 1243, Button_Styles = 1244;
inline constexpr int Radio_Set_1 = 1198, Radio_Set_2 = 1221, Radio_Set_User = 1242, First_Swatch = 1222;
inline constexpr int Field_Style_Level = 1246, Field_Style_Width = 1245, Radio_Solid = 1247,
                     Button_Finish = 1254;

// The command in the section views; ends by redrawing the section.
void Define_Levels(Gombrix& g);
void Level_Colours(Gombrix& g);
void Level_Styles(Gombrix& g);

}  // namespace fourier::gombrix
