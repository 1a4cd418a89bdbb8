/*
 * Checks the SHELX reader against structures computed by cctbx, against the CIF each embedded .res
 * text came from, and against small texts written inline. Reference parses the stored blocks, and
 * Check reads a text with Read_Shx_Structure and compares cell, operators and atoms with one
 * block. The source string of a block decides where its text comes from: a file beside the
 * reference, Latt_Text, or a CIF in the shared folder. Failures travel through the shared
 * Format_Error, so it is tested after a read and before the next one can replace its state.
 */
#include "orbelin/formats/shelx_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "orbelin/crystal/metrics.h"
#include "orbelin/formats/cif_scan.h"
#include "orbelin/formats/fixtures_test.h"
#include "orbelin/formats/format_error.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/formats/structure_file.h"

namespace orbelin::formats {
namespace {

using fixtures::Lines_Of;
using fixtures::Operator_Set;

using crystal::Atom_List;
using crystal::Cell_Type;
using symmetry::Spg_Record;

// The text the reference generator builds for a LATT code.
std::string Latt_Text(int latt) {
  // The R lattice (code 3 of either sign) gets a hexagonal cell, gamma 120, and no SYMM line,
  // because -X,Y,-Z is no symmetry of those axes. The other codes get a monoclinic cell with its
  // twofold axis along b.
  const bool r = std::abs(latt) == 3;
  return "TITL latt " + std::to_string(latt) + "\n" +
         (r ? "CELL 0.71073 5.0 5.0 7.0 90 90 120\n" : "CELL 0.71073 5.0 6.0 7.0 90 100 90\n") +
         "LATT " + std::to_string(latt) + "\n" + (r ? "" : "SYMM -X,Y,-Z\n") +
         "SFAC C\nUNIT 4\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.02\nHKLF 4\nEND\n";
}

// One block of testdata/shelx_reference.txt (cctbx iotbx.shelx).
struct Atom_Ref {
  std::string label;
  Vec3F x{};
  // The occupancy here leaves out the site's share of the general position; Check multiplies that
  // share in before comparing.
  float occ = 0, uiso = 0;
  int mult = 0;
  bool aniso = false;
  crystal::Tensor6 beta{};
};
struct Shelx_Ref {
  std::string source;
  std::array<float, 6> cell{};
  // A set, so the order in which operators are generated does not matter, and its size is the
  // multiplicity of the general position.
  std::set<std::array<int, 12>> ops;
  std::vector<Atom_Ref> atoms;
};

// Parses one keyword per line. A "shelx" line opens a block and the other keywords fill the latest
// block, so it must come first; unknown keywords are passed over. A reference file that cannot be
// opened gives an empty list, which the count of 15 in the first test catches.
std::vector<Shelx_Ref> Reference() {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/shelx_reference.txt");
  std::vector<Shelx_Ref> refs;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "shelx") {
      refs.emplace_back();
      // The rest of the line is taken whole because a source may hold a blank, as in "latt -3".
      std::getline(s >> std::ws, refs.back().source);
    } else if (key == "cell") {
      for (float& v : refs.back().cell) s >> v;
    } else if (key == "op") {
      std::array<int, 12> op{};
      for (int& v : op) s >> v;
      refs.back().ops.insert(op);
    } else if (key == "atom") {
      Atom_Ref a;
      s >> a.label >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.mult >> a.uiso;
      // The word after uiso is either "iso" or already the first of six beta values, so it is read
      // as text and converted only in the second case.
      std::string first;
      s >> first;
      if (first != "iso") {
        a.aniso = true;
        a.beta[0] = std::stof(first);
        for (int k = 1; k < 6; ++k) s >> a.beta[k];
      }
      refs.back().atoms.push_back(a);
    }
  }
  return refs;
}

// The absolute term keeps the tolerance above zero when the expected value is 0. For an angle of
// 90 the default allows 2e-6 + 2e-5 * 90, about 0.0018.
void Near(float actual, float expected, const std::string& what, float rel = 2e-5f) {
  EXPECT_NEAR(actual, expected, 2e-6f + rel * std::fabs(expected)) << what;
}

// The .res text embedded in a CIF.
std::string Embedded_Res(const std::string& cif) {
  const std::vector<std::string> lines = Load_Structure_Lines(cif);
  Cif_Scan scan;
  Scan_Cif(lines, 0, static_cast<int>(lines.size()) - 1, scan);
  const Cif_Item* item = scan.Item("_shelx_res_file");
  // An absent item gives an empty string, which the caller must test before reading it as a
  // structure.
  return item ? item->value.text : "";
}

// A failed ASSERT leaves this function only, so the calling test goes on to its next reference.
void Check(const Shelx_Ref& ref, const std::string& text) {
  SCOPED_TRACE(ref.source);
  const std::vector<std::string> lines = Lines_Of(text);
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Shx_Structure(lines, cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  for (int k = 0; k < 3; ++k) {
    Near(cell.Lengths[k], ref.cell[k], "length");
    Near(cell.Angles[k], ref.cell[3 + k], "angle");
  }
  EXPECT_EQ(Operator_Set(spg), ref.ops);
  // Atoms are matched by position, so the counts must agree before the loop indexes both lists.
  ASSERT_EQ(atoms.Count, static_cast<int>(ref.atoms.size()));
  // With 8 operators, an atom of multiplicity 2 and reference occupancy 1 must be read as 1 * 2 /
  // 8 = 0.25.
  const float general = static_cast<float>(ref.ops.size());
  for (std::size_t i = 0; i < ref.atoms.size(); ++i) {
    const Atom_Ref& r = ref.atoms[i];
    const crystal::Atom_Record& a = atoms.Atoms[i];
    SCOPED_TRACE(r.label);
    EXPECT_EQ(a.Label, r.label);
    for (int k = 0; k < 3; ++k) Near(a.X[k], r.x[k], "x");
    EXPECT_EQ(a.Mult, r.mult);
    // SHELX occupancies carry the site's share of the general position.
    Near(a.Occ, r.occ * static_cast<float>(r.mult) / general, "occupancy", 1e-4f);
    Near(a.U_Equiv, r.uiso, "Ueq", 1e-4f);
    // The factor is 8 pi squared: a Uiso of 0.02 gives a Biso of about 1.579.
    Near(a.Biso, 78.95683f * r.uiso, "Biso", 1e-4f);
    EXPECT_EQ(a.Thermal_Kind, r.aniso ? "aniso" : "isotr");
    if (r.aniso)
      for (int k = 0; k < 6; ++k) Near(a.Aniso[k], r.beta[k], "beta", 1e-4f);
  }
}

TEST(ShelxReader, WrittenTextsAgreeWithCctbx) {
  int checked = 0;
  for (const Shelx_Ref& ref : Reference()) {
    std::string text;
    // rfind with position 0 tests for a prefix, and substr(9) then drops the nine characters of
    // "testdata/".
    if (ref.source.rfind("testdata/", 0) == 0) {
      std::ifstream in(std::string(QUORVANE_TESTDATA) + "/shelx/" + ref.source.substr(9));
      text.assign(std::istreambuf_iterator<char>(in), {});
    } else if (ref.source.rfind("latt ", 0) == 0) {
      text = Latt_Text(std::stoi(ref.source.substr(5)));
    } else {
      // Sources beginning with "ref/" end up here; the next test takes them.
      continue;
    }
    ASSERT_FALSE(text.empty()) << ref.source;
    Check(ref, text);
    ++checked;
  }
  // Counts the texts tried, whether they passed or not, so a lost or shortened reference file
  // cannot pass unnoticed.
  EXPECT_EQ(checked, 15);
}

TEST(ShelxReader, EmbeddedResFilesAgreeWithCctbxAndWithTheirCif) {
  REQUIRE_SHARED_REF(folder, "cif");
  for (const Shelx_Ref& ref : Reference()) {
    if (ref.source.rfind("ref/", 0) != 0) continue;
    const std::string cif = folder + "/" + ref.source.substr(4);
    const std::string res = Embedded_Res(cif);
    ASSERT_FALSE(res.empty()) << ref.source;
    Check(ref, res);

    // The same structure as CIF and as SHELX.
    SCOPED_TRACE(ref.source + " as CIF and as SHELX");
    Cell_Type c1, c2;
    Spg_Record g1, g2;
    Atom_List a1, a2;
    Read_Structure_File(cif, c1, g1, a1, "CIF");
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    // The lines are handed over in memory; this test writes no file under the name "embedded.res".
    text::File_Lines copy;
    copy.lines = Lines_Of(res);
    Read_Structure_File("embedded.res", c2, g2, a2, "SHX", std::nullopt, nullptr, &copy);
    ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
    for (int k = 0; k < 3; ++k) {
      Near(c1.Lengths[k], c2.Lengths[k], "length", 1e-3f);
      Near(c1.Angles[k], c2.Angles[k], "angle", 1e-3f);
    }
    EXPECT_EQ(Operator_Set(g1), Operator_Set(g2));
    ASSERT_EQ(a1.Count, a2.Count);
    for (int i = 0; i < a1.Count; ++i) {
      const auto& x = a1.Atoms[static_cast<std::size_t>(i)];
      const auto& y = a2.Atoms[static_cast<std::size_t>(i)];
      std::string l1 = x.Label, l2 = y.Label;
      // Only the CIF label is raised to capitals, so the SHELX label must already be in capitals
      // to match. The cast to unsigned char is needed because toupper is undefined for negative
      // values other than EOF.
      for (char& c : l1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(l1, l2);
      EXPECT_EQ(x.Chem_Symbol, y.Chem_Symbol);
      EXPECT_EQ(x.Mult, y.Mult);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(x.X[k], y.X[k], 1e-3f) << l2;
      EXPECT_NEAR(x.Occ, y.Occ, 2e-4f) << l2;
      EXPECT_EQ(x.Thermal_Kind, y.Thermal_Kind) << l2;
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(x.Aniso[k], y.Aniso[k], 1e-4f) << l2;
    }
  }
}

TEST(ShelxReader, InstructionsAreFirstWordsAndNeverAtoms) {
  // Several lines could be mistaken for something else: a title with the word cell, BASF with four
  // numbers, a REM that holds an atom, an SFAC line with numbers after its element, and a peak
  // after HKLF. Only O1 may become an atom, and its number 3 counts across both SFAC lines: C, H,
  // O.
  const std::string text =
      "TITL the cell of a test\nCELL 0.71073 5 6 7 90 90 90\nZERR 2 0.001 0.002 0.003 0 0 0\n"
      "LATT -1\nSFAC C H\nSFAC O 3.0485 13.2771 2.2868 5.7011 1.5463 0.3239 0.8670 32.9089\n"
      "FVAR 0.5 0.4 0.3 0.2\nBASF 0.1 0.2 0.3 0.4\nREM C9 1 0.1 0.2 0.3\n"
      "O1 3 0.1 0.2 0.3 11 0.05\nHKLF 4\nQ1 1 0.2 0.2 0.2 11 0.05 1.2\n";
  const auto lines = Lines_Of(text);
  Cell_Type cell;
  Spg_Record spg;
  Atom_List atoms;
  Read_Shx_Structure(lines, cell, spg, atoms);
  ASSERT_FALSE(Format_Error.flag) << Format_Error.message;
  EXPECT_FLOAT_EQ(cell.Lengths[2], 7.0f);
  EXPECT_NEAR(cell.Lengths_Sigma[2], 0.003f, 1e-8f);
  // LATT -1 adds neither inversion nor centring and there is no SYMM line, so the identity is left
  // alone.
  EXPECT_EQ(spg.Multiplicity, 1);
  ASSERT_EQ(atoms.Count, 1);
  EXPECT_EQ(atoms.Atoms[0].Label, "O1");
  EXPECT_EQ(atoms.Atoms[0].Chem_Symbol, "O");

  // Each reader may move start, so it goes back to 0 before the next call. The end of 100 lies
  // past the 12 lines given, so the readers must also stop at the end of the span.
  int start = 0;
  std::string title;
  Read_Shx_Title(lines, start, 100, title);
  EXPECT_EQ(title, "the cell of a test");
  std::vector<std::string> types;
  std::vector<float> units;
  start = 0;
  Read_Shx_Content(lines, start, 100, types, &units);
  EXPECT_EQ(types, (std::vector<std::string>{"C", "H", "O"}));
  std::vector<float> fvar;
  start = 0;
  Read_Shx_Fvar(lines, start, 100, fvar);
  EXPECT_EQ(fvar.size(), 4u);
  std::array<float, 6> six{}, sigma{};
  float lambda = 0;
  int z = 0;
  start = 0;
  Read_Shx_Cell(lines, start, 100, six, &sigma, &lambda, &z);
  EXPECT_FLOAT_EQ(lambda, 0.71073f);
  EXPECT_EQ(z, 2);
}

TEST(ShelxReader, BadInstructionsAndCodesAreReported) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The first CELL has six numbers instead of seven. The occupancy 21 is 10 * 2 + 1 and asks for
  // fv(2) where FVAR gives one value. The huge SFAC number and the huge coordinate are reported as
  // capped integers, and SYMM X,Y lacks its third component.
  const std::vector<Case> cases = {
      {"CELL 5 6 7 90 90 90\nSFAC C\nC1 1 0 0 0 11 0.02\n",
       " => No CELL instruction with the wavelength and six parameters"},
      {"CELL 1 5 6 7 90 90 90\nSFAC C\nC1 3 0 0 0 11 0.02\n",
       " => SFAC number 3 of atom C1 is outside the SFAC list of 1 types (line 3: C1)"},
      {"CELL 1 5 6 7 90 90 90\nSFAC C\nC1 7e34 0 0 0 11 0.02\n",
       " => SFAC number 1000000000 of atom C1 is outside the SFAC list of 1 types (line 3: C1)"},
      {"CELL 1 5 6 7 90 90 90\nSFAC C\nFVAR 1\nC1 1 0 0 0 21 0.02\n",
       " => Free variable 2 of atom C1 is not given by FVAR (line 4: C1)"},
      // A coded value far beyond any free-variable number (found by fuzzing:
      // its number did not fit an int).
      {"CELL 1 5 6 7 90 90 90\nSFAC C\nFVAR 1\nC1 1 0 0.7107e35 0 11 0.02\n",
       " => Free variable 2147483647 of atom C1 is not given by FVAR (line 4: C1)"},
      {"CELL 1 5 6 7 90 90 90\nLATT 1\nSYMM X,Y\nSFAC C\nC1 1 0 0 0 11 0.02\n",
       " => The space group cannot be set from LATT and SYMM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = Lines_Of(c.text);
    Cell_Type cell;
    Spg_Record spg;
    Atom_List atoms;
    Read_Shx_Structure(lines, cell, spg, atoms);
    ASSERT_TRUE(Format_Error.flag);
    // Only the start of the message is compared, so text may follow the expected part.
    EXPECT_EQ(Format_Error.message.rfind(c.message, 0), 0u) << Format_Error.message;
    EXPECT_EQ(atoms.Count, 1);  // what was read stays
  }
}

TEST(ShelxReader, LatticeTexts) {
  EXPECT_EQ(Shx_Lattice_Texts(-1), std::vector<std::string>{});
  EXPECT_EQ(Shx_Lattice_Texts(1), std::vector<std::string>{"-X,-Y,-Z"});
  EXPECT_EQ(Shx_Lattice_Texts(-5), std::vector<std::string>{"X,Y+1/2,Z+1/2"});
  // A positive 4 gives the inversion and the three F translations, four texts in all.
  EXPECT_EQ(Shx_Lattice_Texts(4).size(), 4u);
}

}  // namespace
}  // namespace orbelin::formats
