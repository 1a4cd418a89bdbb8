#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/control/read_pcr.h"
#include "engine/run/run_context.h"
#include "orbelin/molecules/conversions.h"
#include "orbelin/text/free_format.h"
#include "orbelin/molecules/molecule_readers.h"
#include "orbelin/text/child_process_test.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/ferrindo/blocks.h"
#include "tools/ferrindo/convert.h"
#include "tools/ferrindo/input.h"
#include "tools/ferrindo/run.h"
#include "orbelin/text/program_version.h"

namespace tools::ferrindo {
namespace {

namespace fs = std::filesystem;
namespace mol = orbelin::molecules;

std::string Testdata(const std::string& name) { return std::string(QUORVANE_TESTDATA) + "/" + name; }

std::string Read_Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The input read from a text.
Ferrindo_Input Input_Of(const std::string& text, std::string* screen = nullptr) {
  std::istringstream in(text);
  std::ostringstream out;
  Ferrindo_Input input;
  Read_Input(in, input, out);
  if (screen) *screen = out.str();
  return input;
}

constexpr const char* Methanol =
    "MOLE 4 methanol Cartesian\n"
    "C1  C   0.000  0.000  0.000\n"
    "O2  O   1.430  0.000  0.000\n"
    "H3  H  -0.360  1.030  0.000\n"
    "H4  H  -0.360 -0.510  0.890\n";

TEST(FerrindoNames, CompletionAndOutputName) {
  struct Case {
    const char* given;
    const char* input;
    const char* output;  // of the input name alone
  };
  const Case cases[] = {
      {"mol", "mol.qrl", "mol.tpcr"},
      {"mol.qrl", "mol.qrl", "mol.tpcr"},
      {"a.b.qrl", "a.b.qrl", "a.tpcr"},              // the first dot of the file's name
      {"run.1/mol", "run.1/mol.qrl", "run.1/mol.tpcr"},  // a dot in a folder name
      {"run.1\\mol", "run.1\\mol.qrl", "run.1\\mol.tpcr"},
      {"dir/mol.", "dir/mol.", "dir/mol.tpcr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string input = Complete_Input_Name(c.given);
    EXPECT_EQ(input, c.input);
    EXPECT_EQ(Output_Name(input), c.output);
  }
  EXPECT_EQ(Output_Name("res.out"), "res.tpcr");
  EXPECT_EQ(Output_Name("results"), "results.tpcr");
}

// Where the frame line of a molecule is looked for, the limit of ten
// molecules, the last readable cell (a line that gives no cell ends the
// scan), keywords in any case.
TEST(FerrindoInput, FramesMoleculesAndCell) {
  const std::string water = "mole 3 water F\nO1 O 0.5 0.5 0.5\nH2 H 0.59 0.5 0.5\nH3 H 0.47 0.58 0.5\n";
  std::string text = "XYZ_FRAME 1 2 3 4 5 6 7 8 9\n";  // before any molecule: passed over
  text += "CELL 5 6 7 90 90 90\n";
  text += std::string(Methanol) + "Xyz_Frame 0.1 0.2\n" + "xyz_frame 0.3 0.2 0.1 0.1 0.35 0.1 0.1 0.2 0.1\n" +
          "XYZ_Frame 0.9 0.9 0.9 0.1 0.1 0.1 0.5 0.5 0.5\n";  // a second one: passed over
  text += water + "cell 8 9 10 90 100 90\n";                  // no frame for water
  text += water + "XYZ_Frame 0.4 0.4 0.4 0.6 0.4 0.4 0.5 0.5 0.5\n";  // the frame of the third
  text += "Cell 0 0 0 90 90 90\nCell 3 3 3 90 90 90\n";     // no cell: the scan ends
  Ferrindo_Input in = Input_Of(text);
  ASSERT_EQ(in.molecules.size(), 3u);
  EXPECT_EQ(in.frame_given, (std::vector<bool>{true, false, true}));
  EXPECT_FLOAT_EQ(in.frames[0][0][0], 0.3f);
  EXPECT_FLOAT_EQ(in.frames[0][2][2], 0.1f);
  EXPECT_FLOAT_EQ(in.frames[2][1][0], 0.6f);
  EXPECT_TRUE(in.cell_given);
  EXPECT_FLOAT_EQ(in.cell.Lengths[0], 8.0f);
  EXPECT_FLOAT_EQ(in.cell.Angles[1], 100.0f);

  std::string eleven;
  for (int k = 0; k < 11; ++k) eleven += water;
  EXPECT_EQ(Input_Of(eleven).molecules.size(), 10u);
  EXPECT_FALSE(Input_Of(eleven).cell_given);

  std::string screen;
  EXPECT_TRUE(Input_Of("Cell 5 5 5 90 90 90\n", &screen).molecules.empty());
  EXPECT_EQ(screen, "  Error in read_molecule: Molecule not found in file! (no MOLE or MOLEX line in the "
                    "input file)\n");
}

// A molecule that cannot be read names the molecule, the line and the file;
// one after the first is no longer passed over in silence.
TEST(FerrindoInput, FailuresNameTheLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"Cell 5 5 5 90 90 90\nMOLE x water Cartesian\n",
       "Error reading the number of atoms in a molecule: MOLE x water Cartesian (molecule 1, line 2"},
      {std::string(Methanol) + "MOLE 3 water Q\n",
       "Coordinates Type for Molecule Unknown! (molecule 2, line 6"},
      {std::string(Methanol) + "MOLE 2 pair C\nA1 C 0 0 0\n\n",
       "Error reading the atoms in the molecule: pair: 2 atoms announced, 1 given (molecule 2, line 8"},
  };
  for (const auto& [text, message] : cases) {
    std::string screen;
    Input_Of(text, &screen);
    EXPECT_EQ(screen, "  Error in read_molecule: " + message + " of the input file)\n") << text;
  }
}

std::vector<std::vector<std::string>> Records(const std::string& kind, const std::string& key) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : Lines_Of(Read_Text(Testdata("frames.tsv")))) {
    std::istringstream words(line);
    std::string k, name, w;
    if (!(words >> k >> name) || k != kind || name != key) continue;
    std::vector<std::string> rest;
    while (words >> w) rest.push_back(w);
    out.push_back(rest);
  }
  return out;
}

double Angle_Difference(double a, double b) { return std::remainder(a - b, 360.0); }

// The frame of three points, its angles and the placement of a Cartesian
// molecule (polar and Euler rotation codes) against numpy and scipy
// Rotation.from_euler('ZYZ').
TEST(FerrindoFrames, AgainstScipy) {
  std::vector<std::string> names;
  for (const std::string& line : Lines_Of(Read_Text(Testdata("frames.tsv")))) {
    std::istringstream w(line);
    std::string kind, name;
    if (w >> kind >> name && kind == "C") names.push_back(name);
  }
  ASSERT_EQ(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto c = Records("C", name)[0];
    const std::string code = c[15];
    std::string text = "Cell " + c[0] + " " + c[1] + " " + c[2] + " " + c[3] + " " + c[4] + " " + c[5] + "\n";
    text += "MOLEX 4 methanol C\n0 0 0 0 0 0 " + code + " ---\n0 0 0 0 0 0\n";
    for (const auto& y : Lines_Of(Read_Text(Testdata("frames.tsv"))))
      if (y.rfind("Y ", 0) == 0) text += y.substr(2) + "\n";
    text += "XYZ_Frame";
    for (int k = 6; k < 15; ++k) text += " " + c[std::size_t(k)];
    text += "\n";
    Ferrindo_Input in = Input_Of(text);
    ASSERT_EQ(in.molecules.size(), 1u);
    ASSERT_TRUE(in.frame_given[0]);
    std::ostringstream out, screen;
    EXPECT_TRUE(Convert_Molecules(in, out, screen)) << screen.str();

    // The frame report: the rows of the frame matrix.
    const auto f = Records("F", name)[0];
    const auto lines = Lines_Of(out.str());
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind(" => Euler Matrix (get_euler_from_fract)", 0) != 0) ++at;
    ASSERT_LT(at + 3, lines.size());
    for (int r = 0; r < 3; ++r) {
      std::istringstream w(lines[at + 1 + std::size_t(r)]);
      for (int k = 0; k < 3; ++k) {
        double v = 0;
        w >> v;
        EXPECT_NEAR(v, std::stod(f[std::size_t(3 * r + k)]), 1e-5);
      }
    }
    // The placed molecule: angles, matrix, centre P3.
    const mol::Molecule_Type& m = in.molecules[0];
    const auto a = Records("A", name)[0];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Angle_Difference(m.Orient[k], std::stod(a[std::size_t(k)])), 0.0, 2e-3);
    const auto mm = Records("M", name)[0];
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.Orient_Matrix[r][k], std::stod(mm[std::size_t(3 * r + k)]), 2e-5);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.Centre[k], std::stof(c[std::size_t(12 + k)]));
    // Its fractional description.
    Work_Molecules w;
    mol::Molecule_Type placed = m;
    ASSERT_TRUE(Convert_Placed_Molecule(placed, in.cell, w).failed.empty());
    for (const auto& x : Records("X", name))
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(w.fractional.Coor[std::size_t(std::stoi(x[0]))][k], std::stod(x[std::size_t(1 + k)]), 2e-5);
  }
}

double Distance(const orbelin::Vec3F& a, const orbelin::Vec3F& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// Z-matrix and Cartesian descriptions of a placed molecule rebuild each
// other: the Cartesian input through its Z-matrix keeps every interatomic
// distance and its fractional coordinates; a Z-matrix input through its
// Cartesian form gives the same Z-matrix back.
TEST(FerrindoConversions, ZmatrixCartesianRoundTrips) {
  Ferrindo_Input in = Input_Of(std::string("Cell 7.5 8.2 9.1 82 97 104\n") + Methanol +
                               "XYZ_Frame 0.62 0.41 0.17 0.48 0.66 0.29 0.55 0.52 0.33\n"
                               "MOLE 5 chain Z\n"
                               "C1 C 0 0 0 0 0 0\n"
                               "C2 C 1.52 0 0 1 0 0\n"
                               "C3 C 1.53 111.2 0 2 1 0\n"
                               "O4 O 1.43 108.9 -62.5 3 2 1\n"
                               "H5 H 0.96 107.0 178.3 4 3 2\n"
                               "XYZ_Frame 0.3 0.2 0.1 0.1 0.35 0.1 0.1 0.2 0.1\n");
  ASSERT_EQ(in.molecules.size(), 2u);
  std::ostringstream out, screen;
  ASSERT_TRUE(Convert_Molecules(in, out, screen)) << screen.str();

  Work_Molecules w;
  mol::Molecule_Type c = in.molecules[0];
  ASSERT_TRUE(Convert_Placed_Molecule(c, in.cell, w).failed.empty());
  mol::Molecule_Type back, frac;
  mol::Molecule_Type z = w.zmatrix;
  ASSERT_TRUE(mol::Zmatrix_to_Cartesian(z, &back)) << mol::Molecule_Error.message;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      EXPECT_NEAR(Distance(back.Coor[std::size_t(i)], back.Coor[std::size_t(j)]),
                  Distance(c.Coor[std::size_t(i)], c.Coor[std::size_t(j)]), 1e-4);
  z = w.zmatrix;
  ASSERT_TRUE(mol::Zmatrix_to_Fractional(z, in.cell, &frac)) << mol::Molecule_Error.message;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(frac.Coor[std::size_t(i)][k], w.fractional.Coor[std::size_t(i)][k], 2e-5);

  mol::Molecule_Type zin = in.molecules[1];
  ASSERT_TRUE(Convert_Placed_Molecule(zin, in.cell, w).failed.empty());
  mol::Molecule_Type cart = w.cartesian, z2;
  cart.Conn = zin.Conn;
  cart.Conn_Set = true;
  ASSERT_TRUE(mol::Cartesian_to_Zmatrix(cart, &z2, &in.cell)) << mol::Molecule_Error.message;
  for (int i = 1; i < 5; ++i) {
    EXPECT_NEAR(z2.Coor[std::size_t(i)][0], zin.Coor[std::size_t(i)][0], 1e-4) << i;
    if (i >= 2) {
      EXPECT_NEAR(z2.Coor[std::size_t(i)][1], zin.Coor[std::size_t(i)][1], 2e-3) << i;
    }
    if (i >= 3) {
      EXPECT_NEAR(Angle_Difference(z2.Coor[std::size_t(i)][2], zin.Coor[std::size_t(i)][2]), 0.0, 2e-3) << i;
    }
  }
}

class FerrindoFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("ferrindo_") + std::to_string(::getpid()) + "_" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  int Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    screen_.str("");
    return Ferrindo_Main(args, in, screen_);
  }
  std::string Screen() const { return screen_.str(); }
  fs::path dir_, old_;
  std::ostringstream screen_;
};

// Failed conversions: every failed description is named, left out of the
// output report and gets no block; when the fractional one fails no block
// is written at all (each takes its coordinates from it).  Naming only the
// last failure ("coincide": the Cartesian form) would report the earlier
// failed forms as empty molecules and write blocks of them for a control
// file.  A frame without a cell, or with points on one line, leaves the
// molecule out.
TEST_F(FerrindoFiles, FailureTable) {
  const std::string cell = "Cell 10 11 12 90 95 90\n";
  const std::string frame = "XYZ_Frame 0.1 0.2 0.3 0.2 0.25 0.3 0.15 0.2 0.25\n";
  struct Case {
    const char* name;
    std::string text;
    int status;
    std::vector<std::string> messages;  // in the error block, in order
    std::vector<bool> blocks;           // spherical, Cartesian, Z-matrix
    std::vector<bool> reports;          // spherical, fractional, Cartesian, Z-matrix
  };
  const Case cases[] = {
      {"good", cell + Methanol + frame, 0, {}, {true, true, true}, {true, true, true, true}},
      // The first atom away from the origin: the Z-matrix, which starts at
      // its first atom, is placed there through the cell.
      {"offset", cell + "MOLE 3 w C\nO1 O 0.1 0 0\nH2 H 1.0 0 0\nH3 H 0 1.0 0\n" + frame, 0, {},
       {true, true, true}, {true, true, true, true}},
      // Two reference atoms at one place: the spherical, fractional and
      // Cartesian forms all fail.
      {"coincide", cell + "MOLE 4 z Z\nC1 C 0 0 0 0 0 0\nC2 C 1.5 0 0 1 0 0\nC3 C 0.0 90 0 1 2 0\n"
                          "H4 H 1.0 109 60 3 1 2\n" + frame,
       1,
       {"Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
        "Error in Zmatrix_to_Cartesian: the reference atoms N1 and N2 coincide for atom: H4"},
       {false, false, false}, {false, false, false, true}},
      {"nocell", std::string(Methanol) + frame, 1, {}, {false, false, false}, {false, false, false, false}},
      {"collinear", cell + Methanol + "XYZ_Frame 0.1 0.1 0.1 0.3 0.3 0.3 0.2 0.2 0.2\n", 1, {},
       {false, false, false}, {false, false, false, false}},
  };
  const char* titles[] = {" => Spherical internal coordinates r,the,phi",
                          " => Cartesian internal coordinates xc,yc,zc",
                          " => Z-matrix type: distance - bond angle - torsion angle"};
  const char* kinds[] = {"SPHERICAL COORDINATES", "FRACTIONAL COORDINATES", "CARTESIAN COORDINATES",
                         "Z-MATRIX"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(std::string(c.name) + ".qrl", c.text);
    EXPECT_EQ(Run({c.name}), c.status) << Screen();
    const std::string out = Read_Text(std::string(c.name) + ".tpcr");
    for (int b = 0; b < 3; ++b) EXPECT_EQ(out.find(titles[b]) != std::string::npos, c.blocks[std::size_t(b)]) << b;
    const std::size_t report = out.find(" => OUTPUT MOLECULE # 1");
    EXPECT_EQ(report != std::string::npos, c.status == 0 || !c.messages.empty());
    if (report != std::string::npos) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out.find(std::string("Type of Molecular description: ") + kinds[k], report) != std::string::npos,
                  c.reports[std::size_t(k)])
            << kinds[k];
      }
    }
    if (!c.messages.empty()) {
      for (const std::string& m : c.messages) {
        EXPECT_NE(out.find("   " + m), std::string::npos) << m;
        EXPECT_NE(Screen().find("    " + m), std::string::npos) << m;
      }
      EXPECT_NE(out.find("\n => ERROR for Molecule # 1\n   " + c.messages[0]), std::string::npos);
    }
    const bool refused = std::string(c.name) == "nocell" || std::string(c.name) == "collinear";
    EXPECT_EQ(Screen().find(" => Molecule # 1 is left out: ") != std::string::npos, refused);
    EXPECT_EQ(out.find(" => Molecule # 1 is left out: ") != std::string::npos, refused);
    EXPECT_EQ(Screen().find(" => No cell given! ... program interrupted!") != std::string::npos,
              std::string(c.name) == "nocell");
  }
  EXPECT_NE(Read_Text("coincide.tpcr").find(" => No rigid-body block: the fractional coordinates"), std::string::npos);
  // The Z-matrix block of "offset" is centred on its first atom, where the
  // other blocks put it (the O1 line of each block gives its x, y, z).
  const std::string offset = Read_Text("offset.tpcr");
  const std::size_t z = offset.find(" => Z-matrix type");
  ASSERT_NE(z, std::string::npos);
  const std::vector<std::string> lines = Lines_Of(offset.substr(z));
  std::istringstream first(lines.at(4)), centre(lines.at(6));
  std::string label, type;
  float x[3] = {}, r[3] = {}, c[3] = {};
  first >> label >> type >> x[0] >> x[1] >> x[2];
  centre >> r[0] >> r[1] >> r[2] >> c[0] >> c[1] >> c[2];
  for (int q = 0; q < 3; ++q) EXPECT_NEAR(c[q], x[q], 2e-5) << q;
}

// The command line and the console: names asked for (end of input gives a
// blank name), too many arguments, a missing input, an input without
// molecules (an earlier output kept), an output that would replace the
// input.
TEST_F(FerrindoFiles, NamesAndRunFailures) {
  EXPECT_EQ(Run({}, ""), 1);
  EXPECT_NE(Screen().find(" =>  Input Data File (.qrl ): "), std::string::npos);
  EXPECT_NE(Screen().find("  => No molecule is loaded!... program interrupted!\n"), std::string::npos);
  EXPECT_EQ(Run({"a", "b", "c"}), 1);
  EXPECT_NE(Screen().find("  => No molecule is loaded!... program interrupted!\n"), std::string::npos);
  EXPECT_EQ(Run({"none"}), 1);
  EXPECT_NE(Screen().find("none.qrl"), std::string::npos);
  EXPECT_FALSE(fs::exists("none.tpcr"));

  Write("empty.qrl", "Cell 5 5 5 90 90 90\n");
  Write("empty.tpcr", "earlier results\n");
  EXPECT_EQ(Run({"empty"}), 1);
  EXPECT_EQ(Read_Text("empty.tpcr"), "earlier results\n");
  EXPECT_NE(Screen().find("  Error in read_molecule: Molecule not found in file! (no MOLE or MOLEX line in "
                          "empty.qrl)\n"),
            std::string::npos);

  Write("m.tpcr", std::string("Cell 10 11 12 90 95 90\n") + Methanol);
  EXPECT_EQ(Run({"m.tpcr"}), 1);
  EXPECT_EQ(Read_Text("m.tpcr"), std::string("Cell 10 11 12 90 95 90\n") + Methanol);
  EXPECT_NE(Screen().find("would replace the input file"), std::string::npos);

  // Both names at the console; the output named from the second.  The
  // molecule has no frame line: its reports are written, but no block, and
  // the run says what is missing and fails.
  Write("m.qrl", std::string("Cell 10 11 12 90 95 90\n") + Methanol);
  EXPECT_EQ(Run({}, "m\nresults.out\n"), 1) << Screen();
  EXPECT_TRUE(fs::exists("results.tpcr"));
  EXPECT_NE(Screen().find(" => Program finished ... see output file: results.tpcr\n"
                          " => No rigid-body block has been written: results.tpcr holds the reports of the "
                          "molecules alone\n"),
            std::string::npos)
      << Screen();
  for (const std::string& said :
       {std::string(" => No rigid-body block is written for molecule #1: the line after its atoms must be "
                    "XYZ_Frame x1 y1 z1 x2 y2 z2 x3 y3 z3, the fractional coordinates of three points (P3 the "
                    "body's centre, P1 on its z axis, P2 in its xz plane)\n"),
        std::string(" => Molecule #1 is given in Cartesian coordinates, but without a frame line it is read as "
                    "fractional coordinates (the input has a cell): the descriptions converted from it are "
                    "empty\n")}) {
    EXPECT_NE(Screen().find(said), std::string::npos) << said;
    EXPECT_NE(Read_Text("results.tpcr").find(said), std::string::npos) << said;
  }
  EXPECT_NE(Screen().find("(XJQ - QXV, " + orbelin::text::Release_Text() + ")"), std::string::npos);
  EXPECT_NE(Screen().find("        Name of molecule # 1: methanol\n        Type of coordinates : C\n"),
            std::string::npos);
}

// An input of the testdata folder whose second molecule is cut short: the
// run names the molecule and the line, exits 1 and leaves an earlier output
// as it was; a disk that fills while the output is written (a file-size
// limit in a child process) does the same with the system's reason.
TEST_F(FerrindoFiles, RefusedAndFailedRunsKeepTheEarlierOutput) {
  fs::copy_file(Testdata("short_second_molecule.qrl"), "short.qrl");
  Write("short.tpcr", "earlier results\n");
  EXPECT_EQ(Run({"short"}), 1);
  EXPECT_NE(Screen().find("  Error in read_molecule: Error reading the atoms in the molecule: water: 3 "
                          "atoms announced, 2 given (molecule 2, line 10 of short.qrl)\n"),
            std::string::npos)
      << Screen();
  EXPECT_EQ(Read_Text("short.tpcr"), "earlier results\n");

  Write("m.qrl", std::string("Cell 10 11 12 90 95 90\n") + Methanol);
  Write("m.tpcr", "earlier results\n");
  const auto o = orbelin::text::testing::Run_Program_In_Child(Ferrindo_Main, {"m"}, 1024);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => Error writing the output file: m.tpcr: File too large\n"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text("m.tpcr"), "earlier results\n");
}

// The rigid-body blocks of a placed Cartesian molecule: the golden text,
// and each block read back by the engine's control-file reader as the atoms
// of a rigid-body phase, with the values the converter computed.
// An input file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends) gives the output of the file itself.
TEST_F(FerrindoFiles, AnInputInEachFormUsersWriteItGivesItsOutput) {
  const auto output = [&](const std::string& text) {
    Write("methanol.qrl", text);
    EXPECT_EQ(Run({"methanol"}), 0) << Screen();
    const std::string out = Read_Text("methanol.tpcr");
    fs::remove("methanol.tpcr");
    return out;
  };
  const std::string text = Read_Text(Testdata("methanol.qrl"));
  const std::string reference = output(text);
  ASSERT_NE(reference.find(" => OUTPUT MOLECULE # 1"), std::string::npos) << reference;
  for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(output(v.text), reference);
  }
}

TEST_F(FerrindoFiles, GoldenBlocksReadByTheEngine) {
  ASSERT_EQ(Run({Testdata("methanol.qrl"), "methanol"}), 0) << Screen();
  const std::string out = Read_Text("methanol.tpcr");
  const std::size_t first = out.find(" => Spherical internal coordinates r,the,phi");
  ASSERT_NE(first, std::string::npos);
  const std::string blocks = out.substr(first);
  EXPECT_EQ(blocks, Read_Text(Testdata("methanol_blocks.txt")));

  // The values the blocks carry.
  std::ifstream qrl(Testdata("methanol.qrl"));
  Ferrindo_Input in;
  std::ostringstream screen;
  Read_Input(qrl, in, screen);
  std::ostringstream ignored;
  ASSERT_TRUE(Convert_Molecules(in, ignored, screen));
  Work_Molecules w;
  mol::Molecule_Type placed = in.molecules[0];
  ASSERT_TRUE(Convert_Placed_Molecule(placed, in.cell, w).failed.empty());

  const std::string pcr = Read_Text(Testdata("rigid_body_phase.pcr"));
  const struct {
    const char* title;
    const mol::Molecule_Type* d;
    float p6;
    int kind;
  } cases[] = {{" => Spherical internal coordinates r,the,phi", &w.spherical, 1.0f, 0},
               {" => Cartesian internal coordinates xc,yc,zc", &w.cartesian, 1.0f, 1},
               {" => Z-matrix type: distance - bond angle - torsion angle", &w.zmatrix, 4.0f, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The block as a user pastes it: from its first comment line on, up to
    // the next title.
    const std::size_t at = blocks.find(c.title);
    ASSERT_NE(at, std::string::npos);
    const std::size_t from = blocks.find("!Atom", at);
    const std::size_t to = blocks.find(" => ", from);
    const std::string atoms = blocks.substr(from, to == std::string::npos ? std::string::npos : to - from);
    std::string text = pcr;
    text.replace(text.find("@NAT@"), 5, "   4");
    text.replace(text.find("@ATOMS@"), 7, atoms);

    engine::run::Run_Context rc;
    std::ostringstream console;
    std::istringstream none;
    rc.Work_Folder = dir_.string() + "/";
    rc.Console_Out = &console;
    rc.Console_In = &none;
    rc.Stop = [](int status) { throw engine::run::Program_Stop{status}; };
    std::ofstream(dir_ / "phase.dat") << "\n";
    engine::control::Read_PCR_Text(rc, text);
    ASSERT_EQ(orbelin::text::FreeFormat_Error.error_code, 0) << console.str();
    ASSERT_FALSE(rc.Engine_Error.flag) << rc.Engine_Error.message;
    const auto& d = *c.d;
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      const auto& a = rc.Model.atom(k + 1);
      const std::size_t i = std::size_t(k);
      EXPECT_EQ(a.Label, "MA" + std::to_string(k + 1));  // C1 O2 H3 H4 are not one body
      EXPECT_EQ(a.Typ, d.Atom_Type[i]);
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(a.P(engine::model::Atom_Column::X + q), w.fractional.Coor[i][q], 1e-5);
      EXPECT_NEAR(a.P(engine::model::Atom_Column::Biso), (k == 0 ? w.fractional : d).Biso[i], 1e-5);
      EXPECT_NEAR(a.P(engine::model::Atom_Column::Occ), (k == 0 ? w.fractional : d).Occ[i], 1e-5);
      EXPECT_NEAR(a.P(engine::model::Atom_Column::Dm_In), d.Coor[i][0], 1e-5);
      EXPECT_NEAR(a.P(engine::model::Atom_Column::TheIn), d.Coor[i][1], 1e-3);
      EXPECT_NEAR(a.P(engine::model::Atom_Column::PhiIn), d.Coor[i][2], 1e-3);
      EXPECT_EQ(a.Vek, 1);  // DEG
      EXPECT_EQ(a.Mag, c.kind);  // KIND
      if (k == 0) {
        EXPECT_NEAR(a.P_at(6), c.p6, 1e-6);
        EXPECT_NEAR(a.P(engine::model::Atom_Column::ThRGB), d.Orient[1], 1e-3);  // THETA
        EXPECT_NEAR(a.P(engine::model::Atom_Column::PhRGB), d.Orient[0], 1e-3);  // PHI
        for (int q = 0; q < 3; ++q) EXPECT_NEAR(a.P(engine::model::Atom_Column::X_RGB + q), d.Centre[q], 1e-5);
        EXPECT_NEAR(a.P(engine::model::Atom_Column::ChRGB), d.Orient[2], 1e-3);  // CHI
      } else if (c.kind == 3) {
        for (int q = 0; q < 3; ++q) EXPECT_EQ(a.P_at(6 + q), float(d.Conn[i][q]));
      }
      for (int q = 1; q <= 16; ++q) EXPECT_EQ(a.C_at(q), 0.0f) << q;
    }
  }
}

}  // namespace
}  // namespace tools::ferrindo
