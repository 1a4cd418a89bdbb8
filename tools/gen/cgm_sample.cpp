// Writes test pictures as CGM and as PostScript through the kit's hardcopy
// (console backend) into the folder of its argument, for
// check_cgm_reader.py: figures.cgm and figures.ps of the same drawing calls,
// text.cgm and text.ps with texts added, rotated.cgm with a turned text.
#include <cstdio>
#include <string>
#include <vector>

#include "guikit/backend.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"

using namespace guikit;

namespace {

// Figures of every kind, filled and outlined, in units 0..1 of a 560 x 315
// picture; the text is checked apart from the pixels (its fonts differ).
enum class Texts { None, Level, Rotated };

void draw(Texts texts) {
  Set_Area(0, 0, 1, 1);
  Set_Units(0, 0, 1, 1);
  Set_Background(White);
  Clear_Area();
  Set_Colour(Rgb(0, 128, 0));
  Set_Fill(Fill::Solid);
  const double px[] = {0.1, 0.4, 0.25}, py[] = {0.1, 0.1, 0.45};
  Draw_Polygon(px, py);
  Set_Fill(Fill::Outline);
  Set_Colour(Blue);
  Set_Line_Width(10);
  Draw_Circle(0.7, 0.3, 0.15);
  Set_Line_Width(4);
  Set_Colour(Black);
  Set_Line_Style(Line_Style::Dashed);
  Draw_Line(0.05, 0.6, 0.95, 0.6);
  Set_Line_Style(Line_Style::Solid);
  Set_Colour(Red);
  Set_Marker(Marker::Filled_Circle, 0.03);
  const double mx[] = {0.1, 0.3, 0.5, 0.7, 0.9}, my[] = {0.75, 0.8, 0.7, 0.78, 0.72};
  Draw_Markers(mx, my);
  Set_Colour(Black);
  Draw_Polyline(mx, my);
  Set_Fill(Fill::Solid);
  Set_Colour(Rgb(255, 200, 0));
  Draw_Rectangle(0.55, 0.05, 0.95, 0.12);
  Set_Colour(Rgb(0, 160, 160));
  Draw_Arc(0.15, 0.9, 0.08, 180, 90);
  Set_Fill(Fill::Outline);
  Set_Colour(Magenta);
  Draw_Arrow(0.45, 0.5, 0.6, 0.45);
  // A 4 x 2 image: red, green, blue, white over black, grey, yellow, cyan.
  const std::vector<int> pixels{Red, Green, Blue, White, Black, Grey, Yellow, Cyan};
  Draw_Image(0.42, 0.98, 0.62, 0.88, 4, 2, pixels);
  if (texts == Texts::None) return;
  Set_Colour(Black);
  Set_Font("Helvetica", Font_Style::Normal, 0.012, 0.08);
  Set_Justify(Justify::Left);
  Draw_Text(0.3, 0.3, "2Theta(\u00ba) Ag");
  if (texts == Texts::Rotated) {
    Set_Justify(Justify::Left, 90);
    Draw_Text(0.98, 0.3, "Counts");
  }
}

bool write(Hardcopy_Format format, const std::string& path, Texts texts) {
  if (!Hardcopy_Begin({format, path, 560, 315})) return false;
  draw(texts);
  return Hardcopy_End();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cgm_sample folder\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  Use_Console_Backend();
  Open_Main_Window({"Sample", 560, 315});
  Select_Target(Main_Window);
  const bool ok = write(Hardcopy_Format::CGM, dir + "figures.cgm", Texts::None) &&
                  write(Hardcopy_Format::PostScript, dir + "figures.ps", Texts::None) &&
                  write(Hardcopy_Format::CGM, dir + "text.cgm", Texts::Level) &&
                  write(Hardcopy_Format::PostScript, dir + "text.ps", Texts::Level) &&
                  write(Hardcopy_Format::CGM, dir + "rotated.cgm", Texts::Rotated);
  if (!ok) std::fprintf(stderr, "%s\n", Hardcopy_Error().c_str());
  return ok ? 0 : 1;
}
