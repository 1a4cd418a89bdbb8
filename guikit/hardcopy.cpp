#include "guikit/hardcopy.h"

#include <fstream>

#include "guikit/guikit.h"
#include "guikit/kit_state.h"
#include "guikit/cgm.h"
#include "guikit/dxf.h"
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
  return f == Hardcopy_Format::PostScript || f == Hardcopy_Format::DXF || f == Hardcopy_Format::CGM;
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

bool Hardcopy_Options(Hardcopy& hardcopy) {
  Record("hardcopy_options", {static_cast<int>(hardcopy.format)}, {hardcopy.path});
  const Backend& b = Kit().backend;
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
  s.hardcopy_active = false;
  Record("hardcopy_end", {static_cast<int>(s.hardcopy_page.commands.size())}, {s.hardcopy.path});
  const Hardcopy& h = s.hardcopy;
  std::string error;
  bool ok = false;
  if (kit_written(h.format)) {
    std::ofstream out(h.path, std::ios::binary);
    if (out && h.format == Hardcopy_Format::PostScript)
      Write_PostScript(out, s.hardcopy_page.commands, h.width, h.height);
    else if (out && h.format == Hardcopy_Format::DXF)
      Write_DXF(out, s.hardcopy_page.commands, h.width, h.height);
    else if (out)
      Write_CGM(out, s.hardcopy_page.commands, h.width, h.height);
    out.close();
    ok = static_cast<bool>(out);
    if (!ok) error = "Cannot write the file " + h.path;
  } else if (s.backend.hardcopy_write) {
    ok = s.backend.hardcopy_write(h, s.hardcopy_page.commands, error);
  } else {
    error = "Graphics in the " + Format_Name(h.format) + " format cannot be written by this program.";
  }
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
