#pragma once
// 2-D graphics in user units.  Drawing goes to the current target: a
// window, a pane, an off-screen bitmap, or the hardcopy while one is open
// (hardcopy.h).  The drawing area is a rectangle of the target in fractions
// of its size (0..1 across and up, the whole target at selection); the user
// units are the coordinates that area spans.  Attributes (colour, line style
// and width, fill, marker, font, justification, exclusive-or) are the kit's
// current ones and apply to everything drawn after they are set.
//
// Sizes of markers and characters are fractions of the target's height and
// width; line widths are in thousandths of the target's smaller side (1 is a
// thin line).  Circles and arcs take their radius in x units and are drawn
// round on the target.  Colours are RGB integers: red + 256 green + 65536
// blue.
#include <span>
#include <string>
#include <string_view>

#include "guikit/graphics_types.h"

namespace guikit {

// A colour by name ("Red", "blue", "DarkGreen"; case and blanks ignored);
// -1 for an unknown name.
int Colour_Named(std::string_view name);


// Targets.  Selecting a target restores the area and units it had.
void Select_Target(int handle);
int Current_Target();
// Off-screen bitmaps of a pixel size; Bitmap_Put copies one into a target
// (scaled to its whole size).
int Bitmap_Create(int width, int height);
void Bitmap_Destroy(int bitmap);
void Bitmap_Put(int bitmap, int target);

void Set_Area(double x1, double y1, double x2, double y2);
void Set_Units(double x1, double y1, double x2, double y2);
Rect Area();
Rect Units();
// Clears the drawing area to the background colour.
void Clear_Area();
void Set_Background(int rgb);

void Set_Colour(int rgb);
int Colour();
// A 256-entry palette for index colours (grey ramp at start).
void Set_Palette(int index, int rgb);
// The colour of a palette entry (-1 outside 0..255).
int Palette_Colour(int index);
void Set_Colour_Index(int index);
void Set_Line_Style(Line_Style style);
void Set_Line_Width(double width);
void Set_Fill(Fill fill);
// Exclusive-or drawing: drawing a figure twice removes it.
void Set_Xor(bool on);
bool Xor();
// Clipping: while on, every figure, text and image is cut at the edges of the
// area it is drawn in (the frame of a plot), on the screen, in bitmaps and
// in every hardcopy.  Off at start.  The axes and titles of charts.h are
// drawn outside their area and so never clipped.
void Set_Clip(bool on);
bool Clip();
void Set_Marker(Marker marker, double size = 0.01);
void Set_Font(std::string_view family, Font_Style style, double width, double height);
void Set_Justify(Justify justify, double angle_degrees = 0);

// Figures in user units.
void Move_To(double x, double y);
void Line_To(double x, double y);
void Draw_Line(double x1, double y1, double x2, double y2);
void Draw_Polyline(std::span<const double> x, std::span<const double> y);
// A closed polygon, filled by the fill style.
void Draw_Polygon(std::span<const double> x, std::span<const double> y);
void Draw_Rectangle(double x1, double y1, double x2, double y2);
void Draw_Circle(double x, double y, double radius);
void Draw_Ellipse(double x, double y, double radius_x, double radius_y);
// An arc (a sector when the fill is not Outline) from `start` degrees
// anticlockwise over `sweep` degrees.
void Draw_Arc(double x, double y, double radius, double start, double sweep);
void Draw_Marker(double x, double y);
void Draw_Markers(std::span<const double> x, std::span<const double> y);
// An arrow from the first point to the second with its head at the second.
void Draw_Arrow(double x1, double y1, double x2, double y2);
// An image of width by height RGB pixels (row by row from the top) filling
// the rectangle of the corners (x1, y1), (x2, y2).
void Draw_Image(double x1, double y1, double x2, double y2, int width, int height,
                std::span<const int> pixels);
// Text whose reference point (the left end, middle or right end of its
// baseline, by the justification) is at x, y.
void Draw_Text(double x, double y, std::string_view text);

// Conversions between user units of the current target and its pixels
// (x to the right, y down from the top-left corner).
Point Pixel_To_Units(double px, double py);
Point Units_To_Pixel(double x, double y);

}  // namespace guikit
