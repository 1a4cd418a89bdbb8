#pragma once
// The hardcopy formats and record of hardcopy.h, shared with the kit's model
// (backend.h).  Programs include hardcopy.h.
#include <string>

namespace guikit {

enum class Hardcopy_Format { PostScript, SVG, PNG, BMP, PDF, Printer, DXF, CGM, Metafile };

struct Hardcopy {
  Hardcopy_Format format = Hardcopy_Format::PostScript;
  std::string path{};  // the file (not used by the printer)
  int width = 1200, height = 800;
  // The picture is drawn on a dark background: the hardcopy puts it on white
  // paper (Paper_Colours in hardcopy.h).
  bool dark_background = false;
};

}  // namespace guikit
