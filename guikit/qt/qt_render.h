#pragma once
// Rendering of the kit's drawing calls with QPainter, shared by the screen,
// the bitmaps and the hardcopy writers.
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "guikit/backend.h"

namespace guikit {

// The font the kit uses for a family name: the DejaVu faces for the
// Helvetica, Courier and Times families (and their look-alikes).
QString Qt_Font_Family(const std::string& family);
QColor Qt_Colour(int rgb);

// Renders one call into a painter whose device is w by h pixels.
void Render_Command(QPainter& painter, const Draw_Command& command, int w, int h);
void Render_List(QPainter& painter, const std::vector<Draw_Command>& commands, int w, int h);
// A white picture of w by h with the list rendered.
QImage Render_Image(const std::vector<Draw_Command>& commands, int w, int h);

// Writes a hardcopy in SVG, PNG, BMP, PDF or to the printer.
bool Write_Hardcopy(const Hardcopy& hardcopy, const std::vector<Draw_Command>& commands,
                    std::string& error);

}  // namespace guikit
