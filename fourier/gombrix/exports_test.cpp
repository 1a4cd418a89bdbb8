#include "fourier/gombrix/exports.h"

#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/plot_window.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/crystal/cell.h"

namespace fourier::gombrix {
namespace {

class Exports : public Session_Test {
 protected:
  void SetUp() override {
    Session_Test::SetUp();
    Load_Map({4, 4, 4}, {90, 90, 90}, {4, 4, 4}, [](int i, int j, int k) { return (i + 4 * (j + 4 * k)) % 5; });
    Enter_Plot_Window(g);
  }
};

TEST_F(Exports, TheWindowIsScaledByAWholeFactor) {
  EXPECT_EQ(Output_Size(2400, 1800, 400, 300, false), (std::array<int, 2>{2400, 1800}));
  EXPECT_EQ(Output_Size(2500, 1800, 400, 300, false), (std::array<int, 2>{2400, 1800}));
  EXPECT_EQ(Output_Size(2480, 3508, 400, 300, true), (std::array<int, 2>{2400, 1800}));
}

TEST_F(Exports, NamesFollowTheExtensionAndThePostScriptHoldsTheView) {
  struct Case {
    const char* chosen;
    const char* name;
  } cases[] = {{"section.dat", "section.wmf"}, {"a.b.c", "a.wmf"}, {"my.dir/map", "my.wmf"}, {"plain", "plain.wmf"}};
  for (const auto& c : cases) {
    script_->File(c.chosen);
    EXPECT_EQ(Export_File_Name(g, "wmf").value_or("?"), c.name);
  }
  script_->files.push_back(guikit::File_Choice{});
  EXPECT_FALSE(Export_File_Name(g, "ps"));
  EXPECT_EQ(script_->Calls("select_file").back().texts.at(2), "gombrix.ps");
  script_->File(Path("view"));
  Export_PS(g);
  EXPECT_EQ(g.postscript_name, Path("view.ps"));
  EXPECT_EQ(Read("view.ps").substr(0, 4), "%!PS");
}

// A dark plot background goes on paper as white: the page's first fill is
// white and the contours keep colours that show on it.  A background from
// 3D3D3D up is drawn as it is.
TEST_F(Exports, ADarkBackgroundIsPutOnWhitePaper) {
  struct Case {
    int rgb;
    const char* first_fill;
  } cases[] = {{guikit::Rgb(0, 0, 0), "1.00 1.00 1.00"}, {0x3D3D3C, "1.00 1.00 1.00"}, {0x3D3D3D, "0.24 0.24 0.24"}};
  for (const auto& c : cases) {
    g.settings.background_rgb = c.rgb;
    guikit::Set_Palette(Palette_Background, c.rgb);
    script_->File(Path("view"));
    Export_PS(g);
    const std::string ps = Read("view.ps");
    // The kit's white page, then the plot's own clear.
    const auto page = ps.find("rectfill\n");
    ASSERT_NE(page, std::string::npos);
    EXPECT_EQ(ps.substr(page + 9, 14), c.first_fill) << std::hex << c.rgb;
  }
}

}  // namespace
}  // namespace fourier::gombrix
