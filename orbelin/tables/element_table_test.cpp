/*
 * Checks the element table row by row against data files, then the look-ups with their
 * normalisation, defaults and reports, and the symbols taken from atom labels. One test also
 * compares the anomalous, X-ray and magnetic tables with given rows, and the last one releases the
 * scattering tables. Tables and error state are shared by all tests, so each test builds or
 * releases what it depends on and clears the error state before reading the flag.
 */
#include "orbelin/tables/element_table.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

#include "orbelin/tables/anomalous_table.h"
#include "orbelin/tables/magnetic_ff_table.h"
#include "orbelin/tables/xray_ff_table.h"

namespace orbelin::tables {
namespace {

TEST(ElementTable, RowsSymbolsAndNamesInOrder) {
  Build_Element_Table();
  ASSERT_EQ(Element_Table.size(), 108u);
  std::ifstream in(QUORVANE_TESTDATA "/element_rows.txt");
  ASSERT_TRUE(in);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    ++row;
    std::istringstream ls(line);
    int n;
    std::string sym;
    ls >> n >> sym;
    std::string rest;
    std::getline(ls, rest);
    // The name is what stands between the first and the last quote; a line without quotes stands
    // for an empty name.
    std::string name = rest.find('"') == std::string::npos
                           ? ""
                           : rest.substr(rest.find('"') + 1, rest.rfind('"') - rest.find('"') - 1);
    // A skipped or repeated line would shift all later comparisons, so the test stops here.
    ASSERT_EQ(n, row);
    const Element_Record& r = Element_Table[row - 1];
    EXPECT_EQ(r.Symbol, (sym + " ").substr(0, 2)) << row;
    EXPECT_EQ(r.Name, name) << row;
    // Rows 106 to 108 are the extra species, whose atomic number is not their row number.
    if (row <= 105) {
      EXPECT_EQ(r.Atomic_Number, row);
    }
  }
  EXPECT_EQ(row, 108);
}

TEST(ElementTable, TellingRowsAsGiven) {
  Build_Element_Table();
  const Element_Record& n = Element_Table[6];
  EXPECT_EQ(n.Atomic_Weight, 14.0067f);
  // States and radii belong together by position: -3 has 1.71 and 5 has 0.11, while the zeros in
  // between mean that no radius is tabulated.
  EXPECT_EQ(n.Oxidation_States, (std::array<int, 5>{2, -3, 3, 4, 5}));
  EXPECT_EQ(n.Ionic_Radii, (std::array<float, 5>{0, 1.71f, 0, 0, 0.11f}));
  const Element_Record& fe = Element_Table[25];
  EXPECT_EQ(fe.Covalent_Radius, 1.17f);
  EXPECT_EQ(fe.Second_Radius, 2.44f);
  EXPECT_EQ(fe.Fermi_Length, 0.945f);
  EXPECT_EQ(fe.Absorption_Cross_Section, 2.56f);
  // Position 106 is row 107, the zero scatterer. It has an atomic number and a covalent radius
  // although it scatters nothing.
  const Element_Record& ze = Element_Table[106];
  EXPECT_EQ(ze.Symbol, "ZE");
  EXPECT_EQ(ze.Atomic_Number, 1);
  EXPECT_EQ(ze.Covalent_Radius, 0.82f);
  // The last row is deuterium; position 105, checked next, is boron-11.
  EXPECT_EQ(Element_Table[107].Fermi_Length, 0.6671f);
  EXPECT_EQ(Element_Table[105].Fermi_Length, 0.665f);
}

// Every row that the tables' description gives in full, every field exactly
// as the nearest single-precision number to its decimal.
TEST(ChemicalTables, GivenRowsAreReproducedExactly) {
  // All the tables are rebuilt, so that changes or releases by an earlier test do not matter.
  Build_Element_Table();
  Build_Anomalous_Table();
  Build_Xray_FF_Table();
  Build_Magnetic_FF_Table();
  std::ifstream in(QUORVANE_TESTDATA "/given_rows.tsv");
  ASSERT_TRUE(in);
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string table, key;
    int row;
    ls >> table >> row >> key;
    std::vector<std::string> f;
    // The values stay text until the table is known, since some columns are whole numbers and
    // others are not.
    for (std::string v; ls >> v;) f.push_back(v);
    // at() throws on a line with too few values instead of reading past the end, and stof converts
    // straight to single precision, so exact comparison is fair.
    auto num = [&](std::size_t i) { return std::stof(f.at(i)); };
    auto whole = [&](std::size_t i) { return std::stoi(f.at(i)); };
    // Adds the table and row to each failure message below.
    SCOPED_TRACE(table + " row " + std::to_string(row));
    if (table == "element") {
      // Value columns: 0 is the atomic number, 1 to 4 the weight, radii and volume, 5 to 9 the
      // oxidation states, 10 to 14 their radii and 15 to 17 the neutron values.
      const Element_Record& r = Element_Table.at(row - 1);
      EXPECT_EQ(r.Symbol, (key + " ").substr(0, 2));
      EXPECT_EQ(r.Atomic_Number, whole(0));
      EXPECT_EQ(r.Atomic_Weight, num(1));
      EXPECT_EQ(r.Covalent_Radius, num(2));
      EXPECT_EQ(r.Second_Radius, num(3));
      EXPECT_EQ(r.Atomic_Volume, num(4));
      for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(r.Oxidation_States[j], whole(5 + j));
        EXPECT_EQ(r.Ionic_Radii[j], num(10 + j));
      }
      EXPECT_EQ(r.Fermi_Length, num(15));
      EXPECT_EQ(r.Incoherent_Cross_Section, num(16));
      EXPECT_EQ(r.Absorption_Cross_Section, num(17));
    } else if (table == "anomalous") {
      const Anomalous_Row& r = Anomalous_Table.at(row - 1);
      EXPECT_EQ(r.Symbol, (key + " ").substr(0, 2));
      // The five f' values come first, then the five f''.
      for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(r.Dfp[c], num(c));
        EXPECT_EQ(r.Dfpp[c], num(5 + c));
      }
    } else if (table == "xray") {
      const Xray_FF_Row& r = Xray_FF_Table.at(row - 1);
      // Keys are padded to four characters here and in the magnetic tables, but to two in the
      // element and anomalous tables.
      EXPECT_EQ(r.Key, (key + "    ").substr(0, 4));
      EXPECT_EQ(r.Z, whole(0));
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.a[i], num(1 + i));
        EXPECT_EQ(r.b[i], num(5 + i));
      }
      EXPECT_EQ(r.c, num(9));
    } else {
      const std::vector<Magnetic_FF_Row>& t = table == "J0_Form_Table"   ? J0_Form_Table
                                              : table == "J2_Form_Table" ? J2_Form_Table
                                              : table == "J4_Form_Table" ? J4_Form_Table
                                                                         : J6_Form_Table;
      // An unknown table name falls through to J6_Form_Table in the choice above, so it is stopped
      // here before a row is read.
      ASSERT_TRUE(table == "J0_Form_Table" || table == "J2_Form_Table" ||
                  table == "J4_Form_Table")
          << table;
      const Magnetic_FF_Row& r = t.at(row - 1);
      EXPECT_EQ(r.Key, (key + "    ").substr(0, 4));
      // Puts the fields in the order of the file's columns.
      const float v[7] = {r.A, r.a, r.B, r.b, r.C, r.c, r.D};
      for (int i = 0; i < 7; ++i) EXPECT_EQ(v[i], num(i)) << i;
    }
    ++checked;
  }
  // Without this, a file holding nothing but comments would pass.
  EXPECT_GT(checked, 0);
}

TEST(ElementTable, BuildTwiceRestoresAndReleaseRebuildsOnLookUp) {
  Build_Element_Table();
  // Spoils a value in place, so that the second build can be seen to restore it.
  Element_Table[0].Atomic_Weight = 99.0f;
  Build_Element_Table();
  EXPECT_EQ(Element_Table.size(), 108u);
  EXPECT_EQ(Element_Table[0].Atomic_Weight, 1.00797f);
  Release_Element_Table();
  Release_Element_Table();
  EXPECT_TRUE(Element_Table.empty());
  float w = -1;
  // The table is empty at this point, so the look-up has to build it by itself.
  Atomic_Weight_Of("fe", w);
  EXPECT_EQ(w, 55.847f);
  EXPECT_EQ(Element_Table.size(), 108u);
}

// One normalisation for every look-up: charges, digits and leading blanks of
// a label never make a look-up miss its element.
TEST(ElementTable, LookUpsShareOneNormalisation) {
  struct Case {
    const char* symbol;
    float weight;
    float radius;
  };
  const Case cases[] = {
      {"fe", 55.847f, 1.17f}, {"Fe3+", 55.847f, 1.17f}, {"C1", 12.011f, 0.77f},
      {" C", 12.011f, 0.77f}, {"O2-", 15.9994f, 0.73f}, {"FE", 55.847f, 1.17f},
  };
  for (const Case& c : cases) {
    Init_Err_Chemical_Tables();
    // No tabulated weight or radius is -1, so a look-up that writes nothing would show.
    float w = -1, r = -1;
    Atomic_Weight_Of(c.symbol, w);
    Covalent_Radius_Of(c.symbol, r);
    EXPECT_EQ(w, c.weight) << c.symbol;
    EXPECT_EQ(r, c.radius) << c.symbol;
    EXPECT_FALSE(Chemical_Tables_Error.flag) << c.symbol;
  }
}

TEST(ElementTable, MissesAndUntabulatedZerosAreReportedWithTheDefault) {
  struct Case {
    void (*look_up)(std::string_view, float&);
    const char* symbol;
    float expected;
    bool reported;
  };
  // "Ow1" fails because its second character is a letter and is kept, giving "OW". The zeros come
  // in three kinds: the zero scatterer's, measured ones such as oxygen's, and gaps, and only the
  // gaps are reported.
  const Case cases[] = {
      {Covalent_Radius_Of, "XX", 1.4f, true},
      {Covalent_Radius_Of, "YB", 1.4f, true},  // row exists, radius not tabulated
      {Atomic_Weight_Of, "Ow1", 0.0f, true},
      {Neutron_Length_Of, "D", 0.6671f, false},
      {Neutron_Length_Of, "ZE", 0.0f, false},  // the zero scatterer scatters nothing
      {Neutron_Length_Of, "PO", 0.0f, true},
      {Incoherent_Cross_Section_Of, "O", 0.0f, false},  // a measured zero
      {Incoherent_Cross_Section_Of, "PO", 0.0f, true},
      {Absorption_Cross_Section_Of, "U", 7.57f, false},
      {Atomic_Volume_Of, "ES", 0.0f, true},
      {Incoherent_Cross_Section_Of, "ES", 0.0f, true},  // a row of zeros, not measured ones
  };
  for (const Case& c : cases) {
    Init_Err_Chemical_Tables();
    float v = -1;
    c.look_up(c.symbol, v);
    EXPECT_EQ(v, c.expected) << c.symbol;
    EXPECT_EQ(Chemical_Tables_Error.flag, c.reported) << c.symbol;
    if (c.reported) {
      // The report quotes the symbol as it was passed, not its normalised key.
      EXPECT_NE(Chemical_Tables_Error.message.find(c.symbol), std::string::npos);
    }
  }
}

TEST(ElementTable, IonicRadii) {
  struct Case {
    const char* symbol;
    int charge;
    float radius;
  };
  // Nitrogen's 2 is a listed state without a radius, so it ends in a report like a miss. In "Fe2+"
  // the charge written in the symbol is dropped; the one used is the argument.
  const Case cases[] = {{"O", -2, 1.4f}, {"O", 6, 0.09f}, {"O", 2, 0.0f}, {"N", 5, 0.11f},
                        {"N", 2, 0.0f},  {"MN", 7, 0.46f}, {"HE", 0, 0.0f}, {"Fe2+", 2, 0.76f}};
  for (const Case& c : cases) {
    Init_Err_Chemical_Tables();
    float r = -1;
    Ionic_Radius_Of(c.symbol, c.charge, r);
    EXPECT_EQ(r, c.radius) << c.symbol << c.charge;
    EXPECT_EQ(Chemical_Tables_Error.flag, c.radius == 0.0f) << c.symbol << c.charge;
  }
}

TEST(ElementTable, ChemSymbolFromLabel) {
  struct Case {
    const char* label;
    const char* symbol;
    int z;  // -7: left as it came in
  };
  // The second letter counts as part of the symbol, so "CA1" is calcium and "Ow1" is not oxygen. A
  // leading digit is kept, so "1H" matches no row.
  const Case cases[] = {{"  fe12", "Fe", 26}, {"O1", "O ", 8}, {"CA1", "Ca", 20},
                        {"H+", "H ", 1},      {"Ow1", "Ow", -7}, {"   ", "  ", -7},
                        {"1H", "1h", -7}};
  for (const Case& c : cases) {
    Init_Err_Chemical_Tables();
    int z = -7;
    EXPECT_EQ(Chem_Symbol_From_Label(c.label, 2, &z), c.symbol) << c.label;
    EXPECT_EQ(z, c.z) << c.label;
    // A label whose symbol is in no row is reported, as the look-ups by symbol are.
    EXPECT_EQ(Chemical_Tables_Error.flag, c.z == -7) << c.label;
  }
  // Without the third argument the table is not consulted; only the text is shaped, here padded to
  // four and then cut to one.
  EXPECT_EQ(Chem_Symbol_From_Label("Fe1", 4), "Fe  ");
  EXPECT_EQ(Chem_Symbol_From_Label("Fe1", 1), "F");
}

TEST(ElementTable, ReleasesOfTheScatteringTablesIgnoreWhatIsNotAllocated) {
  Release_Xray_FF_Table();
  Release_Xray_FF_Table();
  EXPECT_TRUE(Xray_FF_Table.empty());
  Build_Magnetic_FF_Table();
  // Empties one of the four tables by hand, so that the release meets a mix of filled and empty
  // ones.
  J6_Form_Table.clear();
  Release_Magnetic_FF_Table();
  EXPECT_TRUE(J0_Form_Table.empty() && J2_Form_Table.empty() && J4_Form_Table.empty() &&
              J6_Form_Table.empty());
}

}  // namespace
}  // namespace orbelin::tables
