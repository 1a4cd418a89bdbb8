/*
 * Checks the viewer files line by line against expected text, from the head and display texts to
 * the magnetic block and the domain files. A test builds a small phase in memory through
 * Output_Run and add_atom, has it written to a string by viewer (or to the scratch folder for
 * domains), and splits the result with lines_of. Expected lines are picked by their index, so a
 * line added to the head shifts the indices in several tests. The rock salt case is compared as a
 * whole with a stored golden file instead.
 */
#include "engine/search/viewer_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/intensities/test_support_test.h"
#include "engine/run/test_support_test.h"
#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/reference_rotations.h"

namespace engine::search {
namespace {

// One pattern and one phase in a scratch folder, the code "run".
struct Output_Run {
  run::testing::Scratch_Folder dir;
  intensities::testing::Job job;
  // Refers into job, so job has to be declared before it. A copy of the struct would still refer
  // to the run of the original; the helpers therefore take Output_Run by reference.
  run::Run_Context& rc = job.rc;
  Output_Run() {
    rc.Work_Folder = dir.folder();
    rc.Code = "run";
    rc.Model.pattern(1).Flag = 1;
  }
};

// The line ends are dropped and blank lines are kept. A final line end adds no empty last element,
// so end() - 1 is the last line written.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) v.push_back(l);
  return v;
}

// Read in binary so that line ends and trailing blanks are compared as they are. A file that
// cannot be opened gives an empty text, which then fails the comparison with a non-empty one.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// With QUORVANE_GOLDEN_OUT set the text is first written to that folder under the golden file's
// name. The stream is a temporary that closes at the end of its statement, so if the folder is the
// test data folder itself, the comparison below already reads the new text.
void expect_golden(const std::string& text, const std::string& name) {
  if (const char* dir = std::getenv("QUORVANE_GOLDEN_OUT"))
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary) << text;
  EXPECT_EQ(text, read_text(std::string(QUORVANE_TESTDATA) + "/" + name)) << "golden file " << name;
}

// Adds the atom behind the last one of its phase, which moves the atoms of later phases up by one.
// The place is worked out before Nat grows; the other way round it would lie one too far. An
// insertion can invalidate references to atoms, so the tests take theirs after the last call.
void add_atom(Output_Run& r, int phase, const std::string& label, const std::string& typ,
              orbelin::Vec3F xyz, const std::string& text, int n_t = 0) {
  model::Atom_Record a;
  a.Label = label;
  a.Typ = typ;
  a.P(model::Atom_Column::X) = xyz[0];
  a.P(model::Atom_Column::Y) = xyz[1];
  a.P(model::Atom_Column::Z) = xyz[2];
  a.Comment = text;
  a.N_t = n_t;
  auto& atoms = r.rc.Model.Atoms;
  atoms.insert(atoms.begin() + r.rc.Model.atoms_before(phase + 1), a);
  ++r.rc.Model.phase(phase).Nat;
}

// The texts bring several rules together in one file: a view followed by a background name, a
// colour ended by BOND, BOND and CONN in one atom text, and DARKGREEN, which ends in another
// colour's name.
void rock_salt(Output_Run& r, int phase = 1, const std::string& name = "NaCl VIEW 1 0 0 BKG WHITE") {
  model::Phase_Record& ph = r.rc.Model.phase(phase);
  ph.Name = name;
  ph.Symbol = "F m -3 m";
  r.rc.Model.phase_pattern(phase, 1).Phase_Cell = {5.6402f, 5.6402f, 5.6402f, 90.0f, 90.0f, 90.0f};
  add_atom(r, phase, "Na", "NA+", {0.0f, 0.0f, 0.0f}, "#Na COLOR RED BOND Na Cl 2.5 3.0 CONN Na Na 0 4");
  add_atom(r, phase, "Cl", "CL-", {0.5f, 0.5f, 0.5f}, "#Cl COLOR DARKGREEN");
}

// The offset is the number of atoms in the phases before this one, as the writer counts its atoms
// from atom_offset + 1.
std::string viewer(Output_Run& r, int phase, int mode) {
  std::ostringstream out;
  Write_Viewer_File(r.rc, phase, r.rc.Model.atoms_before(phase), out, mode);
  return out.str();
}

TEST(ViewerFile, OrdinaryPhaseMatchesItsRecords) {
  Output_Run r;
  rock_salt(r);
  expect_golden(viewer(r, 1, 0), "rock_salt.jqz");
}

TEST(ViewerFile, DisplayTexts) {
  struct Case {
    const char* text;
    const char* display;
  };
  // RED followed by " 2" is not padded with blanks, so it stays a word. DEEPPINK also ends in PINK
  // and must give its own numbers. The blank behind # in "# big" is kept, while those before BOND
  // are trimmed. A text that starts with BOND has no display part.
  for (const Case& c : {Case{"#COLOR RED", "COLOR  1.00 0.00 0.00 1.00"},
                        Case{"#COLOR RED 2", "COLOR RED 2"},
                        Case{"#Fe color darkgreen", "Fe color  0.00 0.39 0.00 1.00"},
                        Case{"#COLOR DEEPPINK", "COLOR  1.00 0.08 0.57 1.00"},
                        Case{"# big  BOND O O 1 2", " big"},
                        Case{"#x POLY O", "x"},
                        Case{"BOND O O 1 2", ""},
                        Case{"", ""}})
    EXPECT_EQ(Viewer_Display_Text(c.text), c.display) << c.text;
}

TEST(ViewerFile, ViewAndBackgroundFromThePhaseName) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;  // the lines after the box line
  };
  // The lower-case name keeps "bkg white" inside its view line, because the background is looked
  // for in the view's own case. Numbers pass through unchanged, and the two blanks behind BKG are
  // the writer's own and the one from the name.
  for (const Case& c : {Case{"NaCl VIEW 1 0 0 BKG WHITE", {"VIEW 1 0 0", "BKG  1.00 1.00 1.00 1.00"}},
                        Case{"nacl view 1 0 0 bkg white", {"view 1 0 0 bkg white"}},
                        Case{"NaCl BKG 0.9 0.9 0.9 1", {"BKG  0.9 0.9 0.9 1"}},
                        Case{"NaCl SVIEW 0 0 1", {"SVIEW 0 0 1"}},
                        Case{"NaCl", {}}}) {
    Output_Run r;
    r.rc.Model.phase(1).Name = c.name;
    const auto lines = lines_of(viewer(r, 1, 0));
    // The head is five lines here: banner, title, SPACEG, CELL and BOX. No atom is added, so what
    // follows can only be the view and the background.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()), c.lines) << c.name;
  }
}

TEST(ViewerFile, CellTextAndBox) {
  const std::string default_box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";
  const std::string cell = "CELL     1.000000    2.000000    3.000000  90.0000  90.0000 120.0000  ";
  struct Case {
    const char* info;
    std::string cell_end, box;
  };
  // The cases are no text, a text without a box, a box directly behind #, and a text before a
  // lower-case box. In the third the cell text is empty, but the line still ends in the two blanks
  // that stand before it.
  for (const Case& c : {Case{"", " DISPLAY MULTIPLE", default_box},
                        Case{"# DISPLAY  ", " DISPLAY", default_box},
                        Case{"#BOX -1 2 -1 2 -1 2", "", "BOX -1 2 -1 2 -1 2"},
                        Case{"#DISPLAY box 0 1 0 1 0 1", "DISPLAY", "box 0 1 0 1 0 1"}}) {
    Output_Run r;
    r.rc.Model.phase(1).Cell_Info = c.info;
    r.rc.Model.phase_pattern(1, 1).Phase_Cell = {1.0f, 2.0f, 3.0f, 90.0f, 90.0f, 120.0f};
    const auto lines = lines_of(viewer(r, 1, 0));
    EXPECT_EQ(lines[3], cell + c.cell_end) << c.info;
    EXPECT_EQ(lines[4], c.box) << c.info;
  }
}

TEST(ViewerFile, NuclearAndMagneticPhaseWritesGenerators) {
  Output_Run r;
  model::Phase_Record& ph = r.rc.Model.phase(1);
  // The trailing blanks show that mode -10 trims the title; mode 0 below fills it instead.
  ph.Name = "Fe phase   ";
  ph.Symbol = "C 2/m";
  ph.Isy = -1;
  ph.Cen = 2;
  // The second line has leading blanks, two blanks behind the keyword and a MSYM part, none of
  // which may reach the GENR line.
  ph.Symmetry_Lines = {"SYMM x,y,z", "  SYMM  -x,y+1/2,-z  MSYM u,v,w"};
  add_atom(r, 1, "Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "", 1);
  add_atom(r, 1, "V1", "MV3", {0.0f, 0.0f, 0.0f}, "", 3);
  add_atom(r, 1, "O1", "O", {0.5f, 0.0f, 0.0f}, "", 0);
  const auto lines = lines_of(viewer(r, 1, -10));
  EXPECT_EQ(lines[1], "!Title: Fe phase");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
            (std::vector<std::string>{"GENR x,y,z", "GENR -x,y+1/2,-z", "GENR -x,-y,-z", "GENR x+1/2,y+1/2,z"}));
  // The four generators push CELL and BOX to indices 6 and 7, so the atoms start at 8. Seventeen
  // characters cover "ATOM ", the label in 6, two blanks and the species in 4.
  EXPECT_EQ(lines[8].substr(0, 17), "ATOM Fe1     FE  ");
  EXPECT_EQ(lines[9].substr(0, 17), "ATOM V1      V   ");
  EXPECT_EQ(lines[10].substr(0, 17), "ATOM O1      O   ");
  // In the other modes the symbol stands, and magnetic keys stay.
  const auto plain = lines_of(viewer(r, 1, 0));
  // "!Title: " has 8 characters and the name is filled to 164.
  EXPECT_EQ(plain[1].size(), 8u + 164u);
  EXPECT_EQ(plain[2], "SPACEG C 2/m               ");
  EXPECT_EQ(plain[5].substr(0, 17), "ATOM Fe1     MFE3");
  EXPECT_EQ(lines_of(viewer(r, 1, -1))[6], "{");  // the head, then the magnetic block
}

// A combined phase given by its symbol and a time-reversal sign per
// operator: each reduced operator of P 21/c and its inversion image, the
// moment turned as an axial vector (det R R, times -1 under time reversal);
// without the signs, or in its own file, the identity stands; in P n n n:1
// the products with the centre off the origin.
TEST(ViewerFile, CombinedPhaseWritesTimeReversedOperators) {
  Output_Run r;
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Name = "Co combined";
  ph.Symbol = "P 21/c";
  ph.Jbt = 10;
  ph.Cen = 2;
  orbelin::symmetry::Set_SpaceGroup(ph.Symbol, ph.Spg);
  ASSERT_EQ(ph.Spg.Num_Ops, 2);
  ASSERT_EQ(ph.Spg.Centre_Code, 2);
  ph.Nsym = 2;
  // One sign for each of the two reduced operators, then that of the centre. The two-fold along b
  // turns an axial moment into -u,v,-w, and its sign -1 makes that u,-v,w. The centre leaves an
  // axial moment as it is, so its -1 gives -u,-v,-w. Their product has the sign (-1)(-1) = 1 and
  // gives -u,v,-w.
  ph.Time_Reversal = {1, -1, -1};
  add_atom(r, 1, "Co1", "MCO2", {0.1f, 0.2f, 0.3f}, "", 1);
  const auto block = [&](int mode) {
    std::vector<std::string> lines = lines_of(viewer(r, 1, mode)), out;
    const auto open = std::find(lines.begin(), lines.end(), "{");
    // Steps over the brace, the lattice line and the one K line to the first operator, so the
    // phase must have a block with exactly one K line. The brace is searched for because in mode
    // -10 the atom lines come before it.
    for (auto it = open + 3; it != lines.end() && it->rfind("MATOM", 0) != 0; ++it) {
      std::string line = *it;
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      out.push_back(line);
    }
    return out;
  };
  const auto ops = block(-10);
  EXPECT_EQ(ops, (std::vector<std::string>{"SYMMx,y,z", "MSYMu,v,w,0.0", "SYMM-x,y+1/2,-z+1/2", "MSYMu,-v,w,0.0",
                                           "SYMM-x,-y,-z", "MSYM-u,-v,-w,0.0", "SYMMx,-y+1/2,z+1/2",
                                           "MSYM-u,v,-w,0.0"}));
  // block removes the blanks, so the width of the operator field is measured on the lines as
  // written.
  const auto raw = lines_of(viewer(r, 1, -10));
  const auto symm = std::find_if(raw.begin(), raw.end(), [](const std::string& l) { return l.rfind("SYMM", 0) == 0; });
  ASSERT_NE(symm, raw.end());
  EXPECT_EQ(symm->size(), 5u + 50u);  // the operator text in its 50-character field
  EXPECT_EQ(block(-1), (std::vector<std::string>{"SYMMx,y,z", "MSYMu,v,w,0.0"}));
  ph.Time_Reversal.clear();
  EXPECT_EQ(block(-10), (std::vector<std::string>{"SYMMx,y,z", "MSYMu,v,w,0.0"}));
  // P n n n:1, its centre off the origin: the products of the reduced
  // operators with the centre (-x+1/2,-y+1/2,-z+1/2), which reverses time.
  ph.Symbol = "P n n n:1";
  orbelin::symmetry::Set_SpaceGroup(ph.Symbol, ph.Spg);
  ASSERT_EQ(ph.Spg.Centre_Code, 0);
  ph.Cen = 1;
  ph.Nsym = 8;
  // Four signs for the rotations and a fifth for the centre; the last four operators take
  // products. The sixth joins the two-fold about c (sign 1, moment -u,-v,w) with the centre (sign
  // -1), which gives u,v,-w. The seventh has (-1)(-1) = 1 and keeps the u,-v,-w of the two-fold
  // about a.
  ph.Time_Reversal = {1, 1, -1, -1, -1};
  EXPECT_EQ(block(-10), (std::vector<std::string>{
                            "SYMMx,y,z", "MSYMu,v,w,0.0", "SYMM-x,-y,z", "MSYM-u,-v,w,0.0", "SYMMx,-y,-z",
                            "MSYM-u,v,w,0.0", "SYMM-x,y,-z", "MSYMu,-v,w,0.0", "SYMM-x+1/2,-y+1/2,-z+1/2",
                            "MSYM-u,-v,-w,0.0", "SYMMx+1/2,y+1/2,-z+1/2", "MSYMu,v,-w,0.0",
                            "SYMM-x+1/2,y+1/2,z+1/2", "MSYMu,-v,-w,0.0", "SYMMx+1/2,-y+1/2,z+1/2",
                            "MSYM-u,v,-w,0.0"}));
}

// The magnetic block of moments by axis components: the listed vector, the
// stored operators and their inversion images (-R, -t), one MATOM line for
// two atoms 0.0004 apart in x and y with their SKP lines on vectors 1 and 2.
TEST(ViewerFile, MagneticBlockOfMoments) {
  Output_Run r;
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Name = "Fe moments";
  ph.Symbol = "P 41";
  ph.Jbt = 1;
  ph.Cen = 2;
  ph.Vectors.assign(1, {});
  ph.Vectors[0].K = {0.5f, 0.0f, 0.0f};
  ph.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0", "SYMM -y,x,z+1/4", "MSYM -v,u,w,0.0"};
  add_atom(r, 1, "Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "#Fe", 1);
  add_atom(r, 1, "Fe1b", "MFE3", {0.1004f, 0.2004f, 0.3f}, "", 1);
  model::Atom_Record& a = r.rc.Model.atom(1);
  a.Vek = 1;
  a.Mag = 1;
  // Elements 6 to 8 appear as the first three numbers of the SKP line. For the second atom element
  // 11 appears as the sixth number and Mphas as the seventh.
  a.P_at(6) = 1.0f;
  a.P_at(7) = 2.0f;
  a.P_at(8) = 3.0f;
  model::Atom_Record& b = r.rc.Model.atom(2);
  b.Vek = 2;
  b.Mag = 1;
  b.P_at(11) = 4.0f;
  b.P(model::Atom_Column::Mphas) = 0.25f;
  const auto lines = lines_of(viewer(r, 1, -1));
  const std::vector<std::string> block(lines.begin() + 5, lines.end());
  // The inversion image of "-y,x,z+1/4" is "y,-x,-z-1/4", with the translation negated too, while
  // the moment stays the same because it is an axial vector. The shared MATOM line carries the
  // label and position of the first atom.
  EXPECT_EQ(block, (std::vector<std::string>{
                       " ", "{", "LATTICE P", "K     0.50000   0.00000   0.00000", "SYMM x,y,z", "MSYM u,v,w,0.0",
                       "SYMM -y,x,z+1/4", "MSYM -v,u,w,0.0", "SYMM -x,-y,-z", "MSYM U,V,W,0.0", "SYMM y,-x,-z-1/4",
                       "MSYM -V,U,W,0.0",
                       "MATOM Fe1     FE      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
                       "SKP           1  1  1.00000  2.00000  3.00000    0.00000  0.00000  0.00000    0.00000  Fe",
                       "SKP           2  1  0.00000  0.00000  0.00000    0.00000  0.00000  4.00000    0.25000  ",
                       "}"}));
}

// Basis functions: one MATOM line per operator at the image of the
// position, named label_operator; an imaginary coefficient on a real basis
// vector goes to the imaginary part.
TEST(ViewerFile, MagneticBlockOfBasisFunctions) {
  Output_Run r;
  model::Phase_Record& ph = r.rc.Model.phase(1);
  ph.Name = "Mn modes";
  ph.Symbol = "P 2";
  ph.Jbt = 1;
  ph.Isy = -2;
  ph.Nsym = 2;
  ph.N_Bas = 2;
  // The flag 1 makes the second coefficient imaginary. The first operator therefore gets 2 along
  // the first axis in the real part and 1 along the second axis in the imaginary part.
  ph.Basis_Imag_Flags = {0, 1};
  ph.Operators.assign(2, {});
  ph.Operators[1].Rot_Code = orbelin::symmetry::Search_Reference_Rotation({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, 1, 24);
  ph.Operators[1].Tr = {0.0f, 0.0f, 0.5f};
  for (int g = 0; g < 2; ++g) {
    // The basis vectors change sign under the second operator, so its SKP line is the negative of
    // the first one's.
    const float s = g == 0 ? 1.0f : -1.0f;
    ph.Operators[static_cast<std::size_t>(g)].Basis_Real = {{{s, 0.0f, 0.0f}, {0.0f, s, 0.0f}}};
    ph.Operators[static_cast<std::size_t>(g)].Basis_Imag = {{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
  }
  add_atom(r, 1, "Mn1", "MMN2", {0.1f, 0.2f, 0.3f}, "", 1);
  model::Atom_Record& a = r.rc.Model.atom(1);
  a.Mag = 1;
  a.P_at(6) = 2.0f;
  a.P_at(7) = 1.0f;
  const auto lines = lines_of(viewer(r, 1, -1));
  // The last four lines before the closing brace: a MATOM and a SKP line for each of the two
  // operators. The second position is (-0.1, -0.2, 0.3 + 0.5).
  const std::vector<std::string> atoms(lines.end() - 5, lines.end() - 1);
  EXPECT_EQ(atoms, (std::vector<std::string>{
                       "MATOM Mn1_1       MN      0.10000  0.20000  0.30000  SCALE 1.0 GROUP ",
                       "SKP           1  1  2.00000  0.00000  0.00000    0.00000  1.00000  0.00000    0.00000  ",
                       "MATOM Mn1_2       MN     -0.10000 -0.20000  0.80000  SCALE 1.0 GROUP ",
                       "SKP           1  1 -2.00000  0.00000  0.00000    0.00000 -1.00000  0.00000    0.00000  "}));
}

}  // namespace
}  // namespace engine::search

namespace engine::search {
namespace {

// Viewer files per magnetic domain: the head and a block whose moments are
// turned by the domain's rotation, positions moved by its operation for
// domains with translations, stored symmetry lines once (no inversion
// images for Cen 2), a MATOM line for each of two coinciding atoms; twin
// domains give no file.
TEST(ViewerFile, MagneticDomainFiles) {
  Output_Run r;
  model::PCR_Model& m = r.rc.Model;
  model::Phase_Record& ph = m.phase(1);
  ph.Name = "Fe domains";
  ph.Symbol = "P 41";
  ph.Jbt = 1;
  ph.Cen = 2;
  ph.Symmetry_Lines = {"SYMM x,y,z", "MSYM u,v,w,0.0"};
  m.phase_pattern(1, 1).Phase_Cell = {4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 90.0f};
  add_atom(r, 1, "Fe1", "MFE3", {0.1f, 0.2f, 0.3f}, "#Fe ENVELOP 0.3 RED", 1);
  add_atom(r, 1, "Fe1b", "MFE3", {0.1f, 0.2f, 0.3f}, "", 1);
  for (int a = 1; a <= 2; ++a) {
    m.atom(a).Mag = 1;
    m.atom(a).P_at(6) = 1.0f;
    m.atom(a).P_at(8) = 2.0f;
  }
  // Counted from 1, so this is the set at index 0 of Domain_Sets.
  ph.Domain_Set = 1;
  model::Domain_Set& set = m.Domain_Sets[0];
  set.MagdomT = true;
  set.Domains.assign(2, {});
  set.Domains[0].Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  set.Domains[1].Rot = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // the four-fold about c
  // With the rotation above, the position (0.1, 0.2, 0.3) becomes (-0.2 + 0.5, 0.1, 0.3) = (0.3,
  // 0.1, 0.3). The moment (1, 0, 2) is turned but not shifted and becomes (0, 1, 2).
  set.Domains[1].Tr = {0.5f, 0.0f, 0.0f};
  Write_Magnetic_Domain_Viewer(r.rc, 1);
  // The numbers go into the name without padding, whereas the banner inside the file gives the
  // domain number two columns, as in "# 2".
  EXPECT_EQ(Magnetic_Domain_Viewer_Name(r.rc, 12, 10), "run_ph12_dom10.jqz");
  const auto lines = lines_of(r.dir.read("run_ph1_dom2.jqz"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "!   FILE for Vellmar: Magnetic Domain # 2");
  EXPECT_EQ(lines[2], "SPACEG P 41                ");
  const std::vector<std::string> block(lines.begin() + 5, lines.end());
  EXPECT_EQ(block, (std::vector<std::string>{
                       " ", "{", "LATTICE P", "K     0.00000   0.00000   0.00000", "SYMM x,y,z", "MSYM u,v,w,0.0",
                       "MATOM Fe1     FE      0.30000  0.10000  0.30000  SCALE 1.0 GROUP ENVELOP 0.3 RED",
                       "SKP           1  1  0.00000  1.00000  2.00000    0.00000  0.00000  0.00000    0.00000  ",
                       "MATOM Fe1b    FE      0.30000  0.10000  0.30000  SCALE 1.0 GROUP ENVELOP 0.3 RED",
                       "SKP           1  1  0.00000  1.00000  2.00000    0.00000  0.00000  0.00000    0.00000  ",
                       "}"}));
  EXPECT_FALSE(r.dir.read("run_ph1_dom1.jqz").empty());
  set.Twin = true;
  // The file of the first call has to go before the second one; left in place, it would make the
  // check below fail although no file was written for twins.
  std::filesystem::remove(r.dir.path / "run_ph1_dom1.jqz");
  Write_Magnetic_Domain_Viewer(r.rc, 1);
  EXPECT_FALSE(std::filesystem::exists(r.dir.path / "run_ph1_dom1.jqz"));
}

}  // namespace
}  // namespace engine::search
