// Every text file the plotter reads, in each form users write it (tabs
// between and after fields, a line that starts with a tab, a byte-order
// mark, Windows line ends): data files of each layout the extension names,
// a buffer file, a profile file, a resolution file and the preferences
// file read as the file itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "plotter/data_formats.h"
#include "plotter/irf_file.h"
#include "plotter/open_files.h"
#include "plotter/preferences_file.h"
#include "plotter/shell_test_support_test.h"
#include "orbelin/text/text_variants_test.h"

namespace plotter {
namespace {

using Text_Forms = testing::Shell;
using testing::Testdata;

// The profiles loaded: their titles, points and the file each came from.
std::string Loaded(const Plotter_State& st) {
  std::ostringstream out;
  for (int k = 1; k <= st.nperfiles; ++k) {
    const auto& p = const_cast<Plotter_State&>(st).pattern(k);
    out << p.title << '|' << p.n_points << '|' << p.x_min << '|' << p.x_max << '|' << p.step << '\n';
    for (std::size_t i = 0; i < p.x.size(); ++i)
      out << p.x[i] << ' ' << (i < p.y.size() ? p.y[i] : 0) << ' ' << (i < p.sigma.size() ? p.sigma[i] : 0) << ' '
          << (i < p.ycalc.size() ? p.ycalc[i] : 0) << '\n';
  }
  return out.str();
}

TEST_F(Text_Forms, EveryFileThePlotterReadsReadsAsItselfInTheFormsUsersWriteIt) {
  // Each file written in a form, read by `read` into a text to compare.
  const auto expect_forms_alike = [&](const std::string& name, const std::string& text,
                                      const std::function<std::string(const std::string& path)>& read) {
    const auto read_as = [&](const std::string& form) {
      std::ofstream(folder_.path() + "/" + name, std::ios::binary) << form;
      st_ = std::make_unique<Plotter_State>();
      Start();
      const std::string got = read(folder_.path() + "/" + name);
      EXPECT_TRUE(Boxes().empty()) << Boxes().front();
      return got;
    };
    const std::string reference = read_as(text);
    ASSERT_GT(reference.size(), 20u) << name;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(name + ", " + v.name);
      EXPECT_EQ(read_as(v.text), reference);
    }
  };
  const auto opened = [&](const std::string& path) {
    Open_File_By_Extension(*st_, path);
    return Loaded(*st_);
  };
  std::string xy = "Corundum, Cu K-alpha\n", xys = "XYDATA\n! TEMP 300\n";
  char line[80];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(line, sizeof line, "%9.3f %11.2f\n", 20 + 0.05 * i, 150.0 + 7 * i);
    xy += line;
    std::snprintf(line, sizeof line, "%9.3f %11.2f %8.2f\n", 20 + 0.05 * i, 150.0 + 7 * i, 12.0 + 0.1 * i);
    xys += line;
  }
  expect_forms_alike("pattern.xy", xy, opened);
  expect_forms_alike("pattern.xys", xys, opened);
  // A buffer file naming the data files.
  std::ofstream(folder_.path() + "/a.xy") << xy;
  expect_forms_alike("series.buf", "! series\nTITLE Heating run\n  a.xy\n", [&](const std::string& path) {
    script().Answer(Format_Dialog, 1, {{Format_First_Button + 8, "1"}});
    return opened(path) + st_->prefs.title_multi;
  });
  // The profile file the engine wrote for the corundum example.
  std::ifstream prf(Testdata("corundum.prf"));
  expect_forms_alike("corundum.prf", std::string(std::istreambuf_iterator<char>(prf), {}), opened);
  // A resolution file, its keywords and tables: the record read, as the
  // file itself gives it.
  std::optional<IRF_Record> first;
  expect_forms_alike("d1b.irf",
                     "   Resolution of D1B   ireso 6\n! a comment\njobt neutron cw\nPROF 7  0.1 0.2 0.3\n"
                     "THRG 10.0 0.1 150\nWAVE 1.54 1.544 0.5\nASYM 0.01\n  1.0 2.0 3.0\n  4.0 5.0\n",
                     [&](const std::string& path) {
                       IRF_Record r;
                       int error = -1;
                       Read_IRF_File(path.substr(0, path.size() - 4), r, error);
                       if (!first) first = r;
                       std::ostringstream out;
                       out << error << '|' << r.title << '|' << r.resolution_type << '|' << r.job << '|' << r.profile
                           << (r == *first ? "" : "|the record differs");
                       return out.str();
                     });
  // The preferences file as the program writes it: what is read from each
  // form writes the same file again.
  int status = 9;
  std::string message;
  Write_Preferences_File(st_->config, st_->prefs, "global", status, message);
  ASSERT_EQ(status, 0) << message;
  const std::string written = folder_.path() + "/.zxq/dvplot050.set";
  std::ifstream prefs(written);
  expect_forms_alike("my.set", std::string(std::istreambuf_iterator<char>(prefs), {}), [&](const std::string& path) {
    Plotter_Preferences read;
    Set_Default_Plot_Preferences(read);
    Read_Preferences_File(path, read, status, message);
    if (status != 0) return message;
    Write_Preferences_File(st_->config, read, "global", status, message);
    std::ifstream again(written);
    return std::string(std::istreambuf_iterator<char>(again), {});
  });
}

}  // namespace
}  // namespace plotter
