#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "orbelin/formats/format_error.h"
#include "orbelin/formats/structure_file.h"
#include "orbelin/math/shared_ref_test.h"
#include "orbelin/text/child_process_test.h"
#include "orbelin/text/text_variants_test.h"
#include "tools/bravik/distortion.h"
#include "tools/bravik/distribution.h"
#include "tools/bravik/instructions.h"
#include "tools/bravik/run.h"
#include "orbelin/text/program_version.h"

namespace tools::bravik {
namespace {

namespace fs = std::filesystem;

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

// The records of a fixture table whose first two words are kind and key, as
// their remaining words.
std::vector<std::vector<std::string>> Records(const std::string& file, const std::string& kind,
                                              const std::string& key) {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : Lines_Of(Read_Text(Testdata(file)))) {
    std::istringstream words(line);
    std::string k, name, w;
    if (!(words >> k >> name) || k != kind || name != key) continue;
    std::vector<std::string> rest;
    while (words >> w) rest.push_back(w);
    out.push_back(rest);
  }
  return out;
}

// A fresh folder for the files of one test, removed at its end.
struct Scratch {
  fs::path dir;
  Scratch() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          (std::string("bravik_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// (atom, neighbour) -> sorted distances of a neighbour table.
std::map<std::pair<int, int>, std::vector<double>> Distances_Of(
    const orbelin::geometry::Neighbour_Table& table) {
  std::map<std::pair<int, int>, std::vector<double>> d;
  for (std::size_t i = 0; i < table.Rows.size(); ++i)
    for (const auto& nb : table.Rows[i]) d[{int(i), nb.Atom}].push_back(nb.Dist);
  for (auto& [key, v] : d) std::sort(v.begin(), v.end());
  return d;
}

// The same from the 'kind key i j d' records of a fixture table.
std::map<std::pair<int, int>, std::vector<double>> Distances_Of(const std::string& file,
                                                                const std::string& kind,
                                                                const std::string& key) {
  std::map<std::pair<int, int>, std::vector<double>> d;
  for (const auto& r : Records(file, kind, key))
    d[{std::stoi(r[0]), std::stoi(r[1])}].push_back(std::stod(r[2]));
  for (auto& [k, v] : d) std::sort(v.begin(), v.end());
  return d;
}

void Expect_Same_Distances(const std::map<std::pair<int, int>, std::vector<double>>& got,
                           const std::map<std::pair<int, int>, std::vector<double>>& want,
                           double tol = 1e-4) {
  ASSERT_EQ(got.size(), want.size());
  for (const auto& [key, w] : want) {
    ASSERT_TRUE(got.count(key)) << key.first << "-" << key.second;
    const auto& g = got.at(key);
    ASSERT_EQ(g.size(), w.size()) << key.first << "-" << key.second;
    for (std::size_t k = 0; k < w.size(); ++k)
      EXPECT_NEAR(g[k], w[k], tol) << key.first << "-" << key.second;
  }
}

// The number after the first colon of the first line that begins with key,
// from line `from` on; NaN when there is none ("n/a" included).
double Value_After(const std::vector<std::string>& lines, std::size_t from, const std::string& key) {
  for (std::size_t k = from; k < lines.size(); ++k)
    if (lines[k].rfind(key, 0) == 0) {
      const std::string rest = lines[k].substr(lines[k].find(':', key.size() - 1) + 1);
      char* end = nullptr;
      const double v = std::strtod(rest.c_str(), &end);
      return end == rest.c_str() ? NAN : v;
    }
  return NAN;
}

TEST(BravikInstructions, Table) {
  struct Case {
    const char* line;
    bool instruction;
    float dmax, dangl, tol;
    bool distances, restraints, distortion, map;
  };
  const Case cases[] = {
      {"DMAX 2.8 2.5", true, 2.8f, 2.5f, 20.0f, false, false, false, false},
      {"   dmax   3.1,2.0", true, 3.1f, 2.0f, 20.0f, false, false, false, false},
      {"DMAX 2.8", true, 3.2f, 0.0f, 20.0f, false, false, false, false},  // one value
      {"DMAXIMUM 2.8 2.5", true, 3.2f, 0.0f, 20.0f, false, false, false, false},
      {"TOL 35", true, 3.2f, 0.0f, 35.0f, false, false, false, false},
      {"tol 0.0005", true, 3.2f, 0.0f, 20.0f, false, false, false, false},
      {"TOLERANCE 25", true, 3.2f, 0.0f, 20.0f, false, false, false, false},
      {"DISTANCE", true, 3.2f, 0.0f, 20.0f, true, false, false, false},
      {"Restraints", true, 3.2f, 0.0f, 20.0f, false, true, false, false},
      {"   vdist", true, 3.2f, 0.0f, 20.0f, false, false, true, false},
      {"MAP 10 12 14 li+1 3.5", true, 3.2f, 0.0f, 20.0f, false, false, false, true},
      {"Atom O1 O2- 0.3 0.3 0 0.5 1", false, 3.2f, 0.0f, 20.0f, false, false, false, false},
      {"Title DMAX in a title", false, 3.2f, 0.0f, 20.0f, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Bravik_Settings s;
    EXPECT_EQ(Apply_Instruction_Line(c.line, s), c.instruction);
    EXPECT_FLOAT_EQ(s.distance_limit, c.dmax);
    EXPECT_FLOAT_EQ(s.angle_limit, c.dangl);
    EXPECT_FLOAT_EQ(s.tolerance, c.tol);
    EXPECT_EQ(s.list_distances, c.distances);
    EXPECT_EQ(s.restraints, c.restraints);
    EXPECT_EQ(s.distortion, c.distortion);
    EXPECT_EQ(s.map, c.map);
  }

  // Map values, and all five back to their start values when one is bad.
  Bravik_Settings s;
  Apply_Instruction_Line("MAP 10 12 14 li+1 3.5", s);
  EXPECT_EQ(s.map_divisions[0], 10);
  EXPECT_EQ(s.map_divisions[2], 14);
  EXPECT_EQ(s.map_species, "LI+1");
  EXPECT_FLOAT_EQ(s.map_distance, 3.5f);
  Apply_Instruction_Line("MAP 10 x 14 LI+1 3.5", s);
  EXPECT_EQ(s.map_divisions[0], 32);
  EXPECT_EQ(s.map_species, "");
  EXPECT_FLOAT_EQ(s.map_distance, 4.0f);

  // Later limits replace earlier ones; parameter lines accumulate past any
  // fixed count, each the text after the keyword's blank.
  Bravik_Settings t;
  Apply_Instruction_Line("DMAX 2.5 2.0", t);
  Apply_Instruction_Line("DMAX 3.5 1.0", t);
  for (int k = 0; k < 17; ++k) Apply_Instruction_Line("BVPAR   Ti+4 O-2 1.815 0.37", t);
  EXPECT_FLOAT_EQ(t.distance_limit, 3.5f);
  EXPECT_FLOAT_EQ(t.angle_limit, 1.0f);
  ASSERT_EQ(t.bvpar.size(), 17u);
  EXPECT_EQ(t.bvpar[16], "TI+4 O-2 1.815 0.37");
}

// Values written as numbers that are none: found on the lines that hold
// numbers, past the labels and species of atom and parameter lines.
TEST(BravikInstructions, NonFiniteValues) {
  const std::pair<const char*, const char*> cases[] = {
      {"TOL NaN", "NAN"},
      {"dmax 3.2 inf", "INF"},
      {"Atom O1 O2- 0.3 0.3 0 0.5 NaN", "NAN"},
      {"Cell 4 4 1e39 90 90 90", "1E39"},
      {"Atom NAN O2- 0.3 0.3 0 0.5 1", ""},
      {"TOLERANCE 25", ""},
      {"Title NaN and infinity", ""},
      {"DMAX 3.2 2.5", ""},
  };
  for (const auto& [line, value] : cases) EXPECT_EQ(Non_Finite_Value(line), value) << line;
}

// A chain 2.000, 2.0008, 2.0016: the first two form a group (within 0.001
// of its first length); the third starts a new one though it lies within
// 0.001 of the second.
TEST(BravikDistribution, GroupsFromTheFirstLength) {
  const float chain[] = {2.0f, 2.0008f, 2.0016f};
  const auto g = Group_Bond_Lengths(chain);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].count, 2);
  EXPECT_FLOAT_EQ(g[0].length, 2.0f);
  EXPECT_EQ(g[1].count, 1);
  const float close[] = {1.9604f, 1.9612f}, apart[] = {1.9604f, 1.9616f};
  EXPECT_EQ(Group_Bond_Lengths(close).size(), 1u);
  EXPECT_EQ(Group_Bond_Lengths(apart).size(), 2u);
}

orbelin::crystal::Atom_List Atoms_Of(std::initializer_list<const char*> symbols) {
  orbelin::crystal::Atom_List atoms;
  for (const char* s : symbols) {
    orbelin::crystal::Atom_Record a;
    a.Chem_Symbol = s;
    atoms.Atoms.push_back(a);
  }
  atoms.Count = static_cast<int>(atoms.Atoms.size());
  return atoms;
}

// Ordered pairs, upper- and lower-case symbols as one species, a pair that
// occurs only from its other end (heading with 0 and no row).
TEST(BravikDistribution, ReportOfPairs) {
  const auto atoms = Atoms_Of({"Fe", "O", "o"});
  orbelin::geometry::Neighbour_Table table;
  table.Atom_Count = 3;
  table.Rows.resize(3);
  auto add = [&](int i, int j, float d) { table.Rows[std::size_t(i)].push_back({j, 1, d, 0.0f, {}}); };
  add(0, 1, 2.0016f);
  add(0, 2, 2.0f);
  add(0, 1, 2.0008f);
  add(0, 0, 2.9f);
  add(1, 2, 2.7f);  // O - O once; O - Fe never listed from the O side
  std::ostringstream out;
  Bond_Distributions(atoms, 3.2f, table, out);
  const std::string expected =
      "\n  ---------------------------------------------\n"
      "  {--- BONDS DISTRIBUTIONS (UP TO  3.200 ) ---}\n"
      "  ---------------------------------------------\n"
      "\n Bond type: FE - FE      Num:    1\n  Num. Bonds         Distance\n"
      "     1                  2.9000\n"
      "\n Bond type: FE - O       Num:    3\n  Num. Bonds         Distance\n"
      "     2                  2.0000\n     1                  2.0016\n"
      "\n Bond type: O  - FE      Num:    0\n  Num. Bonds         Distance\n"
      "\n Bond type: O  - O       Num:    1\n  Num. Bonds         Distance\n"
      "     1                  2.7000\n";
  EXPECT_EQ(out.str(), expected);
}

TEST(BravikDistribution, Overflows) {
  // A 21st species: the message after the heading and no pair.
  orbelin::crystal::Atom_List many;
  for (int k = 0; k < 21; ++k) {
    orbelin::crystal::Atom_Record a;
    a.Chem_Symbol = std::string(1, char('A' + k)) + "x";
    many.Atoms.push_back(a);
  }
  many.Count = 21;
  orbelin::geometry::Neighbour_Table empty;
  std::ostringstream out1;
  Bond_Distributions(many, 3.0f, empty, out1);
  EXPECT_NE(out1.str().find("\nOverflow the number of different species the program can use\n"),
            std::string::npos);
  EXPECT_EQ(out1.str().find("Bond type"), std::string::npos);

  // More distances of one pair than the list holds: the pairs before stay.
  const auto atoms = Atoms_Of({"Na", "Cl"});
  orbelin::geometry::Neighbour_Table table;
  table.Atom_Count = 2;
  table.Rows.resize(2);
  table.Rows[0].push_back({0, 1, 3.0f, 0.0f, {}});
  for (int k = 0; k <= Max_Pair_Distances; ++k) table.Rows[0].push_back({1, 1, 2.8f, 0.0f, {}});
  std::ostringstream out2;
  Bond_Distributions(atoms, 3.0f, table, out2);
  const std::string text = out2.str();
  EXPECT_NE(text.find("Bond type: NA - NA"), std::string::npos);
  EXPECT_NE(text.find("Overflow the number of distances the program can handle:   8000\n\n"),
            std::string::npos);
  EXPECT_EQ(text.find("Bond type: NA - CL"), std::string::npos);
}

// Volume, centroid, barycentre and the distortion indices of regular and
// distorted tetrahedra, octahedra and cubes, and of three vertices, against
// scipy's convex hull and the formulas in numpy.
TEST(BravikDistortion, ShapesAgainstScipy) {
  const auto lines = Lines_Of(Read_Text(Testdata("polyhedra.tsv")));
  int cases = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::istringstream p(lines[k]);
    std::string kind, name;
    int n = 0;
    if (!(p >> kind >> name >> n) || kind != "P") continue;
    SCOPED_TRACE(name);
    ++cases;
    Vec3F centre;
    p >> centre[0] >> centre[1] >> centre[2];
    std::vector<Vec3F> v(static_cast<std::size_t>(n));
    for (auto& x : v) p >> x[0] >> x[1] >> x[2];
    std::istringstream r(lines[k + 1]);
    std::string rk, rn;
    r >> rk >> rn;
    ASSERT_EQ(rn, name);
    std::vector<double> e;
    for (std::string w; r >> w;) e.push_back(w == "nan" ? NAN : std::stod(w));
    ASSERT_EQ(e.size(), 18u);
    const Polyhedron_Shape s = Shape_Of_Polyhedron(v, centre);
    ASSERT_TRUE(s.centroid_error.empty()) << s.centroid_error;
    EXPECT_NEAR(s.volume, e[0], 2e-5 * e[0] + 1e-5);
    const float got[] = {s.mean_distance,       s.sigma,
                         s.centre_offset,       s.ideal_volume,
                         0.0f,                  s.linear_eccentricity,
                         s.linear_asphericity,  s.linear_sphericity,
                         s.volume_eccentricity, s.volume_asphericity,
                         s.volume_sphericity};
    for (int q = 0; q < 11; ++q) {
      if (q == 4) continue;
      EXPECT_NEAR(got[q], e[std::size_t(q + 1)], 2e-4) << "value " << q + 1;
    }
    if (std::isnan(e[5])) {
      EXPECT_FALSE(s.discrepancy.has_value());
    } else {
      ASSERT_TRUE(s.discrepancy.has_value());
      EXPECT_NEAR(*s.discrepancy, e[5], 2e-3);
    }
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(s.centroid[c], e[std::size_t(12 + c)], 2e-4);
      EXPECT_NEAR(s.barycentre[c], e[std::size_t(15 + c)], 1e-5);
    }
  }
  EXPECT_EQ(cases, 7);
}

// Whole runs on the fixtures: distances and angles as multisets against
// cctbx, the sums of the summary file against exp((d0 - d)/B0) in numpy
// (with the file's own parameter line for rutile), and the polyhedra of the
// report against scipy and numpy (three vertices of rutile's oxygen: no
// volume, the discrepancy "n/a"; fourteen around sodium).
TEST(BravikRun, FixturesAgainstCctbxAndNumpy) {
  const Scratch dir;
  for (const char* name : {"rutile", "fluorite", "corundum", "nacl_wide"}) {
    SCOPED_TRACE(name);
    Bravik_State st;
    std::ostringstream screen;
    const std::string out_code = dir / name;
    ASSERT_EQ(Run_Bravik(Testdata(name), out_code, screen, &st), 0) << screen.str();

    // Distances: (atom, neighbour, d) as multisets, to 1e-4 A.
    Expect_Same_Distances(Distances_Of(st.table), Distances_Of("structures.tsv", "N", name));

    const auto bvs = Lines_Of(Read_Text(out_code + ".bvs"));
    // Without DISTAN or RESTR no distance listing; RESTR writes the
    // restraints under the code's name.
    const bool listed = std::string(name) == "rutile" || std::string(name) == "corundum";
    EXPECT_EQ(Read_Text(out_code + ".bvs").find("Distances less than") != std::string::npos, listed);
    EXPECT_EQ(fs::exists(out_code + "_restraints.tpcr"), std::string(name) == "corundum");
    // Angles at each atom, listed to three decimals.
    std::map<std::string, std::vector<double>> want_angles, got_angles;
    for (const auto& r : Records("structures.tsv", "T", name))
      want_angles[st.atoms.Atoms[std::size_t(std::stoi(r[0]))].Label].push_back(std::stod(r[1]));
    std::string centre;
    for (std::size_t k = 0; k + 1 < bvs.size(); ++k) {
      if (auto p = bvs[k].find("Angles around atom:"); p != std::string::npos) {
        std::istringstream w(bvs[k].substr(p + 19));
        w >> centre;
      } else if (bvs[k].find("Atm-1   Atm-2   Atm-3") != std::string::npos) {
        const std::string& a = bvs[k + 1];
        got_angles[centre].push_back(std::stod(a.substr(a.find("):") + 2)));
      }
    }
    ASSERT_EQ(got_angles.size(), want_angles.size());
    for (auto& [label, w] : want_angles) {
      auto& g = got_angles[label];
      std::sort(w.begin(), w.end());
      std::sort(g.begin(), g.end());
      ASSERT_EQ(g.size(), w.size()) << label;
      for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(g[k], w[k], 1.5e-3) << label;
    }

    // Bond-valence sums of the summary, three decimals.
    const auto sum = Lines_Of(Read_Text(out_code + "_sum.bvs"));
    for (const auto& r : Records("structures.tsv", "S", name)) {
      const std::string& label = st.atoms.Atoms[std::size_t(std::stoi(r[0]))].Label;
      bool found = false;
      for (const std::string& l : sum) {
        std::istringstream w(l);
        std::string first;
        if (!(w >> first) || first != label) continue;
        // The last column, "sum(sigma)".
        const std::string head = l.substr(0, l.rfind('('));
        const std::string last = head.substr(head.find_last_of(' ') + 1);
        EXPECT_NEAR(std::stod(last), std::stod(r[1]), 1.2e-3) << label;
        found = true;
        break;
      }
      EXPECT_TRUE(found) << label;
    }

    // Polyhedra of the report.
    std::map<std::string, std::size_t> block;
    for (std::size_t k = 0; k < bvs.size(); ++k)
      if (auto p = bvs[k].find("Central Atom (Fract. & Cartesian Coord.): "); p == 1) {
        std::istringstream w(bvs[k].substr(p + 42));
        std::string label;
        w >> label;
        block[label] = k;
      }
    for (const auto& r : Records("structures.tsv", "V", name)) {
      const std::string& label = st.atoms.Atoms[std::size_t(std::stoi(r[0]))].Label;
      SCOPED_TRACE(label);
      ASSERT_TRUE(block.count(label));
      const std::size_t at = block[label];
      auto v = [&](int k) { return r[std::size_t(k)] == "nan" ? NAN : std::stod(r[std::size_t(k)]); };
      EXPECT_EQ(Value_After(bvs, at, " Coordination number"), v(1));
      // Report line, fixture column, tolerance (F8.3 and F10.3 fields).
      const struct {
        const char* key;
        int column;
        double tol;
      } items[] = {{" Polyhedron volume", 2, 1e-3 + 2e-5 * v(2)},
                   {" Average distance from Centroid", 3, 1e-3},
                   {" Distance of the central atom to Centroid", 5, 1e-3},
                   {" Linear eccentricity", 8, 1e-3},
                   {" Linear  asphericity", 9, 1e-3},
                   {" Linear   sphericity", 10, 1e-3},
                   {" Volume of  coordination Polyhedron", 2, 1e-3 + 2e-5 * v(2)},
                   {" Volume of the idealized Polyhedron", 6, 1e-3 + 2e-5 * v(6)},
                   {" Volume   discrepancy factor (v%)  ", 7, 2e-3},
                   {" Volume eccentricity", 11, 1e-3},
                   {" Volume  asphericity", 12, 1e-3},
                   {" Volume   sphericity", 13, 1e-3}};
      for (const auto& item : items) {
        SCOPED_TRACE(item.key);
        const double got = Value_After(bvs, at, item.key);
        if (std::isnan(v(item.column))) {
          EXPECT_TRUE(std::isnan(got));
          continue;
        }
        EXPECT_NEAR(got, v(item.column), item.tol);
      }
      if (std::isnan(v(7))) {
        bool na = false;
        for (std::size_t k = at; k < bvs.size() && !na; ++k)
          na = bvs[k] == " Volume   discrepancy factor (v%)  :        n/a";
        EXPECT_TRUE(na);
      }
      for (std::size_t k = at; k < bvs.size(); ++k)
        if (bvs[k].rfind(" Centroid   coordinates: ", 0) == 0) {
          std::istringstream w(bvs[k].substr(25));
          for (int c = 0; c < 3; ++c) {
            double x = 0;
            w >> x;
            EXPECT_NEAR(x, v(14 + c), 2e-4);
          }
          break;
        }
    }
  }
}

// The real CIFs of the shared reference folder, read in place: the
// distances within the limit of a CIF input (3.2 A, always listed) against
// cctbx, and the QRL file written under the output code, which reads back
// to the same structure.
TEST(BravikRun, RealCifsInPlace) {
  REQUIRE_SHARED_REF(folder, "cif");
  const Scratch dir;
  for (const char* cod : {"1011031", "2013551", "2242624", "4003024"}) {
    SCOPED_TRACE(cod);
    Bravik_State st;
    std::ostringstream screen;
    Run_Bravik(folder + "/" + cod, dir / cod, screen, &st);
    ASSERT_TRUE(st.cif);
    ASSERT_GT(st.atoms.Count, 0);
    EXPECT_TRUE(st.settings.list_distances);
    EXPECT_FLOAT_EQ(st.settings.distance_limit, 3.2f);
    // cctbx moves the sites of MgI2 written 0.3333, 0.6667 onto their
    // special positions; the reader keeps them as written (2e-4 A).
    Expect_Same_Distances(Distances_Of(st.table), Distances_Of("real.tsv", "R", cod),
                          std::string(cod) == "2013551" ? 3e-4 : 1e-4);
    EXPECT_NE(screen.str().find(" => A QRL-file has been generated from CIF -> " + (dir / cod) +
                                ".qrl"),
              std::string::npos);
    orbelin::crystal::Cell_Type cell;
    orbelin::symmetry::Spg_Record spg;
    orbelin::crystal::Atom_List atoms;
    orbelin::formats::Read_Structure_File((dir / cod) + ".qrl", cell, spg, atoms, "QRL");
    ASSERT_FALSE(orbelin::formats::Format_Error.flag) << orbelin::formats::Format_Error.message;
    EXPECT_EQ(spg.Multiplicity, st.spg.Multiplicity);
    ASSERT_EQ(atoms.Count, st.atoms.Count);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cell.Lengths[k], st.cell.Lengths[k], 1e-4);
    for (int i = 0; i < atoms.Count; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(atoms.Atoms[std::size_t(i)].X[k], st.atoms.Atoms[std::size_t(i)].X[k], 1e-4);
  }
}

class BravikFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(dir_.dir);
  }
  void TearDown() override { fs::current_path(old_); }
  static void Write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  int Run(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    screen_.str("");
    return Bravik_Main(args, in, screen_);
  }
  std::string Screen() const { return screen_.str(); }
  Scratch dir_;
  fs::path old_;
  std::ostringstream screen_;
};

// A structure file in each form users write it (tabs between and after
// fields, a line that starts with a tab, a byte-order mark, Windows line
// ends), its instructions included, gives the files of the file itself.
TEST_F(BravikFiles, AStructureFileInEachFormUsersWriteItGivesItsFiles) {
  const auto written = [&](const std::string& text) {
    Write("given.qrl", text);
    EXPECT_EQ(Run({"given"}), 0) << Screen();
    std::string files;
    for (const char* ext : {".bvs", ".sum", "_restraints.tpcr"}) {
      std::istringstream in(Read_Text("given" + std::string(ext)));
      for (std::string line; std::getline(in, line);)
        if (line.find("Date") == std::string::npos && line.find("CPU") == std::string::npos) files += line + "\n";
      fs::remove("given" + std::string(ext));
    }
    return files;
  };
  for (const char* name : {"rutile", "corundum"}) {
    const std::string text = Read_Text(Testdata(std::string(name) + ".qrl"));
    const std::string reference = written(text);
    ASSERT_NE(reference.find("Distances less than"), std::string::npos) << name;
    for (const auto& v : orbelin::text::testing::Valid_Variants(text)) {
      SCOPED_TRACE(std::string(name) + ", " + v.name);
      EXPECT_EQ(written(v.text), reference);
    }
  }
}

constexpr const char* Rutile =
    "Title rutile\nCell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
    "Atom Ti1 Ti4+ 0 0 0 0.42 0.125\nAtom O1 O2- 0.3048 0.3048 0 0.61 0.25\n";

constexpr const char* Rutile_Cif =
    "data_rutile\n_cell_length_a 4.5937\n_cell_length_b 4.5937\n_cell_length_c 2.9587\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_symmetry_space_group_name_H-M 'P 42/m n m'\n"
    "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
    "_atom_site_fract_y\n_atom_site_fract_z\nTi1 Ti4+ 0 0 0\nO1 O2- 0.3048 0.3048 0\n";

// The code asked for at the console; a blank code or the end of input ends
// the run with no file; a missing structure; a reader failure.
TEST_F(BravikFiles, CodeAndInputFailures) {
  EXPECT_EQ(Run({}, ""), 1);
  EXPECT_NE(Screen().find(" => Code of the file xx.qrl(cif) (give xx): "), std::string::npos);
  EXPECT_EQ(Run({}, "   \n"), 1);
  EXPECT_EQ(Run({"none"}), 1);
  EXPECT_NE(Screen().find(" File: none.qrl (or .cif) does'nt exist!\n"), std::string::npos);
  Write("bad.qrl", "Title bad\nCell 4 4 x 90 90 90\nSpgr P 1\nAtom A1 Na1+ 0 0 0 1 1\n");
  EXPECT_EQ(Run({"bad"}), 1);
  EXPECT_NE(Screen().find("\n\n => PROGRAM BRAVIK finished in error!\n"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(fs::current_path()) ||
              (!fs::exists("bad.bvs") && !fs::exists("none.bvs")));

  Write("rutile.qrl", Rutile);
  EXPECT_EQ(Run({}, "rutile\n"), 0);
  EXPECT_TRUE(fs::exists("rutile.bvs"));
  // A code typed with its extension gets the extensions all the same.
  EXPECT_EQ(Run({"rutile.qrl"}), 1);
  EXPECT_NE(Screen().find(" File: rutile.qrl.qrl (or .cif) does'nt exist!"), std::string::npos);
}

// The summary copied to the console (no command interpreter); parameter
// lines past fifteen; the echo of the input; the normal end.
TEST_F(BravikFiles, SummaryOnTheConsoleAndManyParameterLines) {
  std::string text = Rutile;
  for (int k = 0; k < 17; ++k) text += "bvpar Ti+4 O-2 1.80 0.40\n";
  Write("rut.qrl", text);
  EXPECT_EQ(Run({"rut"}), 0) << Screen();
  const std::string sum = Read_Text("rut_sum.bvs");
  ASSERT_FALSE(sum.empty());
  EXPECT_NE(Screen().find(sum), std::string::npos);
  EXPECT_NE(Screen().find("\n => Normal End of: PROGRAM BRAVIK \n => Results in File: rut.bvs\n"),
            std::string::npos);
  const std::string bvs = Read_Text("rut.bvs");
  const std::string atom_line = "Atom Ti1 Ti4+ 0 0 0 0.42 0.125";
  EXPECT_NE(bvs.find("\n          " + atom_line + std::string(256 - atom_line.size(), ' ') + "\n"),
            std::string::npos);
  EXPECT_NE(bvs.find("\n => Normal End of: PROGRAM BRAVIK \n"), std::string::npos);
  // The banner carries the suite's release, on the screen and in the file.
  const std::string release = "(XJQ - QXV, " + orbelin::text::Release_Text() + ")";
  EXPECT_NE(Screen().find(release), std::string::npos) << Screen();
  EXPECT_NE(bvs.find(release), std::string::npos);
  // The sums use the user's parameters (1.80, 0.40), not the table's.
  EXPECT_NE(sum.find("4.034("), std::string::npos) << sum;
}

// Charges: one atom without a charge, no VDIST: no sums, a normal end; a
// charge whose nearest integer is 0 fails the species; a parameter line of
// two words fails the table; a map species not in the list is reported
// and the run still ends normally, with a non-zero status.
TEST_F(BravikFiles, ChargeAndTableFailures) {
  Write("nocharge.qrl", "Title t\nCell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
                        "Atom Ti1 Ti 0 0 0 0.42 0.125\nAtom O1 O2- 0.3048 0.3048 0 0.61 0.25\n");
  EXPECT_EQ(Run({"nocharge"}), 0);
  EXPECT_NE(Read_Text("nocharge.bvs")
                .find("\n => Bond-Valence calculations imposible: ionic charges must be provided!\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("nocharge_sum.bvs"));
  EXPECT_NE(Screen().find("Normal End"), std::string::npos);

  Write("third.qrl", "Title t\nCell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
                     "Atom Ti1 Ti 0 0 0 0.42 0.125 0 0.3\nAtom O1 O2- 0.3048 0.3048 0 0.61 0.25\n");
  EXPECT_EQ(Run({"third"}), 1);
  EXPECT_NE(Screen().find("\n    Species on list:  The Atom Ti1"), std::string::npos);
  EXPECT_NE(Screen().find(" => PROGRAM BRAVIK finished in error!\n\n"), std::string::npos);
  EXPECT_EQ(Screen().find("Normal End"), std::string::npos);

  Write("table.qrl", std::string(Rutile) + "BVPAR TI+4 O-2\n");
  EXPECT_EQ(Run({"table"}), 1);
  EXPECT_NE(Screen().find("    Setting Table: Cation-Anion d0 and B0 parameters must be provided"),
            std::string::npos);
  EXPECT_NE(Read_Text("table.bvs").find(" => PROGRAM BRAVIK finished in error!"), std::string::npos);

  Write("map.qrl", std::string(Rutile) + "MAP 4 4 4 LI+1 3.0\n");
  EXPECT_EQ(Run({"map"}), 1);
  EXPECT_NE(Read_Text("map.bvs").find("The point atom LI+1 is not in the Species Table"),
            std::string::npos);
  EXPECT_NE(Screen().find("Normal End"), std::string::npos);
  EXPECT_FALSE(fs::exists("map.map"));
  Write("map2.qrl", std::string(Rutile) + "MAP 4 4 4 TI+4 3.0\n");
  EXPECT_EQ(Run({"map2"}), 0);
  EXPECT_TRUE(fs::exists("map2.map"));
}

// Too many neighbours around one atom: the geometry message in the listing
// and on the screen, no end message.
TEST_F(BravikFiles, GeometryFailure) {
  Write("dense.qrl", "Title t\nCell 0.55 0.55 0.55 90 90 90\nSpgr P 1\nAtom Na1 Na1+ 0 0 0 0.4 1\n"
                     "DMAX 2.0\n");
  EXPECT_EQ(Run({"dense"}), 1);
  EXPECT_NE(Screen().find("\n => Too many distances around atom:"), std::string::npos);
  EXPECT_NE(Read_Text("dense.bvs").find("\n => Too many distances around atom:"), std::string::npos);
  EXPECT_EQ(Screen().find("Normal End"), std::string::npos);
}

// Neighbours all of the atom's own sign: the heading lines with 0 and a
// zero volume, then the centroid message; the run goes on.
TEST_F(BravikFiles, PolyhedronWithoutVertices) {
  Write("metal.qrl", "Title t\nCell 3.61 3.61 3.61 90 90 90\nSpgr F m -3 m\n"
                     "Atom Cu1 Cu1+ 0 0 0 0.4 0.02083333\nVDIST\n");
  Run({"metal"});
  const std::string bvs = Read_Text("metal.bvs");
  EXPECT_NE(bvs.find(" Atoms around for which distances are calculated:  12\n"), std::string::npos);
  EXPECT_NE(bvs.find(" Coordination number:   0\n Polyhedron volume:    0.000\n"
                     "         =>Centroid calculation needs 3 vertives as minimum\n"),
            std::string::npos)
      << bvs;
  EXPECT_NE(Screen().find("         =>Centroid calculation needs 3 vertives as minimum\n"),
            std::string::npos);
}

// A CIF input: written as code.qrl (never over an existing file, and no
// file of a fixed name), its summary not shown; the next run reads code.qrl
// with the instructions added to it.
TEST_F(BravikFiles, CifInputNamesItsQrlFromTheCode) {
  Write("rut.cif", Rutile_Cif);
  Write("QRL_file.qrl", "someone else's file\n");
  EXPECT_EQ(Run({"rut"}), 0) << Screen();
  EXPECT_EQ(Read_Text("QRL_file.qrl"), "someone else's file\n");
  EXPECT_NE(Screen().find(" => A QRL-file has been generated from CIF -> rut.qrl\n"
                          "    This file may be used to add instructions for BRAVIK\n"),
            std::string::npos);
  const std::string qrl = Read_Text("rut.qrl");
  EXPECT_EQ(qrl.rfind("Title  QRL-file generated from CIF file: rut.cif\n", 0), 0u);
  EXPECT_NE(Read_Text("rut.bvs").find(" => Data obtained from CIF file: rut.cif\n"), std::string::npos);
  EXPECT_NE(Read_Text("rut.bvs").find("Distances less than"), std::string::npos);
  EXPECT_TRUE(fs::exists("rut_sum.bvs"));
  EXPECT_EQ(Screen().find(Read_Text("rut_sum.bvs")), std::string::npos);

  // The next run: the QRL file with a restraints instruction.
  Write("rut.qrl", qrl + "RESTR\n");
  EXPECT_EQ(Run({"rut"}), 0);
  EXPECT_NE(Read_Text("rut.bvs").find(" => Content of the input file: "), std::string::npos);
  EXPECT_TRUE(fs::exists("rut_restraints.tpcr"));
  EXPECT_FALSE(fs::exists("ORBL_Restraints.tpcr"));
  EXPECT_NE(Screen().find(Read_Text("rut_sum.bvs")), std::string::npos);
}

// The CIF of a later refinement beside the QRL file an earlier run made
// from the CIF before it: the newer file is read, and the screen and the
// listing say which; the QRL file is kept as it is.  (The QRL file was read
// in place of the newer CIF without a word.)
TEST_F(BravikFiles, TheNewerOfTheQrlFileAndTheCifIsRead) {
  Write("rut.cif", Rutile_Cif);
  ASSERT_EQ(Run({"rut"}), 0) << Screen();
  const std::string qrl = Read_Text("rut.qrl");
  ASSERT_FALSE(qrl.empty());
  // The later refinement moves O1 from 0.3048 to 0.3100.
  std::string moved = Rutile_Cif;
  moved.replace(moved.find("0.3048 0.3048"), 13, "0.3100 0.3100");
  Write("rut.cif", moved);
  fs::last_write_time("rut.cif", fs::last_write_time("rut.qrl") + std::chrono::seconds(2));
  EXPECT_EQ(Run({"rut"}), 0) << Screen();
  const std::string newer_cif =
      " => rut.cif is newer than rut.qrl: the structure is read from rut.cif (the instructions of "
      "rut.qrl are not used)\n";
  EXPECT_NE(Screen().find(newer_cif), std::string::npos) << Screen();
  std::string bvs = Read_Text("rut.bvs");
  EXPECT_NE(bvs.find(newer_cif + "\n => Data obtained from CIF file: rut.cif\n"), std::string::npos) << bvs;
  EXPECT_NE(bvs.find("( Ti1 )-( O1  ):   2.0139     0.3100  0.3100"), std::string::npos) << bvs;
  EXPECT_EQ(bvs.find("0.3048"), std::string::npos) << bvs;
  EXPECT_EQ(Read_Text("rut.qrl"), qrl);

  // Instructions added to the QRL file make it the newer: it is read.
  Write("rut.qrl", qrl + "RESTR\n");
  fs::last_write_time("rut.qrl", fs::last_write_time("rut.cif") + std::chrono::seconds(2));
  EXPECT_EQ(Run({"rut"}), 0) << Screen();
  EXPECT_NE(Screen().find(" => rut.qrl is read: rut.cif is not newer\n"), std::string::npos) << Screen();
  bvs = Read_Text("rut.bvs");
  EXPECT_NE(bvs.find(" => Content of the input file: "), std::string::npos);
  EXPECT_TRUE(fs::exists("rut_restraints.tpcr"));
}

// Inputs of the testdata folder that would never end, ask for a map larger
// than memory or the cell make sensible, or carry a value that is no number:
// refused before anything is written, with the file, the line and the field
// (each bound says what it comes from), exit 1, the earlier listing kept.
TEST_F(BravikFiles, RefusedValuesKeepTheEarlierListing) {
  const std::pair<const char*, const char*> cases[] = {
      {"far_dmax",
       " => far_dmax.qrl, line 6, DMAX: the distance limit 50.000 is above 12.657 angstrom, within "
       "which each atom of this cell (30 atoms in 254.792 A^3) has about 1000 neighbours"},
      {"far_angles",
       " => far_angles.qrl, line 6, DMAX: the angle limit 8.000 is above 5.875 angstrom, within "
       "which each atom of this cell (30 atoms in 254.792 A^3) has about 100 neighbours"},
      {"thin_cell",
       " => thin_cell.qrl, line 6, DMAX: the distance limit 50.000 reaches 12659 cells of this cell "
       "(its lattice planes along c lie 0.2000 angstrom apart): 379773 atom images around each atom, "
       "above the 50000 a search may visit"},
      {"dense_cell",
       " => dense_cell.qrl, no DMAX line: the default distance limit 3.200 is above 3.102 angstrom, "
       "within which each atom of this cell (1 atoms in 0.125 A^3) has about 1000 neighbours"},
      {"map_step",
       " => map_step.qrl, line 6, MAP: 2000 divisions along c make steps of 0.0015 angstrom, "
       "finer than 0.01: at most 295 along c in this cell"},
      {"map_grid",
       " => map_grid.qrl, line 6, MAP: the grid of 400 x 400 x 250 has 40000000 points, above the "
       "16777216 a map may hold (4 bytes each in memory and 12 characters in the map file)"},
      {"map_reach",
       " => map_reach.qrl, line 6, MAP: the map distance limit 500.000 is above 13.543 angstrom, "
       "within which each atom of this cell (6 atoms in 62.435 A^3) has about 1000 neighbours"},
      {"nan_occupancy", " => nan_occupancy.qrl, line 5, ATOM: the value NAN is not a finite number"},
      {"nan_tolerance", " => nan_tolerance.qrl, line 7, TOL: the value NAN is not a finite number"},
  };
  for (const auto& [code, message] : cases) {
    fs::copy_file(Testdata(std::string(code) + ".qrl"), std::string(code) + ".qrl");
    Write(std::string(code) + ".bvs", "earlier listing\n");
    EXPECT_EQ(Run({code}), 1) << code;
    EXPECT_NE(Screen().find(std::string(message) + "\n\n => PROGRAM BRAVIK finished in error!"),
              std::string::npos)
        << Screen();
    EXPECT_EQ(Read_Text(std::string(code) + ".bvs"), "earlier listing\n");
    EXPECT_FALSE(fs::exists(std::string(code) + ".map")) << code;
  }
}

// A disk that fills while the outputs are written (a file-size limit in a
// child process): the failure is on the screen with the system's reason,
// the exit status is 1 and the earlier listing is whole.
TEST_F(BravikFiles, AFullDiskKeepsTheEarlierListing) {
  Write("rutile.qrl", std::string(Rutile) + "DISTAN\n");
  Write("rutile.bvs", "earlier listing\n");
  const auto o = orbelin::text::testing::Run_Program_In_Child(Bravik_Main, {"rutile"}, 3000);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => Error writing the listing file: rutile.bvs: File too large"),
            std::string::npos)
      << o.console;
  EXPECT_EQ(Read_Text("rutile.bvs"), "earlier listing\n");
}

// A CIF input on a full disk: the QRL file made from it cannot be written
// (said with the system's reason, nothing left in its place), the run goes
// on to its end, the listing cannot be written either and the earlier one
// stays; exit 1.
TEST_F(BravikFiles, AFullDiskOnACifInput) {
  Write("rut.cif", Rutile_Cif);
  Write("rut.bvs", "earlier listing\n");
  const auto o = orbelin::text::testing::Run_Program_In_Child(Bravik_Main, {"rut"}, 200);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.console.find(" => The QRL-file rut.qrl could not be written: File too large\n"),
            std::string::npos)
      << o.console;
  EXPECT_NE(o.console.find(" => Normal End of: PROGRAM BRAVIK \n"), std::string::npos);
  EXPECT_NE(o.console.find(" => Error writing the listing file: rut.bvs: File too large"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("rut.qrl"));
  EXPECT_EQ(Read_Text("rut.bvs"), "earlier listing\n");
}

}  // namespace
}  // namespace tools::bravik
