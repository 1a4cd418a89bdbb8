/*
 * Draws one picture through the kit, exports it with Hardcopy_Begin and Hardcopy_End, and reads
 * the resulting file back with a reader outside the kit: Qt's XML and image readers, Ghostscript
 * or LibreOffice. The fixture opens a main window of 400 by 300, the size of the exported test
 * picture, and gives each test a scratch folder. Pixel tests compare the decoded file with the
 * same picture drawn into a bitmap, exactly for PNG and BMP and within a small share of differing
 * pixels for PostScript and metafiles. Tests that need an outside program skip, or leave that
 * format out, when it is not installed.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>

#include "guikit/backend.h"
#include "guikit/graphics.h"
#include "guikit/guikit.h"
#include "guikit/hardcopy.h"
#include "guikit/qt/qt_render.h"
#include "guikit/qt/qt_test_support.h"
#include "guikit/system.h"

namespace fs = std::filesystem;

namespace guikit {
namespace {

class QtHardcopy : public testing::Test {
 protected:
  void SetUp() override {
    Fresh_Qt_Kit();
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    dir = fs::temp_directory_path() / ("guikit_hardcopy_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Open_Main_Window({"Plot", 400, 300});
    Drain_Events();
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) { return (dir / name).string(); }
  // The test picture as a hardcopy of 400 by 300 in the format.
  void write(Hardcopy_Format format, const std::string& file, bool with_text = false) {
    // A failed ASSERT in this helper leaves the helper only. The calling test goes on and meets
    // the missing or broken file in its own checks.
    ASSERT_TRUE(Hardcopy_Begin({format, file, 400, 300})) << Hardcopy_Error();
    Draw_Test_Picture();
    if (with_text) {
      Set_Colour(Black);
      Set_Font("Courier", Font_Style::Normal, 0.006, 0.04);
      Set_Justify(Justify::Right);
      // The characters <, & and > must be escaped in SVG; written raw they would make the file
      // ill-formed XML.
      Draw_Text(0.99, 0.02, "Drevant 1.0 <&>");
    }
    ASSERT_TRUE(Hardcopy_End()) << Hardcopy_Error();
  }
  // The same picture drawn into a bitmap and rendered by the kit.
  QImage reference() {
    int b = Bitmap_Create(400, 300);
    Select_Target(b);
    Draw_Test_Picture();
    QImage img = Qt_Picture(b);
    // Drawing goes back to the main window before the bitmap is destroyed, so the target is never
    // a bitmap that is gone.
    Select_Target(Main_Window);
    Bitmap_Destroy(b);
    return img;
  }
  fs::path dir;
};

TEST_F(QtHardcopy, SvgParsesAndHoldsTheFiguresAndTheText) {
  std::string file = path("plot.svg");
  write(Hardcopy_Format::SVG, file, true);
  QFile f(QString::fromStdString(file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&f);
  std::map<QString, int> elements;
  QString root, text;
  // atEnd is also true after a parse error, so broken XML ends the loop and is told apart by
  // hasError below.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement) {
      if (root.isEmpty()) root = xml.name().toString();
      ++elements[xml.name().toString()];
      // Child elements are included because the default treats one inside the text as an error.
      // The call reads on to the closing tag, so elements nested in a text are not counted.
      if (xml.name() == QStringLiteral("text")) text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(root, "svg");
  // The five markers and the circle, the polygon and the arrow head, the
  // curve, the dashed line and the arrow's shaft.
  EXPECT_EQ(elements["circle"], 6);
  EXPECT_GE(elements["path"], 2);
  EXPECT_GE(elements["polyline"], 3);
  EXPECT_EQ(text.trimmed(), "Drevant 1.0 <&>");
}

TEST_F(QtHardcopy, PngAndBmpDecodeToTheKitsPicture) {
  QImage expected = reference();
  for (auto [format, name] : {std::pair{Hardcopy_Format::PNG, "plot.png"}, {Hardcopy_Format::BMP, "plot.bmp"}}) {
    write(format, path(name));
    QImage img(QString::fromStdString(path(name)));
    ASSERT_FALSE(img.isNull()) << name;
    EXPECT_EQ(img.size(), QSize(400, 300));
    // Both formats are lossless, so every pixel must match. The conversion is needed because
    // images of different pixel formats compare unequal even when they look the same.
    EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32), expected) << name;
  }
}

TEST_F(QtHardcopy, PdfIsWritten) {
  write(Hardcopy_Format::PDF, path("plot.pdf"));
  QFile f(QString::fromStdString(path("plot.pdf")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.read(5) == "%PDF-");
}

TEST_F(QtHardcopy, PostScriptRendersByGhostscriptToThePicture) {
  if (Find_Program("gs").empty()) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  write(Hardcopy_Format::PostScript, path("plot.ps"));
  // At 96 dots per inch the expected 400 by 300 pixels mean a page of 300 by 225 points (400 / 96
  // * 72 = 300). The alpha bits smooth the edges, as the kit's own antialiased picture has them.
  Process_Result r = Start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96",
                                  "-dGraphicsAlphaBits=4", "-sOutputFile=" + path("gs.png"), path("plot.ps")});
  ASSERT_TRUE(r.started) << r.error;
  ASSERT_EQ(r.exit_status, 0);
  QImage rendered(QString::fromStdString(path("gs.png")));
  ASSERT_FALSE(rendered.isNull());
  EXPECT_EQ(rendered.size(), QSize(400, 300));
  double share = Differing_Share(rendered, reference(), 96);
  EXPECT_LE(share, 0.02) << share * 100 << " % of the pixels differ";
}

// A title whose characters fit the picture's width stays whole in an
// export whose sides have another ratio than the window's (the font is
// sized by the height and would draw it wider than the picture).
TEST_F(QtHardcopy, ATitleMadeToFitItsWidthIsNotCutInAPortraitExport) {
  auto draw_title = [] {
    Set_Area(0, 0, 1, 1);
    Set_Units(0, 0, 1, 1);
    Set_Background(White);
    Clear_Area();
    Set_Colour(Black);
    const std::string title = "Al2O3 (corundum), simulated neutron data";  // 40 characters
    // Forty characters of 0.9 / 40 each take 0.9 of the width: 270 of 300 pixels, centred, so
    // about columns 15 to 285.
    Set_Font("Courier", Font_Style::Bold, 0.9 / 40, 0.05);
    Set_Justify(Justify::Centre);
    Draw_Text(0.5, 0.9, title);
  };
  // Tells whether any pixel in column x is darker than mid grey, over the full height, so it
  // relies on the title being the only dark thing drawn.
  auto dark_at = [](const QImage& img, int x) {
    for (int y = 0; y < img.height(); ++y)
      if (qGray(img.pixel(x, y)) < 128) return true;
    return false;
  };
  std::vector<std::pair<Hardcopy_Format, std::string>> formats{{Hardcopy_Format::PNG, "title.png"}};
  if (!Find_Program("gs").empty()) formats.push_back({Hardcopy_Format::PostScript, "title.ps"});
  for (const auto& [format, name] : formats) {
    ASSERT_TRUE(Hardcopy_Begin({format, path(name), 300, 600})) << Hardcopy_Error();
    draw_title();
    ASSERT_TRUE(Hardcopy_End()) << Hardcopy_Error();
    std::string png = path(name);
    if (format == Hardcopy_Format::PostScript) {
      png = path("title_gs.png");
      ASSERT_EQ(Start("gs", {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r96",
                             "-sOutputFile=" + png, path(name)})
                    .exit_status,
                0);
    }
    const QImage img(QString::fromStdString(png));
    ASSERT_EQ(img.size(), QSize(300, 600)) << name;
    // The three outermost columns on each side must stay blank, which shows that the title is not
    // cut. Dark pixels at columns 30 and 270 show that it was not shrunk far below its width
    // either.
    for (int x : {0, 1, 2, img.width() - 3, img.width() - 2, img.width() - 1})
      EXPECT_FALSE(dark_at(img, x)) << name << ": the title reaches column " << x;
    EXPECT_TRUE(dark_at(img, 30) && dark_at(img, 270)) << name << ": the title spans the width";
  }
}

// The Windows metafiles read by an independent reader, LibreOffice, and
// rendered to PNG: the picture the kit draws.  Slow (the office suite
// starts for each file): run when QUORVANE_REFERENCE_READERS is set and
// soffice is installed.
TEST_F(QtHardcopy, WindowsMetafilesReadByLibreOfficeShowThePicture) {
  if (!std::getenv("QUORVANE_REFERENCE_READERS") || Find_Program("soffice").empty())
    GTEST_SKIP() << "set QUORVANE_REFERENCE_READERS and install LibreOffice (soffice) for this check";
  const QImage expected = reference();
  for (const char* name : {"plot.wmf", "plot.emf"}) {
    write(Hardcopy_Format::Metafile, path(name));
    const Process_Result r = Start("soffice", {"--headless", "--convert-to", "png", "--outdir", path("lo"), path(name)});
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_EQ(r.exit_status, 0);
    // The last four characters are the ending: "plot.wmf" becomes "plot", read as lo/plot.png.
    // Both rounds use that name, and each loads its image before the next conversion.
    const std::string png = path("lo/") + std::string(name).substr(0, std::string(name).size() - 4) + ".png";
    QImage rendered(QString::fromStdString(png));
    ASSERT_FALSE(rendered.isNull()) << png;
    // The outputs are kept before the comparison, so they are there to look at when it fails. The
    // folder must exist already, because copy_file throws when it cannot write.
    if (const char* keep = std::getenv("QUORVANE_KEEP_READER_OUTPUT")) {
      rendered.save(QString::fromStdString(std::string(keep) + "/" + name + ".png"));
      fs::copy_file(path(name), std::string(keep) + "/" + name, fs::copy_options::overwrite_existing);
    }
    // The reader puts the picture on a page: both compared on what they draw.
    auto drawn = [](const QImage& img) {
      const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
      // The box starts empty and grows to enclose each pixel darker than 230, leaving out the
      // white page around the picture.
      QRect box;
      for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
          if (qGray(rgb.pixel(x, y)) < 230) box |= QRect(x, y, 1, 1);
      return rgb.copy(box);
    };
    const QImage want = drawn(expected);
    // Scaling to the wanted size without regard to aspect takes the page's scale out of the
    // comparison.
    const QImage got = drawn(rendered).scaled(want.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double share = Differing_Share(got, want, 96);
    EXPECT_LE(share, 0.03) << name << ": " << share * 100 << " % of the pixels differ";
  }
}

}  // namespace
}  // namespace guikit
