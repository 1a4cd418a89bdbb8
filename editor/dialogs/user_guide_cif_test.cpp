// The user's guide (docs/user-guide.md), its road from a CIF and a pattern to
// a first refinement: the control file that the editor's "CIF -> PCR"
// conversion writes from a CIF, the edits that make it a refinement of the
// bundled PbSO4 pattern (or, with Type "T.O.F.", of the bundled
// time-of-flight bank), and a run of the console engine on the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/dialogs/cif_road_test.h"
#include "editor/document.h"
#include "engine/console/console_run_test.h"
#include "engine/console/user_guide_test.h"
#include "orbelin/math/shared_ref_test.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using engine::console::testing::Apply_Template_Edits;
using engine::console::testing::Expect_Guide_Block;
using engine::console::testing::Fenced;
using engine::console::testing::Template_Edit;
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

// The edits of the X-ray road that serve the neutron road as they are: the
// title, the zero, the atoms and the cell (each with the edits that follow
// it without a reason of their own).
std::vector<Template_Edit> shared_edits() {
  const std::vector<std::string> shared = {"a title of your own", "the zero refined",
                                           "the coordinates and B of every atom refined (Aut 1 keeps fixed what the site fixes)",
                                           "the cell refined (Aut 1 ties the lengths that the lattice ties)"};
  std::vector<Template_Edit> out;
  bool taking = false;
  for (const Template_Edit& e : cif_template_edits()) {
    if (*e.why != '\0') taking = std::find(shared.begin(), shared.end(), e.why) != shared.end();
    if (taking) out.push_back(e);
  }
  EXPECT_EQ(out.size(), 8u);
  return out;
}

// The template of Type "Neutron" differs from the X-ray one in its Job (3, a
// calculated neutron pattern) and keeps the X-ray wavelengths: the edits
// that make it a refinement of the measured PbSO4 neutron pattern (GSAS raw
// file, 1.909 A, 10 to 155.9 degrees in steps of 0.05), with the widths of a
// medium-resolution neutron diffractometer to start from.
const std::vector<Template_Edit>& neutron_edits() {
  static const std::vector<Template_Edit> edits = {
      {"refine neutron data (Job 1) instead of calculating a neutron pattern (3)",
       "   3   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n",
       "   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n"},
      {"the data file's format (Ins 12: a GSAS raw file)",
       "   0   0   1   0   1   0   4   0   0   3   0   0   0   0   0   0   0\n",
       "   0   0   1   0   1   0   4   0   0   3  12   0   0   0   0   0   0\n"},
      {"one neutron wavelength, given twice with Ratio 0, and no monochromator correction (Cthm 0)",
       " 1.540560 1.544390  0.50000   40.000  8.0000  0.9100",
       " 1.909000 1.909000  0.00000   40.000  8.0000  0.0000"},
      {"20 cycles, and the range of the data (first 2theta, step, last 2theta)",
       "  1  0.10  1.00  1.00  1.00  1.00      1.0000   0.020000   150.0000",
       " 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   155.9000"},
      {"a background level near the data's, with a slope and a curvature, refined",
       "       0.000       0.000       0.000       0.000       0.000       0.000\n"
       "        0.00        0.00        0.00        0.00        0.00        0.00\n",
       "     210.000       0.000       0.000       0.000       0.000       0.000\n"
       "        1.00        1.00        1.00        0.00        0.00        0.00\n"},
      {"a starting scale near the data's, refined",
       " 0.10000E-02   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
       "     0.00000",
       " 0.15000E+01   0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
       "     1.00000"},
      {"the widths of a neutron diffractometer (U, V, W and Y refined)",
       "   0.004133  -0.007618   0.006255   0.018961   0.000000   0.000000   0.000000    0\n"
       "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n",
       "   0.200000  -0.400000   0.400000   0.000000   0.100000   0.000000   0.000000    0\n"
       "      1.000      1.000      1.000      0.000      1.000      0.000      0.000\n"},
  };
  return edits;
}

// The edits of the guide's time-of-flight road: the template of Type
// "T.O.F." becomes a refinement of examples/tof/tof.dat (x, y, sigma,
// 5500 to 22000 microseconds in steps of 5).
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

// The x, y and z of the atom `label` as the control file `pcr` holds them.
std::vector<double> position_of(const std::string& pcr, const std::string& label) {
  const std::size_t at = pcr.find("\n" + label + " ");
  EXPECT_NE(at, std::string::npos) << label << "\n" << pcr;
  if (at == std::string::npos) return {0, 0, 0};
  std::istringstream words(pcr.substr(at + 1, pcr.find('\n', at + 1) - at - 1));
  std::string name, type;
  std::vector<double> xyz(3);
  words >> name >> type >> xyz[0] >> xyz[1] >> xyz[2];
  return xyz;
}

class Guide_Cif_Road : public testing::Cif_Road {
 protected:
  void SetUp() override {
    Cif_Road::SetUp();
    fs::copy_file(fs::path(QUORVANE_TESTDATA) / "anglesite.cif", root / "anglesite.cif");
  }
  // The conversion of the CIF with the template's fields `type` set: the
  // control file written, with no box on the way.
  std::string template_from_cif(const std::vector<guikit::Field_Set>& type) {
    const std::string pcr = Convert(root / "anglesite.cif", type);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    return pcr;
  }
  // The control file `pcr` refined by the console engine on the data file
  // `data` beside it: the last chi-square of the screen (0 when the run
  // failed or did not converge).
  double refined_chi2(const std::string& pcr, const std::string& data) {
    std::ofstream(root / "anglesite.pcr") << pcr;
    const engine::console::testing::Console_Outcome o =
        engine::console::testing::Run_Console(root.string() + "/", {"anglesite", data});
    EXPECT_EQ(o.status, 0) << o.screen;
    EXPECT_NE(o.screen.find("Convergence reached"), std::string::npos) << o.screen;
    screen = o.screen;
    const std::size_t chi2 = o.screen.rfind("Chi2:");
    EXPECT_NE(chi2, std::string::npos) << o.screen;
    return o.status != 0 || chi2 == std::string::npos ? 0.0 : std::stod(o.screen.substr(chi2 + 5, 12));
  }
  std::string screen;  // the screen of the last refined_chi2 run
};

// Conversions -> "CIF -> PCR" on a CIF, "OK" in the template (X-rays, the
// default instrument), File -> Save: the control file the guide shows; its
// edits; the console engine refines it against the bundled pattern.
TEST_F(Guide_Cif_Road, FromACifAndAPatternToARefinedStructure) {
  Expect_Guide_Block("cif-input", Fenced(Read_Text(root / "anglesite.cif")));
  std::string pcr = template_from_cif({});
  Expect_Guide_Block("cif-template", Fenced(pcr));
  Expect_Guide_Block("cif-edits", Fenced(Apply_Template_Edits(pcr, cif_template_edits())));
  fs::copy_file(testing::Example("pbso4") / "pbso4.dat", root / "pbso4.dat");
  const double chi2 = refined_chi2(pcr, "pbso4.dat");
  EXPECT_GT(chi2, 0.0);
  EXPECT_LT(chi2, 1.5);
  // The structure the pattern was made with (examples/pbso4/true_values.txt):
  // the x of Pb as the rewritten control file holds it.
  const std::vector<double> pb = position_of(Read_Text(root / "anglesite.pcr"), "Pb");
  EXPECT_NEAR(pb[0], 0.1879, 0.002);
  EXPECT_NEAR(pb[1], 0.25, 1e-9);
  EXPECT_NEAR(pb[2], 0.1672, 0.002);
}

// Type "Neutron" in the template: the lines that differ from the X-ray
// template, and its edits; with the X-ray road's title, zero, atoms and cell
// the console engine refines the measured PbSO4 neutron pattern of the
// shared reference folder (read in place; the run is skipped without it) to
// the positions the other refinements of that pattern reach.
TEST_F(Guide_Cif_Road, ANeutronTemplateMadeARefinementOfNeutronData) {
  std::string pcr = template_from_cif({{1601, "1"}});
  // What Type "Neutron" changed: the Job line alone.
  const std::vector<std::string> neutron = engine::console::testing::Lines_Of(pcr);
  const std::vector<std::string> xray =
      engine::console::testing::Lines_Of(engine::console::testing::Guide_Block("cif-template"));
  ASSERT_EQ(neutron.size() + 2, xray.size());
  std::string differ;
  for (std::size_t i = 0; i < neutron.size(); ++i)
    if (neutron[i] != xray[i + 1]) differ += xray[i + 1] + " -> " + neutron[i] + "\n";
  EXPECT_EQ(differ,
            "   2   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1 -> "
            "   3   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n");
  Expect_Guide_Block("cif-neutron-edits", Fenced(Apply_Template_Edits(pcr, neutron_edits())));
  Apply_Template_Edits(pcr, shared_edits());
  const std::string data = orbelin::math::testing::Shared_Ref_File("patterns/PBSO4.CWN");
  if (data.empty()) GTEST_SKIP() << "shared/ref/patterns/PBSO4.CWN is not there";
  fs::copy_file(data, root / "PBSO4.CWN");
  const double chi2 = refined_chi2(pcr, "PBSO4.CWN");
  EXPECT_GT(chi2, 0.0);
  EXPECT_LT(chi2, 7.0);
  // The positions the engine's other refinement of the same pattern reaches
  // (engine/console/testdata/pbso4_neutron.pcr).
  const std::string out = Read_Text(root / "anglesite.pcr");
  const std::vector<double> pb = position_of(out, "Pb"), s = position_of(out, "S");
  EXPECT_NEAR(pb[0], 0.1874, 0.001);
  EXPECT_NEAR(pb[2], 0.1672, 0.001);
  EXPECT_NEAR(s[0], 0.0648, 0.002);
  EXPECT_NEAR(s[2], 0.6830, 0.002);
}

// Type "T.O.F." and the default instrument in the template, File -> Save:
// the control file the guide shows; its edits; the console engine refines
// it against the bundled time-of-flight bank to the structure the pattern
// was made with.
TEST_F(Guide_Cif_Road, ATimeOfFlightTemplateMadeARefinementOfTheBundledBank) {
  std::string pcr = template_from_cif({{1602, "1"}});
  Expect_Guide_Block("cif-tof-template", Fenced(pcr));
  Expect_Guide_Block("cif-tof-edits", Fenced(Apply_Template_Edits(pcr, tof_edits())));
  fs::copy_file(testing::Example("tof") / "tof.dat", root / "tof.dat");
  const double chi2 = refined_chi2(pcr, "tof.dat");
  EXPECT_GT(chi2, 0.0);
  EXPECT_LT(chi2, 1.5);
  EXPECT_EQ(screen.find("Warning"), std::string::npos) << screen;
  // The structure and cell the pattern was made with (examples/tof/true_values.txt).
  const std::string out = Read_Text(root / "anglesite.pcr");
  const std::vector<double> pb = position_of(out, "Pb");
  EXPECT_NEAR(pb[0], 0.1879, 0.002);
  EXPECT_NEAR(pb[2], 0.1672, 0.002);
  std::istringstream cell(out.substr(out.find("#Cell Info") + 11));
  double a = 0, b = 0, c = 0;
  cell >> a >> b >> c;
  EXPECT_NEAR(a, 8.48, 0.003);
  EXPECT_NEAR(b, 5.397, 0.003);
  EXPECT_NEAR(c, 6.959, 0.003);
}

}  // namespace
}  // namespace editor
