// The user's guide (docs/user-guide.md), its road from a CIF to a
// refinement of a time-of-flight pattern: the control file that "CIF -> PCR"
// writes with the template's Type "T.O.F.", the edits that make it a
// refinement of the bundled time-of-flight pattern (examples/tof), and a run
// of the console engine on the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// Five codes of one atom line, all 0.00, so nothing on that line is refined. The run of blanks
// belongs to the text and has to agree with the template's own columns.
constexpr const char* kAtomCodes = "                  0.00     0.00     0.00     0.00      0.00\n";
// Same width as kAtomCodes, so the columns stay in place. The first four codes free the
// coordinates and B; the fifth stays 0.00 and its value is held.
constexpr const char* kAtomCodesFree = "                  1.00     1.00     1.00     1.00      0.00\n";
// Each entry holds a description for the guide, the template's text and the text that replaces it.
// The five atom entries carry the same pair, one per atom line, and only the first has a
// description. The list is built on the first call, and the reference stays good for the rest of
// the program.
const std::vector<Template_Edit>& tof_edits() {
  static const std::vector<Template_Edit> edits = {
      {"a title of your own", "COMM\n", "PbSO4 from anglesite.cif, one time-of-flight bank\n"},
      {"refine time-of-flight data (Job -1) instead of calculating a pattern (-3)",
       "  -3   9   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   1\n",
       "  -1   9   1   0   0   0   0   0   0   0   0   0   0   0   0   1   0   0   1\n"},
      {"the data file's format (Ins 10: x, y, sigma)",
       "   0   0   1   0   1   0   4   0   0   3   0   0   0   0   0   0   0\n",
       "   0   0   1   0   1   0   4   0   0   3  10   0   0   0   0   0   0\n"},
      {"20 cycles, and the range of the data (first time of flight, step, last, in microseconds)",
       "  1  0.10  1.00  1.00  1.00  1.00    1000.0000      5.0000  20000.0000",
       " 20  0.10  1.00  1.00  1.00  1.00    5500.0000      5.0000  22000.0000"},
      {"the bank's constants from its calibration (Dtt1, Dtt2, 2theta of the bank); the zero refined",
       "     0.000    0.00  7000.000    0.00     0.000    0.00   145.000    0.00   0\n",
       "     0.000    1.00  7450.000    0.00    -2.000    0.00   145.000    0.00   0\n"},
      {"a background level near the data's, with a slope and a curvature, refined",
       "       0.000       0.000       0.000       0.000       0.000       0.000\n"
       "        0.00        0.00        0.00        0.00        0.00        0.00\n",
       "     110.000       0.000       0.000       0.000       0.000       0.000\n"
       "        1.00        1.00        1.00        0.00        0.00        0.00\n"},
      {"the coordinates and B of every atom refined (Aut 1 keeps fixed what the site fixes)", kAtomCodes,
       kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"", kAtomCodes, kAtomCodesFree},
      {"a starting scale near the data's, refined",
       " 0.10000E-02   0.0000   0.0000   0.0000   0.0000   0.0000       0\n"
       "     0.00000",
       " 0.13000E+03   0.0000   0.0000   0.0000   0.0000   0.0000       0\n"
       "     1.00000"},
      {"the Gaussian widths Sig-2 and Sig-1 refined",
       "       0.00       0.00       0.00       0.00       0.00       0.00       0.00\n",
       "       1.00       1.00       0.00       0.00       0.00       0.00       0.00\n"},
      {"the Lorentzian width Gam-1 refined from a start near the data's",
       "     0.000     0.000     0.000     0.000     0.000\n"
       "      0.00      0.00      0.00      0.00      0.00\n",
       "     0.000     3.000     0.000     0.000     0.000\n"
       "      0.00      1.00      0.00      0.00      0.00\n"},
      {"the cell refined (Aut 1 ties the lengths that the lattice ties)",
       "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n",
       "    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000\n"},
  };
  return edits;
}

class Guide_Tof_Road : public Editor_Test {
 protected:
  void SetUp() override {
    Editor_Test::SetUp();
    // Only a program name: with no argument, Take_Command_Line leaves Current_Code empty and the
    // editor starts without a document.
    const char* argv[] = {"tolvex"};
    guikit::Set_Command_Line(1, argv);
    dialogs::Connect_Dialogs(ed->Commands);
    // The CIF is copied to the test's own folder because the control file is saved beside it.
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "anglesite.cif", root / "anglesite.cif");
  }
};

// Conversions -> "CIF -> PCR" on the CIF, Type "T.O.F." and the default
// instrument in the template, File -> Save: the control file the guide
// shows; its edits; the console engine refines it against the bundled
// time-of-flight bank to the structure the pattern was made with.
TEST_F(Guide_Tof_Road, ATimeOfFlightTemplateMadeARefinementOfTheBundledBank) {
  // The steps are queued in the order the editor will ask for them; Editor_Main below plays them.
  script->Menu(cmd::Cif_To_Pcr);
  script->File((root / "anglesite.cif").string());
  script->Button(dialogs::Template_Dialog_Id, 1, {{1602, "1"}});
  // The import has already given the document its code, so Save_Document writes anglesite.pcr
  // without a file dialog. Saving before Exit also leaves the model equal to Kept_Text, so
  // Confirm_Exit has no question to ask.
  script->Menu(cmd::Save);
  script->Menu(cmd::Exit);
  Editor_Main(*ed);
  // Fatal, since the rest needs the saved file. front() is evaluated only on failure, when the
  // list has an element.
  ASSERT_TRUE(script->problems.empty()) << script->problems.front();
  // A box here would mean, for instance, that the save met another anglesite.pcr or a model whose
  // Pcr was not 1.
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
  std::string pcr = Read_Text(root / "anglesite.pcr");
  Expect_Guide_Block("cif-tof-template", Fenced(pcr));
  // The call also changes pcr itself, which is why it follows the check of the untouched template
  // and why pcr can be written back below.
  Expect_Guide_Block("cif-tof-edits", Fenced(Apply_Template_Edits(pcr, tof_edits())));
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // engine opens it.
  std::ofstream(root / "anglesite.pcr") << pcr;
  fs::copy_file(testing::Example("tof") / "tof.dat", root / "tof.dat");
  const engine::console::testing::Console_Outcome o =
      engine::console::testing::Run_Console(root.string() + "/", {"anglesite", "tof.dat"});
  ASSERT_EQ(o.status, 0) << o.screen;
  EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
  EXPECT_EQ(o.screen.find("Warning"), std::string::npos) << o.screen;
  // Searching from the end takes the last value printed, not that of an earlier cycle. The 5 below
  // is the length of "Chi2:".
  const std::size_t chi2 = o.screen.rfind("Chi2:");
  ASSERT_NE(chi2, std::string::npos) << o.screen;
  EXPECT_LT(std::stod(o.screen.substr(chi2 + 5, 12)), 1.5) << o.screen;
  // The structure and cell the pattern was made with (examples/tof/true_values.txt).
  const std::string out = Read_Text(root / "anglesite.pcr");
  // The newline and the blank around Pb tie the match to the atom's own line, past the title that
  // begins with PbSO4.
  std::istringstream pb(out.substr(out.find("\nPb ") + 1));
  std::string label, type;
  double x = 0, y = 0, z = 0;
  // y is read only to reach z.
  pb >> label >> type >> x >> y >> z;
  EXPECT_NEAR(x, 0.1879, 0.002);
  EXPECT_NEAR(z, 0.1672, 0.002);
  // Skips the ten characters of the tag and the one after it, so that the next numbers read are
  // the cell lengths.
  std::istringstream cell(out.substr(out.find("#Cell Info") + 11));
  double a = 0, b = 0, c = 0;
  cell >> a >> b >> c;
  EXPECT_NEAR(a, 8.48, 0.003);
  EXPECT_NEAR(b, 5.397, 0.003);
  EXPECT_NEAR(c, 6.959, 0.003);
}

}  // namespace
}  // namespace editor
