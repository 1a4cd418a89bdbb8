#include "plotter/graphics_export.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "guikit/guikit.h"
#include "plotter/shell_test_support_test.h"

namespace plotter {
namespace {

using testing::Shell;
using Graphics_Export = Shell;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(Graphics_Export, PrintingOnLinuxWritesPostScriptWithTheSignature) {
  Plotter_State& st = Start();
  ASSERT_EQ(st.config.os_kind, "LINU");
  const std::string ps = folder_.path() + "/graph.ps";
  script().File(ps);  // the options dialog's file name
  Print_Graph_PS(st);
  const std::string text = Read(ps);
  EXPECT_NE(text.find("%!PS"), std::string::npos);
  EXPECT_NE(text.find("Drevant Version: 0.50"), std::string::npos);
  st.config.os_kind = "BEOS";
  Print_Graph_PS(st);
  EXPECT_EQ(Boxes().back(), "Error detecting the Operating System");
}

TEST_F(Graphics_Export, ExportAsksTheFormatThenTheFile) {
  Plotter_State& st = Start();
  const std::string ps = folder_.path() + "/export.ps";
  script().Answer(Export_Format_Dialog, 2);  // cancelled: nothing asked further
  Export_Graphics(st);
  EXPECT_TRUE(script().Calls("select_file").empty());
  script().Answer(Export_Format_Dialog, 1, {{1020, "1"}});
  script().File(ps);
  script().File(ps);
  Export_Graphics(st);
  EXPECT_NE(Read(ps).find("Drevant Version: 0.50"), std::string::npos);
  // The AutoCAD and the metafile choices write a DXF drawing, a binary CGM
  // and a placeable Windows metafile of the same picture, each with the
  // signature's text (the kit writes metafiles on every system).
  struct Case {
    int button;
    const char* file;
    std::string head;
  };
  for (const Case& c : {Case{1023, "/export.dxf", "  0\nSECTION\n"},
                        Case{1024, "/export.cgm", std::string("\x00\x29\x08Quorvane", 11)},
                        Case{1285, "/export.wmf", "\xD7\xCD\xC6\x9A"}}) {
    const std::string path = folder_.path() + c.file;
    script().Answer(Export_Format_Dialog, 1, {{c.button, "1"}});
    script().File(path);
    script().File(path);
    Export_Graphics(st);
    const std::string drawing = Read(path);
    EXPECT_EQ(drawing.rfind(c.head, 0), 0u) << c.file;
    EXPECT_NE(drawing.find("Drevant Version: 0.50"), std::string::npos) << c.file;
  }
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(script().problems, std::vector<std::string>{});
}

}  // namespace
}  // namespace plotter
