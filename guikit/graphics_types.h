#pragma once
// The colours, attributes, rectangles and points of graphics.h, shared with
// the kit's model (backend.h).  Programs include graphics.h.

namespace guikit {

constexpr int Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }
inline constexpr int Black = 0, White = Rgb(255, 255, 255), Red = Rgb(255, 0, 0),
                     Green = Rgb(0, 255, 0), Blue = Rgb(0, 0, 255), Yellow = Rgb(255, 255, 0),
                     Cyan = Rgb(0, 255, 255), Magenta = Rgb(255, 0, 255),
                     Grey = Rgb(128, 128, 128), Dark_Green = Rgb(0, 128, 0);

enum class Line_Style { Solid, Dashed, Dotted, Dash_Dot };
enum class Fill { Outline, Solid, Hatched, Cross_Hatched };
enum class Justify { Left, Centre, Right };
enum class Font_Style { Normal, Bold, Italic, Bold_Italic };
// Markers: outline and filled forms.
enum class Marker {
  Dot, Plus, Cross, Star, Square, Filled_Square, Circle, Filled_Circle, Triangle,
  Filled_Triangle, Diamond, Filled_Diamond
};

struct Rect {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};

struct Point {
  double x = 0, y = 0;
};

}  // namespace guikit
