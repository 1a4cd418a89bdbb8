// Every text file Gombrix reads, in each form users write it (tabs between
// and after fields, a line that starts with a tab, a byte-order mark,
// Windows line ends): the settings file, a Fourier input file and a map in
// text form read as the file itself.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "fourier/gombrix/fourier_input.h"
#include "fourier/gombrix/map_load.h"
#include "fourier/gombrix/map_text.h"
#include "fourier/gombrix/settings.h"
#include "fourier/gombrix/test_support_test.h"
#include "orbelin/text/text_files.h"
#include "orbelin/text/text_variants_test.h"

namespace fourier::gombrix {
namespace {

class Gombrix_Text_Forms : public Session_Test {
 protected:
  // Each form of `text` written as `file` reads, by `read`, as `text` does.
  void Expect_Forms_Read_Alike(const std::string& file, const std::string& text,
                               const std::function<std::string()>& read) {
    const auto read_as = [&](const std::string& form) {
      std::ofstream(Path(file), std::ios::binary) << form;
      return read();
    };
    const std::string reference = read_as(text);
    ASSERT_FALSE(reference.empty()) << file;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(file + ", " + v.name);
      EXPECT_EQ(read_as(v.text), reference);
      EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    }
  }
};

TEST_F(Gombrix_Text_Forms, EveryFileGombrixReadsReadsAsItselfInTheFormsUsersWriteIt) {
  // The settings file as the program saves it, with colours of each level.
  Init_Map_State(g);
  Start_Up(g);
  Program_Settings& saved = g.settings;
  saved.foreground_rgb = 197121;
  saved.level_colour_mode = 3;
  saved.browser = "firefox";
  for (std::size_t k = 0; k < saved.level_rgb.size(); ++k) {
    const int n = static_cast<int>(k);
    saved.level_rgb[k] = {3 * n, 250 - n, n};
    saved.level_line[k] = {200 + n, 1 + n % 3, 2 + n % 4};
  }
  Save_Settings_File(g, "GOMBRIX");
  Expect_Forms_Read_Alike(".zxq/gombrix.set", Read(".zxq/gombrix.set"), [&] {
    Gombrix again;
    Init_Map_State(again);
    Read_Settings_File(again, Path(".zxq/gombrix.set"));
    const Program_Settings& s = again.settings;
    std::ostringstream got;
    got << s.background_rgb << ' ' << s.foreground_rgb << ' ' << s.level_colour_mode << ' ' << s.browser;
    for (int k = 0; k < Max_Levels; ++k) {
      const auto& c = s.level_rgb[static_cast<std::size_t>(k)];
      const auto& l = s.level_line[static_cast<std::size_t>(k)];
      got << ' ' << c[0] << ',' << c[1] << ',' << c[2] << ',' << l[1] << ',' << l[2];
    }
    return got.str();
  });
  // The Fourier input file of the PbSO4 example: the job read, as the
  // program writes it back.
  const std::filesystem::path example =
      std::filesystem::path(QUORVANE_TESTDATA).parent_path().parent_path() / "ombrix/testdata/pbso4/pbso4.inp";
  std::ifstream example_in(example);
  const std::string inp((std::istreambuf_iterator<char>(example_in)), std::istreambuf_iterator<char>());
  Expect_Forms_Read_Alike("pbso4.inp", inp, [&] {
    Init_Map_State(g);
    orbelin::text::Text_Input in(Path("pbso4.inp"));
    Read_Fourier_Input(g, in);
    std::ostringstream job;
    if (!g.input.error_flag) Write_Fourier_Lines(g.map, job);
    return job.str();
  });
  // A map in text form: the binary map it is imported into.
  std::string map = "First line, not read\nNaCl density\nCell 5.64 5.64 5.64 90 90 90\nSpgr F m -3 m\n"
                    "Atom Na Na+ 0 0 0 1.0\nAtom Cl Cl- 0.5 0.5 0.5 1.0\nGRID 3 2 4 0 0 0 0 0 0\nDENSITY_MAP\n";
  for (int n = 0; n < 24; ++n) map += std::to_string(7 * n) + (n % 6 == 5 ? "\n" : "  ");
  Expect_Forms_Read_Alike("nacl.map", map, [&] {
    Init_Map_State(g);
    g.map.map_file = "nacl.map";
    g.map.binary_file = Imported_Binary_Name(g.map.map_file);
    g.input.error_flag = false;
    Import_Map_File(g);
    return g.input.error_flag ? std::string() : Read("nacl.bin");
  });
}

}  // namespace
}  // namespace fourier::gombrix
