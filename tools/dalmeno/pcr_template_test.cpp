/*
 * Tests the control file text that Write_PCR_Template makes from a magnetic CIF, the cutting of
 * labels for its magnetic phase, and the reading of instrument settings. The template tests share
 * one path: a CIF fills a Structure, Template writes it to a string, and Lines splits that string
 * where single lines are looked up by their start or by their distance from a title. With
 * QUORVANE_WITH_ENGINE_READER defined, the engine also parses the text and its model is compared
 * with the Structure. The CIF reader reports through the global Magnetic_Error, so that flag is
 * looked at right after a read.
 */
#include "tools/dalmeno/pcr_template.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "orbelin/magnetic/mcif_reader.h"
#include "orbelin/symmetry/reference_rotations.h"
#include "tools/dalmeno/fixtures_test.h"

#ifdef QUORVANE_WITH_ENGINE_READER
#include "engine/control/read_pcr.h"
#include "engine/run/run_context.h"
#include "orbelin/text/free_format.h"
#endif

namespace tools::dalmeno {
namespace {

using orbelin::magnetic::Magnetic_Error;

struct Structure {
  orbelin::crystal::Cell_Type cell;
  orbelin::magnetic::Magnetic_Space_Group_Type group;
  orbelin::magnetic::Magnetic_Atom_List atoms;
};

// A failed read is recorded with EXPECT, since the fatal ASSERT macros cannot be used in a
// function that returns a value. The test therefore goes on with whatever the reader left in the
// structure.
Structure Read(const std::string& path) {
  Structure s;
  orbelin::magnetic::Read_Magnetic_CIF(path, s.cell, s.group, s.atoms);
  EXPECT_FALSE(Magnetic_Error.flag) << path << ": " << Magnetic_Error.message;
  return s;
}

// `code` ends up in the titles of the text: with "x" the second phase is headed "Magnetic
// structure of: x", which the tests below search for.
std::string Template(const std::string& code, const Structure& s, const Pcr_Settings& settings = {}) {
  std::ostringstream out;
  Write_PCR_Template(code, out, s.cell, s.group, s.atoms, settings);
  return out.str();
}

// The line ends are dropped, and a final newline adds no empty last line, so indexes count the
// written lines from 0.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

TEST(WritePcrTemplate, GoldenFilesOfTheFixtures) {
  for (const char* name : {"old_form", "centrings_2016"}) {
    const Structure s = Read(testing::Magnetic_Fixture(std::string(name) + ".mcif"));
    // The whole text is compared, so a change of a single blank in the writer's columns needs new
    // golden files.
    EXPECT_EQ(Template(name, s), testing::Read_Whole(testing::Testdata(std::string(name) + ".pcr"))) << name;
  }
}

TEST(WritePcrTemplate, OperatorLinesCarryTheirOwnTimeReversal) {
  // P n' m a' in the standard order: the texts and the time reversals of
  // the control file are those of the same operators.
  const std::string file =
      "_cell_length_a 5.7\n_cell_length_b 7.7\n_cell_length_c 5.5\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\nloop_\n_space_group_symop_magn_operation.id\n_space_group_symop_magn_operation.xyz\n"
      "1 x,y,z,+1\n2 -x,y+1/2,-z,+1\n3 -x,-y,-z,+1\n4 x,-y+1/2,z,+1\n5 x+1/2,-y+1/2,-z+1/2,-1\n"
      "6 -x+1/2,-y,z+1/2,-1\n7 -x+1/2,y+1/2,z+1/2,-1\n8 x+1/2,y,-z+1/2,-1\n";
  Structure s;
  // The file lists the operators in another order than the template: x+1/2,-y+1/2,-z+1/2 is number
  // 5 here and is expected as number 3, while -x,-y,-z goes from 3 to 5.
  std::vector<std::string> lines = Lines(file);
  orbelin::magnetic::Read_Magnetic_CIF_Lines(lines, "pnma.mcif", s.cell, s.group, s.atoms);
  ASSERT_FALSE(Magnetic_Error.flag) << Magnetic_Error.message;
  const std::string text = Template("pnma", s);
  // The moment part is the rotation times its determinant times the time reversal. For operator 3
  // the rotation is (1,-1,-1) with determinant 1 and reversal -1, giving -mx,my,mz; for operator 8
  // it is (1,1,-1) with determinant -1 and reversal -1, giving mx,my,-mz. The newline added in the
  // search pins the end of the line, so nothing may follow the sign.
  for (const std::string expected : {"  1 x,y,z mx,my,mz +1", "  3 x+1/2,-y+1/2,-z+1/2 -mx,my,mz -1",
                                      "  5 -x,-y,-z mx,my,mz +1", "  8 x+1/2,y,-z+1/2 mx,my,-mz -1"})
    EXPECT_NE(text.find(expected + "\n"), std::string::npos) << expected;
}

TEST(WritePcrTemplate, AtomsOfTheTwoPhases) {
  Structure s = Read(testing::Magnetic_Fixture("old_form.mcif"));
  // Eight characters, long enough to show both cuts: "Fe1_si" in the first phase and "Fe1_" in the
  // magnetic one.
  s.atoms.Atoms[0].Label = "Fe1_site";
  // The two moments lie on either side of the limit for the magnetic phase: 0.005 is left out and
  // 0.01 itself is still written.
  s.atoms.Atoms[1].Moment = 0.005f;
  s.atoms.Atoms[2].Moment = 0.01f;
  std::vector<std::string> lines = Lines(Template("x", s));
  // This title divides the lines, so the same atom can be counted separately in each phase.
  const auto phase2 = std::find(lines.begin(), lines.end(), "Magnetic structure of: x");
  ASSERT_NE(phase2, lines.end());
  auto count = [&](auto from, auto to, const std::string& prefix) {
    // rfind with position 0 can only match at the start of the line, which makes it a test for a
    // prefix.
    return std::count_if(from, to, [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count(lines.begin(), phase2, "Fe1_si Fe3+"), 1);
  EXPECT_EQ(count(lines.begin(), phase2, "Fe2    Fe3+"), 1);
  // The engine reads 4 characters of a label in a magnetic phase.
  EXPECT_EQ(count(phase2, lines.end(), "Fe1_   MFE3  1  0"), 1);
  EXPECT_EQ(count(phase2, lines.end(), "Fe2 "), 0);
  EXPECT_EQ(count(phase2, lines.end(), "O1     MO2   1  0"), 1);
  // The first number is Nat: 2, for Fe1_site and O1, as Fe2 has fallen below the limit.
  EXPECT_EQ(phase2[3], "   2   0   0 0.0 0.0 1.0   1   0   2   0   0          0.000   0   7   0");
  // No magnetic atom: Nat 0 and the two headers alone.
  for (auto& a : s.atoms.Atoms) a.Moment = 0.0f;
  lines = Lines(Template("x", s));
  const auto empty = std::find(lines.begin(), lines.end(), "Magnetic structure of: x");
  EXPECT_EQ(empty[3].substr(0, 4), "   0");
  const auto header = std::find(empty, lines.end(), "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh");
  // Stops the test before header[1] is read past the end of the lines.
  ASSERT_NE(header, lines.end());
  // The scale header follows the atom header directly, which shows that no atom line stands
  // between them.
  EXPECT_EQ(header[1].substr(0, 9), "!  Scale ");
}

// The labels of the magnetic phase: cut to 4 characters, and where two cut
// labels would be the same, each label's first characters and the first
// number that no other written label is.
TEST(WritePcrTemplate, MagneticLabelsAreCutApart) {
  struct Case {
    std::vector<std::string> labels, written;
  };
  // In the second case every label cuts to "Mn2_", so the numbers go after "Mn2". In the third,
  // "Fe1_1" would become Fe11, but the second atom is already written so; it takes Fe12 and the
  // last atom Fe13.
  const std::vector<Case> cases = {
      {{"Fe1", "Fe2cd", "O1"}, {"Fe1", "Fe2c", "O1"}},
      {{"Mn2_1", "Mn2_2", "Mn2_3", "Mn2_4"}, {"Mn21", "Mn22", "Mn23", "Mn24"}},
      // A number already written as another label is passed over.
      {{"Fe1_1", "Fe11", "Fe1_2"}, {"Fe12", "Fe11", "Fe13"}},
      // One label twice (two sites of one name) stays one label.
      {{"Co1_a", "Co1_a", "Co1_b"}, {"Co11", "Co11", "Co12"}},
  };
  for (const Case& c : cases) {
    orbelin::magnetic::Magnetic_Atom_List atoms;
    for (const std::string& l : c.labels) {
      orbelin::magnetic::Magnetic_Atom_Record a;
      a.Label = l;
      // A moment above the 0.01 limit, so that the atom belongs to the magnetic phase and gets a
      // label.
      a.Moment = 1.0f;
      atoms.Atoms.push_back(a);
    }
    // Count is a field apart from the vector and has to be set to match it.
    atoms.Count = static_cast<int>(atoms.Atoms.size());
    std::vector<std::string> warnings;
    EXPECT_EQ(Magnetic_Phase_Labels(atoms, &warnings), c.written) << c.labels[0];
  }
}

// The template's background points lie inside the range it fits, whatever
// the range of the settings file: off its excluded regions and their limits
// (where the engine would fix them) and within Thmin to Thmax.
TEST(WritePcrTemplate, BackgroundPointsLieInTheFittedRange) {
  const Structure s = Read(testing::Magnetic_Fixture("old_form.mcif"));
  // This range begins and ends higher than the built-in 2 to 130, so points fixed for the built-in
  // range could fall below its start.
  Pcr_Settings wide;
  wide.thmin = 10.0f;
  wide.step = 0.05f;
  wide.thmax = 140.0f;
  for (const Pcr_Settings& settings : {Pcr_Settings{}, wide}) {
    const std::vector<std::string> lines = Lines(Template("x", s, settings));
    std::vector<float> points;
    std::vector<std::pair<float, float>> regions;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const bool point_block = lines[i].rfind("!2Theta/TOF/E(Kev)", 0) == 0;
      if (!point_block && lines[i].rfind("! Excluded regions", 0) != 0) continue;
      // A block runs from its header to the next line that starts with '!'. Indexing an empty line
      // at 0 is allowed and gives the null character, so such a line does not end the block.
      for (std::size_t j = i + 1; j < lines.size() && lines[j][0] != '!'; ++j) {
        std::istringstream w(lines[j]);
        float a = 0.0f, b = 0.0f;
        w >> a >> b;
        if (point_block)
          points.push_back(a);
        else
          regions.emplace_back(a, b);
      }
    }
    // The exact counts keep the loops below from passing on empty lists, for instance after a
    // header has been reworded.
    ASSERT_EQ(points.size(), 6u);
    ASSERT_EQ(regions.size(), 2u);
    for (const float x : points) {
      EXPECT_GE(x, settings.thmin) << x;
      EXPECT_LE(x, settings.thmax) << x;
      for (const auto& [low, high] : regions)
        EXPECT_FALSE(low <= x && x <= high) << x << " in " << low << " to " << high;
    }
  }
}

TEST(ReadInstSettings, KeywordsOfTheSettingsFile) {
  // Supplies the expected first uvwxy value for the cases that must leave it at its default.
  const Pcr_Settings built_in;
  struct Case {
    std::string text;
    float lambda, thmin, step, thmax, u;
  };
  // A word that merely begins with "lambda" is no keyword, so 1.56 stays. A uvwxy line with two
  // values gives the built-in value, even after a complete line that set 1. One bad number in
  // thrange leaves all three of its values at 2, 0.02 and 130, not just the middle one.
  const std::vector<Case> cases = {
      {"LAMBDA 2.4226\nthrange 5 0.05 155\n", 2.4226f, 5.0f, 0.05f, 155.0f, built_in.uvwxy[0]},
      {"  Lambda,1.9\n! comment\nlambda 2.5\n", 2.5f, 2.0f, 0.02f, 130.0f, built_in.uvwxy[0]},
      {"lambdawavelength 1.5\n", 1.56f, 2.0f, 0.02f, 130.0f, built_in.uvwxy[0]},
      {"uvwxy 1 2 3 4 5\n", 1.56f, 2.0f, 0.02f, 130.0f, 1.0f},
      {"uvwxy 1 2 3 4 5\nuvwxy 0.1 0.2\n", 1.56f, 2.0f, 0.02f, 130.0f, built_in.uvwxy[0]},
      {"thrange 5 x 155\n", 1.56f, 2.0f, 0.02f, 130.0f, built_in.uvwxy[0]},
  };
  for (const Case& c : cases) {
    const Pcr_Settings s = Read_Inst_Settings(c.text);
    EXPECT_EQ(s.lambda, c.lambda) << c.text;
    EXPECT_EQ(s.thmin, c.thmin) << c.text;
    EXPECT_EQ(s.step, c.step) << c.text;
    EXPECT_EQ(s.thmax, c.thmax) << c.text;
    EXPECT_EQ(s.uvwxy[0], c.u) << c.text;
  }
  const Structure st = Read(testing::Magnetic_Fixture("centrings_2016.mcif"));
  const std::vector<std::string> lines = Lines(Template("x", st, Read_Inst_Settings("lambda 2.4226\nthrange 5 0.05 155")));
  // The one wavelength fills both wavelength columns, each nine characters wide.
  EXPECT_EQ(lines[10].substr(0, 18), " 2.422600 2.422600");
  EXPECT_EQ(lines[13], "  1  0.02  1.00  1.00  1.00  1.00      5.0000      0.0500    155.0000    0.000  0.000");
}

#ifdef QUORVANE_WITH_ENGINE_READER

// The control file read back by the engine: two phases, the operators with
// their moment rotations, the atoms and the moments.
void Expect_Engine_Reads(const Structure& s, const std::string& code) {
  testing::Scratch_Folder work;
  engine::run::Run_Context rc;
  std::ostringstream console;
  // Keeps the result independent of the environment in which the tests are run.
  unsetenv("QUORVANE");
  rc.Work_Folder = work.path.string() + "/";
  rc.Console_Out = &console;
  // An engine stop becomes an exception, which ASSERT_NO_THROW below reports together with the
  // console text.
  rc.Stop = [](int status) { throw engine::run::Program_Stop{status}; };
  const std::string text = Template(code, s);
  ASSERT_NO_THROW(engine::control::Read_PCR_Text(rc, text)) << console.str();
  // The reader can also fail without stopping, so the global free-format error and the error of
  // this run are both looked at before the model is used.
  ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << orbelin::text::FreeFormat_Error.report[0] << "\n"
                                                            << orbelin::text::FreeFormat_Error.report[1];
  ASSERT_FALSE(rc.Engine_Error.flag) << rc.Engine_Error.message;
  const auto& m = rc.Model;
  ASSERT_EQ(m.Nph, 2);
  int magnetic = 0;
  // The limit has to agree with the writer's, 0.01 included, or the expected Nat of phase 2 is
  // wrong.
  for (const auto& a : s.atoms.Atoms) magnetic += a.Moment >= 0.01f;
  EXPECT_EQ(m.phase(1).Jbt, 0);
  EXPECT_EQ(m.phase(2).Jbt, 1);
  EXPECT_EQ(m.phase(1).Nat, s.atoms.Count);
  EXPECT_EQ(m.phase(2).Nat, magnetic);
  for (int p = 1; p <= 2; ++p) {
    const auto& ph = m.phase(p);
    ASSERT_EQ(static_cast<int>(ph.Operators.size()), s.group.Multip) << "phase " << p;
    for (int i = 0; i < s.group.Multip; ++i) {
      const auto& op = ph.Operators[static_cast<std::size_t>(i)];
      const std::size_t k = static_cast<std::size_t>(i);
      // Turns a signed code into a matrix: its size counts the reference rotations from 1, and a
      // minus sign negates every element. Code -1 is thus the first rotation negated. Comparing
      // matrices avoids relying on the numbering of the codes.
      auto matrix = [](int code) {
        orbelin::Mat3I r = orbelin::symmetry::Reference_Rotations[static_cast<std::size_t>(std::abs(code) - 1)];
        if (code < 0)
          for (auto& row : r)
            for (int& x : row) x = -x;
        return r;
      };
      EXPECT_EQ(matrix(op.Rot_Code), s.group.Symop[k].Rot) << "phase " << p << " operator " << i + 1;
      ASSERT_EQ(op.Mag_Codes.size(), 1u);
      EXPECT_EQ(matrix(op.Mag_Codes[0]), s.group.MSymop[k].rotation) << "phase " << p << " operator " << i + 1;
      for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(op.Tr[c], s.group.Symop[k].Tr[c], 1e-4f);
    }
  }
  // Runs on through both loops without a reset, because the engine keeps one atom list: all atoms
  // of phase 1, then the magnetic ones of phase 2.
  int index = 0;
  for (const auto& a : s.atoms.Atoms) {
    const auto& e = m.Atoms[static_cast<std::size_t>(index++)];
    EXPECT_EQ(e.Label, a.Label.substr(0, 6));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(e.P(engine::model::Atom_Column::X + c), a.X[static_cast<std::size_t>(c)], 1e-5f) << a.Label;
    EXPECT_NEAR(e.P(engine::model::Atom_Column::Occ), a.Occ, 1e-5f) << a.Label;
  }
  for (const auto& a : s.atoms.Atoms) {
    // Skipped before the index moves on, since these atoms have no entry in phase 2.
    if (a.Moment < 0.01f) continue;
    const auto& e = m.Atoms[static_cast<std::size_t>(index++)];
    EXPECT_EQ(e.Label, a.Label.substr(0, 6));
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(e.P(engine::model::Atom_Column::X + c), a.X[static_cast<std::size_t>(c)], 1e-5f) << a.Label;
      EXPECT_NEAR(e.P(engine::model::Atom_Column::Rx + c), a.Coef_Real[0][static_cast<std::size_t>(c)], 1e-3f) << a.Label;
    }
  }
}

TEST(WritePcrTemplate, EngineReadsTheControlFiles) {
  for (const char* name : {"old_form", "centrings_2016"}) {
    // Names the fixture in failures that are raised inside the shared helper.
    SCOPED_TRACE(name);
    Expect_Engine_Reads(Read(testing::Magnetic_Fixture(std::string(name) + ".mcif")), name);
  }
}

TEST(WritePcrTemplate, EngineReadsTheControlFilesOfTheRealFiles) {
  REQUIRE_SHARED_REF(folder, "mcif");
  for (const char* name : {"magnetic.ncl.example.GdB4", "LaMnO3_magnetic"}) {
    SCOPED_TRACE(name);
    Expect_Engine_Reads(Read(folder + "/" + name + ".mcif"), name);
  }
}

#endif

}  // namespace
}  // namespace tools::dalmeno
