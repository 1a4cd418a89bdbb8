// The user's guide (docs/user-guide.md), its road from a CIF and a pattern to
// a first refinement: the control file that the editor's "CIF -> PCR"
// conversion writes from a CIF, the edits that make it a refinement of the
// bundled PbSO4 pattern, and a run of the console engine on the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/dialogs.h"
#include "editor/dialogs/template_dialog.h"
#include "editor/document.h"
#include "editor/editor_main.h"
#include "editor/editor_test_support_test.h"
#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using engine::console::testing::Apply_Template_Edits;
using engine::console::testing::Expect_Guide_Block;
using engine::console::testing::Fenced;
using engine::console::testing::Template_Edit;
using testing::Editor_Test;
using testing::Read_Text;

// The edits of the guide: the template the conversion writes becomes a
// refinement of examples/pbso4/pbso4.dat (Cu K-alpha1/2, 10 to 120 degrees
// in steps of 0.02, two columns).  With Aut 1 a code of 1.00 frees a value:
// the engine numbers the parameters and keeps the coordinates that the site
// fixes (y = 1/4 on the mirror) fixed.
constexpr const char* kAtomCodes = "                  0.00     0.00     0.00     0.00      0.00\n";
constexpr const char* kAtomCodesFree = "                  1.00     1.00     1.00     1.00      0.00\n";
const std::vector<Template_Edit>& cif_template_edits() {
  static const std::vector<Template_Edit> edits = {
      {"a title of your own", "COMM\n", "PbSO4 from anglesite.cif\n"},
      {"refine X-ray data (Job 0) instead of calculating a pattern (2)",
       "   2   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n",
       "   0   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n"},
      {"the data file's format (Ins 10: x, y)",
       "   0   0   1   0   1   0   4   0   0   3   0   0   0   0   0   0   0\n",
       "   0   0   1   0   1   0   4   0   0   3  10   0   0   0   0   0   0\n"},
      {"the monochromator of the data (Cthm)",
       " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100",
       " 1.540560 1.544390  0.50000   40.000  8.0000  0.8000"},
      {"20 cycles, and the range of the data (first 2theta, step, last 2theta)",
       "  1  0.10  1.00  1.00  1.00  1.00      1.0000   0.020000   150.0000",
       " 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.020000   120.0000"},
      {"the zero refined",
       "  0.00000    0.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n",
       "  0.00000    1.0  0.00000    0.0  0.00000    0.0 0.000000    0.00   0\n"},
      {"a background level near the data's, with a slope and a curvature, refined",
       "       0.000       0.000       0.000       0.000       0.000       0.000\n"
       "        0.00        0.00        0.00        0.00        0.00        0.00\n",
       "     135.000       0.000       0.000       0.000       0.000       0.000\n"
       "        1.00        1.00        1.00        0.00        0.00        0.00\n"},
      {"the coordinates and B of every atom refined (Aut 1 keeps fixed what the site fixes)",
       kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"a starting scale near the data's, refined",
       " 0.10000E-02   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
       "     0.00000",
       " 0.50000E-03   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
       "     1.00000"},
      {"the widths U, V, W, X and Y refined",
       "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n",
       "      1.000      1.000      1.000      1.000      1.000      0.000      0.000\n"},
      {"the cell refined (Aut 1 ties the lengths that the lattice ties)",
       "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n",
       "    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000\n"},
  };
  return edits;
}

class Guide_Cif_Road : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    const char* argv[] = {"tolvex"};
    guikit::Set_Command_Line(1, argv);
    dialogs::Connect_Dialogs(ed->Commands);
  }
};

// Conversions -> "CIF -> PCR" on a CIF, "OK" in the template (X-rays, the
// default instrument), File -> Save: the control file the guide shows; its
// edits; the console engine refines it against the bundled pattern.
TEST_F(Guide_Cif_Road, FromACifAndAPatternToARefinedStructure) {
  fs::copy_file(fs::path(QUORVANE_TESTDATA) / "anglesite.cif", root / "anglesite.cif");
  Expect_Guide_Block("cif-input", Fenced(Read_Text(root / "anglesite.cif")));
  script->Menu(cmd::Cif_To_Pcr);
  script->File((root / "anglesite.cif").string());
  script->Button(dialogs::Template_Dialog_Id, 1);
  script->Menu(cmd::Save);
  script->Menu(cmd::Exit);
  Editor_Main(*ed);
  ASSERT_TRUE(script->problems.empty()) << script->problems.front();
  ASSERT_TRUE(Boxes().empty()) << Boxes().front();
  std::string pcr = Read_Text(root / "anglesite.pcr");
  Expect_Guide_Block("cif-template", Fenced(pcr));
  Expect_Guide_Block("cif-edits", Fenced(Apply_Template_Edits(pcr, cif_template_edits())));
  std::ofstream(root / "anglesite.pcr") << pcr;
  fs::copy_file(testing::Example("pbso4") / "pbso4.dat", root / "pbso4.dat");

  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(root.string() + "/", {"anglesite", "pbso4.dat"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  const std::size_t chi2 = o.screen.rfind("Chi2:");
  ASSERT_NE(chi2, std::string::npos) << o.screen;
  EXPECT_LT(std::stod(o.screen.substr(chi2 + 5, 12)), 1.5) << o.screen;
  // The structure the pattern was made with (examples/pbso4/true_values.txt):
  // the x of Pb as the rewritten control file holds it.
  const std::string out = Read_Text(root / "anglesite.pcr");
  const std::size_t pb = out.find("\nPb ");
  ASSERT_NE(pb, std::string::npos) << out;
  std::istringstream words(out.substr(pb + 1, out.find('\n', pb + 1) - pb - 1));
  std::string label, type;
  double x = 0, y = 0, z = 0;
  words >> label >> type >> x >> y >> z;
  EXPECT_NEAR(x, 0.1879, 0.002);
  EXPECT_NEAR(y, 0.25, 1e-9);
  EXPECT_NEAR(z, 0.1672, 0.002);
}

}  // namespace
}  // namespace editor
