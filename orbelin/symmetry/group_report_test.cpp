/*
 * Checks the printed space-group report three ways: byte for byte against golden files, fact by
 * fact against an independent table, and line by line for special cases of layout. The table check
 * reads the golden files rather than fresh output, so it holds only together with the byte
 * comparison that ties those files to the writer. Report text is split into lines, its operators,
 * symbols and coordinates are parsed into matrix and vector pairs, and these are compared as keys
 * modulo lattice translations or as points, lines and planes. The tests share no state except the
 * Symm_Error flag that parsing leaves behind.
 */
#include "orbelin/symmetry/group_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "orbelin/symmetry/construction.h"
#include "orbelin/symmetry/operator_text.h"
#include "orbelin/symmetry/space_group.h"
#include "orbelin/text/string_utilities.h"

namespace orbelin::symmetry {
namespace {

// Binary mode keeps line ends as stored, since the golden comparison is byte for byte. A file that
// cannot be opened reads as an empty string, which then fails in the caller's own checks.
std::string Read_File(const std::string& name) {
  std::ifstream in(std::string(QUORVANE_TESTDATA) + "/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Inner blank lines stay as empty strings, but the newline that ends the text adds no element. A
// check on lines.back() therefore also shows that no blank line follows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

std::string Report(const Spg_Record& g, std::optional<bool> full = std::nullopt) {
  std::ostringstream out;
  Report_SpaceGroup(g, out, full);
  return out.str();
}

TEST(ReportSpaceGroup, GoldenReports) {
  Spg_Record g;
  Set_SpaceGroup("P 21/c", g);
  EXPECT_EQ(Report(g), Read_File("report_p21c_short.txt"));
  Set_SpaceGroup("C 2/c", g);
  EXPECT_EQ(Report(g, true), Read_File("report_c2c_full.txt"));
  // Passing false still asks for the full form.
  EXPECT_EQ(Report(g, false), Read_File("report_c2c_full.txt"));
  // Hexagonal axes: rotoinversion symbols and orbits of three positions
  // filling the third column.
  Set_SpaceGroup("P -3", g);
  EXPECT_EQ(Report(g, true), Read_File("report_p3bar_full.txt"));
  // An odd number of reduced operators ends the short list without a blank
  // line.
  const std::string short_form = Report(g);
  // rfind finds where the operator list starts, and the substring runs to the end of the report,
  // so the comparison also fails on anything printed after the third operator.
  EXPECT_EQ(short_form.substr(short_form.rfind(" => SYMM(  1)")),
            " => SYMM(  1): x,y,z                               => SYMM(  2): -y,x-y,z\n"
            " => SYMM(  3): -x+y,-x,z\n");
}

// The golden reports against the facts that cctbx derives for the same
// groups (report_facts.tsv, written by tools/gen/symmetry_fixtures.py).
struct Affine {  // an operator, or a locus "x,1/4,z" (rotation part singular)
  // Row i holds the coefficients of x, y, z in coordinate i: "x,1/4,z" gives rows (1,0,0),
  // (0,0,0), (0,0,1) and t = (0,1/4,0).
  Mat3I m{};
  Vec3 t{};
};

// Also reads plain vectors such as "1/2,1/2,0": the matrix is then zero and callers use only t.
Affine Read_Affine(const std::string& text) {
  Sym_Operator op;
  Parse_SymOp_Text(text, op, false);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot stand
  // in a function that returns one.
  EXPECT_FALSE(Symm_Error) << text;
  Affine a{op.Rot, {}};
  for (int i = 0; i < 3; ++i) a.t[i] = op.Tr[i];
  return a;
}

// Shifts each component by whole cells to about [0,1): -1/4 becomes 3/4. The 1e-6 makes a value
// just below an integer count as that integer, so 0.9999999 ends near 0 and not near 1.
Vec3 Reduced(Vec3 v) {
  for (double& x : v) x -= std::floor(x + 1e-6);
  return v;
}

// Compares without regard to lattice translations; callers that want equality modulo the lattice
// pass reduced vectors or a reduced difference.
bool Same(const Vec3& a, const Vec3& b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 1e-5) return false;
  return true;
}

// Computes m p + t. For a locus, p supplies the free parameters: "x,1/4,z" at (0.1372, 0.2913,
// 0.4261) gives (0.1372, 0.25, 0.4261).
Vec3 Apply(const Affine& a, const Vec3& p) {
  Vec3 q = a.t;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q[i] += a.m[i][j] * p[j];
  return q;
}

// Whether p lies on the locus (m v + t for some v), and the locus's
// dimension.
bool On_Locus(const Affine& locus, const Vec3& p, int* dimension = nullptr) {
  // p is on the locus when p - t is a combination of the columns of m. The columns are made
  // orthonormal by Gram-Schmidt, and what is left of r after its projections are removed must
  // vanish. Treating fractional coordinates as Cartesian does no harm, as only membership of the
  // span matters, not lengths or angles. Lattice shifts are left to the caller.
  Vec3 r;
  for (int i = 0; i < 3; ++i) r[i] = p[i] - locus.t[i];
  std::vector<Vec3> basis;
  for (int j = 0; j < 3; ++j) {
    Vec3 c{double(locus.m[0][j]), double(locus.m[1][j]), double(locus.m[2][j])};
    for (const Vec3& b : basis) {
      const double d = c[0] * b[0] + c[1] * b[1] + c[2] * b[2];
      for (int i = 0; i < 3; ++i) c[i] -= d * b[i];
    }
    const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // A column that is zero, or depends on earlier ones, adds no direction; skipping it also
    // avoids a division by zero. "x,-x,z" keeps (1,-1,0) and (0,0,1), so its dimension is 2.
    if (n < 1e-9) continue;
    for (double& x : c) x /= n;
    basis.push_back(c);
  }
  if (dimension) *dimension = int(basis.size());
  for (const Vec3& b : basis) {
    const double d = r[0] * b[0] + r[1] * b[1] + r[2] * b[2];
    for (int i = 0; i < 3; ++i) r[i] -= d * b[i];
  }
  return std::abs(r[0]) + std::abs(r[1]) + std::abs(r[2]) < 1e-6;
}

// Nine matrix entries, then the translation in 24ths of a cell, so operators that differ by a
// lattice translation share a key: "x,y+1/2,z" ends in "0 12 0 ". Centring vectors have a zero
// matrix, so their keys cannot match those of operators.
std::string Operator_Key(const Affine& a) {
  std::string key;
  for (const auto& row : a.m)
    for (int x : row) key += std::to_string(x) + " ";
  // The final remainder maps a component that rounds up to 24 back to 0.
  for (double x : Reduced(a.t)) key += std::to_string(std::lround(x * 24) % 24) + " ";
  return key;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream s(line);
  for (std::string f; std::getline(s, f, '\t');) out.push_back(f);
  // getline yields nothing after a final tab, so an empty last column is put back; otherwise
  // reading that column by index would run past the end.
  if (!line.empty() && line.back() == '\t') out.emplace_back();
  return out;
}

TEST(ReportSpaceGroup, GoldenReportsAgreeWithCctbx) {
  std::map<std::string, std::vector<std::vector<std::string>>> facts;  // by group
  for (const std::string& line : Lines(Read_File("report_facts.tsv"))) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = Fields(line);
    // Column 0 names the kind of row (group, op or wyckoff) and column 1 the group. File order is
    // kept, and the group row must come first for its group.
    facts[f[1]].push_back(f);
  }
  const std::vector<std::pair<std::string, std::string>> reports = {
      {"P 21/c", "report_p21c_short.txt"},
      {"C 2/c", "report_c2c_full.txt"},
      {"P -3", "report_p3bar_full.txt"}};
  for (const auto& [hm, file] : reports) {
    SCOPED_TRACE(hm);
    // Must precede front(), which is undefined on an empty vector; the lookup itself creates an
    // empty entry for a missing group.
    ASSERT_FALSE(facts[hm].empty());
    const std::vector<std::string>& group = facts[hm].front();
    ASSERT_EQ(group[0], "group");
    std::map<std::string, std::string> field;    // header lines by label
    std::set<std::string> centring, listed;      // report's centring and operators
    std::map<std::string, std::string> symbols;  // operator key -> symbol
    std::map<char, std::pair<int, std::vector<std::string>>> positions;
    bool in_wyckoff = false;
    for (const std::string& line : Lines(Read_File(file))) {
      if (line.find("Special Wyckoff Positions") != std::string::npos) in_wyckoff = true;
      if (in_wyckoff) {  // "   4   e   0,y,1/4   0,-y,3/4"
        std::stringstream s(line);
        int multiplicity = 0;
        std::string letter;
        // The one-character test rejects continuation lines: "0,y,1/4" reads as 0 followed by
        // ",y,1/4". Coordinates on such lines are not collected, so an orbit of more than three
        // would fail the count check below.
        if (s >> multiplicity >> letter && letter.size() == 1) {
          std::vector<std::string> coords;
          for (std::string c; s >> c;) coords.push_back(c);
          positions[letter[0]] = {multiplicity, coords};
        }
        continue;
      }
      if (line.rfind(" => Latt(", 0) == 0) {
        // Everything after the first colon is taken as one vector, so this reading relies on
        // golden files with one centring vector to a line. The substr below drops the parentheses.
        std::string v(text::Trim(line.substr(line.find(':') + 1)));
        centring.insert(Operator_Key(Read_Affine(v.substr(1, v.size() - 2))));
        continue;
      }
      // Centring and operator lines must be handled before the general "label: value" case, since
      // they too begin with " =>" and hold a colon.
      if (line.find("SYMM(") != std::string::npos) {
        // Two operators a line in the short list, one with its symbol in
        // the full list.
        for (auto at = line.find("SYMM("); at != std::string::npos;
             at = line.find("SYMM(", at + 1)) {
          std::stringstream s(line.substr(line.find("): ", at) + 3));
          std::string op, label;
          s >> op >> label;
          const std::string key = Operator_Key(Read_Affine(op));
          listed.insert(key);
          if (label == "Symbol:") {
            // Takes the rest of the line, because a symbol may consist of several blank-separated
            // parts.
            std::getline(s, label);
            symbols[key] = std::string(text::Trim(label));
          }
        }
        continue;
      }
      const auto colon = line.find(':');
      if (line.rfind(" =>", 0) == 0 && colon != std::string::npos)
        field[std::string(text::Trim(line.substr(3, colon - 3)))] =
            std::string(text::Trim(line.substr(colon + 1)));
    }
    EXPECT_EQ(field["Number of Space group"], group[2]);
    EXPECT_EQ(field["Hall Symbol"], group[3]);
    EXPECT_EQ(field["Crystal System"], group[4]);
    EXPECT_EQ(field["Laue Class"], group[5]);
    EXPECT_EQ(field["Point Group"], group[6]);
    EXPECT_EQ(field["Lattice Symbol"], group[7]);
    EXPECT_EQ(field["Bravais Lattice"], group[7].substr(1));
    EXPECT_EQ(field["General multiplicity"], group[8]);
    EXPECT_EQ(field["Centrosymmetry"].rfind("Centric (-1 at origin)", 0) == 0, group[9] == "1");

    // The centring vectors, the operators (the short list: the reduced set)
    // and the kind, screw or glide part and place of each element.
    std::set<std::string> expected_centring;
    // An empty list still gives one pass with an empty v, which the test below skips.
    for (std::stringstream s(group[10]); s.good();) {
      std::string v;
      std::getline(s, v, ';');
      if (!v.empty()) expected_centring.insert(Operator_Key(Read_Affine(v)));
    }
    std::set<std::string> expected_ops;
    int checked_symbols = 0;
    for (const std::vector<std::string>& f : facts[hm]) {
      if (f[0] != "op") continue;
      const Affine op = Read_Affine(f[2]);
      const std::string key = Operator_Key(op);
      expected_ops.insert(key);
      // In the short report no operator has a symbol, so each one stops here; for the full form
      // the count of checked symbols shows that none was skipped.
      if (!symbols.count(key)) continue;
      SCOPED_TRACE(f[2]);
      ++checked_symbols;
      std::stringstream s(symbols[key]);
      std::string kind, token, place;
      s >> kind;
      EXPECT_EQ(kind, f[3]);
      Vec3 intrinsic{};
      if (s >> token && token.front() == '(') {
        intrinsic = Read_Affine(token.substr(1, token.size() - 2)).t;
        // At the end of the stream a failed read leaves token as it was. Without the clear, a
        // symbol that ends with its vector would have that vector taken for its place.
        token.clear();
        s >> token;
      }
      const bool axial_glide = kind == "a" || kind == "b" || kind == "c";  // part implied
      // Only the report's vector is reduced, so column 4 of the facts must already lie within one
      // cell.
      EXPECT_TRUE(axial_glide || Same(Reduced(intrinsic), Read_Affine(f[4]).t));
      place = token;
      for (std::string rest; s >> rest;) place += rest;
      if (kind == "1" || kind == "t") {
        EXPECT_TRUE(place.empty());
        continue;
      }
      const Vec3 point = Read_Affine(f[5]).t;  // a point of the element (cctbx)
      const std::string::size_type semicolon = place.find(';');
      const Affine locus = Read_Affine(place.substr(0, semicolon));
      int dimension = -1;
      EXPECT_TRUE(On_Locus(locus, point, &dimension)) << place;
      // Without a semicolon npos + 1 wraps to 0, so for "-1" the whole place is read as the point.
      if (semicolon != std::string::npos || kind == "-1") {  // the inversion point
        EXPECT_TRUE(Same(Read_Affine(place.substr(semicolon + 1)).t, point)) << place;
      }
      const Vec3 axis = Read_Affine(f[6]).t;
      if (kind == "-1") {
        EXPECT_EQ(dimension, 0);
      } else if (std::isalpha(static_cast<unsigned char>(kind[0]))) {
        EXPECT_EQ(dimension, 2);  // a plane, normal to the axis
        // Each column is a direction within the plane: for "x,1/4,z" and axis (0,1,0) all three
        // products are 0.
        for (int j = 0; j < 3; ++j)
          EXPECT_EQ(locus.m[0][j] * axis[0] + locus.m[1][j] * axis[1] + locus.m[2][j] * axis[2], 0);
      } else {
        EXPECT_EQ(dimension, 1);  // a line along the axis
        // A line that holds both the point and the point plus the axis runs along the axis.
        const Vec3 far = {point[0] + axis[0], point[1] + axis[1], point[2] + axis[2]};
        EXPECT_TRUE(On_Locus(locus, far)) << place;
      }
    }
    EXPECT_EQ(centring, expected_centring);
    if (symbols.empty()) {  // short list: one operator of each coset
      const int order = std::stoi(group[8]);
      // The list of vectors omits the null one, hence the + 1. P 21/c has no centring and a centre
      // at the origin: 1 * 2 cosets times 2 listed operators give its order of 4.
      const int cosets = int(expected_centring.size() + 1) * (group[9] == "1" ? 2 : 1);
      EXPECT_EQ(int(listed.size()) * cosets, order);
      for (const std::string& key : listed) EXPECT_TRUE(expected_ops.count(key)) << key;
    } else {
      EXPECT_EQ(listed, expected_ops);
      EXPECT_EQ(checked_symbols, int(expected_ops.size()));
    }

    // Special positions: letters and multiplicities; the first listed
    // coordinate (at general parameters) lies on cctbx's representative
    // modulo the operators and the lattice, the others are its images with
    // the same parameters, and no two are the same point modulo the
    // centring.
    std::vector<Affine> ops;
    for (const std::vector<std::string>& f : facts[hm])
      if (f[0] == "op") ops.push_back(Read_Affine(f[2]));
    std::vector<Vec3> centring_vectors = {Vec3{}};
    for (std::stringstream s(group[10]); s.good();) {
      std::string v;
      std::getline(s, v, ';');
      if (!v.empty()) centring_vectors.push_back(Read_Affine(v).t);
    }
    const Vec3 general = {0.1372, 0.2913, 0.4261};
    std::set<char> letters;
    for (const std::vector<std::string>& f : facts[hm]) {
      if (f[0] != "wyckoff" || !in_wyckoff) continue;  // the short form has none
      const char letter = f[2][0];
      letters.insert(letter);
      SCOPED_TRACE(f[2]);
      // Must come before positions[letter], which would insert an empty entry and upset the size
      // comparison at the end.
      ASSERT_TRUE(positions.count(letter));
      const auto& [multiplicity, coords] = positions[letter];
      EXPECT_EQ(multiplicity, std::stoi(f[3]));
      // The printed coordinates leave out centring translations: in C 2/c, two coordinates times
      // two vectors make a multiplicity of 4.
      EXPECT_EQ(int(coords.size() * centring_vectors.size()), multiplicity);
      const Affine representative = Read_Affine(f[4]);
      std::vector<Vec3> points;
      for (const std::string& c : coords) {
        const Vec3 q = Apply(Read_Affine(c), general);
        bool found = false;
        if (points.empty()) {
          for (const Affine& g : ops)
            for (int n = 0; n < 125 && !found; ++n) {
              Vec3 r = Apply(g, q);
              // The base-5 digits of n, less 2, are cell shifts from -2 to 2 on each axis; n = 62
              // is no shift. They are needed because On_Locus does not reduce.
              r = {r[0] + n % 5 - 2, r[1] + n / 5 % 5 - 2, r[2] + n / 25 - 2};
              found = On_Locus(representative, r);
            }
          EXPECT_TRUE(found) << c << " is not on " << f[4];
        } else {
          for (const Affine& g : ops) {
            const Vec3 r = Apply(g, points.front());
            found = found || Same(Reduced({r[0] - q[0], r[1] - q[1], r[2] - q[2]}), Vec3{});
          }
          EXPECT_TRUE(found) << c << " is not an image of " << coords.front();
        }
        for (const Vec3& other : points)
          for (const Vec3& v : centring_vectors)
            EXPECT_FALSE(Same(
                Reduced({q[0] - other[0] - v[0], q[1] - other[1] - v[1], q[2] - other[2] - v[2]}),
                Vec3{}))
                << c;
        // Added only after the comparisons, or the point would match itself under the null vector.
        points.push_back(q);
      }
    }
    // Each letter of the facts was found above, so equal sizes mean that the report has no extra
    // ones.
    EXPECT_EQ(positions.size(), letters.size());
    EXPECT_EQ(in_wyckoff, !symbols.empty());
  }
}

// A setting whose Wyckoff positions are not tabulated (P 1 1 2) has no
// orbits: its full report ends with the operators, as that of P 1 (tabulated,
// without special positions) does.
TEST(ReportSpaceGroup, NoOrbitsNoWyckoffSection) {
  Spg_Record g;
  Set_SpaceGroup("P 1 1 2", g);
  const std::vector<std::string> lines = Lines(Report(g, true));
  EXPECT_EQ(lines.back().substr(0, 12), " => SYMM(  2");
  EXPECT_EQ(Report(g, true).find("Wyckoff"), std::string::npos);
  Set_SpaceGroup("P 1", g);
  EXPECT_EQ(Lines(Report(g, true)).back(),
            " => SYMM(  1): x,y,z                             Symbol: 1");
}

TEST(ReportSpaceGroup, CentreLineAndCentringSection) {
  Spg_Record g;
  Set_SpaceGroup("P 4/n:1", g);
  ASSERT_EQ(g.Centre_Code, 0);
  std::vector<std::string> lines = Lines(Report(g));
  EXPECT_NE(std::find(lines.begin(), lines.end(), " =>              Centre at: (1/4,1/4,0)"),
            lines.end());

  // Primitive: the short form has no centring section, the full form a
  // count of 0 and one line of 100 blanks.
  Set_SpaceGroup("P 21/c", g);
  EXPECT_EQ(Report(g).find("Centring"), std::string::npos);
  lines = Lines(Report(g, true));
  auto at = std::find(lines.begin(), lines.end(), " => Centring vectors:  0");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1), std::string(100, ' '));
  EXPECT_EQ(Report(g, true).find("Centre at"), std::string::npos);

  // F: vectors 1 and 2 on one line, 3 alone on the next, no blank line.
  Set_SpaceGroup("F m m m", g);
  lines = Lines(Report(g, true));
  // The search is repeated because assigning to lines invalidates the earlier iterator.
  at = std::find(lines.begin(), lines.end(), " => Centring vectors:  3");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at + 1),
            " => Latt( 1): (1/2,1/2,0)                          => Latt( 2): (1/2,0,1/2)"
            "                         ");
  // The entry takes 25 characters and 75 blanks fill the line to 100.
  EXPECT_EQ(*(at + 2), std::string(" => Latt( 3): (0,1/2,1/2)").append(75, ' '));
  EXPECT_EQ(*(at + 3), "");

  // A Z lattice shows its vectors in the short form too, counted with the
  // null vector.
  g.Lattice_Letter = "Z";
  lines = Lines(Report(g));
  EXPECT_NE(std::find(lines.begin(), lines.end(), " => Non-conventional Centring vectors:  4"),
            lines.end());
}

TEST(ReportSpaceGroup, ShortListStopsAtThePageLimit) {
  Spg_Record g;
  Set_SpaceGroup("P 1", g);
  g.Num_Ops = 400;
  // The texts must grow with Num_Ops, so that each of the 400 operators has one to print.
  g.Sym_Op_Text.assign(400, "x,y,z");
  const std::vector<std::string> lines = Lines(Report(g));
  const auto head =
      std::find(lines.begin(), lines.end(),
                " => List of S.O. without inversion and lattice centring translations");
  ASSERT_NE(head, lines.end());
  // The heading, 191 lines of two operators (382 in all) and the closing message make 193.
  ASSERT_EQ(lines.end() - head, 193);
  EXPECT_EQ(lines.back(), "   <= Maximum number of lines exhausted!");
  EXPECT_EQ(*(lines.end() - 2),
            " => SYMM(381): x,y,z                               => SYMM(382): x,y,z");
}

TEST(WriteWyckoffPositions, OrderLettersAndLines) {
  std::vector<Wyckoff_Position> w(3);
  w[0].Multiplicity = 2;
  w[0].Num_Orbit = 2;
  w[0].Orbit_Text[0] = "0,0,0";
  w[0].Orbit_Text[1] = "1/2,1/2,1/2";
  w[1].Multiplicity = 4;
  w[1].Num_Orbit = 4;
  for (int i = 0; i < 4; ++i)
    w[1].Orbit_Text[static_cast<std::size_t>(i)] = "x,y,z+" + std::to_string(i);
  w[2].Multiplicity = 1;
  w[2].Num_Orbit = 1;
  w[2].Orbit_Text[0] = "a-rather-long-position-text,0,0";

  std::ostringstream plain;
  Write_Wyckoff_Positions(3, w, "P x  ", plain);
  // The coordinate area is 80 characters wide, with texts cut or padded to 20 and three to a line:
  // "x,y,z+2" plus 33 blanks fills the last 40. The trailing blanks of the symbol are dropped from
  // the title.
  const std::string pad40 = std::string(40, ' ');
  const std::string expected =
      "\n => Special Wyckoff Positions for P x\n \n"
      "    Multp     Site        Representative Coordinates (centring translations excluded)\n"
      "      1       c              a-rather-long-positi" +
      std::string(20, ' ') + pad40 +
      "\n \n"
      "      4       b              x,y,z+0             x,y,z+1             x,y,z+2" +
      std::string(33, ' ') +
      "\n"
      "                             x,y,z+3" +
      std::string(13, ' ') + std::string(20, ' ') + pad40 +
      "\n \n"
      "      2       a              0,0,0               1/2,1/2,1/2" +
      std::string(49, ' ') + "\n \n";
  EXPECT_EQ(plain.str(), expected);

  // Sorted: the largest orbit first with the last letter.
  std::ostringstream sorted;
  Write_Wyckoff_Positions(3, w, "P x", sorted, true);
  const std::vector<std::string> lines = Lines(sorted.str());
  EXPECT_EQ(lines[4].substr(0, 15), "      4       c");
  EXPECT_EQ(lines[7].substr(0, 15), "      2       b");
  EXPECT_EQ(lines[9].substr(0, 15), "      1       a");

  std::ostringstream none;
  // The count decides, not the span: with 0 even the title is left out, although w holds three
  // orbits.
  Write_Wyckoff_Positions(0, w, "P x", none);
  EXPECT_EQ(none.str(), "");
}

}  // namespace
}  // namespace orbelin::symmetry
