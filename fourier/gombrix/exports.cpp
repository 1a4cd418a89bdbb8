/*
 * Sends the current view to the printer or a graphics file, or its section to a text file. The
 * graphic exports ask for a name, store it in the state and share Hardcopy_View, which replays the
 * normal drawing between the begin and end of a hardcopy.
 */
#include "fourier/gombrix/exports.h"

#include <algorithm>
#include <cmath>

#include "fourier/gombrix/contour_section.h"
#include "fourier/gombrix/map_text.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "orbelin/text/string_utilities.h"

namespace fourier::gombrix {

namespace {

// The output areas of the printer and of the files, in pixels.
constexpr int Printer_Width = 2480, Printer_Height = 3508;
constexpr int File_Width = 2400, File_Height = 1800;
constexpr int Dark_Limit = 0x3D3D3D;

void Hardcopy_View(Gombrix& g, guikit::Hardcopy_Format format, const std::string& path, bool printer) {
  const guikit::Pixel_Size window = guikit::Window_Size(guikit::Main_Window);
  const auto size = Output_Size(printer ? Printer_Width : File_Width, printer ? Printer_Height : File_Height,
                                std::max(window.width, 1), std::max(window.height, 1), printer);
  guikit::Hardcopy h;
  h.format = format;
  h.path = path;
  h.width = size[0], h.height = size[1];
  // A background darker than 3D3D3D goes on white paper.
  h.dark_background = g.settings.background_rgb >= 0 && g.settings.background_rgb < Dark_Limit;
  // If the output cannot be started, nothing is drawn and no end call is made.
  if (!guikit::Hardcopy_Begin(h)) return;
  Redraw_View(g);
  guikit::Hardcopy_End();
}

}  // namespace

// Scales the window by a whole factor, which keeps its proportions. For a file of 2400 by 1800, a
// window of 800 by 700 first gets 3 from the width, but 1800 / 700 = 2.57 lowers it to 2, giving
// 1600 by 1400. The printer measures both sides against the shorter paper edge.
std::array<int, 2> Output_Size(int W, int H, int w, int h, bool printer) {
  int s = 0;
  if (printer) {
    const int m = std::min(W, H);
    s = m / w;
    if (static_cast<double>(m) / h <= s) s = m / h;
  } else {
    s = W / w;
    if (static_cast<double>(H) / h <= s) s = H / h;
  }
  return {w * s, h * s};
}

std::optional<std::string> Export_File_Name(const Gombrix& g, const std::string& e) {
  const std::string code(orbelin::text::Trim_Right(g.input.code));
  guikit::File_Request request;
  request.mode = guikit::File_Mode::Save;
  request.title = "Graphics File";
  request.filter = "Fourier Graphic File|*." + e + "|";
  // The suggested name is the input's code, or gombrix when that is blank.
  request.initial = (code.empty() ? std::string("gombrix") : code) + "." + e;
  const guikit::File_Choice choice = guikit::Select_File(request);
  if (!choice.ok) return std::nullopt;
  const auto dot = choice.path.find('.');
  return dot != std::string::npos ? choice.path.substr(0, dot + 1) + e
                                  : std::string(orbelin::text::Trim_Right(choice.path)) + "." + e;
}

void Print_View(Gombrix& g) { Hardcopy_View(g, guikit::Hardcopy_Format::Printer, "", true); }

void Export_WMF(Gombrix& g) {
  const auto name = Export_File_Name(g, "wmf");
  // Cancelling leaves the stored name as it was.
  if (!name) return;
  g.metafile_name = *name;
  Hardcopy_View(g, guikit::Hardcopy_Format::Metafile, *name, false);
}

void Export_PS(Gombrix& g) {
  const auto name = Export_File_Name(g, "ps");
  if (!name) return;
  g.postscript_name = *name;
  Hardcopy_View(g, guikit::Hardcopy_Format::PostScript, *name, false);
}

void Export_ASCII(Gombrix& g) {
  const auto name = Export_File_Name(g, "asc");
  if (!name) return;
  g.map.map_file = *name;
  Write_Ascii_Section(g);
}

}  // namespace fourier::gombrix
