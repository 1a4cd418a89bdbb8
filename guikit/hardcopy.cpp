/*
 * Collects drawing calls on an off-screen page and turns that page into a file or a print.
 * Hardcopy_Begin checks the request and prepares the page from the selected target; Hardcopy_End
 * closes it, recolours it for white paper if asked, and passes the commands to one of the kit's
 * own writers or to the backend's hook. Page, request and last error lie in the shared kit state,
 * so one hardcopy can be open at a time. Refusals and write failures store their reason and show
 * it in a box.
 */
#include "guikit/hardcopy.h"

#include <algorithm>
#include <fstream>

#include "guikit/guikit.h"
#include "guikit/kit_state.h"
#include "guikit/cgm.h"
#include "guikit/dxf.h"
#include "guikit/metafile.h"
#include "guikit/postscript.h"

namespace guikit {

namespace {

bool refuse(const std::string& message) {
  Kit().hardcopy_error = message;
  Message_Box(Buttons_OK, Icon_Exclamation, Button_OK, message, "Hardcopy");
  return false;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The formats that the kit writes itself, in every backend.
bool kit_written(Hardcopy_Format f) {
  return f == Hardcopy_Format::PostScript || f == Hardcopy_Format::DXF || f == Hardcopy_Format::CGM ||
         f == Hardcopy_Format::Metafile;
}

// The order of the tests decides the result, and a grey may differ by up to 16 between its
// channels. Yellow (255, 255, 0) has lightness 226 and becomes (127, 127, 0); cyan (0, 255, 255)
// has 179 and stays as it is.
int paper_colour(int rgb, int background) {
  if (rgb == background) return White;
  const int r = rgb & 255, g = (rgb >> 8) & 255, b = (rgb >> 16) & 255;
  const double lightness = 0.299 * r + 0.587 * g + 0.114 * b;
  const bool grey = std::max({r, g, b}) - std::min({r, g, b}) <= 16;
  if (grey && lightness > 128) return Black;
  if (lightness > 200) return Rgb(r / 2, g / 2, b / 2);
  return rgb;
}

}  // namespace

std::string Format_Name(Hardcopy_Format format) {
  switch (format) {
    case Hardcopy_Format::PostScript:
      return "PostScript";
    case Hardcopy_Format::SVG:
      return "SVG";
    case Hardcopy_Format::PNG:
      return "PNG";
    case Hardcopy_Format::BMP:
      return "BMP";
    case Hardcopy_Format::PDF:
      return "PDF";
    case Hardcopy_Format::Printer:
      return "printer";
    case Hardcopy_Format::DXF:
      return "DXF";
    case Hardcopy_Format::CGM:
      return "CGM";
    case Hardcopy_Format::Metafile:
      return "Windows metafile";
  }
  return "?";
}

const std::vector<Draw_Command>& Hardcopy_Commands() { return Kit().hardcopy_page.commands; }

std::vector<Draw_Command> Paper_Colours(const std::vector<Draw_Command>& commands) {
  std::vector<Draw_Command> out = commands;
  // No packed colour is negative, so without a clear nothing counts as background.
  int background = -1;
  for (const Draw_Command& c : commands)
    if (c.op == Draw_Op::Clear) {
      background = c.att.background;
      break;
    }
  for (Draw_Command& c : out) {
    if (c.op == Draw_Op::Clear) {
      c.att.background = c.att.background == background ? White : paper_colour(c.att.background, background);
      continue;
    }
    if (c.op != Draw_Op::Image) c.att.colour = paper_colour(c.att.colour, background);
  }
  return out;
}

bool Hardcopy_Options(Hardcopy& hardcopy) {
  Record("hardcopy_options", {static_cast<int>(hardcopy.format)}, {hardcopy.path});
  const Backend& b = Kit().backend;
  // A backend without a dialog accepts the options unchanged.
  return b.hardcopy_options ? b.hardcopy_options(hardcopy) : true;
}

bool Hardcopy_Writable(Hardcopy_Format format) {
  if (kit_written(format)) return true;
  const Backend& b = Kit().backend;
  return b.hardcopy_writable && b.hardcopy_writable(format);
}

bool Hardcopy_Begin(const Hardcopy& hardcopy) {
  Kit_State& s = Kit();
  Record("hardcopy_begin", {static_cast<int>(hardcopy.format), hardcopy.width, hardcopy.height},
         {hardcopy.path});
  // The refusals come before the page is touched, so a second Begin does not spoil the hardcopy in
  // progress.
  if (s.hardcopy_active) return refuse("A hardcopy is already open.");
  if (!Hardcopy_Writable(hardcopy.format))
    return refuse("Graphics in the " + Format_Name(hardcopy.format) +
                  " format cannot be written by this program.");
  if (hardcopy.format != Hardcopy_Format::Printer && blank(hardcopy.path))
    return refuse("No file name given for the hardcopy.");
  if (hardcopy.width < 1 || hardcopy.height < 1) return refuse("The hardcopy has no size.");
  s.hardcopy = hardcopy;
  s.hardcopy_page = Window_Model{};
  s.hardcopy_page.handle = -1;
  s.hardcopy_page.width = hardcopy.width;
  s.hardcopy_page.height = hardcopy.height;
  // The page takes over the target's area and user units, so coordinates meant for the window fall
  // in the same place on paper. Without a target the defaults stay.
  if (Window_Model* w = Window_Of(s.target)) {
    s.hardcopy_page.area = w->area;
    s.hardcopy_page.units = w->units;
  }
  s.hardcopy_active = true;
  s.hardcopy_error.clear();
  return true;
}

bool Hardcopy_End() {
  Kit_State& s = Kit();
  if (!s.hardcopy_active) return false;
  // Cleared before the writing, so that even a failed hardcopy is closed: drawing returns to the
  // screen and a new Hardcopy_Begin is accepted.
  s.hardcopy_active = false;
  Record("hardcopy_end", {static_cast<int>(s.hardcopy_page.commands.size())}, {s.hardcopy.path});
  const Hardcopy& h = s.hardcopy;
  std::string error;
  bool ok = false;
  if (h.dark_background) s.hardcopy_page.commands = Paper_Colours(s.hardcopy_page.commands);
  const std::vector<Draw_Command>& page = s.hardcopy_page.commands;
  if (kit_written(h.format)) {
    std::ofstream out(h.path, std::ios::binary);
    if (out && h.format == Hardcopy_Format::PostScript)
      Write_PostScript(out, page, h.width, h.height);
    else if (out && h.format == Hardcopy_Format::DXF)
      Write_DXF(out, page, h.width, h.height);
    else if (out && h.format == Hardcopy_Format::Metafile)
      Write_Metafile(out, page, h.width, h.height, Metafile_Kind_Of(h.path));
    else if (out)
      Write_CGM(out, page, h.width, h.height);
    // Closing flushes the last buffer, so the state is tested only afterwards; a full disk shows
    // up here, and a file that could not be opened fails the same test.
    out.close();
    ok = static_cast<bool>(out);
    if (!ok) error = "Cannot write the file " + h.path;
  } else if (s.backend.hardcopy_write) {
    ok = s.backend.hardcopy_write(h, page, error);
  } else {
    error = "Graphics in the " + Format_Name(h.format) + " format cannot be written by this program.";
  }
  // The commands are dropped after a failure as well; a retry has to draw again.
  s.hardcopy_page.commands.clear();
  if (!ok) return refuse(error);
  return true;
}

bool Hardcopy_Active() { return Kit().hardcopy_active; }

std::string Hardcopy_Error() { return Kit().hardcopy_error; }

bool Print_Text_File(std::string_view path) {
  Record("print_text_file", {}, {std::string(path)});
  const Backend& b = Kit().backend;
  return b.print_text_file && b.print_text_file(path);
}

}  // namespace guikit
